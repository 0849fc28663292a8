#pragma once

#include "Button.h"
#include <QtWidgets/QWidget>
