#pragma once

#include <QLoggingCategory>

// The log category of the game tab, its activities and the guess game.
Q_DECLARE_LOGGING_CATEGORY(lcGame)
