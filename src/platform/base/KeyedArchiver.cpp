#include "platform/base/KeyedArchiver.h"

#include "platform/base/PropertyList.h"
#include "platform/base/RealConversion.h"

#include <QDateTime>
#include <QTimeZone>

namespace platform {

namespace {
QHash<QString, CodableRegistry::Factory>& registry() {
    static QHash<QString, CodableRegistry::Factory> r;
    return r;
}
constexpr qint64 kEpoch2001 = 978307200;

QVariant uid(quint64 v) {
    return QVariant::fromValue(PlistUid{v});
}
bool isUid(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<PlistUid>();
}

QVariant classDict(const QString& name, const QStringList& chain) {
    QVariantMap c;
    c.insert("$classname", name);
    c.insert("$classes", QVariant(chain));
    return c;
}
} // namespace

void CodableRegistry::add(const QString& className, Factory factory) {
    registry().insert(className, std::move(factory));
}

CodablePtr CodableRegistry::make(const QString& className) {
    auto it = registry().constFind(className);
    return it == registry().constEnd() ? nullptr : (*it)();
}

bool CodableRegistry::contains(const QString& className) {
    return registry().contains(className);
}

// ---------------------------------------------------------------- writing

class ArchiveWriter {
public:
    QVariantList objects{QStringLiteral("$null")};
    QHash<QString, quint64> classes;
    bool ok = true;
    int depth = 0;

    quint64 classRef(const QString& name, const QStringList& chain) {
        auto it = classes.constFind(name);
        if (it != classes.constEnd()) return *it;
        objects.append(classDict(name, chain));
        const quint64 ref = quint64(objects.size() - 1);
        classes.insert(name, ref);
        return ref;
    }

    // A value as it stands inside an object's field dictionary: numbers and
    // booleans inline, everything else as a reference into $objects.
    QVariant field(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return v;
        default:
            return uid(ref(v));
        }
    }

