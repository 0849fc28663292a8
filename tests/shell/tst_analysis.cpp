/*
 * Checks the statistics requests that `LMRAnalysis::analysis` posts for the launch and background
 * types, and the hidden analytics web page. `posted()` makes one call, waits for the fake server
 * to record a POST to "/api/statistics", and returns the last one recorded. Launch tests tie the
 * form's "time" to the count kept by `Function::recordStartUpTime` and to the cache file on disk.
 * Background tests tie "id" to the `downloadedAlbumIds` hook. `init` and `cleanup` clear the
 * download store and the hook, so no row sees another's albums.
 */
#include "core/RequestTestKit.h"
#include "support/Patience.h"

#include "core/FileManager.h"
#include "pictures/DownloadStore.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/PicturesModule.h"
#include "platform/base/PropertyList.h"
#include "shell/AppHooks.h"
#include "shell/Function.h"
#include "shell/LMRAnalysis.h"
#include "shell/LMRAnalysisWebView.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <atomic>

using namespace kit;
using testsupport::evaluate;
using testsupport::FakeReply;

class AnalysisTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    // If no request arrives it only warns and still returns what `last()` gives, so the
    // comparisons that follow report the failure.
    testsupport::RecordedRequest posted(int type) {
        LMRAnalysis::analysis(type);
        if (!w->api.waitFor(1, "/api/statistics")) qWarning("no statistics arrived");
        return w->api.last("/api/statistics");
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        // A plain success reply for every statistics post.
        w->api.on("POST", "/api/statistics", FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        // Cleared so downloads left by another test never appear in an "id" field.
        pictures::DownloadStore::shared().clear();
    }
    void cleanup() {
        shell::AppHooks::downloadedAlbumIds() = nullptr;
        pictures::DownloadStore::shared().clear();
        w.reset();
    }

    void launchPostsTheLaunchCounter_data() {
        QTest::addColumn<int>("launches");
        QTest::newRow("no counter yet") << 0;
        QTest::newRow("first launch") << 1;
        QTest::newRow("third launch") << 3;
    }
    void launchPostsTheLaunchCounter() {
        QFETCH(int, launches);
        // Each call adds one to the stored launch count, so "time" equals the number of calls: the
        // third-launch row sends "3", and the row with no counter sends "0".
        for (int i = 0; i < launches; ++i)
            Function::recordStartUpTime();
        World::signIn("AK-9");
        const auto r = posted(LMRAnalysisTypeLaunch);
        QCOMPARE(r.method, QString("POST"));
        // The launch form carries "time"; the background form carries "id" instead.
        QCOMPARE(r.formKeys(), (QStringList{"ak", "channel", "dk", "os", "time", "type", "v"}));
        QCOMPARE(r.formValue("time"), QString::number(launches));
        // A launch is sent as type "3"; a background as type "2".
        QCOMPARE(r.formValue("type"), QString("3"));
        QCOMPARE(r.formValue("ak"), QString("AK-9"));
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));
    }

    // The launch is named once the cache file holds its count, not while
    // the count waits to be written: a launch cut off in between is counted
    // again by the next, never named twice.
    void launchIsNamedOnceTheFileHoldsItsCount() {
        // -1 means the server's handler has not run yet; the value is atomic because the handler
        // writes it while the test polls it.
        std::atomic<qlonglong> onDiskWhenNamed{-1};
        w->api.on("POST", "/api/statistics", [&](const testsupport::RecordedRequest&) {
            // Reads the cache file as it stands when the request reaches the server; a missing
            // file counts as 0.
            const auto file = platform::plist::readFile(FileManager::plistPath(CacheManager::FileName));
            onDiskWhenNamed = file ? file->toMap().value(LMRConstant::KeyStartUpTime).toLongLong() : 0;
            return FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})"));
        });
        // Starts from a file with nothing pending, so the two counts below are the only unwritten
        // change.
        QVERIFY(CacheManager::flush());
        Function::recordStartUpTime();
        Function::recordStartUpTime();
        // The count of 2 is still only in the store, not yet in the file.
        QVERIFY(CacheManager::store().hasPendingWrites());
        const auto r = posted(LMRAnalysisTypeLaunch);
        QCOMPARE(r.formValue("time"), QString("2"));
        TRY_VERIFY(onDiskWhenNamed.load() != -1); // the server's handler has run
        // The file already held 2 when the request arrived, so the count is written before the
        // launch is posted.
        QCOMPARE(onDiskWhenNamed.load(), 2);
    }

    // The shell asks the albums library through its hook; without the
    // library nothing answers and no id is sent.
    void backgroundPostsTheDownloadedAlbums_data() {
        // Ids are joined with commas in the list's order; an empty list or a missing hook sends an
        // empty "id".
        QTest::addColumn<QStringList>("albums");
        QTest::addColumn<bool>("hooked");
        QTest::addColumn<QString>("ids");
        QTest::newRow("no downloads") << QStringList{} << true << "";
        QTest::newRow("in list order") << QStringList{"31", "7", "120"} << true << "31,7,120";
        QTest::newRow("no albums library") << QStringList{"31"} << false << "";
    }
    void backgroundPostsTheDownloadedAlbums() {
        QFETCH(QStringList, albums);
        QFETCH(bool, hooked);
        QFETCH(QString, ids);
        // Rows without the hook leave it null, as `cleanup` does after every test.
        if (hooked) shell::AppHooks::downloadedAlbumIds() = [albums] { return albums; };
        const auto r = posted(LMRAnalysisTypeBackground);
        // The "id" key is sent even when its value is empty.
        QCOMPARE(r.formKeys(), (QStringList{"ak", "channel", "dk", "id", "os", "type", "v"}));
        QCOMPARE(r.formValue("id"), ids);
        QCOMPARE(r.formValue("type"), QString("2"));
    }

    // The albums library's hook answers from its download list.
    void downloadRecordsTellTheirAlbumIds() {
        // Installs the pictures library's own hook, which answers from the download store; records
        // appended as "12" then "5" give "12,5".
        pictures::installDownloads();
        for (const char* id : {"12", "5"})
            pictures::DownloadStore::shared().append(
                std::make_shared<LMRDownloadListModel>(QVariantMap{{"id", id}, {"title", "t"}}));
        QCOMPARE(posted(LMRAnalysisTypeBackground).formValue("id"), QString("12,5"));
    }

    // Types 0, 1 and 4 are none of the handled ones; `flush()` lets anything pending go out before
    // the count is taken.
    void otherTypesSendNothing() {
        for (int type : {0, 1, 4})
            LMRAnalysis::analysis(type);
        w->flush();
        QCOMPARE(w->api.count("/api/statistics"), 0);
    }

    // The page runs with the screen's URL as its location; the first script
    // takes that URL's scheme.
    void analyticsPageLoadsWithTheScreensUrlAsItsBase_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "http://127.0.0.1:1/picture/home?tab=1";
        QTest::newRow("https") << "https://127.0.0.1:1/news/detail";
    }
    void analyticsPageLoadsWithTheScreensUrlAsItsBase() {
        QFETCH(QString, url);
        QWidget screen;
        // A 1 by 1 view placed just off the parent's top-left corner, owned by the local widget
        // and deleted with it.
        auto* counter = new LMRAnalysisWebView(QRect(-1, -1, 1, 1), &screen);
        QCOMPARE(counter->geometry(), QRect(-1, -1, 1, 1));
        QSignalSpy finished(counter, &platform::WebView::loadFinished);
        counter->setRequestURL(url);
        QCOMPARE(counter->requestURL(), url);
        QVERIFY(finished.wait(testsupport::kChildPatienceMs));
        // The page's location is exactly the URL given, query included.
        QCOMPARE(evaluate(*counter, "location.href").toString(), url);
        QCOMPARE(evaluate(*counter, "document.documentElement.lang + '|' + document.title + '|' + "
                                    "document.characterSet")
                     .toString(),
                 QString("en||UTF-8"));
        const QString scheme = QUrl(url).scheme();
        // The double space comes from a script with no src between the two loaded ones, which
        // makes the hidden element below `document.scripts[2]`.
        QCOMPARE(evaluate(*counter, "Array.from(document.scripts).map(s => s.src).join(' ')").toString(),
                 QString("%1://count.analytics.invalid/counter.js?site=5c1e0b7a9d3f4e2a  "
                         "https://views.analytics.invalid/view.js?site=1260000000")
                     .arg(scheme));
        // The third script sits inside an element that is not displayed.
        QCOMPARE(evaluate(*counter, "getComputedStyle(document.scripts[2].parentNode).display").toString(),
                 QString("none"));
    }
};

// Registers the test class with the suite's runner.
LUMORA_TEST(AnalysisTest)
#include "tst_analysis.moc"
