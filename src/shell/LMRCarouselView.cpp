/*
 * Drives a wrapping strip of cover images. carouseData stores the records and their type, and the
 * data source methods size the strip and build each item's image. A repeating scheduler task calls
 * switchCarousel, which scrolls to m_nextItemIndex. When any scroll ends, timed or by hand, that
 * index is reset to the item after the current one. A tap reads the record as a banner, or as a
 * news item through a reader installed from outside, and pushes the matching screen.
 */
#include "LMRCarouselView.h"

#include "LMRWebViewController.h"
#include "Palette.h"
#include "Routes.h"
#include "core/Coerce.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace {

// A function-local static, so the reader exists before first use and is shared by every carousel.
LMRCarouselView::NewsItemReader& newsItemReader() {
    static LMRCarouselView::NewsItemReader reader;
    return reader;
}

void pushWebPage(const QString& url, platform::ViewController* from) {
    auto* web = new LMRWebViewController;
    web->setRequestURL(url);
    shell::routes::push(from, web);
}

void pushArticle(const QVariant& pid, platform::ViewController* from) {
    shell::routes::push(
        from, shell::routes::make(shell::routes::NewsArticle{core::ArticleId::fromVariant(pid), {}}));
}

void pushActivity(const core::ActivityId& activityID, platform::ViewController* from) {
    shell::routes::push(from, shell::routes::make(shell::routes::Activity{activityID}));
}

} // namespace

void LMRCarouselView::setNewsItemReader(NewsItemReader reader) {
    newsItemReader() = std::move(reader);
}

std::optional<LMRCarouselView::NewsCarouselItem>
LMRCarouselView::readNewsItem(const platform::CodablePtr& record) {
    // With no record or no installed reader there is no item, so callers get an empty cover or
    // take no action.
    if (!record || !newsItemReader()) return std::nullopt;
    return newsItemReader()(record);
}

LMRCarouselView::LMRCarouselView(QWidget* parent) : platform::CarouselView(parent) {
    setDataSource(this);
    setDelegate(this);
    setType(Type::Linear);
    setDecelerationRate(0.2);
    setScrollSpeed(1.95);
    // The timer is tied to this view and cancelled in the destructor; it starts before any data
    // arrives.
    m_timer = platform::Scheduler::instance().repeat(
        kSwitchIntervalMs, [this] { switchCarousel(); }, this);
    m_nextItemIndex = 1;
    // Until carouseData is called, the strip shows five placeholder slots and the timer starts
    // from item 1.
    m_itemCount = kPlaceholderCount;
    reloadData();
}

LMRCarouselView::~LMRCarouselView() {
    platform::Scheduler::instance().cancel(m_timer);
}

bool LMRCarouselView::isTimerRunning() const {
    return platform::Scheduler::instance().isScheduled(m_timer);
}

void LMRCarouselView::carouseData(const QList<platform::CodablePtr>& data, int type) {
    m_data = data;
    m_dataType = type;
    m_itemCount = int(data.size());
    reloadData();
}

void LMRCarouselView::switchCarousel() {
    // After new, shorter data the next index may lie past the end: start over.
    if (m_nextItemIndex >= m_itemCount || m_itemCount == 0) m_nextItemIndex = 0;
    scrollToItemAtIndex(m_nextItemIndex, true);
    // Example with 3 items: the timer scrolls to 1, then 2; the next index, 3, is reset to 0 on
    // the following tick.
    m_nextItemIndex += 1;
}

void LMRCarouselView::carouselDidEndScrollingAnimation(platform::CarouselView*) {
    // A manual swipe also ends here, so the next timed step carries on from wherever the user left
    // the strip.
    m_nextItemIndex = currentItemIndex() + 1;
}

int LMRCarouselView::numberOfItemsInCarousel(platform::CarouselView*) {
    return m_itemCount;
}

QString LMRCarouselView::coverImageAt(int index) const {
    // QList::value gives a null pointer for an out-of-range index, which yields an empty cover
    // URL.
    const platform::CodablePtr record = m_data.value(index);
    if (m_dataType == LMRCarouselDataBanner) {
        const auto banner = std::dynamic_pointer_cast<LMRBannerModel>(record);
        return banner ? banner->coverImage : QString();
    }
    const std::optional<NewsCarouselItem> item = readNewsItem(record);
    return item ? item->coverImage : QString();
}

QWidget* LMRCarouselView::carouselViewForItemAtIndex(platform::CarouselView*, int index,
                                                     QWidget* reusingView) {
    if (m_data.isEmpty()) return reusingView;
    const QUrl url(coverImageAt(index));
    // A reused item keeps its frame and only swaps the image URL; a view without an ImageView
    // child is replaced.
    if (reusingView) {
        if (auto* image = reusingView->findChild<platform::ImageView*>()) {
            image->setImageWithURL(url);
            return reusingView;
        }
    }
    auto* view = new QWidget;
    view->resize(m_itemSize);
    auto* image = new platform::ImageView(view);
    image->setGeometry(view->rect());
    image->setContentMode(platform::ImageView::ContentMode::AspectFill);
    image->setBackgroundColor(palette::PictureLoading);
    image->setImageWithURL(url);
    return view;
}

qreal LMRCarouselView::carouselValueForOption(platform::CarouselView*, platform::CarouselOption option,
                                              qreal value) {
    switch (option) {
    case platform::CarouselOption::Wrap:
        return 1;
    case platform::CarouselOption::Spacing:
        // Items sit 2 percent further apart than the default spacing, e.g. 100 becomes about 102.
        return value * qreal(1.02f);
    }
    return value;
}

void LMRCarouselView::carouselDidSelectItemAtIndex(platform::CarouselView*, int index) {
    if (m_dataType == LMRCarouselDataNews)
        selectNewsCarouselItem(index);
    else if (m_dataType == LMRCarouselDataBanner)
        selectIndexBanner(index);
}

void LMRCarouselView::selectNewsCarouselItem(int index) {
    const std::optional<NewsCarouselItem> item = readNewsItem(m_data.value(index));
    if (item) openNewsCarouselItem(*item, platform::ViewController::viewControllerOf(this));
}

void LMRCarouselView::selectIndexBanner(int index) {
    const auto banner = std::dynamic_pointer_cast<LMRBannerModel>(m_data.value(index));
    if (banner) openBanner(*banner, platform::ViewController::viewControllerOf(this));
}

void LMRCarouselView::openNewsCarouselItem(const NewsCarouselItem& item, platform::ViewController* from) {
    switch (item.type) {
    case 0:
        pushArticle(item.pid, from);
        break;
    case 1:
        // An activity id of 0 counts as none, so the item opens its url instead.
        if (item.aid.toInt() != 0)
            pushActivity(item.aid, from);
        else
            pushWebPage(item.url, from);
        break;
    case 2:
        pushWebPage(item.url, from);
        break;
    default:
        break;
    }
}

void LMRCarouselView::openBanner(const LMRBannerModel& banner, platform::ViewController* from) {
    switch (banner.type) {
    case 1:
    case 2:
        pushWebPage(banner.attr, from);
        break;
    case 3:
        pushArticle(banner.attr, from);
        break;
    case 4:
        // attr is text, so it is coerced to an integer to build the activity id.
        pushActivity(core::ActivityId(coerce::toInt(banner.attr)), from);
        break;
    default:
        break;
    }
}
