#include "PicturesRequests.h"

#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/RequestLayer.h"

namespace pictures {

using requests::Endpoint;
using requests::Params;
using Mode = HTTPRequestClient::ResponseMode;

namespace {

constexpr double kAlbumTimeout = 30; // seconds

Endpoint albumsEndpoint(const char* name, Mode mode, double timeout) {
    return {.name = name,
            .url = LMRConstant::URLPictureSpecial(),
            .params = Params::Common,
            .timeout = timeout,
            .mode = mode};
}

// `usable` decides whether a detail of a reply with code 1 is what the
// caller needs.
void detail(const Endpoint& endpoint, const QString& albumId, QObject* context,
            std::function<bool(const LMRPhotoDetailModel&)> usable,
            std::function<void(const LMRPhotoDetailModelPtr&)> done, Failed failed) {
    requests::sendFor(
        endpoint, {{QStringLiteral("id"), albumId}}, context,
        [usable = std::move(usable)](const ReplyEnvelope& reply) -> std::optional<LMRPhotoDetailModelPtr> {
            auto record = std::make_shared<LMRPhotoDetailModel>(reply.root());
            if (!usable(*record)) return std::nullopt;
            return record;
        },
        std::move(done), std::move(failed));
}

} // namespace

shell::ListPaging::Request latestAlbumsPage() {
    return shell::ListPaging::request(albumsEndpoint("latest_albums", Mode::Raw, kAlbumTimeout), {});
}

shell::ListPaging::Request recommendedAlbumsPage(int genderGroup) {
    return shell::ListPaging::request(albumsEndpoint("recommended_albums", Mode::Json, 0),
                                      {{QStringLiteral("gender"), genderGroup}});
}

shell::ListPaging::Request themeAlbumsPage(const QString& tid, bool rawReplies) {
    const Endpoint endpoint{.name = "theme_albums",
                            .url = LMRConstant::URLPictureThemePicture(),
                            .params = Params::Common,
                            .timeout = kAlbumTimeout,
                            .mode = rawReplies ? Mode::Raw : Mode::Json};
    return shell::ListPaging::request(endpoint, {{QString::fromLatin1(LMRConstant::ParamThemeId), tid}});
}

shell::ListPaging::Request searchAlbumsPage(const QString& keyword, const QString& type) {
    const Endpoint endpoint{.name = "search", .url = LMRConstant::URLApiSearch(), .timeout = kAlbumTimeout};
    QVariantMap fields{{QStringLiteral("keyword"), keyword}};
    if (!type.isEmpty()) fields.insert(QStringLiteral("type"), type);
    return shell::ListPaging::request(endpoint, fields);
}

shell::ListPaging::Request themesPage() {
    return shell::ListPaging::request(
        {.name = "themes", .url = LMRConstant::URLPictureTheme(), .params = Params::Common}, {});
}

shell::ListPaging::Request leaderboardPage() {
    return shell::ListPaging::request(
        {.name = "leaderboard", .url = LMRConstant::URLApiLeaderboard(), .params = Params::Common}, {});
}

shell::ListPaging::Request likedAlbumsPage() {
    return shell::ListPaging::request(
        {.name = "liked_albums", .url = LMRConstant::URLLikeMy(), .mode = Mode::Raw},
        {{QStringLiteral("type"), QStringLiteral("4")}});
}

void albumDetail(const core::AlbumId& albumId, QObject* context,
                 std::function<void(const LMRPhotoDetailModelPtr&)> done, Failed failed) {
    const Endpoint endpoint{.name = "album_detail",
                            .url = LMRConstant::URLPictureImageList(),
                            .timeout = kAlbumTimeout,
                            .mode = Mode::Raw};
    detail(
        endpoint, albumId.toString(), context,
        [](const LMRPhotoDetailModel& d) { return !d.imageURLs.isEmpty(); }, std::move(done),
        std::move(failed));
}

void lostAlbumDetail(const core::AlbumId& albumId, QObject* context,
                     std::function<void(const LMRPhotoDetailModelPtr&)> done, Failed failed) {
    const Endpoint endpoint{.name = "lost_album_detail", .url = LMRConstant::URLPictureImageList()};
    detail(
        endpoint, albumId.toString(), context,
        [](const LMRPhotoDetailModel& d) { return !d.coverImage.isEmpty() || !d.imageURLs.isEmpty(); },
        std::move(done), std::move(failed));
}

void carousel(QObject* context, std::function<void(const QList<LMRNewsCarouselModelPtr>&)> done,
              Failed failed) {
    requests::sendFor({.name = "startup_slider", .url = LMRConstant::URLStartupSlider()}, {}, context,
                      requests::itemRecords<LMRNewsCarouselModel>, std::move(done), std::move(failed));
}

HTTPOperationPtr postAlbumLike(const core::AlbumId& albumId, bool liked,
                               std::function<void(bool taken)> taken) {
    const Endpoint endpoint{
        .name = "like", .method = "POST", .url = LMRConstant::URLLike(), .write = requests::Write::Protected};
    const QVariantMap fields{{QStringLiteral("id"), qlonglong(albumId.toInt())},
                             {QStringLiteral("liked"), liked},
                             {QStringLiteral("type"), QStringLiteral("4")}};
    return requests::sendWrite(endpoint, fields, std::move(taken));
}

} // namespace pictures
