#pragma once

#include "core/ReactionStore.h"
#include "support/FakeApi.h"
#include "support/HandledReplies.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"

#include <QString>
#include <QTest>

// The worlds tests run in. The core's tests compile this part into their
// program (they link no other support library than the base); the screen
// worlds build on it in ScreenWorld.h.
namespace testsupport {

inline const QString kAgent = QStringLiteral("Mozilla/5.0 (Test) LumoraTest/1.0");

// A fresh data home and a fake server answering for every host.
struct HomeWithServer {
    FreshHome home;
    FakeApi api;
    HomeWithServer() { api.useForAllHosts(); }
    QString url(const QString& path) const { return api.baseUrl() + path; }
};

// A fresh data home, a fake server for every host, the user agent already
// known (so no web view is made) and nobody signed in.
struct World : HomeWithServer {
    // The replies the app has read since the world was made: a wait on it
    // says that the app has taken an answer in (the server's quiet says only
    // that the answer has left).
    HandledReplies handled;

    World();
    static void signOut();
    static void signIn(const QString& ak, qint64 uid = 7);
    // A round trip after which requests sent before it have been answered:
    // false when it got no answer either.
    bool settle();
    // The same round trip, failing the test when it got no answer.
    void flush();
    // On the manual clock: half a second, every request answered, and half a
    // second more, so that what the answers started has come to rest.
    void comeToRest();
};

// Waits until no tap on these things (likes, follows) waits for its write's
// answer any more: each has been answered and taken in, so that a test that
// tapped ends with nothing on its way.
template <class... K> bool tapsAnswered(const core::Id<K>&... ids) {
    return QTest::qWaitFor([&] { return (!reactions::Store::shared().isPending(ids) && ...); }, kPatienceMs);
}

} // namespace testsupport
