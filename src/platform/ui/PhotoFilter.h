#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Named photo filters, as a screen asks for them by name. Known names:
//   "CIPhotoEffectTonal"  colourless: each pixel's luminance through a soft,
//                         low-contrast curve; size and alpha kept.
// An unknown name or a null picture gives the input back unchanged.
class PhotoFilter {
public:
    static QImage apply(const QString& name, const QImage& image);
    static bool isKnown(const QString& name);
};

} // namespace platform
