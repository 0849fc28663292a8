/*
 * Caption strip: a padded, centred, word-wrapped white label on the caption shade, whose height is
 * measured for a given width.
 */
#include "XJCaptionView.h"

#include "shell/Palette.h"
#include <QLabel>

namespace {
constexpr int kPadding = 10;
} // namespace

XJCaptionView::XJCaptionView(const XJPhoto::Ptr& photo, QWidget* parent)
    : QWidget(parent), m_photo(photo), m_label(new QLabel(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, palette::PhotoCaptionShade);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(palette::systemFont(palette::TextSize::Headline));
    // A null photo leaves the label empty.
    m_label->setText(photo ? photo->caption() : QString());
}

QSize XJCaptionView::sizeThatFits(const QSize& size) const {
    // For example, width 320 gives the label 300 and a height of its wrapped text plus 20; widths
    // under 20 clamp to 0.
    const int width = qMax(0, size.width() - 2 * kPadding);
    return QSize(size.width(), m_label->heightForWidth(width) + 2 * kPadding);
}

void XJCaptionView::resizeEvent(QResizeEvent*) {
    m_label->setGeometry(rect().adjusted(kPadding, kPadding, -kPadding, -kPadding));
}
