/*
 * Wires the albums tab into the shell at start-up. It registers the tab's archived records, hooks
 * the carousel reader and the slide loader, sets the download-list hooks of the application
 * delegate, and adds factories that make its screens by name. install() runs the four parts in
 * order. installDownloads registers the records again itself, so it can also run alone.
 */
#include "PicturesModule.h"

#include "DownloadStore.h"
#include "LMRDownloadManager.h"
#include "LMRDownloadViewController.h"
#include "LMRLikedViewController.h"
#include "LMRMainViewController.h"
#include "LMRPhotoAlbumHelper.h"
#include "LMRPhotoBrowserViewController.h"
#include "LMRPropertyTestViewController.h"
#include "LMRTagViewController.h"
#include "PicturesRecords.h"
#include "PicturesRequests.h"
#include "core/LMRConstant.h"
#include "core/LMRNewsCarouselModel.h"
#include "shell/AppHooks.h"
#include "shell/LMRCarouselView.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartupSlides.h"

namespace {
// Turns a cached record into a carousel item; any record that is not a LMRNewsCarouselModel gives
// nullopt rather than an item.
std::optional<LMRCarouselView::NewsCarouselItem> readSlide(const platform::CodablePtr& record) {
    const auto slide = std::dynamic_pointer_cast<LMRNewsCarouselModel>(record);
    if (!slide) return std::nullopt;
    return LMRCarouselView::NewsCarouselItem{slide->type, slide->pid, slide->aid, slide->url,
                                             slide->coverImage};
}
} // namespace

void pictures::registerPicturesModule() {
    LMRPhotoAlbumHelper::followLikes();
    registerPicturesRecords();
    LMRCarouselView::setNewsItemReader(&readSlide);
    shell::slides::setLoader(&pictures::carousel);
    // Each make returns a new screen; only the album viewer's factory reads the args.
    shell::ScreenRegistry::add(QLatin1String(shell::routes::PictureHome::kName),
                               [](const shell::ScreenRegistry::Args&) { return new LMRMainViewController; });
    shell::ScreenRegistry::add(QLatin1String(shell::routes::AlbumViewer::kName),
                               &LMRPhotoBrowserViewController::makeFromArgs);
    shell::ScreenRegistry::add(QStringLiteral("LMRLikedViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRLikedViewController; });
}

void pictures::installDownloads() {
    registerPicturesRecords();
    shell::AppHooks::handleDownloadList() = &LMRDownloadManager::handleDownloadList;
    shell::AppHooks::readDownloadList() = [] { pictures::DownloadStore::shared().records(); };
    // One id string per stored download record, in the order records() returns them.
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

void pictures::install() {
    registerPicturesModule();
    installDownloads();
    installPropertyTest();
    registerThemesScreens();
}
