#pragma once

#include "Geometry.h"
#include "Button.h"
