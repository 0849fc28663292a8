/*
 * Builds the editable profile list and the screen that holds it. The table view fills six one-row
 * sections from the signed-in record and from local edits, and it follows the two text fields
 * through an event filter. Edits are kept until the screen's "更新" item calls updateInfo, which
 * sends nickname, signature and gender in one request. A picked avatar goes another way: it is
 * chosen through an action sheet and an image picker, encoded as JPEG and uploaded at once under a
 * window loading view. Notifications refresh the rows from the record and add or remove a tap
 * recognizer that ends editing while the keyboard is up.
 */
#include "LMRUserPreferencesViewController.h"

#include "AccountRequests.h"
#include "LMRAccountSafeViewController.h"
#include "LMRListPicker.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/TextBaseline.h"
#include "shell/UiKit.h"

#include <QEvent>
#include <QLoggingCategory>

// Logging category for failed profile saves and failed avatar uploads.
Q_LOGGING_CATEGORY(lcProfile, "lumora.accounts.profile")

namespace {

// Reuse identifiers, one per cell kind, all registered in the list's constructor.
const QString kAvatarCell = QStringLiteral("UserPreferencesTableViewAvatarCell");
const QString kFieldCell = QStringLiteral("UserPreferencesTableViewFieldCell");
const QString kPickerCell = QStringLiteral("UserPreferencesTableViewPickerCell");
const QString kPreferencesIndicatorCell = QStringLiteral("UserPreferencesTableViewIndicatorCell");
// Left and right margin of every row's content.
constexpr int kPreferencesSide = 15;
// Side of the avatar image; its corner radius is half of this (30), which makes the avatar a
// circle.
constexpr int kPreferencesAvatarSize = 60;

// The caption label shared by all four cell kinds; each caller positions it.
platform::Label* rowLabel(QWidget* parent) {
    auto* label = new platform::Label(parent);
    label->setFont(palette::systemFont(palette::TextSize::Callout));
    label->setTextColor(palette::TextDark);
    return label;
}

} // namespace

// ------------------------------------------------------------ cells

LMRUserPreferencesTableViewAvatarCell::LMRUserPreferencesTableViewAvatarCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    m_fieldLabel = rowLabel(contentView());
    m_fieldLabel->setText(QStringLiteral("头像"));
    m_avatarImage = new platform::ImageView(contentView());
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_avatarImage->setCornerRadius(kPreferencesAvatarSize / 2);
    m_avatarImage->setBorder(0.5, palette::ProfileAvatarRing);
}

void LMRUserPreferencesTableViewAvatarCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    const int h = contentView()->height();
    m_fieldLabel->setGeometry(kPreferencesSide, 0, 100, h);
    // The avatar sits right-aligned and vertically centred. In a content view 375 wide and 70 high
    // it lands at x 300 (375 − 15 − 60), y 5 ((70 − 60) / 2).
    m_avatarImage->setGeometry(contentView()->width() - kPreferencesSide - kPreferencesAvatarSize,
                               (h - kPreferencesAvatarSize) / 2, kPreferencesAvatarSize,
                               kPreferencesAvatarSize);
}

LMRUserPreferencesTableViewFieldCell::LMRUserPreferencesTableViewFieldCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    m_fieldLabel = rowLabel(contentView());
    m_fieldTF = new platform::TextField(contentView());
    m_fieldTF->setFont(palette::systemFont(palette::TextSize::Callout));
    m_fieldTF->setTextColor(palette::TextMedium);
    m_fieldTF->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void LMRUserPreferencesTableViewFieldCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    layoutRow();
}

void LMRUserPreferencesTableViewFieldCell::layoutRow() {
    const int h = contentView()->height();
    m_fieldLabel->setGeometry(kPreferencesSide, 0, 80, h);
    // The field is lowered by the caption's baseline drop, so typed text sits on the caption's
    // line.
    const int drop = shell::labelBaselineDrop(m_fieldLabel->font(), m_fieldLabel->text(), h, h);
    // The width is clamped at zero for narrow rows. For example, a row 375 wide gives 375 − 30 −
    // 80 = 265.
    m_fieldTF->setGeometry(kPreferencesSide + 80, drop,
                           qMax(0, contentView()->width() - 2 * kPreferencesSide - 80), h);
}

