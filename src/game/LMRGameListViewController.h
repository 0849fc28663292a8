/*
 * Declares the activity list's cell, its flow layout, a collection view that is its own data
 * source and delegate, and the screen that hosts it. The cell and the layout share one height
 * rule: the layout adds 14 pt below a half-width cover.
 */
#pragma once

#include "GameRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>

// Cover picture with a pill-shaped status badge at its top right, filled by setActivity and
// cleared of its image on reuse.
class LMRGameListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRGameListCollectionViewCell(QWidget* parent = nullptr);

    // Fills the cover and the badge; hides the badge for an unknown status.
    void setActivity(const game::LMRActivityListModel& activity);
    // The badge of a status: its text and picture name; both empty for a
    // status other than 1, 0 and 2.
    static QString statusText(qint64 status);
    static QString statusImageName(qint64 status);

    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::ImageView* statusImage() const { return m_statusImage; }
    platform::Label* statusLabel() const { return m_statusLabel; }
    platform::View* statusView() const { return m_statusView; }

    // Cancels the cover's pending load and clears its image.
    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Child views owned through contentView(); the badge's icon and label are children of
    // m_statusView.
    platform::ImageView* m_coverImage;
    platform::View* m_statusView;
    platform::ImageView* m_statusImage;
    platform::Label* m_statusLabel;
};

// Full-screen-width items, each half the width plus 14 pt tall, with a 50-pt footer and 15-pt row
// spacing.
class LMRGameListCollectionViewFL : public platform::CollectionViewFlowLayout {
public:
    LMRGameListCollectionViewFL();
};

// The activity list: cached activities first, then the pages of
// /Activity/all by the id of the last activity; a pull refreshes it.
class LMRGameListCollectionView : public platform::CollectionView,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    // Reuse identifiers used both to register and to dequeue.
    static constexpr char kCellIdentifier[] = "gameListCVCell";
    static constexpr char kFooterIdentifier[] = "gameListLoadingFooter";

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::ListViewBase::numberOfItemsInSection;

    // Shows the cache and requests the first page at once.
    explicit LMRGameListCollectionView(QWidget* parent = nullptr);
    ~LMRGameListCollectionView() override;

    void fetchPageDataByCache();
    // false: the first page; true: the next one (none while nothing is held).
    void loadPage(bool more);

    // The activities held, in list order.
    const QList<game::LMRActivityListModelPtr>& listData() const { return m_list.items(); }
    LoadState requestStatus() const { return m_list.status(); }
    bool noMore() const { return m_list.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_list.refreshControl(); }
    // The current footer, or null when none has been handed over or it is not a loading footer.
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_list.footer());
    }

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
    // Holds the activities, paging state, refresh control and footer.
    shell::ListHost<game::LMRActivityListModel> m_list;
};

// "活动": the activity list.
class LMRGameListViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRGameListViewController(QObject* parent = nullptr);
    LMRGameListCollectionView* collectionView() const { return m_list; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // Null until viewDidLoad creates the list.
    QPointer<LMRGameListCollectionView> m_list;
};
