#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running copy of the application per data folder: two copies on one
// folder would each write the cache file and the download list over what
// the other wrote. The copy that claims a folder holds the lock file
// `lumora.lock` in it until it quits and listens for later launches on the
// same folder (a local socket named after the folder). A later launch asks
// that copy to show its window and ends without writing to the folder.
//
// The holder is the copy that answers for the folder. A lock that nobody
// answers for is taken over, whoever made it and whatever its mode (the
// folder is the user's): one whose process has ended, one that cannot be
// read, and one naming a running copy that neither answers nor holds the file
// (a lock copied with the folder, from a copy that runs on the original). Whatever stands in the
// lock file's place and is not a regular file is never opened: it is set
// aside as `lumora.lock.damaged-<ms>` (or removed) and the launch goes on.
class DataFolderClaim {
public:
    enum class Result {
        // This process holds the folder.
        Claimed,
        // No lock file could be made (the folder cannot be written to): the
        // application runs as it would without one.
        Unlocked,
        // Another copy holds the folder and was asked to show its window.
        AskedHolder,
        // Another copy holds the folder and could not be reached: one of
        // this host that holds the lock file and does not answer
        // (holderPid), or one of another host, which cannot be checked from
        // here (holderHost).
        HeldElsewhere,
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
    // Why the lock file could not be taken over.
    QString failure() const { return m_failure; }

private:
    // False where something that is not a regular file stands in the lock
    // file's place and could be neither set aside nor removed.
    bool clearLockPath() const;
    // Changed: the file went or was replaced by another meanwhile, and is
    // looked at again.
    enum class Removal { Removed, Changed, Held, Failed };
    // Removes the lock file found in place unless a running copy holds it;
    // Failed sets m_failure.
    Removal removeLock();
    bool listen();
    bool askHolderToShow();

    QString m_dataHome;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_show;
    qint64 m_holderPid = 0;
    QString m_holderHost;
    QString m_failure;
};
