#pragma once

#include "NewsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshControl.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

// The two lists of the more-news screen, both over GET /news/more by
// category: recent news and featured topics. Each shows its cached articles
// at once, then asks for its first page; later pages go by the id and time of
// the last article held, a pull far beyond the top asks for the first page
// again, and an empty first page empties the list and its cache. A tap opens
// the article in its category's colour.
class LMRNewsMoreCollectionView : public platform::CollectionView,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kFooter;

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;
    using platform::ListViewBase::numberOfItemsInSection;

    QString category() const { return m_category; }
    const QList<LMRNewsMoreListModelPtr>& articles() const { return m_articles.items(); }
    LoadState requestStatus() const { return m_articles.status(); }
    bool noMore() const { return m_articles.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_articles.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_articles.footer());
    }

    void fetchPageDataByCache();
    void loadPage(bool next) { m_articles.load(next); }

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

protected:
    LMRNewsMoreCollectionView(platform::CollectionViewLayout* layout, const QString& category,
                              const QString& cacheKey, const QMarginsF& inset, QWidget* parent);
    // Cache first, then the first page; the derived list calls it once its
    // cells are registered.
    void start();
    LMRNewsMoreListModelPtr articleAt(int index) const { return m_articles.at(index); }

private:
    QString m_category;
    QString m_cacheKey;
    shell::ListHost<LMRNewsMoreListModel> m_articles;
};
