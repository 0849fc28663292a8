/*
 * Keeps a stack of screens under a top bar: NavigationBar shows the top screen's title or title
 * view, its left and right items and a back button, and NavigationController holds the stack and
 * lays the top screen's view out below the bar. Every stack change goes through transition(),
 * which records the bar's look and picture before the entering screen can change the bar,
 * reparents and orders the views, begins the appearance callbacks and stores the closing steps in
 * m_finish. Those steps run when the slide ends, at once when not animated, or early through
 * finishTransition() when the next change arrives. During a slide, still pictures of the leaving
 * bar and of a travelling tab bar lie over the screens and are deleted as it ends.
 */
#include "platform/ui/NavigationController.h"

#include "platform/base/Geometry.h"
#include "platform/ui/BottomBarHost.h"
#include "platform/ui/ViewAnimation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <memory>
#include <utility>

namespace platform {

namespace {

constexpr int kTransitionMs = 350;
constexpr int kMargin = 8;
constexpr int kItemSpacing = 8;
// Caps the back title so a long title of the screen below cannot crowd the bar.
constexpr int kBackTitleMaxWidth = 90;

QFont itemFont() {
    QFont f;
    f.setPixelSize(16);
    return f;
}

// A text or image item of the bar, drawn in the bar's (or its own) tint.
class BarItemButton : public QAbstractButton {
public:
    // The back button is made with no item; the other buttons draw their item's title or image.
    BarItemButton(BarButtonItem* item, NavigationBar* bar, bool back = false)
        : QAbstractButton(bar), m_item(item), m_bar(bar), m_isBack(back) {
        setFont(itemFont());
        setCursor(Qt::PointingHandCursor);
    }

    void setBackTitle(const QString& t) {
        m_backTitle = t;
        updateGeometry();
        update();
    }

    // Every button is as tall as the bar. Back: 14 px for the chevron plus the title, capped at
    // 90, plus 4; a 120 px title gives 14 + 90 + 4 = 108. Image: fitted into 30×30 keeping its
    // aspect and never enlarged, at least 22 wide; a 60×20 image gives 30×10, width 30. Text: its
    // advance plus 4.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        if (m_isBack) {
            const int text =
                m_backTitle.isEmpty() ? 0 : qMin(kBackTitleMaxWidth, fm.horizontalAdvance(m_backTitle)) + 4;
            return QSize(14 + text, Screen::kNavigationBarHeight);
        }
        if (m_item && !m_item->image().isNull()) {
            const QSize s = m_item->image()
                                .size()
                                .scaled(QSize(30, 30), Qt::KeepAspectRatio)
                                .boundedTo(m_item->image().size());
            return QSize(qMax(s.width(), 22), Screen::kNavigationBarHeight);
        }
        return QSize(fm.horizontalAdvance(m_item ? m_item->title() : QString()) + 4,
                     Screen::kNavigationBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The item's own tint wins when valid; disabled items are drawn at 0.35 alpha and pressed
        // ones at 0.3.
        QColor c = (m_item && m_item->tintColor().isValid()) ? m_item->tintColor() : m_bar->tintColor();
        const bool enabled = !m_item || m_item->isEnabled();
        if (!enabled)
            c.setAlphaF(0.35f);
        else if (isDown())
            c.setAlphaF(0.3f);
        p.setPen(c);
        p.setFont(font());
        const QRect r = rect();
        if (m_isBack) {
            QPen pen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            const int cy = r.center().y();
            // The chevron spans x 2 to 10 and is 18 px tall around the centre line; the title
            // starts at x 16 and is elided to what is left.
            p.drawPolyline(QPolygonF{QPointF(10, cy - 9), QPointF(2, cy), QPointF(10, cy + 9)});
            if (!m_backTitle.isEmpty()) {
                p.setPen(c);
                const QRect tr(16, 0, r.width() - 16, r.height());
                p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetrics(font()).elidedText(m_backTitle, Qt::ElideRight, tr.width()));
            }
            return;
        }
        if (m_item && !m_item->image().isNull()) {
            QImage img = m_item->image();
            const QSize s = fittedPointSize(img, QSize(30, 30));
            const QRect target(QPoint((r.width() - s.width()) / 2, (r.height() - s.height()) / 2), s);
            // Images cannot take the alpha of the pen, so disabled or pressed images are dimmed
            // through the painter's opacity instead.
            if (!enabled || isDown()) p.setOpacity(0.35);
            p.drawImage(target, img);
            return;
        }
        p.drawText(r, Qt::AlignCenter, m_item ? m_item->title() : QString());
    }

private:
    // Guarded, so once the item is deleted the button paints as an empty, enabled text button
    // instead of touching freed memory.
    QPointer<BarButtonItem> m_item;
    NavigationBar* m_bar;
    bool m_isBack;
    QString m_backTitle;
};

} // namespace

