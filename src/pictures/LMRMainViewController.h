#pragma once

#include "LMRLeaderboardListCollectionView.h"
#include "LMRPhotoListCollectionView.h"
#include "LMRRecommendListCollectionView.h"
#include "LMRTagsListCollectionView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include "shell/LMRAnalysisWebView.h"

// The root screen of the albums tab: four pages laid one over another, chosen
// by the title buttons "全部", "主题", "推荐" and "排行榜".
//
// The recommended list and the leaderboard are screens made by name
// ("LMRRecommendListCollectionView", "LMRLeaderboardListCollectionView")
// whose views become the pages; this screen asks them, when they offer it,
// to `reloadData`, `loadDataWithURL` (recommended) and `reload` (leaderboard).
class LMRMainViewController : public platform::ViewController {
    Q_OBJECT
public:
    enum PageType { Recommend = 0, Theme = 1, All = 2, Leaderboard = 3 };

    explicit LMRMainViewController(QObject* parent = nullptr);

    LMRPhotoListCollectionView* allCollectionView() const { return m_allCollectionView; }
    LMRTagsListCollectionView* themeCollectionView() const { return m_themeCollectionView; }
    QWidget* recommendView() const { return m_recommendView; }
    LMRRecommendListCollectionView* recommendCollectionView() const { return m_recommendCollectionView; }
    QWidget* recommendSubView() const { return m_recommendSubView; }
    // The second hidden page-view counter (the themes').
    LMRAnalysisWebView* analysisWebView() const { return m_analysisWebView; }
    LMRLeaderboardListCollectionView* leaderboardCollectionView() const {
        return m_leaderboardCollectionView;
    }
    platform::Button* allBtn() const { return m_allBtn; }
    platform::Button* themeBtn() const { return m_themeBtn; }
    platform::Button* recommendBtn() const { return m_recommendBtn; }
    platform::Button* leaderboardBtn() const { return m_leaderboardBtn; }
    bool loadLeaderboardCollectionView() const { return m_loadLeaderboardCollectionView; }

    // Shows page 0 "推荐", 1 "主题", 2 "全部" or 3 "排行榜"; other values do nothing.
    void toggleType(int type);
    void recommendTap();
    void themeTap();
    void allTap();
    void leaderBoardTap();
    void startTestBtnClick();
    // After a sign-in or sign-out.
    void reloadTags();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void buildTitleView();
    void showRecommendedOrInvitation();

    QPointer<LMRPhotoListCollectionView> m_allCollectionView;
    QPointer<LMRTagsListCollectionView> m_themeCollectionView;
    QPointer<platform::View> m_recommendView;
    QPointer<QWidget> m_recommendSubView;
    QPointer<LMRRecommendListCollectionView> m_recommendCollectionView;
    QPointer<LMRLeaderboardListCollectionView> m_leaderboardCollectionView;
    QPointer<LMRAnalysisWebView> m_analysisWebView;
    QPointer<platform::Button> m_allBtn, m_themeBtn, m_recommendBtn, m_leaderboardBtn;
    bool m_loadLeaderboardCollectionView = false;
};
