/*
 * Defines the lcDaily logging category, under which daily and news code logs.
 */
#include "DailyLog.h"

Q_LOGGING_CATEGORY(lcDaily, "lumora.daily")
