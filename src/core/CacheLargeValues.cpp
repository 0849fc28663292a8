#include "CacheLargeValues.h"

#if LUMORA_LARGE_VALUES_AS_TEXT

#include <QMutex>
#include <QRandomGenerator>
#include <array>
#include <cstring>
#include <memory>

namespace cachefile {

namespace {

// Base64 the way both the file's reader and QByteArray::fromBase64 decode it
// alike: the alphabet and white space, padding only at the end, whole quads.
bool plainBase64(QByteArrayView text) {
    static const auto table = [] {
        std::array<uchar, 256> t{}; // 1: alphabet, 2: white space, 3: padding
        for (uchar c : QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
            t[c] = 1;
        for (uchar c : QByteArrayView(" \t\r\n"))
            t[c] = 2;
        t['='] = 3;
        return t;
    }();
    qsizetype chars = 0, padding = 0;
    for (const char c : text) {
        switch (table[uchar(c)]) {
        case 1:
            if (padding) return false;
            ++chars;
            break;
        case 2:
            break;
        case 3:
            if (++padding > 2) return false;
            ++chars;
            break;
        default:
            return false;
        }
    }
    return chars % 4 == 0;
}

// A large data value of the cache file (the archive of a long list) kept as
// the text of its element in the bytes read from the file: decoded when
// something first reads it, and written back as that same text while nothing
// replaces it, so that a launch that saves a counter neither decodes nor
// encodes a 20 MB list.
class StoredData {
public:
    StoredData() : d(std::make_shared<Shared>()) {}
    StoredData(const QByteArray& file, qsizetype from, qsizetype length) : d(std::make_shared<Shared>()) {
        d->file = file;
        d->from = from;
        d->length = length;
    }
    // A value written by this process: its bytes and the text that stands for them.
    static StoredData made(const QByteArray& text, const QByteArray& bytes) {
        StoredData s(text, 0, text.size());
        s.d->bytes = bytes;
        return s;
    }
    QByteArrayView text() const { return QByteArrayView(d->file).sliced(d->from, d->length); }
    QByteArray bytes() const {
        QMutexLocker lock(&d->mutex);
        if (!d->bytes) d->bytes = decode(text());
        return *d->bytes;
    }
    bool operator==(const StoredData& o) const { return d == o.d || text() == o.text(); }

private:
    // What the file's reader gives for the element: plain base64 is decoded
    // here, anything else by the reader itself. An element it cannot read
    // gives no bytes, which no archive decodes from.
    static QByteArray decode(QByteArrayView text) {
        if (plainBase64(text)) return QByteArray::fromBase64(text.toByteArray());
        const auto v =
            platform::plist::parse("<plist version=\"1.0\"><data>" + text.toByteArray() + "</data></plist>");
        return v && v->typeId() == QMetaType::QByteArray ? v->toByteArray() : QByteArray();
    }
    struct Shared {
        QByteArray file;
        qsizetype from = 0, length = 0;
        QMutex mutex;
        std::optional<QByteArray> bytes;
    };
    std::shared_ptr<Shared> d;
};

// Data elements whose text is at least this long are kept as text.
constexpr qsizetype kStoredDataMin = 64 * 1024;

// The text of a data element of the top dictionary, as the file's writer
// lays it out: a line break, then 51 bytes a line in base64, each line
// indented by a tab and ended by a line break, then the tab before the
// closing tag.
QByteArray dataElementText(const QByteArray& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr qsizetype kPerLine = 51;
    const qsizetype lines = (bytes.size() + kPerLine - 1) / kPerLine;
    QByteArray text((bytes.size() + 2) / 3 * 4 + lines * 2 + 2, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    char* out = text.data();
    *out++ = '\n';
    for (qsizetype at = 0; at < bytes.size(); at += kPerLine) {
        *out++ = '\t';
        const qsizetype end = qMin(at + kPerLine, bytes.size());
        qsizetype i = at;
        for (; i + 3 <= end; i += 3) {
            const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
            *out++ = kAlphabet[(v >> 18) & 63];
            *out++ = kAlphabet[(v >> 12) & 63];
            *out++ = kAlphabet[(v >> 6) & 63];
            *out++ = kAlphabet[v & 63];
        }
        if (i < end) { // one or two bytes left: only at the very end
            const quint32 v = (quint32(in[i]) << 16) | (i + 1 < end ? quint32(in[i + 1]) << 8 : 0);
            *out++ = kAlphabet[(v >> 18) & 63];
            *out++ = kAlphabet[(v >> 12) & 63];
            *out++ = i + 1 < end ? kAlphabet[(v >> 6) & 63] : '=';
            *out++ = '=';
        }
        *out++ = '\n';
    }
    *out++ = '\t';
    text.resize(out - text.constData());
    return text;
}

QByteArray randomStandIn() {
    QByteArray stand(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(stand.data()), 3);
    return stand;
}

} // namespace

QVariant plainValue(const QVariant& v) {
    return isKeptText(v) ? QVariant(v.value<StoredData>().bytes()) : v;
}

bool isKeptText(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<StoredData>();
}

QVariant storedArchive(const QByteArray& archive) {
    if ((archive.size() + 2) / 3 * 4 < kStoredDataMin) return archive;
    return QVariant::fromValue(StoredData::made(dataElementText(archive), archive));
}

// Parses the cache file's bytes with its large data elements left out: each
// is given to the parser as a short random stand-in, and where a stand-in
// comes back as a value of the top dictionary, that value is kept as a
// StoredData of the element's text. Anything else (a stand-in found
// elsewhere, or not at all) parses the bytes whole. The elements' texts are
// only looked at for the end of the element and for NUL, which the reader
// refuses anywhere in the file.
std::optional<QVariant> parseKeepingLargeData(const QByteArray& bytes) {
    struct Lifted {
        qsizetype from, to; // the element's text
        QByteArray stand;   // what the parser sees in its place
    };
    if (!bytes.startsWith("<?xml")) return platform::plist::parse(bytes);
    QList<Lifted> lifted;
    const char* p = bytes.constData();
    for (qsizetype at = 0; (at = bytes.indexOf("<data>", at)) >= 0;) {
        const qsizetype from = at + 6;
        const void* lt = std::memchr(p + from, '<', size_t(bytes.size() - from));
        if (!lt) break;
        const qsizetype to = static_cast<const char*>(lt) - p;
        at = to;
        if (to - from < kStoredDataMin || !QByteArrayView(bytes).sliced(to).startsWith("</data>") ||
            std::memchr(p + from, 0, size_t(to - from)))
            continue;
        lifted.append({from, to, randomStandIn()});
    }
    if (lifted.isEmpty()) return platform::plist::parse(bytes);
    QByteArray shorter;
    shorter.reserve(bytes.size() - lifted.first().to + lifted.first().from);
    qsizetype done = 0;
    for (const Lifted& l : std::as_const(lifted)) {
        shorter.append(p + done, l.from - done);
        shorter.append(l.stand.toBase64());
        done = l.to;
    }
    shorter.append(p + done, bytes.size() - done);
    auto parsed = platform::plist::parse(shorter);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return platform::plist::parse(bytes);
    QVariantMap values = parsed->toMap();
    qsizetype found = 0;
    for (QVariant& v : values) {
        if (v.typeId() != QMetaType::QByteArray || v.toByteArray().size() != 12) continue;
        for (const Lifted& l : std::as_const(lifted))
            if (v.toByteArray() == l.stand) {
                v = QVariant::fromValue(StoredData(bytes, l.from, l.to - l.from));
                ++found;
                break;
            }
    }
    if (found != lifted.size()) return platform::plist::parse(bytes);
    return QVariant(values);
}

// The cache file's bytes for `all`, whose StoredData values are written as
// the text they were read as. `plainAll` is `all` with every StoredData
// replaced by a short random stand-in, written as a data element whose text
// is then replaced.
QByteArray serializeKeepingLargeData(const QVariantMap& all, QVariantMap* plainAll, bool* ok) {
    *plainAll = all;
    QList<std::pair<QByteArray, StoredData>> kept; // in the order of the keys, as they are written
    for (QVariant& v : *plainAll) {
        if (v.metaType() != QMetaType::fromType<StoredData>()) continue;
        const QByteArray stand = randomStandIn();
        kept.append({stand.toBase64(), v.value<StoredData>()});
        v = stand;
    }
    const QByteArray xml = platform::plist::serialize(*plainAll, platform::plist::Format::Xml, ok);
    if (!*ok || kept.isEmpty()) return xml;
    qsizetype size = xml.size();
    for (const auto& k : std::as_const(kept))
        size += k.second.text().size();
    QByteArray out;
    out.reserve(size);
    qsizetype done = 0;
    for (const auto& [stand, data] : std::as_const(kept)) {
        const qsizetype mark = xml.indexOf(stand, done);
        const qsizetype open = mark < 0 ? -1 : xml.lastIndexOf("<data>", mark);
        const qsizetype close = mark < 0 ? -1 : xml.indexOf("</data>", mark);
        if (open < done || close < 0 ||
            !QByteArrayView(xml).sliced(open + 6, mark - open - 6).trimmed().isEmpty() ||
            !QByteArrayView(xml)
                 .sliced(mark + stand.size(), close - mark - stand.size())
                 .trimmed()
                 .isEmpty()) {
            // Not written the way it is read: write the values themselves.
            for (QVariant& v : *plainAll)
                for (const auto& k : std::as_const(kept))
                    if (v.toByteArray() == QByteArray::fromBase64(k.first)) v = k.second.bytes();
            return platform::plist::serialize(*plainAll, platform::plist::Format::Xml, ok);
        }
        out.append(xml.constData() + done, open + 6 - done);
        out.append(data.text());
        done = close;
    }
    out.append(xml.constData() + done, xml.size() - done);
    return out;
}

} // namespace cachefile

#endif
