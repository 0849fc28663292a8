#include "AppTestKit.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "pictures/LMRDownloadListModel.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "shell/LMROpenScreenModel.h"
#include "support/BinaryPlist.h"
#include "support/FailingWrites.h"
#include "support/FileKind.h"
#include "support/Pictures.h"
#include "support/TestChild.h"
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
#include <cstring>
#include <functional>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::plist::Format;

const QString kCache = QStringLiteral("Library/Info/Info-Default.plist");
const QString kDefaults = QStringLiteral("Library/Preferences/lumora.plist");

using apptestkit::writeBytes;
using testsupport::kindAt;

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

QByteArray openScreenArchive() {
    auto record = std::make_shared<LMROpenScreenModel>(QVariantMap{
        {"image", "http://127.0.0.1:9/os.jpg"}, {"name", QStringLiteral("名字")}, {"author", "a"}});
    return platform::KeyedArchiver::archivedData(platform::recordVariant(record));
}

// One start of the application on a prepared data folder: by default the
// five tabs and an album written as screenshots.
struct Run {
    QString home, shots;
    QStringList args;           // before --screenshots
    QStringList expected;       // the screenshots it writes
    QStringList unwritten;      // those it says it cannot write, ending with status 1
    bool failingWrites = false; // as on a full disk
    std::unique_ptr<QProcess> process;
    QByteArray log;

    bool start(const QProcessEnvironment& env) {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        std::function<void()> setup;
        if (failingWrites) setup = [] { testsupport::FailingWrites::applyInChild(); };
        return testsupport::startChild(*process, apptestkit::buildFolder() + "/src/lumora",
                                       args + QStringList{"--screenshots", shots}, setup);
    }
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
    // The files of the run on a full disk, as they were before it.
    std::map<QString, QByteArray> fullDiskFiles;
    std::vector<std::unique_ptr<testsupport::PlantedPipe>> pipes;

    Run& prepare(const QString& name, const std::function<void(const QString& home)>& plant,
                 const QStringList& args = {}) {
        Run& r = runs[name];
        r.home = root.filePath(name + "/home");
        r.shots = root.filePath(name + "/shots");
        r.args = args;
        if (args.isEmpty())
            for (int i = 0; i < 5; ++i)
                r.expected << QStringLiteral("tab-%1.png").arg(i);
        QDir().mkpath(r.home);
        plant(r.home);
        return r;
    }

    // A Unix socket bound at `path`; the file stays once it is closed.
    void socketAt(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY2(size_t(name.size()) < sizeof(address.sun_path), name.constData());
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        QVERIFY2(bound, name.constData());
    }

    void pipeAt(const QString& path) {
        QFile::remove(path);
        pipes.push_back(std::make_unique<testsupport::PlantedPipe>(path));
        QVERIFY2(pipes.back()->isValid(), qPrintable(path));
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        const QString base = demo.start();
        QVERIFY(!base.isEmpty());

        // Pipes where the files go that a launch and its quit read. (The
        // picture cache's entries, read on the loader's threads, have their
        // own test: which ones a launch reads depends on the sample data.)
        prepare("pipes", [this](const QString& h) {
            QVariantMap cache = platform::plist::parse(cacheFile(downloadListArchive()))->toMap();
            cache.insert(LMRConstant::KeyOpenScreen, openScreenArchive()); // so that os.jpg is read
            writeBytes(h + '/' + kCache, platform::plist::serialize(cache, Format::Xml));
            for (const char* file :
                 {"Library/Info/OpenScreen/os.jpg", "Device/identifier", "Library/Preferences/lumora.plist"})
                pipeAt(h + '/' + file);
        });
        prepare("cache-pipe", [this](const QString& h) { pipeAt(h + '/' + kCache); });
        // The downloads screen shows a downloaded album whose pictures are pipes.
        Run& downloads = prepare("download-pipes",
                                 [&](const QString& h) {
                                     writeBytes(h + '/' + kCache, cacheFile(downloadListArchive()));
                                     for (const char* file : {"cover/1.jpg", "thumbnail/1.jpg", "1.jpg"})
                                         pipeAt(h + "/Library/Info/LMRDownload/album_7/" + file);
                                 },
                                 {"--open", "LMRDownloadViewController"});
        downloads.expected = {"open-LMRDownloadViewController.png"};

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

        // A full disk: no write goes through. At start-up the user found in
        // the cache file only is copied into the defaults, the identifier
        // (this one does not read) is made again, and the cache file is
        // written; the start picture is, once the next one has arrived.
        QVariantMap fullCache = platform::plist::parse(cacheFile(downloadListArchive(), true))->toMap();
        fullCache.insert(LMRConstant::KeyOpenScreen, openScreenArchive());
        fullDiskFiles = {{kDefaults, defaultsFile(false)},
                         {kCache, platform::plist::serialize(fullCache, Format::Xml)},
                         {"Library/Info/OpenScreen/os.jpg", testsupport::jpeg(Qt::darkCyan)},
                         {"Device/identifier", "not an identifier\n"}};
        Run& full = prepare("full-disk", [&](const QString& h) {
            for (const auto& [file, bytes] : fullDiskFiles)
                writeBytes(h + '/' + file, bytes);
        });
        full.failingWrites = true;
        full.expected = {}; // the screenshots cannot be written either
        full.unwritten = {"tab-0.png", "tab-4.png", "album-viewer.png"};
        Run& fullOpen =
            prepare("full-disk-open", [](const QString&) {}, {"--open", "LMRDownloadViewController"});
        fullOpen.failingWrites = true;
        fullOpen.unwritten = {"open-LMRDownloadViewController.png"};

        // Things that are no lock file where the lock file goes. None may be
        // opened (a pipe would hold the launch for good, a link to /dev/zero
        // would be read without end): each is set aside. A device node takes
        // the same way as the socket (anything that is no regular file), and
        // a socket can be made without privileges.
        const QString lock = QStringLiteral("/lumora.lock");
        prepare("lock-pipe", [&](const QString& h) { pipeAt(h + lock); });
        prepare("lock-socket", [&](const QString& h) { socketAt(h + lock); });
        prepare("lock-zero", [&](const QString& h) { QFile::link("/dev/zero", h + lock); });
        prepare("lock-folder", [&](const QString& h) { QDir().mkpath(h + lock + "/inner"); });
        prepare("lock-dangling", [&](const QString& h) { QFile::link(h + "/nowhere", h + lock); });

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

        for (auto& [name, r] : runs)
            QVERIFY2(r.start(apptestkit::environment(r.home, base)), qPrintable(name));
        for (auto& [name, r] : runs) {
            QVERIFY2(r.process->waitForFinished(testsupport::kChildPatienceMs), qPrintable(name));
            r.log = r.process->readAll();
        }
    }

