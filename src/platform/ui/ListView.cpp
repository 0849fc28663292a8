/*
 * Implements a recycling list. A layout object supplies each element's frame in content
 * coordinates, and layoutSubviews() keeps a view in m_visible only for elements whose frame meets
 * the visible bounds; the other views return to pools keyed by reuse identifier. Section and item
 * counts, and the layout itself, are rebuilt lazily by ensureLayout() while m_layoutValid is
 * false, and setNeedsLayout() folds repeated requests into one queued layoutIfNeeded(). Inserts
 * and deletes remap the keys of views already shown instead of rebuilding them, so those views can
 * animate from their old frames to their new ones through ViewAnimation, while deleted views leave
 * as snapshots drawn by DisappearingView. A press highlights a cell, and a tap that ends inside it
 * selects it.
 */
#include "platform/ui/ListView.h"

#include "platform/ui/ViewAnimation.h"

#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QtMath>
#include <algorithm>

namespace {
// Serves both as a bool property that marks a view as moving and as the ViewAnimation key of its
// frame.
const QByteArray kMovingFrame = "platform_listFrame"; // content coordinates, while a view moves in
// The animation keys for a snapshot's frame and rotation.
const QByteArray kOutFrame = "platform_listOutFrame";
const QByteArray kOutTurn = "platform_listOutTurn";
} // namespace

namespace platform {

namespace {
// A deleted item's view on its way out, drawn as it was when it was deleted,
// over the list's viewport.
class DisappearingView : public QWidget {
public:
    DisappearingView(const QPixmap& picture, const LayoutAttributes& start, ListViewBase* list)
        : QWidget(list->viewport()), m_picture(picture), m_list(list), m_frame(start.frame),
          m_rotation(start.rotation) {
        // Clicks pass through to the cells underneath; the widget covers the whole viewport, and
        // the snapshot is drawn at m_frame within it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(list->viewport()->rect());
        // m_frame is in content coordinates, so every scroll needs a repaint.
        connect(list, &ScrollView::contentOffsetChanged, this, qOverload<>(&QWidget::update));
    }
    QRectF frame() const { return m_frame; }
    qreal rotation() const { return m_rotation; }
    void setFrame(const QRectF& frame) {
        m_frame = frame;
        update();
    }
    void setRotation(qreal rotation) {
        m_rotation = rotation;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_frame.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the frame's centre in viewport coordinates, so the rotation (in
        // radians) turns the picture about its centre.
        p.translate(m_frame.center() - m_list->contentOffset());
        p.rotate(qRadiansToDegrees(m_rotation));
        p.drawPixmap(QRectF(-m_frame.width() / 2, -m_frame.height() / 2, m_frame.width(), m_frame.height()),
                     m_picture, QRectF(m_picture.rect()));
    }

private:
    QPixmap m_picture;
    ListViewBase* m_list;
    QRectF m_frame;
    qreal m_rotation;
};
} // namespace

ReusableView::ReusableView(QWidget* parent) : QWidget(parent) {}

void ReusableView::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void ReusableView::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void CollectionViewLayout::invalidateLayout() {
    if (m_list) m_list->setNeedsLayout();
}

ListViewBase::ListViewBase(QWidget* parent) : ScrollView(parent) {}

ListViewBase::~ListViewBase() {
    // Detaches the layout so that invalidateLayout() no longer reaches a deleted list.
    if (m_layout) m_layout->m_list = nullptr;
}

void ListViewBase::setListLayout(CollectionViewLayout* layout) {
    // The old layout is detached, not deleted.
    if (m_layout) m_layout->m_list = nullptr;
    m_layout = layout;
    if (layout) layout->m_list = this;
    setNeedsLayout();
}

void ListViewBase::registerFactory(const QString& identifier, Factory factory) {
    m_factories.insert(identifier, std::move(factory));
}

ReusableView* ListViewBase::dequeueReusableView(const QString& identifier) {
    // operator[] creates an empty pool for an identifier seen for the first time.
    QList<ReusableView*>& pool = m_pool[identifier];
    if (!pool.isEmpty()) {
        ReusableView* v = pool.takeLast();
        // Flags are reset without update(); prepareForReuse() lets the view clear its own content.
        v->m_highlighted = false;
        v->m_selected = false;
        v->prepareForReuse();
        return v;
    }
    const Factory f = m_factories.value(identifier);
    // Without a factory there is no view, and layoutSubviews() skips the element.
    if (!f) return nullptr;
    ReusableView* v = f();
    // The identifier sends the view back to this pool in recycle(); a new view starts hidden
    // inside the viewport.
    v->m_reuseIdentifier = identifier;
    v->setParent(viewport());
    v->hide();
    return v;
}

int ListViewBase::pooledViewCount() const {
    int n = 0;
    for (const auto& pool : m_pool)
        n += int(pool.size());
    return n;
}

void ListViewBase::setBackgroundColor(const QColor& color) {
    m_background = color;
    viewport()->update();
}

void ListViewBase::paintEvent(QPaintEvent*) {
    if (m_background.alpha() == 0) return;
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), m_background);
}

