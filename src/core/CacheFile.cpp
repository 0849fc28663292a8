#include "CacheFile.h"

#include "FileManager.h"
#include "platform/base/DataFolder.h"
#include "platform/base/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>

Q_LOGGING_CATEGORY(lcCacheFile, "lumora.cache")

namespace {

using WriteResult = platform::DataFolder::WriteResult;

// The cache file as it was last read or written, kept with what identifies
// that version of the file on disk (device, inode, size, change and
// modification times in nanoseconds). Every call still looks at the file
// (one lstat): when anything else replaced or changed it, or the data folder
// moved, the file is read again, so another process's save is never
// overwritten by a stale copy. A link in the file's place is never kept:
// each call then reads through it as before.
struct FileStamp {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    static FileStamp of(const QString& path) {
        FileStamp s;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
        s.valid = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
        return s;
    }
    bool operator==(const FileStamp& o) const {
        return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs &&
               ctimeNs == o.ctimeNs;
    }
};

struct CacheCopy {
    QMutex mutex;
    QString path;
    FileStamp stamp;
    QVariantMap values;

    // This process is writing the file on a worker: the copy (with the
    // changes still pending) is what the file will hold, so the file is not
    // looked at until the write is done.
    bool writing = false;

    // Where the disk last refused a write for want of room (none since one
    // landed), the room there as that write found it, and the least its
    // file took.
    QString noRoomPath;
    platform::DataFolder::Room noRoom;
    qint64 noRoomLeast = 0;

    void forget() { stamp = {}; }
    bool holds(const QString& p, const FileStamp& now) const { return path == p && stamp == now; }
    void keep(const QString& p, const FileStamp& s, const QVariantMap& v) {
        path = p;
        stamp = s;
        values = v;
    }
};

CacheCopy& cacheCopy() {
    static CacheCopy c;
    return c;
}

// Reads the cache file. A file that is not a property-list dictionary is
// moved aside (kept for inspection) and a fresh one is started, so the
// installation does not lose every later write.
std::atomic<int> g_wholeReads{0};
std::atomic<qint64> g_bytesMade{0};

QVariantMap parseCacheFile(bool* ok, WriteResult* failure) {
    ++g_wholeReads;
    const QString path = FileManager::plistPath(cachefile::FileName);
    *ok = false;
    *failure = WriteResult::Refused;
    if (path.isEmpty()) return {};
    const auto bytes = platform::DataFolder::readFile(path, cachefile::maxFileBytes());
    auto parsed = bytes ? platform::plist::parse(*bytes) : std::nullopt;
    if (parsed && parsed->typeId() == QMetaType::QVariantMap) {
        *ok = true;
        return parsed->toMap();
    }
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        // plistPath could not make it: tried again, it may.
        *failure = FileManager::createPlist(cachefile::FileName);
        return {};
    }
    const QString aside = platform::DataFolder::setAside(path);
    if (aside.isEmpty()) return {};
    qCWarning(lcCacheFile) << "cache file unreadable; kept as" << aside << "and started afresh";
    *failure = FileManager::createPlist(cachefile::FileName);
    if (*failure != WriteResult::Written) return {};
    *failure = WriteResult::Refused;
    parsed = platform::plist::readFile(path);
    *ok = parsed && parsed->typeId() == QMetaType::QVariantMap;
    return *ok ? parsed->toMap() : QVariantMap();
}

QVariantMap readCacheFile(bool* ok, WriteResult* failure) {
    CacheCopy& copy = cacheCopy();
    QMutexLocker lock(&copy.mutex);
    const QString path = FileManager::resolve(cachefile::FileName);
    if (copy.writing && copy.stamp.valid && copy.path == path) {
        *ok = true;
        return copy.values;
    }
    FileStamp now = FileStamp::of(path);
    if (!path.isEmpty() && copy.holds(path, now)) {
        *ok = true;
        return copy.values;
    }
    copy.forget();
    if (!now.valid && !path.isEmpty()) {
        FileManager::plistPath(cachefile::FileName); // made on first use
        now = FileStamp::of(path);
    }
    QVariantMap values = parseCacheFile(ok, failure);
    // Kept only when nothing changed the file while it was read.
    if (*ok && now.valid && FileStamp::of(path) == now) copy.keep(path, now, values);
    return values;
}

