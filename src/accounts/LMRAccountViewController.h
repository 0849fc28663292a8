#pragma once

#include "community/UserHeaderView.h"
#include "core/Ids.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRClearCacheView.h"

#include <QPointer>
#include <QStringList>

class LMRCacheClearing;

// The account menu of a signed-in user: the painter's upload (role 1) or the
// painter application, then Liked, downloads and the guess game, then
// settings.
class LMRAccountTableView : public platform::TableView,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRAccountTableView(QWidget* parent = nullptr);

    int role() const { return m_role; }
    // Rebuilds the rows for the role and reloads.
    void setRole(int role);
    // [title, icon name] by row, section after section (1, 3 and 1 rows).
    const QList<QStringList>& list() const { return m_list; }
    platform::ImageView* guessRedDot() const { return m_guessRedDot; }
    // The number of liked albums, on the "Liked" row.
    platform::Label* likedCountLabel() const { return m_likedCountLabel; }

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    static int indexOfRow(const platform::IndexPath& indexPath);
    // Keeps `view` on the row of `index` only, whichever cell shows it.
    void placeOnRow(QWidget* view, bool here, platform::TableViewCell* cell, const QRect& frame);

    int m_role = 0;
    QList<QStringList> m_list;
    QPointer<platform::ImageView> m_guessRedDot;
    QPointer<platform::Label> m_likedCountLabel;
};

// The settings that need no sign-in: clear cache, the personality result,
// about and feedback, two sections of two rows.
class LMRSettingTableView : public platform::TableView,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMRSettingTableView(QWidget* parent = nullptr);

    const QList<QStringList>& list() const { return m_list; }
    // The number of liked albums, under the rows.
    platform::Label* likedCountLabel() const { return m_likedCountLabel; }
    void clearCache(platform::TableViewCell* cell);
    LMRClearCacheView::ClearStatus clearStatus() const;
    LMRCacheClearing* clearing() const { return m_clearing; }

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeaderInSection(platform::TableView* tableView, int section) override;

private:
    QList<QStringList> m_list;
    LMRCacheClearing* m_clearing;
    QPointer<platform::Label> m_likedCountLabel;
};

// A page of the signed-in user (avatar, nickname, the reader's or the
// painter's counters, messages, the account menu) or, signed out, the sign-in
// button over the settings that need no account. It reads everything from
// the signed-in record at each appearance and sends no request of its own.
class LMRAccountViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRAccountViewController(QObject* parent = nullptr);

    // An album the guess game hands over: shown when the page appears again
    // after the game.
    const core::AlbumId& dataIDInGuess() const { return m_dataIDInGuess; }
    void setDataIDInGuess(const core::AlbumId& dataID) { m_dataIDInGuess = dataID; }
    // Whether the page left for the guess game (and still waits for its album).
    bool holdsGuessViewController() const { return m_guessViewController; }

    LMRSettingTableView* settingTableView() const { return m_settingTableView; }
    LMRAccountTableView* accountTableView() const { return m_accountTableView; }
    community::UserHeaderView* headerView() const { return m_header; }
    platform::ImageView* avatarImage() const { return m_header->avatarView(); }
    platform::Button* loginBtn() const { return m_header->actionButton(); }
    platform::Label* nameLabel() const { return m_header->nickLabel(); }
    platform::ImageView* verificationImage() const { return m_header->badge(); }
    community::CounterStrip* generalInfoView() const { return m_generalInfoView; }
    community::CounterStrip* painterInfoView() const { return m_painterInfoView; }
    platform::Label* guessPassLabel() const;
    platform::Label* likedLabel() const;
    platform::Label* dailyCountLabel() const;
    platform::Label* guessPassPainterLabel() const;
    platform::Label* likedPainterLabel() const;
    platform::Label* originalPainterLabel() const;
    platform::Label* dailyCountPainterLabel() const;
    platform::Button* messageView() const { return m_messageView; }
    platform::ImageView* messageRedDot() const { return m_messageRedDot; }
    QWidget* backgroundView() const { return m_backgroundView; }

    void avatarTap();
    void loginTap();
    void painterGuessPassTap();
    void painterOriginalTap();
    void painterDailyTap();
    void readerGuessPassTap();
    void readerDailyTap();
    void messageTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void showSignedOut();
    void showSignedIn();

    core::AlbumId m_dataIDInGuess;
    bool m_guessViewController = false;
    QPointer<community::UserHeaderView> m_header;
    QPointer<community::CounterStrip> m_generalInfoView, m_painterInfoView;
    QPointer<platform::Button> m_messageView;
    QPointer<platform::ImageView> m_messageRedDot;
    QPointer<QWidget> m_backgroundView;
    QPointer<LMRSettingTableView> m_settingTableView;
    QPointer<LMRAccountTableView> m_accountTableView;
};
