#include "ListPaging.h"

#include "Function.h"
#include "core/HTTPManager.h"
#include "core/ReplyEnvelope.h"

#include <QPointer>

namespace shell {

bool ListPaging::isNearTheEnd(const platform::ScrollView& list) {
    const qreal y = list.contentOffset().y();
    return y > 0 && list.contentSize().height() - y < list.boundsSize().height() + kLoadMoreDistance;
}

bool ListPaging::shouldLoadMore(const platform::ScrollView& list) const {
    return isNearTheEnd(list) && m_status != Loading && !m_noMore;
}

bool ListPaging::shouldRefreshAfterDrag(const platform::ScrollView& list) const {
    return list.contentOffset().y() <= -kRefreshDragDistance && m_status != Loading;
}

QVariantMap ListPaging::pagingKeys(const QVariant& lastId) {
    return {{QStringLiteral("lastId"), lastId}};
}

QVariantMap ListPaging::pagingKeys(const QVariant& lastId, qint64 lastTime) {
    return {{QStringLiteral("lastId"), lastId}, {QStringLiteral("lastTime"), qlonglong(lastTime)}};
}

std::optional<QVariantList> ListPaging::dataArray(const ReplyEnvelope& reply) {
    if (!reply.isJson()) return std::nullopt;
    const QVariant data = reply.data();
    if (Function::empty(data)) return QVariantList{};
    if (data.typeId() != QMetaType::QVariantList) return std::nullopt;
    return data.toList();
}

HTTPOperationPtr ListPaging::loadFirstPage(const Request& request, QObject* context, PageHandler onPage,
                                           FailureHandler onFailure) {
    return load(true, request, context, std::move(onPage), std::move(onFailure));
}

HTTPOperationPtr ListPaging::loadNextPage(const Request& request, QObject* context, PageHandler onPage,
                                          FailureHandler onFailure) {
    return load(false, request, context, std::move(onPage), std::move(onFailure));
}

HTTPOperationPtr ListPaging::load(bool first, const Request& request, QObject* context, PageHandler onPage,
                                  FailureHandler onFailure) {
    Q_ASSERT(context); // the owner of this object: callbacks must not outlive it
    m_status = Loading;
    if (first) ++m_firstPages;
    const quint64 sentAfter = m_firstPages;
    auto current = [this, sentAfter] { return sentAfter == m_firstPages; };
    auto failed = [this, current, onFailure] {
        if (!current()) return;
        m_status = Failed;
        if (onFailure) onFailure();
    };
    auto client = HTTPManager::manager(context);
    if (request.rawReplies) client->setResponseMode(HTTPRequestClient::ResponseMode::Raw);
    if (request.timeout > 0) client->setTimeoutInterval(request.timeout);
    auto success = [this, first, current, failed, onPage, read = request.read](const ReplyEnvelope& reply) {
        if (!current()) return;
        const std::optional<QVariantList> items = read(reply);
        if (!items) return failed();
        m_status = Idle;
        if (items->isEmpty())
            m_noMore = true;
        else if (first || m_laterPagesClearNoMore)
            m_noMore = false;
        if (onPage) onPage(*items);
    };
    auto failure = [failed](const HTTPOperationPtr&, const HTTPError&) { failed(); };
    if (request.method == "POST") return client->POST(request.url, request.parameters, success, failure);
    return client->GET(request.url, request.parameters, success, failure);
}

void ListPaging::endRefreshingLater(std::function<void()> end, QObject* context) {
    Function::runBlockAfterDelay(kRefreshEndDelay, std::move(end), context);
}

} // namespace shell
