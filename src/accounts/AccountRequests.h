#pragma once

#include "core/RequestLayer.h"

#include "core/LMRUserInfoModel.h"
#include "core/ReplyEnvelope.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <functional>

class QObject;

// The accounts requests, one function each: signing in and registering,
// password recovery and change, binding, the profile and the avatar, feedback
// and signing out. Each sends its request with the common parameters, reads
// the reply once and reports through exactly one of its callbacks; with a
// `context`, neither runs once the context has gone. Nothing here shows
// anything: the screens do.
//
// A reply that writes the signed-in record goes into the record of the user
// who sent the request, and into no other: a sign-out, or another user's
// sign-in, while it was on its way leaves the record alone.
namespace accounts {

using Done = std::function<void()>;
// The user a sign-in or registration reply signs in: the record under
// `info`, with the access key the reply carries at its root. A confirmed
// reply without a key, or whose `info` is no object, is Damaged.
using SignedIn = std::function<void(const LMRUserInfoModelPtr& user)>;
// The text the server confirms with, under `info`; a confirmation whose
// `info` is no text, or an empty one, is Damaged.
using Confirmed = std::function<void(const QString& message)>;

// POST /user/login: an identity (phone or e-mail) and a password.
void login(const QString& identity, const QString& password, SignedIn success, requests::Failed failure,
           QObject* context = nullptr);

// POST /user/channelLogin for a social platform's account, from the profile
// the platform gave. False, with nothing sent, when the profile names no
// account.
bool channelLogin(const QString& platformName, const QVariantMap& profile, SignedIn success,
                  requests::Failed failure, QObject* context = nullptr);

struct PhoneRegistration {
    QString phone;
    QString password;
    QString code;
    QString nickname;
};
// POST /user/register with a phone number and its verification code.
void phoneRegister(const PhoneRegistration& registration, SignedIn success, requests::Failed failure,
                   QObject* context = nullptr);
// POST /user/register with an e-mail address.
void emailRegister(const QString& email, const QString& password, SignedIn success, requests::Failed failure,
                   QObject* context = nullptr);

struct PasswordReset {
    QString type; // "phone" or "email"
    QString identity;
    QString password;
    QString code;
};
// POST /user/findPassword: a new password for an identity, with the code sent to it.
void findPassword(const PasswordReset& reset, Confirmed success, requests::Failed failure,
                  QObject* context = nullptr);

// POST /api/changePassword.
void changePassword(const QString& oldPassword, const QString& newPassword, Done success,
                    requests::Failed failure, QObject* context = nullptr);

struct Binding {
    bool bind = true;    // false: unbind
    bool isPhone = true; // the record's phone, else its e-mail address
    QString type;        // as the server names the kind of identity
    QString identity;
    QString code;
    qint64 uid = 0;
    QString password; // the account's first password, set with its first bind; empty: none sent
};
// POST /user/bind or /user/unbind. On success the sender's record gains (or
// loses) the identity, and a bind marks it as having a password.
void bindIdentity(const Binding& binding, Confirmed success, requests::Failed failure,
                  QObject* context = nullptr);

struct Profile {
    QString nickname;
    QString signature;
    int gender = 0; // 0 unset, 1 male, 2 female
};
// POST /api/updateUserInfo. The values the server confirms go into the
// sender's record; a confirmation without them leaves the record as it is.
void updateUserInfo(const Profile& profile, Done success, requests::Failed failure,
                    QObject* context = nullptr);

// A confirmed avatar upload.
struct SavedAvatar {
    QString url;
    // The uploader's record, holding the new address; none once they have
    // signed out, when nothing here is theirs to change.
    LMRUserInfoModelPtr user;
    // Keeps the loaded picture in the uploader's record while they stay signed in.
    std::function<void(const QImage& picture)> keepPicture;
};
// The protected POST /api/updateAvatar of a JPEG (the part `upfile`, named
// img.jpg). A confirmation without the new address fails as Damaged.
void updateAvatar(const QByteArray& jpeg, std::function<void(const SavedAvatar& saved)> success,
                  requests::Failed failure, QObject* context = nullptr);

// POST /api/feedback, signed with the address and the time.
void feedback(const QString& mail, const QString& content, Done success, requests::Failed failure,
              QObject* context = nullptr);

// POST /api/logout.
void logout(Done success, requests::Failed failure, QObject* context = nullptr);

} // namespace accounts
