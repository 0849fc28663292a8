/*
 * Registers each record class of the albums tab, plus the core carousel slide, with the
 * unarchiver, so that cached lists holding them can be decoded.
 */
#include "PicturesRecords.h"

#include "LMRDownloadListModel.h"
#include "LMRLeaderboardListModel.h"
#include "LMRLikedModel.h"
#include "LMRPhotoDetailModel.h"
#include "LMRPhotoListModel.h"
#include "LMRSearchResultListModel.h"
#include "LMRTagsModel.h"
#include "core/LMRNewsCarouselModel.h"

void pictures::registerPicturesRecords() {
    LMRDownloadListModel::registerForArchiving();
    LMRPhotoListModel::registerForArchiving();
    LMRLikedModel::registerForArchiving();
    LMRLeaderboardListModel::registerForArchiving();
    LMRLikedAlbumModel::registerForArchiving();
    LMRTagsModel::registerForArchiving();
    LMRSearchResultListModel::registerForArchiving();
    LMRPhotoDetailModel::registerForArchiving();
    // The picture home caches the carousel's slides, a core record.
    LMRNewsCarouselModel::registerForArchiving();
}
