#pragma once

#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>

namespace platform {
class ImageView;
class Label;
class RefreshControl;
class View;
} // namespace platform

namespace originals {
// "MM-dd" of Unix seconds in the device's time zone (the painter grids; the
// painter's works list writes "MM/dd" through Function).
QString dateMonthDay(qint64 seconds);
// Side of a card of the two-column works grids: (W − 30 − 12) / 2.
double worksCardSide();
// The paging of a works list: pages after the last painting's id, a refused
// page taken as a failure, kept under `cacheKey` when there is one.
shell::PagedList<LMRUserOriginalModel>::Settings
worksPaging(const QString& cacheKey = {}, shell::ListPaging::Status initial = shell::ListPaging::Idle);
} // namespace originals

// A painting of a works grid: the picture with a shading at its foot, the
// date and "+likes" over it.
class LMROriginalSingleCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalSingleCollectionViewCell(QWidget* parent = nullptr);

    // The picture's URL unchanged, the texts as given; the cover and the
    // shading get the heights given.
    void showPainting(const LMRUserOriginalModel& painting, const QString& date, double coverHeight,
                      double gradientHeight);

    platform::ImageView* coverImage = nullptr;
    platform::Label* dateLable = nullptr;
    platform::View* likedView = nullptr;
    platform::ImageView* likedImageView = nullptr;
    platform::Label* likedCountLabel = nullptr;
    QWidget* paintingGradient = nullptr;
    double coverImageConstraintHeight = 0;
    double paintingGradientConstraintHeight = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual void layoutContent();

private:
    core::PaintingId m_pid; // the painting shown: its count follows the reaction store
};

// Square cards two to a line: s × s, 12 apart, a footer W × 50.
class LMROriginalSingleCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMROriginalSingleCollectionViewFlowLayout();
};

// The signed-in painter's own paintings ("我的画作"): the first page at once,
// further pages while scrolled, all rows kept under KeyUserOriginalList.
// The screen's empty text follows the rows once the first cache display is done.
class LMROriginalSingleCollectionView : public platform::CollectionView,
                                        public platform::CollectionViewDataSource,
                                        public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "LMROriginalSingleCollectionViewCell";
    static constexpr char kFooterIdentifier[] = "LMRLoadingFooterCollectionReusableView";

    explicit LMROriginalSingleCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    // The screen's empty text, shown while the grid holds nothing.
    void setNoOriginalLable(platform::Label* label) { m_noOriginalLable = label; }
    // The cached rows shown again; from the second call on the empty text follows.
    void fetchPageDataByCache();
    void loadPage(bool more);

    QList<LMRUserOriginalModelPtr> originalSingleArray() const { return m_rows.items(); }
    LoadState requestStatus() const { return m_rows.status(); }
    bool noMore() const { return m_rows.noMore(); }
    bool isFirstEnter() const { return m_isFirstEnter; }
    platform::RefreshControl* refreshControl() const { return m_rows.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_rows.footer());
    }

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSectionAtIndex(platform::CollectionView* collectionView,
                                                    int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    void showEmptyState();

    shell::ListHost<LMRUserOriginalModel> m_rows;
    bool m_isFirstEnter = true;
    QPointer<platform::Label> m_noOriginalLable;
};
