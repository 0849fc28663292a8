/*
 * Builds a user profile header: a round avatar inside a tappable button, a level button with its
 * label, a badge image, the nickname, an action button, and a strip of four counters. CounterStrip
 * splits its width into equal columns, with captions and separators made at construction. Its
 * number labels and tap buttons are added later by makeCounters, which builds them only once. Each
 * column tap goes out as columnTapped with the column's index and is passed on by the header.
 */
#include "UserHeaderView.h"

#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "shell/Function.h"
#include "shell/Palette.h"

#include <QUrl>

namespace community {

const QColor UserHeaderView::kAccent{0x33, 0xA5, 0xDA};
const QColor UserHeaderView::kTicketAccent{0xFF, 0x77, 0xA0};

namespace {
// Sizes in pixels on a default font.
QFont systemFont(int size) {
    QFont font;
    font.setPixelSize(size);
    return font;
}
} // namespace

UserHeaderView::UserHeaderView(const Style& style, QWidget* parent) : QWidget(parent) {
    const int w = platform::Screen::width();
    setGeometry(0, 0, w, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    m_headBtn = new platform::Button(this);
    m_headBtn->setGeometry((w - 100) / 2, 30, 100, 100);
    m_avatar = new platform::ImageView(m_headBtn);
    m_avatar->setGeometry(0, 0, 100, 100);
    m_avatar->setCornerRadius(50);
    m_avatar->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // Clicks pass through the image to m_headBtn underneath, so the whole avatar is the button's
    // tap area.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_levelButton = new platform::Button(this);
    m_levelButton->setGeometry((w - 130) / 2, 108, 130, 30);
    m_levelButton->setBackgroundImage(platform::Images::named(QStringLiteral("user-rank")));
    m_levelLabel = new platform::Label(this);
    // Two points below the level button's top and 20 tall, so the text sits on the upper part of
    // its 30-point background image.
    m_levelLabel->setGeometry((w - 130) / 2, 110, 130, 20);
    m_levelLabel->setAttribute(Qt::WA_TranslucentBackground);
    // Lets taps reach m_levelButton under the label.
    m_levelLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_levelLabel->setTextColor(Qt::white);
    m_levelLabel->setFont(systemFont(style.levelFontSize));
    m_levelLabel->setAlignment(Qt::AlignCenter);

    m_badge = new platform::ImageView(this);
    // Its right edge, (w - 130) / 2 + 130, lines up with the level button's. At y 80 it overlaps
    // the right side of the avatar.
    m_badge->setGeometry((w - 130) / 2 + 100, 80, 30, 30);
    m_badge->setImage(platform::Images::named(QStringLiteral("avatar-v-icon")));
    m_badge->setVisible(style.badgeVisibleAtStart);

    m_nickLabel = new platform::Label(this);
    m_nickLabel->setGeometry((w - 200) / 2, 140, 200, 25);
    m_nickLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_nickLabel->setTextColor(Qt::black);
    m_nickLabel->setFont(systemFont(15));
    m_nickLabel->setAlignment(Qt::AlignCenter);

    m_actionButton = new platform::Button(this);
    m_actionButton->setGeometry((w - 60) / 2, 170, 60, 20);

    m_numView = new CounterStrip({QStringLiteral("份猜图"), QStringLiteral("份日常"), QStringLiteral("Liked"),
                                  QStringLiteral("张车票")},
                                 QRect(0, 200, w, 50), this);
    // Passed on unchanged, so code using the header sees column taps without reaching into the
    // strip.
    connect(m_numView, &CounterStrip::columnTapped, this, &UserHeaderView::columnTapped);
    // When the style leaves counters off at first, showCounters builds them later.
    if (style.countersAtStart) m_numView->makeCounters(kAccent, kTicketAccent);
}

QList<platform::Label*> UserHeaderView::numberLabels() const {
    return m_numView->numberLabels();
}

QList<platform::Button*> UserHeaderView::columnButtons() const {
    return m_numView->columnButtons();
}

void UserHeaderView::setAvatarURL(const QString& url) {
    m_avatar->setImageWithURL(QUrl(url), platform::Images::named(QStringLiteral("avatar-default")));
}

void UserHeaderView::showCounters(const QString& firstCaption, const std::array<qint64, 4>& values) {
    // Does nothing once counters exist, so repeated calls only update the caption and values.
    m_numView->makeCounters(kAccent, kTicketAccent);
    // Only the first caption is replaced; the other three keep the constructor's captions.
    m_numView->caption(0)->setText(firstCaption);
    m_numView->setValues({values[0], values[1], values[2], values[3]});
}

// ------------------------------------------------------------ counters

CounterStrip::CounterStrip(const QStringList& captions, const QRect& frame, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    const int w = frame.width();
    const int n = int(captions.size());
    for (int i = 0; i < n; ++i) {
        platform::Label* caption =
            Function::setLabWithFrame(QRect(i * w / n, 20, w / n, 20), captions[i], Qt::black, 12);
        caption->setParent(this);
        caption->show();
        m_captions << caption;
    }
    // Starts at 1, giving n - 1 separators between columns and none at the outer edges.
    for (int i = 1; i < n; ++i) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("separator"));
        // One point wide: widget geometry has no half points.
        line->setGeometry(QRect(i * w / n, 5, 1, 30));
        line->setAutoFillBackground(true);
        // A role of its own: in a list's viewport it would fill with the
        // list's (white).
        line->setBackgroundRole(QPalette::Window);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, palette::withAlpha(palette::HeaderDivider, 0.5));
        line->setPalette(pal);
    }
}

QList<platform::Label*> CounterStrip::numberLabels() const {
    QList<platform::Label*> out;
    for (const auto& l : m_numbers)
        out << l.data();
    return out;
}

QList<platform::Button*> CounterStrip::columnButtons() const {
    QList<platform::Button*> out;
    for (const auto& b : m_columns)
        out << b.data();
    return out;
}

void CounterStrip::makeCounters(const QColor& accent, const QColor& lastAccent) {
    // Builds only once: the first call decides the colours, and later calls return.
    if (!m_numbers.isEmpty()) return;
    const int w = width();
    const int n = columns();
    for (int i = 0; i < n; ++i) {
        // Only the last column takes lastAccent, and only when that is a valid colour; in the
        // header that column shows tickets.
        const QColor colour = i == n - 1 && lastAccent.isValid() ? lastAccent : accent;
        platform::Label* number =
            Function::setLabWithFrame(QRect(i * w / n, 0, w / n, 20), QString(), colour, 12);
        number->setParent(this);
        number->show();
        m_numbers << number;
        auto* column = new platform::Button(this);
        // Each button is 50 tall, covering both the number row and the caption row below it.
        column->setGeometry(i * w / n, 0, w / n, 50);
        // The column index is also stored as the button's "tag" property.
        column->setProperty("tag", i);
        connect(column, &platform::Button::clicked, this, [this, i] { emit columnTapped(i); });
        column->show();
        m_columns << column;
    }
}

void CounterStrip::setValues(const QList<qint64>& values) {
    // If no counters exist yet, values set now get number labels built with black as the accent.
    if (m_numbers.isEmpty()) makeCounters(Qt::black);
    // Values beyond the number labels are ignored, and a number label that has already been
    // destroyed is skipped.
    for (int i = 0; i < values.size() && i < m_numbers.size(); ++i)
        if (m_numbers[i]) m_numbers[i]->setText(QString::number(values[i]));
}

} // namespace community