// ---------------------------------------------------------------- bar

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent) {
    m_titleFont.setPixelSize(17);
    m_titleFont.setBold(true);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(m_titleFont);
    setTitleColor(m_titleColor);
    // The back button is made once and kept for the bar's life; release() never hides or deletes
    // it.
    auto* back = new BarItemButton(nullptr, this, true);
    m_back = back;
    m_back->hide();
    connect(m_back, &QAbstractButton::clicked, this, &NavigationBar::backRequested);
    // Starts at full screen width; the controller sets the real geometry once it has a view.
    resize(Screen::width(), kHeight);
}

// release() takes the custom views and title view out of the bar before QWidget's destructor would
// delete them as its children; only the bar's own buttons are deleted.
NavigationBar::~NavigationBar() {
    // Item views belong to their items, not to the bar.
    for (const auto& v : m_left)
        release(v);
    for (const auto& v : m_right)
        release(v);
    release(m_titleView);
}

void NavigationBar::setBarTintColor(const QColor& color) {
    m_barTint = color;
    update();
}

// The buttons read the bar's tint when they paint, so all children are repainted.
void NavigationBar::setTintColor(const QColor& color) {
    m_tint = color;
    update();
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
}

void NavigationBar::setTitleColor(const QColor& color) {
    m_titleColor = color;
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, color);
    m_title->setPalette(pal);
}

void NavigationBar::setTitleFont(const QFont& font) {
    m_titleFont = font;
    m_title->setFont(font);
    layoutItems();
}

// Emitted only on a real change; the controller relays it to its layout, since a translucent bar
// moves the screen's top to 0.
void NavigationBar::setTranslucent(bool translucent) {
    if (m_translucent == translucent) return;
    m_translucent = translucent;
    emit layoutChanged();
}

void NavigationBar::setBackgroundImage(const std::optional<QImage>& image) {
    m_background = image;
    update();
}

void NavigationBar::setShadowImage(const std::optional<QImage>& image) {
    m_shadow = image;
    update();
}

// Empty while a custom title view stands in for the label.
QString NavigationBar::titleText() const {
    return m_titleView ? QString() : m_title->text();
}

QAbstractButton* NavigationBar::backButton() const {
    return m_back->isHidden() ? nullptr : m_back;
}

QList<QWidget*> NavigationBar::leftItemViews() const {
    QList<QWidget*> r;
    for (const auto& v : m_left)
        if (v) r << v;
    return r;
}

QList<QWidget*> NavigationBar::rightItemViews() const {
    QList<QWidget*> r;
    for (const auto& v : m_right)
        if (v) r << v;
    return r;
}

// The previous item's connections go first, so only the current item rebuilds the bar when it
// changes or is destroyed.
void NavigationBar::setItem(NavigationItem* item, const QString& fallbackTitle, bool showBack,
                            const QString& backTitle) {
    if (m_item) disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    m_fallbackTitle = fallbackTitle;
    m_showBack = showBack;
    m_backTitle = backTitle;
    if (item) {
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
        connect(item, &QObject::destroyed, this, &NavigationBar::rebuild);
    }
    rebuild();
}

