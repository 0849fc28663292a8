/*
 * Tests the scroll view, the collection view with its flow layout, and the table view, each on a
 * 375x667 host under the manual scheduler clock. Numbers serves as data source and delegate for
 * the collection tests: its flags pick cell kinds, buttons, headers and per-item sizes, and it
 * logs selections and scroll callbacks. CollectionViewTest::build makes the view with a flow
 * layout whose 7 pt spacing puts three 120 pt items on each 107 pt line. NumberCell and Row count
 * their instances so tests can prove that only visible views live and that they are reused. drag
 * presses, moves and waits on the manual clock before releasing, which separates a slow drag from
 * a flick.
 */
#include "platform/base/Scheduler.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

// A cell that counts its instances and shows its item number.
class NumberCell : public CollectionViewCell {
    Q_OBJECT
public:
    // alive counts the cells existing now and made counts every cell ever built; init resets both
    // before each test.
    static inline int alive = 0;
    static inline int made = 0;
    QLabel* label;
    QPushButton* button = nullptr;
    NumberCell() : label(new QLabel(contentView())) {
        ++alive;
        ++made;
        label->setGeometry(4, 4, 80, 20);
    }
    ~NumberCell() override { --alive; }
};

// A separate class, so qobject_cast shows which reuse pool handed out a cell.
class OddCell : public NumberCell {
    Q_OBJECT
};

// Registered under "title" for both the header and the footer kind.
class TitleHeader : public CollectionReusableView {
    Q_OBJECT
};

// Data source and delegate of the collection tests; logs scroll callbacks.
class Numbers : public QObject, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    // Starts as one empty section; build replaces it with the item count.
    QList<int> counts{0};
    bool twoKinds = false;
    bool withButtons = false;
    bool headers = false;
    QList<QSizeF> sizes;
    QList<IndexPath> selected;
    QStringList events;
    std::function<void(ScrollView*)> onEndDragging;

    int numberOfSectionsInCollectionView(CollectionView*) override { return int(counts.size()); }
    // QList::value gives 0 for a section index out of range.
    int numberOfItemsInSection(CollectionView*, int section) override { return counts.value(section); }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) override {
        // With twoKinds set, odd items use the "odd" identifier, so the two kinds come from
        // separate pools.
        const bool odd = twoKinds && ip.item % 2;
        auto* cell = static_cast<NumberCell*>(cv->dequeueReusableCell(odd ? "odd" : "number", ip));
        cell->label->setText(QString::number(ip.item));
        // A reused cell keeps the button it was given, so each cell gets at most one.
        if (withButtons && !cell->button) {
            cell->button = new QPushButton("like", cell->contentView());
            cell->button->setGeometry(60, 30, 50, 30);
        }
        return cell;
    }
    CollectionReusableView* viewForSupplementaryElement(CollectionView* cv, ElementKind kind,
                                                        const IndexPath& ip) override {
        // Returning null means the section gets no header or footer view.
        if (!headers) return nullptr;
        return cv->dequeueReusableSupplementaryView(kind, "title", ip);
    }
    std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView*, const IndexPath& ip) override {
        if (sizes.isEmpty()) return std::nullopt;
        // Items past the end of the list reuse its last size. For example, {{375, 187.5}, {119,
        // 119}} makes every item after the first a 119 pt square; an empty list falls back to the
        // layout's item size.
        return sizes.value(ip.item, sizes.last());
    }
    void didSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) override { selected << ip; }
    void scrollViewWillBeginDragging(ScrollView*) override { events << "willBeginDragging"; }
    void scrollViewDidEndDragging(ScrollView* sv, bool decelerate) override {
        // The bool converts to int for arg, so it logs "0" or "1".
        events << QString("didEndDragging:%1").arg(decelerate);
        if (onEndDragging) onEndDragging(sv);
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { events << "didEndDecelerating"; }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { events << "didEndScrollingAnimation"; }
    // Each didScroll call is counted so it can be compared with the number of contentOffsetChanged
    // signals.
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

// Sends every deleted item off the left edge, turned by a radian.
class AwayLayout : public CollectionViewFlowLayout {
public:
    // The deleted item animates towards a 10x10 frame left of the view, so its centre moves left
    // while it disappears.
    std::optional<LayoutAttributes> finalLayoutAttributesForDisappearingItem(const IndexPath& ip) override {
        return LayoutAttributes{ElementKind::Cell, ip, QRectF(-100, 0, 10, 10), 1.0};
    }
};

// A phone-sized top-level view for a list, on the manual clock.
QWidget* shownHost() {
    // Switches to the manual clock before anything is shown. The caller owns the host and deletes
    // it in cleanup.
    Scheduler::instance().setManual(true, 1'000'000);
    auto* host = new QWidget;
    host->resize(375, 667);
    host->show();
    return host;
}

} // namespace

class CollectionViewTest : public QObject {
    Q_OBJECT

