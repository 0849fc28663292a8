/*
 * Tests how the configuration manager starts the app, loads cached data, refreshes the signed-in
 * user, checks the store for a newer version and clears caches, all against fake servers. Each
 * test gets a fresh World from init, and its alerts and opened URLs are recorded through hooks
 * that init installs. Update alerts are never shown: the test keeps the answer callback and calls
 * it with a button index, as a tap would. Cleanup takes every hook out again, resets the short
 * version to 1.7 and signs out, so no test sees another's leftovers.
 */
#include "RequestTestKit.h"
#include "support/Patience.h"

#include "core/FileManager.h"
#include "core/Function.h"
#include "core/LMRActivityLikedModel.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Configuration.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/LogQuote.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

using namespace kit;
using testsupport::FakeApi;
using testsupport::FakeReply;

namespace {
// Shorthand for the shared manager, which keeps the launch count and the new-message flag between
// calls.
LMRConfigManager* config() {
    return LMRConfigManager::sharedInstance();
}

// A user record with a known access key and uid and a fixed old nickname, so a test can tell
// whether a refresh replaced it.
LMRUserInfoModelPtr makeUser(const QString& ak, qint64 uid) {
    auto u = std::make_shared<LMRUserInfoModel>();
    u->ak = ak;
    u->uid = core::UserId(uid);
    u->nickName = QStringLiteral("旧名字");
    return u;
}

// A store lookup reply holding one app entry with the given version; its release notes are what
// updateCheck expects as the alert message.
FakeReply lookupReply(const QString& version) {
    const QJsonObject app{{"version", version}, {"releaseNotes", "新功能"}};
    return FakeReply::json(QJsonDocument(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}}));
}
} // namespace

class ConfigTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Every URL the manager asked to open, in order; updateAlertAnswer reads it after each answer.
    QList<QUrl> opened;
    // Every update alert presented; updateCheck expects exactly one when an alert is due and none
    // otherwise.
    QList<LMRConfigManager::UpdateAlert> alerts;
    // The button callback from the last alert; answer(1) is the update button and answer(0) the
    // cancel button.
    std::function<void(int)> answer;

