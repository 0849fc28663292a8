#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"
#include "support/FakeApi.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointF>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <future>
#include <limits>

using namespace platform;

class SchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Scheduler::instance().setManual(true, 1'000'000); }
    void cleanup() { Scheduler::instance().setManual(false); }

    void delayedTasksRunInDueOrderOnTheManualClock() {
        auto& s = Scheduler::instance();
        QStringList ran;
        s.postAfter(300, [&] { ran << "b"; });
        s.postAfter(100, [&] { ran << "a"; });
        s.post([&] { ran << "now"; });
        s.advance(99);
        QCOMPARE(ran, QStringList{"now"});
        s.advance(1);
        QCOMPARE(ran, (QStringList{"now", "a"}));
        s.advance(500);
        QCOMPARE(ran, (QStringList{"now", "a", "b"}));
        QCOMPARE(s.nowMs(), 1'000'600);
    }

    void repeatingTimerFiresEveryIntervalUntilCancelled() {
        auto& s = Scheduler::instance();
        int fired = 0;
        const auto id = s.repeat(40'000, [&] { ++fired; });
        s.advance(39'999);
        QCOMPARE(fired, 0);
        s.advance(80'001);
        QCOMPARE(fired, 3);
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
        delete ctx;
        s.advance(20);
        QVERIFY(!ran);
        QCOMPARE(s.pendingCount(), 0);
    }

    void realModeRunsOnTheEventLoop() {
        auto& s = Scheduler::instance();
        s.setManual(false);
        bool ran = false;
        s.postAfter(5, [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 2000);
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
        nc.addObserver(
            &owner, "N", [&](const Notification& n) { filtered << n; }, QVariant("x"));
        nc.post("N", QVariant("x"), {{"progress", 0.5}});
        nc.post("N", QVariant("y"));
        nc.post("Other");
        QCOMPARE(all.size(), 2);
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered[0].userInfo.value("progress").toDouble(), 0.5);
        nc.removeObserver(&owner);
        nc.post("N");
        QCOMPARE(all.size(), 2);
    }

    void destroyedOwnerIsForgotten() {
        auto& nc = NotificationCenter::defaultCenter();
        int calls = 0;
        {
            QObject owner;
            nc.addObserver(&owner, "Gone", [&](const Notification&) { ++calls; });
        }
        nc.post("Gone");
        QCOMPARE(calls, 0);
        QCOMPARE(nc.observerCount("Gone"), 0);
    }

    void recordObjectsFilterByIdentity() {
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
        nc.post("R", recordVariant(b));
        nc.post("R", recordVariant(a));
        QCOMPARE(hits, 1);
    }
};

// A record with fields of every kind, to check the archive layout.
class SampleRecord : public Codable {
public:
    QString className() const override { return "SampleRecord"; }
    void encodeWithCoder(KeyedEncoder& c) const override {
        c.encode("name", name);
        c.encodeInteger("count", count);
        c.encodeBool("flag", flag);
        c.encode("id", id);
        c.encode("child", child ? recordVariant(child) : QVariant());
        c.encode("tags", tags);
    }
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

class ArchiveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CodableRegistry::add<SampleRecord>("SampleRecord"); }

    void plistRoundTripKeepsKinds_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QString("图集 \"quoted\" <&>"));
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
            QCOMPARE(back->typeId(), value.typeId());
            QCOMPARE(*back, value);
        }
    }

    // Binary lists of every kind, and of the sizes at which lengths, numbers,
    // references and offsets take more bytes, read back as written, by the
    // checked reader and by the object reader alike.
    void binaryListsReadBackAsWritten_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char* name, const QVariant& v) { QTest::newRow(name) << v << v; };
        row("texts", QVariantList{"", "ascii", QString(14, u'a'), QString(15, u'b'), "图集 · 二",
                                  QString::fromUtf8("\xF0\x9F\x98\x80 emoji"), QString(300, u'猫')});
        QTest::newRow("U+0000 and a lone surrogate")
            << QVariant(QVariantList{QString("a") + QChar(0) + "b", QString("x") + QChar(0xd800) + "y"})
            << QVariant(QVariantList{"ab", "x?y"});
        row("integers",
            QVariantList{qlonglong(0), qlonglong(255), qlonglong(256), qlonglong(65535), qlonglong(65536),
                         qlonglong(4294967295LL), qlonglong(4294967296LL), qlonglong(-1),
                         std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min()});
        row("reals", QVariantList{1.5, 0.1, 1e300, -2.0, 0.0});
        row("booleans", QVariantList{true, false});
        QTest::newRow("date") << QVariant(QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc()))
                              << QVariant(QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc()));
        row("data",
            QVariantList{QByteArray(), QByteArray(14, 'x'), QByteArray(15, '\0'), QByteArray(300, '\xff')});
        QVariantList uids;
        for (quint64 u : {0ULL, 255ULL, 256ULL, 70000ULL})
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
        QVariantList many; // more objects and bytes than two-byte references and offsets reach
        for (int i = 0; i < 70000; ++i)
            many << QStringLiteral("text %1").arg(i) << qlonglong(i % 7);
        row("70,000 texts", many);
    }
    void binaryListsReadBackAsWritten() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        bool ok = false;
        const QByteArray bytes = plist::serialize(value, plist::Format::Binary, &ok);
        QVERIFY(ok);
        const auto back = plist::parse(bytes);
        QVERIFY(back.has_value());
        QCOMPARE(*back, expected);
        const plist::BinaryObjects objects(bytes);
        QVERIFY(objects.isValid());
        QCOMPARE(objects.top(), quint64(0));
    }

    void whatABinaryListCannotHoldIsRefused() {
        bool ok = true;
        plist::serialize(QVariantList{1, QVariant::fromValue(QPointF(1, 2))}, plist::Format::Binary, &ok);
        QVERIFY(!ok);
        QVariant deep = QVariantList{};
        for (int i = 0; i <= plist::kMaxDepth; ++i)
            deep = QVariantList{deep};
        QVERIFY(plist::serialize(deep, plist::Format::Binary, &ok).isEmpty());
        QVERIFY(!ok);
    }

    void notAPlistIsRefused() {
        QVERIFY(!plist::parse("{\"json\": true}").has_value());
        QVERIFY(!plist::parse("").has_value());
        QVERIFY(!plist::parse("<plist><dict><key>a</key>").has_value() ||
                plist::parse("<plist><dict><key>a</key>")->toMap().isEmpty());
        bool ok = true;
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
        QCOMPARE(objects.first().toString(), QString("$null"));
        bool sawClass = false;
        for (const QVariant& o : objects)
            if (o.toMap().value("$classname") == "SampleRecord") {
                sawClass = true;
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
        QCOMPARE(b->id.typeId(), int(QMetaType::QString)); // texts stay texts
        QVERIFY(b->child);
        QCOMPARE(b->child->name, QString("child"));
        QCOMPARE(b->tags, (QVariantList{"a", qlonglong(2)}));
        auto b2 = recordFrom<SampleRecord>(back[1]);
        QCOMPARE(b2->id.typeId(), int(QMetaType::LongLong)); // numbers stay numbers
        QVERIFY(!b2->child);
    }

    void damagedOrHostileArchivesFailCleanly() {
        bool ok = true;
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
        QVERIFY(!KeyedUnarchiver::unarchive(plist::serialize(archive, plist::Format::Binary), &ok).isValid());
    }
};

