#include "platform/services/DesktopServices.h"

#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/LogQuote.h"
#include "platform/base/MainThread.h"
#include "platform/base/Scheduler.h"
#include "platform/services/DesktopPhotoPickerView.h"

#include <QApplication>
#include <QAudioDevice>
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QUrlQuery>
#include <cerrno>

namespace platform {

// ---------------------------------------------------------------------------
// Photo library

namespace {

// The values a background save needs, captured by value into the worker lambda so that the worker
// never reads the library object.
struct SaveJob {
    QImage image;
    QString folder;
    QString stem;
};

PhotoSaveResult writePicture(const SaveJob& job) {
    if (job.image.isNull()) return {false, {}, QStringLiteral("no picture")};
    if (!QDir().mkpath(job.folder)) return {false, {}, QStringLiteral("cannot create the folder")};
    // A picture with an alpha channel is kept as PNG so its transparency survives; any other
    // picture becomes a JPEG at quality 95.
    const bool png = job.image.hasAlphaChannel();
    const QString ext = png ? QStringLiteral("png") : QStringLiteral("jpg");
    // Encoded in memory and written whole: Qt's PNG writer leaks its row
    // buffers when the file's write fails under it (a full disk).
    QByteArray encoded;
    // The buffer writes into `encoded`, so after a successful write the bytes are ready to go to
    // the file in one call.
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "PNG" : "JPEG");
    if (!png) writer.setQuality(95);
    if (!writer.write(job.image)) return {false, {}, writer.errorString()};
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? job.stem : QStringLiteral("%1-%2").arg(job.stem).arg(n);
        // Going by the EEXIST case, writeNewFile reports an existing name as EEXIST, and the loop
        // moves on to the next name. Any other nonzero code ends the save with that error's text.
        const int error = DataFolder::writeNewFile(QDir(job.folder).filePath(name + u'.' + ext), encoded);
        if (error == EEXIST) continue;
        if (error) return {false, {}, qt_error_string(error)};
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
    if (!m_folder.isEmpty()) return m_folder;
    // Without a fixed folder, saves go to a "lumora" sub-folder of the user's Pictures location,
    // or to "Pictures" under the data home when the system reports no such location.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) return QDir(pictures).filePath(QStringLiteral("lumora"));
    return QDir(Configuration::instance().dataHome()).filePath(QStringLiteral("Pictures"));
}

// The folder and the stem are worked out on the calling thread before dispatch. Millisecond
// precision in the stem makes clashes between saves rare, and writePicture's numbered names handle
// any that remain.
void DesktopPhotoLibrary::saveImage(const QImage& image, SaveCompletion completion, QObject* context) {
    SaveJob job{image, folder(),
                QStringLiteral("lumora-") + Scheduler::instance().now().toString("yyyyMMdd-HHmmss-zzz")};
    runInBackground<PhotoSaveResult>(
        *QThreadPool::globalInstance(), [job] { return writePicture(job); },
        [completion = std::move(completion)](PhotoSaveResult result) {
            if (completion) completion(result);
        },
        context);
}

// The id must start with a letter, digit, '_' or '-' and may then hold dots, so "../x" or "a/b" is
// rejected and the result stays inside the folder. The extension is compared in lower case, which
// is why the upper-case "JPG" that writePicture writes still matches.
QString DesktopPhotoLibrary::fileForAssetUrl(const QUrl& url) const {
    if (!isAssetUrl(url)) return {};
    const QUrlQuery query(url);
    const QString id = query.queryItemValue(QStringLiteral("id"));
    const QString ext = query.queryItemValue(QStringLiteral("ext")).toLower();
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    if (!plainName.match(id).hasMatch() || (ext != QLatin1String("jpg") && ext != QLatin1String("png")))
        return {};
    return QDir(folder()).filePath(id + u'.' + ext);
}

void DesktopPhotoLibrary::imageForAssetUrl(const QUrl& url, ImageCompletion completion, QObject* context) {
    // The path is resolved before dispatch; a URL that is not one of ours gives an empty path
    // here.
    const QString path = fileForAssetUrl(url);
    runInBackground<QImage>(
        *QThreadPool::globalInstance(), [path] { return Images::readFile(path); },
        [completion = std::move(completion)](QImage image) {
            if (completion) completion(image);
        },
        context);
}

// ---------------------------------------------------------------------------
// Photo pickers

DesktopPhotoPicker::DesktopPhotoPicker(const QString& folder) : m_folder(folder) {}

// Views still on screen are deleted with the picker. A QPointer whose view is already gone yields
// null, and deleting null does nothing.
DesktopPhotoPicker::~DesktopPhotoPicker() {
    for (const auto& view : std::as_const(m_views))
        delete view.data();
    delete m_multi.data();
}

// Unlike the library's folder, the picker starts in the Pictures location itself and falls back to
// the home folder.
QString DesktopPhotoPicker::folder() const {
    if (!m_folder.isEmpty()) return m_folder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

// Only the photo library is offered; camera and other sources are reported unavailable.
bool DesktopPhotoPicker::isSourceTypeAvailable(ImagePickerController::SourceType source) const {
    return source == ImagePickerController::SourceType::PhotoLibrary;
}

QStringList DesktopPhotoPicker::imageSuffixes() {
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("webp")};
}

QStringList DesktopPhotoPicker::movieSuffixes() {
    return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
}

namespace {
// The window a picker shows in: the presenter's, else the one in front.
QWidget* hostWindow(QWidget* presenter) {
    if (presenter) return presenter->window();
    return QApplication::activeWindow();
}

// Disconnects first so that no cancelled or chosen signal reaches an owner once the view is going.
// The view is deleted later because takeDown can run from inside that view's own chosen or
// cancelled handler.
void takeDown(DesktopPhotoPickerView* view) {
    if (!view) return;
    view->disconnect();
    view->hide();
    view->deleteLater();
}
} // namespace

// Movies are recognised by suffix alone and are not decoded. Pictures are read with their stored
// orientation applied, and a file that cannot be read leaves originalImage null. With `edited`,
// editedImage is the square crop of the original.
PickedMedia DesktopPhotoPicker::mediaFromFile(const QString& path, bool edited) {
    PickedMedia media;
    media.url = QUrl::fromLocalFile(path);
    if (movieSuffixes().contains(QFileInfo(path).suffix().toLower())) {
        media.mediaType = MediaType::Movie;
        return media;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    media.originalImage = reader.read();
    if (edited) media.editedImage = squareCrop(media.originalImage);
    return media;
}

DesktopPhotoPickerView* DesktopPhotoPicker::viewFor(const ImagePickerController* picker) const {
    return m_views.value(picker).data();
}

DesktopPhotoPickerView* DesktopPhotoPicker::multiView() const {
    return m_multi.data();
}

void DesktopPhotoPicker::open(ImagePickerController* picker, QWidget* presenter) {
    QWidget* window = hostWindow(presenter);
    // The cancel is posted rather than called, so the controller hears it after open() has
    // returned.
    if (!isSourceTypeAvailable(picker->sourceType()) || !window) {
        postToMain([picker] { picker->cancel(); }, picker);
        return;
    }
    QStringList suffixes = imageSuffixes();
    if (picker->mediaTypes().contains(MediaType::Movie)) suffixes += movieSuffixes();
    // Maximum 1 gives the single-picture look. Movie files are listed only when the controller
    // asks for movies.
    auto* view = new DesktopPhotoPickerView(window, folder(), suffixes, 1);
    m_views.insert(picker, view);
    // The connections use the controller as context and also check the guard, so neither handler
    // runs on a destroyed controller.
    QPointer<ImagePickerController> guard(picker);
    QObject::connect(view, &DesktopPhotoPickerView::cancelled, picker, [guard] {
        if (guard) guard->cancel();
    });
    QObject::connect(view, &DesktopPhotoPickerView::chosen, picker, [guard](const QStringList& files) {
        // Only the first chosen file is used; an empty list picks nothing.
        if (!guard || files.isEmpty()) return;
        const PickedMedia media = mediaFromFile(files.first(), guard->allowsEditing());
        // A file that is not a readable picture picks nothing; the picker
        // stays, as it does for an item its owner does not take.
        if (media.mediaType == MediaType::Image && media.originalImage.isNull()) return;
        guard->finishPicking(media);
    });
}

void DesktopPhotoPicker::close(ImagePickerController* picker) {
    // take() removes the entry whether or not a view is still alive; takeDown ignores null.
    takeDown(m_views.take(picker));
}

void DesktopPhotoPicker::pickImages(const MultiPickOptions& options, QWidget* presenter,
                                    MultiCompletion completion, QObject* context) {
    // Only one multi-pick runs at a time. A previous view is disconnected and removed, so its
    // completion is never answered.
    takeDown(m_multi);
    const LifetimeGuard guard(context);
    // The completion is shared so that both the chosen and cancelled handlers below answer through
    // the same single copy.
    auto answer = std::make_shared<MultiCompletion>(std::move(completion));
    QWidget* window = hostWindow(presenter);
    if (!window) {
        // Without a window the pick is answered asynchronously with an empty result, and only if
        // the context is still alive.
        postToMain([guard, answer] {
            if (guard.alive() && *answer) (*answer)({});
        });
        return;
    }
    // qMax keeps a zero or negative maximumCount from producing a picker in which nothing can be
    // marked.
    auto* view = new DesktopPhotoPickerView(window, folder(), imageSuffixes(), qMax(1, options.maximumCount));
    view->setMinimum(options.minimumCount);
    m_multi = view;
    // The view is always taken down before the answer, even when the context has died and nobody
    // is answered.
    auto finish = [view, guard, answer](const MultiPickResult& result) {
        takeDown(view);
        if (!guard.alive() || !*answer) return;
        (*answer)(result);
    };
    QObject::connect(
        view, &DesktopPhotoPickerView::chosen, view, [options, finish](const QStringList& paths) {
            MultiPickResult result;
            // Movies and unreadable files are skipped, and reading stops once maximumCount assets
            // are collected.
            for (const QString& path : paths) {
                if (result.assets.size() >= options.maximumCount) break;
                const PickedMedia media = mediaFromFile(path, false);
                if (media.mediaType != MediaType::Image || media.originalImage.isNull()) continue;
                result.assets.append({thumbnail(media.originalImage), media.originalImage, media.url});
            }
            // Too few usable pictures counts as a cancel. With minimumCount 2 and three chosen
            // files, one unreadable, two assets remain and the pick succeeds; if two were
            // unreadable, one asset is below 2, the pick is answered cancelled and the assets are
            // dropped.
            result.cancelled = result.assets.size() < qMax(1, options.minimumCount);
            if (result.cancelled) result.assets.clear();
            finish(result);
        });
    // Cancelling answers with a default-constructed result.
    QObject::connect(view, &DesktopPhotoPickerView::cancelled, view, [finish] { finish({}); });
}

// ---------------------------------------------------------------------------
// Pasteboard

namespace {
// A clipboard exists only under a GUI application; under a plain QCoreApplication this is null and
// the pasteboard keeps its text in m_fallback.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}
} // namespace

QString DesktopPasteboard::string() const {
    QClipboard* board = clipboard();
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
    // The host check rejects forms such as "http:foo", and the scheme comparison is
    // case-insensitive.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl DesktopUrlOpener::desktopAddress(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("itms-apps"), Qt::CaseInsensitive) != 0) return url;
    QUrl page(Configuration::instance().lookupBase());
    QString path = page.path();
    if (path.endsWith(u'/')) path.chop(1);
    page.setPath(path + url.path());
    return page;
}

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    const QUrl address = desktopAddress(url);
    // The check runs on the converted address, so a store link opens only when the lookup base is
    // itself http or https.
    return isAllowed(address) && QDesktopServices::openUrl(address);
}

// ---------------------------------------------------------------------------
// Push

bool DesktopPushService::isEnabled() {
    // Read on every call, trimmed and lower-cased, so " ON " also enables push.
    return qgetenv("LUMORA_PUSH").trimmed().toLower() == "on";
}

// SHA-256 of "push:" plus the device identifier: 32 raw bytes that stay the same for as long as
// the identifier does.
QByteArray DesktopPushService::installationToken() {
    return QCryptographicHash::hash("push:" + DeviceIdentifier::value().toLatin1(),
                                    QCryptographicHash::Sha256);
}

void DesktopPushService::registerForRemoteNotifications(TokenHandler onToken, QObject* context) {
    // The request is remembered even when push is off, so isRegisteredForRemoteNotifications
    // becomes true if LUMORA_PUSH is switched on later.
    m_requested = true;
    if (!isEnabled() || !onToken) return;
    const QByteArray token = installationToken();
    postToMain([onToken = std::move(onToken), token] { onToken(token); }, context);
}

bool DesktopPushService::isRegisteredForRemoteNotifications() const {
    return m_requested && isEnabled();
}

// ---------------------------------------------------------------------------
// Sound

DesktopSound::DesktopSound() = default;
DesktopSound::~DesktopSound() = default;

bool DesktopSound::hasAudioOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool DesktopSound::play(const QString& path, float volume) {
    if (!QFile::exists(path) || !hasAudioOutput()) return false;
    // Each play makes a new effect; assigning it destroys the effect of the previous call.
    m_player = std::make_unique<QSoundEffect>();
    // A resource path such as ":/a.wav" becomes "qrc:/a.wav"; anything else is a local file.
    m_player->setSource(path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path)
                                              : QUrl::fromLocalFile(path));
    m_player->setVolume(qBound(0.0f, volume, 1.0f));
    m_player->play();
    return true;
}

