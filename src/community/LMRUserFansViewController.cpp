/*
 * Shows the users someone follows, or their followers, with an avatar, a name and a follow button
 * in each row. LMRUserFollowListViewController loads the list through LMRConnectionHelper and
 * overrides each record's follow state with what community::follows knows. It keeps rows current
 * by listening to reactions::Store. Cells report avatar and follow taps to their delegate, the
 * controller, which finds the record by the cell's index path. A follow tap only toggles the
 * store; the row changes when the store's change signal comes back.
 */
#include "LMRUserFansViewController.h"

#include "Follows.h"
#include "LMRConnectionHelper.h"
#include "LMROtherUserCenterViewController.h"
#include "core/LMRConfigManager.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/NavigationController.h"
#include "shell/ActionFeedback.h"
#include "shell/Function.h"
#include "shell/Palette.h"

#include <QPainter>
#include <QUrl>

// The same identifier registers the cell class and dequeues it, so cellForRowAtIndexPath can cast
// the result.
const QString LMRUserFansTableViewCell::Identifier = QStringLiteral("LMRUserFansTableViewCell");

// The follow button: rounded corners, a fill and a border, under its title.
class LMRFollowButton : public platform::Button {
public:
    using platform::Button::Button;
    // update() repaints, so a state change shows at once.
    void setFill(const QColor& fill) {
        m_fill = fill;
        update();
    }
    void setBorderColor(const QColor& border) {
        m_border = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The painter lives in its own scope so it ends before the base class paints the title
            // over the filled shape.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(m_border, 1));
            p.setBrush(m_fill);
            // The half-pixel inset keeps the 1-pixel border on pixel centres inside the widget, so
            // no edge is clipped.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        platform::Button::paintEvent(event);
    }

private:
    QColor m_fill = palette::FollowRed;
    QColor m_border = Qt::white;
};

LMRUserFansTableViewCell::LMRUserFansTableViewCell(QWidget* parent) : platform::TableViewCell(parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    m_headBtn = new platform::Button(content);
    m_headBtn->setGeometry(10, 7, 30, 30);
    m_avatar = new platform::ImageView(m_headBtn);
    m_avatar->setGeometry(0, 0, 30, 30);
    m_avatar->setCornerRadius(15);
    m_avatar->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // The avatar lets clicks pass through, so taps reach m_headBtn underneath, which forwards them
    // to the delegate.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->setImage(platform::Images::named(QStringLiteral("login-icon")));
    connect(m_headBtn, &platform::Button::clicked, this, [this] {
        if (auto* d = delegate()) d->avatarTap(this);
    });
    // This badge sits over the avatar's corner; setModel always hides it.
    m_v = new platform::ImageView(content);
    m_v->setGeometry(32, 20, 10, 10);
    m_v->setImage(platform::Images::named(QStringLiteral("avatar-v-icon")));
    m_uname = new platform::Label(content);
    m_uname->setGeometry(50, 15, 150, 20);
    m_uname->setTextColor(Qt::black);
    QFont font;
    font.setPixelSize(13);
    m_uname->setFont(font);
    auto* follow = new LMRFollowButton(content);
    follow->setGeometry(platform::Screen::width() - 70, 10, 50, 25);
    QFont small;
    small.setPixelSize(11);
    follow->setFont(small);
    // This first title is replaced in setModel by attentionState or unattentionState.
    follow->setTitle(QStringLiteral("+关注"));
    follow->setTitleColor(Qt::white);
    connect(follow, &platform::Button::clicked, this, [this] {
        if (auto* d = delegate()) d->guanzhuTap(this);
    });
    m_attentionBtn = follow;
}

platform::Button* LMRUserFansTableViewCell::attentionBtn() const {
    return m_attentionBtn;
}

