#pragma once

#include "LMROriginalPaintingCollectionView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The paintings screen that the home-screen quick action opens: the feed under
// "画作", with the painter leaderboard ("排行") and the hot tags ("标签").
class LMROriginalPaintingViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalPaintingViewController(QObject* parent = nullptr);
    LMROriginalPaintingCollectionView* paintingCollectionView() const { return m_list; }
    void leaderboardTap();
    void tagTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalPaintingCollectionView> m_list;
};
