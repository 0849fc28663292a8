/*
 * Runs the "me" tab. A header shows either a sign-in prompt or the signed-in user's avatar, level,
 * check-in button and counters, above a three-section menu table. updateUserInfo rewrites the
 * header and the role-dependent first row from the session, both on appearing and on every
 * signed-in-user notification. Taps on the header, the menu rows and the message button push
 * screens through push, which first sends signed-out users to log in where needed. One red dot
 * image view is moved into whichever cell shows the guess row.
 */
#include "LMRUserCenterViewController.h"

#include "CommunityRoutes.h"
#include "LMRConnectionHelper.h"
#include "LMRMessageViewController.h"
#include "LMRTicketStoreViewController.h"
#include "LMRUserCommentsViewController.h"
#include "LMRUserFansViewController.h"
#include "LMRUserRankDetailViewController.h"
#include "SignedInUser.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/SignedInRecord.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "shell/ActionFeedback.h"
#include "shell/Function.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Routes.h"

#include <utility>

namespace {
using Row = LMRSettingTableViewCell::Item;
// Sections 1 and 2, and the second row of section 0; the first row of
// section 0 follows the role.
constexpr Row kTicketRow{u"车票兑换", "user-ticket"};
// The rows of section 1, in the order didSelectRowAtIndexPath expects: comments, following, fans.
constexpr Row kSection1[] = {
    {u"我的评论", "user-comment"}, {u"我的关注", "user-attent"}, {u"我的粉丝", "user-fans"}};
// The rows of section 2, in the order didSelectRowAtIndexPath expects: guess, liked, downloads,
// settings.
constexpr Row kSection2[] = {{u"猜图", "setting-guess"},
                             {u"Liked", "setting-liked"},
                             {u"下载", "setting-download"},
                             {u"设置", "setting-setting"}};
const QString kGuessDot = QStringLiteral("guessRedDot");

// The current user's uid, or 0 when the session has no current user.
core::UserId signedInUid() {
    const LMRUserInfoModelPtr user = Session::currentUser();
    return core::UserId(user ? user->uid.toInt() : 0);
}
} // namespace

// Starts with the signed-out wording and icon for the first row, until updateUserInfo has run.
LMRUserCenterViewController::LMRUserCenterViewController(QObject* parent) : platform::ViewController(parent) {
    m_rightLab1 = QStringLiteral("申请画师");
    m_leftImg1 = QStringLiteral("avatar-v-icon");
}

// Both header variants are built and showView picks one. The table starts below the header, and
// its height is the screen height minus the header and 44 more.
void LMRUserCenterViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    setUnLoginView();
    setUserInfoView();

    const int w = platform::Screen::width();
    const int h = platform::Screen::height();
    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    m_table->setGeometry(0, community::UserHeaderView::kHeight, w,
                         h - community::UserHeaderView::kHeight - 44);
    m_table->registerCell<LMRSettingTableViewCell>(LMRSettingTableViewCell::Identifier);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(44);
    Function::hideExtraCellLine(m_table);
    m_table->show();

    // The red dot is parented to the view and hidden until cellForRowAtIndexPath moves it into the
    // guess row.
    m_guessRedDot = new platform::ImageView(view());
    m_guessRedDot->setObjectName(kGuessDot);
    m_guessRedDot->setImage(platform::Images::named(QStringLiteral("remind-red-dot")));
    m_guessRedDot->hide();
}

