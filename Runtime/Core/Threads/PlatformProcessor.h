#pragma once
// Processor facts of the device.
#include <cstdint>

// Number of processors this process may run on (at least 1). Read from the system once and
// cached; later calls return the cached value.
int32_t GetProcessorCount();
