/*
 * Builds the settings list and its screen. LMRUserSettingTableView is its own delegate and data
 * source over five fixed rows in four sections: clear cache, property test result, about,
 * feedback, and sign-out with the account name. indexOfRow maps each table position to a row index
 * that drives the title, icon, accessory and tap action together. A notification about the
 * signed-in user reloads only the account row, and LMRSettingViewController reloads the whole list
 * each time it appears, which refreshes the stored property result after returning from the test.
 */
#include "LMRSettingViewController.h"

#include "LMRAboutViewController.h"
#include "LMRFeedbackViewController.h"

#include "AccountRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRCacheClearing.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "lumora.accounts.settings")

namespace {

const QString kSettingCell = QStringLiteral("cell");
// Indexed by the stored property result; storedPropertyIndex keeps any index it returns within
// these six entries.
const char* const kPropertyNames[] = {"萌王", "热血", "宅男", "公主", "乙女", "腐女"};

// The stored result as an index 0 to 5; -1 for nothing, a text that is not a
// whole number, or a number out of range.
int storedPropertyIndex() {
    const QVariant stored = CacheManager::valueForKey(LMRConstant::KeyPropertyGender);
    // A missing key or a null value counts as untested.
    if (!stored.isValid() || stored.isNull()) return -1;
    bool ok = false;
    const int index =
        stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toInt(&ok) : stored.toInt(&ok);
    // In range means 0 to 5, so a stored 7 or -2 also reads as untested.
    return ok && index >= 0 && index < 6 ? index : -1;
}

} // namespace

// The clearing helper is parented to the table, so it lives as long as the list.
LMRUserSettingTableView::LMRUserSettingTableView(QWidget* parent)
    : platform::TableView(platform::TableView::Style::Grouped, parent),
      m_clearing(new LMRCacheClearing(this)) {
    registerCell<LMRSettingTableViewCell>(kSettingCell);
    // Each entry holds a title and an image name. The order must match the row indexes produced by
    // indexOfRow, since both are looked up with the same index.
    m_list = {{QStringLiteral("清除缓存"), QStringLiteral("setting-clearCache")},
              {QStringLiteral("你的属性"), QStringLiteral("setting-property-type")},
              {QStringLiteral("关于我们"), QStringLiteral("setting-about")},
              {QStringLiteral("反馈建议"), QStringLiteral("setting-feedback")},
              {QStringLiteral("退出登录"), QStringLiteral("logout-icon")}};
    // Last: the list asks for its rows as soon as it has a data source.
    setDelegate(this);
    setDataSource(this);
    Function::hideExtraCellLine(this);
    // The account label follows the record, also while the list is shown (a
    // late start-up refresh may bring another phone or name).
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged, [this](const platform::Notification&) {
            // Section 3, row 0 maps to index 4, the sign-out row whose accessory shows the account
            // text.
            reloadRowsAtIndexPaths({platform::IndexPath::forRow(0, 3)});
        });
}

// Sections have 1, 1, 2 and 1 rows. Section 2 splits into index 2 (about) and 3 (feedback), and
// every other section falls through to 4.
int LMRUserSettingTableView::indexOfRow(const platform::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2 + indexPath.row();
    default:
        return 4;
    }
}

QString LMRUserSettingTableView::propertyResultText() {
    const int index = storedPropertyIndex();
    // A result of -1 shows "未测试"; any other index selects its name from kPropertyNames.
    return index < 0 ? QStringLiteral("未测试") : QString::fromUtf8(kPropertyNames[index]);
}

QString LMRUserSettingTableView::accountText() {
    const LMRUserInfoModelPtr user = Session::currentUser();
    if (!user) return {};
    // The first non-empty value wins, checked as phone, then nickname, then e-mail. A user with
    // none of them gets an empty label.
    for (const QString& text : {user->phone, user->nickName, user->email})
        if (!Function::empty(text)) return text;
    return {};
}

platform::Label* LMRUserSettingTableView::propertyResultLabel() {
    auto* label = new platform::Label(propertyResultText());
    label->setFont(palette::systemFont(palette::TextSize::Callout));
    label->setTextColor(palette::SettingAccent);
    label->sizeToFit();
    return label;
}

// The index comes from indexOfRow. Index 0, clear cache, gets no accessory, so the default case
// returns null for it.
QWidget* LMRUserSettingTableView::setAccessoryView(int index) const {
    switch (index) {
    case 1:
        return propertyResultLabel();
    case 2:
    case 3:
        return shell::settingIndicator();
    case 4: {
        auto* label = new platform::Label(accountText());
        QFont font = palette::systemFont(palette::TextSize::Body);
        label->setFont(font);
        label->setTextColor(palette::SettingAccent);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->sizeToFit();
        // At most 170 pt: a longer text shrinks its font, down to half the size.
        if (label->width() > kAccountLabelMaxWidth) {
            const int full = font.pixelSize();
            // Steps down one pixel at a time and stops at the first size that fits. With a 16 px
            // font it tries 15 down to 8; if even 8 is too wide, the last size tried stays.
            for (int px = full - 1; px >= full / 2; --px) {
                font.setPixelSize(px);
                label->setFont(font);
                if (QFontMetrics(font).horizontalAdvance(label->text()) <= kAccountLabelMaxWidth) break;
            }
            // The width is forced to the maximum whether or not a smaller font made the text fit.
            label->resize(kAccountLabelMaxWidth, label->height());
        }
        return label;
    }
    default:
        return nullptr;
    }
}

