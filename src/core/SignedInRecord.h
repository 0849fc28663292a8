#pragma once

#include "LMRUserInfoModel.h"

#include <QString>
#include <functional>

// The session's rule for a reply that writes the signed-in user's record: it
// applies only to the user who sent the request (see Session.cpp). Take `current()` when the
// request is sent and apply the reply through it; a sign-out, or another
// user's sign-in, while the reply was on its way leaves the record alone.
// The user is told by the access key of the sign-in, so a refresh that
// replaces the record object in between keeps it the same user's.
class SignedInRecord {
public:
    // Whoever is signed in now; nobody gives a record no change applies to.
    static SignedInRecord current();

    // That user is still the one signed in.
    bool isCurrent() const;
    // The record of that user while signed in, else none.
    LMRUserInfoModelPtr user() const;
    // Every change of the signed-in record goes through here: `edit` is
    // applied to that user's record, the record is archived under KeyUserInfo
    // (unless `save` is InMemory, for what the next refresh brings anyway)
    // and NotificationSignedInUserChanged is posted. False, with nothing
    // changed, once the user has gone.
    enum class Save { Archive, InMemory };
    bool change(const std::function<void(LMRUserInfoModel&)>& edit, Save save = Save::Archive) const;
    // The server's whole record of that user takes the place of the one held
    // (the access key kept), archived and told as by `change`. False, with
    // nothing changed, once the user has gone.
    bool replace(LMRUserInfoModel fresh) const;

private:
    QString m_ak;
};
