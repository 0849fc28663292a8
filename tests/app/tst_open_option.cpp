/*
 * Runs the real lumora binary as a child process, the way a user would with --open, against a demo
 * backend that initTestCase starts once and cleanupTestCase kills. The demo() helper sends HTTP
 * requests straight to that backend to prepare state, such as likes or a sign-in, before the app
 * runs. lumora() launches the binary with every host pointed at the backend, and screenshotOf()
 * adds --screenshots and loads the PNG it writes. Results are judged from that picture's size and
 * colour count and from the backend's request log, so every test depends on base being set first.
 */
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/UserDefaults.h"
#include "support/TestChild.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Distinct colours of a picture: a screen that shows loaded pictures has
// thousands, a screen still waiting for its data a few hundred at most.
int colourCount(const QImage& image) {
    // The set keeps each colour once, so its size is the count of distinct colours no matter how
    // many pixels share one.
    QSet<QRgb> colours;
    // Converting to RGB32 gives every pixel exactly one 32-bit QRgb with a fixed alpha, which the
    // scan-line cast below relies on whatever format the PNG loaded in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(line[x]);
    }
    // QSet::size() returns qsizetype, narrowed here to int.
    return int(colours.size());
}

} // namespace

// `lumora --open NAME [--args JSON] [--screenshots DIR]`, run as a user runs
// it, against the demo backend.
class OpenOptionTest : public QObject {
    Q_OBJECT

    QProcess server;
    // Directory for demo.log, which the backend writes. initTestCase checks that it was created.
    QTemporaryDir serverLogDir;
    QString base;
    QNetworkAccessManager net;

    // The test binary sits one folder below the build root, so the app is found at ../src/lumora
    // relative to it.
    static QString binDir() { return QCoreApplication::applicationDirPath() + "/.."; }

    static QString screensDir() {
        // LUMORA_SCREENS_DIR overrides the output folder. Without it, pictures go to "screens"
        // under the current working directory.
        const QString dir = QString::fromUtf8(qgetenv("LUMORA_SCREENS_DIR"));
        return dir.isEmpty() ? QDir::current().filePath("screens") : dir;
    }

