/*
 * Shows the ticket guide: a header with the balance and an explanation of tickets, then one table
 * section per task group, filled by loadTasks. The balance label rebuilds its text whenever the
 * signed-in record changes, so a claim's refresh reaches it. Tapping a task sends the claim under
 * an action overlay, then asks for the claimer's record again. A failed load shows an alert, keeps
 * a notice in the list, and lends the list a pull gesture that calls loadTasks again.
 */
#include "LMRTaskListViewController.h"

#include "LMRConnectionHelper.h"
#include "SignedInUser.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/SignedInRecord.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/ActionFeedback.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

namespace {

// The reuse key for group headers, registered in viewDidLoad and dequeued in
// viewForHeaderInSection.
const QString kGroupHeader = QStringLiteral("LMRTaskListGroupHeader");

platform::ImageView* bullet(QWidget* parent, const QRect& frame) {
    auto* image = new platform::ImageView(parent);
    image->setGeometry(frame);
    image->setImage(platform::Images::named(QStringLiteral("setting-huangdian")));
    return image;
}

// A group's heading: the bullet and the group's name.
class GroupHeader : public platform::TableViewHeaderFooterView {
public:
    explicit GroupHeader(QWidget* parent = nullptr) : platform::TableViewHeaderFooterView(parent) {
        auto* box = new QWidget(contentView());
        box->setGeometry(0, 0, platform::Screen::width(), 30);
        bullet(box, {10, 10, 10, 10});
        m_name = shell::label({.parent = box, .frame = {25, 5, 100, 20}, .size = 15});
        m_name->setObjectName(QStringLiteral("groupName"));
    }
    void setName(const QString& name) { m_name->setText(name); }

private:
    platform::Label* m_name;
};

// With no signed-in user, the balance shows 0.
QString balanceText(const LMRUserInfoModelPtr& user) {
    return QStringLiteral("我的车票  %1").arg(user ? user->ticket : 0);
}

} // namespace

const QString LMRTaskListTableViewCell::Identifier = QStringLiteral("LMRTaskListTableViewCell");

LMRTaskListTableViewCell::LMRTaskListTableViewCell(QWidget* parent) : platform::TableViewCell(parent) {
    setSelectionStyle(SelectionStyle::None);
    m_lab1 = shell::label({.parent = contentView(), .frame = {20, 7, 230, 20}, .size = 12});
    // The reward label spans x from width − 70 to width − 20, matching the task name's 20-point
    // left inset.
    m_lab2 = shell::label({.parent = contentView(),
                           .frame = {platform::Screen::width() - 70, 5, 50, 20},
                           .colour = palette::TicketRed,
                           .size = 13,
                           .alignment = Qt::AlignRight | Qt::AlignVCenter});
}

void LMRTaskListTableViewCell::setTask(const LMRTasksSubListModel& task) {
    // The progress is appended in brackets only when present: name "Share" with progress "1/3"
    // shows "Share (1/3)".
    m_lab1->setText(Function::empty(task.progress_rate)
                        ? task.task_name
                        : QStringLiteral("%1 (%2)").arg(task.task_name, task.progress_rate));
    // A reward of 5 tickets shows "+5".
    m_lab2->setText(QStringLiteral("+%1").arg(task.ticket));
}

LMRTaskListViewController::LMRTaskListViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRTaskListViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    setTitle(QStringLiteral("升级小攻略"));
    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    // 44 points of the screen's height are left for the navigation bar.
    m_table->setGeometry(0, 0, platform::Screen::width(), platform::Screen::height() - 44);
    m_table->registerCell<LMRTaskListTableViewCell>(LMRTaskListTableViewCell::Identifier);
    m_table->registerHeaderFooterView<GroupHeader>(kGroupHeader);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(30);
    m_table->setTableHeaderView(makeHeader());
    Function::hideExtraCellLine(m_table);
    m_table->show();
    m_failure.watch(m_table);
    // Pulling the list retries the load.
    m_failure.lendPull(
        m_table, [this] { loadTasks(); }, palette::RefreshTint);
    loadTasks();
}

void LMRTaskListViewController::loadTasks() {
    // Drops a load while one is pending, for example a pull during the first request.
    if (m_loading) return;
    m_loading = true;
    // The alert says why even when the screen has gone; the list keeps
    // saying so, and a pull asks again.
    const platform::LifetimeGuard alive(this);
    LMRConnectionHelper::getTasksListSuccess(
        alive.wrap([this](const QList<LMRTasksListModelPtr>& groups) {
            m_loading = false;
            m_data = groups;
            if (m_table) m_table->reloadData();
            m_failure.answered();
        }),
        m_failure.alertedFailure(QStringLiteral("获取失败！"), [this] { m_loading = false; }));
}

