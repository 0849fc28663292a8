#pragma once

#include "LMRDownloadListModel.h"

#include <QList>

namespace pictures {

// The downloaded and downloading albums, in the order the downloads screen
// shows them, cached under KeyDownloadList. Decoded from the cache file when
// first asked for, so a long list costs the launch nothing until a screen or
// a download needs it; every LMRConfigManager::prepareData makes it read
// again. Changes stay in memory until `save()`. Main thread only.
class DownloadStore {
public:
    static DownloadStore& shared();

    const QList<LMRDownloadListModelPtr>& records();
    // Whether this run has read the list yet.
    bool isRead() const { return m_read; }

    void prepend(const LMRDownloadListModelPtr& record);
    void append(const LMRDownloadListModelPtr& record);
    // Removes that very record, not another record of the same album.
    bool remove(const LMRDownloadListModelPtr& record);
    // Empties the list in memory; the cache keeps what it holds.
    void clear();
    // Writes the whole list under KeyDownloadList.
    bool save();
    // Forgets the list: it is read from the cache when next asked for.
    void reset();

private:
    DownloadStore();
    void ensureRead();
    QList<LMRDownloadListModelPtr> m_records;
    bool m_read = false;
};

} // namespace pictures
