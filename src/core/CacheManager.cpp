#include "CacheManager.h"

#include "FileManager.h"
#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcCache, "lumora.cache")

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

// ------------------------------------------------------------ ArchiveStore

namespace {

// Moves the value under `key`, an archive that does not decode, to another
// key of the same store, where no later write replaces it.
void keepAside(QVariantMap& all, const QString& key) {
    const QString base =
        key + QStringLiteral(".damaged-") + QString::number(platform::Scheduler::instance().nowMs());
    QString aside = base;
    for (int n = 2; all.contains(aside); ++n)
        aside = base + u'-' + QString::number(n);
    all.insert(aside, all.take(key));
    qCWarning(lcCache).noquote() << "the value under" << key << "does not decode; kept as" << aside;
}

} // namespace

QVariant ArchiveStore::unarchive(const QString& key, const QByteArray& raw, bool* ok) const {
    QVariant list;
    bool known = false;
    {
        QMutexLocker lock(&m_parsedLock);
        const auto it = m_parsed.constFind(key);
        known = it != m_parsed.constEnd() && it->list && (it->raw.isSharedWith(raw) || it->raw == raw);
        if (known) list = *it->list;
    }
    if (!known) {
        list = platform::plist::parse(raw).value_or(QVariant());
        QMutexLocker lock(&m_parsedLock);
        m_parsed.insert(key, {raw, list, std::nullopt});
    }
    const QVariant value = KeyedUnarchiver::unarchiveParsed(list, ok);
    QMutexLocker lock(&m_parsedLock);
    const auto it = m_parsed.find(key);
    if (it != m_parsed.end() && it->raw.isSharedWith(raw)) it->decodes = *ok;
    return value;
}

bool ArchiveStore::decodes(const QString& key, const QByteArray& raw) const {
    {
        QMutexLocker lock(&m_parsedLock);
        const auto it = m_parsed.constFind(key);
        if (it != m_parsed.constEnd() && it->decodes && (it->raw.isSharedWith(raw) || it->raw == raw))
            return *it->decodes;
    }
    bool ok = false;
    unarchive(key, raw, &ok);
    return ok;
}

void ArchiveStore::forgetParsedExcept(const QVariantMap& all) const {
    QMutexLocker lock(&m_parsedLock);
    for (auto it = m_parsed.begin(); it != m_parsed.end();) {
        const QVariant now = plain(all.value(it.key()));
        if (now.typeId() == QMetaType::QByteArray && it->raw.isSharedWith(now.toByteArray()))
            ++it;
        else
            it = m_parsed.erase(it);
    }
}

QVariantMap ArchiveStore::current(bool* ok) const {
    QVariantMap all = m_read(ok);
    if (!*ok) return all;
    QMutexLocker lock(&m_pendingLock);
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value().isValid())
            all.insert(it.key(), it.value());
        else
            all.remove(it.key());
    }
    return all;
}

QVariant ArchiveStore::valueForKey(const QString& key) const {
    bool ok = false;
    return plain(current(&ok).value(key));
}

bool ArchiveStore::sameValues(const QVariantMap& a, const QVariantMap& b) const {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i.key() != j.key() || (i.value() != j.value() && plain(i.value()) != plain(j.value())))
            return false;
    return true;
}

bool ArchiveStore::update(const std::function<void(QVariantMap&)>& change) const {
    QMutexLocker lock(&m_pendingLock);
    bool ok = false;
    QVariantMap all = current(&ok);
    if (!ok) return false;
    const QVariantMap before = all;
    change(all);
    // The file already holds these values: a launch that saves what it read
    // does not rewrite a file that long lists make large.
    if (sameValues(all, before)) return true;
    if (m_writes == Writes::Now || !QCoreApplication::instance()) {
        const bool written = m_write(all);
        if (written) {
            m_pending.clear();
            m_pendingVersion.clear();
            forgetParsedExcept(all);
            tellWritten();
        }
        return written;
    }
    const auto pend = [this](const QString& key, const QVariant& value) {
        m_pending.insert(key, value);
        m_pendingVersion.insert(key, ++m_version);
    };
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto was = before.constFind(it.key());
        if (was == before.cend() || (was.value() != it.value() && plain(was.value()) != plain(it.value())))
            pend(it.key(), m_normalise ? m_normalise(it.value()) : it.value());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!all.contains(it.key())) pend(it.key(), QVariant());
    scheduleFlush();
    return true;
}

