/*
 * Lays out a horizontal carousel whose position is an offset measured in items, placing only the
 * on-screen item views around the centre and recycling the others through the data source.
 * reloadData resets the count and takes the item width from the first view. layoutItems derives
 * the visible indexes from the offset and moves each view into place. Drags change the offset
 * directly, while a release or scrollToItemAtIndex starts a Scheduler-driven eased animation that
 * ends on a whole item and then notifies the delegate. Wrap and Spacing are asked of the delegate
 * each time they are used.
 */
#include "platform/ui/CarouselView.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QSet>
#include <cmath>

namespace platform {

namespace {
constexpr qreal kCarouselTapSlop = 6; // points a press may move and still be a tap
constexpr qreal kMaxFlickItems = 1.0; // a flick moves on by at most one item
} // namespace

CarouselView::CarouselView(QWidget* parent) : QWidget(parent) {}

CarouselView::~CarouselView() {
    // The repeating frame task uses this object; cancelling it here keeps it from running after
    // destruction.
    stopAnimation();
}

qreal CarouselView::option(CarouselOption which, qreal fallback) const {
    CarouselDelegate* d = delegate();
    // Without a delegate every option keeps its fallback; the const_cast only serves the
    // delegate's non-const signature.
    return d ? d->carouselValueForOption(const_cast<CarouselView*>(this), which, fallback) : fallback;
}

bool CarouselView::wraps() const {
    return option(CarouselOption::Wrap, 0) != 0;
}
qreal CarouselView::spacing() const {
    return option(CarouselOption::Spacing, 1.0);
}

qreal CarouselView::normalized(qreal offset) const {
    if (m_count <= 0) return 0;
    if (wraps()) {
        // fmod keeps the sign of the offset, so a negative remainder is shifted up: with 5 items,
        // -1.5 becomes 3.5 and 7.25 becomes 2.25.
        const qreal r = std::fmod(offset, qreal(m_count));
        return r < 0 ? r + m_count : r;
    }
    // Without wrap the offset is held between the first and last item: 7.25 with 5 items becomes
    // 4.
    return qBound(qreal(0), offset, qreal(m_count - 1));
}

int CarouselView::clampedIndex(int index) const {
    if (m_count <= 0) return 0;
    // The double modulo handles negative indexes: -1 with 5 items gives 4.
    if (wraps()) return ((index % m_count) + m_count) % m_count;
    return qBound(0, index, m_count - 1);
}

int CarouselView::currentItemIndex() const {
    // Rounds to the nearest item: 2.5 gives 3, and a dragged offset of -0.5 gives -1, which is
    // clamped to 0.
    return clampedIndex(int(std::lround(m_offset)));
}

void CarouselView::reloadData() {
    stopAnimation();
    // Every current view is hidden and made reusable before the count is read again, so the data
    // source may receive views back for different indexes.
    for (QWidget* view : std::as_const(m_views)) {
        view->hide();
        m_reusable.append(view);
    }
    m_views.clear();
    CarouselDataSource* source = dataSource();
    m_count = source ? qMax(0, source->numberOfItemsInCarousel(this)) : 0;
    // The old position is kept where it still fits the new count.
    m_offset = normalized(m_offset);
    // The first item's view gives the width of every item.
    m_itemWidth = 0;
    if (m_count > 0) {
        QWidget* first = viewFor(0, m_reusable.isEmpty() ? nullptr : m_reusable.takeLast().data());
        m_itemWidth = first->width();
        m_views.insert(0, first);
    }
    layoutItems();
}

QWidget* CarouselView::viewFor(int index, QWidget* reusing) {
    QWidget* view = dataSource() ? dataSource()->carouselViewForItemAtIndex(this, index, reusing) : nullptr;
    if (!view) view = reusing ? reusing : new QWidget;
    if (view != reusing && reusing) reusing->deleteLater();
    view->setParent(this);
    // Item views never receive mouse events, so presses reach the carousel, which does its own hit
    // testing through indexOfItemAt.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

QList<int> CarouselView::indexesForVisibleItems() const {
    QList<int> out;
    if (m_count <= 0) return out;
    const qreal step = m_itemWidth * spacing();
    // Example: width 320 with step 100 gives reach ceil(1.6)+1 = 3; at offset 2.4 the centre is 2
    // and indexes -1 to 6 are tried.
    const int reach = step > 0 ? int(std::ceil(width() / (2 * step))) + 1 : 0;
    const int centre = int(std::floor(m_offset));
    QSet<int> seen;
    for (int i = centre - reach; i <= centre + reach + 1; ++i) {
        // Without wrap, indexes outside the items are skipped; with wrap they map back in, and
        // seen drops repeats when few items cover the width.
        if (!wraps() && (i < 0 || i >= m_count)) continue;
        const int index = clampedIndex(i);
        if (seen.contains(index)) continue;
        // Where it stands relative to the centre, the short way round.
        qreal rel = i - m_offset;
        if (wraps()) {
            // Example: 5 items at offset 0.2, index 4 gives 3.8, which becomes -1.2, so it stands
            // just left of centre.
            rel = std::fmod(index - m_offset, qreal(m_count));
            if (rel < -m_count / 2.0) rel += m_count;
            if (rel >= m_count / 2.0) rel -= m_count;
        }
        const qreal x = width() / 2.0 + rel * step - m_itemWidth / 2;
        // Items whose box lies wholly off screen are left out.
        if (x + m_itemWidth < 0 || x > width()) continue;
        seen.insert(index);
        out.append(index);
    }
    // Never empty while there are items, so layoutItems always places at least the current one.
    if (out.isEmpty()) out.append(currentItemIndex());
    return out;
}

void CarouselView::layoutItems() {
    const QList<int> visible = indexesForVisibleItems();
    for (auto it = m_views.begin(); it != m_views.end();) {
        // Views that left the screen are queued for reuse before new ones are requested, so the
        // same pass can hand them out again.
        if (!visible.contains(it.key())) {
            it.value()->hide();
            m_reusable.append(it.value());
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    const qreal step = m_itemWidth * spacing();
    for (int index : visible) {
        QWidget* view = m_views.value(index);
        if (!view) {
            QWidget* reusing = nullptr;
            // A queued view that has since been deleted reads as null through its QPointer and is
            // skipped.
            while (!reusing && !m_reusable.isEmpty())
                reusing = m_reusable.takeLast();
            view = viewFor(index, reusing);
            m_views.insert(index, view);
        }
        qreal rel = index - m_offset;
        if (wraps()) {
            rel = std::fmod(rel, qreal(m_count));
            if (rel < -m_count / 2.0) rel += m_count;
            if (rel >= m_count / 2.0) rel -= m_count;
        }
        const QSize size = view->size();
        // Each view is centred on its position by its own size, not m_itemWidth, and centred
        // vertically.
        view->move(int(std::lround(width() / 2.0 + rel * step - size.width() / 2.0)),
                   (height() - size.height()) / 2);
        view->show();
    }
}

void CarouselView::setScrollOffset(qreal offset) {
    stopAnimation();
    m_offset = normalized(offset);
    layoutItems();
}

void CarouselView::scrollToItemAtIndex(int index, bool animated) {
    if (m_count <= 0) return;
    const int target = clampedIndex(index);
    // Example: 5 items with wrap, offset 0.5 and index 4 give delta 3.5, which becomes -1.5, so
    // the scroll goes back past item 0; the out-of-range target is normalised on the last frame.
    qreal delta = target - m_offset;
    if (wraps()) {
        delta = std::fmod(delta, qreal(m_count));
        if (delta < -m_count / 2.0) delta += m_count;
        if (delta > m_count / 2.0) delta -= m_count;
    }
    if (!animated) {
        setScrollOffset(m_offset + delta);
        return;
    }
    animateTo(m_offset + delta, kScrollDurationMs);
}

void CarouselView::stopAnimation() {
    // A task id of 0 means no animation is running.
    if (m_animation) Scheduler::instance().cancel(m_animation);
    m_animation = 0;
}

void CarouselView::animateTo(qreal target, int durationMs) {
    stopAnimation();
    Scheduler& scheduler = Scheduler::instance();
    m_animationFrom = m_offset;
    m_animationTo = target;
    m_animationStart = scheduler.nowMs();
    m_animationDuration = qMax(1, durationMs);
    m_animation = scheduler.repeat(
        Scheduler::kFrameMs,
        [this] {
            static const QEasingCurve curve(QEasingCurve::InOutQuad);
            // t is the elapsed fraction of the duration, capped at 1; animateTo keeps the duration
            // at least 1 ms, so this never divides by zero.
            const qreal t = qMin<qreal>(1.0, qreal(Scheduler::instance().nowMs() - m_animationStart) /
                                                 m_animationDuration);
            m_offset = m_animationFrom + (m_animationTo - m_animationFrom) * curve.valueForProgress(t);
            if (t >= 1.0) {
                stopAnimation();
                // The last frame lands exactly on the normalised target, bringing a wrapped offset
                // back into range.
                m_offset = normalized(m_animationTo);
            }
            layoutItems();
            // Only a finished animation notifies the delegate; one cancelled by a drag,
            // setScrollOffset or reloadData does not.
            if (!m_animation)
                if (CarouselDelegate* d = delegate()) d->carouselDidEndScrollingAnimation(this);
        },
        this);
}

int CarouselView::indexOfItemAt(const QPoint& pos) const {
    for (auto it = m_views.begin(); it != m_views.end(); ++it)
        if (it.value()->isVisible() && it.value()->geometry().contains(pos)) return it.key();
    return -1;
}

void CarouselView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void CarouselView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = m_lastPos = event->position();
    m_lastTime = event->timestamp();
    m_dragStartOffset = m_offset;
    m_velocity = 0;
}

void CarouselView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || m_count <= 0) return;
    const QPointF pos = event->position();
    // A press becomes a drag only after moving more than 6 points sideways, and the drag then
    // restarts from here so the offset does not jump by the slop.
    if (!m_dragging && std::abs(pos.x() - m_pressPos.x()) > kCarouselTapSlop) {
        m_dragging = true;
        stopAnimation();
        m_dragStartOffset = m_offset;
        m_pressPos = pos;
    }
    if (!m_dragging) return;
    const qreal step = m_itemWidth * spacing();
    if (step <= 0) return;
    const qint64 dt = qMax<qint64>(1, qint64(event->timestamp()) - m_lastTime);
    // Items per second, positive when the finger moves left: 50 points left in 10 ms with a
    // 100-point step gives 50.
    m_velocity = -(pos.x() - m_lastPos.x()) / step * 1000.0 / dt;
    m_lastPos = pos;
    m_lastTime = event->timestamp();
    qreal offset = m_dragStartOffset - (pos.x() - m_pressPos.x()) / step;
    // Without wrap a drag may pull half an item past either end; the release clamps the target
    // back.
    if (!wraps()) offset = qBound(-0.5, offset, m_count - 0.5);
    m_offset = wraps() ? normalized(offset) : offset;
    layoutItems();
}

void CarouselView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    m_pressed = false;
    if (!m_dragging) {
        // A press that never became a drag is a tap on the item under it, if there is one.
        const int index = indexOfItemAt(event->position().toPoint());
        if (index >= 0)
            if (CarouselDelegate* d = delegate()) d->carouselDidSelectItemAtIndex(this, index);
        return;
    }
    m_dragging = false;
    // A flick carries on by its speed, then settles on the nearest item.
    const qreal glide =
        qBound(-kMaxFlickItems, m_velocity * m_scrollSpeed * m_deceleration * 0.25, kMaxFlickItems);
    // Rounding makes the animation end on a whole item.
    qreal target = std::round(m_offset + glide);
    if (!wraps()) target = qBound(qreal(0), target, qreal(m_count - 1));
    animateTo(target, kScrollDurationMs);
}

} // namespace platform
