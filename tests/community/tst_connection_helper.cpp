/*
 * Tests the community connection helpers and request functions against a fake API server held by a
 * fresh kit::World. Each data row names an operation from the operations() table. The operation is
 * launched with a shared Calls record whose callbacks count successes and failures and keep a
 * result. The test then checks the recorded requests, the callbacks, the window overlay or the
 * alerts shown. serve() answers every listed path with one reply and gives /user/atk a write
 * token, so a protected write sends two requests. List records are flattened to strings by
 * namesOf, so rows can compare them as plain string lists.
 */
#include "core/RequestTestKit.h"
#include "support/Patience.h"

#include "community/CommunityRequests.h"
#include "community/LMRConnectionHelper.h"
#include "core/Function.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "shell/ActionFeedback.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "support/RequestTable.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>

using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::RecordedRequest;
using testsupport::sorted;

namespace {

// What the callbacks of one call saw.
struct Calls : testsupport::RequestCalls<HTTPError, QVariant> {
    // Stays -1 unless a failure callback, the overlay or a page outcome writes it, so rows use -1
    // to mean the record arrived.
    int refusal = -1; // the requests::Error kind of the community requests' failure
};
using CallsPtr = std::shared_ptr<Calls>;

// Only declared here: the specializations below are the only versions, so records<T> compiles just
// for these five record types.
template <class T> QVariant namesOf(const QList<std::shared_ptr<T>>& records);
// Each row becomes "uid:uname:avatar:state". The uid goes through toInt, so both "5" and 5 in a
// reply print as 5, as the following-list row expects.
template <> QVariant namesOf(const QList<LMRUserFansListModelPtr>& r) {
    QStringList out;
    for (const auto& x : r)
        out << QStringLiteral("%1:%2:%3:%4").arg(x->uid.toInt()).arg(x->uname, x->avatar).arg(x->state);
    return out;
}
// Each prize becomes "pid:name:image:score:stock"; the two-argument arg fills %2 and %3 at once,
// e.g. "3:抱枕:img/p3.jpg:120:0".
template <> QVariant namesOf(const QList<LMRGiftListModelPtr>& r) {
    QStringList out;
    for (const auto& x : r)
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(x->pid)
                   .arg(x->name, x->image)
                   .arg(x->score)
                   .arg(x->stock);
    return out;
}
// The first arg call fills name, image_src and date into %1 to %3; score, time and stock follow,
// so the expected string keeps the date's own colon inside the third field.
template <> QVariant namesOf(const QList<LMRMyGiftListModelPtr>& r) {
    QStringList out;
    for (const auto& x : r)
        out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                   .arg(x->name, x->image_src, x->date)
                   .arg(x->score)
                   .arg(x->time)
                   .arg(x->stock);
    return out;
}
// Each level becomes "level:name:start-end", e.g. the row with start 100 and end "299" gives
// "2:见习:100-299".
template <> QVariant namesOf(const QList<LMRLevelListModelPtr>& r) {
    QStringList out;
    for (const auto& x : r)
        out << QStringLiteral("%1:%2:%3-%4").arg(x->level).arg(x->name).arg(x->start).arg(x->end);
    return out;
}
// A group becomes its type name followed by its tasks in brackets, each as "id/type/level:name"
// and joined by commas; a group whose tasks came as null gives "活动任务[]".
template <> QVariant namesOf(const QList<LMRTasksListModelPtr>& r) {
    QStringList out;
    for (const auto& g : r) {
        QStringList tasks;
        for (const auto& t : g->tasks)
            tasks << QStringLiteral("%1/%2/%3:%4")
                         .arg(t->task_id)
                         .arg(t->task_type)
                         .arg(t->task_level)
                         .arg(t->task_name);
        out << g->task_type_name + "[" + tasks.join(',') + "]";
    }
    return out;
}

// The records callback counts one success and stores the flattened list. It holds the Calls by
// shared_ptr, so the record outlives the launching lambda while the request is in flight.
template <class T> LMRConnectionHelper::Records<T> records(const CallsPtr& c) {
    return [c](const QList<std::shared_ptr<T>>& list) {
        ++c->successes;
        c->result = namesOf(list);
    };
}
// Used by operations whose success brings no record, such as sending a code or buying a gift.
LMRConnectionHelper::Done done(const CallsPtr& c) {
    return [c] { ++c->successes; };
}
// The failure callback of either kind: bare, or with why.
struct Failure {
    CallsPtr c;
    void operator()() const { ++c->failures; }
    // The error overload keeps the kind and the server's message, so rows can compare both; the
    // bare overload only counts.
    void operator()(const requests::Error& e) const {
        ++c->failures;
        c->refusal = e.kind;
        c->result = e.message;
    }
};
Failure failed(const CallsPtr& c) {
    return {c};
}
// An action's end, under the window overlay a screen shows for it.
shell::Ended overlaid(const CallsPtr& c, const char16_t* progress, const char16_t* success,
                      const char16_t* failure) {
    // The overlay takes the progress, success and failure texts in that order and calls the lambda
    // once with the action's error, if any.
    return shell::ActionOverlay::over(
        {QString::fromUtf16(progress), QString::fromUtf16(success), QString::fromUtf16(failure)},
        [c](const std::optional<requests::Error>& why) {
            // A refusal the server answered still counts as a success here; only an error with no
            // answer, such as a 500 or a non-JSON body, counts as a failure.
            if (!why || why->answered())
                ++c->successes; // the server has seen it
            else
                ++c->failures;
            // The kind is kept even on an answered refusal, so a caller can tell a refusal from a
            // plain success.
            if (why) c->refusal = why->kind;
        });
}

// Unlike Failed, this also stores the error's cause, which profileAndAddressEndTheWaitSilently
// compares by its HTTPError kind.
requests::Failed refused(const CallsPtr& c) {
    return [c](const requests::Error& e) {
        ++c->failures;
        c->refusal = e.kind;
        c->result = e.message;
        c->error = e.cause;
    };
}
// The result is the new comment's id, e.g. 901 from a reply whose data holds "cid":901.
std::function<void(const LMRCommentModelPtr&)> comment(const CallsPtr& c) {
    return [c](const LMRCommentModelPtr& m) {
        ++c->successes;
        c->result = m->cid.value();
    };
}
// The result pairs the number of items with whether the answer still applies to the signed-in
// user, e.g. {2, true} for a two-row reply.
community::messages::Polled polled(const CallsPtr& c) {
    return [c](const QVariantList& items, bool stillApplies) {
        ++c->successes;
        c->result = QVariantList{items.size(), stillApplies};
    };
}

// A page, loaded by a paging list that lives until the next one.
void loadPage(const CallsPtr& c, const shell::ListPaging::Request& request) {
    // Static so that the list and its owner outlive this call. Each new page replaces both and
    // destroys the previous ones.
    static std::unique_ptr<QObject> owner;
    static std::unique_ptr<shell::PagedList<LMRCommentModel>> list;
    owner = std::make_unique<QObject>();
    shell::PagedList<LMRCommentModel>::Settings settings;
    // With this setting a refused page leaves the list idle; the raw-page row expects the Refused
    // outcome rather than Failed.
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    list = std::make_unique<shell::PagedList<LMRCommentModel>>(settings);
    list->loadFirstPage(request, owner.get(), [c](shell::ListPaging::Outcome o) {
        if (o == shell::ListPaging::Outcome::Failed)
            ++c->failures;
        else
            ++c->successes;
        // The Outcome value goes into refusal, so the page rows compare against Outcome numbers,
        // not requests::Error kinds.
        c->refusal = int(o);
    });
}

using Launch = std::function<void(const CallsPtr&)>;

// Every operation, started with its sample argument.
const QHash<QString, Launch>& operations() {
    using H = LMRConnectionHelper;
    // Built once on first use. Keys are the op names the data rows use, and each lambda starts one
    // call with fixed sample arguments, e.g. user 42, gift 3 or comment 55.
    static const QHash<QString, Launch> ops{
        {"getAuthCode",
         [](auto c) {
             // The type, identity and count reach the request as the "type", "identity" and "send"
             // fields that the "code" row checks.
             H::getAuthCode(H::AuthCode{"phone", "13800000000", 1}, done(c), failed(c));
         }},
        {"getUserinfo",
         [](auto c) {
             // The success lambda flattens the profile to "uid:nickName:follow:role"; failures go
             // through refused so the HTTP cause is kept.
             H::getUserinfo(
                 core::UserId(42),
                 [c](const LMRGetUserInfoModelPtr& u) {
                     ++c->successes;
                     c->result = QStringLiteral("%1:%2:%3:%4")
                                     .arg(u->uid.toInt())
                                     .arg(u->nickName)
                                     .arg(u->follow)
                                     .arg(u->role);
                 },
                 refused(c));
         }},
        {"attentionUser",
         [](auto c) {
             // The follow actions end only through the overlay, so the overlay test and the
             // request test share this launch.
             H::attentionUser(core::UserId(42),
                              overlaid(c, u"关注中...", u"关注好友成功！", u"关注好友失败！"));
         }},
        {"unattentionUser",
         [](auto c) {
             H::unattentionUser(core::UserId(42),
                                overlaid(c, u"取消关注...", u"取消关注成功！", u"取消关注失败！"));
         }},
        {"checkinSuccess",
         [](auto c) { H::checkinSuccess(overlaid(c, u"签到中...", u"签到成功！", u"签到失败！")); }},
        {"getAttentionListUser",
         [](auto c) {
             H::getAttentionListUser(core::UserId(42), records<LMRUserFansListModel>(c), failed(c));
         }},
        {"getFansListUser",
         [](auto c) { H::getFansListUser(core::UserId(42), records<LMRUserFansListModel>(c), failed(c)); }},
        {"getGiftListSuccess",
         [](auto c) { H::getGiftListSuccess(records<LMRGiftListModel>(c), failed(c)); }},
        {"getMyGiftListUser",
         [](auto c) { H::getMyGiftListUser(2, records<LMRMyGiftListModel>(c), failed(c)); }},
        {"buyGiftWithInfo",
         [](auto c) {
             // The empty address, say and phone are still sent, as empty fields. The uid 7 and
             // type 1 that the exchange row expects are not passed here.
             H::buyGiftWithInfo(
                 H::GiftOrder{
                     .giftId = 3, .num = "1", .address = {}, .say = {}, .addressee = "收件人", .phone = {}},
                 done(c), failed(c));
         }},
        {"getLevelListSuccess",
         [](auto c) { H::getLevelListSuccess(records<LMRLevelListModel>(c), failed(c)); }},
        {"getTasksListSuccess",
         [](auto c) { H::getTasksListSuccess(records<LMRTasksListModel>(c), failed(c)); }},
        {"getUserAddressSuccess",
         [](auto c) {
             // The address comes back as one QVariant; addressIsHandedOverAsSent reads it as a
             // map.
             H::getUserAddressSuccess(
                 [c](const QVariant& address) {
                     ++c->successes;
                     c->result = address;
                 },
                 failed(c));
         }},
        {"completetaskUser",
         [](auto c) {
             // The three numbers reach the request as taskid 9, tasktype 2 and tasklevel 3.
             H::completetaskUser(9, 2, 3, overlaid(c, u"领取任务...", u"领取成功！", u"领取失败！"));
         }},
        {"commentPage", [](auto c) { loadPage(c, community::comments::page(12, 3, false)); }},
        {"commentPageRaw", [](auto c) { loadPage(c, community::comments::page(12, 3, true)); }},
        {"messagePage",
         [](auto c) {
             // The query map here becomes the uid and type fields that the "messages" row checks.
             loadPage(c, community::messages::page(LMRConstant::URLCommentMy(), {{"uid", 7}, {"type", 3}}));
         }},
        {"sendText",
         [](auto c) {
             // Plain write with no reply target: a single request, so the "comment" row expects no
             // token fetch.
             community::comments::sendText(12, 1, "好看", QVariant(), requests::Write::Plain, false, nullptr,
                                           comment(c), refused(c));
         }},
        {"sendReply",
         [](auto c) {
             // It passes the id as a string, a reply target of 77, a protected write and true
             // where sendText passes false. Its not-JSON row ends Refused, not Failed.
             community::comments::sendText("12", 3, "同意", 77, requests::Write::Protected, true, nullptr,
                                           comment(c), refused(c));
         }},
        {"sendPhoto",
         [](auto c) {
             // The bytes start with a JPEG marker. The multipart check compares the uploaded file
             // to exactly these bytes.
             community::comments::sendPhoto(12, 1, QByteArray("\xff\xd8jpeg"), nullptr, comment(c),
                                            refused(c));
         }},
        // A report's answer is not read: it counts as sent at once.
        {"report",
         [](auto c) {
             community::comments::report(core::CommentId(55), 1, community::comments::Report::Plain, nullptr);
             // No callback is passed, so the success is counted right after the call; the request
             // check then waits for the server to record the write.
             ++c->successes;
         }},
        {"reportWithCommon",
         [](auto c) {
             community::comments::report(core::CommentId(55), 4,
                                         community::comments::Report::PlainWithCommonParameters, nullptr);
             ++c->successes;
         }},
        {"reportProtected",
         [](auto c) {
             community::comments::report(core::CommentId(55), 3, community::comments::Report::Protected,
                                         nullptr);
             ++c->successes;
         }},
        {"pollComments", [](auto c) { community::messages::pollComments(nullptr, polled(c), refused(c)); }},
        {"pollLikes", [](auto c) { community::messages::pollLikes(nullptr, polled(c), refused(c)); }},
        {"updateShippingAddress",
         [](auto c) {
             // The success callback takes no argument, so it is written inline rather than through
             // done().
             community::updateShippingAddress(
                 "王某", "某路1号", "13800000000", nullptr, [c] { ++c->successes; }, refused(c));
         }},
    };
    return ops;
}

// The fields of a request: its query or form, or the text parts of a multipart body.
QStringList paramKeys(const RecordedRequest& r) {
    // A multipart body carries its fields as parts. Parts with a file name are the upload, so they
    // are left out to match the key list of a plain form.
    if (r.parts.isEmpty()) return r.paramKeys();
    QStringList keys;
    for (const auto& part : r.parts)
        if (part.fileName.isEmpty()) keys << part.name;
    return keys;
}
// Text parts are searched first; a request without them falls back to its own query or form value.
QString param(const RecordedRequest& r, const QString& key) {
    for (const auto& part : r.parts)
        if (part.fileName.isEmpty() && part.name == key) return QString::fromUtf8(part.data);
    return r.param(key);
}

} // namespace