void ArchiveStore::scheduleFlush() const {
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { flushLater(); }, Qt::QueuedConnection);
}

void ArchiveStore::flushLater() const {
    QMutexLocker lock(&m_pendingLock);
    if (!m_later.start) {
        flush();
        return;
    }
    m_flushScheduled = false;
    // What changes meanwhile is written once the write under way is done.
    if (m_writingLater || m_pending.isEmpty()) return;
    bool ok = false;
    QVariantMap all = m_read(&ok);
    if (!ok) return;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value().isValid())
            all.insert(it.key(), it.value());
        else
            all.remove(it.key());
    }
    m_writingLater = true;
    const QHash<QString, quint64> versions = m_pendingVersion;
    m_later.start(all, [this, versions](bool written) { writtenLater(written, versions); });
}

void ArchiveStore::writtenLater(bool written, const QHash<QString, quint64>& versions) const {
    QMutexLocker lock(&m_pendingLock);
    m_writingLater = false;
    if (!written) {
        // Kept pending: reads go on seeing them, the next change or flush writes them.
        qCWarning(lcCache) << "the cache file could not be written;" << m_pending.size()
                           << "changes wait for the next save";
        return;
    }
    // What was written is no longer pending, unless it changed again meanwhile.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        if (m_pendingVersion.value(it.key()) != it.value()) continue;
        m_pending.remove(it.key());
        m_pendingVersion.remove(it.key());
    }
    bool ok = false;
    forgetParsedExcept(current(&ok));
    tellWritten();
    if (!m_pending.isEmpty()) scheduleFlush();
}

void ArchiveStore::whenWritten(std::function<void()> then) const {
    QMutexLocker lock(&m_pendingLock);
    m_waiting.append({m_version, std::move(then)});
    if (m_pending.isEmpty()) tellWritten();
}

void ArchiveStore::tellWritten() const {
    quint64 oldestPending = std::numeric_limits<quint64>::max();
    for (const quint64 v : std::as_const(m_pendingVersion))
        oldestPending = std::min(oldestPending, v);
    QList<std::function<void()>> ready;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->first >= oldestPending) {
            ++it;
            continue;
        }
        ready.append(std::move(it->second));
        it = m_waiting.erase(it);
    }
    if (ready.isEmpty()) return;
    const auto run = [ready] {
        for (const auto& then : ready)
            then();
    };
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), run, Qt::QueuedConnection);
    else
        run();
}

bool ArchiveStore::hasPendingWrites() const {
    QMutexLocker lock(&m_pendingLock);
    return !m_pending.isEmpty();
}

bool ArchiveStore::flush() const {
    QMutexLocker lock(&m_pendingLock);
    // A write under way is waited for: this one must not be overtaken by it.
    if (m_writingLater && m_later.wait) m_later.wait();
    m_flushScheduled = false;
    if (m_pending.isEmpty()) return true;
    bool ok = false;
    QVariantMap all = m_read(&ok);
    if (!ok) return false;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value().isValid())
            all.insert(it.key(), it.value());
        else
            all.remove(it.key());
    }
    // A failed write keeps the changes pending for the next flush; reads go
    // on seeing them.
    if (!m_write(all)) {
        qCWarning(lcCache) << "the cache file could not be written;" << m_pending.size()
                           << "changes wait for the next save";
        return false;
    }
    m_pending.clear();
    m_pendingVersion.clear();
    forgetParsedExcept(all);
    tellWritten();
    return true;
}

bool ArchiveStore::saveValue(const QVariant& value, const QString& key) const {
    if (value.isValid() && !platform::plist::isPlistValue(value))
        return false; // not a property-list value: the file keeps what it had
    return update([&](QVariantMap& all) {
        all.remove(key);
        if (value.isValid()) all.insert(key, value);
    });
}

QVariant ArchiveStore::decoded(const QString& key) const {
    const QVariant raw = valueForKey(key);
    if (raw.typeId() != QMetaType::QByteArray) return {};
    bool ok = false;
    const QVariant v = unarchive(key, raw.toByteArray(), &ok);
    if (ok) return v;
    update([&](QVariantMap& all) {
        if (plain(all.value(key)) == raw) keepAside(all, key);
    });
    return {};
}

QVariant ArchiveStore::objectArrayForKey(const QString& key) const {
    const QVariant v = decoded(key);
    if (v.typeId() != QMetaType::QVariantList) return {};
    if (!m_arrayHook) return v;
    QVariantList records = v.toList();
    m_arrayHook(key, records, false);
    return records;
}

