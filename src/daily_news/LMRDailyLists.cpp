#include "LMRDailyLists.h"

#include "DailyCache.h"
#include "DailyRequests.h"
#include "LMRDailyTagViewController.h"
#include "LMRDalilyCollectionViewCell.h"
#include "core/LMRConstant.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/TopicLinks.h"

// ------------------------------------------------------------ all-list

LMRDailyAllCollectionView::LMRDailyAllCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 0, 0, 10), parent) {}

QString LMRDailyAllCollectionView::typeKey() const {
    return daily::typeKey(m_type);
}

void LMRDailyAllCollectionView::loadPage(qint64 type, bool update) {
    m_sentType = m_type != 0 ? m_type : type;
    loadPosts(update);
}

shell::ListPaging::Request LMRDailyAllCollectionView::pageRequest(bool) const {
    return daily::allPostsPage(m_sentType);
}

void LMRDailyAllCollectionView::configureCell(LMRDalilyCollectionViewCell* cell) {
    cell->dailyTypeView()->setHidden(true);
    cell->setLikedLabelConstraintsLeading(-56);
}

// ------------------------------------------------------------ wall list

LMRDailyWallCollectionView::LMRDailyWallCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 0, 0, 10), parent) {
    fetchPageDataByCache();
    loadPosts(false);
}

void LMRDailyWallCollectionView::fetchPageDataByCache() {
    LMRDailyListView::fetchPageDataByCache(saveKey());
}

QString LMRDailyWallCollectionView::saveKey() const {
    return QString::fromLatin1(LMRConstant::KeyDailyWallList);
}

shell::ListPaging::Request LMRDailyWallCollectionView::pageRequest(bool) const {
    return daily::wallPage();
}

// ------------------------------------------------------------ topic list

LMRDailyTagCollectionView::LMRDailyTagCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 5, 0, 10), parent) {}

QString LMRDailyTagCollectionView::keyword() const {
    auto* screen = qobject_cast<LMRDailyTagViewController*>(Function::viewController(this));
    return screen ? screen->keyword() : QString();
}

void LMRDailyTagCollectionView::loadPage(bool next) {
    if (shell::topics::topicOfKeyword(keyword()).isEmpty()) return;
    loadPosts(next);
}

void LMRDailyTagCollectionView::clearPosts() {
    pagedPosts().clear();
    reloadData();
}

shell::ListPaging::Request LMRDailyTagCollectionView::pageRequest(bool) const {
    return daily::topicPostsPage(shell::topics::topicOfKeyword(keyword()));
}

// ------------------------------------------------------------ leaderboard

LMRDailyLeaderboardCollectionView::LMRDailyLeaderboardCollectionView(QWidget* parent)
    : LMRDailyListView(QMarginsF(0, 47, 0, 10), parent, Pages::One),
      m_typeArray{QString::fromLatin1(LMRConstant::KeyDailyDayLearboardList),
                  QString::fromLatin1(LMRConstant::KeyDailyWeekLearboardList),
                  QString::fromLatin1(LMRConstant::KeyDailyMonthLearboardList)} {
    // At rest below the day, week and month buttons that float over its top.
    setContentOffset(QPointF(0, -contentInset().top()));
}

void LMRDailyLeaderboardCollectionView::loadPage(qint64 period, bool update) {
    m_sentPeriod = m_type != 0 ? m_type : period;
    loadPosts(update);
}

shell::ListPaging::Request LMRDailyLeaderboardCollectionView::pageRequest(bool) const {
    return daily::leaderboardPage(m_sentPeriod);
}

QString LMRDailyLeaderboardCollectionView::saveKey() const {
    // A list with no period has no key: its pages are shown, not kept.
    return m_sentPeriod >= 1 && m_sentPeriod <= 3 ? m_typeArray.at(int(m_sentPeriod - 1)) : QString();
}

void LMRDailyLeaderboardCollectionView::pageAccepted() {
    pagedPosts().setNoMore(false);
}
