#include "core/RequestTestKit.h"

#include "pictures/LMRDownloadListModel.h"
#include "pictures/PicturesRecords.h"
#include "shell/Function.h"
#include "shell/LMRAnalysis.h"
#include "shell/LMRAnalysisWebView.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>

using namespace kit;
using testsupport::evaluate;
using testsupport::FakeReply;

namespace {

// A download record as far as the statistics see it.
class AlbumRecord : public platform::Codable {
public:
    explicit AlbumRecord(const QString& id) : dataID(id) {}
    QString className() const override { return QStringLiteral("AlbumRecord"); }
    void encodeWithCoder(platform::KeyedEncoder&) const override {}
    void initWithCoder(const platform::KeyedDecoder&) override {}
    QString dataID;
};

} // namespace

class AnalysisTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;

    testsupport::RecordedRequest posted(int type) {
        LMRAnalysis::analysis(type);
        if (!w->api.waitFor(1, "/api/statistics")) qWarning("no statistics arrived");
        return w->api.last("/api/statistics");
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        w->api.on("POST", "/api/statistics", FakeReply::json(QByteArray(R"({"code":1,"msg":"ok"})")));
        LMRConfigManager::sharedInstance()->downloadList().clear();
    }
    void cleanup() {
        LMRAnalysis::setDownloadIdentifier({});
        LMRConfigManager::sharedInstance()->downloadList().clear();
        w.reset();
    }

    void launchPostsTheLaunchCounter_data() {
        QTest::addColumn<int>("launches");
        QTest::newRow("no counter yet") << 0;
        QTest::newRow("first launch") << 1;
        QTest::newRow("third launch") << 3;
    }
    void launchPostsTheLaunchCounter() {
        QFETCH(int, launches);
        for (int i = 0; i < launches; ++i)
            Function::recordStartUpTime();
        World::signIn("AK-9");
        const auto r = posted(LMRAnalysisTypeLaunch);
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.formKeys(), (QStringList{"ak", "channel", "dk", "os", "time", "type", "v"}));
        QCOMPARE(r.formValue("time"), QString::number(launches));
        QCOMPARE(r.formValue("type"), QString("3"));
        QCOMPARE(r.formValue("ak"), QString("AK-9"));
        QCOMPARE(r.header("x-requested-with"), QString("XMLHttpRequest"));
    }

    void backgroundPostsTheDownloadedAlbums_data() {
        QTest::addColumn<QStringList>("albums");
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QString>("ids");
        QTest::newRow("no downloads") << QStringList{} << true << "";
        QTest::newRow("in list order") << QStringList{"31", "7", "120"} << true << "31,7,120";
        QTest::newRow("ids not readable yet") << QStringList{"31"} << false << "";
    }
    void backgroundPostsTheDownloadedAlbums() {
        QFETCH(QStringList, albums);
        QFETCH(bool, identified);
        QFETCH(QString, ids);
        for (const QString& id : albums)
            LMRConfigManager::sharedInstance()->downloadList().append(std::make_shared<AlbumRecord>(id));
        if (identified)
            LMRAnalysis::setDownloadIdentifier([](const platform::CodablePtr& record) {
                auto album = std::dynamic_pointer_cast<AlbumRecord>(record);
                return album ? album->dataID.toString() : QString();
            });
        const auto r = posted(LMRAnalysisTypeBackground);
        QCOMPARE(r.formKeys(), (QStringList{"ak", "channel", "dk", "id", "os", "type", "v"}));
        QCOMPARE(r.formValue("id"), ids);
        QCOMPARE(r.formValue("type"), QString("2"));
    }

    void downloadRecordsTellTheirAlbumIds() {
        installDownloads();
        for (const char* id : {"12", "5"})
            LMRConfigManager::sharedInstance()->downloadList().append(
                std::make_shared<LMRDownloadListModel>(QVariantMap{{"id", id}, {"title", "t"}}));
        QCOMPARE(posted(LMRAnalysisTypeBackground).formValue("id"), QString("12,5"));
    }

    void otherTypesSendNothing() {
        for (int type : {0, 1, 4})
            LMRAnalysis::analysis(type);
        w->flush();
        QCOMPARE(w->api.count("/api/statistics"), 0);
    }

    // The page runs with the screen's URL as its location; the first script
    // takes that URL's scheme.
    void analyticsPageLoadsWithTheScreensUrlAsItsBase_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "http://127.0.0.1:1/picture/home?tab=1";
        QTest::newRow("https") << "https://127.0.0.1:1/news/detail";
    }
    void analyticsPageLoadsWithTheScreensUrlAsItsBase() {
        QFETCH(QString, url);
        QWidget screen;
        auto* counter = new LMRAnalysisWebView(QRect(-1, -1, 1, 1), &screen);
        QCOMPARE(counter->geometry(), QRect(-1, -1, 1, 1));
        QSignalSpy finished(counter, &platform::WebView::loadFinished);
        counter->setRequestURL(url);
        QCOMPARE(counter->requestURL(), url);
        QVERIFY(finished.wait(60000));
        QCOMPARE(evaluate(*counter, "location.href").toString(), url);
        QCOMPARE(evaluate(*counter, "document.documentElement.lang + '|' + document.title + '|' + "
                                    "document.characterSet")
                     .toString(),
                 QString("en||UTF-8"));
        const QString scheme = QUrl(url).scheme();
        QCOMPARE(evaluate(*counter, "Array.from(document.scripts).map(s => s.src).join(' ')").toString(),
                 QString("%1://count.analytics.invalid/counter.js?site=5c1e0b7a9d3f4e2a  "
                         "https://views.analytics.invalid/view.js?site=1260000000")
                     .arg(scheme));
        QCOMPARE(evaluate(*counter, "getComputedStyle(document.scripts[2].parentNode).display").toString(),
                 QString("none"));
    }
};

LUMORA_TEST(AnalysisTest)
#include "tst_analysis.moc"
