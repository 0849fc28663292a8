/*
 * Draws a two-colour progress bar from stacked child views: the unfilled layer with its label, a
 * clipping fill view sized to the progress that holds the contrasting label, and a border on top.
 * zdFrame lays every layer over the full bounds, then applyProgress narrows the fill.
 */
#include "ZDProgressView.h"

#include "Palette.h"
#include <QFontDatabase>
#include <QPainter>
#include <cmath>

namespace {

// The bar's border, drawn above the layers.
class BorderView : public QWidget {
public:
    BorderView(ZDProgressView* bar) : QWidget(bar), m_bar(bar) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int w = m_bar->borderWidth();
        // No border is drawn for a width of zero or less, or while the fill colour is unset.
        if (w <= 0 || !m_bar->prsColor().isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_bar->prsColor(), w));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the path, so insetting by half its width keeps the stroke inside the
        // widget; the radius shrinks by the same half to follow the bar's rounded edge.
        const QRectF r = QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
        const qreal radius = qMax<qreal>(0, m_bar->cornerRadius() - w / 2.0);
        p.drawRoundedRect(r, radius, radius);
    }

private:
    ZDProgressView* m_bar;
};

platform::Label* makeLabel(QWidget* parent) {
    auto* label = new platform::Label(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(palette::systemFont(palette::TextSize::Headline));
    return label;
}

} // namespace

ZDProgressView::ZDProgressView(const QRect& frame, QWidget* parent) : platform::View(parent) {
    // The layers must exist before setFrame lays them out.
    zdInit();
    setFrame(frame);
}

void ZDProgressView::zdInit() {
    // The bar clips to its rounded shape, so the square corners of the
    // unfilled layer never show outside the border.
    setClipsToBounds(true);
    m_twoView = new platform::View(this);
    m_twoView->setClipsToBounds(true);
    m_twoLabel = makeLabel(this);
    m_oneView = new platform::View(this);
    m_oneView->setClipsToBounds(true);
    // As a child of the fill view, only the part over the fill shows. Its full-width geometry
    // keeps the text still as the fill grows.
    m_oneLabel = makeLabel(m_oneView);
    m_border = new BorderView(this);
}

void ZDProgressView::setFrame(const QRect& frame) {
    setGeometry(frame);
    zdFrame(frame);
}

void ZDProgressView::zdFrame(const QRect& frame) {
    const QRect bounds(0, 0, frame.width(), frame.height());
    setCornerRadius(frame.height() / 2.0);
    m_oneView->setGeometry(bounds);
    m_oneView->setCornerRadius(frame.height() / 2.0);
    m_oneLabel->setGeometry(bounds);
    m_twoView->setGeometry(bounds);
    m_twoLabel->setGeometry(bounds);
    m_border->setGeometry(bounds);
    applyProgress();
}

void ZDProgressView::applyProgress() {
    // With no progress set, the fill keeps the full bounds that zdFrame gave it.
    if (!m_progress) return;
    // A width of 200 and a progress of 0.35 give a fill of 70. Negative values clamp to 0, and NaN
    // or infinity give 0.
    const double w = width() * *m_progress;
    m_oneView->setGeometry(0, 0, std::isfinite(w) ? int(std::lround(qBound(0.0, w, double(width())))) : 0,
                           height());
}

void ZDProgressView::setNoColor(const QColor& color) {
    m_noColor = color;
    m_twoView->setBackgroundColor(color);
    m_oneLabel->setTextColor(color);
}

void ZDProgressView::setPrsColor(const QColor& color) {
    m_prsColor = color;
    m_oneView->setBackgroundColor(color);
    m_twoLabel->setTextColor(color);
    m_border->update();
}

void ZDProgressView::setProgressValue(double value) {
    m_progress = value;
    applyProgress();
}

void ZDProgressView::setText(const QString& text) {
    m_oneLabel->setText(text);
    m_twoLabel->setText(text);
}

void ZDProgressView::setTextFont(const QFont& font) {
    m_oneLabel->setFont(font);
    m_twoLabel->setFont(font);
}

void ZDProgressView::setBorderWidth(int width) {
    m_borderWidth = width;
    m_border->update();
}