int ListViewBase::numberOfSections() {
    ensureLayout();
    return int(m_itemCounts.size());
}

int ListViewBase::numberOfItemsInSection(int section) {
    ensureLayout();
    // value() gives 0 for a section out of range.
    return m_itemCounts.value(section);
}

void ListViewBase::setNeedsLayout() {
    // The layout is marked stale at once, but only one queued call is posted until it runs, so
    // many calls produce a single layout. The call is tied to this, so it is dropped if the list
    // is deleted first.
    m_layoutValid = false;
    if (m_layoutQueued) return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutQueued = false;
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

void ListViewBase::ensureLayout() {
    if (m_layoutValid || !m_layout) return;
    m_layoutValid = true;
    m_itemCounts.clear();
    // Counts are cached, clamped at 0, before prepareLayout() runs.
    const int sections = qMax(0, sectionCount());
    for (int s = 0; s < sections; ++s)
        m_itemCounts << qMax(0, itemCount(s));
    m_layout->prepareLayout();
    setContentSize(m_layout->collectionViewContentSize());
    // Records that views still need placing and that laidOut() is due.
    m_relaid = true;
}

void ListViewBase::layoutIfNeeded() {
    // A layout made while no views were placed (a count asked for) still
    // wants its views placed.
    if (!m_layoutValid || m_relaid) layoutSubviews();
}

// Returns the lowest frame bottom among all elements, where an element inside the visible bounds
// counts only if its view exists and is shown; elements outside the bounds count by their frame
// alone.
qreal ListViewBase::shownContentBottom() {
    layoutIfNeeded();
    ensureLayout();
    if (!m_layout) return 0;
    const QSizeF size = contentSize();
    const QRectF visible = bounds();
    qreal bottom = 0;
    // At least 1 by 1, so the query rect is never empty.
    const QRectF all(0, 0, qMax<qreal>(size.width(), 1), qMax<qreal>(size.height(), 1));
    for (const LayoutAttributes& a : m_layout->layoutAttributesForElementsInRect(all)) {
        if (a.frame.isEmpty() || a.frame.bottom() <= bottom) continue;
        if (a.frame.intersects(visible)) {
            const ReusableView* view = m_visible.value({a.kind, a.indexPath});
            if (!view || view->isHidden()) continue;
        }
        bottom = a.frame.bottom();
    }
    return bottom;
}

// The caller removes the view from m_visible. The view's selected flag is left as it is;
// dequeueReusableView() clears it.
void ListViewBase::recycle(ReusableView* view, const Key& key) {
    didEndDisplayingView(view, key.kind, key.indexPath);
    if (view->property(kMovingFrame.constData()).toBool()) {
        ViewAnimation::removeAnimations(view);
        view->setProperty(kMovingFrame.constData(), false);
    }
    view->hide();
    view->m_highlighted = false;
    if (view->reuseIdentifier().isEmpty()) {
        // A view without an identifier has no pool and is deleted.
        view->deleteLater();
        return;
    }
    m_pool[view->reuseIdentifier()].append(view);
}

// Qt sends the pending resize events of a hidden widget with its updates
// turned off (when it is shown or grabbed); a view made in the layout that
// such an event starts inherits that state and would never paint again.
void ListViewBase::keepUpdatesEnabled(ReusableView* view) const {
    if (!view->updatesEnabled() && viewport()->updatesEnabled()) view->setUpdatesEnabled(true);
}

// m_inLayout stops re-entry from signals or geometry changes raised during the pass. The layout
// decides whether a change of bounds makes it stale.
void ListViewBase::layoutSubviews() {
    if (!m_layout || m_inLayout) return;
    m_inLayout = true;
    const QSizeF size = boundsSize();
    if (m_lastBounds != size) {
        if (m_layout->shouldInvalidateLayoutForBoundsChange(m_lastBounds, size)) m_layoutValid = false;
        m_lastBounds = size;
    }
    ensureLayout();
    layoutExtraViews();
    const QRectF visible = bounds();
    const QList<LayoutAttributes> attributes = m_layout->layoutAttributesForElementsInRect(visible);
    QHash<Key, const LayoutAttributes*> wanted;
    wanted.reserve(attributes.size());
    for (const LayoutAttributes& a : attributes)
        if (a.frame.intersects(visible) || (a.frame.isEmpty() && visible.contains(a.frame.topLeft())))
            wanted.insert({a.kind, a.indexPath}, &a);
    // Views that leave are recycled before new ones are dequeued, so the new ones can reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.contains(it.key())) {
            ReusableView* v = it.value();
            const Key k = it.key();
            it = m_visible.erase(it);
            recycle(v, k);
        } else {
            ++it;
        }
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const LayoutAttributes& a = *it.value();
        if (ReusableView* v = m_visible.value(it.key())) {
            keepUpdatesEnabled(v);
            // A view already shown is placed again only if its frame changed.
            if (v->m_contentFrame != a.frame) placeView(v, a.frame);
            continue;
        }
        ReusableView* v = viewForElement(a);
        if (!v) continue;
        if (v->parentWidget() != viewport()) v->setParent(viewport());
        v->m_contentFrame = a.frame;
        v->m_indexPath = a.indexPath;
        // Restores the selection from m_selected, so a view made later still shows it.
        v->m_selected = a.kind == ElementKind::Cell && m_selected == a.indexPath;
        std::optional<LayoutAttributes> start;
        // Only index paths in m_appearing animate in, and each does so once, since remove() takes
        // it out.
        if (a.kind == ElementKind::Cell && m_appearing.remove(a.indexPath))
            start = m_layout->initialLayoutAttributesForAppearingItem(a.indexPath);
        if (start)
            moveView(v, start->frame, a.frame, CollectionViewLayout::kAppearingDurationMs);
        else if (m_movingUpdate && m_startFrames.contains(it.key()))
            moveView(v, m_startFrames.value(it.key()), a.frame,
                     qRound(CollectionViewLayout::kUpdateDurationMs / v->animationSpeed()));
        else
            v->setGeometry(viewportRect(a.frame));
        m_visible.insert(it.key(), v);
        willDisplayView(v, a);
        keepUpdatesEnabled(v);
        v->show();
    }
    // What flies out flies over the rest.
    for (const QPointer<QWidget>& out : std::as_const(m_disappearing))
        if (out) out->raise();
    m_inLayout = false;
    // laidOut() fires only after a pass that rebuilt the layout.
    if (m_relaid) {
        m_relaid = false;
        emit laidOut();
    }
}

