#pragma once

#include "core/HTTPRequestClient.h"
#include "platform/ScrollView.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace shell {

// The rules every list screen follows, kept once: the list's state (1 while
// a request is under way, 2 idle, 3 after a failure) and its end-of-list
// flag, the paging keys of the last item held, the load-more and
// refresh-control tests, the page requests, and the end of refreshing.
//
// A list owns one ListPaging, shows its cached copy first, then calls
// loadFirstPage(); on every scroll it asks shouldLoadMore() and calls
// loadNextPage() with pagingKeys() of its last item. A reply whose payload is
// empty sets noMore. Only the latest answer counts: a reply to a request sent
// before a later first page is dropped, so an old page never lands on a list
// that has been replaced meanwhile.
class ListPaging {
public:
    enum Status { Loading = 1, Idle = 2, Failed = 3 };

    static constexpr qreal kLoadMoreDistance = 200;    // from the end of the content
    static constexpr qreal kRefreshDragDistance = 108; // beyond the top, refresh-control lists
    static constexpr double kRefreshEndDelay = 0.3;    // seconds after the reply

    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    bool isLoading() const { return m_status == Loading; }
    bool noMore() const { return m_noMore; }
    void setNoMore(bool noMore) { m_noMore = noMore; }
    // Whether a later page with items clears noMore (the default) or only a
    // first page does.
    void setLaterPagesClearNoMore(bool clears) { m_laterPagesClearNoMore = clears; }

    // The load-more test, run on every scroll: offset above 0, within 200 pt
    // of the end, not loading, not at the end. A failed state does not block it.
    bool shouldLoadMore(const platform::ScrollView& list) const;
    // Scrolled down and within 200 pt of the end of the content.
    static bool isNearTheEnd(const platform::ScrollView& list);
    // Lists with the platform's refresh control: a drag released at or beyond
    // 108 pt above the top, while not loading.
    bool shouldRefreshAfterDrag(const platform::ScrollView& list) const;

    static QVariantMap pagingKeys(const QVariant& lastId);
    static QVariantMap pagingKeys(const QVariant& lastId, qint64 lastTime);

    // Reads a reply body into the items of a page; no value means the reply
    // takes the failure path.
    using PayloadReader = std::function<std::optional<QVariantList>(const ReplyEnvelope& reply)>;
    // The envelope's `data`: the body must be a JSON object (its `code` is not
    // looked at); an empty `data` is an empty page, an array its items, and
    // anything else a failure.
    static std::optional<QVariantList> dataArray(const ReplyEnvelope& reply);

    struct Request {
        QString url;
        QVariantMap parameters; // sent as given: add the common parameters first
        QByteArray method = "GET";
        bool rawReplies = false;
        double timeout = 0; // seconds; 0 keeps the client's default
        PayloadReader read = &ListPaging::dataArray;
    };
    using PageHandler = std::function<void(const QVariantList& items)>;
    using FailureHandler = std::function<void()>;

    // Sets the state to 1 and sends the request; on an answer the state is 2
    // and noMore follows the page before `onPage` runs, on a failure the
    // state is 3 before `onFailure` runs. Nothing runs once `context` is gone.
    HTTPOperationPtr loadFirstPage(const Request& request, QObject* context, PageHandler onPage,
                                   FailureHandler onFailure = {});
    HTTPOperationPtr loadNextPage(const Request& request, QObject* context, PageHandler onPage,
                                  FailureHandler onFailure = {});

    // Ends a refresh 0.3 s after a reply (unless `context` has gone).
    static void endRefreshingLater(std::function<void()> end, QObject* context);

private:
    HTTPOperationPtr load(bool first, const Request& request, QObject* context, PageHandler onPage,
                          FailureHandler onFailure);

    int m_status = Idle;
    bool m_noMore = false;
    bool m_laterPagesClearNoMore = true;
    quint64 m_firstPages = 0; // first pages sent so far
};

} // namespace shell