private slots:
    // Both lists and the callback are cleared before the hooks go in, so counts start at zero for
    // each test.
    void init() {
        w = std::make_unique<World>();
        alerts.clear();
        answer = nullptr;
        LMRConfigManager::setUpdateAlertPresenter(
            [this](const LMRConfigManager::UpdateAlert& a, std::function<void(int)> f) {
                alerts << a;
                answer = std::move(f);
            });
        opened.clear();
        LMRConfigManager::setUrlOpener([this](const QUrl& url) { opened << url; });
    }
    // The start-up hook and the image cache cleaner capture locals of a finished test by
    // reference, so they must be taken out before those locals are gone. The short version goes
    // back to 1.7 because updateCheck changes it, and the start-up step records it as the previous
    // version.
    void cleanup() {
        LMRConfigManager::setUpdateAlertPresenter(nullptr);
        LMRConfigManager::setImageCacheCleaner(nullptr);
        LMRConfigManager::setUrlOpener(nullptr);
        LMRConfigManager::setStartUpHook(nullptr);
        platform::Configuration::instance().setShortVersion("1.7");
        World::signOut();
        w.reset();
    }

    void configApplicationRunsItsStepsInOrder() {
        // With the info folder gone, the start-up step must create it before anything can be
        // cached.
        QVERIFY(QDir(FileManager::infoPath()).removeRecursively());
        // The user is kept only in user defaults, so a signed-in user at the prepared step shows
        // the user was loaded from there.
        UserDefaultsManager::saveObjectValue(platform::recordVariant(makeUser("AK-START", 3)),
                                             LMRConstant::KeyUserInfo);
        // Both requests get an answer: the lookup finds no app, and a code of 0 leaves the user
        // unchanged, as userRefreshThatChangesNothing shows.
        w->api.on("GET", "/lookup", FakeReply::json(QByteArray(R"({"resultCount":0})")));
        w->api.on("POST", "/user/getUserInfo", FakeReply::json(QByteArray(R"({"code":0})")));

        // What each step finds done when it runs.
        QMap<QString, QVariantMap> seen;
        // Takes what each step finds done when it runs, to prove the order the steps run in.
        auto snapshot = [this] {
            return QVariantMap{
                {"infoFolder", QFileInfo(FileManager::infoPath()).isDir()},
                {"fixedUp", CacheManager::valueForKey(LMRConstant::KeyPreviousAppVersion)},
                {"launches", CacheManager::valueForKey(LMRConstant::KeyStartUpTime)},
                {"counted", LMRConfigManager::sharedInstance()->launchCount()},
                {"user", Session::anyoneSignedIn()},
            };
        };
        // The start-up hook runs before the launch is counted and before any user is loaded.
        LMRConfigManager::setStartUpHook([&] { seen["startUp"] = snapshot(); });
        QObject observer;
        // The new-message flag is posted on every set, as newMessageFlagPostsOnEverySet shows, so
        // this observer takes its snapshot when the flag is set.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, LMRConstant::NotificationNameHasNewMessage,
            [&](const auto&) { seen["prepared"] = snapshot(); });

        LMRConfigManager::configApplication();

        // At start-up the folder exists and the previous version is recorded, but the launch is
        // not counted and nobody is signed in yet.
        QCOMPARE(seen["startUp"].value("infoFolder").toBool(), true);
        QCOMPARE(seen["startUp"].value("fixedUp").toString(), QString("1.7"));
        QVERIFY(!seen["startUp"].value("launches").isValid());
        QCOMPARE(seen["startUp"].value("user").toBool(), false);
        // Counted, and written to the file at the end of the turn (the
        // launch statistic waits for it; a long list makes the file large).
        QCOMPARE(seen["prepared"].value("counted").toLongLong(), 1);
        // The launch count is already in memory when the flag is posted, even though the file may
        // not hold it yet.
        QCOMPARE(seen["prepared"].value("launches").toLongLong(), 1);
        // Reads the count straight from the file; -1 when the file is missing or unreadable, so
        // the comparison below keeps waiting instead of failing.
        const auto onDisk = [] {
            const auto file = platform::plist::readFile(FileManager::plistPath(CacheManager::FileName));
            return file ? file->toMap().value(LMRConstant::KeyStartUpTime).toLongLong() : -1;
        };
        // Retried until the write, which comes at the end of the turn, is on disk.
        TRY_COMPARE(onDisk(), 1);
        QCOMPARE(seen["prepared"].value("user").toBool(), true);
        // The refresh went out, so it ran after the user had been loaded.
        QVERIFY(w->api.waitFor(1, "/user/getUserInfo"));
        // The refresh sent the access key that was loaded from user defaults.
        QCOMPARE(w->api.last("/user/getUserInfo").formValue("ak"), QString("AK-START"));
        QVERIFY(w->api.waitFor(1, "/lookup"));
    }

    void prepareDataLoadsListsUserAndFlag() {
        // Registered first so the archive can be decoded back into liked-activity records.
        LMRActivityLikedModel::registerForArchiving();
        auto liked = std::make_shared<LMRActivityLikedModel>(
            QVariantMap{{"id", "12"}, {"title", "活动"}, {"image", "http://i/a.jpg"}});
        QVERIFY(
            CacheManager::saveRecords(QList<LMRActivityLikedModelPtr>{liked}, LMRConstant::KeyActivityLiked));
        CacheManager::saveObjectValue(platform::recordVariant(makeUser("AK-CACHED", 5)),
                                      LMRConstant::KeyUserInfo);
        CacheManager::saveValue(true, LMRConstant::KeyHasNewMessage);

        LMRConfigManager::prepareData();

        const auto activities = CacheManager::records<LMRActivityLikedModel>(LMRConstant::KeyActivityLiked);
        QCOMPARE(activities.size(), 1);
        QCOMPARE(activities[0]->aid, core::ActivityId(12));
        QCOMPARE(activities[0]->title, QString("活动"));
        QCOMPARE(activities[0]->coverImage, QString("http://i/a.jpg"));
        // Archived under its own keys, the id as a number.
        const QByteArray archive = CacheManager::valueForKey(LMRConstant::KeyActivityLiked).toByteArray();
        bool keysFound = false;
        for (const QVariant& o : platform::plist::parse(archive)->toMap().value("$objects").toList()) {
            const QVariantMap m = o.toMap();
            // A record is the dictionary that has a title; it must also have an image key and hold
            // the id as a 64-bit integer rather than the string "12" it was built from.
            if (m.contains("title")) {
                keysFound = m.contains("image") && m.value("id").typeId() == QMetaType::LongLong;
            }
        }
        QVERIFY(keysFound);

        // The user kept only in the cache file is found, used and copied to user defaults.
        QVERIFY(Session::currentUser());
        QCOMPARE(Session::currentUser()->uid, core::UserId(5));
        QCOMPARE(Session::currentAccessKey(), QString("AK-CACHED"));
        const auto copied = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        QVERIFY(copied);
        QCOMPARE(copied->ak, QString("AK-CACHED"));
        // The flag saved as true in the cache was loaded into the manager.
        QVERIFY(config()->hasNewMessage());
    }

    void prepareDataSignedOut() {
        LMRConfigManager::prepareData();
        QVERIFY(!Session::currentUser());
        QVERIFY(Session::currentAccessKey().isEmpty());
        // Signed out, the access key is an empty string, not a null one.
        QVERIFY(!Session::currentAccessKey().isNull());
        QVERIFY(!config()->hasNewMessage());
        // With nobody signed in there is no refresh to run, and the flush confirms no request went
        // out.
        QVERIFY(!LMRConfigManager::updateUserInfo());
        w->flush();
        QCOMPARE(w->api.count("/user/getUserInfo"), 0);
    }

    void userRefreshReplacesTheRecordKeepingTheAccessKey() {
        World::signIn("AK-OLD");
        // The reply carries a different access key at the top and inside info; neither may replace
        // the key that was sent.
        w->api.on(
            "POST", "/user/getUserInfo",
            FakeReply::json(QByteArray(
                R"({"code":1,"ak":"AK-SERVER","info":{"uid":"9","nickname":"新名字","role":"painter","ak":"AK-INFO"}})")));
        auto op = LMRConfigManager::updateUserInfo();
        QVERIFY(op);
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        const auto r = w->api.last("/user/getUserInfo");
        QCOMPARE(r.method, QString("POST"));
        // Exactly these five form fields are sent, the access key among them.
        QCOMPARE(r.formKeys(), (QStringList{"ak", "channel", "dk", "os", "v"}));
        QCOMPARE(r.formValue("ak"), QString("AK-OLD"));
        QCOMPARE(Session::currentUser()->uid, core::UserId(9));
        QCOMPARE(Session::currentUser()->nickName, QString("新名字"));
        // A role of "painter" in the reply becomes role 1 on the record.
        QCOMPARE(Session::currentUser()->role, 1);
        QCOMPARE(Session::currentAccessKey(), QString("AK-OLD"));
        QCOMPARE(Session::currentUser()->ak, QString("AK-OLD"));
        const auto saved = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
        QVERIFY(saved);
        QCOMPARE(saved->uid, core::UserId(9));
    }

    // Replies that must leave the user alone: a code of 0, a missing info, an info that is not an
    // object, a body that is not JSON, and an HTTP 500 even when its body looks valid.
    void userRefreshThatChangesNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("code 0") << FakeReply::json(QByteArray(R"({"code":0,"msg":"请重新登录"})"));
        QTest::newRow("no info") << FakeReply::json(QByteArray(R"({"code":1,"ak":"x"})"));
        QTest::newRow("info not an object") << FakeReply::json(QByteArray(R"({"code":1,"info":"x"})"));
        QTest::newRow("not json") << FakeReply::raw("<html>", "text/html");
        QTest::newRow("server error") << FakeReply::json(QByteArray(R"({"code":1,"info":{"uid":1}})"), 500);
    }
    void userRefreshThatChangesNothing() {
        QFETCH(FakeReply, reply);
        World::signIn("AK-KEEP", 7);
        const auto before = Session::currentUser();
        w->api.on("POST", "/user/getUserInfo", reply);
        auto op = LMRConfigManager::updateUserInfo();
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        // The very same record pointer, so nothing was replaced.
        QCOMPARE(Session::currentUser(), before);
        QCOMPARE(Session::currentAccessKey(), QString("AK-KEEP"));
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
    }

    void lateUserRefreshIsDropped_data() {
        QTest::addColumn<bool>("signInAgain");
        QTest::newRow("signed out") << false;
        QTest::newRow("another user") << true;
    }
    void lateUserRefreshIsDropped() {
        QFETCH(bool, signInAgain);
        World::signIn("AK-FIRST", 1);
        FakeReply slow = FakeReply::json(QByteArray(R"({"code":1,"info":{"uid":1,"nickname":"回来了"}})"));
        // The delay keeps the request open while the test signs out, and for one row signs someone
        // else in.
        slow.delayMs = 300;
        w->api.on("POST", "/user/getUserInfo", slow);
        auto op = LMRConfigManager::updateUserInfo();
        // Waits until the request has been sent, so the sign-out really happens while it is in
        // flight.
        QVERIFY(w->api.waitFor(1, "/user/getUserInfo"));
        World::signOut();
        if (signInAgain) World::signIn("AK-SECOND", 2);
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        if (signInAgain) {
            QCOMPARE(Session::currentAccessKey(), QString("AK-SECOND"));
            QCOMPARE(Session::currentUser()->uid, core::UserId(2));
        } else {
            QVERIFY(Session::currentAccessKey().isEmpty());
            QVERIFY(!Session::currentUser());
        }
        // A reply for a user who is no longer signed in is never saved.
        QVERIFY(!UserDefaultsManager::objectValueForKey(LMRConstant::KeyUserInfo).isValid());
    }

    // Each row gives the stored launch count, the installed version, the store's reply and whether
    // an alert is due. The check adds one to the count first, so a stored 3 makes it the 4th
    // launch. Among these rows, alerts come only on the 4th and 8th launches and only for a newer
    // store version.
    void updateCheck_data() {
        QTest::addColumn<int>("launchesBefore");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<FakeReply>("store");
        QTest::addColumn<bool>("alert");
        QTest::newRow("first launch, newer") << 0 << "1.7" << lookupReply("1.8") << false;
        QTest::newRow("4th launch, newer") << 3 << "1.7" << lookupReply("1.8") << true;
        QTest::newRow("5th launch, newer") << 4 << "1.7" << lookupReply("1.8") << false;
        QTest::newRow("8th launch, newer") << 7 << "1.7" << lookupReply("1.8") << true;
        QTest::newRow("1.7.1 over 1.7") << 3 << "1.7" << lookupReply("1.7.1") << true;
        QTest::newRow("1.10 over 1.9") << 3 << "1.9" << lookupReply("1.10") << true;
        QTest::newRow("same") << 3 << "1.7" << lookupReply("1.7") << false;
        QTest::newRow("older") << 3 << "1.7" << lookupReply("1.6.9") << false;
        QTest::newRow("no results") << 3 << "1.7"
                                    << FakeReply::json(QByteArray(R"({"resultCount":0,"results":[]})"))
                                    << false;
        QTest::newRow("empty element")
            << 3 << "1.7" << FakeReply::json(QByteArray(R"({"resultCount":1,"results":[{}]})")) << false;
        QTest::newRow("not json") << 3 << "1.7" << FakeReply::raw("<html>", "text/html") << false;
        QTest::newRow("server error") << 3 << "1.7" << FakeReply::json(QByteArray("{}"), 503) << false;
    }
    void updateCheck() {
        QFETCH(int, launchesBefore);
        QFETCH(QString, installed);
        QFETCH(FakeReply, store);
        QFETCH(bool, alert);
        // Signed in only so the test can show that the access key is never sent to the store.
        World::signIn("AK-NOT-FOR-THE-STORE");
        // A fake lookup service of its own at its own base URL, apart from the World's API.
        FakeApi lookup;
        platform::Configuration::instance().setLookupBase(lookup.baseUrl());
        platform::Configuration::instance().setShortVersion(installed);
        lookup.on("GET", "/lookup", store);
        // Nothing is stored for a count of 0, so the first-launch row starts with no saved count.
        if (launchesBefore) CacheManager::saveValue(launchesBefore, LMRConstant::KeyStartUpTime);

        auto op = config()->checkAppUpdate();
        // The launch is counted, in memory and in the cache, before the lookup reply arrives.
        QCOMPARE(config()->launchCount(), launchesBefore + 1);
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyStartUpTime).toInt(), launchesBefore + 1);
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));

        const auto r = lookup.last("/lookup");
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryKeys(), QStringList{"id"});
        QCOMPARE(r.queryValue("id"), platform::Configuration::instance().storeId());
        // The lookup request goes out without the app's "lumora" header.
        QVERIFY(r.header("lumora").isEmpty());
        QCOMPARE(alerts.size(), alert ? 1 : 0);
        if (alert) {
            QCOMPARE(alerts[0].title, QString("雾屿有新版本啦~"));
            QCOMPARE(alerts[0].message, QString("新功能"));
            QCOMPARE(alerts[0].cancelButtonTitle, QString("下次"));
            QCOMPARE(alerts[0].otherButtonTitles, QStringList{"更新"});
        }
    }

    // A server text goes into a log line cut short and on one line.
    void aLongStoreVersionIsQuotedShortInTheLog() {
        // Static, because the handler must be a lambda without captures; cleared because a static
        // list keeps its contents between runs.
        static QStringList lines;
        lines.clear();
        const auto previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
        // Over a million characters after an embedded newline, so both the cut and the escaping
        // show in the one log line.
        const QString version = "9.9\n" + QString(1024 * 1024, QChar('7'));
        FakeApi lookup;
        platform::Configuration::instance().setLookupBase(lookup.baseUrl());
        lookup.on("GET", "/lookup", lookupReply(version));
        auto op = config()->checkAppUpdate();
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        // The previous handler goes back before the checks, so later output is not collected here.
        qInstallMessageHandler(previous);
        const QStringList quoted = lines.filter("store version");
        QCOMPARE(quoted.size(), 1);
        QVERIFY2(quoted.first().size() < 300, qPrintable(quoted.first().left(300)));
        QVERIFY(!quoted.first().contains('\n'));
        // The newline is written as the two characters backslash and n, followed by the first
        // digits kept.
        QVERIFY(quoted.first().contains(QStringLiteral("9.9\\n777")));
        QVERIFY(quoted.first().contains(QStringLiteral("more)")));
    }

    void logQuotesCutAndKeepOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("quoted");
        // With "abcdef" and a max of 3, three characters are kept and the other 3 are counted in
        // the tail, giving "abc…(3 more)".
        QTest::newRow("short") << "1.2.3" << 10 << "1.2.3";
        QTest::newRow("cut") << "abcdef" << 3 << "abc…(3 more)";
        // Each control character is written as its escape, so the quote stays on one line.
        QTest::newRow("controls") << "a\tb\r\nc\x01" << 20 << "a\\tb\\r\\nc\\x01";
        // "ab😀" is four UTF-16 units; a cut at 3 would split the emoji's surrogate pair, so the
        // cut falls at 2 and leaves 2 more.
        QTest::newRow("not inside a pair") << QString("ab") + QString::fromUtf8("😀") << 3 << "ab…(2 more)";
    }
    void logQuotesCutAndKeepOneLine() {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, quoted);
        QCOMPARE(logQuote(text, max), quoted);
    }

    // A stored count of 3 makes this the 4th launch, which updateCheck shows brings an alert when
    // the store has a newer version.
    void updateAlertAnswer() {
        FakeApi lookup;
        platform::Configuration::instance().setLookupBase(lookup.baseUrl());
        lookup.on("GET", "/lookup", lookupReply("2.0"));
        CacheManager::saveValue(3, LMRConstant::KeyStartUpTime);
        auto op = config()->checkAppUpdate();
        QVERIFY(QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs));
        QVERIFY(answer);
        // Button 0 is the cancel button and opens nothing.
        answer(0);
        QVERIFY(opened.isEmpty());
        // Button 1 is the update button: it opens an itms-apps URL whose path ends in the store
        // id.
        answer(1);
        QCOMPARE(opened.size(), 1);
        const QUrl url = opened[0];
        QCOMPARE(url.scheme(), QString("itms-apps"));
        QCOMPARE(url.path(), "/app/id" + platform::Configuration::instance().storeId());
    }

    void versionsCompareByDottedParts_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        // Parts compare as numbers, not text: 10 is greater than 9.
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << true;
        QTest::newRow("1.7.1 > 1.7") << "1.7.1"
                                     << "1.7" << true;
        // A trailing zero part does not make a version newer.
        QTest::newRow("1.7.0 = 1.7") << "1.7.0"
                                     << "1.7" << false;
        QTest::newRow("2 > 1.99") << "2"
                                  << "1.99" << true;
        QTest::newRow("1.6.10 < 1.7") << "1.6.10"
                                      << "1.7" << false;
        // An empty or non-numeric store version is never newer in these rows.
        QTest::newRow("empty") << ""
                               << "1.7" << false;
        QTest::newRow("garbage") << "abc"
                                 << "1.7" << false;
    }
    void versionsCompareByDottedParts() {
        QFETCH(QString, store);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(LMRConfigManager::isNewerVersion(store, installed), newer);
    }

    void newMessageFlagPostsOnEverySet() {
        QStringList posted;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, LMRConstant::NotificationNameHasNewMessage, [&](const platform::Notification& n) {
                posted << n.object.toMap().value("hasMessage").toString();
            });
        // Setting the same value twice posts twice, and the value is saved to the cache each time.
        config()->setHasNewMessage(true);
        config()->setHasNewMessage(true);
        QVERIFY(config()->hasNewMessage());
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyHasNewMessage), QVariant(true));
        config()->setHasNewMessage(false);
        // The flag is posted as the strings "1" and "0".
        QCOMPARE(posted, (QStringList{"1", "1", "0"}));
        QCOMPARE(CacheManager::valueForKey(LMRConstant::KeyHasNewMessage), QVariant(false));
    }

    void clearCacheEmptiesTheImageCaches() {
        auto& loader = platform::ImageLoader::shared();
        // Clearing succeeds even when there is no disk cache yet.
        QVERIFY(LMRConfigManager::clearCache()); // nothing there yet
        // A file in a subfolder makes the disk cache non-empty before it is cleared.
        QVERIFY(QDir().mkpath(loader.diskCachePath() + "/ab"));
        QFile f(loader.diskCachePath() + "/ab/picture");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
        f.close();
        QVERIFY(loader.diskCacheSize() > 0);
        QVERIFY(LMRConfigManager::clearCache());
        // Clearing removes the disk cache folder itself, not only its files.
        QVERIFY(!QFileInfo::exists(loader.diskCachePath()));

        int calls = 0;
        // A cleaner that returns false makes clearCache return false, and it is called only once.
        LMRConfigManager::setImageCacheCleaner([&] {
            ++calls;
            return false;
        });
        QVERIFY(!LMRConfigManager::clearCache());
        QCOMPARE(calls, 1);
    }
};

// Registers the test class with the test runner.
LUMORA_TEST(ConfigTest)
#include "tst_config.moc"
