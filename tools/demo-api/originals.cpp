// Original works.
#include "DemoApi.h"

DEMO_ROUTES(originals) {}
