#pragma once

#include "LMRPhotoDetailModel.h"
#include "core/Ids.h"
#include "core/LMRNewsCarouselModel.h"
#include "core/RequestLayer.h"
#include "shell/ListPaging.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The albums tab's requests. Lists get their page request here (read by
// their paging); the other requests are read once here and hand back a record
// or a requests::Error. With a `context`, no callback runs once it has gone.
namespace pictures {

// Album pages (GET /picture/special with the common parameters): the latest
// albums (replies read whatever their type, 30 s) and the recommended ones for
// a gender group.
shell::ListPaging::Request latestAlbumsPage();
shell::ListPaging::Request recommendedAlbumsPage(int genderGroup);
// The albums of a theme (GET /picture/themePicture with the common
// parameters and `themeId`, 30 s; `rawReplies` for screens that read any type).
shell::ListPaging::Request themeAlbumsPage(const QString& tid, bool rawReplies);
// A search (GET /api/search on the web host; keyword, and type when given; 30 s).
shell::ListPaging::Request searchAlbumsPage(const QString& keyword, const QString& type);
// The themes (GET /picture/theme with the common parameters).
shell::ListPaging::Request themesPage();
// The leaderboard (GET /api/leaderboard on the web host, common parameters).
shell::ListPaging::Request leaderboardPage();
// The albums the signed-in user liked (GET /like/my; type 4; any reply type).
shell::ListPaging::Request likedAlbumsPage();

// An album's pages for the album viewer (GET /picture/imageList?id=, any
// reply type, 30 s): the record of a reply with code 1 and pages; Damaged
// for one without pages.
void albumDetail(const core::AlbumId& albumId, QObject* context,
                 std::function<void(const LMRPhotoDetailModelPtr& detail)> done,
                 requests::Failed failed = {});
// The same for a downloaded album's folder that lost its record (JSON
// replies, the client's own timeout): Damaged for a reply with neither a
// cover nor pages.
void lostAlbumDetail(const core::AlbumId& albumId, QObject* context,
                     std::function<void(const LMRPhotoDetailModelPtr& detail)> done,
                     requests::Failed failed = {});

// The banners over the latest albums (GET /startup/slider): an empty `data`
// is no banner; a `data` that is not a list is Damaged.
void carousel(QObject* context, std::function<void(const QList<LMRNewsCarouselModelPtr>& banners)> done,
              requests::Failed failed = {});

// lastId and lastTime of an album, the paging keys of every album grid.
template <class Album> QVariantMap albumPagingKeys(const Album& album) {
    return shell::ListPaging::pagingKeys(album.dataID, album.postTime);
}

// Likes or unlikes an album (a protected write to /like; id, liked, type 4);
// `taken` hears whether the server took it.
requests::Operation postAlbumLike(const core::AlbumId& albumId, bool liked,
                                  std::function<void(bool taken)> taken = {});

} // namespace pictures