// ---------------------------------------------------------------------------
// Statistics

void DesktopStatisticsService::start(const Settings& settings) {
    // Kept only so that settings() can return it; nothing is sent.
    m_settings = settings;
}

// ---------------------------------------------------------------------------
// Social sharing

bool DesktopSocialService::handleOpenURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The empty check comes first because an empty weChatAppId would otherwise match an empty
    // scheme. With appKey "ABC", the scheme "wbabc" is accepted.
    if (scheme.isEmpty()) return false;
    return scheme == m_settings.weChatAppId.toLower() ||
           (!m_settings.appKey.isEmpty() && scheme == QStringLiteral("wb") + m_settings.appKey.toLower());
}

namespace {
// Words used only in log lines; "?" covers a value outside the enum.
const char* targetName(ShareTarget target) {
    switch (target) {
    case ShareTarget::WeChatSession:
        return "chat";
    case ShareTarget::WeChatTimeline:
        return "timeline";
    case ShareTarget::SinaWeibo:
        return "microblog";
    }
    return "?";
}
} // namespace

const QString DesktopSocialService::kLinkCopied = QStringLiteral("链接已复制，可粘贴分享给好友");
const QString DesktopSocialService::kPictureCopied = QStringLiteral("图片已复制，可粘贴分享给好友");
const QString DesktopSocialService::kTextCopied = QStringLiteral("分享内容已复制，可粘贴到微博");