    QWidget* host = nullptr;
    CollectionView* cv = nullptr;
    Numbers* numbers = nullptr;

    void build(int count, QSizeF itemSize = {120, 100}, CollectionViewFlowLayout* layout = nullptr) {
        cv = new CollectionView(layout, host);
        cv->setGeometry(host->rect());
        cv->registerCell<NumberCell>("number");
        cv->registerCell<OddCell>("odd");
        cv->registerSupplementaryView<TitleHeader>(ElementKind::Header, "title");
        cv->registerSupplementaryView<TitleHeader>(ElementKind::Footer, "title");
        CollectionViewFlowLayout* flow = cv->flowLayout();
        flow->setItemSize(itemSize);
        flow->setMinimumLineSpacing(7);
        flow->setMinimumInteritemSpacing(7);
        // The count is set before the data source is attached, so the view's first load already
        // sees it.
        numbers->counts = {count};
        cv->setDelegate(numbers);
        cv->setDataSource(numbers);
        cv->show();
    }

    // Every visible cell shows its own item and lies in the visible bounds.
    void checkVisibleCells() {
        // bounds are in content coordinates. Each visible cell must overlap them, and its widget
        // geometry must be its content frame mapped into the viewport.
        const QRectF bounds = cv->bounds();
        for (CollectionViewCell* c : cv->visibleCells()) {
            auto* cell = static_cast<NumberCell*>(c);
            QCOMPARE(cell->label->text(), QString::number(cell->indexPath().item));
            QVERIFY(cell->contentFrame().intersects(bounds));
            QCOMPARE(cell->geometry(), cv->viewportRect(cell->contentFrame()));
        }
    }

    // Six evenly spaced moves precede the wait. With waitMs 0 the release follows the motion
    // directly and counts as a flick; a wait lets the velocity die, so the list stops where it was
    // let go.
    void drag(QPoint from, QPoint to, int waitBeforeReleaseMs) {
        QWidget* vp = cv->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(vp, from + (to - from) * i / steps);
        Scheduler::instance().advance(waitBeforeReleaseMs);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }

private slots:
    void init() {
        NumberCell::alive = 0;
        NumberCell::made = 0;
        host = shownHost();
        QVERIFY(QTest::qWaitForWindowExposed(host, testsupport::kPatienceMs));
        numbers = new Numbers;
    }

    // The host and the list inside it go first. numbers may already be null after the
    // destroyed-data-source test, and deleting null does nothing.
    void cleanup() {
        delete host;
        delete numbers;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Scheduler::instance().setManual(false);
    }

    // A child framed before it is added, then deleted; the later relayout must not touch it, so
    // the test passes by not crashing.
    void aViewFramedBeforeItIsAddedIsForgottenWhenItGoes() {
        auto* scroll = new ScrollView(host);
        auto* child = new QWidget;
        scroll->setSubviewFrame(child, QRectF(0, 0, 10, 10));
        scroll->addSubview(child, QRectF(0, 20, 10, 10));
        delete child;
        scroll->setContentOffset(QPointF(0, 5), false); // lays out its subviews again
        delete scroll;
    }

    void onlyVisibleCellsLiveWhileScrollingTenThousandItems() {
        build(10000);
        // Three items a line, 107 pt a line.
        QCOMPARE(cv->contentSize(), QSizeF(375, 3334 * 107 - 7));
        // 10000 items at three a line make 3334 lines. A screen shows at most 667/107 = 6 full
        // lines plus 2 partial ones, which is 24 cells; alive may exceed that by 3 pooled cells.
        const int perScreen = 3 * (667 / 107 + 2);
        for (qreal y = 0; y <= cv->maximumContentOffset().y(); y += 250) {
            cv->setContentOffset({0, y});
            QVERIFY(cv->visibleCells().size() <= perScreen);
            QVERIFY(NumberCell::alive <= perScreen + 3);
            checkVisibleCells();
        }
        // The last item has to be reachable at the maximum offset, with its cell showing its own
        // number.
        cv->setContentOffset(cv->maximumContentOffset());
        QVERIFY(cv->cellForItemAtIndexPath({0, 9999}));
        checkVisibleCells();
        // The cells of the first screen were reused all the way down.
        QVERIFY(NumberCell::made <= perScreen + 3);
    }

    void viewsAreReusedOnlyUnderTheirIdentifier() {
        numbers->twoKinds = true;
        build(500);
        // Item 1 is odd, so its cell has to come from the "odd" pool.
        QPointer<NumberCell> firstOdd = static_cast<NumberCell*>(cv->cellForItemAtIndexPath({0, 1}));
        QVERIFY(qobject_cast<OddCell*>(firstOdd));
        for (qreal y = 0; y < 20000; y += 333) {
            cv->setContentOffset({0, y});
            for (CollectionViewCell* c : cv->visibleCells()) {
                const bool odd = c->indexPath().item % 2;
                QCOMPARE(qobject_cast<OddCell*>(c) != nullptr, odd);
                QCOMPARE(c->reuseIdentifier(), QString(odd ? "odd" : "number"));
            }
        }
        // The QPointer outliving 20000 pt of scrolling proves the odd cell was pooled and handed
        // out again rather than deleted.
        QVERIFY(firstOdd); // pooled and handed out again, never deleted
        QVERIFY(cv->pooledViewCount() > 0);
    }

