#pragma once

#include "platform/base/Scheduler.h"
#include "platform/ui/ScrollView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

class CarouselView;

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual int numberOfItemsInCarousel(CarouselView* carousel) = 0;
    // The view of an item. `reusingView` is a view that left the screen, or
    // nullptr; returning nullptr shows an empty view.
    virtual QWidget* carouselViewForItemAtIndex(CarouselView* carousel, int index, QWidget* reusingView) = 0;
};

enum class CarouselOption {
    Wrap,    // 1: the last item is followed by the first (default 0)
    Spacing, // item distance as a multiple of the item width (default 1)
};

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    virtual qreal carouselValueForOption(CarouselView* carousel, CarouselOption option, qreal value) {
        Q_UNUSED(carousel)
        Q_UNUSED(option)
        return value;
    }
    virtual void carouselDidSelectItemAtIndex(CarouselView* carousel, int index) {
        Q_UNUSED(carousel)
        Q_UNUSED(index)
    }
    // An animated scroll came to its end: scrollToItemAtIndex(…, true) or the
    // settling after a swipe.
    virtual void carouselDidEndScrollingAnimation(CarouselView* carousel) { Q_UNUSED(carousel) }
};

// A horizontal strip of item views, one centred, that the user swipes through
// and that can scroll itself to an item. Positions are in items: the scroll
// offset 2.5 lies halfway between items 2 and 3. The item width is the width
// of the first item view. Only the items on screen have views; views that
// leave are offered to the data source again.
class CarouselView : public QWidget {
    Q_OBJECT
public:
    enum class Type { Linear };
    static constexpr int kScrollDurationMs = 400;

    explicit CarouselView(QWidget* parent = nullptr);
    ~CarouselView() override;

    CarouselDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(CarouselDataSource* source) { m_dataSource.set(source); }
    CarouselDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CarouselDelegate* delegate) { m_delegate.set(delegate); }

    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    // How quickly a flick slows down: 0 stops at once, towards 1 it glides on.
    qreal decelerationRate() const { return m_deceleration; }
    void setDecelerationRate(qreal rate) { m_deceleration = rate; }
    // Multiplies the speed of a flick.
    qreal scrollSpeed() const { return m_scrollSpeed; }
    void setScrollSpeed(qreal speed) { m_scrollSpeed = speed; }

    void reloadData();
    int numberOfItems() const { return m_count; }
    // The item nearest the centre.
    int currentItemIndex() const;
    qreal scrollOffset() const { return m_offset; }
    void setScrollOffset(qreal offset);
    // An index outside the items wraps (with Wrap) or is clamped.
    void scrollToItemAtIndex(int index, bool animated);
    bool isScrolling() const { return m_animation != 0; }
    bool isDragging() const { return m_dragging; }

    qreal itemWidth() const { return m_itemWidth; }
    bool wraps() const;
    qreal spacing() const;
    // The view of an item on screen, or nullptr.
    QWidget* itemViewAtIndex(int index) const { return m_views.value(index); }
    QList<int> indexesForVisibleItems() const;
    // The item whose view lies under a point of the carousel; -1 for none.
    int indexOfItemAt(const QPoint& pos) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal option(CarouselOption option, qreal fallback) const;
    qreal normalized(qreal offset) const;
    int clampedIndex(int index) const;
    void layoutItems();
    QWidget* viewFor(int index, QWidget* reusing);
    void stopAnimation();
    void animateTo(qreal target, int durationMs);

    InterfacePointer<CarouselDataSource> m_dataSource;
    InterfacePointer<CarouselDelegate> m_delegate;
    Type m_type = Type::Linear;
    qreal m_deceleration = 0.95;
    qreal m_scrollSpeed = 1.0;
    int m_count = 0;
    qreal m_offset = 0;
    qreal m_itemWidth = 0;
    QHash<int, QWidget*> m_views;
    QList<QPointer<QWidget>> m_reusable;

    Scheduler::TaskId m_animation = 0;
    qreal m_animationFrom = 0, m_animationTo = 0;
    qint64 m_animationStart = 0;
    int m_animationDuration = 0;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    qreal m_dragStartOffset = 0;
    QPointF m_lastPos;
    qint64 m_lastTime = 0;
    qreal m_velocity = 0; // items per second
};

} // namespace platform
