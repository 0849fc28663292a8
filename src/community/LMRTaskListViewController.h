#pragma once

#include "LMRSocialModels.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>

// A task: its name with the progress, and its reward.
class LMRTaskListTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRTaskListTableViewCell(QWidget* parent = nullptr);
    platform::Label* lab1() const { return m_lab1; }
    platform::Label* lab2() const { return m_lab2; }
    void setTask(const LMRTasksSubListModel& task);

private:
    QPointer<platform::Label> m_lab1;
    QPointer<platform::Label> m_lab2;
};

// "升级小攻略": the ticket balance as stored, what tickets are, and the tasks
// by group. A tap on a task claims its reward and then refreshes the
// signed-in record; the screen itself keeps showing what it was built with.
class LMRTaskListViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRTaskListViewController(QObject* parent = nullptr);

    const QList<LMRTasksListModelPtr>& data() const { return m_data; }
    platform::TableView* tableView() const { return m_table; }
    platform::Label* balanceLabel() const { return m_balance; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;
    platform::ReusableView* viewForHeaderInSection(platform::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    QWidget* makeHeader();
    void loadTasks();

    QList<LMRTasksListModelPtr> m_data;
    QPointer<platform::TableView> m_table;
    QPointer<platform::Label> m_balance;
    bool m_loading = false;
    shell::LoadFailureNotice m_failure;
};
