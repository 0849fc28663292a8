/*
 * Builds the signed-in user's level page and the level table it leads to. The level page puts a
 * header of avatar, level labels, progress bar and experience text above a two-row table.
 * showRecord fills that header from Session::currentUser() when the header is built, and again on
 * every signed-in-user notice. When the stored record has no level yet, askForLevel asks for a
 * refresh: m_asking stops requests from overlapping, and m_failure shows loading, failure and a
 * pull to retry. The level table asks for the level list on load and on each pull, guarded by
 * m_loading, and shows one section per level.
 */
#include "LMRUserRankDetailViewController.h"

#include "LMRConnectionHelper.h"
#include "LMRTaskListViewController.h"
#include "SignedInUser.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QUrl>

namespace {

// The reuse identifier for the level page's two rows, registered with LMRSettingTableViewCell in
// viewDidLoad.
const QString kRowCell = QStringLiteral("UITableViewCell");

} // namespace

// ------------------------------------------------------------ level page

LMRUserRankDetailViewController::LMRUserRankDetailViewController(QObject* parent)
    : platform::ViewController(parent), m_titles{QStringLiteral("查看各等级对应的经验值，头衔"),
                                                 QStringLiteral("升级小攻略")} {
    setHidesBottomBarWhenPushed(true);
}

double LMRUserRankDetailViewController::progressValue(const QString& nextTicket) {
    const QStringList parts = nextTicket.split(QLatin1Char('/'));
    const qint64 earned = coerce::toInt(parts.first());
    const qint64 needed = coerce::toInt(parts.last());
    // A zero on either side gives an empty bar, which also keeps the division from ever running
    // with a zero divisor.
    if (earned == 0 || needed == 0) return 0;
    // Worked case: "30/120" gives earned 30 and needed 120, so the bar is filled to 0.25.
    return double(float(earned) / float(needed));
}

// Unwraps each QPointer. A label that has already been destroyed comes out as a null entry, so
// positions 0 to 5 keep their meaning.
QList<platform::Label*> LMRUserRankDetailViewController::levelLabels() const {
    QList<platform::Label*> out;
    for (const auto& l : m_levelLabels)
        out << l.data();
    return out;
}

void LMRUserRankDetailViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    const int w = platform::Screen::width();
    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    // The table is the screen's height less 44 points.
    m_table->setGeometry(0, 0, w, platform::Screen::height() - 44);
    m_table->registerCell<LMRSettingTableViewCell>(kRowCell);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(44);
    // makeHeader also fills the header from the stored record, so the page shows whatever is known
    // before any request answers.
    m_table->setTableHeaderView(makeHeader());
    Function::hideExtraCellLine(m_table);
    m_table->show();
    // A record without its level (its refresh has not come) is asked for:
    // until it comes the page says why its fields are empty, and a pull asks
    // again.
    m_failure.watch(m_table);
    m_failure.keepLine([] { return !hasLevel(Session::currentUser()); });
    m_failure.lendPull(
        m_table, [this] { askForLevel(); }, palette::RefreshTint);
    // The first request goes out only after the notice is wired, so its loading and answer calls
    // reach a notice that already watches the table.
    askForLevel();
}

bool LMRUserRankDetailViewController::hasLevel(const LMRUserInfoModelPtr& user) {
    // Any one of the three fields is enough: a record with levelnum 0 but a non-empty leveltitle
    // still counts as having a level.
    return user && (user->levelnum != 0 || !user->leveltitle.isEmpty() || !user->next_ticket.isEmpty());
}

void LMRUserRankDetailViewController::askForLevel() {
    // Returns at once while a request is out or once a level is stored, so pulls and repeated
    // calls never stack requests.
    if (m_asking || hasLevel(Session::currentUser())) return;
    // refreshSignedInUser returns false without sending when nobody is signed in, so m_asking is
    // true only while a request is actually outstanding.
    m_asking = community::refreshSignedInUser(
        this,
        [this] {
            m_asking = false;
            // A successful answer tells the notice it was answered, whether or not the refreshed
            // record gained a level.
            m_failure.answered();
        },
        [this](const requests::Error& why) {
            m_asking = false;
            // A failure is reported only while the record still lacks a level. If the level
            // arrived some other way, such as the signed-in-user notice, the page stays quiet.
            if (!hasLevel(Session::currentUser())) m_failure.failed(why);
        });
    // Signed out there is nothing to ask for, nor any failure to tell.
    if (m_asking)
        m_failure.loading();
    else
        m_failure.answered();
}

