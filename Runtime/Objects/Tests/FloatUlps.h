#pragma once
// A float some units in the last place away from v (negative: towards the next smaller bit
// pattern), for the tests of the approximate comparisons (the rect transform's setters ignore
// values within 10 such units).
#include <cstdint>
#include <cstring>

inline float UlpsAway(float v, int32_t ulps)
{
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    bits += ulps;
    std::memcpy(&v, &bits, 4);
    return v;
}
