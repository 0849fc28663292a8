#pragma once

#include "LMRActivityInfoModel.h"
#include "LMRGameCollectionView.h"
#include "core/LMRActivityLikedModel.h"
#include "platform/Button.h"
#include "platform/GestureRecognizer.h"
#include "platform/NotificationCenter.h"
#include "platform/TextView.h"
#include "platform/View.h"
#include "platform/ViewController.h"

#include <QMetaObject>
#include <QPointer>

// One activity: its detail list, and a comment bar with like, share, photo
// and send. The bar appears once the activity has arrived.
class LMRGameViewController : public platform::ViewController, public LMRGameCommentInput {
    Q_OBJECT
public:
    static const QString kPlaceholder;
    static const QString kPlaceholderAfterSend;
    static const QString kRuleItemTitle;
    static const QString kSend;
    static const QString kSending;
    static const QString kSendFailed;
    static constexpr int kBarHeight = 44;
    static constexpr int kBarMaxContentHeight = 83;
    static constexpr int kBarFadeInMs = 330;
    static constexpr int kGroupFadeMs = 500;
    static constexpr double kSendFailedSeconds = 2;

    explicit LMRGameViewController(QObject* parent = nullptr);
    static platform::ViewController* makeFromArgs(const QVariantMap& args);

    qint64 activityID() const { return m_activityID; }
    void setActivityID(qint64 activityID) { m_activityID = activityID; }
    LMRActivityInfoModelPtr activityInfoModel() const { return m_activity; }
    bool activityLiked() const { return m_activityLiked; }
    LMRActivityLikedModelPtr activityLikedModel() const { return m_activityLikedModel; }

    platform::TextView* commentTextView() const override { return m_commentTextView; }
    LMRGameCollectionView* collectionView() const { return m_collectionView; }
    platform::View* commentView() const { return m_commentView; }
    platform::View* actionView() const { return m_actionView; }
    platform::View* sendView() const { return m_sendView; }
    platform::Button* likedBtn() const { return m_likedBtn; }
    platform::Button* sharedBtn() const { return m_sharedBtn; }
    platform::Button* photoBtn() const { return m_photoBtn; }
    platform::Button* sendBtn() const { return m_sendBtn; }
    int commentViewConstraintHeight() const { return m_barHeight; }
    int commentViewConstrainBottom() const { return m_barBottom; }
    bool tapGestureInstalled() const { return m_tapGes && m_tapGes->view(); }

    void handleActivityLiked();
    void likedTap();
    void sharedTap();
    void sendTap() { sendComment(); }
    void sendPhotoTap();
    void ruleItemTap();
    void didTapAnywhere();
    void sendComment();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void layoutViews();
    void activityLoaded(const LMRActivityInfoModelPtr& activity);
    bool textViewShouldBeginEditing();
    void textViewDidChange();
    void contentSizeChanged(const QSizeF& size);
    void keyboardWillShowHide(const QVariantMap& userInfo);
    void sendAnswered(const community::CommentSendOutcome& outcome);
    void showSendView(bool show);

    qint64 m_activityID = 0;
    LMRActivityInfoModelPtr m_activity;
    bool m_activityLiked = false;
    LMRActivityLikedModelPtr m_activityLikedModel;

    QPointer<LMRGameCollectionView> m_collectionView;
    QPointer<platform::View> m_commentView;
    QPointer<platform::TextView> m_commentTextView;
    QPointer<platform::View> m_actionView;
    QPointer<platform::View> m_sendView;
    QPointer<platform::Button> m_likedBtn;
    QPointer<platform::Button> m_sharedBtn;
    QPointer<platform::Button> m_photoBtn;
    QPointer<platform::Button> m_sendBtn;
    platform::TapGestureRecognizer* m_tapGes = nullptr;
    int m_barHeight = kBarHeight;
    int m_barBottom = 0;

    // Observers added at each appearance, removed when the screen leaves;
    // the keyboard's tap-to-dismiss observers of the load stay.
    QList<platform::NotificationCenter::Token> m_appearanceObservers;
    QMetaObject::Connection m_contentSizeObservation;
};
