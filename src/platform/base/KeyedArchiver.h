#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

class KeyedEncoder;
class KeyedDecoder;

// A record that archives its fields under keys. Records are shared
// (std::shared_ptr) between lists, screens and notifications.
class Codable {
public:
    virtual ~Codable() = default;
    virtual QString className() const = 0;
    virtual void encodeWithCoder(KeyedEncoder& coder) const = 0;
    virtual void initWithCoder(const KeyedDecoder& coder) = 0;
};
using CodablePtr = std::shared_ptr<Codable>;

} // namespace platform

Q_DECLARE_METATYPE(platform::CodablePtr)

namespace platform {

// Wraps a record in a QVariant and back.
template <class T> QVariant recordVariant(const std::shared_ptr<T>& record) {
    return QVariant::fromValue(std::static_pointer_cast<Codable>(record));
}
template <class T> std::shared_ptr<T> recordFrom(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<CodablePtr>()) return {};
    return std::dynamic_pointer_cast<T>(v.value<CodablePtr>());
}
template <class T> QVariantList recordList(const QList<std::shared_ptr<T>>& records) {
    QVariantList out;
    out.reserve(records.size());
    for (const auto& r : records)
        out.append(recordVariant(r));
    return out;
}
// Elements that are not records of type T are skipped.
template <class T> QList<std::shared_ptr<T>> recordsFrom(const QVariantList& list) {
    QList<std::shared_ptr<T>> out;
    for (const QVariant& v : list)
        if (auto r = recordFrom<T>(v)) out.append(r);
    return out;
}

// Class names the unarchiver may instantiate. Unknown classes decode as nothing.
class CodableRegistry {
public:
    using Factory = std::function<CodablePtr()>;
    static void add(const QString& className, Factory factory);
    template <class T> static void add(const QString& className) {
        add(className, [] { return std::make_shared<T>(); });
    }
    static CodablePtr make(const QString& className);
    static bool contains(const QString& className);
};

// Field writer handed to Codable::encodeWithCoder. Values: QString, integers,
// double, bool, QByteArray, QDateTime, QVariantList, QVariantMap, records
// (recordVariant), or an invalid QVariant for nothing.
class KeyedEncoder {
public:
    void encode(const QString& key, const QVariant& value);
    void encodeInteger(const QString& key, qint64 value) { encode(key, QVariant(qlonglong(value))); }
    void encodeBool(const QString& key, bool value) { encode(key, QVariant(value)); }
    void encodeDouble(const QString& key, double value) { encode(key, QVariant(value)); }

private:
    friend class ArchiveWriter;
    explicit KeyedEncoder(class ArchiveWriter* w) : m_writer(w) {}
    class ArchiveWriter* m_writer;
    // Each key's value, as an object of the archive's property list.
    QList<std::pair<QString, quint32>> m_fields;
};

class KeyedDecoder {
public:
    bool containsValue(const QString& key) const;
    // The decoded value: the same kinds the encoder takes.
    QVariant decode(const QString& key) const;
    QString decodeString(const QString& key) const;
    qint64 decodeInteger(const QString& key) const;
    bool decodeBool(const QString& key) const;
    double decodeDouble(const QString& key) const;
    QByteArray decodeData(const QString& key) const;
    // For a record that finds its fields damaged: the whole archive then
    // fails to decode, as one with a broken layout does.
    void failDecoding() const;

private:
    friend class ArchiveReader;
    KeyedDecoder(class ArchiveReader* r, const QVariantMap& fields) : m_reader(r), m_fields(fields) {}
    class ArchiveReader* m_reader;
    QVariantMap m_fields;
};

// The keyed-archive layout ($archiver, $version, $top, $objects, $class with
// $classname and $classes, UIDs), as a binary property list.
class KeyedArchiver {
public:
    static QByteArray archivedData(const QVariant& root, bool* ok = nullptr);
};

class KeyedUnarchiver {
public:
    // *ok is false when the bytes are not a keyed archive; a valid archive
    // whose root is the null object gives an invalid QVariant with *ok true.
    static QVariant unarchive(const QByteArray& data, bool* ok = nullptr);
    // The same from the archive's property list as plist::parse gave it: a
    // caller that keeps the parsed list decodes it again without parsing.
    static QVariant unarchiveParsed(const QVariant& parsed, bool* ok = nullptr);
};

} // namespace platform
