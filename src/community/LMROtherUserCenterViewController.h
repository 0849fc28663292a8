#pragma once

#include "LMRSocialModels.h"
#include "UserHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <QVariantMap>

// Another user's public page: the header of their profile with a follow
// button, and rows to their follows, followers and comments.
class LMROtherUserCenterViewController : public platform::ViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMROtherUserCenterViewController(QObject* parent = nullptr);
    // Registered by name: the argument "uid".
    static platform::ViewController* makeFromArgs(const QVariantMap& args);

    const core::UserId& uid() const { return m_uid; }
    // Before the push: the page asks for the profile when its view loads.
    void setUid(const core::UserId& uid) { m_uid = uid; }

    bool isAttention() const { return m_isAttention; }
    qint64 role() const { return m_role; }

    community::UserHeaderView* userInfoView() const { return m_header; }
    platform::Button* backButton() const { return m_backButton; }
    platform::TableView* tableView() const { return m_table; }

    void attentTap();
    void backTap();
    void didHeadBtn(int column);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    // Asks for the profile, unless it is shown or asked for already.
    void loadProfile();
    void showProfile(const LMRGetUserInfoModel& user);
    void setAttention(bool attention);

    core::UserId m_uid;
    qint64 m_role = 0;
    bool m_isAttention = false;
    bool m_hasProfile = false; // a profile reply has arrived
    bool m_loading = false;    // the profile is asked for
    QPointer<community::UserHeaderView> m_header;
    QPointer<platform::Button> m_backButton;
    QPointer<platform::TableView> m_table;
    shell::LoadFailureNotice m_failure;
};
