#include "DownloadListSalvage.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <optional>

namespace {

// One binary property list, read one object at a time through its offset
// table. Nothing is expanded: a container gives the indices of its elements.
class Objects {
public:
    explicit Objects(const QByteArray& bytes)
        : m_p(reinterpret_cast<const uchar*>(bytes.constData())), m_size(quint64(bytes.size())) {
        if (m_size < 8 + 32 || std::memcmp(m_p, "bplist00", 8) != 0) return;
        const uchar* t = m_p + m_size - 32;
        m_offsetSize = t[6];
        m_refSize = t[7];
        m_count = be(t + 8, 8);
        m_top = be(t + 16, 8);
        m_table = be(t + 24, 8);
        const quint64 body = m_size - 32;
        m_ok = m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 && m_refSize <= 8 && m_count > 0 &&
               m_top < m_count && m_table >= 8 && m_table <= body &&
               m_count <= (body - m_table) / m_offsetSize;
    }

    bool isValid() const { return m_ok; }
    quint64 top() const { return m_top; }

    enum class Kind { Invalid, Simple, Int, Real, Data, Text, Uid, Array, Dict };
    struct Object {
        Kind kind = Kind::Invalid;
        qint64 integer = 0;
        double real = 0;
        bool boolean = false;
        QString text;
        quint64 start = 0;  // containers: where the references begin
        quint64 length = 0; // containers: number of elements (pairs for a dictionary)
    };

