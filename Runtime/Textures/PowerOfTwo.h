#pragma once
// Whether a texture size (a width, a height or a depth) is a power of two; zero and negative
// values are not.
#include <cstdint>

inline bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }
