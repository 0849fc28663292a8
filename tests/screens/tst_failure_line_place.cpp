#include "FailureLineKit.h"

#include "platform/base/Scheduler.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/LMRTipView.h"
#include "shell/ListHost.h"
#include "shell/ScreenRegistry.h"
#include "support/ListTestHelpers.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

using screenskit::json;
using testsupport::FakeReply;

// Named: the screens' tests are built in unity files.
namespace lineplace {

using failurekit::failureLine;
using failurekit::failureTips;
using failurekit::inWindow;
using failurekit::recordPage;
using failurekit::standsClear;

const QString kFailed = QStringLiteral("加载失败\n下拉重新加载");

QByteArray emptyPage() {
    return json({{"code", 1}, {"data", QJsonArray{}}});
}

FakeReply serverError() {
    return FakeReply::json(QByteArray("{}"), 500);
}

// A picture URL whose size marker says `w` × `h`.
QString pictureOf(const testsupport::FakeApi& api, int w, int h) {
    return QStringLiteral("%1/img/p_w%2_h%3_s1000.jpg").arg(api.baseUrl()).arg(w).arg(h);
}

QJsonObject paintingOf(const QString& picture) {
    return {{"oid", "7"},
            {"uid", 105},
            {"nickname", "画师"},
            {"content", "一幅画"},
            {"picture", picture},
            {"avatar", ""},
            {"createTime", 1'600'000'000},
            {"liked", 0},
            {"likedNum", 0},
            {"likedUsers", QJsonArray{}}};
}

QJsonObject dailyPost(const QString& picture) {
    return {{"oid", "7"},         {"uid", 1001},    {"nickname", "雾屿画师"},      {"content", "今天也很好"},
            {"picture", picture}, {"avatar", ""},   {"createTime", 1'600'000'000}, {"liked", 0},
            {"likedNum", 0},      {"author", 1001}, {"likedUsers", QJsonArray{}}};
}

QJsonObject activity() {
    return {{"id", 7},     {"title", "春日插画大赛"},
            {"image", ""}, {"status", 1},
            {"rule", ""},  {"prize", "数位板"},
            {"like", 3},   {"liked", 0},
            {"attr", ""},  {"shareUrl", "http://x.test/share/7"},
            {"type", 3}};
}

QJsonObject dailyUser() {
    return {{"id", 5}, {"nickname", "雾屿画师"}, {"avatar", ""}, {"gender", 1}, {"dailyCount", 4}};
}

// The largest list view the screen shows.
platform::ListViewBase* listOf(platform::ViewController* screen) {
    platform::ListViewBase* found = nullptr;
    for (auto* list : screen->view()->findChildren<platform::ListViewBase*>()) {
        if (!list->isVisible()) continue;
        if (!found || list->width() * list->height() > found->width() * found->height()) found = list;
    }
    return found;
}

// The list's loading footer runs.
bool footerSpins(platform::ListViewBase* list) {
    list->layoutIfNeeded();
    for (platform::ReusableView* view : list->visibleViews(platform::ElementKind::Footer))
        if (auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(view))
            if (footer->activityIndicator()->isAnimating()) return true;
    return false;
}

platform::ReusableView* headerOf(platform::ListViewBase* list) {
    list->layoutIfNeeded();
    const QList<platform::ReusableView*> headers = list->visibleViews(platform::ElementKind::Header);
    return headers.isEmpty() ? nullptr : headers.first();
}

constexpr int kFooterHeight = 50;

// A list paging through its host under a header whose height the test sets:
// a picture of the record that the rows follow, say.
class HeaderedList : public platform::CollectionView,
                     public platform::CollectionViewDataSource,
                     public platform::CollectionViewDelegate {
public:
    HeaderedList(QWidget* parent, const QString& url)
        : platform::CollectionView(new platform::CollectionViewFlowLayout, parent) {
        flowLayout()->setItemSize(QSizeF(375, 80));
        flowLayout()->setFooterReferenceSize(QSizeF(375, kFooterHeight));
        registerCell<platform::CollectionViewCell>("row");
        registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Header, "header");
        registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                          "footer");
        rows.attach(
            this,
            {.request = [url](bool) { return shell::ListPaging::request({.name = "rows", .url = url}, {}); },
             .pageDone = [this](shell::ListPaging::Outcome) { reloadData(); }});
        setDataSource(this);
        setDelegate(this);
    }

    void setHeaderHeight(qreal height) {
        m_headerHeight = height;
        collectionViewLayout()->invalidateLayout();
        reloadData();
    }

    int numberOfItemsInSection(platform::CollectionView*, int) override { return rows.count(); }
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) override {
        return dequeueReusableCell("row", indexPath);
    }
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView*, int) override {
        return QSizeF(375, m_headerHeight);
    }
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override {
        if (kind == platform::ElementKind::Header) {
            auto* header = dequeueReusableSupplementaryView(kind, "header", indexPath);
            header->setAutoFillBackground(true);
            return header;
        }
        auto* footer = dequeueReusableSupplementaryView(kind, "footer", indexPath);
        rows.setFooter(footer);
        return footer;
    }

    struct Row {
        explicit Row(const QVariantMap&) {}
    };
    shell::ListHost<Row> rows;

