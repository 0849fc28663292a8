#pragma once

#include "LMRDailyListView.h"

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
// keyword of the topic screen that holds the list; nothing is kept, and the
// pictures are shown at their full height.
class LMRDailyTagCollectionView : public LMRDailyListView {
    Q_OBJECT
public:
    explicit LMRDailyTagCollectionView(QWidget* parent = nullptr);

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
    QString keyword() const;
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
