/*
 * Keeps follow state in the shared reaction store, keyed by the text of the user id's integer
 * form. Once this run has stored a state for a user, it wins over what a screen's reply said.
 * toggle sends a follow or an unfollow behind an action overlay, and only a success flips `liked`
 * and moves the follower count by one.
 */
#include "Follows.h"

#include "LMRConnectionHelper.h"
#include "core/Session.h"
#include "shell/ActionFeedback.h"

namespace community::follows {

QString idOf(const core::UserId& uid) {
    return QString::number(uid.toInt());
}

bool isFollowed(const core::UserId& uid, bool followed) {
    return reactions::Store::shared().stateOr(core::UserId(idOf(uid)), {followed, 0}).liked;
}

void toggle(const core::UserId& uid, bool followed) {
    // The access key is captured when the request is sent, so an answer arriving after another
    // account signed in is dropped.
    const auto ended = [uid, followed, sentBy = Session::currentAccessKey()](const auto& why) {
        if (why || Session::currentAccessKey() != sentBy) return;
        reactions::Store& store = reactions::Store::shared();
        reactions::State state = store.stateOr(core::UserId(idOf(uid)), {followed, 0});
        // If the state already reads the new value, for example because another tap's success came
        // first, nothing is written and the count is not moved twice.
        if (state.liked == !followed) return;
        state.liked = !followed;
        // qMax keeps the count at zero or above: an unfollow from a stored count of 0 leaves 0,
        // not -1.
        state.count = qMax<qint64>(state.count + (state.liked ? 1 : -1), 0);
        store.put(core::UserId(idOf(uid)), state);
    };
    // No context: the answer counts for the screens still showing the user,
    // and the overlay ends whatever became of the screen that asked.
    if (followed)
        LMRConnectionHelper::unattentionUser(
            uid, shell::ActionOverlay::over({QStringLiteral("取消关注..."), QStringLiteral("取消关注成功！"),
                                             QStringLiteral("取消关注失败！")},
                                            ended));
    else
        LMRConnectionHelper::attentionUser(
            uid, shell::ActionOverlay::over({QStringLiteral("关注中..."), QStringLiteral("关注好友成功！"),
                                             QStringLiteral("关注好友失败！")},
                                            ended));
}

} // namespace community::follows
