#pragma once
// Conversions between 32-bit floats and 16-bit IEEE half-precision floats, table-driven.
//
// HalfToFloat reads a 65536-entry table built at static initialisation. FloatToHalf rounds the
// mantissa half up through a 512-entry exponent table, falling back to ConvertFloatToHalfSlow for
// zero-table exponents (denormals, overflow, infinity, not-a-number). FloatToHalfFast truncates
// through two 256-entry tables; both small tables are built at compile time.
#include <array>
#include <cstdint>
#include <cstring>

using Half = uint16_t;

extern uint32_t g_HalfToFloatTable[65536];
extern const std::array<uint16_t, 512> g_HalfExponentTable;
extern const std::array<uint16_t, 256> g_FloatToHalfBaseTable;
extern const std::array<uint8_t, 256> g_FloatToHalfShiftTable;

// Fills g_HalfToFloatTable; runs at static initialisation (again is harmless).
void InitHalfTables();

inline float HalfToFloat(Half h)
{
    float f;
    std::memcpy(&f, &g_HalfToFloatTable[h], sizeof(f));
    return f;
}

// Float bits to half: denormal results, overflow to infinity and not-a-number.
Half ConvertFloatToHalfSlow(uint32_t bits);

inline Half FloatToHalf(float f)
{
    if (f == 0.0f)
        return 0;
    uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    const uint16_t t = g_HalfExponentTable[b >> 23];
    if (t != 0)
        return static_cast<Half>(t + (((b & 0x7FFFFFu) + 0x1000u) >> 13));
    return ConvertFloatToHalfSlow(b);
}

inline Half FloatToHalfFast(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    const uint32_t e = (b >> 23) & 0xFFu;
    return static_cast<Half>(g_FloatToHalfBaseTable[e] | ((b >> 16) & 0x8000u) |
                             ((b & 0x7FFFFFu) >> g_FloatToHalfShiftTable[e]));
}
