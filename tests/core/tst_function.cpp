/*
 * Tests FunctionBase's helpers: digests and signatures, timestamp and relative-time texts,
 * emptiness checks, the launch counter and guess red dot kept in CacheManager, countdowns and
 * delayed blocks driven by the Scheduler, percent-decoded containment, label texts and colours,
 * and photo URL suffixes and sizes read from file names. Each test gets a new FreshHome in init
 * and a manual Scheduler clock frozen at a set millisecond, so timers fire only when a test calls
 * advance. cleanup returns the clock to real time and then drops the home. Data-driven cases pair
 * a _data slot with the slot of the same name that fetches its columns.
 */
#include "RequestTestKit.h"

#include "core/Function.h"
#include "core/Session.h"
#include "platform/base/Scheduler.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

using platform::Scheduler;

class FunctionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshHome> home;

    // Every timing test goes through this one shared instance, so setNow and advance here drive
    // the same timers FunctionBase schedules.
    static Scheduler& clock() { return Scheduler::instance(); }
    // Records each tick text and then "finish" in one list, so a test can compare the whole order
    // of events. The lambdas hold events by reference, so the list must outlive every timer still
    // pending for it.
    static void countdown(int seconds, QStringList& events, QObject* context = nullptr) {
        FunctionBase::countdownWithTimer(
            seconds, [&events] { events << "finish"; }, [&events](const QString& t) { events << t; },
            context);
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        // From here time stands still at this instant until a test calls setNow or advance.
        clock().setManual(true, 1'700'000'000'000);
    }
    void cleanup() {
        clock().setManual(false);
        home.reset();
    }

    void digestsAndSignatures_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // The helpers run while the rows are built, and each expected digest is 32 uppercase hex
        // characters compared as text.
        QTest::newRow("md5 empty") << FunctionBase::md5("") << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("md5 abc") << FunctionBase::md5("abc") << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("md5 utf8") << FunctionBase::md5("中文") << "A7BAC2239FCDCB3A067903D8077C4A07";
        QTest::newRow("sign") << FunctionBase::signWithMainParameter("token123", "1700000000")
                              << "C7C78978775B025C4B3DDC943E9600DE";
        QTest::newRow("password") << FunctionBase::passwordDigest("secret")
                                  << "657E45DA0A98DC26A5DFF8F9E3C81021";
    }
    void digestsAndSignatures() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void timestampRoundsToTheNearestSecond_data() {
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<QString>("expected");
        // Milliseconds are divided to seconds and rounded: ...000400 ms is ...000.4 s and rounds
        // down to 1700000000, while ...000600 ms rounds up to 1700000001.
        QTest::newRow("whole") << qint64(1'700'000'000'000) << "1700000000";
        QTest::newRow(".4 down") << qint64(1'700'000'000'400) << "1700000000";
        QTest::newRow(".6 up") << qint64(1'700'000'000'600) << "1700000001";
    }
    void timestampRoundsToTheNearestSecond() {
        QFETCH(qint64, nowMs);
        QFETCH(QString, expected);
        clock().setNow(nowMs);
        QCOMPARE(FunctionBase::timestampSince1970(), expected);
    }

    // The rows show that empty is not falsiness: null values, empty texts and containers and a
    // null CodablePtr count as empty, but 0, false and a text of one space do not.
    void emptiness_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << QVariant() << true;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << true;
        QTest::newRow("json null") << QVariant::fromValue(QJsonValue(QJsonValue::Null)) << true;
        QTest::newRow("empty text") << QVariant(QString("")) << true;
        QTest::newRow("empty array") << QVariant(QVariantList{}) << true;
        QTest::newRow("empty dictionary") << QVariant(QVariantMap{}) << true;
        QTest::newRow("empty json array") << QVariant::fromValue(QJsonArray{}) << true;
        QTest::newRow("no record") << QVariant::fromValue(platform::CodablePtr{}) << true;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("blank text") << QVariant(QString(" ")) << false;
        QTest::newRow("array") << QVariant(QVariantList{0}) << false;
        QTest::newRow("json object") << QVariant::fromValue(QJsonObject{{"a", 1}}) << false;
    }
    void emptiness() {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(FunctionBase::empty(value), expected);
    }

    // Signing in makes someone present, but restoring the same current user with an empty access
    // key text counts as nobody signed in, so having a user is not enough.
    void loginFollowsTheAccessKey() {
        kit::World::signOut();
        QVERIFY(!Session::anyoneSignedIn());
        kit::World::signIn("AK");
        QVERIFY(Session::anyoneSignedIn());
        Session::restore(Session::currentUser(), QString());
        QVERIFY(!Session::anyoneSignedIn());
    }

    // Under an hour the text counts minutes rounded to the nearest (90 s gives 2, 3599 s still
    // gives 60), from an hour it counts rounded hours (23.6 h gives 24), from one day it shows
    // month, day and time, and from five days the full date. A time in the future gives a negative
    // minute count.
    void relativeTimes_data() {
        QTest::addColumn<double>("ago");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("dateForm"); // when set, the expected text is the moment in this form
        QTest::newRow("29 s") << 29.0 << "0 分钟前"
                              << "";
        QTest::newRow("90 s") << 90.0 << "2 分钟前"
                              << "";
        QTest::newRow("3599 s") << 3599.0 << "60 分钟前"
                                << "";
        QTest::newRow("3600 s") << 3600.0 << "1 小时前"
                                << "";
        QTest::newRow("23.6 h") << 23.6 * 3600 << "24 小时前"
                                << "";
        QTest::newRow("one day") << 86400.0 << ""
                                 << "MM-dd HH:mm";
        QTest::newRow("4.9 days") << 4.9 * 86400 << ""
                                  << "MM-dd HH:mm";
        QTest::newRow("5 days") << 5.0 * 86400 << ""
                                << "yyyy-MM-dd";
        QTest::newRow("future") << -120.0 << "-2 分钟前"
                                << "";
    }
    void relativeTimes() {
        QFETCH(double, ago);
        QFETCH(QString, expected);
        QFETCH(QString, dateForm);
        // then is in seconds with a fraction, taken from the frozen clock so every row is measured
        // from the same instant.
        const double then = clock().nowMs() / 1000.0 - ago;
        // For date rows the expected text is built from the same moment in local time, so the row
        // holds in any time zone.
        if (!dateForm.isEmpty())
            expected = QDateTime::fromMSecsSinceEpoch(qint64(then * 1000)).toString(dateForm);
        QCOMPARE(FunctionBase::intervalSinceNowWithTimestamp(then), expected);
    }

    void shortDate() {
        const QDateTime moment(QDate(2024, 3, 9), QTime(23, 30));
        // Seconds since the epoch come back as zero-padded month and day joined by a slash.
        QCOMPARE(FunctionBase::formatterTimeMMdd(moment.toSecsSinceEpoch()), QString("03/09"));
    }

    // In a fresh home the counter starts at 1 and rises by one a call, stored as a 64-bit integer.
    // A stored value that is not a number restarts the count at 1 instead of failing.
    void launchCounter() {
        QCOMPARE(FunctionBase::recordStartUpTime(), 1);
        QCOMPARE(FunctionBase::recordStartUpTime(), 2);
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyStartUpTime).typeId(), int(QMetaType::LongLong));
        CacheManager::saveValue("garbage", LMRConstant::KeyStartUpTime);
        QCOMPARE(FunctionBase::recordStartUpTime(), 1);
    }

    // The dot shows until a guess tap time from the same day is saved; at one second past the next
    // midnight it shows again.
    void guessRedDotUntilVisitedToday() {
        const QDateTime noon(QDate(2024, 3, 10), QTime(12, 0));
        clock().setNow(noon.toMSecsSinceEpoch());
        QVERIFY(FunctionBase::isShowGuessRedDot());
        // The tap time is saved as seconds since the epoch of the GMT8 form of now, as the helper
        // itself would compare it.
        CacheManager::saveValue(FunctionBase::GMT8(clock().now()).toSecsSinceEpoch(),
                                LMRConstant::KeyGuessTapGuessTime);
        QVERIFY(!FunctionBase::isShowGuessRedDot());
        clock().setNow(QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1)).toMSecsSinceEpoch());
        QVERIFY(FunctionBase::isShowGuessRedDot());
    }

    // The first tick comes on advance(0) with minutes and two-digit seconds; the next needs a full
    // 1000 ms, since 999 adds nothing. After the tick for one second comes "finish" rather than a
    // zero tick, and afterwards no timer remains pending.
    void countdownTicksEverySecondThenFinishes() {
        QStringList events;
        countdown(2, events);
        clock().advance(0);
        QCOMPARE(events, QStringList{"0分02秒"});
        clock().advance(999);
        QCOMPARE(events.size(), 1);
        clock().advance(1);
        QCOMPARE(events, (QStringList{"0分02秒", "0分01秒"}));
        clock().advance(1000);
        QCOMPARE(events, (QStringList{"0分02秒", "0分01秒", "finish"}));
        clock().advance(10'000);
        QCOMPARE(events.size(), 3);
        QCOMPARE(clock().pendingCount(), 0);
    }

    void countdownEdgeCases() {
        QStringList events;
        // Sixty seconds shows as one minute and zero seconds, not as 60 seconds.
        countdown(60, events);
        clock().advance(0);
        QCOMPARE(events, QStringList{"1分00秒"});

        events.clear();
        // A zero-second countdown skips every tick and reports only "finish".
        countdown(0, events);
        clock().advance(0);
        QCOMPARE(events, QStringList{"finish"});

        // A screen that goes away stops its countdown.
        clock().reset();
        events.clear();
        auto* screen = new QObject;
        countdown(5, events, screen);
        clock().advance(1000);
        // After 1000 ms there are two ticks, for 5 and 4 seconds.
        QCOMPARE(events.size(), 2);
        // Deleting the context stops the countdown: neither further ticks nor "finish" arrive.
        delete screen;
        clock().advance(10'000);
        QCOMPARE(events.size(), 2);
    }

    void delayedBlock() {
        int ran = 0;
        // 0.3 seconds means 300 ms on the clock, so 299 ms runs nothing and one more runs the
        // block.
        FunctionBase::runBlockAfterDelay(0.3, [&] { ++ran; });
        auto* screen = new QObject;
        FunctionBase::runBlockAfterDelay(
            0.3, [&] { ran += 10; }, screen);
        // The second block's context is gone before it is due, so it never runs and ran ends at 1,
        // not 11.
        delete screen;
        clock().advance(299);
        QCOMPARE(ran, 0);
        clock().advance(1);
        QCOMPARE(ran, 1);
    }

    // The main text is percent-decoded before the search. An empty main text or an empty sub text
    // gives false, escapes that do not decode still leave the text searchable, and the match is
    // case sensitive.
    void containsAfterPercentDecoding_data() {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty main") << ""
                                    << "a" << false;
        QTest::newRow("empty sub") << "abc"
                                   << "" << false;
        QTest::newRow("escaped space") << "a%20b"
                                       << "a b" << true;
        QTest::newRow("escaped utf8") << "x%E4%B8%AD"
                                      << "中" << true;
        QTest::newRow("broken escape still searched") << "%FF%FEimageView2"
                                                      << "imageView2" << true;
        QTest::newRow("case sensitive") << "ABC"
                                        << "abc" << false;
    }
    void containsAfterPercentDecoding() {
        QFETCH(QString, main);
        QFETCH(QString, sub);
        QFETCH(bool, expected);
        QCOMPARE(FunctionBase::stringContainWithMainStr(main, sub), expected);
    }

    void textsAndColours() {
        const QList<QPair<int, QString>> daily{{1, "CP"},   {2, "周边"}, {3, "COS"},  {4, "日常"},
                                               {5, "吐槽"}, {6, "番剧"}, {0, "日常"}, {-1, "日常"}};
        // Types 1 to 6 each have a label; 0, -1 and any other type fall back to the label of type
        // 4.
        for (const auto& [type, text] : daily)
            QCOMPARE(FunctionBase::dailyTypeString(type), text);
        QCOMPARE(FunctionBase::intToString(-42), QString("-42"));
        QCOMPARE(FunctionBase::newsCategoryViewColorString("声优动态"), QString("#7CC142"));
        QCOMPARE(FunctionBase::newsCategoryViewColorString("次元活动"), QString("#ED342A"));
        // An unknown or null category falls back to #F26C75.
        QCOMPARE(FunctionBase::newsCategoryViewColorString("不存在"), QString("#F26C75"));
        QCOMPARE(FunctionBase::newsCategoryViewColorString(QString()), QString("#F26C75"));
        QCOMPARE(FunctionBase::newsCategoryViewColor("COS鉴赏"), QColor("#6665FF"));
        const QColor share = FunctionBase::sharedBackgroundViewColor("游戏相关");
        QCOMPARE(share.name(), QString("#452850"));
        // The shared background colour carries 80% alpha, and an unknown category gives #2e1214.
        QCOMPARE(qRound(share.alphaF() * 100), 80);
        QCOMPARE(FunctionBase::sharedBackgroundViewColor("?").name(), QString("#2e1214"));
    }

    // Type 0 adds a card suffix unless the decoded URL already holds one, including one escaped as
    // %3F; type 1 appends its suffix even when it is already there. Type 4 picks a thumbnail
    // percentage from the _s size in the file name: exactly 4 MiB falls in the 21p band and
    // exactly 256 KiB gets no suffix, so each band starts just above its lower bound. Unknown
    // types and URLs with no readable size stay as they are.
    void cutPhotoSuffixes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        const QString base = "http://img.example/a/pic_w750_h1334_s245760.jpg";
        const QString thumb = base + "?imageView2/1/w/360/h/360";
        QTest::newRow("card") << base << 0 << base + "?imageView2/1/w/1095/h/480";
        QTest::newRow("card already cut") << thumb << 0 << thumb;
        QTest::newRow("card escaped suffix") << base + "%3FimageMogr2" << 0 << base + "%3FimageMogr2";
        QTest::newRow("thumb twice") << thumb << 1 << thumb + "?imageView2/1/w/360/h/360";
        QTest::newRow("type 2") << base << 2 << base + "?imageView2/1/w/450/h/390";
        QTest::newRow("cover") << base << 3 << base + "?imageView2/1/w/540/h/450";
        QTest::newRow("other type") << base << 9 << base;
        QTest::newRow("empty") << "" << 1 << "";
        const QString dir = "http://img.example/a/";
        QTest::newRow("5000000") << dir + "x_w1_h1_s5000000.jpg" << 4
                                 << dir + "x_w1_h1_s5000000.jpg?imageMogr2/thumbnail/!11p";
        QTest::newRow("exactly 4 MiB")
            << dir + "x_s4194304.png" << 4 << dir + "x_s4194304.png?imageMogr2/thumbnail/!21p";
        QTest::newRow("2.5 MiB") << dir + "x_s2621440.jpg" << 4
                                 << dir + "x_s2621440.jpg?imageMogr2/thumbnail/!31p";
        QTest::newRow("1.5 MiB") << dir + "x_s1572864.jpg" << 4
                                 << dir + "x_s1572864.jpg?imageMogr2/thumbnail/!41p";
        QTest::newRow("600 KB") << dir + "x_s600000.jpg" << 4
                                << dir + "x_s600000.jpg?imageMogr2/thumbnail/!61p";
        QTest::newRow("300000") << dir + "x_s300000.jpg" << 4
                                << dir + "x_s300000.jpg?imageMogr2/thumbnail/!71p";
        QTest::newRow("exactly 256 KiB") << dir + "x_s262144.jpg" << 4 << dir + "x_s262144.jpg";
        QTest::newRow("no size") << dir + "plain.jpg" << 4 << dir + "plain.jpg";
        QTest::newRow("other letter") << dir + "x_w9000000.jpg" << 4 << dir + "x_w9000000.jpg";
        QTest::newRow("size in folder only") << dir + "x_s9000000/pic.jpg" << 4 << dir + "x_s9000000/pic.jpg";
    }
    void cutPhotoSuffixes() {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(QString, expected);
        const QString got = FunctionBase::cutPhotoWithURL(url, type);
        QCOMPARE(got, expected);
        // Even an empty URL comes back as an empty, non-null text.
        QVERIFY(!got.isNull());
    }

    // Width and height come from _w and _h numbers followed by _s in the last path segment only;
    // the query is ignored and earlier underscores in the name do no harm. Missing _s, a different
    // order, letters where digits belong or a number too large give 0 by 0.
    void pictureSizeFromTheFileName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("name") << "http://img.example/a/pic_w750_h1334_s245760.jpg" << QSizeF(750, 1334);
        QTest::newRow("file name only") << "pic_w20_h10_s1.png" << QSizeF(20, 10);
        QTest::newRow("with suffix") << "http://i.example/p_w640_h480_s9.jpg?imageView2/1/w/360/h/360"
                                     << QSizeF(640, 480);
        QTest::newRow("underscore words") << "http://i.example/my_wall_w64_h48_s9.jpg" << QSizeF(64, 48);
        QTest::newRow("no _s") << "http://img.example/pic_w750_h1334.jpg" << QSizeF(0, 0);
        QTest::newRow("empty") << "" << QSizeF(0, 0);
        QTest::newRow("markers in host and folder")
            << "http://cdn_w1_h2_s3.example/d_w5_h6_s7/pic.jpg" << QSizeF(0, 0);
        QTest::newRow("wrong order") << "http://i.example/p_h10_w20_s5.jpg" << QSizeF(0, 0);
        QTest::newRow("not digits") << "http://i.example/p_wide_high_s5.jpg" << QSizeF(0, 0);
        QTest::newRow("huge") << "p_w99999999999999999999_h1_s1.jpg" << QSizeF(0, 0);
    }
    void pictureSizeFromTheFileName() {
        QFETCH(QString, url);
        QFETCH(QSizeF, expected);
        QCOMPARE(FunctionBase::getPictureSize(url), expected);
    }
};

LUMORA_TEST(FunctionTest)
#include "tst_function.moc"
