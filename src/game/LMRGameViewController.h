/*
 * Declares the activity screen, which also acts as an LMRGameCommentInput by handing out the
 * comment bar's text view. Most accessors forward to the comment bar and the list that viewDidLoad
 * builds. Those that dereference m_commentView directly need viewDidLoad to have run first.
 */
#pragma once

#include "LMRActivityInfoModel.h"
#include "LMRGameCollectionView.h"
#include "community/CommentBar.h"
#include "core/LMRActivityLikedModel.h"
#include "core/ReactionStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// One activity: its detail list, and a comment bar with like, share, photo
// and send. The bar appears once the activity has arrived.
class LMRGameViewController : public platform::ViewController, public LMRGameCommentInput {
    Q_OBJECT
public:
    static const QString kPlaceholder;
    static const QString kRuleItemTitle;
    // Length of the comment bar's fade-in, in milliseconds, run by activityLoaded.
    static constexpr int kBarFadeInMs = 330;

    explicit LMRGameViewController(QObject* parent = nullptr);
    // Builds the screen from route arguments, taking only the activity id.
    static platform::ViewController* makeFromArgs(const QVariantMap& args);

    const core::ActivityId& activityID() const { return m_activityID; }
    void setActivityID(const core::ActivityId& activityID) { m_activityID = activityID; }
    // Null until the load answers.
    game::LMRActivityInfoModelPtr activityInfoModel() const { return m_activity; }
    // Mirrors the liked flag that showLike last drew.
    bool activityLiked() const { return m_activityLiked; }
    // The record the last like of this activity made in this run (on any of
    // its screens), while it is in the liked list.
    LMRActivityLikedModelPtr activityLikedModel() const;

    // Null before viewDidLoad, or once the bar is deleted, since m_commentView is a QPointer.
    platform::TextView* commentTextView() const override {
        return m_commentView ? m_commentView->textView() : nullptr;
    }
    LMRGameCollectionView* collectionView() const { return m_collectionView; }
    community::CommentBar* commentView() const { return m_commentView; }
    // This accessor and the ones down to tapGestureInstalled dereference m_commentView without a
    // check, so they need the bar to exist.
    platform::View* actionView() const { return m_commentView->actionView(); }
    platform::View* sendView() const { return m_commentView->sendView(); }
    platform::Button* likedBtn() const { return m_likedBtn; }
    platform::Button* sharedBtn() const { return m_sharedBtn; }
    platform::Button* photoBtn() const { return m_commentView->photoBtn(); }
    platform::Button* sendBtn() const { return m_commentView->sendBtn(); }
    int commentViewConstraintHeight() const { return m_commentView->barHeight(); }
    int commentViewConstrainBottom() const { return m_commentView->barBottom(); }
    bool tapGestureInstalled() const { return m_commentView->tapToDismissInstalled(); }

    // The first call also subscribes to the reaction store; later calls only refresh.
    void handleActivityLiked();
    void likedTap();
    void sharedTap();
    // sendTap and sendComment both hand the text to the bar's own send.
    void sendTap() { sendComment(); }
    void sendComment() { m_commentView->sendComment(); }
    void sendPhotoTap() { m_commentView->sendPhotoTap(); }
    void ruleItemTap();
    void didTapAnywhere();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // Reached only through the QPointer-guarded load callback.
    void activityLoaded(const game::LMRActivityInfoModelPtr& activity);
    void showLike(const reactions::State& state);

    core::ActivityId m_activityID;
    // Shared model; showLike writes the liked flag and count back into it.
    game::LMRActivityInfoModelPtr m_activity;
    bool m_activityLiked = false;
    // Set once the store watch is made, so the watch is never added twice.
    bool m_likeFollowed = false;

    // QPointers turn null if Qt deletes the widgets through their parents, so the getters can
    // return null.
    QPointer<LMRGameCollectionView> m_collectionView;
    QPointer<community::CommentBar> m_commentView;
    QPointer<platform::Button> m_likedBtn;
    QPointer<platform::Button> m_sharedBtn;
};