int ArchiveStore::objectArrayCountForKey(const QString& key) const {
    return int(objectArrayForKey(key).toList().size());
}

bool ArchiveStore::saveObjectArray(const QVariantList& array, const QString& key) const {
    return saveObjectValue(array, key);
}

QVariant ArchiveStore::objectValueForKey(const QString& key) const {
    return decoded(key);
}

bool ArchiveStore::saveObjectValue(const QVariant& object, const QString& key) const {
    bool ok = false;
    QVariant value = object;
    if (m_arrayHook && value.typeId() == QMetaType::QVariantList) {
        QVariantList records = value.toList();
        m_arrayHook(key, records, true);
        value = records;
    }
    const QByteArray data = KeyedArchiver::archivedData(value, &ok);
    if (!ok) return false;
    return saveArchive(data, key);
}

bool ArchiveStore::saveArchive(const QVariant& archive, const QString& key) const {
    const bool saved = update([&](QVariantMap& all) {
        const QVariant old = plain(all.value(key));
        // A plain value is no archive: nothing to keep. Whether the old one
        // decodes is known when it was read or made (a long list need not be
        // decoded again to be replaced).
        if (old.typeId() == QMetaType::QByteArray && !decodes(key, old.toByteArray())) keepAside(all, key);
        all.remove(key);
        all.insert(key, archive);
    });
    if (saved) {
        // Made here, so it decodes.
        QMutexLocker lock(&m_parsedLock);
        m_parsed.insert(key, {plain(archive).toByteArray(), std::nullopt, true});
    }
    return saved;
}

bool ArchiveStore::removeObjectForKey(const QString& key) const {
    return update([&](QVariantMap& all) { all.remove(key); });
}

bool ArchiveStore::hasCache(const QString& key) const {
    const QVariant raw = valueForKey(key);
    if (!raw.isValid()) return false;
    // An archive of the null object counts as nothing.
    if (raw.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const QVariant v = unarchive(key, raw.toByteArray(), &ok);
        if (ok && !v.isValid()) return false;
    }
    return true;
}

QVariantMap ArchiveStore::allValue() const {
    bool ok = false;
    QVariantMap all = current(&ok);
    if (m_plain)
        for (QVariant& v : all)
            v = m_plain(v);
    return all;
}

// ------------------------------------------------------------ CacheManager

namespace {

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

    void forget() { stamp = {}; }
    bool holds(const QString& p, const FileStamp& now) const { return path == p && stamp == now; }
    void keep(const QString& p, const FileStamp& s, const QVariantMap& v) {
        path = p;
        stamp = s;
        values = v;
    }
};

