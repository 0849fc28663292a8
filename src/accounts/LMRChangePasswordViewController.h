#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class LMRChangePasswordViewController;

// A caption and a password input.
class LMRChangePasswordTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRChangePasswordTableViewCell(QWidget* parent = nullptr);
    platform::Label* fieldLabel() const { return m_fieldLabel; }
    platform::TextField* passwordTF() const { return m_passwordTF; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::Label> m_fieldLabel;
    QPointer<platform::TextField> m_passwordTF;
};

// The old password and the new one twice, one row each (field tags 0, 1, 2).
// The screen's "修改" can be used while all three hold 6 or more characters;
// whether the new ones agree is checked on the tap. The screen that makes the
// list hands it that item and itself, to go back once the password changed.
class LMRChangePasswordTableView : public platform::TableView,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMinLength = 6;

    LMRChangePasswordTableView(platform::ViewController* screen, platform::BarButtonItem* changeItem,
                               QWidget* parent);
    ~LMRChangePasswordTableView() override;

    QString oldPw() const { return m_oldPw; }
    QString newPw1() const { return m_newPw1; }
    QString newPw2() const { return m_newPw2; }

    void changePassword();
    void setChangeItemEnabled(bool enabled);
    void changeTextField(platform::TextField* field);
    void didTapAnywhere();

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    QString m_oldPw, m_newPw1, m_newPw2;
    int m_oldLength = 0, m_newLength1 = 0, m_newLength2 = 0;
    QPointer<platform::ViewController> m_screen;
    QPointer<platform::BarButtonItem> m_changeItem;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
};

// "修改密码": the signed-in user's password, changed with the old one.
class LMRChangePasswordViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRChangePasswordViewController(QObject* parent = nullptr);

    LMRChangePasswordTableView* tableView() const { return m_tableView; }
    platform::BarButtonItem* changeItem() const { return m_changeItem; }
    void changePassword();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRChangePasswordTableView> m_tableView;
    QPointer<platform::BarButtonItem> m_changeItem;
};
