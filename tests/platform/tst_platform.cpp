/*
 * Tests the platform layer: the scheduler on its manual clock, the notification center, XML and
 * binary property lists, the keyed archive layout, the device identifier, bundled images and JPEG
 * output, and the fake HTTP server used by other tests. The binary property-list cases come from
 * one table, binaryCases, which feeds both an in-process reader test and a test that hands the
 * written files to Python's plistlib. Both sides turn what they read into the same JSON spelling
 * through `exactly`, so values compare kind by kind and bit for bit. The scheduler tests share the
 * singleton Scheduler, so each one starts and ends through init and cleanup.
 */
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <bit>
#include <future>
#include <limits>

using namespace platform;

class SchedulerTest : public QObject {
    Q_OBJECT
private slots:
    // Every test in this class starts on the manual clock, whose second argument sets the starting
    // time: 1'000'000 plus the 600 ms advanced below gives the 1'000'600 checked at the end of the
    // first test.
    void init() { Scheduler::instance().setManual(true, 1'000'000); }
    // Hands the shared scheduler back to the real event loop so later classes and files are not
    // left on a clock nobody advances.
    void cleanup() { Scheduler::instance().setManual(false); }

    void delayedTasksRunInDueOrderOnTheManualClock() {
        auto& s = Scheduler::instance();
        QStringList ran;
        s.postAfter(300, [&] { ran << "b"; });
        s.postAfter(100, [&] { ran << "a"; });
        // A plain post runs on the next advance even when that advance reaches no delayed task,
        // which is why "now" shows after advance(99) alone.
        s.post([&] { ran << "now"; });
        s.advance(99);
        QCOMPARE(ran, QStringList{"now"});
        // The clock has now reached 100 ms, exactly the first task's delay, so a task due at the
        // current time counts as due.
        s.advance(1);
        QCOMPARE(ran, (QStringList{"now", "a"}));
        s.advance(500);
        QCOMPARE(ran, (QStringList{"now", "a", "b"}));
        QCOMPARE(s.nowMs(), 1'000'600);
    }

