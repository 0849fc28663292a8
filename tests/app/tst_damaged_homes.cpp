#include "AppTestKit.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "pictures/LMRDownloadListModel.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "support/BinaryPlist.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

namespace {

using platform::plist::Format;

const QString kCache = QStringLiteral("Library/Info/Info-Default.plist");
const QString kDefaults = QStringLiteral("Library/Preferences/lumora.plist");

using apptestkit::writeBytes;

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A download list of one album, archived as the app archives it.
QByteArray downloadListArchive() {
    auto record = std::make_shared<LMRDownloadListModel>(
        QVariantMap{{"id", "7"},
                    {"title", QStringLiteral("图集标题")},
                    {"coverImage", "http://127.0.0.1:9/c.jpg"},
                    {"fileName", "album_7"},
                    {"images", QVariantList{"http://127.0.0.1:9/1.jpg"}}});
    return platform::KeyedArchiver::archivedData(
        platform::recordList(QList<LMRDownloadListModelPtr>{record}));
}

QByteArray userArchive() {
    auto user =
        std::make_shared<LMRUserInfoModel>(QVariantMap{{"ak", "k"}, {"uid", 9}, {"nickname", "名字"}});
    return platform::KeyedArchiver::archivedData(platform::recordVariant(user));
}

// A cache file as the app leaves it, with a marker that must survive.
QByteArray cacheFile(const QByteArray& downloadList, bool withUser = false) {
    QVariantMap all{{"lumora", "lmr"},
                    {"KeyMarker", "kept"},
                    {LMRConstant::KeyUserAgent, "Mozilla/5.0 Lumora"},
                    {LMRConstant::KeyDownloadList, downloadList}};
    if (withUser) all.insert(LMRConstant::KeyUserInfo, userArchive());
    return platform::plist::serialize(all, Format::Xml);
}

QByteArray defaultsFile(bool withUser = true) {
    QVariantMap all{{LMRConstant::KeySavePictureType, 2}, {"KeyNote", "Mozilla/5.0 Lumora"}};
    if (withUser) all.insert(LMRConstant::KeyUserInfo, userArchive());
    return platform::plist::serialize(all, Format::Xml);
}

QByteArray withNul(QByteArray bytes) {
    return bytes.replace("Mozilla", QByteArray("Moz\0illa", 8));
}

QByteArray withZeroedTitleUnit(QByteArray archive) {
    const qsizetype at = archive.indexOf(QByteArray("\x96\xc6", 2)); // 集, UTF-16 big-endian
    if (at > 0) archive[at] = archive[at + 1] = 0;
    return archive;
}

// One start of the application on a prepared data folder.
struct Run {
    QString home, shots;
    std::unique_ptr<QProcess> process;
    QByteArray log;
};

} // namespace

// The application started offscreen, all cases at once, each on its own data
// folder with damaged files or planted links; the checks then look at what
// each run left.
class DamagedHomeTest : public QObject {
    Q_OBJECT
    apptestkit::DemoBackend demo;
    QTemporaryDir root;
    std::map<QString, Run> runs;
    QString sentinel;
    QStringList sentinelBefore;

    void prepare(const QString& name, const std::function<void(const QString& home)>& plant) {
        Run& r = runs[name];
        r.home = root.filePath(name + "/home");
        r.shots = root.filePath(name + "/shots");
        QDir().mkpath(r.home);
        plant(r.home);
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        const QString bin = apptestkit::buildFolder();
        const QString base = demo.start();
        QVERIFY(!base.isEmpty());

        const QByteArray list = downloadListArchive();
        prepare("cache-nul",
                [&](const QString& h) { writeBytes(h + '/' + kCache, withNul(cacheFile(list))); });
        prepare("defaults-nul",
                [&](const QString& h) { writeBytes(h + '/' + kDefaults, withNul(defaultsFile())); });
        prepare("title-unit", [&](const QString& h) {
            writeBytes(h + '/' + kCache, cacheFile(withZeroedTitleUnit(list)));
        });
        prepare("cache-deep", [&](const QString& h) {
            writeBytes(h + '/' + kCache, testsupport::BinaryPlist::nested(100000));
        });
        prepare("defaults-truncated", [&](const QString& h) {
            const QByteArray d = defaultsFile();
            writeBytes(h + '/' + kDefaults, d.left(d.size() / 2));
        });
        prepare("list-truncated", [&](const QString& h) {
            writeBytes(h + '/' + kCache, cacheFile(list.left(list.size() - 30)));
        });

        // Links to a sentinel folder outside the data folder.
        sentinel = root.filePath("sentinel");
        // The user is found in the cache file only, so start-up copies it
        // into the defaults: every link below is written to.
        writeBytes(sentinel + "/cache.plist", cacheFile(list, true));
        writeBytes(sentinel + "/defaults.plist", defaultsFile(false));
        writeBytes(sentinel + "/os.jpg", "not a picture");
        writeBytes(sentinel + "/identifier", "not an identifier");
        writeBytes(sentinel + "/images/keep", "keep");
        writeBytes(sentinel + "/downloads/album_7/keep", "keep");
        sentinelBefore = testsupport::treeSnapshot(sentinel);
        prepare("links", [this](const QString& h) {
            const std::pair<const char*, const char*> links[] = {
                {"Library/Info/Info-Default.plist", "cache.plist"},
                {"Library/Preferences/lumora.plist", "defaults.plist"},
                {"Library/Info/OpenScreen/os.jpg", "os.jpg"},
                {"Device/identifier", "identifier"},
                {"Caches/ImageCache", "images"},
                {"Library/Info/LMRDownload", "downloads"}};
            for (const auto& [link, target] : links) {
                QDir().mkpath(QFileInfo(h + '/' + link).absolutePath());
                QFile::link(sentinel + '/' + target, h + '/' + link);
            }
        });

        for (auto& [name, r] : runs) {
            r.process = std::make_unique<QProcess>();
            r.process->setProcessEnvironment(apptestkit::environment(r.home, base));
            r.process->setProcessChannelMode(QProcess::MergedChannels);
            r.process->start(bin + "/src/lumora", {"--screenshots", r.shots});
        }
        for (auto& [name, r] : runs) {
            QVERIFY2(r.process->waitForFinished(180000), qPrintable(name));
            r.log = r.process->readAll();
        }
    }

