#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// One album as GET /picture/imageList describes it: the fields stand at the
// root of the reply. `imageURLs` are the pages after the cover.
class LMRPhotoDetailModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMRPhotoDetailModel";
    LMRPhotoDetailModel() = default;
    explicit LMRPhotoDetailModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    QString dataID;
    QString title;
    QString coverImage;
    qint64 like = 0;
    qint64 liked = 0;
    QString fileName;
    QStringList imageURLs;
    QString pan;
    QString panPw;
    QString cp;
};

using LMRPhotoDetailModelPtr = std::shared_ptr<LMRPhotoDetailModel>;
