#pragma once

#include "LMRSocialModels.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace community {

// The card of a prize, in the store and among the user's prizes: picture,
// name, and the two boxes of stock (pink, "数量") and price (blue, "车票"),
// the second laid over the last 10 pt of the first.
class PrizeCardCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit PrizeCardCell(QWidget* parent = nullptr);
    platform::ImageView* goodsImg() const { return m_goodsImg; }
    platform::Label* title() const { return m_title; }
    platform::Label* stock() const { return m_stock; }
    platform::Label* score() const { return m_score; }

protected:
    void setCard(const QString& image, const QString& name, qint64 stock, qint64 score);

private:
    QPointer<platform::ImageView> m_goodsImg;
    QPointer<platform::Label> m_title;
    QPointer<platform::Label> m_stock;
    QPointer<platform::Label> m_score;
};

} // namespace community

class LMRTicketStoreTableViewCell;

class LMRTicketStoreTableViewCellDelegate {
public:
    virtual ~LMRTicketStoreTableViewCellDelegate() = default;
    // The exchange button of the card was tapped.
    virtual void exchangeTap(LMRTicketStoreTableViewCell* cell) = 0;
};

// A prize on offer, with its exchange button ("结束", disabled, once none is left).
class LMRTicketStoreTableViewCell : public community::PrizeCardCell {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRTicketStoreTableViewCell(QWidget* parent = nullptr);
    platform::Button* buyBtn() const { return m_buyBtn; }
    LMRTicketStoreTableViewCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMRTicketStoreTableViewCellDelegate* delegate) { m_delegate.set(delegate); }
    void setModel(const LMRGiftListModel& prize);

private:
    QPointer<platform::Button> m_buyBtn;
    platform::InterfacePointer<LMRTicketStoreTableViewCellDelegate> m_delegate;
};

// A prize the user has exchanged, with the time of the exchange.
class LMRMyTicketStoreTableViewCell : public community::PrizeCardCell {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRMyTicketStoreTableViewCell(QWidget* parent = nullptr);
    platform::Label* time() const { return m_time; }
    void setModel(const LMRMyGiftListModel& prize);

private:
    QPointer<platform::Label> m_time;
};

namespace community {

// What the two prize screens share: a plain, clear table of cards, one to a
// section, asked for once when the view loads. A failed answer is told by an
// alert that says why; the empty list keeps saying so, and a pull asks again.
class PrizeListViewController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
    Q_OBJECT
public:
    platform::TableView* tableView() const { return m_table; }

protected:
    explicit PrizeListViewController(QString title, QObject* parent = nullptr);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

    // The table's cards, registered once.
    virtual void registerCard(platform::TableView* table) = 0;
    // Sends the request; `answered` takes the prizes in, `failed` tells.
    virtual void ask(std::function<void()> answered, requests::Failed failed) = 0;
    // The card of `section`, scrolled into sight and laid out; null when none.
    platform::TableViewCell* visibleCard(int section);

private:
    void loadPrizes();

    QString m_title;
    QPointer<platform::TableView> m_table;
    bool m_loading = false;
    shell::LoadFailureNotice m_failure;
};

// A prize screen over records of `Model` shown in cards of `Cell` (a
// PrizeCardCell with setModel(const Model&)); `request` asks for them.
template <class Model, class Cell> class PrizeList : public PrizeListViewController {
public:
    using ModelPtr = std::shared_ptr<Model>;
    using Request = std::function<void(std::function<void(const QList<ModelPtr>&)>, requests::Failed)>;

    const QList<ModelPtr>& data() const { return m_data; }
    Cell* cardAt(int section) { return qobject_cast<Cell*>(visibleCard(section)); }

protected:
    PrizeList(QString title, Request request, QObject* parent)
        : PrizeListViewController(std::move(title), parent), m_request(std::move(request)) {}

    void registerCard(platform::TableView* table) override { table->registerCell<Cell>(Cell::Identifier); }
    void ask(std::function<void()> answered, requests::Failed failed) override {
        // Nothing reaches a screen that has gone; the failure's alert does.
        m_request(platform::LifetimeGuard(this).wrap(
                      [this, answered = std::move(answered)](const QList<ModelPtr>& prizes) {
                          m_data = prizes;
                          answered();
                      }),
                  std::move(failed));
    }
    int numberOfSectionsInTableView(platform::TableView*) override { return int(m_data.size()); }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* table,
                                                   const platform::IndexPath& indexPath) override {
        auto* cell = static_cast<Cell*>(table->dequeueReusableCell(Cell::Identifier));
        if (const ModelPtr prize = m_data.value(indexPath.section)) cell->setModel(*prize);
        prepare(cell);
        return cell;
    }
    // What a screen adds to a card it hands out.
    virtual void prepare(Cell*) {}

private:
    Request m_request;
    QList<ModelPtr> m_data;
};

} // namespace community

// "车票兑换": the prizes on offer, asked once when the view loads.
class LMRTicketStoreViewController
    : public community::PrizeList<LMRGiftListModel, LMRTicketStoreTableViewCell>,
      public LMRTicketStoreTableViewCellDelegate {
    Q_OBJECT
public:
    explicit LMRTicketStoreViewController(QObject* parent = nullptr);

    platform::TableView* userTableView() const { return tableView(); }

    void exchangeTap(LMRTicketStoreTableViewCell* cell) override;

protected:
    void viewDidLoad() override;
    void prepare(LMRTicketStoreTableViewCell* cell) override;
};

// "我的奖品": the prizes the user has exchanged, asked on every opening.
class LMRMyTickerStoreViewController
    : public community::PrizeList<LMRMyGiftListModel, LMRMyTicketStoreTableViewCell> {
    Q_OBJECT
public:
    explicit LMRMyTickerStoreViewController(QObject* parent = nullptr);
};
