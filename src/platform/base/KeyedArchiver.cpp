/*
 * Turns a root QVariant into a keyed archive held in a binary property list, and turns such an
 * archive back into a QVariant. ArchiveWriter walks the value depth first and reserves each
 * object's slot in $objects before its children, so a parent's index is lower than its children's.
 * A record hands over its fields through KeyedEncoder, which asks the writer for each field's
 * reference. ArchiveReader starts at the root UID, decodes each referenced index once and caches
 * it, and builds records through CodableRegistry factories and KeyedDecoder. Both sides stop at a
 * nesting depth of 200, and the whole archive then fails.
 */
#include "platform/base/KeyedArchiver.h"

#include "platform/base/PropertyList.h"
#include "platform/base/RealConversion.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <vector>

namespace platform {

namespace {
// A single map for the whole process, created on first use; adding a name that is already present
// replaces its factory.
QHash<QString, CodableRegistry::Factory>& registry() {
    static QHash<QString, CodableRegistry::Factory> r;
    return r;
}
// Seconds from the Unix epoch to the start of 2001 UTC, the zero of NS.time. For example, Unix
// second 978307260 is stored as 60.0.
constexpr qint64 kEpoch2001 = 978307200;

// In the parsed list, references between objects appear as PlistUid values; anything else is an
// inline value.
bool isUid(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<PlistUid>();
}

} // namespace

void CodableRegistry::add(const QString& className, Factory factory) {
    registry().insert(className, std::move(factory));
}

// An unknown name gives nullptr, so ArchiveReader::object leaves that object invalid.
CodablePtr CodableRegistry::make(const QString& className) {
    auto it = registry().constFind(className);
    return it == registry().constEnd() ? nullptr : (*it)();
}

bool CodableRegistry::contains(const QString& className) {
    return registry().contains(className);
}

// ---------------------------------------------------------------- writing
//
// The archive's property list is made as the objects are archived, straight
// into the binary writer: a list of thousands of records is archived without
// a QVariant of each of its objects first.

class ArchiveWriter {
public:
    using Ref = plist::BinaryWriter::Ref;
    // Refs are object numbers inside this writer; they are not indices into objects, which is what
    // $objects UIDs point to.
    plist::BinaryWriter list;
    // $objects, in order: each archived object's place in the list.
    std::vector<Ref> objects;
    // Class name to its index in objects, so each class dictionary is written once per archive.
    QHash<QString, quint64> classes;
    // Cleared by too deep a nesting or an unsupported type; archivedData then returns empty bytes.
    bool ok = true;
    int depth = 0;

    // A dictionary of the entries, its keys in order (as a QVariantMap has them).
    Ref dict(QList<std::pair<QString, Ref>> entries) {
        // Sorts by key so the key order does not depend on encoding order. "$class" is appended
        // last but sorts before the field names that start with a letter.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Ref> keys, values;
        keys.reserve(size_t(entries.size()));
        values.reserve(size_t(entries.size()));
        for (const auto& [key, value] : entries) {
            keys.push_back(list.text(key));
            values.push_back(value);
        }
        return list.dict(keys.data(), values.data(), qsizetype(keys.size()));
    }
    Ref uid(quint64 index) { return list.uid(index); }

    // The class's dictionary in $objects; its chain is itself and NSObject.
    quint64 classRef(const QString& name) {
        auto it = classes.constFind(name);
        if (it != classes.constEnd()) return *it;
        const Ref names[] = {list.text(name), list.text(QStringLiteral("NSObject"))};
        // Pushed straight into objects rather than through ref. When a record is being archived,
        // its class dictionary therefore lands after the objects of its fields.
        objects.push_back(dict(
            {{QStringLiteral("$classes"), list.array(names, 2)}, {QStringLiteral("$classname"), names[0]}}));
        const quint64 ref = quint64(objects.size() - 1);
        classes.insert(name, ref);
        return ref;
    }

    // A value as it stands inside an object's field dictionary: numbers and
    // booleans inline, everything else as a reference into $objects.
    Ref field(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return list.value(v);
        default:
            // ref returns 0 for nothing, which makes UID 0: the "$null" string that archivedData
            // puts first.
            return uid(ref(v));
        }
    }