private:
    qreal m_headerHeight = 100;
};

enum class Change { HeaderGrows, HeaderOutgrowsTheList, BarOverTheFoot, ClearLayer };

} // namespace lineplace

Q_DECLARE_METATYPE(lineplace::Change)

namespace lineplace {

// Where a failed list's lasting line stands: where its missing rows would be,
// in the list's content below what the list shows, whatever the list shows,
// wherever it is scrolled or pulled, and whatever comes over it later.
class FailureLinePlaceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

    platform::ViewController* push(const QString& name, const QVariantMap& args) {
        platform::ViewController* shown = shell::ScreenRegistry::make(name, args);
        if (shown) w->nav->pushViewController(shown, false);
        return shown;
    }
    // The screen has taken its failure in: its tip shows. (The server's
    // answer having left says nothing of that.)
    static bool failureTold(platform::ViewController* screen) {
        return QTest::qWaitFor([screen] { return failureTips(screen).size() == 1; },
                               testsupport::kPatienceMs);
    }
    // 5 s on: the tip has gone, the line stays.
    void tipGoes() {
        platform::Scheduler::instance().advance(5000);
        QCoreApplication::processEvents();
    }

private slots:
    void init() { w = std::make_unique<screenskit::World>(); }
    void cleanup() { w.reset(); }

