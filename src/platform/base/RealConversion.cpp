#include "platform/base/RealConversion.h"

#include <QTimeZone>
#include <cmath>

namespace platform {

qint64 integerFromReal(double d) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d >= kLimit || d < -kLimit) return 0;
    return qint64(d);
}

QDateTime dateFromSeconds(double seconds) {
    constexpr double kMaxSeconds = 8.64e12; // 100 million days
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

} // namespace platform