    quint64 ref(const QVariant& v) {
        // Null values map to $null. Null QString and QByteArray are the exception: they are kept
        // as string or data objects.
        if (!v.isValid() ||
            (v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray))
            return 0;
        // The depth is restored before returning, so the parent and its siblings keep counting
        // correctly; ok stays false for the whole archive.
        if (++depth > 200) {
            ok = false;
            --depth;
            return 0;
        }
        const size_t slot = objects.size();
        // Children push their objects after this placeholder, and the slot is filled at the end of
        // this call.
        objects.push_back(0); // reserve: children follow their parent
        Ref out = 0;
        if (v.metaType() == QMetaType::fromType<CodablePtr>()) {
            const CodablePtr rec = v.value<CodablePtr>();
            // Nothing has been pushed since the reservation, so popping removes exactly that
            // placeholder.
            if (!rec) {
                objects.pop_back();
                --depth;
                return 0;
            }
            // Each encode call on the encoder goes back into field(), so nested values are
            // appended to objects while the record encodes.
            KeyedEncoder enc(this);
            rec->encodeWithCoder(enc);
            QList<std::pair<QString, Ref>> fields = std::move(enc.m_fields);
            fields.append({QStringLiteral("$class"), uid(classRef(rec->className()))});
            out = dict(std::move(fields));
        } else {
            switch (v.typeId()) {
            case QMetaType::QString:
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::QByteArray:
                out = list.value(v);
                break;
            case QMetaType::QDateTime: {
                // Milliseconds become seconds, then the offset is subtracted. For example, one
                // minute past midnight on 1 January 2001 UTC becomes 60.0.
                const Ref time =
                    list.value(double(v.toDateTime().toMSecsSinceEpoch()) / 1000.0 - double(kEpoch2001));
                out = dict({{QStringLiteral("NS.time"), time},
                            {QStringLiteral("$class"), uid(classRef(QStringLiteral("NSDate")))}});
                break;
            }
            case QMetaType::QVariantList:
            case QMetaType::QStringList: {
                std::vector<Ref> refs;
                for (const QVariant& item : v.toList())
                    refs.push_back(uid(ref(item)));
                const Ref array = list.array(refs.data(), qsizetype(refs.size()));
                out = dict({{QStringLiteral("NS.objects"), array},
                            {QStringLiteral("$class"), uid(classRef(QStringLiteral("NSArray")))}});
                break;
            }
            case QMetaType::QVariantMap: {
                std::vector<Ref> keys, values;
                const QVariantMap src = v.toMap();
                for (auto it = src.begin(); it != src.end(); ++it) {
                    // Keys are written as separate string objects and referenced by UID, the same
                    // way as values.
                    keys.push_back(uid(ref(it.key())));
                    values.push_back(uid(ref(it.value())));
                }
                const Ref keyArray = list.array(keys.data(), qsizetype(keys.size()));
                const Ref valueArray = list.array(values.data(), qsizetype(values.size()));
                out = dict({{QStringLiteral("NS.keys"), keyArray},
                            {QStringLiteral("NS.objects"), valueArray},
                            {QStringLiteral("$class"), uid(classRef(QStringLiteral("NSDictionary")))}});
                break;
            }
            // Any other type fails the archive. No child was pushed here, so popping drops only
            // the reservation.
            default:
                ok = false;
                objects.pop_back();
                --depth;
                return 0;
            }
        }
        objects[slot] = out;
        --depth;
        return quint64(slot);
    }
};

void KeyedEncoder::encode(const QString& key, const QVariant& value) {
    if (!value.isValid()) return; // nothing is simply not written
    // The reference is made before checking for a duplicate key. A value that gets replaced still
    // leaves its objects in $objects.
    const ArchiveWriter::Ref ref = m_writer->field(value);
    for (auto& field : m_fields)
        if (field.first == key) {
            // The search is linear over the record's fields.
            field.second = ref; // the last value given for a key stands
            return;
        }
    m_fields.append({key, ref});
}

QByteArray KeyedArchiver::archivedData(const QVariant& root, bool* ok) {
    ArchiveWriter w;
    // Index 0 is the "$null" string. Every nothing, including a null root, points at it.
    w.objects.push_back(w.list.text(QStringLiteral("$null")));
    // All objects have been pushed by the time the $objects array is written below.
    const quint64 top = w.ref(root);
    const ArchiveWriter::Ref topDict = w.dict({{QStringLiteral("root"), w.uid(top)}});
    const ArchiveWriter::Ref objects = w.list.array(w.objects.data(), qsizetype(w.objects.size()));
    const ArchiveWriter::Ref archive =
        w.dict({{QStringLiteral("$archiver"), w.list.text(QStringLiteral("NSKeyedArchiver"))},
                {QStringLiteral("$version"), w.list.value(qlonglong(100000))},
                {QStringLiteral("$top"), topDict},
                {QStringLiteral("$objects"), objects}});
    // Both the archiver's own flag and the binary writer's state must hold.
    const bool written = w.ok && w.list.ok();
    const QByteArray bytes = written ? w.list.finish(archive) : QByteArray();
    if (ok) *ok = !bytes.isEmpty();
    return bytes;
}

// ---------------------------------------------------------------- reading

class ArchiveReader {
public:
    QVariantList objects;
    // Decoded values by index. An object referenced twice is decoded once, so every reference to a
    // shared record gets the same pointer.
    QHash<quint64, QVariant> done;
    int depth = 0;
    bool ok = true;

    QVariant resolve(const QVariant& v) {
        if (!isUid(v)) return v;
        return object(v.value<PlistUid>().value);
    }

    // Reads $classname from the class dictionary that the $class UID points to. A missing or
    // out-of-range reference gives an empty name, which matches no branch below.
    QString className(const QVariantMap& m) {
        const QVariant c = m.value("$class");
        if (!isUid(c)) return {};
        const quint64 i = c.value<PlistUid>().value;
        if (i >= quint64(objects.size())) return {};
        return objects.at(qsizetype(i)).toMap().value("$classname").toString();
    }

