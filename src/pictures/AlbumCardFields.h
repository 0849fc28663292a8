#pragma once

#include "core/RecordFields.h"

#include <QString>

namespace pictures {

// The fields an album card shows, shared by the records of the album lists and
// of the leaderboard: read from the server's JSON and archived under the same
// keys. The records' tables start with cardFields().
struct AlbumCardFields {
    QString title;
    core::AlbumId dataID;
    QString coverImage;
    QString count;
    QString like;
    qint64 liked = 0;

    static const records::Fields<AlbumCardFields>& cardFields();
};

} // namespace pictures
