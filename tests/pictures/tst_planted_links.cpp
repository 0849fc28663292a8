/*
 * Plants a link inside the downloadkit World's data folder for each row, pointing at a file or
 * folder in a temporary sentinel folder. It then runs start-up writes, an open-screen fetch,
 * deleting and resuming downloads, and cache clears. At the end it compares a snapshot of the
 * sentinel tree with one taken before. writeFile creates parent folders before writing, so the
 * sentinel's nested files can be set up.
 */
#include "DownloadKit.h"
#include "support/Patience.h"

#include "core/LMRConfigManager.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/PropertyList.h"
#include "shell/LMROpenScreenModel.h"
#include "shell/LMROpenScreenView.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using downloadkit::World;
using testsupport::FakeReply;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first, so nested paths such as dir/inner/keep.txt can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Links planted inside the data folder, each pointing into a sentinel folder
// outside it: start-up's writes, a resume, deletes and clearing the cache
// leave the sentinel exactly as it was.
class PlantedLinkTest : public QObject {
    Q_OBJECT
private slots:
    void nothingOutsideTheDataFolderIsTouched_data() {
        QTest::addColumn<QString>("link");   // inside the data folder
        QTest::addColumn<QString>("target"); // inside the sentinel
        QTest::newRow("cache file") << "Library/Info/Info-Default.plist"
                                    << "file.plist";
        QTest::newRow("user defaults") << "Library/Preferences/lumora.plist"
                                       << "file.plist";
        QTest::newRow("device id") << "Device/identifier"
                                   << "file.txt";
        QTest::newRow("start picture") << "Library/Info/OpenScreen/os.jpg"
                                       << "file.jpg";
        QTest::newRow("image cache") << "Caches/ImageCache"
                                     << "dir";
        QTest::newRow("album folder being deleted") << "Library/Info/LMRDownload/album_2"
                                                    << "dir";
        QTest::newRow("album folder being downloaded") << "Library/Info/LMRDownload/album_1"
                                                       << "dir";
        QTest::newRow("download folder") << "Library/Info/LMRDownload"
                                         << "dir";
        // The target missing.jpg is never created, so this link points at nothing.
        QTest::newRow("dangling page file") << "Library/Info/LMRDownload/album_1/1-p2.jpg"
                                            << "missing.jpg";
    }
    void nothingOutsideTheDataFolderIsTouched() {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QTemporaryDir sentinel;
        writeFile(
            sentinel.filePath("file.plist"),
            platform::plist::serialize(QVariantMap{{"lumora", "outside"}}, platform::plist::Format::Xml));
        writeFile(sentinel.filePath("file.txt"), "not an identifier");
        writeFile(sentinel.filePath("file.jpg"), testsupport::jpeg(Qt::blue, 8, 8));
        writeFile(sentinel.filePath("dir/keep.txt"), "keep");
        writeFile(sentinel.filePath("dir/inner/keep.txt"), "keep");
        // Taken before any link exists, so the final comparison covers every change made through
        // the links.
        const QStringList before = testsupport::treeSnapshot(sentinel.path());

        World w;
        const QString planted = QDir(w.home.path()).filePath(link);
        QDir().mkpath(QFileInfo(planted).absolutePath());
        // QFile::link makes a symbolic link on Unix; the link's parent folders are created just
        // above.
        QVERIFY(QFile::link(sentinel.filePath(target), planted));

        // Start-up's writes.
        LMRConfigManager::configApplication();
        QVERIFY(UserDefaultsManager::saveValue(2, LMRConstant::KeySavePictureType));
        QVERIFY(!platform::DeviceIdentifier::value().isEmpty());
        const QString picture = w.api.baseUrl() + "/pics/os.jpg";
        w.api.on("GET", "/pics/os.jpg", FakeReply::raw(testsupport::jpeg(Qt::red, 20, 20), "image/jpeg"));
        QJsonObject next;
        next["image"] = picture;
        next["name"] = "n";
        next["author"] = "a";
        QJsonObject reply;
        reply["code"] = 1;
        reply["data"] = next;
        // The open-screen reply points at an image served by the fake server, so fetching it
        // writes the start picture through the planted path.
        w.api.on("GET", "/startup/openscreen", FakeReply::json(QJsonDocument(reply)));
        std::unique_ptr<LMROpenScreenView> openScreen(LMROpenScreenView::instanceScreenView());
        openScreen->requestPaintingInfo();
        LMROpenScreenModel::registerForArchiving();
        // Polls until the open-screen model has been archived in the cache.
        TRY_VERIFY(CacheManager::record<LMROpenScreenModel>(QLatin1String(LMRConstant::KeyOpenScreen)));

        // A delete of an album never downloaded here, a resume, then its delete.
        auto gone = w.add(w.album("2", 1));
        bool deleted = false;
        LMRDownloadManager::deletePhotoCollection(gone, [&] { deleted = true; }, {});
        QVERIFY(deleted);
        // Album 1 is marked interrupted and resumed until done, leaving 7 files in its folder,
        // before it is deleted in turn.
        auto record = w.add(w.album("1", 2));
        record->setStatus(LMRDownloadStatusInterrupted);
        record->continueDownloadImages();
        QVERIFY(w.runUntil([&] { return record->status() == LMRDownloadStatusDone; }));
        QCOMPARE(downloadkit::filesBelow(QDir(w.downloads()).filePath("album_1")).size(), 7);
        deleted = false;
        LMRDownloadManager::deletePhotoCollection(record, [&] { deleted = true; }, {});
        QVERIFY(deleted);

        // Clearing the cache before and after the image cache is filled.
        QVERIFY(LMRConfigManager::clearCache());
        bool loaded = false;
        platform::ImageLoader::shared().load(
            QUrl(picture), {}, [&](const QImage& image, const auto&) { loaded = !image.isNull(); });
        TRY_VERIFY(loaded);
        TRY_VERIFY(platform::ImageLoader::shared().isIdle());
        QVERIFY(LMRConfigManager::clearCache());

        QCOMPARE(testsupport::treeSnapshot(sentinel.path()), before);
    }
};

LUMORA_TEST(PlantedLinkTest)
#include "tst_planted_links.moc"
