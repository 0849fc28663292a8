#pragma once

#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Reading keyed archives as they stand in the file, to compare what two coders
// wrote without going through either: a record's fields as a map from key to
// value (texts, numbers, booleans, lists, nested records as maps), and a
// one-line text of any value that keeps its kind ("3" the text, 3 the integer,
// 3d the real, true the boolean).
namespace recorddump {

inline QVariant resolved(const QVariantList& objects, const QVariant& v, int depth = 0);

inline QVariantMap fieldsOf(const QVariantList& objects, const QVariantMap& object, int depth) {
    QVariantMap out;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != QLatin1String("$class"))
            out.insert(it.key(), resolved(objects, it.value(), depth + 1));
    return out;
}

inline QVariant resolved(const QVariantList& objects, const QVariant& v, int depth) {
    if (depth > 20) return QStringLiteral("<too deep>");
    if (v.metaType() != QMetaType::fromType<platform::PlistUid>()) return v;
    const quint64 index = v.value<platform::PlistUid>().value;
    if (index == 0 || index >= quint64(objects.size())) return {};
    const QVariant object = objects.at(qsizetype(index));
    if (object.typeId() != QMetaType::QVariantMap) return object;
    const QVariantMap map = object.toMap();
    if (map.contains(QStringLiteral("NS.objects")) && !map.contains(QStringLiteral("NS.keys"))) {
        QVariantList list;
        for (const QVariant& item : map.value(QStringLiteral("NS.objects")).toList())
            list.append(resolved(objects, item, depth + 1));
        return list;
    }
    return fieldsOf(objects, map, depth);
}

// The root of an archive as it stands in the file; a list for an array.
inline QVariant rootOf(const QByteArray& archive) {
    const auto parsed = platform::plist::parse(archive);
    if (!parsed) return QStringLiteral("<not a property list>");
    const QVariantMap top = parsed->toMap();
    const QVariantList objects = top.value(QStringLiteral("$objects")).toList();
    return resolved(objects, top.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")));
}

inline QVariant archivedFields(const platform::CodablePtr& record) {
    bool ok = false;
    const QByteArray bytes = platform::KeyedArchiver::archivedData(QVariant::fromValue(record), &ok);
    return ok ? rootOf(bytes) : QVariant(QStringLiteral("<not archived>"));
}

inline QString text(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17) + u'd';
    case QMetaType::QString:
        return u'"' + v.toString() + u'"';
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList items;
        for (const QVariant& item : v.toList())
            items << text(item);
        return u'[' + items.join(u',') + u']';
    }
    case QMetaType::QVariantMap: {
        QStringList items;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            items << it.key() + u':' + text(it.value());
        return u'{' + items.join(u',') + u'}';
    }
    default:
        return v.isValid() ? QStringLiteral("<%1>").arg(QString::fromLatin1(v.typeName()))
                           : QStringLiteral("null");
    }
}

// Reals written {"real":n}: JSON reads a whole real as an integer.
inline QVariant withReals(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& item : v.toList())
            out << withReals(item);
        return out;
    }
    if (v.typeId() != QMetaType::QVariantMap) return v;
    QVariantMap m = v.toMap();
    if (m.size() == 1 && m.contains(QStringLiteral("real")))
        return m.value(QStringLiteral("real")).toDouble();
    for (auto it = m.begin(); it != m.end(); ++it)
        it.value() = withReals(it.value());
    return m;
}

inline QVariant json(const QByteArray& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return withReals(doc.isArray() ? QVariant(doc.array().toVariantList())
                                   : QVariant(doc.object().toVariantMap()));
}

} // namespace recorddump
