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
