/*
 * Builds the two paged article lists of the more-news screen, their cells and layouts, and a
 * single carousel card. The shared base wires a shell::ListHost to the view as its own data source
 * and delegate. The host gets a request that fetches the list's category, a footer view to hold,
 * and a page callback that reloads the view. Each derived list registers its cells and then calls
 * start, which shows the cached articles before asking for the first page. The carousel card
 * rebuilds its child views on every setModel and opens its slide when the picture is tapped.
 */
#include "LMRNewsMoreLists.h"

#include "DailyNewsModule.h"
#include "DailyRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/LMRNewsCarouselModel.h"
#include "platform/Geometry.h"
#include "platform/GestureRecognizer.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRCarouselView.h"
#include "shell/Palette.h"

const QString LMRNewsMoreCollectionView::kFooter = QStringLiteral("LMRLoadingFooterCollectionReusableView");
const QString LMRRecentNewsCollectionView::kOneCell = QStringLiteral("LMRRecentNewsCollectionViewOneCell");
const QString LMRRecentNewsCollectionView::kTwoCell = QStringLiteral("LMRRecentNewsCollectionViewTwoCell");
const QString LMRWonderfulTopicCollectionView::kCell = QStringLiteral("LMRWonderfulTopicCollectionViewCell");

namespace {
// Paging settings for one list: its own cache key, and paging keys taken from an article's pid and
// postTime.
shell::PagedList<LMRNewsMoreListModel>::Settings morePages(const QString& cacheKey) {
    shell::PagedList<LMRNewsMoreListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.cacheKey = cacheKey;
    settings.pagingKeys = [](const LMRNewsMoreListModel& a) {
        return shell::ListPaging::pagingKeys(a.pid, a.postTime);
    };
    return settings;
}

// Both lists get a refresh control in the dark tint.
shell::ListHostBase::Options moreOptions() {
    shell::ListHostBase::Options options;
    options.refreshControl = true;
    options.refreshTint = palette::RefreshTintDark;
    return options;
}

// A dark fade under a white title, so that it reads on any cover.
platform::View* titleShade(QWidget* parent) {
    auto* shade = new platform::View(parent);
    shade->setBackgroundColor(palette::CoverTitleShade);
    // The shade passes mouse events through, so a press on the title strip still reaches the cell
    // underneath.
    shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    return shade;
}
} // namespace

// ------------------------------------------------------------ list

LMRNewsMoreCollectionView::LMRNewsMoreCollectionView(platform::CollectionViewLayout* layout,
                                                     const QString& category, const QString& cacheKey,
                                                     const QMarginsF& inset, QWidget* parent)
    : platform::CollectionView(layout, parent), m_category(category), m_cacheKey(cacheKey),
      m_articles(morePages(cacheKey), moreOptions()) {
    // The view is its own data source and delegate, so the overrides below answer for it.
    setDataSource(this);
    setDelegate(this);
    setContentInset(inset);
    // Starting at minus the inset puts the first row inside the inset instead of under it. With
    // the recent list's top inset of 8, the offset is −8.
    setContentOffset(QPointF(-inset.left(), -inset.top()));
    // The list can be pulled vertically even when its items are shorter than the view.
    setAlwaysBounceVertical(true);
    setBackgroundColor(Qt::transparent);
    // Registered under kFooter, the same key viewForSupplementaryElement dequeues with.
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer, kFooter);
    // The request ignores its bool argument and always builds the call from m_category.
    m_articles.attach(this, {.request = [this](bool) { return daily::moreNewsPage(m_category); },
                             .pageDone =
                                 [this](shell::ListPaging::Outcome outcome) {
                                     // Only a Page outcome reloads the view; any other outcome
                                     // leaves the shown cells as they are.
                                     if (outcome == shell::ListPaging::Outcome::Page) reloadData();
                                 },
                             .beforeOwnLoad = {},
                             .mayLoadMore = {}});
}

// Cache first, so stored articles appear before the network answers. Derived constructors call
// this only after registering their cells, because the reload dequeues them.
void LMRNewsMoreCollectionView::start() {
    fetchPageDataByCache();
    loadPage(false);
}

void LMRNewsMoreCollectionView::fetchPageDataByCache() {
    m_articles.showCache();
    reloadData();
}

// The section argument is ignored, so every section reports the full article count.
int LMRNewsMoreCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_articles.count();
}

platform::CollectionReusableView*
LMRNewsMoreCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                       const platform::IndexPath& indexPath) {
    // Every supplementary request gets the footer, whatever its kind. Storing it in the host is
    // what footerView later reads back.
    platform::CollectionReusableView* footer = dequeueReusableSupplementaryView(kind, kFooter, indexPath);
    m_articles.setFooter(footer);
    return footer;
}

void LMRNewsMoreCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) {
    // at() may yield null, and the view may not sit under a navigation controller; either case
    // makes the tap do nothing.
    const LMRNewsMoreListModelPtr article = m_articles.at(indexPath.item);
    platform::ViewController* owner = Function::viewController(this);
    if (!article || !owner || !owner->navigationController()) return;
    // Pushes the article, animated, with its pid and the colour of its category.
    owner->navigationController()->pushViewController(
        daily::makeNewsArticle({article->pid, Function::newsCategoryViewColor(article->category)}), true);
}

// ------------------------------------------------------------ cells

daily::CoverTitleCell::CoverTitleCell(const Look& look, QWidget* parent)
    : platform::CollectionViewCell(parent), m_look(look) {
    // Clipping keeps the cover inside the rounded corners; the placeholder colour shows until the
    // image arrives.
    contentView()->setCornerRadius(look.cornerRadius);
    contentView()->setClipsToBounds(true);
    contentView()->setBackgroundColor(palette::Placeholder);
    m_coverImage = new platform::ImageView(contentView());
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_shade = titleShade(contentView());
    m_nameLabel = new platform::Label(contentView());
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setFont(look.font);
}

// The cover fills the cell, and the shade and title share one strip at the bottom. For a 355 × 150
// card with a 34 strip and a 10 inset, both start at y 116, and the label runs from x 10 with
// width 335.
void daily::CoverTitleCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int strip = m_look.stripHeight;
    m_coverImage->setGeometry(contentView()->rect());
    m_shade->setGeometry(0, height() - strip, width(), strip);
    m_nameLabel->setGeometry(m_look.titleInset, height() - strip, width() - 2 * m_look.titleInset, strip);
}

// Look in field order: corner radius 6, bold callout font, strip 34, title inset 10.
LMRRecentNewsCollectionViewOneCell::LMRRecentNewsCollectionViewOneCell(QWidget* parent)
    : daily::CoverTitleCell({6, palette::boldSystemFont(palette::TextSize::Callout), 34, 10}, parent) {}

LMRRecentNewsCollectionViewTwoCell::LMRRecentNewsCollectionViewTwoCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    m_coverImage = new platform::ImageView(contentView());
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setCornerRadius(4);
    m_coverImage->setBackgroundColor(palette::Placeholder);
    m_titleLabel = new platform::Label(contentView());
    m_titleLabel->setTextColor(palette::TextDark);
    m_titleLabel->setFont(palette::systemFont(palette::TextSize::Body));
    m_titleLabel->setNumberOfLines(2);
    m_timeLabel = new platform::Label(contentView());
    m_timeLabel->setTextColor(palette::Muted);
    m_timeLabel->setFont(palette::systemFont(palette::TextSize::Caption));
}

void LMRRecentNewsCollectionViewTwoCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // Fixed layout: the cover is 82 wide with 6 above and below, and the text starts at x 92. In a
    // 67-high row the cover is 55 high and the time label sits at y 45.
    m_coverImage->setGeometry(0, 6, 82, height() - 12);
    m_titleLabel->setGeometry(92, 6, width() - 98, 36);
    m_timeLabel->setGeometry(92, height() - 22, width() - 98, 14);
}

// Look: radius 4, footnote font, strip 26, inset 6.
LMRWonderfulTopicCollectionViewCell::LMRWonderfulTopicCollectionViewCell(QWidget* parent)
    : daily::CoverTitleCell({4, palette::systemFont(palette::TextSize::Footnote), 26, 6}, parent) {}

// ------------------------------------------------------------ layouts

LMRRecentNewsCollectionViewFlowLayout::LMRRecentNewsCollectionViewFlowLayout() {
    // A 50-high footer across the screen width, the height the loading footer is given.
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

LMRWonderfulTopicCollectionViewFlowLayout::LMRWonderfulTopicCollectionViewFlowLayout(bool listValues) {
    // With false, the layout keeps its defaults so a reuser can set its own sizes.
    if (!listValues) return;
    const qreal w = platform::Screen::width();
    // The 5-point spacings match the 5 that tileSize subtracts for the gap between two tiles.
    setItemSize(LMRWonderfulTopicCollectionView::tileSize(w));
    setMinimumLineSpacing(5);
    setMinimumInteritemSpacing(5);
    setFooterReferenceSize(QSizeF(w, 50));
}

// ------------------------------------------------------------ the two lists

LMRRecentNewsCollectionView::LMRRecentNewsCollectionView(QWidget* parent)
    : LMRNewsMoreCollectionView(new LMRRecentNewsCollectionViewFlowLayout, QStringLiteral("动漫资讯"),
                                QString::fromLatin1(LMRConstant::KeyRecentNewsList), QMarginsF(10, 8, 10, 8),
                                parent) {
    // Both cell kinds are registered before start, because its reload dequeues them.
    registerCell<LMRRecentNewsCollectionViewOneCell>(kOneCell);
    registerCell<LMRRecentNewsCollectionViewTwoCell>(kTwoCell);
    start();
}

// Width is the screen less the 10 + 10 side insets. On a 375 screen w is 355: item 0 gets 355 ×
// 150, and items 1 to 3 get 355 × 67.
QSizeF LMRRecentNewsCollectionView::itemSize(int item, qreal screenWidth) {
    const qreal w = screenWidth - 20;
    return item % 4 == 0 ? QSizeF(w, w / 71 * 30) : QSizeF(w, 67);
}

platform::CollectionViewCell*
LMRRecentNewsCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                    const platform::IndexPath& indexPath) {
    const LMRNewsMoreListModelPtr article = articleAt(indexPath.item);
    // The same modulo-4 test as itemSize; if the two differ, a card lands in a row-sized slot.
    if (indexPath.item % 4 == 0) {
        auto* cell =
            static_cast<LMRRecentNewsCollectionViewOneCell*>(dequeueReusableCell(kOneCell, indexPath));
        if (article) {
            cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
            cell->nameLabel()->setText(article->title);
        }
        return cell;
    }
    auto* cell = static_cast<LMRRecentNewsCollectionViewTwoCell*>(dequeueReusableCell(kTwoCell, indexPath));
    if (article) {
        cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
        cell->titleLabel()->setText(article->title);
        // postTime is passed as a double to produce the "how long ago" text.
        cell->timeLabel()->setText(Function::intervalSinceNowWithTimestamp(double(article->postTime)));
    }
    return cell;
}

