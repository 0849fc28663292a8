/*
 * Checks what each community reply record holds after it is built from a server JSON object, with
 * values of the wrong kind and with missing keys. A table of readers, keyed by class name, builds
 * a record from the parsed map and flattens its members back into a map that uses the member
 * names. jsonInMembersOut parses the row's JSON, runs the reader for the row's class, and compares
 * the dump of the result with the dump of the expected members. An unknown class name fails at the
 * lookup, before any reader runs.
 */
#include "RecordDump.h"
#include "community/LMRCommentModel.h"
#include "community/LMRSocialModels.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <functional>

using recorddump::text;

namespace {
// Each record read from a JSON object, as a map of its members.
using Reader = std::function<QVariantMap(const QVariantMap&)>;

// A null quote gives an empty map, which the expected "reply":{} of the last comment row matches.
// The uid is unwrapped with value() so it dumps as a plain number.
QVariantMap quoteOf(const LMRReplyCommentModelPtr& q) {
    if (!q) return {};
    return {{"uid", q->uid.value()},
            {"nickName", q->nickName},
            {"content", q->content},
            {"image", q->image},
            {"role", q->role}};
}

// Built once, on first call, as a function-local static. Its keys must match the cls column
// exactly, because jsonInMembersOut looks the reader up by that text.
const QHash<QString, Reader>& readers() {
    static const QHash<QString, Reader> r{
        {"LMRGetUserInfoModel",
         [](const QVariantMap& j) {
             // Unwrapping uid with value() lets the profile row's text "42" compare with the plain
             // number 42 in the expected members.
             const LMRGetUserInfoModel u(j);
             return QVariantMap{{"ak", u.ak},
                                {"uid", u.uid.value()},
                                {"nickName", u.nickName},
                                {"role", u.role},
                                {"guessPass", u.guessPass},
                                {"password", u.password},
                                {"isSigned", u.isSigned},
                                {"follow", u.follow}};
         }},
        {"LMRUserFansListModel",
         [](const QVariantMap& j) {
             const LMRUserFansListModel f(j);
             return QVariantMap{{"uname", f.uname},
                                {"avatar", f.avatar},
                                {"state", f.state},
                                {"uid", f.uid.value()},
                                {"role", f.role}};
         }},
        {"LMRGiftListModel",
         [](const QVariantMap& j) {
             const LMRGiftListModel g(j);
             return QVariantMap{{"name", g.name},
                                {"image", g.image},
                                {"pid", g.pid},
                                {"score", g.score},
                                {"stock", g.stock}};
         }},
        {"LMRMyGiftListModel",
         [](const QVariantMap& j) {
             const LMRMyGiftListModel g(j);
             return QVariantMap{{"name", g.name},   {"image_src", g.image_src}, {"date", g.date},
                                {"score", g.score}, {"time", g.time},           {"stock", g.stock}};
         }},
        {"LMRLevelListModel",
         [](const QVariantMap& j) {
             const LMRLevelListModel l(j);
             return QVariantMap{{"name", l.name},
                                {"image", l.image},
                                {"level", l.level},
                                {"start", l.start},
                                {"end", l.end}};
         }},
        {"LMRTasksListModel",
         [](const QVariantMap& j) {
             // Only the tasks the record kept are flattened. In the row whose list mixes one
             // object with 7, "x" and null, a single entry is expected.
             const LMRTasksListModel g(j);
             QVariantList tasks;
             for (const auto& t : g.tasks)
                 tasks << QVariantMap{{"task_name", t->task_name},
                                      {"task_desc", t->task_desc},
                                      {"progress_rate", t->progress_rate},
                                      {"task_level", t->task_level},
                                      {"ticket", t->ticket},
                                      {"status", t->status},
                                      {"task_id", t->task_id},
                                      {"task_type", t->task_type}};
             // Tasks that are not a list leave an empty list here, so the dump holds "tasks":[]
             // rather than no key.
             return QVariantMap{{"task_type_name", g.task_type_name}, {"tasks", tasks}};
         }},
        {"LMRCommentModel",
         [](const QVariantMap& j) {
             const LMRCommentModel c(j);
             return QVariantMap{{"uid", c.uid.value()},
                                {"cid", c.cid.value()},
                                {"content", c.content},
                                {"floor", c.floor},
                                {"status", c.status},
                                {"nickName", c.nickName},
                                {"avatar", c.avatar},
                                {"createTime", c.createTime},
                                {"image", c.image},
                                {"role", c.role},
                                {"reply", quoteOf(c.replyModel)}};
         }},
    };
    return r;
}
} // namespace

// The records the community reads from replies and never stores: what each
// member holds after reading the server's JSON, with values of the wrong kind
// and missing keys.
class ReplyRecordsTest : public QObject {
    Q_OBJECT
    static void row(const char* name, const char* cls, const char* json, const char* members) {
        // Pushes the three columns in the order jsonInMembersOut_data adds them: class, JSON,
        // expected members.
        QTest::newRow(name) << QString(cls) << QByteArray(json) << QByteArray(members);
    }

private slots:
    void jsonInMembersOut_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("members");

