/*
 * Derives a painting card's picture and text heights from the size read from the picture URL and
 * the screen width. The results are stored once in the item, so a card's height is later a plain
 * sum.
 */
#include "PaintingSizes.h"

#include "platform/base/Geometry.h"
#include "shell/Function.h"

#include <cmath>

namespace originals {

qint64 pictureHeight(const QString& picture, PaintingList list, double screenWidth) {
    const QSizeF size = FunctionBase::getPictureSize(picture);
    const double cap = list == PaintingList::Feed ? screenWidth * 4 / 3 : screenWidth;
    if (size.height() <= 0) return 0;
    if (size.width() <= 0) return qint64(cap);
    // For W = 375 and a 750 × 1000 picture, h × W / w is 500: the feed keeps 500 (its cap is 500),
    // and a tag's results cut it to 375.
    return qint64(std::trunc(std::min(size.height() * (screenWidth / size.width()), cap)));
}

double contentHeight(const QString& content, PaintingList list, double screenWidth) {
    return Function::textHeight(content, 14, screenWidth - 20, list == PaintingList::Feed);
}

void measure(LMROriginalListModel& item, PaintingList list) {
    const double w = platform::Screen::width();
    item.pictureHeight = pictureHeight(item.picture, list, w);
    item.contentHeight = contentHeight(item.content, list, w);
}

double cardHeight(const LMROriginalListModel& item) {
    return double(item.pictureHeight) + item.contentHeight + kCardChrome;
}

} // namespace originals
