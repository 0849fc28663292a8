/*
 * Builds the game tab: a white strip with two rimmed switch buttons, and under it two stacked
 * containers with the same frame, one holding the news list with its banner header and one the
 * topics grid. Only one container is visible at a time. Each list is driven by a ListHost: it
 * first shows its cached copy, then asks for its first page, and calls back here to build a
 * request, to report a finished page and to ask whether it may page further. The controller is
 * data source and delegate of both views and tells them apart by comparing the view pointer with
 * m_gameNews. Banners arrive with the first news page and are cached under their own key.
 */
#include "LMRGameHomeViewController.h"

#include "GameRequests.h"
#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "daily_news/LMRNewsListViews.h"
#include "daily_news/LMRWonderfulTopicCollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/LMRWebViewController.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/UiKit.h"

#include <QResizeEvent>

// Each reuse identifier is used both to register and to dequeue its class, so registration and
// dequeue always agree.
const QString LMRGameHomeViewController::kGroupCell = QStringLiteral("newsListCVCell2");
const QString LMRGameHomeViewController::kADCell = QStringLiteral("newsADCVCell");
const QString LMRGameHomeViewController::kNewsHeader = QStringLiteral("newsListCVHeader");
const QString LMRGameHomeViewController::kNewsFooter = QStringLiteral("LMRNewsLoadingFooter");
const QString LMRGameHomeViewController::kTopicCell = QStringLiteral("LMRWonderfulTopicCollectionViewCell");
const QString LMRGameHomeViewController::kTopicFooter =
    QStringLiteral("LMRLoadingFooterCollectionReusableView");

namespace {

// The switch buttons are 82×30 and sit 9 pt below the top of the white strip; side by side the
// pair spans 164 pt.
constexpr int kButtonWidth = 82;
constexpr int kButtonHeight = 30;
constexpr int kButtonTop = 9;
// Height of the loading footer of both lists.
constexpr int kFooterHeight = 50;
// Room of the navigation and tab bars when the screen's view is the whole
// window's height.
constexpr int kBarsHeight = 100;
constexpr int kPhoneHeight = 667;

// The same section inset serves both lists: 10 pt left and right, 5 pt top and bottom. The item
// sizes subtract the 20 pt of side inset from the width.
const QMarginsF kSectionInset(10, 5, 10, 5);

// Pushes `screen` onto the navigation controller of the view controller that owns `view`. When
// there is no owner or no navigation controller, the screen is deleted here, so the caller gives
// up ownership in both cases.
void pushFrom(QWidget* view, platform::ViewController* screen) {
    platform::ViewController* owner = Function::viewController(view);
    if (!owner || !owner->navigationController()) {
        delete screen;
        return;
    }
    owner->navigationController()->pushViewController(screen, true);
}

// Opens `url` in a new web screen pushed from `view`'s owner; the screen is dropped when nothing
// can push it.
void pushWebPage(QWidget* view, const QString& url) {
    auto* web = new LMRWebViewController;
    web->setRequestURL(url);
    pushFrom(view, web);
}

// A refused or unreadable reply only ends the loading; an empty page ends the
// list and keeps what is shown.
shell::PagedList<LMRNewsDataModel>::Settings newsPages() {
    shell::PagedList<LMRNewsDataModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.cacheKey = QLatin1String(LMRConstant::KeyGameNewsList);
    settings.emptyFirstPageClears = false;
    return settings;
}

// Both lists get a pull-to-refresh control with the dark tint.
shell::ListHostBase::Options listOptions() {
    return {.refreshControl = true, .refreshTint = palette::RefreshTintDark};
}

shell::PagedList<LMRNewsMoreListModel>::Settings topicPages() {
    shell::PagedList<LMRNewsMoreListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.cacheKey = QLatin1String(LMRConstant::KeyGameSpecialList);
    settings.emptyFirstPageClears = false;
    // The topics' paging keys are the pid and postTime fields of the last topic held.
    settings.pagingKeys =
        shell::ListPaging::keysOf(&LMRNewsMoreListModel::pid, &LMRNewsMoreListModel::postTime);
    return settings;
}

// A button inside a 1-pt rim of the accent colour, at `frame`.
platform::Button* switchButton(QWidget* parent, const QString& title, const QRect& frame) {
    // The rim view takes the whole frame and the button sits 1 pt inside it, so the rim shows as a
    // 1-pt border. For example, an 82×30 frame gives an 80×28 button at (1, 1) within the rim. The
    // caller gets the button, and the rim is its parent.
    auto* rim = new platform::View(parent);
    rim->setBackgroundColor(palette::GameSwitch);
    rim->setGeometry(frame);
    return shell::button({.parent = rim,
                          .frame = {1, 1, frame.width() - 2, frame.height() - 2},
                          .title = title,
                          .size = palette::TextSize::Caption});
}

// Selected means an accent fill with a white title; unselected means a white fill with an accent
// title.
void paint(platform::Button* button, bool selected) {
    button->setBackgroundColor(selected ? palette::GameSwitch : QColor(Qt::white));
    button->setTitleColor(selected ? QColor(Qt::white) : palette::GameSwitch);
}

} // namespace

