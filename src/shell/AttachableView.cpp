#include "AttachableView.h"

#include "platform/base/Geometry.h"

#include <QEvent>

AttachableView::AttachableView(bool screenFrame, QWidget* parent)
    : platform::View(parent), m_screenFrame(screenFrame) {
    if (m_screenFrame) setGeometry(platform::Screen::bounds());
    // The subclass's constructor makes the parts after this one has run; a
    // widget made inside a visible one stays hidden, so the view shows itself,
    // parts and all, on the next turn of the loop, before anything is painted.
    if (parentWidget()) QMetaObject::invokeMethod(this, &AttachableView::appear, Qt::QueuedConnection);
}

bool AttachableView::event(QEvent* event) {
    const bool handled = platform::View::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        if (m_screenFrame) setGeometry(platform::Screen::bounds());
        // QWidget::setParent hides the widget after this event, so it is
        // shown on the next turn of the loop, before anything is painted.
        QMetaObject::invokeMethod(this, &AttachableView::appear, Qt::QueuedConnection);
    }
    return handled;
}

void AttachableView::appear() {
    if (!parentWidget()) return;
    raise();
    setVisible(true);
}

std::function<void(bool)> AttachableView::removeWhenFinished() {
    return [this](bool finished) {
        if (!finished) return;
        removeFromSuperview();
        emit removed();
    };
}
