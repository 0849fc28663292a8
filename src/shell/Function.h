#pragma once

#include "core/Function.h"

#include <QRect>

class QUrl;
class QWidget;
namespace platform {
class Button;
class Label;
class TableView;
class ViewController;
} // namespace platform

// What a comment cell's height depends on: the comment's picture and text,
// and those of the reply it quotes, when it quotes one.
struct CommentHeightInput {
    QString image;
    QString content;
    bool hasReply = false;
    QString replyImage;
    QString replyContent;
};

// Class operations shared by every screen: those of the core and those that
// work on views and screens.
class Function : public FunctionBase {
public:
    Function() = delete;

    // Screens and views.
    // The screen whose view is `view` or holds it; nullptr when none does.
    static platform::ViewController* viewController(const QWidget* view);
    // The screen on top of the key window: through the selected tab, the
    // visible screen of a navigation stack and what is presented.
    static platform::ViewController* topViewController();
    static platform::ViewController* topViewControllerWithRootViewController(platform::ViewController* root);
    // Takes `screen` off its navigation stack 0.1 s later (once an alert or a
    // loading box has gone), if it is then still on top of that stack.
    static void popSoon(platform::ViewController* screen);
    // Presents the sign-in screen in a new navigation stack, animated, from
    // the screen that owns `view`.
    static void presentLogin(QWidget* view);
    // Hands `url` to the platform's opener. When nothing opens it, a failure
    // tip says `failure` over `over` (over the key window's screens when
    // none is given): no link fails without a word.
    static bool openURL(const QUrl& url, const QString& failure, QWidget* over = nullptr);
    // The failure tip of openURL, for a link refused before it is handed on.
    static void tellUnopened(const QString& failure, QWidget* over = nullptr);
    // No separator lines below the table's last row.
    static void hideExtraCellLine(platform::TableView* tableView);
    // A centred label with a clear background and the system font of `fontSize`.
    static platform::Label* setLabWithFrame(const QRect& frame, const QString& text, const QColor& color,
                                            double fontSize);
    // A button with a clear background and its title in the system font of 12 pt.
    static platform::Button* setBtnWithFrame(const QRect& frame, const QString& title,
                                             const QColor& titleColor);

    // Text measurement.
    // Height of `text` laid out on as many lines as it needs, `width` wide, in
    // the system font of `fontSize` points; with `leading`, the font's leading
    // is added between lines. The fraction is kept; an empty text is 0 high.
    static double textHeight(const QString& text, double fontSize, double width, bool leading = false);
    static double commentCellHeight(const CommentHeightInput& comment, double contentWidth,
                                    double replyContentWidth);
};
