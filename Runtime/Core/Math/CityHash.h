#pragma once
// CityHash64 (version 1.1 of the published algorithm, no seed): the 64-bit content hash that keys
// the particle collision cache.
#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const void* data, size_t length);
