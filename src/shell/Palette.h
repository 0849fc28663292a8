#pragma once

#include "core/LMRConstant.h"

#include <QColor>
#include <QFont>

// The colours and type sizes the screens are drawn with, each written once
// here and used by name. A screen that needs a colour or a size not listed
// adds it here. Plain white, black and transparent stay Qt's own.
namespace palette {

// ------------------------------------------------------------ accents

// Navigation tint, selected tab titles, the page shown, chosen answers.
inline const QColor Theme = QColor::fromString(QLatin1String(LMRConstant::ThemeColor));
// Tab titles not selected, counts and secondary captions.
inline constexpr QColor Muted{0x92, 0x92, 0x92};
// Title buttons of the pages not shown.
inline constexpr QColor ThemeFaded{0x9C, 0xC8, 0xE6};
// Answer buttons not chosen.
inline constexpr QColor Answer{0x54, 0x54, 0x54};
// The guess tile of the albums header.
inline constexpr QColor Guess{0xED, 0x8A, 0x2A};
// Topic links in post texts.
inline constexpr QColor Topic{0x05, 0x96, 0xEB};
// The article page's send button: idle and ready.
inline constexpr QColor ArticleSendIdle{0xBA, 0xBA, 0xBA};
inline constexpr QColor ArticleSendActive{0x00, 0x5B, 0xFF};
// The day, week and month buttons of the daily leaderboards when chosen.
inline constexpr QColor PeriodDay{0xFF, 0x95, 0x00};
inline constexpr QColor PeriodWeek{0xFF, 0x6F, 0x26};
inline constexpr QColor PeriodMonth{0xFF, 0x4C, 0x46};
// The guess game: an option answered right, an option answered wrong, and the
// panels that slide up under the question (next question, try again, checking).
inline const QColor GuessRight = QColor::fromHsvF(169 / 360.0f, 0.72f, 0.89f, 1.0f);
inline const QColor GuessWrong = QColor::fromHsvF(356 / 360.0f, 0.55f, 0.95f, 1.0f);
inline constexpr QColor GuessNextPanel{0x40, 0xE3, 0xC5};
inline constexpr QColor GuessAgainPanel{0xF2, 0x6D, 0x76};
inline constexpr QColor GuessCheckPanel{0x54, 0x54, 0x54};
// The game home's switch between news and topics: its rim and chosen half.
inline constexpr QColor GameSwitch{0x44, 0xA8, 0xEF};
// An activity's status strip: running, ended and not yet started.
inline constexpr QColor ActivityRunning{0x2F, 0xB5, 0x56};
inline constexpr QColor ActivityEnded{0xED, 0x34, 0x2A};
inline constexpr QColor ActivityComing{0x00, 0x7C, 0xC3};
// The pull-to-refresh drop.
inline constexpr QColor Drop{0x5E, 0xCD, 0xFF};
// The pull-to-refresh ring: of the originals, message and activity lists, and
// the darker one of the news, daily and game home lists.
inline constexpr QColor RefreshTint{0xA0, 0xA0, 0xA4};
inline constexpr QColor RefreshTintDark = Muted;

// Tips: success, failure and anything else. Their bold 14 pt white text
// needs 3 : 1 over the tip at 0.95 over any screen (WCAG's large text): the
// success green is a shade darker than the design's #00AB65, which gives
// 2.8 : 1 over a white screen; this one gives 3.4 : 1.
inline constexpr QColor Success{0x00, 0x9A, 0x5B};
inline constexpr QColor Failure{0xED, 0x34, 0x2A};
inline constexpr QColor Plain{0x00, 0x00, 0x00};

// The four colours the loading ring turns through, in order.
inline constexpr QColor LoadingRing[] = {
    {0xFF, 0x91, 0x2A}, {0x0F, 0xC9, 0xF2}, {0xBE, 0x1E, 0xF6}, {0xFF, 0x33, 0xA0}};

// The cache-clearing pill while it clears, when done and when it failed.
inline const QColor Clearing = QColor::fromHsvF(40 / 360.0f, 0.83f, 1.0f, 1.0f);
inline const QColor Cleared = QColor::fromHsvF(95 / 360.0f, 1.0f, 0.9f, 1.0f);
inline const QColor ClearFailed = QColor::fromHsvF(3 / 360.0f, 0.81f, 0.92f, 1.0f);
// Ranks from the fourth on in the leaderboard.
inline const QColor RankFourthOnward = QColor::fromHsvF(0.9f, 0.69f, 0.69f, 1.0f);

// The title switch of the message centre.
inline constexpr QColor MessageSegment{0x05, 0x96, 0xEB};
// The chosen kind of work over a user's comments.
inline constexpr QColor CommentKindChosen{0x33, 0xA5, 0xDA};

// Follow buttons of the follow lists: not followed, and followed.
inline constexpr QColor FollowRed{0xDA, 0x00, 0x12};
inline constexpr QColor FollowedGrey{0xDD, 0xDD, 0xE1};

// Levels, tasks and the ticket store: the level values, the default tint of
// a view (the experience bar's fill), the ticket balance strip, the rule under
// the task explanation, the stock and price boxes of a prize, an ended offer,
// the blue of the exchange form's texts.
inline constexpr QColor LevelHighlight{0xF5, 0xA4, 0x0D};
inline constexpr QColor ViewTint{0x00, 0x7A, 0xFF};
inline constexpr QColor TicketBalance{0x0D, 0xAA, 0x8E};
inline constexpr QColor TaskRule{0xE4, 0xE4, 0xE4};
inline constexpr QColor PrizeStock{0xFF, 0x6C, 0xB3};
inline constexpr QColor PrizeScore{0x00, 0x75, 0xC3};
inline constexpr QColor PrizeEnded{0xA8, 0xA8, 0xA8};
inline constexpr QColor FormAccent{0x33, 0xA5, 0xDA};
// Tickets and experience still to earn, a task's reward, the ticked box of
// the exchange form and the buy button of an open offer; the tick box's rim.
inline constexpr QColor TicketRed{0xFF, 0x00, 0x00};
inline constexpr QColor TickBoxRim{0, 0, 0, 128};
// The lines between the counts of a user's header, drawn at half opacity.
inline constexpr QColor HeaderDivider{0xA0, 0xA0, 0xA4};

// Sign-in: the button while its request runs, the social buttons, the
// line under each input.
inline constexpr QColor ButtonBusy{0xAA, 0xAA, 0xAA};
inline constexpr QColor WeChatGreen{0x1A, 0xAD, 0x19};
inline constexpr QColor WeiboRed{0xE6, 0x16, 0x2D};
inline constexpr QColor FieldLine{0xDD, 0xDD, 0xDD};

// Settings: the result and account labels; form inputs' border, and the
// border of an input that needs filling.
inline constexpr QColor SettingAccent{0x68, 0xCE, 0xF6};
inline constexpr QColor InputBorder{0xC4, 0xC4, 0xC4};
inline const QColor InputError = QColor::fromHsvF(1.0f, 0.65f, 1.0f, 1.0f);

// Registration and password recovery: labels, the code button and the
// selected tab, buttons that can be used, disabled buttons and the unselected
// tab, the password tip (too short, normal), the e-mail register button, the
// line under the recovery inputs.
inline constexpr QColor FormLabel{0xB4, 0xB4, 0xB4};
inline constexpr QColor CodeOrange{0xFF, 0x84, 0x00};
inline constexpr QColor FormBlue{0x00, 0x7D, 0xEA};
inline constexpr QColor FormGrey{0xAB, 0xAB, 0xAB};
inline constexpr QColor TipRed{0xEF, 0x6D, 0x6D};
inline constexpr QColor TipGrey{0x7A, 0x7A, 0x7A};
inline constexpr QColor RegisterBlue{0x05, 0x96, 0xEB};
inline const QColor RecoverySeparator = QColor::fromHsvF(0.4824f, 0.6196f, 0.6314f, 1.0f);

// Profile: the ring around the avatar.
inline constexpr QColor ProfileAvatarRing{0xC7, 0xC7, 0xCC};

// Account security: behind the list, and the button that unbinds.
inline constexpr QColor SecurityBackground{236, 235, 241};
inline constexpr QColor UnbindRed{0xFF, 0x00, 0x00};
// The prompts above the binding form's inputs.
inline constexpr QColor BindingHint{0xC0, 0xC0, 0xC0};
// The signed-out account header: its fade from white.
inline constexpr QColor AccountHeaderFadeEnd{0xFB, 0xFB, 0xFB};

// ------------------------------------------------------------ text

inline constexpr QColor TextDark{0x33, 0x33, 0x33};
inline constexpr QColor TextMedium{0x66, 0x66, 0x66};
inline constexpr QColor TextOnPicture{255, 255, 255, 220};
// What is typed about a new album.
inline constexpr QColor AlbumFormText{0x78, 0x78, 0x78};

// Comment rows: the author's name, the floor and time, the text.
inline constexpr QColor CommentName{0x05, 0x4A, 0x65};
inline constexpr QColor CommentMeta{0x7B, 0x81, 0x8C};
inline constexpr QColor CommentText{0x33, 0x33, 0x33};

// ------------------------------------------------------------ surfaces

// Search fields, and covers while their picture loads.
inline constexpr QColor SearchField{0xE3, 0xE4, 0xE6};
// Carousel items while their picture loads.
inline constexpr QColor PictureLoading{0xFA, 0xFA, 0xFA};
// Small placeholders, pressed rows.
inline constexpr QColor Placeholder{0xEE, 0xEE, 0xEE};
// Behind lists of cards.
inline constexpr QColor ListBackground{0xF5, 0xF5, 0xF5};
// The edge of a comment's avatar, and the box of a quoted comment.
inline constexpr QColor AvatarBorder{0xD2, 0xD2, 0xD2};
inline constexpr QColor QuoteBackground{0xF2, 0xF4, 0xF7};
// Behind the rows of a bottom sheet.
inline constexpr QColor SheetBackground{0xE5, 0xE5, 0xE5};
// Album covers while their picture loads, and the favourites screen.
inline constexpr QColor CoverDark{0x2A, 0x39, 0x46};
inline constexpr QColor NightBackground{0x1F, 0x2A, 0x36};
inline constexpr QColor CoverBlack{0x22, 0x22, 0x22};
// Behind an advert's picture in the news list.
inline constexpr QColor AdvertBackground{0x2A, 0x2A, 0x2A};
// The share panel.
inline constexpr QColor Frosted{255, 255, 255, 242};
inline constexpr QColor ButtonOnPicture{255, 255, 255, 50};

// Black veils, from the lightest: a card's shadow, the start screen's caption,
// a picture's progress, a sheet's dim, a caption bar, a viewer's toolbar, the
// caption of a photo, the loading boxes.
inline constexpr QColor CardShadow{0, 0, 0, 28};
inline constexpr QColor StartCaptionShade{0, 0, 0, 64};
inline constexpr QColor ProgressShade{0, 0, 0, 90};
// The strip under a cover's title, the box of an album's count on its cover.
inline constexpr QColor CoverTitleShade{0, 0, 0, 90};
inline constexpr QColor Dim{0, 0, 0, 100};
inline constexpr QColor CaptionShade{0, 0, 0, 110};
// Where a painting's cover fades to at its foot.
inline constexpr QColor CoverFootShade{0, 0, 0, 140};
inline constexpr QColor PhotoCaptionShade{0, 0, 0, 150};
inline constexpr QColor ToolbarShade{0, 0, 0, 160};
inline constexpr QColor LoadingBox{0, 0, 0, 190};
inline constexpr QColor WindowLoadingBox{0, 0, 0, 191};

// The colour at the given opacity (0 to 1).
inline QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return colour;
}

// ------------------------------------------------------------ type

// Type sizes in points of the 375-point screen.
enum class TextSize : int {
    Caption = 12,
    Footnote = 13,
    Body = 14,
    Callout = 15,
    Subhead = 16,
    Headline = 17,
    Title = 18,
};

inline QFont systemFont(TextSize size) {
    QFont font;
    font.setPixelSize(int(size));
    return font;
}

inline QFont boldSystemFont(TextSize size) {
    QFont font = systemFont(size);
    font.setBold(true);
    return font;
}

// The same size in a style sheet.
inline QString cssSize(TextSize size) {
    return QStringLiteral("%1px").arg(int(size));
}

} // namespace palette
