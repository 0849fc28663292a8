#include "PicturesModule.h"

#include "LMRLikedModel.h"
#include "LMRPhotoListModel.h"
#include "core/LMRNewsCarouselModel.h"

void registerPicturesModule() {
    LMRPhotoListModel::registerForArchiving();
    LMRLikedModel::registerForArchiving();
    LMRLikedAlbumModel::registerForArchiving();
    LMRNewsCarouselModel::registerForArchiving();
}
