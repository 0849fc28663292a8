/*
 * TabBar paints its items itself from weak pointers, skipping deleted ones. It reports a tap when
 * a left press and the release land on the same item. TabBarController keeps the tab controllers
 * as children, parents the bar into its own view and shows the selected tab's view under it.
 * setSelectedIndex wraps a switch in appearance transitions for the old and new tab. layoutTabs,
 * rerun when selection, translucency, stack contents or layout change, sets the bar's geometry and
 * visibility and the selected view's height. holdBottomBar lets the selected stack take a picture
 * of the bar and keeps the bar hidden until releaseBottomBar.
 */
#include "platform/ui/TabBarController.h"

#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

// ---------------------------------------------------------------- bar

TabBar::TabBar(QWidget* parent) : QWidget(parent) {
    // A starting size only; once the bar sits in the controller's view, layoutTabs sets its real
    // geometry.
    resize(Screen::width(), kHeight);
}

QList<TabBarItem*> TabBar::items() const {
    QList<TabBarItem*> r;
    // Entries whose item has been deleted come back as null.
    for (const auto& i : m_items)
        r << i.data();
    return r;
}

void TabBar::setItems(const QList<TabBarItem*>& items) {
    for (const auto& i : m_items)
        if (i) disconnect(i, nullptr, this, nullptr);
    m_items.clear();
    for (TabBarItem* i : items) {
        m_items << i;
        // Any change to an item repaints the whole bar; qOverload picks the argument-less
        // update().
        connect(i, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

void TabBar::setSelectedIndex(int index) {
    m_selected = index;
    update();
}

void TabBar::setBarTintColor(const QColor& color) {
    m_barTint = color;
    update();
}

void TabBar::setTranslucent(bool translucent) {
    if (m_translucent == translucent) return;
    m_translucent = translucent;
    // Translucency changes how tall the selected screen is, so observers relayout rather than just
    // repaint.
    emit layoutChanged();
}

QRect TabBar::itemRect(int index) const {
    const int n = int(m_items.size());
    if (index < 0 || index >= n) return {};
    // Proportional split: width 320 with 3 items gives 0–106, 106–213, 213–320, with no gaps.
    const int x0 = width() * index / n;
    const int x1 = width() * (index + 1) / n;
    return QRect(x0, 0, x1 - x0, height());
}

QImage TabBar::picture() const {
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels with the ratio recorded, so the picture draws at the bar's logical
    // size.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // render is non-const, hence the cast; it paints the bar and its child widgets into the image.
    const_cast<TabBar*>(this)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int TabBar::indexAt(const QPoint& pos) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(pos)) return i;
    return -1;
}

void TabBar::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a tap; any other press disarms it.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
}

void TabBar::mouseReleaseEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    // A tap needs the release over the same item as the press.
    if (index >= 0 && index == m_pressed) emit itemTapped(index);
    m_pressed = -1;
}

void TabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), m_barTint);
    // One-pixel dark hairline along the top edge.
    p.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 77));
    QFont font;
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem* item = m_items.at(i);
        if (!item) continue;
        const bool selected = i == m_selected;
        const QRect r = itemRect(i);
        // selectedImage is used only for the selected item and only when it is set.
        QImage img = selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        if (!img.isNull()) {
            const QSize s = fittedPointSize(img, QSize(30, 30));
            // The image is fitted into a 30×30 box starting at y 4 and centred in it; the 13-pixel
            // title row starts at y 34 below.
            p.drawImage(QRect(QPoint(r.center().x() - s.width() / 2 + 1, 4 + (30 - s.height()) / 2), s), img);
        }
        p.setPen(item->titleColor(selected ? ControlState::Selected : ControlState::Normal));
        p.drawText(QRect(r.x(), 34, r.width(), 13), Qt::AlignHCenter | Qt::AlignTop, item->title());
    }
}

// ---------------------------------------------------------------- controller

TabBarController::TabBarController(QObject* parent) : ViewController(parent), m_bar(new TabBar) {
    connect(m_bar, &TabBar::itemTapped, this, [this](int index) {
        // Tapping the selected tab again sends its navigation stack to the root; any other tab
        // changes the selection.
        if (index == m_selected) {
            if (auto* nav = qobject_cast<NavigationController*>(selectedViewController()))
                nav->popToRootViewController(true);
            return;
        }
        setSelectedIndex(index);
    });
    connect(m_bar, &TabBar::layoutChanged, this, [this] { layoutTabs(); });
}

TabBarController::~TabBarController() {
    // Once loadView has parented the bar, its parent widget deletes it; the QPointer is null if
    // that already happened.
    if (m_bar && !m_bar->parent()) delete m_bar;
}

void TabBarController::loadView() {
    auto* v = new QWidget;
    v->resize(Screen::bounds().size());
    // The bar joins the view before the selected screen, so showSelected can stack that screen
    // under it.
    m_bar->setParent(v);
    setView(v);
    showSelected();
}

