#pragma once

#include "LMRSocialModels.h"
#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/ScreenRegistry.h"

#include <QPointer>

class LMRTicketAddressHeadTableViewCell;
class LMRShippingAddressTableViewCell;

namespace platform {
class BarButtonItem;
}

class LMRTicketAddressHeadTableViewCellDelegate {
public:
    virtual ~LMRTicketAddressHeadTableViewCellDelegate() = default;
    // The tick box of the head row was tapped.
    virtual void gouBtnTap(LMRTicketAddressHeadTableViewCell* cell) = 0;
};

// The head row of the exchange form: the prize, the quantity and the tick
// box that imports the stored shipping address.
class LMRTicketAddressHeadTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRTicketAddressHeadTableViewCell(QWidget* parent = nullptr);
    platform::Label* giftTitle() const { return m_giftTitle; }
    platform::TextField* giftNum() const { return m_giftNum; }
    platform::Button* gouBtn() const { return m_gouBtn; }
    LMRTicketAddressHeadTableViewCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMRTicketAddressHeadTableViewCellDelegate* delegate) { m_delegate.set(delegate); }

private:
    QPointer<platform::Label> m_giftTitle;
    QPointer<platform::TextField> m_giftNum;
    QPointer<platform::Button> m_gouBtn;
    platform::InterfacePointer<LMRTicketAddressHeadTableViewCellDelegate> m_delegate;
};

// "收货地址": the order of one prize, sent with "提交". The form keeps its
// five values itself, updated on every edit and put into the rows whenever
// they are drawn, so a reused row never carries another row's text.
class LMRTicketAddressViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public LMRTicketAddressHeadTableViewCellDelegate {
    Q_OBJECT
public:
    explicit LMRTicketAddressViewController(QObject* parent = nullptr);
    ~LMRTicketAddressViewController() override;
    // From the arguments {"model": a prize as the store's list sends it}.
    static platform::ViewController* makeFromArgs(const shell::ScreenRegistry::Args& args);

    LMRGiftListModelPtr model() const { return m_model; }
    void setModel(const LMRGiftListModelPtr& model) { m_model = model; }

    QString num() const { return m_num; }
    QString addressString() const { return m_address; }
    LoadState requestStatus() const { return m_status; }
    platform::TableView* userTableView() const { return m_table; }
    platform::BarButtonItem* commitItem() const;
    LMRTicketAddressHeadTableViewCell* headCell();
    LMRShippingAddressTableViewCell* fieldCell(int section);

    void gouBtnTap(LMRTicketAddressHeadTableViewCell* cell) override;
    void commitTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) override;

private:
    void fieldEdited(int tag, const QString& text);
    void setImported(const QString& addressee, const QString& phone, const QString& address);

    LMRGiftListModelPtr m_model;
    QString m_num = QStringLiteral("1");
    QString m_addressee, m_phone, m_address, m_say;
    LoadState m_status = LoadState::NotLoaded;
    QPointer<platform::TableView> m_table;
};
