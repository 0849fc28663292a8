/*
 * Builds a centred tip sized to its text, coloured by its type and closed to touches, and starts
 * its whole life from the constructor. showTip springs it in from 1.3 times its size. Its
 * completion always calls hideTip, which waits kStayMs, then shrinks it to half size, fades it,
 * and lets removeWhenFinished take it away.
 */
#include "LMRTipView.h"

#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ViewAnimation.h"

#include <QFontMetricsF>
#include <cmath>

LMRTipView::LMRTipView(const QString& content, int type, QWidget* parent)
    : AttachableView(false, parent), m_type(type) {
    m_label = new platform::Label(this);
    m_label->setTextColor(Qt::white);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setNumberOfLines(0);
    const QFont font = palette::boldSystemFont(palette::TextSize::Body);
    m_label->setFont(font);
    m_label->setText(content);
    // Empty content measures as zero, so the box is only the padding, 28 by 32; text measuring
    // 100.2 by 20 gives 129 by 52.
    const QSizeF text = content.isEmpty() ? QSizeF(0, 0) : QFontMetricsF(font).size(0, content);
    // Rounded up so a fractional text width never clips the last glyph.
    const int w = int(std::ceil(text.width())) + 28;
    const int h = int(std::ceil(text.height())) + 32;
    // Centred on the screen in the coordinates of whatever view it joins.
    setGeometry((platform::Screen::width() - w) / 2, (platform::Screen::height() - h) / 2, w, h);
    m_label->setGeometry(0, 0, w, h);
    setBackgroundColor(colorForType(type));
    setCornerRadius(5);
    platform::setUserInteractionEnabled(this, false);
    // Starts invisible; the spring in showTip brings alpha to 1.
    platform::setAlpha(this, 0);
    showTip();
}

QColor LMRTipView::colorForType(int type) {
    switch (type) {
    case LMRTipTypeSuccess:
        return palette::withAlpha(palette::Success, 0.95);
    case LMRTipTypeFailure:
        return palette::withAlpha(palette::Failure, 0.95);
    default:
        return palette::withAlpha(palette::Plain, 0.95);
    }
}

void LMRTipView::showTip() {
    // Set before the animation so the pop-in shrinks from 1.3 to its natural size.
    platform::setScale(this, 1.3);
    platform::ViewAnimation::animateSpring(
        300, 0, 0.7, 0,
        [this] {
            platform::setScale(this, 1);
            platform::setAlpha(this, 1);
        },
        // Also when the pop-in was cut short: the tip always leaves.
        [this](bool) { hideTip(); }, this);
}

void LMRTipView::hideTip() {
    platform::ViewAnimation::animateSpring(
        400, kStayMs, 0.7, 0,
        [this] {
            platform::setScale(this, 0.5);
            platform::setAlpha(this, 0);
        },
        removeWhenFinished(), this);
}
