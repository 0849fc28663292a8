#pragma once

#include "core/LoadState.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class LMRVerificationCode;

// A bound identity: its name, its value and the button that binds or unbinds
// it. The tag says which: 1 the phone number, 2 the e-mail address.
class LMRAccountSafeTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRAccountSafeTableViewCell(QWidget* parent = nullptr);
    platform::Label* leftLab() const { return m_leftLab; }
    platform::Label* rightLab() const { return m_rightLab; }
    platform::Button* btn() const { return m_btn; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The value and the button's look: bound (the value and a red "解除绑定")
    // or not (no value and a blue "绑定").
    void showBound(const QString& value);
    void didBtn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::Label> m_leftLab, m_rightLab;
    QPointer<platform::Button> m_btn;
    int m_tag = 0;
};

// "账号安全": changing the password, and the bound phone number and e-mail
// address, as the signed-in record holds them at each appearance.
class LMRAccountSafeViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRAccountSafeViewController(QObject* parent = nullptr);

    platform::TableView* userTableView() const { return m_userTableView; }

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<platform::TableView> m_userTableView;
};

// Binds a phone number or e-mail address to the signed-in account, or
// unbinds the bound one, with a code sent to it. Binds when the record holds
// none, else unbinds. An account without a password sets one with the bind.
// The form follows the record (a late start-up refresh) until the user begins:
// a field taken for editing, a code asked for or a submit. From then on the
// mode, the offered value and the password row stay as the user saw them, and
// the code request and the submit go by them; the form's own success, which
// changes the record, does not redraw it under its alert.
class LMRBindUserInfoViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int kPhoneCodeSeconds = 60;
    static constexpr int kEmailCodeSeconds = 300;

    explicit LMRBindUserInfoViewController(QObject* parent = nullptr);

    bool isPhone() const { return m_isPhone; }
    void setIsPhone(bool isPhone) { m_isPhone = isPhone; }
    // "phone" or "email".
    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

    // The mode the form shows: nothing bound yet (from the record until the
    // user begins). Before the view is loaded, from the record.
    bool isBindMode() const;
    // From the signed-in record: no password yet.
    static bool accountHasNoPassword();

    void vercodeTap();
    void nextTap();
    void textFieldDidChange();
    void adTap();
    void bindUserInfo();
    void unbindUserInfo();

    // Where the screen's last request stands; Failed is a transport failure.
    LoadState requestStatus() const { return m_requestStatus; }

    platform::TextField* phoneTF() const { return m_phoneTF; }
    platform::TextField* vercodeTF() const { return m_vercodeTF; }
    // Only for an account without a password.
    platform::TextField* passwordTF() const;
    platform::Button* vercodeBtn() const { return m_vercodeBtn; }
    platform::Button* nextBtn() const { return m_nextBtn; }
    platform::Label* hintLabel() const { return m_hint1; }
    platform::Label* detailLabel() const { return m_hint2; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit(bool bind);
    // Title, hints, the offered value and the password row, from the record,
    // while the form follows it.
    void showRecord();
    // The user began: the form stays as it is from here on.
    void userBegan() { m_following = false; }

    bool m_isPhone = true;
    QString m_type = QStringLiteral("phone");
    LoadState m_requestStatus = LoadState::NotLoaded;
    QPointer<QWidget> m_bgView;
    QPointer<platform::Label> m_hint1, m_hint2, m_passwordLabel;
    QList<QPointer<QWidget>> m_dividers;
    QPointer<platform::TextField> m_phoneTF, m_vercodeTF, m_passwordTF;
    QPointer<platform::Button> m_vercodeBtn, m_nextBtn;
    QPointer<LMRVerificationCode> m_code;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
    QString m_offered; // what showRecord put in the phone field
    bool m_bindMode = true;
    bool m_following = true;
};
