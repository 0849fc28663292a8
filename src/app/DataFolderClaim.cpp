#include "DataFolderClaim.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QThread>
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
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return Result::Claimed;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcClaim).noquote() << "cannot make the lock file" << lockFilePath()
                                         << "; another copy on this data folder would not be kept out";
            m_lock.reset();
            return Result::Unlocked;
        }
        qint64 pid = 0;
        QString host, app;
        if (m_lock->getLockInfo(&pid, &host, &app)) {
            m_holderPid = pid;
            m_holderHost = host == QSysInfo::machineHostName() ? QString() : host;
            // A copy on another machine cannot be reached from here.
            if (!m_holderHost.isEmpty()) return Result::HeldElsewhere;
            if (askHolderToShow()) return Result::AskedHolder;
        } else {
            // Damaged, or not written by this application: once it has been
            // there a while, nothing holds it.
            const QDateTime modified = QFileInfo(lockFilePath()).lastModified();
            if (qAbs(modified.msecsTo(QDateTime::currentDateTime())) > kUnreadableLockMs) {
                qCWarning(lcClaim).noquote()
                    << "the lock file" << lockFilePath() << "names no running copy; taking it over";
                m_lock->removeStaleLockFile();
            }
        }
        if (waited.elapsed() >= kClaimMs) return Result::HeldElsewhere;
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
