#pragma once

#include "LMRUserInfoModel.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class QObject;

// What every request says about who sends it: the access key of the signed-in
// user (empty when nobody is), the device key, the version, the user agent,
// and the signed-in user's record. The request factory and the common
// parameters read these from `Session::current()` and from nowhere else.
//
// The sign-in state is held here and nowhere else, and read from here by
// everyone who asks who is signed in; it changes through `signIn`, `signOut`,
// the start-up refresh of the record (through `SignedInRecord`) and `restore`.
// The device key and version belong to the installation and are read when the
// value is made. The user agent is the one kept for the installation under
// KeyUserAgent in the cache file, read from there once a run (by the first
// request) and kept here; when the installation has none, the shell reads it
// from the web engine at launch and hands it over with `setUserAgent`.
struct Session {
    QString accessKey;
    QString deviceKey;
    QString version;
    QString userAgent; // empty until the shell has read one
    LMRUserInfoModelPtr user;

    static constexpr char Channel[] = "AppStore";
    static constexpr char Os[] = "iOS";

    bool isSignedIn() const { return !accessKey.isEmpty(); }
    // The five common parameters (dk, ak, v, channel, os) with `fields` added
    // over them: the caller's value wins for an equal key.
    QVariantMap commonParameters(const QVariantMap& fields = {}) const;
    // The product header's value: "ak=…&dk=…&v=…&channel=AppStore".
    QString productHeader() const;

    static Session current();
    // `current()` without the user agent, which is the one part read from the
    // cache file: all the common parameters and the product header need.
    static Session identity();
    // The sign-in half of `current()` alone: whether anybody is signed in (an
    // access key is held), the key and the record.
    static bool anyoneSignedIn();
    static QString currentAccessKey();
    static LMRUserInfoModelPtr currentUser();

    // The user a sign-in or registration signed in, their record holding the
    // access key the reply gave: the record is saved under KeyUserInfo,
    // becomes the session's, the sign-in hooks run and, when `mode` is given,
    // the sign-in notice is posted with it. False, with nothing changed, for
    // no record or one without an access key.
    static bool signIn(const LMRUserInfoModelPtr& user, const QString& mode = {});
    // Forgets the user: the stored record (in the user defaults and its copy
    // in the cache file) and the user's own cached lists go, the sign-out
    // hooks run (the configuration clears the new-message flag), then the
    // sign-out notice is posted.
    static void signOut();
    // The user agent of every request from now on: with `keep`, also the
    // installation's (saved under KeyUserAgent in the cache file); without,
    // for this run only. An empty text changes nothing.
    static void setUserAgent(const QString& agent, bool keep = true);

    // The record and key as read back from the stores at start-up, or as a
    // test sets them; no hook runs and nothing is saved.
    static void restore(const LMRUserInfoModelPtr& user, const QString& accessKey);

    // Runs after every sign-in, once the record and key are in place and
    // before the notice: the layers above the core hang their part of a
    // sign-in here (the shell sends the device token again).
    static void addSignedInHook(std::function<void()> hook);
    // Runs at every sign-out, once the record and key are gone and before the
    // notice.
    static void addSignedOutHook(std::function<void()> hook);
};
