// One run of the program on a host: the console and the music around the
// sequence, and the end of the run turned into its exit code.
#pragma once

#include "console/device.h"

namespace korvane {

int RunOnHost(Device& device);

}  // namespace korvane
