#include "DownloadKit.h"

#include "core/FileManager.h"
#include "platform/PropertyList.h"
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
        QVERIFY(CacheManager::allValue()
                    .keys()
                    .filter(QRegularExpression("^KeyDownloadList\\.damaged-"))
                    .isEmpty());
    }

    // A download killed while it runs (no quit, no background hook: a crash,
    // a power cut) is listed at the next start as interrupted, and resumes.
    // The child starts it, says so, and is killed before it does anything else.
    void aDownloadKilledMidwayIsListedInterruptedAndResumes() {
        World w;
        const downloadkit::Album a = w.album("7", 3);
        const auto running = testsupport::answerOfKilledChild([&] {
            const auto r =
                LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
            return r && r->isRunning();
        });
        QVERIFY(running.has_value());
        QVERIFY(*running);

        // The next start.
        pictures::DownloadStore::shared().clear();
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

    // The list's saves go through the cache's coalesced writes: two changes
    // in one turn reach the file once, at the end of the turn, and a new
    // start reads them back in order.
    void changesOfOneTurnAreWrittenOnceAndReadBack() {
        World w;
        LMRConfigManager::prepareData();
        QVERIFY(pictures::DownloadStore::shared().records().isEmpty());
        QVERIFY(CacheManager::flush());
        const QString path = FileManager::plistPath(CacheManager::FileName);
        const QByteArray before = downloadkit::file(path);

        auto& store = pictures::DownloadStore::shared();
        auto first = std::make_shared<LMRDownloadListModel>(w.album("11", 1).json());
        first->setStatus(LMRDownloadStatusDone);
        store.prepend(first);
        QVERIFY(store.save());
        store.prepend(std::make_shared<LMRDownloadListModel>(w.album("12", 2).json()));
        QVERIFY(store.save());
        QCOMPARE(downloadkit::file(path), before);
        QCOMPARE(CacheManager::records<LMRDownloadListModel>(LMRConstant::KeyDownloadList).size(), 2);

        QTRY_VERIFY(!CacheManager::store().hasPendingWrites());
        const auto written = platform::plist::readFile(path);
        QVERIFY(written && written->toMap().contains(LMRConstant::KeyDownloadList));

        LMRConfigManager::prepareData();
        QVERIFY(!store.isRead());
        const auto back = store.records();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0]->dataID, QString("12"));
        QCOMPARE(back[0]->pageCount(), 3);
        QCOMPARE(back[0]->status(), int(LMRDownloadStatusInterrupted)); // saved while not done
        QCOMPARE(back[1]->dataID, QString("11"));
        QCOMPARE(back[1]->status(), int(LMRDownloadStatusDone));
        QVERIFY(back[1] != first);
    }
};

LUMORA_TEST(StoredDownloadListTest)
#include "tst_stored_downloads.moc"
