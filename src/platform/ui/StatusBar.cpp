/*
 * Keeps one process-wide status-bar state in a function-local static; each setter emits changed()
 * only when its value differs, setHidden alone passing animated through, while reset() always
 * emits changed(false).
 */
#include "platform/ui/StatusBar.h"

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

void StatusBar::setNetworkActivityIndicatorVisible(bool visible) {
    if (visible == m_networkActivity) return;
    m_networkActivity = visible;
    emit changed(false);
}

void StatusBar::reset() {
    m_hidden = false;
    m_style = Style::Default;
    m_networkActivity = false;
    emit changed(false);
}

} // namespace platform
