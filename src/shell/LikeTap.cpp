#include "LikeTap.h"

#include "FunctionLogin.h"
#include "core/Function.h"

namespace shell {

bool signedInOrAsk(QWidget* host) {
    if (FunctionBase::login()) return true;
    presentLoginViewController(host);
    return false;
}

bool signedInOrAsk(platform::ViewController* host) {
    if (FunctionBase::login()) return true;
    presentLoginViewController(host);
    return false;
}

} // namespace shell