LMRUserPreferencesTableViewPickerCell::LMRUserPreferencesTableViewPickerCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    m_fieldLabel = rowLabel(contentView());
    m_fieldLabel->setText(QStringLiteral("性别"));
    m_infoLabel = rowLabel(contentView());
    m_infoLabel->setTextColor(palette::TextMedium);
    // Right-aligned value label that shows the gender text.
    m_infoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void LMRUserPreferencesTableViewPickerCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    const int h = contentView()->height();
    m_fieldLabel->setGeometry(kPreferencesSide, 0, 80, h);
    m_infoLabel->setGeometry(kPreferencesSide + 80, 0,
                             qMax(0, contentView()->width() - 2 * kPreferencesSide - 80), h);
}

LMRUserPreferencesTableViewIndicatorCell::LMRUserPreferencesTableViewIndicatorCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    m_fieldLabel = rowLabel(contentView());
}

void LMRUserPreferencesTableViewIndicatorCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    m_fieldLabel->setGeometry(kPreferencesSide, 0, qMax(0, contentView()->width() - kPreferencesSide),
                              contentView()->height());
}

// ------------------------------------------------------------ list

LMRUserPreferencesTableView::LMRUserPreferencesTableView(QWidget* parent)
    : platform::TableView(platform::TableView::Style::Grouped, parent), m_pickerData{QStringLiteral("男"),
                                                                                     QStringLiteral("女")} {
    // Each identifier must be registered before any row is requested, because
    // cellForRowAtIndexPath static_casts the dequeued cell to the matching class.
    registerCell<LMRUserPreferencesTableViewAvatarCell>(kAvatarCell);
    registerCell<LMRUserPreferencesTableViewFieldCell>(kFieldCell);
    registerCell<LMRUserPreferencesTableViewPickerCell>(kPickerCell);
    registerCell<LMRUserPreferencesTableViewIndicatorCell>(kPreferencesIndicatorCell);
    // Takes a snapshot of the record when the list is built. With no signed-in user, gender stays
    // 0 and the shown strings stay empty.
    if (const LMRUserInfoModelPtr user = Session::currentUser()) {
        m_userGender = int(user->gender);
        m_shownNickName = user->nickName;
        m_shownSignature = user->signature;
        m_shownAvatar = user->avatar;
    }

    auto& center = platform::NotificationCenter::defaultCenter();
    // Every record change goes through showRecord.
    center.addObserver(this, LMRConstant::NotificationSignedInUserChanged,
                       [this](const platform::Notification&) { showRecord(); });
    // The tap recognizer is attached only while the keyboard shows. The observers check m_tapGes
    // because it is created after they are added.
    center.addObserver(this, platform::Keyboard::WillShowNotification, [this](const platform::Notification&) {
        if (m_tapGes) m_tapGes->addToView(this);
    });
    center.addObserver(this, platform::Keyboard::WillHideNotification, [this](const platform::Notification&) {
        if (m_tapGes) m_tapGes->removeFromView();
    });
    m_tapGes =
        new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { didTapAnywhere(); }, this);
    // Last: the list asks for its rows as soon as it has a data source.
    setDelegate(this);
    setDataSource(this);
}

// The observers capture this, so they are removed here. Any open gender picker is dismissed along
// with the list.
LMRUserPreferencesTableView::~LMRUserPreferencesTableView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_genderPicker) m_genderPicker->dismiss();
}

// Six sections: avatar, nickname, signature, gender, shipping address and account security.
int LMRUserPreferencesTableView::numberOfSectionsInTableView(platform::TableView*) {
    return 6;
}

// Every section has one row, whatever its index.
int LMRUserPreferencesTableView::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal>
LMRUserPreferencesTableView::heightForRowAtIndexPath(platform::TableView*,
                                                     const platform::IndexPath& indexPath) {
    // The avatar row is 70 high and every other row is 44.
    return indexPath.section == 0 ? 70 : 44;
}

