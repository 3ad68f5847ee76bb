// A macro that calls orv::levels' Scale without naming its namespace.
#pragma once
#include "Levels.h"

#define SCALED(level) Scale(level)
