#include "LMRLikedModel.h"

#include "core/Coerce.h"

void LMRLikedModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRLikedModel>(ClassName);
}

void LMRLikedModel::initWithModel(const QVariantMap& j) {
    dataID = coerce::toString(j.value("id"));
    title = coerce::toString(j.value("title"));
    coverImage = coerce::toString(j.value("coverImage"));
    guessCollection = coerce::toBool(j.value("guessCollection"));
    pan = coerce::toString(j.value("pan"));
    panPw = coerce::toString(j.value("panPw"));
}

void LMRLikedModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode("id", dataID);
    c.encode("title", title);
    c.encode("coverImage", coverImage);
    c.encodeInteger("guessCollection", guessCollection ? 1 : 0);
    c.encode("pan", pan);
    c.encode("panPw", panPw);
}

void LMRLikedModel::initWithCoder(const platform::KeyedDecoder& c) {
    dataID = c.decodeString("id");
    title = c.decodeString("title");
    coverImage = c.decodeString("coverImage");
    guessCollection = c.decodeBool("guessCollection");
    pan = c.decodeString("pan");
    panPw = c.decodeString("panPw");
}

void LMRLikedAlbumModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRLikedAlbumModel>(ClassName);
}

void LMRLikedAlbumModel::initWithModel(const QVariantMap& j) {
    aid = coerce::toString(j.value("id"));
    pid = coerce::toInt(j.value("pid"));
    title = coerce::toString(j.value("title"));
    coverImage = coerce::toString(j.value("coverImage"));
    like = coerce::toInt(j.value("like"));
}

void LMRLikedAlbumModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode("id", aid);
    c.encodeInteger("pid", pid);
    c.encode("title", title);
    c.encode("coverImage", coverImage);
    c.encodeInteger("like", like);
}

void LMRLikedAlbumModel::initWithCoder(const platform::KeyedDecoder& c) {
    aid = c.decodeString("id");
    pid = c.decodeInteger("pid");
    title = c.decodeString("title");
    coverImage = c.decodeString("coverImage");
    like = c.decodeInteger("like");
}