    void flowLayoutPlacesItems_data() {
        QTest::addColumn<QSizeF>("itemSize");
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<QMarginsF>("inset");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<QSizeF>("header");
        QTest::addColumn<QSizeF>("footer");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("item");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QSizeF>("contentSize");
        // The card height: 375/73*39 + 5, about 205.3 pt.
        const qreal card = 375.0 / 73 * 39 + 5;
        QTest::newRow("grid of three, 119 pt with 8 pt between")
            << QSizeF(119, 119) << QList<QSizeF>{} << QMarginsF() << 8.0 << QSizeF() << QSizeF() << 7 << 4
            << QRectF(127, 127, 119, 119) << QSizeF(375, 3 * 119 + 2 * 8);
        // Item 2 sits below the 160 pt header after two cards. The content ends with the 10 pt
        // bottom inset plus the 44 pt footer, and the footer is listed 365 wide while the content
        // stays 375 wide.
        QTest::newRow("cards under a header, footer after the inset")
            << QSizeF(375, card) << QList<QSizeF>{} << QMarginsF(0, 0, 0, 10) << 0.0 << QSizeF(375, 160)
            << QSizeF(365, 44) << 3 << 2 << QRectF(0, 160 + 2 * card, 375, card)
            << QSizeF(375, 160 + 3 * card + 10 + 44);
        // One 200 pt item fits per line, left-aligned at the 10 pt inset. Item 1 is at y = 20 + 50
        // = 70, and the height is 20 + 2*50 + 5.
        QTest::newRow("insets move the items, narrow items stay left")
            << QSizeF(200, 50) << QList<QSizeF>{} << QMarginsF(10, 20, 10, 5) << 0.0 << QSizeF() << QSizeF()
            << 2 << 1 << QRectF(10, 70, 200, 50) << QSizeF(375, 20 + 100 + 5);
        // Two 187 pt items share one 100 pt line, and the 40 pt item is centred vertically at (100
        // - 40)/2 = 30.
        QTest::newRow("a short item is centred in its line")
            << QSizeF() << QList<QSizeF>{{187, 100}, {187, 40}} << QMarginsF() << 0.0 << QSizeF() << QSizeF()
            << 2 << 1 << QRectF(187, 30, 187, 40) << QSizeF(375, 100);
        // Item 0 fills the first line; items 1-3 share the second and item 4 starts the third, at
        // y = 187.5 + 8 + 119 + 8.
        QTest::newRow("the first item wide, then squares (grid mode)")
            << QSizeF() << QList<QSizeF>{{375, 187.5}, {119, 119}} << QMarginsF() << 8.0 << QSizeF()
            << QSizeF() << 5 << 4 << QRectF(0, 187.5 + 8 + 119 + 8, 119, 119)
            << QSizeF(375, 187.5 + 127 + 127);
        // An item of -1 skips the frame check. The height is just the header plus the footer, 30 +
        // 20 = 50, with no inset added.
        QTest::newRow("an empty section keeps its header and footer only")
            << QSizeF(50, 50) << QList<QSizeF>{} << QMarginsF(5, 5, 5, 5) << 0.0 << QSizeF(375, 30)
            << QSizeF(375, 20) << 0 << -1 << QRectF() << QSizeF(375, 50);
    }

    void flowLayoutPlacesItems() {
        QFETCH(QSizeF, itemSize);
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(QMarginsF, inset);
        QFETCH(qreal, spacing);
        QFETCH(QSizeF, header);
        QFETCH(QSizeF, footer);
        QFETCH(int, count);
        QFETCH(int, item);
        QFETCH(QRectF, frame);
        QFETCH(QSizeF, contentSize);
        // The sizes are set before build, so the first load already asks for them.
        numbers->sizes = sizes;
        build(count, itemSize);
        CollectionViewFlowLayout* flow = cv->flowLayout();
        flow->setMinimumLineSpacing(spacing);
        flow->setMinimumInteritemSpacing(spacing);
        flow->setSectionInset(inset);
        flow->setHeaderReferenceSize(header);
        flow->setFooterReferenceSize(footer);
        // The layout settings changed after the first load, so the view reloads to lay out with
        // them.
        cv->reloadData();
        QCOMPARE(cv->contentSize(), contentSize);
        if (item >= 0) QCOMPARE(cv->layoutAttributesForItem({0, item})->frame, frame);
    }

