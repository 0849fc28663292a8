#pragma once

#include <QFont>
#include <QString>

namespace shell {

// How far below a text field's text a label's text falls when both have the
// same font and their frames the same centre line (down positive): a label
// `labelHeight` high, its top (fieldHeight - labelHeight) / 2 below the top of
// a field `fieldHeight` high.
// A label centres its line by the heights of every font it draws with, so
// Chinese text (from a fallback font with a taller ascent than the system
// font's) sits lower than a field centres its line, by its own font alone.
// A row with a caption label beside a field moves the field by this much for
// the caption's text, so that both sit on one line.
// Measured once by drawing both, and remembered per font, text and heights.
int labelBaselineDrop(const QFont& font, const QString& text, int labelHeight, int fieldHeight);

} // namespace shell
