/*
 * Keeps the shared Application's state in step with Qt. It listens to QGuiApplication's state
 * changes and watches window-state events so that a minimised key window counts as background.
 * setState turns each change into the signals for leaving the old state and entering the new one.
 * Remote-notification registration is passed to the push service, whose token callback re-emits
 * the token as a signal.
 */
#include "platform/ui/Application.h"

#include "platform/services/Services.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QGuiApplication>

namespace platform {

Application& Application::shared() {
    // Created on the first call and never destroyed; its constructor runs followQt once.
    static Application* const instance = new Application;
    return *instance;
}

Application::Application() {
    followQt();
}

void Application::followQt() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a QGuiApplication the state stays Inactive and changes only through setState.
    if (!app) return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        switch (s) {
        case Qt::ApplicationActive:
            setState(State::Active);
            break;
        case Qt::ApplicationInactive:
            setState(State::Inactive);
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            setState(State::Background);
            break;
        }
    });
    // A filter on the application object sees events sent to every object, which is how
    // eventFilter catches the key window's state changes.
    app->installEventFilter(this);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && watched == Window::keyWindow()) {
        if (Window::keyWindow()->isMinimized())
            setState(State::Background);
        else if (m_state == State::Background)
            setState(qGuiApp->applicationState() == Qt::ApplicationActive ? State::Active : State::Inactive);
    }
    return QObject::eventFilter(watched, event);
}

void Application::setState(State state) {
    if (state == m_state) return;
    const State from = m_state;
    m_state = state;
    // Example: Active to Background emits willResignActive then didEnterBackground, Background to
    // Active emits willEnterForeground then didBecomeActive, and Inactive to Active emits only
    // didBecomeActive.
    if (from == State::Active) emit willResignActive();
    if (from == State::Background) emit willEnterForeground();
    if (state == State::Background) emit didEnterBackground();
    if (state == State::Active) emit didBecomeActive();
}

void Application::registerForRemoteNotifications() {
    Services::pushService().registerForRemoteNotifications(
        [this](const QByteArray& token) { emit didRegisterForRemoteNotifications(token); }, this);
}

} // namespace platform