    void repeatingTimerFiresEveryIntervalUntilCancelled() {
        auto& s = Scheduler::instance();
        int fired = 0;
        // With a 40 s interval, the 39'999 ms below reach no firing, and the next 80'001 ms bring
        // the total to 120'000 ms, which passes 40'000, 80'000 and 120'000: three firings.
        const auto id = s.repeat(40'000, [&] { ++fired; });
        s.advance(39'999);
        QCOMPARE(fired, 0);
        s.advance(80'001);
        QCOMPARE(fired, 3);
        // After cancel, a further 100 s adds nothing, so the repeating entry is gone rather than
        // just skipped once.
        s.cancel(id);
        s.advance(100'000);
        QCOMPARE(fired, 3);
    }

    void taskWithDestroyedContextNeverRuns() {
        auto& s = Scheduler::instance();
        bool ran = false;
        auto* ctx = new QObject;
        s.postAfter(
            10, [&] { ran = true; }, ctx);
        // Deleting the context before the task is due must drop it; pendingCount of 0 shows the
        // entry is removed, not merely left unrun.
        delete ctx;
        s.advance(20);
        QVERIFY(!ran);
        QCOMPARE(s.pendingCount(), 0);
    }

    void realModeRunsOnTheEventLoop() {
        auto& s = Scheduler::instance();
        // Switches to real time inside the test; cleanup switches off again, which is harmless.
        s.setManual(false);
        bool ran = false;
        s.postAfter(5, [&] { ran = true; });
        // The task only runs once the event loop serves its 5 ms timer, so the check waits and
        // retries instead of reading the flag at once.
        TRY_VERIFY(ran);
    }
};

class NotificationCenterTest : public QObject {
    Q_OBJECT
private slots:
    void deliversSynchronouslyWithObjectFilterAndUserInfo() {
        auto& nc = NotificationCenter::defaultCenter();
        QObject owner;
        QList<Notification> all, filtered;
        nc.addObserver(&owner, "N", [&](const Notification& n) { all << n; });
        // Same owner, same name, but this observer also filters on the posted object "x".
        nc.addObserver(
            &owner, "N", [&](const Notification& n) { filtered << n; }, QVariant("x"));
        // Reaches both observers; the "y" post only reaches the unfiltered one, and "Other"
        // reaches neither, giving 2 and 1.
        nc.post("N", QVariant("x"), {{"progress", 0.5}});
        nc.post("N", QVariant("y"));
        nc.post("Other");
        QCOMPARE(all.size(), 2);
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered[0].userInfo.value("progress").toDouble(), 0.5);
        // Removing by owner drops both of its observers at once, so the next post changes no
        // count.
        nc.removeObserver(&owner);
        nc.post("N");
        QCOMPARE(all.size(), 2);
    }

    void destroyedOwnerIsForgotten() {
        auto& nc = NotificationCenter::defaultCenter();
        int calls = 0;
        {
            QObject owner;
            // The owner dies at the end of this block; the center must forget it, and
            // observerCount of 0 shows the entry itself is removed.
            nc.addObserver(&owner, "Gone", [&](const Notification&) { ++calls; });
        }
        nc.post("Gone");
        QCOMPARE(calls, 0);
        QCOMPARE(nc.observerCount("Gone"), 0);
    }

    void recordObjectsFilterByIdentity() {
        // A record with no fields, so two instances hold the same content and only their identity
        // tells them apart.
        struct Rec : Codable {
            QString className() const override { return "Rec"; }
            void encodeWithCoder(KeyedEncoder&) const override {}
            void initWithCoder(const KeyedDecoder&) override {}
        };
        auto a = std::make_shared<Rec>(), b = std::make_shared<Rec>();
        auto& nc = NotificationCenter::defaultCenter();
        QObject owner;
        int hits = 0;
        nc.addObserver(
            &owner, "R", [&](const Notification&) { ++hits; }, recordVariant(a));
        // Posted with a different instance, so the filter on `a` does not match; only the post
        // with `a` itself counts, giving one hit.
        nc.post("R", recordVariant(b));
        nc.post("R", recordVariant(a));
        QCOMPARE(hits, 1);
    }
};

// A record with fields of every kind, to check the archive layout.
class SampleRecord : public Codable {
public:
    QString className() const override { return "SampleRecord"; }
    // Writes one field of each kind the archive has to carry; a missing child is written as an
    // invalid QVariant.
    void encodeWithCoder(KeyedEncoder& c) const override {
        c.encode("name", name);
        c.encodeInteger("count", count);
        c.encodeBool("flag", flag);
        c.encode("id", id);
        c.encode("child", child ? recordVariant(child) : QVariant());
        c.encode("tags", tags);
    }
    // Reads the fields back under the same keys; a child written as an invalid QVariant comes back
    // as a null pointer, as the second record in the archive test shows.
    void initWithCoder(const KeyedDecoder& c) override {
        name = c.decodeString("name");
        count = c.decodeInteger("count");
        flag = c.decodeBool("flag");
        id = c.decode("id");
        child = recordFrom<SampleRecord>(c.decode("child"));
        tags = c.decode("tags").toList();
    }
    QString name;
    qint64 count = 0;
    bool flag = false;
    QVariant id;
    std::shared_ptr<SampleRecord> child;
    QVariantList tags;
};

namespace {

// A property-list value spelled out kind by kind, numbers and reals to the
// bit, as the script below prints what plistlib reads.
QJsonValue exactly(const QVariant& v) {
    // PlistUid is a registered custom type outside the switch below, so it is matched by metatype
    // before typeId is looked at.
    if (v.metaType() == QMetaType::fromType<PlistUid>())
        return QJsonObject{{"u", QString::number(v.value<PlistUid>().value)}};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QJsonObject{{"b", v.toBool()}};
    case QMetaType::LongLong:
        return QJsonObject{{"i", QString::number(v.toLongLong())}};
    // A real is spelled as the 16 hex digits of its bit pattern, so 0.0 and -0.0 differ and a NaN
    // equals itself, which a plain QVariant comparison would not give.
    case QMetaType::Double:
        return QJsonObject{
            {"r", QStringLiteral("%1").arg(std::bit_cast<quint64>(v.toDouble()), 16, 16, QChar(u'0'))}};
    case QMetaType::QString:
        return QJsonObject{{"s", v.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{"d", QString::fromLatin1(v.toByteArray().toBase64())}};
    // Milliseconds times 1000 give microseconds since 1970, the unit the Python script counts in.
    case QMetaType::QDateTime:
        return QJsonObject{{"t", QString::number(v.toDateTime().toMSecsSinceEpoch() * 1000)}};
    // Lists become bare JSON arrays, while maps are wrapped under "m", matching the script's
    // spelling of each.
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(exactly(item));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.insert(it.key(), exactly(it.value()));
        return QJsonObject{{"m", m}};
    }
    // Any other kind spells its type name, which the script never produces, so such a value can
    // never compare equal.
    default:
        return QJsonObject{{"unknown", QString::fromLatin1(v.typeName())}};
    }
}

// Reads the binary property lists named by its arguments with plistlib and
// prints them as `exactly` spells them, in a JSON array.
constexpr const char* kPlistlibExactly = R"(
import base64, datetime, json, plistlib, struct, sys
sys.setrecursionlimit(10000)
def exactly(v):
    if isinstance(v, bool): return {"b": v}
    if isinstance(v, int): return {"i": str(v)}
    if isinstance(v, float): return {"r": struct.pack(">d", v).hex()}
    if isinstance(v, str): return {"s": v}
    if isinstance(v, bytes): return {"d": base64.b64encode(v).decode()}
    if isinstance(v, plistlib.UID): return {"u": str(v.data)}
    if isinstance(v, datetime.datetime):
        return {"t": str((v - datetime.datetime(1970, 1, 1)) // datetime.timedelta(microseconds=1))}
    if isinstance(v, list): return [exactly(x) for x in v]
    if isinstance(v, dict): return {"m": {k: exactly(x) for k, x in v.items()}}
    raise TypeError(type(v))
read = []
for name in sys.argv[1:]:
    with open(name, "rb") as f:
        read.append(exactly(plistlib.load(f, fmt=plistlib.FMT_BINARY)))
sys.stdout.write(json.dumps(read))
)";

// Binary lists of every kind, and of the sizes at which lengths, numbers,
// references and offsets take more bytes: what is written, what every reader
// must read back, and the width of a reference.
struct BinaryCase {
    // Used as the test row name and as the failure message in the plistlib test.
    const char* name;
    // `value` is what is written; `expected` is what a reader must return, the same value except
    // where writing changes it.
    QVariant value, expected;
    // The width in bytes of an object reference that the written list must declare in its trailer.
    int refSize;
};
QList<BinaryCase> binaryCases() {
    QList<BinaryCase> cases;
    // Most rows read back exactly as written and fit one-byte references unless a width is given.
    const auto row = [&](const char* name, const QVariant& v, int refSize = 1) {
        cases.append({name, v, v, refSize});
    };
    row("texts",
        QVariantList{"", "ascii", QString(14, u'a'), QString(15, u'b'), "图集 · 二",
                     QString::fromUtf8("\xF0\x9F\x98\x80 emoji \xF0\xA0\x80\x80"), QString(300, u'猫')});
    // Writing drops U+0000 and turns each lone surrogate into "?": "x" + U+D800 + "y" reads back
    // as "x?y".
    cases.append({"U+0000 and lone surrogates",
                  QVariantList{QString("a") + QChar(0) + "b", QString("x") + QChar(0xd800) + "y",
                               QString("z") + QChar(0xdc00), QString(QChar(0)) + "图"},
                  QVariantList{"ab", "x?y", "z?", "图"}, 1});
    // Integers on each side of the one, two, four and eight byte boundaries, negatives included.
    row("integers",
        QVariantList{qlonglong(0), qlonglong(255), qlonglong(256), qlonglong(65535), qlonglong(65536),
                     qlonglong(4294967295LL), qlonglong(4294967296LL), qlonglong(-1), qlonglong(-256),
                     std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min()});
    // Narrower and unsigned integer kinds all read back as qlonglong, so value and expected differ
    // in type, not number.
    cases.append({"integers of other widths",
                  QVariantList{int(-7), uint(7), QVariant::fromValue(short(-2)),
                               QVariant::fromValue(quint64(1) << 40)},
                  QVariantList{qlonglong(-7), qlonglong(7), qlonglong(-2), qlonglong(1) << 40}, 1});
    // Includes -0.0, infinity, a quiet NaN and 5e-324, the smallest subnormal double, which
    // `exactly` tells apart bit for bit.
    row("reals", QVariantList{1.5, 0.1, 1e300, -2.0, 0.0, -0.0, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 5e-324});
    row("booleans", QVariantList{true, false, true});
    // The second date carries a half second, so a fraction of a second must survive the round
    // trip.
    row("dates", QVariantList{QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc()),
                              QDateTime::fromMSecsSinceEpoch(1700000000500, QTimeZone::utc()),
                              QDateTime::fromMSecsSinceEpoch(978307200000, QTimeZone::utc()),
                              QDateTime::fromMSecsSinceEpoch(946684800000, QTimeZone::utc())});
    // Lengths 14 and 15 fall either side of where a binary plist length stops fitting in the
    // marker byte and needs its own length integer.
    row("data",
        QVariantList{QByteArray(), QByteArray(14, 'x'), QByteArray(15, '\0'), QByteArray(300, '\xff')});
    QByteArray large(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 2654435761u) >> 24);
    row("a megabyte of data", large);
    // Includes an empty key mapped to an empty list.
    row("empty containers", QVariantList{QVariantList{}, QVariantMap{}, QVariantMap{{"", QVariantList{}}}});
    row("an empty dictionary at the top", QVariantMap{});
    QVariantList uids;
    // UIDs at each byte-width boundary up to the largest 32-bit value; one more is refused in
    // whatABinaryListCannotHoldIsRefused.
    for (quint64 u : {0ULL, 255ULL, 256ULL, 65535ULL, 65536ULL, 0xffffffffULL})
        uids << QVariant::fromValue(PlistUid{u});
    row("UIDs", uids);
    QVariantMap wide;
    for (int i = 0; i < 40; ++i)
        wide.insert(QStringLiteral("key%1").arg(i),
                    i % 3 ? QVariant(QString::number(i)) : QVariant(qlonglong(i)));
    row("dictionary of 40", wide);
    QVariant deep = QVariantList{"bottom"};
    for (int i = 0; i < 100; ++i)
        deep = QVariantMap{{"d", deep}, {"n", qlonglong(i)}};
    row("100 deep", deep);
    QVariant deepest = QVariantList{};
    for (int i = 0; i < plist::kMaxDepth; ++i)
        deepest = QVariantList{deepest};
    row("as deep as allowed", deepest, 2); // 257 objects
    QVariantList some;                     // more objects than one-byte references reach
    for (int i = 0; i < 300; ++i)
        some << QStringLiteral("t%1").arg(i);
    // The 300 texts plus the array make 301 objects, past the 256 that one-byte references reach.
    row("300 texts", some, 2);
    QVariantList many; // more objects and bytes than two-byte references and offsets reach
    for (int i = 0; i < 70000; ++i)
        many << QStringLiteral("text %1").arg(i) << qlonglong(i % 7);
    row("70,000 texts", many, 4);
    return cases;
}

} // namespace

class ArchiveTest : public QObject {
    Q_OBJECT
private slots:
    // Registers the class name so unarchiving can build SampleRecord objects; initTestCase runs
    // once before any test of this class.
    void initTestCase() { CodableRegistry::add<SampleRecord>("SampleRecord"); }