    void horizontalFlowLinesUpItemsSideBySide() {
        build(6, {240, 145});
        cv->setGeometry(0, 0, 375, 145);
        cv->flowLayout()->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Horizontal);
        cv->flowLayout()->setMinimumLineSpacing(10);
        cv->reloadData();
        // Horizontally, the line spacing separates columns, so item 1 is at 240 + 10 = 250. Six
        // items span 6*250 - 10 = 1490 pt.
        QCOMPARE(cv->layoutAttributesForItem({0, 1})->frame, QRectF(250, 0, 240, 145));
        QCOMPARE(cv->contentSize(), QSizeF(6 * 250 - 10, 145));
        QVERIFY(cv->canScrollHorizontally());
        QVERIFY(!cv->canScrollVertically());
        // A slow 200 pt drag to the left with no fling leaves the offset at exactly 200.
        drag({300, 70}, {100, 70}, 200);
        QCOMPARE(cv->contentOffset(), QPointF(200, 0));
    }

    void headersAndFootersComeAndGoWithTheirSections() {
        numbers->headers = true;
        build(30);
        cv->flowLayout()->setHeaderReferenceSize({375, 160});
        cv->flowLayout()->setFooterReferenceSize({365, 44});
        numbers->counts = {30, 30};
        // Two sections of 30 items each, so section 1's header follows section 0's footer.
        cv->reloadData();
        CollectionReusableView* header = cv->supplementaryView(ElementKind::Header, 0);
        QVERIFY(header);
        QCOMPARE(header->contentFrame(), QRectF(0, 0, 375, 160)); // headers span the width
        QVERIFY(!cv->supplementaryView(ElementKind::Footer, 0));
        const QRectF footer0 = cv->collectionViewLayout()
                                   ->layoutAttributesForSupplementaryView(ElementKind::Footer, {0, 0})
                                   ->frame;
        // Ten lines of 107 pt follow the 160 pt header, without trailing spacing, so the footer
        // starts at 160 + 1070 - 7 = 1223. It spans the full 375 pt width.
        QCOMPARE(footer0, QRectF(0, 160 + 10 * 107 - 7, 375, 44));
        // Scrolling to 300 pt above the footer brings the footer and section 1's header into view
        // and moves section 0's header out of it.
        cv->setContentOffset({0, footer0.top() - 300});
        QVERIFY(cv->supplementaryView(ElementKind::Footer, 0));
        QVERIFY(cv->supplementaryView(ElementKind::Header, 1));
        QVERIFY(!cv->supplementaryView(ElementKind::Header, 0));
    }

    void scrollToItemPlacesIt_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<qreal>("startY");
        QTest::addColumn<qreal>("expectedY");
        const qreal line = 107, item40 = 13 * line; // item 40 is on line 13
        QTest::newRow("top") << int(ScrollPosition::Top) << 0.0 << item40;
        QTest::newRow("centred") << int(ScrollPosition::CenteredVertically) << 0.0 << item40 + 50 - 333.5;
        QTest::newRow("bottom") << int(ScrollPosition::Bottom) << 0.0 << item40 + 100 - 667;
        // With None, an item below the visible area is scrolled just into view at the bottom,
        // which is the same offset as Bottom.
        QTest::newRow("none, below") << int(ScrollPosition::None) << 0.0 << item40 + 100 - 667;
        QTest::newRow("none, already shown") << int(ScrollPosition::None) << item40 - 10 << item40 - 10;
        // 100 items make 34 lines, so the largest offset is 34*107 - 7 - 667 = 2964. Item 97's top
        // lies beyond it, so the offset is clamped.
        QTest::newRow("top, clamped at the end") << int(ScrollPosition::Top) << 0.0 << 34 * line - 7 - 667;
    }

    void scrollToItemPlacesIt() {
        QFETCH(int, position);
        QFETCH(qreal, startY);
        QFETCH(qreal, expectedY);
        // The clamping row needs a list of 100 items, whose maximum offset falls short of item
        // 97's top; the other rows use 300.
        build(QTest::currentDataTag() == QByteArray("top, clamped at the end") ? 100 : 300);
        cv->setContentOffset({0, startY});
        const int item = QTest::currentDataTag() == QByteArray("top, clamped at the end") ? 97 : 40;
        cv->scrollToItemAtIndexPath({0, item}, ScrollPosition(position), false);
        QCOMPARE(cv->contentOffset().y(), expectedY);
        QVERIFY(cv->cellForItemAtIndexPath({0, item}));
    }

    void animatedScrollEndsWithItsCallback() {
        build(300);
        QSignalSpy offsets(cv, &ScrollView::contentOffsetChanged);
        cv->setContentOffset({0, 1000}, true);
        // An animated change starts at the current offset and moves only as the clock advances:
        // partway at 150 ms and complete by 350 ms.
        QCOMPARE(cv->contentOffset().y(), 0.0);
        Scheduler::instance().advance(150);
        QVERIFY(cv->contentOffset().y() > 0 && cv->contentOffset().y() < 1000);
        Scheduler::instance().advance(200);
        QCOMPARE(cv->contentOffset().y(), 1000.0);
        // A programmatic animation reports only its end, with no drag or deceleration callbacks.
        QCOMPARE(numbers->events, QStringList{"didEndScrollingAnimation"});
        // Every offset change emits the signal and calls the delegate's didScroll, so the two
        // counts agree.
        QCOMPARE(offsets.size(), numbers->scrolls);
        QCOMPARE(offsets.last().at(0).toPointF(), QPointF(0, 1000));
        checkVisibleCells();
    }

    void draggingReportsItsEndAndComesToRest_data() {
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<qreal>("insetWhenPulled");
        QTest::addColumn<qreal>("releasedAt");
        QTest::addColumn<bool>("decelerates");
        QTest::addColumn<qreal>("restsAt");
        // The largest offset for 100 items: 34*107 - 7 - 667 = 2964.
        const qreal max = 34 * 107 - 7 - 667;
        QTest::newRow("slow drag") << -200 << 200 << 0.0 << 200.0 << false << 200.0;
        QTest::newRow("flick glides to the end") << -200 << 0 << 0.0 << 200.0 << true << max;
        // Pulled past the top, the content follows at half speed, so 120 pt of drag gives -60. The
        // bounce back to 0 counts as deceleration.
        QTest::newRow("pull past the top springs back") << 120 << 200 << 0.0 << -60.0 << true << 0.0;
        // A 240 pt pull releases at -120, beyond -85, so the hook sets an 85 pt top inset and the
        // list rests at -85 instead of 0.
        QTest::newRow("pull that a refresh holds open") << 240 << 200 << 85.0 << -120.0 << true << -85.0;
    }

    void draggingReportsItsEndAndComesToRest() {
        QFETCH(int, dy);
        QFETCH(int, waitMs);
        QFETCH(qreal, insetWhenPulled);
        QFETCH(qreal, releasedAt);
        QFETCH(bool, decelerates);
        QFETCH(qreal, restsAt);
        build(100);
        // Like a pull-to-refresh component: keeps room above the content when pulled far.
        numbers->onEndDragging = [&](ScrollView* sv) {
            // Checks the offset at the moment of release, before any deceleration or spring-back.
            QCOMPARE(sv->contentOffset().y(), releasedAt);
            if (insetWhenPulled > 0 && sv->contentOffset().y() < -insetWhenPulled)
                sv->setContentInset(QMarginsF(0, insetWhenPulled, 0, 0));
        };
        QSignalSpy offsets(cv, &ScrollView::contentOffsetChanged);
        // An upward drag starts low on the screen and a downward one starts high, so both stay
        // inside the viewport.
        const QPoint start(200, dy < 0 ? 500 : 100);
        drag(start, start + QPoint(0, dy), waitMs);
        QStringList expected{"willBeginDragging", QString("didEndDragging:%1").arg(decelerates)};
        QCOMPARE(numbers->events, expected);
        // Right after release the list is decelerating only if it decelerates at all and has not
        // yet reached its resting offset.
        QCOMPARE(cv->isDecelerating(), decelerates && cv->contentOffset().y() != restsAt);
        Scheduler::instance().advance(1000);
        if (decelerates) expected << "didEndDecelerating";
        QCOMPARE(numbers->events, expected);
        QCOMPARE(cv->contentOffset().y(), restsAt);
        QVERIFY(!offsets.isEmpty());
        QCOMPARE(offsets.last().at(0).toPointF().y(), restsAt);
        QVERIFY(numbers->selected.isEmpty());
        checkVisibleCells();
    }

    void aTapSelectsAndADragDoesNot() {
        numbers->withButtons = true;
        build(100);
        auto* cell = static_cast<NumberCell*>(cv->cellForItemAtIndexPath({0, 4}));
        // (10, 50) inside the cell stays left of the button, which begins at x = 60, so the click
        // lands on the cell itself.
        const QPoint inCell = cell->geometry().topLeft() + QPoint(10, 50);
        QTest::mouseClick(cv->viewport(), Qt::LeftButton, {}, inCell);
        QCOMPARE(numbers->selected, (QList<IndexPath>{{0, 4}}));
        QVERIFY(cell->isSelected());
        // A button in the cell takes its own click; the cell is not selected.
        QSignalSpy clicks(cell->button, &QPushButton::clicked);
        QTest::mouseClick(cell->button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(numbers->selected.size(), 1);
        // A drag that starts on the button scrolls and does not click it.
        const QPoint onButton = cell->button->mapTo(cv->viewport(), QPoint(10, 10));
        // A 150 pt upward drag with a wait scrolls the list by exactly 150, and neither the button
        // nor the item receives a click.
        drag(onButton + QPoint(0, 100), onButton - QPoint(0, 50), 200);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(numbers->selected.size(), 1);
        QCOMPARE(cv->contentOffset().y(), 150.0);
        QVERIFY(!cell->button->isDown());
    }

    // The item tapped stays selected while what it opened covers the list,
    // and is deselected when the list shows again.
    void aTappedItemIsDeselectedWhenTheListShowsAgain() {
        build(100);
        auto* cell = static_cast<NumberCell*>(cv->cellForItemAtIndexPath({0, 4}));
        QTest::mouseClick(cv->viewport(), Qt::LeftButton, {}, cell->geometry().topLeft() + QPoint(10, 50));
        QVERIFY(cell->isSelected());
        // Hiding the host keeps the selection. Showing it again clears both the cell's selected
        // state and the view's selected index path.
        host->hide();
        QVERIFY(cell->isSelected());
        host->show();
        QVERIFY(!cell->isSelected());
        QVERIFY(!cv->selectedIndexPath());
    }

    // A run of wheel notches is a drag; the list tells when it rests: where
    // the run left it, or once it is back at an edge it went past, and not
    // for a bounce that a new run stopped.
    void wheelDrivesTheDragCallbacks() {
        // Each wheel event is sent straight to the viewport with one notch of angle delta.
        // Positive values move the content towards the top.
        build(100);
        const auto wheel = [&](int angle) {
            QWheelEvent e(QPointF(100, 100), cv->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(cv->viewport(), &e);
        };
        QSignalSpy rests(cv, &ScrollView::movementEnded);
        wheel(-120);
        wheel(-120);
        // Two downward notches move the content 96 pt, which is 48 pt per notch.
        QCOMPARE(cv->contentOffset().y(), 96.0);
        QCOMPARE(numbers->events, QStringList{"willBeginDragging"});
        Scheduler::instance().advance(200);
        // 200 ms without a notch ends the run as a drag. The list is at rest within bounds, so
        // decelerate is 0 and movementEnded fires once.
        QCOMPARE(numbers->events, (QStringList{"willBeginDragging", "didEndDragging:0"}));
        QCOMPARE(rests.size(), 1);
        // Up past the top: half speed, then back to the edge.
        numbers->events.clear();
        // From 96, the first two notches reach 0. The next two go past the top at half speed, 24
        // pt each, which ends at -48.
        for (int i = 0; i < 4; ++i)
            wheel(120);
        QCOMPARE(cv->contentOffset().y(), -48.0);
        Scheduler::instance().advance(200);
        QCOMPARE(numbers->events, (QStringList{"willBeginDragging", "didEndDragging:1"}));
        // The run ended past the edge, so the list springs back, and movementEnded waits until it
        // is back at 0.
        QCOMPARE(rests.size(), 1);
        Scheduler::instance().advance(400);
        QCOMPARE(cv->contentOffset().y(), 0.0);
        QCOMPARE(numbers->events.last(), QString("didEndDecelerating"));
        QCOMPARE(rests.size(), 2);
        // Past the top again, and a turn down while the list springs back.
        for (int i = 0; i < 2; ++i)
            wheel(120);
        // Two notches past the top, then the run ends and the spring-back starts.
        Scheduler::instance().advance(200);
        QVERIFY(cv->isDecelerating());
        // A new notch during the spring-back stops the deceleration. The interrupted bounce
        // reports no rest, and the new run ends with the third one.
        wheel(-120);
        QVERIFY(!cv->isDecelerating());
        Scheduler::instance().advance(600);
        QVERIFY(cv->contentOffset().y() > 0);
        QCOMPARE(rests.size(), 3);
    }

    void insertAndDeleteKeepTheOtherCells() {
        build(100);
        QPointer<CollectionViewCell> zero = cv->cellForItemAtIndexPath({0, 0});
        QPointer<CollectionViewCell> five = cv->cellForItemAtIndexPath({0, 5});
        numbers->counts = {101};
        // Inserting at 0 shifts the existing cells down by one index without replacing them, and a
        // new cell is made for the new item 0.
        cv->insertItems({{0, 0}});
        QCOMPARE(cv->cellForItemAtIndexPath({0, 1}), zero.data());
        QCOMPARE(cv->cellForItemAtIndexPath({0, 6}), five.data());
        QCOMPARE(zero->contentFrame(), cv->layoutAttributesForItem({0, 1})->frame);
        auto* fresh = static_cast<NumberCell*>(cv->cellForItemAtIndexPath({0, 0}));
        QCOMPARE(fresh->label->text(), QString("0"));
        numbers->counts = {99};
        // Items 0 and 2 are removed, in the indexes after the insert. The old zero cell moves from
        // 1 to 0 and the old five cell from 6 to 4; 99 items make 33 lines.
        cv->deleteItems({{0, 0}, {0, 2}});
        QCOMPARE(cv->cellForItemAtIndexPath({0, 0}), zero.data());
        QCOMPARE(cv->cellForItemAtIndexPath({0, 4}), five.data());
        QCOMPARE(cv->contentSize().height(), 33 * 107.0 - 7);
    }

    // A deletion the layout sends away: the deleted item is drawn on its way
    // there, the views that stay move to their places over the same time
    // (longer for a slower view) rather than jump, and a view that comes into
    // sight as they close up starts where its item was.
    void aDeletionTheLayoutSendsAwayMovesTheRest() {
        // Full-width 100 pt items one per line, 107 pt apart. Items 0-6 reach into the 667 pt
        // height and item 7 starts just past it.
        build(20, {375, 100}, new AwayLayout);
        // Maps a widget's geometry back into content coordinates, so positions can be compared
        // with the layout frames.
        const auto shownAt = [this](QWidget* v) {
            return QRectF(v->geometry()).translated(cv->contentOffset());
        };
        const auto place = [this](int item) { return cv->layoutAttributesForItem({0, item})->frame; };
        const QRectF first = place(0), second = place(1), lastShown = place(6);
        QPointer<CollectionViewCell> one = cv->cellForItemAtIndexPath({0, 1});
        QPointer<CollectionViewCell> slow = cv->cellForItemAtIndexPath({0, 2});
        // At half speed, this cell's move to its new place takes twice as long as the others'.
        slow->setAnimationSpeed(0.5);
        QVERIFY(!cv->cellForItemAtIndexPath({0, 7}));

        numbers->counts = {19};
        cv->deleteItems({{0, 0}});
        QCOMPARE(cv->disappearingItems().size(), 1);
        QCOMPARE(cv->disappearingItems().first().frame, first);
        QCOMPARE(shownAt(one), second);
        QPointer<CollectionViewCell> entering = cv->cellForItemAtIndexPath({0, 6});
        QVERIFY(entering);
        // The old item 7 is now item 6 and comes into view. It starts where it was before the
        // close-up, one line lower, at place(6).top() + 107.
        QCOMPARE(shownAt(entering).top(), place(6).top() + (second.top() - first.top()));
        Scheduler::instance().advance(150);
        // At 150 ms the cell that was item 1 is between its old and new places.
        QVERIFY(shownAt(one).top() < second.top() && shownAt(one).top() > first.top());
        QVERIFY(cv->disappearingItems().first().frame.center().x() < first.center().x());
        Scheduler::instance().advance(200);
        QVERIFY(cv->disappearingItems().isEmpty());
        // By 350 ms the normal-speed moves and the disappearing item have finished, but the
        // half-speed cell has not.
        QCOMPARE(shownAt(one), first);
        QCOMPARE(shownAt(entering), lastShown);
        QVERIFY(shownAt(slow) != second); // half as fast: still on its way
        Scheduler::instance().advance(300);
        // After a further 300 ms, 650 ms in all, the half-speed cell has reached its place too.
        QCOMPARE(shownAt(slow), second);
        for (CollectionViewCell* c : cv->visibleCells())
            QCOMPARE(shownAt(c), place(c->indexPath().item));
    }

    void aDestroyedDataSourceIsForgotten() {
        build(1000);
        // Numbers is a QObject. Deleting it must leave the view with no data source to call, which
        // is why the field is nulled for cleanup.
        delete numbers;
        numbers = nullptr;
        cv->setContentOffset({0, 5000});
        // Scrolling without a data source adds no new cells; at most the cells of the first load
        // remain.
        QVERIFY(cv->visibleCells().isEmpty() || cv->visibleCells().first()->indexPath().item < 20);
        cv->reloadData();
        QVERIFY(cv->visibleCells().isEmpty());
        QCOMPARE(cv->numberOfSections(), 0);
    }

    void pointsFindTheirItems() {
        build(1000);
        QCOMPARE(cv->indexPathForItemAtPoint({130, 110}), std::optional<IndexPath>(IndexPath{0, 4}));
        // x = 122 falls in the 7 pt gap between columns 0 and 1, so no item is found.
        QCOMPARE(cv->indexPathForItemAtPoint({122, 50}), std::nullopt); // in the spacing
        QCOMPARE(cv->indexPathForItemAtPoint({10, 5000}), std::optional<IndexPath>(IndexPath{0, 138}));
    }
};

// ---------------------------------------------------------------- table

namespace {

class Row : public TableViewCell {
    Q_OBJECT
public:
    static inline int alive = 0;
    QLabel* label;
    Row() : label(new QLabel(contentView())) { ++alive; }
    ~Row() override { --alive; }
};

class Settings : public QObject, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT
public:
    // Two sections, of 3 rows and 2 rows.
    QList<int> rows{3, 2};
    bool registered = true;
    QList<IndexPath> selected;
    int numberOfSectionsInTableView(TableView*) override { return int(rows.size()); }
    int numberOfRowsInSection(TableView*, int section) override { return rows.value(section); }
    TableViewCell* cellForRowAtIndexPath(TableView* tv, const IndexPath& ip) override {
        // When registered is false, every row is a fresh Row without an identifier, so the table
        // cannot pool it.
        auto* row = registered ? static_cast<Row*>(tv->dequeueReusableCell("row")) : new Row;
        row->label->setText(QString("%1-%2").arg(ip.section).arg(ip.row()));
        return row;
    }
    QString titleForHeaderInSection(TableView*, int section) override {
        // Only section 1 has a title, so only it gets a title header.
        return section == 1 ? QStringLiteral("账号") : QString();
    }
    std::optional<qreal> heightForRowAtIndexPath(TableView*, const IndexPath& ip) override {
        // The first row of section 0 is 80 pt tall; every other row is 44 pt.
        return ip.section == 0 && ip.row() == 0 ? 80.0 : 44.0;
    }
    void didSelectRowAtIndexPath(TableView*, const IndexPath& ip) override { selected << ip; }
};

} // namespace

