/*
 * Implements the account security list and the form for binding or unbinding a phone number or
 * e-mail address. The list has three one-row sections: section 0 pushes the password change, and
 * sections 1 and 2 are cells tagged with their section number whose button pushes
 * LMRBindUserInfoViewController. The form reads the signed-in record through
 * Session::currentUser(). It redraws from that record on NotificationSignedInUserChanged until
 * userBegan clears m_following. It then submits through accounts::bindIdentity, with a
 * shell::FormSubmit writing later request states into m_requestStatus.
 */
#include "LMRAccountSafeViewController.h"

#include "AccountRequests.h"
#include "LMRChangePasswordViewController.h"
#include "LMRUserPreferencesViewController.h"
#include "LMRVerificationCode.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QEvent>
#include <QLoggingCategory>

// Category for logging failed binding requests in submit().
Q_LOGGING_CATEGORY(lcBinding, "lumora.accounts.binding")

namespace {

// Reuse identifiers. Both are registered in viewDidLoad, before any cell is dequeued with them.
const QString kSafeIndicatorCell = QStringLiteral("kLMRUserPreferencesTableViewIndicatorCell");
const QString kSafeCell = QStringLiteral("LMRAccountSafeTableViewCell");
constexpr int kSafeSide = 15;

// Returns the record's phone or e-mail, or an empty string when there is no record. Callers treat
// a value for which Function::empty holds as "nothing bound".
QString boundValue(const LMRUserInfoModelPtr& user, bool phone) {
    if (!user) return {};
    return phone ? user->phone : user->email;
}

// A caption-sized label parented to the form. Its text may be empty at first, as the first hint
// is, until showRecord fills it.
platform::Label* formLabel(QWidget* parent, const QString& text, const QColor& colour) {
    auto* label = new platform::Label(parent);
    label->setFont(palette::systemFont(palette::TextSize::Caption));
    label->setTextColor(colour);
    label->setText(text);
    return label;
}

} // namespace

// ------------------------------------------------------------ cell

LMRAccountSafeTableViewCell::LMRAccountSafeTableViewCell(QWidget* parent) : platform::TableViewCell(parent) {
    m_leftLab = new platform::Label(contentView());
    m_leftLab->setFont(palette::systemFont(palette::TextSize::Callout));
    m_leftLab->setTextColor(palette::TextDark);
    m_rightLab = new platform::Label(contentView());
    m_rightLab->setFont(palette::systemFont(palette::TextSize::Body));
    m_rightLab->setTextColor(palette::TextMedium);
    m_rightLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_btn = new platform::Button(contentView());
    m_btn->setFont(palette::systemFont(palette::TextSize::Footnote));
    connect(m_btn, &platform::Button::clicked, this, &LMRAccountSafeTableViewCell::didBtn);
    // Starts in the unbound look until cellForRowAtIndexPath passes in the record's value.
    showBound(QString());
}

void LMRAccountSafeTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    constexpr int kButtonWidth = 70;
    m_leftLab->setGeometry(kSafeSide, 0, 80, h);
    m_btn->setGeometry(w - kSafeSide - kButtonWidth, 0, kButtonWidth, h);
    // The left label is 80 wide from x 15, and the button is 70 wide, 15 from the right edge. The
    // right label fills the space between them, less an 8 gap, and is clamped at 0. For example, w
    // 375 puts the button at 290 and gives the right label x 95 and width 187, ending 8 short of
    // the button.
    m_rightLab->setGeometry(kSafeSide + 80, 0, qMax(0, w - 2 * kSafeSide - 80 - kButtonWidth - 8), h);
}

void LMRAccountSafeTableViewCell::showBound(const QString& value) {
    // Function::empty decides whether the row counts as bound. It is the same test the form uses
    // to pick bind or unbind.
    const bool bound = !Function::empty(value);
    m_rightLab->setText(bound ? value : QString());
    m_btn->setTitle(bound ? QStringLiteral("解除绑定") : QStringLiteral("绑定"));
    m_btn->setTitleColor(bound ? palette::UnbindRed : palette::FormBlue);
}

