/*
 * Exercises the shared image loader and the downloader beneath it against a fake HTTP server
 * inside a fresh home folder. Each loader case registers replies on the fake server and starts
 * loads whose completions are recorded in an Outcome. It then waits with the TRY_ macros and
 * checks the image, the error, the request count and both caches. The loader is one process-wide
 * object, so init restores its memory cache, limit and timeout, and cleanup insists it is idle
 * with no active downloads before the server goes away. The downloader cases check the raw byte
 * fetch, which reports bytes and HTTP errors but writes nothing to the cache.
 */
#include "platform/base/ImageLoader.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <memory>

using namespace platform;
using testsupport::FakeApi;
using testsupport::FakeReply;

namespace {

// Records what a completion delivered: how often it ran, the last image and error, and whether
// every call ran on the application's main thread. onMainThread starts true and is ANDed on each
// call, so one call on another thread leaves it false for good.
struct Outcome {
    int calls = 0;
    QImage image;
    ImageLoadError error;
    bool onMainThread = true;

    // The lambda captures this, so the Outcome has to stay alive for as long as the load can still
    // call back; the tests keep each one on the stack until they have stopped waiting.
    ImageLoader::Completion completion() {
        return [this](const QImage& i, const ImageLoadError& e) {
            ++calls;
            image = i;
            error = e;
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        };
    }
};

// Serves the bytes as image/jpeg; a nonzero delayMs holds the reply back, so a test can cancel or
// join a load while it is still in flight.
FakeReply jpegReply(const QByteArray& bytes, int delayMs = 0) {
    FakeReply r = FakeReply::raw(bytes, "image/jpeg");
    r.delayMs = delayMs;
    return r;
}

} // namespace

// Registered so the error kind can be a column in the QTest data tables below.
Q_DECLARE_METATYPE(ImageLoadError::Kind)

class ImageLoaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<FakeApi> api;
    // Every case shares this one loader, which is why init resets its caches and settings rather
    // than making a new one.
    ImageLoader& loader = ImageLoader::shared();

    // Builds addresses on the fake server's base URL, so it can only be used after init has
    // created api.
    QUrl url(const QString& path) const { return QUrl(api->baseUrl() + path); }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        api = std::make_unique<FakeApi>();
        // An earlier case may have filled memory, shrunk the limit or shortened the timeout; these
        // three calls put the shared loader back to its defaults.
        loader.clearMemory();
        loader.setMemoryLimit(ImageLoader::DefaultMemoryLimit);
        loader.downloader().setTimeoutMs(ImageDownloader::DefaultTimeoutMs);
    }
    void cleanup() {
        // Checked before api.reset() so that no load is still talking to the fake server when it
        // is destroyed.
        TRY_VERIFY(loader.isIdle());
        QCOMPARE(loader.downloader().activeCount(), 0);
        api.reset();
        home.reset();
    }

    // Follows one URL through all three sources: the network (asynchronous), then memory
    // (synchronous, no token), then, after clearMemory, the disk (asynchronous, no request).
    void picturesComeFromMemoryThenDiskWithoutASecondRequest() {
        const QByteArray bytes = testsupport::jpeg(Qt::red, 64, 48);
        api->on("GET", "/pics/a.jpg", jpegReply(bytes));
        const QUrl u = url("/pics/a.jpg?imageView2/1/w/360/h/360");

        Outcome first;
        const ImageLoadToken token = loader.load(u, {}, first.completion());
        QVERIFY(token.isValid());
        // A network load never completes inside load(); the answer arrives later from the event
        // loop.
        QCOMPARE(first.calls, 0);
        TRY_COMPARE(first.calls, 1);
        QVERIFY(!first.error);
        QCOMPARE(first.image.size(), QSize(64, 48));
        QVERIFY(testsupport::looksLike(first.image, Qt::red));
        QVERIFY(first.onMainThread);
        // Only one request is made, and the query string reaches the server unchanged, separate
        // from the path.
        QCOMPARE(api->count(), 1);
        QCOMPARE(api->last().method, QString("GET"));
        QCOMPARE(api->last().path, QString("/pics/a.jpg"));
        QCOMPARE(api->last().query.value(0).first, QString("imageView2/1/w/360/h/360"));

        // The disk copy holds the bytes as received, under a hashed name.
        const QFileInfo file(loader.diskCacheFile(u));
        QCOMPARE(file.absolutePath(), QDir(home->path()).filePath("Caches/ImageCache"));
        // The entry is named by 40 lowercase hex digits, so no part of the URL appears in the file
        // name.
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(file.fileName()).hasMatch());
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        Outcome fromMemory;
        const ImageLoadToken none = loader.load(u, {}, fromMemory.completion());
        QCOMPARE(fromMemory.calls, 1); // before load() returned
        // When the answer was already delivered from memory there is nothing left to cancel, so
        // the token is invalid.
        QVERIFY(!none.isValid());
        QVERIFY(testsupport::looksLike(fromMemory.image, Qt::red));

        loader.clearMemory();
        Outcome fromDisk;
        loader.load(u, {}, fromDisk.completion());
        // A disk hit is also delivered later, not inside load().
        QCOMPARE(fromDisk.calls, 0);
        TRY_COMPARE(fromDisk.calls, 1);
        QVERIFY(!fromDisk.error);
        QVERIFY(testsupport::looksLike(fromDisk.image, Qt::red));
        QCOMPARE(api->count(), 1);

        loader.clearMemory();
        // cachedImage reads the disk copy synchronously once memory is empty; for an address that
        // was never loaded it returns a null image and makes no request.
        QVERIFY(testsupport::looksLike(loader.cachedImage(u), Qt::red));
        QVERIFY(loader.cachedImage(url("/pics/never.jpg")).isNull());
    }

    // A large progressive JPEG, so progress can be reported more than once. Received counts must
    // never go down, the last report must be (size, size), and the expected total in every report
    // is the full body size.
    void progressIsReportedUpToTheFullSize() {
        const QByteArray bytes = testsupport::jpeg(QColor(30, 120, 200), 600, 600, true);
        QVERIFY(bytes.size() > 100'000);
        api->on("GET", "/big.jpg", jpegReply(bytes));
        QList<QPair<qint64, qint64>> reports;
        Outcome done;
        loader.load(
            url("/big.jpg"),
            [&](qint64 received, qint64 expected) {
                reports.append({received, expected});
            },
            done.completion());
        TRY_COMPARE(done.calls, 1);
        QVERIFY(!done.error);
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last(), (QPair<qint64, qint64>(bytes.size(), bytes.size())));
        for (int i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].first >= reports[i - 1].first);
        for (const auto& r : reports)
            QCOMPARE(r.second, qint64(bytes.size()));
    }

    // Three ways to stop a load: cancel the token during a download, cancel it while the planted
    // disk copy is being read, or destroy the context object during a download.
    void cancelledLoadNeverCompletes_data() {
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("byContext");
        QTest::newRow("while downloading") << false << false;
        QTest::newRow("while reading the disk cache") << true << false;
        QTest::newRow("context destroyed while downloading") << false << true;
    }
    void cancelledLoadNeverCompletes() {
        QFETCH(bool, onDisk);
        QFETCH(bool, byContext);
        api->on("GET", "/slow.jpg", jpegReply(testsupport::jpeg(Qt::green), 300));
        const QUrl u = url("/slow.jpg");
        if (onDisk) {
            // Plants a valid JPEG under the URL's cache name, so this load takes the disk path and
            // never makes a request.
            QDir().mkpath(loader.diskCachePath());
            QFile f(loader.diskCacheFile(u));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(testsupport::jpeg(Qt::green));
        }

        Outcome cancelled;
        int progressCalls = 0;
        auto* context = new QObject;
        const ImageLoadToken token = loader.load(
            u, [&](qint64, qint64) { ++progressCalls; }, cancelled.completion(), context);
        // Waits until the request has reached the server, so the cancel hits a download that is
        // already in flight.
        if (!onDisk) QVERIFY(api->waitFor(1, "/slow.jpg"));
        if (byContext)
            delete context;
        else
            token.cancel();
        // Cancelling has to leave the loader idle with no downloads running, or cleanup would
        // fail.
        TRY_VERIFY(loader.isIdle());
        QCOMPARE(loader.downloader().activeCount(), 0);

        // Load again and wait for it: the cancelled answer would have come by now.
        Outcome again;
        loader.load(u, {}, again.completion());
        TRY_COMPARE(again.calls, 1);
        QVERIFY(testsupport::looksLike(again.image, Qt::green));
        QCOMPARE(cancelled.calls, 0);
        QCOMPARE(progressCalls, 0);
        // An aborted download leaves nothing behind: the second load asked again.
        QCOMPARE(api->count("/slow.jpg"), onDisk ? 0 : 2);
        // In the byContext row the context was already deleted above.
        if (!byContext) delete context;
        token.cancel(); // long finished: harmless
    }

    // Two loads of one URL share a fetch; in the second row the first caller cancels, and this
    // must not stop the fetch for the other.
    void requestsForOneUrlShareOneFetch_data() {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("both wait") << false;
        QTest::newRow("first cancelled") << true;
    }
    void requestsForOneUrlShareOneFetch() {
        QFETCH(bool, cancelFirst);
        api->on("GET", "/shared.jpg", jpegReply(testsupport::jpeg(Qt::blue, 640, 480, true), 150));
        Outcome a, b;
        QList<qint64> progressA, progressB;
        const ImageLoadToken ta = loader.load(
            url("/shared.jpg"), [&](qint64 r, qint64) { progressA << r; }, a.completion());
        const ImageLoadToken tb = loader.load(
            url("/shared.jpg"), [&](qint64 r, qint64) { progressB << r; }, b.completion());
        // Each caller gets its own token with its own id, even though they share one fetch, so
        // cancelling ta detaches only caller a.
        QVERIFY(ta.isValid() && tb.isValid() && ta.id() != tb.id());
        if (cancelFirst) ta.cancel();
        TRY_COMPARE(b.calls, 1);
        TRY_VERIFY(loader.isIdle());
        QCOMPARE(a.calls, cancelFirst ? 0 : 1);
        QVERIFY(testsupport::looksLike(b.image, Qt::blue));
        if (!cancelFirst) {
            QCOMPARE(a.image, b.image);
            // Both waiters see the same progress sequence, because it comes from the single shared
            // fetch.
            QCOMPARE(progressA, progressB);
        } else {
            QVERIFY(progressA.isEmpty());
        }
        QVERIFY(!progressB.isEmpty());
        // Exactly one request, whether or not a caller cancelled.
        QCOMPARE(api->count("/shared.jpg"), 1);
    }

    // An HTTP status error carries that status as its code. A body that does not decode is
    // NotAnImage whatever content type it was sent with. An empty 200 body is EmptyReply. Kinds
    // that are not HTTP errors report code 0.
    void failedLoadsCacheNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<ImageLoadError::Kind>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("404") << FakeReply::raw("not here", "text/plain", 404) << ImageLoadError::Kind::Http
                             << 404;
        QTest::newRow("500") << FakeReply::raw("", "text/plain", 500) << ImageLoadError::Kind::Http << 500;
        QTest::newRow("html instead of a picture")
            << FakeReply::raw("<html>login</html>", "text/html") << ImageLoadError::Kind::NotAnImage << 0;
        QTest::newRow("jpeg type, text body")
            << FakeReply::raw("{\"code\":0}", "image/jpeg") << ImageLoadError::Kind::NotAnImage << 0;
        QTest::newRow("empty body") << FakeReply::raw("", "image/jpeg") << ImageLoadError::Kind::EmptyReply
                                    << 0;
    }
    void failedLoadsCacheNothing() {
        QFETCH(FakeReply, reply);
        QFETCH(ImageLoadError::Kind, kind);
        QFETCH(int, code);
        api->on("GET", "/bad.jpg", reply);
        Outcome out;
        loader.load(url("/bad.jpg"), {}, out.completion());
        TRY_COMPARE(out.calls, 1);
        QVERIFY(out.image.isNull());
        QCOMPARE(out.error.kind, kind);
        QCOMPARE(out.error.code, code);
        QVERIFY(!QFile::exists(loader.diskCacheFile(url("/bad.jpg"))));
        // A failure adds nothing to either cache: no file, zero disk size and zero memory cost.
        QCOMPARE(loader.diskCacheSize(), 0);
        QCOMPARE(loader.memoryCost(), 0);

        Outcome again;
        loader.load(url("/bad.jpg"), {}, again.completion());
        TRY_COMPARE(again.calls, 1);
        // Failures are not remembered, so the second load asks the server again.
        QCOMPARE(api->count("/bad.jpg"), 2);
    }

    // The planted entry is the first 12 bytes of a real JPEG followed by filler bytes, so it
    // starts like a JPEG but cannot be decoded.
    void damagedCacheFileIsDroppedAndFetchedAgain() {
        api->on("GET", "/c.jpg", jpegReply(testsupport::jpeg(Qt::yellow)));
        const QUrl u = url("/c.jpg");
        const QString path = loader.diskCacheFile(u);
        auto damage = [&] {
            QDir().mkpath(loader.diskCachePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(testsupport::jpeg(Qt::yellow).left(12) + QByteArray(64, '\xff'));
        };
        damage();
        // cachedImage returns null for the damaged entry and also deletes the file.
        QVERIFY(loader.cachedImage(u).isNull());
        QVERIFY(!QFile::exists(path));

        damage();
        Outcome out;
        loader.load(u, {}, out.completion());
        TRY_COMPARE(out.calls, 1);
        QVERIFY(!out.error);
        QVERIFY(testsupport::looksLike(out.image, Qt::yellow));
        // One request in total, because the earlier cachedImage call only looked at the disk.
        QCOMPARE(api->count("/c.jpg"), 1);
        loader.clearMemory();
        // The fetched bytes replaced the damaged file, so the picture now comes back from disk
        // alone.
        QVERIFY(testsupport::looksLike(loader.cachedImage(u), Qt::yellow));
    }

    // Something planted in an entry's place is not waited on, on the calling
    // thread or the loader's own: the picture is fetched, and written in its
    // place where that can be done.
    void aCacheEntryThatIsNotAFileIsFetchedAgain_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a link to a pipe") << "link";
        QTest::newRow("a folder") << "folder";
    }
    void aCacheEntryThatIsNotAFileIsFetchedAgain() {
        QFETCH(QString, what);
        api->on("GET", "/p.jpg", jpegReply(testsupport::jpeg(Qt::green)));
        const QUrl u = url("/p.jpg");
        const QString path = loader.diskCacheFile(u);
        QDir().mkpath(loader.diskCachePath());
        std::unique_ptr<testsupport::PlantedPipe> pipe;
        if (what == "folder") {
            QVERIFY(QDir().mkpath(path + "/inner"));
        } else {
            // For "pipe" the pipe sits at the cache path itself; for "link" it lives in the home
            // folder and the cache path becomes a link to it.
            pipe = std::make_unique<testsupport::PlantedPipe>(what == "pipe" ? path : home->path() + "/pipe");
            QVERIFY(pipe->isValid());
            if (what == "link") {
                QVERIFY(QFile::link(home->path() + "/pipe", path));
                // ignoreMessage also makes the test fail if this warning about replacing the link
                // is never logged.
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("replaced a link"));
            }
        }
        QVERIFY(loader.cachedImage(u).isNull());
        Outcome out;
        loader.load(u, {}, out.completion());
        TRY_COMPARE(out.calls, 1);
        QVERIFY(!out.error);
        QVERIFY(testsupport::looksLike(out.image, Qt::green));
        QCOMPARE(api->count("/p.jpg"), 1);
        QCOMPARE(QFileInfo(path).isDir(), what == "folder"); // a folder is left alone
        if (what != "folder") {
            // A pipe, or a link to one, is replaced by a regular file holding the fetched picture.
            QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
            loader.clearMemory();
            QVERIFY(testsupport::looksLike(loader.cachedImage(u), Qt::green));
        }
    }

    // Two loads leave two files on disk; clearDisk removes the folder itself, not just its files.
    void clearDiskEmptiesTheFolder() {
        api->on("GET", "/1.jpg", jpegReply(testsupport::jpeg(Qt::red)));
        api->on("GET", "/2.jpg", jpegReply(testsupport::jpeg(Qt::blue)));
        Outcome one, two;
        loader.load(url("/1.jpg"), {}, one.completion());
        loader.load(url("/2.jpg"), {}, two.completion());
        TRY_VERIFY(one.calls == 1 && two.calls == 1);
        QVERIFY(loader.diskCacheSize() > 0);
        QCOMPARE(QDir(loader.diskCachePath()).entryList(QDir::Files).size(), 2);

        QVERIFY(loader.clearDisk());
        QVERIFY(!QDir(loader.diskCachePath()).exists());
        QCOMPARE(loader.diskCacheSize(), 0);
        QVERIFY(loader.clearDisk()); // nothing left to remove is still a success

        loader.clearMemory();
        Outcome again;
        loader.load(url("/1.jpg"), {}, again.completion());
        TRY_COMPARE(again.calls, 1);
        // With both caches empty, the picture has to be requested from the server again.
        QCOMPARE(api->count("/1.jpg"), 2);
    }

    void memoryCacheIsBoundedByBytes() {
        // Worked number: 100×100 RGB32 is 40 000 bytes, so the limit is 100 000. Two pictures fit
        // and a third does not, which leaves the cost at exactly 80 000 after four loads.
        const qint64 onePicture = QImage(100, 100, QImage::Format_RGB32).sizeInBytes();
        loader.setMemoryLimit(onePicture * 2 + onePicture / 2);
        for (int i = 0; i < 4; ++i) {
            const QString path = QString("/m%1.jpg").arg(i);
            api->on("GET", path, jpegReply(testsupport::jpeg(Qt::gray, 100, 100)));
            Outcome out;
            loader.load(url(path), {}, out.completion());
            TRY_COMPARE(out.calls, 1);
            // The limit must hold after every insert, not just at the end.
            QVERIFY(loader.memoryCost() <= loader.memoryLimit());
        }
        QCOMPARE(loader.memoryCost(), onePicture * 2);
        // Evicted pictures are still on disk.
        Outcome first;
        loader.load(url("/m0.jpg"), {}, first.completion());
        // The evicted /m0 comes from disk: asynchronously, and still with only one request.
        QCOMPARE(first.calls, 0);
        TRY_COMPARE(first.calls, 1);
        QCOMPARE(api->count("/m0.jpg"), 1);
    }

    // Pictures decode into the memory of pictures let go before (here a larger
    // one, so its rows are wider than the next picture's): each comes out as a
    // decode of its own bytes, from the server and from the disk.
    void picturesDecodedIntoMemoryLetGoAreWhole() {
        const QByteArray larger = testsupport::jpeg(Qt::red, 320, 240, true);
        const QByteArray smaller = testsupport::jpeg(QColor("#3366CC"), 300, 230, true);
        api->on("GET", "/larger.jpg", jpegReply(larger));
        api->on("GET", "/smaller.jpg", jpegReply(smaller));
        // Decoded directly from the same bytes, without the loader, as a reference.
        const QImage expected = QImage::fromData(smaller);
        // In the first pass /smaller.jpg comes from the server; that pass writes it to disk, so
        // the second pass reads it from disk.
        for (const char* from : {"server", "disk"}) {
            {
                Outcome before;
                loader.load(url("/larger.jpg"), {}, before.completion());
                TRY_COMPARE(before.calls, 1);
                QVERIFY(!before.image.isNull());
            }
            loader.clearMemory(); // the larger picture is let go
            Outcome out;
            loader.load(url("/smaller.jpg"), {}, out.completion());
            TRY_COMPARE(out.calls, 1);
            QVERIFY2(out.image == expected, from);
            loader.clearMemory();
        }
        QCOMPARE(api->count("/smaller.jpg"), 1);
    }

    // Each row is an address the loader must refuse before sending anything: empty, no scheme, a
    // local file, a scheme it does not fetch, or no host.
    void unusableUrlsFailWithoutARequest_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("no scheme") << "not a url";
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x.jpg";
        QTest::newRow("no host") << "http:///x.jpg";
    }
    void unusableUrlsFailWithoutARequest() {
        QFETCH(QString, address);
        Outcome out;
        const ImageLoadToken token = loader.load(QUrl(address), {}, out.completion());
        // A refused address still completes later, never inside load().
        QCOMPARE(out.calls, 0);
        TRY_COMPARE(out.calls, 1);
        QCOMPARE(out.error.kind, ImageLoadError::Kind::InvalidUrl);
        QVERIFY(loader.cachedImage(QUrl(address)).isNull());

        QByteArray data = "unset";
        ImageLoadError error;
        // The downloader checks addresses itself as well, and reports InvalidUrl with empty data.
        loader.downloader().download(QUrl(address), ImageDownloader::Priority::Low, {},
                                     [&](const QByteArray& d, const ImageLoadError& e) {
                                         data = d;
                                         error = e;
                                     });
        TRY_COMPARE(error.kind, ImageLoadError::Kind::InvalidUrl);
        QVERIFY(data.isEmpty());
        // Neither refusal made a request.
        QCOMPARE(api->count(), 0);
    }
};

