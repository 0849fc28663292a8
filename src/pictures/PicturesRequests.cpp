/*
 * Builds the albums tab's requests on the shared request layer. List screens get a paging request
 * made from an endpoint and its fields. Detail, carousel and like requests are sent at once and
 * answered through callbacks, and a detail reply is parsed into a record that a per-call check
 * must accept.
 */
#include "PicturesRequests.h"

#include "community/CommunityRequests.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "core/RequestLayer.h"

namespace pictures {

using requests::Endpoint;
using requests::Params;

namespace {

// Given to within() on some album lists and the viewer's detail; requests without it keep the
// client's own timeout.
constexpr double kAlbumTimeout = 30; // seconds

// Album lists on the picture host, with the common parameters added.
Endpoint albumsEndpoint(const char* name) {
    return Endpoint::get(name, LMRConstant::URLPictureSpecial(), Params::Common);
}

// An album's pages.
Endpoint imageListEndpoint(const char* name) {
    return Endpoint::get(name, LMRConstant::URLPictureImageList());
}

// `usable` decides whether a detail of a reply with code 1 is what the
// caller needs.
void detail(const Endpoint& endpoint, const QString& albumId, QObject* context,
            std::function<bool(const LMRPhotoDetailModel&)> usable,
            std::function<void(const LMRPhotoDetailModelPtr&)> done, requests::Failed failed) {
    // The reader builds a detail record from the reply root and returns nullopt when `usable`
    // rejects it, so `done` only sees accepted records.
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
    // raw() with no argument lets the latest list read replies of any type, unlike the recommended
    // list, which keeps the default reply handling and timeout.
    return shell::ListPaging::request(albumsEndpoint("latest_albums").within(kAlbumTimeout).raw(), {});
}

shell::ListPaging::Request recommendedAlbumsPage(int genderGroup) {
    return shell::ListPaging::request(albumsEndpoint("recommended_albums"),
                                      {{QStringLiteral("gender"), genderGroup}});
}

shell::ListPaging::Request themeAlbumsPage(const QString& tid, bool rawReplies) {
    const Endpoint endpoint =
        Endpoint::get("theme_albums", LMRConstant::URLPictureThemePicture(), Params::Common)
            .within(kAlbumTimeout)
            .raw(rawReplies);
    // The theme id is sent under the constant parameter name, not a literal key.
    return shell::ListPaging::request(endpoint, {{QString::fromLatin1(LMRConstant::ParamThemeId), tid}});
}

shell::ListPaging::Request searchAlbumsPage(const QString& keyword, const QString& type) {
    const Endpoint endpoint = Endpoint::get("search", LMRConstant::URLApiSearch()).within(kAlbumTimeout);
    QVariantMap fields{{QStringLiteral("keyword"), keyword}};
    // An empty type is left out, so a search by keyword alone sends only the keyword field.
    if (!type.isEmpty()) fields.insert(QStringLiteral("type"), type);
    return shell::ListPaging::request(endpoint, fields);
}

shell::ListPaging::Request themesPage() {
    return shell::ListPaging::request(Endpoint::get("themes", LMRConstant::URLPictureTheme(), Params::Common),
                                      {});
}

shell::ListPaging::Request leaderboardPage() {
    return shell::ListPaging::request(
        Endpoint::get("leaderboard", LMRConstant::URLApiLeaderboard(), Params::Common), {});
}

shell::ListPaging::Request likedAlbumsPage() {
    return shell::ListPaging::request(Endpoint::get("liked_albums", LMRConstant::URLLikeMy()).raw(),
                                      {{QStringLiteral("type"), QStringLiteral("4")}});
}

void albumDetail(const core::AlbumId& albumId, QObject* context,
                 std::function<void(const LMRPhotoDetailModelPtr&)> done, requests::Failed failed) {
    detail(
        imageListEndpoint("album_detail").within(kAlbumTimeout).raw(), albumId.toString(), context,
        [](const LMRPhotoDetailModel& d) { return !d.imageURLs.isEmpty(); }, std::move(done),
        std::move(failed));
}

void lostAlbumDetail(const core::AlbumId& albumId, QObject* context,
                     std::function<void(const LMRPhotoDetailModelPtr&)> done, requests::Failed failed) {
    detail(
        imageListEndpoint("lost_album_detail"), albumId.toString(), context,
        [](const LMRPhotoDetailModel& d) { return !d.coverImage.isEmpty() || !d.imageURLs.isEmpty(); },
        std::move(done), std::move(failed));
}

void carousel(QObject* context, std::function<void(const QList<LMRNewsCarouselModelPtr>&)> done,
              requests::Failed failed) {
    // itemRecords reads the reply's items as slide records; an empty list is valid and means no
    // banner.
    requests::sendFor(Endpoint::get("startup_slider", LMRConstant::URLStartupSlider()), {}, context,
                      requests::itemRecords<LMRNewsCarouselModel>, std::move(done), std::move(failed));
}

requests::Operation postAlbumLike(const core::AlbumId& albumId, bool liked,
                                  std::function<void(bool taken)> taken) {
    // The id goes out as a 64-bit integer built from toInt(), and the liked flag as a boolean.
    const QVariantMap fields{{QStringLiteral("id"), qlonglong(albumId.toInt())},
                             {QStringLiteral("liked"), liked},
                             {QStringLiteral("type"), QStringLiteral("4")}};
    // Likes share the community endpoint; only the fields mark this as an album like.
    return requests::sendWrite(community::likeEndpoint(), fields, std::move(taken));
}

} // namespace pictures
