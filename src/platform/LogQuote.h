#pragma once

#include <QString>

// A text from the server (or from anything outside the app) as a log line
// quotes it: on one line (control characters written as
// \n, \t, \xNN), and cut after kLogQuoteMax characters with the number of
// characters left out, so that no reply can make a log line of any length.
inline constexpr int kLogQuoteMax = 160;
QString logQuote(const QString& text, int max = kLogQuoteMax);
