#pragma once

#include "platform/ui/ViewController.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace shell {

// Screens that live in subsystems above the shell (the album viewer, the
// sign-in screen, the tab roots, articles, activities, paintings…) are made
// through factories those subsystems register at start-up. Arguments travel
// by name: ids as received (number or text), records as
// platform::recordVariant(record). A name nobody registered gives a
// placeholder screen that shows its name and arguments, so every route works
// before its screen exists.
class ScreenRegistry {
public:
    using Args = QVariantMap;
    using Factory = std::function<platform::ViewController*(const Args& args)>;

    // How a screen is shown when it is opened by name alone (shell::openScreen):
    // pushed on a navigation stack, or, for a screen that is modal by nature
    // (the sign-in screen, for one), presented in a navigation stack of its own.
    enum class Presentation { Push, Modal };

    static void add(const QString& name, Factory factory, Presentation presentation = Presentation::Push);
    static bool has(const QString& name);
    static void remove(const QString& name);
    static platform::ViewController* make(const QString& name, const Args& args = {});
    static Presentation presentation(const QString& name);
    // Every registered name, sorted.
    static QStringList names();
};

// What an unregistered screen shows.
class PlaceholderViewController : public platform::ViewController {
    Q_OBJECT
public:
    PlaceholderViewController(const QString& screenName, const QVariantMap& args, QObject* parent = nullptr);
    QString screenName() const { return m_name; }
    QVariantMap args() const { return m_args; }

protected:
    void viewDidLoad() override;

private:
    QString m_name;
    QVariantMap m_args;
};

// The class name a screen was made under (set by ScreenRegistry::make, or by
// describeScreen for a screen made directly), so routing can be checked
// without knowing the concrete class.
void describeScreen(platform::ViewController* controller, const QString& name, const QVariantMap& args);
QString screenNameOf(const platform::ViewController* controller);
QVariantMap screenArgsOf(const platform::ViewController* controller);

} // namespace shell
