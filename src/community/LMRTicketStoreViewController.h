#pragma once

#include "LMRSocialModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>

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

// "车票兑换": the prizes on offer, asked once when the view loads.
class LMRTicketStoreViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public LMRTicketStoreTableViewCellDelegate {
    Q_OBJECT
public:
    explicit LMRTicketStoreViewController(QObject* parent = nullptr);

    const QList<LMRGiftListModelPtr>& data() const { return m_data; }
    platform::TableView* userTableView() const { return m_table; }
    LMRTicketStoreTableViewCell* cardAt(int section);

    void exchangeTap(LMRTicketStoreTableViewCell* cell) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    void loadPrizes();

    QList<LMRGiftListModelPtr> m_data;
    QPointer<platform::TableView> m_table;
    bool m_loading = false;
    shell::LoadFailureNotice m_failure;
};

// "我的奖品": the prizes the user has exchanged, asked on every opening.
class LMRMyTickerStoreViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRMyTickerStoreViewController(QObject* parent = nullptr);

    const QList<LMRMyGiftListModelPtr>& data() const { return m_data; }
    platform::TableView* tableView() const { return m_table; }
    LMRMyTicketStoreTableViewCell* cardAt(int section);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    void loadPrizes();

    QList<LMRMyGiftListModelPtr> m_data;
    QPointer<platform::TableView> m_table;
    bool m_loading = false;
    shell::LoadFailureNotice m_failure;
};
