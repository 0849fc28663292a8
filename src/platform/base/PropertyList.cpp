#include "platform/base/PropertyList.h"

#include "platform/base/DataFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <plist/plist.h>
#include <vector>

namespace platform::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kEpoch2001 = 978307200;

struct PlistGuard {
    plist_t p = nullptr;
    ~PlistGuard() {
        if (p) plist_free(p);
    }
};

// ---------------------------------------------------------------- checks before libplist
//
// libplist asserts when a string or key holds a NUL byte, and its binary
// reader (and the release of any tree) recurses once per level. Whatever it
// would choke on is refused here, before it builds anything.

// Binary lists: walks the object graph from the top object without
// recursion, refusing NULs in strings, references out of range, cycles, a
// depth over the limit, and graphs whose shared references would expand into
// many more nodes than the list holds.
class BinaryCheck {
public:
    // Each object and reference takes a byte at least: no list that passes
    // expands into more values than four times its size.
    explicit BinaryCheck(const QByteArray& bytes)
        : m_objects(bytes), m_maxNodes(4 * quint64(bytes.size()) + 1024) {}

    bool run() {
        if (!m_objects.isValid()) return false;
        const quint64 count = m_objects.count();
        m_height.assign(count, -1);
        m_nodes.assign(count, 0);
        m_onPath.assign(count, false);
        return walk(m_objects.top());
    }

private:
    using Span = BinaryObjects::Span;

    bool read(quint64 index, Span* o) const {
        *o = m_objects.span(index);
        return o->kind != BinaryObjects::Kind::Invalid && !m_objects.holdsNul(*o);
    }

    bool walk(quint64 top) {
        struct Frame {
            quint64 index;
            Span object;
            quint64 childCount = 0;
            quint64 next = 0;
            int height = 0;
            quint64 nodes = 1;
        };
        std::vector<Frame> path;
        Span o;
        if (!read(top, &o)) return false;
        path.push_back({top, o, o.references()});
        m_onPath[top] = true;
        // Objects and references the file holds: shared leaves (texts written
        // once, referred to often) expand to about this many values; shared
        // containers, which expand without bound, must stay within a few times it.
        quint64 held = 1 + o.references();
        const quint64 count = m_objects.count();
        while (!path.empty()) {
            Frame& f = path.back();
            if (f.next < f.childCount) {
                const quint64 c = m_objects.reference(f.object, f.next++);
                if (c >= count || m_onPath[c]) return false; // out of range or a cycle
                const int depth = int(path.size());          // depth of the child; the top is 0
                if (m_height[c] >= 0) {                      // seen before, from elsewhere
                    if (depth + m_height[c] > kMaxDepth) return false;
                    f.height = std::max(f.height, m_height[c] + 1);
                    f.nodes += m_nodes[c];
                    if (f.nodes > m_maxNodes) return false;
                    continue;
                }
                if (depth > kMaxDepth) return false;
                Span co;
                if (!read(c, &co)) return false;
                m_onPath[c] = true;
                held += 1 + co.references();
                path.push_back({c, co, co.references()});
                continue;
            }
            const Frame done = f;
            path.pop_back();
            m_onPath[done.index] = false;
            m_height[done.index] = done.height;
            m_nodes[done.index] = done.nodes;
            if (!path.empty()) {
                Frame& parent = path.back();
                parent.height = std::max(parent.height, done.height + 1);
                parent.nodes += done.nodes;
                if (parent.nodes > m_maxNodes) return false;
            }
        }
        return m_nodes[top] <= 4 * held + 1024;
    }

    BinaryObjects m_objects;
    quint64 m_maxNodes;
    std::vector<int> m_height;
    std::vector<quint64> m_nodes;
    std::vector<bool> m_onPath;
};

