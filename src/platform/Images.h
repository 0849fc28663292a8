#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Pictures bundled with the application (resources/images), by name, with or
// without extension. They are drawn at twice the point size, so the returned
// image carries a device pixel ratio of 2. A missing name gives a null image.
class Images {
public:
    static QImage named(const QString& name);
    static bool exists(const QString& name);
};

} // namespace platform
