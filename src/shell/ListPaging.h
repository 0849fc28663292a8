#pragma once

#include "core/CacheManager.h"
#include "core/Ids.h"
#include "core/LoadState.h"
#include "core/RecordFields.h"
#include "core/RequestLayer.h"
#include "platform/ui/ScrollView.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace shell {

// The rules every paged list follows, kept once: the list's state and
// end-of-list flag, the page requests and how their replies are read, the
// load-more and refresh-control tests, and the end of refreshing. Items and
// their cache are kept by PagedList<T> below, which is what a list uses.
//
// A reply is read once, here: `code` 1 with an empty `data` is an empty page
// (it ends the list), `code` 1 with a `data` array is a page of items. A reply
// with another `code`, or a body that is not a JSON object (it has no `code`
// 1), does what the list's Refused setting says; a `code` 1 whose `data` is
// neither empty nor an array, or an array of which no item is a record (a
// JSON object), is damaged: it leaves the list idle, so that the next scroll
// asks again. Items that are no record beside records are skipped. Whatever
// happens, a page that is not accepted leaves the items and their cache as
// they were. Only a transport failure (or the Fails setting) leaves the list
// failed.
//
// Only the latest answer counts: a reply to a request sent before a later
// first page is dropped, so an old page never lands on a list that has been
// replaced meanwhile.
class ListPaging {
public:
    // The list's state. NotLoaded only for lists that say so before their
    // first load.
    using Status = LoadState;
    static constexpr Status NotLoaded = LoadState::NotLoaded;
    static constexpr Status Loading = LoadState::Loading;
    static constexpr Status Idle = LoadState::Idle;
    static constexpr Status Failed = LoadState::Failed;
    // What a reply whose `code` is not 1 does.
    enum class Refused {
        Fails,     // the failure path: state Failed
        StaysIdle, // the list goes back to Idle, unchanged
    };
    // How a page request ended, as told to the list.
    enum class Outcome {
        Page,    // items replaced or appended (an empty page too)
        Refused, // not a page, and the list is Idle again: a refusal under
                 // Refused::StaysIdle, or a `data` that is no list
        Failed,  // transport, status, or refused (unreadable body included) with Refused::Fails
    };

    static constexpr qreal kLoadMoreDistance = 200;    // from the end of the content
    static constexpr qreal kRefreshDragDistance = 108; // beyond the top, refresh-control lists
    static constexpr double kRefreshEndDelay = 0.3;    // seconds after the reply

    struct Request {
        // What is asked: the page endpoint of a subsystem's request layer
        // (pages are never protected writes) and the fields it sends; the
        // paging keys of a next page join the fields.
        requests::Endpoint endpoint{};
        QVariantMap fields{};
        // Where the page's items lie in the reply, from its root.
        QStringList payload{QStringLiteral("data")};
        // Runs on the latest reply whose `code` is 1, before its items are
        // read: for what else the reply carries beside the page.
        std::function<void(const ReplyEnvelope& reply)> replied{};
        // Where an accepted page of this request is cached, for lists whose
        // cache key changes with what they show; empty: the list's own key.
        QString cacheKey{};
    };
    // The page request of an endpoint of a subsystem's request layer.
    static Request request(const requests::Endpoint& endpoint, const QVariantMap& fields,
                           QStringList payload = {QStringLiteral("data")});
    using Done = std::function<void(Outcome outcome)>;

    explicit ListPaging(Refused refused = Refused::Fails, Status initial = Idle);

    Status status() const { return m_status; }
    // For lists whose footer sets the state itself rather than through a page request.
    void setStatus(Status status) { m_status = status; }
    bool isLoading() const { return m_status == Loading; }
    bool noMore() const { return m_noMore; }
    void setNoMore(bool noMore) { m_noMore = noMore; }
    Refused refused() const { return m_refused; }
    // Why the last page answered went unaccepted (a refusal with the
    // server's reason, a failure, a damaged reply); nothing after a page.
    const std::optional<requests::Error>& lastError() const { return m_lastError; }

    // The load-more test, run on every scroll: offset above 0, within 200 pt
    // of the end, not loading, not at the end. A failed state does not block
    // it, but a list whose last page went unanswered (failed or refused) asks
    // again at most once each time its end comes into sight: not again while
    // the end stays in sight, however the list moves (a glide, a bounce, the
    // room its failure line takes), only once the user has scrolled it more
    // than 200 pt away from the end and comes back. Within one approach it
    // also asks at most once in each gesture of the user's (a drag with the
    // glide after it, or turns of the wheel with no pause of a second or
    // more between them, ScrollView::gestureCount). A true answer counts as
    // asked: the caller sends the page.
    bool shouldLoadMore(const platform::ScrollView& list) const;
    // What the load-more test keeps of a scroll, for lists that run the test
    // only at times (when a drag ends): whether the end has left sight.
    void noteScroll(const platform::ScrollView& list) const;
    // Scrolled down and within 200 pt of the end of the content.
    static bool isNearTheEnd(const platform::ScrollView& list);
    // Lists with the platform's refresh control: a drag released at or beyond
    // 108 pt above the top, while not loading. A wheel never pulls.
    bool shouldRefreshAfterDrag(const platform::ScrollView& list) const;

