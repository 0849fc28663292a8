#pragma once

#include "LMROriginalPaintingCollectionViewCell.h"
#include "OriginalsRecords.h"
#include "PaintingSizes.h"
#include "TagSearchReturn.h"
#include "platform/ui/CollectionView.h"
#include "shell/LMRBannerModel.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>

namespace platform {
class RefreshControl;
}

// The paintings feed: one card per painting under a banner carousel, paged
// from the newest, kept in the cache; or, in tag mode, the paintings of the
// tag its screen names (nothing cached, no banners). The screen that builds
// the list chooses its mode.
class LMROriginalPaintingCollectionView : public platform::CollectionView,
                                          public platform::CollectionViewDataSource,
                                          public platform::CollectionViewDelegate,
                                          public LMROriginalPaintingCollectionViewCellDelegate {
    Q_OBJECT
public:
    enum class Mode { Feed, TagSearch };
    static constexpr char kCellIdentifier[] = "LMROriginalPaintingCollectionViewCell";
    static constexpr char kHeaderIdentifier[] = "LMROriginalPaintingCollectionHeaderView";
    static constexpr char kFooterIdentifier[] = "LMRLoadingFooterCollectionReusableView";

    // Feed mode shows the cached paintings and banners at once and asks for
    // the first page and the banners; tag mode waits for its keyword.
    explicit LMROriginalPaintingCollectionView(Mode mode, QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    Mode mode() const { return m_mode; }

    // Feed: the cached paintings, shown again.
    void fetchPageDataByCache();
    // Feed: the first page (more = false) or the next one.
    void loadPage(bool more);
    // Tag mode: the tag (with its two marks) whose paintings are shown, and
    // its first page (more = false) or the next one.
    void setKeyword(const QString& keyword) { m_keyword = keyword; }
    QString keyword() const { return m_keyword; }
    void loadOriginalTagSearch(bool more);
    // Tag mode: handed to every painting's detail the list opens.
    void setTagSearchReturn(TagSearchReturn back) { m_tagSearchReturn = std::move(back); }
    // Feed: the cached banners, then the server's. When the server gave
    // none, the next page that arrives asks again.
    void loadBanner();

    // The paintings of the list's mode (the other mode's list is empty).
    QList<LMROriginalListModelPtr> originalPaintingArray() const { return itemsOf(Mode::Feed); }
    QList<LMROriginalListModelPtr> originalTagSearchArray() const { return itemsOf(Mode::TagSearch); }
    QList<LMRBannerModelPtr> bannerData() const { return m_bannerData; }
    LoadState requestStatus() const { return m_paintings.status(); }
    bool noMore() const { return m_paintings.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_paintings.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_paintings.footer());
    }

    // The card's taps.
    void tapLiked(LMROriginalPaintingCollectionViewCell* cell) override;
    void tapAvatarImage(LMROriginalPaintingCollectionViewCell* cell) override;
    void tapLikedQuantityView(LMROriginalPaintingCollectionViewCell* cell) override;
    // A tag link of a card: opens the tag's search unless this screen shows it.
    void tagTapped(const QString& tag);

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    using Paintings = shell::ListHost<LMROriginalListModel>;
    static Paintings::Settings settingsFor(Mode mode);
    QList<LMROriginalListModelPtr> itemsOf(Mode mode) const {
        return m_mode == mode ? m_paintings.items() : QList<LMROriginalListModelPtr>();
    }
    // The page request of the list's mode.
    shell::ListPaging::Request pageRequest() const;
    LMROriginalListModelPtr paintingOf(const LMROriginalPaintingCollectionViewCell* cell) const;
    // Keeps the records in step with the reaction store.
    void followLikes();

    Mode m_mode;
    QString m_keyword;
    Paintings m_paintings;
    QList<LMRBannerModelPtr> m_bannerData;
    bool m_bannersUnanswered = false; // the last banner request brought none
    TagSearchReturn m_tagSearchReturn;
};
