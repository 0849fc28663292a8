#include "LMRPhotoListModel.h"

#include "LMRLeaderboardListModel.h"
#include "core/Coerce.h"

void LMRPhotoListModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRPhotoListModel>(ClassName);
}

void LMRPhotoListModel::initWithModel(const QVariantMap& j) {
    readCardFields(j);
    postTime = coerce::toInt(j.value("postTime"));
}

void LMRPhotoListModel::initWithLeaderboardModel(const LMRLeaderboardListModel& row) {
    static_cast<AlbumCardFields&>(*this) = row;
    postTime = 0;
}

QList<LMRPhotoListModelPtr> LMRPhotoListModel::modelsFromArray(const QVariantList& data) {
    QList<LMRPhotoListModelPtr> out;
    out.reserve(data.size());
    for (const QVariant& element : data)
        if (element.typeId() == QMetaType::QVariantMap)
            out.append(std::make_shared<LMRPhotoListModel>(element.toMap()));
    return out;
}

void LMRPhotoListModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    encodeCardFields(c);
    c.encodeInteger("postTime", postTime);
}

void LMRPhotoListModel::initWithCoder(const platform::KeyedDecoder& c) {
    decodeCardFields(c);
    postTime = c.decodeInteger("postTime");
}
