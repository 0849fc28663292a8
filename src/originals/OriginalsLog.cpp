/*
 * Defines the lcOriginals logging category, named lumora.originals.
 */
#include "OriginalsLog.h"

Q_LOGGING_CATEGORY(lcOriginals, "lumora.originals")
