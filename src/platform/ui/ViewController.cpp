/*
 * Implements screens and their bar items. The items hold display state, and their setters emit
 * changed() so a bar can redraw. A ViewController builds its view on first use and tags it with a
 * dynamic property, so viewControllerOf can walk widget parents back to the owner; containment is
 * linked through m_parent and m_children. Appearance begin/end calls spread from a screen to its
 * children. Modal links live on the root ancestor of each side, and present/dismiss slide views
 * with ViewAnimation, finishing transitions and deleting dismissed screens in the completion.
 */
#include "platform/ui/ViewController.h"

#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QPalette>

namespace platform {

namespace {
// Dynamic property linking a view to its controller: setView writes and clears it,
// viewControllerOf reads it.
const char* const kOwnerProperty = "_platform_viewController";
// Length of the present and dismiss slides.
constexpr int kPresentMs = 300;
} // namespace

// ---------------------------------------------------------------- items

BarButtonItem::BarButtonItem(const QString& title, Action action, QObject* parent)
    : QObject(parent), m_title(title), m_action(std::move(action)) {}

BarButtonItem::BarButtonItem(const QImage& image, Action action, QObject* parent)
    : QObject(parent), m_image(image), m_action(std::move(action)) {}

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent)
    : QObject(parent), m_customView(customView) {}

// m_customView is a QPointer, so if the view was deleted elsewhere it reads null here and the
// delete does nothing.
BarButtonItem::~BarButtonItem() {
    delete m_customView;
}

void BarButtonItem::setTitle(const QString& title) {
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const QImage& image) {
    m_image = image;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    emit changed();
}

void BarButtonItem::setTintColor(const QColor& color) {
    m_tint = color;
    emit changed();
}

// A disabled item does nothing: no signal and no action. When enabled, triggered() is emitted
// before the action runs.
void BarButtonItem::trigger() {
    if (!m_enabled) return;
    emit triggered();
    if (m_action) m_action();
}

void NavigationItem::setTitle(const QString& title) {
    m_title = title;
    emit changed();
}

NavigationItem::~NavigationItem() {
    delete m_titleView;
}

void NavigationItem::setTitleView(QWidget* view) {
    // Setting the same view again keeps it; only a different replacement deletes the old one.
    if (m_titleView && m_titleView != view) delete m_titleView;
    m_titleView = view;
    emit changed();
}

// Parentless items become children of this item and are deleted with it; an item with an owner
// keeps it. UniqueConnection stops a re-set item from forwarding changed() twice.
void NavigationItem::adopt(BarButtonItem* item) {
    if (item && !item->parent()) item->setParent(this);
    if (item) connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

// Replaces the whole list; null clears it.
void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    setLeftBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items) {
    for (auto* i : items)
        adopt(i);
    m_left = items;
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    setRightBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items) {
    for (auto* i : items)
        adopt(i);
    m_right = items;
    emit changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem* item) {
    adopt(item);
    m_back = item;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    m_hidesBack = hides;
    emit changed();
}

namespace {
// App-wide colours held as function statics, so setAppearanceTitleColor writes into the same
// objects. Every state except Selected, including Highlighted and Disabled, shares the normal
// colour.
QColor& appearanceColor(ControlState state) {
    static QColor normal(0x92, 0x92, 0x92);
    static QColor selected(0x00, 0x7A, 0xFF);
    return state == ControlState::Selected ? selected : normal;
}
} // namespace

void TabBarItem::setTitle(const QString& title) {
    m_title = title;
    emit changed();
}

void TabBarItem::setImage(const QImage& image) {
    m_image = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const QImage& image) {
    m_selectedImage = image;
    emit changed();
}

// An unset own colour is an invalid QColor. Example: Selected with m_selected unset returns the
// app-wide selected colour; Highlighted reads m_normal.
QColor TabBarItem::titleColor(ControlState state) const {
    const QColor& own = state == ControlState::Selected ? m_selected : m_normal;
    return own.isValid() ? own : appearanceTitleColor(state);
}

// Any state other than Selected writes the normal slot.
void TabBarItem::setTitleColor(const QColor& color, ControlState state) {
    (state == ControlState::Selected ? m_selected : m_normal) = color;
    emit changed();
}

QColor TabBarItem::appearanceTitleColor(ControlState state) {
    return appearanceColor(state);
}

// Affects every item whose own colour is unset, but no changed() is emitted, so bars learn of it
// only on their next redraw.
void TabBarItem::setAppearanceTitleColor(const QColor& color, ControlState state) {
    appearanceColor(state) = color;
}

// ---------------------------------------------------------------- controller

ViewController::ViewController(QObject* parent) : QObject(parent) {}

