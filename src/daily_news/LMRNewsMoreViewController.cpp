/*
 * Hosts two screens. The more-news screen builds both article lists when it loads, which starts
 * both fetches, and its segmented control only switches which list is visible; the topics list is
 * reloaded on its first showing. The carousel host shows a single card from the slide map it was
 * given, else the first cached slide. If there is neither, it asks for slides, fills the card once
 * the saved-carousel notification brings one, and reports failures through m_failure. m_asking
 * keeps requests from overlapping.
 */
#include "LMRNewsMoreViewController.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/LMRNewsCarouselModel.h"
#include "platform/base/Geometry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"
#include "shell/StartupSlides.h"

LMRNewsMoreViewController::LMRNewsMoreViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRNewsMoreViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(pal);

    m_segment = new platform::SegmentedControl({QStringLiteral("最新资讯"), QStringLiteral("精彩专题")});
    // The segment is half the screen wide and becomes the bar's title view.
    m_segment->setGeometry(0, 7, int(platform::Screen::width() * 0.5), 30);
    m_segment->setTintColor(palette::Theme);
    m_segment->setSelectedSegmentIndex(0);
    connect(m_segment, &platform::SegmentedControl::valueChanged, this,
            &LMRNewsMoreViewController::segmentAction);
    navigationItem()->setTitleView(m_segment);

    m_recent = new LMRRecentNewsCollectionView(view());
    // Each list's constructor calls start, so both load now even though the topics list stays
    // hidden.
    m_topics = new LMRWonderfulTopicCollectionView(view());
    m_topics->hide();
    m_recent->show();
    m_recent->reloadData();
    m_isFirstSelectWonderfulTopic = true;
    // A direct call gives both lists their frames before the first layout pass.
    viewDidLayoutSubviews();
}

void LMRNewsMoreViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRNewsMoreViewController::viewDidLayoutSubviews() {
    // Under a translucent bar the lists start below it.
    const int top = topBarHeight();
    // The lists fill the view below the top bar height.
    const QRect area = view()->rect().adjusted(0, top, 0, 0);
    if (m_recent) m_recent->setGeometry(area);
    if (m_topics) m_topics->setGeometry(area);
}

void LMRNewsMoreViewController::segmentAction(int index) {
    // Indices other than 0 and 1 change nothing.
    if (index == 0) selectRecentNews();
    if (index == 1) selectWonderfulTopic();
}

void LMRNewsMoreViewController::selectRecentNews() {
    m_topics->hide();
    m_recent->show();
}

void LMRNewsMoreViewController::selectWonderfulTopic() {
    m_recent->hide();
    m_topics->show();
    // The topics list may have loaded while hidden, so its first showing reloads it once.
    if (m_isFirstSelectWonderfulTopic) {
        m_topics->reloadData();
        m_isFirstSelectWonderfulTopic = false;
    }
}

LMRNewsCarouselHostViewController::LMRNewsCarouselHostViewController(const QVariantMap& slide,
                                                                     QObject* parent)
    : platform::ViewController(parent), m_slide(slide) {
    setHidesBottomBarWhenPushed(true);
}

void LMRNewsCarouselHostViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(QStringLiteral("资讯卡片"));
    std::shared_ptr<LMRNewsCarouselModel> slide;
    // A given slide takes precedence over the cache.
    if (!m_slide.isEmpty())
        slide = std::make_shared<LMRNewsCarouselModel>(m_slide);
    else
        slide = firstCachedSlide();
    // Centred horizontally: on a 375 screen x is 37.
    const int x = (int(platform::Screen::width()) - 300) / 2;
    m_card = new LMRNewsCarouselView(QRect(x, 80, 300, 160), view());
    m_card->setModel(slide);
    m_card->show();
    // With a slide in hand, no observer or failure notice is set up.
    if (slide) return;
    // Nothing to show yet (a first start): the slides fill the card when they
    // come, whoever asked for them (the picture home does at start-up).
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QLatin1String(LMRConstant::NotificationNewsCarouselSaved),
        [this](const platform::Notification&) {
            // Fills the card only while it still exists and is empty, then clears the failure
            // notice.
            if (!m_card || m_card->model()) return;
            if (auto arrived = firstCachedSlide()) {
                m_card->setModel(arrived);
                m_failure.answered();
            }
        });
    m_failure.watch(m_card);
    // The empty card says why, and a tap on it asks again.
    m_failure.keepLine([this] { return !m_card || !m_card->model(); }, QStringLiteral("点击重新加载"),
                       [this] { askForSlides(); });
    m_card->setEmptyTapped([this] { askForSlides(); });
    askForSlides();
}

void LMRNewsCarouselHostViewController::askForSlides() {
    // Guards against a tap and the initial ask sending two requests at once.
    if (m_asking) return;
    m_asking = true;
    m_failure.loading();
    shell::slides::load(
        this,
        [this](const QList<LMRNewsCarouselModelPtr>&) {
            m_asking = false;
            // Success only settles the notice; the card itself is filled by the saved-carousel
            // observer.
            m_failure.answered();
        },
        [this](const requests::Error& error) {
            m_asking = false;
            m_failure.failed(error);
        });
}

std::shared_ptr<LMRNewsCarouselModel> LMRNewsCarouselHostViewController::firstCachedSlide() {
    // value(0) returns a null pointer when the cache is empty.
    return CacheManager::records<LMRNewsCarouselModel>(QString::fromLatin1(LMRConstant::KeyNewsCarousel))
        .value(0);
}

void LMRNewsCarouselHostViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}
