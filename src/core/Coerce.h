#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

// One set of coercions for values that arrive from JSON or archives, where a
// number may come as a number or as a numeric text and any field may be missing.
namespace coerce {

// Integer value of a number, a numeric text (leading digits, as the server's
// texts are read), or a boolean; 0 otherwise, and 0 for a real that is NaN,
// infinite or beyond the 64-bit range.
qint64 toInt(const QVariant& v);
double toDouble(const QVariant& v);
bool toBool(const QVariant& v); // integer value not 0
// Text of a string, or the decimal text of a number; empty for anything else.
QString toString(const QVariant& v);
// An id kept as received: a number stays a number (integers as qlonglong), a text stays a text.
QVariant asReceived(const QVariant& v);

inline qint64 toInt(const QJsonValue& v) {
    return toInt(v.toVariant());
}
inline QString toString(const QJsonValue& v) {
    return toString(v.toVariant());
}
// Leading integer of a text, as toInt(QVariant) reads it.
inline qint64 toInt(const QString& s) {
    return toInt(QVariant(s));
}

} // namespace coerce