void ListViewBase::reloadData() {
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        recycle(it.value(), it.key());
    m_visible.clear();
    m_pressed.reset();
    m_layoutValid = false;
    if (m_selected) {
        ensureLayout();
        // The selection is kept only if it is still in range under the new counts.
        if (m_selected->section >= m_itemCounts.size() ||
            m_selected->item >= m_itemCounts.at(m_selected->section))
            m_selected.reset();
    }
    layoutSubviews();
}

// map gives each cell's new index path, or nullopt for a cell that is gone, whose view is then
// recycled. Other kinds keep their keys unchanged.
void ListViewBase::remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& map) {
    QHash<Key, ReusableView*> moved;
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it) {
        Key k = it.key();
        if (k.kind == ElementKind::Cell) {
            const std::optional<IndexPath> to = map(k.indexPath);
            if (!to) {
                recycle(it.value(), k);
                continue;
            }
            k.indexPath = *to;
            it.value()->m_indexPath = *to;
        }
        moved.insert(k, it.value());
    }
    m_visible = moved;
    // The selection follows the map and is cleared when its item is gone.
    if (m_selected) m_selected = map(*m_selected);
    m_pressed.reset();
    m_layoutValid = false;
    layoutSubviews();
}

void ListViewBase::placeView(ReusableView* view, const QRectF& frame) {
    const QRectF was = view->m_contentFrame;
    view->m_contentFrame = frame;
    const bool moving = view->property(kMovingFrame.constData()).toBool();
    if (m_movingUpdate) {
        // From where it is, also when it is on its way somewhere else.
        const QRectF from = moving ? ViewAnimation::modelValue(view, kMovingFrame, was).toRectF() : was;
        moveView(view, from, frame, qRound(CollectionViewLayout::kUpdateDurationMs / view->animationSpeed()));
        return;
    }
    if (moving) {
        // The move goes on towards the new place.
        QPointer<ReusableView> guarded(view);
        // The QPointer lets the callback do nothing once the view is deleted.
        ViewAnimation::setValue(view, kMovingFrame, frame, frame, [this, guarded](const QVariant& value) {
            if (guarded) guarded->setGeometry(viewportRect(value.toRectF()));
        });
        return;
    }
    view->setGeometry(viewportRect(frame));
}