    void startsAndShowsTheFiveTabs_data() {
        QTest::addColumn<QString>("name");
        for (const auto& [name, r] : runs)
            QTest::newRow(qPrintable(name)) << name;
    }
    void startsAndShowsTheFiveTabs() {
        QFETCH(QString, name);
        const Run& r = runs.at(name);
        QVERIFY2(r.process->exitStatus() == QProcess::NormalExit && r.process->exitCode() == 0,
                 r.log.constData());
        for (int i = 0; i < 5; ++i)
            QVERIFY2(!QImage(QStringLiteral("%1/tab-%2.png").arg(r.shots).arg(i)).isNull(),
                     r.log.constData());
    }

    // A whole file that cannot be read is kept byte for byte beside the new one.
    void unreadableFilesAreKeptBeside_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray list = downloadListArchive();
        QTest::newRow("NUL in a text of the cache file") << "cache-nul" << kCache << withNul(cacheFile(list));
        QTest::newRow("NUL in a text of the defaults")
            << "defaults-nul" << kDefaults << withNul(defaultsFile());
        QTest::newRow("100,000-deep cache file")
            << "cache-deep" << kCache << testsupport::BinaryPlist::nested(100000);
        const QByteArray d = defaultsFile();
        QTest::newRow("truncated defaults") << "defaults-truncated" << kDefaults << d.left(d.size() / 2);
    }
    void unreadableFilesAreKeptBeside() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        const Run& r = runs.at(name);
        const QFileInfo fi(r.home + '/' + file);
        const QStringList kept = fi.dir().entryList({fi.fileName() + ".damaged-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readBytes(fi.dir().filePath(kept.first())), bytes);
        // A new file, where the run wrote one, reads.
        QVERIFY(!QFileInfo::exists(fi.filePath()) || platform::plist::readFile(fi.filePath()).has_value());
        QVERIFY(r.log.contains("kept as"));
    }

    // One value of a good cache file that does not decode is still in the file
    // after the app has closed; the rest of the file is as it was.
    void anUndecodableDownloadListStaysInTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray list = downloadListArchive();
        QTest::newRow("zeroed UTF-16 unit in a title") << "title-unit" << withZeroedTitleUnit(list);
        QTest::newRow("truncated archive") << "list-truncated" << list.left(list.size() - 30);
    }
    void anUndecodableDownloadListStaysInTheFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const Run& r = runs.at(name);
        const auto cache = platform::plist::readFile(r.home + '/' + kCache);
        QVERIFY(cache.has_value());
        const QVariantMap all = cache->toMap();
        const QStringList kept = all.keys().filter(QRegularExpression("^KeyDownloadList\\.damaged-\\d+$"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(all.value(kept.first()).toByteArray(), bytes);
        QCOMPARE(all.value("KeyMarker").toString(), QString("kept"));
        QVERIFY(r.log.contains("KeyDownloadList does not decode"));
    }

    void plantedLinksLeaveTheOutsideAlone() {
        QCOMPARE(testsupport::treeSnapshot(sentinel), sentinelBefore);
        const Run& r = runs.at("links");
        for (const char* path : {"Library/Info/Info-Default.plist", "Library/Preferences/lumora.plist",
                                 "Device/identifier"})
            QVERIFY2(!QFileInfo(r.home + '/' + path).isSymLink(), path); // replaced by our own
        // The start picture and the image cache are written only once pictures
        // have arrived, which on a busy machine can be after the run has quit:
        // a link still there was not written through (the sentinel above is
        // unchanged). tst_planted_links replaces both with pictures that do arrive.
        QVERIFY(r.log.contains("replaced a link"));
    }
};

LUMORA_TEST(DamagedHomeTest)
#include "tst_damaged_homes.moc"
