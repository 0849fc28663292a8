#include "LMRDownloadViewController.h"

#include "LMRDownloadListCollectionView.h"
#include "platform/NavigationController.h"
#include "shell/Palette.h"

LMRDownloadViewController::LMRDownloadViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRDownloadViewController::viewDidLoad() {
    setTitle(QStringLiteral("下载"));
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    m_collectionView = new LMRDownloadListCollectionView(view());
    m_collectionView->setBackgroundColor(palette::ListBackground);
    m_collectionView->setGeometry(view()->rect());
    m_collectionView->show();
}

void LMRDownloadViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (m_collectionView) m_collectionView->reloadData();
}

void LMRDownloadViewController::viewDidLayoutSubviews() {
    if (m_collectionView) m_collectionView->setGeometry(view()->rect());
}
