/*
 * Defines three sample records whose field tables use every field kind and every id form, then
 * drives each kind through the whole path. A JSON map fills the members through initWithModel,
 * KeyedArchiver writes the record, recorddump reads the archive as stored, and KeyedUnarchiver
 * with recordFrom reads it back. Archives are compared as recorddump::text strings, which keep
 * kinds apart, so "41" and 41 differ. Data rows hold two byte arrays, JSON in and the expected
 * archive fields, both parsed by recorddump::json, where {"real":n} stands for a real.
 */
#include "RecordDump.h"
#include "core/RecordFields.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

using recorddump::text;

namespace {
// Two small records that use every kind of the field table, as a new record
// class would.
class SampleAuthor : public records::Record<SampleAuthor> {
public:
    static constexpr const char* ClassName = "SampleAuthor";
    static const records::Fields<SampleAuthor>& fields() {
        using namespace records;
        // Each entry binds a key to a member; the static table is built once, on the first call,
        // and shared by every instance.
        static const Fields<SampleAuthor> table{text("name", &SampleAuthor::name),
                                                integer("uid", &SampleAuthor::uid)};
        return table;
    }
    SampleAuthor() = default;
    // initWithModel fills the members from the map as the field table describes, converting each
    // value to its field's kind.
    explicit SampleAuthor(const QVariantMap& json) { initWithModel(json); }
    QString name;
    qint64 uid = 0;
};

class SampleNote : public records::Record<SampleNote> {
public:
    static constexpr const char* ClassName = "SampleNote";
    static const records::Fields<SampleNote>& fields();
    SampleNote() = default;
    explicit SampleNote(const QVariantMap& json) { initWithModel(json); }
    QDateTime posted;
    double score = 0;
    float ratio = 0;
    bool pinned = false;
    int kind = 0;
    QVariant nid;
    QStringList tags;
    std::shared_ptr<SampleAuthor> author;
    QList<std::shared_ptr<SampleAuthor>> replies;
    QString title;
    QString token; // from the server, never stored
    QString draft; // the device's own, never from the server
};

const records::Fields<SampleNote>& SampleNote::fields() {
    using namespace records;
    using R = SampleNote;
    // Modifiers redirect a field: title is archived under "t", token is read from JSON but never
    // archived, and draft is archived but never read from JSON, so rows expect "draft":"" even
    // when the JSON sets it.
    static const Fields<R> table{
        date("posted", &R::posted),
        number("score", &R::score),
        number("ratio", &R::ratio),
        boolean("pinned", &R::pinned),
        integer("kind", &R::kind),
        id("nid", &R::nid),
        texts("tags", &R::tags),
        nested("author", &R::author),
        nestedList("replies", &R::replies),
        text("title", &R::title).archivedAs("t"),
        text("token", &R::token).jsonOnly(),
        text("draft", &R::draft).archiveOnly(),
    };
    return table;
}

// One id of each form.
class SampleIds : public records::Record<SampleIds> {
public:
    static constexpr const char* ClassName = "SampleIds";
    static const records::Fields<SampleIds>& fields() {
        using namespace records;
        // received keeps the form the JSON gave it; the other two force text or integer.
        static const Fields<SampleIds> table{id("received", &SampleIds::received),
                                             id("text", &SampleIds::text, IdForm::Text),
                                             id("number", &SampleIds::number, IdForm::Integer)};
        return table;
    }
    SampleIds() = default;
    explicit SampleIds(const QVariantMap& json) { initWithModel(json); }
    core::PostId received;
    core::AlbumId text;
    core::UserId number;
};

void row(const char* name, const char* jsonIn, const char* archiveOut) {
    QTest::newRow(name) << QByteArray(jsonIn) << QByteArray(archiveOut);
}
} // namespace

