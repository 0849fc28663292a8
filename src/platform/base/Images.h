#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <future>

namespace platform {

// Pictures bundled with the application (resources/images), by name, with or
// without extension. They are drawn at twice the point size, so the returned
// image carries a device pixel ratio of 2. A missing name gives a null image.
class Images {
public:
    static QImage named(const QString& name);
    static QImage named(const char* name) { return named(QString::fromLatin1(name)); }
    static bool exists(const QString& name);

    // Starts decoding the named pictures, in order, on a worker thread of
    // their own; a later named()
    // waits for that decode instead of starting its own. For the large
    // pictures of the first frame, so they decode while the screens are built.
    static void decodeAhead(const QStringList& names);
    // The bundled picture `name`, or the picture file at `path`, decoded on a
    // worker thread for an image view that shows it filling `bounds` (points)
    // in aspect-fill mode on a screen of `ratio`. A picture larger than that
    // comes scaled and cropped to the bounds, with that ratio, so that the
    // view copies its pixels instead of scaling a larger picture at every
    // paint; one no larger comes whole, as named() (ratio 2) or QImage (ratio
    // 1) reads it. A missing or unreadable picture is a null image.
    static std::shared_future<QImage> namedFillingAhead(const QString& name, const QSize& bounds,
                                                        qreal ratio);
    static std::shared_future<QImage> decodeFileFillingAhead(const QString& path, const QSize& bounds,
                                                             qreal ratio);
    // The picture file at `path` (start picture, downloaded album pages,
    // saved pictures), upright by its orientation tag. Null when it is
    // missing, not a picture, or not a regular file of at most
    // DataFolder::kMaxPictureBytes: a pipe or folder in its place is never
    // waited on.
    static QImage readFile(const QString& path);

    // The picture as JPEG bytes at `quality` (0 to 100); empty for a null
    // picture or when the writer fails, so that a caller can tell a picture it
    // could not encode from one it can send.
    static QByteArray jpeg(const QImage& image, int quality);
};

} // namespace platform
