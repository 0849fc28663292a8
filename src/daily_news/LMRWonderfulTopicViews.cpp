/*
 * Lays out a topic tile. The cover fills the whole cell, and a translucent black band kNameHeight
 * high runs along its bottom edge, holding the white title inset 6 on each side. The geometry is
 * recomputed on every resize from the event's new size.
 */
#include "LMRWonderfulTopicViews.h"

#include "shell/Palette.h"

#include <QResizeEvent>

LMRWonderfulTopicCollectionViewCell::LMRWonderfulTopicCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    QWidget* content = contentView();
    contentView()->setCornerRadius(4);
    m_coverImage = new platform::ImageView(content);
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::Placeholder);
    m_nameBand = new platform::View(content);
    m_nameBand->setBackgroundColor(QColor(0, 0, 0, 110));
    m_nameLabel = new platform::Label(m_nameBand);
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setFont(palette::systemFont(palette::TextSize::Footnote));
}

void LMRWonderfulTopicCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QSize size = event->size();
    m_coverImage->setGeometry(0, 0, size.width(), size.height());
    // The band is created after the cover, so as a later sibling it paints over the cover.
    m_nameBand->setGeometry(0, size.height() - kNameHeight, size.width(), kNameHeight);
    m_nameLabel->setGeometry(6, 0, size.width() - 12, kNameHeight);
}
