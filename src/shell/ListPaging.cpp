/*
 * Carries out the paging rules the header declares: the scroll tests decide when a page or a
 * refresh is due, and send issues a page request and reads its reply. Each request is stamped with
 * the count of first pages sent so far, and a reply is dropped once that count has moved on;
 * clearPaging moves it too. The reply handlers set the status, noMore, the last error and
 * m_unanswered. shouldLoadMore reads m_unanswered, along with its own end-left and gesture marks,
 * to limit retries.
 */
#include "ListPaging.h"

#include "Function.h"
#include "core/ReplyEnvelope.h"

namespace shell {

ListPaging::Request ListPaging::request(const requests::Endpoint& endpoint, const QVariantMap& fields,
                                        QStringList payload) {
    return Request{.endpoint = endpoint, .fields = fields, .payload = std::move(payload)};
}

ListPaging::ListPaging(Refused refused, Status initial) : m_status(initial), m_refused(refused) {}

bool ListPaging::isNearTheEnd(const platform::ScrollView& list) {
    // Requiring y > 0 keeps an unscrolled list from counting. Example: content 1000 high, bounds
    // 600, y 250 gives 750 < 800, so the end is near.
    const qreal y = list.contentOffset().y();
    return y > 0 && list.contentSize().height() - y < list.boundsSize().height() + kLoadMoreDistance;
}

void ListPaging::noteScroll(const platform::ScrollView& list) const {
    if (!isNearTheEnd(list)) m_endLeft = true;
}

bool ListPaging::shouldLoadMore(const platform::ScrollView& list) const {
    // This runs before the early returns, so the end leaving sight is recorded even while a page
    // loads.
    noteScroll(list);
    if (!isNearTheEnd(list) || m_status == Loading || m_noMore) return false;
    // Scrolls that the user's hand makes (not those the list is given).
    const bool byHand = list.isDragging() || list.isDecelerating();
    if (m_unanswered) {
        // The end has stayed in sight since the last try: a list given an
        // offset by code, or moved by a glide, asks no more than a hand.
        if (!m_endLeft) return false;
        // A retry within the same approach needs a new gesture count.
        if (byHand && m_askedInGesture == list.gestureCount()) return false;
    }
    if (byHand) m_askedInGesture = list.gestureCount();
    // Clearing the mark makes the next retry wait until the end has left sight.
    m_endLeft = false;
    return true;
}

bool ListPaging::shouldRefreshAfterDrag(const platform::ScrollView& list) const {
    if (list.dragSource() == platform::ScrollView::DragSource::Wheel) return false;
    // The offset is compared as the platform's single-precision value.
    return float(list.contentOffset().y()) <= -float(kRefreshDragDistance) && m_status != Loading;
}

QVariantMap ListPaging::pagingKeys(const QVariant& lastId) {
    return {{QStringLiteral("lastId"), lastId}};
}

QVariantMap ListPaging::pagingKeys(const QVariant& lastId, qint64 lastTime) {
    return {{QStringLiteral("lastId"), lastId}, {QStringLiteral("lastTime"), qlonglong(lastTime)}};
}

void ListPaging::clearPaging() {
    ++m_firstPages; // answers to requests sent before are dropped
    m_noMore = false;
    m_status = Idle;
    m_unanswered = false;
    m_endLeft = true;
}

requests::Operation ListPaging::send(bool first, const Request& request, QObject* context, Accept accept,
                                     Done done) {
    Q_ASSERT(context); // the owner of this object: callbacks must not outlive it
    m_status = Loading;
    // Only a first page moves the count, so a next page sent afterwards still matches and lands.
    if (first) ++m_firstPages;
    const quint64 sentAfter = m_firstPages;
    auto current = [this, sentAfter] { return sentAfter == m_firstPages; };
    auto finish = [this, done](Outcome outcome) {
        m_status = outcome == Outcome::Failed ? Failed : Idle;
        // Refused and Failed outcomes set this, and that throttles shouldLoadMore.
        m_unanswered = outcome != Outcome::Page;
        if (done) done(outcome);
    };
    auto accepted = [this, first, current, finish, accept, payload = request.payload,
                     replied = request.replied](const ReplyEnvelope& reply) {
        if (!current()) return;
        if (replied) replied(reply);
        const std::optional<QVariantList> items = requests::recordItemsAt(reply, payload);
        if (!items) {
            m_lastError = requests::Error::damaged();
            return finish(Outcome::Refused);
        }
        m_lastError.reset();
        accept(first, *items);
        // An empty page always ends the list. A page with items clears noMore only on a first page
        // or when the setting allows.
        if (items->isEmpty())
            m_noMore = true;
        else if (first || m_laterPagesClearNoMore)
            m_noMore = false;
        finish(Outcome::Page);
    };
    auto failed = [this, current, finish](const requests::Error& error) {
        if (!current()) return;
        m_lastError = error;
        // Under StaysIdle a refusal ends as Refused, so the state goes back to Idle rather than
        // Failed.
        if (error.refused() && m_refused == Refused::StaysIdle) return finish(Outcome::Refused);
        finish(Outcome::Failed);
    };
    return requests::send(request.endpoint, request.fields, context, std::move(accepted), std::move(failed));
}

void ListPaging::endRefreshingLater(std::function<void()> end, QObject* context) {
    Function::runBlockAfterDelay(kRefreshEndDelay, std::move(end), context);
}

} // namespace shell