// Each test gets a fresh kit::World, so routes and recorded requests never carry over between
// rows.
class ConnectionHelperTest : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::World> w;

    // Starts `op` and waits for its callbacks. A row naming no operation of
    // the table fails, naming it, and gets nothing back.
    CallsPtr run(const QString& op) {
        // value() gives an empty Launch for an unknown name, which the next check catches.
        const Launch launch = operations().value(op);
        if (!launch) {
            // qFail records the failure, and the null return makes each caller's `if (!calls)
            // return` skip the rest of the row.
            QTest::qFail(qPrintable(QStringLiteral("no operation named \"%1\"").arg(op)), __FILE__, __LINE__);
            return {};
        }
        return testsupport::runOperation<Calls>([&](const CallsPtr& calls) { launch(calls); });
    }
    void serve(const FakeReply& reply) {
        // "*" answers every method on each listed path with the same reply.
        testsupport::serveEach(w->api, "*",
                               {"/sns/api.php", "/user/sendCode", "/user/userinfo", "/user/shippingAddress",
                                "/comment", "/comment/add", "/comment/my", "/comment/report",
                                "/comment/history", "/like/history", "/user/updateShippingAddress"},
                               reply);
        // Set after the shared routes, so a test that wants a refused token overrides this route
        // after calling serve.
        w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok-42"})")));
    }