// Base64 the way both the file's reader and QByteArray::fromBase64 decode it
// alike: the alphabet and white space, padding only at the end, whole quads.
bool plainBase64(QByteArrayView text) {
    static const auto table = [] {
        std::array<uchar, 256> t{}; // 1: alphabet, 2: white space, 3: padding
        for (uchar c : QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
            t[c] = 1;
        for (uchar c : QByteArrayView(" \t\r\n"))
            t[c] = 2;
        t['='] = 3;
        return t;
    }();
    qsizetype chars = 0, padding = 0;
    for (const char c : text) {
        switch (table[uchar(c)]) {
        case 1:
            if (padding) return false;
            ++chars;
            break;
        case 2:
            break;
        case 3:
            if (++padding > 2) return false;
            ++chars;
            break;
        default:
            return false;
        }
    }
    return chars % 4 == 0;
}

// A large data value of the cache file (the archive of a long list) kept as
// the text of its element in the bytes read from the file: decoded when
// something first reads it, and written back as that same text while nothing
// replaces it, so that a launch that saves a counter neither decodes nor
// encodes a 20 MB list. What it saves (bench_startup, 20,000 download
// records, a 22 MB file, loaded machine): the first frame came at 2.09 times
// the empty start with it and 2.66 without it (631 against 303 ms, 1,094
// against 411 ms), as the whole file was then parsed, its 16 MB of base64
// decoded, before the first frame.
class StoredData {
public:
    StoredData() : d(std::make_shared<Shared>()) {}
    StoredData(const QByteArray& file, qsizetype from, qsizetype length) : d(std::make_shared<Shared>()) {
        d->file = file;
        d->from = from;
        d->length = length;
    }
    // A value written by this process: its bytes and the text that stands for them.
    static StoredData made(const QByteArray& text, const QByteArray& bytes) {
        StoredData s(text, 0, text.size());
        s.d->bytes = bytes;
        return s;
    }
    QByteArrayView text() const { return QByteArrayView(d->file).sliced(d->from, d->length); }
    QByteArray bytes() const {
        QMutexLocker lock(&d->mutex);
        if (!d->bytes) d->bytes = decode(text());
        return *d->bytes;
    }
    bool operator==(const StoredData& o) const { return d == o.d || text() == o.text(); }

private:
    // What the file's reader gives for the element: plain base64 is decoded
    // here, anything else by the reader itself. An element it cannot read
    // gives no bytes, which no archive decodes from.
    static QByteArray decode(QByteArrayView text) {
        if (plainBase64(text)) return QByteArray::fromBase64(text.toByteArray());
        const auto v =
            platform::plist::parse("<plist version=\"1.0\"><data>" + text.toByteArray() + "</data></plist>");
        return v && v->typeId() == QMetaType::QByteArray ? v->toByteArray() : QByteArray();
    }
    struct Shared {
        QByteArray file;
        qsizetype from = 0, length = 0;
        QMutex mutex;
        std::optional<QByteArray> bytes;
    };
    std::shared_ptr<Shared> d;
};

QVariant plainValue(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<StoredData>() ? QVariant(v.value<StoredData>().bytes()) : v;
}

// Data elements whose text is at least this long are kept as text.
constexpr qsizetype kStoredDataMin = 64 * 1024;

// The text of a data element of the top dictionary, as the file's writer
// lays it out: a line break, then 51 bytes a line in base64, each line
// indented by a tab and ended by a line break, then the tab before the
// closing tag.
QByteArray dataElementText(const QByteArray& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr qsizetype kPerLine = 51;
    const qsizetype lines = (bytes.size() + kPerLine - 1) / kPerLine;
    QByteArray text((bytes.size() + 2) / 3 * 4 + lines * 2 + 2, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    char* out = text.data();
    *out++ = '\n';
    for (qsizetype at = 0; at < bytes.size(); at += kPerLine) {
        *out++ = '\t';
        const qsizetype end = qMin(at + kPerLine, bytes.size());
        qsizetype i = at;
        for (; i + 3 <= end; i += 3) {
            const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
            *out++ = kAlphabet[(v >> 18) & 63];
            *out++ = kAlphabet[(v >> 12) & 63];
            *out++ = kAlphabet[(v >> 6) & 63];
            *out++ = kAlphabet[v & 63];
        }
        if (i < end) { // one or two bytes left: only at the very end
            const quint32 v = (quint32(in[i]) << 16) | (i + 1 < end ? quint32(in[i + 1]) << 8 : 0);
            *out++ = kAlphabet[(v >> 18) & 63];
            *out++ = kAlphabet[(v >> 12) & 63];
            *out++ = i + 1 < end ? kAlphabet[(v >> 6) & 63] : '=';
            *out++ = '=';
        }
        *out++ = '\n';
    }
    *out++ = '\t';
    text.resize(out - text.constData());
    return text;
}

QByteArray randomStandIn() {
    QByteArray stand(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(stand.data()), 3);
    return stand;
}

// Parses the cache file's bytes with its large data elements left out: each
// is given to the parser as a short random stand-in, and where a stand-in
// comes back as a value of the top dictionary, that value is kept as a
// StoredData of the element's text. Anything else (a stand-in found
// elsewhere, or not at all) parses the bytes whole. The elements' texts are
// only looked at for the end of the element and for NUL, which the reader
// refuses anywhere in the file.
std::optional<QVariant> parseKeepingLargeData(const QByteArray& bytes) {
    struct Lifted {
        qsizetype from, to; // the element's text
        QByteArray stand;   // what the parser sees in its place
    };
    if (!bytes.startsWith("<?xml")) return platform::plist::parse(bytes);
    QList<Lifted> lifted;
    const char* p = bytes.constData();
    for (qsizetype at = 0; (at = bytes.indexOf("<data>", at)) >= 0;) {
        const qsizetype from = at + 6;
        const void* lt = std::memchr(p + from, '<', size_t(bytes.size() - from));
        if (!lt) break;
        const qsizetype to = static_cast<const char*>(lt) - p;
        at = to;
        if (to - from < kStoredDataMin || !QByteArrayView(bytes).sliced(to).startsWith("</data>") ||
            std::memchr(p + from, 0, size_t(to - from)))
            continue;
        lifted.append({from, to, randomStandIn()});
    }
    if (lifted.isEmpty()) return platform::plist::parse(bytes);
    QByteArray shorter;
    shorter.reserve(bytes.size() - lifted.first().to + lifted.first().from);
    qsizetype done = 0;
    for (const Lifted& l : std::as_const(lifted)) {
        shorter.append(p + done, l.from - done);
        shorter.append(l.stand.toBase64());
        done = l.to;
    }
    shorter.append(p + done, bytes.size() - done);
    auto parsed = platform::plist::parse(shorter);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return platform::plist::parse(bytes);
    QVariantMap values = parsed->toMap();
    qsizetype found = 0;
    for (QVariant& v : values) {
        if (v.typeId() != QMetaType::QByteArray || v.toByteArray().size() != 12) continue;
        for (const Lifted& l : std::as_const(lifted))
            if (v.toByteArray() == l.stand) {
                v = QVariant::fromValue(StoredData(bytes, l.from, l.to - l.from));
                ++found;
                break;
            }
    }
    if (found != lifted.size()) return platform::plist::parse(bytes);
    return QVariant(values);
}

// The cache file's bytes for `all`, whose StoredData values are written as
// the text they were read as. `plainAll` is `all` with every StoredData
// replaced by a short random stand-in, written as a data element whose text
// is then replaced.
QByteArray serializeKeepingLargeData(const QVariantMap& all, QVariantMap* plainAll, bool* ok) {
    *plainAll = all;
    QList<std::pair<QByteArray, StoredData>> kept; // in the order of the keys, as they are written
    for (QVariant& v : *plainAll) {
        if (v.metaType() != QMetaType::fromType<StoredData>()) continue;
        const QByteArray stand = randomStandIn();
        kept.append({stand.toBase64(), v.value<StoredData>()});
        v = stand;
    }
    const QByteArray xml = platform::plist::serialize(*plainAll, platform::plist::Format::Xml, ok);
    if (!*ok || kept.isEmpty()) return xml;
    qsizetype size = xml.size();
    for (const auto& k : std::as_const(kept))
        size += k.second.text().size();
    QByteArray out;
    out.reserve(size);
    qsizetype done = 0;
    for (const auto& [stand, data] : std::as_const(kept)) {
        const qsizetype mark = xml.indexOf(stand, done);
        const qsizetype open = mark < 0 ? -1 : xml.lastIndexOf("<data>", mark);
        const qsizetype close = mark < 0 ? -1 : xml.indexOf("</data>", mark);
        if (open < done || close < 0 ||
            !QByteArrayView(xml).sliced(open + 6, mark - open - 6).trimmed().isEmpty() ||
            !QByteArrayView(xml)
                 .sliced(mark + stand.size(), close - mark - stand.size())
                 .trimmed()
                 .isEmpty()) {
            // Not written the way it is read: write the values themselves.
            for (QVariant& v : *plainAll)
                for (const auto& k : std::as_const(kept))
                    if (v.toByteArray() == QByteArray::fromBase64(k.first)) v = k.second.bytes();
            return platform::plist::serialize(*plainAll, platform::plist::Format::Xml, ok);
        }
        out.append(xml.constData() + done, open + 6 - done);
        out.append(data.text());
        done = close;
    }
    out.append(xml.constData() + done, xml.size() - done);
    return out;
}

CacheCopy& cacheCopy() {
    static CacheCopy c;
    return c;
}

// Reads the cache file. A file that is not a property-list dictionary is
// moved aside (kept for inspection) and a fresh one is started, so the
// installation does not lose every later write.
QVariantMap parseCacheFile(bool* ok) {
    const QString path = FileManager::plistPath(CacheManager::FileName);
    *ok = false;
    if (path.isEmpty()) return {};
    const auto bytes = platform::DataFolder::readFile(path, CacheManager::MaxFileBytes);
    auto parsed = bytes ? parseKeepingLargeData(*bytes) : std::nullopt;
    if (parsed && parsed->typeId() == QMetaType::QVariantMap) {
        *ok = true;
        return parsed->toMap();
    }
    if (!QFile::exists(path)) return {};
    const QString aside = path + ".damaged-" + QString::number(platform::Scheduler::instance().nowMs());
    qCWarning(lcCache) << "cache file unreadable; kept as" << aside << "and started afresh";
    if (!QFile::rename(path, aside)) return {};
    if (!FileManager::createPlist(CacheManager::FileName)) return {};
    parsed = platform::plist::readFile(path);
    *ok = parsed && parsed->typeId() == QMetaType::QVariantMap;
    return *ok ? parsed->toMap() : QVariantMap();
}

QVariantMap readCacheFile(bool* ok) {
    CacheCopy& copy = cacheCopy();
    QMutexLocker lock(&copy.mutex);
    const QString path = FileManager::resolve(CacheManager::FileName);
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
        FileManager::plistPath(CacheManager::FileName); // made on first use
        now = FileStamp::of(path);
    }
    QVariantMap values = parseCacheFile(ok);
    // Kept only when nothing changed the file while it was read.
    if (*ok && now.valid && FileStamp::of(path) == now) copy.keep(path, now, values);
    return values;
}

// What a write of the cache file left: what reading the file back gives
// and the file's stamp, for the copy.
struct Written {
    bool ok = false;
    FileStamp stamp;
    QVariantMap values;
};

// Writes `all` to `path`, on any thread.
Written produceCacheFile(const QVariantMap& all, const QString& path) {
    Written w;
    if (path.isEmpty()) return w;
    bool ok = false;
    QVariantMap plainAll;
    const QByteArray bytes = serializeKeepingLargeData(all, &plainAll, &ok);
    if (ok && bytes.size() > CacheManager::MaxFileBytes) {
        // The reader would refuse it: the file keeps what it had.
        qCWarning(lcCache) << "the cache file would take" << bytes.size()
                           << "bytes, over its limit; not written";
        return w;
    }
    if (!ok || !platform::DataFolder::writeFile(path, bytes, QFile::ReadOwner | QFile::WriteOwner)) return w;
    w.ok = true;
    // The copy holds what reading the file back gives, not what was handed in
    // (an int comes back as a 64-bit integer, a string list as a list).
    auto back = platform::plist::xmlRoundTrip(plainAll);
    if (!back) back = parseKeepingLargeData(bytes);
    if (back && back->typeId() == QMetaType::QVariantMap) {
        w.values = back->toMap();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.value().metaType() == QMetaType::fromType<StoredData>() && w.values.contains(it.key()))
                w.values.insert(it.key(), it.value());
        w.stamp = FileStamp::of(path);
    }
    return w;
}