std::optional<QSizeF>
LMRRecentNewsCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                    const platform::IndexPath& indexPath) {
    // Sized from the screen width, not the view's width.
    return itemSize(indexPath.item, platform::Screen::width());
}

LMRWonderfulTopicCollectionView::LMRWonderfulTopicCollectionView(QWidget* parent)
    : LMRNewsMoreCollectionView(
          new LMRWonderfulTopicCollectionViewFlowLayout(true), QStringLiteral("LMR精品文章"),
          QString::fromLatin1(LMRConstant::KeyWonderfulToppicList), QMarginsF(10, 8, 10, 5), parent) {
    registerCell<LMRWonderfulTopicCollectionViewCell>(kCell);
    // Registration comes before start, as in the recent list.
    start();
}

QSizeF LMRWonderfulTopicCollectionView::tileSize(qreal screenWidth) {
    // Screen width less the two 10 insets and one 5 gap, halved. On a 375 screen each tile is 175
    // wide and 175 ÷ 350 × 262 = 131 high.
    const qreal w = (screenWidth - 10 - 10 - 5) * 0.5;
    return QSizeF(w, w / 350 * 262);
}

platform::CollectionViewCell*
LMRWonderfulTopicCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                        const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRWonderfulTopicCollectionViewCell*>(dequeueReusableCell(kCell, indexPath));
    if (const LMRNewsMoreListModelPtr article = articleAt(indexPath.item)) {
        cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
        cell->nameLabel()->setText(article->title);
    }
    return cell;
}

// ------------------------------------------------------------ carousel card

LMRNewsCarouselView::LMRNewsCarouselView(const QRect& frame, QWidget* parent) : platform::View(parent) {
    setGeometry(frame);
    setBackgroundColor(Qt::transparent);
    // The radius with clipping rounds the card's own edges as well as the picture's.
    setCornerRadius(6);
    setClipsToBounds(true);
}

void LMRNewsCarouselView::setModel(const std::shared_ptr<LMRNewsCarouselModel>& model) {
    m_model = model;
    // Every direct child widget is deleted, so each call starts the card afresh; the old picture
    // and shadow pointers go null until reassigned below.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const QRect b = rect();
    m_picture = new platform::ImageView(this);
    // For a 300 × 160 card, the picture is 300 × 150 and the shadow 304 × 152 from x −2, so the
    // shadow shows at the sides and the foot.
    m_picture->setGeometry(b.x(), b.y(), b.width(), b.height() - 10);
    m_picture->setBackgroundColor(palette::PictureLoading);
    m_picture->setCornerRadius(6);
    m_picture->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // A null model leaves the picture in its loading colour.
    if (model) m_picture->setImageWithURL(QUrl(model->coverImage));
    m_shadow = new platform::ImageView(this);
    m_shadow->setGeometry(b.x() - 2, b.y(), b.width() + 4, b.height() - 8);
    m_shadow->setImage(platform::Images::named(QStringLiteral("newsCarousel-shadow")));
    m_shadow->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_shadow->show();
    m_picture->show();
    // The shadow was created after the picture and would otherwise sit above it.
    m_picture->raise();
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { tapImageView(); });
    // The tap is added to the picture only, so with no model tapImageView returns at once.
    tap->addToView(m_picture);
}

void LMRNewsCarouselView::tapImageView() {
    if (!m_model) return;
    LMRCarouselView::NewsCarouselItem item;
    item.type = m_model->type;
    item.pid = m_model->pid;
    item.aid = m_model->aid;
    item.url = m_model->url;
    item.coverImage = m_model->coverImage;
    // Copies the slide's fields into a carousel item and opens it from the nearest view
    // controller.
    LMRCarouselView::openNewsCarouselItem(item, Function::viewController(this));
}
