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
    // A picture file (not bundled, no ratio set) decoded on a worker thread.
    static std::shared_future<QImage> decodeFileAhead(const QString& path);

    // The picture as JPEG bytes at `quality` (0 to 100); empty for a null
    // picture or when the writer fails, so that a caller can tell a picture it
    // could not encode from one it can send.
    static QByteArray jpeg(const QImage& image, int quality);
};

} // namespace platform
