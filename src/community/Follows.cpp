#include "Follows.h"

#include "LMRConnectionHelper.h"
#include "core/Session.h"

namespace community::follows {

QString idOf(const core::UserId& uid) {
    return QString::number(uid.toInt());
}

bool isFollowed(const core::UserId& uid, bool followed) {
    return likes::Store::shared().stateOr(core::UserId(idOf(uid)), {followed, 0}).liked;
}

void toggle(const core::UserId& uid, bool followed) {
    const auto confirmed = [uid, followed, sentBy = Session::currentAccessKey()] {
        if (Session::currentAccessKey() != sentBy) return;
        likes::Store& store = likes::Store::shared();
        likes::State state = store.stateOr(core::UserId(idOf(uid)), {followed, 0});
        if (state.liked == !followed) return;
        state.liked = !followed;
        state.count = qMax<qint64>(state.count + (state.liked ? 1 : -1), 0);
        store.put(core::UserId(idOf(uid)), state);
    };
    // No context: the answer counts for the screens still showing the user.
    if (followed)
        LMRConnectionHelper::unattentionUser(uid, confirmed, {});
    else
        LMRConnectionHelper::attentionUser(uid, confirmed, {});
}

} // namespace community::follows
