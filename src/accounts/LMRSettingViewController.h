#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRClearCacheView.h"

#include <QPointer>
#include <QStringList>

class LMRCacheClearing;
class LMRCommonLoadingView;

// The settings list: clear cache; the personality result; about and feedback;
// sign-out. Sections of 1, 1, 2 and 1 rows, the same in every state. The
// sign-out row's account label follows the signed-in record.
class LMRUserSettingTableView : public platform::TableView,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kAccountLabelMaxWidth = 170;

    explicit LMRUserSettingTableView(QWidget* parent = nullptr);

    // [title, icon name] by row index: 0 section 0, 1 section 1, 2 + row in
    // section 2, 4 section 3.
    const QList<QStringList>& list() const { return m_list; }
    static int indexOfRow(const platform::IndexPath& indexPath);
    // The accessory of the row with that index, or nothing.
    QWidget* setAccessoryView(int index) const;
    // The stored personality result's name, "未测试" when none (or no known one) is stored.
    static QString propertyResultText();
    // That name as the row's accessory, in the settings' accent.
    static platform::Label* propertyResultLabel();
    // The signed-in user's phone, else nickname, else e-mail; empty when signed out.
    static QString accountText();

    void clearCache(platform::TableViewCell* cell);
    LMRClearCacheView::ClearStatus clearStatus() const;
    LMRCacheClearing* clearing() const { return m_clearing; }
    // The sign-out sheet; its "退出" signs out.
    void showSignOutSheet();
    void actionSheet(int buttonIndex);

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    void push(platform::ViewController* screen);

    QList<QStringList> m_list;
    LMRCacheClearing* m_clearing;
};

// "设置": the settings list, reloaded each time the screen appears.
class LMRSettingViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRSettingViewController(QObject* parent = nullptr);
    LMRUserSettingTableView* settingTableView() const { return m_settingTableView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRUserSettingTableView> m_settingTableView;
};
