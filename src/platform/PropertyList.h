#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform {

// A keyed-archive object reference inside a property list.
struct PlistUid {
    quint64 value = 0;
    bool operator==(const PlistUid& o) const { return value == o.value; }
};

// Property lists as QVariant values:
//   string <-> QString, integer <-> qlonglong, real <-> double, boolean <-> bool,
//   data <-> QByteArray, date <-> QDateTime, array <-> QVariantList,
//   dictionary <-> QVariantMap, UID <-> PlistUid.
// Anything else cannot be written; there is no null in a property list.
namespace plist {

enum class Format { Xml, Binary };

// Arrays and dictionaries nest at most this deep (the top value is at depth 0);
// deeper lists are neither read nor written.
inline constexpr int kMaxDepth = 256;
// A binary list whose shared references would expand into more values than
// this, or into many more than the file holds, is refused.
inline constexpr quint64 kMaxNodes = 1'000'000;

// XML or binary, detected from the bytes. nullopt when the bytes are not a
// property list, or hold a text or key with U+0000, or nest too deep.
std::optional<QVariant> parse(const QByteArray& bytes);
// Empty with *ok = false when the value holds something a property list cannot.
// U+0000 is left out of texts and keys: the format's texts cannot hold it.
QByteArray serialize(const QVariant& value, Format format, bool* ok = nullptr);
bool isPlistValue(const QVariant& value);
// What parse(serialize(value, Format::Xml)) gives, worked out without doing it
// where that is certain (texts, data, numbers, booleans, arrays and
// dictionaries of them); nullopt where only the round trip can tell (dates,
// -0.0 and other reals that are not finite, texts with U+0000, a broken
// surrogate or a leading byte-order mark, anything not a property-list value).
std::optional<QVariant> xmlRoundTrip(const QVariant& value);

// Files larger than this are not read: they count as damaged.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

// Whole-file helpers. readFile gives nullopt for a file that cannot be read,
// is too large or is not a property list. writeFile writes inside the data folder only (see
// DataFolder), atomically, and applies `permissions` when given.
std::optional<QVariant> readFile(const QString& path);
bool writeFile(const QString& path, const QVariant& value, Format format,
               QFileDevice::Permissions permissions = {});

} // namespace plist
} // namespace platform

Q_DECLARE_METATYPE(platform::PlistUid)
