/*
 * Feeds malformed, deeply nested, cyclic and expanding property lists to plist::parse and
 * KeyedUnarchiver::unarchive and expects both to refuse them through their results rather than
 * crash. It also checks the writer's side of the same limits: serialize accepts exactly
 * plist::kMaxDepth levels, refuses one more, and drops U+0000 from texts and keys. RealsRecord,
 * registered once in initTestCase, lets a hand-built archive carry a real into an integer field
 * and a date. Helpers in the anonymous namespace build XML lists and archives; BinaryPlist builds
 * binary ones object by object.
 */
#include "core/Coerce.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "support/BinaryPlist.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QTest>
#include <cmath>
#include <limits>

using namespace platform;
using testsupport::BinaryPlist;

namespace {

QByteArray xmlList(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Makes depth + 1 arrays, so depth counts levels below the outermost one: xmlNested(2) is three
// nested arrays.
QByteArray xmlNested(int depth) {
    return xmlList(QByteArray("<array>").repeated(depth + 1) + QByteArray("</array>").repeated(depth + 1));
}

// An archive as the app writes it, with one UTF-16 code unit of the title
// zeroed in place.
QByteArray archiveWithZeroedTitleUnit() {
    const QString title = QStringLiteral("图集标题");
    QByteArray bytes = KeyedArchiver::archivedData(QVariantList{QVariantMap{{"title", title}}});
    const QByteArray unit("\x96\xc6", 2); // 集, big-endian
    // The unit must be found; Q_ASSERT checks this only in debug builds.
    const qsizetype at = bytes.indexOf(unit);
    Q_ASSERT(at > 0);
    bytes[at] = 0;
    bytes[at + 1] = 0;
    return bytes;
}

// Archives link their objects through these reference values rather than by nesting them.
QVariant uidOf(quint64 v) {
    return QVariant::fromValue(PlistUid{v});
}

// A record with an integer and a date, for reals in archives.
class RealsRecord : public Codable {
public:
    // Starts at -1 so a test can tell that decoding wrote the field.
    qint64 n = -1;
    QDateTime when;
    QString className() const override { return QStringLiteral("RealsRecord"); }
    void encodeWithCoder(KeyedEncoder&) const override {}
    void initWithCoder(const KeyedDecoder& c) override {
        n = c.decodeInteger(QStringLiteral("n"));
        when = c.decode(QStringLiteral("when")).toDateTime();
    }
};

// An archive of one RealsRecord whose `n` and whose date's time are `real`.
QByteArray realsArchive(double real) {
    // The objects list is "$null", record, date, record class, date class at indices 0 to 4, so
    // the root reference 1 names the record, its "when" reference 2 names the date, and references
    // 3 and 4 name their classes.
    const QVariantMap record{{"n", real}, {"when", uidOf(2)}, {"$class", uidOf(3)}};
    const QVariantMap date{{"NS.time", real}, {"$class", uidOf(4)}};
    const QVariantMap recordClass{{"$classname", "RealsRecord"},
                                  {"$classes", QVariantList{"RealsRecord", "NSObject"}}};
    const QVariantMap dateClass{{"$classname", "NSDate"}, {"$classes", QVariantList{"NSDate", "NSObject"}}};
    const QVariantMap archive{{"$archiver", "NSKeyedArchiver"},
                              {"$version", qlonglong(100000)},
                              {"$top", QVariantMap{{"root", uidOf(1)}}},
                              {"$objects", QVariantList{"$null", record, date, recordClass, dateClass}}};
    return plist::serialize(archive, plist::Format::Binary);
}

} // namespace

class HostileListTest : public QObject {
    Q_OBJECT
private slots:
    // Must run before any archive naming RealsRecord is decoded, or the unarchiver has no type to
    // build.
    void initTestCase() { CodableRegistry::add<RealsRecord>("RealsRecord"); }

    // Each of these aborted or overflowed the stack inside the list library,
    // or would take it past any sensible time and memory.
    void refusedWithoutHarm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("xml NUL in a string")
            << xmlList(QByteArray("<dict><key>k</key><string>a\0b</string></dict>", 46));
        QTest::newRow("xml NUL in a key")
            << xmlList(QByteArray("<dict><key>k\0</key><string>ab</string></dict>", 46));
        QTest::newRow("xml 100000 deep") << xmlNested(100000);
        QTest::newRow("xml one past the limit") << xmlNested(plist::kMaxDepth + 1);
        // Each repeat opens an array whose closing tag sits inside a comment, so the nesting
        // reaches kMaxDepth + 2 although every level seems closed.
        QTest::newRow("xml closing tag hidden in a comment")
            << xmlList(QByteArray("<array><!-- </array> -->").repeated(plist::kMaxDepth + 2));

        // Each builder call adds an object and returns its index, other objects refer to it by
        // that index, and bytes writes the list with the given index as root.
        BinaryPlist asciiNul;
        QTest::newRow("binary NUL in a text")
            << asciiNul.bytes(asciiNul.array({asciiNul.ascii(QByteArray("a\0b", 3))}));
        BinaryPlist keyNul;
        QTest::newRow("binary NUL in a key")
            << keyNul.bytes(keyNul.dict({keyNul.ascii(QByteArray("k\0", 2))}, {keyNul.integer(1)}));
        QTest::newRow("archive title with a zeroed UTF-16 unit") << archiveWithZeroedTitleUnit();
        QTest::newRow("binary 100000 deep") << BinaryPlist::nested(100000);
        QTest::newRow("binary one past the limit") << BinaryPlist::nested(plist::kMaxDepth + 1);

