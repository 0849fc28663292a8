#pragma once

#include "platform/base/KeyedArchiver.h"
#include "platform/base/WriteRetry.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The operations shared by the cache file and user defaults: plain values and
// keyed archives of one object or an array of records, under string keys. An
// archive that does not decode is never replaced: reading or overwriting it
// first moves it to `<key>.damaged-<ms>` in the same store, and logs it.
class ArchiveStore {
public:
    // What became of a write of the file (platform::DataFolder's rule: a
    // refusal for want of room may land later; one for what it is would be
    // refused again). A read that fails sets `ok` false and, where it was
    // given, `failure` to what became of making the file it lacks.
    using WriteResult = platform::DataFolder::WriteResult;
    using Reader = std::function<QVariantMap(bool* ok, WriteResult* failure)>;
    using Writer = std::function<WriteResult(const QVariantMap&)>;
    ArchiveStore(Reader r, Writer w);
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // How changes reach the file. `Now`: every change is written before the
    // call returns. `Coalesced`: the changes of one turn of the event loop
    // are written once, at the end of the turn (or at `flush()`); until then
    // reads see them. Without an event loop every change is written at once.
    enum class Writes { Now, Coalesced };
    void setWrites(Writes writes) { m_writes = writes; }
    // Writes every pending change; true when nothing is left unwritten.
    // Changes whose write the disk refused for want of room are tried again
    // on their own, later and later (platform::WriteRetry), until they are
    // written; each try, and a flush, is made only where it may land now
    // (setRoom), and a flush not within WriteRetry::kFirstMs of the disk's
    // refusal of the same changes to a flush: a flush after another (the
    // quit's, then the one at the application object's end) writes them
    // once. Changes refused for what they make (a file over its limit, a
    // name that cannot be made) are not tried again, by a retry or a flush,
    // until another change comes.
    bool flush() const;
    // The end-of-turn write handed to another thread: `start` writes `all`
    // there and calls `done` back on this thread with whether it wrote;
    // `wait` waits for the write under way and calls its `done` at once (a
    // flush must not be overtaken by it). Changes stay pending, and reads see
    // them, until the write that holds them is done.
    struct LaterWrites {
        std::function<void(const QVariantMap& all, std::function<void(WriteResult)> done)> start;
        std::function<void()> wait;
    };
    void setLaterWrites(LaterWrites later) { m_later = std::move(later); }
    // Whether a write of the file holding `all` may land, asked before each
    // write once one was refused for want of room (`asRefused`: `all` is
    // what that write held), from what the disk refused, not from a
    // prediction of what fits: a write it says would be refused again is not
    // made (nothing is made of `all`), and is tried again later; a flush says
    // how many changes it left unwritten.
    using Room = std::function<bool(const QVariantMap& all, bool asRefused)>;
    void setRoom(Room room) { m_room = std::move(room); }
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
    // Stores an archive already made under `key`, as saveObjectValue stores
    // the one it makes.
    bool saveArchive(const QByteArray& archive, const QString& key) const;
    bool removeObjectForKey(const QString& key) const;
    bool hasCache(const QString& key) const;
    QVariantMap allValue() const;

private:
    bool update(const std::function<void(QVariantMap&)>& change) const;
    // The file's values with the pending changes over them.
    QVariantMap current(bool* ok) const;
    void scheduleFlush() const;
    void flushLater() const;
    void writtenLater(WriteResult result, const QHash<QString, quint64>& versions, quint64 version) const;
    // A write of the changes up to `version` failed: tried again where room
    // may let it land, else not before another change.
    void notWritten(WriteResult result, quint64 version) const;
    // The pending changes are those a write refused for what they make.
    bool refusedAsTheyAre() const;
    // False when a write of `all` would be refused again (setRoom).
    bool mayLand(const QVariantMap& all) const;
    // The pending changes are those whose write by a flush the disk refused
    // for want of room less than WriteRetry::kFirstMs ago.
    bool flushRefusedJustNow() const;
    // flush(); `retrying`: the retry's own try, which a refusal just now
    // does not hold back.
    bool writePending(bool retrying) const;
    void retryPending() const;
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
    Reader m_read;
    Writer m_write;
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
    // The changes up to this number were refused for what they make.
    mutable std::optional<quint64> m_refusedAt;
    // The changes up to this number were refused for want of room; a flush
    // told that those up to the second were left unwritten.
    mutable std::optional<quint64> m_noRoomAt;
    // The changes up to this number were refused for want of room as a
    // flush wrote them, at this time (Scheduler::nowMs).
    mutable std::optional<quint64> m_flushNoRoomAt;
    mutable qint64 m_flushNoRoomAtMs = 0;
    mutable std::optional<quint64> m_noRoomToldAt;
    Room m_room;
    std::unique_ptr<platform::WriteRetry> m_retry;
    // Waiting for the changes up to a number to be written.
    mutable QList<std::pair<quint64, std::function<void()>>> m_waiting;
};
