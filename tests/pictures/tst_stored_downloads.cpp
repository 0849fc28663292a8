#include "DownloadKit.h"
#include "support/Patience.h"

#include "core/FileManager.h"
#include "platform/base/Configuration.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "support/BinaryPlist.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

using downloadkit::World;

namespace {

const char kKilledChildHome[] = "LUMORA_KILLED_DOWNLOAD_HOME";
const char kKilledChildAlbum[] = "LUMORA_KILLED_DOWNLOAD_ALBUM";
const char kKilledChildWait[] = "LUMORA_KILLED_DOWNLOAD_WAIT";

// Run only in the child process StoredDownloadListTest starts: the download
// of the album it is given starts in the data folder it is given, and the
// child says so and waits, doing nothing more, to be killed. With
// kKilledChildWait "written" it says too whether the list was still on its
// way to the file when the download started, and then, once the file holds
// the list, "stored" and how long that took.
class KilledDownloadChild : public QObject {
    Q_OBJECT
private slots:
    void startThenWaitToBeKilled() {
        platform::Configuration::instance().setDataHome(qEnvironmentVariable(kKilledChildHome));
        pictures::registerPicturesRecords();
        const QVariantMap album = QJsonDocument::fromJson(qgetenv(kKilledChildAlbum)).object().toVariantMap();
        const bool untilWritten = qgetenv(kKilledChildWait) == "written";
        auto& store = pictures::DownloadStore::shared();
        store.records(); // read before the clock starts, as the downloads screen has it
        QElapsedTimer clock;
        clock.start();
        const auto r = LMRDownloadManager::startDownload(std::make_shared<LMRDownloadListModel>(album));
        const bool running = r && r->isRunning();
        if (untilWritten) {
            say(running ? (store.isSaving() ? "running while saving" : "running, saved") : "not running");
            const bool stored = QTest::qWaitFor(
                [&] { return !store.isSaving() && !CacheManager::store().hasPendingWrites(); },
                testsupport::kPatienceMs);
            say(stored ? QByteArray("stored after ") + QByteArray::number(clock.elapsed()) + " ms"
                       : QByteArray("not stored"));
        } else {
            // The flush has the list on disk before the child says it runs.
            CacheManager::flush();
            QCoreApplication::processEvents();
            say(running ? "running" : "not running");
        }
        for (;;)
            ::pause();
    }

private:
    static void say(const QByteArray& line) {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
};

LUMORA_TEST_CHILD(KilledDownloadChild)

// A keyed archive of `count` download records of ten pictures each, laid out
// as the archiver lays one out (texts shared, numbers inline), made here
// because the list library's writer takes minutes for this many.
QByteArray downloadListArchive(int count) {
    testsupport::BinaryPlist p;
    QHash<QByteArray, int> texts;
    const auto text = [&](const QByteArray& t) {
        const auto it = texts.constFind(t);
        return it != texts.cend() ? *it : *texts.insert(t, p.ascii(t));
    };
    const auto keys = [&](std::initializer_list<const char*> names) {
        QList<int> out;
        for (const char* n : names)
            out << text(n);
        return out;
    };
    // Where each object stands in $objects: $null, the list, the two classes,
    // then sixteen for each record (itself, four texts, its pictures' list and
    // ten addresses).
    constexpr int perRecord = 16, pages = 10;
    const auto at = [](int record, int part) { return 4 + record * perRecord + part; };
    QList<int> objects(4 + count * perRecord);
    objects[0] = text("$null");
    QList<int> records;
    for (int i = 0; i < count; ++i)
        records << p.uid(quint32(at(i, 0)));
    objects[1] = p.dict(keys({"NS.objects", "$class"}), {p.array(records), p.uid(2)});
    const int classes = p.array(keys({"NSArray", "NSObject"}));
    objects[2] = p.dict(keys({"$classname", "$classes"}), {text("NSArray"), classes});
    objects[3] = p.dict(keys({"$classname", "$classes"}),
                        {text("LMRDownloadListModel"), p.array(keys({"LMRDownloadListModel", "NSObject"}))});
    const int done = p.integer(1), whole = p.real(1.0), no = p.boolean(false);
    const QList<int> fields = keys({"id", "title", "coverImage", "fileName", "images", "downloadProgress",
                                    "status", "guessCollection", "$class"});
    for (int i = 0; i < count; ++i) {
        const QByteArray base = "http://127.0.0.1:9/albums/" + QByteArray::number(i) + "/";
        objects[at(i, 1)] = p.ascii(QByteArray::number(i));
        objects[at(i, 2)] = p.ascii("album " + QByteArray::number(i));
        objects[at(i, 3)] = p.ascii(base + "cover.jpg");
        objects[at(i, 4)] = p.ascii("album_" + QByteArray::number(i));
        QList<int> urls;
        for (int k = 0; k < pages; ++k) {
            objects[at(i, 6 + k)] = p.ascii(base + QByteArray::number(k) + ".jpg");
            urls << p.uid(quint32(at(i, 6 + k)));
        }
        objects[at(i, 5)] = p.dict(keys({"NS.objects", "$class"}), {p.array(urls), p.uid(2)});
        objects[at(i, 0)] =
            p.dict(fields, {p.uid(quint32(at(i, 1))), p.uid(quint32(at(i, 2))), p.uid(quint32(at(i, 3))),
                            p.uid(quint32(at(i, 4))), p.uid(quint32(at(i, 5))), whole, done, no, p.uid(3)});
    }
    const int top = p.dict(
        keys({"$archiver", "$version", "$top", "$objects"}),
        {text("NSKeyedArchiver"), p.integer(100000), p.dict(keys({"root"}), {p.uid(1)}), p.array(objects)});
    return p.bytes(top);
}

// Starts KilledDownloadChild for `album` in the world's data folder, reads
// what it says until it says `last` (or ends), kills it and gives what it said.
QByteArray saidByKilledChild(const World& w, const downloadkit::Album& album, const QByteArray& wait,
                             const QByteArray& last) {
    testsupport::TestChild child(
        "KilledDownloadChild",
        {{kKilledChildHome, w.home.path()},
         {kKilledChildAlbum,
          QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(album.json())).toJson())},
         {kKilledChildWait, QString::fromLatin1(wait)}},
        QProcess::SeparateChannels);
    child.waitUntil([&] {
        for (const QByteArray& line : child.output().split('\n'))
            if (line.contains(last)) return true;
        return false;
    });
    child.kill(); // SIGKILL: no quit, no hook
    return child.output();
}

} // namespace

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
    // A child process of this program starts it, says so, and is killed
    // before it does anything else.
    void aDownloadKilledMidwayIsListedInterruptedAndResumes() {
        World w;
        const downloadkit::Album a = w.album("7", 3);
        const QByteArray said = saidByKilledChild(w, a, "flush", "running");
        QVERIFY2(said.split('\n').contains("running"), said.constData());

        // The next start.
        pictures::DownloadStore::shared().clear();
        LMRConfigManager::prepareData();
        const auto records = LMRDownloadManager::records();
        QCOMPARE(records.size(), 1);
        const auto r = records.first();
        QCOMPARE(r->dataID, core::AlbumId(QString("7")));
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

        TRY_VERIFY(!store.isSaving() && !CacheManager::store().hasPendingWrites());
        const auto written = platform::plist::readFile(path);
        QVERIFY(written && written->toMap().contains(LMRConstant::KeyDownloadList));

        LMRConfigManager::prepareData();
        QVERIFY(!store.isRead());
        const auto back = store.records();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0]->dataID, core::AlbumId(QString("12")));
        QCOMPARE(back[0]->pageCount(), 3);
        QCOMPARE(back[0]->status(), int(LMRDownloadStatusInterrupted)); // saved while not done
        QCOMPARE(back[1]->dataID, core::AlbumId(QString("11")));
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
        TRY_VERIFY(!store.isSaving());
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
        TRY_VERIFY(listed("album_31").has_value());
        QVERIFY(w.runUntil([&] { return w.done == 1; }));

        auto b = LMRDownloadManager::startDownload(
            std::make_shared<LMRDownloadListModel>(w.album("32", 2).json()));
        QVERIFY(b->isRunning());
        b->setStatus(LMRDownloadStatusInterrupted);
        TRY_VERIFY(listed("album_32") == int(LMRDownloadStatusInterrupted));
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