int LMRUserSettingTableView::numberOfSectionsInTableView(platform::TableView*) {
    return 4;
}

int LMRUserSettingTableView::numberOfRowsInSection(platform::TableView*, int section) {
    return section == 2 ? 2 : 1;
}

platform::TableViewCell*
LMRUserSettingTableView::cellForRowAtIndexPath(platform::TableView*, const platform::IndexPath& indexPath) {
    // The cast relies on kSettingCell having been registered with LMRSettingTableViewCell in the
    // constructor.
    auto* cell = static_cast<LMRSettingTableViewCell*>(dequeueReusableCell(kSettingCell));
    const int index = indexOfRow(indexPath);
    cell->titleLabel()->setText(m_list[index][0]);
    cell->iconImageView()->setImage(platform::Images::named(m_list[index][1]));
    cell->setAccessoryView(setAccessoryView(index));
    // The clear-cache row never highlights, because its tap shows progress inside the cell's
    // content view instead.
    cell->setSelectionStyle(index == 0 ? platform::TableViewCell::SelectionStyle::None
                                       : platform::TableViewCell::SelectionStyle::Default);
    return cell;
}

std::optional<qreal> LMRUserSettingTableView::heightForHeaderInSection(platform::TableView*, int section) {
    // The first section gets a 15 header and the rest 10.
    return section == 0 ? 15 : 10;
}

void LMRUserSettingTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                      const platform::IndexPath& indexPath) {
    switch (indexOfRow(indexPath)) {
    case 0:
        // Passes the row's current cell, which can be null when that row is not on screen.
        clearCache(platform::TableView::cellForRowAtIndexPath(indexPath));
        break;
    case 1:
        push(shell::routes::make(shell::routes::PropertyTest{}));
        break;
    case 2:
        push(new LMRAboutViewController);
        break;
    case 3:
        push(new LMRFeedbackViewController);
        break;
    default:
        showSignOutSheet();
        break;
    }
    // Deselected after the action has started, with animation, so no row stays highlighted.
    deselectRowAtIndexPath(indexPath, true);
}

void LMRUserSettingTableView::push(platform::ViewController* screen) {
    shell::routes::push(this, screen);
}

void LMRUserSettingTableView::clearCache(platform::TableViewCell* cell) {
    // Does nothing without a cell, so the clear request is dropped when the row is not visible.
    if (cell) m_clearing->clearCache(cell->contentView());
}

LMRClearCacheView::ClearStatus LMRUserSettingTableView::clearStatus() const {
    return m_clearing->clearStatus();
}

void LMRUserSettingTableView::showSignOutSheet() {
    // Weak pointer: a choice made after the list has been destroyed is ignored.
    QPointer<LMRUserSettingTableView> self(this);
    platform::AlertController::actionSheet(QString(), QStringLiteral("取消"), QStringLiteral("退出"), {},
                                           [self](int index) {
                                               if (self) self->actionSheet(index);
                                           })
        ->show(this);
}

void LMRUserSettingTableView::actionSheet(int buttonIndex) {
    // Only index 0 goes on to sign out; any other answer, such as cancel, returns without a
    // request.
    if (buttonIndex != 0) return;
    QPointer<platform::ViewController> owner = Function::viewController(this);
    QPointer<LMRCommonLoadingView> loading = LMRCommonLoadingView::instanceCommonLoadingView();
    loading->show(QStringLiteral("正在退出"));
    // The loading view covers the navigation stack when the owning screen has one, and the window
    // otherwise.
    if (owner && owner->navigationController())
        loading->setParent(owner->navigationController()->view());
    else
        loading->setParent(window());
    // No context: a sign-out the server confirmed is applied even after the
    // screen has gone.
    accounts::logout(
        [owner, loading] {
            // Local sign-out happens only after the server has confirmed it; the screen is then
            // popped if it is still on a navigation stack.
            Session::signOut();
            if (loading) loading->removeFromSuperview();
            if (owner && owner->navigationController())
                owner->navigationController()->popViewController(true);
        },
        [loading](const requests::Error& error) {
            // Refused errors are not logged; either way the loading view closes with the error
            // text, or with "退出失败" when there is none.
            if (!error.refused()) qCInfo(lcSettings) << "sign-out failed:" << error.cause.description;
            if (loading) loading->hide(error.text(QStringLiteral("退出失败")));
        });
}

LMRSettingViewController::LMRSettingViewController(QObject* parent) : platform::ViewController(parent) {
    // Set in the constructor, so it is already in place when the screen is pushed.
    setHidesBottomBarWhenPushed(true);
}

void LMRSettingViewController::viewDidLoad() {
    setTitle(QStringLiteral("设置"));
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    m_settingTableView = new LMRUserSettingTableView(view());
    viewDidLayoutSubviews();
}

void LMRSettingViewController::viewWillAppear(bool animated) {
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    // Rebuilds every row, so the property result and account label are read again from storage and
    // the session.
    if (m_settingTableView) m_settingTableView->reloadData();
}

void LMRSettingViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has created the table, and returns early when it has not.
    if (!m_settingTableView) return;
    const int top = topBarHeight();
    m_settingTableView->setGeometry(0, top, view()->width(), view()->height() - top);
}
