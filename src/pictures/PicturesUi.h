#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

namespace platform {
class ViewController;
}

// View helpers of the albums tab.
namespace pictures {

// The sign-in screen in its own navigation stack, presented from the screen
// that owns `view`.
void presentLogin(const QWidget* view);
// The like pop: the view springs back from the scale to its size.
void springWithView(QWidget* view, double fromScale);

} // namespace pictures
