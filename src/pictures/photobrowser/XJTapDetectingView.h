#pragma once

#include "platform/ui/ImageView.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class XJTapDetectingView;
class XJTapDetectingImageView;

// Fills the view with black, a scroll area's viewport included (it fills with
// the palette's base colour where other views use the window colour).
void xjFillBlack(QWidget* view);

// Points are in the coordinates of the view that was tapped.
class XJTapDetectingViewDelegate {
public:
    virtual ~XJTapDetectingViewDelegate() = default;
    virtual void viewSingleTapDetected(XJTapDetectingView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
    virtual void viewDoubleTapDetected(XJTapDetectingView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
    virtual void viewTripleTapDetected(XJTapDetectingView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
};

class XJTapDetectingImageViewDelegate {
public:
    virtual ~XJTapDetectingImageViewDelegate() = default;
    virtual void imageViewSingleTapDetected(XJTapDetectingImageView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
    virtual void imageViewDoubleTapDetected(XJTapDetectingImageView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
    virtual void imageViewTripleTapDetected(XJTapDetectingImageView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
};

// Turns the clicks on a view into taps with their count: a click that follows
// the previous one within the double-click interval and near it counts one
// more. A press that a scroll view took over as a drag is no tap.
class XJTapCounter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int count, const QPointF& point)>;
    XJTapCounter(QWidget* view, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    Handler m_handler;
    int m_count = 0;
    ulong m_lastRelease = 0;
    QPointF m_lastPosition;
    bool m_pressed = false;
};

// The black background of a page.
class XJTapDetectingView : public QWidget {
    Q_OBJECT
public:
    explicit XJTapDetectingView(QWidget* parent = nullptr);

    XJTapDetectingViewDelegate* tapDelegate() const { return m_tapDelegate; }
    void setTapDelegate(XJTapDetectingViewDelegate* delegate) { m_tapDelegate = delegate; }
    // What a tap with `count` at `point` reports (for input other than the mouse).
    void tapDetected(int count, const QPointF& point);

private:
    XJTapDetectingViewDelegate* m_tapDelegate = nullptr;
};

// The picture of a page.
class XJTapDetectingImageView : public platform::ImageView {
    Q_OBJECT
public:
    explicit XJTapDetectingImageView(QWidget* parent = nullptr);

    XJTapDetectingImageViewDelegate* tapDelegate() const { return m_tapDelegate; }
    void setTapDelegate(XJTapDetectingImageViewDelegate* delegate) { m_tapDelegate = delegate; }
    void tapDetected(int count, const QPointF& point);

private:
    XJTapDetectingImageViewDelegate* m_tapDelegate = nullptr;
};