class FieldKindsTest : public QObject {
    Q_OBJECT
private slots:
    // Every test archives these classes and reads them back, so they are registered before any
    // test runs.
    void initTestCase() {
        SampleAuthor::registerForArchiving();
        SampleNote::registerForArchiving();
        SampleIds::registerForArchiving();
    }

    // A typed id is archived as the value it holds and comes back as that
    // value, of the same kind, so re-saving a stored record writes it again.
    void idsKeepTheirFormThroughJsonAndArchive_data();
    void idsKeepTheirFormThroughJsonAndArchive() {
        QFETCH(QByteArray, jsonIn);
        QFETCH(QByteArray, archiveOut);
        const auto ids = std::make_shared<SampleIds>(recorddump::json(jsonIn).toMap());
        const QVariant archived = recorddump::archivedFields(ids);
        // Kinds are compared along with values: in the "numbers" row, received is archived as the
        // integer 41 but text as the string "41".
        QCOMPARE(text(archived), text(recorddump::json(archiveOut)));
        bool ok = false;
        const auto back = platform::recordFrom<SampleIds>(platform::KeyedUnarchiver::unarchive(
            platform::KeyedArchiver::archivedData(platform::recordVariant(ids)), &ok));
        QVERIFY(ok && back);
        // Re-archiving the record read back must give the same fields, so a stored id is written
        // again in its first form.
        QCOMPARE(text(recorddump::archivedFields(back)), text(archived));
        for (const auto& [was, is] : {std::pair{ids->received.value(), back->received.value()},
                                      std::pair{ids->text.value(), back->text.value()},
                                      std::pair{ids->number.value(), back->number.value()}}) {
            // The metatype is compared separately, so a number that comes back as text, or the
            // reverse, fails here.
            QCOMPARE(is.metaType(), was.metaType());
            QCOMPARE(is, was);
        }
        QCOMPARE(back->received, ids->received);
    }

    void jsonInArchiveOutArchiveBackIn_data();
    void jsonInArchiveOutArchiveBackIn() {
        QFETCH(QByteArray, jsonIn);
        QFETCH(QByteArray, archiveOut);
        const auto note = std::make_shared<SampleNote>(recorddump::json(jsonIn).toMap());
        QCOMPARE(text(recorddump::archivedFields(note)), text(recorddump::json(archiveOut)));
        bool ok = false;
        const auto back = platform::recordFrom<SampleNote>(platform::KeyedUnarchiver::unarchive(
            platform::KeyedArchiver::archivedData(platform::recordVariant(note)), &ok));
        QVERIFY(ok && back);
        QCOMPARE(text(recorddump::archivedFields(back)), text(recorddump::json(archiveOut)));
        QCOMPARE(back->posted, note->posted);
        // token is JSON-only: "secret" was set but never archived, so the record read back has it
        // empty.
        QVERIFY(back->token.isEmpty());
    }

