/*
 * Declares the two cells and the layout of the recent-news list, and the list itself, which feeds
 * LMRNewsMoreListModel articles into them. The one cell reuses CoverTitleCell with its own
 * metrics. The two cell keeps handles to its cover and labels, which the list fills each time it
 * hands out a cell.
 */
#pragma once

#include "CoverTitleCell.h"
#include "LMRNewsMoreCollectionView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// The large article card of the recent list: cover and white title.
class LMRRecentNewsCollectionViewOneCell : public daily::CoverTitleCell {
    Q_OBJECT
public:
    explicit LMRRecentNewsCollectionViewOneCell(QWidget* parent = nullptr);
};

// The small article row of the recent list: cover, title and how long ago.
class LMRRecentNewsCollectionViewTwoCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRRecentNewsCollectionViewTwoCell(QWidget* parent = nullptr);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Label* timeLabel() const { return m_timeLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // These QPointer fields read as null once their widget is deleted; the constructor creates all
    // three as children of contentView.
    QPointer<platform::ImageView> m_coverImage;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Label> m_timeLabel;
};

class LMRRecentNewsCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRRecentNewsCollectionViewFlowLayout();
};

// Rows 0, 4, 8 … are cards (W − 20) ÷ 71 × 30 high, the others 67 pt rows.
class LMRRecentNewsCollectionView : public LMRNewsMoreCollectionView {
    Q_OBJECT
public:
    // These are reuse identifiers. The constructor registers each one's cell type, and
    // cellForItemAtIndexPath dequeues by the same string, so the two must match.
    static const QString kOneCell;
    static const QString kTwoCell;
    explicit LMRRecentNewsCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    static QSizeF itemSize(int item, qreal screenWidth);

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
};