// Both the avatar and the "点击登录" prompt call loginTap. The highlighted image is the same as the
// normal one, so a tap does not change the avatar's look.
void LMRUserCenterViewController::setUnLoginView() {
    const int w = platform::Screen::width();
    m_unLoginView = new QWidget(view());
    m_unLoginView->setGeometry(0, 0, w, community::UserHeaderView::kHeight);
    auto* avatar = new platform::Button(m_unLoginView);
    avatar->setGeometry((w - 100) / 2, 70, 100, 100);
    const QImage icon = platform::Images::named(QStringLiteral("login-icon"));
    avatar->setBackgroundImage(icon);
    avatar->setBackgroundImage(icon, platform::ControlState::Highlighted);
    connect(avatar, &platform::Button::clicked, this, &LMRUserCenterViewController::loginTap);
    auto* prompt = new platform::Button(m_unLoginView);
    prompt->setGeometry((w - 80) / 2, 170, 80, 20);
    prompt->setTitle(QStringLiteral("点击登录"));
    prompt->setTitleColor(community::UserHeaderView::kAccent);
    QFont font;
    font.setPixelSize(13);
    prompt->setFont(font);
    prompt->setObjectName(QStringLiteral("loginPrompt"));
    connect(prompt, &platform::Button::clicked, this, &LMRUserCenterViewController::loginTap);
}

// Wires the header's avatar, level, check-in and counter columns to their handlers. Then it fills
// the header once, and follows later changes through the signed-in-user notice.
void LMRUserCenterViewController::setUserInfoView() {
    const int w = platform::Screen::width();
    m_header = new community::UserHeaderView(
        {.levelFontSize = 10, .badgeVisibleAtStart = false, .countersAtStart = true}, view());
    connect(m_header->headBtn(), &platform::Button::clicked, this, &LMRUserCenterViewController::loginTap);
    connect(m_header->levelButton(), &platform::Button::clicked, this, &LMRUserCenterViewController::rankTap);
    connect(m_header->actionButton(), &platform::Button::clicked, this,
            &LMRUserCenterViewController::signTap);
    connect(m_header, &community::UserHeaderView::columnTapped, this,
            &LMRUserCenterViewController::didHeadBtn);
    m_messageButton = new platform::Button(m_header);
    m_messageButton->setGeometry(w - 70, 30, 40, 15);
    m_messageButton->setTitle(QStringLiteral("消息"));
    m_messageButton->setTitleColor(community::UserHeaderView::kAccent);
    connect(m_messageButton, &platform::Button::clicked, this, &LMRUserCenterViewController::smsTap);
    updateUserInfo();
    // The refresh below, a check-in, a claim or a profile edit: the header shows each at once.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged,
        [this](const platform::Notification&) { updateUserInfo(); });
    // A refresh is asked for only when someone is signed in; its result reaches the header through
    // the notice above.
    if (Session::anyoneSignedIn()) community::refreshSignedInUser(this);
}

// Hides the navigation bar on this tab; the pushed screens show it again.
void LMRUserCenterViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    showView();
    updateUserInfo();
    // Another user (or none) since the page was last shown: it starts again
    // at its top, with the first row in view.
    const core::UserId uid = Session::anyoneSignedIn() ? signedInUid() : core::UserId(0);
    // std::exchange stores the new uid and returns the old one. For example, first showing user 7
    // compares 7 with 0, so the table goes back to the top; showing 7 again keeps the current
    // scroll position.
    if (uid != std::exchange(m_shownUid, uid) && m_table)
        m_table->setContentOffset(m_table->minimumContentOffset());
}

void LMRUserCenterViewController::showView() {
    const bool in = Session::anyoneSignedIn();
    m_header->setVisible(in);
    m_unLoginView->setVisible(!in);
}

