#pragma once

#include "platform/base/DataFolder.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The cache file on disk (Library/Info/Info-Default.plist) as the cache's
// store reads and writes it: read through a copy kept while the file on disk
// is the one it was read from or written as, and written whole and
// atomically, on the calling thread or on a writer thread of its own.
namespace cachefile {

inline constexpr const char* FileName = "Info-Default.plist";
// The file is read up to this size and never written larger: a save that
// would make it larger fails and leaves the file as it was, so a file this
// application wrote is never refused for its size (40,000 download records
// take about 40 MB). A larger file is damaged or planted; it is set aside like
// any file that does not read.
inline constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
// The limit in force: MaxFileBytes, unless a test set a smaller one (0 puts
// MaxFileBytes back). Not for use while a write runs.
qint64 maxFileBytes();
void setMaxFileBytesForTests(qint64 bytes);
// How many times the whole file was read and parsed (a read that the copy
// of the file answered is not counted).
int wholeReadsForTests();
// How many bytes of the file's text its writes made, those not written
// included.
qint64 bytesMadeForTests();
// The cache files that did not read, kept beside the file for inspection
// (`Info-Default.plist.damaged-<ms>`), newest first. Regular files only.
QStringList setAsideFiles();

// The file's values. A file that is not a property-list dictionary is moved
// aside (kept for inspection) and a fresh one is started. Where there is no
// file and none can be made, `ok` is false and `failure` (when given) says
// what became of making it.
QVariantMap read(bool* ok, platform::DataFolder::WriteResult* failure = nullptr);
// Writes `all` on this thread. A file over the limit is Refused.
platform::DataFolder::WriteResult write(const QVariantMap& all);
// Writes `all` on the writer thread and calls `done` back on the event loop's
// thread with what became of it; until then reads give what is being written.
// One write at a time: the next waits for the one before.
void writeLater(const QVariantMap& all, std::function<void(platform::DataFolder::WriteResult)> done);
// Waits for the write under way, if any, and calls its `done` at once.
void waitForWrite();
// Whether a write of `all` may land after the last write of the file that
// the disk refused for want of room: the room has grown since that refusal
// (DataFolder::Room: the free space, or the file-size limit), or, where
// changes were made since (not `asRefused`: `all` is not what was refused),
// the file takes less than the one refused. True where no such refusal is
// known, and after a quota's refusal, which the room does not tell of: only
// a write does. Nothing is written or made to tell.
bool mayLand(const QVariantMap& all, bool asRefused);
// What reading `value` back from the file gives (an int comes back as a
// 64-bit integer, a string list as a list).
QVariant normalised(const QVariant& value);

} // namespace cachefile
