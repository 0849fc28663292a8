// The daily wall and the news.
#include "DemoApi.h"

DEMO_ROUTES(daily_news) {}
