/*
 * Sets up the news tab's root screen. On load it titles the screen, adds the left "更多" button that
 * pushes the more-news screen, paints the list background and fills the view with the news list.
 * The list's frame is reset after each layout pass so that it follows the view's size, and each
 * appearance shows the navigation bar again.
 */
#include "LMRNewsViewController.h"

#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

LMRNewsViewController::LMRNewsViewController(QObject* parent) : platform::ViewController(parent) {}

void LMRNewsViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(QStringLiteral("资讯"));
    navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("更多"), [this] { moreNewsTap(); }));
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(pal);
    m_list = new LMRNewsListCollectionView(view());
    m_list->setGeometry(view()->rect());
    m_list->show();
}

void LMRNewsViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRNewsViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    // m_list is a QPointer, so it reads as null before viewDidLoad has built the list or after the
    // widget is gone; the check skips the resize in those cases.
    if (m_list) m_list->setGeometry(view()->rect());
}

void LMRNewsViewController::moreNewsTap() {
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(shell::routes::make(shell::routes::MoreNews{}), true);
}
