#pragma once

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
class TabBarController : public ViewController {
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
};

} // namespace platform
