#pragma once

#include "platform/base/Scheduler.h"
