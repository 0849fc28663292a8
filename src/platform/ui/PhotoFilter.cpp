#include "platform/ui/PhotoFilter.h"

#include <QtMath>
#include <array>

namespace platform {

namespace {

const QString kTonal = QStringLiteral("CIPhotoEffectTonal");

// Luminance (0..255) to grey: a gentle S-curve squeezed into 12..240, so
// that shadows lift, highlights dim and mid-tones keep their contrast.
const std::array<uchar, 256>& tonalCurve() {
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            const double s = x * x * (3 - 2 * x);    // smoothstep
            const double soft = 0.65 * x + 0.35 * s; // mostly linear, a little S
            t[i] = uchar(qRound(12 + soft * 228));
        }
        return t;
    }();
    return table;
}

QImage tonal(const QImage& input) {
    // Straight (not premultiplied) 32-bit pixels: the grey is computed from the
    // colour and the alpha byte is copied as it is.
    QImage source = input;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
        source =
            source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage out(source.size(), source.format());
    out.setDevicePixelRatio(input.devicePixelRatio());
    const auto& curve = tonalCurve();
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            // Rec. 601 weights in 8.8 fixed point (77 + 150 + 29 = 256).
            const uint lum = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
            const uint g = curve[lum];
            dst[x] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
        }
    }
    return out;
}

} // namespace

bool PhotoFilter::isKnown(const QString& name) {
    return name == kTonal;
}

QImage PhotoFilter::apply(const QString& name, const QImage& image) {
    if (image.isNull() || !isKnown(name)) return image;
    return tonal(image);
}

} // namespace platform