    // Rereads the whole log on each call, because the backend keeps appending. An unreadable log
    // gives an empty string, so the contains checks fail instead of erroring.
    QString serverLog() const {
        QFile log(serverLogDir.filePath("demo.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QJsonObject demo(const QString& method, const QString& path, const QUrlQuery& params) {
        QNetworkRequest request;
        QNetworkReply* reply;
        // POST sends the parameters as a form-encoded body. Any other method appends them to the
        // URL as a query.
        if (method == "POST") {
            request.setUrl(QUrl(base + path));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = net.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
        } else {
            QUrl url(base + path);
            url.setQuery(params);
            request.setUrl(url);
            reply = net.get(request);
        }
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The spy is connected only after the request was made, so a reply that has already
        // finished would never signal again. Waiting is skipped in that case.
        if (!reply->isFinished()) done.wait(testsupport::kChildPatienceMs);
        // Deletion is deferred to the event loop, so reading the reply on the next line is still
        // valid. A timed-out or non-JSON reply yields an empty object.
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    struct Run {
        // Stays -1 when the app fails to start, times out or crashes, so any check for status 0 or
        // 2 fails in those cases.
        int status = -1;
        QString errors;
    };

    Run lumora(const QStringList& args, const QString& home) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three service hosts point at the one demo backend.
        for (const char* host : {"LUMORA_API_BASE", "LUMORA_WEB_BASE", "LUMORA_LOOKUP_BASE"})
            env.insert(host, base);
        env.insert("LUMORA_HOME", home);
        env.insert("LUMORA_WRITE_KEY", "demo-write-key-0123456789abc");
        env.insert("LUMORA_SIGN_KEY", "demo-sign-key-0123456789abcd");
        env.insert("LUMORA_PASSWORD_SALT", "demosalt");
        // The offscreen platform lets the app create and render windows without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        app.setProcessEnvironment(env);
        if (!testsupport::startChild(app, binDir() + "/src/lumora", args) ||
            !app.waitForFinished(testsupport::kChildPatienceMs)) {
            // A child that timed out is killed and reaped before the default Run is returned, so
            // no process outlives the test.
            app.kill();
            app.waitForFinished(testsupport::kChildPatienceMs);
            return {};
        }
        // The exit code counts only for a normal exit. A crash reports -1.
        return {app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1,
                QString::fromUtf8(app.readAllStandardError())};
    }

    // Runs --open NAME with --screenshots and gives the picture it wrote.
    QImage screenshotOf(const QString& name, const QStringList& extra, const QString& home) {
        const QString file = QDir(screensDir()).filePath("open-" + name + ".png");
        // Deleting any earlier picture first means a run that writes none cannot pass on a stale
        // file.
        QFile::remove(file);
        const Run run =
            lumora(QStringList{"--open", name} + extra + QStringList{"--screenshots", screensDir()}, home);
        if (run.status != 0) qWarning().noquote() << run.errors;
        // A failed run returns a null image after its stderr has been printed, so callers' isNull
        // checks fail with the reason visible.
        return run.status == 0 ? QImage(file) : QImage();
    }

private slots:
    void initTestCase() {
        QVERIFY(serverLogDir.isValid());
        QByteArray out;
        // out collects the backend's startup output and is shown if the returned address is not
        // the expected local one.
        base = testsupport::startDemoBackend(server, out, serverLogDir.filePath("demo.log"));
        QVERIFY2(base.startsWith("http://127.0.0.1:"), out.constData());
    }

    void cleanupTestCase() {
        server.kill();
        server.waitForFinished(testsupport::kChildPatienceMs);
    }

    void theAlbumViewerShowsTheAlbumItWasGiven() {
        // The first entry of the backend's special list supplies an album id for --args.
        const QJsonArray latest = demo("GET", "/picture/special", {}).value("data").toArray();
        QVERIFY(!latest.isEmpty());
        const qint64 id = latest.first().toObject().value("id").toInteger();
        QTemporaryDir home;
        const QImage shot = screenshotOf("LMRPhotoBrowserViewController",
                                         {"--args", QStringLiteral("{\"dataID\": %1}").arg(id)}, home.path());
        QVERIFY(!shot.isNull());
        // Compares the logical size, for example 750x1334 at a device pixel ratio of 2 divides to
        // 375x667.
        QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(375, 667));
        QVERIFY(serverLog().contains(QStringLiteral("GET /picture/imageList -> 200")));
        // The log must show that the viewer requested the image list and the first picture of this
        // very album.
        QVERIFY(serverLog().contains(QStringLiteral("GET /img/album%1-p1").arg(id)));
        // Above 2000 colours the pictures have been drawn, and the count is printed if the check
        // fails.
        QVERIFY2(colourCount(shot) > 2000, qPrintable(QString::number(colourCount(shot))));
    }

    void theLikedAlbumsOfASignedInVisitor() {
        // A signed-in visitor (the user record the app keeps in its user
        // defaults) who has liked two albums.
        testsupport::FreshHome home;
        auto user = std::make_shared<LMRUserInfoModel>();
        user->ak = QStringLiteral("open-option-visitor");
        user->uid = core::UserId(7);
        user->nickName = QStringLiteral("访客");
        // Synchronizing flushes the saved user record to disk, so the child app launched on this
        // home finds the visitor signed in.
        UserDefaultsManager::saveObjectValue(platform::recordVariant(user), LMRConstant::KeyUserInfo);
        QVERIFY(platform::UserDefaults::standard().synchronize());
        const QJsonArray latest = demo("GET", "/picture/special", {}).value("data").toArray();
        QVERIFY(latest.size() >= 2);
        // Likes the first two albums through the backend under the visitor's ak. A code of 1 means
        // the backend accepted each like.
        for (int i = 0; i < 2; ++i) {
            const QString id = QString::number(latest.at(i).toObject().value("id").toInteger());
            const QJsonObject liked =
                demo("POST", "/like",
                     QUrlQuery{{"ak", user->ak}, {"t", "token"}, {"id", id}, {"type", "4"}, {"liked", "1"}});
            QCOMPARE(liked.value("code").toInt(), 1);
        }

        const QImage shot = screenshotOf("LMRLikedViewController", {}, home.path());
        QVERIFY(!shot.isNull());
        QVERIFY(serverLog().contains(QStringLiteral("GET /like/my -> 200")));
        QVERIFY2(colourCount(shot) > 2000, qPrintable(QString::number(colourCount(shot))));
    }

    // Account screens of a visitor signed in to a demo account (the record the
    // sign-in answered, kept in the user defaults as the app keeps it).
    void accountScreensOfADemoAccount_data() {
        // An empty identity row skips the sign-in, so the account page is shown signed out.
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::newRow("account security") << "13800000001"
                                          << "LMRAccountSafeViewController"
                                          << "";
        QTest::newRow("change password") << "13800000001"
                                         << "LMRChangePasswordViewController"
                                         << "";
        QTest::newRow("bind an e-mail address") << "13800000001"
                                                << "LMRBindUserInfoViewController"
                                                << R"({"isPhone":false,"type":"email"})";
        QTest::newRow("account page, painter") << "13800000001"
                                               << "LMRAccountViewController"
                                               << "";
        QTest::newRow("account page, signed out") << ""
                                                  << "LMRAccountViewController"
                                                  << "";
    }
    void accountScreensOfADemoAccount() {
        QFETCH(QString, identity);
        QFETCH(QString, name);
        QFETCH(QString, args);
        // Uppercase hex MD5 of the password followed by the salt that lumora() also passes as
        // LUMORA_PASSWORD_SALT, which is the form the login endpoint takes.
        const QString digest =
            QString::fromLatin1(
                QCryptographicHash::hash(QByteArray("123456demosalt"), QCryptographicHash::Md5).toHex())
                .toUpper();
        testsupport::FreshHome home;
        if (!identity.isEmpty()) {
            const QJsonObject signedIn =
                demo("POST", "/user/login", {{"identity", identity}, {"password", digest}});
            QCOMPARE(signedIn.value("code").toInt(), 1);
            // The user record is built from the response's info object, and its ak comes from the
            // top level of the response.
            auto user = std::make_shared<LMRUserInfoModel>(signedIn.value("info").toObject().toVariantMap());
            user->ak = signedIn.value("ak").toString();
            UserDefaultsManager::saveObjectValue(platform::recordVariant(user), LMRConstant::KeyUserInfo);
            QVERIFY(platform::UserDefaults::standard().synchronize());
        }
        const QString avatar = QStringLiteral("GET /img/avatar-10001");
        // The log spans every test, so avatar requests are counted before the run and only an
        // increase is credited to this screen.
        const qsizetype avatarsBefore = serverLog().count(avatar);
        const QImage shot =
            screenshotOf(name, args.isEmpty() ? QStringList{} : QStringList{"--args", args}, home.path());
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(375, 667));
        // The account page shows the demo's avatar of the signed-in painter.
        if (name == "LMRAccountViewController" && !identity.isEmpty())
            QVERIFY(serverLog().count(avatar) > avatarsBefore);
    }

