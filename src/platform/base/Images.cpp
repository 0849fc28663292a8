#include "platform/base/Images.h"

#include "platform/base/DataFolder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcImages, "lumora.images")

namespace platform {

namespace {
QString pathFor(const QString& name) {
    const QString base = QStringLiteral(":/images/") + name;
    for (const QString& candidate : {base, base + ".png", base + ".jpg"})
        if (QFile::exists(candidate)) return candidate;
    return {};
}

// Bundled pictures are what their suffix says. Reading each as that format
// keeps the reader from loading every image plugin installed to ask whether
// it reads the file (tens of milliseconds, under a lock that every other
// picture being read waits for).
void readAsItsSuffix(QImageReader& reader, const QString& path) {
    reader.setFileName(path);
    reader.setFormat(QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

QImage decode(const QString& name) {
    QImage img;
    const QString path = pathFor(name);
    if (path.isEmpty()) {
        qCWarning(lcImages) << "no bundled image named" << name;
    } else {
        QImageReader reader;
        readAsItsSuffix(reader, path);
        img = reader.read();
        if (!img.isNull())
            img.setDevicePixelRatio(2.0);
        else
            qCWarning(lcImages) << "cannot read the bundled image" << name << reader.errorString();
    }
    return img;
}

// The picture scaled and cropped to fill `bounds` points at `ratio` (see
// namedFillingAhead), or whole with `pictureRatio` when it would not shrink.
// JPEG's decoder reads a picture at a half, a quarter or an eighth of its
// size for a fraction of the work and memory of reading it whole, so the
// picture is read at the smallest of those that still has nine tenths of the
// pixels it shows in each direction, and the rest of the way is drawn.
QImage readFilling(QImageReader& reader, qreal pictureRatio, const QSize& bounds, qreal ratio) {
    const QSize source = reader.size();
    const QSize shown = (QSizeF(bounds) * ratio).toSize();
    const auto whole = [&] {
        QImage image = reader.read();
        if (!image.isNull()) image.setDevicePixelRatio(pictureRatio);
        return image;
    };
    if (source.isEmpty() || shown.isEmpty()) return whole();
    // The picture as large as it is drawn, aspect filling the bounds.
    const QSizeF filled = QSizeF(source).scaled(QSizeF(shown), Qt::KeepAspectRatioByExpanding);
    if (filled.width() >= source.width() || filled.height() >= source.height()) return whole();
    QSize read = source;
    while (read.width() % 2 == 0 && read.height() % 2 == 0 && read.width() / 2 >= 0.9 * filled.width() &&
           read.height() / 2 >= 0.9 * filled.height() && source.width() / (read.width() / 2) <= 8)
        read /= 2;
    if (read != source) reader.setScaledSize(read);
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    if (picture.size() != shown) {
        // The drawing covers all of it: an opaque picture stays opaque.
        const QImage::Format format =
            picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        QImage drawn(shown, format);
        if (picture.hasAlphaChannel()) drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(QPointF((shown.width() - filled.width()) / 2, (shown.height() - filled.height()) / 2),
                   filled),
            picture);
        painter.end();
        picture = std::move(drawn);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

struct Store {
    QMutex mutex;
    QHash<QString, QImage> decoded;
    QHash<QString, std::shared_future<QImage>> pending;
    // The worker threads of decodeAhead; waited for when the store goes at exit.
    std::vector<std::future<void>> workers;
};
Store& store() {
    static Store s;
    return s;
}
} // namespace

QImage Images::named(const QString& name) {
    Store& s = store();
    std::shared_future<QImage> ahead;
    {
        QMutexLocker lock(&s.mutex);
        auto it = s.decoded.constFind(name);
        if (it != s.decoded.constEnd()) return *it;
        ahead = s.pending.take(name);
    }
    const QImage img = ahead.valid() ? ahead.get() : decode(name);
    QMutexLocker lock(&s.mutex);
    s.decoded.insert(name, img);
    return img;
}

bool Images::exists(const QString& name) {
    return !pathFor(name).isEmpty();
}

void Images::decodeAhead(const QStringList& names) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    auto batch = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
    for (const QString& name : names) {
        if (s.decoded.contains(name) || s.pending.contains(name)) continue;
        std::promise<QImage> promise;
        s.pending.insert(name, promise.get_future().share());
        batch->emplace_back(name, std::move(promise));
    }
    if (batch->empty()) return;
    s.workers.push_back(std::async(std::launch::async, [batch] {
        for (auto& [name, promise] : *batch)
            promise.set_value(decode(name));
    }));
}

std::shared_future<QImage> Images::namedFillingAhead(const QString& name, const QSize& bounds, qreal ratio) {
    return std::async(std::launch::async,
                      [name, bounds, ratio] {
                          const QString path = pathFor(name);
                          if (path.isEmpty()) {
                              qCWarning(lcImages) << "no bundled image named" << name;
                              return QImage();
                          }
                          QImageReader reader;
                          readAsItsSuffix(reader, path);
                          const QImage image = readFilling(reader, 2.0, bounds, ratio);
                          if (image.isNull())
                              qCWarning(lcImages)
                                  << "cannot read the bundled image" << name << reader.errorString();
                          return image;
                      })
        .share();
}

std::shared_future<QImage> Images::decodeFileFillingAhead(const QString& path, const QSize& bounds,
                                                          qreal ratio) {
    return std::async(std::launch::async,
                      [path, bounds, ratio] {
                          QFile file;
                          if (!DataFolder::openFile(file, path, DataFolder::kMaxPictureBytes))
                              return QImage();
                          QImageReader reader(&file);
                          return readFilling(reader, 1.0, bounds, ratio);
                      })
        .share();
}

QImage Images::readFile(const QString& path) {
    QFile file;
    if (!DataFolder::openFile(file, path, DataFolder::kMaxPictureBytes)) return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    return reader.read();
}

QByteArray Images::jpeg(const QImage& image, int quality) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        qCWarning(lcImages) << "a picture could not be encoded as JPEG:" << writer.errorString();
        return {};
    }
    return bytes;
}

} // namespace platform
