#include "LMRLeaderboardListModel.h"

#include "core/Coerce.h"

void LMRLeaderboardListModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRLeaderboardListModel>(ClassName);
}

void LMRLeaderboardListModel::initWithModel(const QVariantMap& j) {
    using coerce::toString;
    title = toString(j.value("title"));
    dataID = toString(j.value("id"));
    coverImage = toString(j.value("coverImage"));
    count = toString(j.value("count"));
    like = toString(j.value("like"));
    liked = coerce::toInt(j.value("liked"));
}

void LMRLeaderboardListModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode("title", title);
    c.encode("id", dataID);
    c.encode("coverImage", coverImage);
    c.encode("count", count);
    c.encode("like", like);
    c.encodeInteger("liked", liked);
}

void LMRLeaderboardListModel::initWithCoder(const platform::KeyedDecoder& c) {
    title = c.decodeString("title");
    dataID = c.decodeString("id");
    coverImage = c.decodeString("coverImage");
    count = c.decodeString("count");
    like = c.decodeString("like");
    liked = c.decodeInteger("liked");
}
