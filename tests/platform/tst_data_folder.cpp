#include "platform/base/DataFolder.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/base/Scheduler.h"
#include "platform/base/UserDefaults.h"
#include "support/FailingWrites.h"
#include "support/FileKind.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(platform::DataFolder::Sync)

using platform::DataFolder;
using testsupport::kindAt;
using testsupport::PlantedPipe;

namespace {

// What can stand where a file of the data folder goes, made at `path`.
enum class Planted { Pipe, LinkToPipe, Folder, LinkToFolder, DanglingLink, Nothing };

// Plants `what` at `path`; the pipe, when one is made, lives in `pipe`.
void plant(Planted what, const QString& path, std::unique_ptr<PlantedPipe>& pipe) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString beside = path + ".target";
    switch (what) {
    case Planted::Pipe:
        pipe = std::make_unique<PlantedPipe>(path);
        QVERIFY(pipe->isValid());
        break;
    case Planted::LinkToPipe:
        pipe = std::make_unique<PlantedPipe>(beside);
        QVERIFY(pipe->isValid());
        QVERIFY(QFile::link(beside, path));
        break;
    case Planted::Folder:
        QVERIFY(QDir().mkpath(path + "/inner"));
        break;
    case Planted::LinkToFolder:
        QVERIFY(QDir().mkpath(beside));
        QVERIFY(QFile::link(beside, path));
        break;
    case Planted::DanglingLink:
        QVERIFY(QFile::link(beside, path));
        break;
    case Planted::Nothing:
        break;
    }
}

// One writer of the data folder: `write` replaces the file at `path` (below
// the data folder) with other bytes, and says whether it did.
struct Writer {
    QString path;
    std::function<bool()> write;
};

QByteArray png() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Planted)

