#pragma once

#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"

#include <QFile>
#include <QVariantMap>
#include <benchmark/benchmark.h>

namespace benchcache {

// Saves reach the file at the end of the event loop's turn, which a
// benchmark's loop may never reach: this writes what is pending, then reads
// the file as it is on disk. A benchmark whose file does not hold `key` is
// failed, and the bytes come back empty.
struct CacheFile {
    QString key;
    QByteArray bytes;
    QVariantMap values;

    // The records of the archived list under `key` as the file holds them
    // (not as a read through the cache, which lays the reaction store over them).
    template <class T> QList<std::shared_ptr<T>> records() const {
        bool ok = false;
        const QVariant list = platform::KeyedUnarchiver::unarchive(values.value(key).toByteArray(), &ok);
        return ok ? platform::recordsFrom<T>(list.toList()) : QList<std::shared_ptr<T>>();
    }
};

inline CacheFile writtenHolding(benchmark::State& state, const QString& key) {
    CacheFile file{key, {}, {}};
    CacheManager::flush();
    QFile f(FileManager::plistPath(CacheManager::FileName));
    if (f.open(QIODevice::ReadOnly)) file.bytes = f.readAll();
    if (const auto parsed = platform::plist::parse(file.bytes)) file.values = parsed->toMap();
    if (!file.values.contains(key)) {
        state.SkipWithError(qPrintable(QStringLiteral("the cache file does not hold %1").arg(key)));
        file = {key, {}, {}};
    }
    return file;
}

} // namespace benchcache
