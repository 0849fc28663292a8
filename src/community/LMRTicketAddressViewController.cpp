/*
 * Builds the prize exchange form: a head row with the prize name, a quantity field and a tick box,
 * then four single-field rows for the recipient's name, phone, address and a note. The controller
 * is the table's data source and delegate and the head row's delegate. Every edit is copied into
 * the controller's strings, and cellForRowAtIndexPath writes those strings back into whichever
 * cells it hands out. Ticking the box fetches the user's stored address and fills three of the
 * fields. commitTap sends the order through LMRConnectionHelper, and m_status blocks a second
 * submit until the first has been answered.
 */
#include "LMRTicketAddressViewController.h"

#include "LMRConnectionHelper.h"
#include "LMRShippingAddressViewController.h"
#include "SignedInUser.h"
#include "core/LMRConfigManager.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionFeedback.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QPainter>

namespace {

// Reuse identifier for the four field rows; viewDidLoad registers LMRShippingAddressTableViewCell
// under it and cellForRowAtIndexPath dequeues with it.
const QString kFieldCell = QStringLiteral("LMRShippingAddressTableViewCell");

// The tick box: its fill with a thin half-black border.
class TickBox : public platform::Button {
public:
    using platform::Button::Button;

protected:
    // The base button paints the fill, then the rim is drawn on top. Insetting the rectangle by
    // half a pixel puts the 1 px pen on pixel centres inside the widget, so the line is not
    // clipped. The radius of 2 matches the button's own corner radius.
    void paintEvent(QPaintEvent* event) override {
        platform::Button::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette::TickBoxRim, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
};

} // namespace

// ------------------------------------------------------------ head row

const QString LMRTicketAddressHeadTableViewCell::Identifier =
    QStringLiteral("LMRTicketAddressHeadTableViewCell");

// Lays out fixed frames. The captions are right-aligned against x = 70 and the values start at x =
// 75. The tick box and its caption are placed from the screen width, e.g. on a 375 wide screen the
// box is at x = 260 and the caption at x = 280.
LMRTicketAddressHeadTableViewCell::LMRTicketAddressHeadTableViewCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    const int w = platform::Screen::width();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    shell::label({.parent = content,
                  .frame = {10, 10, 60, 20},
                  .text = QStringLiteral("兑换物品:"),
                  .size = 12,
                  .alignment = right});
    m_giftTitle = shell::label(
        {.parent = content, .frame = {75, 10, 200, 20}, .colour = palette::FormAccent, .size = 12});
    shell::label({.parent = content,
                  .frame = {10, 30, 60, 20},
                  .text = QStringLiteral("数量:"),
                  .size = 12,
                  .alignment = right});
    // The quantity starts at "1", matching the controller's default m_num. cellForRowAtIndexPath
    // overwrites it with m_num each time the row is drawn.
    m_giftNum = new platform::TextField(content);
    m_giftNum->setGeometry(75, 32, 100, 20);
    m_giftNum->setAlignment(left);
    m_giftNum->setTextColor(palette::FormAccent);
    m_giftNum->setFont(palette::systemFont(palette::TextSize::Caption));
    m_giftNum->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_giftNum->setText(QStringLiteral("1"));
    // Return only dismisses the keyboard; the value reaches the controller through the textEdited
    // connection made in cellForRowAtIndexPath.
    m_giftNum->setReturnKeyHandler([this] { m_giftNum->resignFirstResponder(); });
    m_gouBtn = new TickBox(content);
    m_gouBtn->setGeometry(w - 115, 42, 15, 15);
    m_gouBtn->setBackgroundColor(Qt::white);
    m_gouBtn->setCornerRadius(2);
    // The tap is forwarded only when a delegate is set. Toggling the box and its colour is left to
    // the delegate's gouBtnTap.
    connect(m_gouBtn, &platform::Button::clicked, this, [this] {
        if (auto* d = delegate()) d->gouBtnTap(this);
    });
    shell::label({.parent = content,
                  .frame = {w - 95, 40, 100, 20},
                  .text = QStringLiteral("勾选导入信息"),
                  .size = 12});
}

