/*
 * Gates actions behind sign-in. Each overload returns true while a session exists; otherwise it
 * presents the sign-in screen over host and returns false.
 */
#include "LikeTap.h"

#include "FunctionLogin.h"
#include "core/Function.h"
#include "core/Session.h"

namespace shell {

bool signedInOrAsk(QWidget* host) {
    if (Session::anyoneSignedIn()) return true;
    presentLoginViewController(host);
    return false;
}

bool signedInOrAsk(platform::ViewController* host) {
    if (Session::anyoneSignedIn()) return true;
    presentLoginViewController(host);
    return false;
}

} // namespace shell
