/*
 * Sets up and inspects the state that tests run against, and waits on it. installTestDefaults
 * fills the process-wide configuration. FreshHome points the data home at a new temporary folder,
 * then reloads user defaults and resets the device identifier, and puts the earlier home back when
 * it goes, so instances must nest rather than overlap. treeSnapshot, PlantedPipe and writeBytes
 * work on files below such a home, and waitForPostedWork waits on the main thread's queue.
 */
#include "TestHelpers.h"

#include "platform/base/Configuration.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/MainThread.h"
#include "platform/base/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

void installTestDefaults() {
    auto& c = platform::Configuration::instance();
    c.setWriteKey("test-write-key-0123456789abc"); // 28 characters, like the real one
    c.setSignKey("test-sign-key-0123456789abcd");  // 28 characters
    c.setPasswordSalt("tstsalt8");                 // 8 characters
    c.setStoreId("1000000000");
    c.setShortVersion("1.7");
}

// m_dir is built before the body runs, so its folder exists before the configuration points at it;
// the old home is kept first so the destructor can restore it.
FreshHome::FreshHome() : m_dir(std::make_unique<QTemporaryDir>()) {
    m_previous = platform::Configuration::instance().dataHome();
    platform::Configuration::instance().setDataHome(m_dir->path());
    // Reloading after setDataHome makes defaults come from the new folder; the device identifier
    // is reset for the same reason.
    platform::UserDefaults::standard().reload();
    platform::DeviceIdentifier::resetForTests();
}

// m_dir is destroyed only after this body, so the configuration is back on the previous home
// before the temporary folder is removed.
FreshHome::~FreshHome() {
    platform::Configuration::instance().setDataHome(m_previous);
    platform::UserDefaults::standard().reload();
    platform::DeviceIdentifier::resetForTests();
}

QString FreshHome::path() const {
    return m_dir->path();
}

QStringList treeSnapshot(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        // Only regular files that are not links get a digest; folders, links and files that cannot
        // be opened leave the digest field empty.
        const bool file = fi.isFile() && !fi.isSymLink();
        QByteArray digest;
        if (QFile f(fi.filePath()); file && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
        // Each line holds the relative path, the kind, the size (0 for a link), the MD5 in hex and
        // the last change in milliseconds, so a rewrite with the same bytes still differs by its
        // time.
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QDir(root).relativeFilePath(fi.filePath()), fi.isSymLink() ? QStringLiteral("link")
                                                                    : fi.isDir()   ? QStringLiteral("dir")
                                                                                   : QStringLiteral("file"))
                   .arg(fi.isSymLink() ? 0 : fi.size())
                   .arg(QString::fromLatin1(digest))
                   .arg(fi.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the result independent of the order the iterator walks the tree in.
    out.sort();
    return out;
}

PlantedPipe::PlantedPipe(const QString& path) : m_path(path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // mkfifo fails when anything already exists at the path; m_valid records whether the pipe was
    // made.
    m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

PlantedPipe::~PlantedPipe() {
    release();
}

void PlantedPipe::release() const {
    // Opening the other end lets a reader's open return; closing it gives
    // that reader the end of the file. Without a reader the open fails.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK keeps this from blocking when no reader waits; release can run any number of
    // times, including from the destructor.
    if (fd >= 0) ::close(fd);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure QVERIFY and QCOMPARE mark the test failed and return from this function only, so
    // the caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace testsupport

bool testsupport::waitForPostedWork(int timeoutMs) {
    // Shared so the posted lambda still has a valid flag if the wait times out and this function
    // has returned.
    auto reached = std::make_shared<bool>(false);
    platform::postToMain([reached] { *reached = true; });
    return QTest::qWaitFor([&] { return *reached; }, timeoutMs);
}
