/*
 * Converts property lists between bytes and QVariant trees using libplist. parse hands the bytes
 * to the binary or XML reader, then walks the resulting node tree with toVariant. serialize and
 * isPlistValue build a node tree with fromVariant, which reports unsupported values through its ok
 * flag. The file helpers wrap parse and serialize around QFile and QSaveFile. Every libplist tree
 * is owned by a PlistGuard, so each return path frees it.
 */
#include "PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>
#include <cstdlib>
#include <plist/plist.h>

namespace platform::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kEpoch2001 = 978307200;

// Frees the owned plist tree when the guard goes out of scope; a null tree is left alone.
struct PlistGuard {
    plist_t p = nullptr;
    ~PlistGuard() {
        if (p) plist_free(p);
    }
};

// Nodes deeper than 256 levels, or of a type not handled below, become an invalid QVariant.
QVariant toVariant(plist_t node, int depth) {
    if (!node || depth > 256) return {};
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
        char* s = nullptr;
        plist_get_string_val(node, &s);
        QString r = QString::fromUtf8(s ? s : "");
        free(s);
        return QVariant(r);
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        QByteArray r(d, qsizetype(len));
        free(d);
        return QVariant(r);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Dates count seconds from 2001 and are shifted to Unix milliseconds, e.g. sec 0, usec 0
        // gives 978307200000 ms, 2001-01-01 UTC.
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
            if (!item)
                break;
            list.append(toVariant(item, depth + 1));
        }
        // The iterator is allocated by libplist and must be freed after the walk.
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
            // A null key marks the end of the dictionary.
            if (!key) break;
            map.insert(QString::fromUtf8(key), toVariant(val, depth + 1));
            // libplist hands over a copy of each key, which is freed once it has been converted.
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return {};
    }
}

// Returns a new node tree owned by the caller, or nullptr with *ok set false. *ok is only ever
// cleared here, so callers start it at true.
plist_t fromVariant(const QVariant& v, bool* ok, int depth) {
    if (depth > 256) {
        *ok = false;
        return nullptr;
    }
    // PlistUid is a registered custom type, so it is matched by meta type before the switch on
    // built-in type ids.
    if (v.metaType() == QMetaType::fromType<PlistUid>()) return plist_new_uid(v.value<PlistUid>().value);
    switch (v.typeId()) {
    case QMetaType::QString:
        return plist_new_string(v.toString().toUtf8().constData());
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
        // The division rounds seconds toward negative infinity, so the microsecond part stays
        // non-negative, e.g. ms -1500 gives sec -2 and usec 500000.
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t arr = plist_new_array();
        for (const QVariant& item : v.toList()) {
            plist_t child = fromVariant(item, ok, depth + 1);
            // A failing child has already cleared *ok; the partly built array is freed so nothing
            // leaks.
            if (!child) {
                plist_free(arr);
                return nullptr;
            }
            plist_array_append_item(arr, child);
        }
        return arr;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            plist_t child = fromVariant(it.value(), ok, depth + 1);
            // Same cleanup as for arrays: the partial dictionary is freed before failing.
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    default:
        *ok = false;
        return nullptr;
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& bytes) {
    // Empty input is refused before libplist sees it.
    if (bytes.isEmpty()) return std::nullopt;
    PlistGuard g;
    if (plist_is_binary(bytes.constData(), uint32_t(bytes.size()))) {
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &g.p);
    } else {
        // The XML reader wants to see a plist document; anything else is not ours.
        if (!bytes.contains("<plist")) return std::nullopt;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &g.p);
    }
    // A reader that fails leaves the tree null, which becomes nullopt.
    if (!g.p) return std::nullopt;
    return toVariant(g.p, 0);
}

bool isPlistValue(const QVariant& value) {
    bool ok = true;
    PlistGuard g;
    g.p = fromVariant(value, &ok, 0);
    // Both checks are needed: a null tree without ok cleared would still mean no list was built.
    return ok && g.p;
}

QByteArray serialize(const QVariant& value, Format format, bool* okOut) {
    bool ok = true;
    PlistGuard g;
    g.p = fromVariant(value, &ok, 0);
    // okOut is filled before the early return, so a caller sees false for an unsupported value.
    if (okOut) *okOut = ok && g.p;
    if (!ok || !g.p) return {};
    char* out = nullptr;
    uint32_t len = 0;
    if (format == Format::Xml) {
        plist_to_xml(g.p, &out, &len);
    } else {
        plist_to_bin(g.p, &out, &len);
    }
    QByteArray r(out, qsizetype(len));
    free(out);
    // An empty output from libplist is also reported as failure.
    if (r.isEmpty() && okOut) *okOut = false;
    return r;
}

std::optional<QVariant> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(f.readAll());
}

bool writeFile(const QString& path, const QVariant& value, Format format,
               QFileDevice::Permissions permissions) {
    bool ok = false;
    const QByteArray bytes = serialize(value, format, &ok);
    if (!ok) return false;
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (permissions) f.setPermissions(permissions);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) return false;
    // The permissions are set again on the final path after the commit has moved the temporary
    // file into place.
    if (permissions) QFile::setPermissions(path, permissions);
    return true;
}

} // namespace platform::plist
