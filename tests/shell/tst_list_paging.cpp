#include "platform/ScrollView.h"
#include "shell/ListPaging.h"
#include "support/TestRegistry.h"

#include <QTest>

using shell::ListPaging;

Q_DECLARE_METATYPE(std::optional<QVariantList>)

class ListPagingTest : public QObject {
    Q_OBJECT
private slots:
    // Offsets are given as the distance from the end of 2000 pt of content
    // to the bottom of the list.
    void loadMoreTest_data() {
        QTest::addColumn<double>("fromEnd");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("noMore");
        QTest::addColumn<bool>("loads");
        QTest::newRow("far from the end") << 400.0 << 2 << false << false;
        QTest::newRow("exactly 200 from the end") << 200.0 << 2 << false << false;
        QTest::newRow("within 200") << 199.0 << 2 << false << true;
        QTest::newRow("past the end") << -50.0 << 2 << false << true;
        QTest::newRow("loading") << 100.0 << 1 << false << false;
        QTest::newRow("after a failure") << 100.0 << 3 << false << true;
        QTest::newRow("at the end of the list") << 100.0 << 2 << true << false;
        QTest::newRow("at the top of a short list") << 1800.0 << 2 << false << false;
    }
    void loadMoreTest() {
        QFETCH(double, fromEnd);
        QFETCH(int, status);
        QFETCH(bool, noMore);
        QFETCH(bool, loads);
        platform::ScrollView list;
        list.resize(375, 600);
        list.setContentSize(QSizeF(375, 2000));
        const double offset = qMax(0.0, 2000 - list.boundsSize().height() - fromEnd);
        list.setContentOffset(QPointF(0, offset));
        ListPaging paging;
        paging.setStatus(status);
        paging.setNoMore(noMore);
        QCOMPARE(paging.shouldLoadMore(list), loads);
    }

    void refreshControlTest_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("107 beyond the top") << -107.0 << 2 << false;
        QTest::newRow("108") << -108.0 << 2 << true;
        QTest::newRow("further, after a failure") << -150.0 << 3 << true;
        QTest::newRow("while loading") << -150.0 << 1 << false;
    }
    void refreshControlTest() {
        QFETCH(double, offset);
        QFETCH(int, status);
        QFETCH(bool, refreshes);
        platform::ScrollView list;
        list.resize(375, 600);
        list.setContentOffset(QPointF(0, offset));
        ListPaging paging;
        paging.setStatus(status);
        QCOMPARE(paging.shouldRefreshAfterDrag(list), refreshes);
    }

    void payloadOfAReply_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QVariantList>>("items");
        QTest::newRow("items") << QByteArray(R"({"code":1,"data":[{"id":1},2]})")
                               << std::optional<QVariantList>(QVariantList{QVariantMap{{"id", 1}}, 2});
        QTest::newRow("code not looked at")
            << QByteArray(R"({"code":0,"data":[3]})") << std::optional<QVariantList>(QVariantList{3});
        QTest::newRow("empty list") << QByteArray(R"({"data":[]})")
                                    << std::optional<QVariantList>(QVariantList{});
        QTest::newRow("null") << QByteArray(R"({"data":null})")
                              << std::optional<QVariantList>(QVariantList{});
        QTest::newRow("no data") << QByteArray(R"({"code":0,"msg":"x"})")
                                 << std::optional<QVariantList>(QVariantList{});
        QTest::newRow("data an object")
            << QByteArray(R"({"data":{"id":1}})") << std::optional<QVariantList>();
        QTest::newRow("not JSON") << QByteArray("<html>") << std::optional<QVariantList>();
        QTest::newRow("a JSON array") << QByteArray("[1]") << std::optional<QVariantList>();
        QTest::newRow("nothing") << QByteArray() << std::optional<QVariantList>();
    }
    void payloadOfAReply() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QVariantList>, items);
        const auto got = ListPaging::dataArray(ReplyEnvelope::parse(body));
        QCOMPARE(got.has_value(), items.has_value());
        if (items) QCOMPARE(*got, *items);
    }

    void pagingKeysOfTheLastItem() {
        QCOMPARE(ListPaging::pagingKeys("19", 800),
                 (QVariantMap{{"lastId", "19"}, {"lastTime", qlonglong(800)}}));
        QCOMPARE(ListPaging::pagingKeys(42), (QVariantMap{{"lastId", 42}}));
    }
};

LUMORA_TEST(ListPagingTest)
#include "tst_list_paging.moc"