void LMRAccountSafeTableViewCell::didBtn() {
    // Tag 1 is the phone row and tag 2 the e-mail row; both are set from the section number. Any
    // other tag, such as the initial 0, ignores the tap.
    if (m_tag != 1 && m_tag != 2) return;
    // The tap is dropped when no owning controller is found or the owner has no navigation stack.
    platform::ViewController* owner = Function::viewController(this);
    if (!owner || !owner->navigationController()) return;
    // Bound and unbound rows push the same form. The form picks bind or unbind from the record
    // itself, so the button title only mirrors that choice.
    auto* bind = new LMRBindUserInfoViewController;
    bind->setIsPhone(m_tag == 1);
    bind->setType(m_tag == 1 ? QStringLiteral("phone") : QStringLiteral("email"));
    owner->navigationController()->pushViewController(bind, true);
}

// ------------------------------------------------------------ security list

LMRAccountSafeViewController::LMRAccountSafeViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRAccountSafeViewController::viewDidLoad() {
    setTitle(QStringLiteral("账号安全"));
    // The window colour plus autoFillBackground paint the page behind the transparent table.
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::SecurityBackground);
    view()->setPalette(pal);
    view()->setAutoFillBackground(true);
    m_userTableView = new platform::TableView(platform::TableView::Style::Plain, view());
    m_userTableView->registerCell<LMRUserPreferencesTableViewIndicatorCell>(kSafeIndicatorCell);
    m_userTableView->registerCell<LMRAccountSafeTableViewCell>(kSafeCell);
    m_userTableView->setBackgroundColor(Qt::transparent);
    Function::hideExtraCellLine(m_userTableView);
    m_userTableView->setDelegate(this);
    m_userTableView->setDataSource(this);
    // Called directly so the table gets its frame under the top bar straight away.
    viewDidLayoutSubviews();
    // The bound phone and address follow the record (a late start-up refresh).
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged, [this](const platform::Notification&) {
            // m_userTableView is a QPointer, so a notification that arrives after the table is
            // destroyed reloads nothing.
            if (m_userTableView) m_userTableView->reloadData();
        });
}

void LMRAccountSafeViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Reloading on each appearance shows a bind or unbind made in the pushed form.
    if (m_userTableView) m_userTableView->reloadData();
}

void LMRAccountSafeViewController::viewDidLayoutSubviews() {
    if (!m_userTableView) return;
    const int top = topBarHeight();
    m_userTableView->setGeometry(0, top, view()->width(), view()->height() - top);
}

int LMRAccountSafeViewController::numberOfSectionsInTableView(platform::TableView*) {
    // Sections: 0 is the password change, 1 the phone and 2 the e-mail, each with a single 44-high
    // row.
    return 3;
}

int LMRAccountSafeViewController::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal> LMRAccountSafeViewController::heightForRowAtIndexPath(platform::TableView*,
                                                                           const platform::IndexPath&) {
    return 44;
}

std::optional<qreal> LMRAccountSafeViewController::heightForHeaderInSection(platform::TableView*,
                                                                            int section) {
    // 15 above the first section and 5 above each of the other two.
    return section == 0 ? 15 : 5;
}

