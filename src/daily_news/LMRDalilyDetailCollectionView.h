#pragma once

#include "LMRDailyDetailModel.h"
#include "community/CommentDetailHost.h"
#include "platform/ui/CollectionView.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"

#include <QPointer>
#include <functional>

class LMRDailyDetailOwner;
class LMRDalilyCollectionDetailHeaderView;

// The body of a daily post's page: the post as the header of its one
// section, its comments below page by page, and the comment menu. Loading
// another post starts the list over: answers that come later for the post
// shown before, its detail or its comments, are dropped.
class LMRDalilyDetailCollectionView : public platform::CollectionView,
                                      public platform::CollectionViewDataSource,
                                      public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    using Success = std::function<void(const LMRDailyDetailModelPtr& post)>;
    using Failure = std::function<void()>;

    // `owner`, the screen's comment bar, serves replies and is handed to the header.
    explicit LMRDalilyDetailCollectionView(QWidget* parent = nullptr, LMRDailyDetailOwner* owner = nullptr);

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;

    // Shows the post `pid`: its detail, then its first page of comments.
    // `success` gets the post; `failure` runs when the request fails. A
    // refused detail shows nothing and asks for no comments.
    void loadDailyDetail(const core::PostId& pid, Success success, Failure failure);
    // The first (false) or next (true) page of comments.
    void loadComment(bool more) { m_host->loadComments(more); }
    // A comment just sent, put at the top; the reply target is cleared.
    void addComment(const LMRCommentModelPtr& comment) { m_host->addComment(comment); }

    const core::PostId& pid() const { return m_pid; }
    LMRDailyDetailModelPtr detailModel() const { return m_detailModel; }
    // Loading while the post or a page is being fetched.
    LoadState requestStatus() const { return m_host->requestStatus(); }
    bool noMore() const { return m_host->noMore(); }
    int commentCount() const { return thread()->count(); }
    QVariant replyCID() const { return thread()->replyTarget(); }
    double headerViewHeight() const { return m_headerViewHeight; }

    community::CommentDetailHost* detailHost() const { return m_host; }
    community::CommentThread* thread() const { return m_host->thread(); }
    community::CommentListHost* commentHost() const { return m_host->commentList(); }
    LMRDalilyCollectionDetailHeaderView* headerView() const { return m_headerView; }
    // Fills the header again from the post held: what it shows depends on
    // who is signed in (the author's delete button). The screen calls it on
    // every appearance; the list on every sign-in and sign-out.
    void refillHeader();
    LMRLoadingFooterCollectionReusableView* footerView() const { return m_host->footer(); }

    // Data source and delegate.
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

private:
    LMRDailyDetailOwner* m_owner = nullptr;
    core::PostId m_pid;
    LMRDailyDetailModelPtr m_detailModel;
    double m_headerViewHeight = 0;
    community::CommentDetailHost* m_host = nullptr;
    QPointer<LMRDalilyCollectionDetailHeaderView> m_headerView;
};
