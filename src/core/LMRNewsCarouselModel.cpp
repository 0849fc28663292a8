#include "LMRNewsCarouselModel.h"

#include "Coerce.h"

void LMRNewsCarouselModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRNewsCarouselModel>(ClassName);
}

qint64 LMRNewsCarouselModel::carouselTypeString(const QString& type) {
    if (type == QLatin1String("post")) return LMRNewsCarouselTypePost;
    if (type == QLatin1String("activity")) return LMRNewsCarouselTypeActivity;
    if (type == QLatin1String("ad")) return LMRNewsCarouselTypeAD;
    return LMRNewsCarouselTypeActivity;
}

void LMRNewsCarouselModel::initWithModel(const QVariantMap& j) {
    type = carouselTypeString(coerce::toString(j.value("type")));
    pid = coerce::toString(j.value("id"));
    url = coerce::toString(j.value("url"));
    coverImage = coerce::toString(j.value("coverImage"));
    aid = coerce::toInt(j.value("aid"));
}

void LMRNewsCarouselModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encodeInteger("type", type);
    c.encode("id", pid);
    c.encode("url", url);
    c.encode("coverImage", coverImage);
    c.encodeInteger("aid", aid);
}

void LMRNewsCarouselModel::initWithCoder(const platform::KeyedDecoder& c) {
    type = c.decodeInteger("type");
    pid = c.decodeString("id");
    url = c.decodeString("url");
    coverImage = c.decodeString("coverImage");
    aid = c.decodeInteger("aid");
}
