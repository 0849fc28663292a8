/*
 * Builds and shows the shared edit menu as a row of flat white-text buttons inside a rounded dark
 * strip, parented to the window of the target view. setMenuItems and setTargetRect only store
 * state; setMenuVisible removes any strip already shown and, when asked to show, builds a new one
 * from that state. The strip sits above the target rectangle, or below it when it would come
 * within 20 px of the window's top. While a strip is shown, an application-wide event filter hides
 * it on a press elsewhere in the same window, and activate hides it before running the chosen
 * action.
 */
#include "platform/ui/MenuController.h"

#include "platform/ui/View.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace platform {

namespace {

class Strip : public View {
public:
    explicit Strip(QWidget* parent) : View(parent) {
        setBackgroundColor(QColor(0x1E, 0x1E, 0x1E, 240));
        setCornerRadius(8);
    }
};

class StripButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (isDown()) p.fillRect(rect(), QColor(255, 255, 255, 40));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// Made on first use and never deleted, so the instance lives until the process ends.
MenuController& MenuController::shared() {
    static MenuController* m = new MenuController;
    return *m;
}

QStringList MenuController::titles() const {
    QStringList r;
    for (const Item& i : m_items)
        r << i.title;
    return r;
}

void MenuController::setMenuItems(const QList<Item>& items) {
    m_items = items;
}

void MenuController::setTargetRect(const QRect& rect, QWidget* view) {
    m_rect = rect;
    m_view = view;
}

bool MenuController::isMenuVisible() const {
    return m_bubble && m_bubble->isVisible();
}

// Every call starts by taking down the current strip and its filter, so showing again rebuilds it
// from the current items and rectangle.
void MenuController::setMenuVisible(bool visible, bool animated) {
    Q_UNUSED(animated)
    if (m_bubble) {
        qApp->removeEventFilter(this);
        m_bubble->hide();
        // Deleted later rather than now, because this runs from a click on one of the strip's own
        // buttons (through activate) while that button is still handling the click.
        m_bubble->deleteLater();
        m_bubble = nullptr;
    }
    // With no target view or no items nothing is shown; the old strip is already gone.
    if (!visible || !m_view || m_items.isEmpty()) return;
    QWidget* window = m_view->window();
    auto* strip = new Strip(window);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    QFont f;
    f.setPixelSize(14);
    for (const Item& item : m_items) {
        auto* b = new StripButton(item.title, strip);
        b->setFont(f);
        b->setFixedHeight(36);
        // Each button is at least as wide as its title plus 24 px of padding.
        b->setMinimumWidth(QFontMetrics(f).horizontalAdvance(item.title) + 24);
        const QString title = item.title;
        // Only the title is captured, and activate looks the item up again, so with duplicate
        // titles the first item with that title runs.
        connect(b, &QPushButton::clicked, this, [this, title] { activate(title); });
        row->addWidget(b);
    }
    strip->adjustSize();
    const QRect target(m_view->mapTo(window, m_rect.topLeft()), m_rect.size());
    // Example: a target whose top is at 100 and a 36 px strip give y = 100 - 36 - 4 = 60; a target
    // top at 50 gives 10, under 20, so the strip goes 4 px below the target instead.
    int y = target.top() - strip->height() - 4;
    if (y < 20) y = target.bottom() + 4;
    // Centred on the target and kept 4 px inside the window; the qMax keeps the upper bound no
    // less than 4, so a strip wider than the window is pinned at x = 4.
    const int x =
        qBound(4, target.center().x() - strip->width() / 2, qMax(4, window->width() - strip->width() - 4));
    strip->move(x, qBound(0, y, qMax(0, window->height() - strip->height())));
    strip->show();
    strip->raise();
    m_bubble = strip;
    // The filter goes with the strip: setMenuVisible removes it whenever it takes the strip down.
    qApp->installEventFilter(this);
}

bool MenuController::activate(const QString& title) {
    if (!isMenuVisible()) return false;
    for (const Item& item : std::as_const(m_items))
        if (item.title == title) {
            // A copy, so the action stays alive while it runs even if it replaces the menu items.
            const auto action = item.action;
            setMenuVisible(false);
            if (action) action();
            return true;
        }
    return false;
}

// Always returns false, so the press still reaches the widget it was meant for; only presses in
// the strip's window, outside the strip and its buttons, close the menu.
bool MenuController::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere else in the window closes the menu.
    if (event->type() == QEvent::MouseButtonPress && m_bubble && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == m_bubble->window() && w != m_bubble && !m_bubble->isAncestorOf(w))
            setMenuVisible(false);
    }
    return false;
}

} // namespace platform
