#pragma once

#include "platform/base/Geometry.h"
#include <QWidget>
