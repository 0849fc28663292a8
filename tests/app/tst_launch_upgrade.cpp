#include "AppTestKit.h"
#include "core/LMRConstant.h"
#include "pictures/LMRDownloadListModel.h"
#include "pictures/PicturesRecords.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "support/Pictures.h"
#include "support/TestChild.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace launchupgrade {

using platform::plist::Format;

const QString kOldCache = QStringLiteral("Caches/Varnel-Default.plist");
const QString kOldDownloads = QStringLiteral("Caches/LMRDownload");
const QString kCache = QStringLiteral("Library/Info/Info-Default.plist");
const QString kDownloads = QStringLiteral("Library/Info/LMRDownload");

using apptestkit::writeBytes;

// The files of album `id` as a finished download leaves them: the cover,
// and a thumbnail and a large picture for every page.
void writeAlbum(const QString& folder, const QStringList& pages) {
    const QByteArray jpeg = testsupport::jpeg(QColor(200, 60, 90), 60, 50);
    writeBytes(folder + "/cover/" + pages.first(), jpeg);
    for (const QString& page : pages) {
        writeBytes(folder + "/thumbnail/" + page, jpeg);
        writeBytes(folder + '/' + page, jpeg);
    }
}

// An older version's download list holding album 7 (the cover and one picture), finished.
QByteArray oldDownloadList() {
    auto record = std::make_shared<LMRDownloadListModel>(
        QVariantMap{{"id", "7"},
                    {"title", QStringLiteral("旧版本的图集")},
                    {"coverImage", "http://127.0.0.1:9/c7.jpg"},
                    {"fileName", "album_7"},
                    {"images", QVariantList{"http://127.0.0.1:9/p7.jpg"}}});
    record->setStatus(LMRDownloadStatusDone);
    return platform::KeyedArchiver::archivedData(
        platform::recordList(QList<LMRDownloadListModelPtr>{record}));
}

struct Run {
    QString home, shots;
    std::unique_ptr<QProcess> process;
    QByteArray log;
};

// The stored download list: album id -> status.
QMap<QString, int> storedList(const QString& home) {
    QMap<QString, int> out;
    const auto file = platform::plist::readFile(home + '/' + kCache);
    if (!file) return out;
    bool ok = false;
    const QVariant list = platform::KeyedUnarchiver::unarchive(
        file->toMap().value(LMRConstant::KeyDownloadList).toByteArray(), &ok);
    for (const auto& r : platform::recordsFrom<LMRDownloadListModel>(list.toList()))
        out.insert(r->dataID.toString(), r->status());
    return out;
}

// An older version's data folder (its cache file and downloaded albums in
// Caches) brought up by the application itself, in its own launch order,
// once with nothing in the new places and once with a newer cache file there
// already; the downloads screen is opened, which lists what it finds.
class LaunchUpgradeTest : public QObject {
    Q_OBJECT
    apptestkit::DemoBackend demo;
    QTemporaryDir root;
    std::map<QString, Run> runs;

