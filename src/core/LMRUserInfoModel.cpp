/*
 * Maps the user JSON onto the record's fields and back for archiving, with the avatar image kept
 * as JPEG bytes.
 */
#include "LMRUserInfoModel.h"
#include "platform/base/Images.h"

// Only the exact text "painter" gives 1; any other value, empty included, gives 0.
qint64 LMRUserInfoModel::userRoleWithString(const QString& role) {
    return role == QLatin1String("painter") ? 1 : 0;
}

const records::Fields<LMRUserInfoModel>& LMRUserInfoModel::fields() {
    using namespace records;
    using R = LMRUserInfoModel;
    // Built once, on the first call. The JSON key guess_pass fills both guessPass and guess_pass,
    // and guessPass is archived as "guesspass" so the two stay apart in the archive.
    static const Fields<R> table{
        text("ak", &R::ak),
        id("uid", &R::uid, IdForm::Integer),
        text("avatar", &R::avatar),
        text("email", &R::email),
        integer("gender", &R::gender),
        integer("guess_pass", &R::guessPass).archivedAs("guesspass"),
        integer("guess_pass", &R::guess_pass),
        text("liked", &R::liked),
        text("nickname", &R::nickName),
        integer("picture", &R::picture),
        // The server names the role; the record keeps its number.
        integer("role", &R::role, [](const QVariant& v) { return userRoleWithString(coerce::toString(v)); }),
        text("signature", &R::signature),
        custom<R>(
            "avatarimage",
            [](const R& r) -> QVariant {
                // Encoded at quality 100. A null image, or one that fails to encode, gives empty
                // bytes and so an empty value.
                const QByteArray jpeg = platform::Images::jpeg(r.avatarImage, 100);
                if (jpeg.isEmpty()) return {};
                return jpeg;
            },
            [](R& r, const QVariant& v) {
                // Anything but a non-empty byte array, a missing key included, leaves a null
                // image, and so do bytes that fail to decode.
                const QByteArray jpeg = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
                r.avatarImage = jpeg.isEmpty() ? QImage() : QImage::fromData(jpeg, "JPEG");
            }),
        integer("likedNum", &R::likedNum),
        integer("originalNum", &R::originalNum),
        integer("ticketNum", &R::ticketNum),
        integer("dailyCount", &R::dailyCount),
        text("phone", &R::phone),
        boolean("password", &R::password),
        text("next_leveltitle", &R::next_leveltitle),
        text("next_ticket", &R::next_ticket),
        boolean("signed", &R::isSigned),
        integer("ticket", &R::ticket),
        integer("levelnum", &R::levelnum),
        text("leveltitle", &R::leveltitle),
    };
    return table;
}
