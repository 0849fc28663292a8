#pragma once

#include "platform/ui/BottomBarHost.h"
#include "platform/ui/ViewController.h"

namespace platform {

// The bar of a tab bar controller: one item per tab, drawn by the bar itself,
// so views added to it lie above the items (badges, dots).
class TabBar : public QWidget {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    static constexpr int kHeight = 49;

    QList<TabBarItem*> items() const;
    void setItems(const QList<TabBarItem*>& items);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QRect itemRect(int index) const;
    // The bar as drawn, its items and what lies on it too, shown or not.
    QImage picture() const;

    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    // A translucent bar lets the selected screen's view reach under it.
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

signals:
    void itemTapped(int index);
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int indexAt(const QPoint& pos) const;

    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    int m_pressed = -1;
    QColor m_barTint{0xF9, 0xF9, 0xF9};
    bool m_translucent = true;
};

// Tabs of screens (usually navigation stacks) over a tab bar. The bar hides
// while the selected stack holds a screen that hides the bottom bar; tapping
// the selected tab again takes its stack back to the root.
class TabBarController : public ViewController, public BottomBarHost {
    Q_OBJECT
public:
    explicit TabBarController(QObject* parent = nullptr);
    ~TabBarController() override;

    void setViewControllers(const QList<ViewController*>& controllers);
    QList<ViewController*> viewControllers() const { return m_tabs; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const { return m_tabs.value(m_selected); }
    void setSelectedViewController(ViewController* controller) {
        setSelectedIndex(m_tabs.indexOf(controller));
    }
    TabBar* tabBar() const { return m_bar; }
    bool isTabBarHidden() const;

    // While the screens of a stack slide, one that has the bar and one that
    // hides it, the stack holds the bar: it draws the bar with the screen
    // that has it, and spans the whole height meanwhile. The bar itself stays
    // hidden until the stack lets it go (or another tab is selected).
    std::optional<TravellingBar> holdBottomBar(ViewController* stack) override;
    void releaseBottomBar(ViewController* stack) override;

signals:
    void selectedIndexChanged(int index);

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    QList<ViewController*> childViewControllersForAppearance() const override;

private:
    void layoutTabs();
    void showSelected();

    QList<ViewController*> m_tabs;
    int m_selected = -1;
    QPointer<TabBar> m_bar;
    QPointer<ViewController> m_heldBy;
};

} // namespace platform