// The guard goes first, then this screen is unlinked from its parent's raw child list and its
// presenter's link, and only then the view is deleted.
ViewController::~ViewController() {
    delete m_animationGuard;
    if (m_parent) m_parent->m_children.removeAll(this);
    if (m_presenting && m_presenting->m_presented == this) m_presenting->m_presented = nullptr;
    delete m_view;
}

QWidget* ViewController::view() {
    // m_loading stops recursion: a view() call made during loadView returns the current, possibly
    // null, view. The flag is cleared before viewDidLoad, so that hook sees the finished view. A
    // loadView that sets no view gets a plain widget.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view) setView(new QWidget);
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView() {
    auto* v = new QWidget;
    // Screen-sized and opaque: auto-fill with a white palette paints the background.
    v->resize(Screen::bounds().size());
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);
    setView(v);
}

// The old view loses its filter and owner tag but is not deleted here. The filter lets eventFilter
// report resizes.
void ViewController::setView(QWidget* view) {
    if (m_view == view) return;
    if (m_view) {
        m_view->removeEventFilter(this);
        m_view->setProperty(kOwnerProperty, QVariant());
    }
    m_view = view;
    if (view) {
        view->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        view->installEventFilter(this);
    }
}

// Resizes of the own view call viewDidLayoutSubviews; the event is always passed on, never
// consumed.
bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize) viewDidLayoutSubviews();
    return QObject::eventFilter(watched, event);
}

// The nearest tagged widget wins, so a child controller's view nested in its parent's view
// resolves to the child.
ViewController* ViewController::viewControllerOf(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant v = w->property(kOwnerProperty);
        if (v.isValid())
            if (auto* vc = qobject_cast<ViewController*>(v.value<QObject*>())) return vc;
    }
    return nullptr;
}

void ViewController::setTitle(const QString& title) {
    m_title = title;
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
}

