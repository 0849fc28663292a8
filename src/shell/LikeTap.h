#pragma once

#include "core/LikeStore.h"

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
// given back. Signed in: the like store takes the tap (see
// likes::Store::tap: the count never below 0, `send` writes it, a refusal is
// the store's to undo) and the state every host now shows is given back.
template <class Host, class K>
std::optional<likes::State> tapLike(Host* host, const core::Id<K>& id, const likes::State& shown,
                                    const likes::Send& send, const platform::CodablePtr& record = {}) {
    if (!signedInOrAsk(host)) return std::nullopt;
    return likes::Store::shared().tap(id, shown, send, record);
}

} // namespace shell
