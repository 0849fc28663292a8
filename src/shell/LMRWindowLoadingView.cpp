#include "LMRWindowLoadingView.h"

#include "LMRTipView.h"
#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

#include <QFontMetrics>

namespace {
constexpr int kMinBoxWidth = 120;
constexpr int kMaxBoxWidth = 260;
constexpr int kMinBoxHeight = 60;
} // namespace

LMRWindowLoadingView::LMRWindowLoadingView(QWidget* parent) : AttachableView(true, parent) {
    m_loadingView = new platform::View(this);
    m_loadingView->setBackgroundColor(palette::WindowLoadingBox);
    m_tipLabel = new platform::Label(m_loadingView);
    m_tipLabel->setTextColor(Qt::white);
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->setNumberOfLines(0);
    m_tipLabel->setFont(palette::systemFont(palette::TextSize::Body));
    setText(QString());
    platform::setAlpha(this, 0);
}

LMRWindowLoadingView* LMRWindowLoadingView::instanceWindowLoadingView() {
    return new LMRWindowLoadingView;
}

void LMRWindowLoadingView::setText(const QString& text) {
    m_tipLabel->setText(text);
    const QFontMetrics fm(m_tipLabel->font());
    const QRect textRect = fm.boundingRect(QRect(0, 0, kMaxBoxWidth - 40, 1000), Qt::TextWordWrap, text);
    const int w = qBound(kMinBoxWidth, textRect.width() + 40, kMaxBoxWidth);
    const int h = qMax(kMinBoxHeight, textRect.height() + 30);
    const QRect screen = platform::Screen::bounds();
    m_loadingView->setGeometry((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
    m_tipLabel->setGeometry(15, 0, w - 30, h);
}

void LMRWindowLoadingView::show(const QString& text) {
    setText(text);
    m_loadingView->setCornerRadius(6);
    m_loadingView->setClipsToBounds(true);
    platform::setScale(m_loadingView, 1.2);
    appear();
    platform::ViewAnimation::animate(
        300,
        [this] {
            platform::setAlpha(this, 1);
            platform::setScale(m_loadingView, 1);
        },
        {}, this);
}

void LMRWindowLoadingView::fadeOut(int delayMs) {
    platform::ViewAnimation::animate(
        150, delayMs, platform::AnimationCurve::EaseInOut,
        [this] {
            platform::setAlpha(this, 0);
            platform::setScale(m_loadingView, 0.7);
        },
        removeWhenFinished(), this);
}

void LMRWindowLoadingView::hideAnimated() {
    fadeOut(0);
}

void LMRWindowLoadingView::hide(const QString& text) {
    showResult(text, 500);
}

void LMRWindowLoadingView::hideFailure(const QString& text) {
    showResult(text, LMRTipView::kStayMs);
}

void LMRWindowLoadingView::showResult(const QString& text, int keepMs) {
    setText(text);
    // A result that comes while the overlay still fades in (a quick answer)
    // shows at full strength at once: faded, its white text on a light box
    // would be hard to read while it stays.
    platform::ViewAnimation::removeAnimations(this);
    platform::ViewAnimation::removeAnimations(m_loadingView);
    platform::setAlpha(this, 1);
    platform::setScale(m_loadingView, 1);
    // The time it stays counts from when it is on the screen: painted now,
    // not on the next turn of the loop, which a busy machine (or the first
    // drawing of a text's glyphs) may hold up past the whole stay.
    appear();
    m_loadingView->repaint();
    fadeOut(keepMs);
}
