/*
 * Shows album search results and theme albums as full-width cover cards with a shaded title strip.
 * themePicture and search set the tid or the keyword and restart paging. pageRequest picks the
 * request from these, and the paged list from AlbumList fills albumAt for the cells. Tapping a
 * card opens the album viewer. The search bar, shown only for theme lists, opens a search screen
 * set up from the current tid and text.
 */
#include "LMRSearchResultListCollectionView.h"

#include "LMRPhotoBrowserViewController.h"
#include "LMRSearchTagViewController.h"
#include "PicturesRequests.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QResizeEvent>

LMRSearchResultListFlowLayout::LMRSearchResultListFlowLayout() {
    const qreal w = platform::Screen::width();
    // Cards are 10 narrower than the screen and 140 high, with 10 between rows.
    setItemSize(QSizeF(w - 10, 140));
    setHeaderReferenceSize(QSizeF(w, 44));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(10);
}

LMRSearchResultListCollectionViewCell::LMRSearchResultListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent), m_coverImage(new platform::ImageView(contentView())),
      m_titleLabel(new platform::Label(contentView())) {
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::SearchField);
    m_titleLabel->setTextColor(Qt::white);
    // The label paints its own background so the caption shade shows over the cover.
    m_titleLabel->setAutoFillBackground(true);
    QPalette shade = m_titleLabel->palette();
    shade.setColor(QPalette::Window, palette::CaptionShade);
    m_titleLabel->setPalette(shade);
    // In a list's viewport a widget fills with the viewport's role (Base)
    // unless it names its own.
    m_titleLabel->setBackgroundRole(QPalette::Window);
    m_titleLabel->setIndent(8);
}

void LMRSearchResultListCollectionViewCell::setSearchModel(const LMRSearchResultListModelPtr& model) {
    m_searchModel = model;
    if (!model) return;
    m_titleLabel->setText(model->title);
    // Clears the previous cover first, so a reused cell does not show another album's picture
    // while the new one loads.
    m_coverImage->setImage({});
    // Uses the first picture of the album; with none, value(0) gives an empty string.
    m_coverImage->setImageWithURL(QUrl(Function::cutPhotoWithURL(model->imagesArray.value(0), 0)));
}

void LMRSearchResultListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QRect r = contentView()->rect();
    m_coverImage->setGeometry(r);
    // A 32-high strip along the bottom of the cover.
    m_titleLabel->setGeometry(0, r.height() - 32, r.width(), 32);
}

namespace {
shell::PagedList<LMRSearchResultListModel>::Settings albumPages() {
    // A refused reply leaves the albums as they are and the list idle.
    shell::PagedList<LMRSearchResultListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.pagingKeys = &pictures::albumPagingKeys<LMRSearchResultListModel>;
    return settings;
}

pictures::AlbumListView::Look lookOf(const QString& cellIdentifier, const QString& footer,
                                     const QString& header) {
    pictures::AlbumListView::Look look;
    look.cellIdentifier = cellIdentifier;
    look.footer = pictures::AlbumListView::Footer::Indicator;
    look.footerIdentifier = footer;
    look.headerIdentifier = header;
    return look;
}
} // namespace

LMRSearchResultListCollectionView::LMRSearchResultListCollectionView(QWidget* parent)
    : LMRSearchResultListCollectionView(lookOf(LMRSearchResultListCollectionViewCell::ReuseIdentifier,
                                               QStringLiteral("searchLoadingFooter"),
                                               QStringLiteral("searchLoadingHeader")),
                                        new LMRSearchResultListFlowLayout, false, parent) {
    registerCell<LMRSearchResultListCollectionViewCell>(
        LMRSearchResultListCollectionViewCell::ReuseIdentifier);
    // Leaves 10 below the last card.
    setContentInset(QMarginsF(0, 0, 0, 10));
}

LMRSearchResultListCollectionView::LMRSearchResultListCollectionView(
    Look look, platform::CollectionViewFlowLayout* layout, bool rawThemeReplies, QWidget* parent)
    : pictures::AlbumList<LMRSearchResultListModel>(std::move(look), albumPages(), layout, parent),
      m_rawThemeReplies(rawThemeReplies) {
    setUp(QMarginsF());
}

void LMRSearchResultListCollectionView::themePicture(const QString& tid) {
    m_tid = tid;
    // A theme list shows the search bar; a keyword search does not.
    loadFirst(true);
}

void LMRSearchResultListCollectionView::search(const QString& keyword) {
    // Once set, a keyword decides the request in pageRequest even after a later themePicture.
    m_keywork = keyword;
    loadFirst(false);
}

void LMRSearchResultListCollectionView::loadFirst(bool withHeader) {
    // Empties the albums and reloads before asking, so the old results disappear at once rather
    // than when the reply comes.
    pagedAlbums().clear();
    platform::CollectionView::reloadData();
    loadDataWithURL();
    setShowSearchBar(withHeader);
}

shell::ListPaging::Request LMRSearchResultListCollectionView::pageRequest() const {
    // A non-empty keyword gives a search request; otherwise the tid is used.
    return m_keywork.isEmpty() ? pictures::themeAlbumsPage(m_tid, m_rawThemeReplies)
                               : pictures::searchAlbumsPage(m_keywork, m_searchType);
}

QString LMRSearchResultListCollectionView::searchPlaceholder() const {
    auto* owner = platform::ViewController::viewControllerOf(this);
    // With no owning controller the placeholder is just the prefix.
    return QStringLiteral("搜索%1").arg(owner ? owner->title() : QString());
}

void LMRSearchResultListCollectionView::searchBarSearchButtonClicked() {
    auto* screen = new LMRSearchTagViewController;
    configureSearchScreen(screen);
    shell::routes::push(this, screen);
}

void LMRSearchResultListCollectionView::configureSearchScreen(LMRSearchTagViewController* screen) {
    // The new screen searches within the current tid, starting from the bar's text.
    screen->setSearchType(tid());
    screen->search(searchBar()->text());
}

platform::CollectionViewCell*
LMRSearchResultListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRSearchResultListCollectionViewCell*>(
        dequeueReusableCell(LMRSearchResultListCollectionViewCell::ReuseIdentifier, indexPath));
    // albumAt is indexed by item only, the list having one section.
    cell->setSearchModel(albumAt(indexPath.item));
    return cell;
}

void LMRSearchResultListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                 const platform::IndexPath& indexPath) {
    const auto album = albumAt(indexPath.item);
    // albumAt may give no album, for example for an item the list no longer holds; nothing opens
    // then.
    if (album)
        shell::routes::push(this,
                            LMRPhotoBrowserViewController::make(shell::routes::AlbumViewer(album->dataID)));
}