// ---------------------------------------------------------------------------
// Banner header

LMRGameNewsADHeaderCollectionReusableView::LMRGameNewsADHeaderCollectionReusableView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    // The picture fills the header and alone takes the tap. The band and title above it have
    // interaction turned off, so they do not take the tap meant for the picture.
    m_bgImgView = new platform::ImageView(this);
    m_bgImgView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_bgImgView->setBackgroundColor(palette::Placeholder);
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { adTap(); }, this);
    tap->addToView(m_bgImgView);
    m_band = new platform::View(this);
    m_band->setBackgroundColor(Qt::black);
    // A 30% black band behind the white title.
    platform::setAlpha(m_band, 0.3);
    platform::setUserInteractionEnabled(m_band, false);
    m_titleLabe = new platform::Label(this);
    m_titleLabe->setFont(palette::systemFont(palette::TextSize::Footnote));
    m_titleLabe->setTextColor(Qt::white);
    platform::setUserInteractionEnabled(m_titleLabe, false);
}

void LMRGameNewsADHeaderCollectionReusableView::setAdModel(const game::LMRGameNewsADModelPtr& banner) {
    m_adModel = banner;
    if (!banner) {
        // The header is dequeued and reused, so both the image and the text are cleared; otherwise
        // an earlier banner would stay on screen.
        m_bgImgView->setImage(QImage());
        m_titleLabe->setText(QString());
        return;
    }
    m_bgImgView->setImageWithURL(QUrl(banner->coverImage));
    m_titleLabe->setText(banner->title);
}

// Choices are made in order. An empty or zero pid opens the banner's url. A "post" or "game" type
// opens the article with that pid. Any other type opens the url. For example, pid "12" with type
// "game" opens article 12, while pid "0" opens the url whatever the type.
void LMRGameNewsADHeaderCollectionReusableView::adTap() {
    if (!m_adModel) return;
    const game::LMRGameNewsADModel& banner = *m_adModel;
    if (Function::empty(banner.pid) || coerce::toInt(banner.pid) == 0) return pushWebPage(this, banner.url);
    if (banner.type == QLatin1String("post") || banner.type == QLatin1String("game")) {
        pushFrom(this, shell::routes::make(shell::routes::NewsArticle{core::ArticleId(banner.pid), {}}));
        return;
    }
    pushWebPage(this, banner.url);
}

// The picture fills the header. The band is the bottom kBandHeight rows, and the title shares the
// band's frame. For example, a 375×187 header puts the band at y 167, 375×20.
void LMRGameNewsADHeaderCollectionReusableView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    const QSize size = event->size();
    m_bgImgView->setGeometry(0, 0, size.width(), size.height());
    const QRect band(0, size.height() - kBandHeight, size.width(), kBandHeight);
    m_band->setGeometry(band);
    m_titleLabe->setGeometry(band);
}

// ---------------------------------------------------------------------------
// Screen

LMRGameHomeViewController::LMRGameHomeViewController(QObject* parent)
    : platform::ViewController(parent), m_news(newsPages(), listOptions()),
      m_topics(topicPages(), listOptions()) {}