        // The expectations pin the conversions. The given ak comes out empty, uid "42" becomes 42,
        // role "painter" becomes 1, password 1 becomes false, and signed 1 becomes isSigned true.
        row("profile: the signed-in fields, never an access key or password flag", "LMRGetUserInfoModel",
            R"({"ak":"secret","uid":"42","nickname":"甲","role":"painter","guess_pass":3,"password":1,
                "signed":1,"follow":1})",
            R"({"ak":"","uid":42,"nickName":"甲","role":1,"guessPass":3,"password":false,"isSigned":true,
                "follow":1})");
        // With every key missing, each member keeps its default: empty text, zero or false.
        row("profile: empty object", "LMRGetUserInfoModel", "{}",
            R"({"ak":"","uid":0,"nickName":"","role":0,"guessPass":0,"password":false,"isSigned":false,
                "follow":0})");
        // avatar is expected from avatar_small, not avatar. state is read from following inside
        // follow_state, "1" becoming 1. Unlike the profile record, role "painter" gives empty text
        // here.
        row("fan: following read from its object", "LMRUserFansListModel",
            R"({"uname":"乙","avatar_small":"a.jpg","avatar":"big.jpg","follow_state":{"following":"1"},
                "uid":7,"role":"painter"})",
            R"({"uname":"乙","avatar":"a.jpg","state":1,"uid":7,"role":""})");
        // uname 5 becomes the text "5", uid "x" becomes 0, and a follow_state that is not an
        // object leaves state at 0.
        row("fan: follow state not an object", "LMRUserFansListModel",
            R"({"uname":5,"follow_state":1,"uid":"x"})",
            R"({"uname":"5","avatar":"","state":0,"uid":0,"role":""})");
        // The id key fills pid. The texts "9" and "300" become numbers, and 2.0 becomes 2.
        row("gift: id as pid, numbers as text", "LMRGiftListModel",
            R"({"name":"抱枕","image":"g.png","id":"9","score":"300","stock":2.0})",
            R"({"name":"抱枕","image":"g.png","pid":9,"score":300,"stock":2})");
        // A numeric date becomes text, and a null stock becomes 0.
        row("my gift", "LMRMyGiftListModel",
            R"({"name":"抱枕","image_src":"g.png","date":20170102,"score":300,"time":1499999999,"stock":null})",
            R"({"name":"抱枕","image_src":"g.png","date":"20170102","score":300,"time":1499999999,"stock":0})");
        row("level", "LMRLevelListModel",
            R"({"name":"新手","image":"l.png","level":2,"start":10,"end":"99"})",
            R"({"name":"新手","image":"l.png","level":2,"start":10,"end":99})");
        row("task group: tasks that are not objects are skipped", "LMRTasksListModel",
            R"({"task_type_name":"每日","tasks":[{"task_name":"签到","task_desc":"每天","progress_rate":"0/1",
                "task_level":1,"ticket":5,"status":1,"id":"3","task_type":2},7,"x",null]})",
            R"({"task_type_name":"每日","tasks":[{"task_name":"签到","task_desc":"每天","progress_rate":"0/1",
                "task_level":1,"ticket":5,"status":true,"task_id":3,"task_type":2}]})");
        // A number in task_type_name becomes the text "1". An object in place of the task list
        // yields no tasks.
        row("task group: tasks not a list", "LMRTasksListModel", R"({"task_type_name":1,"tasks":{"id":3}})",
            R"({"task_type_name":"1","tasks":[]})");
        // The quoted reply is read as its own record. Its role "user" gives 0, while the comment's
        // role "painter" gives 1, and cid stays the text "c7".
        row("comment with a quote", "LMRCommentModel",
            R"({"uid":12,"cid":"c7","content":"好","floor":"3","status":1,"nickname":"丙","avatar":"a.jpg",
                "createTime":1499999999,"image":"p.jpg","role":"painter",
                "reply":{"uid":3,"nickname":"甲","content":"原话","image":"","role":"user"}})",
            R"({"uid":12,"cid":"c7","content":"好","floor":3,"status":1,"nickName":"丙","avatar":"a.jpg",
                "createTime":1499999999,"image":"p.jpg","role":1,
                "reply":{"uid":3,"nickName":"甲","content":"原话","image":"","role":0}})");
        // A numeric cid stays the number 7, a role that is not text gives 0, and a reply given as
        // a list yields no quote, so it dumps as {}.
        row("comment: number id kept as a number, role not a text", "LMRCommentModel",
            R"({"cid":7,"role":1,"reply":[]})",
            R"({"uid":0,"cid":7,"content":"","floor":0,"status":0,"nickName":"","avatar":"","createTime":0,
                "image":"","role":0,"reply":{}})");
    }
    void jsonInMembersOut() {
        QFETCH(QString, cls);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, members);
        QVERIFY(readers().contains(cls));
        // Both sides go through the same text dump, so the comparison fails with readable text.
        QCOMPARE(text(readers().value(cls)(recorddump::json(json).toMap())), text(recorddump::json(members)));
    }
};

LUMORA_TEST(ReplyRecordsTest)
#include "tst_reply_records.moc"