namespace {
// A function-local static, created on first use and shared by every DesktopSocialService.
DesktopSocialService::NoticePresenter& noticePresenter() {
    static DesktopSocialService::NoticePresenter presenter;
    return presenter;
}

// Every notice is logged; it is shown only when a presenter has been set.
void notify(const QString& notice) {
    qInfo("share: %s", qUtf8Printable(notice));
    if (noticePresenter()) noticePresenter()(notice);
}
} // namespace

void DesktopSocialService::setNoticePresenter(NoticePresenter presenter) {
    noticePresenter() = std::move(presenter);
}

void DesktopSocialService::post(const SharePost& post, ShareCompletion completion, QObject* context) {
    for (ShareTarget target : post.targets)
        qInfo("share to %s (no sharing service on this system): %s", targetName(target),
              qUtf8Printable(logQuote(post.text)));
    // What the messaging app would have opened: the page of the target, else
    // the picture itself, else the picture's address.
    const ShareDefaults& defaults = shareDefaults();
    QString link;
    // When several targets have a page URL, the last such target in the list decides the link.
    for (ShareTarget target : post.targets) {
        if (target == ShareTarget::WeChatSession && !defaults.weChatSessionUrl.isEmpty())
            link = defaults.weChatSessionUrl;
        else if (target == ShareTarget::WeChatTimeline && !defaults.weChatTimelineUrl.isEmpty())
            link = defaults.weChatTimelineUrl;
    }
    QClipboard* board = clipboard();
    QString notice;
    // A picture goes to the clipboard only when one exists. Otherwise the post falls back to a
    // link, taken from the post's picture address and then the default one.
    if (!post.image.isNull() && board) {
        board->setImage(post.image);
        notice = kPictureCopied;
    } else {
        if (link.isEmpty())
            link = post.pictureResourceUrl.isEmpty() ? defaults.pictureResourceUrl : post.pictureResourceUrl;
        if (!link.isEmpty()) {
            // Text "hi" with link L gives "hi L"; text that already contains L, or empty text,
            // gives just L.
            const QString text =
                post.text.isEmpty() || post.text.contains(link) ? link : post.text + u' ' + link;
            Services::pasteboard().setString(text);
            notice = kLinkCopied;
        }
    }
    // The notice is posted ahead of the completion. When nothing was copied there is no notice,
    // but the completion is still answered as not done.
    if (!notice.isEmpty()) postToMain([notice] { notify(notice); }, context);
    postToMain(
        [completion = std::move(completion)] {
            if (completion)
                completion(
                    {false, QStringLiteral("no sharing service on this system; copied to the clipboard")});
        },
        context);
}

