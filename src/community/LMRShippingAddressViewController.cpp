/*
 * Lets the user view and edit a shipping address. The view controller puts a disabled save button
 * in the navigation bar and a three-section form, then calls load(), which fetches the address
 * under a loading overlay and fills the three strings that the rows show. Each row's field reports
 * user edits through changeTextField, keyed by the cell's tag, which stores the text and enables
 * the button. The button calls updateShippingAddress, which refuses while a save runs or while any
 * value is empty, disables the button until the submit ends, and pops the screen after a success
 * alert.
 */
#include "LMRShippingAddressViewController.h"

#include "CommunityRequests.h"
#include "LMRConnectionHelper.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/TextBaseline.h"
#include "shell/UiKit.h"

// Only a string value counts: a phone number that arrives as a JSON number, or a missing key,
// gives an empty string rather than a converted value.
QString community::addressText(const QVariantMap& data, const char* key) {
    const QVariant v = data.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// ------------------------------------------------------------ the row

LMRShippingAddressTableViewCell::LMRShippingAddressTableViewCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    // The caption spans x 15 to 85, and the field starts at 90 with width screen minus 105, so
    // both sides keep a 15-point margin; on a 375-wide screen the field is 270 wide and ends at
    // 360.
    setSelectionStyle(SelectionStyle::None);
    m_fieldLabel = new platform::Label(contentView());
    m_fieldLabel->setGeometry(15, 12, 70, 20);
    m_fieldLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    m_fieldLabel->setTextColor(palette::TextDark);
    m_fieldTF = new platform::TextField(contentView());
    m_fieldTF->setGeometry(90, 7, platform::Screen::width() - 105, 30);
    m_fieldTF->setFont(palette::systemFont(palette::TextSize::Callout));
}

void LMRShippingAddressTableViewCell::alignFieldToCaption() {
    const QRect caption = m_fieldLabel->geometry();
    QRect field = m_fieldTF->geometry();
    const int drop = shell::labelBaselineDrop(m_fieldLabel->font(), m_fieldLabel->text(), caption.height(),
                                              field.height());
    // The field's frame keeps its centre on the caption's, moved by the drop.
    field.moveTop(caption.top() - (field.height() - caption.height()) / 2 + drop);
    // With the constructor's frames (caption top 12, height 20; field height 30), the top becomes
    // 12 − 5 + drop, which is the original 7 when the drop is 0.
    m_fieldTF->setGeometry(field);
}

void LMRShippingAddressTableViewCell::setFieldText(const QString& text) {
    m_fieldTF->setText(text);
    // A focused field keeps the user's cursor; only a field that is not being edited is rewound to
    // its start.
    if (!m_fieldTF->hasFocus()) m_fieldTF->setCursorPosition(0);
}

// ------------------------------------------------------------ the editor's form

const QString LMRShippingAddressTableView::CellIdentifier = QStringLiteral("ShippingAddressTableViewCell");

LMRShippingAddressTableView::LMRShippingAddressTableView(QWidget* parent)
    : platform::TableView(platform::TableView::Style::Grouped, parent) {
    registerCell<LMRShippingAddressTableViewCell>(CellIdentifier);
    setRowHeight(44);
    // With scrolling off, the failure line cannot offer pull-to-refresh, which is why it offers a
    // tap instead.
    setScrollEnabled(false);
    // While the keyboard is up, a tap anywhere on the form ends editing in every visible field.
    m_tap = platform::tapWhileKeyboardShows(
        this, [this] { didTapAnywhere(); }, this);
    setDelegate(this);
    setDataSource(this);
    // A load that failed: once the overlay has said so, the form says what it
    // lacks under its fields, and a tap there asks again (the form does not
    // scroll, so no pull).
    m_failure.watch(this);
    // The line shows for as long as no load has succeeded; tapping it calls load() again.
    m_failure.keepLine([this] { return !m_loaded; }, QStringLiteral("点击重新加载"), [this] { load(); });
}

LMRShippingAddressTableView::~LMRShippingAddressTableView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // A save still under way reports to nobody: its indicator ends here.
    if (m_saving) platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}

platform::ViewController* LMRShippingAddressTableView::vc() {
    // The owning controller is looked up on first need and cached; the QPointer clears if that
    // controller is destroyed, so the next call looks it up again.
    if (!m_vc) m_vc = Function::viewController(this);
    return m_vc;
}

void LMRShippingAddressTableView::load() {
    // A second request while one is pending is dropped, for example repeated taps on the failure
    // line.
    if (m_loading) return;
    m_loading = true;
    m_failure.loading();
    LMRWindowLoadingView* overlay = LMRWindowLoadingView::instanceWindowLoadingView();
    overlay->setParent(this);
    overlay->show(QStringLiteral("获取中."));
    // The overlay is a shared instance, so each callback checks that it still exists before
    // touching it.
    QPointer<LMRWindowLoadingView> loading(overlay);
    LMRConnectionHelper::getUserAddressSuccess(
        [this, loading](const QVariant& address) {
            m_loading = false;
            // Set even when the reply has no address: the fields then stay empty, and the failure
            // line hides.
            m_loaded = true;
            const QVariantMap data = address.toMap();
            m_addressee = community::addressText(data, "addressee");
            m_address = community::addressText(data, "address");
            m_phone = community::addressText(data, "phone");
            reloadData();
            m_failure.answered();
            if (loading) loading->hideAnimated();
        },
        [this, loading](const requests::Error& why) {
            m_loading = false;
            // The check runs when tell runs, not when it is built: by the time the overlay is
            // removed, a retry may be pending or may already have succeeded, and then nothing is
            // shown.
            const auto tell = [this, why] {
                if (!m_loading && !m_loaded)
                    m_failure.failed(why, shell::LoadFailureNotice::Tip::AlreadyTold);
            };
            // With no overlay left, there is nothing to wait for, so the failure line is shown at
            // once.
            if (!loading) return tell();
            loading->hideFailure(QStringLiteral("获取失败"));
            // The line, once the overlay that says so has gone from over the form.
            connect(loading, &LMRWindowLoadingView::removed, this, tell);
        },
        this);
}

