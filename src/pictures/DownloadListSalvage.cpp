/*
 * Reads download records out of a stored download list that will not unarchive, without
 * unarchiving it. Archive finds the `$objects` array and the root UID under `$top`, then resolves
 * single objects only when asked. salvageDownloadRecords walks the root's array and keeps records
 * whose class name matches, copying their fields into maps. The other two functions take the
 * list's base64 data straight from a cache file's text, including each file CacheManager set
 * aside.
 */
#include "DownloadListSalvage.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/base/PropertyList.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <optional>

namespace {

using Objects = platform::plist::BinaryObjects;

// A keyed archive over a binary list read object by object: `$objects` and what its UIDs name.
class Archive {
public:
    // A missing key falls back to quint64(-1) so the chain of lookups goes on without branching.
    // isValid later checks that `$objects` came out as an array and that `root` was a UID.
    explicit Archive(const Objects& objects) : m_o(objects) {
        const Objects::Object top = m_o.object(m_o.top());
        const auto entries = m_o.entries(top);
        m_objects = m_o.object(entries.value(QStringLiteral("$objects"), quint64(-1)));
        const Objects::Object topDict = m_o.object(entries.value(QStringLiteral("$top"), quint64(-1)));
        const Objects::Object root =
            m_o.object(m_o.entries(topDict).value(QStringLiteral("root"), quint64(-1)));
        // m_root stays empty unless `root` is a UID, so a root stored under any other kind leaves
        // the archive invalid.
        if (root.kind == Objects::Kind::Uid) m_root = quint64(root.integer);
    }

    // root() dereferences m_root unchecked, so callers test isValid first, as
    // salvageDownloadRecords does before using it.
    bool isValid() const { return m_objects.kind == Objects::Kind::Array && m_root; }
    quint64 root() const { return *m_root; }

