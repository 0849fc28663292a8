/*
 * Each Window is a black, screen-sized widget that holds one root ViewController and passes its
 * show, hide and resize on to the topmost presented screen. State shared at file scope counts the
 * live windows and records whether any window has painted yet. Until one has, afterFirstFrame
 * queues work, and a single application-wide event filter spots the first paint inside a Window
 * and runs the queue on the next turn of the event loop. The first window made is key until
 * makeKeyAndVisible names another.
 */
#include "platform/ui/Window.h"

#include "platform/base/Geometry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace platform {

namespace {
// Windows alive now; with none, afterFirstFrame runs work at once, since no paint inside a Window
// could ever release it.
int g_windows = 0;
// Set by the filter at the first paint inside a Window; only forgetFirstFrame sets it back.
bool g_framePainted = false;
// A queued piece of work; the QPointer becomes null when the context is destroyed, and the work is
// then skipped.
struct Deferred {
    QPointer<QObject> context;
    std::function<void()> work;
};
QList<Deferred>& deferred() {
    static QList<Deferred> list;
    return list;
}

void runDeferred() {
    // Takes the list and leaves it empty, so work that queues more or calls forgetFirstFrame
    // cannot change the list being looped over.
    const QList<Deferred> due = std::exchange(deferred(), {});
    for (const Deferred& d : due)
        if (d.context) d.work();
}

// Watches every paint until the first one inside a window. A window wholly
// covered by an opaque child (the start screen) gets no paint of its own, so
// the paints of its children count too; the filter leaves once it has seen one.
class FirstFrameWatch : public QObject {
public:
    static void start() {
        static FirstFrameWatch* watch = nullptr;
        // At most one watcher exists at a time; before the application object exists none is made,
        // and the next Window constructor tries again.
        if (watch || !QCoreApplication::instance()) return;
        watch = new FirstFrameWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
        // Clears the static once the watcher is deleted after the first paint, so forgetFirstFrame
        // can start a new one.
        QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Always returns false, so no paint is ever swallowed.
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // window() is the top-level widget, so paints of other top-level widgets do not count.
        if (!qobject_cast<Window*>(widget->window())) return false;
        g_framePainted = true;
        // After the frame has been drawn and put on screen, not inside its paint.
        QTimer::singleShot(0, runDeferred);
        deleteLater();
        QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }

private:
    using QObject::QObject;
};
} // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
    setFixedSize(Screen::bounds().size());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // s_key is a QPointer: when the key window is destroyed it becomes null and the next window
    // made takes its place.
    if (!s_key) s_key = this;
    ++g_windows;
    if (!g_framePainted) FirstFrameWatch::start();
    Keyboard::instance(); // text inputs in the window bring up the keyboard
}

Window::~Window() {
    --g_windows;
    delete m_root;
}

bool Window::focusNextPrevChild(bool next) {
    QWidget* focused = QApplication::focusWidget();
    // Returning true tells Qt that the focus move is handled, so the focus goes nowhere instead of
    // to the next widget.
    if (focused && focused->window() == this && !focused->isVisibleTo(this)) {
        focused->clearFocus();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void Window::afterFirstFrame(QObject* context, std::function<void()> work) {
    if (g_framePainted || g_windows == 0) {
        work();
        return;
    }
    deferred().append({context, std::move(work)});
}

void Window::forgetFirstFrame() {
    g_framePainted = false;
    deferred().clear();
    // With no window, the next Window constructor starts the watcher instead.
    if (g_windows > 0) FirstFrameWatch::start();
}

Window* Window::keyWindow() {
    return s_key;
}

void Window::makeKeyAndVisible() {
    s_key = this;
    show();
}

void Window::bringToFront() {
    // Clears only the minimised bit, keeping a maximised or full-screen state.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Window::setRootViewController(ViewController* controller) {
    if (controller == m_root) return;
    ViewController* old = m_root;
    // topScreen still starts from the old root here, so the screen presented on top of it is told
    // it is going.
    if (old && isVisible()) topScreen()->beginAppearanceTransition(false, false);
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        QWidget* v = controller->view();
        v->setParent(this);
        v->setGeometry(rect());
        // Lowered below the window's other children, so modal screens and alerts already added
        // stay above it.
        v->lower();
        v->show();
        if (isVisible()) controller->beginAppearanceTransition(true, false);
    }
    if (old) {
        if (old->isViewLoaded()) old->view()->hide();
        old->endAppearanceTransition();
        // Destruction waits for the event loop, so this may be called from within the old
        // controller's own code.
        old->deleteLater();
    }
    if (controller && isVisible()) controller->endAppearanceTransition();
}

ViewController* Window::topScreen() const {
    ViewController* top = m_root;
    // Follows the chain of presented screens: if the root presents A and A presents B, the result
    // is B.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded()) m_root->view()->setGeometry(rect());
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the top screen is told, as an immediate begin and end pair.
    if (ViewController* top = topScreen()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (ViewController* top = topScreen()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}

} // namespace platform
