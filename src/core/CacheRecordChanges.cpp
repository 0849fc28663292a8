// The list overlay's side of the cache: the changes the reaction store makes
// to the lists of records kept in the cache file (a like laid over every
// cached list that holds the post), decoded, changed and archived off the
// main thread, then stored as a save stores them.
#include "CacheManager.h"

#include "platform/base/Configuration.h"
#include "platform/base/KeyedArchiver.h"

#include <QCoreApplication>
#include <QHash>
#include <future>
#include <memory>
#include <thread>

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
        const QVariant value = platform::KeyedUnarchiver::unarchive(work.raw, &ok);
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

} // namespace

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
