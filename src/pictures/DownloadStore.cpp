#include "DownloadStore.h"

#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Configuration.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace pictures {

namespace {
QString listKey() {
    return QString::fromLatin1(LMRConstant::KeyDownloadList);
}
} // namespace

DownloadStore& DownloadStore::shared() {
    static DownloadStore* store = new DownloadStore; // records' chains may outlive static destruction
    return *store;
}

DownloadStore::DownloadStore() : m_context(std::make_unique<QObject>()) {
    LMRConfigManager::addDataResetHook([] { shared().reset(); });
    // Before the file is written for good (background, quit, a crash, another
    // data folder), a save still on its way is stored.
    CacheManager::addFlushHook([] { shared().saveNow(); });
}

void DownloadStore::ensureRead() {
    if (m_read) return;
    m_read = true;
    m_records = CacheManager::records<LMRDownloadListModel>(listKey());
    for (const auto& record : std::as_const(m_records))
        hold(record);
}

void DownloadStore::hold(const LMRDownloadListModelPtr& record) {
    record->setStoredChanged([] { shared().save(); });
}

const QList<LMRDownloadListModelPtr>& DownloadStore::records() {
    ensureRead();
    return m_records;
}

void DownloadStore::prepend(const LMRDownloadListModelPtr& record) {
    ensureRead();
    if (!record) return;
    hold(record);
    m_records.prepend(record);
}

void DownloadStore::append(const LMRDownloadListModelPtr& record) {
    ensureRead();
    if (!record) return;
    hold(record);
    m_records.append(record);
}

bool DownloadStore::remove(const LMRDownloadListModelPtr& record) {
    ensureRead();
    if (!record || m_records.removeAll(record) == 0) return false;
    record->setStoredChanged({});
    return true;
}

void DownloadStore::clear() {
    saveNow();
    m_read = true;
    m_records.clear();
}

bool DownloadStore::save() {
    ensureRead();
    m_dirty = true;
    if (!QCoreApplication::instance()) return saveNow();
    if (!m_archiveQueued) {
        m_archiveQueued = true;
        // At the end of the turn: the saves of one turn make one archive.
        QMetaObject::invokeMethod(
            m_context.get(), [] { shared().archiveOnWorker(); }, Qt::QueuedConnection);
    }
    return true;
}

namespace {
// The records as they are now, apart from the ones the download chains go on
// changing on the main thread.
QList<LMRDownloadListModelPtr> copiesOf(const QList<LMRDownloadListModelPtr>& records) {
    QList<LMRDownloadListModelPtr> copies;
    copies.reserve(records.size());
    for (const auto& r : records)
        copies.append(r->storedCopy());
    return copies;
}

// The list's archives are made on a thread of their own, one at a time, not
// in the shared pool, where they would queue behind the decodes of the
// pictures on screen: a download started from an album's viewer is stored
// as soon as its list is archived and written.
QThreadPool& archiveThread() {
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(once)
    return pool;
}
} // namespace

void DownloadStore::archiveOnWorker() {
    m_archiveQueued = false;
    if (!m_dirty) return;
    m_dirty = false;
    const quint64 generation = ++m_generation;
    const QString home = platform::Configuration::instance().dataHome();
    QObject* context = m_context.get(); // lives as long as the process
    m_lastArchiving = generation;
    archiveThread().start([copies = copiesOf(m_records), generation, home, context]() mutable {
        const CacheManager::Archived archived = CacheManager::archive(platform::recordList(copies));
        copies.clear();
        QMetaObject::invokeMethod(
            context, [archived, generation, home] { shared().stored(archived, generation, home); },
            Qt::QueuedConnection);
    });
}

void DownloadStore::stored(const CacheManager::Archived& archived, quint64 generation, const QString& home) {
    // A later list was stored already, or the list belongs to another data folder.
    if (generation <= m_storedGeneration || home != platform::Configuration::instance().dataHome()) return;
    m_storedGeneration = generation;
    if (!CacheManager::saveArchived(archived, listKey()))
        qWarning("the download list could not be archived; it is kept in memory");
}

bool DownloadStore::saveNow() {
    if (!isSaving()) return true;
    m_dirty = false;
    // Anything still on the worker is older than this and will be dropped.
    m_storedGeneration = ++m_generation;
    return CacheManager::saveArchived(CacheManager::archive(platform::recordList(copiesOf(m_records))),
                                      listKey());
}

void DownloadStore::reset() {
    saveNow();
    m_read = false;
    m_records.clear();
}

} // namespace pictures
