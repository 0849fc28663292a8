/*
 * Registers three record types with the unarchiver, so archives that hold them can be decoded.
 */
#include "CoreRecords.h"

#include "LMRActivityLikedModel.h"
#include "LMRNewsCarouselModel.h"
#include "LMRUserInfoModel.h"

void registerCoreRecords() {
    LMRUserInfoModel::registerForArchiving();
    LMRActivityLikedModel::registerForArchiving();
    LMRNewsCarouselModel::registerForArchiving();
}