// The view's size is read once, here, and every frame below is derived from it; later resizes do
// not lay anything out again.
void LMRGameHomeViewController::viewDidLoad() {
    setTitle(QStringLiteral("游戏"));
    m_vcWidth = view()->width();
    m_vcHight = view()->height();

    m_maskView = new platform::View(view());
    m_maskView->setBackgroundColor(Qt::white);
    m_maskView->setGeometry(0, 0, m_vcWidth, kBarHeight);
    // Centres the button pair. A 375-pt width gives (375 - 164) / 2 = 105 with integer division,
    // so the news button is at x 105 and the topics button at 187.
    const int x = (m_vcWidth - 2 * kButtonWidth) / 2;
    m_zxBtn = switchButton(m_maskView, QStringLiteral("最新资讯"),
                           QRect(x, kButtonTop, kButtonWidth, kButtonHeight));
    m_ztBtn = switchButton(m_maskView, QStringLiteral("精彩专题"),
                           QRect(x + kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
    // News starts selected, which matches m_ztView being hidden below.
    paint(m_zxBtn, true);
    paint(m_ztBtn, false);
    connect(m_zxBtn, &platform::Button::clicked, this, [this] { zxTap(); });
    connect(m_ztBtn, &platform::Button::clicked, this, [this] { ztTap(); });

    // Both containers start under the 48-pt strip and share one frame; visibility alone decides
    // which one is seen.
    const QRect container(0, kBarHeight, m_vcWidth, m_vcHight - kBarHeight);
    m_zxView = new platform::View(view());
    m_zxView->setBackgroundColor(Qt::white);
    m_zxView->setGeometry(container);
    m_ztView = new platform::View(view());
    m_ztView->setBackgroundColor(Qt::white);
    m_ztView->setGeometry(container);
    m_ztView->hide();

    // Order matters: setZTView copies m_gameNews's geometry, so it must run after setZXView.
    setZXView();
    setZTView();
}

void LMRGameHomeViewController::setZXView() {
    auto* layout = new LMRNewsListCollectionViewFlowLayout;
    // The banner header spans the full width and is half as tall, for example 375×187 on a 375-pt
    // view.
    layout->setHeaderReferenceSize(QSizeF(m_vcWidth, m_vcWidth / 2));
    layout->setFooterReferenceSize(QSizeF(m_vcWidth, kFooterHeight));
    m_gameNews = new platform::CollectionView(layout, m_zxView);
    // A phone-sized view reaches under the bars; any other is the content
    // area already.
    const int listHeight =
        m_vcHight == kPhoneHeight ? m_vcHight - kBarHeight - kBarsHeight : m_vcHight - kBarHeight;
    // Worked numbers: a 667-pt view gives 667 - 48 - 100 = 519; a 700-pt view gives 700 - 48 =
    // 652.
    m_gameNews->setGeometry(0, 0, m_vcWidth, listHeight);
    m_gameNews->setBackgroundColor(Qt::white);
    m_gameNews->setContentInset(QMarginsF(0, 0, 0, 10));
    m_gameNews->setAlwaysBounceVertical(true);
    m_gameNews->registerCell<LMRNewsListCollectionViewCell>(kGroupCell);
    m_gameNews->registerCell<LMRNewsListADCollectionViewCell>(kADCell);
    m_gameNews->registerSupplementaryView<LMRGameNewsADHeaderCollectionReusableView>(
        platform::ElementKind::Header, kNewsHeader);
    m_gameNews->registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, kNewsFooter);
    // newsPage builds each request. Only the visible list may page further, so the hidden one
    // never loads on its own.
    m_news.attach(m_gameNews, {.request = [this](bool next) { return newsPage(next); },
                               .pageDone =
                                   [this](shell::ListPaging::Outcome outcome) {
                                       // A reply whose banners were read reloads the view even
                                       // without a new page, so the header picks them up. The flag
                                       // is reset after every outcome, so it applies only to the
                                       // answer that set it.
                                       if (outcome == shell::ListPaging::Outcome::Page || m_bannersRead)
                                           m_gameNews->reloadData();
                                       m_bannersRead = false;
                                   },
                               .mayLoadMore = [this] { return newsShown(); }});
    m_gameNews->setDataSource(this);
    m_gameNews->setDelegate(this);
    m_gameNews->show();
    // The cache is shown first so content appears at once, then the first page is requested.
    fetchPageDataByCache();
    loadPage(false);
}

// The topics grid has no header. Its request ignores `next` and always calls gameTopics() with no
// arguments.
void LMRGameHomeViewController::setZTView() {
    auto* layout = new LMRWonderfulTopicCollectionViewFlowLayout;
    layout->setFooterReferenceSize(QSizeF(m_vcWidth, kFooterHeight));
    m_wonderulView = new platform::CollectionView(layout, m_ztView);
    m_wonderulView->setGeometry(m_gameNews->geometry());
    m_wonderulView->setBackgroundColor(Qt::white);
    m_wonderulView->setAlwaysBounceVertical(true);
    m_wonderulView->registerCell<LMRWonderfulTopicCollectionViewCell>(kTopicCell);
    m_wonderulView->registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, kTopicFooter);
    m_topics.attach(m_wonderulView, {.request = [](bool) { return game::LMRGameRequests::gameTopics(); },
                                     .pageDone =
                                         [this](shell::ListPaging::Outcome outcome) {
                                             // Only a new page reloads the grid; other outcomes
                                             // leave it as shown.
                                             if (outcome == shell::ListPaging::Outcome::Page)
                                                 m_wonderulView->reloadData();
                                         },
                                     .mayLoadMore = [this] { return !newsShown(); }});
    m_wonderulView->setDataSource(this);
    m_wonderulView->setDelegate(this);
    m_wonderulView->show();
    fetchPageDataByCache2();
    loadPage2(false);
}

