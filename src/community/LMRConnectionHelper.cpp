#include "LMRConnectionHelper.h"

#include "core/HTTPManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/ui/Window.h"
#include "shell/Function.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/UiKit.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcConnection, "lumora.connection")

namespace {

// The caller's callbacks run only while its context lives.
class Caller {
public:
    explicit Caller(QObject* context) : m_guard(context) {}
    bool alive() const { return m_guard.alive(); }
    template <class F, class... A> void call(const F& f, A&&... args) const {
        if (f && alive()) f(std::forward<A>(args)...);
    }

private:
    platform::LifetimeGuard m_guard;
};

enum class Method { Get, Post };

using Replied = std::function<void(const ReplyEnvelope& reply)>;
using Failed = std::function<void(const HTTPError& error)>;

// Replies are logged by their code only: profiles and addresses carry what
// must not reach a log. Failed requests are logged by the client.
void send(Method method, const QString& url, const QVariantMap& parameters, const char* name, Replied replied,
          Failed failed) {
    auto ok = [name, replied](const ReplyEnvelope& reply) {
        qCDebug(lcConnection) << name << "code" << reply.code();
        replied(reply);
    };
    auto fail = [failed](const HTTPOperationPtr&, const HTTPError& error) { failed(error); };
    auto client = HTTPManager::manager();
    if (method == Method::Get)
        client->GET(url, parameters, ok, fail);
    else
        client->POST(url, parameters, ok, fail);
}

void alert(const QString& message) {
    shell::okAlert(message, nullptr);
}

// ------------------------------------------------------------ overlay actions

struct ActionTexts {
    const char16_t* progress;
    const char16_t* success;
    const char16_t* failure;
};

// The window loading overlay of one action, on the key window; without one
// the action runs unseen.
class ActionOverlay {
public:
    explicit ActionOverlay(const QString& text) {
        platform::Window* window = platform::Window::keyWindow();
        if (!window) return;
        m_view = LMRWindowLoadingView::instanceWindowLoadingView();
        m_view->setParent(window);
        m_view->show(text);
    }
    void hide(const QString& text) {
        if (m_view) m_view->hide(text);
    }

private:
    QPointer<LMRWindowLoadingView> m_view;
};

// Sends an action under an overlay. `successOnEveryReply`: the caller learns
// of every reply through success, refusals and bodies that are not JSON
// included.
void overlayAction(const QString& url, const QVariantMap& fields, const char* name, const ActionTexts& texts,
                   bool successOnEveryReply, LMRConnectionHelper::Done success,
                   LMRConnectionHelper::Done failure, QObject* context) {
    auto overlay = std::make_shared<ActionOverlay>(QString::fromUtf16(texts.progress));
    const Caller caller(context);
    send(
        Method::Post, url, Function::commonParameters(fields), name,
        [=](const ReplyEnvelope& reply) {
            if (reply.isSuccess() || successOnEveryReply)
                caller.call(success);
            else
                caller.call(failure);
            overlay->hide(reply.isSuccess() ? QString::fromUtf16(texts.success) : reply.msg());
        },
        [=](const HTTPError& error) {
            // A body that is not JSON still came from the server.
            if (successOnEveryReply && error.kind == HTTPError::Content)
                caller.call(success);
            else
                caller.call(failure);
            overlay->hide(QString::fromUtf16(texts.failure));
        });
}

// ------------------------------------------------------------ alert requests

// A request whose refusal or failure ends in an alert; `replied` runs on code 1.
void alertRequest(Method method, const QString& url, const QVariantMap& parameters, const char* name,
                  const QString& failureText, std::function<void(const ReplyEnvelope&)> succeeded,
                  LMRConnectionHelper::Done failure, QObject* context) {
    const Caller caller(context);
    send(
        method, url, parameters, name,
        [=](const ReplyEnvelope& reply) {
            if (reply.isSuccess()) {
                if (caller.alive()) succeeded(reply);
                return;
            }
            caller.call(failure);
            alert(reply.msg());
        },
        [=](const HTTPError&) {
            caller.call(failure);
            alert(failureText);
        });
}

template <class T>
void listRequest(Method method, const QString& url, const QVariantMap& fields, const char* name,
                 std::function<QVariant(const ReplyEnvelope&)> array, const QString& failureText,
                 LMRConnectionHelper::Records<T> success, LMRConnectionHelper::Done failure,
                 QObject* context) {
    alertRequest(
        method, url, Function::commonParameters(fields), name, failureText,
        [=](const ReplyEnvelope& reply) {
            if (success) success(recordsOfArray<T>(array(reply)));
        },
        failure, context);
}

// A POST whose success carries nothing.
void alertAction(const QString& url, const QVariantMap& fields, const char* name, const QString& failureText,
                 LMRConnectionHelper::Done success, LMRConnectionHelper::Done failure, QObject* context) {
    alertRequest(
        Method::Post, url, Function::commonParameters(fields), name, failureText,
        [success](const ReplyEnvelope&) {
            if (success) success();
        },
        failure, context);
}

QVariant info(const ReplyEnvelope& reply) {
    return reply.info();
}
QVariant infoData(const ReplyEnvelope& reply) {
    return reply.info().toMap().value(QStringLiteral("data"));
}

QVariantMap userField(const core::UserId& uid) {
    return {{QStringLiteral("user_id"), uid.toInt()}};
}

const QString kFetchFailed = QStringLiteral("获取失败！");

} // namespace

