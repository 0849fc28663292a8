#pragma once

#include "CommunityRequests.h"
#include "LMRSocialModels.h"
#include "core/Ids.h"
#include "shell/ActionFeedback.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The account and community requests, one class operation each. Every
// operation sends its request, reads the reply envelope, builds the records
// its caller needs and reports through the success or the failure callback;
// either may be empty. What the user sees of it is the caller's: the actions
// report how they ended (shell::ActionOverlay shows it), the others why they
// brought nothing (shell::alertFailure says it).
//
// With a `context`, the callbacks are skipped once it has been destroyed.
class LMRConnectionHelper {
public:
    using Done = std::function<void()>;
    using Ended = shell::Ended;
    template <class T> using Records = std::function<void(const QList<std::shared_ptr<T>>& records)>;

    LMRConnectionHelper() = delete;

    // A verification code as a code form asks for it (POST /user/sendCode):
    // the kind of identity (as the server names it), the identity, and `send`
    // as the form gives it.
    struct AuthCode {
        QString type;
        QString identity;
        int send = 0;
    };
    static void getAuthCode(const AuthCode& code, Done success, requests::Failed failure,
                            QObject* context = nullptr);
    // GET /user/userinfo?id= without the common parameters. A `data` that is
    // no object is Damaged.
    static void getUserinfo(const core::UserId& uid,
                            std::function<void(const LMRGetUserInfoModelPtr& user)> success,
                            requests::Failed failure, QObject* context = nullptr);
    // The actions: follow, unfollow, check-in.
    static void attentionUser(const core::UserId& uid, Ended ended, QObject* context = nullptr);
    static void unattentionUser(const core::UserId& uid, Ended ended, QObject* context = nullptr);
    static void checkinSuccess(Ended ended, QObject* context = nullptr);
    // The lists: one record per object among the rows under `info` (the
    // follow lists, the levels, the tasks) or `info.data` (the prizes). An
    // empty `info` (none, null, "", [] or {}) gives no records; any other
    // `info` that is no list is Damaged. Prizes that are no list are none.
    static void getAttentionListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                     requests::Failed failure, QObject* context = nullptr);
    static void getFansListUser(const core::UserId& uid, Records<LMRUserFansListModel> success,
                                requests::Failed failure, QObject* context = nullptr);
    static void getGiftListSuccess(Records<LMRGiftListModel> success, requests::Failed failure,
                                   QObject* context = nullptr);
    static void getMyGiftListUser(qint64 type, Records<LMRMyGiftListModel> success, requests::Failed failure,
                                  QObject* context = nullptr);
    // An exchange as the address form fills it in, the texts as typed
    // (POST to buy_gift).
    struct GiftOrder {
        qint64 giftId = 0;
        QString num, address, say, addressee, phone;
    };
    // The same with the order's fields: the gift, the signed-in user (0 for
    // none), the count, type 1 and where it goes.
    static void buyGiftWithInfo(const GiftOrder& order, Done success, requests::Failed failure,
                                QObject* context = nullptr);
    static void getLevelListSuccess(Records<LMRLevelListModel> success, requests::Failed failure,
                                    QObject* context = nullptr);
    static void getTasksListSuccess(Records<LMRTasksListModel> success, requests::Failed failure,
                                    QObject* context = nullptr);
    // The address object as the server sent it (none: nothing stored); a
    // `data` that is no object fails like a refusal.
    static void getUserAddressSuccess(std::function<void(const QVariant& address)> success,
                                      requests::Failed failure, QObject* context = nullptr);
    // Claims a task's reward (an action). Whatever the server answered, a
    // body that is not JSON too, it has seen the claim:
    // requests::Error::answered() tells the caller so.
    static void completetaskUser(qint64 taskId, qint64 type, qint64 level, Ended ended,
                                 QObject* context = nullptr);

private:
    // The requests as the typed operations above fill them in.
    static void getAuthCode(const QVariantMap& fields, Done success, requests::Failed failure,
                            QObject* context);
    static void buyGiftWithInfo(const QVariantMap& order, Done success, requests::Failed failure,
                                QObject* context);
};