    Object object(quint64 index) const {
        Object o;
        if (!m_ok || index >= m_count) return o;
        const quint64 at = be(m_p + m_table + index * m_offsetSize, m_offsetSize);
        if (at < 8 || at >= m_table) return o;
        const quint64 end = m_table;
        const uchar marker = m_p[at];
        const uchar kind = marker >> 4;
        quint64 len = marker & 0x0f;
        quint64 pos = at + 1;
        switch (kind) {
        case 0x0:
            o.kind = Kind::Simple;
            o.boolean = marker == 0x09;
            return o;
        case 0x1: {
            const quint64 n = quint64(1) << len;
            if (len > 3 || pos + n > end) return o;
            o.kind = Kind::Int;
            o.integer = qint64(be(m_p + pos, unsigned(n)));
            return o;
        }
        case 0x2: {
            if (pos + (quint64(1) << len) > end) return o;
            if (len == 2) {
                quint32 bits = quint32(be(m_p + pos, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                o.real = f;
            } else if (len == 3) {
                quint64 bits = be(m_p + pos, 8);
                std::memcpy(&o.real, &bits, 8);
            } else {
                return o;
            }
            o.kind = Kind::Real;
            return o;
        }
        case 0x8:
            if (pos + len + 1 > end) return o;
            o.kind = Kind::Uid;
            o.integer = qint64(be(m_p + pos, unsigned(len + 1)));
            return o;
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xa:
        case 0xd:
            break;
        default:
            return o;
        }
        if (len == 0xf) {
            if (pos >= end || (m_p[pos] >> 4) != 0x1) return o;
            const unsigned n = 1u << (m_p[pos] & 0x0f);
            if (n > 8 || pos + 1 + n > end) return o;
            len = be(m_p + pos + 1, n);
            pos += 1 + n;
        }
        const quint64 room = end - pos;
        const quint64 unit = kind == 0x6 ? 2 : kind == 0xa ? m_refSize : kind == 0xd ? 2 * quint64(m_refSize) : 1;
        if (len > room / unit) return o;
        switch (kind) {
        case 0x4:
            o.kind = Kind::Data;
            return o;
        case 0x5:
            o.kind = Kind::Text;
            o.text = QString::fromLatin1(reinterpret_cast<const char*>(m_p + pos), qsizetype(len));
            break;
        case 0x6: {
            o.kind = Kind::Text;
            o.text.resize(qsizetype(len));
            for (quint64 i = 0; i < len; ++i)
                o.text[qsizetype(i)] = QChar(char16_t((m_p[pos + 2 * i] << 8) | m_p[pos + 2 * i + 1]));
            break;
        }
        default:
            o.kind = kind == 0xa ? Kind::Array : Kind::Dict;
            o.start = pos;
            o.length = len;
            return o;
        }
        // The stores' texts cannot hold U+0000.
        o.text.remove(QChar(0));
        return o;
    }

    // Element `i` of an array, the key or the value of pair `i` of a dictionary.
    quint64 element(const Object& o, quint64 i) const { return be(m_p + o.start + i * m_refSize, m_refSize); }
    quint64 value(const Object& dict, quint64 i) const {
        return be(m_p + dict.start + (dict.length + i) * m_refSize, m_refSize);
    }

    // A dictionary's entries whose keys are texts, by key.
    QHash<QString, quint64> entries(const Object& dict) const {
        QHash<QString, quint64> out;
        if (dict.kind != Kind::Dict) return out;
        for (quint64 i = 0; i < dict.length; ++i) {
            const Object key = object(element(dict, i));
            if (key.kind == Kind::Text) out.insert(key.text, value(dict, i));
        }
        return out;
    }

private:
    static quint64 be(const uchar* p, unsigned n) {
        quint64 v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    const uchar* m_p;
    quint64 m_size;
    bool m_ok = false;
    unsigned m_offsetSize = 0, m_refSize = 0;
    quint64 m_count = 0, m_top = 0, m_table = 0;
};

// A keyed archive over those objects: `$objects` and what its UIDs name.
class Archive {
public:
    explicit Archive(const Objects& objects) : m_o(objects) {
        const Objects::Object top = m_o.object(m_o.top());
        const auto entries = m_o.entries(top);
        m_objects = m_o.object(entries.value(QStringLiteral("$objects"), quint64(-1)));
        const Objects::Object topDict = m_o.object(entries.value(QStringLiteral("$top"), quint64(-1)));
        const Objects::Object root = m_o.object(m_o.entries(topDict).value(QStringLiteral("root"), quint64(-1)));
        if (root.kind == Objects::Kind::Uid) m_root = quint64(root.integer);
    }

    bool isValid() const { return m_objects.kind == Objects::Kind::Array && m_root; }
    quint64 root() const { return *m_root; }

    // The object UID `uid` names.
    Objects::Object named(quint64 uid) const {
        if (m_objects.kind != Objects::Kind::Array || uid >= m_objects.length) return {};
        return m_o.object(m_o.element(m_objects, uid));
    }
    // A dictionary value: a UID is followed, anything else is the value itself.
    Objects::Object field(const QHash<QString, quint64>& entries, const QString& key) const {
        const auto it = entries.constFind(key);
        if (it == entries.constEnd()) return {};
        const Objects::Object v = m_o.object(*it);
        return v.kind == Objects::Kind::Uid ? named(quint64(v.integer)) : v;
    }
    // The UIDs held by an archived array (`NS.objects`), at most `max`.
    QList<quint64> arrayItems(const Objects::Object& archived, quint64 max) const {
        QList<quint64> out;
        const Objects::Object items = field(m_o.entries(archived), QStringLiteral("NS.objects"));
        if (items.kind != Objects::Kind::Array) return out;
        const quint64 n = std::min(items.length, max);
        out.reserve(qsizetype(n));
        for (quint64 i = 0; i < n; ++i) {
            const Objects::Object uid = m_o.object(m_o.element(items, i));
            if (uid.kind == Objects::Kind::Uid) out.append(quint64(uid.integer));
        }
        return out;
    }
    QString className(const QHash<QString, quint64>& entries) const {
        const Objects::Object cls = field(entries, QStringLiteral("$class"));
        const Objects::Object name = field(m_o.entries(cls), QStringLiteral("$classname"));
        return name.kind == Objects::Kind::Text ? name.text : QString();
    }
    const Objects& objects() const { return m_o; }

private:
    const Objects& m_o;
    Objects::Object m_objects;
    std::optional<quint64> m_root;
};

} // namespace

QList<QVariantMap> salvageDownloadRecords(const QByteArray& bytes, int maxPages) {
    QList<QVariantMap> out;
    const Objects objects(bytes);
    if (!objects.isValid()) return out;
    const Archive archive(objects);
    if (!archive.isValid()) return out;
    // The list: an archived array of records (the root itself, for a list
    // that was saved as one record).
    const Objects::Object root = archive.named(archive.root());
    QList<quint64> records = archive.arrayItems(root, quint64(-1));
    if (records.isEmpty()) records = {archive.root()};
    const auto text = [&](const QHash<QString, quint64>& e, const char* key) {
        const Objects::Object v = archive.field(e, QString::fromLatin1(key));
        if (v.kind == Objects::Kind::Text) return v.text;
        if (v.kind == Objects::Kind::Int) return QString::number(v.integer);
        return QString();
    };
    for (const quint64 uid : std::as_const(records)) {
        const auto entries = objects.entries(archive.named(uid));
        if (archive.className(entries) != QLatin1String("LMRDownloadListModel")) continue;
        QVariantMap r{{QStringLiteral("id"), text(entries, "id")},
                      {QStringLiteral("title"), text(entries, "title")},
                      {QStringLiteral("coverImage"), text(entries, "coverImage")},
                      {QStringLiteral("fileName"), text(entries, "fileName")}};
        QVariantList images;
        const Objects::Object list = archive.field(entries, QStringLiteral("images"));
        for (const quint64 page : archive.arrayItems(list, quint64(std::max(0, maxPages - 1)))) {
            const Objects::Object url = archive.named(page);
            if (url.kind == Objects::Kind::Text) images.append(url.text);
        }
        r.insert(QStringLiteral("images"), images);
        const Objects::Object flag = archive.field(entries, QStringLiteral("guessCollection"));
        r.insert(QStringLiteral("guessCollection"),
                 flag.kind == Objects::Kind::Simple ? flag.boolean : flag.integer != 0);
        if (r.value(QStringLiteral("fileName")).toString().isEmpty() &&
            r.value(QStringLiteral("id")).toString().isEmpty())
            continue;
        out.append(r);
    }
    return out;
}