    void plistRoundTripKeepsKinds_data() {
        QTest::addColumn<QVariant>("value");
        // Quotes and the characters <, & and > must be escaped in XML and come back unchanged.
        QTest::newRow("text") << QVariant(QString("图集 \"quoted\" <&>"));
        // A leading U+FEFF is part of the text, not a byte-order mark to drop.
        QTest::newRow("text opening with U+FEFF") << QVariant(QString(QChar(0xFEFF)) + QChar(0x2580));
        QTest::newRow("key opening with U+FEFF")
            << QVariant(QVariantMap{{QString(QChar(0xFEFF)) + "k", QString(QChar(0xFEFF)) + "v"}});
        QTest::newRow("integer") << QVariant(qlonglong(-42));
        QTest::newRow("big") << QVariant(qlonglong(9'000'000'000LL));
        QTest::newRow("real") << QVariant(1.5);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("data") << QVariant(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("nested") << QVariant(QVariantMap{{"a", QVariantList{qlonglong(1), "1", false}}});
    }
    void plistRoundTripKeepsKinds() {
        QFETCH(QVariant, value);
        for (auto fmt : {plist::Format::Xml, plist::Format::Binary}) {
            bool ok = false;
            const QByteArray bytes = plist::serialize(value, fmt, &ok);
            QVERIFY(ok);
            const auto back = plist::parse(bytes);
            QVERIFY(back.has_value());
            // Checked before equality so an integer cannot come back as another numeric kind that
            // still compares equal.
            QCOMPARE(back->typeId(), value.typeId());
            QCOMPARE(*back, value);
        }
    }

    // Every case read back as written by libplist's reader (through the
    // checks before it) and the object reader, compared kind by kind and bit
    // for bit (a real's sign, a NaN).
    void binaryListsReadBackAsWritten_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("refSize");
        for (const BinaryCase& c : binaryCases())
            QTest::newRow(c.name) << c.value << c.expected << c.refSize;
    }
    void binaryListsReadBackAsWritten() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(int, refSize);
        bool ok = false;
        const QByteArray bytes = plist::serialize(value, plist::Format::Binary, &ok);
        QVERIFY(ok);
        // A binary plist ends in a 32-byte trailer whose byte at offset 7 holds the object
        // reference size.
        QCOMPARE(int(bytes.at(bytes.size() - 32 + 7)), refSize);
        // Compares the `exactly` spellings, so a NaN or -0.0 read back counts as the value
        // written.
        const QJsonValue want = exactly(expected);
        const auto back = plist::parse(bytes);
        QVERIFY(back.has_value());
        QVERIFY2(exactly(*back) == want, "libplist's reader reads another value");
        // A second reader of the same bytes must accept them and find the top object at index 0.
        const plist::BinaryObjects objects(bytes);
        QVERIFY(objects.isValid());
        QCOMPARE(objects.top(), quint64(0));
    }

    // The same cases read by Python's plistlib (one process for them all;
    // python3 is one of the packages ./dev installs).
    void plistlibReadsWhatIsWritten() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // The test fails, not skips, when python3 is not on the search path.
        QVERIFY2(!python.isEmpty(), "python3 is missing; ./dev installs it");
        QTemporaryDir dir;
        // The script is passed with -c, so the file paths appended below become its sys.argv[1:],
        // read in the same order as the cases.
        QStringList args{QStringLiteral("-c"), QString::fromLatin1(kPlistlibExactly)};
        const QList<BinaryCase> cases = binaryCases();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            // Each case is written to a file named by its index in the temporary directory, which
            // is removed with `dir`.
            args << dir.filePath(QString::number(i));
            QFile file(args.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(plist::serialize(cases[i].value, plist::Format::Binary));
        }
        QProcess reader;
        QVERIFY(testsupport::startChild(reader, python, args));
        QVERIFY(reader.waitForFinished(testsupport::kChildPatienceMs));
        // On failure the reader's standard error, such as the script's TypeError for an unknown
        // kind, becomes the message.
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        // One JSON entry per file; entry i is compared with case i's expected value.
        QCOMPARE(read.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i)
            QVERIFY2(read.at(i) == exactly(cases[i].expected), cases[i].name);
    }

