#pragma once

#include "DailyRecords.h"
#include "LMRDailyWallListModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QByteArray>
#include <QPointer>
#include <functional>
#include <memory>

class LMRDailyUserinfoCollectionFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRDailyUserinfoCollectionFlowLayout();
};

// A post of the user: its picture, its kind and its text.
class LMRDailyUserInfoCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRDailyUserInfoCollectionViewCell(QWidget* parent = nullptr);
    void setPost(const LMRDailyWallListModelPtr& post);

    platform::ImageView* postImage() const { return m_postImage; }
    platform::Label* dailyTypeLabel() const { return m_dailyTypeLabel; }
    platform::Label* desLabel() const { return m_desLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ImageView> m_postImage;
    QPointer<platform::Label> m_dailyTypeLabel;
    QPointer<platform::Label> m_desLabel;
};

// The user above their posts: cover, avatar, name, signature, gender and
// three counts. On one's own page a tap on the cover changes it; a cover
// picked here stays shown when the user is given again.
class LMRDailyUserInfoCollectionHeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static const QString Identifier;
    static const QString kChangeCover;
    static const QString kChanging;
    static const QString kChanged;
    static const QString kChangeFailed;

    explicit LMRDailyUserInfoCollectionHeaderView(QWidget* parent = nullptr);

    LMRDailyUserinfoModelPtr userinfoModel() const { return m_userinfoModel; }
    void setUserinfoModel(const LMRDailyUserinfoModelPtr& user);
    QByteArray backgoundImageData() const { return m_backgoundImageData; }

    // A tap on the cover: on one's own page, offers to change it.
    void backGoundImageTap();
    bool coverTakesTouches() const { return m_coverTakesTouches; }
    void uploadThumb();

    platform::ImageView* backGoundImage() const { return m_backGoundImage; }
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* qianmingLabel() const { return m_qianmingLabel; }
    platform::ImageView* genderIcon() const { return m_genderIcon; }
    QString genderIconName() const { return m_genderIconName; }
    platform::Label* guessCountLabel() const { return m_guessCountLabel; }
    platform::Label* dailyCountLabel() const { return m_dailyCountLabel; }
    platform::Label* likedCountLabel() const { return m_likedCountLabel; }
    // What each count is, under it: "猜图", "日常", "获赞".
    QList<platform::Label*> countCaptions() const { return m_countCaptions; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void pickCover();

    LMRDailyUserinfoModelPtr m_userinfoModel;
    QByteArray m_backgoundImageData;
    bool m_coverTakesTouches = false;
    QString m_genderIconName;
    QPointer<platform::ImageView> m_backGoundImage;
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::Label> m_nameLabel;
    QPointer<platform::Label> m_qianmingLabel;
    QPointer<platform::ImageView> m_genderIcon;
    QPointer<platform::Label> m_guessCountLabel;
    QPointer<platform::Label> m_dailyCountLabel;
    QPointer<platform::Label> m_likedCountLabel;
    QList<platform::Label*> m_countCaptions;
};

// The user's header over their posts, paged as the list is scrolled; the
// offset also fades the owning screen's navigation bar in from clear to white.
class LMRDailyUserInfoCollectionView : public platform::CollectionView,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    using Success = std::function<void(const LMRDailyUserinfoModelPtr& user)>;
    using Failure = std::function<void()>;

    explicit LMRDailyUserInfoCollectionView(QWidget* parent = nullptr);

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;

    // The user `uid`, then their first page of posts.
    void loadDailyUserinfo(const core::UserId& uid, Success success, Failure failure);
    void loadPage(bool more) { m_posts.load(more); }

    const QList<LMRDailyWallListModelPtr>& userDailyArray() const { return m_posts.items(); }
    LMRDailyUserinfoModelPtr userinfoModel() const { return m_userinfoModel; }
    // The user's state until the user is there, then the posts'.
    LoadState requestStatus() const;
    bool noMore() const { return m_posts.noMore(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_posts.footer());
    }
    LMRDailyUserInfoCollectionHeaderView* headerView() const { return m_headerView; }
    // The navigation bar's white for an offset: clear up to 20, opaque from 64.
    static double barAlphaForOffset(double y);

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    // As a scroll to where the list is: the bar's white and, near the end,
    // the next page.
    void offsetChanged();

private:
    core::UserId m_uid;
    LMRDailyUserinfoModelPtr m_userinfoModel;
    // What the page asked the last user for, for a pull that asks again.
    Success m_userSuccess;
    Failure m_userFailure;
    shell::ListHost<LMRDailyWallListModel> m_posts;
    LoadState m_userStatus = LoadState::Idle;
    quint64 m_loads = 0; // a user answer for an earlier load is dropped
    double m_previousOffsetY = -1;
    QPointer<LMRDailyUserInfoCollectionHeaderView> m_headerView;
};

// A user's daily page. It loads the user and the first page of posts every
// time it is about to show; with no user (0) it asks for nothing.
class LMRDalilyUserInfoViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRDalilyUserInfoViewController(QObject* parent = nullptr);

    const core::UserId& uid() const { return m_uid; }
    void setUid(const core::UserId& uid) { m_uid = uid; }
    LMRDailyUserInfoCollectionView* dailyUserinfoCollectionView() const { return m_list; }
    LMRDailyUserinfoModelPtr userinfoModel() const { return m_userinfoModel; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    core::UserId m_uid;
    LMRDailyUserinfoModelPtr m_userinfoModel;
    QPointer<LMRDailyUserInfoCollectionView> m_list;
};
