#pragma once

#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <optional>

class QLabel;
class QPainter;

namespace platform {

// What a navigation bar shows apart from its items: two screens whose bars
// look alike share the bar while they slide; bars that differ slide each with
// its screen.
struct NavigationBarLook {
    // The background, the hairline and the views lowered under the items, as
    // drawn (transparent where nothing is).
    QImage backdrop;
    bool translucent = false;
    QColor tint;
    QColor titleColor;
    bool operator==(const NavigationBarLook&) const = default;
    // Nothing under the bar shows through it.
    bool isOpaque() const;
};

// The bar of a navigation stack. It spans the status-bar strip and the bar
// proper, (0, 0, width, 64); its items sit in the lower 44 pt. Views added to
// it and lowered lie above its own background and below its items.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    static constexpr int kHeight = 64;

    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    // Colour of the items and the back arrow.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);
    // A translucent bar lets the screens' views reach under it (their views
    // start at y = 0 instead of below the bar).
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    // No value: the bar's own look. An empty image: nothing is drawn.
    std::optional<QImage> backgroundImage() const { return m_background; }
    void setBackgroundImage(const std::optional<QImage>& image);
    // No value: the default hairline. An empty image: no shadow.
    std::optional<QImage> shadowImage() const { return m_shadow; }
    void setShadowImage(const std::optional<QImage>& image);

    // What the bar shows now (for tests and for screens that look).
    QString titleText() const;
    QAbstractButton* backButton() const;
    QList<QWidget*> leftItemViews() const;
    QList<QWidget*> rightItemViews() const;

    // Shows a screen's item; `backTitle` empty with `showBack` gives the bare arrow.
    void setItem(NavigationItem* item, const QString& fallbackTitle, bool showBack, const QString& backTitle);

    NavigationBarLook look() const;
    // The bar as drawn, its items too; transparent where nothing is.
    QImage picture() const;

signals:
    void backRequested();
    // The screens' area changed (translucency).
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutItems();
    void paintBackground(QPainter& painter) const;
    bool isItemView(const QWidget* view) const;
    QWidget* viewFor(BarButtonItem* item);
    void release(QWidget* view);

    QColor m_barTint{0xF9, 0xF9, 0xF9};
    QColor m_tint{0x00, 0x7A, 0xFF};
    QColor m_titleColor{Qt::black};
    QFont m_titleFont;
    bool m_translucent = true;
    std::optional<QImage> m_background, m_shadow;

    QPointer<NavigationItem> m_item;
    QString m_fallbackTitle;
    bool m_showBack = false;
    QString m_backTitle;
    QLabel* m_title = nullptr;
    QAbstractButton* m_back = nullptr;
    QList<QPointer<QWidget>> m_left, m_right;
    QPointer<QWidget> m_titleView;
};

// A stack of screens with a navigation bar. Pushes slide in from the right
// and pops slide out to the right (0.35 s when animated); a new transition
// first ends the one under way. Each screen sets the bar it wants as it
// appears (shown or hidden, its colours): when the two screens of a
// transition want bars that differ, each bar slides with its screen, so
// neither screen ever shows the other's bar, nor a bare top; when they share
// it, its items change as the screens move. In a tab, a screen that hides
// the tab bar takes it away with the screen it leaves, and gives it back
// with the screen it returns to.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root = nullptr, QObject* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* controller, bool animated);
    // Returns the popped screen (deleted on the next turn), or nullptr at the root.
    ViewController* popViewController(bool animated);
    QList<ViewController*> popToRootViewController(bool animated);
    QList<ViewController*> popToViewController(ViewController* controller, bool animated);
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);
    QList<ViewController*> viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.value(m_stack.size() - 1); }
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    // The bar shows or hides at once; `animated` is accepted for the callers' sake.
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Where the screens' views lie in this controller's view.
    QRect contentRect() const;
    // Where they lie with the bar shown or not.
    QRect contentRect(bool barShown) const;

signals:
    // The stack changed (at the start of a transition).
    void viewControllersChanged();

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    QList<ViewController*> childViewControllersForAppearance() const override;

private:
    void transition(ViewController* from, ViewController* to, bool forward, bool animated,
                    const QList<ViewController*>& dropped);
    // Where `to` lies as it slides in: where it was left when it comes back,
    // else below the bar it will have, or under it when that bar lets what
    // is below show through.
    QRect enteringRect(ViewController* to, bool forward, bool barShown) const;
    void finishTransition();
    void updateBar();
    // The bar shows `top`'s items, with a way back to `below` when there is one.
    void updateBar(ViewController* top, ViewController* below);
    void adopt(ViewController* controller);

    QList<ViewController*> m_stack;
    QPointer<NavigationBar> m_bar;
    bool m_barHidden = false;
    std::function<void()> m_finish;
    QMetaObject::Connection m_itemConnection;
};

} // namespace platform
