#include "DataFolderClaim.h"

#include "platform/base/DataFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcClaim, "lumora.main")

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr qint64 kLongestRequest = 64;
constexpr int kClaimMs = 5000;
constexpr int kRetryMs = 100;
constexpr int kConnectMs = 1000;
// A lock file that names no owner is left alone this long: the copy that made
// it may still be writing it.
constexpr qint64 kUnreadableLockMs = 3000;
// A copy that is starting holds the lock a moment before it listens: a lock
// naming a running process of this host that does not answer for the folder
// is left alone this long before it is taken for one copied with the folder.
constexpr qint64 kListenGraceMs = 3000;

} // namespace

DataFolderClaim::DataFolderClaim(const QString& dataHome) : m_dataHome(dataHome) {}

DataFolderClaim::~DataFolderClaim() {
    // Nobody listens any more once the lock is free for the next launch.
    m_server.reset();
    m_lock.reset();
}

QString DataFolderClaim::lockFilePath() const {
    return QDir(m_dataHome).filePath(QStringLiteral("lumora.lock"));
}

bool DataFolderClaim::clearLockPath() const {
    const QString path = lockFilePath();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    const QString aside = platform::DataFolder::setAside(path);
    if (!aside.isEmpty()) {
        qCWarning(lcClaim).noquote() << "the lock file" << path << "was not a file; kept as"
                                     << QFileInfo(aside).fileName();
        return true;
    }
    if (!S_ISDIR(st.st_mode) && ::unlink(name.constData()) == 0) {
        qCWarning(lcClaim).noquote() << "the lock file" << path << "was not a file; removed";
        return true;
    }
    return false;
}

DataFolderClaim::Removal DataFolderClaim::removeLock() {
    const QByteArray name = QFile::encodeName(lockFilePath());
    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0) return Removal::Changed; // gone already
    // A copy holds its lock file open and locked (flock) for as long as it
    // runs. A file that cannot even be opened (no mode lets the user read
    // it) is held by no copy that could answer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const auto closed = qScopeGuard([fd] {
        if (fd >= 0) ::close(fd);
    });
    if (fd >= 0) {
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev)
            return Removal::Changed; // replaced meanwhile: looked at again
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return Removal::Held;
    }
    // Only the file looked at: another launch may have taken it over and
    // made its own since.
    struct stat now {};
    if (::lstat(name.constData(), &now) != 0 || now.st_ino != seen.st_ino || now.st_dev != seen.st_dev)
        return Removal::Changed;
    if (::unlink(name.constData()) == 0 || errno == ENOENT) return Removal::Removed;
    m_failure = qt_error_string(errno);
    return Removal::Failed;
}

