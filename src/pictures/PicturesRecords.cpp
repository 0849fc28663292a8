#include "PicturesRecords.h"

#include "DownloadStore.h"
#include "LMRDownloadListModel.h"
#include "LMRDownloadManager.h"
#include "LMRDownloadViewController.h"
#include "LMRLeaderboardListModel.h"
#include "LMRLikedModel.h"
#include "LMRPhotoDetailModel.h"
#include "LMRPhotoListModel.h"
#include "LMRPropertyTestViewController.h"
#include "LMRSearchResultListModel.h"
#include "LMRTagsModel.h"
#include "core/LMRNewsCarouselModel.h"
#include "shell/AppHooks.h"
#include "shell/ScreenRegistry.h"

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

void pictures::installDownloads() {
    registerPicturesRecords();
    shell::AppHooks::handleDownloadList() = &LMRDownloadManager::handleDownloadList;
    shell::AppHooks::readDownloadList() = [] { pictures::DownloadStore::shared().records(); };
    shell::AppHooks::downloadedAlbumIds() = [] {
        QStringList ids;
        for (const auto& record : pictures::DownloadStore::shared().records())
            ids << record->dataID.toString();
        return ids;
    };
    shell::ScreenRegistry::add(
        QStringLiteral("LMRDownloadViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRDownloadViewController; });
}

void pictures::installPropertyTest() {
    shell::ScreenRegistry::add(
        QStringLiteral("LMRPropertyTestViewController"),
        [](const shell::ScreenRegistry::Args&) { return new LMRPropertyTestViewController; });
}
