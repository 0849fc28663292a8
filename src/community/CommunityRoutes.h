#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

class LMRMessageListModel;
class QWidget;

// Screens of the community subsystem that its own views open, each built
// with its arguments in one place.
namespace community::routes {

// Pushes another user's page, animated, on the stack of the screen that
// holds `from`. Nothing when that screen has no navigation stack.
void pushOtherUserCenter(QWidget* from, qint64 uid);

// Pushes the screen registered as `name`, made with `args`, the same way.
void pushNamed(QWidget* from, const QString& name, const QVariantMap& args);

// The detail screen of the work a message item concerns: a painting, a news
// article or (any other kind) a daily post, given the item's `pid`.
QString messageWorkScreenName(qint64 type);
void pushMessageWork(QWidget* from, const LMRMessageListModel& item);

} // namespace community::routes
