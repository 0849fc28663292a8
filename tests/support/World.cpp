/*
 * Builds the world that core tests run in. The constructor stores the test user agent and signs
 * out, and signIn restores a session for a made-up user. settle sends a GET for /flush and waits
 * for either callback. comeToRest advances the manual scheduler, waits for the fake server to go
 * quiet, flushes, then advances again.
 */
#include "World.h"

#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Scheduler.h"

#include <QTest>
#include <memory>

namespace testsupport {

World::World() {
    CacheManager::saveValue(kAgent, LMRConstant::KeyUserAgent);
    signOut();
}

void World::signOut() {
    Session::restore(nullptr, QString());
}

void World::signIn(const QString& ak, qint64 uid) {
    auto user = std::make_shared<LMRUserInfoModel>();
    user->ak = ak;
    user->uid = core::UserId(uid);
    user->nickName = QStringLiteral("小明");
    Session::restore(user, ak);
}

bool World::settle() {
    // The reply is registered before the request goes out, so the round trip is answered rather
    // than failing.
    api.on("GET", "/flush", FakeReply::json(QByteArray(R"({"code":1})")));
    auto done = std::make_shared<bool>(false);
    HTTPManager::manager()->GET(
        url("/flush"), {}, [done](const ReplyEnvelope&) { *done = true; },
        [done](const HTTPOperationPtr&, const HTTPError&) { *done = true; });
    return QTest::qWaitFor([done] { return *done; }, kPatienceMs);
}

void World::flush() {
    QVERIFY(settle());
}

void World::comeToRest() {
    platform::Scheduler& clock = platform::Scheduler::instance();
    clock.advance(500);
    QVERIFY(api.waitForQuiet());
    flush();
    clock.advance(500);
}

} // namespace testsupport
