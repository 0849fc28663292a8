#include "platform/base/DataFolder.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(platform::DataFolder::Sync)

using platform::DataFolder;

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

private:
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

LUMORA_TEST(DataFolderTest)
#include "tst_data_folder.moc"
