// Log helpers of Hopper.dll: every line at the trace level unless stated, and
// the source file's own name for the lines that carry "%s %d".
#pragma once

#include "InfoLog.h"
#include "SourceName.h"

#define FEEDER_FILE ORV_SOURCE_FILE