void ListViewBase::moveView(ReusableView* view, const QRectF& start, const QRectF& frame, int durationMs) {
    // Animated in content coordinates, so that scrolling meanwhile keeps the
    // view on its way to its place in the content.
    QPointer<ReusableView> guarded(view);
    QPointer<ListViewBase> self(this);
    auto apply = [self, guarded](const QVariant& value) {
        // Both the list and the view are checked, since either may be gone when the animation
        // steps.
        if (self && guarded) guarded->setGeometry(self->viewportRect(value.toRectF()));
    };
    // The start value is seeded only when no move is running, so a running move continues from
    // where it is.
    if (!view->property(kMovingFrame.constData()).toBool())
        ViewAnimation::setValue(view, kMovingFrame, start, start, apply);
    view->setProperty(kMovingFrame.constData(), true);
    ViewAnimation::animate(
        durationMs,
        [view, start, frame, apply] { ViewAnimation::setValue(view, kMovingFrame, start, frame, apply); },
        [guarded](bool finished) {
            // Another move may have taken over: the last one to end says so.
            if (guarded && finished && !ViewAnimation::isAnimating(guarded))
                guarded->setProperty(kMovingFrame.constData(), false);
        },
        view);
}

void ListViewBase::flyOut(ReusableView* view, const LayoutAttributes& end) {
    // A snapshot frame in content coordinates, grabbed while the view still shows the deleted
    // item.
    const QRectF start = QRectF(view->geometry()).translated(contentOffset());
    auto* out = new DisappearingView(view->grab(), {end.kind, end.indexPath, start, 0}, this);
    out->show();
    out->raise();
    m_disappearing.append(out);
    QPointer<DisappearingView> guarded(out);
    ViewAnimation::animate(
        qRound(CollectionViewLayout::kUpdateDurationMs / view->animationSpeed()),
        [out, start, end] {
            ViewAnimation::setValue(out, kOutFrame, start, end.frame,
                                    [out](const QVariant& v) { out->setFrame(v.toRectF()); });
            ViewAnimation::setValue(out, kOutTurn, 0.0, end.rotation,
                                    [out](const QVariant& v) { out->setRotation(v.toDouble()); });
        },
        [this, guarded](bool) {
            m_disappearing.removeAll(guarded);
            delete guarded.data();
        },
        out);
}

// Reports the snapshots' current frames and rotations, each with an empty index path.
QList<LayoutAttributes> ListViewBase::disappearingItems() const {
    QList<LayoutAttributes> out;
    for (const QPointer<QWidget>& view : m_disappearing)
        if (const auto* d = dynamic_cast<const DisappearingView*>(view.data()))
            out.append({ElementKind::Cell, {}, d->frame(), d->rotation()});
    return out;
}

