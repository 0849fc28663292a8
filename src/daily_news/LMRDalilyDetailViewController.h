#pragma once

#include "LMRDailyDetailModel.h"
#include "LMRDailyDetailOwner.h"
#include "LMRDailyWallListModel.h"
#include "LMRDalilyCollectionDetailHeaderView.h"
#include "LMRDalilyDetailCollectionView.h"
#include "community/CommentBar.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// A daily post's page: the post and its comments, the comment bar at the
// foot, and sharing once the post has loaded. It loads when it is about to
// show a post other than the one it last loaded, so coming back from a
// screen pushed over it keeps the comments and the scroll position.
class LMRDalilyDetailViewController : public platform::ViewController, public LMRDailyDetailOwner {
    Q_OBJECT
public:
    static const QString kTitleFormat; // the share title, with the author's name

    explicit LMRDalilyDetailViewController(QObject* parent = nullptr);

    const core::PostId& pid() const { return m_pid; }
    void setPid(const core::PostId& pid) { m_pid = pid; }

    LMRDalilyDetailCollectionView* dalilyDetailCollectionView() const { return m_list; }
    community::CommentBar* commentView() const { return m_commentView; }
    platform::TextView* commentTextView() const;
    LMRDailyDetailModelPtr detailModel() const { return m_detailModel; }
    platform::BarButtonItem* shareItem() const { return m_shareItem; }

    void shareTap();

    // LMRDailyDetailOwner
    void showCommentBar() override;
    bool beginReply(const QString& placeholder) override;
    void setListedPost(const LMRDailyWallListModelPtr& post) override;
    void setTopicReturn(LMRDailyTopicReturn back) override { m_topicReturn = std::move(back); }
    LMRDailyTopicReturn topicReturn() const override { return m_topicReturn; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // A text comment sent: one more comment on the post, in the reaction store.
    void countSentComment();

    core::PostId m_pid;
    core::PostId m_previousPid;
    LMRDailyWallListModelPtr m_listedPost;
    LMRDailyDetailModelPtr m_detailModel;
    QPointer<platform::BarButtonItem> m_shareItem;
    QPointer<LMRDalilyDetailCollectionView> m_list;
    QPointer<community::CommentBar> m_commentView;
    LMRDailyTopicReturn m_topicReturn;
};
