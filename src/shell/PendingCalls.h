#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace shell {

// Operations of the shell whose work is written later (push routing, quick
// actions, statistics) report their calls here meanwhile, so that what the
// application delegate asks of them can be followed.
class PendingCalls {
public:
    using Observer = std::function<void(const QString& operation, const QVariantList& arguments)>;
    static Observer& observer();
    static void record(const QString& operation, const QVariantList& arguments = {});
};

} // namespace shell