// XML lists: no NUL byte anywhere, and arrays and dictionaries nested no
// deeper than the limit. Comments, CDATA sections and declarations are
// skipped the way the reader skips them, so they cannot hide a closing tag.
bool xmlAcceptable(const QByteArray& bytes) {
    if (bytes.contains('\0')) return false;
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    const auto skipTo = [&](qsizetype from, const char* end) {
        const qsizetype at = bytes.indexOf(end, from);
        return at < 0 ? n : at + qsizetype(std::strlen(end));
    };
    const auto startsAt = [&](qsizetype at, const char* s) {
        const qsizetype len = qsizetype(std::strlen(s));
        return at + len <= n && std::memcmp(p + at, s, size_t(len)) == 0;
    };
    const auto isTag = [&](qsizetype at, const char* name) {
        const qsizetype len = qsizetype(std::strlen(name));
        if (!startsAt(at, name)) return false;
        const char c = at + len < n ? p[at + len] : '>';
        return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    int open = 0;
    qsizetype i = 0;
    while ((i = bytes.indexOf('<', i)) >= 0) {
        if (startsAt(i, "<!--")) {
            i = skipTo(i + 4, "-->");
        } else if (startsAt(i, "<![CDATA[")) {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < n && (p[i + 1] == '?' || p[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
        } else if (isTag(i + 1, "array") || isTag(i + 1, "dict")) {
            const qsizetype close = bytes.indexOf('>', i);
            if (close < 0) return false;
            if (p[close - 1] != '/' && ++open > kMaxDepth + 1) return false;
            i = close + 1;
        } else if (isTag(i + 2, "array") || isTag(i + 2, "dict")) {
            if (p[i + 1] == '/' && open > 0) --open;
            i += 2;
        } else {
            ++i;
        }
    }
    return true;
}

// ---------------------------------------------------------------- conversion

QString text(const char* s, uint64_t length) {
    if (!s) return {};
    const QByteArrayView bytes(s, qsizetype(length));
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; in a
    // stored text it is a character like any other.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom)(bytes);
    return QString::fromUtf8(bytes);
}

// Trees reach here only after the checks above: no NUL in a key (so the key
// getter's own check holds) and no deeper than the limit.
QVariant toVariant(plist_t node, int depth, bool* ok) {
    if (!node || depth > kMaxDepth) {
        *ok = false;
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(bool(b));
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QVariant(qlonglong(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return QVariant(text(s, len));
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* d = plist_get_data_ptr(node, &len);
        return QVariant(QByteArray(d, d ? qsizetype(len) : 0));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 ms = (qint64(sec) + kEpoch2001) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return QVariant::fromValue(PlistUid{v});
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        // Index access walks the node list from the start each time; iterate instead.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) break;
            list.append(toVariant(item, depth + 1, ok));
            if (!*ok) break;
        }
        free(it);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!key) break;
            map.insert(text(key, std::strlen(key)), toVariant(val, depth + 1, ok));
            free(key);
            if (!*ok) break;
        }
        free(it);
        return map;
    }
    default:
        *ok = false;
        return {};
    }
}

// A text or key as the list holds it, in UTF-8. The list's texts are C
// strings: a U+0000 would cut the text short, so it is left out (server
// texts arrive without it: ReplyEnvelope). A surrogate without its other half
// where it stands in `s` is written as "?", as the binary writer has it.
QByteArray asWritten(const QString& s) {
    const qsizetype n = s.size();
    const char16_t* u = reinterpret_cast<const char16_t*>(s.utf16());
    qsizetype i = 0;
    while (i < n && u[i] != 0 && !QChar::isSurrogate(u[i]))
        ++i;
    if (i == n) return s.toUtf8();
    QString t;
    t.reserve(n);
    for (i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c == 0) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            t.append(QChar(c));
            t.append(QChar(u[++i]));
        } else {
            t.append(QChar::isSurrogate(c) ? QChar(u'?') : QChar(c));
        }
    }
    return t.toUtf8();
}

// Whether `key` is written other than it is: it holds U+0000 or a surrogate
// without its other half. Only such a key can become the same key as another.
bool changesWhenWritten(const QString& key) {
    return key.contains(QChar(0)) || !key.isValidUtf16();
}

// A dictionary's entries as libplist's XML holds them: one entry for each
// key as written (asWritten). Where keys become one (lone surrogates U+D800
// and U+DC00 both "?", "k" and "k" with a U+0000), the entry stands where the
// first of them stands, with the value of the last, which replaced the
// others' in place.
struct WrittenEntry {
    QVariantMap::const_iterator key, value;
};
std::vector<WrittenEntry> writtenEntries(const QVariantMap& m) {
    std::vector<WrittenEntry> out;
    out.reserve(size_t(m.size()));
    bool merge = false;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        out.push_back({it, it});
        merge = merge || changesWhenWritten(it.key());
    }
    if (!merge) return out;
    out.clear();
    QHash<QByteArray, size_t> at;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        const QByteArray key = asWritten(it.key());
        const auto known = at.constFind(key);
        if (known != at.cend()) {
            out[*known].value = it;
            continue;
        }
        at.insert(key, out.size());
        out.push_back({it, it});
    }
    return out;
}