// Role 1 marks a painter, and the first row and first counter follow it. The header is only
// rewritten while a user is signed in. The table is always reloaded so that the first row's text
// updates.
void LMRUserCenterViewController::updateUserInfo() {
    const LMRUserInfoModelPtr user = Session::anyoneSignedIn() ? Session::currentUser() : nullptr;
    // The first row follows the role; signed out, it is the one of nobody in
    // particular.
    const bool painter = user && user->role == 1;
    m_rightLab1 = painter ? QStringLiteral("上传画作") : QStringLiteral("申请画师");
    m_leftImg1 = painter ? QStringLiteral("picture-upload") : QStringLiteral("avatar-v-icon");
    if (user && m_header) {
        m_header->setAvatarURL(user->avatar);
        m_header->levelLabel()->setText(user->leveltitle);
        m_header->nickLabel()->setText(user->nickName);
        platform::Button* sign = m_header->actionButton();
        // The check-in button shows its signed image and is disabled once the user has checked in.
        sign->setBackgroundImage(platform::Images::named(user->isSigned ? QStringLiteral("user-signed")
                                                                        : QStringLiteral("user-sign")));
        sign->setEnabled(!user->isSigned);
        m_header->badge()->setVisible(painter);
        m_header->showCounters(
            painter ? QStringLiteral("份画作") : QStringLiteral("份猜图"),
            {painter ? user->originalNum : user->guess_pass, user->dailyCount, user->likedNum, user->ticket});
    }
    if (m_table) m_table->reloadData();
}

// Pushes the screen when there is a navigation controller; otherwise the screen is deleted, since
// nothing else would own it.
void LMRUserCenterViewController::push(platform::ViewController* screen) {
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

// A signed-in user opens the preferences screen; anyone else gets the login screen.
void LMRUserCenterViewController::loginTap() {
    if (Session::anyoneSignedIn())
        push(shell::routes::make(shell::routes::UserPreferences{}));
    else
        Function::presentLogin(view());
}

// Opening messages clears the new-message flag.
void LMRUserCenterViewController::smsTap() {
    push(new LMRMessageViewController);
    LMRConfigManager::sharedInstance()->setHasNewMessage(false);
}

// The guard and the record are both taken at tap time, so a later change of screen or user does
// not redirect the result.
void LMRUserCenterViewController::signTap() {
    // The overlay ends whatever became of this screen; the record changes
    // only while it is there.
    const platform::LifetimeGuard alive(this);
    LMRConnectionHelper::checkinSuccess(shell::ActionOverlay::over(
        {QStringLiteral("签到中..."), QStringLiteral("签到成功！"), QStringLiteral("签到失败！")},
        [alive, visitor = SignedInRecord::current()](const auto& why) {
            // Nothing changes on failure, or once this screen has gone.
            if (why || !alive.alive()) return;
            // In memory only; and only for the user who checked in. The header
            // follows the record's notice.
            visitor.change([](LMRUserInfoModel& user) { user.isSigned = true; },
                           SignedInRecord::Save::InMemory);
            // The check-in's tickets: the server's count follows.
            community::ticketsChanged(visitor);
        }));
}

void LMRUserCenterViewController::rankTap() {
    push(new LMRUserRankDetailViewController);
}

// Counter column 0 opens the user's paintings or the guess leaderboard, depending on the role.
// Column 1 opens the user's daily posts. Other columns do nothing.
void LMRUserCenterViewController::didHeadBtn(int column) {
    const LMRUserInfoModelPtr user = Session::currentUser();
    if (!user) return;
    if (column == 0)
        push(user->role == 1 ? shell::routes::make(shell::routes::MyPaintings{})
                             : shell::routes::make(shell::routes::GuessLeaderboard{}));
    else if (column == 1)
        push(shell::routes::make(shell::routes::UserDailyPosts{user->uid}));
}

// ------------------------------------------------------------ the menu

int LMRUserCenterViewController::numberOfSectionsInTableView(platform::TableView*) {
    return 3;
}

int LMRUserCenterViewController::numberOfRowsInSection(platform::TableView*, int section) {
    // Section 0 has 2 rows, section 1 has 3, and any other section has 4.
    return section == 0 ? 2 : section == 1 ? 3 : 4;
}

std::optional<qreal> LMRUserCenterViewController::heightForHeaderInSection(platform::TableView*,
                                                                           int section) {
    // No gap above the first section; a 10 pt gap above the others.
    return section == 0 ? 0 : 10;
}

platform::TableViewCell*
LMRUserCenterViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                   const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRSettingTableViewCell*>(
        table->dequeueReusableCell(LMRSettingTableViewCell::Identifier));
    QString title;
    QString icon;
    const int row = indexPath.row();
    if (indexPath.section == 0 && row == 0) {
        title = m_rightLab1;
        icon = m_leftImg1;
    } else {
        // Rows other than the first are read from the constant tables, with the row index clamped
        // to the table's size.
        const Row& r = indexPath.section == 0   ? kTicketRow
                       : indexPath.section == 1 ? kSection1[qBound(0, row, 2)]
                                                : kSection2[qBound(0, row, 3)];
        title = QString::fromUtf16(r.title);
        icon = QLatin1String(r.icon);
    }
    cell->titleLabel()->setText(title);
    cell->iconImageView()->setImage(platform::Images::named(icon));
    cell->setAccessoryView(shell::settingIndicator(shell::IndicatorWidth::Picture));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);

    // Only the guess row carries the red dot, whichever cell it is given.
    const bool guessRow = indexPath.section == 2 && row == 0;
    // Only one dot exists. When the guess row is drawn, the dot moves into that cell. When a
    // reused cell that carries it is drawn as another row, the dot is hidden and moved back to the
    // view, so it never shows on the wrong row.
    if (m_guessRedDot) {
        if (guessRow) {
            m_guessRedDot->setParent(cell->contentView());
            m_guessRedDot->setGeometry(115, 18, 7, 7);
            m_guessRedDot->setVisible(community::showsGuessRedDot());
            m_guessRedDot->raise();
        } else if (m_guessRedDot->parentWidget() == cell->contentView()) {
            m_guessRedDot->hide();
            m_guessRedDot->setParent(view());
        }
    }
    return cell;
}

