/*
 * Drives the demo backend the way the app's screens do, checking lists, comment threads, pictures,
 * likes, refusals and the share page. send() is the one request path: it takes a path or a full
 * URL the server returned, adds the key as the product header, and returns an Answer with status,
 * body and content type. pageThrough() follows any list by the last item's id and postTime until
 * it reaches an empty page, and albumTitled() searches its result. One server lives for the whole
 * class, so the comments and likes a slot writes are still there for later slots.
 */
#include "DemoServer.h"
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

namespace {

// One reply as received: the HTTP status (0 when none arrived), the raw body, and the Content-Type
// header.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // An empty object when the body is not a JSON object, so its `code` then reads as 0.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// (postTime, id) of a list item: the order every paged list keeps.
QPair<qint64, qint64> orderKey(const QJsonObject& item) {
    // Pairs compare by postTime first and id second, so items posted at the same time are still
    // ordered: in a newest-first list (100, 9) precedes (100, 5), since (100, 5) < (100, 9).
    return {item.value("postTime").toInteger(), item.value("id").toInteger()};
}

} // namespace

// Runs the built demo backend and asks it what the screens ask.
class DemoApiTest : public QObject {
    Q_OBJECT

    demokit::DemoServer server;
    QString base;
    QNetworkAccessManager net;

