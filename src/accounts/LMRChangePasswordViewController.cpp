/*
 * Runs the password change screen. The controller creates a disabled "修改" bar item, then a grouped
 * list of three one-row sections, and hands the list both itself and the item. Each cell pairs a
 * caption with a secure text field tagged 0, 1 or 2. The list copies each field's text from the
 * application-wide text-change notifications and enables the item once all three hold kMinLength
 * characters. A tap on the item goes through the controller to the list, which checks that the new
 * passwords agree, sends the change with the old one, and pops the screen after the success alert.
 */
#include "LMRChangePasswordViewController.h"

#include "AccountRequests.h"
#include "core/Session.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChangePassword, "lumora.accounts.password")

namespace {

const QString kPasswordCell = QStringLiteral("ChangePasswordTableViewCell");
constexpr int kPasswordSide = 15;
constexpr int kLabelWidth = 80;

} // namespace

// ------------------------------------------------------------ cell

LMRChangePasswordTableViewCell::LMRChangePasswordTableViewCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    m_fieldLabel = new platform::Label(contentView());
    m_fieldLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    m_fieldLabel->setTextColor(palette::TextDark);
    m_passwordTF = new platform::TextField(contentView());
    m_passwordTF->setFont(palette::systemFont(palette::TextSize::Callout));
    m_passwordTF->setSecureTextEntry(true);
}

void LMRChangePasswordTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    const int h = contentView()->height();
    // With a 375-wide cell, the label spans 15 to 95 and the field starts at 95 with width 375 -
    // 30 - 80 = 265, which leaves 15 on the right; qMax keeps the width at 0 for cells narrower
    // than 110.
    m_fieldLabel->setGeometry(kPasswordSide, 0, kLabelWidth, h);
    m_passwordTF->setGeometry(kPasswordSide + kLabelWidth, 0,
                              qMax(0, contentView()->width() - 2 * kPasswordSide - kLabelWidth), h);
}

// ------------------------------------------------------------ list

LMRChangePasswordTableView::LMRChangePasswordTableView(platform::ViewController* screen,
                                                       platform::BarButtonItem* changeItem, QWidget* parent)
    : platform::TableView(platform::TableView::Style::Grouped, parent), m_screen(screen),
      m_changeItem(changeItem) {
    // Registering the cell type here is what makes the static_cast after dequeueReusableCell
    // valid.
    registerCell<LMRChangePasswordTableViewCell>(kPasswordCell);
    setScrollEnabled(false);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Taps made while the keyboard is up end editing in every visible field.
    m_tapGes = platform::tapWhileKeyboardShows(
        this, [this] { didTapAnywhere(); }, this);
    // Every field of the application posts its changes; only this list's count.
    center.addObserver(this, platform::TextField::TextDidChangeNotification,
                       [this](const platform::Notification& n) {
                           auto* field = qobject_cast<platform::TextField*>(n.object.value<QObject*>());
                           // The tag that cellForRowAtIndexPath stores on the field decides which
                           // password this updates.
                           if (field && isAncestorOf(field)) changeTextField(field);
                       });
    // Last: the list asks for its rows as soon as it has a data source.
    setDelegate(this);
    setDataSource(this);
}

