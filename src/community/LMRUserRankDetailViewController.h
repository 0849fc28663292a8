#pragma once

#include "LMRSocialModels.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"
#include "shell/ZDProgressView.h"

#include <QPointer>
#include <QStringList>

// The signed-in user's level: avatar, level, titles and the experience bar,
// built once from the stored record, with rows to the level table and the
// task list.
class LMRUserRankDetailViewController : public platform::ViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRUserRankDetailViewController(QObject* parent = nullptr);

    // The filled share of the experience bar for `next_ticket` ("earned/needed").
    // Anything but two non-zero counts gives 0; a single count fills the bar.
    static double progressValue(const QString& nextTicket);

    QStringList titles() const { return m_titles; }
    platform::TableView* tableView() const { return m_table; }
    platform::ImageView* avatarView() const { return m_avatar; }
    // The six labels of the level row, left to right.
    QList<platform::Label*> levelLabels() const;
    ZDProgressView* progressView() const { return m_progress; }
    platform::Label* ticketLabel() const { return m_ticketLabel; }
    platform::Label* levelLabel() const { return m_levelLabel; }

    void backTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    QWidget* makeHeader();
    // Fills the header from the signed-in record, again at each of its changes.
    void showRecord();
    static bool hasLevel(const LMRUserInfoModelPtr& user);
    // Asks for the signed-in record while it has no level to show.
    void askForLevel();

    QStringList m_titles;
    QPointer<platform::TableView> m_table;
    QPointer<platform::ImageView> m_avatar;
    QList<QPointer<platform::Label>> m_levelLabels;
    QPointer<ZDProgressView> m_progress;
    QPointer<platform::Label> m_ticketLabel;
    QPointer<platform::Label> m_levelLabel;
    QString m_avatarURL;
    bool m_asking = false;
    shell::LoadFailureNotice m_failure;
};

// A level of the level table: its title and experience range.
class LMRRankListTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRRankListTableViewCell(QWidget* parent = nullptr);
    platform::Label* lab2() const { return m_lab2; }
    platform::Label* lab3() const { return m_lab3; }

private:
    QPointer<platform::Label> m_lab2;
    QPointer<platform::Label> m_lab3;
};

// "等级说明": every level with its experience range, asked once.
class LMRRankListViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRRankListViewController(QObject* parent = nullptr);

    const QList<LMRLevelListModelPtr>& data() const { return m_data; }
    platform::TableView* tableView() const { return m_table; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    void loadLevels();

    QList<LMRLevelListModelPtr> m_data;
    QPointer<platform::TableView> m_table;
    bool m_loading = false;
    shell::LoadFailureNotice m_failure;
};