DataFolderClaim::Result DataFolderClaim::claim() {
    if (!QDir().mkpath(m_dataHome)) {
        qCWarning(lcClaim).noquote() << "cannot make the data folder" << m_dataHome
                                     << "; another copy on it would not be kept out";
        return Result::Unlocked;
    }
    // One name per user and folder, however the folder was named.
    const QByteArray folder = QFileInfo(m_dataHome).canonicalFilePath().toUtf8();
    m_serverName = QStringLiteral("lumora-%1-%2")
                       .arg(::getuid())
                       .arg(QString::fromLatin1(
                           QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16)));
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A copy holds its lock for as long as it runs: only a lock whose process
    // has gone is stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    // The process the lock names, and since when it has not answered.
    qint64 silentPid = 0;
    QElapsedTimer silent;
    const auto unlocked = [this] {
        qCWarning(lcClaim).noquote() << "cannot make the lock file" << lockFilePath()
                                     << "; another copy on this data folder would not be kept out";
        m_lock.reset();
        return Result::Unlocked;
    };
    // The lock file in place removed unless a running copy holds it; `why`
    // is logged once it is. Failed: m_failure says why it could not be.
    const auto takeOver = [this](const QString& why) {
        const Removal removal = removeLock();
        if (removal == Removal::Removed)
            qCWarning(lcClaim).noquote() << QStringLiteral("the lock file %1 %2; taking it over")
                                                .arg(QDir::toNativeSeparators(lockFilePath()), why);
        return removal;
    };
    for (;;) {
        if (!clearLockPath()) return unlocked();
        if (m_lock->tryLock(0)) {
            listen();
            return Result::Claimed;
        }
        if (m_lock->error() != QLockFile::LockFailedError) return unlocked();
        qint64 pid = 0;
        QString host, app;
        if (m_lock->getLockInfo(&pid, &host, &app)) {
            m_holderPid = pid;
            m_holderHost = host == QSysInfo::machineHostName() ? QString() : host;
            // A copy on another machine cannot be reached from here.
            if (!m_holderHost.isEmpty()) return Result::HeldElsewhere;
            if (askHolderToShow()) return Result::AskedHolder;
            // A lock whose process has ended that tryLock could not remove:
            // made by another user (a launch under another account), or
            // with a mode that refuses writing.
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
                const Removal removal =
                    takeOver(QStringLiteral("names process %1, which has ended").arg(pid));
                if (removal == Removal::Removed || removal == Removal::Changed) continue;
                m_holderPid = 0; // never named: it does not run
                if (removal == Removal::Failed) return Result::CannotTakeOver;
            }
            // Nobody answers for this folder, and the process named runs,
            // but it may be a copy on the folder this one was copied from. A
            // copy that holds the lock holds the file open and locked, which
            // the removal respects: such a copy, not answering, is named.
            if (pid != silentPid) {
                silentPid = pid;
                silent.start();
            } else if (silent.elapsed() >= kListenGraceMs) {
                switch (takeOver(QStringLiteral("names process %1, which does not answer for this data "
                                                "folder nor holds the file")
                                     .arg(pid))) {
                case Removal::Removed:
                case Removal::Changed:
                    continue;
                case Removal::Held:
                    return Result::HeldElsewhere;
                case Removal::Failed:
                    m_holderPid = 0;
                    return Result::CannotTakeOver;
                }
            }
        } else {
            // Damaged, unreadable, or not written by this application: once
            // it has been there a while, nothing holds it.
            const QDateTime modified = QFileInfo(lockFilePath()).lastModified();
            if (qAbs(modified.msecsTo(QDateTime::currentDateTime())) > kUnreadableLockMs) {
                m_holderPid = 0;
                const Removal removal = takeOver(QStringLiteral("names no running copy"));
                if (removal == Removal::Removed || removal == Removal::Changed) continue;
                if (removal == Removal::Failed) return Result::CannotTakeOver;
            }
        }
        if (waited.elapsed() >= kClaimMs) {
            // Only a process that runs is ever named.
            if (m_holderPid > 0 && ::kill(pid_t(m_holderPid), 0) != 0 && errno == ESRCH) m_holderPid = 0;
            return Result::HeldElsewhere;
        }
        QThread::msleep(kRetryMs);
    }
}

bool DataFolderClaim::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the lock listens: a socket still there was left by a
    // copy that died.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcClaim).noquote() << "a later launch on this data folder cannot reach this copy:"
                                     << m_server->errorString();
        m_server.reset();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto serve = [this, socket] {
                if (!socket->canReadLine() && socket->bytesAvailable() < kLongestRequest) return;
                const QByteArray request = socket->readLine(kLongestRequest);
                socket->disconnectFromServer();
                if (request != kShowRequest) return;
                qCInfo(lcClaim) << "another launch on this data folder: showing the window";
                if (m_show) m_show();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, serve);
            serve();
        }
    });
    return true;
}

bool DataFolderClaim::askHolderToShow() {
    if (m_serverName.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectMs)) return false;
    if (socket.write(kShowRequest) != qint64(sizeof kShowRequest - 1)) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kConnectMs)) return false;
    socket.disconnectFromServer();
    return true;
}

void DataFolderClaim::onShowRequest(std::function<void()> show) {
    m_show = std::move(show);
}
