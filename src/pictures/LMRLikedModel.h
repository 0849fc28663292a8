#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariantMap>

// The device's record of an album the user liked; the reaction store keeps
// them, newest first, cached under KeyUserLiked.
class LMRLikedModel : public records::Record<LMRLikedModel> {
public:
    static constexpr const char* ClassName = "LMRLikedModel";
    static const records::Fields<LMRLikedModel>& fields();
    LMRLikedModel() = default;
    explicit LMRLikedModel(const QVariantMap& json) { initWithModel(json); }

    core::AlbumId dataID;
    QString title;
    QString coverImage;
    bool guessCollection = false;
    QString pan;
    QString panPw;
};

using LMRLikedModelPtr = std::shared_ptr<LMRLikedModel>;

// One item of the server's list of the user's liked albums (/like/my).
class LMRLikedAlbumModel : public records::Record<LMRLikedAlbumModel> {
public:
    static constexpr const char* ClassName = "LMRLikedAlbumModel";
    static const records::Fields<LMRLikedAlbumModel>& fields();
    LMRLikedAlbumModel() = default;
    explicit LMRLikedAlbumModel(const QVariantMap& json) { initWithModel(json); }

    QString aid;       // the item's own id, the paging key of the next page
    core::AlbumId pid; // the album
    QString title;
    QString coverImage;
    qint64 like = 0;
};

using LMRLikedAlbumModelPtr = std::shared_ptr<LMRLikedAlbumModel>;
