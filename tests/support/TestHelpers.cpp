#include "TestHelpers.h"

#include "platform/Configuration.h"
#include "platform/DeviceIdentifier.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

void installTestDefaults() {
    auto& c = platform::Configuration::instance();
    c.setWriteKey("test-write-key-0123456789abc"); // 28 characters, like the real one
    c.setSignKey("test-sign-key-0123456789abcd");  // 28 characters
    c.setPasswordSalt("tstsalt8");                 // 8 characters
    c.setStoreId("1000000000");
    c.setShortVersion("1.7");
}

FreshHome::FreshHome() : m_dir(std::make_unique<QTemporaryDir>()) {
    m_previous = platform::Configuration::instance().dataHome();
    platform::Configuration::instance().setDataHome(m_dir->path());
    platform::UserDefaults::standard().reload();
    platform::DeviceIdentifier::resetForTests();
}

FreshHome::~FreshHome() {
    platform::Configuration::instance().setDataHome(m_previous);
    platform::UserDefaults::standard().reload();
    platform::DeviceIdentifier::resetForTests();
}

QString FreshHome::path() const {
    return m_dir->path();
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    QString dir = QString::fromUtf8(qgetenv("LUMORA_SCREENS_DIR"));
    if (dir.isEmpty()) dir = QDir::current().filePath("screens");
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + ".png");
    widget->grab().save(path, "PNG");
    return path;
}

} // namespace testsupport
