/*
 * Tests that json::readObject either declines a text or reads it into the same nested QVariant
 * values QJsonDocument gives, with types compared strictly. check runs both parsers on one text
 * and reports whether the reader read it and whether the two agree. same does the strict
 * comparison. Texts builds random documents from a seeded generator and damages copies of them. A
 * table test fixes which texts must be read, a generated test runs 6000 documents and three
 * damaged copies of each, and a last test compares ReplyEnvelope's parse and fromDocument paths.
 */
#include "core/JsonReader.h"
#include "core/ReplyEnvelope.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <cstring>

namespace {

// Equal in type as well as in value, all the way down (QVariant's own
// comparison takes 1 and 1.0 as equal).
bool same(const QVariant& a, const QVariant& b) {
    // Comparing the meta types first makes an integer 1 and a double 1.0 unequal, which QVariant's
    // own == would accept.
    if (a.metaType() != b.metaType()) return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // QVariantMap keeps its keys sorted, so equal key lists mean the same key set in the same
        // order before the values are compared.
        if (x.keys() != y.keys()) return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!same(it.value(), y.value(it.key()))) return false;
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i])) return false;
        return true;
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing bit patterns keeps -0.0 apart from 0.0, which double == would call equal; the
        // "doubles" rows depend on this.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        // Strings, bools, integers and null fall through to QVariant's comparison, and their types
        // already matched above.
        return a == b;
    }
}

// What the reader must agree with wherever it reads a text at all.
struct Verdict {
    bool read = false;
    // The default true lets a text the reader declines pass, since there is then nothing to
    // compare.
    bool agrees = true;
};

Verdict check(const QByteArray& text) {
    const auto fast = json::readObject(text);
    // A declined text gives {false, true}, and QJsonDocument is not run at all.
    if (!fast) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // A text the reader read must also parse without error as an object under QJsonDocument, or it
    // counts as a disagreement.
    const bool agrees = error.error == QJsonParseError::NoError && doc.isObject() &&
                        same(QVariant(*fast), QVariant(doc.object().toVariantMap()));
    return {true, agrees};
}

// Random texts: valid documents of every kind of value, most of them then
// damaged a little (a byte changed, cut, doubled or dropped).
class Texts {
public:
    // The same seed gives the same sequence of texts, so a failing text comes back on every run.
    explicit Texts(quint32 seed) : rng(seed) {}

    QByteArray document() { return object(0); }

    QByteArray damaged(QByteArray text) {
        // Each call makes one to three edits, and stops early once truncation has emptied the
        // text.
        const int edits = 1 + int(rng.bounded(3));
        for (int i = 0; i < edits && !text.isEmpty(); ++i) {
            const qsizetype at = rng.bounded(text.size());
            switch (rng.bounded(4)) {
            case 0:
                // The new byte is drawn by pick from a fixed set of characters.
                text[at] = char(pick("\"\\{}[],:.-+eE0u \x01\x7f\xc3\xa9\xed\xa0\xef\xbf\xbe\xf4\x90"));
                break;
            case 1:
                text.truncate(at);
                break;
            case 2:
                // Inserts a copy of the next one to four bytes at the position; mid stops at the
                // end of the text.
                text.insert(at, text.mid(at, 1 + rng.bounded(4)));
                break;
            default:
                text.remove(at, 1);
            }
        }
        return text;
    }

private:
    QRandomGenerator rng;

    char pick(const char* from) { return from[rng.bounded(int(std::strlen(from)))]; }

    QByteArray space() {
        // Three of the seven entries are empty, so most slots get no white space.
        static const char* const kinds[] = {"", "", "", " ", "\n  ", "\t", "\r\n"};
        return kinds[rng.bounded(7)];
    }

    QByteArray string() {
        static const char* const pieces[] = {"a",
                                             "title",
                                             " ",
                                             "中文",
                                             "é",
                                             "😀",
                                             "\\\"",
                                             "\\\\",
                                             "\\/",
                                             "\\n",
                                             "\\t",
                                             "\\b\\f\\r",
                                             "\\u4e2d",
                                             "\\u00e9",
                                             "\\u0000",
                                             "\\uD83D\\uDE00",
                                             "\\ud800",
                                             "\\uFFFF",
                                             "\xef\xbf\xbf",
                                             "\x7f",
                                             "\xe4\xb8",
                                             "\xc0\xaf",
                                             "\xed\xa0\x80",
                                             "\x01",
                                             "\\x",
                                             "%",
                                             "'",
                                             "<b>",
                                             "\xf4\x8f\xbf\xbd"};
        QByteArray s = "\"";
        // A string gets zero to four pieces, so "" is possible.
        const int n = int(rng.bounded(5));
        for (int i = 0; i < n; ++i)
            s += pieces[rng.bounded(int(std::size(pieces)))];
        return s + '"';
    }

