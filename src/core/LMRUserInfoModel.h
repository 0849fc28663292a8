/*
 * Holds the signed-in user's record, one field per JSON key, read and archived through the field
 * table in the source file. Role is kept as a number and the avatar as an image.
 */
#pragma once

#include "RecordFields.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

// The signed-in user. Built from the user object of the sign-in,
// registration and user-refresh replies; archived under its JSON keys.
class LMRUserInfoModel : public records::Record<LMRUserInfoModel> {
public:
    static constexpr const char* ClassName = "LMRUserInfoModel";
    static const records::Fields<LMRUserInfoModel>& fields();
    LMRUserInfoModel() = default;
    explicit LMRUserInfoModel(const QVariantMap& json) { initWithModel(json); }

    // Returns 1 for the exact word "painter" and 0 otherwise; the role field is filled through it.
    static qint64 userRoleWithString(const QString& role);

    QString ak;
    core::UserId uid;
    QString avatar;
    QString email;
    qint64 gender = 0;
    // Both are filled from the same JSON key and differ only in their archive key.
    qint64 guessPass = 0;
    qint64 guess_pass = 0;
    QString liked;
    QString nickName;
    qint64 picture = 0;
    qint64 role = 0;
    QString signature;
    QImage avatarImage;
    qint64 likedNum = 0;
    qint64 originalNum = 0;
    qint64 ticketNum = 0;
    qint64 dailyCount = 0;
    QString phone;
    bool password = false;
    QString next_leveltitle;
    QString next_ticket;
    bool isSigned = false;
    qint64 ticket = 0;
    qint64 levelnum = 0;
    QString leveltitle;
};

using LMRUserInfoModelPtr = std::shared_ptr<LMRUserInfoModel>;
