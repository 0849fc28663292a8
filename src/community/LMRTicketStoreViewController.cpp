/*
 * Draws the prize cards and runs the two prize list screens: the store "车票兑换" and the user's
 * exchanged prizes "我的奖品". PrizeCardCell lays out the picture, name and two coloured count boxes,
 * and each subclass adds either an exchange button or the exchange time. PrizeListViewController
 * owns the table, its one-row sections, the single request in flight and the failure notice with
 * pull to refresh. PrizeList supplies the request and the data that fill the cards. The store
 * hands itself to each card as delegate, and a tap on a card's button opens the address form for
 * that card's prize.
 */
#include "LMRTicketStoreViewController.h"

#include "LMRConnectionHelper.h"
#include "LMRTicketAddressViewController.h"
#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QUrl>

namespace {

// A 70 × 30 box with its caption above its value, both white.
platform::Label* box(QWidget* parent, int x, const QColor& fill, const QString& caption) {
    // Builds a rounded box with a fixed caption on top and returns the empty value label below it,
    // which setCard fills. The returned label is parented inside the box.
    auto* b = new platform::View(parent);
    b->setGeometry(x, 5, 70, 30);
    b->setBackgroundColor(fill);
    b->setCornerRadius(5);
    shell::label({.parent = b,
                  .frame = {0, 2, 70, 13},
                  .text = caption,
                  .colour = Qt::white,
                  .size = 10,
                  .alignment = Qt::AlignCenter});
    return shell::label({.parent = b,
                         .frame = {0, 15, 70, 13},
                         .colour = Qt::white,
                         .size = 10,
                         .alignment = Qt::AlignCenter});
}

// Makes the table of a prize screen: plain, clear, cards 100 high with 5 pt between them.
platform::TableView* prizeTable(QWidget* parent) {
    // The table is screen height minus 64 tall, and every row is 100 high to fit a card.
    auto* table = new platform::TableView(platform::TableView::Style::Plain, parent);
    table->setGeometry(0, 0, platform::Screen::width(), platform::Screen::height() - 64);
    table->setRowHeight(100);
    table->setBackgroundColor(Qt::transparent);
    Function::hideExtraCellLine(table);
    table->show();
    return table;
}

} // namespace

namespace community {

// The picture and name take the left 170 pt. The count boxes are centred in the space to the
// right. For example, on a 375 wide screen first is (375 − 310) / 2 + 170 = 202, so the boxes span
// 202 to 272 and 262 to 332.
PrizeCardCell::PrizeCardCell(QWidget* parent) : platform::TableViewCell(parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    const int w = platform::Screen::width();
    m_goodsImg = new platform::ImageView(content);
    m_goodsImg->setGeometry(10, 5, 160, 70);
    m_goodsImg->setCornerRadius(5);
    m_goodsImg->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_title = shell::label(
        {.parent = content, .frame = {10, 78, 160, 20}, .size = 10, .alignment = Qt::AlignCenter});
    const int first = (w - 140 - 170) / 2 + 170;
    m_stock = box(content, first, palette::PrizeStock, QStringLiteral("数量"));
    m_score = box(content, first + 60, palette::PrizeScore, QStringLiteral("车票"));
}

// With no image, any pending download is cancelled and the picture is cleared. Otherwise a reused
// card could keep, or later receive, the previous prize's picture.
void PrizeCardCell::setCard(const QString& image, const QString& name, qint64 stock, qint64 score) {
    m_title->setText(name);
    m_stock->setText(QString::number(stock));
    m_score->setText(QString::number(score));
    if (Function::empty(image)) {
        m_goodsImg->cancelImageLoad();
        m_goodsImg->setImage(QImage());
    } else {
        m_goodsImg->setImageWithURL(QUrl(image));
    }
}

} // namespace community

// ------------------------------------------------------------ cards

const QString LMRTicketStoreTableViewCell::Identifier = QStringLiteral("LMRTicketStoreTableViewCell");
const QString LMRMyTicketStoreTableViewCell::Identifier = QStringLiteral("LMRMyTicketStoreTableViewCell");

// The button is centred in the same right-hand area as the count boxes and sits below them at y =
// 40. Its title is white in both states.
LMRTicketStoreTableViewCell::LMRTicketStoreTableViewCell(QWidget* parent) : community::PrizeCardCell(parent) {
    m_buyBtn = new platform::Button(contentView());
    m_buyBtn->setGeometry((platform::Screen::width() - 80 - 170) / 2 + 170, 40, 80, 30);
    m_buyBtn->setCornerRadius(5);
    m_buyBtn->setFont(palette::systemFont(palette::TextSize::Body));
    m_buyBtn->setTitleColor(Qt::white);
    m_buyBtn->setTitleColor(Qt::white, platform::ControlState::Disabled);
    m_buyBtn->setTitle(QStringLiteral("兑换"));
    m_buyBtn->setBackgroundColor(palette::TicketRed);
    connect(m_buyBtn, &platform::Button::clicked, this, [this] {
        if (auto* d = delegate()) d->exchangeTap(this);
    });
}

// Any nonzero stock leaves the button open. With zero stock it turns grey, reads "结束" and is
// disabled. The title is set for the disabled state too, so a disabled button keeps showing the
// right word when a cell is reused.
void LMRTicketStoreTableViewCell::setModel(const LMRGiftListModel& prize) {
    setCard(prize.image, prize.name, prize.stock, prize.score);
    const bool open = prize.stock != 0;
    m_buyBtn->setBackgroundColor(open ? palette::TicketRed : palette::PrizeEnded);
    m_buyBtn->setTitle(open ? QStringLiteral("兑换") : QStringLiteral("结束"));
    m_buyBtn->setTitle(open ? QStringLiteral("兑换") : QStringLiteral("结束"),
                       platform::ControlState::Disabled);
    m_buyBtn->setEnabled(open);
}

