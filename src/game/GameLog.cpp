/*
 * Defines the game tab's logging category that GameLog.h declares.
 */
#include "GameLog.h"

Q_LOGGING_CATEGORY(lcGame, "lumora.game")
