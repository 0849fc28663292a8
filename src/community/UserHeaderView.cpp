#include "UserHeaderView.h"

#include "platform/Geometry.h"
#include "platform/Images.h"
#include "shell/Function.h"

#include <QUrl>

namespace community {

const QColor UserHeaderView::kAccent{0x33, 0xA5, 0xDA};
const QColor UserHeaderView::kTicketAccent{0xFF, 0x77, 0xA0};

namespace {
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
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_levelButton = new platform::Button(this);
    m_levelButton->setGeometry((w - 130) / 2, 108, 130, 30);
    m_levelButton->setBackgroundImage(platform::Images::named(QStringLiteral("user-rank")));
    m_levelLabel = new platform::Label(this);
    m_levelLabel->setGeometry((w - 130) / 2, 110, 130, 20);
    m_levelLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_levelLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_levelLabel->setTextColor(Qt::white);
    m_levelLabel->setFont(systemFont(style.levelFontSize));
    m_levelLabel->setAlignment(Qt::AlignCenter);

    m_badge = new platform::ImageView(this);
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

    m_numView = new QWidget(this);
    m_numView->setGeometry(0, 200, w, 50);
    m_numView->setAttribute(Qt::WA_TranslucentBackground);
    const QStringList captions{QStringLiteral("份猜图"), QStringLiteral("份日常"), QStringLiteral("Liked"),
                               QStringLiteral("张车票")};
    for (int i = 0; i < 4; ++i) {
        platform::Label* caption =
            Function::setLabWithFrame(QRect(i * w / 4, 20, w / 4, 20), captions[i], Qt::black, 12);
        caption->setParent(m_numView);
        caption->show();
        m_captions[i] = caption;
    }
    for (int i = 1; i < 4; ++i) {
        auto* line = new QWidget(m_numView);
        line->setObjectName(QStringLiteral("separator"));
        // One point wide: widget geometry has no half points.
        line->setGeometry(QRect(i * w / 4, 5, 1, 30));
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        QColor grey(Qt::gray);
        grey.setAlphaF(0.5f);
        pal.setColor(QPalette::Window, grey);
        line->setPalette(pal);
    }
    if (style.countersAtStart) makeCounters();
}

QList<platform::Label*> UserHeaderView::numberLabels() const {
    QList<platform::Label*> out;
    for (const auto& l : m_numbers)
        out << l.data();
    return out;
}

QList<platform::Button*> UserHeaderView::columnButtons() const {
    QList<platform::Button*> out;
    for (const auto& b : m_columns)
        out << b.data();
    return out;
}

void UserHeaderView::makeCounters() {
    if (!m_numbers.isEmpty()) return;
    const int w = platform::Screen::width();
    for (int i = 0; i < 4; ++i) {
        platform::Label* number = Function::setLabWithFrame(QRect(i * w / 4, 0, w / 4, 20), QString(),
                                                            i == 3 ? kTicketAccent : kAccent, 12);
        number->setParent(m_numView);
        number->show();
        m_numbers << number;
        auto* column = new platform::Button(m_numView);
        column->setGeometry(i * w / 4, 0, w / 4, 50);
        column->setProperty("tag", i);
        connect(column, &platform::Button::clicked, this, [this, i] { emit columnTapped(i); });
        column->show();
        m_columns << column;
    }
}

void UserHeaderView::setAvatarURL(const QString& url) {
    m_avatar->setImageWithURL(QUrl(url), platform::Images::named(QStringLiteral("avatar-default")));
}

void UserHeaderView::showCounters(const QString& firstCaption, const std::array<qint64, 4>& values) {
    makeCounters();
    m_captions[0]->setText(firstCaption);
    for (int i = 0; i < 4; ++i)
        if (m_numbers.value(i)) m_numbers[i]->setText(QString::number(values[i]));
}

} // namespace community
