#pragma once

#include "core/SignedInRecord.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace platform {
struct PickedMedia;
}

// What the posting screen and the composer share: the texts of a post, the
// count of the poster's daily posts, and the picture of a pick (the post
// request is in DailyRequests.h).
namespace daily {

inline const QString kPosting = QStringLiteral("发布中");
inline const QString kPosted = QStringLiteral("发布成功！");
inline const QString kPostFailed = QStringLiteral("(•﹏•๑)发布失败！");

// One more daily post for the poster, kept in the user defaults; nothing
// once the poster is no longer the one signed in.
void countDailyPost(const SignedInRecord& poster);

// The JPEG (quality 100) of a picked still picture, drawn upright; empty for
// anything else.
QByteArray jpegOfPick(const platform::PickedMedia& media);

} // namespace daily