void keepWritten(CacheCopy& copy, const QString& path, const Written& w) {
    if (w.ok && w.stamp.valid)
        copy.keep(path, w.stamp, w.values);
    else
        copy.forget();
}

bool writeCacheFile(const QVariantMap& all) {
    CacheCopy& copy = cacheCopy();
    QMutexLocker lock(&copy.mutex);
    copy.forget();
    const QString path = FileManager::plistPath(CacheManager::FileName);
    const Written w = produceCacheFile(all, path);
    keepWritten(copy, path, w);
    return w.ok;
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

    void start(const QVariantMap& all, std::function<void(bool)> done) {
        const QString path = FileManager::plistPath(CacheManager::FileName);
        {
            QMutexLocker lock(&cacheCopy().mutex);
            cacheCopy().writing = true;
        }
        if (m_thread.joinable()) m_thread.join(); // the last one, already done
        auto promise = std::make_shared<std::promise<Written>>();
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
        const Written w = m_result.get();
        if (m_thread.joinable()) m_thread.join();
        {
            CacheCopy& copy = cacheCopy();
            QMutexLocker lock(&copy.mutex);
            copy.writing = false;
            keepWritten(copy, m_path, w);
        }
        if (auto done = std::exchange(m_done, {})) done(w.ok);
    }

    std::thread m_thread;
    std::future<Written> m_result;
    QString m_path;
    std::function<void(bool)> m_done;
    quint64 m_job = 0;
};

} // namespace

