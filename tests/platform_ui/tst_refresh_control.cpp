#include "platform/base/Scheduler.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

class Rows : public QObject, public TableViewDataSource, public TableViewDelegate {
public:
    std::function<void(ScrollView*)> onEndDragging;
    int numberOfRowsInSection(TableView*, int) override { return 30; }
    TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath& ip) override {
        auto* cell = new TableViewCell;
        auto* label = new QLabel(QStringLiteral("第 %1 条评论").arg(ip.row() + 1), cell->contentView());
        label->setGeometry(15, 0, 300, 44);
        return cell;
    }
    void scrollViewDidEndDragging(ScrollView* sv, bool) override {
        if (onEndDragging) onEndDragging(sv);
    }
};

} // namespace

class RefreshControlTest : public QObject {
    Q_OBJECT

    Window* window = nullptr;
    Rows* rows = nullptr;

    TableView* makeTable() {
        auto* table = new TableView(TableView::Style::Plain, window);
        table->setGeometry(0, 64, 375, 603);
        table->setRowHeight(44);
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->setAlwaysBounceVertical(true);
        table->show();
        return table;
    }

    static void drag(ScrollView* list, int dy) {
        QWidget* vp = list->viewport();
        const QPoint from(100, 100);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(vp, from + QPoint(0, dy * i / 8));
        Scheduler::instance().advance(200); // a slow release: no flick
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(0, dy));
    }

