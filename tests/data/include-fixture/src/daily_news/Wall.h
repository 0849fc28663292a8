#pragma once

#include "community/Thread.h"