    // Equal texts, numbers and keys are one object, referred to from every
    // place that holds them, as libplist writes them.
    void equalValuesAreWrittenOnce() {
        QVariantList list;
        for (int i = 0; i < 5000; ++i)
            list << QVariantMap{{"title", QStringLiteral("图集 %1").arg(i % 10)},
                                {"status", qlonglong(i % 3)},
                                {"ref", QVariant::fromValue(PlistUid{quint64(i % 2)})}};
        bool ok = false;
        const QByteArray bytes = plist::serialize(list, plist::Format::Binary, &ok);
        QVERIFY(ok);
        // The array, its 5,000 dictionaries, three keys, ten titles, three statuses and two UIDs.
        QCOMPARE(plist::BinaryObjects(bytes).count(), quint64(1 + 5000 + 3 + 10 + 3 + 2));
        QCOMPARE(plist::parse(bytes)->toList(), list);
    }

    void whatABinaryListCannotHoldIsRefused() {
        // `ok` starts true so each check shows serialize itself set it false.
        bool ok = true;
        // A QPointF has no binary plist kind, so the whole list is refused.
        plist::serialize(QVariantList{1, QVariant::fromValue(QPointF(1, 2))}, plist::Format::Binary, &ok);
        QVERIFY(!ok);
        QVariant deep = QVariantList{};
        // One wrap more than binaryCases allows, so this list is too deep.
        for (int i = 0; i <= plist::kMaxDepth; ++i)
            deep = QVariantList{deep};
        QVERIFY(plist::serialize(deep, plist::Format::Binary, &ok).isEmpty());
        QVERIFY(!ok);
        // libplist's reader refuses a UID over 32 bits: not written, rather than unreadable.
        plist::serialize(QVariantList{QVariant::fromValue(PlistUid{0x100000000ULL})}, plist::Format::Binary,
                         &ok);
        QVERIFY(!ok);
    }