    // A record taller than the screen over comments that failed: while the
    // record fills the screen the tip alone tells; at the end of the list the
    // line stands under the record, where its comments would be.
    void aTallRecordHasTheLineAtItsEnd_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("painting"); // else a daily post
        QTest::newRow("painting") << "LMROriginalPaintingDetailViewController"
                                  << "/painting/originalDetail" << true;
        QTest::newRow("daily post") << "LMRDalilyDetailViewController"
                                    << "/Daily/detail" << false;
    }
    void aTallRecordHasTheLineAtItsEnd() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        QFETCH(bool, painting);
        const QString picture = pictureOf(w->api, 750, 1500);
        w->api.on("*", path,
                  FakeReply::json(recordPage(painting ? paintingOf(picture) : dailyPost(picture))));
        w->api.on("*", "/comment", serverError());
        platform::ViewController* shown = push(screen, {{"pid", "7"}});
        QVERIFY(shown);
        QVERIFY(w->api.waitForAnswered(1, "/comment"));
        QVERIFY(w->api.waitForQuiet());
        QVERIFY(failureTold(shown));
        QVERIFY2(!failureLine(w->window), "the record fills the screen: the tip alone");
        tipGoes();
        QVERIFY(!failureLine(w->window));

        platform::ListViewBase* list = listOf(shown);
        QVERIFY(list);
        list->setContentOffset(list->maximumContentOffset());
        // The end of the list may ask again: its failure leaves the line, and
        // the footer stops.
        QVERIFY(w->api.waitForQuiet());
        TRY_VERIFY(!footerSpins(list));
        platform::Label* line = failureLine(w->window);
        QVERIFY2(line, "scrolled to the end, the line shows");
        QCOMPARE(line->text(), kFailed);
        standsClear(line, w->window);
        platform::ReusableView* header = headerOf(list);
        QVERIFY(header);
        QVERIFY(inWindow(header, w->window).bottom() < inWindow(line, w->window).top());
        if (painting) {
            platform::Label* title = nullptr;
            for (auto* label : header->findChildren<platform::Label*>())
                if (label->text() == QStringLiteral("评论")) title = label;
            QVERIFY(title && title->isVisibleTo(w->window));
            QVERIFY2(inWindow(title, w->window).bottom() < inWindow(line, w->window).top(), "under 评论");
        }
        testsupport::saveScreenshot(w->window, painting ? "failure-line-tall-painting-end"
                                                        : "failure-line-tall-daily-post-end");
    }

    // A user's daily page opened while the user fails, then pulled: the user
    // comes back, the posts fail. However far the list was pulled when they
    // failed, the line stands below the cover, and stays in sight once the
    // list has sprung back.
    void aUsersDailyPageKeepsItsLineThroughAPull_data() {
        QTest::addColumn<int>("fingerTo");
        QTest::newRow("pulled past the trigger") << 340;
        QTest::newRow("pulled far") << 660;
    }
    void aUsersDailyPageKeepsItsLineThroughAPull() {
        QFETCH(int, fingerTo);
        const QString user = QStringLiteral("/user/userinfo");
        const QString posts = QStringLiteral("/daily/user");
        w->api.on("*", user, serverError());
        w->api.on("*", posts, serverError());
        platform::ViewController* shown = push("LMRDalilyUserInfoViewController", {{"uid", 5}});
        QVERIFY(shown);
        QVERIFY(w->api.waitForAnswered(1, user));
        QVERIFY(failureTold(shown));
        QVERIFY(w->api.waitForQuiet());
        tipGoes();
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        standsClear(line, w->window);
        QCOMPARE(w->api.count(posts), 0);

        w->api.on("*", user, FakeReply::json(recordPage(dailyUser())));
        platform::ListViewBase* list = listOf(shown);
        QVERIFY(list);
        testsupport::pointerDrag(list, QPoint(187, 100), QPoint(187, fingerTo));
        QVERIFY(w->api.waitForAnswered(2, user));
        QVERIFY(w->api.waitForAnswered(1, posts));
        QVERIFY(failureTold(shown));
        QVERIFY(w->api.waitForQuiet());
        QCoreApplication::processEvents();
        // Still pulled: the line is under the cover, not in the pull's gap.
        platform::ReusableView* cover = headerOf(list);
        QVERIFY(cover && cover->isVisibleTo(w->window));
        QVERIFY(list->contentOffset().y() < 0);
        line = w->window->findChild<platform::Label*>(QStringLiteral("loadFailedLine"));
        QVERIFY(line && line->isVisibleTo(w->window));
        QVERIFY(inWindow(cover, w->window).bottom() < inWindow(line, w->window).top());

        tipGoes(); // the pull ends and the list springs back
        QCOMPARE(list->contentOffset().y(), list->minimumContentOffset().y());
        line = failureLine(w->window);
        QVERIFY2(line, "in sight once the list has settled");
        QCOMPARE(line->text(), kFailed);
        standsClear(line, w->window);
        testsupport::saveScreenshot(w->window, fingerTo > 400 ? "failure-line-daily-user-pulled-far"
                                                              : "failure-line-daily-user-pulled");
    }

    // What comes after the failure moves the line: a header that grows (also
    // past the list's height: the line follows it, at the end of the list),
    // a bar that comes over the list's foot. A clear layer over the whole
    // list leaves it where it is.
    void whatComesLaterMovesTheLine_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("the header grows") << Change::HeaderGrows;
        QTest::newRow("the header outgrows the list") << Change::HeaderOutgrowsTheList;
        QTest::newRow("a bar comes over the foot") << Change::BarOverTheFoot;
        QTest::newRow("a clear layer comes over the list") << Change::ClearLayer;
    }
    void whatComesLaterMovesTheLine() {
        QFETCH(Change, change);
        w->api.on("GET", "/rows", serverError());
        auto* screen = new platform::ViewController;
        w->nav->pushViewController(screen, false);
        auto* list = new HeaderedList(screen->view(), w->api.baseUrl() + "/rows");
        list->setGeometry(screen->view()->rect());
        list->show();
        list->rows.load(false);
        QVERIFY(w->api.waitForAnswered(1, "/rows"));
        QVERIFY(failureTold(screen));
        QVERIFY(w->api.waitForQuiet());
        tipGoes();
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        standsClear(line, w->window);
        const QRect before = inWindow(line, w->window);

        switch (change) {
        case Change::HeaderGrows:
            list->setHeaderHeight(before.bottom() - inWindow(list, w->window).top());
            break;
        case Change::HeaderOutgrowsTheList:
            list->setHeaderHeight(list->height() + 400);
            break;
        case Change::BarOverTheFoot:
        case Change::ClearLayer: {
            auto* over = new QWidget(screen->view());
            const bool bar = change == Change::BarOverTheFoot;
            over->setGeometry(bar ? QRect(0, list->height() - 320, list->width(), 320) : list->geometry());
            over->setAutoFillBackground(bar);
            over->show();
            break;
        }
        }
        QCoreApplication::processEvents();
        if (change == Change::HeaderOutgrowsTheList) {
            TRY_VERIFY(!failureLine(w->window));
            list->setContentOffset(list->maximumContentOffset());
            QCoreApplication::processEvents();
        }
        TRY_VERIFY(failureLine(w->window));
        line = failureLine(w->window);
        standsClear(line, w->window);
        if (change == Change::ClearLayer) QCOMPARE(inWindow(line, w->window), before);
    }

    // A list that fits its screen, but not with the line below its footer:
    // at rest the line takes the place of the footer, which shows nothing,
    // and the list is not made to scroll for it. While the list asks again
    // and its footer runs, the line stands below the footer.
    void aListThatFitsHasTheLineInPlaceOfItsFooter() {
        auto gate = std::make_shared<failurekit::Gate>();
        const auto letGo = qScopeGuard([gate] { gate->open(); });
        gate->open();
        w->api.on("GET", "/rows", [gate](const testsupport::RecordedRequest&) {
            gate->pass();
            return serverError();
        });
        auto* screen = new platform::ViewController;
        w->nav->pushViewController(screen, false);
        auto* list = new HeaderedList(screen->view(), w->api.baseUrl() + "/rows");
        list->setGeometry(screen->view()->rect());
        // 30 pt left under the header and the footer: too little for the line.
        list->setHeaderHeight(list->height() - kFooterHeight - 30);
        list->show();
        list->rows.load(false);
        QVERIFY(w->api.waitForAnswered(1, "/rows"));
        QVERIFY(failureTold(screen));
        tipGoes();
        const auto footer = [list] {
            const QList<platform::ReusableView*> footers = list->visibleViews(platform::ElementKind::Footer);
            return footers.isEmpty() ? nullptr : footers.first();
        };
        platform::Label* line = failureLine(w->window);
        QVERIFY(line);
        standsClear(line, w->window);
        QVERIFY(footer());
        QVERIFY2(inWindow(line, w->window).top() < inWindow(footer(), w->window).bottom(),
                 "in the footer's place");
        QCOMPARE(list->maximumContentOffset().y(), list->minimumContentOffset().y());

        // Asked again, the answer held back: the footer runs, the line goes
        // below it.
        gate->close();
        list->rows.load(false);
        QVERIFY(w->api.waitFor(2, "/rows"));
        TRY_VERIFY(footerSpins(list));
        line = w->window->findChild<platform::Label*>(QStringLiteral("loadFailedLine"));
        QVERIFY(line && !line->isHidden());
        TRY_VERIFY(inWindow(line, w->window).top() > inWindow(footer(), w->window).bottom());

        // The answer fails again: the footer stops, the line is back in its place.
        gate->open();
        QVERIFY(w->api.waitForAnswered(2, "/rows"));
        TRY_VERIFY(!footerSpins(list));
        tipGoes();
        TRY_VERIFY(failureLine(w->window));
        line = failureLine(w->window);
        standsClear(line, w->window);
        QVERIFY(inWindow(line, w->window).top() < inWindow(footer(), w->window).bottom());
        QCOMPARE(list->contentOffset().y(), list->minimumContentOffset().y());
    }

    // A first page of comments left unanswered under its record (no answer,
    // a refusal, a reply that is not a list) is told like a failure: the tip,
    // then the line; and the list's foot shows no loading, since nothing is
    // loading.
    void aCommentPageLeftUnansweredIsToldAndNothingSpins_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<FakeReply>("comments");
        QTest::addColumn<QString>("line");
        const FakeReply damaged = FakeReply::json(json({{"code", 1}, {"data", QJsonObject{{"a", 1}}}}));
        const FakeReply refused = FakeReply::json(json({{"code", 0}, {"msg", "评论维护中"}}));
        const QString game = QStringLiteral("LMRGameViewController");
        QTest::newRow("activity, not a list")
            << game << "/activity/detail" << activity() << damaged << kFailed;
        QTest::newRow("activity, refused")
            << game << "/activity/detail" << activity() << refused << "评论维护中";
        QTest::newRow("activity, server error")
            << game << "/activity/detail" << activity() << serverError() << kFailed;
        QTest::newRow("painting, not a list")
            << "LMROriginalPaintingDetailViewController"
            << "/painting/originalDetail" << paintingOf("") << damaged << kFailed;
        QTest::newRow("daily post, not a list") << "LMRDalilyDetailViewController"
                                                << "/Daily/detail" << dailyPost("") << damaged << kFailed;
    }
    void aCommentPageLeftUnansweredIsToldAndNothingSpins() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        QFETCH(QJsonObject, record);
        QFETCH(FakeReply, comments);
        QFETCH(QString, line);
        // A picture short enough to leave room under the record.
        if (record.contains("picture")) record.insert("picture", pictureOf(w->api, 750, 300));
        w->api.on("*", path, FakeReply::json(recordPage(record)));
        w->api.on("*", "/comment", comments);
        platform::ViewController* shown = push(screen, {{"pid", "7"}, {"activityID", 7}});
        QVERIFY(shown);
        QVERIFY(w->api.waitForAnswered(1, "/comment"));
        QVERIFY(w->api.waitForQuiet());
        platform::ListViewBase* list = listOf(shown);
        QVERIFY(list);
        QVERIFY(failureTold(shown));
        QVERIFY(!footerSpins(list));
        tipGoes();
        platform::Label* shownLine = failureLine(w->window);
        QVERIFY(shownLine);
        QCOMPARE(shownLine->text(), line);
        standsClear(shownLine, w->window);
        // A scroll near the end may ask again (not the activity, whose
        // empty thread asks for no next page): its answer stops the spinner.
        list->setContentOffset(QPointF(0, 20));
        QVERIFY(w->api.waitForQuiet());
        TRY_VERIFY(!footerSpins(list));
    }
};

} // namespace lineplace

using lineplace::FailureLinePlaceTest;
LUMORA_TEST(FailureLinePlaceTest)
#include "tst_failure_line_place.moc"