void ListViewBase::insertItems(const QList<IndexPath>& indexPaths) {
    if (m_layout) m_layout->prepareForCollectionViewUpdates(indexPaths);
    // Index paths are in the new numbering; m_appearing is filled before remap() so that its
    // layout pass animates them in.
    m_appearing = QSet<IndexPath>(indexPaths.begin(), indexPaths.end());
    QHash<int, QList<int>> inserted;
    for (const IndexPath& ip : indexPaths)
        inserted[ip.section].append(ip.item);
    for (auto& list : inserted)
        std::sort(list.begin(), list.end());
    // Positions are sorted, and each is compared with the item as it grows. Example: inserting 1
    // and 3 moves old item 1 to 2 and old item 2 to 4, while item 0 stays.
    remap([&](const IndexPath& ip) -> std::optional<IndexPath> {
        int item = ip.item;
        for (int p : inserted.value(ip.section))
            if (p <= item) ++item;
        return IndexPath{ip.section, item};
    });
    // Items that came into view later appear in place.
    m_appearing.clear();
    if (m_layout) m_layout->finalizeCollectionViewUpdates();
}

void ListViewBase::deleteItems(const QList<IndexPath>& indexPaths) {
    QHash<int, QList<int>> deleted;
    for (const IndexPath& ip : indexPaths)
        deleted[ip.section].append(ip.item);
    // Index paths are in the old numbering. Example: deleting items 1 and 3 maps old item 2 to 1
    // and old item 4 to 2, and old item 3 to nullopt.
    const auto map = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        const QList<int> gone = deleted.value(ip.section);
        if (gone.contains(ip.item)) return std::nullopt;
        const int before = int(std::count_if(gone.begin(), gone.end(), [&](int g) { return g < ip.item; }));
        return IndexPath{ip.section, ip.item - before};
    };
    // Deleted views the layout sends somewhere fly there, and then the views
    // that stay move to their places rather than jump.
    if (m_layout && m_layoutValid) {
        for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
            if (it.key().kind != ElementKind::Cell || map(it.key().indexPath)) continue;
            if (const auto end = m_layout->finalLayoutAttributesForDisappearingItem(it.key().indexPath)) {
                flyOut(it.value(), *end);
                m_movingUpdate = true;
            }
        }
    }
    if (m_movingUpdate) {
        // Where the items that come into view as the others close up start:
        // where they were, as far as a screen below what is shown.
        const QRectF near = bounds().adjusted(0, 0, 0, boundsSize().height());
        for (const LayoutAttributes& a : m_layout->layoutAttributesForElementsInRect(near)) {
            if (a.kind != ElementKind::Cell) {
                m_startFrames.insert({a.kind, a.indexPath}, a.frame);
            } else if (const auto to = map(a.indexPath)) {
                m_startFrames.insert({a.kind, *to}, a.frame);
            }
        }
    }
    remap(map);
    m_movingUpdate = false;
    m_startFrames.clear();
}

void ListViewBase::reloadItems(const QList<IndexPath>& indexPaths) {
    // The views are recycled so the next layout pass dequeues fresh ones for these index paths.
    for (const IndexPath& ip : indexPaths) {
        const Key k{ElementKind::Cell, ip};
        if (ReusableView* v = m_visible.take(k)) recycle(v, k);
    }
    m_layoutValid = false;
    layoutSubviews();
}

ReusableView* ListViewBase::visibleView(ElementKind kind, const IndexPath& indexPath) const {
    return m_visible.value({kind, indexPath});
}

QList<ReusableView*> ListViewBase::visibleViews(ElementKind kind) const {
    QList<std::pair<IndexPath, ReusableView*>> sorted;
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        if (it.key().kind == kind) sorted.append({it.key().indexPath, it.value()});
    // Sorted by index path, not in hash order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ReusableView*> r;
    for (const auto& p : sorted)
        r << p.second;
    return r;
}

QList<IndexPath> ListViewBase::indexPathsForVisibleItems() const {
    QList<IndexPath> r;
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        if (it.key().kind == ElementKind::Cell) r << it.key().indexPath;
    std::sort(r.begin(), r.end());
    return r;
}

std::optional<IndexPath> ListViewBase::indexPathForView(const ReusableView* view) const {
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        if (it.value() == view && it.key().kind == ElementKind::Cell) return it.key().indexPath;
    return std::nullopt;
}

