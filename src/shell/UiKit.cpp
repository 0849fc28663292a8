/*
 * Builds platform labels and buttons from option structs and shows alerts with one button. A label
 * takes every option; a button takes only the options that are set.
 */
#include "shell/UiKit.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace shell {

platform::Label* label(const LabelOptions& options) {
    auto* l = new platform::Label(options.parent);
    if (!options.frame.isNull()) l->setGeometry(options.frame);
    l->setText(options.text);
    l->setTextColor(options.colour);
    QFont font;
    // A size of zero or below still gives a 1-pixel font, since a pixel size must be positive.
    font.setPixelSize(qMax(1, options.size.pixels));
    l->setFont(font);
    l->setAlignment(options.alignment);
    l->setNumberOfLines(options.lines);
    return l;
}

platform::Button* button(const ButtonOptions& options) {
    auto* b = new platform::Button(options.parent);
    if (!options.frame.isNull()) b->setGeometry(options.frame);
    b->setTitle(options.title);
    if (options.titleColour.isValid()) b->setTitleColor(options.titleColour);
    // A zero size keeps the button's own font instead of setting a pixel size of 0.
    if (options.size.pixels > 0) {
        QFont font;
        font.setPixelSize(options.size.pixels);
        b->setFont(font);
    }
    if (options.background.isValid()) b->setBackgroundColor(options.background);
    if (options.cornerRadius > 0) b->setCornerRadius(options.cornerRadius);
    return b;
}

void okAlert(const QString& message, QWidget* context, std::function<void(int)> done) {
    // The title is empty and there are no further buttons.
    platform::AlertController::alert(QString(), message, QStringLiteral("确定"), {}, std::move(done))
        ->show(context);
}

} // namespace shell
