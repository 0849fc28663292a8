#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

namespace platform {
class ViewController;
}

// View helpers of the albums tab.
namespace pictures {

// Makes the named screen and pushes it, animated, on the navigation stack of
// the screen that owns `view`; false (and nothing made) when there is none.
bool pushScreen(const QWidget* view, const QString& name, const QVariantMap& args = {});
// The sign-in screen in its own navigation stack, presented from the screen
// that owns `view`.
void presentLogin(const QWidget* view);
// The like pop: the view springs back from the scale to its size.
void springWithView(QWidget* view, double fromScale);

} // namespace pictures
