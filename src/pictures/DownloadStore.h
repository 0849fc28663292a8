#pragma once

#include "LMRDownloadListModel.h"
#include "core/CacheManager.h"

#include <QList>
#include <QObject>
#include <memory>

namespace pictures {

// The downloaded and downloading albums, in the order the downloads screen
// shows them, cached under KeyDownloadList. Decoded from the cache file when
// first asked for, so a long list costs the launch nothing until a screen or
// a download needs it; every LMRConfigManager::prepareData makes it read
// again. Changes stay in memory until `save()`. Main thread only.
//
// A save archives the list on a worker thread (a list of thousands of albums
// takes longer than a frame to archive) and stores it once archived; the
// saves of one turn of the event loop make one archive. Whatever is still on
// its way is archived on the spot when the cache file is flushed (background,
// quit, the crash handler, another data folder) and when the list is read
// again, so nothing saved is lost. A record the list holds saves it when what
// is stored of the record changes on its own (its download stops or ends).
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
    // Empties the list in memory, once a save still on its way is stored;
    // the cache keeps what it holds.
    void clear();
    // Saves the whole list under KeyDownloadList. False only when the list
    // cannot be archived.
    bool save();
    // A save is waiting to be archived or stored.
    bool isSaving() const { return m_dirty || m_lastArchiving > m_storedGeneration; }
    // Forgets the list: it is read from the cache when next asked for (after
    // a save still on its way is stored).
    void reset();

private:
    DownloadStore();
    void ensureRead();
    // The list saves itself when the record tells of a change.
    static void hold(const LMRDownloadListModelPtr& record);
    void archiveOnWorker();
    void stored(const CacheManager::Archived& archived, quint64 generation, const QString& home);
    // Archives and stores the list on this thread, when a save waits.
    bool saveNow();

    QList<LMRDownloadListModelPtr> m_records;
    bool m_read = false;
    // A save asked for whose list is not archived yet.
    bool m_dirty = false;
    bool m_archiveQueued = false;
    // Archives are numbered as they are made; one that arrives older than
    // the last stored is dropped.
    quint64 m_generation = 0;
    quint64 m_lastArchiving = 0; // the last handed to a worker
    quint64 m_storedGeneration = 0;
    std::unique_ptr<QObject> m_context; // receives the worker's archives on the main thread
};

} // namespace pictures
