/*
 * Builds the painter card that heads both grids of the painter page and lays it out by hand. Every
 * widget sits on one content widget, so setCardShown can hide the whole card while the header view
 * itself stays in the list. setPaintingInfoModel fills the widgets from a card and lays them out
 * again, and resizeEvent repeats that layout. The tab buttons switch the owner's two grids, and
 * the daily button opens the painter's user centre.
 */
#include "LMRUserOriginalInfoCollectionHeaderView.h"

#include "community/CommunityRoutes.h"
#include "platform/base/Images.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QFontMetrics>
#include <QUrl>

LMRUserOriginalInfoCollectionHeaderView::LMRUserOriginalInfoCollectionHeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    // Every child below hangs off m_content, not the header, so hiding m_content hides the card
    // while the header widget stays shown.
    m_content = new QWidget(this);
    avatarImage = new platform::ImageView(m_content);
    avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // A radius of half the 105-pixel avatar side turns the square image into a circle.
    avatarImage->setCornerRadius(52.5);
    avatarImage->setBorder(2, Qt::white);
    avatarVIcon = new platform::ImageView(m_content);
    avatarVIcon->hide();
    nickNameLabel =
        shell::label({.parent = m_content, .colour = palette::TextDark, .size = palette::TextSize::Headline});
    genderIcon = new platform::ImageView(m_content);
    paintingCountLabel = shell::label({.parent = m_content,
                                       .colour = palette::TextDark,
                                       .size = palette::TextSize::Headline,
                                       .alignment = Qt::AlignCenter});
    guessCountLabel = shell::label({.parent = m_content,
                                    .colour = palette::TextDark,
                                    .size = palette::TextSize::Headline,
                                    .alignment = Qt::AlignCenter});
    likedCountLabel = shell::label({.parent = m_content,
                                    .colour = palette::TextDark,
                                    .size = palette::TextSize::Headline,
                                    .alignment = Qt::AlignCenter});
    // Captions are made in the same order as the three count labels; layoutCard pairs
    // m_captions[i] with the i-th count and reads exactly three of them.
    for (const char* caption : {"画作", "猜图", "获赞"}) {
        m_captions << shell::label({.parent = m_content,
                                    .colour = palette::Muted,
                                    .size = palette::TextSize::Caption,
                                    .alignment = Qt::AlignCenter});
        m_captions.last()->setText(QString::fromUtf8(caption));
    }
    paintingBtn = new platform::Button(m_content);
    paintingBtn->setTitle(QStringLiteral("画作"));
    albumBtn = new platform::Button(m_content);
    albumBtn->setTitle(QStringLiteral("画集"));
    for (platform::Button* b : {paintingBtn, albumBtn}) {
        b->setBackgroundColor(Qt::white);
        b->setFont(palette::systemFont(palette::TextSize::Callout));
    }
    dailyBtn = new platform::Button(m_content);
    dailyBtn->setTitle(QStringLiteral("看ta的日常"));
    dailyBtn->setTitleColor(palette::Theme);
    dailyBtn->setFont(palette::systemFont(palette::TextSize::Caption));
    dailyBtn->setCornerRadius(12);
    dailyBtn->setBackgroundColor(Qt::white);
    connect(paintingBtn, &platform::Button::clicked, this, [this] { paintingBtnClick(); });
    connect(albumBtn, &platform::Button::clicked, this, [this] { albumBtnClick(); });
    connect(dailyBtn, &platform::Button::clicked, this, [this] { checkDailyBtnTap(); });
}

// A null card is stored but leaves every widget as it was; dequeueHeader hides the card in that
// case.
void LMRUserOriginalInfoCollectionHeaderView::setPaintingInfoModel(const LMRPaintingInfoModelPtr& card) {
    m_card = card;
    if (!card) return;
    avatarImage->setImageWithURL(QUrl(card->avatar),
                                 platform::Images::named(QStringLiteral("avatar-default")));
    nickNameLabel->setText(card->nickname);
    // Gender 1 picks the male icon; any other value, 0 included, picks the female one.
    m_genderIcon =
        card->gender == 1 ? QStringLiteral("gender-male-icon") : QStringLiteral("gender-female-icon");
    genderIcon->setImage(platform::Images::named(m_genderIcon));
    paintingCountLabel->setText(QString::number(card->originalNum));
    guessCountLabel->setText(QString::number(card->guessPass));
    likedCountLabel->setText(QString::number(card->likedNum));
    // Laid out again because the nickname's text width decides where the gender icon goes.
    layoutCard();
}

