#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace benchpictures {

// A JPEG with some detail, different for every seed, as the image store
// serves pictures (480 x 640 unless told otherwise).
inline QByteArray makeJpeg(int seed, int w = 480, int h = 640) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 220));
    QPainter p(&image);
    const int side = w / 12;
    for (int i = 0; i < 24; ++i)
        p.fillRect((i * 53 + seed * 7) % (w - side), (i * 97 + seed * 11) % (h - side), side, side,
                   QColor::fromHsv((i * 29) % 360, 200, 180));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace benchpictures