    // Each run got past the start screen, showed what it was asked for and
    // quit; a screenshot it could not write (a full disk) is said, with why,
    // and the run ends with status 1, with --open or without.
    void startsShowsAndQuits_data() {
        QTest::addColumn<QString>("name");
        for (const auto& [name, r] : runs)
            QTest::newRow(qPrintable(name)) << name;
    }
    void startsShowsAndQuits() {
        QFETCH(QString, name);
        const Run& r = runs.at(name);
        QVERIFY2(r.process->exitStatus() == QProcess::NormalExit &&
                     r.process->exitCode() == (r.unwritten.isEmpty() ? 0 : 1),
                 r.log.constData());
        for (const QString& shot : r.unwritten) {
            // The system's reason, not the file's default of "Unknown error".
            const QRegularExpression said("^lumora: cannot write " +
                                              QRegularExpression::escape(r.shots + '/' + shot) +
                                              " \\((?!Unknown error\\))[^\n]+\\)$",
                                          QRegularExpression::MultilineOption);
            QVERIFY2(said.match(QString::fromLocal8Bit(r.log)).hasMatch(), qPrintable(shot + '\n' + r.log));
        }
        for (const QString& shot : r.expected)
            QVERIFY2(!QImage(r.shots + '/' + shot).isNull(), qPrintable(shot + '\n' + r.log));
    }

    // A pipe where a store's file goes is read as missing; the store's next
    // write puts a real file there.
    void pipesGiveWayToTheStoresFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("identifier") << "pipes"
                                    << "Device/identifier";
        QTest::newRow("cache file") << "cache-pipe" << kCache;
    }
    void pipesGiveWayToTheStoresFiles() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QFileInfo fi(runs.at(name).home + '/' + file);
        QVERIFY(fi.isFile() && !fi.isSymLink());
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

    // On a full disk every write failed and said so; every file is as it was.
    void aFullDiskKeepsEveryFile_data() {
        QTest::addColumn<QString>("file");
        for (const auto& [file, bytes] : fullDiskFiles)
            QTest::newRow(qPrintable(file)) << file;
    }
    void aFullDiskKeepsEveryFile() {
        QFETCH(QString, file);
        const Run& r = runs.at("full-disk");
        QCOMPARE(readBytes(r.home + '/' + file), fullDiskFiles.at(file));
        if (file != "Library/Info/OpenScreen/os.jpg") // written once the next picture has arrived
            QVERIFY2(r.log.contains("could not write " + file.toUtf8() + " ("), r.log.constData());
        QVERIFY(QDir(QFileInfo(r.home + '/' + file).path()).entryList({"*.damaged-*", "*.tmp-*"}).isEmpty());
    }

    // The launch went on (above) with its own lock, which it removed when it
    // quit; what stood in its place is kept beside it as it was.
    void whatIsNoLockFileIsSetAside_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<char>("kind"); // see kindAt
        QTest::newRow("a pipe") << "lock-pipe" << 'p';
        QTest::newRow("a socket") << "lock-socket" << 's';
        QTest::newRow("a link to /dev/zero") << "lock-zero" << 'l';
        QTest::newRow("a folder") << "lock-folder" << 'd';
        QTest::newRow("a dangling link") << "lock-dangling" << 'l';
    }
    void whatIsNoLockFileIsSetAside() {
        QFETCH(QString, name);
        QFETCH(char, kind);
        const Run& r = runs.at(name);
        const QStringList kept =
            QDir(r.home).entryList({"lumora.lock.damaged-*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kindAt(r.home + '/' + kept.first()), kind);
        QCOMPARE(kindAt(r.home + "/lumora.lock"), char(0));
        QVERIFY2(r.log.contains("was not a file; kept as lumora.lock.damaged-"), r.log.constData());
    }

    void plantedLinksLeaveTheOutsideAlone() {
        QCOMPARE(testsupport::treeSnapshot(sentinel), sentinelBefore);
        const Run& r = runs.at("links");
        for (const char* path :
             {"Library/Info/Info-Default.plist", "Library/Preferences/lumora.plist", "Device/identifier"})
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
