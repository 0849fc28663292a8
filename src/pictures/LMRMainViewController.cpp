/*
 * Runs the albums tab's root screen: four pages are stacked on the root view and one is shown at a
 * time. The pages are the all-albums list, the theme tags, the recommended area and the
 * leaderboard. viewDidLoad builds the pages, then the title buttons, then the page counters, and
 * listens for sign-in and sign-out. The title buttons call toggleType, which recolours the
 * buttons, shows one page and reloads it. viewWillAppear refreshes the visible lists from the
 * cache and the reaction state. toggleType and viewDidLayoutSubviews do nothing until viewDidLoad
 * has created the all-albums list, so calls made before loading are harmless.
 */
#include "LMRMainViewController.h"

#include "LMRLeaderboardListCollectionView.h"
#include "LMRPhotoListCollectionView.h"
#include "LMRPropertyTestViewController.h"
#include "LMRRecommendListCollectionView.h"
#include "LMRTagsListCollectionView.h"
#include "LatestAlbums.h"
#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/LMROpenScreenView.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"

namespace {

// Only a missing value means the personality test was never taken.
bool hasTestResult() {
    return !Function::empty(CacheManager::valueForKey(LMRConstant::KeyPropertyGender));
}
} // namespace

// Nothing is built here; every view is made in viewDidLoad, once the root view exists.
LMRMainViewController::LMRMainViewController(QObject* parent) : platform::ViewController(parent) {}

void LMRMainViewController::viewDidLoad() {
    QWidget* root = view();
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, palette::NightBackground);
    root->setPalette(pal);

    // Every page is a direct child of the root and gets the same rectangle, so pages overlap and
    // only visibility decides which one is seen.
    m_themeCollectionView = new LMRTagsListCollectionView(root);
    m_recommendView = new platform::View(root);
    // The recommended list and the invitation panel share m_recommendView;
    // showRecommendedOrInvitation decides which of the two shows.
    m_recommendCollectionView = new LMRRecommendListCollectionView(m_recommendView);
    auto* invitation = new platform::View(m_recommendView);
    auto* text = new platform::Label(QStringLiteral("做个小测试，为你推荐合口味的图集"), invitation);
    text->setTextColor(Qt::white);
    text->setAlignment(Qt::AlignCenter);
    // viewDidLayoutSubviews finds the label and the button by these object names, so renaming
    // either breaks their layout.
    text->setObjectName("invitationText");
    auto* start = new platform::Button(invitation);
    start->setTitle(QStringLiteral("开始测试"));
    start->setTitleColor(Qt::white);
    start->setBackgroundColor(palette::Theme);
    start->setObjectName("startTestBtn");
    connect(start, &platform::Button::clicked, this, &LMRMainViewController::startTestBtnClick);
    m_recommendSubView = invitation;
    m_leaderboardCollectionView = new LMRLeaderboardListCollectionView(root);
    m_allCollectionView = new LMRPhotoListCollectionView(root);

    // Cache first: the albums kept from the last run, then the server's.
    const QList<LMRPhotoListModelPtr> held = pictures::LatestAlbums::shared().albums();
    // A non-empty held list is drawn at once so the page is not blank while the server load, which
    // always follows, is pending.
    if (!held.isEmpty()) m_allCollectionView->reloadData(held);
    m_allCollectionView->loadDataWithURL();
    // Page views of the picture home: one counted as the albums, one as the themes.
    LMRAnalysisWebView::addTo(root, LMRConstant::URLPictureSpecial());

    // The all-albums list now exists, so toggleType passes its guard; the title buttons do not
    // exist yet, so its recolouring skips them and buildTitleView highlights the All button
    // itself.
    toggleType(All);
    buildTitleView();
    // Unlike the first counter, this one is kept so the analysisWebView accessor can return it.
    m_analysisWebView = LMRAnalysisWebView::addTo(root, LMRConstant::URLPictureTheme());

    auto& center = platform::NotificationCenter::defaultCenter();
    // A sign-in and a sign-out both just reload the theme tags; the observers are registered under
    // this controller.
    for (const char* name : {LMRConstant::NotificationLoginSuccess, LMRConstant::NotificationLogoutSuccess})
        center.addObserver(this, QString::fromLatin1(name),
                           [this](const platform::Notification&) { reloadTags(); });
    // Called by hand so the pages have their geometry before the first real layout pass.
    viewDidLayoutSubviews();
    // The start screen covers every tab.
    LMROpenScreenView::showOver(tabBarController());
}

