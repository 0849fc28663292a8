#pragma once

#include "platform/base/KeyedArchiver.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

// The operations shared by the cache file and user defaults: plain values and
// keyed archives of one object or an array of records, under string keys. An
// archive that does not decode is never replaced: reading or overwriting it
// first moves it to `<key>.damaged-<ms>` in the same store, and logs it.
class ArchiveStore {
public:
    using Reader = std::function<QVariantMap(bool* ok)>;
    using Writer = std::function<bool(const QVariantMap&)>;
    // The reader may hand out stand-ins for values it has not decoded yet (a
    // long list's archive); `plain` turns a value it gave into the value it
    // stands for, and the writer takes the stand-ins back.
    using Plain = std::function<QVariant(const QVariant&)>;
    ArchiveStore(Reader r, Writer w, Plain plain = {})
        : m_read(std::move(r)), m_write(std::move(w)), m_plain(std::move(plain)) {}

    // How changes reach the file. `Now`: every change is written before the
    // call returns. `Coalesced`: the changes of one turn of the event loop
    // are written once, at the end of the turn (or at `flush()`); until then
    // reads see them. Without an event loop every change is written at once.
    enum class Writes { Now, Coalesced };
    void setWrites(Writes writes) { m_writes = writes; }
    // Writes every pending change; true when nothing is left unwritten.
    bool flush() const;
    // The end-of-turn write handed to another thread: `start` writes `all`
    // there and calls `done` back on this thread with whether it wrote;
    // `wait` waits for the write under way and calls its `done` at once (a
    // flush must not be overtaken by it). Changes stay pending, and reads see
    // them, until the write that holds them is done.
    struct LaterWrites {
        std::function<void(const QVariantMap& all, std::function<void(bool written)> done)> start;
        std::function<void()> wait;
    };
    void setLaterWrites(LaterWrites later) { m_later = std::move(later); }
    // Runs `then` on a later turn of the event loop, once the file holds
    // every change made so far (at once when nothing is pending).
    void whenWritten(std::function<void()> then) const;
    bool hasPendingWrites() const;
    // Called with every array of records read from the store, after it
    // decoded and before the caller sees it (`saving` false), and with every
    // array about to be saved (`saving` true): the records are the caller's
    // to change.
    using ArrayHook = std::function<void(const QString& key, QVariantList& records, bool saving)>;
    void setArrayHook(ArrayHook hook) { m_arrayHook = std::move(hook); }
    // Turns a value handed to a save into the value reading it back from the
    // file gives (an int comes back as a 64-bit integer), so that reads of a
    // pending change give what they will give once it is written.
    using Normalise = std::function<QVariant(const QVariant&)>;
    void setNormalise(Normalise normalise) { m_normalise = std::move(normalise); }

    QVariant valueForKey(const QString& key) const;
    bool saveValue(const QVariant& value, const QString& key) const;
    // A QVariantList, or an invalid QVariant when the key holds no array archive.
    QVariant objectArrayForKey(const QString& key) const;
    int objectArrayCountForKey(const QString& key) const;
    bool saveObjectArray(const QVariantList& array, const QString& key) const;
    QVariant objectValueForKey(const QString& key) const;
    bool saveObjectValue(const QVariant& object, const QString& key) const;
    // Stores an archive already made (its bytes, or a stand-in the store's
    // Plain turns into them) under `key`, as saveObjectValue stores the one
    // it makes.
    bool saveArchive(const QVariant& archive, const QString& key) const;
    bool removeObjectForKey(const QString& key) const;
    bool hasCache(const QString& key) const;
    QVariantMap allValue() const;

private:
    bool update(const std::function<void(QVariantMap&)>& change) const;
    // The file's values with the pending changes over them.
    QVariantMap current(bool* ok) const;
    void scheduleFlush() const;
    void flushLater() const;
    void writtenLater(bool written, const QHash<QString, quint64>& versions) const;
    void tellWritten() const;
    // The archive under `key` decoded; one that does not decode is kept
    // under `<key>.damaged-<ms>` in the same store and reads as nothing.
    QVariant decoded(const QString& key) const;
    // `raw`, the archive under `key`, unarchived. The property list inside an
    // archive is parsed once for the same bytes and kept; what it decodes
    // into (records) is made anew by every call.
    QVariant unarchive(const QString& key, const QByteArray& raw, bool* ok) const;
    // Whether `raw`, the archive under `key`, decodes: known without decoding
    // it again once it was.
    bool decodes(const QString& key, const QByteArray& raw) const;
    void forgetParsedExcept(const QVariantMap& all) const;
    QVariant plain(const QVariant& stored) const { return m_plain ? m_plain(stored) : stored; }
    bool sameValues(const QVariantMap& a, const QVariantMap& b) const;
    Reader m_read;
    Writer m_write;
    Plain m_plain;
    struct Parsed {
        QByteArray raw;
        std::optional<QVariant> list; // parsed (invalid: not a property list), or not yet
        std::optional<bool> decodes;
    };
    mutable QMutex m_parsedLock;
    mutable QHash<QString, Parsed> m_parsed;
    Writes m_writes = Writes::Now;
    ArrayHook m_arrayHook;
    Normalise m_normalise;
    // Changes not yet written: a key's new value, or an invalid value for a
    // removed key. Written over a fresh read of the file, so another
    // process's change to other keys is kept.
    mutable QRecursiveMutex m_pendingLock;
    mutable QMap<QString, QVariant> m_pending;
    // Each pending change is numbered, so a write that ends after a key
    // changed again leaves the newer value pending.
    mutable QHash<QString, quint64> m_pendingVersion;
    mutable quint64 m_version = 0;
    mutable bool m_flushScheduled = false;
    LaterWrites m_later;
    mutable bool m_writingLater = false;
    // Waiting for the changes up to a number to be written.
    mutable QList<std::pair<quint64, std::function<void()>>> m_waiting;
};