void DesktopSocialService::openSinaWeiboEditor(QWidget* presenter) {
    qInfo("share to %s (no sharing service on this system): %s", targetName(ShareTarget::SinaWeibo),
          qUtf8Printable(logQuote(shareDefaults().shareText)));
    const ShareDefaults& defaults = shareDefaults();
    QStringList parts;
    // The share text and the picture address are joined with a space, and the address is left out
    // when the text already holds it. When both are empty nothing is copied and no notice is
    // given.
    if (!defaults.shareText.isEmpty()) parts << defaults.shareText;
    if (!defaults.pictureResourceUrl.isEmpty() && !defaults.shareText.contains(defaults.pictureResourceUrl))
        parts << defaults.pictureResourceUrl;
    if (parts.isEmpty()) return;
    Services::pasteboard().setString(parts.join(u' '));
    postToMain([] { notify(kTextCopied); }, presenter);
}

bool DesktopSocialService::isDemoSignInEnabled() {
    return qgetenv("LUMORA_SOCIAL_SIGNIN").trimmed().toLower() == "demo";
}

// The two platforms use different id keys ("openid" versus "uid") and genders. Any other platform
// name gives an empty map.
QVariantMap DesktopSocialService::demoProfile(const QString& platform) {
    const QString base = Configuration::instance().apiBase();
    if (platform == kWeChatSession)
        return {{QStringLiteral("openid"), QStringLiteral("demo-wechat-openid")},
                {QStringLiteral("screen_name"), QStringLiteral("演示微信用户")},
                {QStringLiteral("gender"), 0},
                // The last segment is the picture size; the sign-in asks for 132.
                {QStringLiteral("profile_image_url"),
                 base + QStringLiteral("/img/avatar-wechat-demo_w132_h132_s4356.jpg?s=0")}};
    if (platform == kSinaWeibo)
        return {{QStringLiteral("uid"), QStringLiteral("demo-weibo-uid")},
                {QStringLiteral("screen_name"), QStringLiteral("演示微博用户")},
                {QStringLiteral("gender"), 1},
                {QStringLiteral("profile_image_url"),
                 base + QStringLiteral("/img/avatar-weibo-demo_w180_h180_s8100.jpg")}};
    return {};
}

