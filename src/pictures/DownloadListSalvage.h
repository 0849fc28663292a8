#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>

// The download records that can still be read from a stored download list
// that the store refused (kept under `KeyDownloadList.damaged-<ms>`): a keyed
// archive in a binary property list whose texts hold U+0000, whose pages are
// too many for the reader, or whose records are otherwise beyond what the
// unarchiver takes. Each object is read on its own, never by following the
// whole graph, so no list costs more than its own bytes: a text with U+0000
// loses that character, a record of more pages than a record may hold keeps
// the first `maxPages` (cover included), and a record that cannot be read at
// all is left out. A value whose end is missing (the object table is at the
// end of the format) gives nothing.
//
// Each record comes as the dictionary the record is made from (`id`, `title`,
// `coverImage`, `fileName`, `images`, `guessCollection`).
namespace pictures {
QList<QVariantMap> salvageDownloadRecords(const QByteArray& archive, int maxPages);
} // namespace pictures
