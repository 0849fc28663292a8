#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QWidget;

namespace platform {

// The shared edit menu: a dark strip of items shown next to a rectangle of a
// view (above it when there is room, else below). A tap on an item hides the
// menu and runs the item's action; a click elsewhere hides it.
class MenuController : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString title;
        std::function<void()> action;
    };

    static MenuController& shared();

    QList<Item> menuItems() const { return m_items; }
    QStringList titles() const;
    void setMenuItems(const QList<Item>& items);
    // The rectangle in `view`'s coordinates.
    void setTargetRect(const QRect& rect, QWidget* view);
    QRect targetRect() const { return m_rect; }
    QWidget* targetView() const { return m_view; }
    bool isMenuVisible() const;
    // The menu appears and goes at once; `animated` is accepted for the callers' sake.
    void setMenuVisible(bool visible, bool animated = false);
    // What a tap on the item does; false when no item has the title or the menu is hidden.
    bool activate(const QString& title);
    // The strip while shown (for screenshots and tests).
    QWidget* menuView() const { return m_bubble; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuController() = default;

    QList<Item> m_items;
    QRect m_rect;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_bubble;
};

} // namespace platform
