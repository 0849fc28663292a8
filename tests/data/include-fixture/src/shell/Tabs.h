#pragma once

#include "community/Thread.h"
#include "platform/ui/Button.h"
