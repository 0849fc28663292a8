/*
 * Hosts the painting feed as a page of another screen. viewDidLoad creates the list filling the
 * view, layout keeps it filling the view, and cache refreshes are forwarded to it.
 */
#include "LMROriginalPaintingPageViewController.h"

LMROriginalPaintingPageViewController::LMROriginalPaintingPageViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMROriginalPaintingPageViewController::viewDidLoad() {
    m_list = new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::Feed, view());
    m_list->setGeometry(view()->rect());
    m_list->show();
}

void LMROriginalPaintingPageViewController::viewDidLayoutSubviews() {
    if (m_list) m_list->setGeometry(view()->rect());
}

void LMROriginalPaintingPageViewController::fetchPageDataByCache() {
    // view() is called only for its effect, before m_list is read.
    view();
    if (m_list) m_list->fetchPageDataByCache();
}
