/*
 * Shows another user's profile page: a header with counters and a follow button above a three-row
 * table leading to their follows, followers and comments. The uid must be set before the view
 * loads, because viewDidLoad builds the header, table and failure notice and then asks for the
 * profile through loadProfile. A successful reply fills the header through showProfile and sets
 * m_hasProfile. After that, follow taps and follow changes from other screens take effect. Header
 * columns and rows push further screens for the same uid.
 */
#include "LMROtherUserCenterViewController.h"

#include "CommunityRoutes.h"
#include "Follows.h"
#include "LMRConnectionHelper.h"
#include "LMRUserCommentsViewController.h"
#include "LMRUserFansViewController.h"
#include "core/Coerce.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

namespace {
using Row = LMRSettingTableViewCell::Item;
// The order matters: didSelectRowAtIndexPath maps rows 0, 1 and 2 to follows, followers and
// comments.
constexpr Row kRows[] = {
    {u"TA的关注", "user-attent"}, {u"TA的粉丝", "user-fans"}, {u"TA的评论", "user-comment"}};
} // namespace

LMROtherUserCenterViewController::LMROtherUserCenterViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// Only the uid is read from the arguments; the profile is asked for once the view loads.
platform::ViewController* LMROtherUserCenterViewController::makeFromArgs(const QVariantMap& args) {
    auto* page = new LMROtherUserCenterViewController;
    page->setUid(shell::routes::OtherUserPage::from(args).uid);
    return page;
}

void LMROtherUserCenterViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    const int w = platform::Screen::width();
    const int h = platform::Screen::height();
    // The header heads the rows' table, so that a pull from it moves the
    // list as one from the rows does.
    m_header = new community::UserHeaderView({.levelFontSize = 12, .badgeVisibleAtStart = true}, view());
    connect(m_header, &community::UserHeaderView::columnTapped, this,
            &LMROtherUserCenterViewController::didHeadBtn);
    connect(m_header->actionButton(), &platform::Button::clicked, this,
            &LMROtherUserCenterViewController::attentTap);
    // The button is a child of the header, so it scrolls with the table.
    m_backButton = new platform::Button(m_header);
    m_backButton->setGeometry(20, 30, 40, 15);
    m_backButton->setTitle(QStringLiteral("返回"));
    m_backButton->setTitleColor(community::UserHeaderView::kAccent);
    QFont font;
    font.setPixelSize(14);
    m_backButton->setFont(font);
    connect(m_backButton, &platform::Button::clicked, this, &LMROtherUserCenterViewController::backTap);

    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    // The table fills the screen height minus 44, and every row is 44 tall.
    m_table->setGeometry(0, 0, w, h - 44);
    m_table->registerCell<LMRSettingTableViewCell>(LMRSettingTableViewCell::Identifier);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(44);
    m_table->setTableHeaderView(m_header);
    Function::hideExtraCellLine(m_table);
    m_table->show();

    // A profile that could not be read leaves the header as built and says
    // so below the rows, until a pull brings it.
    m_failure.watch(m_table);
    // The failure line stays for as long as no profile has arrived.
    m_failure.keepLine([this] { return !m_hasProfile; });
    // A pull calls loadProfile again, which returns at once while a request is pending or once a
    // profile is shown.
    m_failure.lendPull(
        m_table, [this] { loadProfile(); }, palette::RefreshTint);
    loadProfile();
    // A follow given on another screen; before the profile the button shows nothing.
    community::follows::onChange(this, m_uid, [this](bool followed) {
        // A change arriving before the profile is dropped; showProfile reads the follow state
        // through isFollowed itself.
        if (m_hasProfile) setAttention(followed);
    });
}

void LMROtherUserCenterViewController::loadProfile() {
    // At most one request is in flight at a time, and none is made once a profile has been shown.
    if (m_loading || m_hasProfile) return;
    m_loading = true;
    m_failure.loading();
    LMRConnectionHelper::getUserinfo(
        m_uid,
        [this](const LMRGetUserInfoModelPtr& user) {
            m_loading = false;
            showProfile(*user);
            // The notice hears of the answer only after the header is filled.
            m_failure.answered();
        },
        [this](const requests::Error& error) {
            m_loading = false;
            // A failure clears only m_loading, so a later pull can ask again.
            m_failure.failed(error);
        },
        this);
}

void LMROtherUserCenterViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
}

void LMROtherUserCenterViewController::showProfile(const LMRGetUserInfoModel& user) {
    // Without a header, nothing is shown and m_hasProfile stays false, so a later pull asks again.
    if (!m_header) return;
    m_header->setAvatarURL(user.avatar);
    m_header->levelLabel()->setText(user.leveltitle);
    m_header->nickLabel()->setText(user.nickName);
    m_role = user.role;
    m_hasProfile = true;
    setAttention(community::follows::isFollowed(m_uid, user.follow != 0));
    // Any non-zero role counts as a painter here, while didHeadBtn opens paintings only for role
    // 1.
    const bool painter = m_role != 0;
    m_header->badge()->setVisible(painter);
    m_header->showCounters(
        painter ? QStringLiteral("份画作") : QStringLiteral("份猜图"),
        {painter ? user.originalNum : user.guess_pass, user.dailyCount, user.likedNum, user.ticket});
}

void LMROtherUserCenterViewController::setAttention(bool attention) {
    // The state is stored even without a header, because attentTap toggles from m_isAttention.
    m_isAttention = attention;
    if (m_header)
        m_header->actionButton()->setBackgroundImage(platform::Images::named(
            attention ? QStringLiteral("user-attented") : QStringLiteral("user-attention")));
}

void LMROtherUserCenterViewController::attentTap() {
    // Until the profile has told whether the user is followed, a tap could
    // only guess: it is ignored.
    if (!m_hasProfile) return;
    // The current state is passed to toggle; the button is not changed here.
    community::follows::toggle(m_uid, m_isAttention);
}

void LMROtherUserCenterViewController::backTap() {
    if (platform::NavigationController* nav = navigationController()) nav->popViewController(true);
}

void LMROtherUserCenterViewController::didHeadBtn(int column) {
    // Column 0 opens paintings only when the role is exactly 1, column 1 opens daily posts, and
    // any other column does nothing.
    if (column == 0 && m_role == 1)
        shell::routes::push(view(), shell::routes::make(shell::routes::UserPaintings{m_uid}));
    else if (column == 1)
        shell::routes::push(view(), shell::routes::make(shell::routes::UserDailyPosts{m_uid}));
}

int LMROtherUserCenterViewController::numberOfRowsInSection(platform::TableView*, int) {
    // The count is fixed to the size of kRows.
    return int(std::size(kRows));
}

platform::TableViewCell*
LMROtherUserCenterViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                        const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRSettingTableViewCell*>(
        table->dequeueReusableCell(LMRSettingTableViewCell::Identifier));
    // qBound keeps the index inside kRows, so an out-of-range row shows the nearest entry.
    const Row& row = kRows[qBound(0, indexPath.row(), int(std::size(kRows)) - 1)];
    cell->titleLabel()->setText(QString::fromUtf16(row.title));
    cell->iconImageView()->setImage(platform::Images::named(QLatin1String(row.icon)));
    cell->setAccessoryView(shell::settingIndicator(shell::IndicatorWidth::Picture));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

void LMROtherUserCenterViewController::didSelectRowAtIndexPath(platform::TableView*,
                                                               const platform::IndexPath& indexPath) {
    platform::NavigationController* nav = navigationController();
    // Without a navigation controller, a tap does nothing.
    if (!nav) return;
    switch (indexPath.row()) {
    case 0:
    case 1: {
        // Rows 0 and 1 share the follow-list base type: row 0 builds the attention list and row 1
        // the fans list, and each gets m_uid before the push.
        LMRUserFollowListViewController* list =
            indexPath.row() == 0
                ? static_cast<LMRUserFollowListViewController*>(new LMRUserAttentionViewController)
                : new LMRUserFansViewController;
        list->setUid(m_uid);
        nav->pushViewController(list, true);
        break;
    }
    case 2:
        nav->pushViewController(LMRUserCommentsViewController::make(m_uid), true);
        break;
    default:
        break;
    }
}
