#pragma once

#include "LMRDownloadListCollectionView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The screen "下载": the downloaded and downloading albums as a grid of cards.
class LMRDownloadViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRDownloadViewController(QObject* parent = nullptr);

    LMRDownloadListCollectionView* collectionView() const { return m_collectionView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRDownloadListCollectionView> m_collectionView;
};
