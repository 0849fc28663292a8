/*
 * Tests two address screens against the fake server. The shipping-address editor loads the stored
 * address and posts an update after a token request. The exchange form can import that address
 * through a tick box and posts an order to the social service. init gives each test a fresh World
 * with user 7 signed in, and cleanup drops it. Helpers push screens made by name, read back the
 * visible field texts and type as a user would, and advance drives the manual clock behind timed
 * pops and tips.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMRShippingAddressViewController.h"
#include "community/LMRTicketAddressViewController.h"
#include "community/LMRTicketStoreViewController.h"
#include "platform/ui/StatusBar.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>

using comments::kSocial;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::sorted;

namespace {

// The path from which the editor and the form's tick box read the stored address.
const QString kAddress = QStringLiteral("/user/shippingAddress");
// The path to which the editor posts its save.
const QString kUpdate = QStringLiteral("/user/updateShippingAddress");

// Builds a success envelope whose data holds the three address fields. Taking QJsonValue lets rows
// pass null or numbers in place of text.
QByteArray stored(const QJsonValue& addressee, const QJsonValue& address, const QJsonValue& phone) {
    return testsupport::envelope(
        QJsonObject{{"addressee", addressee}, {"address", address}, {"phone", phone}});
}

// Builds a bare code/msg answer with no data. Code 0 is used for refusals and code 1 for success.
QByteArray result(int code, const QString& msg) {
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}}).toJson(QJsonDocument::Compact);
}

// Replaces the field's text as the user does, through the input method for
// Chinese: the field's edit signal fires.
void type(platform::TextField* field, const QString& text) {
    // Selecting everything first makes the new text replace the field's content rather than add to
    // it.
    field->selectAll();
    // For empty text, Backspace deletes the selection instead of committing an empty string.
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
        return;
    }
    // A committed input-method string inserts the whole text in one event.
    QInputMethodEvent input;
    input.setCommitString(text);
    QCoreApplication::sendEvent(field, &input);
}

} // namespace

class AddressFormsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;

    // Returns the window's loading overlay, or null once it has been deleted.
    LMRWindowLoadingView* overlay() const { return w->window->findChild<LMRWindowLoadingView*>(); }
    // The clock is moved first, and then deferred deletions are run, so views that timers removed
    // are really gone before the test looks for them.
    void advance(qint64 ms) {
        platform::Scheduler::instance().advance(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ------------------------------------------------ editor
    LMRShippingAddressViewController* editor() {
        // The editor is made by name through the registry and pushed without animation, so it is
        // on top at once.
        auto* e = qobject_cast<LMRShippingAddressViewController*>(
            shell::ScreenRegistry::make("LMRShippingAddressViewController"));
        w->nav->pushViewController(e, false);
        return e;
    }
    static QStringList shown(LMRShippingAddressViewController* e) {
        QStringList out;
        for (int s = 0; s < 3; ++s) {
            e->tableView()->layoutIfNeeded();
            auto* cell =
                qobject_cast<LMRShippingAddressTableViewCell*>(e->tableView()->cellForRowAtIndexPath({s, 0}));
            out << (cell ? cell->fieldTF()->text() : "<none>");
        }
        return out;
    }
    static platform::TextField* editorField(LMRShippingAddressViewController* e, int section) {
        // Lays out first so that the section's cell exists before its field is taken.
        e->tableView()->layoutIfNeeded();
        return qobject_cast<LMRShippingAddressTableViewCell*>(
                   e->tableView()->cellForRowAtIndexPath({section, 0}))
            ->fieldTF();
    }
    // An editor showing its stored address. Waits for this editor's own load:
    // an address answered earlier in the test does not count.
    LMRShippingAddressViewController* loadedEditor() {
        w->api.on("GET", kAddress, FakeReply::json(stored("王小明", "上海市静安区1号", "13900000000")));
        // Counting the answers before the push lets the wait require one more. With one address
        // already answered in this test, answered is 1 and the wait needs 2.
        const int answered = w->api.answered(kAddress);
        LMRShippingAddressViewController* e = editor();
        if (!w->api.waitForAnswered(answered + 1, kAddress)) return nullptr;
        w->flush();
        // The editor counts as loaded only once its first field shows the name. A null return
        // makes the caller's QVERIFY fail.
        if (!QTest::qWaitFor([e] { return shown(e).value(0) == QStringLiteral("王小明"); },
                             testsupport::kPatienceMs))
            return nullptr;
        return e;
    }

    // ------------------------------------------------ form
    LMRTicketAddressViewController* form() {
        // The prize model: its id goes into the order as "3", and its name fills the head cell.
        auto* f = qobject_cast<LMRTicketAddressViewController*>(shell::ScreenRegistry::make(
            "LMRTicketAddressViewController",
            {{"model", QVariantMap{{"id", "3"}, {"name", "画集"}, {"score", 800}, {"stock", 5}}}}));
        w->nav->pushViewController(f, false);
        return f;
    }
    static QStringList rows(LMRTicketAddressViewController* f) {
        QStringList out;
        // Rows 1 to 4 are name, phone, address and remark, as the imports and orders below show.
        for (int s = 1; s <= 4; ++s)
            out << f->fieldCell(s)->fieldTF()->text();
        return out;
    }

private slots:
    void init() {
        community::install();
        w = std::make_unique<comments::World>();
        w->nav->navigationBar()->setTranslucent(false);
        // Signs in as uid 7, the value the order later sends as uid.
        w->signIn("AK-ME", 7);
        // The status bar is shared, so it is reset to keep an activity indicator from an earlier
        // test out of this one.
        platform::StatusBar::shared().reset();
    }
    void cleanup() { w.reset(); }

    // The stored address, or empty fields for values that are null or not
    // text; "更新" stays off until an edit.
    void theEditorShowsTheStoredAddress_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("stored") << stored("王小明", "上海市静安区1号", "13900000000")
                                << QStringList{"王小明", "上海市静安区1号", "13900000000"};
        // A null addressee and a numeric phone both show as empty; only the text address comes
        // through.
        QTest::newRow("null and numbers")
            << stored(QJsonValue::Null, "北京", 139) << QStringList{"", "北京", ""};
        // An array in place of the data object leaves all three fields empty.
        QTest::newRow("data not an object") << testsupport::envelope(QJsonArray{}) << QStringList{"", "", ""};
    }
    void theEditorShowsTheStoredAddress() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, fields);
        w->api.on("GET", kAddress, FakeReply::json(reply));
        LMRShippingAddressViewController* e = editor();
        QCOMPARE(e->title(), QStringLiteral("收件地址"));
        QVERIFY(!w->nav->isNavigationBarHidden());
        // Before the answer, the save item is off and the overlay shows the loading words.
        QVERIFY(!e->updateItem()->isEnabled());
        QCOMPARE(overlay()->tipLabel()->text(), QStringLiteral("获取中."));
        QVERIFY(w->api.waitForAnswered(1, kAddress));
        w->flush();
        QCOMPARE(w->api.last(kAddress).method, QString("GET"));
        QCOMPARE(shown(e), fields);
        QVERIFY(!e->updateItem()->isEnabled());
        // For every row, success or failure, the overlay is gone once the tip time has passed.
        advance(LMRTipView::kStayMs + 200); // a failure's words stay as long as a tip
        QVERIFY(!overlay());
        // Only the "stored" row saves a screenshot.
        if (QTest::currentDataTag() == QByteArray("stored"))
            QVERIFY(!testsupport::saveScreenshot(w->window, "shipping-address").isEmpty());
    }

    // A caption and the text of its field sit on one line; the phone row's
    // field lies as the others' do (its digits are shorter than the caption's
    // characters, so their middles do not meet).
    void captionsAndFieldsShareALine() {
        LMRShippingAddressViewController* e = loadedEditor();
        QVERIFY(e);
        QList<int> fieldOffsets;
        for (int section = 0; section < 3; ++section) {
            auto* row = qobject_cast<LMRShippingAddressTableViewCell*>(
                e->tableView()->cellForRowAtIndexPath({section, 0}));
            QVERIFY(row);
            // Records each row's offset from its caption to its field, so the phone row can be
            // held to the first row's offset.
            fieldOffsets << row->fieldTF()->y() - row->fieldLabel()->y();
            // Section 2 is the phone row, which is checked only through its offset below.
            if (section == 2) continue;
            const int caption = testsupport::twiceInkCentre(row->fieldLabel(), row);
            const int value = testsupport::twiceInkCentre(row->fieldTF(), row);
            QVERIFY(caption > 0 && value > 0);
            // The two centres may differ by at most 1, and the failure message prints both.
            QVERIFY2(qAbs(caption - value) <= 1, qPrintable(QString("%1 %2").arg(caption).arg(value)));
        }
        QCOMPARE(fieldOffsets.value(2), fieldOffsets.value(0));
    }

    void aLoadThatFailsLeavesTheFieldsEmpty_data() {
        QTest::addColumn<FakeReply>("reply");
        // A code-0 refusal and a server error both end in the same failure tip.
        QTest::newRow("refused") << FakeReply::json(result(0, "请先登录"));
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 500);
    }
    void aLoadThatFailsLeavesTheFieldsEmpty() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", kAddress, reply);
        LMRShippingAddressViewController* e = editor();
        QVERIFY(w->api.waitForAnswered(1, kAddress));
        w->flush();
        QCOMPARE(overlay()->tipLabel()->text(), QStringLiteral("获取失败"));
        QCOMPARE(shown(e), (QStringList{"", "", ""}));
        // Neither failure raises an alert; the overlay's tip is the only report.
        QCOMPARE(w->alerts.count(), 0);
    }

    // Changing only the phone sends all three through the write token;
    // "确定" of the confirmation pops the editor 0.1 s later.
    void aSaveSendsAllThree() {
        LMRShippingAddressViewController* e = loadedEditor();
        QVERIFY(e);
        w->api.on("POST", kUpdate, FakeReply::json(result(1, "ok")));
        type(editorField(e, 2), "13811112222");
        // The save item turns on only after an edit, and it is off again while the save is in
        // flight.
        QVERIFY(e->updateItem()->isEnabled());
        e->updateItem()->trigger();
        QVERIFY(!e->updateItem()->isEnabled());
        QVERIFY(platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->api.waitForAnswered(1, kUpdate));
        w->flush();
        // Exactly one token request goes out before the update.
        QCOMPARE(w->api.count("/user/atk"), 1);
        const testsupport::RecordedRequest r = w->api.last(kUpdate);
        QCOMPARE(r.method, QString("POST"));
        // The keys are sorted so their order does not matter. Besides the three fields, t is sent
        // as well.
        QCOMPARE(sorted(r.formKeys()), (QStringList{"address", "addressee", "phone", "t"}));
        QCOMPARE(r.formValue("addressee"), QStringLiteral("王小明"));
        QCOMPARE(r.formValue("address"), QStringLiteral("上海市静安区1号"));
        QCOMPARE(r.formValue("phone"), QStringLiteral("13811112222"));
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(e->updateItem()->isEnabled());
        QCOMPARE(w->alerts.last().message, QStringLiteral("更新成功"));
        // Tapping 确定 starts the pop. At 90 ms the editor is still on top and at 110 ms it is gone,
        // so the delay lies between the two.
        QVERIFY(w->alerts.tap("确定"));
        advance(90);
        QCOMPARE(w->nav->topViewController(), e);
        advance(20);
        QVERIFY(w->nav->topViewController() != e);
    }

    void aClearedFieldSendsNothing() {
        LMRShippingAddressViewController* e = loadedEditor();
        QVERIFY(e);
        // Clearing section 1, the address, still turns save on. The table's address string is
        // empty, though, so triggering sends no token and no update, raises no alert, and leaves
        // the item on.
        type(editorField(e, 1), "");
        QVERIFY(e->updateItem()->isEnabled());
        QVERIFY(e->tableView()->addressString().isEmpty());
        e->updateItem()->trigger();
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kUpdate), 0);
        QCOMPARE(w->api.count("/user/atk"), 0);
        QCOMPARE(w->alerts.count(), 0);
        QVERIFY(e->updateItem()->isEnabled());
    }

    void aSaveThatDoesNotGoThroughStays_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("alert");
        // A save fails in three ways: the server refuses with its own words, the server errors, or
        // the token is refused. In the last case the update's "ok" does not matter, and it shares
        // the generic alert with the server error.
        QTest::newRow("refused") << comments::kToken << FakeReply::json(result(0, "手机号格式不正确"))
                                 << "手机号格式不正确";
        QTest::newRow("failed") << comments::kToken << FakeReply::json(QByteArray("{}"), 500)
                                << "更新失败，请重试";
        QTest::newRow("token refused") << QByteArray(R"({"code":0,"msg":"no"})")
                                       << FakeReply::json(result(1, "ok")) << "更新失败，请重试";
    }
    void aSaveThatDoesNotGoThroughStays() {
        QFETCH(QByteArray, token);
        QFETCH(FakeReply, reply);
        QFETCH(QString, alert);
        LMRShippingAddressViewController* e = loadedEditor();
        QVERIFY(e);
        // Replaces the World's token reply for this row only.
        w->api.on("POST", "/user/atk", FakeReply::json(token));
        w->api.on("POST", kUpdate, reply);
        type(editorField(e, 0), "李四");
        e->updateItem()->trigger();
        // The alert comes after an answer that arrives asynchronously, so the test waits for it.
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, alert);
        QVERIFY(e->updateItem()->isEnabled());
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->alerts.tap("确定"));
        advance(1000);
        // Even a second after 确定, the editor stays and keeps the typed name along with the loaded
        // values.
        QCOMPARE(w->nav->topViewController(), e);
        QCOMPARE(shown(e), (QStringList{"李四", "上海市静安区1号", "13900000000"}));
    }

    // ------------------------------------------------ the exchange form

    // Untouched: quantity "1", type 1, numbers for id and uid, empty texts.
    void anUntouchedSubmit() {
        // The form shows this refusal as its alert, which proves that the untouched order reached
        // the server.
        w->api.on("POST", kSocial, FakeReply::json(result(0, "请填写完整的收货信息")));
        LMRTicketAddressViewController* f = form();
        QCOMPARE(f->title(), QStringLiteral("收货地址"));
        QCOMPARE(f->commitItem()->title(), QStringLiteral("提交"));
        QCOMPARE(f->headCell()->giftTitle()->text(), QStringLiteral("画集"));
        QCOMPARE(f->headCell()->giftNum()->text(), QString("1"));
        QCOMPARE(rows(f), (QStringList{"", "", "", ""}));
        QCOMPARE(f->fieldCell(4)->fieldLabel()->text(), QStringLiteral("备注"));
        QVERIFY(!testsupport::saveScreenshot(w->window, "prize-exchange").isEmpty());
        QVERIFY(w->api.waitForQuiet());
        // Opening the form on its own sends no request.
        QCOMPARE(w->api.count(), 0);

        f->commitTap();
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        const testsupport::RecordedRequest r = w->api.last(kSocial);
        QCOMPARE(r.method, QString("POST"));
        // The order carries act=buy_gift in the query, and the common keys plus the order fields
        // in the form. The address key is spelled "addres", as it is sent.
        QCOMPARE(r.queryValue("act"), QString("buy_gift"));
        QCOMPARE(sorted(r.formKeys()),
                 sorted(kCommon + QStringList{"id", "uid", "num", "type", "addres", "say", "name", "phone"}));
        // id comes from the prize model, uid from the sign-in, num from the head cell, and type is
        // 1.
        QCOMPARE(r.formValue("id"), QString("3"));
        QCOMPARE(r.formValue("uid"), QString("7"));
        QCOMPARE(r.formValue("num"), QString("1"));
        QCOMPARE(r.formValue("type"), QString("1"));
        for (const char* empty : {"name", "phone", "addres", "say"})
            QVERIFY2(r.formValue(empty).isEmpty(), empty);
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QStringLiteral("请填写完整的收货信息"));
        QCOMPARE(w->nav->topViewController(), f);
    }

    // Ticking imports rows 1 to 3 over what was typed and turns the box red;
    // clearing empties them; the quantity and the remark keep what was typed,
    // also in rows drawn again.
    void theTickBoxImportsAndClears() {
        // A null address imports as an empty row 3.
        w->api.on("GET", kAddress, FakeReply::json(stored("王小明", QJsonValue::Null, "13900000000")));
        LMRTicketAddressViewController* f = form();
        // Typed before the tick: a quantity of 2, a name that the import overwrites, and a remark
        // that it keeps.
        type(f->headCell()->giftNum(), "2");
        type(f->fieldCell(1)->fieldTF(), "手填的名字");
        type(f->fieldCell(4)->fieldTF(), "请周末送");
        f->headCell()->gouBtn()->click();
        // While loading, the form's overlay reads 获取中... with three dots, where the editor's has
        // one.
        QCOMPARE(overlay()->tipLabel()->text(), QStringLiteral("获取中..."));
        QVERIFY(w->api.waitForAnswered(1, kAddress));
        w->flush();
        QVERIFY(f->headCell()->gouBtn()->isSelected());
        QCOMPARE(f->headCell()->gouBtn()->backgroundColor(), QColor(Qt::red));
        QCOMPARE(rows(f), (QStringList{"王小明", "13900000000", "", "请周末送"}));
        QCOMPARE(f->headCell()->giftNum()->text(), QString("2"));

        // The second click clears rows 1 to 3 and sends no second request.
        f->headCell()->gouBtn()->click();
        QVERIFY(!f->headCell()->gouBtn()->isSelected());
        QCOMPARE(f->headCell()->gouBtn()->backgroundColor(), QColor(Qt::white));
        QCOMPARE(rows(f), (QStringList{"", "", "", "请周末送"}));
        QCOMPARE(w->api.count(kAddress), 1);

        w->api.on("POST", kSocial, FakeReply::json(result(0, "库存不足")));
        type(f->fieldCell(3)->fieldTF(), "杭州");
        f->commitTap();
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        const testsupport::RecordedRequest r = w->api.last(kSocial);
        // The order after the clearing sends the kept quantity and remark, the newly typed address
        // and an empty name.
        QCOMPARE(r.formValue("num"), QString("2"));
        QCOMPARE(r.formValue("addres"), QStringLiteral("杭州"));
        QCOMPARE(r.formValue("say"), QStringLiteral("请周末送"));
        QCOMPARE(r.formValue("name"), QString());
    }

    // A failed import leaves the box ticked but white; the next tap clears
    // it and the rows without a request.
    void aFailedImportThenASecondTap_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::json(result(0, "请先登录"));
        // Here the failure is a 502 rather than a 500.
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 502);
    }
    void aFailedImportThenASecondTap() {
        QFETCH(FakeReply, reply);
        w->api.on("GET", kAddress, reply);
        LMRTicketAddressViewController* f = form();
        type(f->fieldCell(2)->fieldTF(), "13700000000");
        f->headCell()->gouBtn()->click();
        QVERIFY(w->api.waitForAnswered(1, kAddress));
        w->flush();
        QCOMPARE(overlay()->tipLabel()->text(), QStringLiteral("获取失败"));
        // A failed import leaves the box selected but white, and the typed phone is left
        // untouched.
        QVERIFY(f->headCell()->gouBtn()->isSelected());
        QCOMPARE(f->headCell()->gouBtn()->backgroundColor(), QColor(Qt::white));
        QCOMPARE(rows(f), (QStringList{"", "13700000000", "", ""}));
        advance(1000);
        // The next tap unticks the box, clears the typed phone as well, and sends nothing.
        f->headCell()->gouBtn()->click();
        QVERIFY(!f->headCell()->gouBtn()->isSelected());
        QCOMPARE(rows(f), (QStringList{"", "", "", ""}));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kAddress), 1);
    }

    // "提交" sends one order at a time: off from the send to the answer.
    void aDoubleTapSendsOneOrder_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("alert");
        QTest::newRow("refused") << FakeReply::json(result(0, "车票不足")) << "车票不足";
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 500) << "兑换失败！";
    }
    void aDoubleTapSendsOneOrder() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, alert);
        // A 100 ms delay keeps the order in flight while the item is triggered twice more and
        // commitTap is called directly.
        reply.delayMs = 100;
        w->api.on("POST", kSocial, reply);
        LMRTicketAddressViewController* f = form();
        f->commitItem()->trigger();
        f->commitItem()->trigger();
        f->commitTap();
        // The form reports Loading, with the item off, until the answer arrives.
        QCOMPARE(f->requestStatus(), LoadState::Loading);
        QVERIFY(!f->commitItem()->isEnabled());
        QVERIFY(platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, alert);
        QVERIFY(f->commitItem()->isEnabled());
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // Only one of the three attempts reached the server. After the answer, a new tap sends a
        // second order, and the failed order leaves the form on top.
        QCOMPARE(w->api.count(kSocial), 1);
        f->commitTap();
        QVERIFY(w->api.waitForAnswered(2, kSocial));
        QCOMPARE(w->nav->topViewController(), f);
    }

    // The store pushes the form with its prize; "兑换成功！" returns to it.
    void anExchangeReturnsToTheStore() {
        // The store's list answer nests the prizes under info.data; this one holds prize 9 with
        // score 1 and stock 2.
        w->api.on(
            "GET", kSocial,
            FakeReply::json(QJsonDocument(QJsonObject{
                {"code", 1},
                {"info",
                 QJsonObject{{"data", QJsonArray{QJsonObject{
                                          {"id", 9}, {"name", "抱枕"}, {"score", 1}, {"stock", 2}}}}}}})));
        auto* store = qobject_cast<LMRTicketStoreViewController*>(
            shell::ScreenRegistry::make("LMRTicketStoreViewController"));
        w->nav->pushViewController(store, false);
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        w->flush();
        // Buying the first card pushes the form with that prize as its model.
        store->cardAt(0)->buyBtn()->click();
        auto* f = qobject_cast<LMRTicketAddressViewController*>(w->nav->topViewController());
        QVERIFY(f);
        QCOMPARE(f->model()->pid, 9);
        QCOMPARE(f->model()->name, QStringLiteral("抱枕"));
        w->api.on("POST", kSocial, FakeReply::json(result(1, "兑换成功")));
        f->commitTap();
        QVERIFY(w->api.waitForAnswered(2, kSocial));
        TRY_COMPARE(w->alerts.count(), 1);
        // The server's msg here is 兑换成功, and the alert adds "！". In answersAfterThePop the msg
        // "ok" gives the same alert.
        QCOMPARE(w->alerts.last().message, QStringLiteral("兑换成功！"));
        QCOMPARE(w->nav->topViewController(), f);
        QVERIFY(w->alerts.tap("确定"));
        advance(1000);
        QCOMPARE(w->nav->topViewController(), store);
        // There are two social requests in all: the store's list and the order.
        QCOMPARE(w->api.count(kSocial), 2);
    }

    // Answers after the form has gone: the import touches nothing; an order
    // still tells the user that the tickets were spent, over the window, or
    // shows the server's refusal; the activity sign ends.
    void answersAfterThePop_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("alert");
        QTest::newRow("exchanged") << result(1, "ok") << "兑换成功！";
        QTest::newRow("refused") << result(0, "库存不足") << "库存不足";
    }
    void answersAfterThePop() {
        QFETCH(QByteArray, order);
        QFETCH(QString, alert);
        // Both answers are delayed by 150 ms, so the pop happens while they are still in flight.
        FakeReply slowAddress = FakeReply::json(stored("王小明", "北京", "139"));
        slowAddress.delayMs = 150;
        w->api.on("GET", kAddress, slowAddress);
        FakeReply slowOrder = FakeReply::json(order);
        slowOrder.delayMs = 150;
        w->api.on("POST", kSocial, slowOrder);
        LMRTicketAddressViewController* f = form();
        f->headCell()->gouBtn()->click();
        f->commitTap();
        // The pop waits only until the order has been sent, not until it is answered.
        QVERIFY(w->api.waitFor(1, kSocial));
        w->nav->popViewController(false);
        // Running deferred deletion destroys the form before its late answers arrive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Popping the form stops the activity indicator by itself.
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->api.waitForAnswered(1, kSocial));
        QVERIFY(w->api.waitForAnswered(1, kAddress));
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, alert);
        w->flush();
        // Only the root screen stays, both before and after the alert's 确定.
        QCOMPARE(w->nav->viewControllers().size(), 1);
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->alerts.tap("确定"));
        advance(1000);
        QCOMPARE(w->nav->viewControllers().size(), 1);
        // The editor's part runs only for the "exchanged" row.
        if (QTest::currentDataTag() != QByteArray("exchanged")) return;

        // The same for the editor's save.
        LMRShippingAddressViewController* e = loadedEditor();
        QVERIFY(e);
        FakeReply slowSave = FakeReply::json(result(1, "ok"));
        slowSave.delayMs = 150;
        w->api.on("POST", kUpdate, slowSave);
        type(editorField(e, 0), "赵六");
        e->updateItem()->trigger();
        QVERIFY(w->api.waitFor(1, kUpdate));
        w->nav->popViewController(false);
        // The editor is destroyed while its save is still waiting for an answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w->api.waitForAnswered(1, kUpdate));
        w->flush();
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        // The save's late answer adds no alert to the order's one.
        QCOMPARE(w->alerts.count(), 1);
    }

    // A long value put into a row shows its start, in both forms.
    void aLongValueShowsItsStart() {
        const QString address = QStringLiteral("上海市浦东新区示例路一千二百三十四弄五十六号七楼八零九室");
        w->api.on("GET", kAddress, FakeReply::json(stored("王小明", address, "13900000000")));
        LMRShippingAddressViewController* e = editor();
        QVERIFY(w->api.waitForAnswered(1, kAddress));
        TRY_COMPARE(shown(e).value(1), address);
        platform::TextField* row = editorField(e, 1);
        // A cursor at position 0 means the field shows the start of the text.
        QCOMPARE(row->cursorPosition(), 0);

        // The exchange form's imported address.
        LMRTicketAddressViewController* f = form();
        // The form is pushed over the editor, and its import is the second address answer.
        f->headCell()->gouBtn()->click();
        QVERIFY(w->api.waitForAnswered(2, kAddress));
        TRY_COMPARE(rows(f).value(2), address);
        QCOMPARE(f->fieldCell(3)->fieldTF()->cursorPosition(), 0);
        QVERIFY(!testsupport::saveScreenshot(w->window, "ticket-address-long").isEmpty());
    }
};

LUMORA_TEST(AddressFormsTest)
#include "tst_address_forms.moc"
