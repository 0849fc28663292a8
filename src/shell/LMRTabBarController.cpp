/*
 * Builds the app's tab bar from one table: each of the five tabs is a navigation stack whose root
 * screen is made by name. The same table gives rootScreenNames in the same order and, once the
 * first frame is up, the tab icons. A red dot on the tab bar shows unread messages. It starts from
 * the stored flag and follows the new-message notification afterwards. viewDidLoad shows the start
 * screen itself when the first tab's root is still a placeholder.
 */
#include "LMRTabBarController.h"

#include "LMRNavigationController.h"
#include "LMROpenScreenView.h"
#include "Palette.h"
#include "Routes.h"
#include "ScreenRegistry.h"
#include "ViewCategories.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace {
struct Tab {
    const char* root;
    const char* title;
    const char* icon;
};
namespace routes = shell::routes;
// The order of this table is the tab order. The last entry is the user centre, where the red dot
// sits.
constexpr Tab kTabs[] = {
    {routes::PictureHome::kName, "图集", "tabBarImage-photo"},
    {routes::GameHome::kName, "游戏", "tabBarImage-original"},
    {routes::DailyWall::kName, "社区", "tabBarImage-daily"},
    {routes::NewsFeed::kName, "资讯", "tabBarImage-news"},
    {routes::UserCenter::kName, "我", "tabBarImage-my"},
};
} // namespace

const QStringList& LMRTabBarController::rootScreenNames() {
    // The list is built once, on first use, and keeps the tabs' order.
    static const QStringList names = [] {
        QStringList n;
        for (const Tab& t : kTabs)
            n << QString::fromLatin1(t.root);
        return n;
    }();
    return names;
}

LMRTabBarController::LMRTabBarController(QObject* parent) : platform::TabBarController(parent) {
    QList<platform::ViewController*> stacks;
    for (const Tab& t : kTabs)
        stacks << new LMRNavigationController(routes::makeNamed(QString::fromLatin1(t.root), {}));
    setViewControllers(stacks);

    for (int i = 0; i < stacks.size(); ++i) {
        platform::TabBarItem* item = stacks.at(i)->tabBarItem();
        item->setTitle(QString::fromUtf8(kTabs[i].title));
    }
    using platform::ControlState;
    // These colours are set through a static call, not on the items made above.
    platform::TabBarItem::setAppearanceTitleColor(palette::Theme, ControlState::Selected);
    platform::TabBarItem::setAppearanceTitleColor(palette::Muted, ControlState::Normal);
    tabBar()->setTranslucent(false);
    // The dot comes after setViewControllers because its frame uses the tab count.
    addRedDotAtSettingItem();
    // The start screen covers the bar in the first frame; its pictures are
    // decoded once that frame is up, so that they do not hold it back.
    platform::Window::afterFirstFrame(this, [this] { loadIcons(); });
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QLatin1String(LMRConstant::NotificationNameHasNewMessage),
        [this](const platform::Notification& n) { remindMessage(n); });
}

QRectF LMRTabBarController::redDotFrame(qreal screenWidth, int tabCount) {
    // On a 375-wide screen with 5 tabs, x is 375 / 10 × 9 + 10 = 347.5. That is 10 right of the
    // fifth tab's centre, and the dot is 7 × 7 at y 5.
    return QRectF(screenWidth / (2.0 * tabCount) * 9 + 10, 5, 7, 7);
}

void LMRTabBarController::loadIcons() {
    const QList<platform::ViewController*> stacks = viewControllers();
    // The loop stops at the shorter of the stacks and the table.
    for (int i = 0; i < stacks.size() && i < int(std::size(kTabs)); ++i) {
        platform::TabBarItem* item = stacks.at(i)->tabBarItem();
        const QString icon = QString::fromLatin1(kTabs[i].icon);
        item->setImage(platform::Images::named(icon));
        // The selected icon is the icon name plus "-selected", for example
        // "tabBarImage-my-selected".
        item->setSelectedImage(platform::Images::named(icon + QStringLiteral("-selected")));
    }
    // The dot gets its picture only here, so before the first frame it shows nothing, even when
    // visible.
    if (m_settingRedDot) m_settingRedDot->setImage(platform::Images::named(QStringLiteral("remind-red-dot")));
}

void LMRTabBarController::addRedDotAtSettingItem() {
    auto* dot = new platform::ImageView(tabBar());
    dot->setGeometry(redDotFrame(platform::Screen::width(), int(viewControllers().size())).toRect());
    // Visibility starts from the config manager's flag at construction time; remindMessage changes
    // it afterwards.
    dot->setVisible(LMRConfigManager::sharedInstance()->hasNewMessage());
    m_settingRedDot = dot;
}

void LMRTabBarController::remindMessage(const platform::Notification& notification) {
    if (!m_settingRedDot) return;
    // The flag is read from the notification object's map under "hasMessage" and coerced to a
    // bool.
    const bool hasMessage = coerce::toBool(notification.object.toMap().value(QStringLiteral("hasMessage")));
    m_settingRedDot->setVisible(hasMessage);
}

void LMRTabBarController::viewDidLoad() {
    platform::TabBarController::viewDidLoad();
    // The albums tab lays the start screen over the shell when its view loads;
    // until that screen exists, the shell does it in its place.
    auto* first = qobject_cast<platform::NavigationController*>(viewControllers().value(0));
    // The check passes only when the first tab is a navigation stack whose first screen is a
    // placeholder; value(0) returns null on an empty list.
    if (first && qobject_cast<shell::PlaceholderViewController*>(first->viewControllers().value(0)))
        LMROpenScreenView::showOver(this);
}