// The bar's own buttons are deleted later; a custom view is only hidden and, when still the bar's
// child, unparented, so its item keeps it.
void NavigationBar::release(QWidget* view) {
    if (!view || view == m_back) return;
    view->hide();
    if (dynamic_cast<BarItemButton*>(view))
        view->deleteLater();
    else if (view->parentWidget() == this)
        view->setParent(nullptr);
}

// A custom view is moved into the bar as it is; otherwise a new button is made whose click
// triggers the item.
QWidget* NavigationBar::viewFor(BarButtonItem* item) {
    if (QWidget* custom = item->customView()) {
        custom->setParent(this);
        custom->show();
        return custom;
    }
    auto* b = new BarItemButton(item, this);
    connect(b, &QAbstractButton::clicked, item, &BarButtonItem::trigger);
    b->show();
    return b;
}

// Every item view is released and made again on each call; the title view is released only when
// the item now names a different one, so an unchanged title view stays in place.
void NavigationBar::rebuild() {
    for (const auto& v : m_left)
        release(v);
    for (const auto& v : m_right)
        release(v);
    m_left.clear();
    m_right.clear();
    QWidget* newTitleView = m_item ? m_item->titleView() : nullptr;
    if (m_titleView && m_titleView != newTitleView) release(m_titleView);
    m_titleView = newTitleView;
    if (m_titleView) {
        m_titleView->setParent(this);
        m_titleView->show();
    }
    m_title->setVisible(!m_titleView);
    // The full title is set here; layoutItems elides it to the room left between the items.
    m_title->setText(m_item && !m_item->title().isEmpty() ? m_item->title() : m_fallbackTitle);

    const bool hasLeft = m_item && !m_item->leftBarButtonItems().isEmpty();
    if (hasLeft)
        for (BarButtonItem* i : m_item->leftBarButtonItems())
            m_left << viewFor(i);
    if (m_item)
        for (BarButtonItem* i : m_item->rightBarButtonItems())
            m_right << viewFor(i);
    // The back button shows only when there is a screen below, the item has no left items and does
    // not hide it.
    const bool back = m_showBack && !hasLeft && !(m_item && m_item->hidesBackButton());
    static_cast<BarItemButton*>(m_back)->setBackTitle(m_backTitle);
    m_back->setVisible(back);
    layoutItems();
    update();
}

// Items sit below the status bar: back button and left items from the left margin rightwards,
// right items from the right margin leftwards, 8 px apart. Each uses its size hint (or current
// size when that is invalid), its height capped at the bar's and centred in it.
void NavigationBar::layoutItems() {
    const int top = Screen::kStatusBarHeight;
    const int h = Screen::kNavigationBarHeight;
    int left = kMargin;
    if (!m_back->isHidden()) {
        const int w = m_back->sizeHint().width();
        m_back->setGeometry(left, top, w, h);
        left += w + kItemSpacing;
    }
    for (const auto& v : m_left) {
        if (!v) continue;
        const QSize s = v->sizeHint().isValid() ? v->sizeHint() : v->size();
        const int vh = qMin(h, s.height() > 0 ? s.height() : h);
        v->setGeometry(left, top + (h - vh) / 2, s.width(), vh);
        left += s.width() + kItemSpacing;
    }
    int right = width() - kMargin;
    for (const auto& v : m_right) {
        if (!v) continue;
        const QSize s = v->sizeHint().isValid() ? v->sizeHint() : v->size();
        const int vh = qMin(h, s.height() > 0 ? s.height() : h);
        right -= s.width();
        v->setGeometry(right, top + (h - vh) / 2, s.width(), vh);
        right -= kItemSpacing;
    }
    // The title is centred on the bar and kept clear of the items.
    const int side = qMax(left, width() - right);
    if (m_titleView) {
        const QSize s = m_titleView->size();
        // A custom title view keeps its own size and is centred on the whole bar, without regard
        // to the items.
        m_titleView->move((width() - s.width()) / 2, top + (h - s.height()) / 2);
    } else {
        const int w = qMax(0, width() - 2 * side);
        m_title->setGeometry(side, top, w, h);
        m_title->setText(QFontMetrics(m_titleFont).elidedText(m_title->text(), Qt::ElideRight, qMax(w, 0)));
    }
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackground(p);
}

