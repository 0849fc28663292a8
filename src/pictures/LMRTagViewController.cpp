/*
 * Runs the stand-alone themes screen. On load it puts the themes grid and a page-view counter in
 * the view, and it reloads the themes at each sign-in or sign-out. Before each appearance it shows
 * the cached themes again. registerThemesScreens makes the screen known by name and registers both
 * record types for archiving.
 */
#include "LMRTagViewController.h"

#include "shell/LMRAnalysisWebView.h"

#include "LMRSearchResultListModel.h"
#include "LMRTagsListCollectionView.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/base/NotificationCenter.h"
#include "shell/ScreenRegistry.h"

LMRTagViewController::LMRTagViewController(QObject* parent) : platform::ViewController(parent) {}

void LMRTagViewController::viewDidLoad() {
    setTitle(QStringLiteral("主题"));
    m_tagsListCollectionView = new LMRTagsListCollectionView(view());
    m_tagsListCollectionView->setBackgroundColor(Qt::white);
    m_tagsListCollectionView->setGeometry(view()->rect());
    // A page view of the themes screen.
    m_analysisWebView = LMRAnalysisWebView::addTo(view(), LMRConstant::URLPictureTheme());
    auto& center = platform::NotificationCenter::defaultCenter();
    // Each notification reloads the themes; a page that arrives redraws the cards, whose lock
    // badge depends on who is signed in.
    for (const char* name : {LMRConstant::NotificationLoginSuccess, LMRConstant::NotificationLogoutSuccess})
        center.addObserver(this, QString::fromLatin1(name),
                           [this](const platform::Notification&) { reloadTags(); });
}

void LMRTagViewController::reloadTags() {
    if (m_tagsListCollectionView) m_tagsListCollectionView->loadTags();
}

void LMRTagViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (!m_tagsListCollectionView) return;
    // Reads the themes cached under KeyTags and redraws, so each appearance shows what the cache
    // holds at that moment.
    m_tagsListCollectionView->setTagsData(CacheManager::records<LMRTagsModel>(LMRConstant::KeyTags));
    m_tagsListCollectionView->reloadData();
}

void LMRTagViewController::viewDidLayoutSubviews() {
    if (m_tagsListCollectionView) m_tagsListCollectionView->setGeometry(view()->rect());
}

void pictures::registerThemesScreens() {
    LMRTagsModel::registerForArchiving();
    LMRSearchResultListModel::registerForArchiving();
    shell::ScreenRegistry::add(QStringLiteral("LMRTagViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRTagViewController; });
}
