#include "ArchiveStore.h"

#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcStore, "lumora.cache")

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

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
    qCWarning(lcStore).noquote() << "the value under" << key << "does not decode; kept as" << aside;
}

} // namespace

ArchiveStore::ArchiveStore(Reader r, Writer w)
    : m_read(std::move(r)), m_write(std::move(w)),
      m_retry(std::make_unique<platform::WriteRetry>([this] { retryPending(); })) {}

ArchiveStore::~ArchiveStore() = default;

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
        const QVariant now = all.value(it.key());
        if (now.typeId() == QMetaType::QByteArray && it->raw.isSharedWith(now.toByteArray()))
            ++it;
        else
            it = m_parsed.erase(it);
    }
}

QVariantMap ArchiveStore::current(bool* ok) const {
    QVariantMap all = m_read(ok, nullptr);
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
    return current(&ok).value(key);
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
    if (all == before) return true;
    if (m_writes == Writes::Now || !QCoreApplication::instance()) {
        const bool written = m_write(all) == WriteResult::Written;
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
        if (was == before.cend() || was.value() != it.value())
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
    if (m_writingLater || m_pending.isEmpty() || refusedAsTheyAre()) return;
    bool ok = false;
    WriteResult failure = WriteResult::NoRoom;
    QVariantMap all = m_read(&ok, &failure);
    if (!ok) {
        notWritten(failure, m_version);
        return;
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value().isValid())
            all.insert(it.key(), it.value());
        else
            all.remove(it.key());
    }
    if (!mayLand(all)) {
        m_retry->wrote(WriteResult::NoRoom);
        return;
    }
    m_writingLater = true;
    const QHash<QString, quint64> versions = m_pendingVersion;
    const quint64 version = m_version;
    m_later.start(all,
                  [this, versions, version](WriteResult result) { writtenLater(result, versions, version); });
}

void ArchiveStore::writtenLater(WriteResult result, const QHash<QString, quint64>& versions,
                                quint64 version) const {
    QMutexLocker lock(&m_pendingLock);
    m_writingLater = false;
    if (result != WriteResult::Written) {
        // Kept pending: reads go on seeing them (the writer has logged why
        // the file could not be written). Changes made meanwhile may make
        // a file that is not refused: they are written at once.
        notWritten(result, version);
        if (result == WriteResult::Refused && m_version != version) scheduleFlush();
        return;
    }
    m_refusedAt.reset();
    m_noRoomAt.reset();
    // What was written is no longer pending, unless it changed again meanwhile.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        if (m_pendingVersion.value(it.key()) != it.value()) continue;
        m_pending.remove(it.key());
        m_pendingVersion.remove(it.key());
    }
    bool ok = false;
    forgetParsedExcept(current(&ok));
    tellWritten();
    if (!m_pending.isEmpty())
        scheduleFlush();
    else
        m_retry->wrote(WriteResult::Written);
}

void ArchiveStore::notWritten(WriteResult result, quint64 version) const {
    m_refusedAt.reset();
    m_noRoomAt.reset();
    if (result == WriteResult::Refused)
        m_refusedAt = version;
    else if (result == WriteResult::NoRoom)
        m_noRoomAt = version;
    m_retry->wrote(result);
}

bool ArchiveStore::refusedAsTheyAre() const {
    return m_refusedAt && *m_refusedAt == m_version;
}

bool ArchiveStore::mayLand(const QVariantMap& all) const {
    return !m_noRoomAt || !m_room || m_room(all, *m_noRoomAt == m_version);
}

bool ArchiveStore::flushRefusedJustNow() const {
    return m_flushNoRoomAt && *m_flushNoRoomAt == m_version && m_noRoomAt == m_version &&
           platform::Scheduler::instance().nowMs() - m_flushNoRoomAtMs < platform::WriteRetry::kFirstMs;
}

void ArchiveStore::retryPending() const {
    QMutexLocker lock(&m_pendingLock);
    if (m_pending.isEmpty()) {
        m_retry->wrote(WriteResult::Written);
        return;
    }
    if (m_later.start)
        flushLater();
    else
        writePending(true);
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
    return writePending(false);
}

bool ArchiveStore::writePending(bool retrying) const {
    QMutexLocker lock(&m_pendingLock);
    // A write under way is waited for: this one must not be overtaken by it.
    if (m_writingLater && m_later.wait) m_later.wait();
    m_flushScheduled = false;
    if (m_pending.isEmpty()) return true;
    if (refusedAsTheyAre()) return false;
    bool ok = false;
    WriteResult failure = WriteResult::NoRoom;
    QVariantMap all = m_read(&ok, &failure);
    if (!ok) {
        notWritten(failure, m_version);
        return false;
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value().isValid())
            all.insert(it.key(), it.value());
        else
            all.remove(it.key());
    }
    // A failed write keeps the changes pending, tried again later where room
    // may let them land; reads go on seeing them. Once the application is
    // ending there is no later. The same changes that the disk has just
    // refused a flush are not written again by the next (the quit's, then
    // the one at the application object's end): where the room cannot tell
    // whether they fit (a quota), only their write could, and it was just
    // made. A retry's refusal holds no flush back: the quit after it writes.
    if (!mayLand(all) || (!retrying && flushRefusedJustNow())) {
        // Said once for the same changes (the quit flushes, then the end of
        // the application object).
        if (m_noRoomToldAt != m_version)
            qCWarning(lcStore).noquote()
                << QStringLiteral("%1 not written: the disk has no room for them")
                       .arg(m_pending.size() == 1 ? QStringLiteral("1 change")
                                                  : QStringLiteral("%1 changes").arg(m_pending.size()));
        m_noRoomToldAt = m_version;
        m_retry->wrote(WriteResult::NoRoom);
        return false;
    }
    const WriteResult result = m_write(all);
    if (result != WriteResult::Written) {
        if (QCoreApplication::closingDown())
            qCWarning(lcStore) << m_pending.size() << "changes could not be written before the end";
        notWritten(result, m_version);
        if (!retrying && result == WriteResult::NoRoom) {
            m_flushNoRoomAt = m_version;
            m_flushNoRoomAtMs = platform::Scheduler::instance().nowMs();
        }
        return false;
    }
    m_refusedAt.reset();
    m_noRoomAt.reset();
    m_retry->wrote(WriteResult::Written);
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
        if (all.value(key) == raw) keepAside(all, key);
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

bool ArchiveStore::saveArchive(const QByteArray& archive, const QString& key) const {
    const bool saved = update([&](QVariantMap& all) {
        const QVariant old = all.value(key);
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
        m_parsed.insert(key, {archive, std::nullopt, true});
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
    return current(&ok);
}
