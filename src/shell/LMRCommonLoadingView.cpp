#include "LMRCommonLoadingView.h"

#include "platform/Geometry.h"
#include "platform/ViewAnimation.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

using platform::ViewAnimation;

namespace {
constexpr int kFrameMs = 33;
constexpr int kStepsPerTurn = 30;
} // namespace

LMRMultiColorLoadingIndicator::LMRMultiColorLoadingIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

LMRMultiColorLoadingIndicator::~LMRMultiColorLoadingIndicator() {
    stopAnimating();
}

void LMRMultiColorLoadingIndicator::setLineWidth(qreal width) {
    m_lineWidth = width;
    update();
}

void LMRMultiColorLoadingIndicator::setColors(const QList<QColor>& colors) {
    m_colors = colors.isEmpty() ? QList<QColor>{Qt::gray} : colors;
    update();
}

void LMRMultiColorLoadingIndicator::startAnimating() {
    if (m_task) return;
    m_task = platform::Scheduler::instance().repeat(
        kFrameMs,
        [this] {
            ++m_step;
            update();
        },
        this);
}

void LMRMultiColorLoadingIndicator::stopAnimating() {
    if (!m_task) return;
    platform::Scheduler::instance().cancel(m_task);
    m_task = 0;
}

void LMRMultiColorLoadingIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int turn = m_step / kStepsPerTurn;
    QPen pen(m_colors.at(turn % m_colors.size()), m_lineWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const qreal inset = m_lineWidth / 2 + 1;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const int start = -(m_step % kStepsPerTurn) * 360 / kStepsPerTurn;
    p.drawArc(ring, start * 16, 270 * 16);
}

LMRCommonLoadingView* LMRCommonLoadingView::instanceCommonLoadingView() {
    return new LMRCommonLoadingView;
}

LMRCommonLoadingView::LMRCommonLoadingView(QWidget* parent)
    : platform::View(parent), m_containerView(new platform::View(this)),
      m_loadingView(new LMRMultiColorLoadingIndicator(m_containerView)),
      m_tipLabel(new QLabel(m_containerView)) {
    setGeometry(platform::Screen::bounds());
    const QSize box(120, 120);
    m_containerView->setGeometry((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(),
                                 box.height());
    m_containerView->setBackgroundColor(QColor(0, 0, 0, 190));
    m_containerView->setClipsToBounds(true);
    m_loadingView->setGeometry((box.width() - 40) / 2, 22, 40, 40);
    m_tipLabel->setGeometry(6, 72, box.width() - 12, 40);
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->setWordWrap(true);
    QPalette pal = m_tipLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_tipLabel->setPalette(pal);
    QFont font = m_tipLabel->font();
    font.setPixelSize(13);
    m_tipLabel->setFont(font);
    platform::setAlpha(this, 0);
}

void LMRCommonLoadingView::show(const QString& text) {
    m_tipLabel->setText(text);
    m_containerView->setCornerRadius(10);
    m_loadingView->setLineWidth(2);
    m_loadingView->setColors({QColor("#FF912A"), QColor("#0FC9F2"), QColor("#BE1EF6"), QColor("#FF33A0")});
    m_loadingView->startAnimating();
    platform::setScale(m_containerView, 1.6);
    m_shown = true;
    appear();
    ViewAnimation::animateSpring(250, 0, 0.8, 0, [this] {
        platform::setScale(m_containerView, 1);
        platform::setAlpha(this, 1);
    });
}

void LMRCommonLoadingView::appear() {
    // Never as a window of its own.
    if (!m_shown || !parentWidget()) return;
    QWidget::show();
    raise();
}

bool LMRCommonLoadingView::event(QEvent* e) {
    const bool handled = platform::View::event(e);
    if (e->type() == QEvent::ParentChange) appear();
    return handled;
}

void LMRCommonLoadingView::hide(const QString& text) {
    m_tipLabel->setText(text);
    QPointer<LMRCommonLoadingView> self(this);
    ViewAnimation::animateSpring(
        300, 1400, 0.8, 0,
        [this] {
            platform::setScale(m_containerView, 0.5);
            platform::setAlpha(this, 0);
        },
        [self](bool finished) {
            if (self && finished) self->removeFromSuperview();
        },
        this);
}

void LMRCommonLoadingView::removeFromSuperview() {
    m_shown = false;
    m_loadingView->stopAnimating();
    platform::View::removeFromSuperview();
}
