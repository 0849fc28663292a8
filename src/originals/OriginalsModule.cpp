#include "OriginalsModule.h"

#include "OriginalsRecords.h"

void installOriginals() {
    // Before any cache is read: the feed's cache holds these records.
    originals::registerRecords();
}