QWidget* LMRUserRankDetailViewController::makeHeader() {
    const int w = platform::Screen::width();
    auto* header = new QWidget;
    // Created without a parent; viewDidLoad hands it to the table as its header view.
    header->resize(w, 250);

    auto* back = new platform::Button(header);
    back->setGeometry(20, 20, 40, 15);
    back->setTitle(QStringLiteral("返回"));
    back->setTitleColor(palette::FormAccent);
    back->setFont(palette::systemFont(palette::TextSize::Body));
    // The page hides the navigation bar in viewWillAppear, so this button does the bar's pop.
    connect(back, &platform::Button::clicked, this, &LMRUserRankDetailViewController::backTap);

    m_avatar = new platform::ImageView(header);
    // Centred horizontally: on a 375-point screen x is (375 - 110) / 2 = 132. A corner radius of
    // 55, half the side, makes the image round.
    m_avatar->setGeometry((w - 110) / 2, 40, 110, 110);
    m_avatar->setCornerRadius(55);
    m_avatar->setContentMode(platform::ImageView::ContentMode::AspectFill);

    const QColor hi = palette::LevelHighlight;
    // Captions and values alternate. Indexes 1, 3 and 5 are the highlighted value labels that
    // showRecord writes, and 0, 2 and 4 keep their fixed captions.
    m_levelLabels = {
        shell::label(
            {.parent = header, .frame = {20, 160, 40, 20}, .text = QStringLiteral("等级:"), .size = 10}),
        shell::label({.parent = header, .frame = {55, 160, 40, 20}, .colour = hi, .size = 10}),
        shell::label(
            {.parent = header, .frame = {80, 160, 70, 20}, .text = QStringLiteral("当前头衔:"), .size = 10}),
        shell::label({.parent = header, .frame = {140, 160, 70, 20}, .colour = hi, .size = 10}),
        shell::label({.parent = header,
                      .frame = {200, 160, 70, 20},
                      .text = QStringLiteral("下一级头衔:"),
                      .size = 10}),
        shell::label({.parent = header, .frame = {270, 160, 70, 20}, .colour = hi, .size = 10}),
    };

    m_progress = new ZDProgressView(QRect(20, 190, w - 40, 25), header);
    m_progress->setNoColor(Qt::white);
    m_progress->setPrsColor(palette::ViewTint);
    // Empty text, so the bar shows only its fill; the figures go to m_ticketLabel below.
    m_progress->setText(QString());

    // This caption never changes, so it is not kept.
    shell::label(
        {.parent = header, .frame = {20, 220, 40, 20}, .text = QStringLiteral("经验值"), .size = 11});
    m_ticketLabel = shell::label(
        {.parent = header, .frame = {60, 220, 100, 20}, .colour = palette::TicketRed, .size = 11});
    m_levelLabel = shell::label({.parent = header,
                                 .frame = {w - 100, 220, 80, 20},
                                 .colour = hi,
                                 .size = 11,
                                 .alignment = Qt::AlignRight | Qt::AlignVCenter});
    showRecord();
    // A refresh that arrives while the page is open (the start-up one, or a
    // claim's) shows at once.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged, [this](const platform::Notification&) {
            showRecord();
            // Whoever asked for it, the level is here.
            if (hasLevel(Session::currentUser())) m_failure.answered();
        });
    return header;
}

void LMRUserRankDetailViewController::showRecord() {
    // Before makeHeader has built the header the avatar is null, and there is nothing to fill.
    if (!m_avatar) return;
    const LMRUserInfoModelPtr user = Session::currentUser();
    // With nobody signed in, a default-constructed record is shown instead, which clears the
    // fields rather than leaving the previous user's values.
    const LMRUserInfoModel none;
    const LMRUserInfoModel& me = user ? *user : none;
    const QImage placeholder = platform::Images::named(QStringLiteral("avatar-default"));
    if (Function::empty(me.avatar)) {
        m_avatar->cancelImageLoad();
        m_avatar->setImage(placeholder);
    } else if (m_avatarURL != me.avatar) {
        m_avatar->setImageWithURL(QUrl(me.avatar), placeholder);
    }
    // Remembered even when empty, so a later non-empty URL counts as a change and is loaded.
    m_avatarURL = me.avatar;
    const QString level = QString::number(me.levelnum);
    m_levelLabels.at(1)->setText(level);
    m_levelLabels.at(3)->setText(me.leveltitle);
    m_levelLabels.at(5)->setText(me.next_leveltitle);
    m_progress->setProgressValue(progressValue(me.next_ticket));
    m_ticketLabel->setText(me.next_ticket);
    // For levelnum 3, the value label at index 1 reads "3" and this label reads "LV.3".
    m_levelLabel->setText(QStringLiteral("LV.%1").arg(level));
}

void LMRUserRankDetailViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // This page has its own back button and hides the bar, while the level table shows it again
    // when it appears. Moving between the two pages therefore keeps each one's bar state.
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
}

void LMRUserRankDetailViewController::backTap() {
    if (platform::NavigationController* nav = navigationController()) nav->popViewController(true);
}

