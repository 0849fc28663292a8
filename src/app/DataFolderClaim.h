#pragma once

#include "LockTable.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

// One running copy of the application per data folder: two copies on one
// folder would each write the cache file and the download list over what
// the other wrote. The copy that claims a folder holds a lock on the folder
// itself (flock on its directory, which takes no room on a full disk) and
// the lock file `lumora.lock` in it until it quits, and listens for later
// launches on the same folder (a local socket named after the folder). A
// later launch asks that copy to show its window and ends without writing
// to the folder. Every claim and take-over of the lock file runs under the
// folder's lock, so that no launch moves aside a lock that another has just
// made; where the folder cannot be locked (a file system without such locks,
// a folder that cannot be opened for reading, one whose lock only other
// users' processes hold) the lock file alone decides. DataFolderClaim.cpp
// opens with the map of which mechanism is there for which case.
//
// The holder is the copy that answers for the folder. A lock that nobody
// answers for is taken over, whoever made it and whatever its mode (the
// folder is the user's): one whose process has ended, one that cannot be
// read, and one naming a running copy that neither answers nor holds the file
// (a lock copied with the folder, from a copy that runs on the original). But
// a lock file is never removed while a process holds it, whether or not this
// user may open it (another user's copy on the folder, a lock whose mode was
// changed under its copy), nor where that cannot be told: for a lock that
// cannot be opened, the kernel's lock table says "nobody holds it" only where
// it lists every holder (locktable::blindSpot), and a lock tried through a
// file system not known to be local (FUSE, a network's) may be held by
// another path or host without showing here. The process a lock file names
// is asked too: one that has the file open holds it. Whatever stands in the
// lock file's place and is not a regular file is never opened: it is set
// aside as `lumora.lock.damaged-<ms>` (or removed) and the launch goes on; a
// file larger than any lock is damaged, and never read.
class DataFolderClaim {
public:
    enum class Result {
        // This process holds the folder.
        Claimed,
        // No lock file could be made (a full disk, a folder that cannot be
        // written to): the application runs without one, holding the folder
        // by its lock on the folder itself where it has one, and then
        // answering later launches.
        Unlocked,
        // Another copy holds the folder and was asked to show its window
        // (holderPid, 0 where it cannot be told). It may hold another folder
        // than the one the path names now (holdsAnotherFolder()).
        AskedHolder,
        // Another copy holds the folder and could not be reached: one of
        // this host that holds the lock file, or the folder's own lock
        // (folderHeld()), and does not answer (holderPid, 0 where it cannot
        // be told), one of this host that reached the folder by another path
        // and answers there (holderPid and holderFolder), or one of another
        // host, which cannot be checked from here (holderHost).
        HeldElsewhere,
        // A process of this host holds the lock file, which does not name it:
        // the file cannot be read (unreadable() says why) or names a process
        // that has ended. lockOwner() says whose the file is.
        HeldUnnamed,
        // Whether a process holds the lock file cannot be told (failure()
        // says why; unreadable() where the file cannot be read either): it is
        // left in place. lockOwner() says whose the file is.
        Undecided,
        // The lock file names no running copy but cannot be removed (a
        // folder the user cannot write to): failure() says why.
        CannotTakeOver,
    };

    explicit DataFolderClaim(const QString& dataHome);
    ~DataFolderClaim();
    DataFolderClaim(const DataFolderClaim&) = delete;
    DataFolderClaim& operator=(const DataFolderClaim&) = delete;

    // Tries for a few seconds at most: a copy that is starting may hold the
    // lock before it listens, and one that is ending may let it go.
    Result claim();
    // Once claimed: `show` runs, on the main thread, at every later launch on
    // the folder.
    void onShowRequest(std::function<void()> show);

