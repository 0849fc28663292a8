// Games.
#include "DemoApi.h"

DEMO_ROUTES(game) {}
