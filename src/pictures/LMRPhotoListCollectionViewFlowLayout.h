#pragma once

#include "platform/ui/CollectionView.h"

// The latest list: full-width cards, the header of banners and tiles, the
// load-more footer.
class LMRPhotoListCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRPhotoListCollectionViewFlowLayout();
    static QSizeF cardSize();
};

// The recommended list: the same cards without the extra top margin; the
// list sets the footer.
class LMRRecomendListCollectionFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRRecomendListCollectionFlowLayout();
};