NavigationItem* ViewController::navigationItem() {
    if (!m_navigationItem) m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

TabBarItem* ViewController::tabBarItem() {
    if (!m_tabBarItem) m_tabBarItem = new TabBarItem(this);
    return m_tabBarItem;
}

// Follows containment only; a presented screen outside any navigation controller gets nullptr.
NavigationController* ViewController::navigationController() const {
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = qobject_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

// A hidden or opaque bar does not overlap the view, so the inset is 0.
int ViewController::topBarHeight() const {
    if (NavigationController* nav = navigationController())
        if (!nav->isNavigationBarHidden() && nav->navigationBar()->isTranslucent())
            return NavigationBar::kHeight;
    return 0;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* tabs = qobject_cast<TabBarController*>(p)) return tabs;
    return nullptr;
}

ViewController* ViewController::rootAncestor() const {
    auto* r = const_cast<ViewController*>(this);
    while (r->m_parent)
        r = r->m_parent;
    return r;
}

ViewController* ViewController::presentingViewController() const {
    return rootAncestor()->m_presenting;
}

// A screen's own presentation comes before its root's.
ViewController* ViewController::presentedViewController() const {
    if (m_presented) return m_presented;
    return rootAncestor()->m_presented;
}

// Follows presenting links to the outermost root; its view's top-level widget must be a Window,
// else nullptr.
Window* ViewController::window() const {
    ViewController* r = rootAncestor();
    while (r->m_presenting)
        r = r->m_presenting->rootAncestor();
    return r->m_view ? qobject_cast<Window*>(r->m_view->window()) : nullptr;
}

// Ignores null, self and an existing child. A child of another parent is removed first, which
// calls its didMoveToParentViewController(nullptr).
void ViewController::addChildViewController(ViewController* child) {
    if (!child || child == this || child->m_parent == this) return;
    if (child->m_parent) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->setParent(this);
    child->m_parent = this;
    m_children.append(child);
}

// Unlinks only; the QObject parent set when the child was added stays.
void ViewController::removeFromParentViewController() {
    if (!m_parent) return;
    m_parent->m_children.removeAll(this);
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(ViewController* parent) {
    Q_UNUSED(parent)
}

void ViewController::didMoveToParentViewController(ViewController* parent) {
    Q_UNUSED(parent)
}

// A child counts only with a loaded, non-hidden view inside this view; a child whose view is
// elsewhere gets no hooks from here.
QList<ViewController*> ViewController::childViewControllersForAppearance() const {
    QList<ViewController*> shown;
    for (ViewController* c : m_children)
        if (c->m_view && m_view && !c->m_view->isHidden() && m_view->isAncestorOf(c->m_view)) shown.append(c);
    return shown;
}

// A transition already heading to, or at, the same state is ignored, so each hook fires once.
// view() loads the view before any hook runs.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const Appearance goal = appearing ? Appearance::Appearing : Appearance::Disappearing;
    const Appearance done = appearing ? Appearance::Appeared : Appearance::Disappeared;
    if (m_appearance == goal || m_appearance == done) return;
    view();
    m_appearance = goal;
    m_appearanceAnimated = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (ViewController* c : childViewControllersForAppearance())
        c->beginAppearanceTransition(appearing, animated);
}

// Outside Appearing/Disappearing there is nothing to end. All children are asked, and those not
// mid-transition return at once.
void ViewController::endAppearanceTransition() {
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (ViewController* c : m_children)
        c->endAppearanceTransition();
}

// ---------------------------------------------------------------- modal

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           std::function<void()> completion) {
    ViewController* presenter = rootAncestor();
    // Refuses null, presenting the root itself, or a screen already presented elsewhere.
    if (!controller || controller == presenter || controller->m_presenting) return;
    if (presenter->m_presented) {
        qWarning("platform: a screen is already presented here; the new one is not shown");
        return;
    }
    Window* w = window();
    if (!w) {
        qWarning("platform: cannot present a screen from a screen that is not in a window");
        return;
    }
    // The presenter owns the presented screen as a QObject child until dismissal deletes it.
    controller->setParent(presenter);
    controller->m_presenting = presenter;
    presenter->m_presented = controller;

    QWidget* v = controller->view();
    const QRect full = w->rect();
    v->setParent(w);
    // Animated, the view starts one window height below: with a window 800 high it starts at y 800
    // and slides to 0.
    setFrame(v, animated ? full.translated(0, full.height()) : full);
    v->show();
    v->raise();
    // A presenter that has already disappeared, for instance on a hidden tab, gives neither screen
    // appearance hooks.
    const bool visible = presenter->m_appearance != Appearance::Disappeared;
    if (visible) {
        presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> presenterRef(presenter), presentedRef(controller);
    auto done = [presenterRef, presentedRef, visible, completion](bool) {
        // Stops if either screen is gone or the presentation was dismissed or replaced meanwhile.
        // The finished flag is ignored, so an interrupted slide still completes.
        if (!presenterRef || !presentedRef || presenterRef->m_presented != presentedRef) return;
        presenterRef->view()->hide();
        if (visible) {
            presenterRef->endAppearanceTransition();
            presentedRef->endAppearanceTransition();
        }
        if (completion) completion();
    };
    // The controller's guard is the context, so its destruction drops this completion.
    if (animated)
        ViewAnimation::animate(
            kPresentMs, 0, AnimationCurve::EaseOut, [&] { setFrame(v, full); }, done,
            controller->animationContext());
    else
        done(true);
}

// Example: called inside a presented navigation stack, the root has no m_presented but a
// presenter, which then dismisses the stack.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    ViewController* root = rootAncestor();
    if (root->m_presented)
        root->dismissPresented(animated, std::move(completion));
    else if (root->m_presenting)
        root->m_presenting->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    // Collects every level above this screen: A presenting B presenting C gives [B, C]. Only the
    // top, C, gets hooks and slides; B is hidden at once.
    QList<QPointer<ViewController>> chain;
    for (ViewController* p = m_presented; p; p = p->m_presented)
        chain.append(p);
    if (chain.isEmpty()) return;
    ViewController* top = chain.last();
    const bool visible = top->m_appearance != Appearance::Disappeared;
    if (visible) {
        top->beginAppearanceTransition(false, animated);
        beginAppearanceTransition(true, animated);
    }
    // The presenter's view is shown before the slide so it lies visible beneath.
    view()->show();
    for (const auto& vc : chain)
        if (vc != top) vc->view()->hide();
    // Cleared before the slide, so a pending present completion sees the link changed and a new
    // presentation is not refused.
    m_presented = nullptr;
    QPointer<ViewController> self(this);
    // Each remaining screen is hidden, unlinked and deleted on the next event-loop turn; QPointers
    // skip ones already destroyed.
    auto done = [self, chain, visible, completion](bool) {
        for (const auto& vc : chain) {
            if (!vc) continue;
            vc->view()->hide();
            if (vc == chain.last() && visible) vc->endAppearanceTransition();
            vc->m_presenting = nullptr;
            vc->m_presented = nullptr;
            vc->deleteLater();
        }
        if (self && visible) self->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) {
        // The top view slides down by its own height from where it is now.
        QWidget* v = top->view();
        ViewAnimation::animate(
            kPresentMs, 0, AnimationCurve::EaseIn,
            [&] { setFrame(v, v->geometry().translated(0, v->height())); }, done, animationContext());
    } else {
        done(true);
    }
}

} // namespace platform