platform::TableViewCell*
LMRAccountSafeViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                    const platform::IndexPath& indexPath) {
    platform::TableViewCell* cell = nullptr;
    if (indexPath.section == 0) {
        // The static_cast depends on this identifier having been registered with the indicator
        // cell class in viewDidLoad.
        auto* c = static_cast<LMRUserPreferencesTableViewIndicatorCell*>(
            table->dequeueReusableCell(kSafeIndicatorCell));
        c->fieldLabel()->setText(QStringLiteral("修改密码"));
        c->setAccessoryView(shell::settingIndicator());
        cell = c;
    } else {
        auto* c = static_cast<LMRAccountSafeTableViewCell*>(table->dequeueReusableCell(kSafeCell));
        const bool phone = indexPath.section == 1;
        // The section number becomes the cell's tag (1 phone, 2 e-mail), which didBtn checks.
        c->setTag(indexPath.section);
        c->leftLab()->setText(phone ? QStringLiteral("绑定手机") : QStringLiteral("绑定邮箱"));
        // The value is read from the record on every dequeue, so any reload reflects a changed
        // binding.
        c->showBound(boundValue(Session::currentUser(), phone));
        cell = c;
    }
    // No row highlights. The password row still navigates through didSelectRowAtIndexPath.
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

void LMRAccountSafeViewController::didSelectRowAtIndexPath(platform::TableView*,
                                                           const platform::IndexPath& indexPath) {
    // Only the password row navigates on selection; the binding rows act only through their
    // buttons.
    if (indexPath.section != 0 || !navigationController()) return;
    navigationController()->pushViewController(new LMRChangePasswordViewController, true);
}

// ------------------------------------------------------------ binding

LMRBindUserInfoViewController::LMRBindUserInfoViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

bool LMRBindUserInfoViewController::isBindMode() const {
    // m_bgView is null until viewDidLoad, so an unloaded form reads the mode from the record.
    // After loading, it returns the mode showRecord last set, which stops changing once the user
    // begins.
    if (!m_bgView) return Function::empty(boundValue(Session::currentUser(), m_isPhone));
    return m_bindMode;
}

bool LMRBindUserInfoViewController::accountHasNoPassword() {
    const LMRUserInfoModelPtr user = Session::currentUser();
    // With no signed-in record this is false, so no password row is offered.
    return user && !user->password;
}

void LMRBindUserInfoViewController::viewDidLoad() {
    auto* page = new platform::View(view());
    page->setBackgroundColor(Qt::white);
    // m_bgView is assigned only here. isBindMode, showRecord and layout all treat a non-null value
    // as "form built".
    m_bgView = page;

    const QColor hintColour = palette::BindingHint;
    m_hint1 = formLabel(m_bgView, QString(), hintColour);
    m_hint2 = formLabel(m_bgView,
                        m_isPhone ? QStringLiteral("点击“获取验证码”完成短信验证")
                                  : QStringLiteral("点击“获取验证码”到所填的邮箱里查看"),
                        hintColour);
    // makeCodeForm builds the identity field, code field, code button, sender and submit button on
    // the page. Its callback re-evaluates the submit button through textFieldDidChange.
    const accounts::CodeForm form =
        accounts::makeCodeForm(m_bgView, m_isPhone ? QStringLiteral("手机号") : QStringLiteral("邮箱号"),
                               QStringLiteral("提交"), this, [this] { textFieldDidChange(); });
    m_phoneTF = form.identity;
    m_vercodeTF = form.code;
    m_vercodeBtn = form.codeButton;
    m_code = form.sender;
    m_nextBtn = form.submit;

    // Three separators: index 0 sits under the identity field, and indexes 1 and 2 frame the
    // password row. showRecord shows or hides 1 and 2 together with that row.
    for (int i = 0; i < 3; ++i) {
        auto* line = new platform::View(m_bgView);
        line->setBackgroundColor(palette::RecoverySeparator);
        m_dividers << line;
    }
    // Shown only for an account without a password.
    m_passwordLabel = formLabel(m_bgView, QStringLiteral("请设置您的新密码"), palette::TextDark);
    m_passwordTF = accounts::formField(m_bgView, QStringLiteral("密码"));
    m_passwordTF->setSecureTextEntry(true);
    // Return in the password field only dismisses the keyboard; it never submits.
    m_passwordTF->setReturnKeyHandler([this] { adTap(); });

    // Return in the code field moves to the password field while that row is shown (passwordTF is
    // then non-null). Otherwise it dismisses the keyboard.
    m_vercodeTF->setReturnKeyHandler([this] {
        if (passwordTF())
            m_passwordTF->becomeFirstResponder();
        else
            adTap();
    });
    connect(m_vercodeBtn, &platform::Button::clicked, this, &LMRBindUserInfoViewController::vercodeTap);
    connect(m_nextBtn, &platform::Button::clicked, this, &LMRBindUserInfoViewController::nextTap);
    // A tap anywhere on the page resigns all three fields.
    m_tapGes = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { adTap(); }, this);
    m_tapGes->addToView(m_bgView);
    // The filter lets eventFilter see focus entering any field, which counts as the user
    // beginning.
    for (platform::TextField* f : {m_phoneTF.data(), m_vercodeTF.data(), m_passwordTF.data()})
        f->installEventFilter(this);
    // Draws the record-dependent parts now. The observer below repeats this for later record
    // changes while m_following holds.
    showRecord();
    // Until the user begins, the record decides what the screen offers: a
    // refresh that arrives while it is open (the start-up one, late) may
    // bring another phone or address.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged,
        [this](const platform::Notification&) { showRecord(); });
}

