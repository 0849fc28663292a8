#pragma once

// A record declares its fields once, in a table. Each row names a key (the
// same in the server's JSON and in the keyed archive unless a row says
// otherwise), the member and its kind; reading the JSON, encoding and decoding
// all run over the table, so a key is written in one place.
//
//   class LMRTagsModel : public records::Record<LMRTagsModel> {
//   public:
//       static constexpr const char* ClassName = "LMRTagsModel";
//       static const records::Fields<LMRTagsModel>& fields();
//       LMRTagsModel() = default;
//       explicit LMRTagsModel(const QVariantMap& json) { initWithModel(json); }
//       QString tid;
//       qint64 type = 0;
//   };
//
//   const records::Fields<LMRTagsModel>& LMRTagsModel::fields() {
//       using namespace records;
//       static const Fields<LMRTagsModel> table{
//           text("id", &LMRTagsModel::tid),
//           integer("type", &LMRTagsModel::type),
//       };
//       return table;
//   }
//
// and, in the subsystem's install function, LMRTagsModel::registerForArchiving().
//
// Kinds and their readings (JSON values through the coercion helpers):
//   text        QString       a text, or the decimal text of a number, cut to its TextLength
//   integer     qint64, int   a number or the leading integer of a text
//   number      double, float a number or a numeric text
//   boolean     bool          integer value not 0
//   date        QDateTime     seconds since 1970 (number or numeric text) or an ISO 8601 text
//   id          QVariant or a core::Id kind, in one of three forms (IdForm):
//               AsReceived    kept as received: a number stays a number, a text a text
//               Text          read and archived as `text` (a number becomes its decimal text)
//               Integer       read and archived as `integer`
//               The archive holds the value the id holds, and reading the archive back
//               gives that value again, so stored files read back exactly as they were.
//   texts       QStringList   each element as `text`
//   nested      shared_ptr<T>        a JSON object read by T
//   nestedList  QList<shared_ptr<T>> the objects of a JSON array, each read by T
//   custom      archive only: a value the record makes and reads back itself
// A row may take its own JSON reading in place of the kind's (a function of
// the JSON value), be archived under another key (archivedAs), or stand on one
// side only (jsonOnly, archiveOnly). Records whose JSON needs more than the
// table (a value made from two fields, a state reset) override didReadJson or
// didDecode. Tables of a derived record start with the base's table:
// Fields<Derived>{Base::fields(), {rows…}}.

#include "Coerce.h"
#include "Ids.h"
#include "platform/base/KeyedArchiver.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace records {

// One record per JSON object of `array`, in order; elements that are not
// objects are skipped, and anything that is not an array gives none.
template <class T> QList<std::shared_ptr<T>> recordsOfArray(const QVariant& array) {
    QList<std::shared_ptr<T>> out;
    if (array.typeId() != QMetaType::QVariantList) return out;
    const QVariantList list = array.toList();
    out.reserve(list.size());
    for (const QVariant& element : list)
        if (element.typeId() == QMetaType::QVariantMap) out.append(std::make_shared<T>(element.toMap()));
    return out;
}

// How long a text that a record takes from a reply or an archive may be, by
// what the text is. Each limit is far beyond anything a real reply holds; a
// longer text is cut there, so that no reply can make a screen lay out (or a
// store keep) a text of any length. A text row's kind follows from its key
// (lengthOfKey); a row may name another kind.
enum class TextLength : qsizetype {
    Name = 256,        // nickname, name, category, level and task names
    Title = 1024,      // title, signature
    Prize = 4 * 1024,  // an activity's prize text
    Text = 16 * 1024,  // comments, post texts, descriptions, addresses: any other key
    Html = 512 * 1024, // HTML shown in a web page: an activity's rules, an article's body
};
TextLength lengthOfKey(const char* key);
// `text` cut to `length` characters (never between the halves of a surrogate pair).
QString bounded(QString text, TextLength length);

