#pragma once

#include "LMRActivityInfoModel.h"
#include "community/CommentDetailHost.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TextView.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"

#include <QPointer>
#include <functional>

class LMRGameHeaderCollectionRV;

// What the activity list needs of the screen that makes it: the comment text
// view a reply starts in.
class LMRGameCommentInput {
public:
    virtual ~LMRGameCommentInput() = default;
    virtual platform::TextView* commentTextView() const = 0;
};

// The layout of the activity list: a comment added at the top comes in from
// the list's lower edge.
class LMRGameCollectionViewFL : public platform::CollectionViewFlowLayout {
public:
    static constexpr qreal kHeaderHeight = 446;
    static constexpr qreal kFooterHeight = 50;
    static constexpr qreal kItemHeight = 71;
    static constexpr qreal kLineSpacing = 8;

    LMRGameCollectionViewFL();

    const QList<platform::IndexPath>& indexPathsToAnimate() const { return m_indexPathsToAnimate; }
    void prepareForCollectionViewUpdates(const QList<platform::IndexPath>& inserted) override;
    std::optional<platform::LayoutAttributes>
    initialLayoutAttributesForAppearingItem(const platform::IndexPath& indexPath) override;

private:
    QList<platform::IndexPath> m_indexPathsToAnimate;
};

// The body of an activity's detail screen: the activity header (with its
// prize winners for type 1) above the activity's comments, paged as the
// list scrolls, each with the menu "回复" / "复制" / "举报".
class LMRGameCollectionView : public platform::CollectionView,
                              public platform::CollectionViewDataSource,
                              public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kCommentCellIdentifier;
    static const QString kReplyCellIdentifier;
    static const QString kHeaderIdentifier;
    static const QString kFooterIdentifier;
    static constexpr int kBottomInset = 10;

    using Success = std::function<void(const game::LMRActivityInfoModelPtr& activity)>;
    using Failure = std::function<void()>;

    // Without `input` a reply starts nowhere.
    explicit LMRGameCollectionView(QWidget* parent = nullptr, LMRGameCommentInput* input = nullptr);

    // Loads the activity, then (type 1) its prize winners and its first
    // comment page. A refused reply loads nothing more.
    void loadActivityInfo(const core::ActivityId& activityID, Success success, Failure failure);
    void loadActivityLearboard();
    void loadComment(bool more) { m_host->loadComments(more); }
    // A comment sent from the screen, shown at the top; the reply is done.
    void addComment(const LMRCommentModelPtr& comment) { m_host->addComment(comment); }

    const core::ActivityId& activityID() const { return m_activityID; }
    game::LMRActivityInfoModelPtr activityInfoModel() const { return m_activity; }
    QVariant replyCID() const { return thread()->replyTarget(); }
    void setReplyCID(const core::CommentId& cid) { thread()->setReplyTarget(cid); }
    // 1 loading, 2 idle, 3 failed: the activity's request until it has
    // loaded, then the comment pages'.
    LoadState requestStatus() const { return m_host->requestStatus(); }
    bool noMore() const { return m_host->noMore(); }

    community::CommentDetailHost* detailHost() const { return m_host; }
    community::CommentThread* thread() const { return m_host->thread(); }
    community::CommentListHost* commentHost() const { return m_host->commentList(); }
    LMRGameCollectionViewFL* collectionViewFL() const { return m_layout; }
    LMRLoadingFooterCollectionReusableView* footerView() const { return m_host->footer(); }
    LMRGameHeaderCollectionRV* headerView() const;

    // Header height: the type-1 header holds the prize winners' strip.
    static qreal headerHeight(qreal width, qint64 type);

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::numberOfItemsInSection;
    // Data source and delegate.
    int numberOfItemsInSection(platform::CollectionView*, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView*,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView*, int section) override;
    void scrollViewDidScroll(platform::ScrollView*) override;

private:
    bool startReply(const LMRCommentModelPtr& comment, const QString& placeholder);

    LMRGameCollectionViewFL* m_layout;
    LMRGameCommentInput* m_input;
    community::CommentDetailHost* m_host;
    core::ActivityId m_activityID;
    game::LMRActivityInfoModelPtr m_activity;
};