bool LMRBindUserInfoViewController::eventFilter(QObject* watched, QEvent* event) {
    // FocusIn on any of the three fields freezes the form. The event is still passed on to the
    // base filter.
    if (event->type() == QEvent::FocusIn &&
        (watched == m_phoneTF || watched == m_vercodeTF || watched == m_passwordTF))
        userBegan();
    return platform::ViewController::eventFilter(watched, event);
}

void LMRBindUserInfoViewController::showRecord() {
    // Does nothing before the form is built or after the user has begun.
    if (!m_bgView || !m_following) return;
    // An empty bound value means bind mode. For example, phone with nothing bound gives "绑定手机号",
    // and e-mail with an address bound gives "解绑邮箱号".
    const bool bind = Function::empty(boundValue(Session::currentUser(), m_isPhone));
    m_bindMode = bind;
    setTitle(bind ? (m_isPhone ? QStringLiteral("绑定手机号") : QStringLiteral("绑定邮箱号"))
                  : (m_isPhone ? QStringLiteral("解绑手机号") : QStringLiteral("解绑邮箱号")));
    m_hint1->setText(
        bind ? (m_isPhone ? QStringLiteral("请输入您的新手机号码") : QStringLiteral("请输入您的邮箱地址"))
             : (m_isPhone ? QStringLiteral("请确认当前手机号") : QStringLiteral("请确认当前邮箱号")));
    // An unbind offers the bound value; a bind starts empty. What the user
    // typed stays unless it is what the screen put there.
    const QString offered = bind ? QString() : boundValue(Session::currentUser(), m_isPhone);
    // The field is replaced only while it still holds what was last offered. For example, after
    // offering value A, a refresh into bind mode clears the field, but text the user typed over A
    // is kept.
    if (m_phoneTF->text() == m_offered) m_phoneTF->setText(offered);
    m_offered = offered;
    // The password row is shown only while the record has no password.
    const bool setsPassword = accountHasNoPassword();
    for (QWidget* w :
         {static_cast<QWidget*>(m_passwordLabel.data()), static_cast<QWidget*>(m_passwordTF.data()),
          m_dividers.value(1).data(), m_dividers.value(2).data()})
        if (w) w->setVisible(setsPassword);
    // Re-laid out because the password row's visibility moves the submit button.
    viewDidLayoutSubviews();
}

platform::TextField* LMRBindUserInfoViewController::passwordTF() const {
    // A hidden field counts as absent, so callers use a null result to mean "no password asked
    // for".
    return m_passwordTF && !m_passwordTF->isHidden() ? m_passwordTF.data() : nullptr;
}

void LMRBindUserInfoViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRBindUserInfoViewController::viewDidLayoutSubviews() {
    if (!m_bgView) return;
    const int top = topBarHeight();
    m_bgView->setGeometry(0, top, view()->width(), view()->height() - top);
    // Widths follow the screen, not the view. For example, a 375 screen gives 335-wide fields and
    // places the code button at x 275.
    const int w = platform::Screen::width();
    m_hint1->setGeometry(20, 10, 150, 20);
    m_hint2->setGeometry(20, 32, 300, 20);
    m_phoneTF->setGeometry(20, 80, w - 40, 20);
    // One point high: widget geometry has no half points.
    m_dividers.value(0)->setGeometry(20, 108, w - 40, 1);
    m_vercodeTF->setGeometry(20, 120, 170, 20);
    m_vercodeBtn->setGeometry(w - 100, 115, 80, 30);
    if (passwordTF()) {
        m_dividers.value(1)->setGeometry(20, 150, w - 40, 1);
        m_passwordLabel->setGeometry(20, 160, 150, 20);
        m_passwordTF->setGeometry(20, 190, w - 40, 20);
        m_dividers.value(2)->setGeometry(20, 220, w - 40, 1);
    }
    // Submit sits at y 240 below the password row, or at y 170 without it.
    m_nextBtn->setGeometry(20, passwordTF() ? 240 : 170, w - 40, 43);
}

