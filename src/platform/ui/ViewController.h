#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace platform {

class NavigationController;
class TabBarController;
class Window;

enum class ControlState { Normal, Highlighted, Disabled, Selected };

// An item of a navigation bar: a title or an image, or a custom view, and an
// action run when it is tapped.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    explicit BarButtonItem(const QString& title, Action action = {}, QObject* parent = nullptr);
    explicit BarButtonItem(const QImage& image, Action action = {}, QObject* parent = nullptr);
    // The bar shows the view itself; the item owns it.
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QWidget* customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Overrides the bar's tint for this item.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    void setAction(Action action) { m_action = std::move(action); }
    void trigger();

signals:
    void changed();
    void triggered();

private:
    QString m_title;
    QImage m_image;
    QPointer<QWidget> m_customView;
    bool m_enabled = true;
    QColor m_tint;
    Action m_action;
};

// What a screen shows in the navigation bar while it is on top of the stack.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Replaces the title text; the item owns the view, the bar shows it while
    // the screen is on top.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    BarButtonItem* leftBarButtonItem() const { return m_left.value(0); }
    void setLeftBarButtonItem(BarButtonItem* item);
    QList<BarButtonItem*> leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const QList<BarButtonItem*>& items);
    BarButtonItem* rightBarButtonItem() const { return m_right.value(0); }
    void setRightBarButtonItem(BarButtonItem* item);
    // The first item is the outermost (rightmost).
    QList<BarButtonItem*> rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const QList<BarButtonItem*>& items);

    // The back button shown by the screen pushed above this one.
    BarButtonItem* backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void adopt(BarButtonItem* item);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<BarButtonItem*> m_left, m_right;
    QPointer<BarButtonItem> m_back;
    bool m_hidesBack = false;
};

// What a screen shows in the tab bar when it is one of its tabs.
class TabBarItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Images are drawn as they are, never tinted.
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage& image);
    // Title colours of this item; an unset colour falls back to the colour
    // set for every tab item of the application.
    QColor titleColor(ControlState state) const;
    void setTitleColor(const QColor& color, ControlState state);
    static QColor appearanceTitleColor(ControlState state);
    static void setAppearanceTitleColor(const QColor& color, ControlState state);

signals:
    void changed();

private:
    QString m_title;
    QImage m_image, m_selectedImage;
    QColor m_normal, m_selected;
};

// A screen. Its view is made on first use (loadView, then viewDidLoad) and
// belongs to it. The appearance hooks come in the order will-disappear of the
// screen going, will-appear of the screen coming, did-disappear, did-appear,
// for pushes, pops, modal presentation and dismissal and tab switches alike;
// a screen gets each hook once per transition.
//
// Ownership: a container owns its children (QObject parent); a presented
// screen is owned by its presenter. A screen that is popped, dismissed or
// replaced is deleted on the next turn of the event loop.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // The screen whose view is `view` or holds it; nullptr when none does.
    static ViewController* viewControllerOf(const QWidget* view);

    QString title() const { return m_title; }
    // Also the navigation item's and the tab bar item's title.
    void setTitle(const QString& title);
    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }

    ViewController* parentViewController() const { return m_parent; }
    QList<ViewController*> childViewControllers() const { return m_children; }
    NavigationController* navigationController() const;
    // How far a navigation bar lying over this screen reaches into its view:
    // the bar's height while a translucent bar is shown, 0 otherwise.
    int topBarHeight() const;
    TabBarController* tabBarController() const;
    // Modal presentation is kept by the outermost screen of each side: any
    // screen inside a presented stack answers with its presenter, any screen
    // inside the presenter answers with what it presents.
    ViewController* presentingViewController() const;
    ViewController* presentedViewController() const;
    Window* window() const;

    // Covers the window from the bottom up (animated: 0.3 s slide). Refused,
    // with a warning, while the presenter already presents a screen.
    void presentViewController(ViewController* controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen presents, or else the stack this screen was
    // presented in, together with anything presented above it.
    void dismissViewController(bool animated, std::function<void()> completion = {});

    // Containment, for screens made of screens. The parent places the child's
    // view itself; its appearance follows the parent's while the child's view
    // is shown inside the parent's.
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return m_appearance; }
    bool isVisible() const { return m_appearance == Appearance::Appeared; }
    // For containers: start and end an appearance change of this screen.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // Context for animations and delayed work of this screen and its
    // containers: it goes before the view does, so a transition that is
    // running when the screen is destroyed never calls back into it.
    QObject* animationContext() const { return m_animationGuard; }

    // Makes the view; the default is a plain white screen-sized view.
    virtual void loadView();
    void setView(QWidget* view);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }
    // After the view changed size.
    virtual void viewDidLayoutSubviews() {}
    // The children whose appearance follows this screen's.
    virtual QList<ViewController*> childViewControllersForAppearance() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;
    ViewController* rootAncestor() const;
    void setParentViewController(ViewController* parent) { m_parent = parent; }
    void dismissPresented(bool animated, std::function<void()> completion);

    QPointer<QWidget> m_view;
    bool m_loading = false;
    QString m_title;
    NavigationItem* m_navigationItem = nullptr;
    TabBarItem* m_tabBarItem = nullptr;
    bool m_hidesBottomBar = false;
    QPointer<ViewController> m_parent;
    QList<ViewController*> m_children;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    QObject* m_animationGuard = new QObject;
};

} // namespace platform