    Run& prepare(const QString& name) {
        Run& r = runs[name];
        r.home = root.filePath(name + "/home");
        r.shots = root.filePath(name + "/shots");
        QDir().mkpath(r.home);
        // The older version's cache file: launched 7 times, album 7 downloaded.
        writeBytes(r.home + '/' + kOldCache,
                   platform::plist::serialize(QVariantMap{{"lumora", "lmr"},
                                                          {LMRConstant::KeyStartUpTime, 7},
                                                          {"KeyMarker", "older"},
                                                          {LMRConstant::KeyDownloadList, oldDownloadList()}},
                                              Format::Xml));
        writeAlbum(r.home + '/' + kOldDownloads + "/album_7", {"c7.jpg", "p7.jpg"});
        return r;
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        pictures::registerPicturesRecords();
        const QString base = demo.start();
        QVERIFY(!base.isEmpty());

        // Album 2050 of the demo was downloaded too, but its record is lost:
        // its details come from the server.
        Run& older = prepare("older-version");
        writeAlbum(older.home + '/' + kOldDownloads + "/album_2050", {"c.jpg"});
        // A newer cache file is there already: the move stops, and the
        // albums are found where the older version kept them.
        Run& newer = prepare("newer-file-there");
        writeBytes(
            newer.home + '/' + kCache,
            platform::plist::serialize(
                QVariantMap{{"lumora", "lmr"}, {LMRConstant::KeyStartUpTime, 2}, {"KeyMarker", "newer"}},
                Format::Xml));

        for (auto& [name, r] : runs) {
            QProcessEnvironment env = apptestkit::environment(r.home, base);
            env.insert("LUMORA_VERSION", "1.7"); // a version the older files are moved for
            r.process = std::make_unique<QProcess>();
            r.process->setProcessEnvironment(env);
            r.process->setProcessChannelMode(QProcess::MergedChannels);
            QVERIFY(
                testsupport::startChild(*r.process, apptestkit::buildFolder() + "/src/lumora",
                                        {"--open", "LMRDownloadViewController", "--screenshots", r.shots}));
        }
        for (auto& [name, r] : runs) {
            QVERIFY2(r.process->waitForFinished(testsupport::kChildPatienceMs), qPrintable(name));
            r.log = r.process->readAll();
            QVERIFY2(r.process->exitStatus() == QProcess::NormalExit && r.process->exitCode() == 0,
                     r.log.constData());
            QVERIFY2(!QImage(r.shots + "/open-LMRDownloadViewController.png").isNull(), r.log.constData());
        }
    }

    // Nothing of the new layout yet: the older cache file becomes the cache
    // file (its launches counted on), its albums move with it, and every one
    // is listed, the one its list lost too.
    void anOlderVersionsFilesAreMovedAtLaunch() {
        const Run& r = runs.at("older-version");
        const auto cache = platform::plist::readFile(r.home + '/' + kCache);
        QVERIFY(cache.has_value());
        QCOMPARE(cache->toMap().value("KeyMarker").toString(), QString("older"));
        QCOMPARE(cache->toMap().value(LMRConstant::KeyStartUpTime).toInt(), 8);
        QVERIFY(!QFileInfo::exists(r.home + '/' + kOldCache));
        QVERIFY(!QFileInfo::exists(r.home + '/' + kOldDownloads + "/album_7"));
        QVERIFY(QFileInfo(r.home + '/' + kDownloads + "/album_7/p7.jpg").isFile());
        QVERIFY(QFileInfo(r.home + '/' + kDownloads + "/album_2050/c.jpg").isFile());
        const QMap<QString, int> list = storedList(r.home);
        QCOMPARE(list.value("7", -1), int(LMRDownloadStatusDone));
        QCOMPARE(list.value("2050", -1), int(LMRDownloadStatusInterrupted));
        QCOMPARE(list.size(), 2);
    }

    // A newer cache file is kept as it is; the older version's albums are
    // still found, moved into the download folder and listed, from the list
    // the older cache file holds.
    void theOlderVersionsAlbumsAreFoundBesideANewerFile() {
        const Run& r = runs.at("newer-file-there");
        const auto cache = platform::plist::readFile(r.home + '/' + kCache);
        QVERIFY(cache.has_value());
        QCOMPARE(cache->toMap().value("KeyMarker").toString(), QString("newer"));
        QCOMPARE(cache->toMap().value(LMRConstant::KeyStartUpTime).toInt(), 3);
        QVERIFY(QFileInfo(r.home + '/' + kOldCache).isFile()); // left where it was
        QVERIFY(!QFileInfo::exists(r.home + '/' + kOldDownloads + "/album_7"));
        QVERIFY(QFileInfo(r.home + '/' + kDownloads + "/album_7/p7.jpg").isFile());
        QCOMPARE(storedList(r.home), (QMap<QString, int>{{"7", LMRDownloadStatusDone}}));
        QVERIFY(r.log.contains("moved from the older layout"));
    }
};

LUMORA_TEST(LaunchUpgradeTest)
} // namespace launchupgrade

#include "tst_launch_upgrade.moc"
