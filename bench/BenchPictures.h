#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace bench {

// A JPEG of w × h with a coloured ground and a scatter of squares, different
// for each seed, so that decoding it costs what a real picture costs.
inline QByteArray jpeg(int seed, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 220));
    QPainter p(&image);
    const int side = qMax(8, w / 12);
    for (int i = 0; i < 24; ++i)
        p.fillRect((i * 53 + seed * 7) % qMax(1, w - side), (i * 97 + seed * 11) % qMax(1, h - side), side,
                   side, QColor::fromHsv((i * 29) % 360, 200, 180));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace bench
