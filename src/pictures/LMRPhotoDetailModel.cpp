#include "LMRPhotoDetailModel.h"

#include "core/Coerce.h"

namespace {
// The text elements of a list; anything else in it is not an address.
QStringList urlList(const QVariant& value) {
    QStringList out;
    for (const QVariant& v : value.toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}
} // namespace

void LMRPhotoDetailModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMRPhotoDetailModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

void LMRPhotoDetailModel::initWithModel(const QVariantMap& j) {
    dataID = coerce::toString(j.value("id"));
    title = coerce::toString(j.value("title"));
    coverImage = coerce::toString(j.value("coverImage"));
    like = coerce::toInt(j.value("like"));
    liked = coerce::toInt(j.value("liked"));
    fileName = coerce::toString(j.value("fileName"));
    imageURLs = urlList(j.value("images"));
    pan = coerce::toString(j.value("pan"));
    panPw = coerce::toString(j.value("panPw"));
    cp = coerce::toString(j.value("cp"));
}

void LMRPhotoDetailModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode("id", dataID);
    c.encode("title", title);
    c.encode("coverImage", coverImage);
    c.encodeInteger("like", like);
    c.encodeInteger("liked", liked);
    c.encode("fileName", fileName);
    c.encode("images", QVariant(imageURLs).toList());
    c.encode("pan", pan);
    c.encode("panPw", panPw);
    c.encode("cp", cp);
}

void LMRPhotoDetailModel::initWithCoder(const platform::KeyedDecoder& c) {
    dataID = c.decodeString("id");
    title = c.decodeString("title");
    coverImage = c.decodeString("coverImage");
    like = c.decodeInteger("like");
    liked = c.decodeInteger("liked");
    fileName = c.decodeString("fileName");
    imageURLs = urlList(c.decode("images"));
    pan = c.decodeString("pan");
    panPw = c.decodeString("panPw");
    cp = c.decodeString("cp");
}
