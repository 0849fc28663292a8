#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace platform {

// Reals read from files and replies may be anything: out of the integer range,
// NaN or infinite. These are the one place a real becomes an integer or a date
// (the coercion helpers of the core and the keyed-archive reader use them).

// The integer part of `d`; 0 for NaN, infinities and reals beyond the 64-bit range.
qint64 integerFromReal(double d);
// The moment `seconds` after 1970-01-01 UTC; an invalid date for NaN,
// infinities and moments more than 100 million days away.
QDateTime dateFromSeconds(double seconds);

} // namespace platform
