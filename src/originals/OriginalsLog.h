#pragma once

#include <QLoggingCategory>

// The log category of originals, paintings and albums.
Q_DECLARE_LOGGING_CATEGORY(lcOriginals)
