#include "LMRTipView.h"

#include "platform/Geometry.h"
#include "platform/ViewAnimation.h"

#include <QLabel>
#include <QPointer>

using platform::ViewAnimation;

namespace {
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 16;

QColor colorFor(int type) {
    QColor color(type == LMRTipTypeSuccess ? "#00AB65" : type == LMRTipTypeFailure ? "#ED342A" : "#000000");
    color.setAlphaF(0.95f);
    return color;
}
} // namespace

LMRTipView::LMRTipView(const QString& content, int type, QWidget* parent)
    : platform::View(parent), m_label(new QLabel(this)), m_type(type) {
    QFont font = m_label->font();
    font.setPixelSize(14);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    m_label->setText(content);
    const QSize text = m_label->sizeHint();
    const QSize size(text.width() + 2 * kPaddingX, text.height() + 2 * kPaddingY);
    const QRect screen = platform::Screen::bounds();
    setGeometry((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2, size.width(),
                size.height());
    m_label->setGeometry(rect());
    setBackgroundColor(colorFor(type));
    setCornerRadius(5);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::setAlpha(this, 0);
    if (parent) {
        QWidget::show();
        raise();
    }
    showTip();
}

QString LMRTipView::content() const { return m_label->text(); }

void LMRTipView::showTip() {
    platform::setScale(this, 1.3);
    QPointer<LMRTipView> self(this);
    ViewAnimation::animateSpring(
        300, 0, 0.7, 0,
        [this] {
            platform::setScale(this, 1);
            platform::setAlpha(this, 1);
        },
        [self](bool finished) {
            // Not when the pop-in was cut short by the tip going away.
            if (finished && self)
                self->hideTip();
        },
        this);
}

void LMRTipView::hideTip() {
    QPointer<LMRTipView> self(this);
    ViewAnimation::animateSpring(
        400, 1400, 0.7, 0,
        [this] {
            platform::setScale(this, 0.5);
            platform::setAlpha(this, 0);
        },
        [self](bool finished) {
            if (finished && self)
                self->deleteLater();
        },
        this);
}
