/*
 * Drives the picture download engine end to end against the fake server that World records. Each
 * test builds an Album, adds it as a record, starts or resumes it, and runs the event loop until
 * World's counters of completions and progress posts show it stopped. The helpers turn the server
 * log into "METHOD path?query" strings and compute the request order and progress values a whole
 * album should produce, so tests compare full sequences rather than counts. Records are saved,
 * cleared from the store and read back to act out relaunches and crashes. The scheduler clock is
 * advanced by hand to step through retry waits.
 */
#include "DownloadKit.h"
#include "shell/AppHooks.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QFileInfo>
#include <atomic>

using namespace downloadkit;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {
// Returns the progress values posted for an album of `pictures` pictures. The cover is page 0, so
// there are pictures + 1 pages, and each page posts a half step and then a full step. For 3
// pictures there are 4 pages, and the list runs 0.125, 0.25, 0.375, 0.5 … 0.875, 1.0, eight values
// in all.
QList<float> progressSteps(int pictures) {
    const int pages = pictures + 1;
    QList<float> out;
    for (int p = 0; p < pages; ++p) {
        out.append(float((p + 0.5) / pages));
        out.append(float((p + 1.0) / pages));
    }
    return out;
}

// Keeps only the first key of the first query pair, so the expected strings carry the suffix as
// that key. A request with no query yields just "GET /path".
QString describe(const RecordedRequest& r) {
    const QString q = r.query.isEmpty() ? QString() : u'?' + r.query.first().first;
    return r.method + u' ' + r.path + q;
}

QStringList describe(const QList<RecordedRequest>& list) {
    QStringList out;
    for (const auto& r : list)
        out.append(describe(r));
    return out;
}

// The requests a whole album makes, from page `from` on (with the cover step when from is -1).
QStringList expectedRequests(const Album& a, int from) {
    const QString cover = QStringLiteral("/pics/%1-cover.jpg").arg(a.id);
    QStringList out;
    // The cover step is a single suffixed cover fetch that comes before page 0. Any `from` of 0 or
    // more leaves it out, as a resume does.
    if (from < 0) {
        out << "GET " + cover + "?imageView2/1/w/540/h/450";
        from = 0;
    }
    // Pages run from 0 to images.size() inclusive. Page 0 is the cover again with another suffix,
    // and page p is /pics/<id>-p<p>.jpg. Each page is a suffixed fetch followed by the plain one.
    // For 3 pictures from -1 that gives 1 + 2 × 4 = 9 strings; for 5 pictures from page 3 it gives
    // pages 3 to 5, which is 6 strings.
    for (int p = from; p <= a.images.size(); ++p) {
        if (p == 0) {
            out << "GET " + cover + "?imageView2/1/w/1095/h/480"
                << "GET " + cover;
        } else {
            const QString path = QStringLiteral("/pics/%1-p%2.jpg").arg(a.id).arg(p);
            out << "GET " + path + "?imageView2/1/w/360/h/360"
                << "GET " + path;
        }
    }
    return out;
}
} // namespace

class DownloadEngineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