    // A dictionary's XML made one entry at a time is the list libplist makes
    // of it whole, holding each key once as it is written, and takes at
    // least what xmlBytesAtLeast says: a bound of its size lets it through,
    // one byte less does not.
    void xmlMadeByEntryIsTheWholeList_data() {
        QTest::addColumn<QVariant>("value");
        // Counts `<key>` elements in the whole list, after keys that collapse into one are merged.
        QTest::addColumn<int>("keys"); // the list's <key> elements
        QTest::newRow("plain values")
            << QVariant(QVariantMap{
                   {"lumora", "lmr"}, {"n", qlonglong(-7)}, {"r", 0.25}, {"t", true}, {"f", false}})
            << 5;
        QTest::newRow("escapes and other scripts")
            << QVariant(QVariantMap{{"a<&>\"'", "x<y&z>"},
                                    {"图集", QString("名字 ") + QChar(0xD83D) + QChar(0xDE00)},
                                    {QString(QChar(0xFEFF)) + "k", QString(QChar(0xFEFF)) + "v"},
                                    {"lone", QString(QChar(0xD800))},
                                    {"nul", QString("a") + QChar(0) + "b"},
                                    {"split pair", QString(QChar(0xD83D)) + QChar(0) + QChar(0xDE00)}})
            << 6;
        // An empty text and a null QString are written alike, each as an entry with its own key.
        QTest::newRow("empty texts, keys and data")
            << QVariant(QVariantMap{{"", ""}, {"s", QString()}, {"d", QByteArray()}}) << 3;
        QTest::newRow("nested and empty containers")
            << QVariant(
                   QVariantMap{{"d", QVariantMap{{"e", QVariantMap{}},
                                                 {"l", QVariantList{QVariantList{}, QVariantMap{{"x", 1}}}}}},
                               {"empty", QVariantList{}}})
            << 5;
        QVariantMap data;
        for (int n : {0, 1, 2, 3, 4, 50, 51, 52, 1000})
            data.insert(QString::number(n), QByteArray(n, char(n)));
        QTest::newRow("data of every length") << QVariant(data) << 9;
        QTest::newRow("dates and references")
            << QVariant(QVariantMap{{"when", QDateTime::fromMSecsSinceEpoch(1462330921000, QTimeZone::utc())},
                                    {"ref", QVariant::fromValue(PlistUid{7})}})
            << 3; // a reference is a dictionary of one key, CF$UID
        // Keys that become one key as written: the first one's place, the
        // last one's value (in the map's order).
        QTest::newRow("keys one apart by U+0000")
            << QVariant(QVariantMap{{"k", "1"}, {QString("k") + QChar(0), "2"}, {"m", "3"}}) << 2;
        const QString high(QChar(0xD800)), low(QChar(0xDC00));
        // Both lone surrogates are written as "?", so the two keys become one.
        QTest::newRow("lone surrogates, written as \"?\"")
            << QVariant(QVariantMap{{high, QByteArray(100, 'h')}, {low, QByteArray(100, 'l')}}) << 1;
        QTest::newRow("lone surrogates and \"?\" itself")
            << QVariant(QVariantMap{
                   {"?", "q"}, {"m", "3"}, {high, "h"}, {"k" + high, "1"}, {"k?", "2"}, {low, "l"}})
            << 3;
        QTest::newRow("a surrogate pair split by U+0000")
            << QVariant(QVariantMap{{"??", "1"}, {high + QChar(0) + low, "2"}}) << 1;
        // The replaced value is not written: too deep to be, it refuses nothing.
        QVariant deep = QVariantList{};
        for (int i = 0; i <= plist::kMaxDepth; ++i)
            deep = QVariantList{deep};
        QTest::newRow("a value too deep under a key that another replaces")
            << QVariant(QVariantMap{{high, deep}, {low, "l"}, {"m", QVariantMap{{high, deep}, {low, 1}}}})
            << 3;
        QVariantMap nested;
        for (int i = 0; i < 20; ++i)
            nested.insert(QString::number(i / 2) + (i % 2 ? low : high), QByteArray(100, char(i)));
        QTest::newRow("keys that become one, in a nested dictionary")
            << QVariant(QVariantMap{{"d", nested}, {"e", "1"}}) << 12;
        QTest::newRow("a list, not a dictionary") << QVariant(QVariantList{"a", QByteArray(100, 'x')}) << 0;
        QTest::newRow("an empty dictionary") << QVariant(QVariantMap{}) << 0;
    }
    void xmlMadeByEntryIsTheWholeList() {
        QFETCH(QVariant, value);
        QFETCH(int, keys);
        bool ok = false;
        const QByteArray whole = plist::serialize(value, plist::Format::Xml, &ok);
        QVERIFY(ok);
        QCOMPARE(int(whole.count("<key>")), keys);
        // A lower bound on the XML size, computed without writing the list; it must be positive
        // and not exceed the real size.
        const qint64 least = plist::xmlBytesAtLeast(value);
        QVERIFY2(least > 0 && least <= whole.size(), qPrintable(QString::number(least)));
        // A bound equal to the full size must be enough and give the same bytes as serialize.
        const plist::BoundedXml fits = plist::serializeXml(value, whole.size());
        QVERIFY(!fits.over);
        QCOMPARE(fits.bytes, whole);
        // One byte short must fail with no bytes, while atLeast still reports a size above the
        // bound and no more than the whole.
        const plist::BoundedXml over = plist::serializeXml(value, whole.size() - 1);
        QVERIFY(over.over);
        QVERIFY(over.bytes.isEmpty());
        QVERIFY(over.atLeast > whole.size() - 1 && over.atLeast <= whole.size()); // a least, over the bound
    }

