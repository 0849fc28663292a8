#pragma once

#include "community/Thread.h"
#include "platform/Button.h"
