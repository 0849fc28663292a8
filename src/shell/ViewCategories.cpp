/*
 * Gathers small helpers: colours from hex numbers and texts, turning photos upright from their
 * stored orientation, and a named overlay child that tints a navigation bar. The overlay is found
 * again by its object name, so lmrSetBackgroundColor reuses it on later calls and lmrReset
 * detaches it.
 */
#include "ViewCategories.h"

#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

#include <QTransform>
#include <cstdlib>

// ------------------------------------------------------------ colours

QColor HexToRGB::colorWithHex(qint64 hex, double alpha) {
    // Each channel is eight bits shifted down and scaled to 0..1: 0xFF912A gives red 1, green
    // 145/255 ≈ 0.569 and blue 42/255 ≈ 0.165.
    const float r = float((hex >> 16) & 0xFF) / 255.0f;
    const float g = float((hex >> 8) & 0xFF) / 255.0f;
    const float b = float(hex & 0xFF) / 255.0f;
    // Alpha outside 0..1 is clamped, so 1.5 gives an opaque colour.
    return QColor::fromRgbF(r, g, b, float(qBound(0.0, alpha, 1.0)));
}

QColor HexToRGB::colorWithHexString(const QString& text, double alpha) {
    const QByteArray ascii = text.toLatin1();
    // Reading starts at the second byte; a text of one character or none gives black.
    const long value = ascii.size() > 1 ? std::strtol(ascii.constData() + 1, nullptr, 16) : 0;
    return colorWithHex(qint64(value), alpha);
}

// ------------------------------------------------------------ orientation

QImage FixOrientation::fixOrientation(const QImage& image, ImageOrientation orientation) {
    // A null image is returned as it is as well.
    if (orientation == ImageOrientation::Up || image.isNull()) return image;
    const auto turned = [](const QImage& img, int degrees) {
        return img.transformed(QTransform().rotate(degrees));
    };
    QImage upright;
    switch (orientation) {
    case ImageOrientation::Down:
        upright = turned(image, 180);
        break;
    case ImageOrientation::Left:
        upright = turned(image, 270);
        break;
    case ImageOrientation::Right:
        upright = turned(image, 90);
        break;
    case ImageOrientation::UpMirrored:
        upright = image.mirrored(true, false);
        break;
    case ImageOrientation::DownMirrored:
        upright = image.mirrored(false, true);
        break;
    case ImageOrientation::LeftMirrored: // mirrored along the main diagonal
        // Width and height swap here, as they do for Left and Right.
        upright = turned(image.mirrored(false, true), 90);
        break;
    case ImageOrientation::RightMirrored: // mirrored along the other diagonal
        upright = turned(image.mirrored(true, false), 90);
        break;
    case ImageOrientation::Up:
        break;
    }
    // The result's pixel ratio is set to 1, whatever the input's was.
    upright.setDevicePixelRatio(1);
    return upright;
}

ImageOrientation FixOrientation::orientationOf(QImageIOHandler::Transformations transformation) {
    // Only the exact single values listed are mapped; any other combination, TransformationNone
    // included, reads as Up.
    switch (int(transformation)) {
    case QImageIOHandler::TransformationRotate180:
        return ImageOrientation::Down;
    case QImageIOHandler::TransformationRotate270:
        return ImageOrientation::Left;
    case QImageIOHandler::TransformationRotate90:
        return ImageOrientation::Right;
    case QImageIOHandler::TransformationMirror:
        return ImageOrientation::UpMirrored;
    case QImageIOHandler::TransformationFlip:
        return ImageOrientation::DownMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return ImageOrientation::LeftMirrored;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return ImageOrientation::RightMirrored;
    default:
        return ImageOrientation::Up;
    }
}

// ------------------------------------------------------------ navigation bar

namespace {
constexpr char kOverlayName[] = "lmrOverlay";
}

QWidget* NavigationBarCustom::overlay(const platform::NavigationBar* bar) {
    // Only direct children are searched, so a widget with the same name deeper in the bar is not
    // picked up.
    return bar ? bar->findChild<QWidget*>(kOverlayName, Qt::FindDirectChildrenOnly) : nullptr;
}

void NavigationBarCustom::lmrSetBackgroundColor(platform::NavigationBar* bar, const QColor& color) {
    if (!bar) return;
    auto* view = qobject_cast<platform::View*>(overlay(bar));
    // On the first call for this bar, the background image is cleared and a view as wide as the
    // screen and as high as the bar is added beneath the bar's other children; it ignores touches.
    if (!view) {
        bar->setBackgroundImage(QImage());
        // The bar reaches under the status bar already, so the overlay covers it whole.
        view = new platform::View(bar);
        view->setObjectName(kOverlayName);
        view->setGeometry(0, 0, platform::Screen::width(), bar->height());
        platform::setUserInteractionEnabled(view, false);
        view->lower();
        view->show();
    }
    view->setBackgroundColor(color);
}

void NavigationBarCustom::lmrSetShadowImage(platform::NavigationBar* bar) {
    if (bar) bar->setShadowImage(QImage());
}

void NavigationBarCustom::lmrTranslucent(platform::NavigationBar* bar) {
    if (bar) bar->setTranslucent(true);
}

void NavigationBarCustom::lmrReset(platform::NavigationBar* bar) {
    if (!bar) return;
    bar->setBackgroundImage(std::nullopt);
    if (QWidget* view = overlay(bar)) {
        view->setObjectName(QString()); // forgotten at once, deleted on the next turn
        platform::removeFromSuperview(view);
    }
    bar->setShadowImage(std::nullopt);
    bar->setTranslucent(false);
}
