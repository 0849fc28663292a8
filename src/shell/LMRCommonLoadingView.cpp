#include "LMRCommonLoadingView.h"

#include "MultiColorLoadingIndicator.h"
#include "ViewCategories.h"
#include "platform/Geometry.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewAnimation.h"

namespace {
constexpr int kBoxSide = 110;
}

LMRCommonLoadingView::LMRCommonLoadingView(QWidget* parent) : AttachableView(true, parent) {
    const QRect screen = platform::Screen::bounds();
    m_maskImage = new platform::ImageView(this);
    m_maskImage->setGeometry(screen);

    m_containerView = new platform::View(this);
    m_containerView->setBackgroundColor(QColor(0, 0, 0, 204));
    m_containerView->setGeometry((screen.width() - kBoxSide) / 2, (screen.height() - kBoxSide) / 2, kBoxSide,
                                 kBoxSide);

    m_loadingView = new MultiColorLoadingIndicator(m_containerView);
    m_loadingView->setGeometry((kBoxSide - 40) / 2, 18, 40, 40);

    m_tipLabel = new platform::Label(m_containerView);
    m_tipLabel->setGeometry(6, 66, kBoxSide - 12, 30);
    m_tipLabel->setTextColor(Qt::white);
    m_tipLabel->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setPixelSize(13);
    m_tipLabel->setFont(font);
    platform::setAlpha(this, 0);
}

LMRCommonLoadingView* LMRCommonLoadingView::instanceCommonLoadingView() {
    return new LMRCommonLoadingView;
}

void LMRCommonLoadingView::show(const QString& text) {
    m_tipLabel->setText(text);
    m_containerView->setCornerRadius(10);
    m_loadingView->setLineWidth(2);
    m_loadingView->setColorArray({HexToRGB::colorWithHexString(QStringLiteral("#FF912A"), 1),
                                  HexToRGB::colorWithHexString(QStringLiteral("#0FC9F2"), 1),
                                  HexToRGB::colorWithHexString(QStringLiteral("#BE1EF6"), 1),
                                  HexToRGB::colorWithHexString(QStringLiteral("#FF33A0"), 1)});
    m_loadingView->startAnimation();
    platform::setScale(m_containerView, 1.6);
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
    platform::ViewAnimation::animateSpring(
        300, 1400, 0.8, 0,
        [this] {
            platform::setScale(m_containerView, 0.5);
            platform::setAlpha(this, 0);
        },
        removeWhenFinished(), this);
}

void LMRCommonLoadingView::removeFromSuperview() {
    if (m_loadingView) m_loadingView->stopAnimation();
    AttachableView::removeFromSuperview();
}
