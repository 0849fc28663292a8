#include "core/Coerce.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/CollectionView.h"
#include "shell/ListHost.h"
#include "support/FakeApi.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

using shell::FooterState;
using shell::ListPaging;
using testsupport::FakeReply;

Q_DECLARE_METATYPE(FooterState)
Q_DECLARE_METATYPE(LoadState)

namespace {
// What the user does once the first page (if any) is in.
enum class Then {
    Nothing,
    Scroll,           // to the end of the list
    Pull,             // released 150 pt beyond the top
    PullWhileLoading, // the same while the first page (slow) is out
    FirstPageAgain,   // a first page sent while the first one (slow) is out
};

struct Row {
    explicit Row(const QVariantMap& json)
        : id(coerce::toInt(json.value("id"))), time(coerce::toInt(json.value("time"))) {}
    qint64 id = 0;
    qint64 time = 0;
};

const QString kRowsPath = QStringLiteral("/rows");

QByteArray rowsReply(const QList<int>& ids, int code = 1) {
    QJsonArray data;
    for (int id : ids)
        data.append(QJsonObject{{"id", id}, {"time", id * 100}});
    return testsupport::envelope(data, code);
}

FakeReply slow(FakeReply reply) {
    reply.delayMs = 300;
    return reply;
}

// A footer that shows what the host last told it.
class StateFooter : public platform::CollectionReusableView, public shell::ListFooter {
    Q_OBJECT
public:
    explicit StateFooter(QWidget* parent = nullptr) : platform::CollectionReusableView(parent) {}
    void showListState(FooterState state) override { shown = state; }
    std::optional<FooterState> shown;
};

// A real list paging through its host: rows of 400 pt in a list of 600,
// with the platform's refresh control.
class HostedList : public platform::CollectionView, public platform::CollectionViewDataSource {
public:
    HostedList(ListPaging::Refused refused, const QString& url)
        : platform::CollectionView(new platform::CollectionViewFlowLayout),
          rows({.refused = refused,
                .pagingKeys = [](const Row& last) { return ListPaging::pagingKeys(last.id, last.time); }},
               {.refreshControl = true}) {
        flowLayout()->setItemSize(QSizeF(375, 400));
        flowLayout()->setFooterReferenceSize(QSizeF(375, 44));
        registerCell<platform::CollectionViewCell>("row");
        registerSupplementaryView<StateFooter>(platform::ElementKind::Footer, "footer");
        rows.attach(this,
                    {.request = [url](bool) { return ListPaging::request({.name = "rows", .url = url}, {}); },
                     .pageDone =
                         [this](ListPaging::Outcome) {
                             ++answers;
                             reloadData();
                         }});
        setDataSource(this);
        resize(375, 600);
    }

    QList<qint64> ids() const {
        QList<qint64> ids;
        for (const auto& row : rows.items())
            ids << row->id;
        return ids;
    }
    std::optional<FooterState> footerShown() {
        reloadData();
        layoutIfNeeded();
        auto* footer = qobject_cast<StateFooter*>(rows.footer());
        return footer ? footer->shown : std::nullopt;
    }
    void scrollToTheEnd() {
        layoutIfNeeded();
        setContentOffset(QPointF(0, qMax(30.0, contentSize().height() - boundsSize().height())));
    }
    // A finger let go `y` above the top.
    void pullTo(qreal y) {
        setContentOffset(QPointF(0, -y));
        emit draggingEnded();
    }

    int numberOfItemsInSection(platform::CollectionView*, int) override { return rows.count(); }
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) override {
        return dequeueReusableCell("row", indexPath);
    }
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override {
        auto* footer = dequeueReusableSupplementaryView(kind, "footer", indexPath);
        rows.setFooter(footer);
        return footer;
    }

    shell::ListHost<Row> rows;
    int answers = 0;
};
} // namespace

Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(std::optional<FakeReply>)

class ListHostTest : public QObject {
    Q_OBJECT
private slots:

    // A list with an optional first page answered, then what the user does
    // and its answer: the rows held, the requests, the state and what the
    // footer is left showing (it runs only while a page is out).
    void aPageThroughTheHost_data() {
        QTest::addColumn<ListPaging::Refused>("refused");
        QTest::addColumn<std::optional<FakeReply>>("first");
        QTest::addColumn<Then>("then");
        QTest::addColumn<std::optional<FakeReply>>("reply");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QStringList>("lastIdsSent");
        QTest::addColumn<LoadState>("status");
        QTest::addColumn<FooterState>("footer");
        using R = ListPaging::Refused;
        const auto page = [](const QList<int>& ids, int code = 1) {
            return std::optional<FakeReply>(FakeReply::json(rowsReply(ids, code)));
        };
        const std::optional<FakeReply> none;
        const auto Stopped = FooterState::Stopped, Failed = FooterState::Failed;
        QTest::newRow("first page") << R::Fails << page({9, 8}) << Then::Nothing << none
                                    << QList<qint64>{9, 8} << QStringList{""} << LoadState::Idle << Stopped;
        QTest::newRow("next page") << R::Fails << page({9, 8}) << Then::Scroll << page({7})
                                   << QList<qint64>{9, 8, 7} << QStringList{"", "8"} << LoadState::Idle
                                   << Stopped;
        QTest::newRow("empty next page")
            << R::Fails << page({9, 8}) << Then::Scroll << page({}) << QList<qint64>{9, 8}
            << QStringList{"", "8"} << LoadState::Idle << Stopped;
        QTest::newRow("empty first page") << R::Fails << page({}) << Then::Nothing << none << QList<qint64>{}
                                          << QStringList{""} << LoadState::Idle << Stopped;
        QTest::newRow("refused, fails") << R::Fails << page({9}, 0) << Then::Nothing << none
                                        << QList<qint64>{} << QStringList{""} << LoadState::Failed << Failed;
        // Idle, but a first page that went unanswered all the same.
        QTest::newRow("refused, stays idle")
            << R::StaysIdle << page({9}, 0) << Then::Nothing << none << QList<qint64>{} << QStringList{""}
            << LoadState::Idle << Failed;
        QTest::newRow("not JSON") << R::StaysIdle
                                  << std::optional<FakeReply>(
                                         FakeReply::raw("<html>busy</html>", "text/html"))
                                  << Then::Nothing << none << QList<qint64>{} << QStringList{""}
                                  << LoadState::Failed << Failed;
        QTest::newRow("failed next page")
            << R::StaysIdle << page({9, 8}) << Then::Scroll
            << std::optional<FakeReply>(FakeReply::json(rowsReply({7}), 500)) << QList<qint64>{9, 8}
            << QStringList{"", "8"} << LoadState::Failed << Failed;
        // Nothing to page after: the bare first page.
        QTest::newRow("empty list scrolled")
            << R::Fails << none << Then::Scroll << page({5, 4}) << QList<qint64>{5, 4} << QStringList{""}
            << LoadState::Idle << Stopped;
        QTest::newRow("pull") << R::Fails << page({9, 8}) << Then::Pull << page({3}) << QList<qint64>{3}
                              << QStringList{"", ""} << LoadState::Idle << Stopped;
        QTest::newRow("pull while loading")
            << R::Fails << none << Then::PullWhileLoading << page({1}) << QList<qint64>{1} << QStringList{""}
            << LoadState::Idle << Stopped;
        // The slow first answer comes after the second and is dropped.
        QTest::newRow("stale reply") << R::Fails << none << Then::FirstPageAgain << page({2})
                                     << QList<qint64>{2} << QStringList{"", ""} << LoadState::Idle << Stopped;
    }
    void aPageThroughTheHost() {
        QFETCH(ListPaging::Refused, refused);
        QFETCH(std::optional<FakeReply>, first);
        QFETCH(Then, then);
        QFETCH(std::optional<FakeReply>, reply);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, lastIdsSent);
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        platform::Scheduler::instance().setManual(true, 1'700'000'000'000);
        auto manualClock = qScopeGuard([] { platform::Scheduler::instance().setManual(false); });
        HostedList list(refused, api.baseUrl() + kRowsPath);
        platform::RefreshControl* control = list.rows.refreshControl();
        QVERIFY(control);
        int answers = 0;
        const auto answered = [&] {
            ++answers;
            return QTest::qWaitFor([&] { return list.answers == answers; }, testsupport::kPatienceMs);
        };
        if (first) {
            api.on("GET", kRowsPath, *first);
            list.rows.load(false);
            QVERIFY(list.footerShown() == FooterState::Running);
            QVERIFY(answered());
        }
        switch (then) {
        case Then::Nothing:
            break;
        case Then::Scroll:
            api.on("GET", kRowsPath, *reply);
            list.scrollToTheEnd();
            QVERIFY(list.rows.isLoading());
            QVERIFY(answered());
            break;
        case Then::Pull:
            api.on("GET", kRowsPath, *reply);
            list.pullTo(150);
            QVERIFY(control->isRefreshing());
            QVERIFY(answered());
            platform::Scheduler::instance().advance(290);
            QVERIFY(control->isRefreshing());
            platform::Scheduler::instance().advance(20);
            QVERIFY(!control->isRefreshing());
            break;
        case Then::PullWhileLoading:
            api.on("GET", kRowsPath, slow(*reply));
            list.rows.load(false);
            list.pullTo(150);
            QVERIFY(!control->isRefreshing());
            QVERIFY(answered());
            break;
        case Then::FirstPageAgain:
            api.on("GET", kRowsPath, slow(FakeReply::json(rowsReply({1}))));
            list.rows.load(false);
            QVERIFY(api.waitFor(1, kRowsPath));
            api.on("GET", kRowsPath, *reply);
            list.rows.load(false);
            QVERIFY(answered());
            QVERIFY(api.waitForAnswered(2, kRowsPath));
            break;
        }
        QVERIFY(api.waitForQuiet());
        QCOMPARE(list.answers, answers);
        QCOMPARE(list.ids(), ids);
        QStringList sent;
        for (const auto& request : api.requests(kRowsPath))
            sent << request.queryValue("lastId");
        QCOMPARE(sent, lastIdsSent);
        QTEST(list.rows.status(), "status");
        const std::optional<FooterState> shown = list.footerShown();
        QVERIFY(shown);
        QTEST(*shown, "footer");
        QTEST(list.rows.footerState(), "footer");
        platform::Scheduler::instance().advance(310);
        QVERIFY(!control->isRefreshing());
    }

    // A service that answers every page with a failure (or a refusal) at
    // once: the empty list asks again once in each gesture of the user's, a
    // long drag or a run of wheel notches, not at every scroll of it; the
    // footer never shows loading while nothing is out.
    void aListWhosePagesFailAsksOnceAGesture_data() {
        QTest::addColumn<ListPaging::Refused>("refused");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<FooterState>("footer");
        QTest::newRow("failed") << ListPaging::Refused::StaysIdle << FakeReply::json(rowsReply({7}), 500)
                                << FooterState::Failed;
        QTest::newRow("refused") << ListPaging::Refused::StaysIdle << FakeReply::json(rowsReply({7}, 0))
                                 << FooterState::Failed;
    }
    void aListWhosePagesFailAsksOnceAGesture() {
        QFETCH(ListPaging::Refused, refused);
        QFETCH(FakeReply, reply);
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        api.on("GET", kRowsPath, reply);
        platform::Scheduler::instance().setManual(true, 1'700'000'000'000);
        auto manualClock = qScopeGuard([] { platform::Scheduler::instance().setManual(false); });
        HostedList list(refused, api.baseUrl() + kRowsPath);
        list.setAlwaysBounceVertical(true);
        list.show();
        const auto settled = [&] {
            QVERIFY(QTest::qWaitFor([&] { return !list.rows.isLoading(); }, testsupport::kPatienceMs));
        };
        const auto rest = [&] { platform::Scheduler::instance().advance(1000); }; // glides and springs back

        list.rows.load(false);
        QVERIFY(list.footerShown() == FooterState::Running);
        settled();
        QCOMPARE(api.count(kRowsPath), 1);
        QTEST(*list.footerShown(), "footer");

        // One long drag up the empty list, every answer in before the next move.
        testsupport::pointerDrag(&list, QPoint(187, 500), QPoint(187, 100), 8, settled);
        rest();
        QVERIFY(api.waitForQuiet());
        QCOMPARE(api.count(kRowsPath), 2);
        // Three notches of the wheel, one run.
        testsupport::wheelNotches(&list, -3, settled);
        rest();
        QVERIFY(api.waitForQuiet());
        QCOMPARE(api.count(kRowsPath), 3);
        // The next drag asks again, once.
        testsupport::pointerDrag(&list, QPoint(187, 500), QPoint(187, 200), 6, settled);
        rest();
        QVERIFY(api.waitForQuiet());
        QCOMPARE(api.count(kRowsPath), 4);
        QTEST(*list.footerShown(), "footer");
        QVERIFY(list.rows.items().isEmpty());
    }

    // A wheel turned slowly over a list whose pages fail, a notch every
    // 250 ms (each notch a run of its own), is one gesture: it asks once, as
    // a drag does. A rest of a second begins the next gesture; a gesture that
    // begins before the list has come back from its end asks nothing.
    void aSlowlyTurnedWheelAsksOnceWhilePagesFail() {
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        api.on("GET", kRowsPath, FakeReply::json(rowsReply({7}), 500));
        platform::Scheduler& clock = platform::Scheduler::instance();
        clock.setManual(true, 1'700'000'000'000);
        auto manualClock = qScopeGuard([] { platform::Scheduler::instance().setManual(false); });
        HostedList list(ListPaging::Refused::Fails, api.baseUrl() + kRowsPath);
        list.setAlwaysBounceVertical(true);
        list.show();
        const auto settled = [&] {
            QVERIFY(QTest::qWaitFor([&] { return !list.rows.isLoading(); }, testsupport::kPatienceMs));
        };
        const auto slowNotches = [&](int notches) {
            for (int i = 0; i < notches; ++i) {
                testsupport::wheelNotches(&list, -1, settled);
                clock.advance(250);
            }
            QVERIFY(api.waitForQuiet());
        };
        list.rows.load(false);
        settled();
        QCOMPARE(api.count(kRowsPath), 1);

        slowNotches(10);
        QCOMPARE(api.count(kRowsPath), 2);
        clock.advance(platform::ScrollView::kWheelGestureGapMs);
        slowNotches(4);
        QCOMPARE(api.count(kRowsPath), 3);
        // The end still in sight: a drag right away asks nothing.
        QVERIFY(list.contentOffset().y() > 0);
        testsupport::pointerDrag(&list, QPoint(187, 500), QPoint(187, 200), 6, settled);
        clock.advance(1000);
        QVERIFY(api.waitForQuiet());
        QCOMPARE(api.count(kRowsPath), 3);
        // Back from the end, the next drag asks.
        testsupport::pointerDrag(&list, QPoint(187, 500), QPoint(187, 200), 6, settled);
        clock.advance(1000);
        QVERIFY(api.waitForQuiet());
        QCOMPARE(api.count(kRowsPath), 4);
        // Right after the drag the wheel is a gesture of its own.
        slowNotches(3);
        QCOMPARE(api.count(kRowsPath), 5);
        QCOMPARE(list.rows.status(), ListPaging::Failed);
        QVERIFY(list.rows.items().isEmpty());
    }

    // Turning the wheel past the top only scrolls: however far, it starts no
    // refresh; a drag of the pointer that far does.
    void aWheelPastTheTopDoesNotRefresh() {
        testsupport::FreshHome home;
        testsupport::FakeApi api;
        api.on("GET", kRowsPath, FakeReply::json(rowsReply({9, 8})));
        platform::Scheduler::instance().setManual(true, 1'700'000'000'000);
        auto manualClock = qScopeGuard([] { platform::Scheduler::instance().setManual(false); });
        HostedList list(ListPaging::Refused::Fails, api.baseUrl() + kRowsPath);
        list.show();
        list.rows.load(false);
        QVERIFY(QTest::qWaitFor([&] { return list.answers == 1; }, testsupport::kPatienceMs));
        platform::RefreshControl* control = list.rows.refreshControl();

        testsupport::wheelNotches(&list, 8);
        QVERIFY(list.contentOffset().y() <= -platform::RefreshControl::kTriggerDistance);
        QVERIFY(!control->isRefreshing());
        platform::Scheduler::instance().advance(200); // the run ends beyond the top
        QVERIFY(!control->isRefreshing());
        platform::Scheduler::instance().advance(1000);
        QCOMPARE(list.contentOffset().y(), 0.0);
        QVERIFY(api.waitForQuiet());
        QCOMPARE(api.count(kRowsPath), 1);

        testsupport::pointerDrag(&list, QPoint(187, 100), QPoint(187, 400));
        QVERIFY(control->isRefreshing());
        QVERIFY(api.waitFor(2, kRowsPath));
    }
};

LUMORA_TEST(ListHostTest)
#include "tst_list_host.moc"
