#include "LMRSearchResultListModel.h"

#include "core/Coerce.h"

void LMRSearchResultListModel::initWithModel(const QVariantMap& j) {
    title = coerce::toString(j.value(QStringLiteral("title")));
    dataID = coerce::asReceived(j.value(QStringLiteral("id")));
    imagesArray.clear();
    for (const QVariant& v : j.value(QStringLiteral("images")).toList())
        imagesArray.append(coerce::toString(v));
    pan = coerce::toString(j.value(QStringLiteral("pan")));
    panPw = coerce::toString(j.value(QStringLiteral("panPw")));
    postTime = coerce::toInt(j.value(QStringLiteral("postTime")));
    cp = coerce::toString(j.value(QStringLiteral("cp")));
}

void LMRSearchResultListModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMRSearchResultListModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

void LMRSearchResultListModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode(QStringLiteral("title"), title);
    c.encode(QStringLiteral("id"), dataID);
    QVariantList images;
    for (const QString& url : imagesArray)
        images.append(url);
    c.encode(QStringLiteral("images"), images);
    c.encode(QStringLiteral("pan"), pan);
    c.encode(QStringLiteral("panPw"), panPw);
    c.encodeInteger(QStringLiteral("postTime"), postTime);
    c.encode(QStringLiteral("cp"), cp);
}

void LMRSearchResultListModel::initWithCoder(const platform::KeyedDecoder& c) {
    title = c.decodeString(QStringLiteral("title"));
    dataID = c.decode(QStringLiteral("id"));
    imagesArray.clear();
    for (const QVariant& v : c.decode(QStringLiteral("images")).toList())
        imagesArray.append(coerce::toString(v));
    pan = c.decodeString(QStringLiteral("pan"));
    panPw = c.decodeString(QStringLiteral("panPw"));
    postTime = c.decodeInteger(QStringLiteral("postTime"));
    cp = c.decodeString(QStringLiteral("cp"));
}
