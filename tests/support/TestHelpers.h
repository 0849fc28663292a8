#pragma once

#include "support/Patience.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class QWidget;
namespace platform {
class WebView;
}

namespace testsupport {

// Keys and hosts used by every test run (never the real ones).
void installTestDefaults();

// A fresh data home for one test: LUMORA_HOME points at a new temporary
// folder, user defaults and the device id are forgotten.
class FreshHome {
public:
    FreshHome();
    ~FreshHome();
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

// Everything below `root`, links not followed: one line per entry with its
// kind, size, content digest and time of last change, sorted. Two equal
// snapshots mean nothing below `root` was written, created or removed.
QStringList treeSnapshot(const QString& root);

// Writes `bytes` to the file at `path`, making its folder first; a file that
// cannot be written in full fails the test.
void writeBytes(const QString& path, const QByteArray& bytes);

// A named pipe made at `path` (its folder first), as one planted where a
// file of the data folder goes. A reader still waiting in it for a writer is
// let go when the object goes, so that a reader that waits fails its test
// instead of holding the test program at its end.
class PlantedPipe {
public:
    explicit PlantedPipe(const QString& path);
    ~PlantedPipe();
    PlantedPipe(const PlantedPipe&) = delete;
    PlantedPipe& operator=(const PlantedPipe&) = delete;
    bool isValid() const { return m_valid; }
    // Lets go any reader waiting in the pipe now.
    void release() const;

private:
    QString m_path;
    bool m_valid = false;
};

// The list in ascending order: for keys whose order does not matter.
inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Widgets (in the widget support library; the core's tests have none).
// Writes a PNG of the widget to LUMORA_SCREENS_DIR (default screens/ in the
// build folder); returns the file's path.
QString saveScreenshot(QWidget* widget, const QString& name);

// What a shown window last drew on the screen, as its pixels are kept there
// (on the offscreen platform, its backing store): unlike grab(), which draws
// the window afresh, it keeps whatever a repaint left out.
QImage drawnOnScreen(QWidget* window);

// A click at the middle of the widget, as a tap there.
void tap(QWidget* widget);

// Twice the vertical centre of what `widget` draws over white (the middle of
// its first and last rows holding anything darker than light grey), in the
// coordinates of `in`; -1 when it draws nothing. Twice, to stay in whole
// points: texts side by side in a row have equal values when they sit on one
// line.
int twiceInkCentre(QWidget* widget, QWidget* in);

// Spins the event loop until everything queued on the main thread so far
// (platform::postToMain, queued calls) has run.
bool waitForPostedWork(int timeoutMs = kPatienceMs);

// The result of a script in a web view, once it has come; the text
// "<no answer>" when none came.
QVariant evaluate(platform::WebView& view, const QString& script);

} // namespace testsupport
