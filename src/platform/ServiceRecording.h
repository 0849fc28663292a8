#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {

// What an outside service stand-in was asked to do, in order. Outside
// services cannot exist on the desktop; their stand-ins keep every call so
// that tests (and a curious developer) can see what the application handed
// over.
class ServiceRecording {
public:
    struct Call {
        QString name;
        QVariantMap arguments;
    };

    QList<Call> calls() const { return m_calls; }
    QList<Call> calls(const QString& name) const;
    void clearCalls() { m_calls.clear(); }
    // Runs after each recorded call (tests look at the state of the world then).
    std::function<void(const Call&)> onCall;

protected:
    void record(const QString& name, const QVariantMap& arguments = {});

private:
    QList<Call> m_calls;
};

} // namespace platform
