#pragma once

#include <QColor>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

namespace platform {
class NavigationBar;
}

// Colours written as numbers or as texts such as "#FF912A".
class HexToRGB {
public:
    // From the number's low 24 bits (red, green, blue); higher bits are ignored.
    static QColor colorWithHex(qint64 hex, double alpha);
    // The text's first character is skipped, whatever it is; the rest is read
    // as a base-16 number the way strtol reads it (blanks, a sign and "0x"
    // accepted, reading stops at the first non-digit, no digits give 0).
    static QColor colorWithHexString(const QString& text, double alpha);
};

// How a photo's pixels are stored relative to the way it is to be shown, in
// the phone's numbering.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

class FixOrientation {
public:
    // The picture redrawn upright; the same image when it already is.
    static QImage fixOrientation(const QImage& image, ImageOrientation orientation);
    // The orientation an image reader reports for a file (its EXIF tag).
    static ImageOrientation orientationOf(QImageIOHandler::Transformations transformation);
};

// A colour overlay behind a navigation bar, its hairline and its translucency;
// pages that fade their bar in as they scroll use these and reset the bar when
// they go.
class NavigationBarCustom {
public:
    // The overlay is made on the first call and reused until lmrReset.
    static void lmrSetBackgroundColor(platform::NavigationBar* bar, const QColor& color);
    static void lmrSetShadowImage(platform::NavigationBar* bar);
    static void lmrTranslucent(platform::NavigationBar* bar);
    static void lmrReset(platform::NavigationBar* bar);
    static QWidget* overlay(const platform::NavigationBar* bar);
};
