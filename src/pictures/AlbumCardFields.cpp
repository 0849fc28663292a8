#include "AlbumCardFields.h"

#include "core/Coerce.h"

void AlbumCardFields::readCardFields(const QVariantMap& j) {
    using coerce::toString;
    title = toString(j.value("title"));
    dataID = toString(j.value("id"));
    coverImage = toString(j.value("coverImage"));
    count = toString(j.value("count"));
    like = toString(j.value("like"));
    liked = coerce::toInt(j.value("liked"));
}

void AlbumCardFields::encodeCardFields(platform::KeyedEncoder& c) const {
    c.encode("title", title);
    c.encode("id", dataID);
    c.encode("coverImage", coverImage);
    c.encode("count", count);
    c.encode("like", like);
    c.encodeInteger("liked", liked);
}

void AlbumCardFields::decodeCardFields(const platform::KeyedDecoder& c) {
    title = c.decodeString("title");
    dataID = c.decodeString("id");
    coverImage = c.decodeString("coverImage");
    count = c.decodeString("count");
    like = c.decodeString("like");
    liked = c.decodeInteger("liked");
}
