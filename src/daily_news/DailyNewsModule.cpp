#include "DailyNewsModule.h"

void installDailyNews() {}
