#pragma once

#include "LMRBannerModel.h"
#include "core/Ids.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/CarouselView.h"

#include <QList>
#include <QSize>
#include <functional>
#include <optional>

namespace platform {
class ViewController;
}

enum LMRCarouselDataType {
    LMRCarouselDataNews = 0,   // carousel items of the news service
    LMRCarouselDataBanner = 1, // LMRBannerModel records
};

// The strip of cover pictures at the top of the latest-albums list and of the
// paintings feed. It wraps, advances by itself every 6.5 s for as long as it
// exists, and opens what a tapped item names: a news article, an activity or
// a web page, pushed on the navigation stack of the screen that holds it.
class LMRCarouselView : public platform::CarouselView,
                        public platform::CarouselDataSource,
                        public platform::CarouselDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kSwitchIntervalMs = 6500;
    static constexpr int kPlaceholderCount = 5;

    // What the carousel reads of a news carousel item: type 0 an article
    // (pid), 1 an activity (aid; without one, the page at url), 2 a web page.
    struct NewsCarouselItem {
        qint64 type = 0;
        QString pid;
        core::ActivityId aid;
        QString url;
        QString coverImage;
    };
    // Reads a news carousel record; installed by the owner of that record.
    using NewsItemReader = std::function<std::optional<NewsCarouselItem>(const platform::CodablePtr& record)>;
    static void setNewsItemReader(NewsItemReader reader);
    static std::optional<NewsCarouselItem> readNewsItem(const platform::CodablePtr& record);

    explicit LMRCarouselView(QWidget* parent = nullptr);
    ~LMRCarouselView() override;

    QSize itemSize() const { return m_itemSize; }
    void setItemSize(const QSize& size) { m_itemSize = size; }
    void carouseData(const QList<platform::CodablePtr>& data, int type);
    QList<platform::CodablePtr> carouseData() const { return m_data; }
    int dataType() const { return m_dataType; }
    int itemCount() const { return m_itemCount; }
    int nextItemIndex() const { return m_nextItemIndex; }
    bool isTimerRunning() const;

    // The timer's action.
    void switchCarousel();
    void selectNewsCarouselItem(int index);
    void selectIndexBanner(int index);

    // The screens the items open, pushed animated on the navigation stack of
    // `from`. Also used by the single-slide card of the news tab.
    static void openNewsCarouselItem(const NewsCarouselItem& item, platform::ViewController* from);
    static void openBanner(const LMRBannerModel& banner, platform::ViewController* from);

    int numberOfItemsInCarousel(platform::CarouselView* carousel) override;
    QWidget* carouselViewForItemAtIndex(platform::CarouselView* carousel, int index,
                                        QWidget* reusingView) override;
    qreal carouselValueForOption(platform::CarouselView* carousel, platform::CarouselOption option,
                                 qreal value) override;
    void carouselDidSelectItemAtIndex(platform::CarouselView* carousel, int index) override;
    void carouselDidEndScrollingAnimation(platform::CarouselView* carousel) override;

private:
    QString coverImageAt(int index) const;

    QSize m_itemSize;
    QList<platform::CodablePtr> m_data;
    int m_dataType = LMRCarouselDataNews;
    int m_itemCount = kPlaceholderCount;
    int m_nextItemIndex = 1;
    platform::Scheduler::TaskId m_timer = 0;
};
