#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>

// The local record of an activity the user liked on its detail screen; kept
// in LMRConfigManager::activityLikedList and cached under KeyActivityLiked.
class LMRActivityLikedModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMRActivityLikedModel";
    LMRActivityLikedModel() = default;
    explicit LMRActivityLikedModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    // Lets the unarchiver make this class; done before the cached list is read.
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    qint64 aid = 0;
    QString title;
    QString coverImage;
};

using LMRActivityLikedModelPtr = std::shared_ptr<LMRActivityLikedModel>;
