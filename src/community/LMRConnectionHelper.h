#pragma once

#include "core/Ids.h"
#include "LMRSocialModels.h"
#include "core/HTTPRequestClient.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The account and community requests, one class operation each. Every
// operation sends its request, reads the reply envelope, builds the records
// its caller needs, shows the feedback that belongs to it and then reports
// through the success or the failure callback; either may be empty.
//
// Feedback: follow, unfollow, check-in and task claims run under a window
// loading overlay that ends with the result text; the lists, the code request
// and the exchange show an alert with "确定" when they fail; the public
// profile and the shipping address show nothing.
//
// With a `context`, the callbacks are skipped once it has been destroyed; the
// feedback still ends, so no overlay is left on the window.
class LMRConnectionHelper {
public:
    using Done = std::function<void()>;
    template <class T> using Records = std::function<void(const QList<std::shared_ptr<T>>& records)>;

    LMRConnectionHelper() = delete;

    // POST /user/sendCode with the caller's fields (type, identity, send).
    static void getAuthCode(const QVariantMap& fields, Done success, Done failure,
                            QObject* context = nullptr);
    // GET /user/userinfo?id= without the common parameters. A reply the server
    // refuses reaches the failure callback as HTTPError::Refused with the reply.
    static void getUserinfo(const core::UserId& uid, std::function<void(const LMRGetUserInfoModelPtr& user)> success,
                            std::function<void(const HTTPError& error)> failure, QObject* context = nullptr);
    static void attentionUser(const core::UserId& uid, Done success, Done failure, QObject* context = nullptr);
    static void unattentionUser(const core::UserId& uid, Done success, Done failure, QObject* context = nullptr);
    static void checkinSuccess(Done success, Done failure, QObject* context = nullptr);
    static void getAttentionListUser(const core::UserId& uid, Records<LMRUserFansListModel> success, Done failure,
                                     QObject* context = nullptr);
    static void getFansListUser(const core::UserId& uid, Records<LMRUserFansListModel> success, Done failure,
                                QObject* context = nullptr);
    static void getGiftListSuccess(Records<LMRGiftListModel> success, Done failure,
                                   QObject* context = nullptr);
    static void getMyGiftListUser(qint64 type, Records<LMRMyGiftListModel> success, Done failure,
                                  QObject* context = nullptr);
    // The exchange order of the ticket address screen.
    static void buyGiftWithInfo(const QVariantMap& order, Done success, Done failure,
                                QObject* context = nullptr);
    static void getLevelListSuccess(Records<LMRLevelListModel> success, Done failure,
                                    QObject* context = nullptr);
    static void getTasksListSuccess(Records<LMRTasksListModel> success, Done failure,
                                    QObject* context = nullptr);
    // The address object as the server sent it.
    static void getUserAddressSuccess(std::function<void(const QVariant& address)> success, Done failure,
                                      QObject* context = nullptr);
    // Claims a task's reward. Every reply counts as success, one that is not
    // JSON too (the caller refreshes the user whatever the server said); only
    // a request that got no answer, or an error status, reaches the failure
    // callback.
    static void completetaskUser(qint64 taskId, qint64 type, qint64 level, Done success, Done failure,
                                 QObject* context = nullptr);
};
