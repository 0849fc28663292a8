#pragma once

#include "platform/base/ImageLoader.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

// Posted while a web picture arrives. The object is a QVariantMap
// {"progress": received / expected (float), "photo": the XJPhoto*}.
extern const QString XJPHOTO_PROGRESS_NOTIFICATION;
// Posted one run-loop turn after a load ended, with the XJPhoto* as object;
// the photo's underlyingImage() is null when the load failed.
extern const QString XJPHOTO_LOADING_DID_END_NOTIFICATION;

// One photo of the browser: where its picture comes from (a picture in memory,
// a web address, a file or a photo-library asset), loaded on demand. Subclasses
// may load from elsewhere by overriding performLoadUnderlyingImageAndNotify().
//
// Photos are shared between their owner and the browser, hence XJPhoto::Ptr.
// Everything here runs on the main thread; file and library reads happen on a
// worker and their result comes back to the main thread.
class XJPhoto : public QObject {
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<XJPhoto>;

    static Ptr photoWithImage(const QImage& image);
    static Ptr photoWithURL(const QUrl& url);
    static Ptr photoWithFilePath(const QString& path);

    explicit XJPhoto(const QImage& image);
    explicit XJPhoto(const QUrl& url);
    ~XJPhoto() override;

    QString caption() const { return m_caption; }
    QImage image() const { return m_image; }
    QUrl photoURL() const { return m_photoURL; }

    virtual QImage underlyingImage() const { return m_underlyingImage; }
    virtual void setUnderlyingImage(const QImage& image) { m_underlyingImage = image; }
    bool loadingInProgress() const { return m_loadingInProgress; }
    platform::ImageLoadToken webImageOperation() const { return m_webImageOperation; }

    // Starts a load unless one is under way; a photo that has its picture
    // completes at once. The end is announced on a later run-loop turn.
    virtual void loadUnderlyingImageAndNotify();
    virtual void performLoadUnderlyingImageAndNotify();
    // Drops the picture. A load still under way is abandoned, so its late
    // result cannot bring the picture back.
    virtual void unloadUnderlyingImage();
    virtual void cancelAnyLoading();

    void imageLoadingComplete();
    void postCompleteNotification();

    // The photo a notification names (its object, or the "photo" entry of a
    // progress dictionary); nullptr for anything else.
    static XJPhoto* fromNotificationObject(const QVariant& object);
    QVariant asNotificationObject();

private:
    // Applies a finished load unless it was abandoned since it started.
    void finishLoad(quint64 generation, const QImage& image);
    void abandonLoad();

    QString m_caption;
    QImage m_image;
    QUrl m_photoURL;
    QImage m_underlyingImage;
    bool m_loadingInProgress = false;
    platform::ImageLoadToken m_webImageOperation;
    quint64 m_generation = 0;
};
