#pragma once

#include "platform/AlertController.h"
#include "platform/NavigationController.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "support/FakeServices.h"
#include "support/World.h"

// The world of the screens' tests: a World with the manual clock and a window
// whose navigation stack holds the screen under test.
namespace testsupport {

// Fakes of the outside services and the alerts recorded, for the worlds whose
// screens reach them.
struct Fakes {
    FakeServices services;
    platform::RecordingAlertPresenter alerts;
};
struct NoFakes {};

// Starts the manual clock where the screen worlds start it.
void startManualClock();

// Closes what a screen world showed, in this order: transitions run on for
// `settleMs` of the clock and what they let go is deleted; the window goes,
// with its screens; requests still on their way are answered and idle
// connections closed (either would keep the fake server waiting for bytes
// when it stops); what was let go since is deleted; the clock goes back to
// real time.
void closeScreens(World& world, platform::Window*& window, qint64 settleMs);

// `Extras` is a base after World: made after the fake server, and gone after
// the screens are closed and before the server stops.
template <class Extras = NoFakes> struct ScreenWorld : World, Extras {
    platform::Window* window = nullptr;
    platform::NavigationController* nav = nullptr;
    platform::ViewController* screen = nullptr; // the root of `nav`

    explicit ScreenWorld(qint64 settleMs) : m_settleMs(settleMs) { startManualClock(); }
    ~ScreenWorld() { closeScreens(*this, window, m_settleMs); }
    ScreenWorld(const ScreenWorld&) = delete;
    ScreenWorld& operator=(const ScreenWorld&) = delete;

    // A window showing a stack of kind Nav whose root is `root` (a bare
    // screen when none is given).
    template <class Nav = platform::NavigationController>
    void showStack(platform::ViewController* root = nullptr) {
        window = new platform::Window;
        screen = root ? root : new platform::ViewController;
        nav = new Nav(screen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }

private:
    qint64 m_settleMs;
};

} // namespace testsupport
