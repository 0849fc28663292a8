#pragma once

#include "LMROriginalSingleCollectionView.h"
#include "LMRUserOriginalInfoCollectionHeaderView.h"
#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <functional>

namespace platform {
class View;
}

// A screen that can take a painting chosen on a painter page it opened: the
// painter page, directly above it, hands the painting's id back instead of
// opening its detail.
class LMRPaintingPidReceiver {
public:
    virtual ~LMRPaintingPidReceiver() = default;
    virtual void setPid(const core::PaintingId& pid) = 0;
};

// A painting of the painter page: a square tile of half the screen's width.
class LMRUserOriginalInfoCollectionViewCell : public LMROriginalSingleCollectionViewCell {
    Q_OBJECT
public:
    explicit LMRUserOriginalInfoCollectionViewCell(QWidget* parent = nullptr);
    platform::View* albumCountView = nullptr;

protected:
    void layoutContent() override;
};

// Tiles W/2 × W/2 without gaps, the header W × 220, the footer W × 50.
class LMRUserOriginalInfoCollectionFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRUserOriginalInfoCollectionFlowLayout();
};

// The painter page's paintings grid: the painter card (which starts the first
// page of works), the works paged while scrolled, and the navigation bar's
// colour following the offset.
class LMRUserOriginalInfoCollectionView : public platform::CollectionView,
                                          public platform::CollectionViewDataSource,
                                          public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "LMRUserOriginalInfoCollectionViewCell";
    static constexpr char kHeaderIdentifier[] = "LMRUserOriginalInfoCollectionHeaderView";
    static constexpr char kFooterIdentifier[] = "LMRLoadingFooterCollectionReusableView";

    // What a tap on a painting does before the grid opens its detail: true
    // when the page took the painting (and the grid opens nothing).
    using PaintingChosen = std::function<bool(const core::PaintingId& pid)>;

    // `tabs`, the page's two grids, is handed to the painter header.
    explicit LMRUserOriginalInfoCollectionView(QWidget* parent = nullptr,
                                               LMRPainterTabsOwner* tabs = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    void setPaintingChosen(PaintingChosen chosen) { m_paintingChosen = std::move(chosen); }

    // The painter card, then (on success) the first page of works.
    void loadOriginalPaintingInfo(const core::UserId& uid,
                                  std::function<void(const LMRPaintingInfoModelPtr&)> success,
                                  std::function<void()> failure);
    void loadPage(bool more);
    void controlEventValueChanged() { m_works.refresh(); }

    const core::UserId& uid() const { return m_uid; }
    QList<LMRUserOriginalModelPtr> userOriginalInfoArray() const { return m_works.items(); }
    LMRPaintingInfoModelPtr paintingInfoModel() const { return m_card; }
    LoadState requestStatus() const { return m_works.status(); }
    bool noMore() const { return m_works.noMore(); }
    double previousOffsetY() const { return m_previousOffsetY; }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_works.footer());
    }

    // The bar's colour for the offset.
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    // What a scroll does, for the grid looked at again without moving.
    void scrolledInPlace();

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    void applyBarColour(double y);

    core::UserId m_uid;
    LMRPainterTabsOwner* m_tabs = nullptr;
    PaintingChosen m_paintingChosen;
    // What the page asked the last card for, for a pull that asks again.
    std::function<void(const LMRPaintingInfoModelPtr&)> m_cardSuccess;
    std::function<void()> m_cardFailure;
    shell::ListHost<LMRUserOriginalModel> m_works;
    LMRPaintingInfoModelPtr m_card;
    double m_previousOffsetY = 0;
};

// The painter page's albums tab, a placeholder: ten tiles of random colours,
// every other one with its overlays, under the painter card.
class LMRUserInfoAlbumCollectionView : public platform::CollectionView,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTiles = 10;
    explicit LMRUserInfoAlbumCollectionView(QWidget* parent = nullptr, LMRPainterTabsOwner* tabs = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    LMRPaintingInfoModelPtr paintingInfoModel() const { return m_card; }
    // The card the paintings grid loaded, so that the header (and its way
    // back to the paintings) shows here too.
    void setPaintingInfoModel(const LMRPaintingInfoModelPtr& card);
    void loadPage(bool) {}

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;

private:
    LMRPainterTabsOwner* m_tabs = nullptr;
    LMRPaintingInfoModelPtr m_card;
};

// A painter's page: the card and paintings (or the albums placeholder) under
// a bar that is clear over the card and whitens as the works scroll up.
class LMRUserOriginalInfoViewController : public platform::ViewController, public LMRPainterTabsOwner {
    Q_OBJECT
public:
    explicit LMRUserOriginalInfoViewController(QObject* parent = nullptr);

    const core::UserId& uid() const { return m_uid; }
    void setUid(const core::UserId& uid) { m_uid = uid; }
    bool isDetailControllerPush() const { return m_isDetailControllerPush; }
    void setIsDetailControllerPush(bool fromDetail) { m_isDetailControllerPush = fromDetail; }
    LMRPaintingInfoModelPtr paintingInfoModel() const { return m_card; }

    platform::CollectionView* collectionView() const override { return m_grid; }
    platform::CollectionView* albumCollectionView() const override { return m_albums; }
    LMRUserOriginalInfoCollectionView* paintingsGrid() const { return m_grid; }
    LMRUserInfoAlbumCollectionView* albumsGrid() const { return m_albums; }
    platform::View* backView() const { return m_backView; }

    void backTap();
    void dailyTap();
    // A painting tapped on the grid: a page opened from an album detail hands
    // it back to that screen, directly below, and goes.
    bool handBack(const core::PaintingId& pid);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    core::UserId m_uid;
    bool m_isDetailControllerPush = false;
    LMRPaintingInfoModelPtr m_card;
    QPointer<LMRUserOriginalInfoCollectionView> m_grid;
    QPointer<LMRUserInfoAlbumCollectionView> m_albums;
    platform::View* m_backView = nullptr;
};
