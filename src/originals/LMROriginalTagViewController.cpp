/*
 * Hosts the hot tags grid full-screen under the fixed title "#画作标签#", and shows the navigation bar
 * on each appearance.
 */
#include "LMROriginalTagViewController.h"

#include "ScreenBackground.h"
#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"

LMROriginalTagViewController::LMROriginalTagViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMROriginalTagViewController::viewDidLoad() {
    setTitle(QStringLiteral("#画作标签#"));
    originals::paintScreenBackground(view(), palette::ListBackground);
    m_grid = new LMROriginalTagCollectionView(view());
    m_grid->setGeometry(view()->rect());
    m_grid->show();
}

void LMROriginalTagViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMROriginalTagViewController::viewDidAppear(bool) {
    // Clearing the flag after the screen appears ends the grid's forced offset of 44, so the
    // search bar can then be scrolled into view.
    if (m_grid) m_grid->setIsFirstTimeViewDidLayoutSubviews(false);
}

void LMROriginalTagViewController::viewDidLayoutSubviews() {
    if (m_grid) m_grid->setGeometry(view()->rect());
}