void LMRUserFansTableViewCell::setModel(const LMRUserFansListModel& model) {
    const QImage placeholder = platform::Images::named(QStringLiteral("login-icon"));
    // Cells are reused, so an empty avatar cancels any image load still running for an earlier row
    // before the placeholder is set.
    if (!Function::empty(model.avatar)) {
        m_avatar->setImageWithURL(QUrl(model.avatar), placeholder);
    } else {
        m_avatar->cancelImageLoad();
        m_avatar->setImage(placeholder);
    }
    m_uname->setText(model.uname);
    // Any nonzero state shows the followed look.
    if (model.state != 0)
        attentionState(m_attentionBtn);
    else
        unattentionState(m_attentionBtn);
    m_v->setHidden(true);
}

// Followed look: a grey title and border on a white fill, titled "取消关注".
void LMRUserFansTableViewCell::attentionState(LMRFollowButton* button) {
    button->setTitle(QStringLiteral("取消关注"));
    button->setTitleColor(palette::FollowedGrey);
    button->setFill(Qt::white);
    button->setBorderColor(palette::FollowedGrey);
}

// Unfollowed look: a white title on a red fill, titled "关注".
void LMRUserFansTableViewCell::unattentionState(LMRFollowButton* button) {
    button->setTitle(QStringLiteral("关注"));
    button->setTitleColor(Qt::white);
    button->setFill(palette::FollowRed);
    button->setBorderColor(Qt::white);
}

// ------------------------------------------------------------ the screens

LMRUserFollowListViewController::LMRUserFollowListViewController(Kind kind, QObject* parent)
    : platform::ViewController(parent), m_kind(kind) {
    setHidesBottomBarWhenPushed(true);
}

LMRUserAttentionViewController::LMRUserAttentionViewController(QObject* parent)
    : LMRUserFollowListViewController(Kind::Following, parent) {}

LMRUserFansViewController::LMRUserFansViewController(QObject* parent)
    : LMRUserFollowListViewController(Kind::Followers, parent) {}

void LMRUserFollowListViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    const LMRUserInfoModelPtr me = Session::currentUser();
    // With nobody signed in the comparison uses 0, so a list for uid 0 also gets the "我的" title.
    const bool mine = m_uid.toInt() == (me ? me->uid.toInt() : 0);
    if (m_kind == Kind::Following)
        setTitle(mine ? QStringLiteral("我的关注") : QStringLiteral("Ta的关注"));
    else
        setTitle(mine ? QStringLiteral("我的粉丝") : QStringLiteral("Ta的粉丝"));

    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    // The table height leaves 64 for the bars above it.
    m_table->setGeometry(0, 0, platform::Screen::width(), platform::Screen::height() - 64);
    m_table->registerCell<LMRUserFansTableViewCell>(LMRUserFansTableViewCell::Identifier);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(LMRUserFansTableViewCell::kRowHeight);
    Function::hideExtraCellLine(m_table);
    // The spinner header stays until listAnswered removes it, whether the request succeeds or
    // fails.
    auto* header = new QWidget;
    header->resize(platform::Screen::width(), 44);
    auto* spinner = new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray, header);
    spinner->adjustSize();
    spinner->move(platform::Screen::width() / 2 - spinner->width() / 2, 22 - spinner->height() / 2);
    spinner->startAnimating();
    m_table->setTableHeaderView(header);
    m_table->show();

    // Follow changes made anywhere reach followChanged, including those set off by this screen's
    // own buttons.
    connect(&reactions::Store::shared(), &reactions::Store::changed, this,
            &LMRUserFollowListViewController::followChanged);
    m_list.clear();
    m_failure.watch(m_table);
    // The failure line stays only while the list is empty, and a pull calls loadList again.
    m_failure.keepLine([this] { return m_list.isEmpty(); });
    m_failure.lendPull(
        m_table, [this] { loadList(); }, palette::RefreshTint);
    loadList();
}

