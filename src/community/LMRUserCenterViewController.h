#pragma once

#include "UserHeaderView.h"
#include "core/Ids.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The root of the tab "我": the signed-in user's header with the check-in,
// "消息" and the counters, or a sign-in prompt; below, the menu of nine rows.
// It re-reads the signed-in record on every appearance and refreshes it from
// the server once, when its view is built.
class LMRUserCenterViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRUserCenterViewController(QObject* parent = nullptr);

    QWidget* unLoginView() const { return m_unLoginView; }
    community::UserHeaderView* userInfoView() const { return m_header; }
    platform::Button* messageButton() const { return m_messageButton; }
    platform::Button* signBtn() const { return m_header ? m_header->actionButton() : nullptr; }
    platform::TableView* userTableView() const { return m_table; }
    platform::ImageView* guessRedDot() const { return m_guessRedDot; }

    void showView();
    void updateUserInfo();
    void loginTap();
    void smsTap();
    void signTap();
    void rankTap();
    void didHeadBtn(int column);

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
    void setUnLoginView();
    void setUserInfoView();
    void push(platform::ViewController* screen);
    void openGuess();
    void uploadPick();

    QPointer<QWidget> m_unLoginView;
    QPointer<community::UserHeaderView> m_header;
    QPointer<platform::Button> m_messageButton;
    QPointer<platform::TableView> m_table;
    QPointer<platform::ImageView> m_guessRedDot;
    QString m_rightLab1;
    QString m_leftImg1;
    // Whom the page last showed (0: nobody signed in).
    core::UserId m_shownUid{0};
};
