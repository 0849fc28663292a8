#include "platform/DataFolder.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>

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
};

LUMORA_TEST(DataFolderTest)
#include "tst_data_folder.moc"
