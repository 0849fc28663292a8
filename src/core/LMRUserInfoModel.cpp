#include "LMRUserInfoModel.h"

#include "Coerce.h"

#include <QBuffer>

void LMRUserInfoModel::registerForArchiving() {
    static const bool registered = [] {
        platform::CodableRegistry::add<LMRUserInfoModel>(ClassName);
        return true;
    }();
    Q_UNUSED(registered);
}

qint64 LMRUserInfoModel::userRoleWithString(const QString& role) { return role == QLatin1String("painter") ? 1 : 0; }

void LMRUserInfoModel::initWithModel(const QVariantMap& j) {
    using namespace coerce;
    ak = toString(j.value("ak"));
    uid = toInt(j.value("uid"));
    avatar = toString(j.value("avatar"));
    email = toString(j.value("email"));
    gender = toInt(j.value("gender"));
    guessPass = toInt(j.value("guess_pass"));
    guess_pass = toInt(j.value("guess_pass"));
    liked = toString(j.value("liked"));
    nickName = toString(j.value("nickname"));
    picture = toInt(j.value("picture"));
    role = userRoleWithString(toString(j.value("role")));
    signature = toString(j.value("signature"));
    likedNum = toInt(j.value("likedNum"));
    originalNum = toInt(j.value("originalNum"));
    ticketNum = toInt(j.value("ticketNum"));
    dailyCount = toInt(j.value("dailyCount"));
    phone = toString(j.value("phone"));
    password = toBool(j.value("password"));
    next_leveltitle = toString(j.value("next_leveltitle"));
    next_ticket = toString(j.value("next_ticket"));
    isSigned = toBool(j.value("signed"));
    ticket = toInt(j.value("ticket"));
    levelnum = toInt(j.value("levelnum"));
    leveltitle = toString(j.value("leveltitle"));
}

void LMRUserInfoModel::encodeWithCoder(platform::KeyedEncoder& c) const {
    c.encode("ak", ak);
    c.encodeInteger("uid", uid);
    c.encode("avatar", avatar);
    c.encode("email", email);
    c.encodeInteger("gender", gender);
    c.encodeInteger("guesspass", guessPass);
    c.encodeInteger("guess_pass", guess_pass);
    c.encode("liked", liked);
    c.encode("nickname", nickName);
    c.encodeInteger("picture", picture);
    c.encodeInteger("role", role);
    c.encode("signature", signature);
    if (!avatarImage.isNull()) {
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        avatarImage.save(&buf, "JPEG", 100);
        c.encode("avatarimage", jpeg);
    }
    c.encodeInteger("likedNum", likedNum);
    c.encodeInteger("originalNum", originalNum);
    c.encodeInteger("ticketNum", ticketNum);
    c.encodeInteger("dailyCount", dailyCount);
    c.encode("phone", phone);
    c.encodeBool("password", password);
    c.encode("next_leveltitle", next_leveltitle);
    c.encode("next_ticket", next_ticket);
    c.encodeBool("signed", isSigned);
    c.encodeInteger("ticket", ticket);
    c.encodeInteger("levelnum", levelnum);
    c.encode("leveltitle", leveltitle);
}

void LMRUserInfoModel::initWithCoder(const platform::KeyedDecoder& c) {
    ak = c.decodeString("ak");
    uid = c.decodeInteger("uid");
    avatar = c.decodeString("avatar");
    email = c.decodeString("email");
    gender = c.decodeInteger("gender");
    guessPass = c.decodeInteger("guesspass");
    guess_pass = c.decodeInteger("guess_pass");
    liked = c.decodeString("liked");
    nickName = c.decodeString("nickname");
    picture = c.decodeInteger("picture");
    role = c.decodeInteger("role");
    signature = c.decodeString("signature");
    const QByteArray jpeg = c.decodeData("avatarimage");
    avatarImage = jpeg.isEmpty() ? QImage() : QImage::fromData(jpeg, "JPEG");
    likedNum = c.decodeInteger("likedNum");
    originalNum = c.decodeInteger("originalNum");
    ticketNum = c.decodeInteger("ticketNum");
    dailyCount = c.decodeInteger("dailyCount");
    phone = c.decodeString("phone");
    password = c.decodeBool("password");
    next_leveltitle = c.decodeString("next_leveltitle");
    next_ticket = c.decodeString("next_ticket");
    isSigned = c.decodeBool("signed");
    ticket = c.decodeInteger("ticket");
    levelnum = c.decodeInteger("levelnum");
    leveltitle = c.decodeString("leveltitle");
}
