#include "DownloadKit.h"

#include "core/FileManager.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>
#include <atomic>
#include <optional>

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
            // The list is stored once written (the child has no worker
            // threads to archive it on: the flush writes it).
            CacheManager::flush();
            QCoreApplication::processEvents();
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

    // The list's saves are archived on a worker and stored once archived:
    // the file is left alone until then, and a new start reads the changes
    // back in order.
    void savesAreStoredOnceArchivedAndReadBack() {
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
        QVERIFY(store.isSaving());
        QCOMPARE(downloadkit::file(path), before);

        QTRY_VERIFY(!store.isSaving() && !CacheManager::store().hasPendingWrites());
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

    // A save still on its way is stored when the file is flushed (background,
    // quit, the crash handler) and before the list is read again.
    void aSaveOnItsWayIsStoredByAFlushAndBeforeARead_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("flush") << "flush";
        QTest::newRow("read again") << "read";
    }
    void aSaveOnItsWayIsStoredByAFlushAndBeforeARead() {
        QFETCH(QString, then);
        World w;
        auto& store = pictures::DownloadStore::shared();
        store.prepend(std::make_shared<LMRDownloadListModel>(w.album("21", 1).json()));
        QVERIFY(store.save());
        QTRY_VERIFY(!store.isSaving());
        QVERIFY(CacheManager::flush());
        store.prepend(std::make_shared<LMRDownloadListModel>(w.album("22", 1).json()));
        QVERIFY(store.save());
        // No turn of the event loop in between.
        if (then == "read") {
            LMRConfigManager::prepareData();
            QCOMPARE(store.records().size(), 2);
        }
        QVERIFY(CacheManager::flush());
        QVERIFY(!store.isSaving());
        const auto file = platform::plist::readFile(FileManager::plistPath(CacheManager::FileName));
        QVERIFY(file.has_value());
        bool ok = false;
        const QVariant list = platform::KeyedUnarchiver::unarchive(
            file->toMap().value(LMRConstant::KeyDownloadList).toByteArray(), &ok);
        QVERIFY(ok);
        QCOMPARE(list.toList().size(), 2);
    }

    // A new download starts at once, without waiting for the cache file (a
    // long list takes a while to write), and the file lists it soon after;
    // one paused at once is stored paused.
    void aNewDownloadStartsAtOnceAndIsStored() {
        World w;
        const QString path = FileManager::plistPath(CacheManager::FileName);
        const auto listed = [&](const QString& album) -> std::optional<int> {
            const auto file = platform::plist::readFile(path);
            bool ok = false;
            const auto stored = platform::recordsFrom<LMRDownloadListModel>(
                platform::KeyedUnarchiver::unarchive(
                    file ? file->toMap().value(LMRConstant::KeyDownloadList).toByteArray() : QByteArray(),
                    &ok)
                    .toList());
            for (const auto& r : stored)
                if (r->fileName == album) return r->status();
            return std::nullopt;
        };
        const auto r = LMRDownloadManager::startDownload(
            std::make_shared<LMRDownloadListModel>(w.album("31", 1).json()));
        QVERIFY(r->isRunning());
        QVERIFY(pictures::DownloadStore::shared().isSaving());
        QVERIFY(!listed("album_31"));
        QTRY_VERIFY(listed("album_31").has_value());
        QVERIFY(w.runUntil([&] { return w.done == 1; }));

        auto b = LMRDownloadManager::startDownload(
            std::make_shared<LMRDownloadListModel>(w.album("32", 2).json()));
        QVERIFY(b->isRunning());
        b->setStatus(LMRDownloadStatusInterrupted);
        QTRY_VERIFY(listed("album_32") == int(LMRDownloadStatusInterrupted));
        QVERIFY(w.api.waitForQuiet());
        QVERIFY(!b->isRunning());
        QCOMPARE(b->status(), int(LMRDownloadStatusInterrupted));
    }

    // Why a download stopped stays with its record, in the file too, until
    // it is resumed; a record without a reason is archived as before.
    void theReasonOfAStopIsKeptUntilResumed() {
        World w;
        downloadkit::Album a = w.album("41", 2);
        const QString missing = "/pics/41-p2.jpg";
        w.api.on("GET", missing, testsupport::FakeReply::raw("gone", "text/plain", 404));
        auto r = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(a.json()));
        QVERIFY(w.runUntil([&] { return r->status() == LMRDownloadStatusInterrupted && !r->isRunning(); }));
        const QString reason = QStringLiteral("第2张图片下载失败：HTTP 404");
        QCOMPARE(r->stopReason(), reason);
        QVERIFY(CacheManager::flush());
        QVERIFY(CacheManager::valueForKey(LMRConstant::KeyDownloadList).toByteArray().contains("stopReason"));

        // The next start.
        pictures::DownloadStore::shared().clear();
        LMRConfigManager::prepareData();
        r = LMRDownloadManager::records().first();
        QCOMPARE(r->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(r->stopReason(), reason);

        // Resumed, it is gone from the record and the file.
        w.api.on("GET", missing, testsupport::FakeReply::raw(a.bytes.value(missing), "image/jpeg"));
        r->continueDownloadImages();
        QVERIFY(r->stopReason().isEmpty());
        QVERIFY(w.runUntil([&] { return w.done == 1; }));
        QVERIFY(CacheManager::flush());
        QVERIFY(
            !CacheManager::valueForKey(LMRConstant::KeyDownloadList).toByteArray().contains("stopReason"));
        QCOMPARE(World::cached()->status(), int(LMRDownloadStatusDone));
    }

    // A finished album whose files are gone reads as interrupted, with the
    // pages still there counted, and resumes from the first one missing.
    void aFinishedAlbumWhoseFilesAreGoneReadsAsInterrupted_data() {
        QTest::addColumn<QString>("removed"); // below the album's folder; empty: the folder itself
        QTest::addColumn<float>("progress");
        QTest::addColumn<int>("fetched");
        QTest::newRow("one large picture") << "51-p2.jpg" << 0.5f << 4;
        QTest::newRow("the cover") << "cover/51-cover.jpg" << 1.0f << 9;
        QTest::newRow("the whole folder") << "" << 0.0f << 9;
    }
    void aFinishedAlbumWhoseFilesAreGoneReadsAsInterrupted() {
        QFETCH(QString, removed);
        QFETCH(float, progress);
        QFETCH(int, fetched);
        World w;
        const downloadkit::Album a = w.album("51", 3);
        auto r = w.add(a);
        r->downloadImages();
        QVERIFY(w.runUntil([&] { return w.done == 1; }));
        QVERIFY(!r->checkFilesOfDone(true)); // all there
        const QString folder = w.downloads() + "/album_51";
        if (removed.isEmpty())
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QFile::remove(folder + "/" + removed));

        const int posted = w.progress.size();
        QVERIFY(r->checkFilesOfDone(true));
        QVERIFY(!r->checkFilesOfDone(true)); // interrupted now
        QCOMPARE(r->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(r->downloadProgress(), progress);
        QCOMPARE(r->stopReason(), QStringLiteral("图片文件已不在磁盘上"));
        QCOMPARE(w.progress.size(), posted + 1); // who shows it hears of it
        QVERIFY(CacheManager::flush());
        QCOMPARE(World::cached()->status(), int(LMRDownloadStatusInterrupted));

        w.api.clearLog();
        r->continueDownloadImages();
        QVERIFY(w.runUntil([&] { return w.done == 2; }));
        QCOMPARE(w.api.count(), fetched);
        QCOMPARE(r->status(), int(LMRDownloadStatusDone));
        QCOMPARE(downloadkit::filesBelow(folder).size(), 1 + 2 * 4);
    }
};

LUMORA_TEST(StoredDownloadListTest)
#include "tst_stored_downloads.moc"
