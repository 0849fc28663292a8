/*
 * Keeps each service call as a name and its arguments, in order, and notifies onCall after each
 * one.
 */
#include "ServiceRecording.h"

namespace platform {

QList<ServiceRecording::Call> ServiceRecording::calls(const QString& name) const {
    QList<Call> out;
    // Matches by exact name and keeps the recorded order.
    for (const Call& c : m_calls)
        if (c.name == name) out.append(c);
    return out;
}

void ServiceRecording::record(const QString& name, const QVariantMap& arguments) {
    m_calls.append(Call{name, arguments});
    // The hook gets the call already stored, so it can inspect calls() including it.
    if (onCall) onCall(m_calls.last());
}

} // namespace platform