// The download list at the lengths a long-time user reaches: tens of
// thousands of records, a cache file of 20 to 40 MB. Slow: CTest runs it as
// an entry of its own, labelled so (tests/CMakeLists.txt).
class StoredDownloadCapacityTest : public QObject {
    Q_OBJECT
private slots:
    // With 20,000 records in the file, a new download runs before its list
    // is written (that takes a while), and once the file holds it a kill
    // loses nothing: the next start lists it first, interrupted.
    void aNewDownloadInALongListStartsAtOnceAndOutlivesAKillOnceStored() {
        World w;
        constexpr int count = 20'000;
        testsupport::writeBytes(FileManager::plistPath(CacheManager::FileName),
                                platform::plist::serialize(
                                    QVariantMap{{LMRConstant::KeyDownloadList, downloadListArchive(count)}},
                                    platform::plist::Format::Xml));
        downloadkit::Album a;
        a.id = "new";
        a.fileName = "album_new";
        a.cover = "http://127.0.0.1:9/new/cover.jpg"; // nothing answers: the chain never ends by itself
        a.images = {"http://127.0.0.1:9/new/1.jpg"};

        const QByteArray said = saidByKilledChild(w, a, "written", "stored");
        const QList<QByteArray> lines = said.split('\n');
        QVERIFY2(lines.contains("running while saving"), said.constData());
        QVERIFY2(said.contains("stored after"), said.constData());
        for (const QByteArray& line : lines)
            if (line.startsWith("stored after")) qInfo("%s", line.constData());

        LMRConfigManager::prepareData();
        const auto records = LMRDownloadManager::records();
        QCOMPARE(records.size(), count + 1);
        QCOMPARE(records.first()->fileName, QString("album_new"));
        QCOMPARE(records.first()->status(), int(LMRDownloadStatusInterrupted));
        QCOMPARE(records.last()->fileName, QStringLiteral("album_%1").arg(count - 1));
    }

