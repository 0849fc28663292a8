#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/Button.h"
