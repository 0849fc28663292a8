#pragma once

#include <QtGlobal>

class QWidget;

// Screens of the community subsystem that its own views open, each built
// with its arguments in one place.
namespace community::routes {

// Pushes another user's page, animated, on the stack of the screen that
// holds `from`. Nothing when that screen has no navigation stack.
void pushOtherUserCenter(QWidget* from, qint64 uid);

} // namespace community::routes
