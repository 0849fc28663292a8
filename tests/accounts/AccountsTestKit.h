#pragma once

#include "accounts/AccountsModule.h"
#include "core/LMRConfigManager.h"
#include "core/RequestTestKit.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/StatusBar.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/ScreenWorld.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The account screens' tests: a fake server for every host, fake outside
// services, recorded alerts, a manual clock and a window whose root screen
// presents or pushes the screen under test.
namespace accounts {

inline const QString kSendCode = QStringLiteral("/user/sendCode");

// A reply of the sign-in requests: the user record under `info`, the access
// key at the root.
inline QByteArray signedInReply(const QString& ak, const QJsonObject& info = {{"uid", 10001},
                                                                              {"nickname", "雾屿旅人"},
                                                                              {"phone", "13800000001"},
                                                                              {"role", "painter"}}) {
    return QJsonDocument(QJsonObject{{"code", 1}, {"msg", "ok"}, {"ak", ak}, {"info", info}})
        .toJson(QJsonDocument::Compact);
}

// Records the objects a notification is posted with.
struct NotificationLog : QObject {
    QVariantList objects;
    explicit NotificationLog(const QString& name) {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, name, [this](const platform::Notification& n) { objects << n.object; });
    }
};

// The account screens change the status bar and who is signed in: both are
// reset once the screens are closed, before the fakes go.
struct AccountsFakes : testsupport::Fakes {
    ~AccountsFakes() {
        platform::StatusBar::shared().reset();
        testsupport::World::signOut();
    }
};

struct World : testsupport::ScreenWorld<AccountsFakes> {
    World() : ScreenWorld(2000) {
        accounts::install();
        platform::StatusBar::shared().reset();
        showStack();
        QCoreApplication::processEvents();
    }
    // Runs transitions and overlays to their end and deletes what they let go
    // (not the round trip of testsupport::World::settle()).
    static void settle() {
        platform::Scheduler::instance().advance(2000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The screen `name` made by name and pushed on the root stack.
    template <class T> T* push(const QString& name, const QVariantMap& args = {}) {
        auto* shown = dynamic_cast<T*>(shell::ScreenRegistry::make(name, args));
        if (!shown) return nullptr;
        nav->pushViewController(shown, false);
        QCoreApplication::processEvents();
        return shown;
    }
    // The stack presented over the root, if any.
    platform::NavigationController* presentedStack() const {
        return qobject_cast<platform::NavigationController*>(nav->presentedViewController());
    }
};

inline void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

inline void advance(int ms) {
    platform::Scheduler::instance().advance(ms);
}

// The start-up refresh of the signed-in record, sent now and answered with
// `info`: late, after the screen under test was built. True once it has been
// answered and its notice delivered.
inline bool lateRefresh(testsupport::FakeApi& api, const QJsonObject& info) {
    api.on("POST", "/user/getUserInfo",
           testsupport::FakeReply::json(QJsonDocument(QJsonObject{{"code", 1}, {"info", info}})));
    auto op = LMRConfigManager::updateUserInfo();
    if (!op || !QTest::qWaitFor([&] { return op->isFinished(); }, testsupport::kPatienceMs)) return false;
    QCoreApplication::processEvents();
    return true;
}

// The signed-in record as the user defaults hold it.
inline LMRUserInfoModelPtr storedUser() {
    return UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
}

} // namespace accounts
