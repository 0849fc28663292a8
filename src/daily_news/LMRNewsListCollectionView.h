#pragma once

#include "LMRNewsListViews.h"
#include "platform/ui/RefreshControl.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

// The news feed: article groups and advertisements of /api/news on the web
// host, under a header with the activity list and the guess game. The cached
// groups show at once, then the first page replaces them; later pages come
// near the end, a pull far beyond the top asks for the first page again. An
// empty page ends the feed and keeps what it shows.
class LMRNewsListCollectionView : public platform::CollectionView,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kGroupCell;
    static const QString kADCell;
    static const QString kHeader;
    static const QString kFooter;

    explicit LMRNewsListCollectionView(QWidget* parent = nullptr);
    ~LMRNewsListCollectionView() override;

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;
    using platform::ListViewBase::numberOfItemsInSection;

    const QList<LMRNewsDataModelPtr>& newsData() const { return m_groups.items(); }
    LoadState requestStatus() const { return m_groups.status(); }
    bool noMore() const { return m_groups.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_groups.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_groups.footer());
    }

    void fetchPageDataByCache();
    void loadPage(bool next) { m_groups.load(next); }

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

private:
    shell::ListPaging::Request pageRequest(bool next);

    shell::ListHost<LMRNewsDataModel> m_groups;
    int m_lastPageSize = 0;
};
