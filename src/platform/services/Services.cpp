/*
 * Keeps one process-wide registry of service implementations behind the static Services accessors.
 * Each accessor fills its empty slot with the matching desktop implementation on first use, unless
 * a setter has already put another object there. The registry is emptied by reset() and also by a
 * Qt post routine that runs when the application object goes away. ImagePickerController gets its
 * PhotoPicker from this registry and keeps a shared reference to it from present() until dismiss()
 * or destruction. That way the service that opened a picker is also the one that closes it, even
 * if the slot is replaced in between.
 */
#include "platform/services/Services.h"

#include "platform/services/DesktopServices.h"

#include <QCoreApplication>
#include <QWidget>

namespace platform {

namespace {

// One slot per service interface; an empty slot means the next lookup creates the desktop
// implementation.
struct Registry {
    std::shared_ptr<PhotoLibrary> photoLibrary;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<PushService> pushService;
    std::shared_ptr<Sound> sound;
    std::shared_ptr<StatisticsService> statistics;
    std::shared_ptr<SocialService> social;
    std::shared_ptr<PhotoPicker> photoPicker;
};

Registry& registry() {
    static Registry r;
    // The immediately invoked lambda runs only on the first call, so the post routine is
    // registered once however often registry() is reached.
    static const bool cleanup = [] {
        // The services hold Qt objects that must go before the application object.
        qAddPostRoutine([] { registry() = Registry{}; });
        return true;
    }();
    Q_UNUSED(cleanup);
    return r;
}

// Returns a reference to whatever the slot holds, so the reference stays good only while the slot
// (or another shared owner) keeps that object; a later setter or reset() can destroy it.
template <typename Interface, typename Desktop> Interface& resolve(std::shared_ptr<Interface>& slot) {
    if (!slot) slot = std::make_shared<Desktop>();
    return *slot;
}

} // namespace

PhotoLibrary& Services::photoLibrary() {
    return resolve<PhotoLibrary, DesktopPhotoLibrary>(registry().photoLibrary);
}
Pasteboard& Services::pasteboard() {
    return resolve<Pasteboard, DesktopPasteboard>(registry().pasteboard);
}
UrlOpener& Services::urlOpener() {
    return resolve<UrlOpener, DesktopUrlOpener>(registry().urlOpener);
}
PushService& Services::pushService() {
    return resolve<PushService, DesktopPushService>(registry().pushService);
}
Sound& Services::sound() {
    return resolve<Sound, DesktopSound>(registry().sound);
}
StatisticsService& Services::statistics() {
    return resolve<StatisticsService, DesktopStatisticsService>(registry().statistics);
}
SocialService& Services::social() {
    return resolve<SocialService, DesktopSocialService>(registry().social);
}
PhotoPicker& Services::photoPicker() {
    return resolve<PhotoPicker, DesktopPhotoPicker>(registry().photoPicker);
}
// Resolves first so the slot is never empty when copied; the returned pointer keeps this picker
// service alive across a later setPhotoPicker() or reset().
std::shared_ptr<PhotoPicker> Services::photoPickerShared() {
    photoPicker();
    return registry().photoPicker;
}

// Passing nullptr empties the slot, so the next photoLibrary() call builds a fresh desktop object;
// the same holds for every setter below.
void Services::setPhotoLibrary(std::shared_ptr<PhotoLibrary> service) {
    registry().photoLibrary = std::move(service);
}
void Services::setPasteboard(std::shared_ptr<Pasteboard> service) {
    registry().pasteboard = std::move(service);
}
void Services::setUrlOpener(std::shared_ptr<UrlOpener> service) {
    registry().urlOpener = std::move(service);
}
void Services::setPushService(std::shared_ptr<PushService> service) {
    registry().pushService = std::move(service);
}
void Services::setSound(std::shared_ptr<Sound> service) {
    registry().sound = std::move(service);
}
void Services::setStatistics(std::shared_ptr<StatisticsService> service) {
    registry().statistics = std::move(service);
}
void Services::setSocial(std::shared_ptr<SocialService> service) {
    registry().social = std::move(service);
}
void Services::setPhotoPicker(std::shared_ptr<PhotoPicker> service) {
    registry().photoPicker = std::move(service);
}

// Objects not shared elsewhere are destroyed here; each later lookup makes a new desktop instance.
void Services::reset() {
    registry() = Registry{};
}

// ---------------------------------------------------------------------------
// Pickers

const QString SocialService::kWeChatSession = QStringLiteral("wxsession");
const QString SocialService::kSinaWeibo = QStringLiteral("sina");

ImagePickerController::ImagePickerController(QObject* parent) : QObject(parent) {}

// A picker destroyed while still up is taken off the screen by the service that opened it;
// dismissed is not emitted on this path.
ImagePickerController::~ImagePickerController() {
    if (m_presented && m_service) m_service->close(this);
}

// With no cancel handler, a cancel still goes through dismiss(), so the dismissed→deleteLater
// connection frees the picker on both paths. If the library is unavailable, its media-type list is
// empty.
ImagePickerController* ImagePickerController::fromPhotoLibrary(QObject* owner, PickHandler onPick) {
    auto* picker = new ImagePickerController(owner);
    picker->setSourceType(SourceType::PhotoLibrary);
    picker->setMediaTypes(availableMediaTypes(SourceType::PhotoLibrary));
    picker->setPickHandler(std::move(onPick));
    connect(picker, &ImagePickerController::dismissed, picker, &QObject::deleteLater);
    return picker;
}

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
    return Services::photoPicker().isSourceTypeAvailable(source);
}

