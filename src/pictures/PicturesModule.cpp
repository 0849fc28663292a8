#include "PicturesModule.h"

#include "LMRLikedViewController.h"
#include "LMRMainViewController.h"
#include "LMRPhotoBrowserViewController.h"
#include "LMRTagViewController.h"
#include "PicturesRecords.h"
#include "core/LMRConstant.h"
#include "core/LMRNewsCarouselModel.h"
#include "core/LikeStore.h"
#include "shell/LMRCarouselView.h"
#include "shell/ScreenRegistry.h"

namespace {
std::optional<LMRCarouselView::NewsCarouselItem> readSlide(const platform::CodablePtr& record) {
    const auto slide = std::dynamic_pointer_cast<LMRNewsCarouselModel>(record);
    if (!slide) return std::nullopt;
    return LMRCarouselView::NewsCarouselItem{slide->type, slide->pid, slide->aid, slide->url,
                                             slide->coverImage};
}
// The cached album lists carry each album's like: the store's likes are laid
// over them and written back with the next flush of the cache. A card's `like`
// leaves out the user's own like (the card shows it plus one when liked).
void followAlbumLists() {
    const std::function<QString(const LMRPhotoListModel&)> idOf = [](const LMRPhotoListModel& a) {
        return a.dataID.toString();
    };
    const std::function<bool(LMRPhotoListModel&, const likes::State&)> apply = [](LMRPhotoListModel& a,
                                                                                  const likes::State& s) {
        const qint64 liked = s.liked ? 1 : 0;
        const QString like = QString::number(qMax<qint64>(0, s.count - liked));
        if (a.liked == liked && a.like == like) return false;
        a.liked = liked;
        a.like = like;
        return true;
    };
    for (const char* key : {LMRConstant::KeyPhotoList, LMRConstant::KeyRecommendPhotoList})
        likes::Store::shared().followList<LMRPhotoListModel>(QString::fromLatin1(key), likes::Kind::Album,
                                                             idOf, apply);
}
} // namespace

void pictures::registerPicturesModule() {
    followAlbumLists();
    registerPicturesRecords();
    LMRCarouselView::setNewsItemReader(&readSlide);
    shell::ScreenRegistry::add(QLatin1String(shell::routes::PictureHome::kName),
                               [](const shell::ScreenRegistry::Args&) { return new LMRMainViewController; });
    shell::ScreenRegistry::add(QLatin1String(shell::routes::AlbumViewer::kName),
                               &LMRPhotoBrowserViewController::makeFromArgs);
    shell::ScreenRegistry::add(QStringLiteral("LMRLikedViewController"),
                               [](const shell::ScreenRegistry::Args&) { return new LMRLikedViewController; });
}

void pictures::install() {
    registerPicturesModule();
    installDownloads();
    installPropertyTest();
    registerThemesScreens();
}
