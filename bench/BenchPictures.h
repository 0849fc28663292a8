#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace benchpictures {

// A 480 x 640 JPEG with some detail, different for every seed, as the image
// store serves pictures.
inline QByteArray makeJpeg(int seed) {
    QImage image(480, 640, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 220));
    QPainter p(&image);
    for (int i = 0; i < 24; ++i)
        p.fillRect((i * 53 + seed * 7) % 440, (i * 97 + seed * 11) % 600, 40, 40,
                   QColor::fromHsv((i * 29) % 360, 200, 180));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace benchpictures
