/*
 * Turns arbitrary text into a single bounded log fragment by escaping control characters and
 * cutting it at max characters with a count of what was dropped.
 */
#include "LogQuote.h"

QString logQuote(const QString& text, int max) {
    // A negative max counts as zero, which keeps nothing and reports the whole length as left out.
    max = qMax(0, max);
    qsizetype keep = qMin<qsizetype>(text.size(), max);
    // Not between the two halves of a surrogate pair.
    if (keep > 0 && keep < text.size() && text.at(keep - 1).isHighSurrogate()) --keep;
    QString out;
    // The extra 24 leaves room for a few escapes and the trailing count without reallocating.
    out.reserve(keep + 24);
    for (qsizetype i = 0; i < keep; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            // Other C0 controls, DEL and the Unicode line and paragraph separators become \x with
            // at least two hex digits, e.g. U+001B gives \x1b.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    // For example, "ab\ncd" with max 3 gives ab\n escaped followed by …(2 more).
    if (keep < text.size()) out += QStringLiteral("…(%1 more)").arg(text.size() - keep);
    return out;
}
