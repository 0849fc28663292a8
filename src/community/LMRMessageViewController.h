#pragma once

#include "LMRMessageListModel.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"
#include "shell/Routes.h"

#include <QPointer>

// One list of the message centre: its cached copy first, then its pages,
// with the platform's refresh control. Paging and refreshing are decided
// when a drag ends. Comment and like lists differ only in their Kind.
class LMRMessageListTableView : public platform::TableView,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
    Q_OBJECT
public:
    struct Kind {
        // The list's page request, without the paging keys of its last row.
        std::function<shell::ListPaging::Request()> page;
        QString cacheKey;      // empty: nothing cached
        bool comments = false; // rows as tall as their text, or LMRMessageLikedTableViewCell's
    };

    // Loads nothing yet: the lists of the message centre start with their
    // cache and first page, the lists of one user's comments when first shown.
    LMRMessageListTableView(const Kind& kind, QWidget* parent = nullptr);

    using platform::TableView::cellForRowAtIndexPath;
    using platform::TableView::numberOfRowsInSection;

    // The first page (more false) or the one after the last row.
    void loadPage(bool more);
    // Shows the rows cached under the list's key.
    void fetchPageDataByCache();

    const QList<LMRMessageListModelPtr>& rows() const { return m_rows.items(); }
    LoadState requestStatus() const { return m_rows.status(); }
    bool noMore() const { return m_rows.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_rows.refreshControl(); }
    const Kind& kind() const { return m_kind; }
    // Whether the list shows nothing because its first page did not come
    // (its host tells so).
    bool blankAfterFailure() const { return m_rows.firstPageFailed() && m_rows.isEmpty(); }

protected:
    // A page's request before the paging keys of the last row are added;
    // `later`: a page after a row held.
    virtual shell::ListPaging::Request pageRequest(bool later) const;
    // After every answer or failure, before the refresh indicator's end is scheduled.
    virtual void pageEnded(shell::ListPaging::Outcome) {}

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    Kind m_kind;
    shell::ListHost<LMRMessageListModel> m_rows;
};

// Comments that others left on the user's works.
class LMRMessageCommentTableView : public LMRMessageListTableView {
    Q_OBJECT
public:
    explicit LMRMessageCommentTableView(QWidget* parent = nullptr);
};

// Likes on the user's works.
class LMRMessageLikedTableView : public LMRMessageListTableView {
    Q_OBJECT
public:
    explicit LMRMessageLikedTableView(QWidget* parent = nullptr);
};

// The message centre: comments and likes under a segmented title. Screens
// pushed from it that change one of its lists set the list's flag; from then
// on every appearance reloads that list.
class LMRMessageViewController : public platform::ViewController, public shell::routes::WorkChangeListener {
    Q_OBJECT
public:
    explicit LMRMessageViewController(QObject* parent = nullptr);

    bool isCommentChange() const { return m_isCommentChange; }
    void setIsCommentChange(bool change) { m_isCommentChange = change; }
    bool isLikedChange() const { return m_isLikedChange; }
    void setIsLikedChange(bool change) { m_isLikedChange = change; }
    void workLikesChanged() override { setIsLikedChange(true); }
    void workCommentsChanged() override { setIsCommentChange(true); }

    void segmentAction(int index);
    void selectComments();
    void selectLiked();

    LMRMessageCommentTableView* commentTableView() const { return m_commentTableView; }
    LMRMessageLikedTableView* likedTableView() const { return m_likedTableView; }
    platform::SegmentedControl* segmentedControl() const { return m_segmented; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    bool m_isCommentChange = false;
    bool m_isLikedChange = false;
    QPointer<LMRMessageCommentTableView> m_commentTableView;
    QPointer<LMRMessageLikedTableView> m_likedTableView;
    QPointer<platform::SegmentedControl> m_segmented;
};
