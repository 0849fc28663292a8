/*
 * Turns loose JSON values into record fields. Dates come from epoch seconds, given as a number or
 * as numeric text, or from ISO text. A text limit is chosen by key name, and text is cut to that
 * limit without splitting a surrogate pair. String lists are built from list values.
 */
#include "RecordFields.h"

#include <QHash>
#include <QTimeZone>
#include <cmath>

namespace records {

QDateTime dateOfJson(const QVariant& value) {
    // Beyond year 9999 either way: no date a server means.
    constexpr double kLimit = 253402300799.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const double seconds = value.toDouble();
        // NaN, infinity and out-of-range seconds give an invalid QDateTime.
        if (!std::isfinite(seconds) || std::fabs(seconds) > kLimit) return {};
        // Fractional seconds keep their milliseconds: 1.5 gives 1500 ms after the epoch, in UTC.
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), QTimeZone::utc());
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool numeric = false;
        const double seconds = text.toDouble(&numeric);
        // Numeric text such as " 12 " takes the number path, range check included.
        if (numeric) return dateOfJson(QVariant(seconds));
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        return parsed.isValid() ? parsed : QDateTime();
    }
    default:
        return {};
    }
}

TextLength lengthOfKey(const char* key) {
    static const QHash<QString, TextLength> kinds{
        {QStringLiteral("nickname"), TextLength::Name},
        {QStringLiteral("nickName"), TextLength::Name},
        {QStringLiteral("name"), TextLength::Name},
        {QStringLiteral("uname"), TextLength::Name},
        {QStringLiteral("author"), TextLength::Name},
        {QStringLiteral("category"), TextLength::Name},
        {QStringLiteral("leveltitle"), TextLength::Name},
        {QStringLiteral("next_leveltitle"), TextLength::Name},
        {QStringLiteral("task_name"), TextLength::Name},
        {QStringLiteral("task_type_name"), TextLength::Name},
        {QStringLiteral("title"), TextLength::Title},
        {QStringLiteral("signature"), TextLength::Title},
        {QStringLiteral("prize"), TextLength::Prize},
        {QStringLiteral("rule"), TextLength::Html},
    };
    // The lookup is case-sensitive, which is why both spellings of nickname are listed. Unlisted
    // keys get Text.
    return kinds.value(QString::fromLatin1(key), TextLength::Text);
}

QString bounded(QString text, TextLength length) {
    qsizetype max = qsizetype(length);
    if (text.size() <= max) return text;
    // Example: with a limit of 3 and a surrogate pair at positions 2 and 3, position 2 holds a
    // high surrogate, so the text is cut to 2 units.
    if (text.at(max - 1).isHighSurrogate()) --max;
    text.truncate(max);
    return text;
}

QStringList textsOf(const QVariant& list) {
    QStringList out;
    // Any other type gives an empty list; each item goes through coerce::toString.
    if (list.typeId() != QMetaType::QVariantList && list.typeId() != QMetaType::QStringList) return out;
    const QVariantList items = list.toList();
    out.reserve(items.size());
    for (const QVariant& item : items)
        out.append(coerce::toString(item));
    return out;
}

} // namespace records
