#include "PicturesRecords.h"

#include "LMRDownloadListModel.h"

void registerPicturesRecords() {
    LMRDownloadListModel::registerForArchiving();
}
