// Fuzz target: the binary property-list writer, checked by the readers, and
// the XML writer that makes a dictionary one entry at a time, checked against
// libplist's. The first byte chooses what the rest is:
//  - even: a property list (XML or binary); what the reader accepts is
//    written in the binary form and must read back as the same value;
//  - odd: a recipe for a value (below), which may hold what no reader gives:
//    U+0000, lone surrogates, keys that become one key when written, any
//    integer, real or UID, long and deep lists. What is written must read
//    back as the value the writer promises (U+0000 left out, a lone surrogate
//    as "?", keys that become one as one with the value of the last,
//    integers as 64-bit), and a value the writer refuses must be one it may
//    refuse (a UID over 32 bits, too deep).
// Every list written is also walked object by object with the object reader.
// Every value is also written as XML by libplist, and its least size
// (plist::xmlBytesAtLeast) must never be more than that; a dictionary is also
// written entry by entry (plist::serializeXml), which must give the same
// bytes, and a bound of their size must let it through where one byte less
// stops it.
// Each input has a budget (kBudget): a value costs one, its text or data one
// more for every 64 bytes, and the tabs that indent its lines in the XML one
// more for every 64 (a tab a level; data deeper than eight levels goes nine
// bytes a line there, so a kilobyte of it 256 levels down takes 29 KB of
// XML; a UID is a dictionary of one key there, four lines); a recipe stops
// making values when it is spent, and a parsed list that costs more is not
// written. Larger lists (more than 65,535 objects, megabytes of data, a deep
// one's megabyte of indents) are the unit tests' (tests/platform): here they
// would take seconds an input, and the fuzzer would run a few a second.
#include "platform/base/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "plist writer: %s\n", what);
    std::abort();
}

// What one input may make or write: enough for more objects than one-byte
// references reach and for offsets over 16 bits (128 KB of data), and a few
// milliseconds an input.
constexpr qint64 kBudget = 2'000;
constexpr qint64 kBytesPerCost = 64;

// The lines of `bytes` of data in the XML, counted as deep data is written.
qint64 dataLines(qint64 bytes) {
    return 1 + bytes / 9;
}

// Reads the recipe's bytes in order; past the end everything is zero.
struct Recipe {
    const uint8_t* p;
    size_t left;
    qint64 budget = kBudget * kBytesPerCost; // what is left of it, in 64ths
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    quint64 bytes(unsigned n) {
        quint64 v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = (v << 8) | byte();
        return v;
    }
};

// The text the writer promises to write for `s`.
QString written(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isNull()) continue;
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(s.at(++i));
        } else {
            out.append(c.isSurrogate() ? QChar(u'?') : c);
        }
    }
    return out;
}

// A key from the recipe: mostly a number and a letter, which no other key
// becomes; now and then one to four code units of those that become others
// when written (U+0000 left out, a lone surrogate as "?"), so that keys meet.
QString key(Recipe& r, unsigned n) {
    const uint8_t b = r.byte();
    if (b < 234) return QString::number(n, 36) + QChar(u'a' + b % 26);
    static constexpr char16_t units[] = {u'?', 0xD800, 0xDC00, 0, u'k', 0xDBFF, 0xDFFF, 0xFEFF};
    QString k;
    for (unsigned i = 0; i <= (b - 234u) % 4; ++i)
        k.append(QChar(units[r.byte() % std::size(units)]));
    return k;
}

