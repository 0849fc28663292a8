#include "LMROpenScreenModel.h"

#include "core/Coerce.h"

void LMROpenScreenModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMROpenScreenModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

void LMROpenScreenModel::initWithModel(const QVariantMap& j) {
    image = coerce::toString(j.value(QStringLiteral("image")));
    name = coerce::toString(j.value(QStringLiteral("name")));
    author = coerce::toString(j.value(QStringLiteral("author")));
}

void LMROpenScreenModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode(QStringLiteral("image"), image);
    c.encode(QStringLiteral("name"), name);
    c.encode(QStringLiteral("author"), author);
}

void LMROpenScreenModel::initWithCoder(const platform::KeyedDecoder& c) {
    image = c.decodeString(QStringLiteral("image"));
    name = c.decodeString(QStringLiteral("name"));
    author = c.decodeString(QStringLiteral("author"));
}
