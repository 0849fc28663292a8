#pragma once

#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "support/FakeApi.h"
#include "support/TestHelpers.h"

#include <QTest>
#include <memory>

// Shared by the request, utility and configuration tests: what came back
// from one request, and a clean world to send it from.
namespace kit {

inline const QString kAgent = QStringLiteral("Mozilla/5.0 (Test) LumoraTest/1.0");

struct Outcome {
    int successes = 0;
    int failures = 0;
    HTTPOperationPtr op; // set on failure
    ReplyEnvelope reply; // what success received
    HTTPError error;
    int total() const { return successes + failures; }
    bool wait(int ms = 5000) const {
        return QTest::qWaitFor([this] { return total() > 0; }, ms);
    }
};
using OutcomePtr = std::shared_ptr<Outcome>;

inline HTTPRequestClient::Success onSuccess(const OutcomePtr& out) {
    return [out](const ReplyEnvelope& reply) {
        ++out->successes;
        out->reply = reply;
    };
}
inline HTTPRequestClient::Failure onFailure(const OutcomePtr& out) {
    return [out](const HTTPOperationPtr& op, const HTTPError& error) {
        ++out->failures;
        out->op = op;
        out->error = error;
    };
}

// A fresh data home, a fake server for every host, the user agent already
// known (so no web view is made) and nobody signed in.
struct World {
    testsupport::FreshHome home;
    testsupport::FakeApi api;
    World() {
        api.useForAllHosts();
        CacheManager::saveValue(kAgent, LMRConstant::KeyUserAgent);
        signOut();
    }
    static void signOut() {
        LMRConfigManager::sharedInstance()->setAk(QString());
        LMRConfigManager::sharedInstance()->setUserInfo(nullptr);
    }
    static void signIn(const QString& ak, qint64 uid = 7) {
        auto user = std::make_shared<LMRUserInfoModel>();
        user->ak = ak;
        user->uid = uid;
        user->nickName = QStringLiteral("小明");
        LMRConfigManager::sharedInstance()->setUserInfo(user);
        LMRConfigManager::sharedInstance()->setAk(ak);
    }
    QString url(const QString& path) const { return api.baseUrl() + path; }
    // A round trip after which requests sent before it have been answered.
    void flush() {
        api.on("GET", "/flush", testsupport::FakeReply::json(QByteArray(R"({"code":1})")));
        auto out = std::make_shared<Outcome>();
        HTTPManager::manager()->GET(url("/flush"), {}, onSuccess(out), onFailure(out));
        QVERIFY(out->wait());
    }
};

} // namespace kit