// ------------------------------------------------------------ the form

LMRTicketAddressViewController::LMRTicketAddressViewController(QObject* parent)
    : platform::ViewController(parent) {
    // Hides the bottom bar while this form is on the navigation stack.
    setHidesBottomBarWhenPushed(true);
}

LMRTicketAddressViewController::~LMRTicketAddressViewController() {
    // An order still under way reports to nobody: its indicator ends here.
    if (m_status == LoadState::Loading)
        platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}

// Builds the form for the screen registry. The "model" argument becomes the prize; a missing
// argument gives an empty map, which is handed to LMRGiftListModel as it is.
platform::ViewController*
LMRTicketAddressViewController::makeFromArgs(const shell::ScreenRegistry::Args& args) {
    auto* form = new LMRTicketAddressViewController;
    form->setModel(std::make_shared<LMRGiftListModel>(args.value(QStringLiteral("model")).toMap()));
    return form;
}

// The bar button item calls commitTap. The table is laid out from the screen size, and both cell
// kinds are registered before the data source is set so the first dequeue finds them.
void LMRTicketAddressViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    setTitle(QStringLiteral("收货地址"));
    navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("提交"), [this] { commitTap(); }));
    m_table = new platform::TableView(platform::TableView::Style::Plain, view());
    m_table->setGeometry(0, 0, platform::Screen::width(), platform::Screen::height() - 84);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->registerCell<LMRTicketAddressHeadTableViewCell>(LMRTicketAddressHeadTableViewCell::Identifier);
    m_table->registerCell<LMRShippingAddressTableViewCell>(kFieldCell);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    Function::hideExtraCellLine(m_table);
    m_table->show();
}

void LMRTicketAddressViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // Shows the navigation bar again when this screen appears, since the user centre screen hides
    // it.
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

// navigationItem() is reached through a non-const pointer, so the const accessor casts away
// constness. The result is null if no right bar item has been set yet, which is before
// viewDidLoad.
platform::BarButtonItem* LMRTicketAddressViewController::commitItem() const {
    return const_cast<LMRTicketAddressViewController*>(this)->navigationItem()->rightBarButtonItem();
}

// layoutIfNeeded comes first so that a pending reload has produced the row before it is looked up.
// The result is null when the table does not exist or the head row has no cell at that moment.
LMRTicketAddressHeadTableViewCell* LMRTicketAddressViewController::headCell() {
    if (!m_table) return nullptr;
    m_table->layoutIfNeeded();
    return qobject_cast<LMRTicketAddressHeadTableViewCell*>(m_table->cellForRowAtIndexPath({0, 0}));
}

// Works the same way as headCell, for the single row of a field section. Sections 1 to 4 hold the
// name, phone, address and note.
LMRShippingAddressTableViewCell* LMRTicketAddressViewController::fieldCell(int section) {
    if (!m_table) return nullptr;
    m_table->layoutIfNeeded();
    return qobject_cast<LMRShippingAddressTableViewCell*>(m_table->cellForRowAtIndexPath({section, 0}));
}

// Gives one head section and four field sections, each with a single row.
int LMRTicketAddressViewController::numberOfSectionsInTableView(platform::TableView*) {
    return 5;
}

int LMRTicketAddressViewController::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

std::optional<qreal> LMRTicketAddressViewController::heightForHeaderInSection(platform::TableView*,
                                                                              int section) {
    // No gap sits above the head row; a 10 pt gap separates each field section.
    return section == 0 ? 0 : 10;
}

std::optional<qreal>
LMRTicketAddressViewController::heightForRowAtIndexPath(platform::TableView*,
                                                        const platform::IndexPath& indexPath) {
    // The head row is 64 high to fit its two lines of title and quantity.
    return indexPath.section == 0 ? 64 : 44;
}

