#pragma once

#include "LMRSocialModels.h"
#include "core/RequestLayer.h"
#include "core/SignedInRecord.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class QWidget;

// What several pages do with the signed-in user's record.
namespace community {

// Copies the thirteen fields a public profile refreshes into the record, in
// this order: avatar, role, leveltitle, levelnum, nickName, isSigned,
// guess_pass, dailyCount, likedNum, ticket, originalNum, next_ticket,
// next_leveltitle. The other fields stay.
void copyRefreshedFields(const LMRGetUserInfoModel& profile, LMRUserInfoModel& user);

// Asks for the signed-in user's public profile and copies its fields into the
// record, which is then archived under KeyUserInfo. An answer that arrives
// after a sign-out or a change of user (another access key) writes nothing.
// Nothing happens once `context` is gone; `answered` runs after every profile
// that came (copied or not), `failed` when none came. Nothing is sent when
// nobody is signed in: false then.
bool refreshSignedInUser(QObject* context = nullptr, std::function<void()> answered = {},
                         requests::Failed failed = {});

// An exchange, a check-in or a task claim changed `who`'s tickets: the
// `spent` tickets, where known, come off the balance at once, and the record
// is asked for again for the server's word. Every screen showing the balance
// follows the record's notice. Nothing once `who` is no longer signed in.
void ticketsChanged(const SignedInRecord& who, qint64 spent = 0);

// The guess entry's red dot and its tap: the dot shows until the user taps
// the entry, then not before the next day (Function::isShowGuessRedDot).
bool showsGuessRedDot();
void guessEntryTapped();

// The painter's upload pick: a picker over the photo library offering all it
// has, presented over `presenter`'s screen. A still picture closes it and
// reaches `picked` as upright JPEG of quality 1.0; another kind of media is
// ignored with the picker left open; cancelling closes it.
void pickPaintingForUpload(QWidget* presenter, std::function<void(const QByteArray& jpeg)> picked);

} // namespace community