LMRChangePasswordTableView::~LMRChangePasswordTableView() {
    // The observer lambda captures this, so it must be removed before the list is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

int LMRChangePasswordTableView::numberOfSectionsInTableView(platform::TableView*) {
    return 3;
}

int LMRChangePasswordTableView::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal> LMRChangePasswordTableView::heightForRowAtIndexPath(platform::TableView*,
                                                                         const platform::IndexPath&) {
    return 44;
}

std::optional<qreal> LMRChangePasswordTableView::heightForHeaderInSection(platform::TableView*, int section) {
    // The first header is 15 high and the other two are 5, which keeps the rows close together.
    return section == 0 ? 15 : 5;
}

platform::TableViewCell*
LMRChangePasswordTableView::cellForRowAtIndexPath(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRChangePasswordTableViewCell*>(dequeueReusableCell(kPasswordCell));
    // Clamping the section to 0..2 keeps the captions index in range.
    const int tag = qBound(0, indexPath.section, 2);
    static const QString captions[] = {QStringLiteral("旧密码"), QStringLiteral("新密码"),
                                       QStringLiteral("再次输入")};
    cell->fieldLabel()->setText(captions[tag]);
    platform::TextField* field = cell->passwordTF();
    field->setProperty("tag", tag);
    // The old password is shown in dark text and both new passwords in blue.
    field->setTextColor(tag == 0 ? palette::TextDark : palette::RegisterBlue);
    // A cell given to another row shows that row's text.
    {
        const QSignalBlocker quiet(field);
        // The stored copy is what changeTextField last saved for this row, so a reused cell shows
        // what was typed there.
        field->setText(tag == 0 ? m_oldPw : tag == 1 ? m_newPw1 : m_newPw2);
    }
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

void LMRChangePasswordTableView::setChangeItemEnabled(bool enabled) {
    if (m_changeItem) m_changeItem->setEnabled(enabled);
}

void LMRChangePasswordTableView::changeTextField(platform::TextField* field) {
    const QString text = field->text();
    switch (field->property("tag").toInt()) {
    case 0:
        m_oldPw = text;
        // For example, lengths 6, 6 and 5 keep the item off; one more character in the third field
        // turns it on.
        m_oldLength = int(text.size());
        break;
    case 1:
        m_newPw1 = text;
        m_newLength1 = int(text.size());
        break;
    case 2:
        m_newPw2 = text;
        m_newLength2 = int(text.size());
        break;
    default:
        // An untagged field changes nothing and leaves the item as it is.
        return;
    }
    setChangeItemEnabled(m_oldLength >= kMinLength && m_newLength1 >= kMinLength &&
                         m_newLength2 >= kMinLength);
}

void LMRChangePasswordTableView::didTapAnywhere() {
    // Only one field has focus, so resigning every visible field dismisses the keyboard whichever
    // one it is.
    for (platform::TableViewCell* cell : visibleCells())
        if (auto* c = qobject_cast<LMRChangePasswordTableViewCell*>(cell))
            c->passwordTF()->resignFirstResponder();
}

void LMRChangePasswordTableView::changePassword() {
    // A mismatch shows an alert and leaves the item enabled, so the user can correct the text and
    // tap again.
    if (m_newPw1 != m_newPw2) return shell::okAlert(QStringLiteral("两次新密码不一致"), this);
    if (!Session::anyoneSignedIn()) return;
    // The item stays off while the request runs, so a second tap cannot send it again.
    setChangeItemEnabled(false);
    QPointer<LMRChangePasswordTableView> self(this);
    // A refusal leaves "修改" off until a field changes.
    const shell::FormSubmit submit(this, [self](LoadState status) {
        if (status == LoadState::Failed) self->setChangeItemEnabled(true);
    });
    didTapAnywhere();
    accounts::changePassword(
        m_oldPw, m_newPw1, submit.succeeded([self] {
            if (!self) return;
            shell::okAlert(QStringLiteral("修改成功"), self, [self](int button) {
                // Only the alert's first button leaves the screen.
                if (button != 0) return;
                // If the list is gone, popSoon receives nullptr instead of the screen.
                Function::popSoon(self ? self->m_screen.data() : nullptr);
            });
        }),
        submit.failed(lcChangePassword, "password change failed:", QStringLiteral("修改失败，请重试")));
}

// ------------------------------------------------------------ screen

LMRChangePasswordViewController::LMRChangePasswordViewController(QObject* parent)
    : platform::ViewController(parent) {}

void LMRChangePasswordViewController::viewDidLoad() {
    setTitle(QStringLiteral("修改密码"));
    m_changeItem = new platform::BarButtonItem(
        QStringLiteral("修改"), [this] { changePassword(); }, this);
    navigationItem()->setRightBarButtonItem(m_changeItem);
    // The item starts disabled because all three fields start empty.
    m_changeItem->setEnabled(false);
    // The list takes the item in its constructor, so the item has to exist first.
    m_tableView = new LMRChangePasswordTableView(this, m_changeItem, view());
    // Lays out once here, so the list has its frame before the first layout pass.
    viewDidLayoutSubviews();
}

void LMRChangePasswordViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRChangePasswordViewController::changePassword() {
    if (m_tableView) m_tableView->changePassword();
}

void LMRChangePasswordViewController::viewDidLayoutSubviews() {
    if (!m_tableView) return;
    const int top = topBarHeight();
    // The list sits below the top bar and fills the rest of the view.
    m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
}