    QByteArray digits(int n) {
        QByteArray d;
        for (int i = 0; i < n; ++i)
            d += char('0' + rng.bounded(10));
        return d;
    }

    QByteArray number() {
        QByteArray n = rng.bounded(3) == 0 ? "-" : "";
        // One number in four gets 1 to 22 integer digits and the others 1 to 6; for example,
        // bounded(22) returns 0 to 21, and adding one gives 1 to 22.
        const int intDigits = 1 + int(rng.bounded(rng.bounded(4) == 0 ? 22 : 6));
        QByteArray whole = digits(intDigits);
        // Three times in four, a leading zero is replaced by '7'. The remaining quarter keep a
        // leading zero, which the "leading zero" row expects to be left.
        if (whole.size() > 1 && whole[0] == '0' && rng.bounded(4) != 0) whole[0] = '7';
        n += whole;
        if (rng.bounded(3) == 0) n += '.' + digits(1 + int(rng.bounded(20)));
        if (rng.bounded(4) == 0) {
            n += rng.bounded(2) ? 'e' : 'E';
            if (rng.bounded(2)) n += rng.bounded(2) ? '-' : '+';
            n += digits(1 + int(rng.bounded(3)));
        }
        return n;
    }

    QByteArray value(int depth) {
        // Below depth 5, kinds 5 and 6 add objects and arrays; deeper, only scalars are chosen,
        // which bounds the nesting. Numbers come from two kinds.
        const int kind = int(rng.bounded(depth > 4 ? 5 : 7));
        switch (kind) {
        case 0:
            return string();
        case 1:
            return number();
        case 2:
            return rng.bounded(2) ? "true" : "false";
        case 3:
            return "null";
        case 4:
            return number();
        case 5:
            return object(depth + 1);
        default: {
            QByteArray a = "[" + space();
            const int n = int(rng.bounded(4));
            for (int i = 0; i < n; ++i)
                a += (i ? "," : "") + space() + value(depth + 1) + space();
            return a + "]";
        }
        }
    }

    QByteArray object(int depth) {
        QByteArray o = "{" + space();
        const int n = int(rng.bounded(5));
        QByteArrayList keys;
        for (int i = 0; i < n; ++i) {
            QByteArray key =
                rng.bounded(8) == 0 && !keys.isEmpty() ? keys[rng.bounded(keys.size())] : string();
            keys << key;
            o += (i ? "," : "") + space() + key + space() + ":" + space() + value(depth) + space();
        }
        // White space may follow the closing brace, which the "white space" row also covers at the
        // root.
        return o + "}" + space();
    }
};

} // namespace

