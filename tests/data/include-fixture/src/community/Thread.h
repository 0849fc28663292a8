#pragma once

#include "shell/Tabs.h"
