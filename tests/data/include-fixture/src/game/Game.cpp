#include "daily_news/Wall.h"
#include "community/Thread.h"