// A date from JSON: seconds since 1970 as a number or numeric text, or an ISO
// 8601 text; anything else (and a number out of range) is no date.
QDateTime dateOfJson(const QVariant& value);
// The texts of a list, each through coerce::toString.
QStringList textsOf(const QVariant& list);

template <class R> class Field {
public:
    using Read = std::function<void(R&, const QVariant&)>;
    using Encode = std::function<void(const R&, platform::KeyedEncoder&, const QString&)>;
    using Decode = std::function<void(R&, const platform::KeyedDecoder&, const QString&)>;

    Field(const char* key, Read read, Encode encode, Decode decode)
        : m_json(read ? QString::fromLatin1(key) : QString()),
          m_archive(encode ? QString::fromLatin1(key) : QString()), m_read(std::move(read)),
          m_encode(std::move(encode)), m_decode(std::move(decode)) {}

    // A row of a base's table in a derived record's table.
    template <class B>
    requires(std::derived_from<R, B> && !std::same_as<R, B>) Field(const Field<B>& base)
        : m_json(base.jsonKey()), m_archive(base.archiveKey()),
          m_read(base.reader() ? Read([f = base.reader()](R& r, const QVariant& v) { f(r, v); }) : Read()),
          m_encode(base.encoder() ? Encode([f = base.encoder()](const R& r, platform::KeyedEncoder& c,
                                                                const QString& k) { f(r, c, k); })
                                  : Encode()),
          m_decode(base.decoder() ? Decode([f = base.decoder()](R& r, const platform::KeyedDecoder& c,
                                                                const QString& k) { f(r, c, k); })
                                  : Decode()) {}

    Field archivedAs(const char* key) const {
        Field f = *this;
        f.m_archive = QString::fromLatin1(key);
        return f;
    }
    Field jsonOnly() const {
        Field f = *this;
        f.m_archive.clear();
        return f;
    }
    Field archiveOnly() const {
        Field f = *this;
        f.m_json.clear();
        return f;
    }

    const QString& jsonKey() const { return m_json; }
    const QString& archiveKey() const { return m_archive; }
    const Read& reader() const { return m_read; }
    const Encode& encoder() const { return m_encode; }
    const Decode& decoder() const { return m_decode; }

private:
    QString m_json;    // empty: not read from JSON
    QString m_archive; // empty: not archived
    Read m_read;
    Encode m_encode;
    Decode m_decode;
};

template <class R> class Fields {
public:
    Fields(std::initializer_list<Field<R>> rows) : m_rows(rows) {}
    // Rows put together by a table that several kinds of record share.
    explicit Fields(std::vector<Field<R>> rows) : m_rows(std::move(rows)) {}
    template <class B>
    requires(std::derived_from<R, B> && !std::same_as<R, B>)
        Fields(const Fields<B>& base, std::initializer_list<Field<R>> rows) {
        m_rows.reserve(base.rows().size() + rows.size());
        for (const Field<B>& f : base.rows())
            m_rows.push_back(Field<R>(f));
        m_rows.insert(m_rows.end(), rows);
    }

    // Every JSON row is assigned: a missing key reads as its kind's empty value.
    void read(R& record, const QVariantMap& json) const {
        for (const Field<R>& f : m_rows)
            if (!f.jsonKey().isEmpty()) f.reader()(record, json.value(f.jsonKey()));
    }
    void encode(const R& record, platform::KeyedEncoder& coder) const {
        for (const Field<R>& f : m_rows)
            if (!f.archiveKey().isEmpty()) f.encoder()(record, coder, f.archiveKey());
    }
    void decode(R& record, const platform::KeyedDecoder& coder) const {
        for (const Field<R>& f : m_rows)
            if (!f.archiveKey().isEmpty()) f.decoder()(record, coder, f.archiveKey());
    }
    const std::vector<Field<R>>& rows() const { return m_rows; }

private:
    std::vector<Field<R>> m_rows;
};

// ---------------------------------------------------------------- kinds