    // A list over its bound is found out having made at most the bound and
    // the entry that passed it, or would pass it with the least of those
    // after it: nothing at all where its least already passes it. Texts of
    // numbers take half as much again as their least (indents, digits), data
    // a few hundredths more (line breaks). Keys that become one are counted
    // once, as the list holds them.
    void xmlOverItsBoundStopsThere_data() {
        QTest::addColumn<QString>("kind");
        // The bound is this share of the full list's size, rounded down by the qint64 cast below.
        QTest::addColumn<double>("share"); // the bound, as a share of the whole list
        QTest::newRow("data, the least over the bound") << "data" << 0.9;
        QTest::newRow("data, passed by the last entries") << "data" << 0.999;
        QTest::newRow("numbers, passed midway") << "numbers" << 0.85;
        QTest::newRow("data under pairs of keys that become one, passed by the last entries")
            << "pairs" << 0.999;
    }
    void xmlOverItsBoundStopsThere() {
        QFETCH(QString, kind);
        QFETCH(double, share);
        QVariantMap map;
        for (int i = 0; i < 40; ++i) {
            QVariantList numbers;
            for (int n = 0; n < 500; ++n)
                numbers << QVariantList{n};
            const QString key = QStringLiteral("k%1").arg(i, 2, 10, QChar('0'));
            if (kind == "pairs") {
                // Both keys of a pair become one as written, with the last value in map order
                // kept, so the list holds 40 entries of 30,000 bytes.
                map.insert(key + QChar(0xD800), QByteArray(30000, char(i)));
                map.insert(key + QChar(0xDC00), QByteArray(30000, char(i + 1)));
            } else {
                map.insert(key, kind == "data" ? QVariant(QByteArray(30000, char(i))) : QVariant(numbers));
            }
        }
        const qint64 whole = plist::serialize(map, plist::Format::Xml).size();
        // Size of the first entry alone in its own list, head and tail included, used as the slack
        // allowed past the bound.
        const qint64 entry = plist::serialize(QVariantMap{{"k00", map.first()}}, plist::Format::Xml).size();
        const qint64 bound = qint64(whole * share);
        const bool leastOver = plist::xmlBytesAtLeast(map) > bound;
        // Only the 0.9 rows have a least size already over the bound; for numbers the least falls
        // well short of the 0.85 bound.
        QCOMPARE(leastOver, share == 0.9);
        const plist::BoundedXml r = plist::serializeXml(map, bound);
        QVERIFY(r.over);
        QVERIFY(r.bytes.isEmpty());
        if (leastOver) {
            // Where the least already passes the bound, nothing is made at all.
            QCOMPARE(r.made, 0);
        } else {
            // The bound, the entry that passed it, and each entry's frame
            // (the list's head and tail) made with it.
            QVERIFY(r.made > 0);
            // Bytes made stay under the bound plus the entry that passed it and the frame made
            // with it, here taken as twice an entry.
            QVERIFY2(r.made < bound + 2 * entry, qPrintable(QString::number(r.made)));
        }
    }

