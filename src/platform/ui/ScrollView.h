#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace platform {

class ScrollView;

// A delegate or data source held without ownership: when the object behind
// it is a QObject that has been destroyed, it reads as nullptr.
template <class T> class InterfacePointer {
public:
    void set(T* p) {
        m_p = p;
        m_object = dynamic_cast<QObject*>(p);
        m_isObject = m_object != nullptr;
    }
    T* get() const { return (m_isObject && !m_object) ? nullptr : m_p; }

private:
    T* m_p = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};

// Callbacks of a scroll view. Dragging is a mouse drag or a run of wheel
// events; a drag released beyond the edges, or fast enough, decelerates
// (glides or springs back) before it comes to rest.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) {
        Q_UNUSED(scrollView)
        Q_UNUSED(willDecelerate)
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) { Q_UNUSED(scrollView) }
};

// A view that shows part of a larger content, in content coordinates: the
// visible part is `bounds()`, whose origin is the content offset. The offset
// may lie beyond the content (pulling past the top gives a negative y); the
// inset widens the range the user can scroll to. Qt's scroll bars are not
// used.
class ScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    ScrollViewDelegate* delegate() const { return m_delegate.get(); }
    // Not owned; forgotten when the delegate is a QObject that is destroyed.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate.set(delegate); }

    QPointF contentOffset() const { return m_offset; }
    // Animated: 0.3 s, then scrollViewDidEndScrollingAnimation. A direct set
    // stops any movement under way.
    void setContentOffset(const QPointF& offset, bool animated = false);
    // Scrolls as little as it takes to show `rect` (content coordinates)
    // clear of the content inset (room kept for a keyboard, say), within the
    // range the user can scroll in. The top of a rect taller than the room
    // shows.
    void scrollRectToVisible(const QRectF& rect, bool animated);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF& inset);
    // Room kept below the content for a view shown under it (the line of a
    // list whose page failed, say): the user scrolls to it as to the
    // content. It is apart from the inset, which the view's owner sets.
    qreal roomBelowContent() const { return m_roomBelow; }
    void setRoomBelowContent(qreal room) { m_roomBelow = qMax<qreal>(0, room); }
    QSizeF boundsSize() const { return QSizeF(viewport()->size()); }
    QRectF bounds() const { return QRectF(m_offset, boundsSize()); }
    // The range the user can scroll in.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool always) { m_alwaysBounceVertical = always; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool always) { m_alwaysBounceHorizontal = always; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    // Drags come to rest on multiples of the bounds' size.
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    // What moves the content in the drag under way, or moved it in the last
    // one: the pointer, or a run of wheel notches. Only a pointer pulls (to
    // refresh); a wheel only scrolls.
    enum class DragSource { Pointer, Wheel };
    DragSource dragSource() const { return m_dragSource; }
    // Drags begun so far, a run of wheel notches counting as one.
    quint64 dragCount() const { return m_drags; }
    // Gestures of the user's begun so far: what tells one from the next. A
    // pointer drag is one; so are turns of the wheel that follow each other
    // by less than kWheelGestureGapMs, however slowly the wheel turns, though
    // each pause of more than 150 ms ends a run of notches (a drag).
    static constexpr qint64 kWheelGestureGapMs = 1000;
    quint64 gestureCount() const { return m_gestures; }

    // Views placed in content coordinates; they move with the content. The
    // scroll view's viewport becomes their parent.
    void addSubview(QWidget* view, const QRectF& frame);
    void setSubviewFrame(QWidget* view, const QRectF& frame);
    QRectF subviewFrame(const QWidget* view) const { return m_frames.value(view); }
    // Content coordinates to the viewport's, and back.
    QRect viewportRect(const QRectF& contentRect) const;
    QPointF contentPoint(const QPointF& viewportPoint) const { return viewportPoint + m_offset; }

signals:
    void contentOffsetChanged(const QPointF& offset);
    void contentInsetChanged();
    // After the delegate heard of it, before the content settles: what
    // changes the edges now decides where it comes to rest.
    void draggingEnded();
    // A movement the user set going (a glide, a bounce back from an edge)
    // has come to rest, after the delegate heard of it.
    void deceleratingEnded();
    // A drag (a run of wheel notches too) is over and the content rests
    // where it left it: released with nothing to glide or bounce, or once
    // the glide or bounce that followed has come to rest. Not after a
    // movement that something stopped (a press, a new drag, an offset set).
    void movementEnded();

protected:
    // After the offset or the viewport's size changed; subclasses place their
    // views here.
    virtual void layoutSubviews() {}
    // A press in the viewport (passed up by the children that do not take
    // it), and its end: `tap` when it was released in place, not dragged.
    virtual void pressBegan(const QPointF& contentPoint) { Q_UNUSED(contentPoint) }
    virtual void pressEnded(const QPointF& contentPoint, bool tap) {
        Q_UNUSED(contentPoint)
        Q_UNUSED(tap)
    }

    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class ScrollGestureRouter;
    void touchDown();
    void touchUp();
    void beginDrag(DragSource source);
    void dragBy(const QPointF& fingerDelta);
    void endDrag(const QPointF& fingerVelocity);
    void applyOffset(const QPointF& offset);
    void stopOffsetAnimation();
    void animateOffset(const QPointF& target, int durationMs, bool deceleration);
    QPointF clamped(const QPointF& offset) const;
    QPointF rubberBanded(const QPointF& offset) const;
    void endWheel();

    InterfacePointer<ScrollViewDelegate> m_delegate;
    QPointF m_offset;
    QPoint m_applied;
    QSizeF m_contentSize;
    QMarginsF m_inset;
    qreal m_roomBelow = 0;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_paging = false;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_touchStoppedMovement = false;
    DragSource m_dragSource = DragSource::Pointer;
    quint64 m_drags = 0;
    quint64 m_gestures = 0;
    std::optional<qint64> m_lastNotchMs; // the scheduler's clock
    bool m_stopping = false;
    QPointF m_dragStartOffset;
    QPointF m_dragDelta;
    quint64 m_wheelTimer = 0;
    QObject* m_offsetTarget; // animation key holder for the offset
    QHash<const QWidget*, QRectF> m_frames;
};

} // namespace platform
