#include "OriginalsModule.h"

void installOriginals() {}
