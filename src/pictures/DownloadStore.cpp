#include "DownloadStore.h"

#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"

namespace pictures {

DownloadStore& DownloadStore::shared() {
    static DownloadStore* store = new DownloadStore; // records' chains may outlive static destruction
    return *store;
}

DownloadStore::DownloadStore() {
    LMRConfigManager::addDataResetHook([] { shared().reset(); });
}

void DownloadStore::ensureRead() {
    if (m_read) return;
    m_read = true;
    m_records = CacheManager::records<LMRDownloadListModel>(QLatin1String(LMRConstant::KeyDownloadList));
}

const QList<LMRDownloadListModelPtr>& DownloadStore::records() {
    ensureRead();
    return m_records;
}

void DownloadStore::prepend(const LMRDownloadListModelPtr& record) {
    ensureRead();
    if (record) m_records.prepend(record);
}

void DownloadStore::append(const LMRDownloadListModelPtr& record) {
    ensureRead();
    if (record) m_records.append(record);
}

bool DownloadStore::remove(const LMRDownloadListModelPtr& record) {
    ensureRead();
    return record && m_records.removeAll(record) > 0;
}

void DownloadStore::clear() {
    m_read = true;
    m_records.clear();
}

bool DownloadStore::save() {
    ensureRead();
    return CacheManager::saveRecords(m_records, QLatin1String(LMRConstant::KeyDownloadList));
}

void DownloadStore::reset() {
    m_read = false;
    m_records.clear();
}

} // namespace pictures
