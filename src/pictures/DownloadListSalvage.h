#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The stored download list (the data under KeyDownloadList) as far as it is
// still in the bytes of a cache file that does not read: cut short, with
// stray bytes, or over the size limit. The file's text is searched for the
// key's data element, not parsed; what stands between the element's tags is
// decoded as base64, to the end of the bytes when the closing tag is gone.
// Empty when the file holds no such element.
QByteArray downloadListInCacheFile(QByteArrayView file);
// That list of each cache file set aside whole (CacheManager::setAsideFiles),
// newest first, each read at most up to the cache file's size limit.
QList<QByteArray> downloadListsOfSetAsideCacheFiles();
} // namespace pictures
