#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {

// A home-screen quick action, as the system hands it to the application.
struct ShortcutItem {
    QString type;
    QString localizedTitle;
    QVariantMap userInfo;
};

// The running application as its delegate sees it: whether it is active, in
// the background or neither, and the platform features it offers. The state follows Qt's application state,
// and a minimised key window counts as being in the background; tests set it directly. Each change is
// announced as the phone announces it (resigning active comes before entering the background, entering the
// foreground before becoming active).
class Application : public QObject {
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };

    static Application& shared();

    State state() const { return m_state; }
    void setState(State state);

    // Whether this platform has home-screen quick actions (this one does;
    // tests play an older system without them).
    bool supportsShortcutItems() const { return m_shortcuts; }
    void setSupportsShortcutItems(bool supported) { m_shortcuts = supported; }

    // Asks the push service for remote notifications; a device token arrives
    // through didRegisterForRemoteNotifications.
    void registerForRemoteNotifications();

signals:
    void didBecomeActive();
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground();
    void didRegisterForRemoteNotifications(const QByteArray& token);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Application();
    void followQt();

    State m_state = State::Inactive;
    bool m_shortcuts = true;
};

} // namespace platform
