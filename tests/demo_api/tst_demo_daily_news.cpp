/*
 * Tests the demo backend's daily post lists, topic filter, leaderboards, likes, news feed and
 * posting, using its own network manager. The send and data helpers wrap demokit::send with the
 * base URL saved at start. The all helper follows lastId page by page so a check can see a whole
 * list. QTest runs the slots in declaration order against one server, so the like and the new post
 * made near the end only affect the slots after them.
 */
#include "DemoServer.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The demo backend's daily wall and news, asked what the screens ask.
class DemoDailyNewsTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    // Copied from server.base in initTestCase; every request URL in this class is built on it.
    QString base;
    QNetworkAccessManager net;

    QJsonObject send(const QString& method, const QString& path, const QUrlQuery& params,
                     const QString& ak = {}) {
        return demokit::send(net, base, method, path, params, ak);
    }
    // A reply whose code is not 1 is only logged. The data array is still returned, empty when the
    // field is missing, so callers fail on their own size checks.
    QJsonArray data(const QString& path, const QUrlQuery& params, const QString& ak = {}) {
        const QJsonObject reply = send("GET", path, params, ak);
        if (reply.value("code").toInt() != 1) qWarning() << path << reply;
        return reply.value("data").toArray();
    }
    // Every post of a list, page after page by `lastId`.
    QList<QJsonObject> all(const QString& path, const QUrlQuery& params) {
        QList<QJsonObject> out;
        // Each next request starts again from the caller's params and adds the id of the last post
        // collected, so only one lastId is ever sent.
        QUrlQuery query = params;
        for (int pages = 0; pages < 20; ++pages) {
            const QJsonArray page = data(path, query);
            // An empty page marks the end of the list and returns everything gathered so far.
            if (page.isEmpty()) return out;
            for (const auto& v : page)
                out << v.toObject();
            query = params;
            query.addQueryItem("lastId", QString::number(out.last().value("id").toInteger()));
        }
        // Twenty pages with no empty one returns an empty list. A list that never ends therefore
        // fails the callers' checks instead of looping forever.
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start(), server.output.constData());
        base = server.base;
    }
    void cleanupTestCase() { server.stop(); }

    void dailyListsPageByLastIdToAnEnd() {
        const QList<QJsonObject> everyday = all("/Daily/all", QUrlQuery{{"type", "0"}});
        // More than 20 posts in total but exactly 10 on the first page shows the list is served in
        // pages of ten.
        QVERIFY(everyday.size() > 20);
        QCOMPARE(data("/Daily/all", QUrlQuery{{"type", "0"}}).size(), 10);
        QSet<qint64> ids;
        QSet<int> types;
        for (const QJsonObject& p : everyday) {
            ids << p.value("id").toInteger();
            types << p.value("type").toString().toInt();
            // Each picture URL carries _w, _h and _s numbers. The posting slot later reads its 30
            // by 60 size from this pattern.
            QVERIFY(QRegularExpression("_w\\d+_h\\d+_s\\d+").match(p.value("picture").toString()).hasMatch());
        }
        QCOMPARE(ids.size(), everyday.size());
        // The everyday list must show seven distinct type values; type comes back as a string and
        // is counted as a number.
        QCOMPARE(types.size(), 7);

        for (const QJsonObject& p : all("/Daily/all", QUrlQuery{{"type", "3"}}))
            QCOMPARE(p.value("type").toString(), QString("3"));
        // The wall, with no filter, pages through to as many posts as the everyday list.
        QCOMPARE(all("/Daily/wall", {}).size(), everyday.size());
    }

    void topicsMatchEitherMark_data() {
        QTest::addColumn<QString>("topic");
        QTest::newRow("漫展") << "漫展";
        QTest::newRow("猫, full-width marks too") << "猫";
        // The upper-case row checks that the topic match ignores case.
        QTest::newRow("cosplay") << "COSPLAY";
    }
    void topicsMatchEitherMark() {
        QFETCH(QString, topic);
        const QList<QJsonObject> posts = all("/Daily/all", QUrlQuery{{"topic", topic}});
        QVERIFY(!posts.isEmpty());
        // A topic counts as a tag between marks, either ASCII # or full-width ＃ on each side. It
        // is inserted without escaping, which the three topics here do not need.
        const QRegularExpression marked(QStringLiteral("[#＃]%1[#＃]").arg(topic),
                                        QRegularExpression::CaseInsensitiveOption);
        for (const QJsonObject& p : posts)
            QVERIFY(marked.match(p.value("content").toString()).hasMatch());
    }

    void leaderboardsRankByLikes() {
        qsizetype previous = 0;
        for (int period = 1; period <= 3; ++period) {
            const QJsonArray rows =
                data("/Daily/leaderboard", QUrlQuery{{"leaderboard", QString::number(period)}});
            QVERIFY(!rows.isEmpty());
            // Each period from 1 to 3 has at least as many rows as the one before, and each board
            // is sorted by likedNum from most to least.
            QVERIFY(rows.size() >= previous);
            previous = rows.size();
            for (qsizetype i = 1; i < rows.size(); ++i)
                QVERIFY(rows[i - 1].toObject().value("likedNum").toInt() >=
                        rows[i].toObject().value("likedNum").toInt());
        }
        // Period 0 is not a valid board and is refused with code 0.
        QCOMPARE(send("GET", "/Daily/leaderboard", QUrlQuery{{"leaderboard", "0"}}).value("code").toInt(), 0);
    }

    void aLikeOfAPostShowsForItsVisitor() {
        const QJsonObject first = data("/Daily/all", QUrlQuery{{"type", "0"}}).first().toObject();
        const QString id = QString::number(first.value("id").toInteger());
        // The like uses type 3, the kind number this suite uses for daily posts, and is sent with
        // the AK-DAILY key.
        const QJsonObject liked = send(
            "POST", "/like", QUrlQuery{{"id", id}, {"liked", "1"}, {"type", "3"}, {"t", "x"}}, "AK-DAILY");
        QCOMPARE(liked.value("code").toInt(), 1);
        // With that key the same first post shows liked 1 and one more like. Read without a key it
        // shows liked 0, so liked is per visitor while the count is shared.
        const QJsonObject mine = data("/Daily/all", QUrlQuery{{"type", "0"}}, "AK-DAILY").first().toObject();
        QCOMPARE(mine.value("liked").toInt(), 1);
        QCOMPARE(mine.value("likedNum").toInt(), first.value("likedNum").toInt() + 1);
        QCOMPARE(data("/Daily/all", QUrlQuery{{"type", "0"}}).first().toObject().value("liked").toInt(), 0);
        QCOMPARE(send("POST", "/comment/add",
                      QUrlQuery{{"id", id}, {"type", "3"}, {"content", "好"}, {"t", "x"}}, "AK-DAILY")
                     .value("code")
                     .toInt(),
                 1);
    }

    void theNewsFeedPagesByLastTimeToAnEmptyPage() {
        QList<QJsonObject> groups;
        QUrlQuery query;
        int pages = 0;
        // At most ten requests are made. Each page after the first asks for groups older than the
        // time of the previous page's last post group.
        for (; pages < 10; ++pages) {
            const QJsonObject reply = send("GET", "/api/news", query);
            QCOMPARE(reply.value("code").toInt(), 1);
            const QJsonArray page = reply.value("post").toObject().value("data").toArray();
            if (page.isEmpty()) break;
            qint64 lastTime = 0;
            for (const auto& v : page) {
                const QJsonObject g = v.toObject();
                groups << g;
                // Only post groups set lastTime; ad groups are skipped for it.
                if (g.value("type").toString() == "post") lastTime = g.value("time").toInteger();
            }
            query = QUrlQuery{{"lastTime", QString::number(lastTime)}};
        }
        // A count of 3 means three pages had groups and the fourth came back empty.
        QCOMPARE(pages, 3);
        int ads = 0;
        QSet<qint64> days;
        for (const QJsonObject& g : groups) {
            if (g.value("type").toString() == "post_ad") {
                ++ads;
                QVERIFY(g.value("url").toString().contains("/web/"));
                continue;
            }
            days << g.value("time").toInteger();
            const QJsonArray list = g.value("list").toArray();
            // Each post group holds two to four articles, and each article has a category. The
            // distinct group times, counted as days, must total 18.
            QVERIFY(list.size() >= 2 && list.size() <= 4);
            for (const auto& a : list)
                QVERIFY(!a.toObject().value("category").toString().isEmpty());
        }
        QCOMPARE(days.size(), 18);
        QVERIFY(ads >= 3);
    }

    void aPostFromTheAppHeadsTheEverydayList() {
        const QByteArray jpeg = testsupport::jpeg(Qt::red, 30, 60);
        auto post = [&](bool withToken, bool withPicture) {
            auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            // Appends one plain form field with the given name to the multipart body.
            auto field = [multi](const QString& name, const QByteArray& value) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"").arg(name));
                part.setBody(value);
                multi->append(part);
            };
            field("content", "新发的日常");
            field("type", "4");
            if (withToken) field("t", "ABC");
            if (withPicture) {
                QHttpPart file;
                file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
                file.setHeader(QNetworkRequest::ContentDispositionHeader,
                               "form-data; name=\"upfile\"; filename=\"img.jpg\"");
                file.setBody(jpeg);
                multi->append(file);
            }
            QNetworkRequest request(QUrl(base + "/Daily/post"));
            request.setRawHeader("Lumora", "ak=AK-POST&dk=d&v=1.7&channel=AppStore");
            QNetworkReply* reply = net.post(request, multi);
            // Parenting the multipart to the reply keeps it alive for the upload and frees it with
            // the reply.
            multi->setParent(reply);
            demokit::waitFor(reply);
            const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            return body.value("code").toInt();
        };
        // A post without the t field, or without a picture, is refused. Only both together are
        // accepted.
        QCOMPARE(post(false, true), 0);
        QCOMPARE(post(true, false), 0);
        QCOMPARE(post(true, true), 1);
        const QJsonObject top = data("/Daily/all", QUrlQuery{{"type", "0"}}).first().toObject();
        QCOMPARE(top.value("content").toString(), QString("新发的日常"));
        const QString picture = top.value("picture").toString();
        // The 30 by 60 upload puts _w30_h60_s into the picture URL, and the served file decodes to
        // that size.
        QVERIFY(picture.contains("_w30_h60_s"));
        QNetworkReply* img = net.get(QNetworkRequest(QUrl(picture)));
        demokit::waitFor(img);
        QCOMPARE(QImage::fromData(img->readAll()).size(), QSize(30, 60));
        img->deleteLater();
    }
};

LUMORA_TEST(DemoDailyNewsTest)
#include "tst_demo_daily_news.moc"