platform::TableViewCell*
LMRTicketAddressViewController::cellForRowAtIndexPath(platform::TableView* table,
                                                      const platform::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto* head = static_cast<LMRTicketAddressHeadTableViewCell*>(
            table->dequeueReusableCell(LMRTicketAddressHeadTableViewCell::Identifier));
        // A dequeued head row may be a reused one, so its delegate and both texts are set again
        // every time it is handed out.
        head->setDelegate(this);
        head->giftTitle()->setText(m_model ? m_model->name : QString());
        head->giftNum()->setText(m_num);
        // Drops this controller's earlier connection to the same field before connecting again.
        // Without this, a reused cell would write m_num once for every time it had been drawn.
        disconnect(head->giftNum(), nullptr, this, nullptr);
        connect(head->giftNum(), &QLineEdit::textEdited, this, [this](const QString& text) { m_num = text; });
        return head;
    }
    static const char16_t* const captions[] = {u"真实名字", u"电话", u"收货地址", u"备注"};
    // The tag is the section clamped to 1 to 4. It picks the caption, captions[tag - 1], and the
    // stored string. For example, section 3 gives tag 3, the caption "收货地址" and m_address.
    const int tag = qBound(1, indexPath.section, 4);
    auto* cell = static_cast<LMRShippingAddressTableViewCell*>(table->dequeueReusableCell(kFieldCell));
    cell->setTag(tag);
    cell->fieldLabel()->setText(QString::fromUtf16(captions[tag - 1]));
    cell->alignFieldToCaption();
    cell->setFieldText(tag == 1 ? m_addressee : tag == 2 ? m_phone : tag == 3 ? m_address : m_say);
    // The QPointer keeps the handler from touching a text field that has since been destroyed.
    cell->fieldTF()->setReturnKeyHandler([field = QPointer<platform::TextField>(cell->fieldTF())] {
        if (field) field->resignFirstResponder();
    });
    QPointer<LMRShippingAddressTableViewCell> row(cell);
    disconnect(cell->fieldTF(), nullptr, this, nullptr);
    // The tag is read from the row when the edit happens, not captured now. A reused cell
    // therefore writes to the field of whichever section it currently shows, and nothing is
    // written once the cell is gone.
    connect(cell->fieldTF(), &QLineEdit::textEdited, this, [this, row](const QString& text) {
        if (row) fieldEdited(row->tag(), text);
    });
    return cell;
}

// Stores an edit in the string that the row's tag names. Tags outside 1 to 4 are ignored.
void LMRTicketAddressViewController::fieldEdited(int tag, const QString& text) {
    switch (tag) {
    case 1:
        m_addressee = text;
        break;
    case 2:
        m_phone = text;
        break;
    case 3:
        m_address = text;
        break;
    case 4:
        m_say = text;
        break;
    default:
        break;
    }
}

// Only the name, phone and address are replaced; the note and the quantity stay as they were.
// Reloading the table puts the new values into the rows, because the rows take their text only
// when drawn.
void LMRTicketAddressViewController::setImported(const QString& addressee, const QString& phone,
                                                 const QString& address) {
    m_addressee = addressee;
    m_phone = phone;
    m_address = address;
    if (m_table) m_table->reloadData();
}