template <class R>
Field<R> text(const char* key, QString R::*m, TextLength length,
              QString (*fromJson)(const QVariant&) = &coerce::toString) {
    return {key, [m, fromJson, length](R& r, const QVariant& v) { r.*m = bounded(fromJson(v), length); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) { c.encode(k, r.*m); },
            [m, length](R& r, const platform::KeyedDecoder& c, const QString& k) {
                r.*m = bounded(c.decodeString(k), length);
            }};
}

template <class R>
Field<R> text(const char* key, QString R::*m, QString (*fromJson)(const QVariant&) = &coerce::toString) {
    return text(key, m, lengthOfKey(key), fromJson);
}

template <class R, class M>
requires(std::integral<M> &&
         !std::same_as<M, bool>) Field<R> integer(const char* key, M R::*m,
                                                  qint64 (*fromJson)(const QVariant&) = &coerce::toInt) {
    return {
        key, [m, fromJson](R& r, const QVariant& v) { r.*m = M(fromJson(v)); },
        [m](const R& r, platform::KeyedEncoder& c, const QString& k) { c.encodeInteger(k, qint64(r.*m)); },
        [m](R& r, const platform::KeyedDecoder& c, const QString& k) { r.*m = M(c.decodeInteger(k)); }};
}

template <class R, std::floating_point M>
Field<R> number(const char* key, M R::*m, double (*fromJson)(const QVariant&) = &coerce::toDouble) {
    return {key, [m, fromJson](R& r, const QVariant& v) { r.*m = M(fromJson(v)); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) { c.encodeDouble(k, double(r.*m)); },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) { r.*m = M(c.decodeDouble(k)); }};
}

template <class R>
Field<R> boolean(const char* key, bool R::*m, bool (*fromJson)(const QVariant&) = &coerce::toBool) {
    return {key, [m, fromJson](R& r, const QVariant& v) { r.*m = fromJson(v); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) { c.encodeBool(k, r.*m); },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) { r.*m = c.decodeBool(k); }};
}

template <class R>
Field<R> date(const char* key, QDateTime R::*m, QDateTime (*fromJson)(const QVariant&) = &dateOfJson) {
    return {key, [m, fromJson](R& r, const QVariant& v) { r.*m = fromJson(v); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) {
                if ((r.*m).isValid()) c.encode(k, r.*m);
            },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) {
                const QVariant v = c.decode(k);
                r.*m = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
            }};
}

enum class IdForm { AsReceived, Text, Integer };

namespace detail {
template <class M> struct IdMember;
template <> struct IdMember<QVariant> {
    static QVariant valueOf(const QVariant& v) { return v; }
    static QVariant from(const QVariant& v) { return v; }
};
template <class K> struct IdMember<core::Id<K>> {
    static QVariant valueOf(const core::Id<K>& id) { return id.value(); }
    static core::Id<K> from(const QVariant& v) { return core::Id<K>::fromVariant(v); }
};
} // namespace detail

template <class R, class M>
requires requires {
    detail::IdMember<M>::valueOf(std::declval<const M&>());
}
Field<R> id(const char* key, M R::*m, IdForm form = IdForm::AsReceived) {
    using Member = detail::IdMember<M>;
    const TextLength length = lengthOfKey(key);
    auto fromJson = [form, length](const QVariant& v) -> QVariant {
        switch (form) {
        case IdForm::Text:
            return bounded(coerce::toString(v), length);
        case IdForm::Integer:
            return qlonglong(coerce::toInt(v));
        case IdForm::AsReceived:
            break;
        }
        return coerce::asReceived(v);
    };
    return {key, [m, fromJson](R& r, const QVariant& v) { r.*m = Member::from(fromJson(v)); },
            [m, form](const R& r, platform::KeyedEncoder& c, const QString& k) {
                const QVariant v = Member::valueOf(r.*m);
                switch (form) {
                case IdForm::Text:
                    return c.encode(k, coerce::toString(v));
                case IdForm::Integer:
                    return c.encodeInteger(k, coerce::toInt(v));
                case IdForm::AsReceived:
                    break;
                }
                c.encode(k, v);
            },
            [m, form, length](R& r, const platform::KeyedDecoder& c, const QString& k) {
                switch (form) {
                case IdForm::Text:
                    r.*m = Member::from(bounded(c.decodeString(k), length));
                    return;
                case IdForm::Integer:
                    r.*m = Member::from(qlonglong(c.decodeInteger(k)));
                    return;
                case IdForm::AsReceived:
                    break;
                }
                r.*m = Member::from(coerce::asReceived(c.decode(k)));
            }};
}

