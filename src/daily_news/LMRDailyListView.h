#pragma once

#include "LMRDailyWallListModel.h"
#include "platform/CollectionView.h"
#include "platform/RefreshControl.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListPaging.h"

#include <QPointer>

class LMRDalilyCollectionViewCell;

// The flow layout of the daily lists.
class LMRDailyCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRDailyCollectionViewFlowLayout();
};

// What every daily list shares: post cells one below the other at the sizes
// their posts hold, the loading footer, the grey pull-to-refresh spinner, the
// page requests with their state (1 loading, 2 idle, 3 failed) and end flag,
// the next page near the end, and a tap opening the post's detail. A refused
// reply leaves the list as it was and idle; a failed one sets state 3. Each
// member says what it asks for and where it keeps its posts.
class LMRDailyListView : public platform::CollectionView,
                         public platform::CollectionViewDataSource,
                         public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kFooterIdentifier;

    ~LMRDailyListView() override;

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;
    using platform::ListViewBase::numberOfItemsInSection;

    const QList<LMRDailyWallListModelPtr>& posts() const { return m_posts.items(); }
    LoadState requestStatus() const { return m_posts.status(); }
    bool noMore() const { return m_posts.noMore(); }
    double contentWidth() const;
    platform::RefreshControl* refreshControl() const { return m_refreshControl; }
    LMRLoadingFooterCollectionReusableView* footerView() const { return m_footerView; }

    // Shows the posts archived under `key` (none when absent); the state and
    // the end flag stay as they are.
    void fetchPageDataByCache(const QString& key);
    // A pull: the spinner runs and the first page is asked for.
    void controlEventValueChanged();
    void endRefreshing();

    // Data source and delegate.
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

protected:
    LMRDailyListView(const QMarginsF& insets, QWidget* parent);

    // The member's request and where an accepted page is kept (empty: nowhere).
    virtual shell::ListPaging::Request pageRequest(bool next) const = 0;
    virtual QString saveKey() const = 0;
    virtual bool capsPictures() const { return true; }
    virtual bool loadsMoreWhenScrolled() const { return true; }
    // The footer runs while more may come (or, for lists of one page, only
    // while a request is out).
    virtual bool footerRunsWhileLoadingOnly() const { return false; }
    virtual void configureCell(LMRDalilyCollectionViewCell* cell) { Q_UNUSED(cell) }
    // Before a page the list asks for by itself (a pull, the next page).
    virtual void willLoadOnItsOwn() {}
    // After every accepted page, before the list reloads.
    virtual void pageAccepted() {}

    // Asks for a page of `request`; an accepted one is saved under `key`.
    void sendPage(bool next, const shell::ListPaging::Request& request, const QString& key);
    void loadPosts(bool next) { sendPage(next, pageRequest(next), saveKey()); }
    void showFooterState();
    shell::PagedList<LMRDailyWallListModel>& pagedPosts() { return m_posts; }

private:
    shell::PagedList<LMRDailyWallListModel> m_posts;
    QPointer<platform::RefreshControl> m_refreshControl;
    QPointer<LMRLoadingFooterCollectionReusableView> m_footerView;
};