// Builds a value from the recipe, and beside it the value the readers must
// give for it. `refusable` is set where the writer may refuse the value.
void build(Recipe& r, int depth, QVariant* value, QVariant* expected, bool* refusable) {
    const uint8_t op = r.byte();
    r.budget -= kBytesPerCost + depth;               // the value and its line's indent
    if (depth > plist::kMaxDepth) *refusable = true; // too deep to be written
    switch (op % 10) {
    case 0: { // a text of UTF-16 code units as they come
        QString s;
        for (unsigned n = r.byte(); n > 0 && r.left; --n)
            s.append(QChar(char16_t(r.bytes(2))));
        r.budget -= s.size() * 2;
        *value = s;
        *expected = written(s);
        return;
    }
    case 1: { // an integer, in one of the widths a caller may hand in
        const quint64 bits = r.bytes(1u << (op / 10 % 4));
        switch (op / 40) {
        case 0:
            *value = qlonglong(bits);
            break;
        case 1:
            *value = int(qint32(bits));
            break;
        case 2:
            *value = uint(quint32(bits));
            break;
        default:
            *value = QVariant::fromValue(quint64(bits));
            break;
        }
        *expected = qlonglong(value->typeId() == QMetaType::ULongLong ? value->toULongLong()
                                                                      : quint64(value->toLongLong()));
        return;
    }
    case 2: // a real, any bits
        *value = std::bit_cast<double>(r.bytes(8));
        *expected = *value;
        return;
    case 3:
        *value = bool(op & 0x10);
        *expected = *value;
        return;
    case 4: { // data
        QByteArray d;
        for (unsigned n = r.bytes(2) % 1024; n > 0 && r.left; --n)
            d.append(char(r.byte()));
        r.budget -= d.size() + depth * (dataLines(d.size()) - 1);
        *value = d;
        *expected = d;
        return;
    }
    case 5: { // a date within seventeen years of 2001
        const qint64 ms = qint64(r.bytes(5)) - (qint64(1) << 39);
        *value = QDateTime::fromMSecsSinceEpoch(978307200000 + ms, QTimeZone::utc());
        *expected = *value;
        return;
    }
    case 6: { // a UID, over 32 bits now and then
        const quint64 uid = r.bytes(op & 0x10 ? 8 : 4);
        r.budget -= kBytesPerCost + 3 * depth + 2; // the XML's dictionary of one key: four lines
        *value = QVariant::fromValue(PlistUid{uid});
        *expected = *value;
        if (uid > 0xffffffffull) *refusable = true;
        return;
    }
    case 7:
    case 8: { // a list or a dictionary of the next elements; now and then the same element many times
        if (depth > plist::kMaxDepth + 2 || r.budget <= 0) {
            *value = *expected = QVariantList{};
            return;
        }
        r.budget -= depth; // the closing line
        const unsigned n = r.byte();
        const unsigned repeat = op & 0x80 ? 300 * (1 + (op >> 4 & 7)) : 1;
        QVariantList list, expectedList;
        QVariantMap map, expectedByKey;
        for (unsigned i = 0; i < n && r.left && r.budget > 0; ++i) {
            QVariant v, e;
            const qint64 before = r.budget;
            build(r, depth + 1, &v, &e, refusable);
            // Each copy is written again in full: it costs what the first did.
            const qint64 weight = std::max<qint64>(kBytesPerCost, before - r.budget);
            for (unsigned k = 0; k < repeat && (k == 0 || r.budget > 0); ++k) {
                if (k) r.budget -= weight;
                if (op % 10 == 7) {
                    list.append(v);
                    expectedList.append(e);
                } else {
                    r.budget -= depth + 1; // the key's line
                    const QString name = key(r, i * repeat + k);
                    map.insert(name, v);
                    expectedByKey.insert(name, e);
                }
            }
        }
        if (op % 10 == 7) {
            *value = list;
            *expected = expectedList;
        } else {
            // Keys that become one: the value of the last in the map's order.
            QVariantMap expectedMap;
            for (auto it = expectedByKey.cbegin(); it != expectedByKey.cend(); ++it)
                expectedMap.insert(written(it.key()), it.value());
            *value = map;
            *expected = expectedMap;
        }
        return;
    }
    default: { // a text many times over: one object, many references
        const QString s = QStringLiteral("text %1").arg(r.byte());
        const qint64 most = op & 0x80 ? 70000 : 300;
        const qint64 each = kBytesPerCost + depth + 1; // a line a level deeper
        const qint64 n = std::min<qint64>(qint64(r.bytes(2)) % most, std::max<qint64>(r.budget, 0) / each);
        r.budget -= n * each;
        // Its texts are a level deeper, and are not made by build(): one past
        // the deepest level is refused as any value there is.
        if (n > 0 && depth + 1 > plist::kMaxDepth) *refusable = true;
        *value = *expected = QVariantList(n, s);
        return;
    }
    }
}