    QString lockFilePath() const;
    // The process that holds the folder, after a claim that found it held
    // (0 when the lock file does not say).
    qint64 holderPid() const { return m_holderPid; }
    // Its host, where that is not this one.
    QString holderHost() const { return m_holderHost; }
    // The path by which it reached the folder, where that is another one
    // than this launch's (a bind mount, FUSE) and it answers there.
    QString holderFolder() const { return m_holderFolder; }
    // Why the lock file could not be taken over, or why it could not be
    // told whether a process holds it.
    QString failure() const { return m_failure; }
    // Why the lock file could not be read, after a claim that found it held
    // or undecided; empty where it was read.
    QString unreadable() const { return m_unreadable; }
    // The lock file's owner, as `user "NAME"`, or `user with uid N` where the
    // number has no name.
    QString lockOwner() const;
    // Its owner's name, empty where the number has none, and number.
    QString lockOwnerName() const;
    uint lockOwnerUid() const { return m_lockOwner; }
    // After a claim left undecided by the kernel's lock table, or by a lock
    // tried on a file system not known to be local: what kept it from
    // seeing every holder (None where the table could not be read).
    locktable::Blind blindSpot() const { return m_blind; }
    // After a claim that found the folder's own lock held by another
    // process.
    bool folderHeld() const { return m_folderLock == FolderLock::Busy; }
    // After a claim that found the folder's own lock held by a process of
    // this user that is not a copy of the application (a script that
    // serialises on the folder): its name, as the system gives it (comm);
    // empty otherwise.
    QString holderProgram() const { return m_holderProgram; }
    // After a claim that asked a holder to show its window: the copy that
    // answers for the folder's path holds another folder, the one that path
    // named when that copy started (moved away since, another folder made in
    // its place, or a file system mounted over it).
    bool holdsAnotherFolder() const { return m_anotherFolder; }

private:
    enum class FolderLock { Untried, Held, Busy, Unavailable };
    // Takes the folder's own lock unless this process has it already; Busy
    // while another process holds it, Unavailable for good where the folder
    // cannot be locked.
    FolderLock lockFolder();
    // False where something that is not a regular file stands in the lock
    // file's place and could be neither set aside nor removed.
    bool clearLockPath() const;
    // Changed: the file went or was replaced by another meanwhile, and is
    // looked at again. Undecided: whether a process holds it cannot be told.
    // Unheld: nobody holds it, but it was not to be removed.
    enum class Removal { Removed, Changed, Held, Undecided, Failed, Unheld };
    // Removes the lock file found in place unless a process holds it or that
    // cannot be told, or only says whether one does where `remove` is
    // false; `named` is the running process of this host that the file
    // names, if any. Failed and Undecided set m_failure, a file that cannot
    // be opened m_unreadable.
    Removal removeLock(qint64 named, bool remove);
    // Gives the lock file moved aside as `aside` in `folder` its name again,
    // unless another file has taken the name meanwhile.
    void putBack(int folder, const QByteArray& aside) const;
    // The path by which the process `pid`, which the lock file names, holds
    // it, where that is another path than this launch's to the same folder
    // and the process answers for the folder there; empty otherwise.
    QString reachedBy(qint64 pid) const;
    // The steps of a claim. A look at the lock either ends the claim (its
    // result) or leaves it to look again (at once where attempt.again).
    struct Attempt;
    std::optional<Result> look(Attempt& attempt);
    // Asks a copy that answers on the folder's name to show, else takes the
    // lock file: Claimed, or Unlocked where none can be made.
    std::optional<Result> takeLock();
    // A lock file that names the running or ended process `pid` of `host`.
    std::optional<Result> judgeNamedLock(Attempt& attempt, qint64 pid, const QString& host);
    // A lock file that names nobody: damaged, unreadable, or of `size`
    // bytes, too many for a lock.
    std::optional<Result> judgeUnnamedLock(Attempt& attempt, qint64 size);
    // removeLock, logging `why` where the lock file was removed.
    Removal takeOver(const Attempt& attempt, qint64 named, const QString& why);
    // How a take-over that ended in `removal` goes on.
    std::optional<Result> afterTakeOver(Attempt& attempt, Removal removal);
    // The end of a claim whose time ran out: whoever holds the folder.
    Result giveUp(const Attempt& attempt);
    // A copy of this host holds the folder and does not answer for it here:
    // it may do so by another path (m_holderFolder).
    Result heldElsewhere();
    // No lock file can be made: the copy runs without one.
    Result runUnlocked();
    // Removed, or gone or replaced meanwhile: the lock in place is claimed
    // again at once.
    static bool lookAgain(Removal removal);
    // How a claim ends where the lock is neither removed nor held.
    static Result endOf(Removal removal);
    // Tells DataFolder which folder this process holds from now on.
    void holdFolder() const;
    bool listen();
    // Sets m_holderPid to the process that answers, where the system says.
    bool askHolderToShow();
    // Whether the process `pid` has this folder, or its lock file, open.
    bool holdsThisFolder(qint64 pid) const;
    // The processes that hold the folder's own lock, by the kernel's lock
    // table; empty where it does not say.
    QList<qint64> folderHolders() const;

    QString m_dataHome;
    QString m_serverName;
    // The folder, open while this process holds its lock or tries to.
    int m_folder = -1;
    FolderLock m_folderLock = FolderLock::Untried;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_show;
    qint64 m_holderPid = 0;
    QString m_holderHost;
    QString m_holderFolder;
    QString m_holderProgram;
    bool m_anotherFolder = false;
    QString m_failure;
    QString m_unreadable;
    uint m_lockOwner = 0;
    locktable::Blind m_blind = locktable::Blind::None;
};
