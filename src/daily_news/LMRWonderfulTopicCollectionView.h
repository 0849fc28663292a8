#pragma once

#include "CoverTitleCell.h"
#include "LMRNewsMoreCollectionView.h"
#include "platform/ui/CollectionView.h"

// A tile of the featured topics (and of the game tab's topics): cover and
// white title.
class LMRWonderfulTopicCollectionViewCell : public daily::CoverTitleCell {
    Q_OBJECT
public:
    explicit LMRWonderfulTopicCollectionViewCell(QWidget* parent = nullptr);
};

// With the list's own values (two tiles a row) or, for a reuser that sets its
// own sizes, none.
class LMRWonderfulTopicCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    explicit LMRWonderfulTopicCollectionViewFlowLayout(bool listValues = false);
};

class LMRWonderfulTopicCollectionView : public LMRNewsMoreCollectionView {
    Q_OBJECT
public:
    static const QString kCell;
    explicit LMRWonderfulTopicCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    static QSizeF tileSize(qreal screenWidth);

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
};
