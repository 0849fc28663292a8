#pragma once

#include "BuildOptions.h"
#include "platform/base/PropertyList.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The cache file's large data values (the archive of a long list) kept as the
// text of their element in the bytes read from the file: decoded when
// something first reads them, and written back as that same text while nothing
// replaces them, so that a launch that saves a counter neither decodes nor
// encodes a 20 MB list. It is built in only with LUMORA_LARGE_VALUES_AS_TEXT;
// otherwise the file is parsed and written whole and these are the plain
// operations. What it buys, at 20,000 download records (a 22 MB file): the
// first frame's parse of the whole file, and on the writer thread a save's
// base64 (0.13 G instructions) and about 3,600 page faults of the buffers the
// XML writer fills and copies (bench_download_list, bench/README.md).

namespace cachefile {

#if LUMORA_LARGE_VALUES_AS_TEXT
// The file's bytes parsed, its long data elements of the top dictionary kept
// as their text: what a whole parse gives, but for them.
std::optional<QVariant> parseKeepingLargeData(const QByteArray& bytes);
// The file's bytes for `all`, whose kept values are written as their text;
// `plainAll` is `all` as the XML writer saw it (each kept value a short
// stand-in).
QByteArray serializeKeepingLargeData(const QVariantMap& all, QVariantMap* plainAll, bool* ok);
// A kept value's bytes; any other value as it is.
QVariant plainValue(const QVariant& v);
bool isKeptText(const QVariant& v);
// What an archive made here is stored as: a long one as the text the file's
// writer would make for it, made on the calling thread.
QVariant storedArchive(const QByteArray& archive);
#else
inline std::optional<QVariant> parseKeepingLargeData(const QByteArray& bytes) {
    return platform::plist::parse(bytes);
}
inline QByteArray serializeKeepingLargeData(const QVariantMap& all, QVariantMap* plainAll, bool* ok) {
    *plainAll = all;
    return platform::plist::serialize(all, platform::plist::Format::Xml, ok);
}
inline QVariant plainValue(const QVariant& v) {
    return v;
}
inline bool isKeptText(const QVariant&) {
    return false;
}
inline QVariant storedArchive(const QByteArray& archive) {
    return archive;
}
#endif

} // namespace cachefile
