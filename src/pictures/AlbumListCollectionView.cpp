/*
 * A collection view that is its own data source and delegate, showing the albums an
 * AlbumListPaging holds and redrawing each time the paging reports a change. themePicture turns
 * the search-bar header on and search turns it off, before the first page loads. The footer
 * animates while more pages may come, and scrolling asks the paging for the next page.
 */
#include "AlbumListCollectionView.h"

#include "LMRSearchTagViewController.h"
#include "platform/Geometry.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"

AlbumListCollectionView::AlbumListCollectionView(platform::CollectionViewFlowLayout* layout,
                                                 const QString& headerIdentifier,
                                                 const QString& footerIdentifier, QWidget* parent)
    : platform::CollectionView(layout, parent), m_paging(new AlbumListPaging([this] { reloadData(); }, this)),
      m_headerIdentifier(headerIdentifier), m_footerIdentifier(footerIdentifier) {
    setDelegate(this);
    setDataSource(this);
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    // Footer and header are registered under the same identifiers viewForSupplementaryElement
    // later uses to dequeue them.
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      footerIdentifier);
    registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Header,
                                                                headerIdentifier);
}

void AlbumListCollectionView::themePicture(const QString& tid) {
    m_showSearchBar = true;
    m_paging->themePicture(tid);
}

void AlbumListCollectionView::search(const QString& keyword) {
    m_showSearchBar = false;
    m_paging->search(keyword);
}

PictureSearchBar* AlbumListCollectionView::searchBar() {
    if (!m_searchBar) {
        m_searchBar = new PictureSearchBar(this);
        // The bar spans the view minus its left inset on both sides. The placeholder is a fixed
        // prefix followed by the owning screen's title, or the prefix alone when no owner is
        // found.
        m_searchBar->setGeometry(0, 0, int(width() - 2 * contentInset().left()), PictureSearchBar::kHeight);
        auto* owner = platform::ViewController::viewControllerOf(this);
        m_searchBar->setPlaceholder(QStringLiteral("搜索%1").arg(owner ? owner->title() : QString()));
        m_searchBar->setSearchButtonHandler([this] { searchBarSearchButtonClicked(); });
    }
    return m_searchBar;
}

void AlbumListCollectionView::searchBarSearchButtonClicked() {
    auto* screen = new LMRSearchTagViewController;
    configureSearchScreen(screen);
    pushFromOwner(this, screen);
}

void AlbumListCollectionView::configureSearchScreen(LMRSearchTagViewController* screen) {
    // The new search stays inside the current theme id; searchBar() builds the bar if it was never
    // shown.
    screen->setSearchType(tid());
    screen->search(searchBar()->text());
}

int AlbumListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(pictureData().size());
}

platform::CollectionReusableView*
AlbumListCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                     const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) {
        if (!m_showSearchBar) return nullptr;
        return headerWithSearchBar(this, m_headerIdentifier, indexPath, searchBar());
    }
    auto* footer = static_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(kind, m_footerIdentifier, indexPath));
    // The footer animates while more pages may come and the last request has not failed; otherwise
    // it stops.
    if (footer && (!noMore() && requestStatus() != LMRRequestStatusFailed))
        footer->start();
    else if (footer)
        footer->stop();
    return footer;
}

std::optional<QSizeF> AlbumListCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*,
                                                                               int) {
    // The header is 44 tall with the search bar and collapses to 0 without it.
    return QSizeF(platform::Screen::width(), m_showSearchBar ? 44 : 0);
}

void AlbumListCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    m_paging->loadMoreIfNeeded(this);
    if (m_searchBar && m_searchBar->isEditing()) m_searchBar->endEditing();
}