    // A long list the application wrote is read whole: 40,000 records of ten
    // pages, about 40 MB of cache file, and nothing is set aside.
    void aListOf40000RecordsIsRead() {
        World w;
        constexpr int count = 40'000;
        const QString path = FileManager::plistPath(CacheManager::FileName);
        const QByteArray file = platform::plist::serialize(
            QVariantMap{{"lumora", "lmr"}, {LMRConstant::KeyDownloadList, downloadListArchive(count)}},
            platform::plist::Format::Xml);
        QVERIFY(file.size() > 32 * 1024 * 1024);
        QVERIFY(file.size() < CacheManager::MaxFileBytes);
        testsupport::writeBytes(path, file);

        LMRConfigManager::prepareData();
        const auto records = LMRDownloadManager::records();
        QCOMPARE(records.size(), count);
        QCOMPARE(records.first()->dataID, core::AlbumId(QString("0")));
        QCOMPARE(records.last()->fileName, QStringLiteral("album_%1").arg(count - 1));
        QCOMPARE(records.last()->pageCount(), 11);
        QVERIFY(CacheManager::setAsideFiles().isEmpty());
        QCOMPARE(CacheManager::valueForKey("lumora").toString(), QString("lmr"));
    }
};

LUMORA_TEST(StoredDownloadListTest)
LUMORA_TEST(StoredDownloadCapacityTest)
#include "tst_stored_downloads.moc"