// Whether `got` is what reading back a list written from `want` must give.
// Dates: libplist's reader gives whole seconds and microseconds apart, and so
// loses up to a second's fraction (and its sign before 2001).
bool same(const QVariant& want, const QVariant& got) {
    if (want.metaType() == QMetaType::fromType<PlistUid>())
        return got.metaType() == want.metaType() && got.value<PlistUid>() == want.value<PlistUid>();
    if (got.typeId() != want.typeId()) return false;
    switch (want.typeId()) {
    case QMetaType::Double:
        return std::bit_cast<quint64>(want.toDouble()) == std::bit_cast<quint64>(got.toDouble());
    case QMetaType::QDateTime:
        return std::llabs(want.toDateTime().toMSecsSinceEpoch() - got.toDateTime().toMSecsSinceEpoch()) <
               2000;
    case QMetaType::QVariantList: {
        const QVariantList a = want.toList(), b = got.toList();
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!same(a.at(i), b.at(i))) return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap a = want.toMap(), b = got.toMap();
        if (a.keys() != b.keys()) return false;
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!same(it.value(), b.value(it.key()))) return false;
        return true;
    }
    default:
        return want == got;
    }
}

// What `v`, at `depth`, costs of the budget (in 64ths), counted until it is
// over `most`.
qint64 cost(const QVariant& v, qint64 most, int depth = 0) {
    const qint64 line = kBytesPerCost + depth;
    if (v.metaType() == QMetaType::fromType<PlistUid>()) return 2 * line + 3 * depth + 2;
    switch (v.typeId()) {
    case QMetaType::QString:
        return line + v.toString().size() * 2;
    case QMetaType::QByteArray: {
        const qint64 n = v.toByteArray().size();
        return line + n + depth * (dataLines(n) - 1);
    }
    case QMetaType::QVariantList: {
        qint64 c = line + depth;
        for (const QVariant& e : v.toList())
            if ((c += cost(e, most - c, depth + 1)) > most) break;
        return c;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        qint64 c = line + depth;
        for (auto it = m.begin(); it != m.end() && c <= most; ++it)
            c += kBytesPerCost + depth + 1 + it.key().size() * 2 + cost(it.value(), most - c, depth + 1);
        return c;
    }
    default:
        return line;
    }
}

// Every object of the list, read one at a time.
void walk(const QByteArray& bytes) {
    const plist::BinaryObjects objects(bytes);
    if (!objects.isValid()) fail("the object reader refuses the list");
    for (quint64 i = 0; i < objects.count(); ++i) {
        const auto o = objects.object(i);
        if (o.kind == plist::BinaryObjects::Kind::Invalid) fail("an object the object reader cannot read");
        for (quint64 k = 0; k < o.references(); ++k)
            if (objects.reference(o, k) >= objects.count()) fail("a reference out of range");
    }
}

// The XML of `value`, whole (libplist's) and, for a dictionary, entry by
// entry, and its bounds. Any other value is made whole by serializeXml too:
// only its least is checked.
void checkXml(const QVariant& value) {
    bool ok = false;
    const QByteArray whole = plist::serialize(value, plist::Format::Xml, &ok);
    const qint64 size = whole.size();
    const qint64 least = plist::xmlBytesAtLeast(value);
    if (ok && (least < 0 || least > size)) fail("the least size of the XML is more than its size");
    if (value.typeId() != QMetaType::QVariantMap) return;
    const plist::BoundedXml fits = plist::serializeXml(value, ok ? size : qint64(1) << 40);
    if (!ok) {
        if (!fits.bytes.isEmpty() || fits.over) fail("XML made entry by entry of a value libplist refuses");
        return;
    }
    if (fits.over || fits.bytes != whole) fail("the XML made entry by entry is not libplist's");
    const plist::BoundedXml over = plist::serializeXml(value, size - 1);
    if (!over.over || !over.bytes.isEmpty()) fail("XML over its bound by a byte let through");
    // Over the bound, and never more than the XML takes: its size.
    if (over.atLeast != size) fail("XML over its bound by a byte told another least than its size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    QVariant value, expected;
    bool refusable = false;
    if (data[0] % 2 == 0) {
        const auto parsed =
            plist::parse(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        if (!parsed || cost(*parsed, kBudget * kBytesPerCost) > kBudget * kBytesPerCost) return 0;
        value = expected = *parsed;
    } else {
        Recipe r{data + 1, size - 1};
        build(r, 0, &value, &expected, &refusable);
    }
    checkXml(value);
    bool ok = false;
    const QByteArray bytes = plist::serialize(value, plist::Format::Binary, &ok);
    if (!ok) {
        if (!refusable) fail("a value the writer must write was refused");
        return 0;
    }
    walk(bytes);
    const auto back = plist::parse(bytes);
    if (!back) fail("written, yet libplist's reader (or the checks before it) refuses it");
    if (!same(expected, *back)) fail("read back as another value");
    return 0;
}