void LMRUserCenterViewController::didSelectRowAtIndexPath(platform::TableView*,
                                                          const platform::IndexPath& indexPath) {
    const int section = indexPath.section;
    const int row = indexPath.row();
    // Settings open without signing in; every other row asks a signed-out user to log in first.
    const bool settings = section == 2 && row == 3;
    if (settings) return push(shell::routes::make(shell::routes::Settings{}));
    if (!Session::anyoneSignedIn()) return Function::presentLogin(view());
    const LMRUserInfoModelPtr user = Session::currentUser();
    const core::UserId uid = signedInUid();
    if (section == 0 && row == 0) {
        if (user && user->role == 1)
            uploadPick();
        else
            push(shell::routes::make(shell::routes::ApplyPainting{}));
    } else if (section == 0) {
        push(new LMRTicketStoreViewController);
    } else if (section == 1 && row == 0) {
        push(LMRUserCommentsViewController::make(uid));
    } else if (section == 1) {
        // The static_cast gives both branches of the conditional the common base type.
        LMRUserFollowListViewController* list =
            row == 1 ? static_cast<LMRUserFollowListViewController*>(new LMRUserAttentionViewController)
                     : new LMRUserFansViewController;
        list->setUid(uid);
        push(list);
    } else if (row == 0) {
        openGuess();
    } else if (row == 1) {
        push(shell::routes::make(shell::routes::LikedAlbums{}));
    } else {
        push(shell::routes::make(shell::routes::Downloads{}));
    }
}

void LMRUserCenterViewController::openGuess() {
    // The dot is hidden at once, before the community state records the tap.
    if (m_guessRedDot) m_guessRedDot->hide();
    community::guessEntryTapped();
    push(shell::routes::make(shell::routes::GuessGame{}));
}

void LMRUserCenterViewController::uploadPick() {
    // The picker may finish after this screen has gone, so the QPointer keeps the push from
    // reaching a deleted screen.
    QPointer<LMRUserCenterViewController> self(this);
    community::pickPaintingForUpload(view(), [self](const QByteArray& jpeg) {
        if (self) self->push(shell::routes::make(shell::routes::UploadPainting{jpeg}));
    });
}
