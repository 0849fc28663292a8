#pragma once

#include <QVariant>
#include <QVariantMap>
#include <functional>

// The cache file on disk (Library/Info/Info-Default.plist) as the cache's
// store reads and writes it: read through a copy kept while the file on disk
// is the one it was read from or written as, and written whole and
// atomically, on the calling thread or on a writer thread of its own.
namespace cachefile {

// The file's values. A file that is not a property-list dictionary is moved
// aside (kept for inspection) and a fresh one is started.
QVariantMap read(bool* ok);
// Writes `all` on this thread; true when the file holds it.
bool write(const QVariantMap& all);
// Writes `all` on the writer thread and calls `done` back on the event loop's
// thread with whether it wrote; until then reads give what is being written.
// One write at a time: the next waits for the one before.
void writeLater(const QVariantMap& all, std::function<void(bool written)> done);
// Waits for the write under way, if any, and calls its `done` at once.
void waitForWrite();
// What reading `value` back from the file gives (an int comes back as a
// 64-bit integer, a string list as a list).
QVariant normalised(const QVariant& value);

} // namespace cachefile