namespace {

// The changes of records made off the main thread (changeRecordsLater): one
// batch at a time, on a thread of its own like the end-of-turn writes (not
// the shared pool, where it would queue behind picture decodes).
class RecordChanges {
public:
    using Change = std::function<bool(QVariantList&)>;

    static RecordChanges& shared() {
        static RecordChanges c;
        return c;
    }
    ~RecordChanges() {
        if (m_thread.joinable()) m_thread.join();
    }

    void add(const QString& key, Change change) {
        if (CacheManager::valueForKey(key).typeId() != QMetaType::QByteArray || !change) return;
        m_queued.append({key, std::move(change)});
        if (!QCoreApplication::instance()) {
            completeNow();
            return;
        }
        // The changes asked for in this turn go as one batch.
        if (m_running || m_startQueued) return;
        m_startQueued = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                RecordChanges& c = shared();
                c.m_startQueued = false;
                if (!c.m_running && !c.m_queued.isEmpty()) c.startBatch();
            },
            Qt::QueuedConnection);
    }

    bool busy() const { return m_running || !m_queued.isEmpty(); }

    void whenDone(std::function<void()> then) { m_waiting.append(std::move(then)); }

    // Stores the batch under way once it is done, and makes and stores the
    // queued changes on this thread.
    void completeNow() {
        if (m_running) takeBatch(m_batch);
        QList<Made> made;
        for (const Work& work : takeQueued())
            made.append(make(work));
        store(made, platform::Configuration::instance().dataHome());
        runWaiting();
    }