// The box's selected state is the import switch. Unticking turns the box white and empties the
// three imported fields. Ticking shows the loading overlay over this view and asks for the stored
// address.
void LMRTicketAddressViewController::gouBtnTap(LMRTicketAddressHeadTableViewCell* cell) {
    platform::Button* box = cell->gouBtn();
    box->setSelected(!box->isSelected());
    if (!box->isSelected()) {
        box->setBackgroundColor(Qt::white);
        setImported({}, {}, {});
        return;
    }
    LMRWindowLoadingView* overlay = LMRWindowLoadingView::instanceWindowLoadingView();
    overlay->setParent(view());
    overlay->show(QStringLiteral("获取中..."));
    QPointer<LMRWindowLoadingView> loading(overlay);
    QPointer<platform::Button> tick(box);
    // On success the box is turned red and the fields are filled from the reply's "addressee",
    // "phone" and "address". The head row's current cell is tried first, then the button that was
    // tapped, which may be gone. On failure the overlay shows "获取失败" and the fields are left
    // untouched.
    LMRConnectionHelper::getUserAddressSuccess(
        [this, loading, tick](const QVariant& address) {
            // The head row may have been drawn again meanwhile.
            if (LMRTicketAddressHeadTableViewCell* head = headCell())
                head->gouBtn()->setBackgroundColor(palette::TicketRed);
            else if (tick)
                tick->setBackgroundColor(palette::TicketRed);
            // The reply is read as a map. A reply that is not a map gives an empty map, which is
            // passed to community::addressText as it is.
            const QVariantMap data = address.toMap();
            setImported(community::addressText(data, "addressee"), community::addressText(data, "phone"),
                        community::addressText(data, "address"));
            if (loading) loading->hideAnimated();
        },
        [loading](const requests::Error&) {
            if (loading) loading->hideFailure(QStringLiteral("获取失败"));
        },
        this);
}

// A submit that is still under way makes further taps do nothing. The order is built from the
// stored strings, and the prize id is 0 when there is no model.
void LMRTicketAddressViewController::commitTap() {
    if (m_status == LoadState::Loading) return;
    const LMRConnectionHelper::GiftOrder order{
        m_model ? m_model->pid : 0, m_num, m_address, m_say, m_addressee, m_phone};
    // What the exchange takes, as far as the device knows it: the price of
    // each piece asked for.
    bool counted = false;
    // The cost is worked out locally for the balance update. For example, a quantity of " 3 " and
    // a score of 50 give 150. A quantity that is not a number, or is zero or negative, gives 0.
    const qint64 pieces = m_num.trimmed().toLongLong(&counted);
    const qint64 spent = counted && pieces > 0 && m_model ? pieces * m_model->score : 0;
    // The buyer is captured before the request, so the balance change goes to the user who placed
    // the order.
    const SignedInRecord buyer = SignedInRecord::current();
    m_status = LoadState::Loading;
    if (platform::BarButtonItem* item = commitItem()) item->setEnabled(false);
    // No context: the tickets are spent whether or not the form is still
    // there, so the user is told either way; over the window when it has gone.
    QPointer<LMRTicketAddressViewController> self(this);
    // The FormSubmit status callback stores the outcome and enables the submit button again.
    const shell::FormSubmit submit(this, [self](LoadState status) {
        self->m_status = status;
        if (platform::BarButtonItem* item = self->commitItem()) item->setEnabled(true);
    });
    LMRConnectionHelper::buyGiftWithInfo(order, submit.succeeded([self, buyer, spent] {
        // The balance follows on every screen that shows it.
        community::ticketsChanged(buyer, spent);
        // The alert is shown over the form while its view is visible, otherwise with no parent
        // view. Confirming it pops the form if it still has a navigation controller.
        platform::AlertController::alert(QString(), QStringLiteral("兑换成功！"), QStringLiteral("确定"), {},
                                         [self](int) {
                                             if (self && self->navigationController())
                                                 self->navigationController()->popViewController(true);
                                         })
            ->show(self && self->isViewLoaded() && self->view()->isVisible() ? self->view() : nullptr);
    }),
                                         // A refusal and a failed request alike; the alert says which.
                                         submit.failed(
                                             shell::alertFailure(QStringLiteral("兑换失败！"), [self] {
                                                 // After a failure is reported, the form's state is
                                                 // set to Failed.
                                                 if (self) self->m_status = LoadState::Failed;
                                             })));
}
