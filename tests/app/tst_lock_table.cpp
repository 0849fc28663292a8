/*
 * Table-driven checks of the locktable functions, which read text in the kernel's lock table
 * format. `find` answers Free, Held or Unknown for one inode on either of two device numbers.
 * `holders` lists the process numbers that hold it. `blindSpot` judges, from where the table was
 * read, whether it can show every holder. `counted` joins that judgement to `find`'s answer. The
 * rows pair a table or a setting with the result expected, so a change to the rules shows up as a
 * failing named row.
 */
#include "app/LockTable.h"
#include "support/TestRegistry.h"

#include <QByteArray>
#include <QTest>

// The two enums are registered as metatypes so that QTest::addColumn and QFETCH can carry them as
// data columns.
Q_DECLARE_METATYPE(locktable::Answer)
Q_DECLARE_METATYPE(locktable::Blind)

// The kernel's lock table read for one file: inode 10952754 of the file system
// that stat() names fe:00 and its mount 00:10a.
class LockTableTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<locktable::Answer>("answer");
        using locktable::Answer;
        // A lock on inode 99 of the same device. Rows that add it show that a line for the right
        // device but another inode is passed over without spoiling the answer.
        const QByteArray other = "1: FLOCK  ADVISORY  WRITE 17 fe:00:99 0 EOF\n";
        QTest::newRow("empty") << QByteArray() << Answer::Free;
        QTest::newRow("flock held") << other + "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n"
                                    << Answer::Held;
        QTest::newRow("posix lock") << QByteArray("2: POSIX  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n")
                                    << Answer::Held;
        QTest::newRow("held under the mount's device")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:10a:10952754 0 EOF\n") << Answer::Held;
        // A line marked "->" is a process blocked waiting for the lock, not one holding it. With
        // no holder listed, the answer stays Free.
        QTest::newRow("another process waiting, none holding")
            << other + "2: -> FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n"
            << Answer::Free;
        QTest::newRow("another inode") << other + "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952755 0 EOF\n"
                                       << Answer::Free;
        // The same inode number under device 00:1b, which is neither of the two pairs `find` is
        // given. It is another file, so the answer is Free.
        QTest::newRow("the inode on another file system")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:1b:10952754 0 EOF\n") << Answer::Free;
        // A lock with no inode is skipped as no match. It is not treated as an unreadable line.
        QTest::newRow("a lock without a file") << other + "2: POSIX *NOINODE* WRITE 4242 <none>:0 0 EOF\n"
                                               << Answer::Free;
        // Dashes where colons belong make the line unreadable. Since that line might be the file's
        // holder, the answer is Unknown rather than Free.
        QTest::newRow("malformed line") << other + "2: FLOCK  ADVISORY  WRITE 4242 fe-00-10952754 0 EOF\n"
                                        << Answer::Unknown;
        QTest::newRow("not a lock table") << QByteArray("locks are listed elsewhere\n") << Answer::Unknown;
        // Held outranks Unknown: one line that names a holder settles the answer even when another
        // line could not be read.
        QTest::newRow("malformed line, and the file held")
            << QByteArray("1: FLOCK garbled\n2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n")
            << Answer::Held;
    }
    void answers() {
        QFETCH(QByteArray, table);
        QFETCH(locktable::Answer, answer);
        // The device pairs are fe:00 and 00:10a from the class comment, written as major and minor
        // numbers in hex. A line matching the inode under either pair counts.
        QCOMPARE(locktable::find(table, {{0xfe, 0}, {0, 0x10a}}, 10952754), answer);
    }

    // The processes the table names as holding the file: the one before a
    // launch that meets the folder's own lock held, and this process in the
    // table it reads.
    void namesTheHolders_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QList<qint64>>("holders");
        const QByteArray other = "1: FLOCK  ADVISORY  WRITE 17 fe:00:99 0 EOF\n";
        QTest::newRow("none") << other << QList<qint64>{};
        // One process holding both an flock and a POSIX lock appears twice. The list has one entry
        // per table line, not one per process.
        QTest::newRow("one process, both kinds of lock")
            << other + "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n"
                       "3: POSIX  ADVISORY  WRITE 4242 fe:00:10952754 0 EOF\n"
            << QList<qint64>{4242, 4242};
        // The waiting process 5151 is left out; only the line without "->" names a holder.
        QTest::newRow("held under the mount's device, another waiting")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 4242 00:10a:10952754 0 EOF\n"
                          "2: -> FLOCK  ADVISORY  WRITE 5151 00:10a:10952754 0 EOF\n")
            << QList<qint64>{4242};
        // The unreadable first line is skipped and reading goes on, so the holder on the later
        // line is still found.
        QTest::newRow("a line that cannot be read")
            << QByteArray("1: FLOCK garbled\n2: POSIX  ADVISORY  READ 31 fe:00:10952754 0 EOF\n")
            << QList<qint64>{31};
    }
    void namesTheHolders() {
        QFETCH(QByteArray, table);
        QFETCH(QList<qint64>, holders);
        QCOMPARE(locktable::holders(table, {{0xfe, 0}, {0, 0x10a}}, 10952754), holders);
    }

    // What the table's answer counts for, by where it was read: "nobody holds
    // it" only where the table lists every holder.
    void countsWhereItSeesEveryHolder_data() {
        QTest::addColumn<locktable::Answer>("table");
        QTest::addColumn<QByteArray>("pidNamespace");
        QTest::addColumn<qint64>("tableFileSystem");
        QTest::addColumn<qint64>("lockFileSystem");
        QTest::addColumn<locktable::Blind>("blind");
        QTest::addColumn<locktable::Answer>("counted");
        using locktable::Answer;
        using locktable::Blind;
        // The namespace link these rows treat as the initial one. A different value, or none,
        // yields Blind::PidNamespace.
        const QByteArray initial = "pid:[4026531836]";
        // Magic numbers as statfs reports them. `proc` as the table's file system means the table
        // really is the proc one.
        constexpr qint64 proc = 0x9fa0, ext4 = 0xef53;
        QTest::newRow("initial namespace, the proc table, a disk")
            << Answer::Free << initial << proc << ext4 << Blind::None << Answer::Free;
        // Local file systems such as tmpfs, btrfs and overlay leave no blind spot, so Free counts
        // as Free.
        QTest::newRow("tmpfs") << Answer::Free << initial << proc << qint64(0x01021994) << Blind::None
                               << Answer::Free;
        QTest::newRow("btrfs") << Answer::Free << initial << proc << qint64(0x9123683e) << Blind::None
                               << Answer::Free;
        QTest::newRow("overlay") << Answer::Free << initial << proc << qint64(0x794c7630) << Blind::None
                                 << Answer::Free;
        QTest::newRow("a pid namespace of its own") << Answer::Free << QByteArray("pid:[4026532174]") << proc
                                                    << ext4 << Blind::PidNamespace << Answer::Unknown;
        // A /proc of a namespace this process is not in has no self.
        QTest::newRow("no namespace link")
            << Answer::Free << QByteArray() << proc << ext4 << Blind::PidNamespace << Answer::Unknown;
        // The table file sits on ext4, not proc, so whatever it says is not the kernel's table:
        // NotTheTable.
        QTest::newRow("a file bound over /proc/locks")
            << Answer::Free << initial << ext4 << ext4 << Blind::NotTheTable << Answer::Unknown;
        QTest::newRow("NFS") << Answer::Free << initial << proc << qint64(0x6969) << Blind::SharedFileSystem
                             << Answer::Unknown;
        QTest::newRow("SMB2") << Answer::Free << initial << proc << qint64(0xfe534d42)
                              << Blind::SharedFileSystem << Answer::Unknown;
        QTest::newRow("FUSE") << Answer::Free << initial << proc << qint64(0x65735546)
                              << Blind::SharedFileSystem << Answer::Unknown;
        // A magic number not in the known list is grouped with the shared file systems, so a Free
        // table counts only as Unknown.
        QTest::newRow("a file system not known here") << Answer::Free << initial << proc << qint64(0x12345678)
                                                      << Blind::SharedFileSystem << Answer::Unknown;
        // A 32-bit statfs gives the larger magic numbers as negative ones.
        QTest::newRow("xfs, read as a negative number")
            << Answer::Free << initial << proc << qint64(qint32(0x58465342)) << Blind::None << Answer::Free;
        // The sign-extended form of a large magic number is still recognised, here as a shared
        // file system.
        QTest::newRow("CIFS, read as a negative number")
            << Answer::Free << initial << proc << qint64(qint32(0xff534d42)) << Blind::SharedFileSystem
            << Answer::Unknown;
        // A lock the table lists is held, wherever it was read.
        QTest::newRow("held, seen from a namespace of its own")
            << Answer::Held << QByteArray("pid:[4026532174]") << proc << ext4 << Blind::PidNamespace
            << Answer::Held;
        // Held passes through every blind spot, because a listed holder is real wherever it was
        // seen.
        QTest::newRow("held, on NFS")
            << Answer::Held << initial << proc << qint64(0x6969) << Blind::SharedFileSystem << Answer::Held;
        // With no blind spot, an Unknown from an unreadable line stays Unknown.
        QTest::newRow("a line unread, where every holder is listed")
            << Answer::Unknown << initial << proc << ext4 << Blind::None << Answer::Unknown;
    }
    void countsWhereItSeesEveryHolder() {
        QFETCH(locktable::Answer, table);
        QFETCH(QByteArray, pidNamespace);
        QFETCH(qint64, tableFileSystem);
        QFETCH(qint64, lockFileSystem);
        QFETCH(locktable::Blind, blind);
        QFETCH(locktable::Answer, counted);
        // The judgement is checked first and then passed to `counted` as a caller would pass it. A
        // wrong Blind thus fails here rather than being masked by a matching final answer.
        const locktable::Blind seen = locktable::blindSpot({pidNamespace, tableFileSystem, lockFileSystem});
        QCOMPARE(seen, blind);
        // From the rows, `counted` turns Free into Unknown for any Blind other than None, and
        // passes Held and Unknown through unchanged.
        QCOMPARE(locktable::counted(table, seen), counted);
    }

    // Each proc mount is a file system instance of its own, with the table of
    // its own pid namespace: the table counts only as that of the /proc it
    // was opened through, or as one of this process's pid namespace, which
    // lists this process's own lock under its number.
    void countsOnlyTheTableOfItsOwnProc_data() {
        QTest::addColumn<locktable::Answer>("table");
        QTest::addColumn<qint64>("tableFileSystem");
        QTest::addColumn<quint64>("tableDevice");
        QTest::addColumn<qint64>("lockFileSystem");
        QTest::addColumn<bool>("listsOwnLock");
        QTest::addColumn<locktable::Blind>("blind");
        QTest::addColumn<locktable::Answer>("counted");
        using locktable::Answer;
        using locktable::Blind;
        constexpr qint64 proc = 0x9fa0, ext4 = 0xef53, nfs = 0x6969;
        // `own` is the device of this process's /proc, passed as the fourth field at the call
        // below. A table whose device is `another` was opened through some other proc mount.
        constexpr quint64 own = 0x16, another = 0x5d;
        QTest::newRow("the table of its own /proc")
            << Answer::Free << proc << own << ext4 << false << Blind::None << Answer::Free;
        QTest::newRow("another proc mount's table bound over /proc/locks")
            << Answer::Free << proc << another << ext4 << false << Blind::AnotherProc << Answer::Unknown;
        QTest::newRow("another proc mount's table, the lock file on NFS")
            << Answer::Free << proc << another << nfs << false << Blind::AnotherProc << Answer::Unknown;
        // Even a table from another proc mount is believed when it lists the lock held.
        QTest::newRow("another proc mount's table that lists the lock")
            << Answer::Held << proc << another << ext4 << false << Blind::AnotherProc << Answer::Held;
        // A second proc mount of this process's pid namespace.
        QTest::newRow("another proc mount's table that lists this process's own lock")
            << Answer::Free << proc << another << ext4 << true << Blind::None << Answer::Free;
        // A shared file system still blinds the table even when it lists this process's own lock,
        // so the result is Unknown.
        QTest::newRow("another proc mount's table that lists this process's own lock, on NFS")
            << Answer::Free << proc << another << nfs << true << Blind::SharedFileSystem << Answer::Unknown;
        // A table file that is not on proc is rejected as NotTheTable before its listing of this
        // process's lock is weighed.
        QTest::newRow("a file of another file system bound over /proc/locks, listing this process's lock")
            << Answer::Free << ext4 << another << ext4 << true << Blind::NotTheTable << Answer::Unknown;
    }
    void countsOnlyTheTableOfItsOwnProc() {
        QFETCH(locktable::Answer, table);
        QFETCH(qint64, tableFileSystem);
        QFETCH(quint64, tableDevice);
        QFETCH(qint64, lockFileSystem);
        QFETCH(bool, listsOwnLock);
        QFETCH(locktable::Blind, blind);
        QFETCH(locktable::Answer, counted);
        // The fields in order: the namespace link, the table's file system, the lock file's file
        // system, the device of this process's /proc, the table's device, and whether the table
        // lists this process's own lock.
        const locktable::Blind seen = locktable::blindSpot(
            {"pid:[4026531836]", tableFileSystem, lockFileSystem, 0x16, tableDevice, listsOwnLock});
        QCOMPARE(seen, blind);
        QCOMPARE(locktable::counted(table, seen), counted);
    }
};

LUMORA_TEST(LockTableTest)
#include "tst_lock_table.moc"
