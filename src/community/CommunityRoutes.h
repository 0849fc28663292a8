#pragma once

#include "core/Ids.h"

class LMRMessageListModel;
class QWidget;

// Screens of other subsystems that several community views open, each by its
// typed route.
namespace community::routes {

// Pushes another user's page, animated, on the stack of the screen that
// holds `from`. Nothing when that screen has no navigation stack.
void pushOtherUserCenter(QWidget* from, const core::UserId& uid);

// Pushes the detail screen of the work a message item concerns: a painting,
// a news article or (any other kind) a daily post, given the item's `pid`.
void pushMessageWork(QWidget* from, const LMRMessageListModel& item);

} // namespace community::routes
