#pragma once

#include "NewsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QPointer>

// The views of the news feed that the game tab shows too: the group cell with
// its article table, the advertisement cell, the header and the layout. A
// group is 75 pt per article plus 35; an advertisement 65.

// The feed's layout. Made from code (the game tab) it takes no values of its
// own; the feed's is made with them: header (W, W/4 + 15), footer (W, 50), no
// spacing between items of a row.
class LMRNewsListCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    explicit LMRNewsListCollectionViewFlowLayout(bool feedValues = false);
};

// One article row: cover, category badge in the category's colour, title.
class LMRNewsListTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRNewsListTableViewCell(QWidget* parent = nullptr);

    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::View* categoryView() const { return m_categoryView; }
    platform::Label* categoryLabel() const { return m_categoryLabel; }
    platform::Label* titleLabel() const { return m_titleLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ImageView> m_coverImage;
    QPointer<platform::View> m_categoryView;
    QPointer<platform::Label> m_categoryLabel;
    QPointer<platform::Label> m_titleLabel;
};

// The articles of one group, 75 pt a row; a row opens its article in the
// colour of its category.
class LMRNewsListTableView : public platform::TableView,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 75;
    explicit LMRNewsListTableView(QWidget* parent = nullptr);

    const QList<LMRNewsListModelPtr>& list() const { return m_list; }
    void setList(const QList<LMRNewsListModelPtr>& list);

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) override;

private:
    QList<LMRNewsListModelPtr> m_list;
};

// A dated group of articles.
class LMRNewsListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr int kDateHeight = 35;
    explicit LMRNewsListCollectionViewCell(QWidget* parent = nullptr);

    platform::Label* timeLabel() const { return m_timeLabel; }
    LMRNewsListTableView* tableView() const { return m_tableView; }
    platform::ImageView* backgroundImageView() const { return m_backgroundImageView; }
    platform::ImageView* newsCellLine() const { return m_newsCellLine; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::Label> m_timeLabel;
    QPointer<LMRNewsListTableView> m_tableView;
    QPointer<platform::ImageView> m_backgroundImageView;
    QPointer<platform::ImageView> m_newsCellLine;
};

// An advertisement banner.
class LMRNewsListADCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRNewsListADCollectionViewCell(QWidget* parent = nullptr);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::View* bgView() const { return m_bgView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::View> m_bgView;
    QPointer<platform::ImageView> m_coverImage;
};

// The feed's header: the activity list and the guess game.
class LMRNewsListHeaderCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    explicit LMRNewsListHeaderCollectionReusableView(QWidget* parent = nullptr);
    platform::View* hotView() const { return m_hotView; }
    platform::View* guessView() const { return m_guessView; }
    void hotTap();
    void guessTap();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::View> m_hotView;
    QPointer<platform::View> m_guessView;
};

// Size of a feed group at the screen's width.
namespace daily {
QSizeF newsGroupSize(const LMRNewsDataModel& group);
} // namespace daily