void LMRBindUserInfoViewController::textFieldDidChange() {
    // Submit is enabled only when both the identity and the code are non-empty. The password is
    // checked later, in submit.
    const bool ready = !Function::empty(m_phoneTF->text()) && !Function::empty(m_vercodeTF->text());
    m_nextBtn->setBackgroundColor(ready ? palette::FormBlue : palette::FormGrey);
    m_nextBtn->setEnabled(ready);
}

void LMRBindUserInfoViewController::vercodeTap() {
    // With no sender or nobody signed in, nothing is requested and the form keeps following the
    // record.
    if (!m_code || !Session::anyoneSignedIn()) return;
    userBegan();
    // userBegan runs first, so isBindMode returns the frozen mode that is on screen. The purpose
    // argument is 1 for bind and 2 for unbind. The countdown is 60 seconds for a phone and 300 for
    // e-mail.
    m_code->request(m_type, m_phoneTF->text(), isBindMode() ? 1 : 2,
                    m_isPhone ? kPhoneCodeSeconds : kEmailCodeSeconds);
}

void LMRBindUserInfoViewController::nextTap() {
    if (isBindMode())
        bindUserInfo();
    else
        unbindUserInfo();
}

void LMRBindUserInfoViewController::adTap() {
    for (platform::TextField* f : {m_phoneTF.data(), m_vercodeTF.data(), m_passwordTF.data()})
        if (f) f->resignFirstResponder();
}

void LMRBindUserInfoViewController::bindUserInfo() {
    submit(true);
}

void LMRBindUserInfoViewController::unbindUserInfo() {
    submit(false);
}

void LMRBindUserInfoViewController::submit(bool bind) {
    // A request already in flight, or a view that is not loaded, blocks another submit.
    if (m_requestStatus == LoadState::Loading || !isViewLoaded()) return;
    const LMRUserInfoModelPtr user = Session::currentUser();
    if (!user || !Session::anyoneSignedIn()) return;
    userBegan();
    // The password goes with a bind when the form asks for one.
    const bool setsPassword = bind && passwordTF();
    // A bind that asks for a password returns before any request when the password is empty.
    // m_requestStatus is left as it was, but the form is already frozen.
    if (setsPassword && m_passwordTF->text().isEmpty()) return;

    // Loading is set before the request; FormSubmit reports each later state through the callback.
    m_requestStatus = LoadState::Loading;
    QPointer<LMRBindUserInfoViewController> self(this);
    const shell::FormSubmit submit(this, [self](LoadState status) { self->m_requestStatus = status; });
    accounts::Binding binding;
    binding.bind = bind;
    binding.isPhone = m_isPhone;
    binding.type = m_type;
    binding.identity = m_phoneTF->text();
    binding.code = m_vercodeTF->text();
    binding.uid = user->uid.toInt();
    if (setsPassword) binding.password = passwordTF()->text();

    // No context: a change the server confirmed goes into the record even when
    // the screen has gone.
    accounts::bindIdentity(
        binding, submit.succeeded([self](const QString& message) {
            // No alert is shown once the form is gone. Otherwise, dismissing the alert pops the
            // form off the navigation stack.
            if (!self) return;
            shell::okAlert(message, self->view(), [self](int) {
                if (self && self->navigationController())
                    self->navigationController()->popViewController(true);
            });
        }),
        submit.failed(lcBinding, "binding request failed:", QStringLiteral("提交失败，请重试")));
}
