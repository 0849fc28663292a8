#pragma once

#include "OriginalsRecords.h"
#include "core/ReactionStore.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <array>

namespace platform {
class ImageView;
class Label;
class RefreshControl;
class View;
} // namespace platform

class LMROriginalAlbumCollectionViewCell;

// What an album tile reports to the list that shows it.
class LMROriginalAlbumCollectionViewCellDelegate {
public:
    virtual ~LMROriginalAlbumCollectionViewCellDelegate() = default;
    // Whether the like was taken (the heart springs only then).
    virtual bool tapLiked(LMROriginalAlbumCollectionViewCell* cell) = 0;
    virtual void tapAvatarImage(LMROriginalAlbumCollectionViewCell* cell) = 0;
};

// An album tile: two pictures, the painter's avatar, name and description,
// five avatars of users who liked it and the heart with its count. Albums are
// placeholders: what the tile shows is its own layout, and only the pictures'
// colours change, drawn by the list each time the tile is shown.
class LMROriginalAlbumCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr int kLikerSlots = 5;

    explicit LMROriginalAlbumCollectionViewCell(QWidget* parent = nullptr);

    bool liked() const { return m_liked; }
    void setLiked(bool liked);
    // The album the tile shows (empty: a tile without an entry) and its like;
    // the tile follows the reaction store while it shows the album.
    const core::OriginalAlbumId& oid() const { return m_oid; }
    void showAlbum(const core::OriginalAlbumId& oid, const reactions::State& like);
    void showLike(const reactions::State& like);
    LMROriginalAlbumCollectionViewCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(LMROriginalAlbumCollectionViewCellDelegate* delegate) { m_delegate = delegate; }

    // The two tap areas' actions.
    void tapLiked();
    void tapAvatarImage();

    platform::ImageView* originalPainting1 = nullptr;
    platform::ImageView* originalPainting2 = nullptr;
    platform::ImageView* avatarImage = nullptr;
    platform::Label* nameLabel = nullptr;
    platform::Label* descriptionLabel = nullptr;
    std::array<platform::ImageView*, kLikerSlots> avatars{};
    QWidget* likedView = nullptr;
    platform::ImageView* likedImageView = nullptr;
    platform::View* likedQuantityView = nullptr;
    platform::Label* likedQuantityLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();

    bool m_liked = false;
    core::OriginalAlbumId m_oid;
    LMROriginalAlbumCollectionViewCellDelegate* m_delegate = nullptr;
};

// The albums feed's layout: 15 between lines, a footer W × 50.
class LMROriginalAlbumCollectionViewFL : public platform::CollectionViewFlowLayout {
public:
    LMROriginalAlbumCollectionViewFL();
};

// The albums: always ten tiles, whatever has been loaded. The loaded entries
// (paged from the newest, kept in the cache) answer the taps on the tile of
// the same row; a tile whose row has no entry does nothing.
class LMROriginalAlbumCollectionView : public platform::CollectionView,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegate,
                                       public LMROriginalAlbumCollectionViewCellDelegate {
    Q_OBJECT
public:
    static constexpr int kTiles = 10;
    static constexpr char kCellIdentifier[] = "LMROriginalAlbumCollectionViewCell";
    static constexpr char kFooterIdentifier[] = "LMRLoadingFooterCollectionReusableView";

    explicit LMROriginalAlbumCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    // The cached entries, shown again.
    void fetchPageDataByCache();
    // The first page (more = false) or the next one; with no entry held the
    // next page is asked without paging keys.
    void loadPage(bool more);
    // Pull-to-refresh: the control spins and the first page is asked.
    void controlEventValueChanged();
    void endRefreshing();

    QList<LMROriginalListModelPtr> originalAlbumArray() const { return m_albums.items(); }
    LoadState requestStatus() const { return m_albums.status(); }
    bool noMore() const { return m_albums.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_albums.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_albums.footer());
    }
    static QSizeF tileSize();

    bool tapLiked(LMROriginalAlbumCollectionViewCell* cell) override;
    void tapAvatarImage(LMROriginalAlbumCollectionViewCell* cell) override;

protected:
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
    // The entry of the tile's row, when there is one.
    LMROriginalListModelPtr albumOf(const LMROriginalAlbumCollectionViewCell* cell) const;
    // Keeps the entries in step with the reaction store.
    void followLikes();

    shell::ListHost<LMROriginalListModel> m_albums;
};

// The screen that holds the album list: the cached albums, then the first page.
class LMROriginalAlbumViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalAlbumViewController(QObject* parent = nullptr);
    LMROriginalAlbumCollectionView* collectionView() const { return m_list; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalAlbumCollectionView> m_list;
};
