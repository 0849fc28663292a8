#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// One album as GET /picture/imageList describes it: the fields stand at the
// root of the reply. `imageURLs` are the pages after the cover.
class LMRPhotoDetailModel : public records::Record<LMRPhotoDetailModel> {
public:
    static constexpr const char* ClassName = "LMRPhotoDetailModel";
    static const records::Fields<LMRPhotoDetailModel>& fields();
    LMRPhotoDetailModel() = default;
    explicit LMRPhotoDetailModel(const QVariantMap& json) { initWithModel(json); }

    core::AlbumId dataID;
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