void LMRUserFollowListViewController::loadList() {
    // This guard stops a pull during a running request from sending a second one. Both the success
    // and the failure paths clear it.
    if (m_loading) return;
    m_loading = true;
    const auto received = [this](const QList<LMRUserFansListModelPtr>& records) {
        m_loading = false;
        m_list = records;
        for (const LMRUserFansListModelPtr& record : std::as_const(m_list))
            record->state = community::follows::isFollowed(record->uid, record->state != 0) ? 1 : 0;
        listAnswered();
        m_failure.answered();
    };
    // The alert says why even when the screen has gone; the list keeps
    // saying so, and a pull asks again.
    const platform::LifetimeGuard alive(this);
    const auto failure =
        m_failure.alertedFailure(m_kind == Kind::Following ? QStringLiteral("获取关注列表失败！")
                                                           : QStringLiteral("获取用户粉丝列表失败！"),
                                 [this] {
                                     m_loading = false;
                                     listAnswered();
                                 });
    // Only the success callback is wrapped by the lifetime guard, so it is dropped once the screen
    // is gone.
    if (m_kind == Kind::Following)
        LMRConnectionHelper::getAttentionListUser(m_uid, alive.wrap(received), failure);
    else
        LMRConnectionHelper::getFansListUser(m_uid, alive.wrap(received), failure);
}

void LMRUserFollowListViewController::followChanged(reactions::Kind kind, const QString& id,
                                                    const reactions::State& state) {
    // Only user follows matter here. Every row whose user id matches is updated, so duplicate rows
    // stay in step, and the table reloads only when a row changed.
    if (kind != reactions::Kind::User) return;
    bool shown = false;
    for (const LMRUserFansListModelPtr& record : std::as_const(m_list))
        if (community::follows::idOf(record->uid) == id) {
            record->state = state.liked ? 1 : 0;
            shown = true;
        }
    if (shown && m_table) m_table->reloadData();
}

void LMRUserFollowListViewController::listAnswered() {
    // This does nothing once the table is gone.
    if (!m_table) return;
    m_table->setTableHeaderView(nullptr);
    m_table->reloadData();
}

void LMRUserFollowListViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

int LMRUserFollowListViewController::numberOfRowsInSection(platform::TableView*, int) {
    return int(m_list.size());
}

platform::TableViewCell*
LMRUserFollowListViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRUserFansTableViewCell*>(
        table->dequeueReusableCell(LMRUserFansTableViewCell::Identifier));
    if (const LMRUserFansListModelPtr record = m_list.value(indexPath.row())) cell->setModel(*record);
    // The delegate is set on every dequeue because cells are reused.
    cell->setDelegate(this);
    return cell;
}

LMRUserFansListModelPtr LMRUserFollowListViewController::recordOf(LMRUserFansTableViewCell* cell) const {
    // This gives a null pointer when there is no table, the cell is not in it, or its row is past
    // the list's end.
    const auto path = m_table ? m_table->indexPathForCell(cell) : std::nullopt;
    return path ? m_list.value(path->row()) : nullptr;
}

void LMRUserFollowListViewController::guanzhuTap(LMRUserFansTableViewCell* cell) {
    const LMRUserFansListModelPtr record = recordOf(cell);
    if (!record) return;
    // The rows change when the store does: every row of that user, here and elsewhere.
    community::follows::toggle(record->uid, record->state != 0);
}

void LMRUserFollowListViewController::openUser(const LMRUserFansListModelPtr& record) {
    platform::NavigationController* nav = navigationController();
    // A page opens only when there is both a record and a navigation controller.
    if (!record || !nav) return;
    auto* page = new LMROtherUserCenterViewController;
    page->setUid(record->uid);
    nav->pushViewController(page, true);
}

void LMRUserFollowListViewController::avatarTap(LMRUserFansTableViewCell* cell) {
    openUser(recordOf(cell));
}

void LMRUserFollowListViewController::didSelectRowAtIndexPath(platform::TableView*,
                                                              const platform::IndexPath& indexPath) {
    // Tapping the row does the same as tapping its avatar.
    openUser(m_list.value(indexPath.row()));
}
