#include "CommunityModule.h"

void installCommunity() {}
