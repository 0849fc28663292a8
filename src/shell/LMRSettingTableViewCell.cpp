/*
 * Builds the settings row's icon and title and keeps them placed. The cell watches its content
 * view for resizes and lays both out again each time. A free function makes the disclosure
 * indicator that the lists use as a row's accessory.
 */
#include "LMRSettingTableViewCell.h"

#include "Palette.h"
#include "platform/base/Images.h"

#include <QEvent>

LMRSettingTableViewCell::LMRSettingTableViewCell(QWidget* parent) : platform::TableViewCell(parent) {
    m_iconImageView = new platform::ImageView(contentView());
    m_iconImageView->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_titleLabel = new platform::Label(contentView());
    m_titleLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    m_titleLabel->setTextColor(palette::TextDark);
    // The constructor lays out once for the starting size; after that, every content-view resize
    // goes through eventFilter.
    contentView()->installEventFilter(this);
    layoutViews();
}

bool LMRSettingTableViewCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == contentView() && event->type() == QEvent::Resize) layoutViews();
    return platform::TableViewCell::eventFilter(watched, event);
}

void LMRSettingTableViewCell::layoutViews() {
    const int h = contentView()->height();
    // The icon sits 15 in from the left and is centred vertically: a 44-high row puts it at y (44
    // - 22) / 2 = 11.
    m_iconImageView->setGeometry(15, (h - kIconSize) / 2, kIconSize, kIconSize);
    // The title starts at 15 + 22 + 13 = 50 and takes the rest of the width, clamped at 0.
    const int x = 15 + kIconSize + 13;
    m_titleLabel->setGeometry(x, 0, qMax(0, contentView()->width() - x), h);
}

platform::ImageView* shell::settingIndicator(IndicatorWidth width) {
    // The indicator is created without a parent, so whoever receives it must give it one.
    auto* indicator = new platform::ImageView;
    indicator->setImage(platform::Images::named(QStringLiteral("setting-indicator")));
    indicator->resize(width == IndicatorWidth::Narrow ? QSize(8, 14) : indicator->sizeHint());
    return indicator;
}