// Class operations over Library/Info/Info-Default.plist. The file is parsed
// once and kept in memory; each call checks that the file on disk is still the
// one kept (and reads it again when not). Saves coalesce: the changes of one
// turn of the event loop are written once, atomically, at the end of the
// turn; `flush()` writes what is pending at once (before the application
// goes to the background or quits, and when a test asks).
class CacheManager {
public:
    static constexpr const char* FileName = "Info-Default.plist";
    // The file is read up to this size and never written larger: a save that
    // would make it larger fails and leaves the file as it was, so a file
    // this application wrote is never refused for its size (40,000 download
    // records take about 40 MB). A larger file is damaged or planted; it is
    // set aside like any file that does not read.
    static constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
    // The cache files that did not read, kept beside the file for inspection
    // (`Info-Default.plist.damaged-<ms>`), newest first. Regular files only.
    static QStringList setAsideFiles();

    static QVariant valueForKey(const QString& key);
    static bool saveValue(const QVariant& value, const QString& key);
    static QVariant objectArrayForKey(const QString& key);
    static int objectArrayCountForKey(const QString& key);
    static bool saveObjectArray(const QVariantList& array, const QString& key);
    static QVariant objectValueForKey(const QString& key);
    static bool saveObjectValue(const QVariant& object, const QString& key);
    static bool removeObjectForKey(const QString& key);
    static bool hasCache(const QString& key);
    static QVariantMap allValue();

    // A keyed archive of a value and what the file will hold for it, made on
    // any thread from values no other thread touches meanwhile: a long list
    // is archived off the main thread, then stored with `saveArchived` (on
    // the main thread), as saveObjectValue would store it. The array hook
    // does not see such a list.
    class Archived {
    public:
        bool isValid() const { return m_value.isValid(); }

    private:
        friend class CacheManager;
        QVariant m_value;
    };
    static Archived archive(const QVariant& value);
    static bool saveArchived(const Archived& archived, const QString& key);
    // Changes the array of records under `key` off the main thread: the
    // archive the key holds once the changes asked before this one are
    // stored is decoded on a thread of the cache's, the
    // records (the array hook does not see them) go through `change` there,
    // which says whether it changed any, and a changed array is archived
    // there too. The archive is then stored on the main thread, as
    // saveArchived would, unless the key was saved or removed meanwhile (that
    // change is the newer). Until then reads give the key as it was. `change`
    // runs on another thread: it may touch only the records and what it owns.
    // Nothing happens when the key holds no archive.
    static void changeRecordsLater(const QString& key, std::function<bool(QVariantList& records)> change);
    // Stores the changes of changeRecordsLater on their way now: the batch
    // under way once it is done, the others made on this thread.
    static void finishChangingRecords();
    // Writes what is pending, after the flush hooks had their say and the
    // changes of records on their way were stored; true when the file holds
    // every change.
    static bool flush();
    // See ArchiveStore::whenWritten; the changes of records on their way
    // (changeRecordsLater) count as changes made so far.
    static void whenWritten(std::function<void()> then);
    // Runs at each `flush()`, before the pending changes are written: what
    // is kept in memory to save later is saved here.
    static void addFlushHook(std::function<void()> hook);
    // See ArchiveStore::setArrayHook; one hook for the cache file.
    static void setArrayHook(ArchiveStore::ArrayHook hook);

    template <class T> static QList<std::shared_ptr<T>> records(const QString& key) {
        return platform::recordsFrom<T>(objectArrayForKey(key).toList());
    }
    template <class T> static bool saveRecords(const QList<std::shared_ptr<T>>& list, const QString& key) {
        return saveObjectArray(platform::recordList(list), key);
    }
    template <class T> static std::shared_ptr<T> record(const QString& key) {
        return platform::recordFrom<T>(objectValueForKey(key));
    }

    static const ArchiveStore& store();
};