    quint64 ref(const QVariant& v) {
        if (!v.isValid() ||
            (v.isNull() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray))
            return 0;
        if (++depth > 200) {
            ok = false;
            --depth;
            return 0;
        }
        const qsizetype slot = objects.size();
        objects.append(QVariant()); // reserve: children follow their parent
        QVariant out;
        if (v.metaType() == QMetaType::fromType<CodablePtr>()) {
            const CodablePtr rec = v.value<CodablePtr>();
            if (!rec) {
                objects.removeLast();
                --depth;
                return 0;
            }
            KeyedEncoder enc(this);
            rec->encodeWithCoder(enc);
            QVariantMap m = enc.m_fields;
            m.insert("$class", uid(classRef(rec->className(), {rec->className(), "NSObject"})));
            out = m;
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
                out = v;
                break;
            case QMetaType::QDateTime: {
                QVariantMap m;
                m.insert("NS.time", double(v.toDateTime().toMSecsSinceEpoch()) / 1000.0 - double(kEpoch2001));
                m.insert("$class", uid(classRef("NSDate", {"NSDate", "NSObject"})));
                out = m;
                break;
            }
            case QMetaType::QVariantList:
            case QMetaType::QStringList: {
                QVariantList refs;
                for (const QVariant& item : v.toList())
                    refs.append(uid(ref(item)));
                QVariantMap m;
                m.insert("NS.objects", refs);
                m.insert("$class", uid(classRef("NSArray", {"NSArray", "NSObject"})));
                out = m;
                break;
            }
            case QMetaType::QVariantMap: {
                QVariantList keys, values;
                const QVariantMap src = v.toMap();
                for (auto it = src.begin(); it != src.end(); ++it) {
                    keys.append(uid(ref(it.key())));
                    values.append(uid(ref(it.value())));
                }
                QVariantMap m;
                m.insert("NS.keys", keys);
                m.insert("NS.objects", values);
                m.insert("$class", uid(classRef("NSDictionary", {"NSDictionary", "NSObject"})));
                out = m;
                break;
            }
            default:
                ok = false;
                objects.removeLast();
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
    m_fields.insert(key, m_writer->field(value));
}

QByteArray KeyedArchiver::archivedData(const QVariant& root, bool* ok) {
    ArchiveWriter w;
    const quint64 top = w.ref(root);
    QVariantMap topDict;
    topDict.insert("root", uid(top));
    QVariantMap archive;
    archive.insert("$archiver", "NSKeyedArchiver");
    archive.insert("$version", qlonglong(100000));
    archive.insert("$top", topDict);
    archive.insert("$objects", w.objects);
    bool serialOk = false;
    const QByteArray bytes = plist::serialize(archive, plist::Format::Binary, &serialOk);
    if (ok) *ok = w.ok && serialOk;
    return (w.ok && serialOk) ? bytes : QByteArray();
}

// ---------------------------------------------------------------- reading

class ArchiveReader {
public:
    QVariantList objects;
    QHash<quint64, QVariant> done;
    int depth = 0;
    bool ok = true;

    QVariant resolve(const QVariant& v) {
        if (!isUid(v)) return v;
        return object(v.value<PlistUid>().value);
    }

    QString className(const QVariantMap& m) {
        const QVariant c = m.value("$class");
        if (!isUid(c)) return {};
        const quint64 i = c.value<PlistUid>().value;
        if (i >= quint64(objects.size())) return {};
        return objects.at(qsizetype(i)).toMap().value("$classname").toString();
    }

    QVariant object(quint64 index) {
        if (index == 0 || index >= quint64(objects.size())) return {};
        auto cached = done.constFind(index);
        if (cached != done.constEnd()) return *cached;
        if (++depth > 200) { // a cycle or a hostile archive
            ok = false;
            --depth;
            return {};
        }
        QVariant result;
        const QVariant raw = objects.at(qsizetype(index));
        if (raw.typeId() != QMetaType::QVariantMap) {
            result = raw; // strings, numbers, data stand as they are
            if (result.typeId() == QMetaType::QString && result.toString() == QLatin1String("$null"))
                result = QVariant();
        } else {
            const QVariantMap m = raw.toMap();
            const QString cls = className(m);
            if (cls == "NSArray" || cls == "NSMutableArray" || cls == "NSSet" || cls == "NSMutableSet") {
                QVariantList list;
                for (const QVariant& item : m.value("NS.objects").toList())
                    list.append(resolve(item));
                result = list;
            } else if (cls == "NSDictionary" || cls == "NSMutableDictionary") {
                const QVariantList keys = m.value("NS.keys").toList();
                const QVariantList values = m.value("NS.objects").toList();
                QVariantMap dict;
                for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
                    dict.insert(resolve(keys.at(i)).toString(), resolve(values.at(i)));
                result = dict;
            } else if (cls == "NSString" || cls == "NSMutableString") {
                result = resolve(m.value("NS.string")).toString();
            } else if (cls == "NSData" || cls == "NSMutableData") {
                result = resolve(m.value("NS.data")).toByteArray();
            } else if (cls == "NSDate") {
                result = dateFromSeconds(m.value("NS.time").toDouble() + double(kEpoch2001));
            } else if (CodablePtr rec = CodableRegistry::make(cls)) {
                KeyedDecoder dec(this, m);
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
    return (ok && v.typeId() != QMetaType::QString) ? d : 0.0;
}

QByteArray KeyedDecoder::decodeData(const QString& key) const {
    const QVariant v = decode(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariant KeyedUnarchiver::unarchive(const QByteArray& data, bool* ok) {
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
    if (!isUid(top) || archive.value("$objects").typeId() != QMetaType::QVariantList) return {};
    ArchiveReader r;
    r.objects = archive.value("$objects").toList();
    const QVariant result = r.object(top.value<PlistUid>().value);
    if (ok) *ok = r.ok;
    return r.ok ? result : QVariant();
}

bool KeyedUnarchiver::isNullArchive(const QByteArray& data) {
    bool ok = false;
    const QVariant v = unarchive(data, &ok);
    return ok && !v.isValid();
}

} // namespace platform
