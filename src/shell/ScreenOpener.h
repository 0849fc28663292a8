#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

namespace platform {
class TabBarController;
class ViewController;
} // namespace platform

namespace shell {

// Shows the screen registered as `name` with `args` over the tab shell: pushed
// on the selected tab's navigation stack, or, when it was registered as modal,
// presented from the screen on top in a navigation stack of its own. Nothing
// when there is no tab shell or the screen could not be shown.
platform::ViewController* openScreen(platform::TabBarController* tabs, const QString& name,
                                     const QVariantMap& args, bool animated);

// No request of the application is on its way and no picture is being
// fetched or decoded.
bool nothingLoading();

// Every web page shown in `window` has loaded, with the pictures in it (those
// its script put in later included). The pages are asked afresh on every
// call and answer later, so a caller polls: a page counts as loaded once its
// last answer said so.
bool webPagesLoaded(QWidget* window);

} // namespace shell