void DesktopSocialService::authorize(const QString& platform, QWidget*, bool, AuthCompletion completion,
                                     QObject* context) {
    SocialAuthResponse response;
    const bool known = platform == kWeChatSession || platform == kSinaWeibo;
    // The demo account is stored under the platform name; requestProfile answers only for a
    // platform stored here.
    if (known && isDemoSignInEnabled()) {
        response = {200, QStringLiteral("demo account authorised")};
        SocialAccount demo;
        demo.userName = demoProfile(platform).value(QStringLiteral("screen_name")).toString();
        demo.openId = platform == kWeChatSession ? QStringLiteral("demo-wechat-openid")
                                                 : QStringLiteral("demo-weibo-uid");
        if (platform == kWeChatSession) demo.unionId = QStringLiteral("demo-wechat-unionid");
        demo.accessToken = QStringLiteral("demo");
        m_accounts.insert(platform, demo);
    } else {
        // A known platform is refused with code 0 and an unknown one with 404. A refusal leaves
        // any account stored earlier in place.
        response = {known ? 0 : 404, QStringLiteral("no sign-in service on this system")};
        qInfo("sign-in with %s: not authorised (no sign-in service on this system)",
              qUtf8Printable(platform));
    }
    postToMain(
        [completion = std::move(completion), response] {
            if (completion) completion(response);
        },
        context);
}

void DesktopSocialService::requestProfile(const QString& platform, ProfileCompletion completion,
                                          QObject* context) {
    SocialProfileResponse response;
    // The demo switch is checked again, so turning it off makes profile requests go unanswered
    // with data: they get a default-constructed response.
    if (m_accounts.contains(platform) && isDemoSignInEnabled()) response = {200, demoProfile(platform)};
    postToMain(
        [completion = std::move(completion), response] {
            if (completion) completion(response);
        },
        context);
}

SocialAccount DesktopSocialService::account(const QString& platform) const {
    // A platform that was never authorised gives a default-constructed account.
    return m_accounts.value(platform);
}

} // namespace platform
