#include "Images.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcImages, "lumora.images")

namespace platform {

namespace {
QString pathFor(const QString& name) {
    const QString base = QStringLiteral(":/images/") + name;
    for (const QString& candidate : {base, base + ".png", base + ".jpg"})
        if (QFile::exists(candidate)) return candidate;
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
    // The worker threads of decodeAhead; waited for when the store goes at exit.
    std::vector<std::future<void>> workers;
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
        if (it != s.decoded.constEnd()) return *it;
        ahead = s.pending.take(name);
    }
    const QImage img = ahead.valid() ? ahead.get() : decode(name);
    QMutexLocker lock(&s.mutex);
    s.decoded.insert(name, img);
    return img;
}

bool Images::exists(const QString& name) {
    return !pathFor(name).isEmpty();
}

void Images::decodeAhead(const QStringList& names) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    auto batch = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
    for (const QString& name : names) {
        if (s.decoded.contains(name) || s.pending.contains(name)) continue;
        std::promise<QImage> promise;
        s.pending.insert(name, promise.get_future().share());
        batch->emplace_back(name, std::move(promise));
    }
    if (batch->empty()) return;
    s.workers.push_back(std::async(std::launch::async, [batch] {
        for (auto& [name, promise] : *batch)
            promise.set_value(decode(name));
    }));
}

std::shared_future<QImage> Images::decodeFileAhead(const QString& path) {
    return std::async(std::launch::async, [path] { return QImage(path); }).share();
}

} // namespace platform
