#include "LMRTagsModel.h"

#include "core/Coerce.h"

void LMRTagsModel::initWithModel(const QVariantMap& j) {
    tid = coerce::toString(j.value(QStringLiteral("id")));
    name = coerce::toString(j.value(QStringLiteral("name")));
    coverImage = coerce::toString(j.value(QStringLiteral("coverImage")));
    type = coerce::toInt(j.value(QStringLiteral("type")));
}

void LMRTagsModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMRTagsModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

void LMRTagsModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode(QStringLiteral("id"), tid);
    c.encode(QStringLiteral("name"), name);
    c.encode(QStringLiteral("coverImage"), coverImage);
    c.encodeInteger(QStringLiteral("type"), type);
}

void LMRTagsModel::initWithCoder(const platform::KeyedDecoder& c) {
    tid = c.decodeString(QStringLiteral("id"));
    name = c.decodeString(QStringLiteral("name"));
    coverImage = c.decodeString(QStringLiteral("coverImage"));
    type = c.decodeInteger(QStringLiteral("type"));
}
