#pragma once

#include "LMRListPicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <optional>

// The rows of the profile list; they only hold their views.
class LMRUserPreferencesTableViewAvatarCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRUserPreferencesTableViewAvatarCell(QWidget* parent = nullptr);
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* fieldLabel() const { return m_fieldLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::Label> m_fieldLabel;
};

class LMRUserPreferencesTableViewFieldCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRUserPreferencesTableViewFieldCell(QWidget* parent = nullptr);
    platform::Label* fieldLabel() const { return m_fieldLabel; }
    platform::TextField* fieldTF() const { return m_fieldTF; }
    // Lays the row out again, after a change of the caption's text: the field
    // sits on the caption's line.
    void layoutRow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::Label> m_fieldLabel;
    QPointer<platform::TextField> m_fieldTF;
};

class LMRUserPreferencesTableViewPickerCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRUserPreferencesTableViewPickerCell(QWidget* parent = nullptr);
    platform::Label* fieldLabel() const { return m_fieldLabel; }
    platform::Label* infoLabel() const { return m_infoLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::Label> m_fieldLabel, m_infoLabel;
};

// A title and the disclosure indicator; account security's rows too.
class LMRUserPreferencesTableViewIndicatorCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRUserPreferencesTableViewIndicatorCell(QWidget* parent = nullptr);
    platform::Label* fieldLabel() const { return m_fieldLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::Label> m_fieldLabel;
};

// The profile list: avatar, nickname, signature, gender, the shipping address
// and account security, one row per section. Edits stay here until "更新"
// sends them; a picked avatar is uploaded at once.
// The nickname, signature and gender follow the signed-in record (a refresh
// that lands after the list was built) until the user begins an edit: a field
// taken for editing or the gender picker opened. From then on they stay as the
// user leaves them, and "更新" sends what the rows show, never a value the
// record took meanwhile. The avatar always follows the record.
class LMRUserPreferencesTableView : public platform::TableView,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRUserPreferencesTableView(QWidget* parent = nullptr);
    ~LMRUserPreferencesTableView() override;

    const QStringList& pickerData() const { return m_pickerData; }
    int userGender() const { return m_userGender; }
    std::optional<QString> nickName() const { return m_nickName; }
    std::optional<QString> signature() const { return m_signature; }
    // The rows still follow the record: the user has begun no edit.
    bool followsRecord() const { return m_following; }
    LMRListPicker* genderPicker() const { return m_genderPicker; }

    void setUpdateItemEnabled(bool enabled);
    void didTapAnywhere();
    void pickerSelected(int row, QWidget* element);
    void updateInfo();
    void showAvatarSheet();
    void avatarSheetClicked(int buttonIndex);
    void showGenderPicker();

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void uploadAvatar(const QImage& picture);
    void fieldBegan();
    void fieldEnded(platform::TextField* field);
    // Takes the record's values into the rows while they follow it; the
    // avatar in any case.
    void showRecord();
    QString genderText() const;

    QStringList m_pickerData;
    int m_userGender = 0;
    std::optional<QString> m_nickName, m_signature;
    // What the rows took from the record.
    QString m_shownNickName, m_shownSignature, m_shownAvatar;
    bool m_following = true;
    QPointer<LMRListPicker> m_genderPicker;
    QPointer<platform::TapGestureRecognizer> m_tapGes;
    QList<QPointer<platform::TextField>> m_fields; // by tag: 0 nickname, 1 signature
};

// "用户信息": the signed-in user's profile; "更新" saves the edits.
class LMRUserPreferencesViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRUserPreferencesViewController(QObject* parent = nullptr);

    LMRUserPreferencesTableView* tableView() const { return m_tableView; }
    platform::BarButtonItem* updateItem() const { return m_updateItem; }
    void updateInfo();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRUserPreferencesTableView> m_tableView;
    QPointer<platform::BarButtonItem> m_updateItem;
};
