/*
 * Builds and reads back the argument maps of the screen routes, and moves along navigation stacks.
 * make and describe reach ScreenRegistry and describeScreen through makeNamed and describeNamed.
 * Each route's args() writes the keys its from() reads, so a key renamed on one side must be
 * renamed on the other. The stack helpers find a screen in its navigation controller's list, where
 * the screen below sits at the index before it.
 */
#include "Routes.h"

#include "Function.h"
#include "ScreenRegistry.h"
#include "core/Coerce.h"
#include "platform/ui/NavigationController.h"

namespace shell::routes {

platform::ViewController* makeNamed(const QString& name, const QVariantMap& args) {
    return ScreenRegistry::make(name, args);
}

platform::ViewController* describeNamed(platform::ViewController* screen, const QString& name,
                                        const QVariantMap& args) {
    describeScreen(screen, name, args);
    return screen;
}

bool isRegistered(const char* name) {
    return ScreenRegistry::has(QLatin1String(name));
}

platform::ViewController* screenBelow(const platform::ViewController* screen) {
    // Null for a null screen or one outside any navigation stack.
    if (!screen || !screen->navigationController()) return nullptr;
    const QList<platform::ViewController*> stack = screen->navigationController()->viewControllers();
    // indexOf takes a non-const pointer; -1 (not found) and 0 (bottom of the stack) both give
    // null.
    const qsizetype at = stack.indexOf(const_cast<platform::ViewController*>(screen));
    return at > 0 ? stack.at(at - 1) : nullptr;
}

bool backTo(platform::ViewController* screen, const std::function<void()>& prepare) {
    platform::NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation) return false;
    const QList<platform::ViewController*> stack = navigation->viewControllers();
    const qsizetype at = stack.indexOf(screen);
    // The last index is the top, with nothing above it to pop, so this is a no-op returning false.
    if (at < 0 || at == stack.size() - 1) return false;
    // prepare runs before the pop, while the screens above are still on the stack.
    if (prepare) prepare();
    navigation->popToViewController(screen, true);
    return true;
}

void push(platform::ViewController* from, platform::ViewController* screen) {
    platform::NavigationController* navigation = from ? from->navigationController() : nullptr;
    if (!navigation) {
        // The caller hands the screen over in every case, so a screen that cannot be pushed is
        // deleted here.
        delete screen;
        return;
    }
    navigation->pushViewController(screen, true);
}

void push(QWidget* from, platform::ViewController* screen) {
    push(Function::viewController(from), screen);
}

QVariantMap AlbumViewer::args() const {
    // The id always goes as text; the optional keys are written only when set, and guessCollection
    // only when true.
    QVariantMap args{{QStringLiteral("dataID"), dataID.toString()}};
    if (card) args.insert(QStringLiteral("listModel"), platform::recordVariant(card));
    if (downloadRecord) args.insert(QStringLiteral("downloadModel"), platform::recordVariant(downloadRecord));
    if (guessCollection) args.insert(QStringLiteral("guessCollection"), true);
    return args;
}

AlbumViewer AlbumViewer::from(const QVariantMap& args) {
    AlbumViewer viewer;
    // Absent keys give an empty id, null records and false, so from() of an empty map yields a
    // default viewer.
    viewer.dataID = core::AlbumId(coerce::toString(args.value(QStringLiteral("dataID"))));
    viewer.card = platform::recordFrom<platform::Codable>(args.value(QStringLiteral("listModel")));
    viewer.downloadRecord =
        platform::recordFrom<platform::Codable>(args.value(QStringLiteral("downloadModel")));
    viewer.guessCollection = coerce::toBool(args.value(QStringLiteral("guessCollection")));
    return viewer;
}

namespace {
// An id the screen is handed as received, and one it is handed as a number
// (a text's leading digits, 0 for none).
template <class IdType> IdType idArg(const QVariantMap& args, const char* key) {
    return IdType::fromVariant(args.value(QLatin1String(key)));
}
template <class IdType> IdType numberArg(const QVariantMap& args, const char* key) {
    return IdType(coerce::toInt(args.value(QLatin1String(key))));
}

QByteArray jpegArg(const QVariantMap& args) {
    const QVariant data = args.value(QStringLiteral("imageData"));
    // A QByteArray is taken as is; any other value is read as text and base64-decoded.
    return data.typeId() == QMetaType::QByteArray ? data.toByteArray()
                                                  : QByteArray::fromBase64(coerce::toString(data).toLatin1());
}
} // namespace

OtherUserPage OtherUserPage::from(const QVariantMap& args) {
    return {numberArg<core::UserId>(args, "uid")};
}

UserComments UserComments::from(const QVariantMap& args) {
    return {idArg<core::UserId>(args, "uid")};
}

DailyTag DailyTag::from(const QVariantMap& args) {
    return {coerce::toString(args.value(QStringLiteral("keyword")))};
}

PaintingDetail PaintingDetail::from(const QVariantMap& args) {
    return {idArg<core::PaintingId>(args, "pid")};
}

PainterPage PainterPage::from(const QVariantMap& args) {
    return {numberArg<core::UserId>(args, "uid")};
}

UserPaintings UserPaintings::from(const QVariantMap& args) {
    return {numberArg<core::UserId>(args, "uid")};
}

QVariantMap NewsArticle::args() const {
    // mainColor is written only when the route has one.
    QVariantMap args{{QStringLiteral("pid"), pid.value()}};
    if (mainColor) args.insert(QStringLiteral("mainColor"), *mainColor);
    return args;
}

NewsArticle NewsArticle::from(const QVariantMap& args) {
    NewsArticle article{idArg<core::ArticleId>(args, "pid"), std::nullopt};
    const QVariant color = args.value(QStringLiteral("mainColor"));
    // A string goes through QColor::fromString, so "#RRGGBB" parses; an absent key or an
    // unparseable text gives an invalid colour, and mainColor stays empty.
    const QColor main =
        color.typeId() == QMetaType::QColor ? color.value<QColor>() : QColor::fromString(color.toString());
    if (main.isValid()) article.mainColor = main;
    return article;
}

DailyPost DailyPost::from(const QVariantMap& args) {
    return {idArg<core::PostId>(args, "pid")};
}

UserDailyPosts UserDailyPosts::from(const QVariantMap& args) {
    return {numberArg<core::UserId>(args, "uid")};
}

QVariantMap DailyUpload::args() const {
    // imageData is always written, even when empty.
    QVariantMap args{{QStringLiteral("imageData"), imageData}};
    if (content) args.insert(QStringLiteral("content"), *content);
    return args;
}

DailyUpload DailyUpload::from(const QVariantMap& args) {
    DailyUpload upload;
    upload.imageData = jpegArg(args);
    // Keyed on presence, not value: a present empty text gives content "", while an absent key
    // leaves it nullopt.
    if (args.contains(QStringLiteral("content")))
        upload.content = coerce::toString(args.value(QStringLiteral("content")));
    return upload;
}

UploadPainting UploadPainting::from(const QVariantMap& args) {
    return {jpegArg(args)};
}

Activity Activity::from(const QVariantMap& args) {
    return {numberArg<core::ActivityId>(args, "activityID")};
}

} // namespace shell::routes