// Returns null before the news list exists, or when section 0 has no header of this class.
LMRGameNewsADHeaderCollectionReusableView* LMRGameHomeViewController::newsHeader() const {
    return m_gameNews ? qobject_cast<LMRGameNewsADHeaderCollectionReusableView*>(
                            m_gameNews->supplementaryView(platform::ElementKind::Header, 0))
                      : nullptr;
}

// News counts as shown exactly when the topics container is hidden. This is false while m_ztView
// is still null, so before viewDidLoad the topics' mayLoadMore is true.
bool LMRGameHomeViewController::newsShown() const {
    return m_ztView && m_ztView->isHidden();
}

// Shows one container, hides the other and repaints both buttons to match. newsShown reads the
// result of this.
void LMRGameHomeViewController::select(bool news) {
    m_zxView->setVisible(news);
    m_ztView->setVisible(!news);
    paint(m_zxBtn, news);
    paint(m_ztBtn, !news);
}

// Switching makes no network request. It shows the cached news and banners again and reloads the
// view.
void LMRGameHomeViewController::zxTap() {
    select(true);
    fetchPageDataByCache();
}

void LMRGameHomeViewController::ztTap() {
    select(false);
    fetchPageDataByCache2();
}

// Banners come from their own cache key, apart from the news groups that showCache brings back.
void LMRGameHomeViewController::fetchPageDataByCache() {
    m_carouselData =
        CacheManager::records<game::LMRGameNewsADModel>(QLatin1String(LMRConstant::KeyGameNewsADList));
    m_news.showCache();
    m_gameNews->reloadData();
}

void LMRGameHomeViewController::fetchPageDataByCache2() {
    m_topics.showCache();
    m_wonderulView->reloadData();
}

// For a next page, the cursor is the time of the last post-type group, found by walking backwards.
// For example, [post 100, ad, post 90, ad] gives 90. When there is no post group, the cursor stays
// empty. A first page sends no cursor.
shell::ListPaging::Request LMRGameHomeViewController::newsPage(bool next) {
    std::optional<qint64> lastTime;
    if (next) {
        // The time of the last article group; advertisements carry none.
        const auto& groups = m_news.items();
        for (auto it = groups.crbegin(); it != groups.crend(); ++it)
            if ((*it)->type == LMRNewsDataModel::LMRNewsDataTypePost) {
                lastTime = (*it)->time;
                break;
            }
    }
    // Later pages get no banner callback, so only a first page can touch the banners.
    if (next) return game::LMRGameRequests::gameNewsPage(lastTime);
    // The banners of an accepted first page replace the held ones (a missing
    // or empty list leaves none); banners that cannot be read change nothing.
    return game::LMRGameRequests::gameNewsPage(
        lastTime, [this](const QList<game::LMRGameNewsADModelPtr>& banners) {
            // The banners are cached so fetchPageDataByCache shows them next time. m_bannersRead
            // makes pageDone reload even when no page came.
            m_carouselData = banners;
            CacheManager::saveRecords(m_carouselData, QLatin1String(LMRConstant::KeyGameNewsADList));
            m_bannersRead = true;
        });
}

// false asks for the first page; true asks for the next one.
void LMRGameHomeViewController::loadPage(bool more) {
    m_news.load(more);
}

void LMRGameHomeViewController::loadPage2(bool more) {
    m_topics.load(more);
}

// Any view other than the news list is counted as the topics grid.
int LMRGameHomeViewController::numberOfItemsInSection(platform::CollectionView* collectionView, int) {
    return collectionView == m_gameNews ? m_news.count() : m_topics.count();
}

