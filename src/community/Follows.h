#pragma once

#include "core/Ids.h"
#include "core/ReactionStore.h"

#include <QObject>
#include <QString>

// Whether the signed-in user follows a user, as every screen showing that
// user shows it: the reaction store's state of kind User (`liked`: followed,
// `count`: that user's followers), so a follow given on one screen shows on
// every other one at once.
namespace community::follows {

QString idOf(const core::UserId& uid);

// This run's follows and unfollows of `uid` where there were any, else
// `followed` (what the screen's reply said).
bool isFollowed(const core::UserId& uid, bool followed);

// The follow button's tap: unfollows `uid` when `followed`, else follows.
// Only the server's success changes the state (for every screen, also when
// the tapping screen has gone meanwhile); a refusal or a failure leaves it,
// and the request's overlay says why. An answer that arrives after the
// signed-in user changed is left alone: the states were that user's.
void toggle(const core::UserId& uid, bool followed);

// Calls `show(followed)` in `context` for each change of `uid`'s state.
template <class F> void onChange(QObject* context, const core::UserId& uid, F show) {
    QObject::connect(
        &reactions::Store::shared(), &reactions::Store::changed, context,
        [id = idOf(uid), show](reactions::Kind kind, const QString& changed, const reactions::State& s) {
            if (kind == reactions::Kind::User && changed == id) show(s.liked);
        });
}

} // namespace community::follows