int LMRUserRankDetailViewController::numberOfSectionsInTableView(platform::TableView*) {
    // One section per title, each holding a single row, so the two rows are sections 0 and 1.
    return int(m_titles.size());
}

int LMRUserRankDetailViewController::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal> LMRUserRankDetailViewController::heightForHeaderInSection(platform::TableView*, int) {
    // A 10-point gap above each of the two rows.
    return 10;
}

platform::TableViewCell*
LMRUserRankDetailViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                       const platform::IndexPath& indexPath) {
    // The cast matches because viewDidLoad registered LMRSettingTableViewCell under kRowCell.
    auto* cell = static_cast<LMRSettingTableViewCell*>(table->dequeueReusableCell(kRowCell));
    cell->iconImageView()->setImage(platform::Images::named(QStringLiteral("setting-huangdian")));
    // value() gives an empty string for a section that has no title.
    cell->titleLabel()->setText(m_titles.value(indexPath.section));
    cell->setAccessoryView(shell::settingIndicator(shell::IndicatorWidth::Picture));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

void LMRUserRankDetailViewController::didSelectRowAtIndexPath(platform::TableView*,
                                                              const platform::IndexPath& indexPath) {
    platform::NavigationController* nav = navigationController();
    if (!nav) return;
    // Section 0 opens the level table; every other section opens the task list.
    if (indexPath.section == 0)
        nav->pushViewController(new LMRRankListViewController, true);
    else
        nav->pushViewController(new LMRTaskListViewController, true);
}

// ------------------------------------------------------------ level table

const QString LMRRankListTableViewCell::Identifier = QStringLiteral("LMRRankListTableViewCell");

LMRRankListTableViewCell::LMRRankListTableViewCell(QWidget* parent) : platform::TableViewCell(parent) {
    // Two labels side by side: the level's name at the left, and its range starting at x 170.
    m_lab2 = shell::label({.parent = contentView(), .frame = {10, 7, 150, 20}, .size = 15});
    m_lab3 = shell::label({.parent = contentView(), .frame = {170, 7, 150, 20}, .size = 15});
}

LMRRankListViewController::LMRRankListViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRRankListViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    setTitle(QStringLiteral("等级说明"));
    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    m_table->setGeometry(0, 0, platform::Screen::width(), platform::Screen::height() - 44);
    m_table->registerCell<LMRRankListTableViewCell>(LMRRankListTableViewCell::Identifier);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(34);
    Function::hideExtraCellLine(m_table);
    m_table->show();
    // Watching starts before the first request, so that request's loading and answer are shown on
    // this table.
    m_failure.watch(m_table);
    m_failure.lendPull(
        m_table, [this] { loadLevels(); }, palette::RefreshTint);
    loadLevels();
}

void LMRRankListViewController::loadLevels() {
    // While a request is outstanding another is not sent, so a pull during the first load does
    // nothing.
    if (m_loading) return;
    m_loading = true;
    // The alert says why even when the screen has gone; the empty table
    // keeps saying so, and a pull asks again.
    const platform::LifetimeGuard alive(this);
    // The success handler goes through alive.wrap. The failure handler comes from
    // m_failure.alertedFailure, and its extra step resets m_loading so a later pull can ask again.
    LMRConnectionHelper::getLevelListSuccess(
        alive.wrap([this](const QList<LMRLevelListModelPtr>& levels) {
            m_loading = false;
            // The whole list is replaced, not merged, so after a pull the table shows just the
            // latest answer.
            m_data = levels;
            // m_table is a QPointer and may already be gone by the time the answer comes.
            if (m_table) m_table->reloadData();
            m_failure.answered();
        }),
        m_failure.alertedFailure(QStringLiteral("获取失败！"), [this] { m_loading = false; }));
}

void LMRRankListViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // Shows the bar that the level page hid, since this screen shows its title there.
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

int LMRRankListViewController::numberOfSectionsInTableView(platform::TableView*) {
    // One section per level with a single row each, which puts the 5-point header gap above every
    // level.
    return int(m_data.size());
}

int LMRRankListViewController::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal> LMRRankListViewController::heightForHeaderInSection(platform::TableView*, int) {
    return 5;
}

platform::TableViewCell*
LMRRankListViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                 const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRRankListTableViewCell*>(
        table->dequeueReusableCell(LMRRankListTableViewCell::Identifier));
    // value() yields a null pointer for a section past m_data, and then no text is set.
    if (const LMRLevelListModelPtr level = m_data.value(indexPath.section)) {
        cell->lab2()->setText(level->name);
        // A level with start 0 and end 99 reads "0-99".
        cell->lab3()->setText(QStringLiteral("%1-%2").arg(level->start).arg(level->end));
    }
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}
