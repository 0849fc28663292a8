#pragma once

#include "platform/ui/Button.h"
#include <QtWidgets/QWidget>
