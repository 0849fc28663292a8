#pragma once

#include "core/RequestTestKit.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "shell/LMRNavigationController.h"
#include "shell/ScreenRegistry.h"
#include "support/HandledReplies.h"
#include "support/Pictures.h"
#include "support/ScreenWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The game's tests: a fake server for every host, recording fakes of the
// outside services and the alerts, a manual clock, and a window whose
// navigation stack has a root screen the game's screens are pushed on.
namespace gamekit {

inline const QString kDetail = QStringLiteral("/activity/detail");
inline const QString kWinners = QStringLiteral("/activity/leaderboard");
inline const QByteArray kToken = R"({"code":1,"atk":"tok-9"})";

struct World : testsupport::ScreenWorld<testsupport::Fakes> {
    World() : ScreenWorld(2000) {
        platform::ImageLoader::shared().clearMemory();
        showStack<LMRNavigationController>();
    }

    // Makes the screen registered as `name` and pushes it over the root.
    template <class S> S* push(const QString& name, const QVariantMap& args = {}) {
        auto* shown = dynamic_cast<S*>(shell::ScreenRegistry::make(name, args));
        if (!shown) return nullptr;
        nav->pushViewController(shown, false);
        QCoreApplication::processEvents();
        return shown;
    }

    // A picture the fake serves at `path`.
    void servePicture(const QString& path, const QColor& colour, int w = 120, int h = 80) {
        api.on("GET", path, testsupport::FakeReply::raw(testsupport::jpeg(colour, w, h), "image/jpeg"));
    }

    // Draws an alert as the desktop shows it, for a screenshot: the recording
    // presenter draws nothing.
    void screenshotWithAlert(const platform::RecordingAlertPresenter::Record& alert, const QString& name) {
        platform::AlertPresenter::install(nullptr);
        auto* shown =
            platform::AlertController::alert(alert.title, alert.message, alert.buttons.value(0), {});
        shown->show(window);
        QCoreApplication::processEvents();
        testsupport::saveScreenshot(window, name);
        shown->tapButton(0);
        platform::AlertPresenter::install(&alerts);
    }

    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

inline QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace gamekit
