#pragma once

#include "GameRecords.h"
#include "daily_news/NewsRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>

// The game news' banner: the picture with its title on a dark band. A tap
// opens the banner's article (a "post" or "game" with an id) or its page.
class LMRGameNewsADHeaderCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 20;
    explicit LMRGameNewsADHeaderCollectionReusableView(QWidget* parent = nullptr);

    game::LMRGameNewsADModelPtr adModel() const { return m_adModel; }
    // No banner: the header goes blank and a tap does nothing.
    void setAdModel(const game::LMRGameNewsADModelPtr& banner);
    void adTap();

    platform::ImageView* bgImgView() const { return m_bgImgView; }
    platform::Label* titleLabe() const { return m_titleLabe; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    game::LMRGameNewsADModelPtr m_adModel;
    QPointer<platform::ImageView> m_bgImgView;
    QPointer<platform::View> m_band;
    QPointer<platform::Label> m_titleLabe;
};

// The tab "游戏": the game news under its banner and the game topics grid,
// one shown at a time by the two buttons above them. Both show their cached
// copy, then load their first page; each pages near its end and refreshes on
// a long pull.
class LMRGameHomeViewController : public platform::ViewController,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kGroupCell;
    static const QString kADCell;
    static const QString kNewsHeader;
    static const QString kNewsFooter;
    static const QString kTopicCell;
    static const QString kTopicFooter;
    static constexpr int kBarHeight = 48;

    explicit LMRGameHomeViewController(QObject* parent = nullptr);

    platform::Button* zxBtn() const { return m_zxBtn; }
    platform::Button* ztBtn() const { return m_ztBtn; }
    platform::View* zxView() const { return m_zxView; }
    platform::View* ztView() const { return m_ztView; }
    platform::CollectionView* gameNews() const { return m_gameNews; }
    platform::CollectionView* wonderulView() const { return m_wonderulView; }
    platform::RefreshControl* refreshControl() const { return m_news.refreshControl(); }
    platform::RefreshControl* refreshControl2() const { return m_topics.refreshControl(); }
    LMRGameNewsADHeaderCollectionReusableView* newsHeader() const;

    const QList<LMRNewsDataModelPtr>& newsData() const { return m_news.items(); }
    const QList<game::LMRGameNewsADModelPtr>& carouselData() const { return m_carouselData; }
    const QList<LMRNewsMoreListModelPtr>& wonderfulTopicArray() const { return m_topics.items(); }
    LoadState requestStatus() const { return m_news.status(); }
    bool noMore() const { return m_news.noMore(); }
    LoadState requestStatus2() const { return m_topics.status(); }
    bool noMore2() const { return m_topics.noMore(); }

    void zxTap();
    void ztTap();
    void fetchPageDataByCache();
    void fetchPageDataByCache2();
    void loadPage(bool more);
    void loadPage2(bool more);

    // Data source and delegate of both lists.
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSectionAtIndex(platform::CollectionView* collectionView,
                                                    int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void setZXView();
    void setZTView();
    void select(bool news);
    bool newsShown() const;
    shell::ListPaging::Request newsPage(bool next);

    int m_vcWidth = 0;
    int m_vcHight = 0;
    QPointer<platform::View> m_maskView;
    QPointer<platform::Button> m_zxBtn;
    QPointer<platform::Button> m_ztBtn;
    QPointer<platform::View> m_zxView;
    QPointer<platform::View> m_ztView;
    QPointer<platform::CollectionView> m_gameNews;
    QPointer<platform::CollectionView> m_wonderulView;

    // The news' page lies under `post`; a first page also carries the banners.
    shell::ListHost<LMRNewsDataModel> m_news;
    QList<game::LMRGameNewsADModelPtr> m_carouselData;
    bool m_bannersRead = false; // by the answer being handled
    shell::ListHost<LMRNewsMoreListModel> m_topics;
};
