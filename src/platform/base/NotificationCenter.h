#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Synchronous, main-thread notification centre. An observer with an owner is
// forgotten when the owner is destroyed, so no callback reaches a dead screen.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // `object`, when valid, filters: only posts whose object equals it (records
    // compare by identity) reach the handler.
    Token addObserver(QObject* owner, const QString& name, Handler handler, const QVariant& object = {});
    void removeObserver(Token token);
    void removeObserver(QObject* owner);
    void removeObserver(QObject* owner, const QString& name);
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});
    int observerCount(const QString& name) const;

private:
    struct Entry {
        Token token;
        QPointer<QObject> owner;
        bool hasOwner;
        QString name;
        Handler handler;
        QVariant filter;
    };
    std::vector<Entry> m_entries;
    Token m_next = 1;
};

} // namespace platform
