// The CP437 table lives in the console, where the runtime's file names use it
// too; the terminal's code keeps including it by this name.
#pragma once

#include "console/cp437.h"