    QVariant object(quint64 index) {
        // Index 0 and out-of-range indices give nothing without clearing ok.
        if (index == 0 || index >= quint64(objects.size())) return {};
        auto cached = done.constFind(index);
        if (cached != done.constEnd()) return *cached;
        // An object is cached only after it is decoded, so a reference cycle keeps recursing until
        // this limit fails the archive.
        if (++depth > 200) { // a cycle or a hostile archive
            ok = false;
            --depth;
            return {};
        }
        QVariant result;
        const QVariant raw = objects.at(qsizetype(index));
        if (raw.typeId() != QMetaType::QVariantMap) {
            result = raw; // strings, numbers, data stand as they are
            // A "$null" string at any index is read as nothing, not only the one at index 0.
            if (result.typeId() == QMetaType::QString && result.toString() == QLatin1String("$null"))
                result = QVariant();
        } else {
            const QVariantMap m = raw.toMap();
            const QString cls = className(m);
            // Sets come back as lists, in their stored order.
            if (cls == "NSArray" || cls == "NSMutableArray" || cls == "NSSet" || cls == "NSMutableSet") {
                QVariantList list;
                for (const QVariant& item : m.value("NS.objects").toList())
                    list.append(resolve(item));
                result = list;
            } else if (cls == "NSDictionary" || cls == "NSMutableDictionary") {
                const QVariantList keys = m.value("NS.keys").toList();
                const QVariantList values = m.value("NS.objects").toList();
                QVariantMap dict;
                // Pairs only as many entries as the shorter array holds. Keys become strings, and
                // a repeated key keeps its last value.
                for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
                    dict.insert(resolve(keys.at(i)).toString(), resolve(values.at(i)));
                result = dict;
            } else if (cls == "NSString" || cls == "NSMutableString") {
                result = resolve(m.value("NS.string")).toString();
            } else if (cls == "NSData" || cls == "NSMutableData") {
                result = resolve(m.value("NS.data")).toByteArray();
            } else if (cls == "NSDate") {
                // NS.time is read as an inline number without resolving it.
                result = dateFromSeconds(m.value("NS.time").toDouble() + double(kEpoch2001));
            } else if (CodablePtr rec = CodableRegistry::make(cls)) {
                KeyedDecoder dec(this, m);
                // The record's decode calls come back into object() through the decoder for nested
                // fields.
                rec->initWithCoder(dec);
                result = QVariant::fromValue(rec);
            }
        }
        done.insert(index, result);
        --depth;
        return result;
    }
};

bool KeyedDecoder::containsValue(const QString& key) const {
    const QVariant v = m_fields.value(key);
    if (!v.isValid()) return false;
    // A field that points at $null (UID 0) counts as absent.
    return !(isUid(v) && v.value<PlistUid>().value == 0);
}

QVariant KeyedDecoder::decode(const QString& key) const {
    return m_reader->resolve(m_fields.value(key));
}

QString KeyedDecoder::decodeString(const QString& key) const {
    const QVariant v = decode(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

qint64 KeyedDecoder::decodeInteger(const QString& key) const {
    const QVariant v = decode(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        // A real number is converted by integerFromReal; strings and other kinds give 0.
        return integerFromReal(v.toDouble());
    default:
        return 0;
    }
}

void KeyedDecoder::failDecoding() const {
    m_reader->ok = false;
}

bool KeyedDecoder::decodeBool(const QString& key) const {
    return decodeInteger(key) != 0;
}

double KeyedDecoder::decodeDouble(const QString& key) const {
    const QVariant v = decode(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Strings are refused even when their text is a number.
    return (ok && v.typeId() != QMetaType::QString) ? d : 0.0;
}

QByteArray KeyedDecoder::decodeData(const QString& key) const {
    const QVariant v = decode(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariant KeyedUnarchiver::unarchive(const QByteArray& data, bool* ok) {
    // Set to false first, so every early return leaves it false.
    if (ok) *ok = false;
    const auto parsed = plist::parse(data);
    if (!parsed) return {};
    return unarchiveParsed(*parsed, ok);
}

QVariant KeyedUnarchiver::unarchiveParsed(const QVariant& parsed, bool* ok) {
    if (ok) *ok = false;
    if (parsed.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap archive = parsed.toMap();
    const QVariant top = archive.value("$top").toMap().value("root");
    // The root must be a UID and $objects must be a list; anything else is not a keyed archive.
    if (!isUid(top) || archive.value("$objects").typeId() != QMetaType::QVariantList) return {};
    ArchiveReader r;
    r.objects = archive.value("$objects").toList();
    const QVariant result = r.object(top.value<PlistUid>().value);
    if (ok) *ok = r.ok;
    // A failure anywhere in the decode, including a record calling failDecoding, discards the
    // whole result.
    return r.ok ? result : QVariant();
}

} // namespace platform
