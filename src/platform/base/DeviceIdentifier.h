#pragma once

#include <QString>

namespace platform {

// A persistent identifier of this installation: 40 lower-case hexadecimal
// digits, made once and kept in {home}/Device, outside Library/Info and Caches,
// so that clearing caches or signing out keeps it.
class DeviceIdentifier {
public:
    static QString value();
    // Forget the in-memory copy (tests switch data homes).
    static void resetForTests();
};

} // namespace platform