    void notAPlistIsRefused() {
        QVERIFY(!plist::parse("{\"json\": true}").has_value());
        QVERIFY(!plist::parse("").has_value());
        // A truncated XML list may be refused or read as an empty map; either passes.
        QVERIFY(!plist::parse("<plist><dict><key>a</key>").has_value() ||
                plist::parse("<plist><dict><key>a</key>")->toMap().isEmpty());
        bool ok = true;
        // A bare const char* is not a property-list kind, so writing is refused.
        plist::serialize(QVariant::fromValue(QObject::staticMetaObject.className()), plist::Format::Xml, &ok);
        QVERIFY(!ok);
    }

    void recordsRoundTripThroughTheKeyedArchiveLayout() {
        auto child = std::make_shared<SampleRecord>();
        child->name = "child";
        auto r = std::make_shared<SampleRecord>();
        r->name = "名字";
        r->count = 7;
        r->flag = true;
        r->id = QVariant(QString("123"));
        r->child = child;
        r->tags = {"a", qlonglong(2)};
        auto r2 = std::make_shared<SampleRecord>();
        // The same digits as a number, to show that a text id and a numeric id keep their kinds
        // through the archive.
        r2->id = QVariant(qlonglong(123));

        bool ok = false;
        const QByteArray data =
            KeyedArchiver::archivedData(QVariantList{recordVariant(r), recordVariant(r2)}, &ok);
        QVERIFY(ok);
        // The layout other tools expect.
        const QVariantMap archive = plist::parse(data)->toMap();
        QCOMPARE(archive.value("$archiver").toString(), QString("NSKeyedArchiver"));
        QCOMPARE(archive.value("$version").toLongLong(), 100000);
        const QVariantList objects = archive.value("$objects").toList();
        // Index 0 of $objects is the "$null" placeholder.
        QCOMPARE(objects.first().toString(), QString("$null"));
        bool sawClass = false;
        for (const QVariant& o : objects)
            if (o.toMap().value("$classname") == "SampleRecord") {
                sawClass = true;
                // A class entry lists the class and then NSObject as its chain.
                QCOMPARE(o.toMap().value("$classes").toStringList(),
                         (QStringList{"SampleRecord", "NSObject"}));
            }
        QVERIFY(sawClass);

        const QVariantList back = KeyedUnarchiver::unarchive(data, &ok).toList();
        QVERIFY(ok);
        QCOMPARE(back.size(), 2);
        auto b = recordFrom<SampleRecord>(back[0]);
        QVERIFY(b);
        QCOMPARE(b->name, QString("名字"));
        QCOMPARE(b->count, 7);
        QVERIFY(b->flag);
        // The id written as the text "123" must not come back as the number 123.
        QCOMPARE(b->id.typeId(), int(QMetaType::QString)); // texts stay texts
        QVERIFY(b->child);
        QCOMPARE(b->child->name, QString("child"));
        QCOMPARE(b->tags, (QVariantList{"a", qlonglong(2)}));
        auto b2 = recordFrom<SampleRecord>(back[1]);
        QCOMPARE(b2->id.typeId(), int(QMetaType::LongLong)); // numbers stay numbers
        // A child written as an invalid QVariant comes back as no child.
        QVERIFY(!b2->child);
    }

    void damagedOrHostileArchivesFailCleanly() {
        bool ok = true;
        // Bytes that are no property list give an invalid value and set `ok` false.
        QVERIFY(!KeyedUnarchiver::unarchive("garbage", &ok).isValid());
        QVERIFY(!ok);
        // An object that refers to itself.
        QVariantMap self{{"NS.objects", QVariantList{QVariant::fromValue(PlistUid{1})}},
                         {"$class", QVariant::fromValue(PlistUid{2})}};
        QVariantMap cls{{"$classname", "NSArray"}, {"$classes", QVariantList{"NSArray", "NSObject"}}};
        QVariantMap archive{{"$archiver", "NSKeyedArchiver"},
                            {"$version", qlonglong(100000)},
                            {"$top", QVariantMap{{"root", QVariant::fromValue(PlistUid{1})}}},
                            {"$objects", QVariantList{"$null", self, cls}}};
        const QByteArray bytes = plist::serialize(archive, plist::Format::Binary);
        KeyedUnarchiver::unarchive(bytes, &ok);
        QVERIFY(!ok);
        // Out-of-range references read as nothing.
        archive["$top"] = QVariantMap{{"root", QVariant::fromValue(PlistUid{99})}};
        // Only three objects exist, so a top reference to 99 reads as an invalid value.
        QVERIFY(!KeyedUnarchiver::unarchive(plist::serialize(archive, plist::Format::Binary), &ok).isValid());
    }
};

class DeviceAndFakeApiTest : public QObject {
    Q_OBJECT
private slots:
    void deviceIdentifierIsStableAndOutsideCaches() {
        // A fresh home directory for this test, so the identifier is made anew rather than read
        // from a previous run.
        testsupport::FreshHome home;
        const QString id = DeviceIdentifier::value();
        // The identifier is exactly 40 lowercase hex digits.
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(id).hasMatch());
        // Drops the cached value so the next call reads it again instead of returning the same
        // string from memory.
        DeviceIdentifier::resetForTests();
        QCOMPARE(DeviceIdentifier::value(), id);
        QDir(home.path() + "/Library/Info").removeRecursively();
        QDir(home.path() + "/Caches").removeRecursively();
        // The id survives removing the Info and Caches folders under the fresh home.
        DeviceIdentifier::resetForTests();
        QCOMPARE(DeviceIdentifier::value(), id);
    }

