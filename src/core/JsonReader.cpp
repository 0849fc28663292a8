/*
 * Reads a JSON object in one forward pass, with a cursor p that each method moves past what it
 * accepts. root calls object, object calls value for each member, and value picks object, array,
 * string, a literal or number from the first byte, passing depth down so that nesting stops at
 * kMaxDepth. A method that meets text it will not read the same way as QJsonDocument returns
 * false, and then the whole read gives nothing. Whitespace is skipped only between tokens, never
 * inside strings or numbers.
 */
#include "JsonReader.h"

#include <QChar>
#include <QString>
#include <QVariantList>
#include <charconv>
#include <cmath>

namespace json {
namespace {

// Far below QJsonDocument's own limit, far above any reply's.
constexpr int kMaxDepth = 128;

class Reader {
public:
    Reader(const char* begin, const char* end) : p(begin), end(end) {}

    // Only an object root followed by nothing but whitespace is accepted: a top-level array, or
    // "{} x", gives nothing.
    std::optional<QVariantMap> root() {
        skipSpace();
        QVariantMap map;
        if (!object(map, 0)) return std::nullopt;
        skipSpace();
        if (p != end) return std::nullopt;
        return map;
    }

private:
    const char* p;
    const char* const end;

    void skipSpace() {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }

    // Skips whitespace first, so a caller may stand before spaces; on a mismatch p is left past
    // the whitespace, and the caller either fails or tests another character there.
    bool take(char c) {
        skipSpace();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }

    // Expects p at '{'. An object at depth 128 fails, and its members are read at depth + 1. The
    // first take('}') accepts an empty object.
    bool object(QVariantMap& map, int depth) {
        if (p >= end || *p != '{' || depth >= kMaxDepth) return false;
        ++p;
        if (take('}')) return true;
        for (;;) {
            skipSpace();
            QString key;
            if (!string(key) || !take(':')) return false;
            QVariant value;
            skipSpace();
            if (!this->value(value, depth + 1)) return false;
            // The size is compared after insert because QVariantMap::insert overwrites a key that
            // is already present instead of adding a second entry.
            const qsizetype before = map.size();
            map.insert(key, value);
            // A repeated key: which of the two the document keeps is its call.
            if (map.size() == before) return false;
            // After a member only ',' or '}' may follow; a trailing comma fails because the next
            // turn needs a string key.
            if (take(',')) continue;
            return take('}');
        }
    }

    // Only value calls this, with p at '[', so the bracket is stepped over without a check; "[1,]"
    // fails when value meets ']'.
    bool array(QVariantList& list, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p; // '['
        if (take(']')) return true;
        for (;;) {
            skipSpace();
            QVariant value;
            if (!this->value(value, depth + 1)) return false;
            list.append(std::move(value));
            if (take(',')) continue;
            return take(']');
        }
    }

    bool literal(const char* word, qsizetype n) {
        if (end - p < n || memcmp(p, word, size_t(n)) != 0) return false;
        p += n;
        return true;
    }