        BinaryPlist cycle;
        // Object 0 refers to object 1 and object 1 back to object 0, so a reader following
        // references would never stop.
        cycle.array({1});
        cycle.array({0});
        QTest::newRow("binary cycle") << cycle.bytes(0);
        // Each level refers twice to the one below: 2^40 values once expanded.
        BinaryPlist shared;
        int below = shared.array({});
        for (int i = 0; i < 40; ++i)
            below = shared.array({below, below});
        QTest::newRow("binary shared references expanding") << shared.bytes(below);
        // Within the absolute limit, but a quarter million values from a file
        // of a few hundred bytes.
        BinaryPlist fewShared;
        below = fewShared.array({});
        // Eighteen doublings give 2^18 = 262144 leaves from only 19 arrays in the file.
        for (int i = 0; i < 18; ++i)
            below = fewShared.array({below, below});
        QTest::newRow("binary shared references expanding far past the file") << fewShared.bytes(below);
        BinaryPlist outOfRange;
        // The only array refers to object 7, which does not exist.
        QTest::newRow("binary reference out of range") << outOfRange.bytes(outOfRange.array({7}));

        const QByteArray good = KeyedArchiver::archivedData(QVariantList{QVariantMap{{"title", "t"}}});
        // Dropping the last 9 bytes cuts into the trailer that locates the offset table.
        QTest::newRow("binary truncated") << good.left(good.size() - 9);
        QByteArray badTable = good;
        badTable[badTable.size() - 1] = char(0xff); // offset table past the end
        QTest::newRow("binary offset table out of range") << badTable;
    }
    void refusedWithoutHarm() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!plist::parse(bytes).has_value());
        // ok starts true so the test sees the unarchiver clear it.
        bool ok = true;
        QVERIFY(!KeyedUnarchiver::unarchive(bytes, &ok).isValid());
        QVERIFY(!ok);
    }

    void whatTheWriterMakesAtTheDepthLimitReadsBack() {
        QVariant deepest = QVariantList{};
        // An empty list wrapped kMaxDepth times has kMaxDepth + 1 arrays, the same count
        // xmlNested(kMaxDepth) writes.
        for (int i = 0; i < plist::kMaxDepth; ++i)
            deepest = QVariantList{deepest};
        for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
            bool ok = false;
            const QByteArray bytes = plist::serialize(deepest, format, &ok);
            QVERIFY(ok);
            QVERIFY(plist::parse(bytes).has_value());
            // One more wrap must make serialize report failure through ok in both formats.
            plist::serialize(QVariantList{deepest}, format, &ok);
            QVERIFY(!ok);
        }
        QVERIFY(plist::parse(BinaryPlist::nested(plist::kMaxDepth)).has_value());
        QVERIFY(plist::parse(xmlNested(plist::kMaxDepth)).has_value());
    }

    // The list's texts cannot hold U+0000: the writer leaves it out instead of
    // cutting the text there.
    void writerLeavesOutNul() {
        const QVariantMap value{{QString("k") + QChar(0) + "ey", QString("a") + QChar(0) + "b"}};
        for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
            bool ok = false;
            const auto back = plist::parse(plist::serialize(value, format, &ok));
            QVERIFY(ok);
            QVERIFY(back.has_value());
            // "k\0ey" comes back as "key" and "a\0b" as "ab".
            QCOMPARE(back->toMap(), (QVariantMap{{"key", "ab"}}));
        }
    }

    // Reals outside the qint64 range, NaN and infinities decode as 0 and an invalid date: 9.3e18
    // is just above 2^63, about 9.22e18. An in-range real is cut toward zero, so 42.9 gives 42,
    // not 43.
    void realsOutOfRangeDecodeAsZeroAndInvalidDate_data() {
        QTest::addColumn<double>("real");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("validDate");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("1e300") << 1e300 << qint64(0) << false;
        QTest::newRow("-1e300") << -1e300 << qint64(0) << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << false;
        QTest::newRow("inf") << inf << qint64(0) << false;
        QTest::newRow("-inf") << -inf << qint64(0) << false;
        QTest::newRow("just past 2^63") << 9.3e18 << qint64(0) << false;
        QTest::newRow("ordinary") << 42.9 << qint64(42) << true;
    }
    void realsOutOfRangeDecodeAsZeroAndInvalidDate() {
        QFETCH(double, real);
        QFETCH(qint64, integer);
        QFETCH(bool, validDate);
        bool ok = false;
        const auto record = recordFrom<RealsRecord>(KeyedUnarchiver::unarchive(realsArchive(real), &ok));
        // The archive itself is well formed, so decoding succeeds; only the numbers in it are out
        // of range.
        QVERIFY(ok);
        QVERIFY(record);
        QCOMPARE(record->n, integer);
        QCOMPARE(record->when.isValid(), validDate);
        // coerce::toInt must turn the same reals into the same integers as the decoder.
        QCOMPARE(coerce::toInt(QVariant(real)), integer);
    }
};

LUMORA_TEST(HostileListTest)
#include "tst_hostile_lists.moc"
