/*
 * Two screens that each host one daily list. The tag screen shows the posts of one topic. Its
 * keyword may be changed from outside, through wayBack, while another screen covers it, so each
 * viewWillAppear passes the current keyword to the list, sets it as the title and asks for a page.
 * It clears the old posts only when the keyword differs from the one shown last time. The host
 * screen builds either a wall list or an all-list of one type when its view loads. Both screens
 * resize their list to the whole view on every layout pass.
 */
#include "LMRDailyTagViewController.h"

#include "LMRDailyLists.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

LMRDailyTagViewController::LMRDailyTagViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRDailyTagViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(pal);
    m_tagCollectionView = new LMRDailyTagCollectionView(view());
    m_tagCollectionView->setGeometry(view()->rect());
    // The list keeps this closure and calls it for a topic picked inside a post it opened, so
    // choosing a topic can lead back to this screen instead of pushing a new one.
    m_tagCollectionView->setTopicReturn(wayBack());
    m_tagCollectionView->show();
}

LMRDailyTopicReturn LMRDailyTagViewController::wayBack() {
    return [self = QPointer<LMRDailyTagViewController>(this)](const QString& topic) {
        // The keyword is set from inside the return, before this screen appears again, so
        // viewWillAppear already sees the new topic. The closure gives back whatever backTo
        // returns; the detail header pushes a new tag screen only when that result is false.
        return shell::routes::backTo(self.data(), [&] { self->setKeyword(topic); });
    };
}

void LMRDailyTagViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (m_tagCollectionView) m_tagCollectionView->setGeometry(view()->rect());
}

void LMRDailyTagViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    setTitle(m_keyword);
    if (!m_tagCollectionView) return;
    m_tagCollectionView->setKeyword(m_keyword);
    // Returning with the same topic keeps the posts already loaded. A different topic first
    // empties the list so the old topic's posts never show under the new title.
    if (m_keyword != m_shownKeyword) m_tagCollectionView->clearPosts();
    m_shownKeyword = m_keyword;
    m_tagCollectionView->loadPage(false);
}

LMRDailyListHostViewController::LMRDailyListHostViewController(Kind kind, qint64 type, QObject* parent)
    : platform::ViewController(parent), m_kind(kind), m_type(type) {
    setHidesBottomBarWhenPushed(true);
    // A wall screen has a fixed title; an all-list takes the display name of its type.
    setTitle(kind == Kind::Wall ? QStringLiteral("日常墙") : Function::dailyTypeString(type));
}

void LMRDailyListHostViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(pal);
    if (m_kind == Kind::Wall) {
        m_list = new LMRDailyWallCollectionView(view());
    } else {
        auto* all = new LMRDailyAllCollectionView(view());
        all->setType(m_type);
        // The cached page under the list's own type key shows at once, and the request for the
        // first page of m_type replaces it when it arrives.
        all->fetchPageDataByCache(all->typeKey());
        all->loadPage(m_type, false);
        m_list = all;
    }
    m_list->setGeometry(view()->rect());
    m_list->show();
}

void LMRDailyListHostViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRDailyListHostViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (m_list) m_list->setGeometry(view()->rect());
}
