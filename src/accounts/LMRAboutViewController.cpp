/*
 * Shows an about page inside a vertically bouncing scroll view under the top bar: a themed rounded
 * square, the application name with QCoreApplication's version, and a fixed description.
 * viewDidLoad builds the widgets and then calls viewDidLayoutSubviews itself, so they are placed
 * at once. Each later layout recomputes the same frames from the view's width and the
 * description's fitted height. The navigation bar is shown on load and again on every appearance.
 */
#include "LMRAboutViewController.h"

#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"

#include <QCoreApplication>

LMRAboutViewController::LMRAboutViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRAboutViewController::viewDidLoad() {
    setTitle(QStringLiteral("关于我们"));
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    m_contentScrollView = new platform::ScrollView(view());
    m_contentScrollView->setAlwaysBounceVertical(true);
    m_view = new platform::View;
    m_view->setBackgroundColor(palette::Theme);
    m_view->setCornerRadius(16);
    m_titleLabel =
        new platform::Label(QStringLiteral("Lumora %1").arg(QCoreApplication::applicationVersion()));
    m_titleLabel->setFont(palette::boldSystemFont(palette::TextSize::Title));
    m_titleLabel->setTextColor(palette::TextDark);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_label = new platform::Label(QStringLiteral(
        "Lumora 是一个动漫、漫画与游戏图片的社区：浏览每天更新的图集与壁纸，收藏和下载喜欢的图片，"
        "与画师和同好一起评论、分享自己的作品。\n\n"
        "有任何意见或建议，欢迎在「设置」中的「反馈建议」告诉我们。"));
    // Zero lines lets the description wrap without limit. Its height is measured during layout
    // instead of being fixed here.
    m_label->setNumberOfLines(0);
    m_label->setFont(palette::systemFont(palette::TextSize::Body));
    m_label->setTextColor(palette::TextMedium);
    viewDidLayoutSubviews();
}

void LMRAboutViewController::viewWillAppear(bool animated) {
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void LMRAboutViewController::viewDidLayoutSubviews() {
    // Layout can be requested before viewDidLoad has built the widgets. A null scroll view marks
    // that case, and nothing is placed.
    if (!m_contentScrollView) return;
    const int top = topBarHeight();
    m_contentScrollView->setGeometry(0, top, view()->width(), view()->height() - top);
    const int w = view()->width();
    const int side = 20;
    // The square is centred horizontally at (w - 80) / 2. For example, a 375-wide view gives x
    // 147.5, and QRectF keeps the half point.
    m_contentScrollView->addSubview(m_view, QRectF((w - 80) / 2.0, 40, 80, 80));
    m_contentScrollView->addSubview(m_titleLabel, QRectF(side, 136, w - 2 * side, 26));
    // The height is measured at the label's own width (the view width less 20 on each side) with
    // unbounded height. For example, a 375-wide view gives a width of 335.
    const int textHeight = m_label->sizeThatFits(QSize(w - 2 * side, QWIDGETSIZE_MAX)).height();
    m_contentScrollView->addSubview(m_label, QRectF(side, 182, w - 2 * side, textHeight));
    // The content height is the text's top (182) plus its measured height plus a 40 margin below.
    // For example, 120 of text gives 342.
    m_contentScrollView->setContentSize(QSizeF(w, 182 + textHeight + 40));
}