void LMRUserOriginalInfoCollectionHeaderView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    layoutCard();
}

void LMRUserOriginalInfoCollectionHeaderView::layoutCard() {
    m_content->setGeometry(rect());
    const int w = width();
    const int h = height();
    const int tabsTop = h - kTabHeight;
    // The page's bar, clear at first, lies over the top of the header with the
    // back control: the card is centred in what is left above the tabs.
    const int barBottom = platform::NavigationBar::kHeight;
    // Centres the avatar between the bar and the tabs; qMax keeps it from rising into the bar when
    // the header is too short, and the tabs may then overlap it instead.
    const int avatarTop = barBottom + qMax(0, (tabsTop - barBottom - kAvatarSide) / 2);
    avatarImage->setGeometry(15, avatarTop, kAvatarSide, kAvatarSide);
    // The badge sits 4 pixels inside the avatar's bottom-right corner: 15 + 105 - 24 = 96, and 96
    // + 20 = 116, four short of the avatar's right edge at 120.
    avatarVIcon->setGeometry(15 + kAvatarSide - 24, avatarTop + kAvatarSide - 24, 20, 20);
    const int right = 15 + kAvatarSide + 15;
    // Text width plus 4, capped so the name, the 4-pixel gap and the 16-pixel gender icon stay
    // inside the width; at width 375 the cap is 375 - 135 - 40 = 200.
    const int nameWidth = qMin(
        QFontMetrics(nickNameLabel->font()).horizontalAdvance(nickNameLabel->text()) + 4, w - right - 40);
    nickNameLabel->setGeometry(right, avatarTop + 4, nameWidth, 24);
    genderIcon->setGeometry(right + nameWidth + 4, avatarTop + 8, 16, 16);
    // Three equal columns across what lies right of the avatar, less a 15-pixel margin: at width
    // 375, (375 - 135 - 15) / 3 = 75.
    const int column = (w - right - 15) / 3;
    const QList<platform::Label*> counts{paintingCountLabel, guessCountLabel, likedCountLabel};
    for (int i = 0; i < 3; ++i) {
        counts[i]->setGeometry(right + i * column, avatarTop + 36, column, 22);
        m_captions[i]->setGeometry(right + i * column, avatarTop + 58, column, 16);
    }
    dailyBtn->setGeometry(right, avatarTop + 80, 90, 24);
    paintingBtn->setGeometry(0, tabsTop, w / 2, kTabHeight);
    // The album tab takes w - w / 2 so an odd width leaves no pixel uncovered: at 375 the tabs are
    // 187 and 188 wide.
    albumBtn->setGeometry(w / 2, tabsTop, w - w / 2, kTabHeight);
}

void LMRUserOriginalInfoCollectionHeaderView::setCardShown(bool shown) {
    m_content->setVisible(shown);
}

bool LMRUserOriginalInfoCollectionHeaderView::isCardShown() const {
    // isHidden reports the flag setCardShown set, even while the header itself is off screen,
    // where isVisible would be false.
    return !m_content->isHidden();
}

void LMRUserOriginalInfoCollectionHeaderView::paintingBtnClick() {
    LMRPainterTabsOwner* o = m_owner;
    // Nothing happens unless an owner and both of its grids exist.
    if (!o || !o->collectionView() || !o->albumCollectionView()) return;
    o->collectionView()->show();
    o->albumCollectionView()->hide();
    o->collectionView()->reloadData();
}

void LMRUserOriginalInfoCollectionHeaderView::albumBtnClick() {
    LMRPainterTabsOwner* o = m_owner;
    if (!o || !o->collectionView() || !o->albumCollectionView()) return;
    o->collectionView()->hide();
    o->albumCollectionView()->show();
    o->albumCollectionView()->reloadData();
}

void LMRUserOriginalInfoCollectionHeaderView::checkDailyBtnTap() {
    // Without a card there is no uid to open, so the tap does nothing.
    if (m_card) community::routes::pushOtherUserCenter(this, m_card->uid);
}
