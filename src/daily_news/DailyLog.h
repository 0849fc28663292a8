#pragma once

#include <QLoggingCategory>

// The log category of the daily wall, news and daily posts.
Q_DECLARE_LOGGING_CATEGORY(lcDaily)
