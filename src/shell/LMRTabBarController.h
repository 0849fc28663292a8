#pragma once

#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/TabBarController.h"

#include <QPointer>
#include <QRectF>

#include "platform/ui/ImageView.h"

// The window's root: five navigation stacks ("图集", "游戏", "社区", "资讯",
// "我") and the red dot on the last tab while a new message waits. It lives as
// long as the window.
class LMRTabBarController : public platform::TabBarController {
    Q_OBJECT
public:
    // The class names of the five root screens, in tab order.
    static const QStringList& rootScreenNames();

    explicit LMRTabBarController(QObject* parent = nullptr);

    platform::ImageView* settingRedDot() const { return m_settingRedDot; }
    void addRedDotAtSettingItem();
    // Shows the dot when the notice's object holds "hasMessage" with a true
    // value, hides it otherwise.
    void remindMessage(const platform::Notification& notification);
    // Where the dot sits on a bar of `tabCount` tabs across a screen `screenWidth` wide.
    static QRectF redDotFrame(qreal screenWidth, int tabCount);

protected:
    void viewDidLoad() override;

private:
    // The tabs' icons and the red dot's picture.
    void loadIcons();

    QPointer<platform::ImageView> m_settingRedDot;
};