plist_t fromVariant(const QVariant& v, bool* ok, int depth) {
    if (depth > kMaxDepth) {
        *ok = false;
        return nullptr;
    }
    if (v.metaType() == QMetaType::fromType<PlistUid>()) return plist_new_uid(v.value<PlistUid>().value);
    switch (v.typeId()) {
    case QMetaType::QString:
        return plist_new_string(asWritten(v.toString()).constData());
    case QMetaType::Bool:
        return plist_new_bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return plist_new_uint(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kEpoch2001 * 1000;
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t arr = plist_new_array();
        for (const QVariant& item : v.toList()) {
            plist_t child = fromVariant(item, ok, depth + 1);
            if (!child) {
                plist_free(arr);
                return nullptr;
            }
            plist_array_append_item(arr, child);
        }
        return arr;
    }
    case QMetaType::QVariantMap: {
        // Only the entries the list holds: the value of a key that another
        // replaces as written is never written, and is not asked to be (it
        // may nest too deep).
        plist_t dict = plist_new_dict();
        const QVariantMap m = v.toMap();
        for (const WrittenEntry& e : writtenEntries(m)) {
            plist_t child = fromVariant(e.value.value(), ok, depth + 1);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, asWritten(e.key.key()).constData(), child);
        }
        return dict;
    }
    default:
        *ok = false;
        return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------- binary writer
//
// Each object is made once, in the order asked for: a leaf (text, number,
// data, date, UID) is encoded at once, and an equal one made before is found
// by its bytes and given instead, as libplist writes equal leaves once; a
// container keeps its references. finish() then knows the count, and so the
// width of a reference, and lays everything out in one buffer of the exact
// size: header, objects in order, offset table, trailer.
//
// What is made goes into blocks that are never moved or copied while the
// list grows: on a virtual machine every page touched anew costs a fault, and
// the archive of 20,000 downloads is tens of megabytes. (QByteArray's own
// append of a few bytes would also cost a hundred times a plain store.)

struct BinaryWriter::Private {
    enum class Kind : quint8 { Leaf, Array, Dict };
    struct Object {
        const void* where; // Leaf: its bytes; Array, Dict: its references (a dictionary's keys, then values)
        quint32 size;      // Leaf: bytes; Array: elements; Dict: pairs
        Kind kind;
    };
    struct Slot {
        quint32 hash;
        quint32 object; // its index + 1; 0 for an empty slot
    };

    // Memory taken in pieces from blocks that stay where they are.
    class Blocks {
    public:
        // `n` bytes in one piece, aligned as the block; null when memory ran out.
        char* take(size_t n) {
            if (n > m_left || !m_free) {
                const size_t size = std::max<size_t>(n, m_nextBlock);
                char* block = new (std::nothrow) char[size];
                if (!block) return nullptr;
                m_nextBlock = std::min(m_nextBlock * 2, kLargestBlock);
                m_blocks.emplace_back(block);
                m_free = block;
                m_left = size;
            }
            char* p = m_free;
            m_free += n;
            m_left -= n;
            return p;
        }
        // Gives back the last `n` bytes taken.
        void giveBack(size_t n) {
            m_free -= n;
            m_left += n;
        }

    private:
        // A small list takes small blocks; a long one soon takes them a
        // megabyte at a time.
        static constexpr size_t kFirstBlock = size_t(1) << 14;
        static constexpr size_t kLargestBlock = size_t(1) << 20;
        size_t m_nextBlock = kFirstBlock;
        std::vector<std::unique_ptr<char[]>> m_blocks;
        char* m_free = nullptr;
        size_t m_left = 0;
    };

    // The objects in chunks that stay where they are, growing as the blocks
    // do: 1,024 objects, then as many as all the chunks before, up to 65,536
    // a chunk. Chunk k > 0 begins at object 1,024 << (k - 1) while below
    // 65,536, and every later one at a multiple of 65,536.
    static constexpr size_t kFirstChunk = size_t(1) << 10;
    static constexpr size_t kLargestChunk = size_t(1) << 16;
    static constexpr size_t kGrowingChunks = 7; // 1,024 to 32,768 objects
    static size_t chunkSize(size_t k) {
        return k == 0 ? kFirstChunk : k < kGrowingChunks ? kFirstChunk << (k - 1) : kLargestChunk;
    }
    std::vector<std::unique_ptr<Object[]>> objectChunks;
    size_t capacity = 0; // objects the chunks hold
    size_t count = 0;
    Blocks leafBytes, refBytes;
    Slot* table = nullptr; // the leaves made, by their bytes: open addressing
    std::vector<Ref> uids; // the UIDs made, by value: their object + 1, or 0
    size_t tableSize = 0, leaves = 0;
    bool ok = true;

    ~Private() { std::free(table); }

    Object& object(size_t i) {
        if (i < kFirstChunk) return objectChunks[0][i];
        if (i < kLargestChunk) {
            const size_t k = size_t(std::bit_width(i / kFirstChunk));
            return objectChunks[k][i - (kFirstChunk << (k - 1))];
        }
        return objectChunks[kGrowingChunks - 1 + i / kLargestChunk][i % kLargestChunk];
    }

    // 1, 2, 4 or 8 bytes: what numbers below `n` need (libplist's rule).
    static unsigned widthOf(quint64 n) {
        return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x100000000ull ? 4 : 8;
    }
    static char* putBigEndian(char* out, quint64 v, unsigned n) {
        for (unsigned i = n; i-- > 0;)
            *out++ = char(v >> (8 * i));
        return out;
    }
    // An integer object: 1, 2 or 4 bytes read as unsigned, 8 as signed.
    static size_t intSize(quint64 v) { return 1 + widthOf(v); }
    static char* putInt(char* out, quint64 v) {
        const unsigned n = widthOf(v);
        *out++ = char(0x10 | (n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3));
        return putBigEndian(out, v, n);
    }
    // A kind's marker with its length: in the marker below 15, else as an
    // integer object after it.
    static size_t markerSize(quint64 length) { return length < 15 ? 1 : 1 + intSize(length); }
    static char* putMarker(char* out, uchar kind, quint64 length) {
        if (length < 15) {
            *out++ = char(kind | length);
            return out;
        }
        *out++ = char(kind | 0x0f);
        return putInt(out, length);
    }

    Ref newObject(Kind kind, const void* where, quint64 size) {
        // References are kept in 32 bits; more objects than that is more than
        // any reader takes.
        if (count >= 0xfffffffeu || size > 0xffffffffu) {
            ok = false;
            return 0;
        }
        if (count == capacity) {
            const size_t objects = chunkSize(objectChunks.size());
            Object* chunk = new (std::nothrow) Object[objects];
            if (!chunk) {
                ok = false;
                return 0;
            }
            objectChunks.emplace_back(chunk);
            capacity += objects;
        }
        object(count) = {where, quint32(size), kind};
        return Ref(count++);
    }

    // Room for a leaf of `n` bytes; null once something failed.
    char* leafRoom(size_t n) {
        char* p = ok && n <= 0xffffffffu ? leafBytes.take(n) : nullptr;
        if (!p) ok = false;
        return p;
    }
    // The leaf just encoded at `bytes`: an object of its own, or the one made
    // before with the same bytes (and these are given back).
    Ref leaf(const char* bytes, size_t n) {
        const quint32 hash = quint32(qHashBits(bytes, n));
        if (2 * (leaves + 1) > tableSize && !growTable()) return 0;
        const size_t mask = tableSize - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = table[i];
            if (slot.object == 0) {
                const Ref index = newObject(Kind::Leaf, bytes, n);
                slot = {hash, index + 1};
                ++leaves;
                return index;
            }
            if (slot.hash != hash) continue;
            const Object& o = object(slot.object - 1);
            if (o.size == n && std::memcmp(o.where, bytes, n) == 0) {
                leafBytes.giveBack(n);
                return slot.object - 1;
            }
        }
    }
    bool growTable() {
        const size_t size = std::max<size_t>(1024, 2 * tableSize);
        // Cleared in one sweep: pages first touched at random, or first read
        // and then written, cost more faults.
        auto* grown = static_cast<Slot*>(std::malloc(size * sizeof(Slot)));
        if (!grown) {
            ok = false;
            return false;
        }
        std::memset(grown, 0, size * sizeof(Slot));
        const size_t mask = size - 1;
        for (size_t k = 0; k < tableSize; ++k) {
            if (!table[k].object) continue;
            size_t i = table[k].hash & mask;
            while (grown[i].object)
                i = (i + 1) & mask;
            grown[i] = table[k];
        }
        std::free(table);
        table = grown;
        tableSize = size;
        return true;
    }

    Ref number(quint8 marker, quint64 bits, unsigned n) {
        char* p = leafRoom(1 + n);
        if (!p) return 0;
        *p = char(marker);
        putBigEndian(p + 1, bits, n);
        return leaf(p, 1 + n);
    }
    Ref integer(quint64 bits) {
        const size_t n = intSize(bits);
        char* p = leafRoom(n);
        if (!p) return 0;
        putInt(p, bits);
        return leaf(p, n);
    }

    // A text as the format holds it: ASCII when every character is, UTF-16
    // (big-endian) otherwise. U+0000 is left out and a lone surrogate becomes
    // "?", as the text writer's UTF-8 has them.
    Ref text(const QString& s) {
        const qsizetype n = s.size();
        const char16_t* u = reinterpret_cast<const char16_t*>(s.utf16());
        qsizetype nuls = 0;
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            nuls += u[i] == 0;
            ascii = ascii && u[i] < 0x80;
        }
        const quint64 length = quint64(n - nuls);
        const size_t size = markerSize(length) + (ascii ? 1 : 2) * length;
        char* const start = leafRoom(size);
        if (!start) return 0;
        char* out = putMarker(start, ascii ? 0x50 : 0x60, length);
        for (qsizetype i = 0; i < n; ++i) {
            char16_t c = u[i];
            if (c == 0) continue;
            if (ascii) {
                *out++ = char(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
                out = putBigEndian(out, c, 2);
                c = u[++i];
            } else if (QChar::isSurrogate(c)) {
                c = u'?';
            }
            out = putBigEndian(out, c, 2);
        }
        return leaf(start, size);
    }

    Ref uid(quint64 v) {
        // libplist's reader refuses a UID over 32 bits.
        if (v > 0xffffffffull) {
            ok = false;
            return 0;
        }
        // A keyed archive's UIDs are the places of its objects, nearly all
        // named once: found by their value, they stay out of the leaves' table.
        if (v < 4 * quint64(count) + 1024) {
            if (v >= uids.size()) uids.resize(size_t(std::max<quint64>(v + 1, 2 * uids.size())), 0);
            Ref& known = uids[size_t(v)];
            if (!known) {
                const unsigned n = widthOf(v);
                char* p = leafRoom(1 + n);
                if (!p) return 0;
                *p = char(0x80 | (n - 1));
                putBigEndian(p + 1, v, n);
                known = newObject(Kind::Leaf, p, 1 + n) + 1;
            }
            return known - 1;
        }
        const unsigned n = widthOf(v);
        return number(quint8(0x80 | (n - 1)), v, n);
    }

    // Room for the references of a container of `n` of them.
    Ref* refRoom(quint64 n) {
        Ref* p =
            ok && n <= 0xffffffffu ? reinterpret_cast<Ref*>(refBytes.take(size_t(n) * sizeof(Ref))) : nullptr;
        if (!p) ok = false;
        return p;
    }

    Ref value(const QVariant& v, int depth) {
        if (!ok) return 0;
        if (depth > kMaxDepth) {
            ok = false;
            return 0;
        }
        if (v.metaType() == QMetaType::fromType<PlistUid>()) return uid(v.value<PlistUid>().value);
        switch (v.typeId()) {
        case QMetaType::QString:
            return text(v.toString());
        case QMetaType::Bool:
            return number(v.toBool() ? 0x09 : 0x08, 0, 0);
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UShort:
            return integer(v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong
                               ? v.toULongLong()
                               : quint64(v.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float: {
            // Four bytes where a float holds the value exactly, as libplist writes it.
            const double d = v.toDouble();
            const float f = float(d);
            if (double(f) == d) return number(0x22, std::bit_cast<quint32>(f), 4);
            return number(0x23, std::bit_cast<quint64>(d), 8);
        }
        case QMetaType::QByteArray: {
            // Made each time, as libplist writes data.
            const QByteArray b = v.toByteArray();
            const size_t size = markerSize(quint64(b.size())) + size_t(b.size());
            char* p = leafRoom(size);
            if (!p) return 0;
            std::memcpy(putMarker(p, 0x40, quint64(b.size())), b.constData(), size_t(b.size()));
            return newObject(Kind::Leaf, p, size);
        }
        case QMetaType::QDateTime: {
            // Whole seconds and microseconds added up, as libplist makes a date.
            const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kEpoch2001 * 1000;
            const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            const double seconds = double(sec) + double((ms - sec * 1000) * 1000) / 1000000;
            return number(0x33, std::bit_cast<quint64>(seconds), 8);
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = v.toList();
            Ref* refs = refRoom(quint64(list.size()));
            if (!refs) return 0;
            const Ref index = newObject(Kind::Array, refs, quint64(list.size()));
            for (qsizetype i = 0; i < list.size() && ok; ++i)
                refs[i] = value(list.at(i), depth + 1);
            return index;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            const qsizetype n = map.size();
            Ref* refs = refRoom(2 * quint64(n));
            if (!refs) return 0;
            const Ref index = newObject(Kind::Dict, refs, quint64(n));
            qsizetype i = 0;
            for (auto it = map.begin(); it != map.end() && ok; ++it, ++i) {
                refs[i] = text(it.key());
                refs[n + i] = value(it.value(), depth + 1);
            }
            return index;
        }
        default:
            ok = false;
            return 0;
        }
    }

    Ref container(Kind kind, const Ref* first, const Ref* second, qsizetype n) {
        if (!ok || n < 0) {
            ok = false;
            return 0;
        }
        Ref* refs = refRoom((second ? 2 : 1) * quint64(n));
        if (!refs) return 0;
        for (qsizetype i = 0; i < n; ++i) {
            refs[i] = first[i];
            if (second) refs[n + i] = second[i];
        }
        for (qsizetype i = 0; i < (second ? 2 : 1) * n; ++i)
            if (refs[i] >= count) ok = false; // not an object made here
        return newObject(kind, refs, quint64(n));
    }

    QByteArray finish(Ref top) {
        if (!ok || top >= count) return {};
        ok = false; // spent
        const unsigned refSize = widthOf(count);
        const auto sizeOf = [&](const Object& o) -> quint64 {
            if (o.kind == Kind::Leaf) return o.size;
            return markerSize(o.size) + (o.kind == Kind::Array ? 1 : 2) * quint64(o.size) * refSize;
        };
        quint64 table = 8;
        for (size_t k = 0; k < count; ++k)
            table += sizeOf(object(k));
        const unsigned offsetSize = widthOf(table);
        const quint64 size = table + count * offsetSize + 32;
        if (size > quint64(std::numeric_limits<qsizetype>::max())) return {};
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        char* const start = bytes.data();
        char* out = start;
        char* offsets = start + table;
        std::memcpy(out, "bplist00", 8);
        out += 8;
        for (size_t k = 0; k < count; ++k) {
            const Object& o = object(k);
            offsets = putBigEndian(offsets, quint64(out - start), offsetSize);
            if (o.kind == Kind::Leaf) {
                std::memcpy(out, o.where, o.size);
                out += o.size;
                continue;
            }
            out = putMarker(out, o.kind == Kind::Array ? 0xa0 : 0xd0, o.size);
            const Ref* ref = static_cast<const Ref*>(o.where);
            const Ref* end = ref + (o.kind == Kind::Array ? 1 : 2) * size_t(o.size);
            for (; ref != end; ++ref)
                out = putBigEndian(out, *ref, refSize);
        }
        out = offsets;
        std::memset(out, 0, 6);
        out += 6;
        *out++ = char(offsetSize);
        *out++ = char(refSize);
        out = putBigEndian(out, count, 8);
        out = putBigEndian(out, top, 8);
        out = putBigEndian(out, table, 8);
        Q_ASSERT(out == start + size);
        return bytes;
    }
};

BinaryWriter::BinaryWriter() : d(std::make_unique<Private>()) {}

BinaryWriter::~BinaryWriter() = default;

BinaryWriter::Ref BinaryWriter::value(const QVariant& v) {
    return d->value(v, 0);
}

BinaryWriter::Ref BinaryWriter::text(const QString& s) {
    return d->ok ? d->text(s) : 0;
}

BinaryWriter::Ref BinaryWriter::uid(quint64 v) {
    return d->ok ? d->uid(v) : 0;
}

BinaryWriter::Ref BinaryWriter::array(const Ref* elements, qsizetype n) {
    return d->container(Private::Kind::Array, elements, nullptr, n);
}

BinaryWriter::Ref BinaryWriter::dict(const Ref* keys, const Ref* values, qsizetype n) {
    return d->container(Private::Kind::Dict, keys, values, n);
}

bool BinaryWriter::ok() const {
    return d->ok;
}

QByteArray BinaryWriter::finish(Ref top) {
    return d->finish(top);
}

// ---------------------------------------------------------------- binary objects

BinaryObjects::BinaryObjects(const QByteArray& bytes)
    : m_bytes(bytes), m_p(reinterpret_cast<const uchar*>(m_bytes.constData())),
      m_size(quint64(m_bytes.size())) {
    if (m_size < 8 + 32 || std::memcmp(m_p, "bplist00", 8) != 0) return;
    const quint64 t = m_size - 32;
    m_offsetSize = m_p[t + 6];
    m_refSize = m_p[t + 7];
    m_count = be(t + 8, 8);
    m_top = be(t + 16, 8);
    m_table = be(t + 24, 8);
    const quint64 body = m_size - 32;
    m_ok = m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 && m_refSize <= 8 && m_count > 0 &&
           m_top < m_count && m_table >= 8 && m_table <= body && m_count <= (body - m_table) / m_offsetSize;
}

quint64 BinaryObjects::be(quint64 at, unsigned n) const {
    quint64 v = 0;
    for (unsigned i = 0; i < n; ++i)
        v = (v << 8) | m_p[at + i];
    return v;
}

BinaryObjects::Span BinaryObjects::span(quint64 index) const {
    Span o;
    if (!m_ok || index >= m_count) return o;
    const quint64 at = be(m_table + index * m_offsetSize, m_offsetSize);
    if (at < 8 || at >= m_table) return o;
    const quint64 end = m_table;
    const uchar marker = m_p[at];
    quint64 len = marker & 0x0f;
    quint64 pos = at + 1;
    o.marker = marker;
    o.start = pos;
    Kind kind = Kind::Invalid;
    switch (marker >> 4) {
    case 0x0:
        if (len == 0x0 || len == 0x8 || len == 0x9 || len == 0xf) o.kind = Kind::Simple;
        return o;
    case 0x1:
    case 0x2:
        if (len <= 4 && pos + (quint64(1) << len) <= end) {
            o.kind = marker >> 4 == 0x1 ? Kind::Int : Kind::Real;
            o.length = quint64(1) << len;
        }
        return o;
    case 0x3:
        if (marker == 0x33 && pos + 8 <= end) {
            o.kind = Kind::Date;
            o.length = 8;
        }
        return o;
    case 0x8:
        if (pos + len + 1 <= end) {
            o.kind = Kind::Uid;
            o.length = len + 1;
        }
        return o;
    case 0x4:
        kind = Kind::Data;
        break;
    case 0x5:
    case 0x6:
        kind = Kind::Text;
        break;
    case 0xa:
        kind = Kind::Array;
        break;
    case 0xc:
        kind = Kind::Set;
        break;
    case 0xd:
        kind = Kind::Dict;
        break;
    default:
        return o; // a kind the reader does not know
    }
    if (len == 0xf) {
        if (pos >= end || (m_p[pos] >> 4) != 0x1) return o;
        const unsigned n = 1u << (m_p[pos] & 0x0f);
        if (n > 8 || pos + 1 + n > end) return o;
        len = be(pos + 1, n);
        pos += 1 + n;
    }
    const quint64 room = end - pos;
    quint64 unit = 1;
    if (marker >> 4 == 0x6) unit = 2;
    if (kind == Kind::Array || kind == Kind::Set) unit = m_refSize;
    if (kind == Kind::Dict) unit = 2 * quint64(m_refSize);
    if (len > room / unit) return o;
    o.kind = kind;
    o.start = pos;
    o.length = len;
    return o;
}

bool BinaryObjects::holdsNul(const Span& o) const {
    if (o.kind != Kind::Text) return false;
    if (o.marker >> 4 == 0x5) return std::memchr(m_p + o.start, 0, o.length) != nullptr;
    for (quint64 i = 0; i < o.length; ++i)
        if (m_p[o.start + 2 * i] == 0 && m_p[o.start + 2 * i + 1] == 0) return true;
    return false;
}

BinaryObjects::Object BinaryObjects::object(quint64 index) const {
    Object o;
    static_cast<Span&>(o) = span(index);
    switch (o.kind) {
    case Kind::Simple:
        o.boolean = o.marker == 0x09;
        break;
    case Kind::Int:
        if (o.length > 8)
            o.kind = Kind::Invalid; // 16 bytes: beyond what is kept
        else
            o.integer = qint64(be(o.start, unsigned(o.length)));
        break;
    case Kind::Uid:
        o.integer = qint64(be(o.start, unsigned(std::min<quint64>(o.length, 8))));
        break;
    case Kind::Real:
    case Kind::Date:
        if (o.length == 4) {
            const quint32 bits = quint32(be(o.start, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            o.real = f;
        } else if (o.length == 8) {
            const quint64 bits = be(o.start, 8);
            std::memcpy(&o.real, &bits, 8);
        } else {
            o.kind = Kind::Invalid;
        }
        break;
    case Kind::Text:
        if (o.marker >> 4 == 0x5) {
            o.text = QString::fromLatin1(reinterpret_cast<const char*>(m_p + o.start), qsizetype(o.length));
        } else {
            o.text.resize(qsizetype(o.length));
            for (quint64 i = 0; i < o.length; ++i)
                o.text[qsizetype(i)] =
                    QChar(char16_t((m_p[o.start + 2 * i] << 8) | m_p[o.start + 2 * i + 1]));
        }
        // The stores' texts cannot hold U+0000.
        o.text.remove(QChar(0));
        break;
    default:
        break;
    }
    return o;
}

quint64 BinaryObjects::reference(const Span& container, quint64 i) const {
    return be(container.start + i * m_refSize, m_refSize);
}

QHash<QString, quint64> BinaryObjects::entries(const Span& dict) const {
    QHash<QString, quint64> out;
    if (dict.kind != Kind::Dict) return out;
    for (quint64 i = 0; i < dict.length; ++i) {
        const Object key = object(reference(dict, i));
        if (key.kind == Kind::Text) out.insert(key.text, value(dict, i));
    }
    return out;
}

std::optional<QVariant> parse(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    PlistGuard g;
    if (bytes.startsWith("bplist")) {
        if (!BinaryCheck(bytes).run()) return std::nullopt;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &g.p);
    } else {
        // The XML reader wants to see a plist document; anything else is not ours.
        if (!bytes.contains("<plist") || !xmlAcceptable(bytes)) return std::nullopt;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &g.p);
    }
    if (!g.p) return std::nullopt;
    bool ok = true;
    QVariant v = toVariant(g.p, 0, &ok);
    if (!ok) return std::nullopt;
    return v;
}

namespace {

bool textSurvives(const QString& s) {
    return !s.contains(QChar(0)) && s.isValidUtf16() && !s.startsWith(QChar(0xFEFF));
}

bool roundTrip(const QVariant& v, QVariant* out, int depth) {
    if (depth > kMaxDepth) return false;
    if (v.metaType() == QMetaType::fromType<PlistUid>()) {
        *out = v;
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        *out = v;
        return textSurvives(v.toString());
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::LongLong:
        *out = v;
        return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
        *out = QVariant(qlonglong(v.toLongLong()));
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        *out = QVariant(qlonglong(v.toULongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || (d == 0 && std::signbit(d))) return false;
        *out = QVariant(d);
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList in = v.toList();
        QVariantList list;
        list.reserve(in.size());
        for (const QVariant& item : in) {
            QVariant r;
            if (!roundTrip(item, &r, depth + 1)) return false;
            list.append(r);
        }
        *out = list;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap in = v.toMap();
        QVariantMap map;
        for (auto it = in.begin(); it != in.end(); ++it) {
            QVariant r;
            if (!textSurvives(it.key()) || !roundTrip(it.value(), &r, depth + 1)) return false;
            map.insert(it.key(), r);
        }
        *out = map;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::optional<QVariant> xmlRoundTrip(const QVariant& value) {
    QVariant out;
    if (!roundTrip(value, &out, 0)) return std::nullopt;
    return out;
}

bool isPlistValue(const QVariant& value) {
    bool ok = true;
    PlistGuard g;
    g.p = fromVariant(value, &ok, 0);
    return ok && g.p;
}

namespace {

// libplist's XML of a tree it holds.
QByteArray xmlOf(plist_t p) {
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(p, &out, &len);
    QByteArray r(out, qsizetype(len));
    free(out);
    return r;
}

qint64 utf8Bytes(const QString& s) {
    qint64 n = 0;
    const qsizetype size = s.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == 0)
            continue; // left out
        else if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(s.at(i + 1).unicode()))
            n += 4, ++i;
        else if (QChar::isSurrogate(c))
            n += 1; // a lone one is written as one byte
        else
            n += 3;
    }
    return n;
}

// The shortest each element can be written: "<key></key>", "<string></string>",
// "<integer>0</integer>", "<data></data>", "<true/>", "<dict/>" and so on; an
// empty text, key or data may be one tag ("<string/>").
constexpr qint64 kKeyTags = 11, kStringTags = 17, kIntegerLeast = 20, kRealLeast = 14, kDataTags = 13,
                 kDateTags = 13, kLeastElement = 7, kEmptyKey = 6, kEmptyString = 9;

qint64 leastKey(const QString& key) {
    const qint64 n = utf8Bytes(key);
    return n ? kKeyTags + n : kEmptyKey;
}

qint64 leastBytes(const QVariant& v, int depth) {
    if (depth > kMaxDepth) return -1;
    if (v.metaType() == QMetaType::fromType<PlistUid>()) return kLeastElement;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const qint64 n = utf8Bytes(v.toString());
        return n ? kStringTags + n : kEmptyString;
    }
    case QMetaType::Bool:
        return kLeastElement;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return kIntegerLeast;
    case QMetaType::Double:
    case QMetaType::Float:
        return kRealLeast;
    case QMetaType::QByteArray: {
        const qint64 n = v.toByteArray().size();
        return n ? kDataTags + (n + 2) / 3 * 4 : kLeastElement;
    }
    case QMetaType::QDateTime:
        return kDateTags;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        qint64 n = kLeastElement;
        for (const QVariant& item : v.toList()) {
            const qint64 least = leastBytes(item, depth + 1);
            if (least < 0) return -1;
            n += least;
        }
        return n;
    }
    case QMetaType::QVariantMap: {
        qint64 n = kLeastElement;
        const QVariantMap m = v.toMap();
        for (const WrittenEntry& e : writtenEntries(m)) {
            const qint64 least = leastBytes(e.value.value(), depth + 1);
            if (least < 0) return -1;
            n += leastKey(e.key.key()) + least;
        }
        return n;
    }
    default:
        return -1;
    }
}

// libplist's XML of a dictionary is its frame around its entries, each as
// the dictionary of that entry alone would show it: the frame is learnt
// from one such dictionary.
struct DictFrame {
    QByteArray head, tail;
    bool ok = false;

    static const DictFrame& instance() {
        static const DictFrame frame = [] {
            DictFrame f;
            PlistGuard g;
            g.p = plist_new_dict();
            plist_dict_set_item(g.p, "k", plist_new_bool(true));
            const QByteArray xml = xmlOf(g.p);
            const QByteArray entry = "\t<key>k</key>\n\t<true/>\n";
            const qsizetype at = xml.indexOf(entry);
            if (at <= 0 || xml.indexOf(entry, at + 1) >= 0) return f;
            f.head = xml.left(at);
            f.tail = xml.mid(at + entry.size());
            f.ok = f.head.endsWith("<dict>\n") && f.tail.startsWith("</dict>");
            return f;
        }();
        return frame;
    }
};

} // namespace

