#pragma once

#include "LMRLikedModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

class LMRLikedListCollectionViewCell;
class SpringfoldWrapper;

class LMRLikedListCollectionViewCellDelegate {
public:
    virtual ~LMRLikedListCollectionViewCellDelegate() = default;
    virtual void tapLiked(LMRLikedListCollectionViewCell* cell) = 0;
};

// A liked album: cover and title; the heart removes the like.
class LMRLikedListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRLikedListCollectionViewCell(QWidget* parent = nullptr);

    platform::View* bgView = nullptr;
    platform::ImageView* frontCover = nullptr;
    platform::Label* photoTitle = nullptr;
    platform::ImageView* likedImageView = nullptr;
    QWidget* tapLikedView = nullptr;
    LMRLikedListCollectionViewCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMRLikedListCollectionViewCellDelegate* delegate) { m_delegate.set(delegate); }

    // Signed out, asks to sign in; otherwise hands the cell to the delegate.
    void tapLiked();
    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::InterfacePointer<LMRLikedListCollectionViewCellDelegate> m_delegate;
};

// A removed item shrinks, turns over and flies off past the top left corner.
class LMRLikedListCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRLikedListCollectionViewFlowLayout();

    std::optional<platform::LayoutAttributes>
    finalLayoutAttributesForDisappearingItem(const platform::IndexPath& indexPath) override;
};

// The user's liked albums from the server, page by page, with pull-to-refresh.
class LMRLikedListCollectionView : public platform::CollectionView,
                                   public platform::CollectionViewDataSource,
                                   public platform::CollectionViewDelegate,
                                   public LMRLikedListCollectionViewCellDelegate {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "likedListCVCell";
    static constexpr char kFooterIdentifier[] = "LMRLikedLoadingFooter";

    explicit LMRLikedListCollectionView(QWidget* parent = nullptr);
    ~LMRLikedListCollectionView() override;

    using platform::CollectionView::cellForItemAtIndexPath;

    // The first page (more false) or the next one.
    void loadPage(bool more);
    void resetRefreshControl();

    QList<LMRLikedAlbumModelPtr> likedData() const { return m_liked.items(); }
    LoadState requestStatus() const { return m_liked.status(); }
    bool noMore() const { return m_liked.noMore(); }
    LMRLoadingFooterCollectionReusableView* footerView() const;
    SpringfoldWrapper* bounceWrapper() const;

    // Removes the like of the cell's album; a cell without a row is ignored.
    void tapLiked(LMRLikedListCollectionViewCell* cell) override;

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
    // Takes out the items the reaction store knows as not liked; each is kept to
    // come back where it stood should its unlike be undone. `animated`: in
    // sight, they go with their animation (otherwise the list is redrawn).
    void showOnlyLiked(bool animated);
    void bringBack(const core::AlbumId& albumId);

    shell::ListHost<LMRLikedAlbumModel> m_liked;
    struct Unliked {
        LMRLikedAlbumModelPtr item;
        int index = 0;
    };
    QHash<qint64, Unliked> m_unliked; // by album id
    QPointer<SpringfoldWrapper> m_bounceWrapper;
};

// "Liked": the signed-in user's liked albums.
class LMRLikedViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRLikedViewController(QObject* parent = nullptr);
    LMRLikedListCollectionView* listView() const { return m_list; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRLikedListCollectionView> m_list;
};
