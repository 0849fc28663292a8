/*
 * Keeps screen factories and presentation styles by name in two tables, and makes screens from
 * them. `add` and `remove` always change both tables together, so a name is in both or in neither.
 * `make` runs the registered factory and falls back to a placeholder that lists its arguments. It
 * then stores the name and arguments on the controller as properties, which `screenNameOf` and
 * `screenArgsOf` read back.
 */
#include "ScreenRegistry.h"

#include "Palette.h"
#include "platform/base/KeyedArchiver.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace shell {

namespace {
// A function-local static is built on first use, so subsystems can register from their start-up
// code without depending on the order in which statics are initialised.
QHash<QString, ScreenRegistry::Factory>& factories() {
    static QHash<QString, ScreenRegistry::Factory> f;
    return f;
}

// A record argument shows as its class name, and a null record as "nothing". Any other value goes
// through QVariant::toString, which gives empty text for types it cannot convert, such as a nested
// map.
QString describe(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<platform::CodablePtr>()) {
        const auto rec = v.value<platform::CodablePtr>();
        return rec ? rec->className() : QStringLiteral("nothing");
    }
    return v.toString();
}

QHash<QString, ScreenRegistry::Presentation>& presentations() {
    static QHash<QString, ScreenRegistry::Presentation> p;
    return p;
}
} // namespace

// QHash::insert overwrites, so adding a name again replaces both its factory and its presentation.
void ScreenRegistry::add(const QString& name, Factory factory, Presentation presentation) {
    factories().insert(name, std::move(factory));
    presentations().insert(name, presentation);
}
bool ScreenRegistry::has(const QString& name) {
    return factories().contains(name);
}
void ScreenRegistry::remove(const QString& name) {
    factories().remove(name);
    presentations().remove(name);
}

// An unregistered name reads as Push, so opening it pushes a placeholder rather than presenting
// one.
ScreenRegistry::Presentation ScreenRegistry::presentation(const QString& name) {
    return presentations().value(name, Presentation::Push);
}

QStringList ScreenRegistry::names() {
    QStringList all = factories().keys();
    all.sort();
    return all;
}

// A factory that returns null also gets the placeholder, so the result is never null. For example,
// make("X", {{"id", 7}}) with nothing registered under "X" gives a screen that shows "X" and "id:
// 7".
platform::ViewController* ScreenRegistry::make(const QString& name, const Args& args) {
    platform::ViewController* vc = nullptr;
    auto it = factories().constFind(name);
    if (it != factories().constEnd()) vc = (*it)(args);
    if (!vc) vc = new PlaceholderViewController(name, args);
    describeScreen(vc, name, args);
    return vc;
}

PlaceholderViewController::PlaceholderViewController(const QString& screenName, const QVariantMap& args,
                                                     QObject* parent)
    : platform::ViewController(parent), m_name(screenName), m_args(args) {}

// The name goes on the first line, then one "key: value" line per argument, in the map's sorted
// key order.
void PlaceholderViewController::viewDidLoad() {
    QStringList lines{m_name};
    for (auto it = m_args.begin(); it != m_args.end(); ++it)
        lines << QStringLiteral("%1: %2").arg(it.key(), describe(it.value()));
    auto* label = new QLabel(lines.join('\n'), view());
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2;")
                             .arg(palette::Muted.name(), palette::cssSize(palette::TextSize::Body)));
    auto* layout = new QVBoxLayout(view());
    layout->addWidget(label);
}

// These are dynamic QObject properties, read back by the two functions below. A null controller is
// ignored.
void describeScreen(platform::ViewController* controller, const QString& name, const QVariantMap& args) {
    if (!controller) return;
    controller->setProperty("lumoraScreenName", name);
    controller->setProperty("lumoraScreenArgs", args);
}

// Gives empty text for a null controller or for one that was never described.
QString screenNameOf(const platform::ViewController* controller) {
    return controller ? controller->property("lumoraScreenName").toString() : QString();
}

QVariantMap screenArgsOf(const platform::ViewController* controller) {
    return controller ? controller->property("lumoraScreenArgs").toMap() : QVariantMap();
}

} // namespace shell
