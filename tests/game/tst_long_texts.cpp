// Texts of any length from the server: a 1 MiB value in a bounded field is
// cut where the reply becomes a record, to the length of its kind, and the
// screen that shows it is drawn within the usual wait.
#include "GameTestKit.h"
#include "support/Patience.h"

#include "community/CommentThread.h"
#include "community/CommentsTestKit.h"
#include "core/RecordFields.h"
#include "core/ReplyEnvelope.h"
#include "game/GameModule.h"
#include "game/LMRGameCollectionView.h"
#include "game/LMRGameHeaderCollectionRV.h"
#include "game/LMRGameViewController.h"
#include "game/LMRGuessLeaderboardViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "support/TestRegistry.h"

#include <QLabel>

using comments::kPage;
using gamekit::kDetail;
using gamekit::kWinners;
using records::TextLength;
using testsupport::FakeReply;

namespace {

QString mebibyte() {
    return QString(1024 * 1024, QChar(u'长'));
}

qsizetype lengthOf(TextLength kind) {
    return qsizetype(kind);
}

} // namespace

class LongTextsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<gamekit::World> w;

private slots:
    // QtTest calls init before each test function and before each data row, so every row gets a
    // fresh world with the game module installed; cleanup drops it, so no fake route or screen
    // carries over to the next row.
    void init() {
        w = std::make_unique<gamekit::World>();
        game::install();
    }
    void cleanup() { w.reset(); }

    // The activity detail: its header, its winners and its comments.
    void anActivityWithALongTextShows_data() {
        // field names the value that is lengthened; kept is the length it must have on screen,
        // taken from the TextLength kind that bounds it.
        QTest::addColumn<QString>("field");
        QTest::addColumn<qsizetype>("kept");
        QTest::newRow("title") << "title" << lengthOf(TextLength::Title);
        QTest::newRow("prize") << "prize" << lengthOf(TextLength::Prize);
        QTest::newRow("rule") << "rule" << lengthOf(TextLength::Html);
        QTest::newRow("winner's name") << "winner" << lengthOf(TextLength::Name);
        QTest::newRow("comment") << "content" << lengthOf(TextLength::Text);
        QTest::newRow("commenter's name") << "nickname" << lengthOf(TextLength::Name);
    }
    void anActivityWithALongTextShows() {
        QFETCH(QString, field);
        QFETCH(qsizetype, kept);
        QJsonObject a{{"id", 9},
                      {"title", QStringLiteral("春日插画大赛")},
                      {"image", ""},
                      {"status", 1},
                      {"rule", "<p>规则</p>"},
                      {"prize", QStringLiteral("数位板")},
                      {"like", 3},
                      {"liked", 0},
                      {"attr", ""},
                      {"type", 1}};
        QJsonObject winner{{"id", 100}, {"nickname", QStringLiteral("得主")}, {"avatar", ""}};
        QJsonObject c = comments::comment(30, QStringLiteral("一"));
        if (a.contains(field)) a[field] = mebibyte();
        if (field == "winner") winner["nickname"] = mebibyte();
        if (c.contains(field)) c[field] = mebibyte();
        // The routes are set before the screen is pushed, so its first requests for the detail,
        // winners and comment page are answered from them.
        w->api.on("GET", kDetail, FakeReply::json(comments::envelope(a)));
        w->api.on("GET", kWinners, FakeReply::json(comments::envelope(QJsonArray{winner})));
        w->api.on("GET", kPage, FakeReply::json(comments::page({c})));

        auto* screen = w->push<LMRGameViewController>("LMRGameViewController", {{"activityID", 9}});
        QVERIFY(screen);
        // Waiting for both answers alone is not enough; the TRY_ checks below also wait until the
        // reply has become the model and the comment is in the thread.
        QVERIFY(w->api.waitForAnswered(1, kWinners));
        QVERIFY(w->api.waitForAnswered(1, kPage));
        auto* list = screen->collectionView();
        TRY_VERIFY(list->activityInfoModel() && !list->activityInfoModel()->prizeUser.isEmpty());
        TRY_COMPARE(list->thread()->count(), 1);
        // Moves the scheduler's clock on by 1000 so that work queued while loading runs before the
        // list is laid out.
        platform::Scheduler::instance().advance(1000);
        list->layoutIfNeeded();
        auto* header = list->headerView();
        QVERIFY(header);
        w->window->grab(); // laid out and drawn

        const auto activity = list->activityInfoModel();
        const auto comment = list->thread()->commentAt(0);
        // Each length is read where the value ends up: the title from the screen, the prize from
        // the header's text view, the rule from the model, the winner from the header's name
        // label, and the comment and its author from the thread's record.
        const QHash<QString, qsizetype> lengths{
            {"title", screen->title().size()},    {"prize", header->notifyTextView()->toPlainText().size()},
            {"rule", activity->rule.size()},      {"winner", header->nickName(1)->text().size()},
            {"content", comment->content.size()}, {"nickname", comment->nickName.size()},
        };
        QCOMPARE(lengths.value(field), kept);
        // The rule is also opened on its own screen, which must show it cut to the same length.
        if (field == "rule") {
            screen->ruleItemTap();
            platform::Scheduler::instance().advance(600);
            auto* rules = qobject_cast<LMRGameRuleViewController*>(w->nav->topViewController());
            QVERIFY(rules);
            QCOMPARE(rules->ruleContent().size(), kept);
        }
    }

    // Both the user's own record and the first of the 20 ranked rows carry a 1 MiB name. For
    // example, row i = 1 gets guess_pass 29 and ranking 1, and the others keep a short name.
    void aLongNameOnTheGuessLeaderboardShows() {
        const QJsonObject own{
            {"id", 1}, {"avatar", ""}, {"guess_pass", 2}, {"nickname", mebibyte()}, {"ranking", 0}};
        QJsonArray rank;
        for (int i = 1; i <= 20; ++i)
            rank.append(QJsonObject{{"id", i},
                                    {"avatar", ""},
                                    {"guess_pass", 30 - i},
                                    {"nickname", i == 1 ? mebibyte() : QStringLiteral("玩家")},
                                    {"ranking", i}});
        w->api.on("GET", "/api/guessLeaderboard",
                  FakeReply::json(gamekit::json({{"code", 1}, {"user", own}, {"rank", rank}})));
        // Created before the push, so the reply the screen asks for on opening is counted.
        testsupport::HandledReplies handled;
        auto* screen = w->push<LMRGuessLeaderboardViewController>("LMRGuessLeaderboardViewController");
        QVERIFY(screen);
        QVERIFY(handled.waitFor(1, "/api/guessLeaderboard"));
        QCoreApplication::processEvents();
        platform::Scheduler::instance().advance(600);
        // All 20 rows must arrive, so a long name drops no row.
        QCOMPARE(screen->collectionView()->leaderboardData().size(), 20);
        w->window->grab();
        // The own name label and the first row's record are each cut to a name's length.
        QCOMPARE(screen->nameLabel()->text().size(), lengthOf(TextLength::Name));
        QCOMPARE(screen->collectionView()->leaderboardData().first()->nickName.size(),
                 lengthOf(TextLength::Name));
    }

    // A refusal's message is shown as it stands, cut to a title's length.
    void aLongRefusalMessageIsCut() {
        // A reply with code 0 carries its message in msg. ReplyEnvelope::parse alone must bound
        // it, with no screen involved.
        const QByteArray body = QJsonDocument(QJsonObject{{"code", 0}, {"msg", mebibyte()}}).toJson();
        const ReplyEnvelope reply = ReplyEnvelope::parse(body);
        QCOMPARE(reply.msg().size(), lengthOf(TextLength::Title));
    }
};

LUMORA_TEST(LongTextsTest)
#include "tst_long_texts.moc"
