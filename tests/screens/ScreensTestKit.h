#pragma once

#include "platform/base/ImageLoader.h"
#include "shell/LMRNavigationController.h"
#include "support/ScreenWorld.h"
#include "support/Subsystems.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Screens of every subsystem, made by their registered names: a fake server
// for every host, the fakes of the outside services and the alerts, a manual
// clock, and a window whose navigation stack the screens are pushed on.
namespace screenskit {

struct World : testsupport::ScreenWorld<testsupport::Fakes> {
    World() : ScreenWorld(3000) {
        testsupport::installEverySubsystem();
        platform::ImageLoader::shared().clearMemory();
        showStack<LMRNavigationController>();
    }
};

inline QByteArray json(const QJsonObject& root) {
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace screenskit