private slots:
    // A fresh World for each test function means the server log, the counters and the download
    // folder never carry over between tests; cleanup destroys it.
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    void anAlbumDownloadsPageByPage_data() {
        QTest::addColumn<int>("pictures");
        // With 0 pictures the album is a single page, the cover.
        QTest::newRow("cover only") << 0;
        QTest::newRow("three pictures") << 3;
        QTest::newRow("seven pictures") << 7;
    }
    void anAlbumDownloadsPageByPage() {
        QFETCH(int, pictures);
        const Album a = w->album("2057", pictures);
        auto r = w->add(a);
        r->downloadImages();
        // Once a download has started, the shared image downloader's timeout is 8000 ms.
        QCOMPARE(platform::ImageLoader::shared().downloader().timeoutMs(), 8000);
        QVERIFY(w->runUntil([&] { return w->done == 1; }));

        QCOMPARE(w->progress, progressSteps(pictures));
        // Every progress post saw the record still downloading, including the post at 1.0.
        QCOMPARE(w->statusAtPost, QList<int>(w->progress.size(), LMRDownloadStatusDownloading));
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, -1));
        QCOMPARE(r->status(), int(LMRDownloadStatusDone));
        QCOMPARE(r->downloadProgress(), 1.0f);
        QVERIFY(!r->isRunning());

        // Files hold the bytes as served, one folder per kind.
        const QString root = w->downloads() + "/album_2057/";
        const QByteArray coverBytes = a.bytes.value("/pics/2057-cover.jpg");
        QCOMPARE(file(root + "cover/2057-cover.jpg"), coverBytes);
        QCOMPARE(file(root + "thumbnail/2057-cover.jpg"), coverBytes);
        QCOMPARE(file(root + "2057-cover.jpg"), coverBytes);
        for (int k = 1; k <= pictures; ++k) {
            const QString name = QStringLiteral("2057-p%1.jpg").arg(k);
            QCOMPARE(file(root + name), a.bytes.value("/pics/" + name));
            QCOMPARE(file(root + "thumbnail/" + name), a.bytes.value("/pics/" + name));
        }
        // Each page leaves a large file and a thumbnail, and the cover adds one more copy under
        // cover/. That gives 2 × (pictures + 1) + 1, for example 9 for three pictures.
        QCOMPARE(filesBelow(w->downloads()).size(), 2 * (pictures + 1) + 1);

        // World::cached() reads the record back from the cache, showing that completion and the
        // image list were stored.
        auto saved = World::cached();
        QVERIFY(saved);
        QCOMPARE(saved->status(), int(LMRDownloadStatusDone));
        QCOMPARE(saved->downloadProgress(), 1.0f);
        QCOMPARE(saved->imageURLs, a.images);
    }

    void interruptedDownloadResumesAfterRelaunchWithWhatIsMissing() {
        const Album a = w->album("2100", 5);
        auto r = w->add(a);
        // The application goes to the background while page 2's large picture is on its way:
        // the delegate calls the hook that the downloads installed.
        pictures::installDownloads();
        // Five pictures make six pages, so 2.5 / 6 is page 2's half step, posted while page 2's
        // large file is still to come.
        platform::NotificationCenter::defaultCenter().addObserver(
            &w->owner, LMRConstant::NotificationNameDownloading, [](const platform::Notification& n) {
                if (qFuzzyCompare(n.userInfo.value("progress").toFloat(), float(2.5 / 6)))
                    shell::AppHooks::call(shell::AppHooks::handleDownloadList());
            });
        r->downloadImages();
        QVERIFY(w->runUntil([&] { return !r->isRunning(); }));

        QCOMPARE(r->status(), int(LMRDownloadStatusInterrupted));
        // Seven requests: the cover step, then both files of pages 0, 1 and 2. The large file that
        // was on its way when the hook ran was allowed to finish.
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, -1).mid(0, 7)); // that picture finished
        // 0.5 is 3 / 6, the full step of page 2, the last page that completed.
        QCOMPARE(w->progress.last(), 0.5f);                                       // the stop is announced
        QCOMPARE(w->statusAtPost.last(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(w->done, 0);
        QCOMPARE(World::cached()->status(), int(LMRDownloadStatusInterrupted));

        // Relaunch: the list comes back from the cache; nothing restarts by itself.
        r.reset();
        pictures::DownloadStore::shared().clear();
        LMRConfigManager::prepareData();
        const auto records = LMRDownloadManager::records();
        QCOMPARE(records.size(), 1);
        auto again = records.first();
        QCOMPARE(again->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(again->downloadProgress(), 0.5f);
        QVERIFY(!again->isRunning());
        // Loading the list starts no fetch; only an explicit continue does.
        QVERIFY(World::downloadsIdle());
        w->api.clearLog();

        // The resume skips the cover step and starts at page 3, the first page with no large file.
        // expectedRequests(a, 3) covers pages 3 to 5, which is six requests.
        again->continueDownloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, 3));
        // 13 = 2 × 6 pages + the cover/ copy.
        QCOMPARE(filesBelow(w->downloads()).size(), 13);
        QCOMPARE(World::cached()->status(), int(LMRDownloadStatusDone));

        // Every file present: it completes again without a request.
        w->api.clearLog();
        // With every file present, completion happens inside the call: done reaches 2 with no
        // event loop run and no request made.
        again->continueDownloadImages();
        QCOMPARE(w->done, 2);
        QCOMPARE(w->api.count(), 0);
        QCOMPARE(again->status(), int(LMRDownloadStatusDone));

        // A page left empty by a power cut after its rename is fetched again.
        w->api.clearLog();
        // A large file truncated to zero bytes counts as missing. The resume then fetches pages 4
        // and 5 again (four requests), and page 4 ends non-empty.
        QFile emptied(again->largeFilePath(4));
        QVERIFY(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
        emptied.close();
        again->continueDownloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 3; }));
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, 4));
        QVERIFY(QFileInfo(again->largeFilePath(4)).size() > 0);
    }

    // A crash by signal saves nothing: a download saved while running (by
    // another record's save) comes back interrupted and resumes.
    void aDownloadCutOffByACrashComesBackInterrupted() {
        const Album a = w->album("2102", 3);
        auto r = w->add(a);
        r->downloadImages();
        // Waits only for the first progress post, so the record is mid-chain when the list is
        // saved.
        QVERIFY(w->runUntil([&] { return !w->progress.isEmpty(); }));
        QCOMPARE(r->status(), int(LMRDownloadStatusDownloading));
        // Saving while running writes the record with its downloading status.
        QVERIFY(LMRDownloadManager::saveDownloadList());
        r->cancelDownload(); // the process is gone; nothing of it runs on
        r.reset();
        pictures::DownloadStore::shared().clear();
        LMRConfigManager::prepareData();
        // On reload, the saved downloading status comes back as interrupted and the record is not
        // running.
        auto again = LMRDownloadManager::records().value(0);
        QVERIFY(again);
        QCOMPARE(again->status(), int(LMRDownloadStatusInterrupted));
        QVERIFY(!again->isRunning());
        again->continueDownloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        QCOMPARE(filesBelow(w->downloads() + "/album_2102").size(), 9); // the cover, two files a page
        QCOMPARE(World::cached()->status(), int(LMRDownloadStatusDone));
    }

    void resumingWithoutTheCoverStartsOver() {
        const Album a = w->album("2101", 2);
        auto r = w->add(a);
        // Interrupted, yet nothing is on disk for this album.
        r->setStatus(LMRDownloadStatusInterrupted);
        r->continueDownloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        // The full sequence, including the cover step that the resumes above leave out.
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, -1));
    }

    // Pausing and continuing inside the first progress post must not start a second fetch chain.
    // The log still holds one album's requests and the progress list holds one run's values.
    // `toggled` keeps the observer from acting on later posts.
    void pauseAndContinueWhileAFetchIsUnderWayKeepOneChain() {
        const Album a = w->album("2102", 4);
        auto r = w->add(a);
        bool toggled = false;
        platform::NotificationCenter::defaultCenter().addObserver(
            &w->owner, LMRConstant::NotificationNameDownloading, [&](const platform::Notification&) {
                if (toggled) return;
                toggled = true;
                r->setStatus(LMRDownloadStatusInterrupted); // the card's pause tap
                r->continueDownloadImages();                // and its continue button
            });
        r->downloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, -1));
        QCOMPARE(w->progress, progressSteps(4));
    }

    void aFailedFileIsRetriedThenEndsTheDownloadAsInterrupted_data() {
        QTest::addColumn<QString>("failPath");
        QTest::addColumn<QString>("failQuery"); // "" for the large picture
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("expectedTries");
        QTest::addColumn<int>("expectedStatus");
        // Counts every progress post, including the closing one.
        QTest::addColumn<int>("expectedPosts"); // progress posts, the closing one included

        const QString cover = "/pics/3000-cover.jpg";
        const QString p2 = "/pics/3000-p2.jpg";
        const QString cut = "imageView2/1/w/360/h/360";
        // A 404 is not retried, so there is one try. Page 2's large file fails after pages 0 and 1
        // (4 posts) and page 2's half step, then the closing post follows: 6 in all.
        QTest::newRow("large 404: at once") << p2 << "" << 404 << 99 << 1 << 2 << 4 + 1 + 1;
        // A 404 on the cover step stops the download before any page, so only the closing post is
        // made.
        QTest::newRow("cover 404: at once")
            << cover << "imageView2/1/w/540/h/450" << 404 << 99 << 1 << 2 << 1;
        // A 500 is retried, for three tries in all.
        QTest::newRow("cover 500: three tries")
            << cover << "imageView2/1/w/540/h/450" << 500 << 99 << 3 << 2 << 1;
        // Page 2's thumbnail fails after three tries. That leaves 4 posts for pages 0 and 1, plus
        // the closing one.
        QTest::newRow("thumbnail 503: three tries") << p2 << cut << 503 << 99 << 3 << 2 << 4 + 1;
        // Two failures, then success on the third try. The album completes with its usual 8 posts
        // (3 pictures, 4 pages).
        QTest::newRow("thumbnail 503 twice, then fine") << p2 << cut << 503 << 2 << 3 << 1 << 8;
        // A 408 is retried, and the second try succeeds.
        QTest::newRow("large 408 once, then fine") << p2 << "" << 408 << 1 << 2 << 1 << 8;
    }
    void aFailedFileIsRetriedThenEndsTheDownloadAsInterrupted() {
        QFETCH(QString, failPath);
        QFETCH(QString, failQuery);
        QFETCH(int, status);
        QFETCH(int, failures);
        QFETCH(int, expectedTries);
        QFETCH(int, expectedStatus);
        QFETCH(int, expectedPosts);

        Album a = w->album("3000", 3);
        // The countdown is shared through a pointer, so every copy of the handler sees the same
        // count. fetch_sub returns the old value: with failures = 2, the first two matching
        // requests fail and the third gets the picture. 99 outlasts any retry limit.
        auto left = std::make_shared<std::atomic<int>>(failures);
        const QByteArray good = a.bytes.value(failPath);
        w->api.on("GET", failPath, [=](const RecordedRequest& req) {
            const QString q = req.query.isEmpty() ? QString() : req.query.first().first;
            // Only requests whose first query key matches failQuery fail, and `&&` means only they
            // count down. The other file on the same path is served normally. For the large
            // picture failQuery is "", which equals the null QString of a request with no query.
            if (q == failQuery && left->fetch_sub(1) > 0) return FakeReply::raw("no", "text/plain", status);
            return FakeReply::raw(good, "image/jpeg");
        });
        auto r = w->add(a);
        r->downloadImages();
        QVERIFY(w->runUntil([&] { return !r->isRunning(); }));

        int tries = 0;
        // Counts tries of the failing file alone, using the same query match as the handler.
        for (const auto& req : w->api.requests(failPath))
            tries += (req.query.isEmpty() ? QString() : req.query.first().first) == failQuery;
        QCOMPARE(tries, expectedTries);
        QCOMPARE(r->status(), expectedStatus);
        QCOMPARE(World::cached()->status(), expectedStatus);
        QCOMPARE(w->progress.size(), expectedPosts);
        QCOMPARE(w->done, expectedStatus == LMRDownloadStatusDone ? 1 : 0);
        if (expectedStatus == LMRDownloadStatusInterrupted) {
            QCOMPARE(w->statusAtPost.last(), int(LMRDownloadStatusInterrupted));
            // It is resumed later, from the page that failed.
            w->api.on("GET", failPath, FakeReply::raw(good, "image/jpeg"));
            r->continueDownloadImages();
            QVERIFY(w->runUntil([&] { return w->done == 1; }));
        }
    }

    // The cover always answers 503. The retries wait 1000 ms, then 2000 ms, on the hand-driven
    // scheduler, and none is scheduled after the third failure.
    void retriesWaitLongerEachTime() {
        Album a = w->album("3001", 0);
        w->api.on("GET", "/pics/3001-cover.jpg", FakeReply::raw("busy", "text/plain", 503));
        auto r = w->add(a);
        r->downloadImages();
        QVERIFY(w->api.waitFor(1));
        // Polled, because the logged request and the scheduled retry are not seen at the same
        // moment.
        TRY_VERIFY(platform::Scheduler::instance().pendingCount() == 1);
        // The retry is still waiting on the clock: nothing is on its way.
        platform::Scheduler::instance().advance(999);
        QCOMPARE(platform::Scheduler::instance().pendingCount(), 1);
        QVERIFY(World::downloadsIdle());
        // At exactly 1000 ms the second request goes out.
        platform::Scheduler::instance().advance(1);
        QVERIFY(w->api.waitFor(2));
        TRY_VERIFY(platform::Scheduler::instance().pendingCount() == 1);
        // The second wait is 2000 ms. At 1999 ms it is still pending, with only two requests
        // logged.
        platform::Scheduler::instance().advance(1999);
        QCOMPARE(platform::Scheduler::instance().pendingCount(), 1);
        QVERIFY(World::downloadsIdle());
        QCOMPARE(w->api.count(), 2);
        platform::Scheduler::instance().advance(1);
        QVERIFY(w->api.waitFor(3));
        // No fourth try is scheduled, so three failures end the download as interrupted.
        TRY_VERIFY(!r->isRunning());
        QCOMPARE(r->status(), int(LMRDownloadStatusInterrupted));
    }

    void hostileFolderNamesStayInsideTheDownloadFolder_data() {
        // Each row is a folder name that is empty, a dot segment, or carries a path separator.
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent") << "..";
        QTest::newRow("two components") << "a/b";
        QTest::newRow("empty") << "";
        QTest::newRow("climbing") << "../../Caches";
        QTest::newRow("backslash") << "..\\x";
        QTest::newRow("dot") << ".";
    }
    void hostileFolderNamesStayInsideTheDownloadFolder() {
        QFETCH(QString, fileName);
        // A bystander that a careless delete would take along.
        QDir().mkpath(w->downloads() + "/other");
        QFile keep(w->downloads() + "/other/keep.jpg");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("x");
        keep.close();

        // The hostile value is given as the album's folder name.
        Album a = w->album("4000", 1, fileName);
        // A picture whose name is hostile too: it is stored under its page index.
        a.images.append(w->api.baseUrl() + "/pics/a\\b.jpg");
        w->serve(a, "/pics/a\\b.jpg", Qt::blue);
        auto r = w->add(a);
        // Each of these names is replaced by "album-<id>", with a hyphen. The other tests use
        // "album_<id>" folders.
        QCOMPARE(r->fileName, QString("album-4000"));
        r->downloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 1; }));

        // The picture named a\b.jpg is stored as "2", its page index, both as the large file and
        // as the thumbnail. The bystander folder is untouched.
        QCOMPARE(filesBelow(w->downloads()),
                 QStringList({"album-4000/2", "album-4000/4000-cover.jpg", "album-4000/4000-p1.jpg",
                              "album-4000/cover/4000-cover.jpg", "album-4000/thumbnail/2",
                              "album-4000/thumbnail/4000-cover.jpg", "album-4000/thumbnail/4000-p1.jpg",
                              "other/keep.jpg"}));
        for (const QString& f : filesBelow(w->home.path()))
            QVERIFY2(f.startsWith("Library/Info/LMRDownload/") || f.endsWith(".plist"), qPrintable(f));

        bool deleted = false;
        // The success callback runs before the call returns, and only the album's folder goes;
        // other/keep.jpg stays.
        LMRDownloadManager::deletePhotoCollection(r, [&] { deleted = true; });
        QVERIFY(deleted);
        QCOMPARE(filesBelow(w->downloads()), QStringList({"other/keep.jpg"}));
    }

    void deleteRemovesTheAlbumsFolderAndRecordOnly() {
        // Two albums whose pictures share a name are kept apart.
        Album a = w->album("5000", 2);
        Album b = w->album("5001", 2);
        // Album b's first picture has the same file name as one of a's, but it is served from
        // another path with other bytes. Each folder must hold its own copy.
        b.images[0] = w->api.baseUrl() + "/other/5000-p1.jpg";
        w->serve(b, "/other/5000-p1.jpg", Qt::blue);
        auto ra = w->add(a);
        auto rb = w->add(b);
        ra->downloadImages();
        rb->downloadImages();
        // Both albums run at once, and done counts completions across them.
        QVERIFY(w->runUntil([&] { return w->done == 2; }));
        QCOMPARE(file(w->downloads() + "/album_5000/5000-p1.jpg"), a.bytes.value("/pics/5000-p1.jpg"));
        QCOMPARE(file(w->downloads() + "/album_5001/5000-p1.jpg"), b.bytes.value("/other/5000-p1.jpg"));

        int successes = 0, failures = 0;
        // Both callbacks run before the call returns, so the counts are checked at once.
        LMRDownloadManager::deletePhotoCollection(
            ra, [&] { ++successes; }, [&] { ++failures; });
        QCOMPARE(successes, 1);
        QVERIFY(!QFileInfo::exists(w->downloads() + "/album_5000"));
        // 7 = 2 × 3 pages + the cover/ copy of album b.
        QCOMPARE(filesBelow(w->downloads() + "/album_5001").size(), 7);
        QCOMPARE(LMRDownloadManager::records(), QList<LMRDownloadListModelPtr>({rb}));
        // Flushing makes the check run on what the cache stores.
        QVERIFY(CacheManager::flush());
        const auto cached = CacheManager::records<LMRDownloadListModel>(LMRConstant::KeyDownloadList);
        QCOMPARE(cached.size(), 1);
        QCOMPARE(cached.first()->dataID, core::AlbumId(QString("5001")));

        // A folder that is already gone: the record still goes.
        QVERIFY(QDir(w->downloads() + "/album_5001").removeRecursively());
        LMRDownloadManager::deletePhotoCollection(
            rb, [&] { ++successes; }, [&] { ++failures; });
        QCOMPARE(successes, 2);
        QCOMPARE(failures, 0);
        QVERIFY(LMRDownloadManager::records().isEmpty());
        QVERIFY(!QFileInfo::exists(w->downloads() + "/album_5001"));
    }

    void deletingARunningDownloadLeavesNothingBehind() {
        Album a = w->album("5002", 4);
        auto r = w->add(a);
        bool deleted = false;
        platform::NotificationCenter::defaultCenter().addObserver(
            &w->owner, LMRConstant::NotificationNameDownloading, [&](const platform::Notification&) {
                // Deletes the record from inside a progress post, while its chain is running. The
                // flag stops a second delete on later posts.
                if (!deleted) LMRDownloadManager::deletePhotoCollection(r, [&] { deleted = true; });
            });
        r->downloadImages();
        QVERIFY(w->runUntil([&] { return deleted; }));
        // Nothing of it is on its way any more, and no retry starts later.
        TRY_VERIFY(World::downloadsIdle());
        // Advancing the clock well past any retry wait shows that no delayed fetch fires for the
        // deleted record.
        platform::Scheduler::instance().advance(10000);
        QVERIFY(World::downloadsIdle());
        QVERIFY(!r->isRunning());
        QVERIFY(!QFileInfo::exists(w->downloads() + "/album_5002"));
        QCOMPARE(w->api.count(), 2); // the cover and thumbnail 0
    }

    void startingAnAlbumAgainUsesItsRecord() {
        Album a = w->album("6000", 2);
        // startDownload matches records by album id whatever the JSON type. "6000" and 6000 return
        // the same record, and the list keeps one entry.
        auto first = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
        // The same album, its id as a number this time.
        QVariantMap json = a.json();
        json.insert("id", 6000);
        auto second = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(json));
        QCOMPARE(second, first);
        QCOMPARE(LMRDownloadManager::records().size(), 1);
        // The first call has already started the fetch.
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, -1));

        // Done: nothing is fetched again.
        w->api.clearLog();
        // A done record is returned as it is, and nothing is fetched.
        QCOMPARE(LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(json)), first);
        QVERIFY(!first->isRunning());
        QVERIFY(World::downloadsIdle());
        QCOMPARE(w->api.count(), 0);

        // Interrupted: it resumes.
        QVERIFY(QFile::remove(w->downloads() + "/album_6000/6000-p2.jpg"));
        first->setStatus(LMRDownloadStatusInterrupted);
        QCOMPARE(LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(json)), first);
        QVERIFY(w->runUntil([&] { return w->done == 2; }));
        QCOMPARE(describe(w->api.requests()), expectedRequests(a, 2));

        // Another album goes to the front.
        Album b = w->album("6001", 0);
        auto other = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(b.json()));
        // A new album goes in at the head of the list.
        QCOMPARE(LMRDownloadManager::records(), QList<LMRDownloadListModelPtr>({other, first}));
    }

    void theRecordArchivesUnderItsKeys() {
        // Mixed JSON types: the numeric id and the number inside images become strings, and
        // guessCollection 1 becomes true.
        const QVariantMap json{{"id", 7000},
                               {"title", "夏日"},
                               {"coverImage", "http://h/c.jpg"},
                               {"fileName", "f7000"},
                               {"images", QVariantList{"http://h/1.jpg", 12}},
                               {"guessCollection", 1},
                               {"ignored", "x"}};
        auto running = std::make_shared<LMRDownloadListModel>(json);
        QCOMPARE(running->dataID, core::AlbumId(QString("7000")));
        QCOMPARE(running->imageURLs, QStringList({"http://h/1.jpg", "12"}));
        QVERIFY(running->guessCollection);
        // A new record starts as downloading, with zero progress.
        QCOMPARE(running->status(), int(LMRDownloadStatusDownloading));
        QCOMPARE(running->downloadProgress(), 0.0f);
        auto done = std::make_shared<LMRDownloadListModel>(json);
        done->setStatus(LMRDownloadStatusDone);
        done->fileName = "../escape"; // a damaged cache

        // Saved and read back through the cache, with each key checked on the way back.
        QVERIFY(CacheManager::saveRecords(QList<LMRDownloadListModelPtr>{running, done},
                                          LMRConstant::KeyDownloadList));
        const auto back = CacheManager::records<LMRDownloadListModel>(LMRConstant::KeyDownloadList);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0]->dataID, core::AlbumId(QString("7000")));
        QCOMPARE(back[0]->title, QString("夏日"));
        QCOMPARE(back[0]->coverImage, QString("http://h/c.jpg"));
        QCOMPARE(back[0]->fileName, QString("f7000"));
        QCOMPARE(back[0]->imageURLs, running->imageURLs);
        QVERIFY(back[0]->guessCollection);
        // Read back, a record is never running: it was cut off.
        QCOMPARE(back[0]->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(back[1]->status(), int(LMRDownloadStatusDone));
        // An unsafe folder name read from the cache is replaced by album-<id>.
        QCOMPARE(back[1]->fileName, QString("album-7000"));
    }

    // pageFileName takes the last segment of the whole string, ignoring one trailing slash, so a
    // query suffix supplies the segment. A name that is empty or ".." falls back to the page
    // index, here 1.
    void fileNamesComeFromTheURL_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "http://h/a/b_w1_h2_s3.jpg"
                               << "b_w1_h2_s3.jpg";
        QTest::newRow("trailing slash") << "http://h/a/b.jpg/"
                                        << "b.jpg";
        QTest::newRow("suffix") << "http://h/a/b.jpg?imageView2/1/w/10/h/10"
                                << "10";
        QTest::newRow("suffix and slash") << "http://h/a/b.jpg?imageView2/1/w/10/h/10/"
                                          << "10";
        QTest::newRow("no slash") << "b.jpg"
                                  << "b.jpg";
        QTest::newRow("parent") << "http://h/a/.."
                                << "1";
        QTest::newRow("empty") << ""
                               << "1";
    }
    void fileNamesComeFromTheURL() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        // A minimal record holding one picture, which is page 1.
        LMRDownloadListModel r(QVariantMap{{"id", "1"}, {"images", QVariantList{url}}});
        QCOMPARE(r.pageFileName(1), name);
    }

    // A cover whose URL path holds imageView2 gets a trailing slash before use. The suffixed cover
    // step still applies, page 0 fetches the plain slashed URL twice, and the files keep the name
    // without the slash.
    void aProcessedCoverGetsATrailingSlashAndKeepsItsFileNames() {
        Album a = w->album("8000", 0);
        a.cover = w->api.baseUrl() + "/imageView2/8000-cover.jpg";
        // Only the slashed path is served.
        w->serve(a, "/imageView2/8000-cover.jpg/", Qt::green);
        auto r = w->add(a);
        r->downloadImages();
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        QCOMPARE(r->coverImage, a.cover + "/");
        QCOMPARE(World::cached()->coverImage, a.cover + "/");
        QCOMPARE(filesBelow(w->downloads() + "/album_8000"),
                 QStringList({"8000-cover.jpg", "cover/8000-cover.jpg", "thumbnail/8000-cover.jpg"}));
        QCOMPARE(describe(w->api.requests()),
                 QStringList({"GET /imageView2/8000-cover.jpg/?imageView2/1/w/540/h/450",
                              "GET /imageView2/8000-cover.jpg/", "GET /imageView2/8000-cover.jpg/"}));
    }
};

LUMORA_TEST(DownloadEngineTest)
#include "tst_download_engine.moc"
