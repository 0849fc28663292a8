#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace platform {

class WriteRetry;

// The application's standard user defaults: a property-list file in
// Library/Preferences, private to the user. Values are kept in memory and
// written by synchronize().
class UserDefaults {
public:
    static UserDefaults& standard();

    QVariant value(const QString& key) const;
    void setValue(const QVariant& value, const QString& key); // invalid value removes
    void remove(const QString& key);
    QStringList keys() const;
    void replaceAll(const QVariantMap& values);
    // Writes the values. Values the disk refused for want of room are tried
    // again on its own (WriteRetry) until they land, or the next
    // synchronize(); values refused for what they are, only once they change.
    bool synchronize();
    QString path() const;

    // Drops the in-memory copy; the next access reads the file again (tests
    // switch data homes between cases).
    void reload();

private:
    UserDefaults();
    ~UserDefaults();
    void ensureLoaded() const;
    mutable bool m_loaded = false;
    mutable QString m_loadedPath;
    mutable QVariantMap m_values;
    mutable bool m_keptAside = true;      // false: an unreadable file is still in the way
    std::optional<QVariantMap> m_refused; // the values last refused for what they are
    std::unique_ptr<WriteRetry> m_retry;
};

} // namespace platform