// In the news list, an ad group gets the ad cell with only its cover. Every other group, and a
// missing one, gets a group cell. The group cell is filled only when the group exists: the date
// formatted month-day and the group's rows.
platform::CollectionViewCell*
LMRGameHomeViewController::cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                  const platform::IndexPath& indexPath) {
    if (collectionView == m_gameNews) {
        const LMRNewsDataModelPtr group = m_news.at(indexPath.item);
        if (group && group->type == LMRNewsDataModel::LMRNewsDataTypeAD) {
            auto* cell = static_cast<LMRNewsListADCollectionViewCell*>(
                collectionView->dequeueReusableCell(kADCell, indexPath));
            cell->coverImage()->setImageWithURL(QUrl(group->coverImage));
            return cell;
        }
        auto* cell = static_cast<LMRNewsListCollectionViewCell*>(
            collectionView->dequeueReusableCell(kGroupCell, indexPath));
        if (group) {
            cell->timeLabel()->setText(Function::formatterTimeMMdd(double(group->time)));
            cell->tableView()->setList(group->list);
        }
        return cell;
    }
    auto* cell = static_cast<LMRWonderfulTopicCollectionViewCell*>(
        collectionView->dequeueReusableCell(kTopicCell, indexPath));
    const LMRNewsMoreListModelPtr topic = m_topics.at(indexPath.item);
    if (topic) {
        cell->coverImage()->setImageWithURL(QUrl(topic->coverImage));
        // An untitled topic shows no name (a reused cell would show another's).
        cell->nameLabel()->setText(topic->title);
    }
    return cell;
}

// Only the news list has a header. Each list's footer is handed to its own host.
platform::CollectionReusableView*
LMRGameHomeViewController::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                                       platform::ElementKind kind,
                                                       const platform::IndexPath& indexPath) {
    const bool news = collectionView == m_gameNews;
    if (kind == platform::ElementKind::Header) {
        if (!news) return nullptr;
        // QList::value(0) gives a null pointer on an empty list, which blanks the header through
        // setAdModel.
        auto* header = qobject_cast<LMRGameNewsADHeaderCollectionReusableView*>(
            collectionView->dequeueReusableSupplementaryView(kind, kNewsHeader, indexPath));
        // Only the first banner shows.
        if (header) header->setAdModel(m_carouselData.value(0));
        return header;
    }
    auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        collectionView->dequeueReusableSupplementaryView(kind, news ? kNewsFooter : kTopicFooter, indexPath));
    if (news)
        m_news.setFooter(footer);
    else
        m_topics.setFooter(footer);
    return footer;
}

std::optional<QSizeF>
LMRGameHomeViewController::sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                  const platform::IndexPath& indexPath) {
    // Sizes come from the screen width, not the view's. News items are 20 pt narrower for the side
    // insets.
    const qreal width = platform::Screen::width();
    if (collectionView == m_gameNews) {
        const LMRNewsDataModelPtr group = m_news.at(indexPath.item);
        // Ads, and indexes with no group, are 65 pt tall. A group is its row count × kRowHeight
        // plus kDateHeight.
        if (!group || group->type == LMRNewsDataModel::LMRNewsDataTypeAD) return QSizeF(width - 20, 65);
        return QSizeF(width - 20, LMRNewsListTableView::kRowHeight * group->list.size() +
                                      LMRNewsListCollectionViewCell::kDateHeight);
    }
    // Two columns: 30 pt is taken off before halving, and the height keeps a 71:50 ratio. For
    // example, a 375-pt screen gives w 172.5 and h about 121.5.
    const qreal w = (width - 30) * 0.5;
    return QSizeF(w, w / 71 * 50);
}

std::optional<QMarginsF> LMRGameHomeViewController::insetForSectionAtIndex(platform::CollectionView*, int) {
    return kSectionInset;
}

// In the news list only ad groups open anything, their url in a web screen.
void LMRGameHomeViewController::didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) {
    if (collectionView == m_gameNews) {
        // A group's articles open from its own rows.
        const LMRNewsDataModelPtr group = m_news.at(indexPath.item);
        if (group && group->type == LMRNewsDataModel::LMRNewsDataTypeAD)
            pushWebPage(collectionView, group->url);
        return;
    }
    // A topic opens its article route with its pid and a colour derived from its category.
    const LMRNewsMoreListModelPtr topic = m_topics.at(indexPath.item);
    if (!topic) return;
    pushFrom(collectionView, shell::routes::make(shell::routes::NewsArticle{
                                 topic->pid, Function::newsCategoryViewColor(topic->category)}));
}
