#pragma once

#include "platform/Scheduler.h"
