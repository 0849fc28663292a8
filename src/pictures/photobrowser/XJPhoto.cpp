/*
 * Loads a photo's full picture on demand from an in-memory image, a photo-library asset, a local
 * file read on a small shared thread pool, or a web address fetched by the shared image loader,
 * and announces progress and the end of loading through the default notification center. Each load
 * is stamped with a generation number that its callback carries back; abandonLoad bumps that
 * number, so a late result reaches finishLoad and is dropped. A load that is not abandoned ends in
 * imageLoadingComplete, which clears the in-progress flag and posts the end notification on a
 * later main-thread turn. Notifications carry the photo as a QObject pointer, either as their
 * object or inside a progress map, and fromNotificationObject unwraps both forms.
 */
#include "XJPhoto.h"

#include "platform/base/Images.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/Services.h"

#include <QThreadPool>
#include <QVariantMap>

const QString XJPHOTO_PROGRESS_NOTIFICATION = QStringLiteral("XJPHOTO_PROGRESS_NOTIFICATION");
const QString XJPHOTO_LOADING_DID_END_NOTIFICATION = QStringLiteral("XJPHOTO_LOADING_DID_END_NOTIFICATION");

namespace {

// Built once, on first use, and never freed. Every photo shares it, and it is capped at two
// threads, so at most two file reads and decodes run at the same time.
QThreadPool& fileReadPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace

XJPhoto::Ptr XJPhoto::photoWithImage(const QImage& image) {
    return std::make_shared<XJPhoto>(image);
}

XJPhoto::Ptr XJPhoto::photoWithURL(const QUrl& url) {
    return std::make_shared<XJPhoto>(url);
}

// The path is turned into a file URL, so loading takes the isLocalFile branch.
XJPhoto::Ptr XJPhoto::photoWithFilePath(const QString& path) {
    return std::make_shared<XJPhoto>(QUrl::fromLocalFile(path));
}

XJPhoto::XJPhoto(const QImage& image) : m_image(image) {}

XJPhoto::XJPhoto(const QUrl& url) : m_photoURL(url) {}

// Cancels a web download that is still running. File and library reads are handed this object as
// their context argument instead.
XJPhoto::~XJPhoto() {
    m_webImageOperation.cancel();
}

void XJPhoto::loadUnderlyingImageAndNotify() {
    // A second call while a load is running does nothing, so a page and a neighbour preload that
    // ask at the same moment start only one load.
    if (m_loadingInProgress) return;
    m_loadingInProgress = true;
    // A picture that is already present still completes through imageLoadingComplete, so the end
    // is announced on a later turn just as for a real load.
    if (!underlyingImage().isNull()) {
        imageLoadingComplete();
        return;
    }
    performLoadUnderlyingImageAndNotify();
}

void XJPhoto::performLoadUnderlyingImageAndNotify() {
    // Every callback captures this stamp. Example: a load starts with generation 3,
    // unloadUnderlyingImage bumps it to 4, and the result that arrives with 3 is ignored.
    const quint64 generation = ++m_generation;
    if (!m_image.isNull()) {
        setUnderlyingImage(m_image);
        imageLoadingComplete();
        return;
    }
    // Nothing to load from (an offline page whose picture is missing): end the
    // load without a picture so that the page shows its failure.
    if (m_photoURL.isEmpty()) {
        imageLoadingComplete();
        return;
    }
    if (platform::PhotoLibrary::isAssetUrl(m_photoURL)) {
        platform::Services::photoLibrary().imageForAssetUrl(
            m_photoURL, [this, generation](const QImage& image) { finishLoad(generation, image); }, this);
        return;
    }
    if (m_photoURL.isLocalFile()) {
        const QString path = m_photoURL.toLocalFile();
        platform::runInBackground<QImage>(
            fileReadPool(), [path] { return platform::Images::readFile(path); },
            [this, generation](QImage image) { finishLoad(generation, image); }, this);
        return;
    }
    m_webImageOperation = platform::ImageLoader::shared().load(
        m_photoURL,
        [this](qint64 received, qint64 expected) {
            // An unknown size (expected of 0 or less) posts no progress. Example: 512 of 2048
            // bytes posts 0.25.
            if (expected <= 0) return;
            platform::NotificationCenter::defaultCenter().post(
                XJPHOTO_PROGRESS_NOTIFICATION,
                QVariantMap{{QStringLiteral("progress"), float(double(received) / double(expected))},
                            {QStringLiteral("photo"), asNotificationObject()}});
        },
        [this, generation](const QImage& image, const platform::ImageLoadError&) {
            // The token is cleared before finishing, so webImageOperation() shows no running
            // download. On an error the image is null and the end is announced as a failure.
            m_webImageOperation = {};
            finishLoad(generation, image);
        },
        this);
}

void XJPhoto::finishLoad(quint64 generation, const QImage& image) {
    if (generation != m_generation) return;
    setUnderlyingImage(image);
    imageLoadingComplete();
}

void XJPhoto::abandonLoad() {
    // Bumping the generation voids every callback still pending. Clearing the flag lets the next
    // load request start a fresh load.
    ++m_generation;
    m_webImageOperation.cancel();
    m_webImageOperation = {};
    m_loadingInProgress = false;
}

void XJPhoto::unloadUnderlyingImage() {
    abandonLoad();
    // The picture is cleared after the abandon, so a result that is still on its way cannot
    // restore it.
    setUnderlyingImage({});
}

void XJPhoto::cancelAnyLoading() {
    abandonLoad();
}

void XJPhoto::imageLoadingComplete() {
    m_loadingInProgress = false;
    platform::postToMain([this] { postCompleteNotification(); }, this);
}

void XJPhoto::postCompleteNotification() {
    platform::NotificationCenter::defaultCenter().post(XJPHOTO_LOADING_DID_END_NOTIFICATION,
                                                       asNotificationObject());
}

XJPhoto* XJPhoto::fromNotificationObject(const QVariant& object) {
    // Progress notifications wrap the photo in a map under "photo", which is unwrapped by a
    // recursive call. Any other value goes through qobject_cast and gives nullptr if it is not an
    // XJPhoto.
    if (object.typeId() == QMetaType::QVariantMap)
        return fromNotificationObject(object.toMap().value(QStringLiteral("photo")));
    return qobject_cast<XJPhoto*>(object.value<QObject*>());
}

QVariant XJPhoto::asNotificationObject() {
    return QVariant::fromValue(this);
}
