#include "Images.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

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

QImage decode(const QString& name) {
    QImage img;
    const QString path = pathFor(name);
    if (path.isEmpty()) {
        qCWarning(lcImages) << "no bundled image named" << name;
    } else if (img.load(path)) {
        img.setDevicePixelRatio(2.0);
    }
    return img;
}

struct Store {
    QMutex mutex;
    QHash<QString, QImage> decoded;
    QHash<QString, std::shared_future<QImage>> pending;
};
Store& store() {
    static Store s;
    return s;
}
} // namespace

QImage Images::named(const QString& name) {
    Store& s = store();
    std::shared_future<QImage> ahead;
    {
        QMutexLocker lock(&s.mutex);
        auto it = s.decoded.constFind(name);
        if (it != s.decoded.constEnd())
            return *it;
        ahead = s.pending.take(name);
    }
    const QImage img = ahead.valid() ? ahead.get() : decode(name);
    QMutexLocker lock(&s.mutex);
    s.decoded.insert(name, img);
    return img;
}

bool Images::exists(const QString& name) { return !pathFor(name).isEmpty(); }

void Images::decodeAhead(const QStringList& names) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    for (const QString& name : names)
        if (!s.decoded.contains(name) && !s.pending.contains(name))
            s.pending.insert(name, std::async(std::launch::async, decode, name).share());
}

std::shared_future<QImage> Images::decodeFileAhead(const QString& path) {
    return std::async(std::launch::async, [path] { return QImage(path); }).share();
}

} // namespace platform
