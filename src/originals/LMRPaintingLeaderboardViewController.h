#pragma once

#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>

namespace platform {
class SegmentedControl;
}

// Rows of 52, 10 apart, as wide as the screen.
class LMRPaintingLeaderboardCollectionViewFL : public platform::CollectionViewFlowLayout {
public:
    LMRPaintingLeaderboardCollectionViewFL();
};

// One ranking of painters, by likes (type 1) or by paintings (type 2), in the
// server's order; loaded once, never paged or cached. A load that fails says
// so, and a pull then asks again.
class LMRPaintingLeaderboardCollectionView : public platform::CollectionView,
                                             public platform::CollectionViewDataSource,
                                             public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "LMRPaintingLeaderboardCVCell";

    explicit LMRPaintingLeaderboardCollectionView(QWidget* parent = nullptr);
    ~LMRPaintingLeaderboardCollectionView() override;
    using platform::CollectionView::cellForItemAtIndexPath;

    int type() const { return m_type; }
    QList<LMRPaintingLeaderboardModelPtr> rows() const { return m_rows; }
    void loadLeaderboard(int type);
    bool isLoading() const { return m_loading; }
    // Taken off the screen: the network sign is no longer this list's.
    void leaveScreen() { setLoading(false); }

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    void setLoading(bool loading);

    int m_type = 1;
    bool m_loading = false;
    QList<LMRPaintingLeaderboardModelPtr> m_rows;
    shell::LoadFailureNotice m_failure;
};

// The painter leaderboard: "Liked" and "画作数" in the title switch, one list each.
class LMRPaintingLeaderboardViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRPaintingLeaderboardViewController(QObject* parent = nullptr);

    LMRPaintingLeaderboardCollectionView* likedCollectionView() const { return m_liked; }
    LMRPaintingLeaderboardCollectionView* numCollectionView() const { return m_num; }
    platform::SegmentedControl* segmentedControl() const { return m_segment; }
    void segmentAction(int index);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

private:
    QPointer<LMRPaintingLeaderboardCollectionView> m_liked;
    QPointer<LMRPaintingLeaderboardCollectionView> m_num;
    QPointer<platform::SegmentedControl> m_segment;
};