    void bundledImagesLoadAtTwiceThePointSize() {
        const QImage dot = Images::named("remind-red-dot");
        QVERIFY(!dot.isNull());
        // A 14 by 14 pixel image at ratio 2.0 is 7 by 7 points.
        QCOMPARE(dot.devicePixelRatio(), 2.0);
        QCOMPARE(dot.size() / 2, QSize(7, 7));
        // A name with its file extension also loads, while an unknown name gives a null image.
        QVERIFY(!Images::named("open_screen_default.jpg").isNull());
        QVERIFY(Images::named("no-such-picture").isNull());
    }

    void jpegBytesKeepTheQualityAndANullPictureGivesNone() {
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor::fromHsv((x * 5 + y * 7) % 360, 200, 220));
        const QByteArray fine = Images::jpeg(picture, 100);
        const QByteArray coarse = Images::jpeg(picture, 10);
        QCOMPARE(QImage::fromData(fine, "JPEG").size(), picture.size());
        QVERIFY(coarse.size() < fine.size());
        QVERIFY(Images::jpeg(QImage(), 100).isEmpty());
    }

    void fakeApiRecordsARealRequest() {
        testsupport::FakeApi api;
        api.on("POST", "/echo", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        QNetworkAccessManager nam;
        // The repeated x and the percent-encoded q check that query keys keep their order and that
        // q decodes to 图.
        QNetworkRequest req(QUrl(api.baseUrl() + "/echo?x=1&x=2&q=%E5%9B%BE"));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        req.setRawHeader("X-Requested-With", "XMLHttpRequest");
        // In the form, "+" is a space, %26 is "&" and the repeated "a" keeps both values in order.
        QNetworkReply* reply = nam.post(req, "a=1&b=%E4%B8%AD+%26&a=2");
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The reply only finishes once the event loop has run, hence the spy's wait.
        QVERIFY(done.wait(testsupport::kPatienceMs));
        QCOMPARE(reply->readAll(), QByteArray(R"({"code":1})"));
        reply->deleteLater();
        QCOMPARE(api.count("/echo"), 1);
        const auto r = api.last("/echo");
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.queryKeys(), (QStringList{"x", "x", "q"}));
        QCOMPARE(r.queryValue("q"), QString("图"));
        QCOMPARE(r.formValues("a"), (QStringList{"1", "2"}));
        QCOMPARE(r.formValue("b"), QString("中 &"));
        QCOMPARE(r.header("X-Requested-With"), QString("XMLHttpRequest"));
    }

    // A request is logged when it arrives and counted as answered only once its
    // answer has left; the quiet wait holds out while one is being answered.
    void fakeApiCountsAnAnswerOnceItHasLeft() {
        testsupport::FakeApi api;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // The handler blocks on the shared future until the test releases it, holding the request
        // between being logged and being answered.
        api.on("GET", "/held", [released](const testsupport::RecordedRequest&) {
            released.wait();
            return testsupport::FakeReply::json(testsupport::envelope(QJsonArray{1}));
        });
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(api.baseUrl() + "/held")));
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The request is logged on arrival, while its answer is still held.
        QVERIFY(api.waitFor(1, "/held"));
        QCOMPARE(api.answered(), 0);
        QVERIFY(!api.isQuiet(0)); // the request held is not answered
        // Lets the handler return its answer; only after it has left does the answered count reach
        // 1.
        release.set_value();
        QVERIFY(api.waitForAnswered(1, "/held"));
        TRY_COMPARE(done.count(), 1);
        // The envelope wraps the data under "data" next to "code": 1.
        QCOMPARE(reply->readAll(), QByteArray(R"({"code":1,"data":[1]})"));
        reply->deleteLater();
        QVERIFY(api.waitForQuiet(50));
        QCOMPARE(api.answered("/other"), 0);
        // Clearing the log resets the answered count too.
        api.clearLog();
        QCOMPARE(api.answered(), 0);
    }
};

// Registers each test class with the shared test runner.
LUMORA_TEST(SchedulerTest)
LUMORA_TEST(NotificationCenterTest)
LUMORA_TEST(ArchiveTest)
LUMORA_TEST(DeviceAndFakeApiTest)
#include "tst_platform.moc"
