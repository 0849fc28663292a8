#pragma once

#include "LMRPaintingDetailCollectionHeaderView.h"
#include "OriginalsRecords.h"
#include "community/CommentBar.h"
#include "community/CommentDetailHost.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListPaging.h"

#include <QPointer>
#include <functional>

// The detail list's layout: a W × 50 footer.
class LMROriginalPaintingDetailCollectionFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMROriginalPaintingDetailCollectionFlowLayout();
};

// One painting's detail in the header, then its comments page by page, with
// the comment menu on every row. A new painting empties the list at once;
// answers for the painting shown before are dropped.
class LMROriginalPaintingDetailCollectionView : public platform::CollectionView,
                                                public platform::CollectionViewDataSource,
                                                public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr char kHeaderIdentifier[] = "LMRPaintingDetailCollectionHeaderView";
    static constexpr char kFooterIdentifier[] = "LMRLoadingFooterCollectionReusableView";
    using Success = std::function<void(const LMROriginalDetailModelPtr& model)>;
    using Failure = std::function<void()>;

    explicit LMROriginalPaintingDetailCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    // The painting's detail, then (when it came) its first comment page. The
    // success block runs with the detail before the comments are asked for.
    void loadOriginalPaintingDetail(const core::PaintingId& pid, Success success = {}, Failure failure = {});
    // The first comment page (more = false) or the next one.
    void loadComment(bool more) { m_host->loadComments(more); }
    // A comment sent from the screen, on top; the reply target ends.
    void addComment(const LMRCommentModelPtr& comment) { m_host->addComment(comment); }

    const core::PaintingId& pid() const { return m_pid; }
    QVariant replyCID() const { return thread()->replyTarget(); }
    void setReplyCID(const core::CommentId& cid) { thread()->setReplyTarget(cid); }
    LMROriginalDetailModelPtr originalDetailModel() const { return m_model; }
    double headerViewHeight() const { return m_headerViewHeight; }
    // 1 loading, 2 idle, 3 failed: the detail's while it is awaited or
    // failed before any comment page was asked for, then the comments'.
    LoadState requestStatus() const { return m_host->requestStatus(); }
    bool noMore() const { return m_host->noMore(); }

    community::CommentDetailHost* detailHost() const { return m_host; }
    // The screen the list is on, handed to the header.
    void setDetailHost(LMRPaintingDetailHost* host) { m_detailHost = host; }
    community::CommentThread* thread() const { return m_host->thread(); }
    community::CommentListHost* commentHost() const { return m_host->commentList(); }
    LMRLoadingFooterCollectionReusableView* footerView() const { return m_host->footer(); }
    LMRPaintingDetailCollectionHeaderView* headerView() const { return m_headerView; }

    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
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

private:
    core::PaintingId m_pid;
    LMROriginalDetailModelPtr m_model;
    double m_headerViewHeight = 0;
    community::CommentDetailHost* m_host = nullptr;
    LMRPaintingDetailHost* m_detailHost = nullptr;
    QPointer<LMRPaintingDetailCollectionHeaderView> m_headerView;
};

// One painting with its comments, a comment bar for text and photo comments
// and a share item. It loads when it appears with a painting other than the
// one it loaded last, so a screen above may set another and pop back.
class LMROriginalPaintingDetailViewController : public platform::ViewController,
                                                public LMRPaintingDetailHost,
                                                public TagSearchReturnTaker {
    Q_OBJECT
public:
    static const QString kShareTitleFormat;

    explicit LMROriginalPaintingDetailViewController(QObject* parent = nullptr);

    const core::PaintingId& pid() const { return m_pid; }
    void setPid(const core::PaintingId& pid) { m_pid = pid; }

    LMROriginalPaintingDetailCollectionView* collectionView() const { return m_list; }
    community::CommentBar* commentBar() const { return m_bar; }
    QWidget* commentView() const override { return m_bar; }
    platform::TextView* commentTextView() const override;
    // Given by the tag's search that opened this screen.
    void setTagSearchReturn(TagSearchReturn back) override { m_tagSearchReturn = std::move(back); }
    TagSearchReturn tagSearchReturn() const override { return m_tagSearchReturn; }
    platform::Button* sendBtn() const;
    platform::BarButtonItem* shareItem() const { return m_shareItem; }
    LMROriginalDetailModelPtr originalDetailModel() const { return m_model; }

    void sendTap();
    void sendPhotoTap();
    void shareTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void detailArrived(const LMROriginalDetailModelPtr& model);
    void sendAnswered(const community::CommentSendOutcome& outcome);

    core::PaintingId m_pid;
    core::PaintingId m_previousPid;
    LMROriginalDetailModelPtr m_model;
    QPointer<platform::BarButtonItem> m_shareItem;
    QPointer<LMROriginalPaintingDetailCollectionView> m_list;
    QPointer<community::CommentBar> m_bar;
    TagSearchReturn m_tagSearchReturn;
};
