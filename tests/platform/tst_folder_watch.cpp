#include "platform/base/FolderWatch.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using platform::FolderWatch;

namespace {
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class FolderWatchTest : public QObject {
    Q_OBJECT
private slots:
    // Every kind of change in the folder is seen by the next question, and
    // only by that one.
    void seesEveryChangeOnce_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("a file made") << 0;
        QTest::newRow("a file written in place") << 1;
        QTest::newRow("a file renamed over") << 2;
        QTest::newRow("a file removed") << 3;
        QTest::newRow("a file's mode changed") << 4;
    }
    void seesEveryChangeOnce() {
        QFETCH(int, change);
        QTemporaryDir dir;
        const QString file = dir.filePath("cache.plist");
        write(file, "one");
        FolderWatch watch;
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(!watch.unchanged(folder)); // the first question arms the watch
        QVERIFY(watch.unchanged(folder));
        switch (change) {
        case 0:
            write(dir.filePath("other"), "x");
            break;
        case 1:
            write(file, "two");
            break;
        case 2:
            write(dir.filePath("tmp"), "two");
            QVERIFY(std::rename(QFile::encodeName(dir.filePath("tmp")), QFile::encodeName(file)) == 0);
            break;
        case 3:
            QVERIFY(QFile::remove(file));
            break;
        default:
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        }
        QVERIFY(!watch.unchanged(folder));
        QVERIFY(watch.unchanged(folder));
    }

    // The folder moved away or removed, another folder asked about, or the
    // question asked in a forked child: never an answer of "unchanged" that
    // was not earned.
    void answersOnlyForTheFolderItWatches() {
        QTemporaryDir root;
        const QString a = root.filePath("a"), b = root.filePath("b");
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        FolderWatch watch;
        QVERIFY(!watch.unchanged(QFile::encodeName(a)));
        QVERIFY(watch.unchanged(QFile::encodeName(a)));
        QVERIFY(!watch.unchanged(QFile::encodeName(b)));
        QVERIFY(watch.unchanged(QFile::encodeName(b)));

        QVERIFY(QDir(root.path()).rename("b", "moved"));
        QVERIFY(!watch.unchanged(QFile::encodeName(b)));
        QVERIFY(!watch.unchanged(QFile::encodeName(b))); // nothing there to watch
        QVERIFY(QDir().mkpath(b));
        QVERIFY(!watch.unchanged(QFile::encodeName(b)));
        QVERIFY(watch.unchanged(QFile::encodeName(b)));

        // A child's question neither takes the parent's waiting events nor
        // says the folder is unchanged before it has a watch of its own.
        write(QDir(b).filePath("x"), "x");
        const auto child = testsupport::answerOfKilledChild(
            [&] { return !watch.unchanged(QFile::encodeName(b)) && watch.unchanged(QFile::encodeName(b)); });
        QCOMPARE(child, std::optional<bool>(true));
        QVERIFY(!watch.unchanged(QFile::encodeName(b)));
        QVERIFY(watch.unchanged(QFile::encodeName(b)));
    }
};

LUMORA_TEST(FolderWatchTest)
#include "tst_folder_watch.moc"
