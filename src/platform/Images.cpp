#include "Images.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImages, "lumora.images")

namespace platform {

namespace {
QString pathFor(const QString& name) {
    const QString base = QStringLiteral(":/images/") + name;
    for (const QString& candidate : {base, base + ".png", base + ".jpg"})
        if (QFile::exists(candidate))
            return candidate;
    return {};
}
} // namespace

QImage Images::named(const QString& name) {
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QImage img;
    const QString path = pathFor(name);
    if (path.isEmpty()) {
        qCWarning(lcImages) << "no bundled image named" << name;
    } else if (img.load(path)) {
        img.setDevicePixelRatio(2.0);
    }
    cache.insert(name, img);
    return img;
}

bool Images::exists(const QString& name) { return !pathFor(name).isEmpty(); }

} // namespace platform
