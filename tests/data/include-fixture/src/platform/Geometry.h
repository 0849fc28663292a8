#pragma once

#include <QRect>
