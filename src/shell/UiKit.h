#pragma once

#include <functional>

#include "shell/Palette.h"

#include <QColor>
#include <QRect>
#include <QString>

class QWidget;

namespace platform {
class Button;
class Label;
} // namespace platform

// Labels and buttons made from one description. Write the fields in the order
// they are declared: `shell::label({.parent = cell, .colour = palette::Muted,
// .size = palette::TextSize::Caption})`.
namespace shell {

// A type size: one of the palette's, or a pixel size of the 375-point screen
// for the few texts drawn smaller than the palette goes.
struct FontSize {
    int pixels = 0;
    FontSize() = default;
    FontSize(int pixels) : pixels(pixels) {}
    FontSize(palette::TextSize size) : pixels(int(size)) {}
};

struct LabelOptions {
    QWidget* parent = nullptr;
    QRect frame{}; // a null frame leaves the geometry to the owner's layout
    QString text{};
    QColor colour = Qt::black;
    FontSize size = palette::TextSize::Body;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int lines = 1; // 0: as many lines as the text needs
};

platform::Label* label(const LabelOptions& options);

struct ButtonOptions {
    QWidget* parent = nullptr;
    QRect frame{}; // a null frame leaves the geometry to the owner's layout
    QString title{};
    QColor titleColour{}; // invalid: the button's own
    FontSize size{};      // none: the button's own font
    QColor background{};  // invalid: no background
    qreal cornerRadius = 0;
};

platform::Button* button(const ButtonOptions& options);

// A message in an alert with one "确定" button; `done` runs when it is tapped.
void okAlert(const QString& message, QWidget* context, std::function<void(int)> done = {});

} // namespace shell