void TabBarController::setViewControllers(const QList<ViewController*>& controllers) {
    ViewController* old = selectedViewController();
    const bool visible = appearance() == Appearance::Appeared;
    for (ViewController* c : m_tabs) {
        if (controllers.contains(c)) continue;
        // A removed tab that is on screen gets a complete disappear transition before it goes.
        if (c == old && visible) {
            c->beginAppearanceTransition(false, false);
            c->endAppearanceTransition();
        }
        c->removeFromParentViewController();
        c->deleteLater();
    }
    QList<TabBarItem*> items;
    for (ViewController* c : controllers) {
        // Controllers already among the children are not added again.
        if (c->parentViewController() != this) addChildViewController(c);
        items << c->tabBarItem();
        // Whether the bar hides depends on a stack's screens, so changes to them relayout;
        // UniqueConnection avoids duplicates when the same stack is passed again.
        if (auto* nav = qobject_cast<NavigationController*>(c))
            connect(nav, &NavigationController::viewControllersChanged, this, &TabBarController::layoutTabs,
                    Qt::UniqueConnection);
    }
    m_tabs = controllers;
    m_bar->setItems(items);
    const int index =
        controllers.isEmpty() ? -1 : qBound(0, controllers.indexOf(old), int(controllers.size()) - 1);
    // Clearing the selection makes setSelectedIndex run even for the same index and treat the
    // switch as coming from no tab.
    m_selected = -1;
    if (isViewLoaded())
        for (ViewController* c : m_tabs)
            if (c->isViewLoaded()) c->view()->hide();
    setSelectedIndex(index);
}

void TabBarController::setSelectedIndex(int index) {
    // Out of range or already selected: nothing changes and nothing is emitted.
    if (index < 0 || index >= m_tabs.size() || index == m_selected) return;
    ViewController* from = selectedViewController();
    ViewController* to = m_tabs.at(index);
    // view() is called for its side effect, so the incoming view exists before the transitions
    // start.
    if (isViewLoaded()) to->view();
    m_selected = index;
    m_bar->setSelectedIndex(index);
    // Appearing counts as visible, so switching during this controller's own appearance still
    // forwards the callbacks.
    const bool visible = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (visible) {
        if (from) from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    // Views swap between the begin and end calls of both transitions.
    if (isViewLoaded()) {
        if (from && from->isViewLoaded()) from->view()->hide();
        showSelected();
    }
    if (visible) {
        if (from) from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
    // Emitted even while the view is not loaded.
    emit selectedIndexChanged(index);
}

void TabBarController::showSelected() {
    ViewController* c = selectedViewController();
    if (!c) return;
    QWidget* v = c->view();
    // On first display the view moves into this controller's view and
    // didMoveToParentViewController completes containment; later selections only show it.
    if (v->parentWidget() != view()) {
        v->setParent(view());
        c->didMoveToParentViewController(this);
    }
    v->show();
    layoutTabs();
}

bool TabBarController::isTabBarHidden() const {
    auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    // A tab that is not a navigation stack hides the bar only if it hides the bottom bar itself.
    if (!nav) return selectedViewController() && selectedViewController()->hidesBottomBarWhenPushed();
    // Any screen in the stack, not only the top one, hides the bar.
    for (ViewController* c : nav->viewControllers())
        if (c->hidesBottomBarWhenPushed()) return true;
    return false;
}

std::optional<BottomBarHost::TravellingBar> TabBarController::holdBottomBar(ViewController* stack) {
    if (!stack || stack != selectedViewController() || !isViewLoaded() || !stack->isViewLoaded())
        return std::nullopt;
    // The bar as it stands, against what the stack's screens now ask of it.
    const bool shown = !m_bar->isHidden();
    // Holding goes on only when the bar's visibility disagrees with the stack's screens: shown
    // while a screen now hides it, or hidden while none does.
    if (shown != isTabBarHidden()) return std::nullopt;
    TravellingBar bar;
    bar.picture = m_bar->picture();
    // Mapped into the stack's view coordinates so the stack can draw the picture in place.
    bar.rect = QRect(stack->view()->mapFrom(view(), m_bar->pos()), m_bar->size());
    bar.shownBefore = shown;
    bar.translucent = m_bar->isTranslucent();
    m_heldBy = stack;
    // With m_heldBy set, layoutTabs hides the bar and gives the selected screen the full height.
    layoutTabs();
    return bar;
}

void TabBarController::releaseBottomBar(ViewController* stack) {
    // Only the stack holding the bar can release it.
    if (!stack || m_heldBy != stack) return;
    m_heldBy = nullptr;
    layoutTabs();
}

void TabBarController::layoutTabs() {
    if (!isViewLoaded()) return;
    const QRect r = view()->rect();
    // Holding counts only while the holder is selected, so selecting another tab brings the bar
    // back without a release.
    const bool hidden = isTabBarHidden() || (m_heldBy && m_heldBy == selectedViewController());
    m_bar->setGeometry(0, r.height() - TabBar::kHeight, r.width(), TabBar::kHeight);
    m_bar->setVisible(!hidden);
    // Example: view 480 high with an opaque shown bar puts the bar at y 431 and leaves the
    // selected view 431 high; translucent or hidden, it gets all 480.
    const int bottom = (hidden || m_bar->isTranslucent()) ? 0 : TabBar::kHeight;
    if (ViewController* c = selectedViewController()) {
        c->view()->setGeometry(0, 0, r.width(), r.height() - bottom);
        // The bar lies over the selected screen but under whatever was laid
        // over the whole controller (the start screen).
        c->view()->stackUnder(m_bar);
    }
}

void TabBarController::viewDidLayoutSubviews() {
    layoutTabs();
}

QList<ViewController*> TabBarController::childViewControllersForAppearance() const {
    // Only the selected tab receives forwarded appearance callbacks.
    if (ViewController* c = selectedViewController()) return {c};
    return {};
}

} // namespace platform