    // A path starting with "http" is used as the whole URL, so the picture and avatar addresses
    // the server hands out can be fetched as they are.
    Answer send(const QString& method, const QString& path, const QUrlQuery& params, const QString& ak = {}) {
        QUrl url(path.startsWith("http") ? path : base + path);
        QNetworkRequest request;
        // The key goes in the product header built by demokit::appHeader; an empty key sends none,
        // which is how the refusal rows sign out.
        if (!ak.isEmpty()) request.setRawHeader("Lumora", demokit::appHeader(ak));
        QNetworkReply* reply;
        if (method == "POST") {
            request.setUrl(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
        } else if (!params.isEmpty()) {
            QUrlQuery query(url);
            for (const auto& [k, v] : params.queryItems())
                query.addQueryItem(k, v);
            url.setQuery(query);
            request.setUrl(url);
            reply = net.get(request);
        } else {
            request.setUrl(url);
            reply = net.get(request);
        }
        // The wait is bounded; if the reply never finished, the status reads 0 and the body holds
        // whatever arrived.
        demokit::waitFor(reply);
        // toInt() of an absent status attribute gives 0, which no status check here accepts.
        Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                 reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
        reply->deleteLater();
        return a;
    }
    Answer get(const QString& pathOrUrl, const QUrlQuery& params = {}, const QString& ak = {}) {
        return send("GET", pathOrUrl, params, ak);
    }

    // Follows a list from its first page by the last item's id and time
    // until a page comes back empty.
    QList<QJsonObject> pageThrough(const QString& path, const QUrlQuery& params) {
        QList<QJsonObject> items;
        QUrlQuery query = params;
        // At most 50 pages, so a list that never returns an empty page ends with a warning and an
        // empty result instead of looping forever.
        for (int pages = 0; pages < 50; ++pages) {
            const QJsonObject reply = get(path, query).json();
            // Any page whose code is not 1 discards what was gathered, so the caller's count check
            // fails with 0 items.
            if (reply.value("code").toInt() != 1) {
                qWarning() << path << "answered" << reply;
                return {};
            }
            const QJsonArray data = reply.value("data").toArray();
            // The empty page is the end marker; every item held so far is returned.
            if (data.isEmpty()) return items;
            for (const auto& v : data)
                items.append(v.toObject());
            // Each next query starts again from the caller's own parameters and adds the last held
            // item's id and time, so page keys never pile up.
            query = params;
            query.addQueryItem("lastId", QString::number(items.last().value("id").toInteger()));
            query.addQueryItem("lastTime", QString::number(items.last().value("postTime").toInteger()));
        }
        qWarning() << path << "never ended";
        return {};
    }

    // Walks the whole latest list; returns an empty object when no album has that exact title.
    QJsonObject albumTitled(const QString& title) {
        for (const QJsonObject& a : pageThrough("/picture/special", {}))
            if (a.value("title").toString() == title) return a;
        return {};
    }

private slots:
    void initTestCase() {
        // Shows the backend's output on failure; base is set only after the server is up.
        QVERIFY2(server.start(), server.output.constData());
        base = server.base;
    }

    void cleanupTestCase() { server.stop(); }

    // Every list pages by the last item held and ends with an empty `data`,
    // never repeating or skipping back: page boundaries split albums that
    // share one time.
    void listsPageToAnEmptyData_data() {
        // Each row is a list path, its filter in query form, and how many items the list must hold
        // in all.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        QTest::newRow("latest") << "/picture/special"
                                << "" << 60;
        // The 40 of gender=1 and the 20 of gender=2 add up to the 60 of the latest list, which
        // recommendedGroupsSplitTheLatestAlbums checks as sets.
        QTest::newRow("recommended 1") << "/picture/special"
                                       << "gender=1" << 40;
        QTest::newRow("recommended 2") << "/picture/special"
                                       << "gender=2" << 20;
        QTest::newRow("theme") << "/picture/themePicture"
                               << "themeId=3" << 12;
        QTest::newRow("artbook theme") << "/picture/themePicture"
                                       << "themeId=19" << 14;
        // The query strings are written percent-encoded and are passed on to QUrlQuery in that
        // form.
        QTest::newRow("search") << "/api/search"
                                << "keyword=%E5%A3%81%E7%BA%B8" << 24; // 壁纸
        QTest::newRow("search in an artbook theme") << "/api/search"
                                                    << "keyword=%E7%94%BB%E9%9B%86&type=19" << 14; // 画集
    }
    void listsPageToAnEmptyData() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(int, count);
        const QList<QJsonObject> items = pageThrough(path, QUrlQuery(query));
        QCOMPARE(items.size(), count);
        QSet<qint64> ids;
        // Every id must be new and each item must sort strictly below the one before it, so a
        // repeated or backward page fails.
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY2(!ids.contains(items[i].value("id").toInteger()), "an item came twice");
            ids.insert(items[i].value("id").toInteger());
            if (i > 0) QVERIFY(orderKey(items[i]) < orderKey(items[i - 1]));
        }
    }

    // A thread pages by the last comment's cid to an empty page; what a
    // visitor adds comes first, for that visitor only, quoting what it answers.
    void commentThreadsPageAndKeepAVisitorsComments() {
        // Unlike pageThrough, a thread pages by the last comment's cid alone and stops at an empty
        // page or after 10 pages.
        auto thread = [this](const QString& ak) {
            QList<QJsonObject> items;
            QUrlQuery query("id=5&type=3");
            for (int pages = 0; pages < 10; ++pages) {
                const QJsonArray data = get("/comment", query, ak).json().value("data").toArray();
                if (data.isEmpty()) break;
                for (const auto& v : data)
                    items.append(v.toObject());
                // The query is rebuilt from scratch for each page, so only one lastId is ever
                // sent.
                query =
                    QUrlQuery("id=5&type=3&lastId=" + QString::number(items.last().value("cid").toInteger()));
            }
            return items;
        };
        const QList<QJsonObject> before = thread("visitor-a");
        // 23 comments, all with distinct cids, before this slot adds any.
        QCOMPARE(before.size(), 23);
        QSet<qint64> cids;
        int quotes = 0, pictures = 0;
        for (const auto& c : before) {
            cids.insert(c.value("cid").toInteger());
            // A quote is a `reply` holding an object and a picture is a non-empty `image`; the
            // thread must have at least one of each.
            quotes += c.value("reply").isObject();
            pictures += !c.value("image").toString().isEmpty();
        }
        QCOMPARE(cids.size(), 23);
        QVERIFY(quotes > 0 && pictures > 0);
        // The avatar address is a full URL, fetched through send()'s http branch.
        QCOMPARE(get(before.first().value("avatar").toString()).status, 200);

        // Quotes the third comment, whose content must come back inside the new comment's `reply`.
        const QString quoted = QString::number(before.at(2).value("cid").toInteger());
        const QJsonObject added =
            send("POST", "/comment/add", QUrlQuery("id=5&type=3&content=hello&reply=" + quoted), "visitor-a")
                .json();
        QCOMPARE(added.value("code").toInt(), 1);
        QCOMPARE(added.value("data").toObject().value("reply").toObject().value("content"),
                 before.at(2).value("content"));
        // visitor-a now sees 24 comments with its own first, while visitor-b still sees the
        // original 23.
        const QList<QJsonObject> after = thread("visitor-a");
        QCOMPARE(after.size(), 24);
        QCOMPARE(after.first().value("cid"), added.value("data").toObject().value("cid"));
        QCOMPARE(thread("visitor-b").size(), 23);

        // A photo comment: a multipart form whose picture is served back.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // The plain text fields go first, then the file part named upfile.
        for (const auto& [name, value] :
             QList<QPair<QString, QString>>{{"id", "5"}, {"type", "3"}, {"content", "[图片]"}}) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            form->append(part);
        }
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"upfile\"; filename=\"img.jpg\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
        // The body is arbitrary bytes labelled as JPEG; the served picture must return exactly
        // these bytes.
        file.setBody("jpeg-bytes");
        form->append(file);
        QNetworkRequest request(QUrl(base + "/comment/add"));
        // Only the key field is put in the header here, not the full appHeader, and the comment is
        // still taken as visitor-a's.
        request.setRawHeader("Lumora", "ak=visitor-a");
        QNetworkReply* reply = net.post(request, form);
        // Parenting the form to the reply keeps the multipart data alive for the upload and lets
        // the reply's deleteLater free it too.
        form->setParent(reply);
        QVERIFY(demokit::waitFor(reply));
        const QJsonObject photo = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        QCOMPARE(photo.value("code").toInt(), 1);
        const Answer picture = get(photo.value("data").toObject().value("image").toString());
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.body, QByteArray("jpeg-bytes"));
        // A comment with empty content is refused.
        QCOMPARE(send("POST", "/comment/add", QUrlQuery("id=5&type=3&content="), "visitor-a")
                     .json()
                     .value("code")
                     .toInt(),
                 0);
        // A report needs no key: sent with none, it is still accepted.
        QCOMPARE(send("POST", "/comment/report", QUrlQuery("id=" + quoted + "&type=3"), {})
                     .json()
                     .value("code")
                     .toInt(),
                 1);
    }

    // Compared as id sets, the two recommended groups share no album and together hold exactly the
    // latest list.
    void recommendedGroupsSplitTheLatestAlbums() {
        QSet<qint64> all, one, two;
        for (const auto& a : pageThrough("/picture/special", {}))
            all.insert(a.value("id").toInteger());
        for (const auto& a : pageThrough("/picture/special", QUrlQuery("gender=1")))
            one.insert(a.value("id").toInteger());
        for (const auto& a : pageThrough("/picture/special", QUrlQuery("gender=2")))
            two.insert(a.value("id").toInteger());
        QVERIFY(!one.intersects(two));
        QCOMPARE(one + two, all);
    }

    // The names carry the real size, a crop suffix asks for a smaller
    // picture, and a compression suffix changes nothing that can be seen.
    void albumPicturesAreJpegsOfTheirNamedSize() {
        // The first album card on the first page of the latest list.
        const QJsonObject card = get("/picture/special").json().value("data").toArray().first().toObject();
        const QJsonObject album =
            get("/picture/imageList", QUrlQuery("id=" + QString::number(card.value("id").toInteger())))
                .json();
        QCOMPARE(album.value("code").toInt(), 1);
        QCOMPARE(album.value("title"), card.value("title"));
        const QJsonArray images = album.value("images").toArray();
        // The album has 6 to 12 images besides the cover, and the card's `count` includes the
        // cover: 8 images give a count of 9.
        QVERIFY(images.size() >= 6 && images.size() <= 12);
        QCOMPARE(card.value("count").toInt(), images.size() + 1);

        QStringList urls{album.value("coverImage").toString()};
        for (const auto& v : images)
            urls.append(v.toString());
        // Captures the width and height written in each file name; for example,
        // "_w1080_h1920_s3.jpg" asks for a 1080×1920 picture.
        static const QRegularExpression size("_w(\\d+)_h(\\d+)_s\\d+\\.jpg$");
        for (const QString& url : urls) {
            const auto m = size.match(url);
            QVERIFY2(m.hasMatch(), qPrintable(url));
            // Each URL is fetched twice: bare, expecting the size in its name, and with the crop
            // suffix, expecting 360×360.
            for (const auto& [suffix, expected] : {
                     std::pair{QString(), QSize(m.captured(1).toInt(), m.captured(2).toInt())},
                     std::pair{QStringLiteral("?imageView2/1/w/360/h/360"), QSize(360, 360)},
                 }) {
                const Answer a = get(url + suffix);
                QCOMPARE(a.status, 200);
                QCOMPARE(a.contentType, QByteArray("image/jpeg"));
                // Decoding as JPEG checks the bytes as well as the content type.
                const QImage picture = QImage::fromData(a.body, "JPEG");
                QVERIFY2(!picture.isNull(), qPrintable(url + suffix));
                QCOMPARE(picture.size(), expected);
            }
        }
    }

    void theDownloadTestAlbumLacksOnePicture() {
        // Found by its exact title across the whole latest list; an empty result is caught by the
        // next check.
        const QJsonObject card = albumTitled(QStringLiteral("下载测试：缺图"));
        QVERIFY(!card.isEmpty());
        const QJsonObject album =
            get("/picture/imageList", QUrlQuery("id=" + QString::number(card.value("id").toInteger())))
                .json();
        QCOMPARE(get(album.value("coverImage").toString()).status, 200);
        int missing = 0;
        for (const auto& v : album.value("images").toArray()) {
            const QString url = v.toString();
            // A picture counts as missing when its file name, the last path segment, starts with
            // "missing". With a thumbnail suffix those answer 404 and every other answers 200, and
            // exactly one must be missing.
            const bool gone = url.section('/', -1).startsWith("missing");
            missing += gone;
            QCOMPARE(get(url + "?imageMogr2/thumbnail/!71p").status, gone ? 404 : 200);
        }
        QCOMPARE(missing, 1);
    }

    // A like is remembered for its access key only and shows wherever that
    // visitor sees the album; an unlike takes it back.
    void likesFollowTheVisitor() {
        // The third card of the first page, so likedFlag finds it on that same first page.
        const QJsonObject card = get("/picture/special").json().value("data").toArray().at(2).toObject();
        const QString id = QString::number(card.value("id").toInteger());
        // Here the key goes as an `ak` query parameter, not a header; -1 means the album was not
        // on the first page.
        const auto likedFlag = [&](const QString& ak) {
            for (const auto& v :
                 get("/picture/special", QUrlQuery("ak=" + ak)).json().value("data").toArray())
                if (v.toObject().value("id") == card.value("id")) return v.toObject().value("liked").toInt();
            return -1;
        };
        // Every write is by visitor-a, with type 4 and a `t` value, which the refusal rows show is
        // required.
        const auto write = [&](const QString& liked) {
            return send("POST", "/like", QUrlQuery("id=" + id + "&liked=" + liked + "&type=4&t=0123ABCD"),
                        "visitor-a")
                .json();
        };

        QCOMPARE(write("1").value("code").toInt(), 1);
        // Only visitor-a sees the like, and the album page shows it too for that key.
        QCOMPARE(likedFlag("visitor-a"), 1);
        QCOMPARE(likedFlag("visitor-b"), 0);
        QCOMPARE(get("/picture/imageList", QUrlQuery("id=" + id), "visitor-a").json().value("liked").toInt(),
                 1);
        const QJsonArray mine =
            get("/like/my", QUrlQuery("type=4"), "visitor-a").json().value("data").toArray();
        // visitor-a's liked list holds just this album, with pid set to the album id, and paging
        // past its own id gives an empty page.
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().toObject().value("pid"), card.value("id"));
        QCOMPARE(mine.first().toObject().value("title"), card.value("title"));
        const QString lastId = QString::number(mine.first().toObject().value("id").toInteger());
        QVERIFY(get("/like/my", QUrlQuery("type=4&lastId=" + lastId), "visitor-a")
                    .json()
                    .value("data")
                    .toArray()
                    .isEmpty());

        // The unlike clears the flag and empties the liked list.
        QCOMPARE(write("0").value("code").toInt(), 1);
        QCOMPARE(likedFlag("visitor-a"), 0);
        QVERIFY(get("/like/my", QUrlQuery("type=4"), "visitor-a").json().value("data").toArray().isEmpty());
    }

    // Bad or unauthorised requests get code 0 and a text to show.
    void refusals_data() {
        // Columns are the method, the path, the parameters in query form, and the key; an empty
        // key sends no header.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("ak");
        QTest::newRow("like without t") << "POST"
                                        << "/like"
                                        << "id=2060&liked=1&type=4"
                                        << "visitor-c";
        QTest::newRow("like signed out") << "POST"
                                         << "/like"
                                         << "id=2060&liked=1&type=4&t=AB"
                                         << "";
        QTest::newRow("like of no album") << "POST"
                                          << "/like"
                                          << "id=999999&liked=1&type=4&t=AB"
                                          << "visitor-c";
        QTest::newRow("liked list signed out") << "GET"
                                               << "/like/my"
                                               << "type=4"
                                               << "";
        QTest::newRow("page key not a number") << "GET"
                                               << "/picture/special"
                                               << "lastId=abc&lastTime=1"
                                               << "";
        QTest::newRow("unknown gender") << "GET"
                                        << "/picture/special"
                                        << "gender=7"
                                        << "";
        QTest::newRow("album without id") << "GET"
                                          << "/picture/imageList"
                                          << ""
                                          << "";
        QTest::newRow("unknown album") << "GET"
                                       << "/picture/imageList"
                                       << "id=999999"
                                       << "";
        QTest::newRow("sign-in theme signed out") << "GET"
                                                  << "/picture/themePicture"
                                                  << "themeId=15"
                                                  << "";
        QTest::newRow("unknown act") << "GET"
                                     << "/sns/api.php"
                                     << "mod=User&act=nothing"
                                     << "";
        QTest::newRow("check-in signed out") << "POST"
                                             << "/sns/api.php"
                                             << "mod=User&act=checkin"
                                             << "";
        QTest::newRow("prize without address") << "POST"
                                               << "/sns/api.php"
                                               << "mod=User&act=buy_gift&id=1&num=1"
                                               << "visitor-c";
        QTest::newRow("address signed out") << "GET"
                                            << "/user/shippingAddress"
                                            << ""
                                            << "";
        QTest::newRow("token without sign") << "POST"
                                            << "/user/registerToken"
                                            << "token=ab&ts=1"
                                            << "";
    }
    void refusals() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, params);
        QFETCH(QString, ak);
        const Answer a = send(method, path, QUrlQuery(params), ak);
        // Refusals still answer HTTP 200; the refusal is in the body, as code 0 with a message.
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json().value("code").toInt(), 0);
        QVERIFY(!a.json().value("msg").toString().isEmpty());
    }

    // The share page's app link carries the painter's name percent-encoded and
    // a picture the demo serves; the page also links to an ordinary page.
    void sharePageLinks() {
        const Answer page = get("/web/share-demo.html");
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        // Captures everything after the app link's scheme and path, up to the closing quote.
        static const QRegularExpression share("href=\"lumora://rozivuvoze/([^\"]+)\"");
        const auto m = share.match(html);
        QVERIFY(m.hasMatch());
        QString nickname, picture;
        // The link sits in HTML, so its parameters are separated by the escaped "&amp;".
        for (const QString& item : m.captured(1).split("&amp;")) {
            // mid(9) and mid(11) drop the "nickname=" and "pictureUrl=" prefixes, which are 9 and
            // 11 characters long; only the nickname is percent-decoded.
            if (item.startsWith("nickname=")) nickname = QUrl::fromPercentEncoding(item.mid(9).toUtf8());
            if (item.startsWith("pictureUrl=")) picture = item.mid(11);
        }
        QCOMPARE(nickname, QStringLiteral("雾屿画师"));
        QCOMPARE(get(picture).status, 200);
        // Takes the first http link in the page, which must answer 200.
        static const QRegularExpression next("href=\"(http://[^\"]+)\"");
        const auto n = next.match(html);
        QVERIFY(n.hasMatch());
        QCOMPARE(get(n.captured(1)).status, 200);
    }
};

LUMORA_TEST(DemoApiTest)
#include "tst_demo_api.moc"