    // The caller has skipped whitespace, so *p is the value's first byte; any byte no case
    // matches, such as '+' or a stray letter, goes to number, which fails on it.
    bool value(QVariant& out, int depth) {
        if (p >= end) return false;
        switch (*p) {
        case '{': {
            QVariantMap map;
            if (!object(map, depth)) return false;
            out = QVariant(std::move(map));
            return true;
        }
        case '[': {
            QVariantList list;
            if (!array(list, depth)) return false;
            out = QVariant(std::move(list));
            return true;
        }
        case '"': {
            QString s;
            if (!string(s)) return false;
            out = QVariant(std::move(s));
            return true;
        }
        case 't':
            if (!literal("true", 4)) return false;
            out = QVariant(true);
            return true;
        case 'f':
            if (!literal("false", 5)) return false;
            out = QVariant(false);
            return true;
        case 'n':
            if (!literal("null", 4)) return false;
            out = QVariant::fromValue(nullptr);
            return true;
        default:
            return number(out);
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(QVariant& out) {
        const char* const start = p;
        const char* q = p;
        const bool negative = q < end && *q == '-';
        if (negative) ++q;
        const char* const digits = q;
        // A leading 0 takes no more digits, so "01" reads as 0 and leaves p at '1', where the
        // caller's ',' or '}' check fails.
        if (q < end && *q == '0') {
            ++q;
        } else {
            while (q < end && *q >= '0' && *q <= '9')
                ++q;
        }
        const qsizetype intDigits = q - digits;
        // Refuses "-" alone and "-.5", which have no integer digits.
        if (intDigits == 0) return false;
        bool integral = true;
        if (q < end && *q == '.') {
            integral = false;
            const char* f = ++q;
            while (q < end && *q >= '0' && *q <= '9')
                ++q;
            if (q == f) return false;
        }
        if (q < end && (*q == 'e' || *q == 'E')) {
            integral = false;
            ++q;
            if (q < end && (*q == '+' || *q == '-')) ++q;
            const char* e = q;
            while (q < end && *q >= '0' && *q <= '9')
                ++q;
            if (q == e) return false;
        }
        if (integral) {
            // Eighteen digits always fit; longer ones the document may keep
            // as a double.
            if (intDigits > 18) return false;
            // With at most 18 digits n stays below 10^18, well under the qint64 maximum of about
            // 9.22e18, so n * 10 + digit cannot overflow; "-42" gives n = 42 and then -42.
            qint64 n = 0;
            for (const char* d = digits; d < q; ++d)
                n = n * 10 + (*d - '0');
            out = QVariant(qlonglong(negative ? -n : n));
        } else {
            // The grammar may mark a number non-integral while its value is whole: "1e3" gives
            // 1000, which is stored as a qlonglong, while "2.5" stays a double.
            double d = 0;
            // from_chars reads from start, so the minus sign is included. It must stop exactly
            // where the grammar scan stopped. An out-of-range text such as "1e999" sets ec and
            // fails.
            const auto [ptr, ec] = std::from_chars(start, q, d);
            if (ec != std::errc() || ptr != q || !std::isfinite(d)) return false;
            // A result rounded to zero or into the subnormals is left to the
            // document, whose reading of it is not in question here.
            if (d != 0 && std::fabs(d) < 2.2250738585072014e-308) return false;
            // The document keeps a whole number that a qint64 holds as one.
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                out = QVariant(qlonglong(d));
            else
                out = QVariant(d);
        }
        p = q;
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // At a '"'. Plain ASCII (the most of a reply) is copied at once; escapes
    // and UTF-8 go through the slow loop.
    bool string(QString& out) {
        if (p >= end || *p != '"') return false;
        const char* const start = ++p;
        const char* q = start;
        while (q < end) {
            const uchar c = uchar(*q);
            // The fast scan stops at the closing quote, a backslash, a control byte or any byte of
            // 0x80 and up.
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++q;
        }
        // A run that reaches the quote holds only ASCII, whose bytes equal their UTF-16 code
        // units, so a Latin-1 copy is exact.
        if (q < end && *q == '"') {
            out = QString::fromLatin1(start, q - start);
            p = q + 1;
            return true;
        }
        // Otherwise the plain run is kept and the slow loop continues from the byte that stopped
        // the scan; the 16 extra units leave room for what follows.
        out.reserve((q - start) + 16);
        out.append(QLatin1String(start, q - start));
        p = q;
        while (p < end) {
            const uchar c = uchar(*p);
            if (c == '"') {
                ++p;
                return true;
            }
            // A raw control character inside a string is refused and left to QJsonDocument.
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape(out)) return false;
                continue;
            }
            if (c < 0x80) {
                out.append(QChar(c));
                ++p;
                continue;
            }
            if (!utf8(out)) return false;
        }
        return false;
    }

    // p is at the backslash; p[1] names the escape, and both bytes are passed before the switch.
    bool escape(QString& out) {
        if (end - p < 2) return false;
        const char e = p[1];
        p += 2;
        switch (e) {
        case '"':
            out.append(u'"');
            return true;
        case '\\':
            out.append(u'\\');
            return true;
        case '/':
            out.append(u'/');
            return true;
        case 'b':
            out.append(u'\b');
            return true;
        case 'f':
            out.append(u'\f');
            return true;
        case 'n':
            out.append(u'\n');
            return true;
        case 'r':
            out.append(u'\r');
            return true;
        case 't':
            out.append(u'\t');
            return true;
        case 'u': {
            if (end - p < 4) return false;
            char32_t u = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = hexDigit(p[i]);
                if (h < 0) return false;
                u = (u << 4) | char32_t(h);
            }
            p += 4;
            if (QChar::isSurrogate(u) || QChar::isNonCharacter(u)) return false;
            out.append(QChar(char16_t(u)));
            return true;
        }
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes, at p.
    bool utf8(QString& out) {
        // The lead byte sets the length and the payload bits: 0xC2 to 0xDF for two bytes (0xC0 and
        // 0xC1 could only start overlong forms), 0xE0 to 0xEF for three, 0xF0 to 0xF4 for four.
        const uchar lead = uchar(*p);
        int more = 0;
        char32_t u = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            u = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            u = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            u = lead & 0x07;
        } else {
            return false;
        }
        // Every continuation byte must be present and have the form 10xxxxxx; the bytes E2 82 AC
        // build 0x2, then 0x82, then 0x20AC.
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const uchar c = uchar(p[i]);
            if ((c & 0xC0) != 0x80) return false;
            u = (u << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and beyond U+10FFFF are not UTF-8.
        if ((more == 2 && u < 0x800) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)) ||
            QChar::isSurrogate(u) || QChar::isNonCharacter(u))
            return false;
        p += more + 1;
        // A code point above U+FFFF is appended as a high and a low surrogate.
        if (QChar::requiresSurrogates(u)) {
            out.append(QChar(QChar::highSurrogate(u)));
            out.append(QChar(QChar::lowSurrogate(u)));
        } else {
            out.append(QChar(char16_t(u)));
        }
        return true;
    }
};

} // namespace

std::optional<QVariantMap> readObject(QByteArrayView text) {
    return Reader(text.data(), text.data() + text.size()).root();
}

} // namespace json