    // The page after an item is asked for by its id (lastId) and, for some
    // lists, its time (lastTime), as the server wants them.
    static QVariantMap pagingKeys(const QVariant& lastId);
    static QVariantMap pagingKeys(const QVariant& lastId, qint64 lastTime);
    // An item's own id, sent as it came.
    template <class K> static QVariantMap pagingKeys(const core::Id<K>& lastId) {
        return pagingKeys(lastId.value());
    }
    template <class K> static QVariantMap pagingKeys(const core::Id<K>& lastId, qint64 lastTime) {
        return pagingKeys(lastId.value(), lastTime);
    }
    // The paging keys of a list whose items hold their id (and time) in these
    // members: the pagingKeys setting of a PagedList.
    template <class T, class Id> static std::function<QVariantMap(const T&)> keysOf(Id T::*id) {
        return [id](const T& last) { return pagingKeys(last.*id); };
    }
    // The time may be a member of a base the record shares with others.
    template <class T, class Id, class Time, class TimeOwner>
    requires std::derived_from<T, TimeOwner>
    static std::function<QVariantMap(const T&)> keysOf(Id T::*id, Time TimeOwner::*time) {
        return [id, time](const T& last) { return pagingKeys(last.*id, last.*time); };
    }

    // Ends a refresh 0.3 s after a reply (unless `context` has gone).
    static void endRefreshingLater(std::function<void()> end, QObject* context);

protected:
    using Accept = std::function<void(bool first, const QVariantList& items)>;
    // Sets the state to Loading and sends the request. On an accepted page
    // `accept` runs, then noMore follows the page and the state is Idle; then
    // `done` runs. Nothing runs once `context` is gone.
    requests::Operation send(bool first, const Request& request, QObject* context, Accept accept, Done done);
    // State Idle, noMore cleared, and answers to requests already sent dropped.
    void clearPaging();

    bool m_laterPagesClearNoMore = true;

private:
    Status m_status;
    Refused m_refused;
    bool m_noMore = false;
    quint64 m_firstPages = 0;  // first pages sent so far
    bool m_unanswered = false; // the last page answered was not accepted
    std::optional<requests::Error> m_lastError;
    // The list's gesture in which the load-more test last said yes.
    mutable std::optional<quint64> m_askedInGesture;
    // The end of the list has been out of sight since the test last said yes.
    mutable bool m_endLeft = true;
};

// A paged list of records of type T, with its optional cache.
//
//   shell::PagedList<LMRFooModel> m_foos{{.cacheKey = LMRConstant::KeyFoo,
//       .pagingKeys = shell::ListPaging::keysOf(&LMRFooModel::fid, &LMRFooModel::time)}};
//   m_foos.showCache();                                    // cache first
//   m_foos.loadFirstPage(request, this, [this](auto) { reloadData(); });   // replaces the items
//   // on every scroll:
//   if (m_foos.shouldLoadMore(*this)) m_foos.loadNextPage(request, this, ...); // appends
//
// The next page's request gets the paging keys of the last item held. An
// accepted page is saved under the cache key (when there is one).
template <class T> class PagedList : public ListPaging {
public:
    using Ptr = std::shared_ptr<T>;
    using Items = QList<Ptr>;

    struct Settings {
        Refused refused = Refused::Fails;
        Status initial = Idle;
        QString cacheKey{}; // empty: nothing cached
        // lastId (and lastTime) of an item, sent with the page after it.
        std::function<QVariantMap(const T& item)> pagingKeys{};
        // An empty first page empties the list (or keeps what it holds).
        bool emptyFirstPageClears = true;
        // A later page with items clears noMore (or only a first page does).
        bool laterPagesClearNoMore = true;
        // Runs on the records of every accepted page before they are kept.
        std::function<void(const Items& page, bool first)> received{};
    };

    explicit PagedList(Settings settings = {})
        : ListPaging(settings.refused, settings.initial), m_settings(std::move(settings)) {
        m_laterPagesClearNoMore = m_settings.laterPagesClearNoMore;
    }

    const Items& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    Ptr at(int index) const { return m_items.value(index); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // What the list shows before (or instead of) its first page.
    void setItems(const Items& items) { m_items = items; }
    // The copy kept under the cache key.
    void showCache() requires std::is_base_of_v<platform::Codable, T> {
        m_items = CacheManager::records<T>(m_settings.cacheKey);
    }
    // Empties the list for another content: state Idle, noMore cleared, and
    // answers to requests sent before are dropped. The cache is left alone.
    void clear() {
        m_items.clear();
        clearPaging();
    }
    // A local change (an item added on the device); the cache is
    // the owner's to save.
    void prepend(const Ptr& item) { m_items.prepend(item); }

    requests::Operation loadFirstPage(const Request& request, QObject* context, Done done = {}) {
        return send(true, request, context, accept(request.cacheKey), std::move(done));
    }
    // Appends the page after the last item held. With no item held there is
    // nothing to page after: the bare first-page request goes out and its
    // page becomes the list, so that a list never waits in Loading for an
    // answer nobody asked for.
    requests::Operation loadNextPage(Request request, QObject* context, Done done = {}) {
        if (m_items.isEmpty()) return send(true, request, context, accept(request.cacheKey), std::move(done));
        if (m_settings.pagingKeys) request.fields.insert(m_settings.pagingKeys(*m_items.constLast()));
        return send(false, request, context, accept(request.cacheKey), std::move(done));
    }

private:
    Accept accept(const QString& requestKey) {
        const QString key = requestKey.isEmpty() ? m_settings.cacheKey : requestKey;
        return [this, key](bool first, const QVariantList& data) {
            const Items page = records::recordsOfArray<T>(data);
            if (m_settings.received) m_settings.received(page, first);
            if (first && (!page.isEmpty() || m_settings.emptyFirstPageClears))
                m_items = page;
            else
                m_items.append(page);
            if constexpr (std::is_base_of_v<platform::Codable, T>)
                if (!key.isEmpty()) CacheManager::saveRecords(m_items, key);
        };
    }

    Settings m_settings;
    Items m_items;
};

} // namespace shell
