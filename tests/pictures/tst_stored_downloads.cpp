#include "DownloadKit.h"

#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>

using downloadkit::World;

// The download list as start-up finds it in the cache file.
class StoredDownloadListTest : public QObject {
    Q_OBJECT
private slots:
    // A record of more than 5,000 pages is read with its first 5,000: the
    // list is loaded, not refused, and nothing is kept aside.
    void aRecordOverThePageLimitIsCutNotRefused_data() {
        QTest::addColumn<int>("pictures");
        QTest::newRow("5,000 pages") << 4999;
        QTest::newRow("5,001 pages") << 5000;
    }
    void aRecordOverThePageLimitIsCutNotRefused() {
        QFETCH(int, pictures);
        World w;
        downloadkit::Album a;
        a.id = "1";
        a.fileName = "album_1";
        a.cover = "http://127.0.0.1:9/c.jpg";
        for (int i = 0; i < pictures; ++i)
            a.images << QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(i);
        QVERIFY(CacheManager::saveRecords(
            QList<LMRDownloadListModelPtr>{std::make_shared<LMRDownloadListModel>(a.json())},
            LMRConstant::KeyDownloadList));

        LMRConfigManager::prepareData();
        QCOMPARE(LMRDownloadManager::records().size(), 1);
        const auto record = LMRDownloadManager::records().first();
        QCOMPARE(record->pageCount(), LMRDownloadListModel::MaxStoredPages);
        QCOMPARE(record->imageURLs.last(), QStringLiteral("http://127.0.0.1:9/4998.jpg"));
        LMRDownloadManager::handleDownloadList(); // the save at close
        QVERIFY(CacheManager::allValue().keys().filter(QRegularExpression("^KeyDownloadList\\.damaged-")).isEmpty());
    }

    // A download killed while it runs (no quit, no background hook: a crash,
    // a power cut) is listed at the next start as interrupted, and resumes.
    // The child starts it, says so, and is killed before it does anything else.
    void aDownloadKilledMidwayIsListedInterruptedAndResumes() {
        World w;
        const downloadkit::Album a = w.album("7", 3);
        const auto running = testsupport::answerOfKilledChild([&] {
            const auto r = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
            return r && r->isRunning();
        });
        QVERIFY(running.has_value());
        QVERIFY(*running);

        // The next start.
        LMRConfigManager::sharedInstance()->downloadList().clear();
        LMRConfigManager::prepareData();
        const auto records = LMRDownloadManager::records();
        QCOMPARE(records.size(), 1);
        const auto r = records.first();
        QCOMPARE(r->dataID, QString("7"));
        QCOMPARE(r->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(r->pageCount(), 4);

        r->continueDownloadImages();
        QVERIFY(w.runUntil([&] { return w.done == 1; }));
        QCOMPARE(r->status(), int(LMRDownloadStatusDone));
        QCOMPARE(downloadkit::filesBelow(w.downloads() + "/album_7").size(), 1 + 2 * 4);
        QCOMPARE(World::cached()->status(), int(LMRDownloadStatusDone));
    }
};

LUMORA_TEST(StoredDownloadListTest)
#include "tst_stored_downloads.moc"
