#include "LMRActivityLikedModel.h"

#include "Coerce.h"

void LMRActivityLikedModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMRActivityLikedModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

void LMRActivityLikedModel::initWithModel(const QVariantMap& j) {
    aid = coerce::toInt(j.value("id"));
    title = coerce::toString(j.value("title"));
    coverImage = coerce::toString(j.value("image"));
}

void LMRActivityLikedModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encodeInteger("id", aid);
    c.encode("title", title);
    c.encode("image", coverImage);
}

void LMRActivityLikedModel::initWithCoder(const platform::KeyedDecoder& c) {
    aid = c.decodeInteger("id");
    title = c.decodeString("title");
    coverImage = c.decodeString("image");
}
