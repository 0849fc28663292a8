#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>

// The device's record of an album the user liked; LMRConfigManager's liked
// list holds these, newest first, cached under KeyUserLiked.
class LMRLikedModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMRLikedModel";
    LMRLikedModel() = default;
    explicit LMRLikedModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    QString dataID;
    QString title;
    QString coverImage;
    bool guessCollection = false;
    QString pan;
    QString panPw;
};

using LMRLikedModelPtr = std::shared_ptr<LMRLikedModel>;

// One item of the server's list of the user's liked albums (/like/my).
class LMRLikedAlbumModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMRLikedAlbumModel";
    LMRLikedAlbumModel() = default;
    explicit LMRLikedAlbumModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    QString aid;    // the item's own id, the paging key of the next page
    qint64 pid = 0; // the album
    QString title;
    QString coverImage;
    qint64 like = 0;
};

using LMRLikedAlbumModelPtr = std::shared_ptr<LMRLikedAlbumModel>;
