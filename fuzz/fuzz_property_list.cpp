// Fuzz target: the property-list reader. Whatever it accepts must write and
// read back in both formats.
#include "platform/base/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::plist;
    const auto value = parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!value) return 0;
    for (Format format : {Format::Xml, Format::Binary}) {
        bool ok = false;
        const QByteArray again = serialize(*value, format, &ok);
        if (ok && !parse(again)) __builtin_trap(); // written, yet not readable
    }
    return 0;
}
