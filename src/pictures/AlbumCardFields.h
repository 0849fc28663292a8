#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>

// The fields an album card shows, shared by the records of the album lists and
// of the leaderboard: read from the server's JSON and archived under the same
// keys.
struct AlbumCardFields {
    QString title;
    QString dataID;
    QString coverImage;
    QString count;
    QString like;
    qint64 liked = 0;

    void readCardFields(const QVariantMap& json);
    void encodeCardFields(platform::KeyedEncoder& coder) const;
    void decodeCardFields(const platform::KeyedDecoder& coder);
};
