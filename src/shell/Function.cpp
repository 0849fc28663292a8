/*
 * Shared helpers for screens and views. They find a widget's screen and the key window's top
 * screen, pop a screen after a short delay, present sign-in, open links with a failure tip, build
 * labels and buttons, and measure wrapped text for comment cells. topViewController walks tab
 * bars, navigation stacks and presented screens, starting from the key window's root. openURL
 * falls back to tellUnopened, which itself falls back to that root's view. textHeight lays text
 * out in the system font and feeds commentCellHeight, which adds fixed amounts for pictures and
 * margins.
 */
#include "Function.h"

#include "FunctionLogin.h"
#include "LMRTipView.h"

#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPointer>
#include <QUrl>

platform::ViewController* Function::viewController(const QWidget* view) {
    return platform::ViewController::viewControllerOf(view);
}

// A null screen does nothing. The QPointer lets the delayed block see whether the screen was
// destroyed in the meantime. The block pops only while the screen is still the top of its
// navigation stack, so a screen the user has already left is not popped.
void Function::popSoon(platform::ViewController* screen) {
    if (!screen) return;
    QPointer<platform::ViewController> guard(screen);
    runBlockAfterDelay(
        0.1,
        [guard] {
            platform::NavigationController* nav = guard ? guard->navigationController() : nullptr;
            if (nav && nav->topViewController() == guard) nav->popViewController(true);
        },
        screen);
}

platform::ViewController* Function::topViewController() {
    platform::Window* window = platform::Window::keyWindow();
    return window ? topViewControllerWithRootViewController(window->rootViewController()) : nullptr;
}

// Tab bars are checked first, then navigation stacks, then presented screens, recursing until a
// screen matches none of them. A null root, or a tab bar with no selected tab, yields nullptr.
platform::ViewController* Function::topViewControllerWithRootViewController(platform::ViewController* root) {
    if (auto* tabs = qobject_cast<platform::TabBarController*>(root))
        return topViewControllerWithRootViewController(tabs->selectedViewController());
    if (auto* nav = qobject_cast<platform::NavigationController*>(root))
        return topViewControllerWithRootViewController(nav->visibleViewController());
    if (root && root->presentedViewController())
        return topViewControllerWithRootViewController(root->presentedViewController());
    return root;
}

bool Function::openURL(const QUrl& url, const QString& failure, QWidget* over) {
    if (platform::Services::urlOpener().openUrl(url)) return true;
    tellUnopened(failure, over);
    return false;
}

void Function::tellUnopened(const QString& failure, QWidget* over) {
    // With no `over`, the tip goes on the key window's root view. With no key window or root
    // either, no tip appears at all.
    if (!over)
        if (platform::Window* window = platform::Window::keyWindow())
            if (platform::ViewController* root = window->rootViewController()) over = root->view();
    if (over) new LMRTipView(failure, LMRTipTypeFailure, over);
}

void Function::hideExtraCellLine(platform::TableView* tableView) {
    if (!tableView) return;
    auto* footer = new QWidget;
    footer->setAttribute(Qt::WA_TranslucentBackground);
    // A zero-size, clear footer ends the table right after its last row.
    footer->resize(0, 0);
    tableView->setTableFooterView(footer);
}

platform::Label* Function::setLabWithFrame(const QRect& frame, const QString& text, const QColor& color,
                                           double fontSize) {
    auto* label = new platform::Label;
    label->setGeometry(frame);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setText(text);
    label->setTextColor(color);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The size is set as a pixel size, rounded and kept at least 1: 0.3 becomes 1 and 13.6 becomes
    // 14.
    font.setPixelSize(qMax(1, qRound(fontSize)));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

platform::Button* Function::setBtnWithFrame(const QRect& frame, const QString& title,
                                            const QColor& titleColor) {
    auto* button = new platform::Button;
    button->setGeometry(frame);
    button->setBackgroundColor(Qt::transparent);
    button->setTitle(title, platform::ControlState::Normal);
    button->setTitleColor(titleColor, platform::ControlState::Normal);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    button->setFont(font);
    return button;
}

void Function::presentLogin(QWidget* view) {
    presentLoginViewController(view);
}

// ------------------------------------------------------------ text measurement

double Function::textHeight(const QString& text, double fontSize, double width, bool leading) {
    if (text.isEmpty()) return 0;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(qMax(1, qRound(fontSize)));
    const QFontMetricsF metrics(font);
    // A box 1e7 high lets only `width` limit the wrapping.
    const QRectF box =
        metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    if (!leading) return box.height();
    // The line count is estimated from the height. A 51-high box with 17-high lines counts 3 lines
    // and gets two leadings added. A count under one is kept at one.
    const int lines = qMax(1, qRound(box.height() / metrics.height()));
    return box.height() + (lines - 1) * metrics.leading();
}

double Function::commentCellHeight(const CommentHeightInput& comment, double contentWidth,
                                   double replyContentWidth) {
    // A comment with a picture is a fixed 141 high; otherwise its text height plus 61. A reply
    // adds 125 with a picture, or its text height plus 45. So 34-high comment text and 17-high
    // reply text give 34+61+17+45 = 157.
    double height = !empty(comment.image) ? 141 : textHeight(comment.content, 14, contentWidth) + 71 - 10;
    if (comment.hasReply)
        height += !empty(comment.replyImage)
                      ? 125
                      : textHeight(comment.replyContent, 14, replyContentWidth) + 25 + 20;
    return height;
}
