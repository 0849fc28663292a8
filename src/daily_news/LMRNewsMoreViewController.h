#pragma once

#include "LMRNewsCarouselView.h"
#include "LMRRecentNewsCollectionView.h"
#include "LMRWonderfulTopicCollectionView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>

// The more-news screen: "最新资讯" and "精彩专题" in one place, switched by a
// segmented control in the bar. Both lists ask for their first page when the
// screen opens, whichever is shown.
class LMRNewsMoreViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRNewsMoreViewController(QObject* parent = nullptr);

    LMRRecentNewsCollectionView* recentNewsCollectionView() const { return m_recent; }
    LMRWonderfulTopicCollectionView* wonderfulTopicCollectionView() const { return m_topics; }
    platform::SegmentedControl* segmentedControl() const { return m_segment; }
    bool isFirstSelectWonderfulTopic() const { return m_isFirstSelectWonderfulTopic; }

    void segmentAction(int index);
    void selectRecentNews();
    void selectWonderfulTopic();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRRecentNewsCollectionView> m_recent;
    QPointer<LMRWonderfulTopicCollectionView> m_topics;
    QPointer<platform::SegmentedControl> m_segment;
    bool m_isFirstSelectWonderfulTopic = true;
};

// A screen holding one 300 × 160 carousel card: the slide it is given, else
// the first slide of the cached carousel, else the first the server gives
// (asked for at once; a failure says so, and a tap on the empty card asks
// again).
class LMRNewsCarouselHostViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRNewsCarouselHostViewController(const QVariantMap& slide = {}, QObject* parent = nullptr);
    LMRNewsCarouselView* carouselView() const { return m_card; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    static std::shared_ptr<LMRNewsCarouselModel> firstCachedSlide();
    void askForSlides();

    QVariantMap m_slide;
    QPointer<LMRNewsCarouselView> m_card;
    shell::LoadFailureNotice m_failure;
    bool m_asking = false;
};