// The 245×44 bar holds four 50-wide buttons at x 0, 62, 124 and 190, with 1-pixel dividers at 56,
// 118 and 180 in the gaps; the last button ends at 240, inside the bar.
void LMRMainViewController::buildTitleView() {
    auto* bar = new QWidget;
    bar->resize(245, 44);
    const QFont font = palette::systemFont(palette::TextSize::Body);
    // The lambda captures bar and font by reference; it is only called within this function, while
    // both are alive.
    const auto button = [&](const QString& title, int x, void (LMRMainViewController::*action)()) {
        auto* b = new platform::Button(bar);
        b->setTitle(title);
        b->setFont(font);
        b->setTitleColor(palette::ThemeFaded);
        b->setGeometry(x, 9, 50, 26);
        connect(b, &platform::Button::clicked, this, action);
        return b;
    };
    const auto divider = [&](int x) {
        auto* line = new platform::ImageView(bar);
        line->setImage(platform::Images::named("paint-type-dividing-line-1"));
        line->setGeometry(x, 10, 1, 23);
    };
    m_allBtn = button(QStringLiteral("全部"), 0, &LMRMainViewController::allTap);
    divider(56);
    m_themeBtn = button(QStringLiteral("主题"), 62, &LMRMainViewController::themeTap);
    divider(118);
    m_recommendBtn = button(QStringLiteral("推荐"), 124, &LMRMainViewController::recommendTap);
    divider(180);
    m_leaderboardBtn = button(QStringLiteral("排行榜"), 190, &LMRMainViewController::leaderBoardTap);
    // Matches the page chosen by toggleType(All) earlier, which ran before any button existed.
    m_allBtn->setTitleColor(palette::Theme);
    navigationItem()->setTitleView(bar);
}

void LMRMainViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has built the pages; without this guard the invitation
    // lookups below would dereference missing views.
    if (!m_allCollectionView) return;
    // Below the navigation bar when the bar lies over this screen.
    const int top = topBarHeight();
    // For example, a 375×667 view with a 64-high bar gives the page rectangle (0, 64, 375, 603).
    const QRect page(0, top, view()->width(), view()->height() - top);
    for (QWidget* w :
         {static_cast<QWidget*>(m_allCollectionView.data()),
          static_cast<QWidget*>(m_themeCollectionView.data()), static_cast<QWidget*>(m_recommendView.data()),
          static_cast<QWidget*>(m_leaderboardCollectionView.data())})
        if (w) w->setGeometry(page);
    // Children of m_recommendView are placed in its own coordinates, so their rectangle starts at
    // the origin.
    const QRect inside(QPoint(0, 0), page.size());
    if (m_recommendCollectionView) m_recommendCollectionView->setGeometry(inside);
    m_recommendSubView->setGeometry(inside);
    // The label is 30 high and sits 60 above the middle, and the 120×36 button sits 10 above it,
    // horizontally centred; with 375×603 the middle is 301, so the label is at y 241 and the
    // button at (127, 291).
    m_recommendSubView->findChild<QWidget*>("invitationText")
        ->setGeometry(20, inside.height() / 2 - 60, inside.width() - 40, 30);
    m_recommendSubView->findChild<QWidget*>("startTestBtn")
        ->setGeometry((inside.width() - 120) / 2, inside.height() / 2 - 10, 120, 36);
}

