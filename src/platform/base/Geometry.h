#pragma once

#include <QHashFunctions>
#include <QImage>
#include <QRect>
#include <QSize>
#include <compare>

namespace platform {

// A position in a sectioned list: `item` for collection views, `row()` for
// table views (the same number).
struct IndexPath {
    int section = 0;
    int item = 0;

    int row() const { return item; }
    static IndexPath forRow(int row, int section) { return {section, row}; }
    bool isValid() const { return section >= 0 && item >= 0; }
    auto operator<=>(const IndexPath&) const = default;
};

inline size_t qHash(const IndexPath& ip, size_t seed = 0) {
    return qHashMulti(seed, ip.section, ip.item);
}

// An image's size in points (bundled pictures carry a pixel ratio of 2).
inline QSize pointSize(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}

// The point size, shrunk to fit the box when it is larger.
inline QSize fittedPointSize(const QImage& image, const QSize& box) {
    const QSize s = pointSize(image);
    return s.boundedTo(box) == s ? s : s.scaled(box, Qt::KeepAspectRatio);
}

// The phone's logical screen. Every window is this size; layouts that the
// screens describe in terms of "the screen's width" read it from here.
class Screen {
public:
    static QRect bounds() { return QRect(QPoint(0, 0), s_size); }
    static int width() { return s_size.width(); }
    static int height() { return s_size.height(); }
    // For tests of layouts on other phone sizes; windows made afterwards take it.
    static void setSize(const QSize& size) { s_size = size; }

    static constexpr int kStatusBarHeight = 20;
    static constexpr int kNavigationBarHeight = 44;
    static constexpr int kTabBarHeight = 49;

private:
    static inline QSize s_size{375, 667};
};

} // namespace platform