void LMRConnectionHelper::getAuthCode(const QVariantMap& fields, Done success, Done failure,
                                      QObject* context) {
    alertAction(LMRConstant::URLUserSendCode(), fields, "sendCode", QStringLiteral("验证码发送失败！"),
                success, failure, context);
}

void LMRConnectionHelper::getUserinfo(const core::UserId& uid, std::function<void(const LMRGetUserInfoModelPtr&)> success,
                                      std::function<void(const HTTPError&)> failure, QObject* context) {
    const Caller caller(context);
    send(
        Method::Get, LMRConstant::URLUserUserinfo(), {{QStringLiteral("id"), uid.toInt()}}, "userinfo",
        [=](const ReplyEnvelope& reply) {
            if (reply.isSuccess()) {
                caller.call(success, std::make_shared<LMRGetUserInfoModel>(reply.data().toMap()));
                return;
            }
            HTTPError refused;
            refused.kind = HTTPError::Refused;
            refused.description = QStringLiteral("refused with code %1").arg(reply.code());
            refused.reply = reply.root();
            caller.call(failure, refused);
        },
        [=](const HTTPError& error) { caller.call(failure, error); });
}

void LMRConnectionHelper::attentionUser(const core::UserId& uid, Done success, Done failure, QObject* context) {
    overlayAction(LMRConstant::URLSnsFollowCreate(), userField(uid), "follow_create",
                  {u"关注中...", u"关注好友成功！", u"关注好友失败！"}, false, success, failure, context);
}

void LMRConnectionHelper::unattentionUser(const core::UserId& uid, Done success, Done failure, QObject* context) {
    overlayAction(LMRConstant::URLSnsFollowDestroy(), userField(uid), "follow_destroy",
                  {u"取消关注...", u"取消关注成功！", u"取消关注失败！"}, false, success, failure, context);
}

void LMRConnectionHelper::checkinSuccess(Done success, Done failure, QObject* context) {
    overlayAction(LMRConstant::URLSnsCheckin(), {}, "checkin", {u"签到中...", u"签到成功！", u"签到失败！"},
                  false, success, failure, context);
}

void LMRConnectionHelper::completetaskUser(qint64 taskId, qint64 type, qint64 level, Done success,
                                           Done failure, QObject* context) {
    const QVariantMap fields{{QStringLiteral("taskid"), taskId},
                             {QStringLiteral("tasktype"), type},
                             {QStringLiteral("tasklevel"), level}};
    overlayAction(LMRConstant::URLSnsCompletetask(), fields, "completetask",
                  {u"领取任务...", u"领取成功！", u"领取失败！"}, true, success, failure, context);
}

void LMRConnectionHelper::getAttentionListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                               Done failure, QObject* context) {
    listRequest(Method::Post, LMRConstant::URLSnsUserFollowing(), userField(uid), "user_following", info,
                QStringLiteral("获取关注列表失败！"), success, failure, context);
}

void LMRConnectionHelper::getFansListUser(const core::UserId& uid, Records<LMRUserFansListModel> success, Done failure,
                                          QObject* context) {
    listRequest(Method::Post, LMRConstant::URLSnsUserFollowers(), userField(uid), "user_followers", info,
                QStringLiteral("获取用户粉丝列表失败！"), success, failure, context);
}

void LMRConnectionHelper::getGiftListSuccess(Records<LMRGiftListModel> success, Done failure,
                                             QObject* context) {
    listRequest(Method::Get, LMRConstant::URLSnsGifts(), {}, "gifts", infoData, kFetchFailed, success,
                failure, context);
}

void LMRConnectionHelper::getMyGiftListUser(qint64 type, Records<LMRMyGiftListModel> success, Done failure,
                                            QObject* context) {
    listRequest(Method::Get, LMRConstant::URLSnsUsedGifts(), {{QStringLiteral("type"), type}}, "used_gifts",
                infoData, kFetchFailed, success, failure, context);
}

void LMRConnectionHelper::buyGiftWithInfo(const QVariantMap& order, Done success, Done failure,
                                          QObject* context) {
    alertAction(LMRConstant::URLSnsBuyGift(), order, "buy_gift", QStringLiteral("兑换失败！"), success,
                failure, context);
}

void LMRConnectionHelper::getLevelListSuccess(Records<LMRLevelListModel> success, Done failure,
                                              QObject* context) {
    listRequest(Method::Get, LMRConstant::URLSnsGetLevel(), {}, "get_level", info, kFetchFailed, success,
                failure, context);
}

void LMRConnectionHelper::getTasksListSuccess(Records<LMRTasksListModel> success, Done failure,
                                              QObject* context) {
    listRequest(Method::Get, LMRConstant::URLSnsTasks(), {}, "tasks", info, kFetchFailed, success, failure,
                context);
}

void LMRConnectionHelper::getUserAddressSuccess(std::function<void(const QVariant&)> success, Done failure,
                                                QObject* context) {
    const Caller caller(context);
    send(
        Method::Get, LMRConstant::URLUserShippingAddress(), {}, "shippingAddress",
        [=](const ReplyEnvelope& reply) {
            if (reply.isSuccess())
                caller.call(success, reply.data());
            else
                caller.call(failure);
        },
        [=](const HTTPError&) { caller.call(failure); });
}