class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    // Paths that only look as if they were inside the data folder.
    void pathsOutsideAreRefused_data() {
        QTest::addColumn<QString>("relative"); // to the data folder
        QTest::newRow("the data folder itself") << ".";
        QTest::newRow("up and out") << "Library/../../escaped";
        QTest::newRow("a sibling sharing the name's start") << "../" + QString("%1-evil/x");
    }
    void pathsOutsideAreRefused() {
        QFETCH(QString, relative);
        testsupport::FreshHome home;
        const QString name = QFileInfo(home.path()).fileName();
        const QString path =
            QDir(home.path()).filePath(relative.contains("%1") ? relative.arg(name) : relative);
        QVERIFY(!DataFolder::writeFile(path, "x"));
        QVERIFY(!DataFolder::writeFile(path, "x", {}, DataFolder::Sync::NoWait));
        QVERIFY(!DataFolder::makeFolder(path));
        QVERIFY(!DataFolder::remove(path));
        if (relative != ".") QVERIFY(!QFileInfo::exists(QDir::cleanPath(path)));
    }

    void aFolderWhereTheFileGoesIsLeftAlone() {
        testsupport::FreshHome home;
        const QString path = QDir(home.path()).filePath("Library/x");
        QVERIFY(DataFolder::makeFolder(path + "/inner"));
        QVERIFY(!DataFolder::writeFile(path, "x"));
        QVERIFY(QFileInfo(path + "/inner").isDir());
        QVERIFY(DataFolder::remove(path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(DataFolder::remove(path)); // nothing there is fine
    }

    // Both ways of writing give the same file: whole, with the permissions of
    // the file replaced, a link in its place replaced and its target left
    // alone, and nothing else left in the folder.
    void writesReplaceFilesWhole_data() {
        QTest::addColumn<DataFolder::Sync>("sync");
        QTest::newRow("waiting for the disk") << DataFolder::Sync::ToDisk;
        QTest::newRow("not waiting") << DataFolder::Sync::NoWait;
    }
    void writesReplaceFilesWhole() {
        QFETCH(DataFolder::Sync, sync);
        testsupport::FreshHome home;
        const QString folder = QDir(home.path()).filePath("Library/Info/album");
        const QString path = folder + "/p1.jpg";
        QVERIFY(DataFolder::writeFile(path, "first", {}, sync));
        QCOMPARE(read(path), QByteArray("first"));
        const auto fresh = QFileInfo(path).permissions();

        const auto narrow = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, narrow));
        const auto narrowed = QFileInfo(path).permissions();
        QVERIFY(narrowed != fresh);
        QVERIFY(DataFolder::writeFile(path, QByteArray(100000, 'b'), {}, sync));
        QCOMPARE(read(path), QByteArray(100000, 'b'));
        QCOMPARE(QFileInfo(path).permissions(), narrowed);

        QVERIFY(DataFolder::writeFile(path, "given", QFile::ReadOwner | QFile::WriteOwner, sync));
        QVERIFY(!(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther)));

        QTemporaryDir outside;
        const QString target = outside.filePath("target");
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("outside");
        t.close();
        const QString linked = folder + "/p2.jpg";
        QVERIFY(QFile::link(target, linked));
        QVERIFY(DataFolder::writeFile(linked, "mine", {}, sync));
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(read(linked), QByteArray("mine"));
        QCOMPARE(read(target), QByteArray("outside"));
        QCOMPARE(QFileInfo(linked).permissions(), fresh);

        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"p1.jpg", "p2.jpg"}));
    }

    // A pipe opened for reading would wait for a writer that never comes; a
    // folder or a link to one is no file either. Each reads as missing at once.
    void whatIsNotARegularFileReadsAsMissing_data() {
        QTest::addColumn<Planted>("what");
        QTest::newRow("a pipe") << Planted::Pipe;
        QTest::newRow("a link to a pipe") << Planted::LinkToPipe;
        QTest::newRow("a folder") << Planted::Folder;
        QTest::newRow("a link to a folder") << Planted::LinkToFolder;
        QTest::newRow("a dangling link") << Planted::DanglingLink;
        QTest::newRow("nothing") << Planted::Nothing;
    }
    void whatIsNotARegularFileReadsAsMissing() {
        QFETCH(Planted, what);
        testsupport::FreshHome home;
        const QString path = QDir(home.path()).filePath("Library/Info/OpenScreen/os.jpg");
        std::unique_ptr<PlantedPipe> pipe;
        plant(what, path, pipe);
        QVERIFY(!DataFolder::readFile(path, 1 << 20).has_value());
        QFile file;
        QVERIFY(!DataFolder::openFile(file, path, 1 << 20));
        QVERIFY(!file.isOpen());
        QVERIFY(platform::Images::readFile(path).isNull());
        QVERIFY(platform::Images::decodeFileFillingAhead(path, QSize(10, 10), 1.0).get().isNull());
    }

    void regularFilesAndLinksToThemAreReadUpToTheCap() {
        testsupport::FreshHome home;
        const QString path = QDir(home.path()).filePath("Library/Info/a.png");
        const QByteArray bytes = png();
        testsupport::writeBytes(path, bytes);
        const QString link = QDir(home.path()).filePath("Library/Info/link.png");
        QVERIFY(QFile::link(path, link));
        for (const QString& p : {path, link}) {
            QCOMPARE(DataFolder::readFile(p, bytes.size()).value_or("none"), bytes);
            QVERIFY(!DataFolder::readFile(p, bytes.size() - 1).has_value());
            QCOMPARE(platform::Images::readFile(p).size(), QSize(4, 3));
        }
        const QString empty = QDir(home.path()).filePath("Library/Info/empty");
        testsupport::writeBytes(empty, {});
        QCOMPARE(DataFolder::readFile(empty, 10).value_or("none"), QByteArray());
    }

    // The stores of the platform read such a thing as a missing file, and
    // their next write puts a real file in its place.
    void storedFilesThatAreNotFilesReadAsMissing_data() {
        QTest::addColumn<Planted>("what");
        QTest::newRow("a pipe") << Planted::Pipe;
        QTest::newRow("a link to a pipe") << Planted::LinkToPipe;
        QTest::newRow("a folder") << Planted::Folder;
    }
    void storedFilesThatAreNotFilesReadAsMissing() {
        QFETCH(Planted, what);
        testsupport::FreshHome home;
        std::unique_ptr<PlantedPipe> identifierPipe, defaultsPipe;
        const QString identifier = QDir(home.path()).filePath("Device/identifier");
        auto& defaults = platform::UserDefaults::standard();
        plant(what, identifier, identifierPipe);
        plant(what, defaults.path(), defaultsPipe);

        platform::DeviceIdentifier::resetForTests();
        const QString id = platform::DeviceIdentifier::value();
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(id).hasMatch());
        if (what != Planted::Folder) { // a folder is left where it is: the identifier is not kept
            QVERIFY(QFileInfo(identifier).isFile());
            platform::DeviceIdentifier::resetForTests();
            QCOMPARE(platform::DeviceIdentifier::value(), id);
        }

        defaults.reload();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("user defaults unreadable; kept as"));
        QVERIFY(!defaults.value("KeyNote").isValid());
        defaults.setValue("kept", "KeyNote");
        QVERIFY(defaults.synchronize());
        defaults.reload();
        QCOMPARE(defaults.value("KeyNote").toString(), QString("kept"));
    }

    // The room a write finds is told without writing, from the file
    // system's free space and the process's file-size limit, also for a
    // file whose folder is not made yet; it has grown once either has, and
    // where the free space cannot be told.
    void roomIsToldWithoutWriting() {
        testsupport::FreshHome home;
        const QString path = QDir(home.path()).filePath("Library/Info/not-yet/file");
        const QStorageInfo storage(home.path());
        QVERIFY(storage.isValid());
        const DataFolder::Room room = DataFolder::roomFor(path);
        QVERIFY2(room.free >= 0 && room.free <= storage.bytesTotal(), qPrintable(QString::number(room.free)));
        {
            testsupport::FailingWrites failing(1000);
            QVERIFY(failing.applied());
            const DataFolder::Room limited = DataFolder::roomFor(path);
            QCOMPARE(limited.fileSizeLimit, 1000);
            QVERIFY(limited.fileSizeLimit < room.fileSizeLimit);
            QVERIFY(room.grownSince(limited));
        }
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
        const auto told = [](qint64 free, qint64 limit) {
            DataFolder::Room r;
            r.free = free;
            r.fileSizeLimit = limit;
            return r;
        };
        QVERIFY(!told(100, 1000).grownSince(told(100, 1000)));
        QVERIFY(!told(99, 1000).grownSince(told(100, 2000)));
        QVERIFY(told(101, 1000).grownSince(told(100, 1000)));
        QVERIFY(told(100, 1001).grownSince(told(100, 1000)));
        QVERIFY(told(-1, 1000).grownSince(told(100, 1000)));
        QVERIFY(told(0, 1000).grownSince(told(-1, 1000)));
    }

    // A write that the system refuses part of the way (a full disk) leaves
    // the file it would replace as it was, whatever its size: a small file
    // is written in one piece, whose failure a buffered writer only learns
    // when it flushes. The failure is logged, naming the file.
    void failedWritesKeepTheOldFile_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("size");
        for (int size : {300, 300000}) {
            QTest::addRow("waiting for the disk (the start picture), %d bytes", size) << "to disk" << size;
            QTest::addRow("not waiting (a downloaded picture), %d bytes", size) << "no wait" << size;
        }
        QTest::newRow("user defaults") << "defaults" << 0;
        QTest::newRow("device identifier") << "identifier" << 0;
    }
    void failedWritesKeepTheOldFile() {
        QFETCH(QString, writer);
        QFETCH(int, size);
        testsupport::FreshHome home;
        auto& defaults = platform::UserDefaults::standard();
        const QString picture = QDir(home.path()).filePath("Library/Info/OpenScreen/os.jpg");
        const QString identifier = QDir(home.path()).filePath("Device/identifier");
        Writer w;
        if (writer == "to disk" || writer == "no wait") {
            const auto sync = writer == "to disk" ? DataFolder::Sync::ToDisk : DataFolder::Sync::NoWait;
            QVERIFY(DataFolder::writeFile(picture, QByteArray(size, 'a'), {}, sync));
            w = {picture, [=] { return DataFolder::writeFile(picture, QByteArray(size, 'b'), {}, sync); }};
        } else if (writer == "defaults") {
            defaults.setValue("before", "KeyNote");
            QVERIFY(defaults.synchronize());
            w = {defaults.path(), [&defaults] {
                     defaults.setValue(QString(2000, u'x'), "KeyNote");
                     return defaults.synchronize();
                 }};
        } else {
            testsupport::writeBytes(identifier, "not an identifier\n");
            platform::DeviceIdentifier::resetForTests();
            // The identifier made in its place is used all the same; written:
            // whether the file holds it.
            w = {identifier, [identifier] {
                     const QString id = platform::DeviceIdentifier::value();
                     return id.size() == 40 && read(identifier) == id.toLatin1();
                 }};
        }
        const QByteArray before = read(w.path);
        QVERIFY(!before.isEmpty());
        const QString folder = QFileInfo(w.path).absolutePath();
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString relative = QDir(home.path()).relativeFilePath(w.path);
        QVERIFY(testsupport::failsKeepingFile(relative, w.write));
        QCOMPARE(read(w.path), before);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries);
        if (writer == "defaults") {
            defaults.reload();
            QCOMPARE(defaults.value("KeyNote").toString(), QString("before"));
        }
    }

    // Whatever stands where a damaged file was is moved aside as it is, never
    // opened nor followed; a name already taken gets a number after the time.
    void setAsideMovesWhatStandsThere_data() {
        QTest::addColumn<Planted>("what");
        QTest::addColumn<char>("kind");
        QTest::newRow("a pipe") << Planted::Pipe << 'p';
        QTest::newRow("a link to a pipe") << Planted::LinkToPipe << 'l';
        QTest::newRow("a folder") << Planted::Folder << 'd';
        QTest::newRow("a dangling link") << Planted::DanglingLink << 'l';
    }
    void setAsideMovesWhatStandsThere() {
        QFETCH(Planted, what);
        QFETCH(char, kind);
        testsupport::FreshHome home;
        auto& scheduler = platform::Scheduler::instance();
        scheduler.setManual(true, 1'000'000);
        const auto automatic = qScopeGuard([&scheduler] { scheduler.setManual(false); });
        const QString path = QDir(home.path()).filePath("lumora.lock");
        std::unique_ptr<PlantedPipe> pipe;
        plant(what, path, pipe);
        QCOMPARE(DataFolder::setAside(path), path + ".damaged-1000000");
        QCOMPARE(kindAt(path + ".damaged-1000000"), kind);
        QCOMPARE(kindAt(path), char(0));
        testsupport::writeBytes(path, "again");
        QCOMPARE(DataFolder::setAside(path), path + ".damaged-1000000-1");
        QCOMPARE(kindAt(path + ".damaged-1000000-1"), 'f');
        QCOMPARE(kindAt(path), char(0));
        QCOMPARE(DataFolder::setAside(path), QString()); // nothing there
        QTemporaryDir outside;
        testsupport::writeBytes(outside.filePath("x"), "x");
        QCOMPARE(DataFolder::setAside(outside.filePath("x")), QString()); // not ours
        QCOMPARE(kindAt(outside.filePath("x")), 'f');
    }

    // What a write killed mid-way left goes, wherever in the data folder:
    // only the write routine's own temporaries, only of processes that have
    // ended, never through a link.
    void leftoversOfEndedProcessesAreRemoved() {
        testsupport::FreshHome home;
        qint64 ended = 999999;
        while (::kill(pid_t(ended), 0) == 0 || errno != ESRCH)
            ++ended;
        const QString dead = QString::number(ended);
        const QString live = QString::number(::getppid());
        const QString own = QString::number(QCoreApplication::applicationPid());
        const QStringList gone = {"Library/Info/Info-Default.plist.tmp-" + dead + "-1",
                                  "Caches/ImageCache/ab/cd.tmp-" + dead + "-17"};
        const QStringList kept = {"Library/Info/Info-Default.plist.tmp-" + live + "-1",
                                  "Library/Info/Info-Default.plist.tmp-" + own + "-2",
                                  "Library/Info/notes.tmp-" + dead + "-1.txt",
                                  "Library/Info/plan.tmp-" + dead, "Library/Info/Info-Default.plist"};
        for (const QString& file : gone + kept)
            testsupport::writeBytes(QDir(home.path()).filePath(file), "partial");
        QTemporaryDir outside;
        testsupport::writeBytes(outside.filePath("x.tmp-" + dead + "-1"), "not ours");
        QVERIFY(QFile::link(outside.path(), QDir(home.path()).filePath("Library/outside")));

        QCOMPARE(DataFolder::removeLeftovers(home.path()), int(gone.size()));
        for (const QString& file : gone)
            QVERIFY2(!QFileInfo::exists(QDir(home.path()).filePath(file)), qPrintable(file));
        for (const QString& file : kept)
            QVERIFY2(QFileInfo::exists(QDir(home.path()).filePath(file)), qPrintable(file));
        QVERIFY(QFileInfo::exists(outside.filePath("x.tmp-" + dead + "-1")));
    }

    // A new file is written whole or not at all, and never over another.
    void newFilesNeverReplaceAnother() {
        QTemporaryDir outside; // any folder, not only the data folder
        const QString path = outside.filePath("picture.png");
        QCOMPARE(DataFolder::writeNewFile(path, "first"), 0);
        QCOMPARE(DataFolder::writeNewFile(path, "second"), EEXIST);
        QCOMPARE(read(path), QByteArray("first"));
        {
            testsupport::FailingWrites failing(16);
            QVERIFY(failing.applied());
            QCOMPARE(DataFolder::writeNewFile(outside.filePath("big.png"), QByteArray(4096, 'x')), EFBIG);
        }
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.png"});
    }

    // Once the data folder is held, its path naming another folder (the
    // folder moved away, another made in its place) sends no write there:
    // writes, folders made and removals fail (ESTALE), the path is not made
    // anew, and the folder held keeps what it had. Once the path names it
    // again, writes land.
    void aFolderNoLongerNamedIsNotWritten() {
        testsupport::FreshHome home;
        QTemporaryDir scratch;
        const QString file = QDir(home.path()).filePath("Library/x");
        const QString moved = scratch.filePath("moved");
        QVERIFY(DataFolder::writeFile(file, "held"));
        struct stat held {};
        QCOMPARE(::stat(QFile::encodeName(home.path()).constData(), &held), 0);
        DataFolder::holdFolder(quint64(held.st_dev), quint64(held.st_ino));
        const auto release = qScopeGuard([] { DataFolder::releaseFolderForTests(); });
        QVERIFY(DataFolder::namesHeldFolder());
        QVERIFY(QDir().rename(home.path(), moved));
        QVERIFY(!DataFolder::writeFile(file, "new"));
        QVERIFY(!QFileInfo::exists(home.path()));
        QVERIFY(QDir().mkdir(home.path()));
        QVERIFY(!DataFolder::namesHeldFolder());
        int error = 0;
        QCOMPARE(DataFolder::write(file, "new", {}, DataFolder::Sync::ToDisk, &error),
                 DataFolder::WriteResult::Refused);
        QCOMPARE(error, ESTALE);
        QVERIFY(!DataFolder::makeFolder(QDir(home.path()).filePath("Caches")));
        QVERIFY(!DataFolder::remove(file));
        QCOMPARE(testsupport::treeSnapshot(home.path()), QStringList());
        QCOMPARE(read(moved + "/Library/x"), QByteArray("held"));
        QVERIFY(QDir().rmdir(home.path()));
        QVERIFY(QDir().rename(moved, home.path()));
        QVERIFY(DataFolder::namesHeldFolder());
        QVERIFY(DataFolder::writeFile(file, "again"));
        QCOMPARE(read(file), QByteArray("again"));
    }

private:
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

LUMORA_TEST(DataFolderTest)
#include "tst_data_folder.moc"