    // Members straight from JSON, without archiving: the ISO date is the UTC instant 1700000000,
    // nid keeps its text, token is held in memory, and of the two replies only the object becomes
    // a record, its uid text "4" read as 4.
    void membersHoldWhatTheJsonSaid() {
        const SampleNote note(
            recorddump::json(
                R"({"posted":"2023-11-14T22:13:20Z","nid":"n-1","token":"tk","author":{"name":"a"},"replies":[{"uid":"4"},[]]})")
                .toMap());
        QCOMPARE(note.posted, QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
        QCOMPARE(note.nid, QVariant("n-1"));
        QCOMPARE(note.token, QString("tk"));
        QVERIFY(note.author);
        QCOMPARE(note.author->name, QString("a"));
        QCOMPARE(note.replies.size(), 1);
        QCOMPARE(note.replies[0]->uid, qint64(4));
    }
};

// In "every kind", score "2.5" becomes the real 2.5, pinned "1" becomes true, kind "3x" becomes 3,
// tag 1 becomes "1", author uid "5" becomes 5, the reply 3 is dropped, and the remaining replies
// get empty values for their missing fields. Other rows write defaults for every field they leave
// out.
void FieldKindsTest::jsonInArchiveOutArchiveBackIn_data() {
    QTest::addColumn<QByteArray>("jsonIn");
    QTest::addColumn<QByteArray>("archiveOut");
    // 1700000000 s after 1970 is 721692800 s after 2001, the archive's epoch.
    row("every kind",
        R"({"posted":1700000000,"score":"2.5","ratio":0.25,"pinned":"1","kind":"3x","nid":77,"tags":["a",1],"author":{"name":"n","uid":"5"},"replies":[{"name":"r1"},3,{"uid":9}],"title":"T","token":"secret","draft":"not from here"})",
        R"({"posted":{"NS.time":{"real":721692800}},"score":{"real":2.5},"ratio":{"real":0.25},"pinned":true,"kind":3,"nid":77,"tags":["a","1"],"author":{"name":"n","uid":5},"replies":[{"name":"r1","uid":0},{"name":"","uid":9}],"t":"T","draft":""})");
    // A numeric text date is read as seconds since 1970, like a number.
    row("a date as numeric text", R"({"posted":"1700000000"})",
        R"({"posted":{"NS.time":{"real":721692800}},"score":{"real":0},"ratio":{"real":0},"pinned":false,"kind":0,"tags":[],"replies":[],"t":"","draft":""})");
    row("a date as ISO text", R"({"posted":"2023-11-14T22:13:20Z"})",
        R"({"posted":{"NS.time":{"real":721692800}},"score":{"real":0},"ratio":{"real":0},"pinned":false,"kind":0,"tags":[],"replies":[],"t":"","draft":""})");
    // Nothing written for no date, no id and no nested record.
    row("nothing", R"({})",
        R"({"score":{"real":0},"ratio":{"real":0},"pinned":false,"kind":0,"tags":[],"replies":[],"t":"","draft":""})");
    // Values of the wrong kind are ignored, so the date, id and author are not written and tags
    // and replies stay empty.
    row("wrong kinds", R"({"posted":"soon","nid":[1],"author":"n","replies":{"name":"x"},"tags":"a"})",
        R"({"score":{"real":0},"ratio":{"real":0},"pinned":false,"kind":0,"tags":[],"replies":[],"t":"","draft":""})");
    // 1e300 seconds gives no valid date, so posted is left out, as if it were absent.
    row("a date beyond any calendar", R"({"posted":1e300})",
        R"({"score":{"real":0},"ratio":{"real":0},"pinned":false,"kind":0,"tags":[],"replies":[],"t":"","draft":""})");
}

void FieldKindsTest::idsKeepTheirFormThroughJsonAndArchive_data() {
    QTest::addColumn<QByteArray>("jsonIn");
    QTest::addColumn<QByteArray>("archiveOut");
    row("numbers", R"({"received":41,"text":41,"number":41})", R"({"received":41,"text":"41","number":41})");
    row("texts", R"({"received":"41","text":"41","number":"41"})",
        R"({"received":"41","text":"41","number":41})");
    // Text that is no number becomes 0 under the integer form but stays as given under the other
    // two.
    row("texts that are no numbers", R"({"received":"p-7","text":"p-7","number":"p-7"})",
        R"({"received":"p-7","text":"p-7","number":0})");
    // A whole real such as 41.0 is written as the integer 41 when kept as received, and as "41"
    // under the text form.
    row("a whole real", R"({"received":{"real":41},"text":{"real":41},"number":{"real":41}})",
        R"({"received":41,"text":"41","number":41})");
    // No id: nothing written for one kept as received, the form's empty value otherwise.
    row("absent", R"({})", R"({"text":"","number":0})");
    row("mistyped", R"({"received":{"x":1},"text":[1],"number":{"x":1}})", R"({"text":"","number":0})");
}

LUMORA_TEST(FieldKindsTest)
#include "tst_field_kinds.moc"
