/*
 * Desktop versions of the platform services. Saving and loading photos run on the global thread
 * pool through runInBackground, and each result reaches its completion with the given context;
 * push tokens and share answers are posted to the main thread. The clipboard falls back to a
 * string kept in the object when the application has no GUI, URL opening is limited to web
 * addresses, the push token is a hash of the device identifier, and sharing only logs and answers
 * that nothing was done.
 */
#include "DesktopServices.h"

#include "Configuration.h"
#include "DeviceIdentifier.h"
#include "MainThread.h"
#include "Scheduler.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QUrlQuery>

namespace platform {

// ---------------------------------------------------------------------------
// Photo library

namespace {

// The inputs are copied into the worker's lambda; folder and stem are worked out on the calling
// thread.
struct SaveJob {
    QImage image;
    QString folder;
    QString stem;
};

// A success carries the asset URL; a failure carries an empty URL and a message.
PhotoSaveResult writePicture(const SaveJob& job) {
    if (job.image.isNull())
        return {false, {}, QStringLiteral("no picture")};
    if (!QDir().mkpath(job.folder))
        return {false, {}, QStringLiteral("cannot create the folder")};
    // Pictures with an alpha channel are written as PNG to keep it; the rest as JPEG at quality
    // 95.
    const bool png = job.image.hasAlphaChannel();
    const QString ext = png ? QStringLiteral("png") : QStringLiteral("jpg");
    // NewOnly makes open fail instead of overwriting, so a taken name moves on: with "s.jpg" and
    // "s-1.jpg" present, "s-2.jpg" is written. At most 1000 names are tried.
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? job.stem : QStringLiteral("%1-%2").arg(job.stem).arg(n);
        QFile file(QDir(job.folder).filePath(name + u'.' + ext));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            // Any other open failure ends the save with the file's error.
            return {false, {}, file.errorString()};
        }
        QImageWriter writer(&file, png ? "PNG" : "JPEG");
        if (!png)
            writer.setQuality(95);
        // The partial file is removed, after its error text is taken.
        if (!writer.write(job.image) || !file.flush()) {
            const QString error = writer.errorString();
            file.remove();
            return {false, {}, error};
        }
        // The name and upper-case extension go into the query, where fileForAssetUrl reads them
        // back.
        QUrl url(QStringLiteral("assets-library://asset/asset.") + ext.toUpper());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), name);
        query.addQueryItem(QStringLiteral("ext"), ext.toUpper());
        url.setQuery(query);
        return {true, url, {}};
    }
    return {false, {}, QStringLiteral("no free file name")};
}

} // namespace

DesktopPhotoLibrary::DesktopPhotoLibrary(const QString& folder) : m_folder(folder) {}

QString DesktopPhotoLibrary::folder() const {
    if (!m_folder.isEmpty())
        return m_folder;
    // An explicit folder wins, then a "lumora" folder in the user's Pictures, then "Pictures" in
    // the data home.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty())
        return QDir(pictures).filePath(QStringLiteral("lumora"));
    return QDir(Configuration::instance().dataHome()).filePath(QStringLiteral("Pictures"));
}

void DesktopPhotoLibrary::saveImage(const QImage& image, SaveCompletion completion, QObject* context) {
    // The stem is the scheduler's time down to milliseconds; writePicture adds a suffix when that
    // name is taken.
    SaveJob job{image, folder(), QStringLiteral("lumora-") + Scheduler::instance().now().toString("yyyyMMdd-HHmmss-zzz")};
    runInBackground<PhotoSaveResult>(
        *QThreadPool::globalInstance(), [job] { return writePicture(job); },
        [completion = std::move(completion)](PhotoSaveResult result) {
            // An empty completion is skipped.
            if (completion)
                completion(result);
        },
        context);
}

QString DesktopPhotoLibrary::fileForAssetUrl(const QUrl& url) const {
    if (!isAssetUrl(url))
        return {};
    const QUrlQuery query(url);
    const QString id = query.queryItemValue(QStringLiteral("id"));
    const QString ext = query.queryItemValue(QStringLiteral("ext")).toLower();
    // The id may hold only letters, digits, ".", "_" and "-" and may not start with ".":
    // "lumora-1" passes, "a/b" and "..x" do not, so the file stays in the folder.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    // The extension was lower-cased, so "JPG" is accepted.
    if (!plainName.match(id).hasMatch() || (ext != QLatin1String("jpg") && ext != QLatin1String("png")))
        return {};
    return QDir(folder()).filePath(id + u'.' + ext);
}

