/*
 * Builds endpoint URLs and returns the three key strings. Each is read from the platform
 * configuration at every call, so a changed configuration shows in the next value returned.
 */
#include "LMRConstant.h"

#include "platform/base/Configuration.h"

namespace LMRConstant {

QString apiURL(const char* path) {
    return platform::Configuration::instance().apiBase() + QLatin1String(path);
}
QString webURL(const char* path) {
    return platform::Configuration::instance().webBase() + QLatin1String(path);
}

QString writeKey() {
    return platform::Configuration::instance().writeKey();
}
QString signKey() {
    return platform::Configuration::instance().signKey();
}
QString passwordSalt() {
    return platform::Configuration::instance().passwordSalt();
}

} // namespace LMRConstant
