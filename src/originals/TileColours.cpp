/*
 * One generator, seeded once from the global source, gives every tile its colour; seeding it makes
 * the colours that follow repeat.
 */
#include "TileColours.h"

#include <QRandomGenerator>

namespace {
QRandomGenerator& tileSource() {
    static QRandomGenerator source(QRandomGenerator::global()->generate());
    return source;
}
} // namespace

namespace originals {

QColor randomTileColour() {
    QRandomGenerator& source = tileSource();
    // bounded(255) yields 0 to 254, so no channel reaches full intensity.
    const auto part = [&source] { return double(source.bounded(255)) / 255.0; };
    const double r = part();
    const double g = part();
    const double b = part();
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

void seedTileColours(quint32 seed) {
    tileSource().seed(seed);
}

} // namespace originals