// The downloader hands over bytes as they came, whatever they are, and caches nothing.
class ImageDownloaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FreshHome> home;
    std::unique_ptr<FakeApi> api;
    // The very downloader the shared loader uses, so timeouts set here also apply to the loader.
    ImageDownloader& downloader = ImageLoader::shared().downloader();

    // Records what a download delivered: the number of calls, the last data and error, and every
    // progress report.
    struct Result {
        int calls = 0;
        QByteArray data;
        ImageLoadError error;
        QList<QPair<qint64, qint64>> progress;
    };
    // The lambdas capture r by reference, so r has to outlive the download or the download has to
    // be cancelled first.
    ImageLoadToken fetch(const QString& path, Result& r, QObject* context = nullptr) {
        return downloader.download(
            QUrl(api->baseUrl() + path), ImageDownloader::Priority::Low,
            [&r](qint64 a, qint64 b) {
                r.progress.append({a, b});
            },
            [&r](const QByteArray& d, const ImageLoadError& e) {
                ++r.calls;
                r.data = d;
                r.error = e;
            },
            context);
    }

private slots:
    void init() {
        home = std::make_unique<testsupport::FreshHome>();
        api = std::make_unique<FakeApi>();
        downloader.setTimeoutMs(ImageDownloader::DefaultTimeoutMs);
    }
    void cleanup() {
        TRY_COMPARE(downloader.activeCount(), 0);
        // Restores the default after silenceLongerThanTheTimeoutFails shortened it, since the
        // downloader is shared.
        downloader.setTimeoutMs(ImageDownloader::DefaultTimeoutMs);
        api.reset();
        home.reset();
    }

    // The downloader does no decoding, so any 200 body counts as success, even plain text. Only an
    // HTTP status error or an empty body gives an error.
    void answersArriveAsTheyCame_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<ImageLoadError::Kind>("kind");
        QTest::addColumn<int>("code");
        const QByteArray picture = testsupport::jpeg(Qt::magenta, 300, 200, true);
        QTest::newRow("picture") << FakeReply::raw(picture, "image/jpeg") << ImageLoadError::Kind::None << 0;
        QTest::newRow("any bytes") << FakeReply::raw("plain text", "text/plain") << ImageLoadError::Kind::None
                                   << 0;
        QTest::newRow("404") << FakeReply::raw("gone", "text/plain", 404) << ImageLoadError::Kind::Http
                             << 404;
        QTest::newRow("503") << FakeReply::raw("busy", "text/plain", 503) << ImageLoadError::Kind::Http
                             << 503;
        QTest::newRow("empty") << FakeReply::raw("", "image/jpeg") << ImageLoadError::Kind::EmptyReply << 0;
    }
    void answersArriveAsTheyCame() {
        QFETCH(FakeReply, reply);
        QFETCH(ImageLoadError::Kind, kind);
        QFETCH(int, code);
        api->on("GET", "/file.jpg", reply);
        Result r;
        fetch("/file.jpg", r);
        QCOMPARE(r.calls, 0);
        TRY_COMPARE(r.calls, 1);
        QCOMPARE(r.error.kind, kind);
        QCOMPARE(r.error.code, code);
        // On an error the data is empty; for example, the 404 row's body "gone" is not passed on.
        QCOMPARE(r.data, r.error ? QByteArray() : reply.body);
        if (!r.error)
            QCOMPARE(r.progress.last(), (QPair<qint64, qint64>(reply.body.size(), reply.body.size())));
        // Downloading writes nothing to the loader's disk cache.
        QCOMPARE(ImageLoader::shared().diskCacheSize(), 0);
        QCOMPARE(api->last().method, QString("GET"));
    }

    void silenceLongerThanTheTimeoutFails() {
        // A 100 ms timeout against a reply held back 600 ms, so the download fails with Timeout
        // and empty data.
        downloader.setTimeoutMs(100);
        api->on("GET", "/stuck.jpg", jpegReply(testsupport::jpeg(Qt::red), 600));
        Result r;
        fetch("/stuck.jpg", r);
        TRY_COMPARE(r.calls, 1);
        QCOMPARE(r.error.kind, ImageLoadError::Kind::Timeout);
        QVERIFY(r.data.isEmpty());
    }

    void cancelledDownloadsStaySilent_data() {
        QTest::addColumn<bool>("byContext");
        QTest::newRow("token") << false;
        QTest::newRow("context destroyed") << true;
    }
    void cancelledDownloadsStaySilent() {
        QFETCH(bool, byContext);
        api->on("GET", "/slow.jpg", jpegReply(testsupport::jpeg(Qt::red), 200));
        api->on("GET", "/after.jpg", jpegReply(testsupport::jpeg(Qt::red), 300));
        Result cancelled, after;
        auto context = std::make_unique<QObject>();
        const ImageLoadToken token = fetch("/slow.jpg", cancelled, context.get());
        QVERIFY(api->waitFor(1, "/slow.jpg"));
        if (byContext)
            context.reset();
        else
            token.cancel();
        // The active count drops to zero at once when a download is cancelled, so no TRY is needed
        // here.
        QCOMPARE(downloader.activeCount(), 0);
        // /after.jpg is held back 300 ms, longer than /slow.jpg's 200 ms; by the time it
        // completes, the cancelled answer would have arrived if it had not been dropped.
        fetch("/after.jpg", after);
        TRY_COMPARE(after.calls, 1);
        QCOMPARE(cancelled.calls, 0);
    }
};

LUMORA_TEST(ImageLoaderTest)
LUMORA_TEST(ImageDownloaderTest)

#include "tst_image_loader.moc"
