#include "core/Ids.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>
#include <type_traits>

using core::PaintingId;
using core::UserId;

// Ids of different kinds never stand for each other.
static_assert(!std::is_convertible_v<UserId, PaintingId>);
static_assert(!std::is_convertible_v<core::PostId, core::ArticleId>);
static_assert(!std::is_convertible_v<core::AlbumId, core::OriginalAlbumId>);
static_assert(!std::is_constructible_v<core::AlbumId, core::OriginalAlbumId>);
static_assert(!std::is_convertible_v<UserId, qint64>);
// A number or a text becomes an id only where the code names the kind.
static_assert(!std::is_convertible_v<int, core::AlbumId>);
static_assert(!std::is_convertible_v<qint64, UserId>);
static_assert(!std::is_convertible_v<QString, PaintingId>);
static_assert(!std::is_convertible_v<const char*, core::PostId>);
static_assert(!std::is_convertible_v<QVariant, core::ActivityId>);
static_assert(std::is_constructible_v<core::AlbumId, QString> && std::is_constructible_v<UserId, qint64>);

class IdsTest : public QObject {
    Q_OBJECT
private slots:
    // The server sends an id as a number one time and as its text the next:
    // both name the same thing, in comparisons and in hashed sets alike.
    void aNumberAndItsTextAreOneId_data() {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("number and text") << QVariant(qlonglong(41)) << QVariant("41") << true;
        QTest::newRow("int and long") << QVariant(41) << QVariant(qlonglong(41)) << true;
        QTest::newRow("whole real and text") << QVariant(41.0) << QVariant("41") << true;
        QTest::newRow("other number") << QVariant(41) << QVariant(42) << false;
        QTest::newRow("nothing and zero") << QVariant() << QVariant(0) << false;
        QTest::newRow("nothing and empty text") << QVariant() << QVariant(QString()) << true;
    }
    void aNumberAndItsTextAreOneId() {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        const UserId first = UserId::fromVariant(a);
        const UserId second = UserId::fromVariant(b);
        QCOMPARE(first == second, same);
        QCOMPARE(first != second, !same);
        QCOMPARE(QSet<UserId>({first, second}).size(), same ? 1 : 2);
    }

    // What goes into requests, arguments and archives is the value as it
    // came, whatever form the id is read in.
    void theValueIsHandedOnAsReceived_data() {
        QTest::addColumn<QVariant>("received");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QVariant("88") << qint64(88) << "88";
        QTest::newRow("number") << QVariant(qlonglong(9007199254740993)) << qint64(9007199254740993)
                                << "9007199254740993";
        QTest::newRow("text with a tail") << QVariant("12ab") << qint64(12) << "12ab";
        QTest::newRow("nothing") << QVariant() << qint64(0) << QString();
    }
    void theValueIsHandedOnAsReceived() {
        QFETCH(QVariant, received);
        QFETCH(qint64, number);
        QFETCH(QString, text);
        const PaintingId id = PaintingId::fromVariant(received);
        QCOMPARE(id.value().metaType(), received.metaType());
        QCOMPARE(id.value(), received);
        QCOMPARE(id.toInt(), number);
        QCOMPARE(id.toString(), text);
        QCOMPARE(id.isEmpty(), text.isEmpty());
    }
};

LUMORA_TEST(IdsTest)
#include "tst_ids.moc"