class TableViewTest : public QObject {
    Q_OBJECT

    QWidget* host = nullptr;
    TableView* tv = nullptr;
    Settings* settings = nullptr;

private slots:
    void init() {
        Row::alive = 0;
        host = shownHost();
        QVERIFY(QTest::qWaitForWindowExposed(host, testsupport::kPatienceMs));
        settings = new Settings;
        tv = new TableView(TableView::Style::Plain, host);
        tv->setGeometry(host->rect());
        tv->registerCell<Row>("row");
        tv->setDelegate(settings);
        tv->setDataSource(settings);
        tv->show();
    }

    void cleanup() {
        delete host;
        delete settings;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Scheduler::instance().setManual(false);
    }

    void rowsStackUnderTheHeaderViewAndSectionTitles() {
        auto* header = new QWidget;
        header->resize(375, 100);
        tv->setTableHeaderView(header);
        QCOMPARE(tv->rectForRowAtIndexPath({0, 0}), QRectF(0, 100, 375, 80));
        // Row 2 of section 0 follows the 100 pt header view, the 80 pt row and one 44 pt row: y =
        // 224.
        QCOMPARE(tv->rectForRowAtIndexPath({0, 2}), QRectF(0, 224, 375, 44));
        // Section 1 has a title: the default title header of 28 pt.
        QCOMPARE(tv->rectForRowAtIndexPath({1, 0}), QRectF(0, 268 + 28, 375, 44));
        // The header of section 1 is a TableViewHeaderFooterView showing the section's title.
        auto* title = qobject_cast<TableViewHeaderFooterView*>(tv->visibleView(ElementKind::Header, {1, 0}));
        QVERIFY(title);
        QCOMPARE(title->textLabel()->text(), QStringLiteral("账号"));
        QCOMPARE(tv->subviewFrame(header), QRectF(0, 0, 375, 100));
        // The height adds the 100 pt header view, the 80 pt row, four 44 pt rows and the 28 pt
        // title header, 404 pt in all.
        QCOMPARE(tv->contentSize().height(), 100 + 80 + 44 * 4 + 28.0);
        auto* row = static_cast<Row*>(tv->cellForRowAtIndexPath({1, 1}));
        QCOMPARE(row->label->text(), QString("1-1"));
        testsupport::saveScreenshot(host, "platform-table");
    }