private slots:
    void init() {
        // Signs in with "AK-1", the key the common-parameter and header checks expect.
        w = std::make_unique<kit::World>();
        kit::World::signIn("AK-1");
    }
    void cleanup() { w.reset(); }

    // The actions wait under the window's overlay, which ends with their result.
    void actionsWaitUnderTheWindowOverlay_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("result");
        const FakeReply ok = FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})"));
        const FakeReply refused = FakeReply::json(QByteArray(R"({"code":0,"msg":"已经关注过了"})"));
        QTest::newRow("follow") << "attentionUser" << ok << "关注中..."
                                << "关注好友成功！";
        QTest::newRow("follow refused: the server's reason") << "attentionUser" << refused << "关注中..."
                                                             << "已经关注过了";
        QTest::newRow("unfollow, server down")
            << "unattentionUser" << FakeReply::json(QByteArray(), 500) << "取消关注..."
            << "取消关注失败！";
        QTest::newRow("check-in") << "checkinSuccess" << ok << "签到中..."
                                  << "签到成功！";
        QTest::newRow("claim, not JSON")
            << "completetaskUser" << FakeReply::raw("<html>", "text/html") << "领取任务..."
            << "领取失败！";
    }
    // Drives the overlay by hand: it checks the progress text before any reply, the result text
    // after the reply, and how long the overlay lives for each outcome.
    void actionsWaitUnderTheWindowOverlay() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(QString, progress);
        QFETCH(QString, result);
        // Checked up front because this test calls the table directly rather than through run().
        QVERIFY2(operations().contains(op), qPrintable(QStringLiteral("no operation named \"%1\"").arg(op)));
        // A manual scheduler moves timers only on advance(), so the overlay cannot leave before
        // the checks below.
        platform::Scheduler::instance().setManual(true, 1'000'000);
        platform::Window window;
        window.makeKeyAndVisible();
        serve(reply);
        auto calls = std::make_shared<Calls>();
        operations().value(op)(calls);

        // A QPointer turns null once the overlay is deleted, which the later checks rely on.
        QPointer<LMRWindowLoadingView> overlay = window.findChild<LMRWindowLoadingView*>();
        QVERIFY(overlay);
        QCOMPARE(overlay->tipLabel()->text(), progress);
        // Waits for the single callback the overlay's lambda makes once the reply is read.
        QVERIFY(QTest::qWaitFor([&] { return calls->total() > 0; }, testsupport::kPatienceMs));
        QCOMPARE(calls->total(), 1);
        QCOMPARE(overlay->tipLabel()->text(), result);
        // A success goes after half a second; why an action failed stays as
        // long as a tip.
        const bool failed = !result.endsWith(QStringLiteral("成功！"));
        platform::Scheduler::instance().advance(1000);
        // The overlay removes itself through deferred deletion, so posted DeferredDelete events
        // must run before the QPointer can clear.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After one second only a successful overlay is gone; a failed one is still up.
        QCOMPARE(!overlay, !failed);
        // Tops the elapsed time up to kStayMs plus 200 ms, counting the 1000 ms already advanced,
        // so a failure tip has surely ended.
        platform::Scheduler::instance().advance(LMRTipView::kStayMs + 200 - 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!overlay);
        // Puts the scheduler back so later tests run with real timers.
        platform::Scheduler::instance().setManual(false);
    }

    void eachOperationSendsItsRequest_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("act"); // legacy social act, kept in the URL's query
        QTest::addColumn<bool>("common");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("protectedWrite"); // the write token first, then the write with `t`

        // When common is true, every key in kCommon is expected besides the row's fields, and ak
        // and dk are checked by value.
        QTest::newRow("code") << "getAuthCode"
                              << "POST"
                              << "/user/sendCode"
                              << "" << true
                              << QVariantMap{{"type", "phone"}, {"identity", "13800000000"}, {"send", "1"}}
                              << false;
        QTest::newRow("profile") << "getUserinfo"
                                 << "GET"
                                 << "/user/userinfo"
                                 << "" << false << QVariantMap{{"id", "42"}} << false;
        QTest::newRow("follow") << "attentionUser"
                                << "POST"
                                << "/sns/api.php"
                                << "follow_create" << true << QVariantMap{{"user_id", "42"}} << false;
        QTest::newRow("unfollow") << "unattentionUser"
                                  << "POST"
                                  << "/sns/api.php"
                                  << "follow_destroy" << true << QVariantMap{{"user_id", "42"}} << false;
        QTest::newRow("check-in") << "checkinSuccess"
                                  << "POST"
                                  << "/sns/api.php"
                                  << "checkin" << true << QVariantMap{} << false;
        QTest::newRow("following") << "getAttentionListUser"
                                   << "POST"
                                   << "/sns/api.php"
                                   << "user_following" << true << QVariantMap{{"user_id", "42"}} << false;
        QTest::newRow("followers") << "getFansListUser"
                                   << "POST"
                                   << "/sns/api.php"
                                   << "user_followers" << true << QVariantMap{{"user_id", "42"}} << false;
        QTest::newRow("prizes") << "getGiftListSuccess"
                                << "GET"
                                << "/sns/api.php"
                                << "gifts" << true << QVariantMap{} << false;
        QTest::newRow("my prizes") << "getMyGiftListUser"
                                   << "GET"
                                   << "/sns/api.php"
                                   << "used_gifts" << true << QVariantMap{{"type", "2"}} << false;
        // Field names are compared exactly, so this list must match the helper's keys as spelled,
        // including "addres".
        QTest::newRow("exchange") << "buyGiftWithInfo"
                                  << "POST"
                                  << "/sns/api.php"
                                  << "buy_gift" << true
                                  << QVariantMap{{"id", "3"},        {"uid", "7"},   {"num", "1"},
                                                 {"type", "1"},      {"addres", ""}, {"say", ""},
                                                 {"name", "收件人"}, {"phone", ""}}
                                  << false;
        QTest::newRow("levels") << "getLevelListSuccess"
                                << "GET"
                                << "/sns/api.php"
                                << "get_level" << true << QVariantMap{} << false;
        QTest::newRow("tasks") << "getTasksListSuccess"
                               << "GET"
                               << "/sns/api.php"
                               << "tasks" << true << QVariantMap{} << false;
        QTest::newRow("address") << "getUserAddressSuccess"
                                 << "GET"
                                 << "/user/shippingAddress"
                                 << "" << false << QVariantMap{} << false;
        QTest::newRow("claim") << "completetaskUser"
                               << "POST"
                               << "/sns/api.php"
                               << "completetask" << true
                               << QVariantMap{{"taskid", "9"}, {"tasktype", "2"}, {"tasklevel", "3"}}
                               << false;

        // The requests whose feedback is their caller's.
        const QVariantMap comment{{"id", "12"}, {"type", "1"}, {"content", "好看"}};
        // Page rows pass through loadPage; the reply's data object still counts as a success
        // there.
        QTest::newRow("comments") << "commentPage"
                                  << "GET"
                                  << "/comment"
                                  << "" << false << QVariantMap{{"id", "12"}, {"type", "3"}} << false;
        QTest::newRow("messages") << "messagePage"
                                  << "GET"
                                  << "/comment/my"
                                  << "" << false << QVariantMap{{"uid", "7"}, {"type", "3"}} << false;
        QTest::newRow("comment") << "sendText"
                                 << "POST"
                                 << "/comment/add"
                                 << "" << false << comment << false;
        // Protected, so the token fetch comes first and the write also carries `t`.
        QTest::newRow("reply, protected")
            << "sendReply"
            << "POST"
            << "/comment/add"
            << "" << false << QVariantMap{{"id", "12"}, {"type", "3"}, {"content", "同意"}, {"reply", "77"}}
            << true;
        // Protected too. Its body is multipart, so paramKeys reads the text parts and the upload
        // is checked separately.
        QTest::newRow("photo comment")
            << "sendPhoto"
            << "POST"
            << "/comment/add"
            << "" << false << QVariantMap{{"id", "12"}, {"type", "1"}, {"content", "[图片]"}} << true;
        QTest::newRow("report") << "report"
                                << "POST"
                                << "/comment/report"
                                << "" << false << QVariantMap{{"id", "55"}, {"type", "1"}} << false;
        QTest::newRow("report with the common parameters")
            << "reportWithCommon"
            << "POST"
            << "/comment/report"
            << "" << true << QVariantMap{{"id", "55"}, {"type", "4"}} << false;
        QTest::newRow("report, protected") << "reportProtected"
                                           << "POST"
                                           << "/comment/report"
                                           << "" << false << QVariantMap{{"id", "55"}, {"type", "3"}} << true;
        QTest::newRow("comment poll") << "pollComments"
                                      << "GET"
                                      << "/comment/history"
                                      << "" << false << QVariantMap{} << false;
        QTest::newRow("like poll") << "pollLikes"
                                   << "GET"
                                   << "/like/history"
                                   << "" << false << QVariantMap{} << false;
        QTest::newRow("shipping address")
            << "updateShippingAddress"
            << "POST"
            << "/user/updateShippingAddress"
            << "" << false
            << QVariantMap{{"addressee", "王某"}, {"address", "某路1号"}, {"phone", "13800000000"}} << true;
    }
    void eachOperationSendsItsRequest() {
        QFETCH(QString, op);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, act);
        QFETCH(bool, common);
        QFETCH(QVariantMap, fields);
        QFETCH(bool, protectedWrite);
        // One body holds both "data" and "info", so the same reply serves every row whether an
        // operation reads one or the other.
        serve(FakeReply::json(QByteArray(R"({"code":1,"msg":"ok","data":{},"info":[]})")));
        const auto calls = run(op);
        if (!calls) return;
        QCOMPARE(calls->successes, 1);
        QCOMPARE(calls->failures, 0);

        // A protected write is preceded by the token request, so two requests must be answered
        // before the write can be inspected.
        const int sent = protectedWrite ? 2 : 1;
        QVERIFY(w->api.waitForAnswered(sent));
        QCOMPARE(w->api.count(), sent);
        if (protectedWrite) {
            QCOMPARE(w->api.requests().first().method, QString("POST"));
            QCOMPARE(w->api.requests().first().path, QString("/user/atk"));
        }
        // The last request is always the operation's own, after any token fetch.
        const RecordedRequest r = w->api.last();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        // The expected keys are the row's fields, the common parameters, `t` for protected writes
        // and the URL's mod and act for GETs.
        QStringList expected = fields.keys();
        if (common) expected += kCommon;
        if (protectedWrite) {
            expected += "t";
            QCOMPARE(param(r, "t"), QString("448FECBB07921AE007B299EF9EAA8F0D")); // "tok-42", signed
        }
        // A GET on a legacy URL keeps the URL's own query ahead of its parameters.
        if (method == "GET" && !act.isEmpty()) {
            expected += QStringList{"mod", "act"};
            // mod and act must be the first two query keys, ahead of the appended parameters.
            QCOMPARE(r.queryKeys().mid(0, 2), (QStringList{"mod", "act"}));
        }
        // Both lists are sorted, so only the set of keys is compared, not their order.
        QCOMPARE(sorted(paramKeys(r)), sorted(expected));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QCOMPARE(param(r, it.key()), it.value().toString());
        if (common) {
            // ak must equal the key given at sign-in in init, and dk the device identifier.
            QCOMPARE(param(r, "ak"), QString("AK-1"));
            QCOMPARE(param(r, "dk"), platform::DeviceIdentifier::value());
        }
        if (!act.isEmpty()) {
            // Every operation with an act uses the same mod, "User".
            QCOMPARE(r.queryValue("mod"), QString("User"));
            QCOMPARE(r.queryValue("act"), act);
        }
        // A multipart write carries its file after its fields.
        if (!r.parts.isEmpty()) {
            // The file is the last part, after all text fields.
            const testsupport::MultipartPart& file = r.parts.last();
            QCOMPARE(file.name, QString("upfile"));
            QCOMPARE(file.fileName, QString("img.jpg"));
            QCOMPARE(file.contentType, QString("image/jpeg"));
            QCOMPARE(file.data, QByteArray("\xff\xd8jpeg"));
        }
        // Even a request without parameters carries the sign-in state.
        QVERIFY(r.header("lumora").startsWith("ak=AK-1&dk="));
    }

    // The requests whose feedback is their caller's read each reply once:
    // a record, or why there is none.
    void communityRequestsReadTheirReplies_data() {
        // Rows cover text, reply and photo comments, the shipping address, polls and pages, each
        // with a success or a particular failure.
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("tokenRefused");
        QTest::addColumn<int>("refusal"); // -1: the record arrived
        QTest::addColumn<QVariant>("result");
        using E = requests::Error;
        const FakeReply html = FakeReply::raw("<html>busy</html>", "text/html");
        const FakeReply refusedReply = FakeReply::json(QByteArray(R"({"code":0,"msg":"内容违规"})"));
        const FakeReply down = FakeReply::json(QByteArray(), 500);
        const FakeReply sent = FakeReply::json(QByteArray(R"({"code":1,"data":{"cid":901,"content":"x"}})"));
        // A record arrives when the code is 1; the result is the cid of the data.
        QTest::newRow("comment sent") << "sendText" << sent << false << -1 << QVariant(901);
        QTest::newRow("comment refused")
            << "sendText" << refusedReply << false << int(E::Refused) << QVariant("内容违规");
        QTest::newRow("comment, not JSON") << "sendText" << html << false << int(E::Failed) << QVariant("");
        // The reply mode reads even an HTML body. Lacking code 1, it ends as Refused with an empty
        // message, where sendText on the same body ends Failed.
        QTest::newRow("raw reply, not JSON: read, no code 1")
            << "sendReply" << html << false << int(E::Refused) << QVariant("");
        // With a refused token the write never goes out, and the caller sees Failed, not Refused.
        QTest::newRow("reply, write token refused")
            << "sendReply" << sent << true << int(E::Failed) << QVariant("");
        QTest::newRow("photo sent") << "sendPhoto" << sent << false << -1 << QVariant(901);
        QTest::newRow("photo, server error")
            << "sendPhoto" << down << false << int(E::Failed) << QVariant("");
        QTest::newRow("address saved")
            << "updateShippingAddress" << FakeReply::json(QByteArray(R"({"code":1})")) << false << -1
            << QVariant();
        QTest::newRow("address refused")
            << "updateShippingAddress" << refusedReply << false << int(E::Refused) << QVariant("内容违规");
        QTest::newRow("address, token refused")
            << "updateShippingAddress" << sent << true << int(E::Failed) << QVariant("");
        // Two items give {2, true}. An empty string as data gives zero items rather than an error,
        // while an object where a list belongs gives Damaged.
        QTest::newRow("poll, two rows")
            << "pollComments" << FakeReply::json(QByteArray(R"({"code":1,"data":[{"id":3},{"id":2}]})"))
            << false << -1 << QVariant(QVariantList{2, true});
        QTest::newRow("poll, empty data")
            << "pollLikes" << FakeReply::json(QByteArray(R"({"code":1,"data":""})")) << false << -1
            << QVariant(QVariantList{0, true});
        QTest::newRow("poll, data no list")
            << "pollLikes" << FakeReply::json(QByteArray(R"({"code":1,"data":{"id":3}})")) << false
            << int(E::Damaged) << QVariant("");
        QTest::newRow("poll refused")
            << "pollComments" << refusedReply << false << int(E::Refused) << QVariant("内容违规");
        QTest::newRow("poll, server error")
            << "pollComments" << down << false << int(E::Failed) << QVariant("");
        // Pages: a raw page request reads any body (refused: the list stays
        // idle); a JSON one fails on it.
        QTest::newRow("raw page, not JSON")
            << "commentPageRaw" << html << false << int(shell::ListPaging::Outcome::Refused) << QVariant();
        QTest::newRow("page, not JSON")
            << "commentPage" << html << false << int(shell::ListPaging::Outcome::Failed) << QVariant();
    }
    void communityRequestsReadTheirReplies() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(bool, tokenRefused);
        QFETCH(int, refusal);
        QFETCH(QVariant, result);
        serve(reply);
        // Overrides the token route that serve set to succeed.
        if (tokenRefused)
            w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":0,"msg":"no"})")));
        const auto calls = run(op);
        if (!calls) return;
        QCOMPARE(calls->total(), 1);
        // Page rows store an Outcome in refusal and count either outcome in total, so only the
        // outcome is compared.
        if (op.startsWith("commentPage")) {
            QCOMPARE(calls->refusal, refusal);
            return;
        }
        // Exactly one failure when a kind is expected, none when the record arrived.
        QCOMPARE(calls->failures, refusal < 0 ? 0 : 1);
        QCOMPARE(calls->refusal, refusal);
        // An invalid QVariant in the row skips the result check, e.g. for the saved address that
        // brings no data.
        if (result.isValid()) QCOMPARE(calls->result, result);
        if (tokenRefused) QCOMPARE(w->api.count("/user/atk"), 1);
        // Only the token request reached the server.
        if (tokenRefused) QCOMPARE(w->api.count(), 1); // the write never went out
    }

    // A poll answered after another user signed in does not apply.
    void aPollAnsweredForAnotherUserSaysSo() {
        // The reply's last field, 100, holds the answer back, so the second sign-in happens while
        // the poll is still pending.
        serve(FakeReply{200, QByteArray(R"({"code":1,"data":[{"id":3}]})"), "application/json", 100});
        auto calls = std::make_shared<Calls>();
        community::messages::pollComments(nullptr, polled(calls), refused(calls));
        // Signing in as another user before the answer makes the poll report stillApplies false,
        // giving {1, false}.
        kit::World::signIn("AK-2", 8);
        QVERIFY(QTest::qWaitFor([&] { return calls->total() > 0; }, testsupport::kPatienceMs));
        QCOMPARE(calls->result, QVariant(QVariantList{1, false}));
    }

    void listsBuildTheirRecordsFromTheirOwnPartOfTheReply_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");

        // The string entry is skipped. uid and following are read whether they arrive as strings
        // or numbers, so both rows print the same shape.
        QTest::newRow("following from info") << "getAttentionListUser" << QByteArray(R"({"code":1,"info":[
                 {"uid":"5","uname":"甲","avatar_small":"img/a5.jpg","follow_state":{"following":1}},
                 {"uid":6,"uname":"乙","avatar_small":"img/a6.jpg","follow_state":{"following":"0"}},
                 "not a row"]})") << QStringList{"5:甲:img/a5.jpg:1", "6:乙:img/a6.jpg:0"};
        // An empty string in place of the info list yields no records and still counts as a
        // success.
        QTest::newRow("followers, none")
            << "getFansListUser" << QByteArray(R"({"code":1,"info":""})") << QStringList{};
        // Prizes and my prizes are read from info.data, not from info itself.
        QTest::newRow("prizes from info.data")
            << "getGiftListSuccess"
            << QByteArray(R"({"code":1,"info":{"data":[{"id":"3","name":"抱枕","image":"img/p3.jpg",
                 "score":"120","stock":0}]}})")
            << QStringList{"3:抱枕:img/p3.jpg:120:0"};
        QTest::newRow("my prizes from info.data")
            << "getMyGiftListUser"
            << QByteArray(R"({"code":1,"info":{"data":[{"name":"徽章","image_src":"img/pb.jpg",
                 "date":"2025-12-23 08:00","score":30,"time":1766448000,"stock":"2"}]}})")
            << QStringList{"徽章:img/pb.jpg:2025-12-23 08:00:30:1766448000:2"};
        QTest::newRow("levels from info")
            << "getLevelListSuccess" << QByteArray(R"({"code":1,"info":[{"level":"2","name":"见习",
                 "image":"x","start":100,"end":"299"}]})")
            << QStringList{"2:见习:100-299"};
        QTest::newRow("levels, empty info")
            << "getLevelListSuccess" << QByteArray(R"({"code":1,"info":[]})") << QStringList{};
        // A group whose tasks are null still appears, with an empty task list.
        QTest::newRow("task groups with their tasks")
            << "getTasksListSuccess" << QByteArray(R"({"code":1,"info":[
                 {"task_type_name":"日常任务","tasks":[{"id":"9","task_type":2,"task_level":"3","task_name":"签到"}]},
                 {"task_type_name":"活动任务","tasks":null}]})")
            << QStringList{"日常任务[9/2/3:签到]", "活动任务[]"};
    }
    void listsBuildTheirRecordsFromTheirOwnPartOfTheReply() {
        QFETCH(QString, op);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        serve(FakeReply::json(reply));
        // Records any alert shown while it lives, so the test can assert that list requests show
        // none.
        platform::RecordingAlertPresenter alerts;
        const auto calls = run(op);
        if (!calls) return;
        QCOMPARE(calls->successes, 1);
        QCOMPARE(calls->failures, 0);
        QCOMPARE(calls->result.toStringList(), expected);
        QCOMPARE(alerts.count(), 0);
    }

    // The request layer reports why a request brought nothing; the screen says it.
    void requestsReportWhyTheyBroughtNothing_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        const FakeReply refused = FakeReply::json(QByteArray(R"({"code":0,"msg":"请先登录"})"));
        // A JSON content type with an HTML body fails to parse and ends Failed with an empty
        // message.
        const FakeReply broken = FakeReply::json(QByteArray("<html>busy</html>"));
        const FakeReply down = FakeReply::json(QByteArray(), 502);
        using E = requests::Error;
        // Each operation gets three rows: refused with the server's message, an unreadable body,
        // and a 502.
        for (const char* op :
             {"getAuthCode", "getAttentionListUser", "getFansListUser", "getGiftListSuccess",
              "getMyGiftListUser", "buyGiftWithInfo", "getLevelListSuccess", "getTasksListSuccess"}) {
            QTest::addRow("%s refused", op) << op << refused << int(E::Refused) << "请先登录";
            QTest::addRow("%s not JSON", op) << op << broken << int(E::Failed) << "";
            QTest::addRow("%s server error", op) << op << down << int(E::Failed) << "";
        }
        // Prizes live under info.data; a bare info list is a reply the store cannot read.
        QTest::newRow("getGiftListSuccess, a bare info list")
            << "getGiftListSuccess"
            << FakeReply::json(QByteArray(R"({"code":1,"info":[{"id":3,"name":"抱枕"}]})")) << int(E::Damaged)
            << "";
    }
    void requestsReportWhyTheyBroughtNothing() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        serve(reply);
        platform::RecordingAlertPresenter alerts;
        const auto calls = run(op);
        if (!calls) return;
        QCOMPARE(calls->failures, 1);
        QCOMPARE(calls->successes, 0);
        QCOMPARE(calls->refusal, kind);
        QCOMPARE(calls->result.toString(), message);
        QCOMPARE(alerts.count(), 0);
    }

    void profileBuildsThePublicRecord() {
        serve(FakeReply::json(QByteArray(R"({"code":1,"data":{"uid":"42","nickname":"画师","role":"painter",
            "follow":"1","signed":1,"ticket":"35","next_ticket":"70/100"}})")));
        const auto calls = run("getUserinfo");
        if (!calls) return;
        QCOMPARE(calls->successes, 1);
        QCOMPARE(calls->result.toString(), QString("42:画师:1:1"));
    }

    // A refusal ends the caller's wait through failure, with the server's reason; nothing is shown.
    void profileAndAddressEndTheWaitSilently_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeReply>("reply");
        // -1 marks the address rows, whose failure callback keeps no cause, so their error kind is
        // not checked.
        QTest::addColumn<int>("errorKind");
        QTest::newRow("profile refused")
            << "getUserinfo" << FakeReply::json(QByteArray(R"({"code":0,"msg":"用户不存在"})"))
            << int(HTTPError::Refused);
        QTest::newRow("profile not JSON")
            << "getUserinfo" << FakeReply::json(QByteArray("oops")) << int(HTTPError::Content);
        QTest::newRow("profile server error")
            << "getUserinfo" << FakeReply::json(QByteArray(), 500) << int(HTTPError::Status);
        QTest::newRow("address refused")
            << "getUserAddressSuccess" << FakeReply::json(QByteArray(R"({"code":0,"msg":"请先登录"})")) << -1;
        QTest::newRow("address server error")
            << "getUserAddressSuccess" << FakeReply::json(QByteArray(), 500) << -1;
    }
    void profileAndAddressEndTheWaitSilently() {
        QFETCH(QString, op);
        QFETCH(FakeReply, reply);
        QFETCH(int, errorKind);
        serve(reply);
        platform::RecordingAlertPresenter alerts;
        const auto calls = run(op);
        if (!calls) return;
        QCOMPARE(calls->failures, 1);
        QCOMPARE(calls->successes, 0);
        // Only the refused profile row uses HTTPError::Refused here; it is checked through the
        // request kind and the server's message.
        if (errorKind == HTTPError::Refused) {
            QCOMPARE(calls->refusal, int(requests::Error::Refused));
            QCOMPARE(calls->result.toString(), QString("用户不存在"));
        } else if (errorKind >= 0) {
            // Other kinds are compared against the cause that the refused() callback stored.
            QCOMPARE(int(calls->error.kind), errorKind);
        }
        QCOMPARE(alerts.count(), 0);
    }

    void addressIsHandedOverAsSent() {
        serve(FakeReply::json(QByteArray(
            R"({"code":1,"data":{"addressee":"王某","address":"某路1号","phone":"13800000000"}})")));
        const auto calls = run("getUserAddressSuccess");
        if (!calls) return;
        QCOMPARE(calls->successes, 1);
        const QVariantMap address = calls->result.toMap();
        // A QVariantMap keeps its keys sorted, so this list is in alphabetical order whatever
        // order the reply used.
        QCOMPARE(address.keys(), (QStringList{"address", "addressee", "phone"}));
        QCOMPARE(address.value("addressee").toString(), QString("王某"));
    }

    void callbacksOfAGoneCallerAreSkipped() {
        // A delayed refusal, so the screen can be deleted while the request is still in flight.
        w->api.on("*", "/sns/api.php",
                  FakeReply{200, QByteArray(R"({"code":0,"msg":"请先登录"})"), "application/json", 100});
        auto calls = std::make_shared<Calls>();
        auto* screen = new QObject;
        // The screen is passed as the caller, and the callbacks are tied to it.
        LMRConnectionHelper::getLevelListSuccess(records<LMRLevelListModel>(calls), failed(calls), screen);
        delete screen;
        // Waits until the server has answered; with the owner gone, neither callback of the first
        // call may run.
        QVERIFY(w->api.waitForAnswered(1));
        // A later request's answer comes after the first one's.
        auto probe = std::make_shared<Calls>();
        w->api.on("*", "/sns/api.php", FakeReply::json(QByteArray(R"({"code":0,"msg":"请先登录"})")));
        // Same route without a delay; once its callback has run, the first answer has surely been
        // handled too.
        LMRConnectionHelper::getLevelListSuccess(records<LMRLevelListModel>(probe), failed(probe));
        TRY_COMPARE(probe->total(), 1);
        // The first call's callbacks were skipped because its caller was deleted.
        QCOMPARE(calls->total(), 0);
    }
};

LUMORA_TEST(ConnectionHelperTest)
#include "tst_connection_helper.moc"