LMRMyTicketStoreTableViewCell::LMRMyTicketStoreTableViewCell(QWidget* parent)
    : community::PrizeCardCell(parent) {
    // The exchange time fills the area to the right of the picture, 10 pt short of the right edge.
    m_time = shell::label({.parent = contentView(),
                           .frame = {180, 45, platform::Screen::width() - 190, 30},
                           .size = 9,
                           .alignment = Qt::AlignCenter});
}

void LMRMyTicketStoreTableViewCell::setModel(const LMRMyGiftListModel& prize) {
    setCard(prize.image_src, prize.name, prize.stock, prize.score);
    m_time->setText(QStringLiteral("兑换时间：%1").arg(prize.date));
}

// ------------------------------------------------------------ both screens

namespace community {

PrizeListViewController::PrizeListViewController(QString title, QObject* parent)
    : platform::ViewController(parent), m_title(std::move(title)) {
    setHidesBottomBarWhenPushed(true);
}

// Builds the table and registers the screen's card type before the data source is set. It also
// lets the failure notice watch the table and lends it a pull handler that calls loadPrizes again,
// then sends the first request.
void PrizeListViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    setTitle(m_title);
    m_table = prizeTable(view());
    registerCard(m_table);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_failure.watch(m_table);
    m_failure.lendPull(
        m_table, [this] { loadPrizes(); }, palette::RefreshTint);
    loadPrizes();
}

// m_loading keeps a single request in flight, so a pull during a load does nothing. Both the
// answer and the failure clear the flag. Only the answer reloads the table and tells the failure
// notice that an answer came.
void PrizeListViewController::loadPrizes() {
    if (m_loading) return;
    m_loading = true;
    // The alert says why even when the screen has gone; the list keeps
    // saying so, and a pull asks again.
    ask(
        [this] {
            m_loading = false;
            if (m_table) m_table->reloadData();
            m_failure.answered();
        },
        m_failure.alertedFailure(QStringLiteral("获取失败！"), [this] { m_loading = false; }));
}

// Shows the navigation bar, which the user centre screen hides.
void PrizeListViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

// The row is scrolled into view without animation and laid out so that a cell exists for it before
// it is looked up.
platform::TableViewCell* PrizeListViewController::visibleCard(int section) {
    if (!m_table) return nullptr;
    m_table->scrollToRowAtIndexPath({section, 0}, platform::ScrollPosition::None, false);
    m_table->layoutIfNeeded();
    return m_table->cellForRowAtIndexPath({section, 0});
}

int PrizeListViewController::numberOfRowsInSection(platform::TableView*, int) {
    return 1;
}

// A 5 pt header above every section gives the gap between cards.
std::optional<qreal> PrizeListViewController::heightForHeaderInSection(platform::TableView*, int) {
    return 5;
}

} // namespace community

// ------------------------------------------------------------ the store

LMRTicketStoreViewController::LMRTicketStoreViewController(QObject* parent)
    : PrizeList(
          QStringLiteral("车票兑换"),
          [](auto answered, requests::Failed failed) {
              // The store's request passes both callbacks straight to getGiftListSuccess.
              LMRConnectionHelper::getGiftListSuccess(std::move(answered), std::move(failed));
          },
          parent) {}

void LMRTicketStoreViewController::viewDidLoad() {
    // The right bar item must be set before the base viewDidLoad, which builds the table and sends
    // the request. A fresh "我的奖品" screen is pushed on each tap.
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(QStringLiteral("我的奖品"), [this] {
        if (platform::NavigationController* nav = navigationController())
            nav->pushViewController(new LMRMyTickerStoreViewController, true);
    }));
    PrizeList::viewDidLoad();
}

// Each card handed out gets this screen as its delegate, so its button reaches exchangeTap.
void LMRTicketStoreViewController::prepare(LMRTicketStoreTableViewCell* cell) {
    cell->setDelegate(this);
}

// The prize is found from the cell's current index path, because cells are reused. A cell with no
// path, or a section beyond the data, gives a null prize and nothing is opened.
void LMRTicketStoreViewController::exchangeTap(LMRTicketStoreTableViewCell* cell) {
    const auto path = tableView() ? tableView()->indexPathForCell(cell) : std::nullopt;
    const LMRGiftListModelPtr prize = path ? data().value(path->section) : nullptr;
    if (!prize) return;
    platform::NavigationController* nav = navigationController();
    if (!nav) return;
    // The form shares the prize record, so it shows the name and uses the id and score of the same
    // object.
    auto* form = new LMRTicketAddressViewController;
    form->setModel(prize);
    nav->pushViewController(form, true);
}

// ------------------------------------------------------------ my prizes

LMRMyTickerStoreViewController::LMRMyTickerStoreViewController(QObject* parent)
    : PrizeList(
          QStringLiteral("我的奖品"),
          [](auto answered, requests::Failed failed) {
              // The request passes both callbacks to getMyGiftListUser, with 1 as its first
              // argument.
              LMRConnectionHelper::getMyGiftListUser(1, std::move(answered), std::move(failed));
          },
          parent) {}
