#pragma once

#include "LMRDailyLists.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

namespace platform {
struct PickedMedia;
class ImagePickerController;
} // namespace platform

// The root of the tab "社区": three pages chosen by the title switch, all made
// at once and kept: the paintings feed ("画作", made by name), the everyday
// daily list ("日常") and the daily leaderboards ("排行榜", day, week and month,
// one shown at a time). Every appearance shows the visible page from its
// cache, so what other screens wrote into the cached lists shows on return.
// The add button posts a picture: a painting on "画作", a daily post elsewhere.
class LMRDailyViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int kDayTag = 20;
    static constexpr int kWeekTag = 21;
    static constexpr int kMonthTag = 22;

    explicit LMRDailyViewController(QObject* parent = nullptr);
    ~LMRDailyViewController() override;

    platform::View* wallView() const { return m_wallView; }
    platform::View* allView() const { return m_allView; }
    platform::View* leardboardView() const { return m_leardboardView; }
    // The screen that shows the paintings feed inside wallView.
    platform::ViewController* paintingCollectionView() const { return m_painting; }
    LMRDailyAllCollectionView* dailyCollectionViewRC() const { return m_dailyCollectionViewRC; }
    LMRDailyLeaderboardCollectionView* dailyLeardboardCollectionViewDay() const { return m_day; }
    LMRDailyLeaderboardCollectionView* dailyLeardboardCollectionViewWeek() const { return m_week; }
    LMRDailyLeaderboardCollectionView* dailyLeardboardCollectionViewMonth() const { return m_month; }
    QList<LMRDailyLeaderboardCollectionView*> dailyLeaderboardCollectionArray() const;
    // "画作", "日常", "排行榜" (tags 0, 1, 2).
    QList<platform::Button*> titleButtons() const;
    platform::Button* dayBtn() const { return m_dayBtn; }
    platform::Button* weekBtn() const { return m_weekBtn; }
    platform::Button* monthBtn() const { return m_monthBtn; }
    platform::Button* addBtn() const { return m_addBtn; }

    // The sender's tag: a page (0 to 2), a period (20 to 22).
    void titleBtnTap(int tag);
    void leaderTypeBtnTap(int tag);
    void addBtnTap();
    void tagTap();
    void leaderboardTap();
    void imagePickerControllerDidFinishPicking(platform::ImagePickerController* picker,
                                               const platform::PickedMedia& media);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void showPaintingsCache();
    // The first period list shown (day, week, month; month when none is).
    LMRDailyLeaderboardCollectionView* visiblePeriodList() const;
    void showVisiblePeriodCache();
    QString keyOf(const LMRDailyLeaderboardCollectionView* list) const;
    void push(platform::ViewController* screen);

    QPointer<platform::View> m_wallView;
    QPointer<platform::View> m_allView;
    QPointer<platform::View> m_leardboardView;
    QPointer<platform::ViewController> m_painting;
    QPointer<LMRDailyAllCollectionView> m_dailyCollectionViewRC;
    QPointer<LMRDailyLeaderboardCollectionView> m_day;
    QPointer<LMRDailyLeaderboardCollectionView> m_week;
    QPointer<LMRDailyLeaderboardCollectionView> m_month;
    QPointer<platform::Button> m_dayBtn;
    QPointer<platform::Button> m_weekBtn;
    QPointer<platform::Button> m_monthBtn;
    QPointer<platform::Button> m_addBtn;
    QPointer<platform::Button> m_upWallBtn;
    QPointer<platform::Button> m_allBtn;
    QPointer<platform::Button> m_leaderboardTitleBtn;
};