private slots:
    void init() {
        Scheduler::instance().setManual(true, 1'000'000);
        window = new Window;
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
        rows = new Rows;
    }

    void cleanup() {
        delete window;
        delete rows;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Scheduler::instance().setManual(false);
    }

    // Whatever list it is added to, it sits above the content across the
    // list's width, and while refreshing the list keeps room for it on top of
    // the list's own inset.
    void sitsAboveTheContentOfEveryKindOfList_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("scroll view") << "scroll";
        QTest::newRow("collection view") << "collection";
        QTest::newRow("table view") << "table";
    }
    void sitsAboveTheContentOfEveryKindOfList() {
        QFETCH(QString, kind);
        ScrollView* list = nullptr;
        if (kind == "scroll") {
            list = new ScrollView(window);
            list->setContentSize(QSizeF(375, 2000));
        } else if (kind == "collection") {
            list = new CollectionView(nullptr, window);
        } else {
            list = makeTable();
        }
        list->setGeometry(0, 64, 320, 603);
        list->setContentInset(QMarginsF(0, 10, 0, 0));
        list->setContentOffset(QPointF(0, -10));
        list->show();
        auto* control = new RefreshControl;
        control->setTintColor(Qt::gray);
        control->addTo(list);
        QCOMPARE(control->scrollView(), list);
        QCOMPARE(control->parentWidget(), list->viewport());
        QCOMPARE(list->subviewFrame(control),
                 QRectF(0, -RefreshControl::kHeight, 320, RefreshControl::kHeight));
        list->resize(375, 603);
        QCOMPARE(list->subviewFrame(control).width(), 375.0);
        QCOMPARE(control->visibleSpokes(), 0);

        control->beginRefreshing();
        control->beginRefreshing();
        QVERIFY(control->isRefreshing());
        QCOMPARE(list->contentInset().top(), 10.0 + RefreshControl::kHeight);
        QCOMPARE(control->visibleSpokes(), 12);
        QCOMPARE(list->contentOffset().y(), -10.0); // a list at rest is not moved
        control->endRefreshing();
        control->endRefreshing();
        QVERIFY(!control->isRefreshing());
        QCOMPARE(list->contentInset().top(), 10.0);
        QCOMPARE(control->visibleSpokes(), 0);
    }

    // With a handler, pulling far enough begins the refresh once and the list
    // comes to rest under the spinner; a shorter pull springs back. Without a
    // handler the control starts nothing by itself.
    void aPullFarEnoughBeginsTheRefresh_data() {
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<int>("handled");
        QTest::addColumn<qreal>("restsAt");
        // Past the top the content follows the finger at half speed.
        QTest::newRow("short of the distance") << 200 << true << 0 << 0.0;
        QTest::newRow("just at it") << 216 << true << 1 << -60.0;
        QTest::newRow("far beyond it") << 400 << true << 1 << -60.0;
        QTest::newRow("no handler") << 400 << false << 0 << 0.0;
    }
    void aPullFarEnoughBeginsTheRefresh() {
        QFETCH(int, dy);
        QFETCH(bool, withHandler);
        QFETCH(int, handled);
        QFETCH(qreal, restsAt);
        TableView* table = makeTable();
        auto* control = new RefreshControl;
        control->addTo(table);
        int calls = 0;
        if (withHandler) control->setValueChangedHandler([&] { ++calls; });
        QSignalSpy changed(control, &RefreshControl::valueChanged);
        QList<int> spokes;
        connect(table, &ScrollView::contentOffsetChanged, this, [&] { spokes << control->visibleSpokes(); });
        drag(table, dy);
        QCOMPARE(calls, handled);
        QCOMPARE(changed.size(), handled);
        QCOMPARE(control->isRefreshing(), handled == 1);
        QVERIFY(std::is_sorted(spokes.begin(), spokes.end())); // shown one by one while pulled
        QVERIFY(spokes.last() >= (dy >= 216 ? 12 : 11));
        Scheduler::instance().advance(1000);
        QCOMPARE(table->contentOffset().y(), restsAt);
        if (control->isRefreshing()) { // pulling again does not start it again
            drag(table, 400);
            Scheduler::instance().advance(1000);
            QCOMPARE(calls, 1);
        }
        control->endRefreshing();
        Scheduler::instance().advance(1000);
        QCOMPARE(table->contentOffset().y(), 0.0);
        QCOMPARE(table->contentInset().top(), 0.0);
    }

    // A pull held down while the refresh it began ends (a quick reply) begins
    // no other; the list comes back to rest when it is let go.
    void aHeldPullRefreshesOnce() {
        TableView* table = makeTable();
        auto* control = new RefreshControl;
        control->addTo(table);
        int calls = 0;
        control->setValueChangedHandler([&] {
            ++calls;
            control->endRefreshing();
        });
        QWidget* vp = table->viewport();
        const QPoint from(100, 100);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(vp, from + QPoint(0, 30 * i));
        for (int i = 0; i < 10; ++i) { // the hand is never quite still
            Scheduler::instance().advance(100);
            QTest::mouseMove(vp, from + QPoint(0, i % 2 ? 300 : 290));
        }
        QCOMPARE(calls, 1);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(0, 290));
        Scheduler::instance().advance(1000);
        QCOMPARE(calls, 1);
        QCOMPARE(table->contentOffset().y(), 0.0);
        QCOMPARE(table->contentInset().top(), 0.0);
    }

    // The lists' own rule: when a drag ends 108 pt or more above the top, the
    // list begins the refresh itself; the content then rests under it.
    void aListBeginningItAtTheEndOfADragRestsUnderIt() {
        TableView* table = makeTable();
        auto* control = new RefreshControl;
        control->addTo(table);
        rows->onEndDragging = [&](ScrollView* sv) {
            if (sv->contentOffset().y() <= -108) control->beginRefreshing();
        };
        drag(table, 240);
        QVERIFY(control->isRefreshing());
        Scheduler::instance().advance(1000);
        QCOMPARE(table->contentOffset().y(), -60.0);
        Scheduler::instance().advance(300); // 0.3 s after the reply
        control->endRefreshing();
        Scheduler::instance().advance(1000);
        QCOMPARE(table->contentOffset().y(), 0.0);
    }

    void screenshot() {
        TableView* table = makeTable();
        auto* control = new RefreshControl;
        control->setTintColor(Qt::gray);
        control->addTo(table);
        rows->onEndDragging = [&](ScrollView* sv) {
            if (sv->contentOffset().y() <= -108) control->beginRefreshing();
        };
        drag(table, 240);
        Scheduler::instance().advance(1000);
        QVERIFY(
            QFile::exists(testsupport::saveScreenshot(window, QStringLiteral("platform-refresh-control"))));
    }
};

LUMORA_TEST(RefreshControlTest)

#include "tst_refresh_control.moc"
