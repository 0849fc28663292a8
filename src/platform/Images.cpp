#include "Images.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMutex>
#include <memory>
#include <sys/mman.h>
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

// Reads the picture, a large one into memory mapped and filled in one call:
// a decoder writing into fresh memory takes a page fault for each 4 KB page,
// and a thousand faults cost more than decoding a full-screen picture.
QImage readPicture(QImageReader& reader) {
    constexpr qsizetype kMapFrom = 1 << 20;
    QImage image;
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid) {
        const qsizetype bytesPerLine =
            ((qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
        const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
        if (qsizetype(bytes) >= kMapFrom) {
            void* memory =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (memory != MAP_FAILED) {
                struct Mapping {
                    void* memory;
                    size_t bytes;
                };
                image = QImage(
                    static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format,
                    [](void* info) {
                        const auto* mapping = static_cast<Mapping*>(info);
                        munmap(mapping->memory, mapping->bytes);
                        delete mapping;
                    },
                    new Mapping{memory, bytes});
            }
        }
    }
    // A decoder that makes another size or format replaces the image (and the
    // mapping goes with it).
    if (!reader.read(&image)) return {};
    return image;
}

QImage decode(const QString& name) {
    QImage img;
    const QString path = pathFor(name);
    if (path.isEmpty()) {
        qCWarning(lcImages) << "no bundled image named" << name;
    } else {
        // Bundled pictures are what their suffix says. Reading each as that
        // format keeps the reader from loading every image plugin installed
        // to ask whether it reads the file (tens of milliseconds, under a
        // lock that every other picture being read waits for).
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        img = readPicture(reader);
        if (!img.isNull())
            img.setDevicePixelRatio(2.0);
        else
            qCWarning(lcImages) << "cannot read the bundled image" << name << reader.errorString();
    }
    return img;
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

std::shared_future<QImage> Images::decodeFileAhead(const QString& path) {
    return std::async(std::launch::async, [path] {
               QImageReader reader(path);
               return readPicture(reader);
           }).share();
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
