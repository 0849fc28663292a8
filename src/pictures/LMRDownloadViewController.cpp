/*
 * The download screen: a collection view filling the controller's view shows the download list,
 * reloaded each time the screen appears, and the first load asks LMRDownloadManager to bring back
 * album folders the list lost, reloading the view after each one returns.
 */
#include "LMRDownloadViewController.h"

#include "LMRDownloadListCollectionView.h"
#include "LMRDownloadManager.h"
#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"

#include <QPointer>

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
    // Albums on disk that the list lost come back here, to be resumed or deleted.
    QPointer<LMRDownloadListCollectionView> list = m_collectionView;
    // The controller is the context, so answers arriving after it is gone do nothing; the QPointer
    // covers the collection view going first.
    LMRDownloadManager::restoreLostDownloads(this, [list] {
        if (list) list->reloadData();
    });
}

void LMRDownloadViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // Picks up changes made to the list while the screen was hidden.
    if (m_collectionView) m_collectionView->reloadData();
}

void LMRDownloadViewController::viewDidLayoutSubviews() {
    if (m_collectionView) m_collectionView->setGeometry(view()->rect());
}
