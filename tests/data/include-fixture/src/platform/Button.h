#pragma once

#include "Geometry.h"
#include <QWidget>
