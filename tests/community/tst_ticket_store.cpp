/*
 * Tests the ticket store screen, the "我的奖品" list it opens and the user centre row that leads to
 * it, all against canned replies on kSocial. init signs in and serves a generated PNG at the path
 * the prize pictures point to. open makes a screen by registry name and pushes it without
 * animation. answered waits for the given number of answered kSocial requests before flushing, so
 * assertions see the applied result. prizes builds a four-card list in the infoData shape the
 * store reads.
 */
#include "CommentsTestKit.h"
#include "support/Patience.h"

#include "community/CommunityModule.h"
#include "community/LMRTicketAddressViewController.h"
#include "community/LMRTicketStoreViewController.h"
#include "community/LMRUserCenterViewController.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

using comments::kSocial;
using testsupport::FakeReply;
using testsupport::kCommon;
using testsupport::sorted;

namespace {

// Wraps data as {"code", "msg", "info": {"data"}}. A refusal is code 0 with a msg, e.g.
// infoData(QJsonValue::Null, 0, "活动已结束") shows that msg in the alert.
QByteArray infoData(const QJsonValue& data, int code = 1, const QString& msg = QStringLiteral("ok")) {
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"info", QJsonObject{{"data", data}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TicketStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<comments::World> w;

    // Four prizes: numbers as numbers and as text, one ended, one without picture.
    QByteArray prizes() const {
        // The picture URL uses the API's base URL, where init registers the PNG. Prize 3's empty
        // image leaves its card without a picture, and prize 4's stock of 0 ends it.
        const QString pic = w->api.baseUrl() + "/img/prize.png";
        return infoData(QJsonArray{
            QJsonObject{{"id", 1}, {"name", "抱枕"}, {"image", pic}, {"score", 300}, {"stock", 12}},
            QJsonObject{{"id", "2"}, {"name", "明信片"}, {"image", pic}, {"score", "50"}, {"stock", "8"}},
            QJsonObject{{"id", 3}, {"name", "画集"}, {"image", ""}, {"score", 800}, {"stock", 5}},
            QJsonObject{{"id", 4}, {"name", "徽章"}, {"image", pic}, {"score", 100}, {"stock", 0}}});
    }
    template <class T> T* open(const QString& name) {
        // qobject_cast yields null if the name makes another type. Pushing without animation
        // leaves the stack settled without advancing the clock.
        auto* screen = qobject_cast<T*>(shell::ScreenRegistry::make(name));
        w->nav->pushViewController(screen, false);
        return screen;
    }
    LMRTicketStoreViewController* store() {
        return open<LMRTicketStoreViewController>("LMRTicketStoreViewController");
    }
    // The comma expression flushes only when the wait succeeded and still yields true; a failed
    // wait returns false without flushing.
    bool answered(int n = 1) { return w->api.waitForAnswered(n, kSocial) && (w->flush(), true); }

private slots:
    void init() {
        community::install();
        w = std::make_unique<comments::World>();
        w->nav->navigationBar()->setTranslucent(false);
        w->signIn("AK-ME", 7);
        // Registered in every slot, so each card with a picture URL can load its image.
        w->api.on("GET", "/img/prize.png",
                  FakeReply::raw(testsupport::png(QColor("#F7B2D0"), 160, 70), "image/png"));
    }
    void cleanup() { w.reset(); }

    // One GET; cards in reply order with numbers from numbers or texts; the
    // ended prize's button is grey, disabled and does nothing.
    void theStore() {
        w->api.on("GET", kSocial, FakeReply::json(prizes()));
        LMRTicketStoreViewController* s = store();
        QVERIFY(s->hidesBottomBarWhenPushed());
        QVERIFY(!w->nav->isNavigationBarHidden());
        QCOMPARE(s->title(), QStringLiteral("车票兑换"));
        QCOMPARE(s->navigationItem()->rightBarButtonItem()->title(), QStringLiteral("我的奖品"));
        QVERIFY(answered());
        // The single request is a GET with mod=User and act=gifts, and it has no parameters beyond
        // the common set.
        const testsupport::RecordedRequest r = w->api.last(kSocial);
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryValue("mod"), QString("User"));
        QCOMPARE(r.queryValue("act"), QString("gifts"));
        QCOMPARE(sorted(r.paramKeys()), sorted(kCommon + QStringList{"mod", "act"}));
        // One section per prize, in reply order.
        QCOMPARE(s->userTableView()->numberOfSections(), 4);

        // The second prize's text values "8" and "50" show as written, and an available prize gets
        // the red "兑换" button.
        LMRTicketStoreTableViewCell* second = s->cardAt(1);
        QCOMPARE(second->title()->text(), QStringLiteral("明信片"));
        QCOMPARE(second->stock()->text(), QString("8"));
        QCOMPARE(second->score()->text(), QString("50"));
        QCOMPARE(second->buyBtn()->title(), QStringLiteral("兑换"));
        QCOMPARE(second->buyBtn()->backgroundColor(), QColor(Qt::red));
        QVERIFY(second->buyBtn()->isEnabled());
        QVERIFY(s->cardAt(2)->goodsImg()->image().isNull());

        // A stock of 0 ends the card: "结束", the palette's ended colour and a disabled button. A
        // click on it pushes nothing, so the stack stays at two.
        LMRTicketStoreTableViewCell* ended = s->cardAt(3);
        QCOMPARE(ended->buyBtn()->title(), QStringLiteral("结束"));
        QCOMPARE(ended->buyBtn()->backgroundColor(), palette::PrizeEnded);
        QVERIFY(!ended->buyBtn()->isEnabled());
        QTest::mouseClick(ended->buyBtn(), Qt::LeftButton);
        QCOMPARE(w->nav->viewControllers().size(), 2);

        // Scrolled to the top so the first card is on screen; TRY_VERIFY retries until its image
        // has loaded.
        s->userTableView()->scrollToRowAtIndexPath({0, 0}, platform::ScrollPosition::Top, false);
        TRY_VERIFY(!s->cardAt(0)->goodsImg()->image().isNull());
        QVERIFY(!testsupport::saveScreenshot(w->window, "ticket-store").isEmpty());
        // The image goes through its own path, so kSocial still counts one request, and no alert
        // appeared.
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSocial), 1);
        QCOMPARE(w->alerts.count(), 0);
    }

    // "兑换" on the third card opens the exchange with the third prize.
    void exchangeOpensTheFormWithItsPrize() {
        w->api.on("GET", kSocial, FakeReply::json(prizes()));
        LMRTicketStoreViewController* s = store();
        QVERIFY(answered());
        // The third card's button pushes the address form with that prize's id as pid and its
        // name, without asking the server again.
        s->cardAt(2)->buyBtn()->click();
        auto* form = qobject_cast<LMRTicketAddressViewController*>(w->nav->topViewController());
        QVERIFY(form);
        QCOMPARE(form->model()->pid, 3);
        QCOMPARE(form->model()->name, QStringLiteral("画集"));
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(kSocial), 1);
    }

    void aStoreThatGetsNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("alert"); // empty: none
        // A successful empty list gives no cards and no alert.
        QTest::newRow("no prizes") << FakeReply::json(infoData(QJsonArray{})) << "";
        // A refusal shows the server's msg. Failures, data that is not a list and replies without
        // the expected shape fall back to "获取失败！".
        QTest::newRow("refused") << FakeReply::json(infoData(QJsonValue::Null, 0, "活动已结束"))
                                 << "活动已结束";
        QTest::newRow("failed") << FakeReply::json(QByteArray("{}"), 502) << "获取失败！";
        QTest::newRow("data not a list") << FakeReply::json(infoData(QJsonObject{{"id", 1}})) << "获取失败！";
        // Answers that give no reason still say something.
        QTest::newRow("refused without a reason")
            << FakeReply::json(QByteArray(R"({"code":0})")) << "获取失败！";
        QTest::newRow("data a list, no code")
            << FakeReply::json(QByteArray(R"({"data":[{"id":1,"name":"鼠标垫"}]})")) << "获取失败！";
        QTest::newRow("the reply a list")
            << FakeReply::json(QByteArray(R"([{"id":1,"name":"鼠标垫"}])")) << "获取失败！";
    }
    void aStoreThatGetsNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, alert);
        w->api.on("GET", kSocial, reply);
        LMRTicketStoreViewController* s = store();
        QVERIFY(answered());
        // In every row the table ends with no sections.
        QCOMPARE(s->userTableView()->numberOfSections(), 0);
        if (alert.isEmpty()) {
            QCOMPARE(w->alerts.count(), 0);
        } else {
            // The alert can come after the answer is read, so TRY_COMPARE waits for it; it has the
            // single button "确定".
            TRY_COMPARE(w->alerts.count(), 1);
            QCOMPARE(w->alerts.last().message, alert);
            QCOMPARE(w->alerts.last().buttons, QStringList{"确定"});
        }
    }

    // Asked on every opening, with type 1; the date as received.
    void myPrizes() {
        w->api.on("GET", kSocial, FakeReply::json(prizes()));
        LMRTicketStoreViewController* s = store();
        QVERIFY(answered());
        const QString pic = w->api.baseUrl() + "/img/prize.png";
        // Registered after the store loaded, so the store's GET got the prizes and every later
        // kSocial GET gets this list.
        w->api.on("GET", kSocial,
                  FakeReply::json(infoData(QJsonArray{QJsonObject{{"name", "抱枕"},
                                                                  {"image_src", pic},
                                                                  {"date", "2026-12-01 10:20"},
                                                                  {"score", "600"},
                                                                  {"time", 1764555600},
                                                                  {"stock", 2}},
                                                      QJsonObject{{"name", "徽章"},
                                                                  {"image_src", pic},
                                                                  {"date", "昨天"},
                                                                  {"score", 100},
                                                                  {"stock", "1"}}})));
        // Opened twice, and the store's request counts as the first. Opening n therefore waits for
        // n + 1 answers, and the total ends at three because each opening asks again.
        for (int opening = 1; opening <= 2; ++opening) {
            s->navigationItem()->rightBarButtonItem()->trigger();
            auto* mine = qobject_cast<LMRMyTickerStoreViewController*>(w->nav->topViewController());
            QVERIFY(mine);
            QCOMPARE(mine->title(), QStringLiteral("我的奖品"));
            QVERIFY(answered(1 + opening));
            const testsupport::RecordedRequest r = w->api.last(kSocial);
            QCOMPARE(r.queryValue("act"), QString("used_gifts"));
            // type travels as a parameter, not in the query, beside mod and act.
            QCOMPARE(r.param("type"), QString("1"));
            QCOMPARE(sorted(r.paramKeys()), sorted(kCommon + QStringList{"mod", "act", "type"}));
            LMRMyTicketStoreTableViewCell* first = mine->cardAt(0);
            // The label puts the received "date" text after its prefix, whatever that text is, as
            // the "昨天" card shows. score and stock show the same whether sent as text or number.
            QCOMPARE(first->time()->text(), QStringLiteral("兑换时间：2026-12-01 10:20"));
            QCOMPARE(first->stock()->text(), QString("2"));
            QCOMPARE(first->score()->text(), QString("600"));
            QCOMPARE(mine->cardAt(1)->time()->text(), QStringLiteral("兑换时间：昨天"));
            // Image and screenshot are checked only on the first opening.
            if (opening == 1) {
                TRY_VERIFY(!mine->cardAt(0)->goodsImg()->image().isNull());
                QVERIFY(!testsupport::saveScreenshot(w->window, "my-prizes").isEmpty());
            }
            w->nav->popViewController(false);
        }
        QCOMPARE(w->api.count(kSocial), 3);
    }

    void anAnswerAfterThePopTouchesNothing() {
        FakeReply slow = FakeReply::json(prizes());
        // The answer is held so the pop happens while the request is in flight.
        slow.delayMs = 150;
        w->api.on("GET", kSocial, slow);
        store();
        QVERIFY(w->api.waitFor(1, kSocial));
        w->nav->popViewController(false);
        QVERIFY(answered());
        // Posted deferred deletions run first, so any deleteLater of the popped screen has taken
        // effect. The late answer then pushes nothing and raises no alert.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->nav->viewControllers().size(), 1);
        QCOMPARE(w->alerts.count(), 0);
    }

    void theUserCentreOpensTheStore() {
        w->api.on("GET", kSocial, FakeReply::json(infoData(QJsonArray{})));
        // The centre's own profile request fails, so it keeps the session's values.
        w->api.on("GET", "/user/userinfo", FakeReply::json(QByteArray("{}"), 500));
        auto* centre = open<LMRUserCenterViewController>("LMRUserCenterViewController");
        // Section 0, row 1 is selected through the delegate directly and pushes the store.
        centre->userTableView()->delegate()->didSelectRowAtIndexPath(centre->userTableView(), {0, 1});
        QVERIFY(qobject_cast<LMRTicketStoreViewController*>(w->nav->topViewController()));
    }
};

LUMORA_TEST(TicketStoreTest)
#include "tst_ticket_store.moc"
