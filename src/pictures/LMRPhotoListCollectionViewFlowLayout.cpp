/*
 * Sizes the two album-card lists from the screen width. The latest list gets full-width cards, no
 * spacing, a 160-high header and a 44-high footer. The recommended list gets the same card without
 * the extra 5 points.
 */
#include "LMRPhotoListCollectionViewFlowLayout.h"

#include "platform/base/Geometry.h"

namespace {
double screenWidth() {
    return platform::Screen::width();
}
// The cover's shape.
double coverHeight() {
    // With a 365-point-wide screen the cover is 365 / 73 * 39 = 195 high, so the latest-list card
    // is 200 high.
    return screenWidth() / 73 * 39;
}
} // namespace

LMRPhotoListCollectionViewFlowLayout::LMRPhotoListCollectionViewFlowLayout() {
    setItemSize(cardSize());
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
    setHeaderReferenceSize(QSizeF(screenWidth(), 160));
    setFooterReferenceSize(QSizeF(screenWidth() - 10, 44));
}

QSizeF LMRPhotoListCollectionViewFlowLayout::cardSize() {
    return QSizeF(screenWidth(), coverHeight() + 5);
}

LMRRecomendListCollectionFlowLayout::LMRRecomendListCollectionFlowLayout() {
    setItemSize(QSizeF(screenWidth(), coverHeight()));
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
}