std::optional<qreal> LMRUserPreferencesTableView::heightForHeaderInSection(platform::TableView*,
                                                                           int section) {
    // The first header is 15 high and each later header is 5.
    return section == 0 ? 15 : 5;
}

void LMRUserPreferencesTableView::showRecord() {
    const LMRUserInfoModelPtr user = Session::currentUser();
    // Signed out meanwhile: nothing to follow.
    if (!user) return;
    // A changed avatar reloads only row 0, whether or not the user has begun an edit.
    if (user->avatar != m_shownAvatar) {
        m_shownAvatar = user->avatar;
        reloadRowsAtIndexPaths({platform::IndexPath::forRow(0, 0)});
    }
    // Once an edit has begun, nickname, signature and gender keep the user's values.
    if (!m_following) return;
    m_shownNickName = user->nickName;
    m_shownSignature = user->signature;
    m_userGender = int(user->gender);
    // Fields are updated in place through m_fields. A slot can be null when its row was never
    // built or its field has gone.
    for (int tag : {0, 1})
        if (platform::TextField* field = m_fields.value(tag))
            field->setText(tag == 0 ? m_shownNickName : m_shownSignature);
    // Uses the base lookup, not the data-source override. When no gender cell comes back, the next
    // build of that row reads m_userGender.
    if (auto* gender = qobject_cast<LMRUserPreferencesTableViewPickerCell*>(
            platform::TableView::cellForRowAtIndexPath(platform::IndexPath::forRow(0, 3))))
        gender->infoLabel()->setText(genderText());
}

QString LMRUserPreferencesTableView::genderText() const {
    // Gender 1 shows 男; any other value, including the unset 0, shows 女.
    return m_userGender == 1 ? m_pickerData[0] : m_pickerData[1];
}