QWidget* LMRTaskListViewController::makeHeader() {
    const int w = platform::Screen::width();
    const LMRUserInfoModelPtr user = Session::currentUser();
    auto* header = new QWidget;
    // 135 points tall: balance strip 0–40, bullet and title 45–65, explanation 75–115, rule
    // 125–130.
    header->resize(w, 135);
    auto* strip = new platform::View(header);
    strip->setGeometry(0, 0, w, 40);
    strip->setBackgroundColor(palette::TicketBalance);
    m_balance = shell::label({.parent = strip,
                              .frame = {0, 0, w, 40},
                              .text = balanceText(user),
                              .colour = Qt::white,
                              .size = 13,
                              .alignment = Qt::AlignCenter});
    // The balance follows the record: a claim's refresh, an exchange, the
    // start-up refresh that arrives late.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged, [this](const platform::Notification&) {
            // The label is checked because the observer can outlive it.
            if (m_balance) m_balance->setText(balanceText(Session::currentUser()));
        });
    bullet(header, {10, 50, 10, 10});
    shell::label(
        {.parent = header, .frame = {25, 45, 100, 20}, .text = QStringLiteral("什么是车票"), .size = 15});
    platform::Label* about =
        shell::label({.parent = header,
                      .frame = {10, 75, w - 20, 40},
                      .text = QStringLiteral("车票是雾屿用于兑换奖品的存在，可通过完成任务获取"),
                      .size = 15});
    about->setNumberOfLines(2);
    auto* rule = new platform::View(header);
    rule->setGeometry(10, 125, w - 20, 5);
    rule->setBackgroundColor(palette::TaskRule);
    return header;
}

void LMRTaskListViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

int LMRTaskListViewController::numberOfSectionsInTableView(platform::TableView*) {
    // Zero sections until the first successful load.
    return int(m_data.size());
}

int LMRTaskListViewController::numberOfRowsInSection(platform::TableView*, int section) {
    // QList::value returns a null pointer for an index out of range, so a stale section gives 0
    // rows.
    const LMRTasksListModelPtr group = m_data.value(section);
    return group ? int(group->tasks.size()) : 0;
}

std::optional<qreal> LMRTaskListViewController::heightForHeaderInSection(platform::TableView*, int) {
    return 34;
}

platform::ReusableView* LMRTaskListViewController::viewForHeaderInSection(platform::TableView* table,
                                                                          int section) {
    // The cast holds because kGroupHeader is registered with GroupHeader.
    auto* header = static_cast<GroupHeader*>(table->dequeueReusableHeaderFooterView(kGroupHeader));
    if (const LMRTasksListModelPtr group = m_data.value(section)) header->setName(group->task_type_name);
    return header;
}

platform::TableViewCell*
LMRTaskListViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                 const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRTaskListTableViewCell*>(
        table->dequeueReusableCell(LMRTaskListTableViewCell::Identifier));
    const LMRTasksListModelPtr group = m_data.value(indexPath.section);
    // When no task matches, the reused cell keeps whatever it showed before.
    if (const auto task = group ? group->tasks.value(indexPath.row()) : nullptr) cell->setTask(*task);
    return cell;
}

void LMRTaskListViewController::didSelectRowAtIndexPath(platform::TableView*,
                                                        const platform::IndexPath& indexPath) {
    const LMRTasksListModelPtr group = m_data.value(indexPath.section);
    const auto task = group ? group->tasks.value(indexPath.row()) : nullptr;
    if (!task) return;
    // Whatever the server answered, the record is asked for again: only the
    // server knows what the claim changed. The refresh is the record's, not
    // this screen's: it completes when the screen has gone, for the user who
    // claimed.
    LMRConnectionHelper::completetaskUser(
        task->task_id, task->task_type, task->task_level,
        shell::ActionOverlay::over(
            {QStringLiteral("领取任务..."), QStringLiteral("领取成功！"), QStringLiteral("领取失败！")},
            [claimer = SignedInRecord::current()](const auto& why) {
                // An empty error means success; an error the server answered also refreshes, and
                // only a request that got no answer skips the refresh.
                if (!why || why->answered()) community::ticketsChanged(claimer);
            }));
}