void DesktopPhotoLibrary::imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context) {
    const QString path = fileForAssetUrl(url);
    runInBackground<QImage>(
        *QThreadPool::globalInstance(),
        [path] {
            // An unrecognised URL yields a null image, still delivered to the completion.
            if (path.isEmpty())
                return QImage();
            QImageReader reader(path);
            // The orientation stored in the file is applied to the picture.
            reader.setAutoTransform(true);
            return reader.read();
        },
        [completion = std::move(completion)](QImage image) {
            if (completion)
                completion(image);
        },
        context);
}

// ---------------------------------------------------------------------------
// Pasteboard

namespace {
QClipboard* clipboard() {
    // A QCoreApplication without GUI, or no application at all, has no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

QString DesktopPasteboard::string() const {
    QClipboard* board = clipboard();
    // The fallback lives in this object only and is not shared with other instances.
    return board ? board->text() : m_fallback;
}

void DesktopPasteboard::setString(const QString& text) {
    if (QClipboard* board = clipboard())
        board->setText(text);
    else
        m_fallback = text;
}

// ---------------------------------------------------------------------------
// URL opener

bool DesktopUrlOpener::isAllowed(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A refused URL never reaches QDesktopServices.
bool DesktopUrlOpener::openUrl(const QUrl& url) { return isAllowed(url) && QDesktopServices::openUrl(url); }

// ---------------------------------------------------------------------------
// Push

bool DesktopPushService::isEnabled() { return qgetenv("LUMORA_PUSH").trimmed().toLower() == "on"; }

QByteArray DesktopPushService::installationToken() {
    // SHA-256 of "push:" and the identifier: the same 32 bytes on each call for one installation.
    return QCryptographicHash::hash("push:" + DeviceIdentifier::value().toLatin1(), QCryptographicHash::Sha256);
}

void DesktopPushService::registerForRemoteNotifications(TokenHandler onToken, QObject* context) {
    // Recorded even when refused, so setting LUMORA_PUSH=on later makes
    // isRegisteredForRemoteNotifications true without registering again.
    m_requested = true;
    if (!isEnabled() || !onToken)
        return;
    const QByteArray token = installationToken();
    // The token arrives through a post to the main thread, after this call returns.
    postToMain([onToken = std::move(onToken), token] { onToken(token); }, context);
}

bool DesktopPushService::isRegisteredForRemoteNotifications() const { return m_requested && isEnabled(); }

// ---------------------------------------------------------------------------
// Sound

DesktopSound::DesktopSound() = default;
DesktopSound::~DesktopSound() = default;

bool DesktopSound::hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

bool DesktopSound::play(const QString& path, float volume) {
    if (!QFile::exists(path) || !hasAudioOutput())
        return false;
    // Each play makes a new effect, destroying the previous one.
    m_player = std::make_unique<QSoundEffect>();
    // Paths starting with ":" are Qt resources: ":/s.wav" becomes "qrc:/s.wav".
    m_player->setSource(path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path));
    // The volume is clamped to 0..1, so 1.5 plays at 1.
    m_player->setVolume(qBound(0.0f, volume, 1.0f));
    m_player->play();
    return true;
}

// ---------------------------------------------------------------------------
// Statistics

void DesktopStatisticsService::start(const Settings& settings) {
    // Only kept and marked; nothing is sent.
    m_settings = settings;
    m_started = true;
}

// ---------------------------------------------------------------------------
// Social sharing

bool DesktopSocialService::handleOpenURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Without this, an empty scheme would match an empty messaging-app id.
    if (scheme.isEmpty()) return false;
    // Both sides are lower-cased: app key "ABC" matches scheme "wbabc". An empty key never
    // matches, so a bare "wb" is refused.
    return scheme == m_settings.weChatAppId.toLower() ||
           (!m_settings.appKey.isEmpty() && scheme == QStringLiteral("wb") + m_settings.appKey.toLower());
}

namespace {
const char* targetName(ShareTarget target) {
    switch (target) {
    case ShareTarget::WeChatSession: return "chat";
    case ShareTarget::WeChatTimeline: return "timeline";
    case ShareTarget::SinaWeibo: return "microblog";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}
} // namespace

void DesktopSocialService::post(const SharePost& post, ShareCompletion completion, QObject* context) {
    // One log line per target.
    for (ShareTarget target : post.targets)
        qInfo("share to %s (no sharing service on this system): %s", targetName(target), qUtf8Printable(post.text));
    // The answer is posted to the main thread and always reports the share as not done.
    postToMain(
        [completion = std::move(completion)] {
            if (completion)
                completion({false, QStringLiteral("no sharing service on this system")});
        },
        context);
}

void DesktopSocialService::openSinaWeiboEditor(QWidget*) {
    // The log line carries the default share text, as no editor exists here.
    qInfo("share to %s (no sharing service on this system): %s", targetName(ShareTarget::SinaWeibo),
          qUtf8Printable(shareDefaults().shareText));
}

} // namespace platform