class JsonReaderTest : public QObject {
    Q_OBJECT
private slots:
    // The reader reads what a reply holds, as the document does, and leaves
    // every text it is not sure of to the document.
    void readsAsTheDocumentOrLeavesIt_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        // Rows marked true must be read and rows marked false must be left; either way, whatever
        // is read must match QJsonDocument.
        QTest::newRow("envelope") << QByteArray(R"({"code":1,"msg":"ok","data":[{"id":1,"title":"a"}]})")
                                  << true;
        QTest::newRow("white space") << QByteArray(" \r\n\t{ \"a\" : [ 1 , 2 ] , \"b\" : { } }\n ") << true;
        QTest::newRow("empty containers") << QByteArray(R"({"a":[],"b":{},"c":[[],[{}]]})") << true;
        QTest::newRow("literals") << QByteArray(R"({"t":true,"f":false,"n":null})") << true;
        QTest::newRow("UTF-8") << QByteArray(R"({"名":"中文 é 😀"})") << true;
        QTest::newRow("escapes") << QByteArray("{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u4e2d\\u00E9\"}")
                                 << true;
        QTest::newRow("escaped NUL") << QByteArray(R"({"s":"a\u0000b"})") << true;
        QTest::newRow("integers") << QByteArray(R"({"a":0,"b":-0,"c":123456789012345678,"d":-99})") << true;
        QTest::newRow("doubles") << QByteArray(R"({"a":1.5,"b":-2.5e-3,"c":1E10,"d":0.1,"e":-0.0})") << true;
        QTest::newRow("whole doubles")
            << QByteArray(R"({"a":3E8,"b":1.0,"c":-0.0,"d":9.2e18,"e":1e19,"f":-9223372036854775808.0})")
            << true;
        QTest::newRow("19 digits") << QByteArray(R"({"a":1234567890123456789})") << false;
        QTest::newRow("beyond a double") << QByteArray(R"({"a":1e400})") << false;
        QTest::newRow("leading zero") << QByteArray(R"({"a":01})") << false;
        QTest::newRow("bare point") << QByteArray(R"({"a":1.})") << false;
        QTest::newRow("surrogate pair") << QByteArray(R"({"s":"\uD83D\uDE00"})") << false;
        QTest::newRow("lone surrogate") << QByteArray(R"({"s":"\uDE00"})") << false;
        QTest::newRow("repeated key") << QByteArray(R"({"a":1,"a":2})") << false;
        QTest::newRow("root array") << QByteArray(R"([1])") << false;
        QTest::newRow("after the root") << QByteArray(R"({"a":1} x)") << false;
        QTest::newRow("two roots") << QByteArray(R"({}{})") << false;
        QTest::newRow("cut") << QByteArray(R"({"a":[1,2)") << false;
        QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("{\"s\":\"\xc3\x28\"}") << false;
        QTest::newRow("overlong UTF-8") << QByteArray("{\"s\":\"\xc0\xaf\"}") << false;
        QTest::newRow("UTF-8 surrogate") << QByteArray("{\"s\":\"\xed\xa0\x80\"}") << false;
        QTest::newRow("raw control") << QByteArray("{\"s\":\"a\x01\"}") << false;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{}") << false;
        // The 99 brackets plus the enclosing object give 100 levels of nesting; the next row gives
        // 300 levels in the same way.
        QTest::newRow("nested 100") << QByteArray(QByteArray(99, '[').prepend("{\"a\":") +
                                                  QByteArray(99, ']') + "}")
                                    << true;
        QTest::newRow("nested 300") << QByteArray(QByteArray(299, '[').prepend("{\"a\":") +
                                                  QByteArray(299, ']') + "}")
                                    << false;
    }
    void readsAsTheDocumentOrLeavesIt() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const Verdict v = check(text);
        // A mismatch in read catches both a declined valid text and an accepted one the row
        // expects to be left.
        QCOMPARE(v.read, read);
        QVERIFY(v.agrees);
    }

    // Thousands of generated texts, whole and damaged: whatever the reader
    // reads, the document reads the same, and the reader does read most of
    // the whole ones (it is there to be used).
    void agreesWithTheDocumentOnGeneratedTexts() {
        // A fixed seed keeps the 24000 checked texts the same from run to run.
        Texts texts(20261214);
        int wholeRead = 0, damagedRead = 0;
        const int n = 6000;
        for (int i = 0; i < n; ++i) {
            const QByteArray whole = texts.document();
            const Verdict a = check(whole);
            if (!a.agrees)
                QFAIL(qPrintable("differs: " + QString::fromUtf8(whole.toPercentEncoding(" {}[]:,\""))));
            // A bool adds one for each whole document the reader read.
            wholeRead += a.read;
            for (int k = 0; k < 3; ++k) {
                const QByteArray bad = texts.damaged(whole);
                const Verdict b = check(bad);
                if (!b.agrees)
                    QFAIL(qPrintable("differs: " + QString::fromUtf8(bad.toPercentEncoding(" {}[]:,\""))));
                damagedRead += b.read;
            }
        }
        // More than 1500 of the 6000 whole documents must be read, so a reader that declines
        // nearly everything fails here.
        QVERIFY2(wholeRead > n / 4, qPrintable(QString::number(wholeRead)));
        // At least one damaged text must be read as well.
        QVERIFY(damagedRead > 0);
    }

    // The envelope reads the same through either path, U+0000 removed.
    void envelopeReadsAlikeEitherWay() {
        // The message and a key inside data both carry an escaped U+0000.
        const QByteArray body = R"({"code":"1","msg":"a\u0000b","data":{"k\u0000":[1,2.5,null]}})";
        const ReplyEnvelope fast = ReplyEnvelope::parse(body);
        const ReplyEnvelope slow = ReplyEnvelope::fromDocument(body, QJsonDocument::fromJson(body));
        QVERIFY(fast.isJson() && fast.isSuccess());
        QCOMPARE(fast.msg(), QString("ab"));
        QVERIFY(same(QVariant(fast.root()), QVariant(slow.root())));
        QVERIFY(fast.root().value("data").toMap().contains("k"));
    }
};

LUMORA_TEST(JsonReaderTest)
#include "tst_json_reader.moc"
