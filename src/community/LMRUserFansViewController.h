/*
 * Declares the row cell and the list screen shared by the following and follower pages. Each cell
 * reports taps on its follow button and avatar to a delegate, and the list screen implements that
 * delegate, so a tapped cell leads back to the screen, which can then act on that row. The screen
 * is its table's data source and delegate and holds the fetched records in display order. It keeps
 * a loading flag and a failure notice for its list request. Its constructor is protected, so the
 * screen is built through a subclass, and the two subclasses here each stand for one Kind.
 */
#pragma once

#include "LMRSocialModels.h"
#include "core/ReactionStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>

// Forward-declared so the delegate interface below can name the cell before the cell's class is
// defined.
class LMRUserFansTableViewCell;

// Whoever reacts to a cell's taps implements this; each call passes the cell itself so the
// receiver can tell which row was tapped.
class LMRUserFansTableViewCellDelegate {
public:
    virtual ~LMRUserFansTableViewCellDelegate() = default;
    // The follow button of the cell was tapped.
    virtual void guanzhuTap(LMRUserFansTableViewCell* cell) = 0;
    // The avatar of the cell was tapped.
    virtual void avatarTap(LMRUserFansTableViewCell* cell) = 0;
};

// A row of the following and follower lists: avatar, name, follow button.
class LMRFollowButton;

class LMRUserFansTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    // The reuse identifier under which a table registers and dequeues this cell.
    static const QString Identifier;
    // One fixed height for every row, in points.
    static constexpr qreal kRowHeight = 44;

    explicit LMRUserFansTableViewCell(QWidget* parent = nullptr);

    platform::Button* headBtn() const { return m_headBtn; }
    platform::ImageView* avatarView() const { return m_avatar; }
    platform::ImageView* v() const { return m_v; }
    platform::Label* uname() const { return m_uname; }
    platform::Button* attentionBtn() const;
    LMRUserFansTableViewCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMRUserFansTableViewCellDelegate* delegate) { m_delegate.set(delegate); }

    // The row of `model`.
    void setModel(const LMRUserFansListModel& model);
    // The two styles of the follow button.
    static void attentionState(LMRFollowButton* button);
    // Static, so they can restyle any follow button, not only the one a given cell holds.
    static void unattentionState(LMRFollowButton* button);

private:
    QPointer<platform::Button> m_headBtn;
    QPointer<platform::ImageView> m_avatar;
    QPointer<platform::ImageView> m_v;
    QPointer<platform::Label> m_uname;
    LMRFollowButton* m_attentionBtn = nullptr; // a child of the cell
    platform::InterfacePointer<LMRUserFansTableViewCellDelegate> m_delegate;
};

// The users whom a user follows, or who follow a user, each with a follow
// button. The two screens differ in their titles and their list request.
class LMRUserFollowListViewController : public platform::ViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate,
                                        public LMRUserFansTableViewCellDelegate {
    Q_OBJECT
public:
    // Picks which of the two screens this is; kind() has no setter, so it stays as the constructor
    // set it.
    enum class Kind { Following, Followers };

    const core::UserId& uid() const { return m_uid; }
    void setUid(const core::UserId& uid) { m_uid = uid; }
    Kind kind() const { return m_kind; }

    const QList<LMRUserFansListModelPtr>& list() const { return m_list; }
    platform::TableView* subTableView() const { return m_table; }

    // The cell delegate callbacks, so cells can report their taps straight to this screen.
    void guanzhuTap(LMRUserFansTableViewCell* cell) override;
    void avatarTap(LMRUserFansTableViewCell* cell) override;

protected:
    // Protected: a subclass passes its own Kind, and no code outside the hierarchy builds the base
    // directly.
    explicit LMRUserFollowListViewController(Kind kind, QObject* parent = nullptr);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    // Goes from a tapped cell back to its record, the link between the delegate callbacks and the
    // data in m_list.
    LMRUserFansListModelPtr recordOf(LMRUserFansTableViewCell* cell) const;
    void openUser(const LMRUserFansListModelPtr& record);
    void loadList();
    void listAnswered();
    // Has the shape of a reactions callback (kind, id, state), the form in which follow changes
    // reach this screen.
    void followChanged(reactions::Kind kind, const QString& id, const reactions::State& state);

    Kind m_kind;
    core::UserId m_uid;
    QList<LMRUserFansListModelPtr> m_list;
    // A QPointer, so code holding it can tell when the table has already been destroyed.
    QPointer<platform::TableView> m_table;
    bool m_loading = false;
    shell::LoadFailureNotice m_failure;
};

// "我的关注" / "Ta的关注".
class LMRUserAttentionViewController : public LMRUserFollowListViewController {
    Q_OBJECT
public:
    explicit LMRUserAttentionViewController(QObject* parent = nullptr);
};

// "我的粉丝" / "Ta的粉丝".
class LMRUserFansViewController : public LMRUserFollowListViewController {
    Q_OBJECT
public:
    explicit LMRUserFansViewController(QObject* parent = nullptr);
};
