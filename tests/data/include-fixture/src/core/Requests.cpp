#include "Requests.h"

#include "core/Requests.h"
#include "shell/Tabs.h"
