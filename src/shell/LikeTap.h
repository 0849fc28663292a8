#pragma once

#include "core/ReactionStore.h"

#include <optional>

class QWidget;
namespace platform {
class ViewController;
}

namespace shell {

// Signed in; otherwise the sign-in screen is presented over `host`'s screen
// (or over `host`, a screen).
bool signedInOrAsk(QWidget* host);
bool signedInOrAsk(platform::ViewController* host);

// The one way every host likes or unlikes a thing. Signed out: the sign-in
// screen is presented over `host`'s screen, nothing changes and nothing is
// given back. Signed in: the reaction store takes the tap (see
// reactions::Store::tap: the count never below 0, `send` writes it, a refusal is
// the store's to undo) and the state every host now shows is given back.
template <class Host, class K>
std::optional<reactions::State> tapLike(Host* host, const core::Id<K>& id, const reactions::State& shown,
                                        const reactions::Send& send,
                                        const platform::CodablePtr& record = {}) {
    if (!signedInOrAsk(host)) return std::nullopt;
    return reactions::Store::shared().tap(id, shown, send, record);
}

} // namespace shell
