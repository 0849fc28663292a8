#pragma once

#include "CacheManager.h"

// The cache operations over the standard user defaults; every write is
// followed by a synchronisation, whose result the write returns.
class UserDefaultsManager {
public:
    static QVariant valueForKey(const QString& key);
    static bool saveValue(const QVariant& value, const QString& key);
    static QVariant objectArrayForKey(const QString& key);
    static bool saveObjectArray(const QVariantList& array, const QString& key);
    static bool removeObjectForKey(const QString& key);
    static bool saveObjectValue(const QVariant& object, const QString& key);
    static QVariant objectValueForKey(const QString& key);

    template <class T> static std::shared_ptr<T> record(const QString& key) {
        return platform::recordFrom<T>(objectValueForKey(key));
    }

    static const ArchiveStore& store();
};