// A background image replaces the tint fill; one that is set but null draws nothing at all.
// Without a shadow image and without a background image, a 1 px black line at alpha 77 (about 30%)
// marks the bottom edge.
void NavigationBar::paintBackground(QPainter& p) const {
    if (m_background) {
        if (!m_background->isNull()) p.drawImage(rect(), *m_background);
    } else {
        p.fillRect(rect(), m_barTint);
    }
    if (m_shadow) {
        if (!m_shadow->isNull())
            p.drawImage(QRect(0, height(), width(), m_shadow->height()).translated(0, -m_shadow->height()),
                        *m_shadow);
    } else if (!m_background) {
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 77));
    }
}

bool NavigationBar::isItemView(const QWidget* view) const {
    if (view == m_title || view == m_back || view == m_titleView) return true;
    for (const auto& v : m_left)
        if (v == view) return true;
    for (const auto& v : m_right)
        if (v == view) return true;
    return false;
}

// Draws only the backdrop: the background and any child that is neither the label, the back
// button, the title view nor an item view, onto a transparent image. Two looks are compared to
// tell whether the bar changes between screens, and its pixels tell whether the bar is opaque.
NavigationBarLook NavigationBar::look() const {
    QImage backdrop(size(), QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(Qt::transparent);
    {
        QPainter p(&backdrop);
        paintBackground(p);
        for (QObject* child : children()) {
            auto* view = qobject_cast<QWidget*>(child);
            if (!view || view->isHidden() || isItemView(view)) continue;
            // As the screen shows it: a background only where the view fills its own.
            view->render(&p, view->pos(), QRegion(),
                         view->autoFillBackground() ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                                                    : QWidget::RenderFlags(QWidget::DrawChildren));
        }
    }
    return {backdrop, m_translucent, m_tint, m_titleColor};
}

// Unlike look(), this renders everything the bar shows, items included, at the device pixel ratio:
// the still image that slides away during a transition.
QImage NavigationBar::picture() const {
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const_cast<NavigationBar*>(this)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A null backdrop counts as not opaque; otherwise every pixel must have full alpha, so one
// transparent pixel makes the bar see-through.
bool NavigationBarLook::isOpaque() const {
    if (backdrop.isNull()) return false;
    for (int y = 0; y < backdrop.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(backdrop.constScanLine(y));
        for (int x = 0; x < backdrop.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

namespace {
// The bar of the screen that leaves, as it was, sliding away with it.
class BarPicture : public QWidget {
public:
    BarPicture(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {
        // Clicks pass through the picture to the screens under it during the slide.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), m_picture); }

private:
    QImage m_picture;
};

// A screen's view keeps, while the screen is covered, where it lay when it
// was left.
const char kLeftAt[] = "platform_navigationLeftAt";
} // namespace

// ---------------------------------------------------------------- controller

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : ViewController(parent), m_bar(new NavigationBar) {
    // The back button pops with animation; popViewController does nothing while only the root is
    // left.
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    connect(m_bar, &NavigationBar::layoutChanged, this, [this] {
        if (isViewLoaded()) viewDidLayoutSubviews();
    });
    // The root is adopted as a child and becomes the bottom of the stack.
    if (root) {
        adopt(root);
        m_stack.append(root);
    }
}

NavigationController::~NavigationController() {
    // Deleted here only while unparented; after loadView the bar is a child of the view and goes
    // with it.
    if (m_bar && !m_bar->parent()) delete m_bar;
}

void NavigationController::adopt(ViewController* controller) {
    // Checked so that a controller already adopted is not added a second time.
    if (controller->parentViewController() != this) addChildViewController(controller);
}

void NavigationController::loadView() {
    auto* v = new QWidget;
    v->resize(Screen::bounds().size());
    m_bar->setParent(v);
    m_bar->setGeometry(0, 0, v->width(), NavigationBar::kHeight);
    setView(v);
    // The top screen's view goes in before updateBar, below the bar, which is raised over it.
    if (ViewController* top = topViewController()) {
        QWidget* tv = top->view();
        tv->setParent(v);
        tv->setGeometry(contentRect());
        tv->show();
        m_bar->raise();
        top->didMoveToParentViewController(this);
    }
    updateBar();
}

QRect NavigationController::contentRect() const {
    return contentRect(!m_barHidden);
}

// A hidden or translucent bar lets the screen start at 0 and lie under it; otherwise the screen
// starts below the bar. Before the view loads, the screen's bounds stand in for it.
QRect NavigationController::contentRect(bool barShown) const {
    const QRect r =
        isViewLoaded() ? const_cast<NavigationController*>(this)->view()->rect() : Screen::bounds();
    const int top = (!barShown || m_bar->isTranslucent()) ? 0 : NavigationBar::kHeight;
    return QRect(0, top, r.width(), r.height() - top);
}

void NavigationController::viewDidLayoutSubviews() {
    // While screens slide the transition places the bar and them.
    if (m_finish) return;
    m_bar->setGeometry(0, 0, view()->width(), NavigationBar::kHeight);
    if (ViewController* top = topViewController()) top->view()->setGeometry(contentRect());
}

QList<ViewController*> NavigationController::childViewControllersForAppearance() const {
    if (ViewController* top = topViewController()) return {top};
    return {};
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    // A presented controller takes the place of the top screen.
    if (ViewController* p = presentedViewController()) return p;
    return top;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    Q_UNUSED(animated)
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    // During a transition its closing steps set the geometry, so it is not touched here.
    if (isViewLoaded() && !m_finish)
        if (ViewController* top = topViewController()) top->view()->setGeometry(contentRect());
}

void NavigationController::updateBar() {
    // The screen second from the top supplies the back button; with one screen there is none.
    updateBar(topViewController(), m_stack.size() > 1 ? m_stack.at(m_stack.size() - 2) : nullptr);
}

// Back title: the title of the lower screen's back item when it has one, else its navigation
// title, else its own title. Example: no back item, empty navigation title and title Inbox give
// Inbox; a back item with an empty title gives just the chevron.
void NavigationController::updateBar(ViewController* top, ViewController* below) {
    QString backTitle;
    if (below) {
        BarButtonItem* back = below->navigationItem()->backBarButtonItem();
        backTitle = back ? back->title() : below->navigationItem()->title();
        if (backTitle.isEmpty() && !back) backTitle = below->title();
    }
    m_bar->setItem(top ? top->navigationItem() : nullptr, top ? top->title() : QString(), below != nullptr,
                   backTitle);
}

void NavigationController::finishTransition() {
    if (!m_finish) return;
    // Cleared before it runs, so closing steps that start another transition or call this again do
    // not run twice.
    auto finish = std::move(m_finish);
    m_finish = nullptr;
    finish();
}

// On a pop, a screen returns to where it lay when it was left. A shown, non-translucent bar whose
// backdrop lets light through makes the entering screen start at 0, so it shows through the bar
// during the slide.
QRect NavigationController::enteringRect(ViewController* to, bool forward, bool barShown) const {
    QWidget* toView = to->view();
    const QVariant leftAt = toView->property(kLeftAt);
    if (!forward && leftAt.isValid()) return leftAt.toRect();
    if (barShown && !m_bar->isTranslucent() && !m_bar->look().isOpaque()) return contentRect(false);
    return contentRect(barShown);
}

void NavigationController::transition(ViewController* from, ViewController* to, bool forward, bool animated,
                                      const QList<ViewController*>& dropped) {
    // Appearance callbacks go out only while the stack is on screen; the slide is dropped when the
    // view is not loaded, the stack is not visible, either side is missing or both are the same.
    const bool visible = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    animated = animated && isViewLoaded() && visible && from && to && from != to;
    // The bar as the leaving screen has it, its items too, before anything
    // loads the entering screen: a screen may set the bar as it loads, and
    // whoever hears of the change may lay the stack out, which loads it.
    const bool barBefore = !m_barHidden;
    const NavigationBarLook lookBefore = animated && barBefore ? m_bar->look() : NavigationBarLook{};
    const QImage pictureBefore = animated && barBefore ? m_bar->picture() : QImage();
    // Where the leaving screen lies: where it was laid out, below the bar it
    // had and above the tab bar it had. Whoever hears of the change may lay
    // the stack out (the tab bar going away resizes it), and that loads the
    // entering screen, which may show the bar as it loads: the leaving
    // screen stays where it was all the same.
    const QRect content = isViewLoaded() ? contentRect(barBefore) : QRect();
    // The bar under the stack (the tab bar), when it goes or comes with the
    // change, travels with the screen that has it: the stack holds it
    // meanwhile.
    BottomBarHost* barHost = nullptr;
    if (animated)
        for (ViewController* p = parentViewController(); p && !barHost; p = p->parentViewController())
            barHost = dynamic_cast<BottomBarHost*>(p);
    const std::optional<BottomBarHost::TravellingBar> bottomBar =
        barHost ? barHost->holdBottomBar(this) : std::nullopt;
    const bool bottomBarTravels = bottomBar.has_value();
    const bool bottomBarBefore = bottomBarTravels && bottomBar->shownBefore;
    const QRect bottomBarRect = bottomBarTravels ? bottomBar->rect : QRect();
    emit viewControllersChanged();
    updateBar();
    // With no view nothing moves: dropped screens are taken out and deleted at once, and no
    // appearance callbacks are sent.
    if (!isViewLoaded()) {
        for (ViewController* d : dropped) {
            d->removeFromParentViewController();
            d->deleteLater();
        }
        return;
    }
    QWidget* host = view();
    QWidget* toView = to ? to->view() : nullptr;
    if (toView) {
        toView->setParent(host);
        toView->show();
    }
    // The entering screen goes above on a push, the leaving one above on a pop; the bar stays
    // above both.
    if (from && toView) {
        if (forward)
            toView->raise();
        else
            from->view()->raise();
    }
    m_bar->raise();
    // The entering screen may hide or show the bar or change its items here, which is why the
    // bar's state is read again after.
    if (visible && from != to) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // The screens' appearance has set the bar the entering screen wants.
    const bool barAfter = !m_barHidden;
    // The bars differ when the bar comes or goes, or its backdrop, translucency, tint or title
    // colour changes; then each bar slides with its own screen.
    const bool barsDiffer = animated && (barBefore != barAfter || (barBefore && m_bar->look() != lookBefore));
    QRect toContent = animated ? enteringRect(to, forward, barAfter) : contentRect(barAfter);
    // The screen coming back with the tab bar stands above it.
    if (bottomBarTravels && !bottomBarBefore && !bottomBar->translucent)
        toContent.setBottom(qMin(toContent.bottom(), bottomBarRect.top() - 1));
    // Guarded pointers, since the closing steps may run after any of these controllers is deleted.
    QPointer<ViewController> fromRef(from), toRef(to);
    // The host, while it is there (a screen of its own).
    QPointer<ViewController> barHostRef(bottomBarTravels ? dynamic_cast<ViewController*>(barHost) : nullptr);
    QList<QPointer<ViewController>> droppedRefs;
    for (ViewController* d : dropped)
        droppedRefs << d;
    // content is where the leaving screen lay, kept so a later pop brings it back there.
    m_finish = [this, fromRef, toRef, barHostRef, droppedRefs, visible, forward, content] {
        // A transition cut short by the next one ends where it was going.
        for (QObject* moved :
             {static_cast<QObject*>(m_bar.data()),
              fromRef && fromRef->isViewLoaded() ? static_cast<QObject*>(fromRef->view()) : nullptr,
              toRef ? static_cast<QObject*>(toRef->view()) : nullptr})
            if (moved) ViewAnimation::removeAnimations(moved);
        // The tab bar in its place, and the stack's height with it.
        if (barHostRef)
            if (auto* host = dynamic_cast<BottomBarHost*>(barHostRef.data())) host->releaseBottomBar(this);
        m_bar->setGeometry(0, 0, view()->width(), NavigationBar::kHeight);
        m_bar->setVisible(!m_barHidden);
        m_bar->raise();
        // The leaving view is hidden in its old place and remembers it under kLeftAt for
        // enteringRect.
        if (fromRef && fromRef != toRef && fromRef->isViewLoaded()) {
            fromRef->view()->hide();
            fromRef->view()->setGeometry(content);
            fromRef->view()->setProperty(kLeftAt, content);
        }
        // Set before the appearance ends and again after, since what the entering screen does as
        // it appears may change the bar.
        if (toRef) toRef->view()->setGeometry(contentRect());
        if (visible && fromRef != toRef) {
            if (fromRef) fromRef->endAppearanceTransition();
            if (toRef) toRef->endAppearanceTransition();
        }
        // What the entering screen did as it appeared may move the screens' area.
        if (toRef) {
            toRef->view()->setGeometry(contentRect());
            // Cleared once shown, so the screen is laid out afresh if it is entered again by a
            // push.
            toRef->view()->setProperty(kLeftAt, QVariant());
        }
        // Only forward changes announce the move; on a pop the entering screen was already a
        // child.
        if (forward && toRef) toRef->didMoveToParentViewController(this);
        // Dropped screens already deleted meanwhile are skipped; the rest leave their parent, are
        // hidden and deleted later.
        for (const auto& d : droppedRefs) {
            if (!d) continue;
            d->willMoveToParentViewController(nullptr);
            d->removeFromParentViewController();
            if (d->isViewLoaded()) d->view()->hide();
            d->deleteLater();
        }
    };
    if (!animated) {
        // Without a slide the entering view takes its place and the transition ends at once.
        if (toView) toView->setGeometry(toContent);
        finishTransition();
        return;
    }
    const int w = content.width();
    QWidget* fromView = from->view();
    // Where each screen starts and ends, across.
    const int toStart = forward ? w : -w / 3, fromEnd = forward ? -w / 3 : w;
    toView->setGeometry(toContent.translated(toStart, 0));
    fromView->setGeometry(content);
    const QRect bar(0, 0, w, NavigationBar::kHeight);
    // Pictures of the bars laid over the screens for the transition, removed
    // as it ends. One that goes before goes with the stack's view, and the
    // transition has nothing left to end: its animation, ending as the
    // picture goes, neither deletes it again nor touches the going views.
    auto pictures = std::make_shared<QList<QWidget*>>();
    const auto picture = [&](const QImage& image) {
        auto* p = new BarPicture(image, host);
        pictures->append(p);
        // Removed from the list only when something else deletes the picture, such as the stack's
        // view going; the wrapped closing steps empty the list before deleting, so their own
        // deletions find nothing and leave m_finish alone.
        connect(p, &QObject::destroyed, animationContext(), [this, pictures, p] {
            if (pictures->removeAll(p)) m_finish = nullptr;
        });
        p->show();
        return p;
    };
    // Each bar over its own screen: the entering screen over the leaving one
    // on a push, under it on a pop. A bar both screens share stays, and the
    // leaving screen's items fade out over the entering one's as the screens
    // move, so that the bar changes no sooner than the screens do.
    QWidget* leavingBar = nullptr;
    const bool barFades = !barsDiffer && barBefore && barAfter;
    // The leaving bar's picture slides away or fades out. On a push with differing bars it goes
    // under the entering screen, which covers it; otherwise it lies on top.
    if (barBefore && (barsDiffer || barFades)) {
        leavingBar = picture(pictureBefore);
        leavingBar->setGeometry(bar);
        if (forward && !barFades)
            leavingBar->stackUnder(toView);
        else
            leavingBar->raise();
    }
    // The real bar, already showing the entering screen's items, starts offset with that screen;
    // on a pop it goes under the leaving screen.
    if (barsDiffer && barAfter) {
        m_bar->setGeometry(bar.translated(toStart, 0));
        if (!forward) m_bar->stackUnder(fromView);
    }
    // The tab bar with the screen that has it: under the entering screen on
    // a push, under the leaving one on a pop.
    QWidget* bottomBarPicture = nullptr;
    if (bottomBarTravels) {
        bottomBarPicture = picture(bottomBar->picture);
        // The tab bar's picture starts in place when the leaving screen had it, else offset with
        // the entering screen.
        bottomBarPicture->setGeometry(bottomBarRect.translated(bottomBarBefore ? 0 : toStart, 0));
        QWidget* upper = forward ? toView : fromView;
        if ((bottomBarBefore ? fromView : toView) == upper)
            bottomBarPicture->raise();
        else
            bottomBarPicture->stackUnder(upper);
    }
    // The pictures are deleted before the closing steps, and std::exchange empties the list first
    // so their destroyed handlers do not clear m_finish.
    if (!pictures->isEmpty())
        m_finish = [finish = std::move(m_finish), pictures] {
            qDeleteAll(std::exchange(*pictures, {}));
            finish();
        };
    // Whichever comes first, the end of the animation or the next change, runs the closing steps;
    // the other then finds m_finish empty and does nothing.
    ViewAnimation::animate(
        kTransitionMs, 0, AnimationCurve::EaseInOut,
        [&] {
            setFrame(toView, toContent);
            setFrame(fromView, content.translated(fromEnd, 0));
            if (barsDiffer && barAfter) setFrame(m_bar, bar);
            if (leavingBar && barFades)
                setAlpha(leavingBar, 0);
            else if (leavingBar)
                setFrame(leavingBar, bar.translated(fromEnd, 0));
            if (bottomBarPicture)
                setFrame(bottomBarPicture, bottomBarRect.translated(bottomBarBefore ? fromEnd : 0, 0));
        },
        [this](bool) { finishTransition(); }, animationContext());
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    // A null controller or one already in the stack is ignored; any running transition ends first
    // so its steps do not mix with this one.
    if (!controller || m_stack.contains(controller)) return;
    finishTransition();
    ViewController* from = topViewController();
    adopt(controller);
    m_stack.append(controller);
    transition(from, controller, true, animated, {});
}

ViewController* NavigationController::popViewController(bool animated) {
    // The root is never popped. The popped screen is returned but also passed as dropped, so it is
    // deleted later once the transition ends.
    if (m_stack.size() < 2) return nullptr;
    finishTransition();
    ViewController* from = m_stack.takeLast();
    transition(from, topViewController(), false, animated, {from});
    return from;
}

QList<ViewController*> NavigationController::popToViewController(ViewController* controller, bool animated) {
    const int index = m_stack.indexOf(controller);
    // Nothing happens when the controller is not in the stack or is already on top; the popped
    // screens are returned in stack order.
    if (index < 0 || index == m_stack.size() - 1) return {};
    finishTransition();
    const QList<ViewController*> popped = m_stack.mid(index + 1);
    m_stack = m_stack.mid(0, index + 1);
    // The slide goes from the former top screen, the last one popped.
    transition(popped.last(), controller, false, animated, popped);
    return popped;
}

QList<ViewController*> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.isEmpty()) return {};
    // On an empty stack nothing is popped.
    return popToViewController(m_stack.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated) {
    finishTransition();
    ViewController* from = topViewController();
    QList<ViewController*> dropped;
    // Dropped: the old screens the new list leaves out; the new ones are adopted before the stack
    // is replaced.
    for (ViewController* c : m_stack)
        if (!controllers.contains(c)) dropped << c;
    for (ViewController* c : controllers)
        adopt(c);
    m_stack = controllers;
    ViewController* to = topViewController();
    // Forward unless the old top is dropped. Example: [A, B] to [A, B, C] keeps B and slides like
    // a push; [A, B] to [A] drops B and slides like a pop.
    transition(from, to, !dropped.contains(from) || !from, animated, dropped);
}

} // namespace platform
