/*
 * A singleton that holds whether the status bar is hidden and its style. Each setter emits changed
 * only when its value differs.
 */
#include "StatusBar.h"

namespace platform {

StatusBar& StatusBar::shared() {
    static StatusBar bar;
    return bar;
}

void StatusBar::setHidden(bool hidden, bool animated) {
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    emit changed(animated);
}

void StatusBar::setStyle(Style style) {
    if (style == m_style) return;
    m_style = style;
    emit changed(false);
}

void StatusBar::reset() {
    m_hidden = false;
    m_style = Style::Default;
    // Unlike the setters, reset emits even when nothing changed.
    emit changed(false);
}

} // namespace platform
