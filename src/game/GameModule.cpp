#include "GameModule.h"

void installGame() {}
