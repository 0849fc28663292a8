/*
 * Builds the recent-news list, a more-news list over the recent-news store key. Every fourth item,
 * starting at item 0, is a large cover card; the rest are small rows with a cover, a two-line
 * title and how long ago the article was posted. The constructor registers both cell kinds under
 * their reuse identifiers before start(). The item index alone picks both the cell kind and its
 * size, so cellForItemAtIndexPath and itemSize must keep the same modulo-4 rule.
 */
#include "LMRRecentNewsCollectionView.h"

#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "shell/Function.h"
#include "shell/Palette.h"

const QString LMRRecentNewsCollectionView::kOneCell = QStringLiteral("LMRRecentNewsCollectionViewOneCell");
const QString LMRRecentNewsCollectionView::kTwoCell = QStringLiteral("LMRRecentNewsCollectionViewTwoCell");

LMRRecentNewsCollectionViewOneCell::LMRRecentNewsCollectionViewOneCell(QWidget* parent)
    : daily::CoverTitleCell({6, palette::boldSystemFont(palette::TextSize::Callout), 34, 10}, parent) {}

LMRRecentNewsCollectionViewTwoCell::LMRRecentNewsCollectionViewTwoCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    m_coverImage = new platform::ImageView(contentView());
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setCornerRadius(4);
    m_coverImage->setBackgroundColor(palette::Placeholder);
    m_titleLabel = new platform::Label(contentView());
    m_titleLabel->setTextColor(palette::TextDark);
    m_titleLabel->setFont(palette::systemFont(palette::TextSize::Body));
    m_titleLabel->setNumberOfLines(2);
    m_timeLabel = new platform::Label(contentView());
    m_timeLabel->setTextColor(palette::Muted);
    m_timeLabel->setFont(palette::systemFont(palette::TextSize::Caption));
}

void LMRRecentNewsCollectionViewTwoCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // The cover is a fixed 82 wide and inset 6 from the top and bottom; the text starts at x 92,
    // 10 right of the cover, and stops 6 short of the right edge. For a 67-high row the cover is
    // 55 high and the time label sits at y 45.
    m_coverImage->setGeometry(0, 6, 82, height() - 12);
    m_titleLabel->setGeometry(92, 6, width() - 98, 36);
    m_timeLabel->setGeometry(92, height() - 22, width() - 98, 14);
}

LMRRecentNewsCollectionViewFlowLayout::LMRRecentNewsCollectionViewFlowLayout() {
    // Only the footer is set here, 50 high and as wide as the screen; the item sizes are given per
    // item by sizeForItemAtIndexPath.
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

LMRRecentNewsCollectionView::LMRRecentNewsCollectionView(QWidget* parent)
    : LMRNewsMoreCollectionView(new LMRRecentNewsCollectionViewFlowLayout, QStringLiteral("动漫资讯"),
                                QString::fromLatin1(LMRConstant::KeyRecentNewsList), QMarginsF(10, 8, 10, 8),
                                parent) {
    registerCell<LMRRecentNewsCollectionViewOneCell>(kOneCell);
    registerCell<LMRRecentNewsCollectionViewTwoCell>(kTwoCell);
    start();
}

QSizeF LMRRecentNewsCollectionView::itemSize(int item, qreal screenWidth) {
    const qreal w = screenWidth - 20;
    // Example: on a 375-wide screen w is 355, so items 0, 4, 8… are 355 × 150 (355 ÷ 71 × 30) and
    // the others are 355 × 67.
    return item % 4 == 0 ? QSizeF(w, w / 71 * 30) : QSizeF(w, 67);
}

platform::CollectionViewCell*
LMRRecentNewsCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                    const platform::IndexPath& indexPath) {
    // When articleAt gives no article, the cell is returned as dequeued, with no cover or text
    // set.
    const LMRNewsMoreListModelPtr article = articleAt(indexPath.item);
    if (indexPath.item % 4 == 0) {
        auto* cell =
            static_cast<LMRRecentNewsCollectionViewOneCell*>(dequeueReusableCell(kOneCell, indexPath));
        if (article) {
            cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
            cell->nameLabel()->setText(article->title);
        }
        return cell;
    }
    auto* cell = static_cast<LMRRecentNewsCollectionViewTwoCell*>(dequeueReusableCell(kTwoCell, indexPath));
    if (article) {
        cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
        cell->titleLabel()->setText(article->title);
        cell->timeLabel()->setText(Function::intervalSinceNowWithTimestamp(double(article->postTime)));
    }
    return cell;
}

std::optional<QSizeF>
LMRRecentNewsCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                    const platform::IndexPath& indexPath) {
    return itemSize(indexPath.item, platform::Screen::width());
}
