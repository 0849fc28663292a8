/*
 * Shows painting cards in one of two modes: the cached, bannered feed, or the paintings of one
 * tag. m_paintings holds the records, drives paging, the refresh control and the footer, and
 * settingsFor picks its cache key and paging keys by mode. Each received page is measured for the
 * card heights that sizeForItemAtIndexPath reads. Like changes from the reaction store are written
 * into the records by followLikes. Feed mode loads cache, first page and banners in its
 * constructor; tag mode needs setKeyword before loadOriginalTagSearch, since the request reads
 * m_keyword when it is made.
 */
#include "LMROriginalPaintingCollectionView.h"

#include "LMROriginalLikedListView.h"
#include "LMROriginalTagSearchViewController.h"
#include "OriginalLikes.h"
#include "OriginalsRequests.h"
#include "community/CommunityRoutes.h"
#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "core/ReactionStore.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/Label.h"
#include "shell/Function.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/TopicLinks.h"

using Outcome = shell::ListPaging::Outcome;

LMROriginalPaintingCollectionView::Paintings::Settings
LMROriginalPaintingCollectionView::settingsFor(Mode mode) {
    Paintings::Settings settings;
    // A refused page leaves the list idle and as it was.
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    if (mode == Mode::Feed) {
        // Only the feed has a cache key, so tag pages are never cached.
        settings.cacheKey = QString::fromLatin1(LMRConstant::KeyOriginalPaintingList);
        // Feed pages are keyed by oid and createTime together; tag pages by oid alone.
        settings.pagingKeys =
            shell::ListPaging::keysOf(&LMROriginalListModel::oid, &LMROriginalListModel::createTime);
    } else {
        settings.pagingKeys = shell::ListPaging::keysOf(&LMROriginalListModel::oid);
    }
    const auto list = mode == Mode::Feed ? originals::PaintingList::Feed : originals::PaintingList::TagSearch;
    // For each received page, each painting is measured for the card layout of its list and its
    // like is passed to originals::heardLike; the second argument is ignored.
    settings.received = [list](const QList<LMROriginalListModelPtr>& page, bool) {
        for (const auto& item : page) {
            originals::measure(*item, list);
            originals::heardLike(item->oid, originals::likeOf(*item));
        }
    };
    return settings;
}

LMROriginalPaintingCollectionView::LMROriginalPaintingCollectionView(Mode mode, QWidget* parent)
    : platform::CollectionView(new LMROriginalPaintingCollectionViewFlowLayout, parent), m_mode(mode),
      m_paintings(settingsFor(mode), {.refreshControl = true, .refreshTint = palette::RefreshTint}) {
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    // The registration's callback connects each new cell's linkTapped to tagTapped, so a card's
    // tag link opens the tag's search.
    registerCell<LMROriginalPaintingCollectionViewCell>(
        QString::fromLatin1(kCellIdentifier), [this](LMROriginalPaintingCollectionViewCell* cell) {
            connect(cell, &LMROriginalPaintingCollectionViewCell::linkTapped, this,
                    &LMROriginalPaintingCollectionView::tagTapped);
        });
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    registerSupplementaryView<LMROriginalPaintingCollectionHeaderView>(
        platform::ElementKind::Header, QString::fromLatin1(kHeaderIdentifier));
    // The bool is ignored; pageRequest chooses by mode. Only Outcome::Page reloads, and it retries
    // the banners when the last banner request failed.
    m_paintings.attach(this, {.request = [this](bool) { return pageRequest(); },
                              .pageDone =
                                  [this](Outcome outcome) {
                                      if (outcome != Outcome::Page) return;
                                      platform::CollectionView::reloadData();
                                      // The service answers again (after an offline start, say):
                                      // banners it did not give before are asked for once more.
                                      if (m_bannersUnanswered) loadBanner();
                                  }});
    // The cards' icons decode on a worker ahead of time, so that a card that first shows
    // one of them while the list scrolls (the first liked painting) does not
    // decode it on the GUI thread.
    platform::Images::decodeAhead({originals::smallHeart(true), originals::smallHeart(false),
                                   QStringLiteral("comment-painter-badge"),
                                   QString::fromLatin1(originals::kAvatarDefault)});
    // Connected before any page loads, so every record in m_paintings receives later like changes.
    followLikes();
    if (m_mode == Mode::Feed) {
        // Cached cards show first, then the first page and the banners are asked for.
        fetchPageDataByCache();
        loadPage(false);
        loadBanner();
    }
}

void LMROriginalPaintingCollectionView::fetchPageDataByCache() {
    // Tag mode keeps no cache, so this does nothing there.
    if (m_mode != Mode::Feed) return;
    m_paintings.showCache();
    platform::CollectionView::reloadData();
}

void LMROriginalPaintingCollectionView::loadPage(bool more) {
    // Each load method does nothing in the other mode.
    if (m_mode == Mode::Feed) m_paintings.load(more);
}

void LMROriginalPaintingCollectionView::loadOriginalTagSearch(bool more) {
    if (m_mode == Mode::TagSearch) m_paintings.load(more);
}

shell::ListPaging::Request LMROriginalPaintingCollectionView::pageRequest() const {
    if (m_mode == Mode::Feed) return originals::paintingsPage();
    // The tag without its two marks.
    return originals::tagPaintingsPage(shell::topics::topicOfKeyword(m_keyword));
}