// What a write of the cache file came to, and what it left: what reading
// the file back gives and the file's stamp, for the copy.
struct Produced {
    WriteResult result = WriteResult::Refused;
    // Refused for want of room: the room the write found, and the least the
    // file takes.
    platform::DataFolder::Room room;
    qint64 least = 0;
    FileStamp stamp;
    QVariantMap values;
};

// Writes `all` to `path`, on any thread.
Produced produceCacheFile(const QVariantMap& all, const QString& path) {
    Produced w;
    if (path.isEmpty()) return w;
    const qint64 limit = cachefile::maxFileBytes();
    const auto xml = platform::plist::serializeXml(all, limit);
    g_bytesMade += xml.made;
    if (xml.over) {
        // The reader would refuse it: the file keeps what it had, and the
        // same changes are not tried again (ArchiveStore).
        qCWarning(lcCacheFile).noquote()
            << QStringLiteral(
                   "the cache file would take at least %1 bytes, over its limit of %2; not written")
                   .arg(xml.atLeast)
                   .arg(limit);
        return w;
    }
    const QByteArray& bytes = xml.bytes;
    if (bytes.isEmpty()) return w;
    // Told before the write: after a refusal, a file system that gives the
    // refused file's blocks back only at its next commit would show them as
    // room grown.
    const platform::DataFolder::Room room = platform::DataFolder::roomFor(path);
    int error = 0;
    w.result = platform::DataFolder::write(path, bytes, QFile::ReadOwner | QFile::WriteOwner,
                                           platform::DataFolder::Sync::ToDisk, &error);
    if (w.result == WriteResult::NoRoom) {
        // A quota is raised with the free space and the file-size limit as
        // they were: after its refusal the room is unknown, and the next try
        // writes.
        w.room = error == EDQUOT ? platform::DataFolder::Room{} : room;
        w.least = platform::plist::xmlBytesAtLeast(all);
    }
    if (w.result != WriteResult::Written) return w;
    // The copy holds what reading the file back gives, not what was handed in
    // (an int comes back as a 64-bit integer, a string list as a list).
    auto back = platform::plist::xmlRoundTrip(all);
    if (!back) back = platform::plist::parse(bytes);
    if (back && back->typeId() == QMetaType::QVariantMap) {
        w.values = back->toMap();
        w.stamp = FileStamp::of(path);
    }
    return w;
}

// A write that failed left the file as it was: the copy of it stays good
// (its stamp still says so), and a write tried again does not read the
// whole file anew.
void keepWritten(CacheCopy& copy, const QString& path, const Produced& w) {
    if (w.result == WriteResult::NoRoom) {
        copy.noRoomPath = path;
        copy.noRoom = w.room;
        copy.noRoomLeast = w.least;
    }
    if (w.result != WriteResult::Written) return;
    copy.noRoomPath.clear();
    if (w.stamp.valid)
        copy.keep(path, w.stamp, w.values);
    else
        copy.forget();
}

WriteResult writeCacheFile(const QVariantMap& all) {
    CacheCopy& copy = cacheCopy();
    QMutexLocker lock(&copy.mutex);
    const QString path = FileManager::plistPath(cachefile::FileName);
    const Produced w = produceCacheFile(all, path);
    keepWritten(copy, path, w);
    return w.result;
}

// The end-of-turn writes of the cache file, made on a thread of their own: a
// file that long lists make large takes longer than a frame to write, and a
// like's write must not queue behind picture decodes in the shared pool (a
// process killed a moment later would lose it). One at a time; a flush waits
// for the one under way.
class LaterWrites {
public:
    ~LaterWrites() {
        if (m_thread.joinable()) m_thread.join();
    }

