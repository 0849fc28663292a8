/*
 * Builds a rounded, clipped cell whose content view holds a cover image, a dark shade and a white
 * title label, all created in the constructor. `resizeEvent` lays them out on each resize from the
 * `Look` values.
 */
#include "CoverTitleCell.h"

#include "shell/Palette.h"

namespace {
// A dark fade under a white title, so that it reads on any cover.
platform::View* titleShade(QWidget* parent) {
    auto* shade = new platform::View(parent);
    shade->setBackgroundColor(palette::CoverTitleShade);
    // Mouse events pass through the shade to the cell beneath.
    shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    return shade;
}
} // namespace

daily::CoverTitleCell::CoverTitleCell(const Look& look, QWidget* parent)
    : platform::CollectionViewCell(parent), m_look(look) {
    contentView()->setCornerRadius(look.cornerRadius);
    contentView()->setClipsToBounds(true);
    contentView()->setBackgroundColor(palette::Placeholder);
    m_coverImage = new platform::ImageView(contentView());
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // Created after the image and before the label, so it stacks above the cover and under the
    // title.
    m_shade = titleShade(contentView());
    m_nameLabel = new platform::Label(contentView());
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setFont(look.font);
}

void daily::CoverTitleCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int strip = m_look.stripHeight;
    m_coverImage->setGeometry(contentView()->rect());
    // The strip sits at the cell's foot: height 200 with a strip of 40 gives y from 160 to 200.
    m_shade->setGeometry(0, height() - strip, width(), strip);
    // Inset on both sides: width 300 with an inset of 12 gives x = 12 and a width of 276.
    m_nameLabel->setGeometry(m_look.titleInset, height() - strip, width() - 2 * m_look.titleInset, strip);
}
