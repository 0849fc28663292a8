/*
 * Builds the featured-topics grid, a more-news list over the featured-topic store key with a
 * single cover-and-title tile kind laid out two to a row. The layout takes its tile size, spacing
 * and footer from tileSize and the screen width only when built with true. That lets another list
 * reuse the layout and set its own sizes.
 */
#include "LMRWonderfulTopicCollectionView.h"

#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "shell/Palette.h"

const QString LMRWonderfulTopicCollectionView::kCell = QStringLiteral("LMRWonderfulTopicCollectionViewCell");

LMRWonderfulTopicCollectionViewCell::LMRWonderfulTopicCollectionViewCell(QWidget* parent)
    : daily::CoverTitleCell({4, palette::systemFont(palette::TextSize::Footnote), 26, 6}, parent) {}

LMRWonderfulTopicCollectionViewFlowLayout::LMRWonderfulTopicCollectionViewFlowLayout(bool listValues) {
    if (!listValues) return;
    const qreal w = platform::Screen::width();
    setItemSize(LMRWonderfulTopicCollectionView::tileSize(w));
    setMinimumLineSpacing(5);
    setMinimumInteritemSpacing(5);
    setFooterReferenceSize(QSizeF(w, 50));
}

LMRWonderfulTopicCollectionView::LMRWonderfulTopicCollectionView(QWidget* parent)
    : LMRNewsMoreCollectionView(
          new LMRWonderfulTopicCollectionViewFlowLayout(true), QStringLiteral("LMR精品文章"),
          QString::fromLatin1(LMRConstant::KeyWonderfulToppicList), QMarginsF(10, 8, 10, 5), parent) {
    registerCell<LMRWonderfulTopicCollectionViewCell>(kCell);
    start();
}

QSizeF LMRWonderfulTopicCollectionView::tileSize(qreal screenWidth) {
    // Two tiles plus the 5 gap between them fill the width left after 10 on each side, and each
    // tile keeps a 350:262 shape. On a 375-wide screen w is 175 and the tile is 175 × 131.
    const qreal w = (screenWidth - 10 - 10 - 5) * 0.5;
    return QSizeF(w, w / 350 * 262);
}

platform::CollectionViewCell*
LMRWonderfulTopicCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                        const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRWonderfulTopicCollectionViewCell*>(dequeueReusableCell(kCell, indexPath));
    if (const LMRNewsMoreListModelPtr article = articleAt(indexPath.item)) {
        cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
        cell->nameLabel()->setText(article->title);
    }
    return cell;
}
