#pragma once

#include "Coerce.h"

#include <QDebug>
#include <QHash>
#include <QString>
#include <QVariant>

// One id type per kind of thing the server names. An id keeps the value as it
// arrived (a number or a numeric text, in the JSON, an archive or a screen's
// arguments) and gives it back unchanged, so requests, route arguments and
// archives carry what they carried before; two ids of a kind are the same
// when their decimal texts are, so 5 and "5" name one thing.
//
// A number or a text becomes an id only where the code says so, once, where
// the value comes in (a record's field, a route's argument, a reply):
// core::AlbumId(text), or fromVariant for a value kept as received. An id of
// one kind never becomes an id of another; a screen that must treat one as
// another writes the conversion out.
namespace core {

template <class Kind> class Id {
public:
    using Tag = Kind;
    Id() = default;
    explicit Id(qint64 number) : m_value(qlonglong(number)) {}
    explicit Id(int number) : m_value(qlonglong(number)) {}
    explicit Id(const QString& text) : m_value(text) {}
    explicit Id(const char* text) : m_value(QString::fromUtf8(text)) {}
    // A value as received: kept as it is, read through the coercions.
    static Id fromVariant(const QVariant& received) {
        Id id;
        id.m_value = received;
        return id;
    }

    // The value as it arrived; an invalid QVariant for no id.
    QVariant value() const { return m_value; }
    // Its integer, as coerce::toInt reads it (0 for none or a text without digits).
    qint64 toInt() const { return coerce::toInt(m_value); }
    // Its decimal text, as coerce::toString reads it (empty for none).
    QString toString() const { return coerce::toString(m_value); }
    bool isEmpty() const { return toString().isEmpty(); }

    friend bool operator==(const Id& a, const Id& b) { return a.toString() == b.toString(); }
    friend bool operator!=(const Id& a, const Id& b) { return !(a == b); }
    friend size_t qHash(const Id& id, size_t seed = 0) { return qHash(id.toString(), seed); }
    friend QDebug operator<<(QDebug debug, const Id& id) { return debug << id.m_value; }

private:
    QVariant m_value;
};

struct PostKind;          // a daily post
struct ArticleKind;       // a news article
struct PaintingKind;      // an original painting
struct AlbumKind;         // a picture album
struct ActivityKind;      // a game activity
struct UserKind;          // a user, painters included
struct CommentKind;       // a comment on any work
struct OriginalAlbumKind; // an album of original paintings

using PostId = Id<PostKind>;
using ArticleId = Id<ArticleKind>;
using PaintingId = Id<PaintingKind>;
using AlbumId = Id<AlbumKind>;
using ActivityId = Id<ActivityKind>;
using UserId = Id<UserKind>;
using CommentId = Id<CommentKind>;
using OriginalAlbumId = Id<OriginalAlbumKind>;

} // namespace core