void LMROriginalPaintingCollectionView::loadBanner() {
    // The cached banners are shown before the request, so the header appears without waiting.
    m_bannerData = CacheManager::records<LMRBannerModel>(QString::fromLatin1(LMRConstant::KeyIndexBanner));
    platform::CollectionView::reloadData();
    // A refused or damaged answer leaves the banners held, and so does a
    // failed request.
    m_bannersUnanswered = false;
    originals::loadBanners(
        this,
        [this](const QList<LMRBannerModelPtr>& banners) {
            m_bannerData = banners;
            // Saved under the key read above, so the next start shows these banners first.
            CacheManager::saveRecords(m_bannerData, QString::fromLatin1(LMRConstant::KeyIndexBanner));
            platform::CollectionView::reloadData();
        },
        [this](const requests::Error&) { m_bannersUnanswered = true; });
}

LMROriginalListModelPtr
LMROriginalPaintingCollectionView::paintingOf(const LMROriginalPaintingCollectionViewCell* cell) const {
    if (!cell) return {};
    // Fast path: the cell's index path, trusted only when the record there has the cell's oid,
    // since rows may have moved; otherwise a scan by oid, and an empty pointer when nothing
    // matches or the cell is null.
    if (const auto path = indexPathForCell(cell))
        if (auto item = m_paintings.at(path->item); item && item->oid == cell->oid()) return item;
    for (const auto& item : m_paintings.items())
        if (item->oid == cell->oid()) return item;
    return {};
}

void LMROriginalPaintingCollectionView::tapLiked(LMROriginalPaintingCollectionViewCell* cell) {
    const LMROriginalListModelPtr item = paintingOf(cell);
    if (!item) return;
    // The store tells every card, list and cached list showing the painting
    // (this list's records included, see followLikes).
    originals::tapPaintingLike(this, item->oid,
                               reactions::Store::shared().stateOr(item->oid, originals::likeOf(*item)));
}

void LMROriginalPaintingCollectionView::followLikes() {
    connect(&reactions::Store::shared(), &reactions::Store::changed, this,
            [this](reactions::Kind kind, const QString& id, const reactions::State& like) {
                // Only painting reactions apply; every record with the same oid takes the new
                // like, and nothing reloads here.
                if (kind != reactions::Kind::Painting) return;
                for (const auto& item : m_paintings.items())
                    if (item->oid == core::PaintingId(id)) originals::takeLike(*item, like);
            });
}

void LMROriginalPaintingCollectionView::tapAvatarImage(LMROriginalPaintingCollectionViewCell* cell) {
    if (const LMROriginalListModelPtr item = paintingOf(cell))
        community::routes::pushOtherUserCenter(this, item->uid);
}

void LMROriginalPaintingCollectionView::tapLikedQuantityView(LMROriginalPaintingCollectionViewCell* cell) {
    const LMROriginalListModelPtr item = paintingOf(cell);
    // No popup for a painting without likes or for a cell whose painting is gone.
    if (!item || item->likedNum == 0) return;
    // open puts the popup on this view's window.
    LMROriginalLikedListView::open(this, item->oid);
}

void LMROriginalPaintingCollectionView::tagTapped(const QString& tag) {
    platform::ViewController* owner = Function::viewController(this);
    // When shell::topics::namesScreenTitle matches the tag against the owning screen's title
    // (empty without a screen), nothing is pushed.
    if (shell::topics::namesScreenTitle(tag, owner ? owner->title() : QString())) return;
    auto* screen = new LMROriginalTagSearchViewController;
    screen->setKeyword(tag);
    shell::routes::push(this, screen);
}

int LMROriginalPaintingCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_paintings.count();
}

platform::CollectionViewCell*
LMROriginalPaintingCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalPaintingCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    // A missing record leaves the dequeued cell as it was.
    if (const LMROriginalListModelPtr item = m_paintings.at(indexPath.item)) cell->showPainting(*item, this);
    return cell;
}

platform::CollectionReusableView* LMROriginalPaintingCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) {
        // No header in tag mode or without banners, in step with the zero size from
        // referenceSizeForHeaderInSection.
        if (m_mode != Mode::Feed || m_bannerData.isEmpty()) return nullptr;
        auto* header = static_cast<LMROriginalPaintingCollectionHeaderView*>(
            dequeueReusableSupplementaryView(kind, QString::fromLatin1(kHeaderIdentifier), indexPath));
        // The header takes generic records, so the banners are copied into a CodablePtr list.
        QList<platform::CodablePtr> banners;
        for (const auto& banner : m_bannerData)
            banners << banner;
        header->setBannerData(banners);
        return header;
    }
    auto* footer = dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath);
    // Each dequeued footer is handed to m_paintings.
    m_paintings.setFooter(footer);
    return footer;
}

std::optional<QSizeF>
LMROriginalPaintingCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& indexPath) {
    const LMROriginalListModelPtr item = m_paintings.at(indexPath.item);
    // Cards span the screen; a missing record gets only the card chrome height.
    return QSizeF(platform::Screen::width(), item ? originals::cardHeight(*item) : originals::kCardChrome);
}

std::optional<QSizeF>
LMROriginalPaintingCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    if (m_mode != Mode::Feed || m_bannerData.isEmpty()) return QSizeF(0, 0);
    const double w = platform::Screen::width();
    // The banner header is w / 5 + 20 tall: 95 on a 375-wide screen.
    return QSizeF(w, w / 5 + 20);
}

void LMROriginalPaintingCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                 const platform::IndexPath& indexPath) {
    const LMROriginalListModelPtr item = m_paintings.at(indexPath.item);
    if (!item) return;
    platform::ViewController* detail = shell::routes::make(shell::routes::PaintingDetail{item->oid});
    // The detail gets the tag search return only when one is set and the detail is a
    // TagSearchReturnTaker.
    if (m_tagSearchReturn)
        if (auto* taker = dynamic_cast<TagSearchReturnTaker*>(detail))
            taker->setTagSearchReturn(m_tagSearchReturn);
    shell::routes::push(this, detail);
}