private:
    struct Job {
        QString key;
        Change change;
    };
    // The changes of one batch to one key, made one after the other on the
    // archive the key held when the batch began: a change asked while an
    // earlier one is on its way starts from what that one stored.
    struct Work {
        QString key;
        QByteArray raw;
        QList<Change> changes;
    };
    struct Made {
        QString key;
        QByteArray raw;                  // what the changes started from
        CacheManager::Archived archived; // invalid: nothing changed, or it did not decode
    };

    QList<Work> takeQueued() {
        QList<Work> works;
        QHash<QString, qsizetype> at;
        for (Job& job : std::exchange(m_queued, {})) {
            const auto found = at.constFind(job.key);
            if (found != at.cend()) {
                works[*found].changes.append(std::move(job.change));
                continue;
            }
            const QVariant raw = CacheManager::valueForKey(job.key);
            if (raw.typeId() != QMetaType::QByteArray) continue;
            at.insert(job.key, works.size());
            works.append({job.key, raw.toByteArray(), {std::move(job.change)}});
        }
        return works;
    }

    static Made make(const Work& work) {
        Made m{work.key, work.raw, {}};
        bool ok = false;
        const QVariant value = KeyedUnarchiver::unarchive(work.raw, &ok);
        if (!ok || value.typeId() != QMetaType::QVariantList) return m;
        QVariantList records = value.toList();
        bool changed = false;
        for (const Change& change : work.changes)
            changed = change(records) || changed;
        if (changed) m.archived = CacheManager::archive(records);
        return m;
    }

    static void store(const QList<Made>& made, const QString& home) {
        // Made for the data folder that was in use when they were asked for.
        if (home != platform::Configuration::instance().dataHome()) return;
        for (const Made& m : made) {
            if (!m.archived.isValid()) continue;
            const QVariant now = CacheManager::valueForKey(m.key);
            const bool unchanged = now.typeId() == QMetaType::QByteArray &&
                                   (now.toByteArray().isSharedWith(m.raw) || now.toByteArray() == m.raw);
            if (unchanged) CacheManager::saveArchived(m.archived, m.key);
        }
    }

    void startBatch() {
        m_running = true;
        if (m_thread.joinable()) m_thread.join(); // the last one, already done
        auto promise = std::make_shared<std::promise<QList<Made>>>();
        m_result = promise->get_future();
        m_home = platform::Configuration::instance().dataHome();
        const quint64 batch = ++m_batch;
        m_thread = std::thread([works = takeQueued(), promise, batch] {
            QList<Made> made;
            for (const Work& work : works)
                made.append(make(work));
            promise->set_value(std::move(made));
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [batch] { shared().finish(batch); }, Qt::QueuedConnection);
        });
    }

    void finish(quint64 batch) {
        if (!takeBatch(batch)) return;
        if (!m_queued.isEmpty())
            startBatch();
        else
            runWaiting();
    }

    // Waits for the batch under way, if it is `batch`, and stores what it made.
    bool takeBatch(quint64 batch) {
        if (batch != m_batch || !m_running) return false;
        const QList<Made> made = m_result.get();
        if (m_thread.joinable()) m_thread.join();
        m_running = false;
        store(made, m_home);
        return true;
    }

    void runWaiting() {
        for (auto& then : std::exchange(m_waiting, {}))
            CacheManager::store().whenWritten(std::move(then));
    }

    QList<Job> m_queued;
    bool m_startQueued = false;
    bool m_running = false;
    std::thread m_thread;
    std::future<QList<Made>> m_result;
    QString m_home;
    quint64 m_batch = 0;
    QList<std::function<void()>> m_waiting;
};

