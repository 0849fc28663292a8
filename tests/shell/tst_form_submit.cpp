/*
 * Runs shell::FormSubmit against the fake server, one row per kind of answer. A row says whether
 * the form is popped and deleted before the answer arrives, which LoadState the settle callback
 * receives (-1 if it is never called), which alert is shown, and whether the success handler runs.
 * Constructing the FormSubmit turns on the network indicator. Its succeeded() and failed() wrap
 * the request's handlers, and the indicator turning off marks the end of the submit in every row.
 */
#include "ShellTestKit.h"
#include "core/RequestLayer.h"
#include "platform/ui/StatusBar.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "support/Patience.h"
#include "support/TestRegistry.h"

#include <QLoggingCategory>
#include <QTest>

// This category is handed to failed() for its log line.
Q_LOGGING_CATEGORY(lcFormTest, "lumora.tests.form")

using testsupport::FakeReply;

namespace {
struct FormWorld : testsupport::ScreenWorld<testsupport::Fakes> {
    FormWorld() : ScreenWorld(500) {}
};
} // namespace

// A form's submit against the fake server: the indicator while the request
// is out, what the form settles to, the alert, and the success's own step
// (here a pop), with the form still there or gone before the answer.
class FormSubmitTest : public QObject {
    Q_OBJECT

private slots:
    void theAnswerEndsTheSubmit_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<int>("settled"); // -1: not settled
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("succeeded");
        const auto idle = int(LoadState::Idle);
        const auto failed = int(LoadState::Failed);
        const FakeReply taken = FakeReply::json(QByteArray(R"({"code":1})"));
        // A 200 reply used for the rows where the server gives no usable answer.
        const FakeReply dropped{200, {}, "application/json", 0, true};
        QTest::newRow("taken: pops") << taken << false << idle << "" << true;
        QTest::newRow("refused: the server's reason")
            << FakeReply::json(QByteArray(R"({"code":0,"msg":"名字已被占用"})")) << false << idle
            << "名字已被占用" << false;
        // A blank message counts as no reason, so the fallback text passed to failed() is shown.
        QTest::newRow("refused without a reason") << FakeReply::json(QByteArray(R"({"code":0,"msg":" "})"))
                                                  << false << idle << "提交失败，请重试" << false;
        // A missing answer or a body that is not JSON settles the form as Failed, whereas a
        // refusal settles it as Idle.
        QTest::newRow("no answer") << dropped << false << failed << "提交失败，请重试" << false;
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << false << failed
                                  << "提交失败，请重试" << false;
        // Once the form is gone, the settle callback is never called and no alert is shown, but
        // the success handler still runs.
        QTest::newRow("taken after the form has gone") << taken << true << -1 << "" << true;
        QTest::newRow("no answer after the form has gone") << dropped << true << -1 << "" << false;
    }
    void theAnswerEndsTheSubmit() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, gone);
        QFETCH(int, settled);
        QFETCH(QString, alert);
        QFETCH(bool, succeeded);
        FormWorld w;
        w.showStack();
        QPointer<platform::ViewController> form = new platform::ViewController;
        w.nav->pushViewController(form, false);
        w.api.on("POST", "/form", reply);

        int settledTo = -1;
        bool ran = false;
        // Made before the send; its constructor turns on the indicator that is checked next.
        const shell::FormSubmit submit(form, [&settledTo](LoadState status) { settledTo = int(status); });
        QVERIFY(platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        requests::send({.name = "form", .method = "POST", .url = w.url("/form")}, {}, nullptr,
                       submit.succeeded([form, &ran](const ReplyEnvelope&) {
                           ran = true;
                           Function::popSoon(form);
                       }),
                       submit.failed(lcFormTest, "form failed:", QStringLiteral("提交失败，请重试")));
        // The pop and the deletion happen before the reply is handled, since the reply is
        // delivered only when the event loop runs.
        if (gone) {
            w.nav->popViewController(false);
            shellkit::flushDeletes();
            QVERIFY(!form);
        }

        // Waits until the indicator is off, which ends the submit for every row.
        TRY_VERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QCOMPARE(w.api.count("/form"), 1);
        QCOMPARE(settledTo, settled);
        QCOMPARE(ran, succeeded);
        QCOMPARE(w.alerts.count(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty()) QCOMPARE(w.alerts.last().message, alert);
        if (gone) return;
        // popSoon is deferred, so time is advanced and deletions are flushed before the top screen
        // is checked.
        shellkit::advance(100);
        shellkit::flushDeletes();
        // The form leaves the top of the stack only when the success handler ran.
        QCOMPARE(w.nav->topViewController() != form.data(), succeeded);
    }
};

LUMORA_TEST(FormSubmitTest)
#include "tst_form_submit.moc"
