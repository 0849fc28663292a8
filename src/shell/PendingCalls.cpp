/*
 * Logs each call of a shell operation under the lumora.shell.pending category and hands it to the
 * shared observer, when one is set.
 */
#include "PendingCalls.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPending, "lumora.shell.pending", QtInfoMsg)

namespace shell {

PendingCalls::Observer& PendingCalls::observer() {
    // One observer for the whole process; it is set by assigning to the returned reference.
    static Observer o;
    return o;
}

void PendingCalls::record(const QString& operation, const QVariantList& arguments) {
    qCDebug(lcPending).noquote() << operation;
    if (observer()) observer()(operation, arguments);
}

} // namespace shell
