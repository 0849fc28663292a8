/*
 * Tests the downloads screen built on the engine. Each test seeds World with albums, opens the
 * screen pushed over a placeholder root in a navigation stack inside a window, then inspects or
 * taps the grid's cards. The helpers find a card by item, tap at its centre as a finger would, and
 * give a loopback port with no listener for unreachable-host cases. Card state is read from which
 * of the download and option views is hidden, from the stop-reason and progress labels, and from
 * tip views. Several tests damage the stored list or the cache file, rerun prepareData to act out
 * a relaunch, and check that albums on disk come back listed, resumable and deletable.
 */
#include "DownloadKit.h"
#include "core/FileManager.h"
#include "pictures/DownloadFailure.h"
#include "pictures/LMRDownloadListCollectionView.h"
#include "pictures/LMRDownloadViewController.h"
#include "pictures/LMRPhotoBrowserViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/LMRTipView.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTcpServer>
#include <cmath>
#include <limits>

using namespace downloadkit;
using testsupport::tap;
using Cell = LMRDownloadListCollectionViewCell;

namespace {
// A port of 127.0.0.1 where nothing listens.
quint16 deadPort() {
    // Listening on port 0 of localhost lets the system pick a free port. Closing the server frees
    // it, so nothing listens there afterwards unless something else binds it. If listening fails,
    // port 1 is returned.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) return 1;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A click where the user's finger lands: on the topmost widget at `point` of `view`.
void tapAt(QWidget* view, const QPoint& point) {
    // The topmost child under the point gets the click, with the point mapped into its
    // coordinates; empty space falls back to the view itself.
    QWidget* target = view->childAt(point);
    if (!target) target = view;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, point));
}
} // namespace

class DownloadScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // Created in init and deleted in cleanup. navigation and screen are set by open().
    platform::Window* window = nullptr;
    platform::NavigationController* navigation = nullptr;
    LMRDownloadViewController* screen = nullptr;

    LMRDownloadListCollectionView* grid() const { return screen->collectionView(); }
    // Lays the grid out first so that the cell for an item in section 0 exists before it is looked
    // up. The cast assumes the grid hands out Cell instances.
    Cell* cell(int item) const {
        grid()->layoutIfNeeded();
        return static_cast<Cell*>(grid()->cellForItemAtIndexPath({0, item}));
    }
    // Cell geometry is in viewport coordinates, so the tap goes to the viewport.
    void tapCard(int item) const { tapAt(grid()->viewport(), cell(item)->geometry().center()); }

    bool open() {
        // The root is a bare view controller, so once pushed the screen is the second controller.
        // Tests compare viewControllers().size() with 2 to show that a tap opened nothing.
        navigation = new platform::NavigationController(new platform::ViewController);
        navigation->navigationBar()->setTranslucent(false); // as the application's stacks have it
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Other subsystems make the screen by name.
        pictures::installDownloads();
        // installDownloads runs before the registry lookup. A null result or a wrong type makes
        // open() fail.
        screen = dynamic_cast<LMRDownloadViewController*>(
            shell::ScreenRegistry::make("LMRDownloadViewController"));
        if (!screen) return false;
        navigation->pushViewController(screen, false);
        // Lets the push and the first layout happen before the test reads the grid.
        QCoreApplication::processEvents();
        return true;
    }

    // A finished album on disk and in the list.
    LMRDownloadListModelPtr downloaded(const QString& id, int pictures) {
        // Waits for World's done counter to pass its value before the start, so it works however
        // many albums have already finished. runUntil's result is not checked.
        auto r = w->add(w->album(id, pictures));
        r->downloadImages();
        const int before = w->done;
        w->runUntil([&] { return w->done > before; });
        return r;
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        window = new platform::Window;
    }
    void cleanup() {
        delete window;
        screen = nullptr;
        w.reset();
    }

    void theScreenListsTheCachedRecordsWithTheirState() {
        const auto done = downloaded("100", 2);
        auto paused = w->add(w->album("101", 3));
        paused->setStatus(LMRDownloadStatusDownloading); // cut off without the hook: read back as interrupted
        // Marked done with no file written, so the screen must show it as interrupted, with a
        // reason.
        auto noCover = w->add(w->album("102", 1));
        noCover->setStatus(LMRDownloadStatusDone);
        // Saving, clearing and prepareData act out a relaunch before the screen opens.
        QVERIFY(LMRDownloadManager::saveDownloadList());
        pictures::DownloadStore::shared().clear();
        LMRConfigManager::prepareData();

        QVERIFY(open());
        QCOMPARE(screen->title(), QString("下载"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QVERIFY(!navigation->isNavigationBarHidden());
        QCOMPARE(grid()->contentInset(), QMarginsF(10, 10, 10, 10));
        // Three records, the newest first.
        QCOMPARE(grid()->numberOfItemsInSection(0), 3);
        QCOMPARE(cell(0)->size(), QSize(170, 145)); // (375 - 35) / 2 wide, 5/6 of that + 3 high
        testsupport::saveScreenshot(window, "downloads");

        // List order: the newest record first. A finished album whose files
        // are gone is shown as interrupted, to be resumed or deleted.
        QCOMPARE(cell(0)->model()->dataID, core::AlbumId(QString("102")));
        // No cover file, so the front cover image is empty.
        QVERIFY(cell(0)->frontCover()->image().isNull());
        QCOMPARE(cell(0)->model()->status(), int(LMRDownloadStatusInterrupted));
        QVERIFY(cell(0)->downloadView()->isHidden());
        QVERIFY(!cell(0)->optionView()->isHidden());
        QCOMPARE(cell(0)->stopReasonLabel()->text(), QStringLiteral("图片文件已不在磁盘上"));
        QCOMPARE(cell(1)->model()->dataID, core::AlbumId(QString("101")));
        QVERIFY(cell(1)->downloadView()->isHidden());
        QVERIFY(!cell(1)->optionView()->isHidden());
        QCOMPARE(cell(2)->model()->dataID, core::AlbumId(QString("100")));
        // The finished album's cover shows the colour the fake server drew it in.
        QVERIFY(testsupport::looksLike(cell(2)->frontCover()->image(), QColor(200, 40, 40)));
        // A finished card shows neither its progress nor its options.
        QVERIFY(cell(2)->downloadView()->isHidden() && cell(2)->optionView()->isHidden());
        Q_UNUSED(done)
    }

    void anEmptyListShowsAnEmptyGrid() {
        QVERIFY(open());
        QCOMPARE(grid()->numberOfItemsInSection(0), 0);
        // No cells are made for an empty list.
        QVERIFY(grid()->visibleCells().isEmpty());
    }

    void pauseContinueAndDeleteWorkFromTheCards() {
        Album a = w->album("200", 4);
        // The second picture is slow: the tap comes while the chain is under way.
        testsupport::FakeReply slow =
            testsupport::FakeReply::raw(a.bytes.value("/pics/200-p2.jpg"), "image/jpeg");
        // A 300 ms delay on every request for page 2's path holds the chain, so the tap lands
        // mid-fetch.
        slow.delayMs = 300;
        w->api.on("GET", "/pics/200-p2.jpg", slow);
        // startDownload starts fetching before the screen opens.
        auto record = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
        QVERIFY(open());
        QVERIFY(w->runUntil([&] { return !w->progress.isEmpty(); }));
        QVERIFY(!cell(0)->downloadView()->isHidden());
        // The label shows the latest progress post, formatted by progressText.
        QCOMPARE(cell(0)->downloadProgressLabel()->text(), Cell::progressText(w->progress.last()));

        // A tap on a running card pauses it; the chain stops after the fetch under way.
        tapCard(0);
        // Pausing changes the status and the card at once, but the record stays running until the
        // fetch in flight returns.
        QCOMPARE(record->status(), int(LMRDownloadStatusInterrupted));
        QVERIFY(cell(0)->downloadView()->isHidden());
        QVERIFY(!cell(0)->optionView()->isHidden());
        QVERIFY(w->runUntil([&] { return !record->isRunning(); }));
        QVERIFY(!cell(0)->optionView()->isHidden());
        QCOMPARE(w->done, 0);
        const int fetched = w->api.count();
        // 11 = the cover step + 2 × 5 pages; the pause must stop short of them all.
        QVERIFY(fetched < 11);

        // Continue resumes where it stopped.
        w->api.clearLog();
        tap(cell(0)->continueButton());
        QVERIFY(!cell(0)->downloadView()->isHidden());
        QVERIFY(cell(0)->optionView()->isHidden());
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        // Continue fetches only what the paused run left, so the two runs together make 11
        // requests.
        QCOMPARE(w->api.count(), 11 - fetched);
        QVERIFY(cell(0)->downloadView()->isHidden() && cell(0)->optionView()->isHidden());

        // A tap on an interrupted card does nothing; its delete button removes it.
        record->setStatus(LMRDownloadStatusInterrupted);
        // handleDownloadStatus refreshes the card after the status was set without a tap.
        cell(0)->handleDownloadStatus();
        tapCard(0);
        // Still two controllers: tapping an interrupted card pushes nothing.
        QCOMPARE(navigation->viewControllers().size(), 2);
        // Delete removes the folder, the record and the grid item.
        tap(cell(0)->deleteButton());
        QVERIFY(!QFileInfo::exists(w->downloads() + "/album_200"));
        QVERIFY(LMRDownloadManager::records().isEmpty());
        QCOMPARE(grid()->numberOfItemsInSection(0), 0);
        QVERIFY(grid()->visibleCells().isEmpty());
    }

    // A picture that is missing stops the download: the card says so beside
    // its buttons, and "继续" asks for the missing picture again.
    void aStoppedDownloadSaysWhyAndContinueTriesAgain() {
        Album a = w->album("201", 2);
        const QString missing = "/pics/201-p1.jpg";
        // Every request on page 1's path answers 404, which is not retried, so the chain stops at
        // page 1.
        w->api.on("GET", missing, testsupport::FakeReply::raw("gone", "text/plain", 404));
        const auto record =
            LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
        QVERIFY(open());
        QVERIFY(!cell(0)->downloadView()->isHidden());
        QVERIFY(w->runUntil([&] { return !record->stopReason().isEmpty() && !record->isRunning(); }));
        QVERIFY(cell(0)->downloadView()->isHidden());
        QVERIFY(!cell(0)->optionView()->isHidden());
        QVERIFY(cell(0)->stopReasonLabel()->isVisibleTo(cell(0)));
        // What failed, then why, each on its line: the answer is not broken in two.
        QCOMPARE(cell(0)->stopReasonLabel()->text(), QString("第1张图片下载失败\nHTTP 404"));
        // The label is large enough for both lines without clipping.
        QVERIFY(cell(0)->stopReasonLabel()->sizeHint().width() <= cell(0)->stopReasonLabel()->width());
        QVERIFY(cell(0)->stopReasonLabel()->sizeHint().height() <= cell(0)->stopReasonLabel()->height());
        testsupport::saveScreenshot(window, "downloads-stopped");

        // "继续" that fails again: the card shows it resuming, then says so.
        int asked = w->api.count(missing);
        tap(cell(0)->continueButton());
        QVERIFY(!cell(0)->downloadView()->isHidden());
        // While the resumed run is under way, the card shows its resumed label.
        QVERIFY(cell(0)->resumedLabel()->isVisibleTo(cell(0)));
        QVERIFY(w->runUntil([&] { return !LMRDownloadManager::records().first()->isRunning(); }));
        QVERIFY(w->api.count(missing) > asked);
        QVERIFY(!cell(0)->optionView()->isHidden());
        QVERIFY(!cell(0)->resumedLabel()->isVisibleTo(cell(0)));
        // A failed continue adds exactly one failure tip to the screen's view. Its content joins a
        // fixed prefix and the stored reason.
        const auto tips = screen->view()->findChildren<LMRTipView*>();
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first()->content(), QString("继续下载失败：第1张图片下载失败：HTTP 404"));
        QCOMPARE(tips.first()->type(), int(LMRTipTypeFailure));
        testsupport::saveScreenshot(window, "downloads-continue-failed");

        // The reason is still there after a relaunch.
        QVERIFY(CacheManager::flush());
        pictures::DownloadStore::shared().clear();
        LMRConfigManager::prepareData();
        grid()->reloadData();
        QCOMPARE(cell(0)->model()->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(cell(0)->stopReasonLabel()->text(), QString("第1张图片下载失败\nHTTP 404"));

        const int tipsBefore = int(screen->view()->findChildren<LMRTipView*>().size());
        asked = w->api.count(missing);
        // Served now, continue completes, the reason is cleared, and no new tip appears.
        w->api.on("GET", missing, testsupport::FakeReply::raw(a.bytes.value(missing), "image/jpeg"));
        tap(cell(0)->continueButton());
        QVERIFY(!cell(0)->downloadView()->isHidden());
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        QVERIFY(w->api.count(missing) > asked);
        QCOMPARE(LMRDownloadManager::records().first()->status(), int(LMRDownloadStatusDone));
        QVERIFY(cell(0)->optionView()->isHidden());
        QVERIFY(!cell(0)->resumedLabel()->isVisibleTo(cell(0)));
        QVERIFY(LMRDownloadManager::records().first()->stopReason().isEmpty());
        QVERIFY(screen->view()->findChildren<LMRTipView*>().size() <= tipsBefore); // no failure said
    }

    // A picture host that cannot be reached: the card says why in Chinese,
    // not in the transport's English.
    void aStopOnADeadPortSaysWhyInChinese() {
        Album a = w->album("210", 1);
        // Only the cover points at the dead port, so the run stops on the cover with the reason
        // the dead-port row below expects.
        a.cover = QStringLiteral("http://127.0.0.1:%1/pics/210-cover.jpg").arg(deadPort());
        const auto record =
            LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
        QVERIFY(open());
        QVERIFY(w->runUntil([&] { return !record->stopReason().isEmpty() && !record->isRunning(); }));
        // The stored reason joins what failed and why with a full-width colon, and the label puts
        // them on two lines.
        QCOMPARE(record->stopReason(), QStringLiteral("封面下载失败：服务器拒绝连接"));
        QVERIFY(!cell(0)->optionView()->isHidden());
        QCOMPARE(cell(0)->stopReasonLabel()->text(), QStringLiteral("封面下载失败\n服务器拒绝连接"));
        testsupport::saveScreenshot(window, "downloads-host-refused");
    }

    // Why the picture downloader failed, as a card says it: the server's answer
    // as it came, anything else in Chinese.
    void whyAFetchFailedAsTheCardSaysIt_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a dead port") << "dead port" << QStringLiteral("服务器拒绝连接");
        QTest::newRow("no answer in time") << "slow" << QStringLiteral("连接超时");
        QTest::newRow("an answer without a body") << "empty" << QStringLiteral("服务器没有返回图片");
        QTest::newRow("an HTTP status") << "404" << QStringLiteral("HTTP 404");
    }
    void whyAFetchFailedAsTheCardSaysIt() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QString url = w->url("/p.jpg");
        testsupport::FakeReply reply = testsupport::FakeReply::raw("x", "image/jpeg");
        // Each row changes one thing from a good reply: the URL's port, a 3000 ms delay, an empty
        // body, or the status.
        if (how == "dead port") url = QStringLiteral("http://127.0.0.1:%1/p.jpg").arg(deadPort());
        if (how == "slow") reply.delayMs = 3000;
        if (how == "empty") reply.body.clear();
        if (how == "404") reply.status = 404;
        w->api.on("GET", "/p.jpg", reply);
        auto& downloader = platform::ImageLoader::shared().downloader();
        const int timeout = downloader.timeoutMs();
        // A 300 ms timeout makes the slow row time out against its 3000 ms delay. The others get
        // 30000 ms so that only their own fault shows.
        downloader.setTimeoutMs(how == "slow" ? 300 : 30000);
        std::optional<platform::ImageLoadError> failed;
        // The callback's receiver, alive until the test function returns and so past TRY_VERIFY's
        // wait.
        QObject context;
        downloader.download(
            QUrl(url), platform::ImageDownloader::Priority::Low, {},
            [&](const QByteArray&, const platform::ImageLoadError& e) { failed = e; }, &context);
        // The old timeout is restored right after the call, yet the slow row still expects a
        // timeout. The download in flight keeps the value it started with.
        downloader.setTimeoutMs(timeout);
        TRY_VERIFY(failed.has_value());
        QVERIFY(failed->isError());
        // An HTTP status is shown as "HTTP <code>", and the other causes map to fixed texts.
        QCOMPARE(pictures::downloadFailureReason(*failed), reason);
    }

    // A reason too long for the card is cut with an ellipsis on its line.
    void aStopReasonFitsTheCard_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("starts"); // each line begins so
        QTest::newRow("short") << "第3张图片下载失败：HTTP 404"
                               << QStringList{"第3张图片下载失败", "HTTP 404"};
        QTest::newRow("long answer")
            << "第12张图片下载失败：Connection refused by the picture host after a long wait"
            << QStringList{"第12张图片下载失败", "Connection"};
        QTest::newRow("no answer") << "图片无法保存到磁盘" << QStringList{"图片无法保存到磁盘"};
    }
    void aStopReasonFitsTheCard() {
        QFETCH(QString, reason);
        QFETCH(QStringList, starts);
        Cell card;
        // 170 × 145 is the card size the screen lays out, so the label has a real card's width.
        card.resize(170, 145);
        card.show();
        const int width = card.stopReasonLabel()->width();
        // The reason is split at its full-width colon into two lines, or kept as one line if it
        // has none, and each line is elided to the width.
        const QString text = Cell::fittedReason(reason, card.stopReasonLabel()->font(), width);
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), starts.size());
        const QFontMetrics metrics(card.stopReasonLabel()->font());
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].startsWith(starts[i]), qPrintable(lines[i]));
            QVERIFY(metrics.horizontalAdvance(lines[i]) <= width);
        }
        // An ellipsis (U+2026) appears exactly when the reason is over 30 characters; among these
        // rows only the long answer is.
        QCOMPARE(text.contains(QChar(0x2026)), reason.size() > 30);
    }

    // A tap on a finished album whose files have gone does not open it: its
    // card turns to continue and delete.
    void aFinishedCardWhoseFilesAreGoneOffersContinue() {
        auto record = downloaded("310", 1);
        QVERIFY(open());
        QVERIFY(cell(0)->optionView()->isHidden());
        // The folder is removed behind the screen's back, so the next tap finds the files gone.
        QVERIFY(QDir(w->downloads() + "/album_310").removeRecursively());
        tapCard(0);
        // Nothing was pushed. The tap marked the record interrupted and showed its options
        // instead.
        QCOMPARE(navigation->viewControllers().size(), 2);
        QCOMPARE(record->status(), int(LMRDownloadStatusInterrupted));
        QVERIFY(!cell(0)->optionView()->isHidden());
        tap(cell(0)->continueButton());
        // done reaches 2 because the first completion came from downloaded().
        QVERIFY(w->runUntil([&] { return w->done == 2; }));
        QVERIFY(cell(0)->optionView()->isHidden() && cell(0)->downloadView()->isHidden());
    }

    // Downloads whose records were lost come back on the screen, interrupted:
    // one from a stored list the store refused (a text holding U+0000), one
    // whose folder no record names, from the album's details on the server.
    void lostDownloadsComeBackResumableAndDeletable() {
        Album refused = w->album("501", 2);
        Album orphan = w->album("502", 2);
        // Page 2 answers 404 for both albums, so each stops with a reason after writing its
        // earlier pages.
        for (const Album* a : {&refused, &orphan})
            w->api.on("GET", QStringLiteral("/pics/%1-p2.jpg").arg(a->id),
                      testsupport::FakeReply::raw("gone", "text/plain", 404));
        // The details the server gives for album 502, used to rebuild its record from the id in
        // its folder's name.
        QJsonObject details{{"code", 1},
                            {"id", "502"},
                            {"title", QStringLiteral("找回的图集")},
                            {"coverImage", orphan.cover},
                            {"fileName", orphan.fileName},
                            {"images", QJsonArray::fromStringList(orphan.images)}};
        w->api.on("GET", "/picture/imageList", testsupport::FakeReply::json(QJsonDocument(details)));
        auto first = std::make_shared<LMRDownloadListModel>(refused.json());
        // A marker the test can find in the stored bytes and replace with a NUL.
        first->title = "ab#cd";
        LMRDownloadManager::startDownload(first);
        LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(orphan.json()));
        QVERIFY(w->runUntil([] {
            const auto all = LMRDownloadManager::records();
            return std::all_of(all.begin(), all.end(),
                               [](const auto& r) { return !r->isRunning() && !r->stopReason().isEmpty(); });
        }));

        // The stored list holds only the first album, with a NUL in its title
        // (which no writer of ours can store), and the second has no record.
        QVERIFY(pictures::DownloadStore::shared().remove(
            LMRDownloadManager::recordForDataID(core::AlbumId("502"))));
        QVERIFY(LMRDownloadManager::saveDownloadList());
        QVERIFY(CacheManager::flush());
        QByteArray stored = CacheManager::valueForKey(LMRConstant::KeyDownloadList).toByteArray();
        QCOMPARE(stored.count("ab#cd"), 1);
        // The explicit length of 5 keeps the NUL, which a plain literal would end at, and the
        // stored value keeps its length.
        stored.replace("ab#cd", QByteArray("ab\0cd", 5));
        QVERIFY(CacheManager::saveValue(stored, LMRConstant::KeyDownloadList));
        pictures::DownloadStore::shared().clear();
        // The decode failure must warn; with ignoreMessage, a missing warning fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyDownloadList does not decode; kept as"));
        LMRConfigManager::prepareData();
        QVERIFY(LMRDownloadManager::records().isEmpty());

        w->api.clearLog();
        QVERIFY(open());
        // Polled, because the restore is asynchronous: one album comes from the list that did not
        // decode, and 502 from one details request.
        TRY_COMPARE(grid()->numberOfItemsInSection(0), 2);
        QCOMPARE(w->api.count("/picture/imageList"), 1);
        QCOMPARE(w->api.last("/picture/imageList").queryValue("id"), QString("502"));
        testsupport::saveScreenshot(window, "downloads-restored");
        QStringList titles;
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(cell(i)->model()->status(), int(LMRDownloadStatusInterrupted));
            QVERIFY(!cell(i)->optionView()->isHidden());
            titles << cell(i)->model()->title;
        }
        titles.sort();
        // The restored title has lost the NUL.
        QCOMPARE(titles, (QStringList{"abcd", QStringLiteral("找回的图集")}));
        QVERIFY(CacheManager::flush());
        // The restored records are written back, two entries.
        QCOMPARE(CacheManager::records<LMRDownloadListModel>(LMRConstant::KeyDownloadList).size(), 2);

        // Resumed, the found album fetches only what it lacks and completes.
        const int restoredAt = cell(0)->model()->dataID == core::AlbumId("502") ? 0 : 1;
        w->api.on("GET", "/pics/502-p2.jpg",
                  testsupport::FakeReply::raw(orphan.bytes.value("/pics/502-p2.jpg"), "image/jpeg"));
        w->api.clearLog();
        tap(cell(restoredAt)->continueButton());
        QVERIFY(w->runUntil([&] { return w->done == 1; }));
        // The cover was on disk, so resuming 502 did not fetch it again.
        QVERIFY(w->api.count("/pics/502-cover.jpg") == 0);
        // The other is deleted with its folder.
        tap(cell(1 - restoredAt)->deleteButton());
        QVERIFY(!QFileInfo::exists(w->downloads() + "/album_501"));
        QCOMPARE(LMRDownloadManager::records().size(), 1);
        QCOMPARE(LMRDownloadManager::records().first()->dataID, core::AlbumId(QString("502")));
    }

    // A cache file that does not read is set aside whole, and the albums on
    // disk come back on the screen: from the download list still in the file
    // set aside, or, where that is gone too, from the album's details on the
    // server, by the id the folder's name holds. The file set aside stays as
    // it was, for inspection.
    void albumsOfACacheFileSetAsideComeBack_data() {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QStringList>("back"); // the albums listed again
        QTest::addColumn<int>("asked");        // details asked of the server
        const QStringList both{"601", "602"};
        // Where the list is gone too, the folder without an id in its name
        // comes back as the disk holds it, with no id.
        const QStringList fromDisk{"", "601"};
        // Stray bytes, or a cut after the list, leave the list readable in the set-aside file:
        // both albums come back and no details are requested.
        QTest::newRow("stray bytes") << "stray" << both << 0;
        QTest::newRow("cut short after the list") << "cut after" << both << 0;
        // Cut inside the list or zeroed, the list is lost. Albums come from the folders: 601
        // through one details request, and the unnamed folder with an empty id, which sorts first.
        QTest::newRow("cut short in the list") << "cut inside" << fromDisk << 1;
        QTest::newRow("unreadable: zeroed") << "zeroed" << fromDisk << 1;
        // Too large to read as a cache file, yet the list is still recovered from the file set
        // aside.
        QTest::newRow("over the size limit") << "over" << both << 0;
    }
    void albumsOfACacheFileSetAsideComeBack() {
        QFETCH(QString, spoil);
        QFETCH(QStringList, back);
        QFETCH(int, asked);
        Album named = w->album("601", 2);                   // folder album_601
        Album unnamed = w->album("602", 1, "favourites-b"); // no id in its folder's name
        QJsonObject details{{"code", 1},
                            {"id", "601"},
                            {"title", named.id},
                            {"coverImage", named.cover},
                            {"fileName", named.fileName},
                            {"images", QJsonArray::fromStringList(named.images)}};
        w->api.on("GET", "/picture/imageList", testsupport::FakeReply::json(QJsonDocument(details)));
        for (const Album* a : {&named, &unnamed})
            LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a->json()));
        QVERIFY(w->runUntil([&] { return w->done == 2; }));
        // Waits for the store's save to finish before flushing, so the file holds both records.
        TRY_VERIFY(!pictures::DownloadStore::shared().isSaving());
        QVERIFY(CacheManager::flush());

        const QString path = FileManager::plistPath(CacheManager::FileName);
        const QByteArray good = file(path);
        // list is the offset of the key. end is just past the next "</data>" (7 bytes), so
        // good.left(end) keeps the list's value whole, and (list + end) / 2 falls inside it.
        const qsizetype list = good.indexOf("<key>KeyDownloadList</key>");
        const qsizetype end = good.indexOf("</data>", list) + 7;
        QVERIFY(list > 0 && end > list);
        QByteArray spoiled = good;
        if (spoil == "stray")
            spoiled.insert(good.indexOf("<dict>") + 6, QByteArray("\0\x01<<stray", 10));
        else if (spoil == "cut after")
            spoiled = good.left(end);
        else if (spoil == "cut inside")
            spoiled = good.left((list + end) / 2);
        else if (spoil == "zeroed")
            spoiled.fill('\0');
        testsupport::writeBytes(path, spoiled);
        if (spoil == "over") { // the rest a hole: nothing to write
            QFile f(path);
            // One byte over MaxFileBytes.
            QVERIFY(f.resize(CacheManager::MaxFileBytes + 1));
        }
        // Taken before the reload, to compare with the set-aside copy.
        const qint64 size = QFileInfo(path).size();

        pictures::DownloadStore::shared().clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cache file unreadable; kept as"));
        LMRConfigManager::prepareData();
        QVERIFY(LMRDownloadManager::records().isEmpty());
        // The unreadable file is moved aside exactly once, and the list starts empty.
        QCOMPARE(CacheManager::setAsideFiles().size(), 1);
        const QString aside = CacheManager::setAsideFiles().first();

        w->api.clearLog();
        QVERIFY(open());
        TRY_COMPARE(grid()->numberOfItemsInSection(0), back.size());
        QStringList listed;
        for (int i = 0; i < back.size(); ++i) {
            listed << cell(i)->model()->dataID.toString();
            // Every restored album is done, with its cover taken from disk.
            QCOMPARE(cell(i)->model()->status(), int(LMRDownloadStatusDone));
            QVERIFY(testsupport::looksLike(cell(i)->frontCover()->image(), QColor(200, 40, 40)));
        }
        QCOMPARE(testsupport::sorted(listed), back);
        if (spoil == "stray") testsupport::saveScreenshot(window, "downloads-after-a-spoiled-cache-file");
        QCOMPARE(w->api.count("/picture/imageList"), asked);
        // The set-aside file keeps its size. Its bytes are compared for every row but the
        // oversized one.
        QCOMPARE(QFileInfo(aside).size(), size);
        if (spoil != "over") QCOMPARE(file(aside), spoiled);
    }

    // Offline, with the cache file set aside whole and nothing of the list
    // left in it, the albums on disk are listed as the disk holds them and
    // open with their pictures; once the server answers again they get
    // their details, the files on disk kept.
    void offlineTheAlbumsOnDiskAreListedThenCompleted() {
        // Ids 701 to 703 with 2, 1 and 3 pictures; later lookups index the list by id − 701.
        const QList<Album> albums{w->album("701", 2), w->album("702", 1), w->album("703", 3)};
        for (const Album& a : albums)
            LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
        QVERIFY(w->runUntil([&] { return w->done == 3; }));
        TRY_VERIFY(!pictures::DownloadStore::shared().isSaving());
        QVERIFY(CacheManager::flush());
        const QString path = FileManager::plistPath(CacheManager::FileName);
        QByteArray zeroed = file(path);
        zeroed.fill('\0');
        testsupport::writeBytes(path, zeroed);
        pictures::DownloadStore::shared().clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cache file unreadable; kept as"));
        LMRConfigManager::prepareData();
        QVERIFY(LMRDownloadManager::records().isEmpty());
        QCOMPARE(CacheManager::setAsideFiles().size(), 1);

        // No answer from the server.
        w->api.on("GET", "/picture/imageList", testsupport::FakeReply{200, {}, "application/json", 0, true});
        QVERIFY(open());
        // All three are listed from their folders before any details arrive.
        TRY_COMPARE(grid()->numberOfItemsInSection(0), 3);
        // One details request per album, three answered.
        QVERIFY(w->api.waitForAnswered(3, "/picture/imageList"));
        testsupport::saveScreenshot(window, "downloads-offline-from-disk");
        for (int i = 0; i < 3; ++i) {
            const auto record = cell(i)->model();
            const Album& a = albums.at(int(record->dataID.toInt()) - 701);
            QCOMPARE(record->status(), int(LMRDownloadStatusDone));
            // A record listed from disk takes a title built from its id, and its page count is its
            // pictures plus the cover.
            QCOMPARE(record->title, QStringLiteral("图集 %1").arg(a.id));
            QCOMPARE(record->pageCount(), int(a.images.size()) + 1);
            QVERIFY(LMRDownloadManager::isListedFromDiskOnly(*record));
            QVERIFY(testsupport::looksLike(cell(i)->frontCover()->image(), QColor(200, 40, 40)));
            // Every page names a picture the download wrote.
            for (int page = 0; page < record->pageCount(); ++page)
                QCOMPARE(file(record->largeFilePath(page)),
                         a.bytes.value(QUrl(page == 0 ? a.cover : a.images.at(page - 1)).path()));
        }
        tapCard(0);
        // Advances the clock so the push finishes before the top controller is read.
        platform::Scheduler::instance().advance(1000);
        auto* viewer = qobject_cast<LMRPhotoBrowserViewController*>(navigation->topViewController());
        QVERIFY(viewer);
        QCOMPARE(viewer->downloadModel(), cell(0)->model());
        QCOMPARE(int(viewer->numberOfPhotos()), cell(0)->model()->pageCount());
        // Pops the viewer, then the screen.
        navigation->popViewController(false);
        navigation->popViewController(false);

        // Online again: the next visit of the screen completes them.
        w->api.on("GET", "/picture/imageList", [&albums](const testsupport::RecordedRequest& r) {
            const Album& a = albums.at(r.queryValue("id").toInt() - 701);
            return testsupport::FakeReply::json(
                QJsonDocument(QJsonObject{{"code", 1},
                                          {"id", a.id},
                                          {"title", QStringLiteral("晨雾 %1").arg(a.id)},
                                          {"coverImage", a.cover},
                                          {"images", QJsonArray::fromStringList(a.images)}}));
        });
        w->api.clearLog();
        QVERIFY(open());
        QVERIFY(w->api.waitForAnswered(3, "/picture/imageList"));
        // Counts the records still marked as listed from disk only.
        const auto fromDiskOnly = [] {
            const QList<LMRDownloadListModelPtr> all = LMRDownloadManager::records();
            return std::count_if(all.begin(), all.end(),
                                 [](const auto& r) { return LMRDownloadManager::isListedFromDiskOnly(*r); });
        };
        // Polled until every record has taken its details.
        TRY_COMPARE(fromDiskOnly(), 0);
        QCOMPARE(grid()->numberOfItemsInSection(0), 3);
        for (const auto& record : LMRDownloadManager::records()) {
            const Album& a = albums.at(int(record->dataID.toInt()) - 701);
            QCOMPARE(record->title, QStringLiteral("晨雾 %1").arg(a.id));
            QCOMPARE(record->coverImage, a.cover);
            QCOMPARE(record->imageURLs, a.images);
            QCOMPARE(record->status(), int(LMRDownloadStatusDone));
        }
        TRY_VERIFY(!pictures::DownloadStore::shared().isSaving());
        QCOMPARE(World::cached()->coverImage.left(7), QString("http://"));
        // Nothing was fetched again.
        for (const Album& a : albums)
            QCOMPARE(w->api.count(QUrl(a.cover).path()), 0);
    }

    void aFinishedCardOpensTheAlbumOffline() {
        auto record = downloaded("300", 1);
        // Set on the record to show that the viewer receives it.
        record->guessCollection = true;
        QVERIFY(open());
        tapCard(0);
        platform::Scheduler::instance().advance(1000); // the push slides in
        // Three controllers: the root, the screen and the album viewer.
        QCOMPARE(navigation->viewControllers().size(), 3);
        auto* viewer = qobject_cast<LMRPhotoBrowserViewController*>(navigation->topViewController());
        QVERIFY(viewer);
        QCOMPARE(viewer->dataID(), core::AlbumId(QString("300")));
        QCOMPARE(viewer->downloadModel(), record);
        QCOMPARE(viewer->guessCollection(), true);
    }

    void theScreenShowsRecordsAddedElsewhereWhenItAppearsAgain() {
        QVERIFY(open());
        QCOMPARE(grid()->numberOfItemsInSection(0), 0);
        auto* other = new platform::ViewController;
        navigation->pushViewController(other, false);
        // Added while another controller covers the screen; the count updates when the pop shows
        // the screen again.
        w->add(w->album("400", 0));
        navigation->popViewController(false);
        QCOMPARE(grid()->numberOfItemsInSection(0), 1);
    }

    void aReusedCardFollowsOnlyItsNewRecord() {
        auto a = w->add(w->album("500", 3));
        auto b = w->add(w->album("501", 3));
        Cell card;
        card.setModel(a);
        // Reassigning the model must stop the card following a.
        card.setModel(b);
        auto& nc = platform::NotificationCenter::defaultCenter();
        nc.post(LMRConstant::NotificationNameDownloading, platform::recordVariant(a),
                {{"progress", 0.5f}, {"dataID", a->dataID.toString()}});
        // The post for a leaves the label at its initial text.
        QCOMPARE(card.downloadProgressLabel()->text(), QString("0.0 %"));
        nc.post(LMRConstant::NotificationNameDownloading, platform::recordVariant(b),
                {{"progress", 0.125f}, {"dataID", b->dataID.toString()}});
        QCOMPARE(card.downloadProgressLabel()->text(), QString("12.5 %"));
        nc.post(LMRConstant::NotificationNameDownloadDone, platform::recordVariant(a));
        // Done for a leaves the download view showing; only b's done hides it.
        QVERIFY(!card.downloadView()->isHidden());
        nc.post(LMRConstant::NotificationNameDownloadDone, platform::recordVariant(b));
        QVERIFY(card.downloadView()->isHidden());
    }

    void progressTexts_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        // One decimal and a percent sign, so 1/3 shows as 33.3 %. NaN and infinity show as 0.0 %.
        QTest::newRow("eighth") << 0.125 << "12.5 %";
        QTest::newRow("none") << 0.0 << "0.0 %";
        QTest::newRow("all") << 1.0 << "100.0 %";
        QTest::newRow("third") << 1.0 / 3 << "33.3 %";
        QTest::newRow("not a number") << std::nan("") << "0.0 %";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0.0 %";
    }
    void progressTexts() {
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(Cell::progressText(progress), text);
    }
};

LUMORA_TEST(DownloadScreenTest)
#include "tst_download_screen.moc"