class DeviceAndFakeApiTest : public QObject {
    Q_OBJECT
private slots:
    void deviceIdentifierIsStableAndOutsideCaches() {
        testsupport::FreshHome home;
        const QString id = DeviceIdentifier::value();
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(id).hasMatch());
        DeviceIdentifier::resetForTests();
        QCOMPARE(DeviceIdentifier::value(), id);
        QDir(home.path() + "/Library/Info").removeRecursively();
        QDir(home.path() + "/Caches").removeRecursively();
        DeviceIdentifier::resetForTests();
        QCOMPARE(DeviceIdentifier::value(), id);
    }

    void bundledImagesLoadAtTwiceThePointSize() {
        const QImage dot = Images::named("remind-red-dot");
        QVERIFY(!dot.isNull());
        QCOMPARE(dot.devicePixelRatio(), 2.0);
        QCOMPARE(dot.size() / 2, QSize(7, 7));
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
        QNetworkRequest req(QUrl(api.baseUrl() + "/echo?x=1&x=2&q=%E5%9B%BE"));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        req.setRawHeader("X-Requested-With", "XMLHttpRequest");
        QNetworkReply* reply = nam.post(req, "a=1&b=%E4%B8%AD+%26&a=2");
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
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
        api.on("GET", "/held", [released](const testsupport::RecordedRequest&) {
            released.wait();
            return testsupport::FakeReply::json(testsupport::envelope(QJsonArray{1}));
        });
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(api.baseUrl() + "/held")));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(api.waitFor(1, "/held"));
        QCOMPARE(api.answered(), 0);
        QVERIFY(!api.waitForQuiet(50, 300));
        release.set_value();
        QVERIFY(api.waitForAnswered(1, "/held"));
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(reply->readAll(), QByteArray(R"({"code":1,"data":[1]})"));
        reply->deleteLater();
        QVERIFY(api.waitForQuiet(50));
        QCOMPARE(api.answered("/other"), 0);
        api.clearLog();
        QCOMPARE(api.answered(), 0);
    }
};

LUMORA_TEST(SchedulerTest)
LUMORA_TEST(NotificationCenterTest)
LUMORA_TEST(ArchiveTest)
LUMORA_TEST(DeviceAndFakeApiTest)
#include "tst_platform.moc"
