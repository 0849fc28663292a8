/*
 * Grid thumbnail cell: the image fills the cell, a progress ring sits in the centre, and a
 * selection toggle sits in the top-right corner. The cell listens for the progress and loading-end
 * notifications of photos and acts only on its own photo's. It switches between the ring, the
 * image and a failure picture that it creates on demand. prepareForReuse clears the photo between
 * uses.
 */
#include "XJGridCell.h"

#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewAnimation.h"

#include <cmath>

namespace {

constexpr int kIndicatorSide = 24;
constexpr int kToggleSide = 44;

} // namespace

XJGridCell::XJGridCell(QWidget* parent) : platform::CollectionViewCell(parent) {
    m_imageView = new platform::ImageView(contentView());
    m_imageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // Taps pass through the image to the cell.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* toggle = new platform::Button(contentView());
    toggle->setImage(platform::Images::named(QStringLiteral("ImageSelectedSmallOff")));
    toggle->setImage(platform::Images::named(QStringLiteral("ImageSelectedSmallOn")),
                     platform::ControlState::Selected);
    toggle->resize(kToggleSide, kToggleSide);
    // Stays hidden until displayImage shows it in selection mode.
    toggle->hide();
    connect(toggle, &QAbstractButton::pressed, this, &XJGridCell::selectionButtonPressed);
    m_selectedButton = toggle;

    m_loadingIndicator = new platform::CircularProgressView(contentView());
    m_loadingIndicator->resize(kIndicatorSide, kIndicatorSide);
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);

    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers cover all photos; the handlers filter by identity.
    center.addObserver(this, XJPHOTO_PROGRESS_NOTIFICATION,
                       [this](const platform::Notification& n) { setProgressFromNotification(n); });
    center.addObserver(this, XJPHOTO_LOADING_DID_END_NOTIFICATION, [this](const platform::Notification& n) {
        handleXJPhotoLoadingDidEndNotification(n);
    });
}

void XJGridCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QRect bounds = contentView()->rect();
    m_imageView->setGeometry(bounds);
    // Centred: for example, a cell 100 wide puts the 24-point ring at x 38.
    m_loadingIndicator->move(int(std::floor((bounds.width() - kIndicatorSide) / 2.0)),
                             int(std::floor((bounds.height() - kIndicatorSide) / 2.0)));
    m_selectedButton->move(bounds.width() - kToggleSide, 0);
    // The failure picture exists only while it is shown.
    if (m_loadingError) m_loadingError->setGeometry(bounds);
}

void XJGridCell::setIsSelected(bool selected) {
    m_isSelected = selected;
    m_selectedButton->setSelected(selected);
}

void XJGridCell::setPhoto(const XJPhoto::Ptr& photo) {
    m_photo = photo;
    // No photo shows the failure picture; an already loaded image hides the ring; otherwise the
    // ring restarts at 0 and waits for the end notification.
    if (!photo)
        showImageFailure();
    else if (!photo->underlyingImage().isNull())
        hideLoadingIndicator();
    else
        showLoadingIndicator();
}

void XJGridCell::displayImage() {
    m_imageView->setImage(m_photo ? m_photo->underlyingImage() : QImage());
    // The toggle appears only with the image, and only in selection mode.
    m_selectedButton->setVisible(m_selectionMode);
    hideImageFailure();
}

void XJGridCell::showImageFailure() {
    // Made on the first failure and deleted on hide, so it is never left under a later image.
    if (!m_loadingError) {
        m_loadingError = new platform::ImageView(contentView());
        m_loadingError->setImage(platform::Images::named(QStringLiteral("loading-error")));
        m_loadingError->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_loadingError->show();
    }
    hideLoadingIndicator();
    m_imageView->setImage({});
    // Sized here too, because resizeEvent only sizes it when a resize happens after it exists.
    m_loadingError->setGeometry(contentView()->rect());
}

void XJGridCell::hideImageFailure() {
    delete m_loadingError;
    m_loadingError = nullptr;
}

void XJGridCell::showLoadingIndicator() {
    m_loadingIndicator->setProgress(0);
    m_loadingIndicator->show();
    hideImageFailure();
}

void XJGridCell::hideLoadingIndicator() {
    m_loadingIndicator->hide();
}

void XJGridCell::setProgressFromNotification(const platform::Notification& notification) {
    // The notification's object is matched to this cell's photo by pointer; all others are
    // ignored.
    if (!m_photo || XJPhoto::fromNotificationObject(notification.object) != m_photo.get()) return;
    // The progress is read from the object's map under "progress".
    m_loadingIndicator->setProgress(notification.object.toMap().value(QStringLiteral("progress")).toFloat());
}

void XJGridCell::handleXJPhotoLoadingDidEndNotification(const platform::Notification& notification) {
    if (!m_photo || XJPhoto::fromNotificationObject(notification.object) != m_photo.get()) return;
    // An end without an image counts as a failure.
    if (!m_photo->underlyingImage().isNull())
        displayImage();
    else
        showImageFailure();
    hideLoadingIndicator();
}

void XJGridCell::prepareForReuse() {
    // The image, ring and toggle are reset so that a reused cell shows nothing of its previous
    // photo until setPhoto.
    m_photo.reset();
    m_imageView->setImage({});
    m_loadingIndicator->setProgress(0);
    m_selectedButton->hide();
    hideImageFailure();
}

void XJGridCell::setHighlighted(bool highlighted) {
    platform::CollectionViewCell::setHighlighted(highlighted);
    platform::setAlpha(m_imageView, highlighted ? 0.6 : 1);
}

void XJGridCell::selectionButtonPressed() {
    // Presses outside selection mode change nothing and emit nothing.
    if (!m_selectionMode) return;
    setIsSelected(!m_isSelected);
    emit selectionToggled();
}
