/*
 * Drives the profile, feedback and daily upload forms against a fake API and checks what each form
 * shows when its save is answered badly. The data function crosses the three forms with five
 * replies. For each row the test registers the reply on the form's path, then submit() fills and
 * sends the form. It polls said() until the form has shown something, then compares that text and
 * has checkSent() inspect the request. QtTest calls init() and cleanup() around every row, so each
 * row starts with an empty fake API, alert log and window.
 */
#include "AccountsTestKit.h"

#include "accounts/LMRFeedbackViewController.h"
#include "accounts/LMRUserPreferencesViewController.h"
#include "core/Session.h"
#include "daily_news/LMRDailyUploadViewController.h"
#include "platform/ui/TextView.h"
#include "shell/LMRTipView.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

using testsupport::FakeReply;
using testsupport::RecordedRequest;

namespace {
// Where each form sends.
QString formPath(const QString& form) {
    // Any name other than "profile" or "feedback" maps to the daily upload path, so submit, said
    // and checkSent all treat an unknown form as the daily one.
    return form == "profile"    ? QStringLiteral("/api/updateUserInfo")
           : form == "feedback" ? QStringLiteral("/api/feedback")
                                : QStringLiteral("/Daily/post");
}

// A field of a multipart body.
QString partOfBody(const RecordedRequest& r, const QString& name) {
    for (const auto& p : r.parts)
        if (p.name == name) return QString::fromUtf8(p.data);
    return QStringLiteral("<none>");
}
} // namespace

// The profile, feedback and daily upload forms say a fixed text when a save
// goes wrong; a refusal that gives the server's reason says that reason
// instead, as every other form does.
class FormRefusalTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;

    // Fills the form and submits it; false when it could not be opened.
    bool submit(const QString& form) {
        // Profile needs a signed-in user; the nickname set here is the value checkSent later
        // expects in the "nickname" field.
        if (form == "profile") {
            kit::World::signIn("AK-ME", 10001);
            Session::currentUser()->nickName = QStringLiteral("雾屿旅人");
            auto* screen = w->push<LMRUserPreferencesViewController>("LMRUserPreferencesViewController");
            if (!screen) return false;
            screen->updateInfo();
        } else if (form == "feedback") {
            auto* screen = w->push<LMRFeedbackViewController>("LMRFeedbackViewController");
            if (!screen) return false;
            // Lets pending events run after the push, before the fields are filled and sent.
            accounts::World::settle();
            screen->emailTextField()->setText("a@b.c");
            screen->feedbackTextView()->setText("希望多些壁纸");
            screen->sendTap();
        } else {
            kit::World::signIn("AK-ME", 10001);
            // The daily upload first asks /user/atk for a token; this answers it with code 1 so
            // the flow can go on to the post under test.
            w->api.on("POST", "/user/atk", FakeReply::json(QByteArray(R"({"code":1,"atk":"tok-3"})")));
            // Built and pushed directly rather than through w->push, so this branch has no failure
            // case and always returns true.
            auto* screen = new LMRDailyUploadViewController;
            screen->setImageData(testsupport::jpeg(Qt::darkCyan, 30, 40));
            screen->setContent(QStringLiteral("今天的 #漫展#"));
            w->nav->pushViewController(screen, false);
            screen->uploadTap();
        }
        return true;
    }
    // What the form said: the alert's message, or the failure tip's text.
    QString said(const QString& form) const {
        // Profile and feedback report through an alert; an empty string means nothing has been
        // said yet, which the caller's polling relies on.
        if (form != "daily") return w->alerts.count() ? w->alerts.last().message : QString();
        // Daily reports through a tip view somewhere under the window; only a tip of failure type
        // counts, other tips are skipped.
        for (auto* tip : w->window->findChildren<LMRTipView*>())
            if (tip->type() == LMRTipTypeFailure) return tip->content();
        return {};
    }
    // The request the form sent carried what the form holds.
    void checkSent(const QString& form) const {
        const QString path = formPath(form);
        // Exactly one request on the form's path: a repeated or doubled send fails here.
        QCOMPARE(w->api.count(path), 1);
        const RecordedRequest sent = w->api.last(path);
        QCOMPARE(sent.method, QString("POST"));
        if (form == "profile") {
            QCOMPARE(sent.formValue("nickname"), QString("雾屿旅人"));
            QVERIFY(sent.hasForm("gender"));
        } else if (form == "feedback") {
            QCOMPARE(sent.formValue("mail"), QString("a@b.c"));
            QCOMPARE(sent.formValue("content"), QString("希望多些壁纸"));
            QVERIFY(sent.hasForm("sign"));
        } else {
            QCOMPARE(partOfBody(sent, "content"), QString("今天的 #漫展#"));
            QCOMPARE(partOfBody(sent, "type"), QString("4"));
            // The "t" part is checked only by its length of 32 characters.
            QCOMPARE(partOfBody(sent, "t").size(), 32);
        }
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    void aRefusalSaysTheServersReason_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        const QList<std::pair<const char*, QString>> forms{
            {"profile", QStringLiteral("更新失败，请重试")},
            {"feedback", QStringLiteral("提交失败，请重新尝试")},
            {"daily", QStringLiteral("(•﹏•๑)发布失败！")}};
        // Five rows per form. Only a non-blank msg under code 0 is shown as the server's reason. A
        // whitespace-only msg, a missing msg, an HTTP 500 carrying a msg, and a non-JSON body all
        // expect the form's fixed text.
        for (const auto& [form, fixed] : forms) {
            QTest::addRow("%s: refused with a reason", form)
                << form << FakeReply::json(QByteArray(R"({"code":0,"msg":"今天已经提交过了"})"))
                << "今天已经提交过了";
            QTest::addRow("%s: refused without one", form)
                << form << FakeReply::json(QByteArray(R"({"code":-2})")) << fixed;
            QTest::addRow("%s: a blank reason", form)
                << form << FakeReply::json(QByteArray(R"({"code":0,"msg":"  "})")) << fixed;
            // A server error is no answer, whatever its body says.
            QTest::addRow("%s: server error", form)
                << form << FakeReply::json(QByteArray(R"({"code":0,"msg":"内部错误"})"), 500) << fixed;
            QTest::addRow("%s: not JSON", form)
                << form << FakeReply::raw("<html>忙</html>", "text/html") << fixed;
        }
    }
    void aRefusalSaysTheServersReason() {
        QFETCH(QString, form);
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        // Registered before submitting, so the form's first and only request gets this reply.
        w->api.on("POST", formPath(form), reply);
        QVERIFY(submit(form));
        // Polls for up to kPatienceMs; the message names the failure when the form never reports
        // anything.
        QVERIFY2(QTest::qWaitFor([&] { return !said(form).isEmpty(); }, testsupport::kPatienceMs),
                 "the form said nothing");
        QCOMPARE(said(form), shown);
        // The feedback alert also carries a fixed title, checked only for that form.
        if (form == "feedback") QCOMPARE(w->alerts.last().title, QString("Oh"));
        checkSent(form);
    }
};

LUMORA_TEST(FormRefusalTest)
#include "tst_form_refusals.moc"
