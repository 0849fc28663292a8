/*
 * Checks that a list row tapped to open another screen stays selected while the opened screen
 * covers the list, and is deselected once the user pops back to it. Each data row pairs a screen
 * name and its arguments with the request path it reads and a canned reply, answered for any
 * method. `rowsOf` finds the table that each kind of screen shows its rows in. It returns that
 * table only once it holds rows, so the test polls it until the reply has been shown. The test
 * then clicks a cell, checks that a new screen is on top and the cell is selected, pops, and
 * checks that no selection is left.
 */
#include "ScreensTestKit.h"
#include "support/Patience.h"

#include "community/LMRMessageViewController.h"
#include "community/LMRUserFansViewController.h"
#include "daily_news/LMRNewsListCollectionView.h"
#include "daily_news/LMRNewsListViews.h"
#include "daily_news/LMRNewsViewController.h"
#include "platform/base/Configuration.h"
#include "platform/ui/TableView.h"
#include "shell/ScreenRegistry.h"
#include "support/TestRegistry.h"

#include <QJsonArray>

using screenskit::json;
using testsupport::FakeReply;

namespace {

// Three comment rows with ids 100, 99 and 98 and pids "7", "8" and "9", wrapped by
// `testsupport::envelope`.
QByteArray messageRows() {
    QJsonArray data;
    for (int i = 0; i < 3; ++i)
        data.append(QJsonObject{{"id", 100 - i},
                                {"pid", QString::number(7 + i)},
                                {"uid", 40},
                                {"nickname", QStringLiteral("路人")},
                                {"avatar", ""},
                                {"role", "user"},
                                {"content", QStringLiteral("好看")},
                                {"picture", ""},
                                {"timestamp", 1'700'000'000},
                                {"type", "paint"}});
    // Wraps the rows in the test support's standard reply envelope.
    return testsupport::envelope(data);
}

// One group of type "post" holding three articles, ids 301 to 303; the news screen shows the group
// as a collection cell with the articles in a table inside it.
QByteArray newsFeed() {
    QJsonArray list;
    for (int i = 1; i <= 3; ++i)
        list.append(QJsonObject{{"id", 300 + i},
                                {"title", QStringLiteral("文章%1").arg(i)},
                                {"coverImage", ""},
                                {"category", QStringLiteral("漫画情报")}});
    // The articles sit under the group's "list", and the group sits in the post's "data" array.
    const QJsonObject group{{"type", "post"}, {"time", 1'700'000'000}, {"list", list}, {"id", 1}};
    return json({{"code", 1}, {"post", QJsonObject{{"data", QJsonArray{group}}}}});
}

// Three followers, uids 50 to 52, none of whom the user follows back, under "info" with code 1.
QByteArray followers() {
    QJsonArray info;
    for (int i = 0; i < 3; ++i)
        info.append(QJsonObject{{"uid", 50 + i},
                                {"uname", QStringLiteral("粉丝%1").arg(i)},
                                {"avatar_small", ""},
                                {"follow_state", QJsonObject{{"following", 0}}}});
    return json({{"code", 1}, {"info", info}});
}

// The table whose rows the screen opens, once it shows rows.
platform::TableView* rowsOf(platform::ViewController* screen) {
    // The message centre shows its rows directly in its comment table.
    if (auto* centre = qobject_cast<LMRMessageViewController*>(screen)) {
        auto* list = centre->commentTableView();
        return list && list->numberOfItemsInSection(0) > 0 ? list : nullptr;
    }
    // The news rows live in a table inside the feed's first collection cell, so the feed is laid
    // out first to make that cell exist.
    if (auto* news = qobject_cast<LMRNewsViewController*>(screen)) {
        LMRNewsListCollectionView* feed = news->newsListCollectionView();
        if (!feed) return nullptr;
        feed->layoutIfNeeded();
        auto* group = qobject_cast<LMRNewsListCollectionViewCell*>(feed->cellForItemAtIndexPath({0, 0}));
        return group && group->tableView()->numberOfItemsInSection(0) > 0 ? group->tableView() : nullptr;
    }
    // The followers screen is matched here through this list type, whose rows are in its sub
    // table.
    if (auto* list = dynamic_cast<LMRUserFollowListViewController*>(screen)) {
        platform::TableView* table = list->subTableView();
        return table && table->numberOfItemsInSection(0) > 0 ? table : nullptr;
    }
    // Any other screen yields null, so the wait below times out instead of clicking nothing.
    return nullptr;
}

} // namespace

// A row that opens a screen is shown selected while that screen comes in,
// and no longer once the user comes back to the list.
class RowsAfterReturnTest : public QObject {
    Q_OBJECT
    std::unique_ptr<screenskit::World> w;

private slots:
    // No one is signed in for these screens.
    void init() { w = std::make_unique<screenskit::World>(); }
    void cleanup() { w.reset(); }

    void theRowOpenedIsDeselectedOnReturn_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        // The message centre and news tab need no arguments; the followers screen is opened for
        // uid 9.
        QTest::newRow("message centre")
            << "LMRMessageViewController" << QVariantMap{} << "/comment/history" << messageRows();
        QTest::newRow("news tab") << "LMRNewsViewController" << QVariantMap{} << "/api/news" << newsFeed();
        QTest::newRow("followers") << "LMRUserFansViewController" << QVariantMap{{"uid", 9}} << "/sns/api.php"
                                   << followers();
    }
    void theRowOpenedIsDeselectedOnReturn() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        // "*" answers any method on the path.
        w->api.on("*", path, FakeReply::json(reply));
        platform::ViewController* shown = shell::ScreenRegistry::make(screen, args);
        // The registry hands back a placeholder for a name it cannot build; such a screen would
        // never show rows.
        QVERIFY(shown && !qobject_cast<shell::PlaceholderViewController*>(shown));
        w->nav->pushViewController(shown, false);
        platform::TableView* table = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (table = rowsOf(shown)) != nullptr; }, testsupport::kPatienceMs));
        // Lays the table out so the cell exists and has a geometry to click.
        table->layoutIfNeeded();
        platform::TableViewCell* row = table->cellForRowAtIndexPath({0, 1});
        QVERIFY(row);
        // Clicks the cell's centre in the viewport's coordinates, where the table receives mouse
        // events.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row->geometry().center());
        QVERIFY(w->nav->topViewController() != shown);
        QVERIFY(row->isSelected()); // under the screen it opened

        // Pops without animation, so the list is on top again at once.
        w->nav->popViewController(false);
        QCOMPARE(w->nav->topViewController(), shown);
        // Both the table's selected index path and the cell's own state must be cleared.
        QVERIFY(!table->indexPathForSelectedRow());
        QVERIFY(!row->isSelected());
    }
};

LUMORA_TEST(RowsAfterReturnTest)
#include "tst_rows_after_return.moc"
