#pragma once
// Number conversions without undefined behaviour: a floating value truncated toward zero into 32
// bits saturates to one fixed value (INT32_MIN, what the processor's truncating conversion gives)
// for NaN and anything out of range; a 64-bit value narrowed by saturation; 32-bit wrap-around
// where a formula asks for it.
#include <cstdint>

namespace Game
{
inline int32_t TruncToInt32(double value) noexcept
{
    // The comparisons are false for NaN.
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int32_t>(value);
    return INT32_MIN;
}

// A floating value already rounded to an integer, clamped to the nearest 32-bit bound (NaN gives
// INT32_MIN, the same fixed value as above).
inline int32_t ClampToInt32(double value) noexcept
{
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value > -2147483648.0)
        return static_cast<int32_t>(value);
    return INT32_MIN;
}

inline int32_t SaturateToInt32(int64_t value) noexcept
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

inline int32_t WrapToInt32(int64_t value) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
}  // namespace Game
