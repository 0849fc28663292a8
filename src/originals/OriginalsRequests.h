#pragma once

#include "core/Ids.h"
#include "core/RequestLayer.h"

#include "OriginalsRecords.h"
#include "shell/LMRBannerModel.h"
#include "shell/ListPaging.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class LMRUserInfoModel;
class QObject;

// The requests of original works, one function each. Every function sends
// its request and reads the reply once: callers get records, or a
// requests::Error, never the envelope. With a `context`, neither callback runs
// once it has gone; the functions without one report whatever happens to
// their caller's screen meanwhile.
namespace originals {

using Done = std::function<void()>;

// Applies `edit` to the record of the user who was signed in when the request
// went out, and archives it; false, with nothing changed, once that user has
// signed out or another has signed in.
using SenderRecord = std::function<bool(const std::function<void(LMRUserInfoModel&)>& edit)>;
// A write the server accepted, with the record of the user who sent it.
using Written = std::function<void(const SenderRecord& sender)>;

// ------------------------------------------------------------ page requests
// GET, without the common parameters, the items under `data`.

// The paintings feed, which is also the album list.
shell::ListPaging::Request paintingsPage();
// The paintings of a tag (the tag without its marks).
shell::ListPaging::Request tagPaintingsPage(const QString& tag);
// The works of the signed-in painter.
shell::ListPaging::Request worksPage();
// The works of painter `uid`.
shell::ListPaging::Request worksPage(const core::UserId& uid);
// Who liked painting `pid`.
shell::ListPaging::Request likersPage(const core::PaintingId& pid);

// ------------------------------------------------------------ reads

// The feed's banners. A `data` that is neither empty nor a list is Damaged.
void loadBanners(QObject* context, std::function<void(const QList<LMRBannerModelPtr>& banners)> success,
                 requests::Failed failure = {});
// A painting's detail, with the common parameters. A `data` that is no
// dictionary is Damaged.
void loadPaintingDetail(const core::PaintingId& pid, QObject* context,
                        std::function<void(const LMROriginalDetailModelPtr& painting)> success,
                        requests::Failed failure);
// A painter's card, with the common parameters. A `data` that is no
// dictionary is Damaged.
void loadPainterInfo(const core::UserId& uid, QObject* context,
                     std::function<void(const LMRPaintingInfoModelPtr& card)> success,
                     requests::Failed failure);
// The painter leaderboard of `type` (1 likes, 2 paintings); rows that are no
// dictionary are left out. A `data` that is no list is Damaged.
void loadLeaderboard(int type, QObject* context,
                     std::function<void(const QList<LMRPaintingLeaderboardModelPtr>& rows)> success,
                     requests::Failed failure);
// The hot tags. `none`: the server has none (an empty `data`). A `data` that
// is neither empty nor a list is Damaged.
void loadHotTopics(QObject* context, std::function<void(const QStringList& tags, bool none)> success,
                   requests::Failed failure);

// ------------------------------------------------------------ writes

// Likes or unlikes a painting (a protected write); `taken` hears whether the
// server took it.
void likePainting(const core::PaintingId& oid, bool liked, std::function<void(bool taken)> taken = {});
// Likes or unlikes an album; `taken` hears whether the server took it.
void likeAlbum(const core::OriginalAlbumId& album, bool liked, std::function<void(bool taken)> taken = {});
// Deletes one of the signed-in painter's paintings.
void deletePainting(const core::PaintingId& oid, Written deleted, requests::Failed failure);
// Deletes an album at the server's delete path (as set by the album screen).
void deleteAlbum(const QString& path, const core::OriginalAlbumId& album, Written deleted,
                 requests::Failed failure);
// Uploads a painting (a protected multipart write; the JPEG as `upfile`).
void uploadPainting(const QString& content, const QByteArray& jpeg, Written uploaded,
                    requests::Failed failure);
// Applies to become a painter (a protected multipart write with the pictures'
// parts below).
void applyToPaint(const QString& content, const QString& phone, const QList<QImage>& pictures,
                  QObject* context, Done applied, requests::Failed failure);
// The application's picture parts: `upfile[i]`, each picture as picked as a
// JPEG at quality 70, in order.
void appendApplicationPictures(const QList<QImage>& pictures, requests::Form& form);
// Asks for a painter invitation by e-mail, with the common parameters. Every
// answer reaches `answered` with the server's `msg`, whatever its `code`, and
// whether the server took the application (`code` 1).
void applyByEmail(const QString& email, std::function<void(const QString& message, bool accepted)> answered,
                  requests::Failed failure);

} // namespace originals
