#pragma once

#include <QColor>
#include <QtGlobal>

namespace originals {

// The colour of a placeholder tile, drawn anew each time a tile is shown: red,
// green and blue each a whole number from 0 to 254 over 255, opaque. Every
// tile takes it from one source, which a test can seed.
QColor randomTileColour();
void seedTileColours(quint32 seed);

} // namespace originals