platform::TableViewCell*
LMRUserPreferencesTableView::cellForRowAtIndexPath(platform::TableView*,
                                                   const platform::IndexPath& indexPath) {
    platform::TableViewCell* cell = nullptr;
    switch (indexPath.section) {
    case 0: {
        // The static_cast depends on kAvatarCell having been registered to this class.
        auto* c = static_cast<LMRUserPreferencesTableViewAvatarCell*>(dequeueReusableCell(kAvatarCell));
        const QImage placeholder = platform::Images::named(QStringLiteral("avatar-default"));
        // An empty avatar URL shows the bundled default; otherwise the default is the placeholder
        // while the URL loads.
        if (!m_shownAvatar.isEmpty())
            c->avatarImage()->setImageWithURL(QUrl(m_shownAvatar), placeholder);
        else
            c->avatarImage()->setImage(placeholder);
        cell = c;
        break;
    }
    case 1:
    case 2: {
        auto* c = static_cast<LMRUserPreferencesTableViewFieldCell*>(dequeueReusableCell(kFieldCell));
        // Section 1 becomes tag 0 (nickname) and section 2 becomes tag 1 (signature).
        const int tag = indexPath.section - 1;
        c->fieldLabel()->setText(tag == 0 ? QStringLiteral("用户名") : QStringLiteral("签名"));
        // The row is laid out again because the caption text just changed and the field's drop
        // depends on that text.
        c->layoutRow();
        platform::TextField* field = c->fieldTF();
        field->setProperty("tag", tag);
        // An edit kept from an earlier focus-out wins over the record, so a rebuilt or reused row
        // shows what the user typed.
        const std::optional<QString>& edited = tag == 0 ? m_nickName : m_signature;
        field->setText(edited.value_or(tag == 0 ? m_shownNickName : m_shownSignature));
        // A reused field may still carry this list's connections and filter from its earlier row.
        // Removing them before installing the filter again means each focus event is handled once.
        field->disconnect(this);
        field->removeEventFilter(this);
        field->installEventFilter(this);
        // Grows m_fields with null slots until index tag exists. For example, building the
        // signature row first gives [null, field].
        while (m_fields.size() <= tag)
            m_fields.append(nullptr);
        m_fields[tag] = field;
        cell = c;
        break;
    }
    case 3: {
        auto* c = static_cast<LMRUserPreferencesTableViewPickerCell*>(dequeueReusableCell(kPickerCell));
        c->infoLabel()->setText(genderText());
        cell = c;
        break;
    }
    default: {
        auto* c = static_cast<LMRUserPreferencesTableViewIndicatorCell*>(
            dequeueReusableCell(kPreferencesIndicatorCell));
        // Section 4 is the shipping address; section 5, and any other section reaching here, is
        // account security.
        c->fieldLabel()->setText(indexPath.section == 4 ? QStringLiteral("收件地址")
                                                        : QStringLiteral("账号安全"));
        c->setAccessoryView(shell::settingIndicator());
        cell = c;
        break;
    }
    }
    // No row is highlighted, but taps are still handled in didSelectRowAtIndexPath.
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

// Only text fields are acted on. Focus-in marks the start of an edit and focus-out stores the
// field's text; the base class still receives every event.
bool LMRUserPreferencesTableView::eventFilter(QObject* watched, QEvent* event) {
    if (auto* field = qobject_cast<platform::TextField*>(watched)) {
        if (event->type() == QEvent::FocusIn) fieldBegan();
        if (event->type() == QEvent::FocusOut) fieldEnded(field);
    }
    return platform::TableView::eventFilter(watched, event);
}

// Focus on either field stops the rows from following the record and enables "更新".
void LMRUserPreferencesTableView::fieldBegan() {
    m_following = false;
    setUpdateItemEnabled(true);
}

void LMRUserPreferencesTableView::fieldEnded(platform::TextField* field) {
    if (!field) return;
    (field->property("tag").toInt() == 0 ? m_nickName : m_signature) = field->text();
}

void LMRUserPreferencesTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                          const platform::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0:
        showAvatarSheet();
        break;
    case 3:
        showGenderPicker();
        break;
    case 4: {
        using shell::routes::ShippingAddress;
        // The shipping address screen opens only when its route is registered; otherwise the tap
        // does nothing.
        if (shell::routes::isRegistered<ShippingAddress>())
            shell::routes::push(this, shell::routes::make(ShippingAddress{}));
        break;
    }
    case 5:
        // Pushed on the owning controller's navigation stack. With no owner or no stack, the tap
        // does nothing.
        if (platform::ViewController* owner = Function::viewController(this))
            if (owner->navigationController())
                owner->navigationController()->pushViewController(new LMRAccountSafeViewController, true);
        break;
    default:
        break;
    }
}

void LMRUserPreferencesTableView::setUpdateItemEnabled(bool enabled) {
    // The item belongs to the owning controller's navigation item. With no owner or no right item,
    // nothing changes.
    if (platform::ViewController* owner = Function::viewController(this))
        if (platform::BarButtonItem* item = owner->navigationItem()->rightBarButtonItem())
            item->setEnabled(enabled);
}

void LMRUserPreferencesTableView::didTapAnywhere() {
    // Ends editing on the focused field and stores its text right away, without waiting for the
    // focus-out event.
    for (const QPointer<platform::TextField>& field : m_fields)
        if (field && field->hasFocus()) {
            field->resignFirstResponder();
            fieldEnded(field);
        }
}

void LMRUserPreferencesTableView::showGenderPicker() {
    auto* cell = qobject_cast<LMRUserPreferencesTableViewPickerCell*>(
        platform::TableView::cellForRowAtIndexPath(platform::IndexPath::forRow(0, 3)));
    // The picker is anchored to the gender cell's label, so it opens only when that cell exists.
    if (!cell) return;
    // Only one picker is open at a time.
    if (m_genderPicker) m_genderPicker->dismiss();
    // An unset gender starts on the first row.
    const int initial = m_userGender == 1 || m_userGender == 2 ? m_userGender - 1 : 0;
    // Opening the picker counts as beginning an edit.
    m_following = false;
    // The picker can outlive the list. The guarded pointer drops a choice made after the list is
    // gone.
    QPointer<LMRUserPreferencesTableView> self(this);
    m_genderPicker =
        LMRListPicker::show(m_pickerData, initial, cell->infoLabel(), [self](int row, QWidget* origin) {
            if (self) self->pickerSelected(row, origin);
        });
    setUpdateItemEnabled(true);
}