QByteArray serialize(const QVariant& value, Format format, bool* okOut) {
    if (format == Format::Binary) {
        BinaryWriter writer;
        const QByteArray bytes = writer.finish(writer.value(value));
        if (okOut) *okOut = !bytes.isEmpty();
        return bytes;
    }
    bool ok = true;
    PlistGuard g;
    g.p = fromVariant(value, &ok, 0);
    if (okOut) *okOut = ok && g.p;
    if (!ok || !g.p) return {};
    QByteArray r = xmlOf(g.p);
    if (r.isEmpty() && okOut) *okOut = false;
    return r;
}

qint64 xmlBytesAtLeast(const QVariant& value) {
    return leastBytes(value, 0);
}

BoundedXml serializeXml(const QVariant& value, qint64 maxBytes) {
    BoundedXml r;
    const QVariantMap map = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    const DictFrame& frame = DictFrame::instance();
    const bool byEntry = !map.isEmpty() && frame.ok;
    const std::vector<WrittenEntry> entries = byEntry ? writtenEntries(map) : std::vector<WrittenEntry>();
    // What the entries from each one on take at least.
    std::vector<qint64> rest;
    qint64 least = 0;
    if (byEntry) {
        rest.reserve(entries.size() + 1);
        for (const WrittenEntry& e : entries) {
            const qint64 entry = leastBytes(e.value.value(), 1);
            if (entry < 0) return r;
            rest.push_back(leastKey(e.key.key()) + entry);
        }
        rest.push_back(0);
        for (size_t i = rest.size() - 1; i-- > 0;)
            rest[i] += rest[i + 1];
        least = kLeastElement + rest.front();
    } else {
        least = xmlBytesAtLeast(value);
        if (least < 0) return r;
    }
    if (least > maxBytes) {
        r.over = true;
        r.atLeast = least;
        return r;
    }
    const auto overAt = [&r](qint64 atLeast) {
        r.over = true;
        r.atLeast = atLeast;
        r.bytes.clear();
    };
    const auto whole = [&] {
        bool ok = false;
        QByteArray bytes = serialize(value, Format::Xml, &ok);
        r.made += bytes.size();
        if (ok && bytes.size() > maxBytes)
            overAt(bytes.size());
        else if (ok)
            r.bytes = std::move(bytes);
        return r;
    };
    if (!byEntry) return whole();
    // Not reserved ahead: grown as it fills, a large list's buffer is moved
    // by the system rather than copied, and a fresh one of its whole size
    // would be touched page by page (twice the page faults).
    QByteArray& out = r.bytes;
    out.append(frame.head);
    for (size_t i = 0; i < entries.size(); ++i) {
        const qint64 atLeast = out.size() + rest[i] + frame.tail.size();
        if (atLeast > maxBytes) {
            overAt(atLeast);
            return r;
        }
        char* piece = nullptr;
        uint32_t length = 0;
        {
            bool ok = true;
            PlistGuard g;
            g.p = plist_new_dict();
            plist_t item = fromVariant(entries[i].value.value(), &ok, 1);
            if (!item) {
                out.clear();
                return r;
            }
            plist_dict_set_item(g.p, asWritten(entries[i].key.key()).constData(), item);
            plist_to_xml(g.p, &piece, &length);
        }
        // The entry's tree is gone; its text is taken over as it is.
        const std::unique_ptr<char, decltype(&free)> held(piece, &free);
        const QByteArrayView text(piece, qsizetype(length));
        r.made += text.size();
        if (!text.startsWith(frame.head) || !text.endsWith(frame.tail)) {
            // Not laid out as the frame says: the list is made whole.
            out.clear();
            return whole();
        }
        out.append(text.sliced(frame.head.size(), text.size() - frame.head.size() - frame.tail.size()));
    }
    out.append(frame.tail);
    if (out.size() > maxBytes) overAt(out.size());
    return r;
}

std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes) {
    // Only regular files: a pipe or device planted in a file's place would
    // block the read or never end.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxBytes) return std::nullopt;
    QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes;
}

std::optional<QVariant> readFile(const QString& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

bool writeFile(const QString& path, const QVariant& value, Format format,
               QFileDevice::Permissions permissions) {
    return write(path, value, format, permissions) == DataFolder::WriteResult::Written;
}

DataFolder::WriteResult write(const QString& path, const QVariant& value, Format format,
                              QFileDevice::Permissions permissions) {
    bool ok = false;
    const QByteArray bytes = serialize(value, format, &ok);
    return ok ? DataFolder::write(path, bytes, permissions) : DataFolder::WriteResult::Refused;
}

} // namespace platform::plist
