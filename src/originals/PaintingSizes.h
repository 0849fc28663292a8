#pragma once

#include "OriginalsRecords.h"

#include <QString>

// The heights a painting list computes once per item, when its page arrives,
// and keeps in the item (and its cache) so that sizing a card only adds them.
namespace originals {

// The two lists that show paintings. Their pictures are capped at W × 4/3 in
// the feed and at W in a tag's results; the feed measures its texts with the
// font's leading, the tag results without.
enum class PaintingList { Feed, TagSearch };

// What a card adds to its picture and text: author row, likers and margins.
inline constexpr double kCardChrome = 92;

// The integer part of min(h × W / w, cap), (w, h) read from the picture URL.
// A URL without a size gives 0; a width of 0 gives the cap (0 when the height
// is 0 too).
qint64 pictureHeight(const QString& picture, PaintingList list, double screenWidth);
// The text at W − 20 in the system font of 14 pt, unrounded.
double contentHeight(const QString& content, PaintingList list, double screenWidth);
// Fills the item's pictureHeight and contentHeight for `list` at the screen's width.
void measure(LMROriginalListModel& item, PaintingList list);
// W × (pictureHeight + contentHeight + 92).
double cardHeight(const LMROriginalListModel& item);

} // namespace originals