void LMRUserPreferencesTableView::pickerSelected(int row, QWidget* element) {
    // Rows outside the two options are ignored.
    if (row < 0 || row >= m_pickerData.size()) return;
    m_following = false;
    // The origin is the info label the picker was anchored to, so the choice shows at once.
    if (auto* label = qobject_cast<platform::Label*>(element)) label->setText(m_pickerData[row]);
    // Row 0 stores gender 1 and row 1 stores 2, the inverse of the mapping in showGenderPicker.
    m_userGender = row + 1;
}

void LMRUserPreferencesTableView::updateInfo() {
    // Disabled while the request is in flight; it is turned back on only when the save fails.
    setUpdateItemEnabled(false);
    // No context: a save the server confirmed goes into the record even when
    // the screen has gone, but only into the record of the user who saved.
    QPointer<LMRUserPreferencesTableView> self(this);
    const shell::FormSubmit submit(this);
    // Commits a field still being edited, so its latest text is in m_nickName or m_signature
    // before the profile is built.
    didTapAnywhere();
    // What the rows show: an untouched field its value from the record as the
    // rows last took it.
    accounts::Profile profile;
    profile.nickname = m_nickName.value_or(m_shownNickName);
    profile.signature = m_signature.value_or(m_shownSignature);
    // Gender is sent as held, which is 0 when it was never set.
    profile.gender = m_userGender;
    // On success, the alert's button pops the owning screen if the list still exists, and passes
    // null otherwise.
    const auto saved = [self] {
        if (!self) return;
        shell::okAlert(QStringLiteral("更新成功"), self,
                       [self](int) { Function::popSoon(self ? Function::viewController(self) : nullptr); });
    };
    // Refused or not answered, the edits are still there and may be sent
    // again as they stand.
    const auto notSaved = [self](const requests::Error& error) {
        if (!self) return;
        self->setUpdateItemEnabled(true);
        shell::okAlert(error.text(QStringLiteral("更新失败，请重试")), self);
    };
    // Both callbacks go through the form submit; the failure path is given lcProfile and a log
    // prefix.
    accounts::updateUserInfo(profile, submit.succeeded(saved),
                             submit.failed(lcProfile, "profile save failed:", notSaved));
}

void LMRUserPreferencesTableView::showAvatarSheet() {
    QPointer<LMRUserPreferencesTableView> self(this);
    QStringList buttons{QStringLiteral("从相册选取")};
    // The camera is offered only where there is one.
    if (platform::ImagePickerController::isSourceTypeAvailable(
            platform::ImagePickerController::SourceType::Camera))
        buttons << QStringLiteral("拍照");
    platform::AlertController::actionSheet(QString(), QStringLiteral("取消"), QString(), buttons,
                                           [self, count = buttons.size()](int index) {
                                               // Indexes at or past the button count are ignored,
                                               // so only 从相册选取 (0) or 拍照 (1) reach
                                               // avatarSheetClicked.
                                               if (self && index < count) self->avatarSheetClicked(index);
                                           })
        ->show(this);
}

void LMRUserPreferencesTableView::avatarSheetClicked(int buttonIndex) {
    using platform::ImagePickerController;
    platform::ViewController* owner = Function::viewController(this);
    auto* picker = new ImagePickerController(this);
    // Index 0 is the photo library and any other index is the camera, matching the sheet's order.
    picker->setSourceType(buttonIndex == 0 ? ImagePickerController::SourceType::PhotoLibrary
                                           : ImagePickerController::SourceType::Camera);
    picker->setAllowsEditing(true);
    picker->setPickHandler([this](ImagePickerController* p, const platform::PickedMedia& media) {
        if (media.mediaType == platform::MediaType::Image) {
            // The edited crop is preferred and the original is used when there is none. Non-image
            // media are skipped, but the picker still closes.
            const QImage picture = media.editedImage.isNull() ? media.originalImage : media.editedImage;
            if (!picture.isNull()) uploadAvatar(picture);
        }
        p->dismiss();
    });
    // The picker is deleted after it closes, however it closes.
    connect(picker, &ImagePickerController::dismissed, picker, &QObject::deleteLater);
    // Presented over the owning controller's view, or over the window when there is no owner.
    picker->present(owner ? owner->view() : window());
}

