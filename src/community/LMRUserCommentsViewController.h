#pragma once

#include "LMRMessageViewController.h"
#include "core/Ids.h"

#include <QList>
#include <QPointer>

namespace platform {
class Button;
class SegmentedControl;
} // namespace platform

// One of the six lists of a user's comments: received (`/comment/history`)
// or sent (`/comment/my`) on daily posts, paintings or articles, chosen by
// its key. It asks for its first page each time it is shown until a page
// with items has come; nothing is cached.
class LMRCommentsTableView : public LMRMessageListTableView {
    Q_OBJECT
public:
    explicit LMRCommentsTableView(QWidget* parent = nullptr);

    // The six list keys in the screen's order, and what each asks for:
    // comments received or sent, on works of which type.
    static const QList<const char*>& keys();
    static bool receivedOfKey(const char* key);
    static int typeOfKey(const char* key);

    // Stores the key and the user; asks for the first page while no page
    // with items has come.
    void loadData(const char* key, const core::UserId& uid);
    void loadPage(bool more, const core::UserId& uid, const char* key);
    using LMRMessageListTableView::loadPage;

    const char* kCache() const { return m_kCache; }
    const core::UserId& uid() const { return m_uid; }
    bool isFirstEnter() const { return m_isFirstEnter; }

protected:
    shell::ListPaging::Request pageRequest(bool later) const override;
    void pageEnded(shell::ListPaging::Outcome outcome) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    void setKey(const char* key);

    const char* m_kCache = nullptr;
    core::UserId m_uid;
    bool m_isFirstEnter = true;
};

// One user's comments: "收到" / "发出" in the title, the kind of work in a
// strip under it, one list per choice. Each segment keeps the kind last
// chosen under it.
class LMRUserCommentsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRUserCommentsViewController(QObject* parent = nullptr);
    // The screen for `uid`'s comments, named and given its arguments as when
    // made by name.
    static LMRUserCommentsViewController* make(const core::UserId& uid);

    const core::UserId& uid() const { return m_uid; }
    void setUid(const core::UserId& uid) { m_uid = uid; }

    void segmentAction(int index);
    void didBtn(int tag);

    bool isGet() const { return m_isGet; }
    int currentGetIndex() const { return m_currentGetIndex; }
    int currentPostIndex() const { return m_currentPostIndex; }
    const QList<LMRCommentsTableView*>& tables() const { return m_tables; }
    const QList<platform::Button*>& headBtns() const { return m_headBtns; }
    platform::SegmentedControl* segmentedControl() const { return m_segmented; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // Shows list `index` (and loads it when it has to), hides the other five,
    // and marks kind button `button`.
    void showList(int index, int button);

    core::UserId m_uid;
    bool m_isGet = true;
    int m_currentGetIndex = 0;
    int m_currentPostIndex = 0;
    QList<LMRCommentsTableView*> m_tables;
    QList<platform::Button*> m_headBtns;
    QPointer<platform::SegmentedControl> m_segmented;
    QPointer<QWidget> m_strip;
};
