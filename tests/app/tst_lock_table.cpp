#include "app/LockTable.h"
#include "support/TestRegistry.h"

#include <QByteArray>
#include <QTest>

Q_DECLARE_METATYPE(locktable::Answer)

// The kernel's lock table read for one file: inode 10952754 of the file system
// that stat() names fe:00 and its mount 00:10a.
class LockTableTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<locktable::Answer>("answer");
        using locktable::Answer;
        const QByteArray other = "1: FLOCK  ADVISORY  WRITE 17 fe:00:99 0 EOF\n";
        QTest::newRow("empty") << QByteArray() << Answer::Free;
        QTest::newRow("flock held") << other + "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n"
                                    << Answer::Held;
        QTest::newRow("posix lock") << QByteArray("2: POSIX  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n")
                                    << Answer::Held;
        QTest::newRow("held under the mount's device")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:10a:10952754 0 EOF\n") << Answer::Held;
        QTest::newRow("another process waiting, none holding")
            << other + "2: -> FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n"
            << Answer::Free;
        QTest::newRow("another inode") << other + "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952755 0 EOF\n"
                                       << Answer::Free;
        QTest::newRow("the inode on another file system")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:1b:10952754 0 EOF\n") << Answer::Free;
        QTest::newRow("a lock without a file") << other + "2: POSIX *NOINODE* WRITE 4242 <none>:0 0 EOF\n"
                                               << Answer::Free;
        QTest::newRow("malformed line") << other + "2: FLOCK  ADVISORY  WRITE 4242 fe-00-10952754 0 EOF\n"
                                        << Answer::Unknown;
        QTest::newRow("not a lock table") << QByteArray("locks are listed elsewhere\n") << Answer::Unknown;
        QTest::newRow("malformed line, and the file held")
            << QByteArray("1: FLOCK garbled\n2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n")
            << Answer::Held;
    }
    void answers() {
        QFETCH(QByteArray, table);
        QFETCH(locktable::Answer, answer);
        QCOMPARE(locktable::find(table, {{0xfe, 0}, {0, 0x10a}}, 10952754), answer);
    }
};

LUMORA_TEST(LockTableTest)
#include "tst_lock_table.moc"
