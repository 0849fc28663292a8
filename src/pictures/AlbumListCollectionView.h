#pragma once

#include "AlbumListPaging.h"
#include "PictureListParts.h"
#include "platform/CollectionView.h"

class LMRSearchTagViewController;

// What a theme's album grid and the artbook lists share: the pages of a
// theme or a search, the header with the search bar (theme lists only), the
// loading footer and the next page when scrolled near the end.
class AlbumListCollectionView : public platform::CollectionView,
                                public platform::CollectionViewDataSource,
                                public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    AlbumListCollectionView(platform::CollectionViewFlowLayout* layout, const QString& headerIdentifier,
                            const QString& footerIdentifier, QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::ListViewBase::numberOfItemsInSection;

    AlbumListPaging* paging() const { return m_paging; }
    const QList<LMRSearchResultListModelPtr>& pictureData() const { return m_paging->pictureData(); }
    int requestStatus() const { return m_paging->requestStatus(); }
    bool noMore() const { return m_paging->noMore(); }
    bool showSearchBar() const { return m_showSearchBar; }
    QString keywork() const { return m_paging->keywork(); }
    QString tid() const { return m_paging->tid(); }
    QString searchType() const { return m_paging->searchType(); }
    void setSearchType(const QString& type) { m_paging->setSearchType(type); }

    void themePicture(const QString& tid);
    void search(const QString& keyword);
    void themePictureByUpdate(bool more) { m_paging->themePictureByUpdate(more); }
    void searchPictureByUpdate(bool more) { m_paging->searchPictureByUpdate(more); }

    PictureSearchBar* searchBar();
    // A search inside the theme shown, on a new screen.
    void searchBarSearchButtonClicked();

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    // Sets up the screen a header search opens, before its push.
    virtual void configureSearchScreen(LMRSearchTagViewController* screen);

private:
    AlbumListPaging* m_paging;
    QString m_headerIdentifier;
    QString m_footerIdentifier;
    bool m_showSearchBar = false;
    QPointer<PictureSearchBar> m_searchBar;
};
