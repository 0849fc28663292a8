#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace originals {

// The screen's background, without reaching its children (as a style sheet would).
inline void paintScreenBackground(QWidget* view, const QColor& colour) {
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, colour);
    view->setPalette(p);
}

} // namespace originals
