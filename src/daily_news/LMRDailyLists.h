#pragma once

#include "LMRDailyDetailOwner.h"
#include "LMRDailyWallListModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshControl.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

class LMRDalilyCollectionViewCell;

// The flow layout of the daily lists.
class LMRDailyCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRDailyCollectionViewFlowLayout();
};

// What every daily list shares: post cells one below the other at the sizes
// their posts hold, the loading footer, the grey pull-to-refresh spinner, the
// page requests with their state and end flag, the next page near the end,
// and a tap opening the post's detail. A refused reply leaves the list as it
// was and idle; a failed one fails it. Each member says what it asks for and
// where it keeps its posts.
class LMRDailyListView : public platform::CollectionView,
                         public platform::CollectionViewDataSource,
                         public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kFooterIdentifier;

    ~LMRDailyListView() override;

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;
    using platform::ListViewBase::numberOfItemsInSection;

    const QList<LMRDailyWallListModelPtr>& posts() const { return m_posts.items(); }
    LoadState requestStatus() const { return m_posts.status(); }
    bool noMore() const { return m_posts.noMore(); }
    double contentWidth() const;
    platform::RefreshControl* refreshControl() const { return m_posts.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_posts.footer());
    }

    // Shows the posts archived under `key` (none when absent); the state and
    // the end flag stay as they are.
    void fetchPageDataByCache(const QString& key);
    // Handed to every post's screen the list opens (a topic's screen gives
    // its list the way back to it).
    void setTopicReturn(LMRDailyTopicReturn back) { m_topicReturn = std::move(back); }

    // Data source and delegate.
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

protected:
    enum class Pages {
        Many,
        One, // the first page only: no next page on a scroll, and the footer runs only while it loads
    };
    LMRDailyListView(const QMarginsF& insets, QWidget* parent, Pages pages = Pages::Many);

    // The member's request and where an accepted page is kept (empty: nowhere).
    virtual shell::ListPaging::Request pageRequest(bool next) const = 0;
    virtual QString saveKey() const = 0;
    virtual bool capsPictures() const { return true; }
    virtual void configureCell(LMRDalilyCollectionViewCell* cell) { Q_UNUSED(cell) }
    // Before a page the list asks for by itself (a pull, the next page).
    virtual void willLoadOnItsOwn() {}
    // After every accepted page, before the list reloads.
    virtual void pageAccepted() {}

    // Asks for a page; an accepted one is saved under the key the member
    // names when it is sent.
    void loadPosts(bool next) { m_posts.load(next); }
    shell::PagedList<LMRDailyWallListModel>& pagedPosts() { return m_posts; }

private:
    shell::ListHost<LMRDailyWallListModel> m_posts;
    LMRDailyTopicReturn m_topicReturn;
};

// The posts of one daily type (GET /Daily/all with `type`), kept under the
// type's key. Its owner shows the cache and asks for the first page.
class LMRDailyAllCollectionView : public LMRDailyListView {
    Q_OBJECT
public:
    explicit LMRDailyAllCollectionView(QWidget* parent = nullptr);

    qint64 type() const { return m_type; }
    void setType(qint64 type) { m_type = type; }
    QString typeKey() const;
    // `type` is sent when the list's own type is 0; `update` asks for the
    // next page.
    void loadPage(qint64 type, bool update);

protected:
    shell::ListPaging::Request pageRequest(bool next) const override;
    QString saveKey() const override { return typeKey(); }
    void willLoadOnItsOwn() override { m_sentType = m_type; }
    void configureCell(LMRDalilyCollectionViewCell* cell) override;

private:
    qint64 m_type = 0;
    qint64 m_sentType = 0;
};

// The daily wall (GET /Daily/wall), kept under KeyDailyWallList: it shows its
// cache and asks for its first page as soon as it is made.
class LMRDailyWallCollectionView : public LMRDailyListView {
    Q_OBJECT
public:
    explicit LMRDailyWallCollectionView(QWidget* parent = nullptr);

    void fetchPageDataByCache();
    void loadPage(bool next) { loadPosts(next); }

protected:
    shell::ListPaging::Request pageRequest(bool next) const override;
    QString saveKey() const override;
};

// The posts of one topic (GET /Daily/all with `topic`), the topic being the
// keyword the topic screen hands it; nothing is kept, and the pictures are
// shown at their full height.
class LMRDailyTagCollectionView : public LMRDailyListView {
    Q_OBJECT
public:
    explicit LMRDailyTagCollectionView(QWidget* parent = nullptr);

    // The topic with its marks, "#name#".
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString& keyword) { m_keyword = keyword; }

    // The keyword's topic is asked for; a keyword under two characters names
    // none and nothing is asked.
    void loadPage(bool next);
    // The screen's list shows another topic: the posts held go.
    void clearPosts();

protected:
    shell::ListPaging::Request pageRequest(bool next) const override;
    QString saveKey() const override { return {}; }
    bool capsPictures() const override { return false; }

private:
    QString m_keyword;
};

// One of the day, week and month leaderboards (GET /Daily/leaderboard): a
// single page, kept under the period's key. Its owner sets the period.
class LMRDailyLeaderboardCollectionView : public LMRDailyListView {
    Q_OBJECT
public:
    explicit LMRDailyLeaderboardCollectionView(QWidget* parent = nullptr);

    // 1 day, 2 week, 3 month; 0 until the owner sets it.
    qint64 type() const { return m_type; }
    void setType(qint64 type) { m_type = type; }
    const QStringList& typeArray() const { return m_typeArray; }
    // `period` is sent when the list's own type is 0.
    void loadPage(qint64 period, bool update);

protected:
    shell::ListPaging::Request pageRequest(bool next) const override;
    QString saveKey() const override;
    void willLoadOnItsOwn() override { m_sentPeriod = m_type; }
    void pageAccepted() override;

private:
    qint64 m_type = 0;
    qint64 m_sentPeriod = 0;
    QStringList m_typeArray;
};
