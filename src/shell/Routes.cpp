#include "Routes.h"

#include "Function.h"
#include "ScreenRegistry.h"
#include "core/Coerce.h"
#include "platform/NavigationController.h"

namespace shell::routes {

platform::ViewController* makeNamed(const QString& name, const QVariantMap& args) {
    return ScreenRegistry::make(name, args);
}

void push(platform::ViewController* from, platform::ViewController* screen) {
    platform::NavigationController* navigation = from ? from->navigationController() : nullptr;
    if (!navigation) {
        delete screen;
        return;
    }
    navigation->pushViewController(screen, true);
}

void push(QWidget* from, platform::ViewController* screen) {
    push(Function::viewController(from), screen);
}

QVariantMap AlbumViewer::args() const {
    QVariantMap args{{QStringLiteral("dataID"), dataID}};
    if (card) args.insert(QStringLiteral("listModel"), platform::recordVariant(card));
    if (downloadRecord) args.insert(QStringLiteral("downloadModel"), platform::recordVariant(downloadRecord));
    if (guessCollection) args.insert(QStringLiteral("guessCollection"), true);
    return args;
}

AlbumViewer AlbumViewer::from(const QVariantMap& args) {
    AlbumViewer viewer;
    viewer.dataID = coerce::toString(args.value(QStringLiteral("dataID")));
    viewer.card = platform::recordFrom<platform::Codable>(args.value(QStringLiteral("listModel")));
    viewer.downloadRecord =
        platform::recordFrom<platform::Codable>(args.value(QStringLiteral("downloadModel")));
    viewer.guessCollection = coerce::toBool(args.value(QStringLiteral("guessCollection")));
    return viewer;
}

OtherUserPage OtherUserPage::from(const QVariantMap& args) {
    return {coerce::toInt(args.value(QStringLiteral("uid")))};
}

PainterPage PainterPage::from(const QVariantMap& args) {
    return {coerce::toInt(args.value(QStringLiteral("uid")))};
}

Activity Activity::from(const QVariantMap& args) {
    return {coerce::toInt(args.value(QStringLiteral("activityID")))};
}

} // namespace shell::routes
