#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

namespace community {

// A row of counters: a caption under each number, thin separators between the
// columns and a button over each column. The numbers and the buttons exist once
// makeCounters() is called.
class CounterStrip : public QWidget {
    Q_OBJECT
public:
    CounterStrip(const QStringList& captions, const QRect& frame, QWidget* parent = nullptr);

    int columns() const { return int(m_captions.size()); }
    platform::Label* caption(int column) const { return m_captions.value(column); }
    // Empty until makeCounters().
    QList<platform::Label*> numberLabels() const;
    QList<platform::Button*> columnButtons() const;

    // The numbers, in `accent` (`lastAccent` for the last column when given).
    void makeCounters(const QColor& accent, const QColor& lastAccent = {});
    // One value per column, from the first; makes the counters when needed.
    void setValues(const QList<qint64>& values);

signals:
    void columnTapped(int column);

private:
    QList<platform::Label*> m_captions;
    QList<QPointer<platform::Label>> m_numbers;
    QList<QPointer<platform::Button>> m_columns;
};

// The header of a user's page (0, 0, W, 250): the avatar, the level button
// with its title, the painter badge, the nickname, an action button (follow
// or check-in), and the counter strip with its four captions, three
// separators, and, once shown, the four numbers and the column buttons.
// The pages that use it differ in what the Style says; what the avatar, the
// level button and the action button do is theirs to connect.
class UserHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 250;
    // Accent of the numbers and the page's buttons, and column 3's number.
    static const QColor kAccent;
    static const QColor kTicketAccent;

    struct Style {
        int levelFontSize = 12;
        bool badgeVisibleAtStart = true;
        // The number labels and column buttons exist from the start (with
        // empty numbers), or only once showCounters() is first called.
        bool countersAtStart = false;
    };

    explicit UserHeaderView(const Style& style, QWidget* parent = nullptr);

    platform::Button* headBtn() const { return m_headBtn; }
    platform::ImageView* avatarView() const { return m_avatar; }
    platform::Button* levelButton() const { return m_levelButton; }
    platform::Label* levelLabel() const { return m_levelLabel; }
    platform::ImageView* badge() const { return m_badge; }
    platform::Label* nickLabel() const { return m_nickLabel; }
    platform::Button* actionButton() const { return m_actionButton; }
    QWidget* numView() const { return m_numView; }
    platform::Label* firstLab() const { return m_numView->caption(0); }
    platform::Label* caption(int column) const { return m_numView->caption(column); }
    // Empty until the counters are shown (or from the start, by the Style).
    QList<platform::Label*> numberLabels() const;
    QList<platform::Button*> columnButtons() const;

    // The avatar from `url`, "avatar-default" until (and unless) it loads.
    void setAvatarURL(const QString& url);
    // Column 0's caption and the four numbers.
    void showCounters(const QString& firstCaption, const std::array<qint64, 4>& values);

signals:
    void columnTapped(int column);

private:
    QPointer<platform::Button> m_headBtn;
    QPointer<platform::ImageView> m_avatar;
    QPointer<platform::Button> m_levelButton;
    QPointer<platform::Label> m_levelLabel;
    QPointer<platform::ImageView> m_badge;
    QPointer<platform::Label> m_nickLabel;
    QPointer<platform::Button> m_actionButton;
    QPointer<CounterStrip> m_numView;
};

} // namespace community
