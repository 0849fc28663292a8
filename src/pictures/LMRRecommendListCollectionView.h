#pragma once

#include "AlbumListView.h"

// The "推荐" page of the picture home: the albums /picture/special returns for
// the reader's group from the personality test, kept only in the list itself
// and cached under KeyRecommendPhotoList. It asks for its first page as soon as
// it is made, whether or not a test result is stored.
class LMRRecommendListCollectionView : public pictures::AlbumCardList {
    Q_OBJECT
public:
    static constexpr char kCellIdentifier[] = "LMRPhotoListCollectionViewCell";

    explicit LMRRecommendListCollectionView(QWidget* parent = nullptr);

protected:
    shell::ListPaging::Request pageRequest() const override;
};