// On a source the service reports missing (the camera on a desktop), the result is empty rather
// than the default of pictures only.
QList<MediaType> ImagePickerController::availableMediaTypes(SourceType source) {
    if (!isSourceTypeAvailable(source)) return {};
    return {MediaType::Image, MediaType::Movie};
}

QWidget* ImagePickerController::presenter() const {
    return qobject_cast<QWidget*>(m_presenter.data());
}

// The flag is set before open() so that a repeated present() made during open() returns early, and
// a finishPicking() or cancel() delivered from it is accepted.
void ImagePickerController::present(QWidget* presenter) {
    if (m_presented) return;
    m_presented = true;
    m_presenter = presenter;
    m_service = Services::photoPickerShared();
    m_service->open(this, presenter);
}

// The flag is cleared first, so a nested dismiss() or cancel() does nothing. The service pointer
// is dropped before dismissed, which may schedule this picker's deletion.
void ImagePickerController::dismiss() {
    if (!m_presented) return;
    m_presented = false;
    if (m_service) m_service->close(this);
    m_service.reset();
    emit dismissed();
}

// The picker stays presented after a pick; closing it is up to the handler.
void ImagePickerController::finishPicking(const PickedMedia& media) {
    if (!m_presented) return;
    // The handler may delete this picker.
    if (PickHandler handler = m_onPick) handler(this, media);
}

// Dismissing before the handler runs means the handler already sees isPresented() false. The
// handler is copied to a local, so it survives even if the handler deletes the picker.
void ImagePickerController::cancel() {
    if (!m_presented) return;
    dismiss();
    if (CancelHandler handler = m_onCancel) handler(this);
}

// Example: 400×300 gives side 300 and offsets (50, 0); a null image gives a null image.
QImage PhotoPicker::squareCrop(const QImage& image) {
    if (image.isNull()) return {};
    const int side = qMin(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

// Never scales up. A 100-px square stays at 100, while a 300-px square becomes 150×150; the aspect
// ratio can be ignored because the input is already square.
QImage PhotoPicker::thumbnail(const QImage& image, int side) {
    const QImage square = squareCrop(image);
    if (square.isNull() || square.width() <= side) return square;
    return square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace platform