void LMRShippingAddressTableView::setUpdateItemEnabled(bool enabled) {
    // Does nothing when the form has no owning controller or the controller has no right button
    // yet.
    if (platform::ViewController* owner = vc())
        if (platform::BarButtonItem* item = owner->navigationItem()->rightBarButtonItem())
            item->setEnabled(enabled);
}

void LMRShippingAddressTableView::changeTextField(LMRShippingAddressTableViewCell* cell) {
    const QString text = cell->fieldTF()->text();
    // Tags 0, 1 and 2 are the sections set in cellForRowAtIndexPath; any other tag changes nothing
    // and does not enable the button.
    switch (cell->tag()) {
    case 0:
        m_addressee = text;
        break;
    case 1:
        m_address = text;
        break;
    case 2:
        m_phone = text;
        break;
    default:
        return;
    }
    setUpdateItemEnabled(true);
}

void LMRShippingAddressTableView::didTapAnywhere() {
    for (platform::TableViewCell* cell : visibleCells())
        if (auto* row = qobject_cast<LMRShippingAddressTableViewCell*>(cell))
            row->fieldTF()->resignFirstResponder();
}

void LMRShippingAddressTableView::updateShippingAddress() {
    // A save needs all three values non-empty, and only one save may run at a time.
    if (m_saving || Function::empty(m_addressee) || Function::empty(m_address) || Function::empty(m_phone))
        return;
    m_saving = true;
    setUpdateItemEnabled(false);
    QPointer<LMRShippingAddressTableView> self(this);
    // The submit is given a callback that runs saveEnded, which clears m_saving and re-enables the
    // button.
    const shell::FormSubmit submit(this, [self](LoadState) { self->saveEnded(); });
    // Ends editing so the keyboard is gone before an alert appears.
    didTapAnywhere();
    community::updateShippingAddress(m_addressee, m_address, m_phone, nullptr, submit.succeeded([self] {
        if (!self) return;
        shell::okAlert(QStringLiteral("更新成功"), self,
                       [self](int) { Function::popSoon(self ? self->vc() : nullptr); });
    }),
                                     submit.failed([self](const requests::Error& error) {
                                         if (self)
                                             shell::okAlert(error.text(QStringLiteral("更新失败，请重试")),
                                                            self);
                                     }));
}

void LMRShippingAddressTableView::saveEnded() {
    m_saving = false;
    setUpdateItemEnabled(true);
}

int LMRShippingAddressTableView::numberOfSectionsInTableView(platform::TableView*) {
    // One section per value (receiver, address, phone), each holding a single row.
    return 3;
}

int LMRShippingAddressTableView::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal> LMRShippingAddressTableView::heightForHeaderInSection(platform::TableView*,
                                                                           int section) {
    // 15 points above the first field, 5 between the others.
    return section == 0 ? 15 : 5;
}

platform::TableViewCell*
LMRShippingAddressTableView::cellForRowAtIndexPath(platform::TableView*,
                                                   const platform::IndexPath& indexPath) {
    // The cast holds because the constructor registers CellIdentifier with this cell type.
    auto* cell = static_cast<LMRShippingAddressTableViewCell*>(dequeueReusableCell(CellIdentifier));
    static const char16_t* const captions[] = {u"收件人", u"地址", u"手机"};
    // The clamp keeps the captions index within 0 to 2 even for an unexpected section.
    const int section = qBound(0, indexPath.section, 2);
    // The tag tells changeTextField which of the three strings an edit belongs to.
    cell->setTag(section);
    cell->fieldLabel()->setText(QString::fromUtf16(captions[section]));
    // Alignment depends on the caption's text, so it runs after setText.
    cell->alignFieldToCaption();
    cell->setFieldText(section == 0 ? m_addressee : section == 1 ? m_address : m_phone);
    cell->fieldTF()->setReturnKeyHandler([field = QPointer<platform::TextField>(cell->fieldTF())] {
        if (field) field->resignFirstResponder();
    });
    QPointer<LMRShippingAddressTableViewCell> row(cell);
    // One connection per cell, whatever row it shows next.
    disconnect(cell->fieldTF(), nullptr, this, nullptr);
    // textEdited fires only for user edits, not for setText, so filling a row does not enable the
    // save button.
    connect(cell->fieldTF(), &QLineEdit::textEdited, this, [this, row] {
        if (row) changeTextField(row);
    });
    return cell;
}

// ------------------------------------------------------------ the screen

LMRShippingAddressViewController::LMRShippingAddressViewController(QObject* parent)
    : platform::ViewController(parent) {
    // The table's height leaves 64 points for the bars, and the save button stays disabled until
    // the first edit.
    setHidesBottomBarWhenPushed(true);
}

void LMRShippingAddressViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    setTitle(QStringLiteral("收件地址"));
    m_updateItem = new platform::BarButtonItem(QStringLiteral("更新"), [this] { updateShippingAddress(); });
    m_updateItem->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_updateItem);
    m_table = new LMRShippingAddressTableView(view());
    m_table->setGeometry(0, 0, platform::Screen::width(), platform::Screen::height() - 64);
    m_table->show();
    // Loading starts only after the table exists, because load() reparents the overlay onto it.
    m_table->load();
}

void LMRShippingAddressViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
}

void LMRShippingAddressViewController::updateShippingAddress() {
    if (m_table) m_table->updateShippingAddress();
}
