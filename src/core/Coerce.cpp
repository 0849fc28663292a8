#include "Coerce.h"

#include "platform/base/RealConversion.h"

#include <cmath>

namespace coerce {

namespace {
// Leading integer of a text, like the platform's integerValue: optional sign,
// then digits; anything after them is ignored.
qint64 leadingInt(const QString& s) {
    // Trims first, so "  -42abc" reads as -42; a text with no digits after its sign gives 0.
    const QString t = s.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        neg = t[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    // Only ASCII digits count, because isDigit alone would also accept the digits of other
    // scripts.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        // Stops before a digit that could push the value past the qint64 maximum and keeps the
        // digits read so far.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10) break;
        value = value * 10 + (t[i].unicode() - '0');
    }
    return neg ? -value : value;
}
} // namespace

qint64 toInt(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return platform::integerFromReal(v.toDouble());
    case QMetaType::QString:
        return leadingInt(v.toString());
    case QMetaType::QByteArray:
        return leadingInt(QString::fromUtf8(v.toByteArray()));
    default:
        return 0;
    }
}

double toDouble(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // A text that does not parse whole falls back to its leading integer: "12px" gives 12.0,
        // while "1.5" parses as 1.5.
        return ok ? d : double(leadingInt(v.toString()));
    }
    default:
        return 0;
    }
}

bool toBool(const QVariant& v) {
    return toInt(v) != 0;
}

QString toString(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A whole real below 9e15 in magnitude prints as an integer, so 3.0 gives "3"; any other
        // real prints with up to 15 significant digits, so 2.5 gives "2.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QVariant asReceived(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return v;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QVariant(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Whole reals become qlonglong like the integer types, so an id of 7.0 compares equal to
        // one of 7; bools and unlisted types give an invalid variant.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return QVariant(qlonglong(d));
        return v;
    }
    default:
        return {};
    }
}

} // namespace coerce
