#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>

// The pictures tests serve, send and store.
namespace testsupport {

// The bytes of `image` in `format` ("JPEG", "PNG"); quality -1 is the
// format's default.
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A w × h picture of one colour; with `noise` every pixel varies a little
// (the same way every time), which keeps the file large (for progress
// reports) while the colour stays recognisable.
inline QImage filled(const QColor& color, int w, int h, bool noise = false) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    if (noise) {
        QRandomGenerator rng(42);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int d = int(rng.bounded(40)) - 20;
                image.setPixel(x, y,
                               qRgb(qBound(0, color.red() + d, 255), qBound(0, color.green() + d, 255),
                                    qBound(0, color.blue() + d, 255)));
            }
    }
    return image;
}

inline QByteArray jpeg(const QColor& color, int w = 64, int h = 48, bool noise = false) {
    return encoded(filled(color, w, h, noise), "JPEG", 95);
}

inline QByteArray png(const QColor& color, int w, int h) {
    return encoded(filled(color, w, h), "PNG");
}

// JPEG is lossy: compare colours with a margin.
inline bool looksLike(const QColor& actual, const QColor& expected) {
    return qAbs(actual.red() - expected.red()) < 40 && qAbs(actual.green() - expected.green()) < 40 &&
           qAbs(actual.blue() - expected.blue()) < 40;
}

inline bool looksLike(const QImage& image, const QColor& expected) {
    return !image.isNull() && looksLike(image.pixelColor(image.width() / 2, image.height() / 2), expected);
}

} // namespace testsupport
