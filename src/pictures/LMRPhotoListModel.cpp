#include "LMRPhotoListModel.h"

#include "LMRLeaderboardListModel.h"
#include "core/Coerce.h"

void LMRPhotoListModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRPhotoListModel>(ClassName);
}

void LMRPhotoListModel::initWithModel(const QVariantMap& j) {
    using coerce::toInt;
    using coerce::toString;
    title = toString(j.value("title"));
    dataID = toString(j.value("id"));
    coverImage = toString(j.value("coverImage"));
    count = toString(j.value("count"));
    like = toString(j.value("like"));
    liked = toInt(j.value("liked"));
    postTime = toInt(j.value("postTime"));
}

void LMRPhotoListModel::initWithLeaderboardModel(const LMRLeaderboardListModel& row) {
    title = row.title;
    dataID = row.dataID;
    coverImage = row.coverImage;
    count = row.count;
    like = row.like;
    liked = row.liked;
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
    c.encode("title", title);
    c.encode("id", dataID);
    c.encode("coverImage", coverImage);
    c.encode("count", count);
    c.encode("like", like);
    c.encodeInteger("liked", liked);
    c.encodeInteger("postTime", postTime);
}

void LMRPhotoListModel::initWithCoder(const platform::KeyedDecoder& c) {
    title = c.decodeString("title");
    dataID = c.decodeString("id");
    coverImage = c.decodeString("coverImage");
    count = c.decodeString("count");
    like = c.decodeString("like");
    liked = c.decodeInteger("liked");
    postTime = c.decodeInteger("postTime");
}
