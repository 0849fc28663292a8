#pragma once

#include "platform/base/DataFolder.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>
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
// A binary list whose shared references would expand into many more values
// than the file holds (four times its objects and references) is refused; a
// long list of plain records expands into about as many as it holds.

// XML or binary, detected from the bytes. nullopt when the bytes are not a
// property list, or hold a text or key with U+0000, or nest too deep.
std::optional<QVariant> parse(const QByteArray& bytes);
// Empty with *ok = false when the value holds something a property list cannot
// (or, in the binary form, a UID over 32 bits, which libplist does not read).
// U+0000 is left out of texts and keys: the format's texts cannot hold it; a
// lone surrogate is written as "?". XML is libplist's writer, whose
// dictionary holds keys that become one that way once, where the first
// stands, with the value of the last in the map's order: the values of the
// others are not written, and so not looked at (one may nest too deep, or be
// no property-list value). The binary form is written here, in time that
// grows with the value (libplist's grows with its square).
QByteArray serialize(const QVariant& value, Format format, bool* ok = nullptr);
bool isPlistValue(const QVariant& value);
// Bytes that serialize(value, Format::Xml) takes at least, told from the value
// alone: its texts and keys as UTF-8 as the list holds them (keys that become
// one key there, as a lone surrogate becomes "?", counted once), its data in
// base64 and the shortest form of each element, without the writer's layout
// (indents, line breaks), which adds a few hundredths. -1 for a value that is
// no property-list value.
qint64 xmlBytesAtLeast(const QVariant& value);
// serialize(value, Format::Xml), when it takes at most `maxBytes`. A larger
// list is found out without being made whole: where xmlBytesAtLeast already
// says so, nothing is made; else a dictionary is made one entry at a time
// (the same bytes), and the making stops at the first entry that passes the
// bound or would pass it, so that finding a list too large costs at most
// about `maxBytes` of writing.
struct BoundedXml {
    QByteArray bytes; // the list; empty when over the bound or no property-list value
    bool over = false;
    qint64 atLeast = 0; // over the bound: bytes it would take at least
    qint64 made = 0;    // bytes the writer made on the way, the list's own included
};
BoundedXml serializeXml(const QVariant& value, qint64 maxBytes);
// What parse(serialize(value, Format::Xml)) gives, worked out without doing it
// where that is certain (texts, data, numbers, booleans, arrays and
// dictionaries of them); nullopt where only the round trip can tell (dates,
// -0.0 and other reals that are not finite, texts with U+0000, a broken
// surrogate or a leading byte-order mark, anything not a property-list value).
std::optional<QVariant> xmlRoundTrip(const QVariant& value);

// A binary property list made one object at a time, for a caller that makes
// its values as it goes (the keyed archiver) rather than holding them all in
// a QVariant first; serialize() writes the binary form with it. Objects may be
// made in any order, a container from objects already made. Equal texts,
// numbers, dates and UIDs are one object, as libplist writes them; references
// are as wide as the count of objects needs. What serialize() refuses makes
// `ok()` false. Its time grows with the list (libplist's own writer looks each
// object up in a hash table of a fixed size, and so grows with its square).
class BinaryWriter {
public:
    using Ref = quint32;
    BinaryWriter();
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    // A whole value, a container with everything it holds.
    Ref value(const QVariant& v);
    Ref text(const QString& s);
    Ref uid(quint64 v);
    Ref array(const Ref* elements, qsizetype n);
    Ref dict(const Ref* keys, const Ref* values, qsizetype n);
    bool ok() const;
    // The list whose top object is `top`; empty once something was refused.
    // The writer is spent.
    QByteArray finish(Ref top);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A binary property list read one object at a time through its offset table,
// without following references: a container gives the indices of its
// elements. parse() checks a whole list with it before building anything; a
// caller that must read what it can of a list parse() refused (too many
// nodes, a U+0000 in a text) reads the objects it needs here, each at the cost
// of its own bytes.
class BinaryObjects {
public:
    explicit BinaryObjects(const QByteArray& bytes);

    // The trailer names a top object and an offset table inside the bytes.
    bool isValid() const { return m_ok; }
    quint64 top() const { return m_top; }
    quint64 count() const { return m_count; }

    enum class Kind { Invalid, Simple, Int, Real, Date, Data, Text, Uid, Array, Set, Dict };
    // Where an object is and what it holds, checked against the bytes but
    // not decoded.
    struct Span {
        Kind kind = Kind::Invalid;
        uchar marker = 0;
        quint64 start = 0;  // first byte after the marker and length
        quint64 length = 0; // bytes, characters, elements, or pairs for a dictionary
        // References that follow `start` (a dictionary's keys, then its values).
        quint64 references() const {
            return kind == Kind::Array || kind == Kind::Set ? length : kind == Kind::Dict ? 2 * length : 0;
        }
    };
    Span span(quint64 index) const;
    // True when a text's characters include U+0000.
    bool holdsNul(const Span& text) const;

    struct Object : Span {
        qint64 integer = 0; // Int (up to 8 bytes), Uid
        double real = 0;    // Real; Date, in seconds from 2001-01-01
        bool boolean = false;
        QString text; // Text, with any U+0000 left out
    };
    Object object(quint64 index) const;

    // Reference `i` after a container's start: element `i` of an array or
    // set, key `i` of a dictionary.
    quint64 reference(const Span& container, quint64 i) const;
    // The value of pair `i` of a dictionary.
    quint64 value(const Span& dict, quint64 i) const { return reference(dict, dict.length + i); }
    // A dictionary's entries whose keys are texts, by key.
    QHash<QString, quint64> entries(const Span& dict) const;

private:
    quint64 be(quint64 at, unsigned n) const;

    QByteArray m_bytes; // kept, so that the reader never outlives them
    const uchar* m_p;
    quint64 m_size;
    bool m_ok = false;
    unsigned m_offsetSize = 0, m_refSize = 0;
    quint64 m_count = 0, m_top = 0, m_table = 0;
};

// Files larger than this are not read: they count as damaged.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

// Whole-file helpers. readFile gives nullopt for a file that cannot be read,
// is too large or is not a property list. writeFile writes inside the data folder only (see
// DataFolder), atomically, and applies `permissions` when given.
std::optional<QVariant> readFile(const QString& path);
// The bytes readFile would parse: nullopt for a file that is not a regular
// file, cannot be read or is larger than `maxBytes`.
std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes = kMaxFileBytes);
bool writeFile(const QString& path, const QVariant& value, Format format,
               QFileDevice::Permissions permissions = {});
// writeFile, telling what became of the write (a value that is no property
// list is Refused).
DataFolder::WriteResult write(const QString& path, const QVariant& value, Format format,
                              QFileDevice::Permissions permissions = {});

} // namespace plist
} // namespace platform

Q_DECLARE_METATYPE(platform::PlistUid)
