#pragma once

#include "community/CommentThread.h"
#include "core/LMRConstant.h"
#include "core/RequestTestKit.h"
#include "core/Session.h"
#include "platform/base/Scheduler.h"
#include "shell/Function.h"
#include "support/Patience.h"
#include "support/ScreenWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The comment tests: a fake server, fake outside services, recorded alerts,
// the manual clock, and a screen in a navigation stack in a window whose
// view hosts a thread.
namespace comments {

using testsupport::FakeReply;

inline const QByteArray kToken = R"({"code":1,"atk":"tok-42"})";
inline const QString kPage = QStringLiteral("/comment");
inline const QString kAdd = QStringLiteral("/comment/add");
inline const QString kReport = QStringLiteral("/comment/report");

// The community's other requests: the user's profile, the social service,
// the comments and likes others left on the user's works.
inline const QString kProfile = QStringLiteral("/user/userinfo");
inline const QString kSocial = QStringLiteral("/sns/api.php");
inline const QString kComments = QStringLiteral("/comment/history");
inline const QString kLikes = QStringLiteral("/like/history");

// A comment object as a thread page sends it.
inline QJsonObject comment(const QJsonValue& cid, const QString& content, qint64 createTime = 1'600'000'000,
                           const QJsonObject& extra = {}) {
    QJsonObject c{{"cid", cid},         {"uid", 40},
                  {"content", content}, {"floor", 3},
                  {"status", 1},        {"nickname", QStringLiteral("路人%1").arg(content)},
                  {"avatar", ""},       {"createTime", createTime},
                  {"image", ""},        {"role", "user"},
                  {"reply", ""}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        c.insert(it.key(), it.value());
    return c;
}

inline QByteArray envelope(const QJsonValue& data, int code = 1, const QString& msg = QStringLiteral("ok")) {
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

inline QByteArray page(const QList<QJsonObject>& comments) {
    QJsonArray data;
    for (const auto& c : comments)
        data.append(c);
    return envelope(data);
}

// Comments cid first, first-1, ... with falling times.
inline QList<QJsonObject> commentsFrom(qint64 first, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << comment(first - i, QStringLiteral("第%1条").arg(first - i), 1'600'000'000 - (first - i));
    return out;
}

struct World : testsupport::ScreenWorld<testsupport::Fakes> {
    World() : ScreenWorld(5000) {
        api.on("POST", "/user/atk", FakeReply::json(kToken));
        api.on("POST", kReport, FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        showStack();
    }

    // A thread of the given kind hosted by the screen's view.
    community::CommentThread* thread(const community::CommentThreadPolicy& policy, const QVariant& id = 77) {
        auto* t = new community::CommentThread(policy, screen->view());
        t->setHostView(screen->view());
        t->setItemId(id);
        t->setItemShown(true);
        return t;
    }

    static void signInAs(const QString& name, qint64 uid, const QString& role = QStringLiteral("painter")) {
        signIn(QStringLiteral("ak-1"), uid);
        auto user = Session::currentUser();
        user->nickName = name;
        user->avatar = QStringLiteral("http://127.0.0.1:1/me.jpg");
        user->role = LMRUserInfoModel::userRoleWithString(role);
    }

    // Waits for the thread's page request to end.
    static bool pageEnds(community::CommentThread* t) {
        return QTest::qWaitFor([t] { return !t->paging().isLoading(); }, testsupport::kPatienceMs);
    }
};

inline QStringList contents(const community::CommentThread* t) {
    QStringList out;
    for (const auto& c : t->comments())
        out << c->content;
    return out;
}

} // namespace comments
