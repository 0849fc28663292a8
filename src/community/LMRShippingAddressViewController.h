#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <QVariantMap>

namespace platform {
class BarButtonItem;
class TapGestureRecognizer;
} // namespace platform

// A caption and a text field: the row of both address forms. The form that
// shows it reads and fills the field; `tag` tells the form which value it is.
namespace community {
// A value of the saved address object: text as received, anything else empty.
QString addressText(const QVariantMap& data, const char* key);
} // namespace community

class LMRShippingAddressTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRShippingAddressTableViewCell(QWidget* parent = nullptr);
    platform::Label* fieldLabel() const { return m_fieldLabel; }
    platform::TextField* fieldTF() const { return m_fieldTF; }
    // Puts a value into the field showing its start, as a row not being
    // edited does (a text set by code would otherwise show its end).
    void setFieldText(const QString& text);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Puts the field on the caption's line, after a change of the caption's text.
    void alignFieldToCaption();

private:
    QPointer<platform::Label> m_fieldLabel;
    QPointer<platform::TextField> m_fieldTF;
    int m_tag = 0;
};

// The editor's form: receiver, address and phone, loaded from the server
// under an overlay when load() is called and saved with updateShippingAddress().
class LMRShippingAddressTableView : public platform::TableView,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
    Q_OBJECT
public:
    static const QString CellIdentifier;

    explicit LMRShippingAddressTableView(QWidget* parent = nullptr);
    ~LMRShippingAddressTableView() override;

    using platform::TableView::cellForRowAtIndexPath;

    QString addresseeString() const { return m_addressee; }
    QString addressString() const { return m_address; }
    QString phoneString() const { return m_phone; }
    bool isSaving() const { return m_saving; }

    void load();
    void updateShippingAddress();
    void setUpdateItemEnabled(bool enabled);
    // Stores the edited field's text under its tag and allows a save.
    void changeTextField(LMRShippingAddressTableViewCell* cell);
    void didTapAnywhere();

protected:
    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    platform::ViewController* vc();
    void saveEnded();

    QString m_addressee, m_address, m_phone;
    QPointer<platform::ViewController> m_vc;
    QPointer<platform::TapGestureRecognizer> m_tap;
    bool m_saving = false;
    bool m_loading = false;
    bool m_loaded = false; // the address (or that there is none) came
    shell::LoadFailureNotice m_failure;
};

// "收件地址": the user's shipping address, saved with "更新".
class LMRShippingAddressViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRShippingAddressViewController(QObject* parent = nullptr);

    platform::BarButtonItem* updateItem() const { return m_updateItem; }
    LMRShippingAddressTableView* tableView() const { return m_table; }
    void updateShippingAddress();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<platform::BarButtonItem> m_updateItem;
    QPointer<LMRShippingAddressTableView> m_table;
};
