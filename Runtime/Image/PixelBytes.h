#pragma once
// Unaligned little-endian loads and stores of pixel words, shared by the image routines.
#include <cstdint>
#include <cstring>

namespace pixelbytes
{
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void Store16(uint8_t* p, uint32_t v)
{
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline float LoadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void StoreFloat(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

// Negative and NaN to 0, else min(v, 1) x 255 + 0.5, truncated.
inline uint8_t FloatToByte(float v)
{
    return v > 0.0f ? static_cast<uint8_t>((v < 1.0f ? v : 1.0f) * 255.0f + 0.5f) : 0;
}
}  // namespace pixelbytes
