/*
 * Runs a repeating poll for new comment and like messages and decides whether to refresh a message
 * cache and raise the shared new-message flag. It does this by comparing the newest received id
 * with the first cached one. The singleton subscribes to sign-in and sign-out notifications in its
 * constructor, and those notifications create and cancel the scheduler task kept in m_timer. Each
 * tick calls readMessage, whose comment answer either ends the tick or goes on to
 * requestLikedHistory. Both reply handlers drop answers whose stillApplies is false, and all id
 * ordering goes through idOrdersBefore and the digit helpers above it.
 */
#include "LMRMessageHelper.h"

#include "CommunityRequests.h"
#include "LMRMessageListModel.h"
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/Services.h"
#include "shell/ListPaging.h"

#include <QLoggingCategory>
#include <QRegularExpression>

// Warnings and above are enabled by default, so the debug lines of logFailure appear only when
// this category is turned on.
Q_LOGGING_CATEGORY(lcMessagePolling, "lumora.community.messages", QtWarningMsg)

namespace {

using Rows = QList<LMRMessageListModelPtr>;

// Integer types always count; a double counts only when a round trip through qint64 keeps its
// value, e.g. 42.0 counts and 42.5 does not. Strings, digit strings included, return false here.
bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        return d == double(qint64(d));
    }
    default:
        return false;
    }
}

// The digits of a non-negative whole number or of a text of digits only,
// without leading zeros; empty for anything else.
QString digitsOf(const QVariant& v) {
    QString text;
    if (isWholeNumber(v)) {
        // A negative number gives empty, which sends idOrdersBefore to its text comparison.
        if (v.toLongLong() < 0) return {};
        text = QString::number(v.toLongLong());
    } else if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        text = v.toString();
        if (!digits.match(text).hasMatch()) return {};
    } else {
        return {};
    }
    // The last character is never stripped, so "007" gives "7" and "000" gives "0". That lets
    // idOrdersBefore compare lengths first.
    qsizetype zeros = 0;
    while (zeros + 1 < text.size() && text.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return text.mid(zeros);
}

void raiseFlag() {
    LMRConfigManager::sharedInstance()->setHasNewMessage(true);
}

// Only errors of kind Failed are logged; every other kind passes silently.
void logFailure(const char* what, const requests::Error& error) {
    if (error.kind == requests::Error::Failed)
        qCDebug(lcMessagePolling) << what << "poll failed:" << error.cause.description;
}

} // namespace

LMRMessageHelper* LMRMessageHelper::sharedInstance() {
    // Built on the first call and never deleted; building it registers the sign-in and sign-out
    // observers.
    static LMRMessageHelper* helper = new LMRMessageHelper;
    return helper;
}

LMRMessageHelper::LMRMessageHelper() {
    platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
    // The observers exist only once sharedInstance has been called at least once. Before that,
    // sign-in and sign-out do not start or stop polling.
    centre.addObserver(this, QLatin1String(LMRConstant::NotificationLogoutSuccess),
                       [this](const platform::Notification&) { stopRunLoopMessage(); });
    centre.addObserver(this, QLatin1String(LMRConstant::NotificationLoginSuccess),
                       [this](const platform::Notification&) { startRunLoopMessage(); });
}

bool LMRMessageHelper::isPolling() const {
    // A non-zero id is not enough on its own: the scheduler is also asked whether that task is
    // still scheduled.
    return m_timer && platform::Scheduler::instance().isScheduled(m_timer);
}

void LMRMessageHelper::startRunLoopMessage() {
    if (platform::Services::pushService().isRegisteredForRemoteNotifications()) return;
    if (!Session::currentUser()) return;
    if (isPolling()) return;
    // The task id is kept so that isPolling and stopRunLoopMessage can find this task later.
    m_timer = platform::Scheduler::instance().repeat(
        kIntervalMs, [this] { readMessage(); }, this);
}

void LMRMessageHelper::stopRunLoopMessage() {
    if (m_timer) platform::Scheduler::instance().cancel(m_timer);
    // Zeroing the id makes isPolling false at once and lets the next start schedule a new task.
    m_timer = 0;
}

void LMRMessageHelper::readMessage() {
    community::messages::pollComments(
        this,
        [this](const QVariantList& items, bool stillApplies) {
            // A stale answer ends the tick without polling likes.
            if (!stillApplies) return;
            // An empty comment page still goes on to check likes.
            if (items.isEmpty()) return requestLikedHistory();
            const Rows cached =
                CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageCommentList);
            // With nothing cached, the flag is raised but this handler writes no cache, so the
            // next poll sees an empty cache again.
            if (cached.isEmpty()) return raiseFlag();
            const LMRMessageListModel newest(items.first().toMap());
            // Only the first cached row is compared with the first received item. For example,
            // cached id 99 against received "100" orders before, so the page replaces the cache.
            // Equal ids mean nothing is new, and the likes are polled instead.
            if (!idOrdersBefore(cached.first()->Id, newest.Id)) return requestLikedHistory();
            const Rows rows = records::recordsOfArray<LMRMessageListModel>(items);
            for (const LMRMessageListModelPtr& row : rows)
                row->contentHeight = LMRMessageListModel::commentRowHeight(row->content);
            CacheManager::saveRecords(rows, LMRConstant::KeyMessageCommentList);
            raiseFlag();
        },
        [](const requests::Error& error) { logFailure("comment", error); });
}

void LMRMessageHelper::requestLikedHistory() {
    community::messages::pollLikes(
        this,
        [](const QVariantList& items, bool stillApplies) {
            // Unlike the comment step, an empty like page ends the tick.
            if (!stillApplies || items.isEmpty()) return;
            const Rows cached = CacheManager::records<LMRMessageListModel>(LMRConstant::KeyMessageLikedList);
            if (cached.isEmpty()) return raiseFlag();
            const LMRMessageListModel newest(items.first().toMap());
            // When nothing is newer, no flag is raised and nothing is saved.
            if (!idOrdersBefore(cached.first()->Id, newest.Id)) return;
            CacheManager::saveRecords(records::recordsOfArray<LMRMessageListModel>(items),
                                      LMRConstant::KeyMessageLikedList);
            raiseFlag();
        },
        [](const requests::Error& error) { logFailure("like", error); });
}

bool LMRMessageHelper::idOrdersBefore(const QVariant& a, const QVariant& b) {
    // Two whole numbers compare as integers, doubles included.
    if (isWholeNumber(a) && isWholeNumber(b)) return a.toLongLong() < b.toLongLong();
    const QString da = digitsOf(a), db = digitsOf(b);
    // Digit texts compare by length, then by text. For example, "99" against "100" has lengths 2
    // and 3, so it orders first; "120" against "105" has equal lengths and is compared as text.
    if (!da.isEmpty() && !db.isEmpty()) return da.size() != db.size() ? da.size() < db.size() : da < db;
    // Reached when either id is neither a whole number nor a digit text, so both are compared as
    // strings.
    return a.toString() < b.toString();
}