    // --help in one language: the lines Qt adds (usage, the help options)
    // and the application's options alike, with the options' names and
    // their values' names as they are typed.
    void theHelpIsInOneLanguage() {
        // Without Qt's Chinese catalogue, Qt's own help lines stay English, so the test is skipped
        // rather than failed.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese catalogue is not installed: Qt's own lines of the help are in English");
        QProcess app;
        // Where there is no display at all (a remote shell): help needs none.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing every display variable shows that --help works with no platform or display at
        // all.
        for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(display);
        app.setProcessEnvironment(env);
        QVERIFY(testsupport::startChild(app, binDir() + "/src/lumora", {"--help"}));
        QVERIFY(app.waitForFinished(testsupport::kChildPatienceMs));
        QCOMPARE(app.exitCode(), 0);
        // Less the program's path, which the usage line names.
        const QString help =
            QString::fromUtf8(app.readAllStandardOutput()).replace(binDir() + "/src/lumora", "lumora");
        for (const char* said : {"用法", "--help", "--push <JSON>", "--shortcut <TYPE>",
                                 "--screenshots <DIR>", "--open <NAME>", "--args <JSON>"})
            QVERIFY2(help.contains(QString::fromUtf8(said)), qPrintable(help));
        // Names (Original, News, DIR/open-NAME.png) stand in Chinese
        // sentences; two English words in a row are an English one.
        static const QRegularExpression english(QStringLiteral("\\b[A-Za-z]{2,} +[A-Za-z]{2,}\\b"));
        // Checking line by line lets a failure print just the offending line.
        for (const QString& line : help.split('\n'))
            QVERIFY2(!line.contains(english), qPrintable(line));
    }

    void refusedOptionsExitWithStatusTwo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("said");
        // The unknown-screen error must also list the registered screens, each on its own line
        // indented by two spaces.
        QTest::newRow("unknown screen, the registered ones listed")
            << QStringList{"--open", "LMRNoSuchViewController"}
            << QStringList{"no screen is registered as \"LMRNoSuchViewController\"",
                           "\n  LMRLikedViewController\n", "\n  LMRPhotoBrowserViewController\n"};
        QTest::newRow("arguments that are a list")
            << QStringList{"--open", "LMRLikedViewController", "--args", "[1, 2]"}
            << QStringList{"--args must be a JSON object"};
        QTest::newRow("arguments that are no JSON")
            << QStringList{"--open", "LMRLikedViewController", "--args", "{dataID: 1"}
            << QStringList{"--args must be a JSON object"};
        // --args given without --open must be refused with a message naming --open NAME.
        QTest::newRow("arguments without a screen")
            << QStringList{"--args", "{}"} << QStringList{"--open NAME"};
    }
    void refusedOptionsExitWithStatusTwo() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, said);
        QTemporaryDir home;
        // Each refused run gets its own empty home, so no saved state affects parsing.
        const Run run = lumora(args, home.path());
        // Status 2 marks refused options, as distinct from 0 for success and -1 for a crash or
        // timeout.
        QCOMPARE(run.status, 2);
        for (const QString& text : said)
            QVERIFY2(run.errors.contains(text), qPrintable(run.errors));
    }
};

LUMORA_TEST(OpenOptionTest)
#include "tst_open_option.moc"
