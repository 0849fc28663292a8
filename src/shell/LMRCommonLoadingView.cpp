#include "LMRCommonLoadingView.h"

#include "LMRTipView.h"
#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ViewAnimation.h"

namespace {
constexpr int kBoxSide = 120;
}

LMRCommonLoadingView::LMRCommonLoadingView(QWidget* parent) : AttachableView(true, parent) {
    const QRect screen = platform::Screen::bounds();
    m_maskImage = new platform::ImageView(this);
    m_maskImage->setGeometry(screen);

    m_containerView = new platform::View(this);
    m_containerView->setBackgroundColor(palette::LoadingBox);
    m_containerView->setGeometry((screen.width() - kBoxSide) / 2, (screen.height() - kBoxSide) / 2, kBoxSide,
                                 kBoxSide);

    m_loadingView = new LMRMultiColorLoadingIndicator(m_containerView);
    m_loadingView->setGeometry((kBoxSide - 40) / 2, 22, 40, 40);

    m_tipLabel = new platform::Label(m_containerView);
    m_tipLabel->setGeometry(6, 72, kBoxSide - 12, 40);
    m_tipLabel->setTextColor(Qt::white);
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->setNumberOfLines(0);
    m_tipLabel->setFont(palette::systemFont(palette::TextSize::Footnote));
    platform::setAlpha(this, 0);
}

LMRCommonLoadingView* LMRCommonLoadingView::instanceCommonLoadingView() {
    return new LMRCommonLoadingView;
}

void LMRCommonLoadingView::show(const QString& text) {
    m_tipLabel->setText(text);
    m_containerView->setCornerRadius(10);
    m_loadingView->setLineWidth(2);
    m_loadingView->setColors(QList<QColor>(std::begin(palette::LoadingRing), std::end(palette::LoadingRing)));
    m_loadingView->startAnimating();
    platform::setScale(m_containerView, 1.6);
    appear();
    platform::ViewAnimation::animateSpring(
        250, 0, 0.8, 0,
        [this] {
            platform::setScale(m_containerView, 1);
            platform::setAlpha(this, 1);
        },
        {}, this);
}

void LMRCommonLoadingView::hide(const QString& text) {
    m_tipLabel->setText(text);
    // The result reads at full strength from the start, also when it comes
    // while the overlay still springs in, and its stay counts from when it is
    // on the screen: painted now, not on the next turn of the loop, which a
    // busy machine (or the first drawing of a text's glyphs) may hold up past
    // the whole stay.
    platform::ViewAnimation::removeAnimations(this);
    platform::ViewAnimation::removeAnimations(m_containerView);
    platform::setAlpha(this, 1);
    platform::setScale(m_containerView, 1);
    appear();
    m_containerView->repaint();
    platform::ViewAnimation::animateSpring(
        300, LMRTipView::kStayMs, 0.8, 0,
        [this] {
            platform::setScale(m_containerView, 0.5);
            platform::setAlpha(this, 0);
        },
        removeWhenFinished(), this);
}

void LMRCommonLoadingView::removeFromSuperview() {
    if (m_loadingView) m_loadingView->stopAnimating();
    AttachableView::removeFromSuperview();
}