void LMRMainViewController::toggleType(int type) {
    // Only the values 0 to 3 of PageType pass, and nothing happens before the pages are built.
    if (type < Recommend || type > Leaderboard || !m_allCollectionView) return;
    const QList<QPair<platform::Button*, int>> buttons{
        {m_recommendBtn, Recommend}, {m_themeBtn, Theme}, {m_allBtn, All}, {m_leaderboardBtn, Leaderboard}};
    for (const auto& [button, kind] : buttons)
        if (button) button->setTitleColor(kind == type ? palette::Theme : palette::ThemeFaded);
    m_recommendView->setVisible(type == Recommend);
    m_themeCollectionView->setVisible(type == Theme);
    m_allCollectionView->setVisible(type == All);
    if (m_leaderboardCollectionView) m_leaderboardCollectionView->setVisible(type == Leaderboard);
    switch (type) {
    case Recommend:
        showRecommendedOrInvitation();
        // The recommended list is only reloaded when a test result exists; otherwise the
        // invitation is shown alone.
        if (hasTestResult() && m_recommendCollectionView) m_recommendCollectionView->reloadData();
        break;
    case Theme:
        m_themeCollectionView->reloadData();
        break;
    case All:
        // Calls the base class's argument-less reloadData, not the album-list overload used with
        // the held albums.
        m_allCollectionView->platform::CollectionView::reloadData();
        break;
    case Leaderboard:
        if (m_leaderboardCollectionView) m_leaderboardCollectionView->reloadData();
        break;
    }
}

void LMRMainViewController::showRecommendedOrInvitation() {
    const bool tested = hasTestResult();
    m_recommendSubView->setVisible(!tested);
    if (m_recommendCollectionView) m_recommendCollectionView->setVisible(tested);
    // Raised so the invitation stays above the recommended list inside their shared parent.
    if (!tested) m_recommendSubView->raise();
}

void LMRMainViewController::recommendTap() {
    toggleType(Recommend);
}

void LMRMainViewController::themeTap() {
    toggleType(Theme);
}

void LMRMainViewController::allTap() {
    toggleType(All);
}

void LMRMainViewController::leaderBoardTap() {
    toggleType(Leaderboard);
    // Only the first leaderboard tap asks the leaderboard to reload; later taps just switch pages.
    // The flag is set even when the leaderboard view is missing.
    if (m_loadLeaderboardCollectionView) return;
    if (m_leaderboardCollectionView) m_leaderboardCollectionView->reload();
    m_loadLeaderboardCollectionView = true;
}

void LMRMainViewController::startTestBtnClick() {
    // The test screen is pushed only when this screen sits in a navigation controller; otherwise
    // the tap does nothing.
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new LMRPropertyTestViewController, true);
}

void LMRMainViewController::reloadTags() {
    if (m_themeCollectionView) m_themeCollectionView->loadTags();
}

void LMRMainViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // Before viewDidLoad there are no pages to refresh.
    if (!m_allCollectionView) return;
    // Likes made in the album viewer show on return.
    if (m_allCollectionView->isHidden()) {
        // When the all-albums page is hidden, the leaderboard is redrawn whether or not it is the
        // visible page.
        if (m_leaderboardCollectionView) m_leaderboardCollectionView->reloadData();
    } else
        m_allCollectionView->platform::CollectionView::reloadData();
    if (!m_recommendView->isHidden()) {
        // The gender-changed flag is read and then reset to 0 at once, so it triggers at most one
        // server reload. A non-zero flag fetches the recommendations again; zero only redraws
        // them.
        const qint64 changed =
            coerce::toInt(CacheManager::valueForKey(LMRConstant::KeyPhotoListGenderChanged));
        CacheManager::saveValue(0, LMRConstant::KeyPhotoListGenderChanged);
        if (hasTestResult() && m_recommendCollectionView) {
            if (changed != 0)
                m_recommendCollectionView->loadDataWithURL();
            else
                m_recommendCollectionView->reloadData();
        }
        showRecommendedOrInvitation();
    }
    // The theme tags are reread from the KeyTags cache on every appearance, then redrawn.
    m_themeCollectionView->setTagsData(CacheManager::records<LMRTagsModel>(LMRConstant::KeyTags));
    m_themeCollectionView->reloadData();
}
