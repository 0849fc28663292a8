#include "LMRBannerModel.h"

#include "core/Coerce.h"

void LMRBannerModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMRBannerModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

void LMRBannerModel::initWithModel(const QVariantMap& j) {
    type = coerce::toInt(j.value("type"));
    bid = coerce::toInt(j.value("id"));
    coverImage = coerce::toString(j.value("coverImage"));
    attr = coerce::toString(j.value("attr"));
}

void LMRBannerModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encodeInteger("type", type);
    c.encodeInteger("id", bid);
    c.encode("coverImage", coverImage);
    c.encode("attr", attr);
}

void LMRBannerModel::initWithCoder(const platform::KeyedDecoder& c) {
    type = c.decodeInteger("type");
    bid = c.decodeInteger("id");
    coverImage = c.decodeString("coverImage");
    attr = c.decodeString("attr");
}
