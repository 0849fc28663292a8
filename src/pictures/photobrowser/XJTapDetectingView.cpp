/*
 * Turns left-button clicks on a view into numbered taps and passes them to the tap delegates of a
 * page's background and picture. XJTapCounter filters its view's mouse events. A press either
 * continues the current series or starts a new one. The release reports the count, unless the
 * release lands outside the view. Each tap view creates a counter as its child, so the counter is
 * deleted with the view. The view routes counts 1 to 3 to its delegate; higher counts report
 * nothing.
 */
#include "XJTapDetectingView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace {
// How far, in view pixels along each axis, a press may land from the last release and still
// continue the series.
constexpr qreal kTapSlop = 8;
} // namespace

void xjFillBlack(QWidget* view) {
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::black);
    view->setPalette(pal);
}

// The view is the QObject parent, so the counter lives exactly as long as the view it filters.
XJTapCounter::XJTapCounter(QWidget* view, Handler handler)
    : QObject(view), m_view(view), m_handler(std::move(handler)) {
    view->installEventFilter(this);
}

bool XJTapCounter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const QPointF d = e->position() - m_lastPosition;
        // The timestamp check keeps the unsigned subtraction from wrapping. Example: with the last
        // release at 1000 ms and an interval of 400 ms, a press at 1300 ms, 5 px away, makes the
        // count 2; a press at 1500 ms starts again at 1.
        const bool follows = m_count > 0 && e->timestamp() >= m_lastRelease &&
                             e->timestamp() - m_lastRelease <= interval && qAbs(d.x()) <= kTapSlop &&
                             qAbs(d.y()) <= kTapSlop;
        m_count = follows ? m_count + 1 : 1;
        m_pressed = true;
        return true;
    }
    // Qt sends this in place of the second press of a pair, so it counts at least 2; a later
    // ordinary press that follows can make it 3.
    case QEvent::MouseButtonDblClick:
        m_count = qMax(m_count, 2);
        m_pressed = true;
        return true;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A release this filter saw no press for is passed through untouched.
        if (e->button() != Qt::LeftButton || !m_pressed) return false;
        m_pressed = false;
        // Releasing outside the view cancels the series and keeps the old release time, so the
        // next press starts at 1.
        if (!m_view->rect().contains(e->position().toPoint())) {
            m_count = 0;
            return true;
        }
        m_lastRelease = e->timestamp();
        m_lastPosition = e->position();
        // The count is not reset here, so a quick next press adds to it.
        m_handler(m_count, e->position());
        return true;
    }
    default:
        return false;
    }
}

XJTapDetectingView::XJTapDetectingView(QWidget* parent) : QWidget(parent) {
    xjFillBlack(this);
    new XJTapCounter(this, [this](int count, const QPointF& point) { tapDetected(count, point); });
}

void XJTapDetectingView::tapDetected(int count, const QPointF& point) {
    if (!m_tapDelegate) return;
    if (count == 1)
        m_tapDelegate->viewSingleTapDetected(this, point);
    else if (count == 2)
        m_tapDelegate->viewDoubleTapDetected(this, point);
    else if (count == 3)
        m_tapDelegate->viewTripleTapDetected(this, point);
}

XJTapDetectingImageView::XJTapDetectingImageView(QWidget* parent) : platform::ImageView(parent) {
    new XJTapCounter(this, [this](int count, const QPointF& point) { tapDetected(count, point); });
}

void XJTapDetectingImageView::tapDetected(int count, const QPointF& point) {
    if (!m_tapDelegate) return;
    if (count == 1)
        m_tapDelegate->imageViewSingleTapDetected(this, point);
    else if (count == 2)
        m_tapDelegate->imageViewDoubleTapDetected(this, point);
    else if (count == 3)
        m_tapDelegate->imageViewTripleTapDetected(this, point);
}
