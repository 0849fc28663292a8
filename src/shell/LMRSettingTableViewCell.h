#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QPointer>

// The icon-and-title row of the settings lists, the user centre and other
// users' pages. It only holds its views: each list sets the title, the icon,
// the accessory and the selection style.
class LMRSettingTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kIconSize = 22;
    // The reuse identifier of every list that shows these rows.
    static inline const QString Identifier = QStringLiteral("LMRSettingTableViewCell");

    // A row's fixed title and icon name, as the user pages list them.
    struct Item {
        const char16_t* title;
        const char* icon;
    };

    explicit LMRSettingTableViewCell(QWidget* parent = nullptr);

    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::ImageView* iconImageView() const { return m_iconImageView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutViews();

    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::ImageView> m_iconImageView;
};

namespace shell {
// How wide the settings rows' disclosure indicator stands: squeezed into
// 8 × 14 on the settings and account pages, at its picture's own size on the
// user centre, other users' pages and the level page.
enum class IndicatorWidth { Narrow, Picture };
// The disclosure indicator ("setting-indicator") as a row's accessory view.
platform::ImageView* settingIndicator(IndicatorWidth width = IndicatorWidth::Narrow);
} // namespace shell
