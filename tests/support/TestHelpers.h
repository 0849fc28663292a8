#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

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

// Writes a PNG of the widget to LUMORA_SCREENS_DIR (default screens/ in the
// build folder); returns the file's path.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace testsupport