std::optional<IndexPath> ListViewBase::indexPathForItemAtPoint(const QPointF& point) {
    if (!m_layout) return std::nullopt;
    ensureLayout();
    // Queries a 1 by 1 rect; the first cell whose frame contains the point wins.
    for (const LayoutAttributes& a : m_layout->layoutAttributesForElementsInRect(QRectF(point, QSizeF(1, 1))))
        if (a.kind == ElementKind::Cell && a.frame.contains(point)) return a.indexPath;
    return std::nullopt;
}

std::optional<LayoutAttributes> ListViewBase::layoutAttributesForItem(const IndexPath& indexPath) {
    if (!m_layout) return std::nullopt;
    ensureLayout();
    return m_layout->layoutAttributesForItem(indexPath);
}

void ListViewBase::scrollToItem(const IndexPath& indexPath, ScrollPosition position, bool animated) {
    const std::optional<LayoutAttributes> a = layoutAttributesForItem(indexPath);
    if (!a) return;
    const QRectF f = a->frame;
    const QSizeF b = boundsSize();
    QPointF target = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        target.setY(f.top());
        break;
    case ScrollPosition::CenteredVertically:
        // Example: a frame from 400 to 444 in bounds 300 high gives 422 - 150 = 272, before
        // clamping.
        target.setY(f.center().y() - b.height() / 2);
        break;
    case ScrollPosition::Bottom:
        target.setY(f.bottom() - b.height());
        break;
    case ScrollPosition::Left:
        target.setX(f.left());
        break;
    case ScrollPosition::CenteredHorizontally:
        target.setX(f.center().x() - b.width() / 2);
        break;
    case ScrollPosition::Right:
        target.setX(f.right() - b.width());
        break;
    case ScrollPosition::None:
        // With None, the list scrolls only as far as needed to bring the frame into view, and not
        // at all if it is already shown.
        if (f.top() < target.y())
            target.setY(f.top());
        else if (f.bottom() > target.y() + b.height())
            target.setY(f.bottom() - b.height());
        if (f.left() < target.x())
            target.setX(f.left());
        else if (f.right() > target.x() + b.width())
            target.setX(f.right() - b.width());
        break;
    }
    const QPointF min = minimumContentOffset(), max = maximumContentOffset();
    // The target is clamped to the allowed offsets, so items near either end cannot be scrolled
    // past the content.
    target = QPointF(qBound(min.x(), target.x(), max.x()), qBound(min.y(), target.y(), max.y()));
    setContentOffset(target, animated);
}

// Only shown views are updated here; views made later take the selection from m_selected.
// didSelectItem() is not called.
void ListViewBase::selectItem(const IndexPath& indexPath) {
    if (m_selected)
        if (ReusableView* old = visibleView(ElementKind::Cell, *m_selected)) old->setSelected(false);
    m_selected = indexPath;
    if (ReusableView* v = visibleView(ElementKind::Cell, indexPath)) v->setSelected(true);
}

void ListViewBase::deselectItem(const IndexPath& indexPath) {
    if (m_selected != indexPath) return;
    m_selected.reset();
    if (ReusableView* v = visibleView(ElementKind::Cell, indexPath)) v->setSelected(false);
}

void ListViewBase::showEvent(QShowEvent* event) {
    ScrollView::showEvent(event);
    // Not when the window itself comes back (from being minimised).
    if (!event->spontaneous() && m_selected) deselectItem(*m_selected);
}

// point is in content coordinates, like m_contentFrame. Only the first matching cell, in hash
// order, is pressed.
void ListViewBase::pressBegan(const QPointF& point) {
    m_pressed.reset();
    if (!m_allowsSelection) return;
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        if (it.key().kind == ElementKind::Cell && it.value()->m_contentFrame.contains(point)) {
            m_pressed = it.key();
            it.value()->setHighlighted(true);
            return;
        }
}

void ListViewBase::pressEnded(const QPointF& point, bool tap) {
    if (!m_pressed) return;
    const Key key = *m_pressed;
    m_pressed.reset();
    ReusableView* v = m_visible.value(key);
    // The view may have been recycled since the press, in which case nothing happens.
    if (!v) return;
    v->setHighlighted(false);
    // Selection needs a tap that is released inside the cell; the highlight is cleared either way.
    if (tap && v->m_contentFrame.contains(point)) {
        selectItem(key.indexPath);
        didSelectItem(key.indexPath);
    }
}

} // namespace platform