    void aTappedRowStaysSelectedUntilDeselected() {
        TableViewCell* cell = tv->cellForRowAtIndexPath({0, 1});
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, cell->geometry().center());
        QCOMPARE(settings->selected, (QList<IndexPath>{{0, 1}}));
        QCOMPARE(tv->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{0, 1}));
        QVERIFY(cell->isSelected());
        // The row stays selected after the tap until it is deselected explicitly.
        tv->deselectRowAtIndexPath({0, 1}, true);
        QVERIFY(!cell->isSelected());
        QVERIFY(!tv->indexPathForSelectedRow());
        // With selection disabled, a tap reaches no delegate, so the list keeps its single entry.
        tv->setAllowsSelection(false);
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, cell->geometry().center());
        QCOMPARE(settings->selected.size(), 1);
    }

    void cellsWithoutIdentifierAreDeletedWhenTheyLeave() {
        settings->registered = false;
        settings->rows = {200};
        tv->reloadData();
        const int shown = int(tv->visibleCells().size());
        // The rows pooled now were made with the identifier during init's first load, before
        // registered was cleared.
        const int pooled = tv->pooledViewCount(); // the registered rows of the first load
        for (qreal y = 0; y < 5000; y += 300) {
            tv->setContentOffset({0, y});
            // Rows that scrolled away are deleted later; flushing here lets alive reflect only the
            // rows still in use.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(Row::alive - pooled <= shown + 2);
        }
        QCOMPARE(tv->pooledViewCount(), pooled); // nothing is kept without an identifier
        // Row 0 is 80 pt and the rest are 44 pt, so y = 4810 lands in row (4810 - 80)/44 + 1 =
        // 108.
        const std::optional<IndexPath> ip = tv->indexPathForRowAtPoint({10, 4810});
        QVERIFY(ip);
        QCOMPARE(static_cast<Row*>(tv->cellForRowAtIndexPath(*ip))->label->text(),
                 QString("0-%1").arg(ip->row()));
    }
};

LUMORA_TEST(CollectionViewTest)
LUMORA_TEST(TableViewTest)
#include "tst_lists.moc"