std::vector<std::function<void()>>& flushHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
ArchiveStore& cacheStore() {
    static ArchiveStore s(readCacheFile, writeCacheFile, plainValue);
    static const bool coalesced = [] {
        s.setWrites(ArchiveStore::Writes::Coalesced);
        s.setLaterWrites({[](const QVariantMap& all, std::function<void(bool)> done) {
                              LaterWrites::laterWrites().start(all, std::move(done));
                          },
                          [] { LaterWrites::laterWrites().wait(); }});
        s.setNormalise([](const QVariant& v) {
            if (v.typeId() == QMetaType::QByteArray || v.metaType() == QMetaType::fromType<StoredData>())
                return v;
            const QVariantMap one{{QStringLiteral("v"), v}};
            auto back = platform::plist::xmlRoundTrip(one);
            if (!back)
                back = platform::plist::parse(platform::plist::serialize(one, platform::plist::Format::Xml));
            return back ? back->toMap().value(QStringLiteral("v")) : v;
        });
        // What is still pending when the application object goes is written
        // then: a process that ends without quitting its loop keeps its saves.
        qAddPostRoutine([] { CacheManager::flush(); });
        // Pending changes belong to the data folder they were made in.
        platform::Configuration::instance().addDataHomeHook([] { CacheManager::flush(); });
        return true;
    }();
    Q_UNUSED(coalesced)
    return s;
}
} // namespace

QStringList CacheManager::setAsideFiles() {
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

const ArchiveStore& CacheManager::store() {
    return cacheStore();
}

CacheManager::Archived CacheManager::archive(const QVariant& value) {
    bool ok = false;
    const QByteArray data = KeyedArchiver::archivedData(value, &ok);
    Archived archived;
    if (!ok) return archived;
    // A long archive goes into the file as the text made here, so the save
    // that stores it does not encode it again.
    if ((data.size() + 2) / 3 * 4 >= kStoredDataMin)
        archived.m_value = QVariant::fromValue(StoredData::made(dataElementText(data), data));
    else
        archived.m_value = data;
    return archived;
}

bool CacheManager::saveArchived(const Archived& archived, const QString& key) {
    if (!archived.isValid()) return false;
    return cacheStore().saveArchive(archived.m_value, key);
}

void CacheManager::changeRecordsLater(const QString& key, std::function<bool(QVariantList&)> change) {
    RecordChanges::shared().add(key, std::move(change));
}

void CacheManager::finishChangingRecords() {
    RecordChanges::shared().completeNow();
}

void CacheManager::whenWritten(std::function<void()> then) {
    if (RecordChanges::shared().busy())
        RecordChanges::shared().whenDone(std::move(then));
    else
        store().whenWritten(std::move(then));
}

bool CacheManager::flush() {
    for (const auto& hook : flushHooks())
        hook();
    RecordChanges::shared().completeNow();
    return store().flush();
}

void CacheManager::addFlushHook(std::function<void()> hook) {
    if (hook) flushHooks().push_back(std::move(hook));
}

void CacheManager::setArrayHook(ArchiveStore::ArrayHook hook) {
    cacheStore().setArrayHook(std::move(hook));
}

QVariant CacheManager::valueForKey(const QString& key) {
    return store().valueForKey(key);
}
bool CacheManager::saveValue(const QVariant& value, const QString& key) {
    return store().saveValue(value, key);
}
QVariant CacheManager::objectArrayForKey(const QString& key) {
    return store().objectArrayForKey(key);
}
int CacheManager::objectArrayCountForKey(const QString& key) {
    return store().objectArrayCountForKey(key);
}
bool CacheManager::saveObjectArray(const QVariantList& array, const QString& key) {
    return store().saveObjectArray(array, key);
}
QVariant CacheManager::objectValueForKey(const QString& key) {
    return store().objectValueForKey(key);
}
bool CacheManager::saveObjectValue(const QVariant& object, const QString& key) {
    return store().saveObjectValue(object, key);
}
bool CacheManager::removeObjectForKey(const QString& key) {
    return store().removeObjectForKey(key);
}
bool CacheManager::hasCache(const QString& key) {
    return store().hasCache(key);
}
QVariantMap CacheManager::allValue() {
    return store().allValue();
}