    // The object UID `uid` names.
    Objects::Object named(quint64 uid) const {
        // Bounds check against the table's length: a UID of 5 in an array of 3 objects gives an
        // empty object instead of a reference outside the table.
        if (m_objects.kind != Objects::Kind::Array || uid >= m_objects.length) return {};
        return m_o.object(m_o.reference(m_objects, uid));
    }
    // A dictionary value: a UID is followed, anything else is the value itself.
    Objects::Object field(const QHash<QString, quint64>& entries, const QString& key) const {
        const auto it = entries.constFind(key);
        if (it == entries.constEnd()) return {};
        const Objects::Object v = m_o.object(*it);
        // Only one UID hop is followed, so each object is read on its own and a cycle in the graph
        // cannot make this loop.
        return v.kind == Objects::Kind::Uid ? named(quint64(v.integer)) : v;
    }
    // The UIDs held by an archived array (`NS.objects`), at most `max`.
    QList<quint64> arrayItems(const Objects::Object& archived, quint64 max) const {
        QList<quint64> out;
        const Objects::Object items = field(m_o.entries(archived), QStringLiteral("NS.objects"));
        if (items.kind != Objects::Kind::Array) return out;
        // The cap stops work early on a long array; the page list passes maxPages - 1, the record
        // list no cap.
        const quint64 n = std::min(items.length, max);
        out.reserve(qsizetype(n));
        for (quint64 i = 0; i < n; ++i) {
            const Objects::Object uid = m_o.object(m_o.reference(items, i));
            // Entries that are not UIDs are skipped, so the result can be shorter than n.
            if (uid.kind == Objects::Kind::Uid) out.append(quint64(uid.integer));
        }
        return out;
    }
    QString className(const QHash<QString, quint64>& entries) const {
        const Objects::Object cls = field(entries, QStringLiteral("$class"));
        // The class is reached through the `$class` UID and then its `$classname`. If either is
        // absent or not text, the result is empty and the record fails the class test.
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

QList<QVariantMap> pictures::salvageDownloadRecords(const QByteArray& bytes, int maxPages) {
    QList<QVariantMap> out;
    const Objects objects(bytes);
    if (!objects.isValid()) return out;
    const Archive archive(objects);
    if (!archive.isValid()) return out;
    // The list: an archived array of records (the root itself, for a list
    // that was saved as one record).
    const Objects::Object root = archive.named(archive.root());
    // quint64(-1) means every record in the array is taken.
    QList<quint64> records = archive.arrayItems(root, quint64(-1));
    // A root that is not an archived array of UIDs is treated as the single record itself.
    if (records.isEmpty()) records = {archive.root()};
    const auto text = [&](const QHash<QString, quint64>& e, const char* key) {
        const Objects::Object v = archive.field(e, QString::fromLatin1(key));
        if (v.kind == Objects::Kind::Text) return v.text;
        // Integer fields come back as decimal text, e.g. an id stored as 42 gives "42"; any other
        // kind gives an empty string.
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
        // Takes maxPages - 1 page URLs, which with coverImage makes maxPages pictures: maxPages 10
        // keeps 9 pages. std::max turns a maxPages of 0 or less into no pages instead of a
        // wrapped-around cap.
        for (const quint64 page : archive.arrayItems(list, quint64(std::max(0, maxPages - 1)))) {
            const Objects::Object url = archive.named(page);
            // Page entries that are not text are dropped, not kept as empty strings.
            if (url.kind == Objects::Kind::Text) images.append(url.text);
        }
        r.insert(QStringLiteral("images"), images);
        const Objects::Object flag = archive.field(entries, QStringLiteral("guessCollection"));
        // A Simple object carries a boolean. Any other kind counts as true when its integer is
        // nonzero.
        r.insert(QStringLiteral("guessCollection"),
                 flag.kind == Objects::Kind::Simple ? flag.boolean : flag.integer != 0);
        // A record with neither fileName nor id is dropped, as nothing identifies it.
        if (r.value(QStringLiteral("fileName")).toString().isEmpty() &&
            r.value(QStringLiteral("id")).toString().isEmpty())
            continue;
        out.append(r);
    }
    return out;
}

QByteArray pictures::downloadListInCacheFile(QByteArrayView file) {
    // The `<key>` element is matched as raw bytes in the XML property list text, so a file that no
    // longer parses can still be searched.
    const QByteArray key =
        QByteArrayLiteral("<key>") + LMRConstant::KeyDownloadList + QByteArrayLiteral("</key>");
    const qsizetype at = file.indexOf(key);
    if (at < 0) return {};
    // trimmed skips whitespace between `</key>` and `<data>`; anything else there means the value
    // is not data, and nothing is returned.
    QByteArrayView rest = file.sliced(at + key.size()).trimmed();
    if (!rest.startsWith("<data>")) return {};
    // 6 is the length of "<data>".
    rest = rest.sliced(6);
    const qsizetype close = rest.indexOf("</data>");
    // With no closing tag, everything up to the end is decoded, which is what a file cut short
    // leaves.
    if (close >= 0) rest = rest.first(close);
    // Base64 with anything else between its characters skipped.
    return QByteArray::fromBase64(rest.toByteArray());
}

QList<QByteArray> pictures::downloadListsOfSetAsideCacheFiles() {
    QList<QByteArray> out;
    // Files that cannot be opened or mapped are skipped, and empty lists are left out. The rest
    // keep the order setAsideFiles gives.
    for (const QString& path : CacheManager::setAsideFiles()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Mapped, not read: only the pages up to the list are touched.
        const qint64 size = std::min(f.size(), CacheManager::MaxFileBytes);
        const uchar* mapped = size > 0 ? f.map(0, size) : nullptr;
        if (!mapped) continue;
        const QByteArray list =
            downloadListInCacheFile(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        // fromBase64 has already made a separate QByteArray, so nothing read from the mapping
        // outlives the unmap.
        f.unmap(const_cast<uchar*>(mapped));
        if (!list.isEmpty()) out.append(list);
    }
    return out;
}
