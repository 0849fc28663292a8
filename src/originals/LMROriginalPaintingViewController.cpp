/*
 * Runs the standalone paintings screen. viewDidLoad builds the feed list and the navigation items.
 * Each appearance refreshes the feed from cache, and the two items push the leaderboard and tag
 * screens.
 */
#include "LMROriginalPaintingViewController.h"

#include "LMROriginalTagViewController.h"
#include "LMRPaintingLeaderboardViewController.h"
#include "ScreenBackground.h"
#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"

LMROriginalPaintingViewController::LMROriginalPaintingViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMROriginalPaintingViewController::viewDidLoad() {
    setTitle(QStringLiteral("画作"));
    originals::paintScreenBackground(view(), palette::ListBackground);
    m_list = new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::Feed, view());
    m_list->setGeometry(view()->rect());
    m_list->show();
    // A close item the presenter put there stays, "排行" joins it.
    QList<platform::BarButtonItem*> left = navigationItem()->leftBarButtonItems();
    left.append(new platform::BarButtonItem(QStringLiteral("排行"), [this] { leaderboardTap(); }));
    navigationItem()->setLeftBarButtonItems(left);
    navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("标签"), [this] { tagTap(); }));
}

void LMROriginalPaintingViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // This runs on every appearance, including returning from the leaderboard or tag screen.
    if (m_list) m_list->fetchPageDataByCache();
}

void LMROriginalPaintingViewController::viewDidLayoutSubviews() {
    if (m_list) m_list->setGeometry(view()->rect());
}

void LMROriginalPaintingViewController::leaderboardTap() {
    // A new leaderboard screen is pushed on each tap; without a navigation controller the tap does
    // nothing.
    if (auto* nav = navigationController())
        nav->pushViewController(new LMRPaintingLeaderboardViewController, true);
}

void LMROriginalPaintingViewController::tagTap() {
    if (auto* nav = navigationController()) nav->pushViewController(new LMROriginalTagViewController, true);
}
