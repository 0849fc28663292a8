#pragma once

#include "core/SignedInRecord.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace platform {
struct PickedMedia;
}

// What the posting screen and the composer share: the post request, the
// count of the poster's daily posts, and the picture of a pick.
namespace daily {

inline const QString kPosting = QStringLiteral("发布中");
inline const QString kPosted = QStringLiteral("发布成功！");
inline const QString kPostFailed = QStringLiteral("(•﹏•๑)发布失败！");

// Multipart protected POST /Daily/post of `content`, `type` and the picture
// as "upfile" / "img.jpg" / "image/jpeg". `done` gets whether the server took
// it (`code` 1); a refusal, a body that is not JSON, a refused token and a
// failed request are all false. The answer is delivered whatever became of
// the screen that sent it.
void sendDailyPost(const QString& content, int type, const QByteArray& imageData,
                   std::function<void(bool posted)> done);

// One more daily post for the poster, kept in the user defaults; nothing
// once the poster is no longer the one signed in.
void countDailyPost(const SignedInRecord& poster);

// The JPEG (quality 100) of a picked still picture, drawn upright; empty for
// anything else.
QByteArray jpegOfPick(const platform::PickedMedia& media);
QByteArray jpegOf(const QImage& image);

} // namespace daily