template <class R>
Field<R> texts(const char* key, QStringList R::*m, QStringList (*fromJson)(const QVariant&) = &textsOf) {
    const TextLength length = lengthOfKey(key);
    return {key,
            [m, fromJson, length](R& r, const QVariant& v) {
                r.*m = fromJson(v);
                for (QString& s : r.*m)
                    s = bounded(std::move(s), length);
            },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) {
                c.encode(k, QVariant(r.*m).toList());
            },
            [m, length](R& r, const platform::KeyedDecoder& c, const QString& k) {
                r.*m = textsOf(c.decode(k));
                for (QString& s : r.*m)
                    s = bounded(std::move(s), length);
            }};
}

template <class R, class T> Field<R> nested(const char* key, std::shared_ptr<T> R::*m) {
    return {key,
            [m](R& r, const QVariant& v) {
                r.*m = v.typeId() == QMetaType::QVariantMap ? std::make_shared<T>(v.toMap()) : nullptr;
            },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) {
                if (r.*m) c.encode(k, platform::recordVariant(r.*m));
            },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) {
                r.*m = platform::recordFrom<T>(c.decode(k));
            }};
}

template <class R, class T> Field<R> nestedList(const char* key, QList<std::shared_ptr<T>> R::*m) {
    return {key, [m](R& r, const QVariant& v) { r.*m = recordsOfArray<T>(v); },
            [m](const R& r, platform::KeyedEncoder& c, const QString& k) {
                c.encode(k, platform::recordList(r.*m));
            },
            [m](R& r, const platform::KeyedDecoder& c, const QString& k) {
                r.*m = platform::recordsFrom<T>(c.decode(k).toList());
            }};
}

// Archived only: `encode` gives the value to write (an invalid QVariant writes
// nothing), `decode` receives what the archive holds under the key.
template <class R>
Field<R> custom(const char* key, std::function<QVariant(const R&)> encode,
                std::function<void(R&, const QVariant&)> decode) {
    return {key,
            {},
            [encode](const R& r, platform::KeyedEncoder& c, const QString& k) { c.encode(k, encode(r)); },
            [decode](R& r, const platform::KeyedDecoder& c, const QString& k) { decode(r, c.decode(k)); }};
}

// ---------------------------------------------------------------- the record

// The archived record of a field table: R declares `ClassName` and `fields()`.
template <class R> class Record : public platform::Codable {
public:
    void initWithModel(const QVariantMap& json) {
        R::fields().read(self(), json);
        didReadJson();
    }
    QString className() const override { return QString::fromLatin1(R::ClassName); }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override {
        R::fields().encode(static_cast<const R&>(*this), coder);
    }
    void initWithCoder(const platform::KeyedDecoder& coder) override {
        R::fields().decode(self(), coder);
        didDecode(coder);
    }
    // Lets the unarchiver make R; called from the install function of R's subsystem.
    static void registerForArchiving() {
        platform::CodableRegistry::add<R>(QString::fromLatin1(R::ClassName));
    }

protected:
    Record() = default;
    virtual void didReadJson() {}
    // May refuse the record with coder.failDecoding().
    virtual void didDecode(const platform::KeyedDecoder& coder) { Q_UNUSED(coder); }

private:
    R& self() { return static_cast<R&>(*this); }
};

} // namespace records

using records::recordsOfArray;