    void start(const QVariantMap& all, std::function<void(WriteResult)> done) {
        const QString path = FileManager::plistPath(cachefile::FileName);
        {
            QMutexLocker lock(&cacheCopy().mutex);
            cacheCopy().writing = true;
        }
        if (m_thread.joinable()) m_thread.join(); // the last one, already done
        auto promise = std::make_shared<std::promise<Produced>>();
        m_result = promise->get_future();
        m_path = path;
        m_done = std::move(done);
        const quint64 job = ++m_job;
        m_thread = std::thread([all, path, promise, job] {
            promise->set_value(produceCacheFile(all, path));
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [job] { laterWrites().finish(job); }, Qt::QueuedConnection);
        });
    }
    // Waits for the write under way, if any, and takes in what it did.
    void wait() { finish(m_job); }

    static LaterWrites& laterWrites() {
        static LaterWrites w;
        return w;
    }

private:
    void finish(quint64 job) {
        if (job != m_job || !m_result.valid()) return;
        const Produced w = m_result.get();
        if (m_thread.joinable()) m_thread.join();
        {
            CacheCopy& copy = cacheCopy();
            QMutexLocker lock(&copy.mutex);
            copy.writing = false;
            keepWritten(copy, m_path, w);
        }
        if (auto done = std::exchange(m_done, {})) done(w.result);
    }

    std::thread m_thread;
    std::future<Produced> m_result;
    QString m_path;
    std::function<void(WriteResult)> m_done;
    quint64 m_job = 0;
};

} // namespace

QVariantMap cachefile::read(bool* ok, WriteResult* failure) {
    WriteResult ignored = WriteResult::Refused;
    return readCacheFile(ok, failure ? failure : &ignored);
}

WriteResult cachefile::write(const QVariantMap& all) {
    return writeCacheFile(all);
}

void cachefile::writeLater(const QVariantMap& all, std::function<void(WriteResult)> done) {
    LaterWrites::laterWrites().start(all, std::move(done));
}

void cachefile::waitForWrite() {
    LaterWrites::laterWrites().wait();
}

bool cachefile::mayLand(const QVariantMap& all, bool asRefused) {
    const QString path = FileManager::resolve(FileName);
    if (path.isEmpty()) return true;
    platform::DataFolder::Room refused;
    qint64 least = 0;
    {
        CacheCopy& copy = cacheCopy();
        QMutexLocker lock(&copy.mutex);
        if (copy.noRoomPath != path) return true;
        refused = copy.noRoom;
        least = copy.noRoomLeast;
    }
    if (platform::DataFolder::roomFor(path).grownSince(refused)) return true;
    if (asRefused) return false;
    const qint64 now = platform::plist::xmlBytesAtLeast(all);
    return now >= 0 && now < least;
}

namespace {
qint64 g_maxFileBytes = cachefile::MaxFileBytes;
} // namespace

qint64 cachefile::maxFileBytes() {
    return g_maxFileBytes;
}

void cachefile::setMaxFileBytesForTests(qint64 bytes) {
    g_maxFileBytes = bytes > 0 ? bytes : MaxFileBytes;
}

int cachefile::wholeReadsForTests() {
    return g_wholeReads;
}

qint64 cachefile::bytesMadeForTests() {
    return g_bytesMade;
}

QVariant cachefile::normalised(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray) return v;
    const QVariantMap one{{QStringLiteral("v"), v}};
    auto back = platform::plist::xmlRoundTrip(one);
    if (!back) back = platform::plist::parse(platform::plist::serialize(one, platform::plist::Format::Xml));
    return back ? back->toMap().value(QStringLiteral("v")) : v;
}

QStringList cachefile::setAsideFiles() {
    const QString info = FileManager::infoPath();
    if (info.isEmpty()) return {};
    const QString prefix = QString::fromLatin1(FileName) + QStringLiteral(".damaged-");
    QList<std::pair<qint64, QString>> found;
    const QFileInfoList entries = QDir(info).entryInfoList(
        {prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        if (!fi.isFile()) continue;
        // `<ms>`, or `<ms>-<n>`: the time it was set aside.
        bool number = false;
        const qint64 ms = fi.fileName().mid(prefix.size()).section(u'-', 0, 0).toLongLong(&number);
        found.append({number ? ms : -1, fi.absoluteFilePath()});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    QStringList out;
    for (const auto& f : std::as_const(found))
        out.append(f.second);
    return out;
}
