#pragma once
// Loads of little-endian words from byte streams at any alignment.
#include <cstdint>
#include <cstring>

inline uint64_t LoadUnaligned64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint32_t LoadUnaligned32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
