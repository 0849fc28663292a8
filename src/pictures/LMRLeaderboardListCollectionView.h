#pragma once

#include "LMRLeaderboardListModel.h"
#include "LMRPhotoListCollectionViewCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "shell/ListHost.h"

#include <QList>
#include <QPointer>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A ranked row: the album card under a rank badge and number.
class LMRLeaderboardListCollectionViewCell : public LMRPhotoListCollectionViewCell {
    Q_OBJECT
public:
    explicit LMRLeaderboardListCollectionViewCell(QWidget* parent = nullptr);

    QWidget* leaderboardView = nullptr; // the part that springs
    platform::ImageView* leaderboardImage = nullptr;
    platform::Label* leaderboardLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The section footer: an indicator while the ranking has not arrived, and a
// retry line after a failed load.
class LMRLeaderboardFootCollectionReusableView : public platform::CollectionReusableView,
                                                 public shell::ListFooter {
    Q_OBJECT
public:
    explicit LMRLeaderboardFootCollectionReusableView(QWidget* parent = nullptr);

    platform::ActivityIndicatorView* activityView() const { return m_activityView; }
    platform::Button* retryButton() const { return m_retryButton; }
    void showLoading();
    void hideLoading();
    void showRetry();
    void showListState(shell::FooterState state) override;
    void setFailureText(const QString& text) override;

signals:
    void retryTapped();

private:
    QPointer<platform::ActivityIndicatorView> m_activityView;
    platform::Button* m_retryButton = nullptr;
};

// The "排行榜" page of the picture home: the service's album ranking, loaded
// once per run, in server order, each row slides in with its badge springing.
class LMRLeaderboardListCollectionView : public platform::CollectionView,
                                         public platform::CollectionViewDataSource,
                                         public platform::CollectionViewDelegate,
                                         public LMRPhotoListCollectionViewCellDelegate {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "lmrCell";
    static constexpr char kFooterIdentifier[] = "footerView";

    explicit LMRLeaderboardListCollectionView(QWidget* parent = nullptr);

    using platform::CollectionView::cellForItemAtIndexPath;

    // Loads the ranking.
    void reload();
    // The entrance of the visible rows.
    void reloadCellAnimation();

    LoadState requestStatus() const { return m_rows.status(); }
    QList<LMRLeaderboardListModelPtr> leaderboardData() const { return m_rows.items(); }
    LMRLeaderboardFootCollectionReusableView* footerView() const;

    // A row keeps the count it shows after a like in its card record.
    void tapLiked(LMRPhotoListCollectionViewCell* cell) override;

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    shell::ListHost<LMRLeaderboardListModel> m_rows;
};