void LMRUserPreferencesTableView::uploadAvatar(const QImage& picture) {
    // JPEG quality is 70 out of 100.
    const QByteArray jpeg = platform::Images::jpeg(picture, 70);

    platform::ViewController* owner = Function::viewController(this);
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    // The shared loading view goes onto the navigation controller's view when there is one, and
    // onto the window otherwise.
    loading->setParent(owner && owner->navigationController() ? owner->navigationController()->view()
                                                              : window());
    loading->show(QStringLiteral("更新中"));
    // Empty encoder output fails at once. The loading view is already showing, so the failure
    // message is visible.
    if (jpeg.isEmpty()) {
        loading->hideFailure(QStringLiteral("更新失败！"));
        return;
    }

    QPointer<LMRUserPreferencesTableView> self(this);
    accounts::updateAvatar(
        jpeg,
        [self, loading](const accounts::SavedAvatar& saved) {
            // The uploader signed out meanwhile: their new avatar is on the
            // server, and nothing here is theirs to change.
            if (!saved.user) {
                // The loading view still has to be hidden, even when the upload's user has signed
                // out.
                if (loading) loading->hideAnimated();
                return;
            }
            // The list may be gone or the avatar cell not built; in that case the new image is
            // fetched through the shared loader instead.
            auto* cell =
                self
                    ? qobject_cast<LMRUserPreferencesTableViewAvatarCell*>(
                          self->platform::TableView::cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)))
                    : nullptr;
            const auto loaded = [keep = saved.keepPicture, loading](
                                    const QImage& image, const platform::ImageLoadError& error, const QUrl&) {
                // The picture is kept only when the image decoded without error; the loading view
                // hides in every case.
                if (!error && !image.isNull()) keep(image);
                if (loading) loading->hideAnimated();
            };
            const QUrl url(saved.user->avatar);
            // While the new URL loads, the cell shows the record's in-memory avatar image as the
            // placeholder.
            if (cell)
                cell->avatarImage()->setImageWithURL(url, saved.user->avatarImage, {}, loaded);
            else
                platform::ImageLoader::shared().load(
                    url, {}, [loaded, url](const QImage& image, const platform::ImageLoadError& error) {
                        loaded(image, error, url);
                    });
        },
        [loading](const requests::Error& error) {
            // Only errors of kind Failed are logged. Every error hides the loading view with its
            // own text, or with the default text.
            if (error.kind == requests::Error::Kind::Failed)
                qCInfo(lcProfile) << "avatar upload failed:" << error.cause.description;
            if (loading) loading->hideFailure(error.text(QStringLiteral("更新失败！")));
        });
}

// ------------------------------------------------------------ screen

LMRUserPreferencesViewController::LMRUserPreferencesViewController(QObject* parent)
    : platform::ViewController(parent) {
    // The bottom bar is hidden while this screen is on the stack.
    setHidesBottomBarWhenPushed(true);
}

void LMRUserPreferencesViewController::viewDidLoad() {
    setTitle(QStringLiteral("用户信息"));
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    // "更新" starts disabled; the list enables it once an edit begins.
    m_updateItem = new platform::BarButtonItem(
        QStringLiteral("更新"), [this] { updateInfo(); }, this);
    navigationItem()->setRightBarButtonItem(m_updateItem);
    m_updateItem->setEnabled(false);
    m_tableView = new LMRUserPreferencesTableView(view());
    // Lays the list out at once instead of waiting for the next layout pass.
    viewDidLayoutSubviews();
}

void LMRUserPreferencesViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRUserPreferencesViewController::updateInfo() {
    if (m_tableView) m_tableView->updateInfo();
}

void LMRUserPreferencesViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has created the list.
    if (!m_tableView) return;
    const int top = topBarHeight();
    m_tableView->setGeometry(0, top, view()->width(), view()->height() - top);
}
