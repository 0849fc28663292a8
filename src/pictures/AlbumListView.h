#pragma once

#include "LMRPhotoListCollectionViewCell.h"
#include "LMRPhotoListModel.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "shell/ListHost.h"
#include "shell/PictureSearchBar.h"

#include <QPointer>
#include <functional>

class LMRLoadingFooterCollectionReusableView;
class SpringfoldWrapper;

namespace pictures {

// The footer of the retry look: its parts are the list's (see
// AlbumListView::retryFooter); the host's state reaches them through it.
class AlbumRetryFooter : public platform::CollectionReusableView, public shell::ListFooter {
    Q_OBJECT
public:
    explicit AlbumRetryFooter(QWidget* parent = nullptr) : platform::CollectionReusableView(parent) {}
    void setShowState(std::function<void(shell::FooterState)> show) { m_show = std::move(show); }
    void showListState(shell::FooterState state) override {
        if (m_show) m_show(state);
    }

private:
    std::function<void(shell::FooterState)> m_show;
};

// Every album grid of the albums tab: the latest and recommended lists, a
// theme's or a search's albums and the artbook lists. The grid pages through
// its albums by the shared list rules (first page on request, next page when
// scrolled near the end), shows the load-more footer in one of two looks, and
// optionally the pull-to-refresh component and a header with a search bar.
// The albums themselves are kept by AlbumList<Album> below.
class AlbumListView : public platform::CollectionView,
                      public platform::CollectionViewDataSource,
                      public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr char kFooterIdentifier[] = "FooterView";

    enum class Footer {
        Retry,     // "正在加载更多" / "加载失败，点击重新加载" with a retry button
        Indicator, // the shared loading footer: a running or stopped indicator
    };
    struct Look {
        QString cellIdentifier;
        Footer footer = Footer::Retry;
        QString footerIdentifier = QString::fromLatin1(kFooterIdentifier);
        QString headerIdentifier; // lists with a search bar in their header
        bool pullToRefresh = false;
    };

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::ListViewBase::numberOfItemsInSection;

    // The first page (also the pull-to-refresh action) and the next one.
    void loadDataWithURL();
    void loadMoreData();
    // Ends the pull-to-refresh animation.
    void resetRefreshControl();

    LoadState loadStatus() const { return paging().status(); }
    LoadState requestStatus() const { return paging().status(); }
    bool noMore() const { return paging().noMore(); }

    // The footer's retry: the page that failed (the first one, or the next)
    // is asked for again; nothing while a page is out.
    void clickClearBtn();
    platform::ActivityIndicatorView* activityIndicatorView() const { return m_indicator; }
    platform::Label* infoLabel() const { return m_infoLabel; }
    platform::Label* errorLabel() const { return m_errorLabel; }
    platform::Button* clearBtn() const { return m_clearBtn; }
    SpringfoldWrapper* bounceWrapper() const;

    // The header's search bar, made on first use (lists with a header).
    PictureSearchBar* searchBar();
    bool showSearchBar() const { return m_showSearchBar; }

protected:
    AlbumListView(Look look, platform::CollectionViewLayout* layout, QWidget* parent);
    // Data source, delegate, insets, state and the look's parts.
    void setUp(const QMarginsF& insets);
    void setShowSearchBar(bool show) { m_showSearchBar = show; }
    // The search bar's placeholder and what its search button does.
    virtual QString searchPlaceholder() const { return {}; }
    virtual void searchBarSearchButtonClicked() {}

    // The albums and their host, kept by AlbumList<Album>.
    virtual shell::ListHostBase& host() = 0;
    virtual shell::ListPaging& paging() = 0;
    virtual const shell::ListPaging& paging() const = 0;
    virtual int albumCount() const = 0;
    // The request of the first page; the next page's adds the paging keys of
    // the last album held.
    virtual shell::ListPaging::Request pageRequest() const = 0;
    // What the host does for this look: the retry footer tells of the next
    // pages, and of a failed first page.
    static shell::ListHostBase::Options hostOptions(const Look& look);
    const Look& look() const { return m_look; }
    // After every accepted page, before the grid reloads.
    virtual void pageArrived() {}

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

private:
    platform::CollectionReusableView* retryFooter(const platform::IndexPath& indexPath);
    // The retry footer's looks.
    void showRetryFooterState(shell::FooterState state);

    Look m_look;
    QPointer<SpringfoldWrapper> m_bounceWrapper;
    QPointer<platform::ActivityIndicatorView> m_indicator;
    QPointer<platform::Label> m_infoLabel;
    QPointer<platform::Label> m_errorLabel;
    QPointer<platform::Button> m_clearBtn;
    QPointer<PictureSearchBar> m_searchBar;
    bool m_showSearchBar = false;
};

// An album grid of `Album` records: the paged albums, their cache, and the
// request of each page.
template <class Album> class AlbumList : public AlbumListView {
public:
    using AlbumPtr = std::shared_ptr<Album>;
    using platform::CollectionView::reloadData;

    const QList<AlbumPtr>& albums() const { return m_albums.items(); }
    AlbumPtr albumAt(int index) const { return m_albums.at(index); }
    // What the grid shows until the next page arrives.
    void reloadData(const QList<AlbumPtr>& albums) {
        m_albums.setItems(albums);
        platform::CollectionView::reloadData();
    }

protected:
    AlbumList(Look look, typename shell::PagedList<Album>::Settings settings,
              platform::CollectionViewLayout* layout, QWidget* parent)
        : AlbumListView(std::move(look), layout, parent),
          m_albums(std::move(settings), hostOptions(AlbumListView::look())) {}

    shell::PagedList<Album>& pagedAlbums() { return m_albums; }
    shell::ListHostBase& host() override { return m_albums; }
    shell::ListPaging& paging() override { return m_albums; }
    const shell::ListPaging& paging() const override { return m_albums; }
    int albumCount() const override { return m_albums.count(); }

private:
    shell::ListHost<Album> m_albums;
};

// The grids of album cards (the latest and recommended lists): a card per
// album, a tap opening the album viewer.
class AlbumCardList : public AlbumList<LMRPhotoListModel>, public LMRPhotoListCollectionViewCellDelegate {
    Q_OBJECT
public:
    using platform::CollectionView::cellForItemAtIndexPath;
    QList<LMRPhotoListModelPtr> dataArray() const { return albums(); }
    // Cards do nothing more through their delegate.
    void tapLiked(LMRPhotoListCollectionViewCell* cell) override { Q_UNUSED(cell) }

protected:
    AlbumCardList(Look look, shell::PagedList<LMRPhotoListModel>::Settings settings,
                  platform::CollectionViewLayout* layout, QWidget* parent)
        : AlbumList(std::move(look), std::move(settings), layout, parent) {}
    // Cards under `cellIdentifier`, the retry footer and pull-to-refresh.
    static Look cardLook(const QString& cellIdentifier);
    void setUpCards(const QString& cellIdentifier, const QMarginsF& insets);

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    QString m_cellIdentifier;
};

} // namespace pictures
