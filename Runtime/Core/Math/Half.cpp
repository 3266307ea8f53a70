/*
 * Converts between 32-bit floats and 16-bit halves on raw bit patterns. The exponent, base and
 * shift tables are computed at compile time, while the 65536-entry half-to-float table is filled
 * at start-up by a static object. ConvertFloatToHalfSlow uses none of the tables and rounds ties
 * away from zero.
 */
#include "Runtime/Core/Math/Half.h"

#include <array>

namespace
{
// Indexed by a float's sign and exponent bits together. Subtracting 112 changes the bias from 127
// to 15: 1.0 has exponent 127 and gives 15 << 10 = 0x3C00. Entries outside the range stay 0.
constexpr std::array<uint16_t, 512> BuildHalfExponentTable()
{
    std::array<uint16_t, 512> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        if (i >= 113 && i <= 141)
        {
            table[i] = static_cast<uint16_t>((i - 112) << 10);
            table[i + 256] = static_cast<uint16_t>(((i - 112) << 10) + 0x8000);
        }
    }
    return table;
}

// Indexed by the exponent without the sign; base[E] plus the mantissa shifted right by shift[E]
// forms the half, truncated.
struct FastTables
{
    std::array<uint16_t, 256> base{};
    std::array<uint8_t, 256> shift{};
};

constexpr FastTables BuildFloatToHalfTables()
{
    FastTables t;
    for (int E = 0; E < 256; ++E)
    {
        const int e = E - 127;
        if (e < -24)
        {
            t.base[E] = 0;
            t.shift[E] = 24;
        }
        else if (e < -14)
        {
            // Half denormals: the implicit one becomes an explicit bit. For 2^-15 the base is
            // 0x0200 and the shift 14.
            t.base[E] = static_cast<uint16_t>(0x0400 >> (-e - 14));
            t.shift[E] = static_cast<uint8_t>(-e - 1);
        }
        else if (e <= 15)
        {
            t.base[E] = static_cast<uint16_t>((e + 15) << 10);
            t.shift[E] = 13;
        }
        else if (e < 128)
        {
            t.base[E] = 0x7C00;
            t.shift[E] = 24;
        }
        else
        {
            // Infinity and NaN: a shift of 13 keeps the top payload bits, where 24 would clear
            // them.
            t.base[E] = 0x7C00;
            t.shift[E] = 13;
        }
    }
    return t;
}

constexpr std::array<uint16_t, 512> kExponentTable = BuildHalfExponentTable();
constexpr FastTables kFastTables = BuildFloatToHalfTables();

// Fills the table during static initialisation; static code that runs earlier reads zeros from it.
struct HalfTablesInit
{
    HalfTablesInit() { InitHalfTables(); }
};
HalfTablesInit s_HalfTablesInit;
}  // namespace

uint32_t g_HalfToFloatTable[65536];

constexpr std::array<uint16_t, 512> g_HalfExponentTable = kExponentTable;
constexpr std::array<uint16_t, 256> g_FloatToHalfBaseTable = kFastTables.base;
constexpr std::array<uint8_t, 256> g_FloatToHalfShiftTable = kFastTables.shift;

void InitHalfTables()
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const uint32_t s = (h >> 15) & 1u;
        const uint32_t e = (h >> 10) & 0x1Fu;
        uint32_t m = h & 0x3FFu;
        uint32_t bits;
        if (e == 31)
            bits = (s << 31) | 0x7F800000u | (m << 13);
        else if (e != 0)
            bits = (s << 31) | ((e + 112) << 23) | (m << 13);
        else if (m == 0)
            bits = s << 31;
        else
        {
            // Denormal: normalise the mantissa, lowering the exponent once per shift.
            int k = 1;
            // Ends because m is not zero here. For h = 1 ten shifts leave k = -9, so the exponent
            // field is 103, which is 2^-24.
            while ((m & 0x400u) == 0)
            {
                m <<= 1;
                --k;
            }
            m &= ~0x400u;
            bits = (s << 31) | (static_cast<uint32_t>(k + 112) << 23) | (m << 13);
        }
        g_HalfToFloatTable[h] = bits;
    }
}

Half ConvertFloatToHalfSlow(uint32_t b)
{
    const uint32_t s = (b >> 16) & 0x8000u;
    const int E = static_cast<int>((b >> 23) & 0xFFu);
    int e = E - 112;
    uint32_t m = b & 0x7FFFFFu;

    if (e <= 0)
    {
        // Below 2^-25 even rounding up cannot reach the smallest half, 2^-24.
        if (e < -10)
            return 0;
        m = (m | 0x800000u) >> (1 - e);
        // A carry out of the mantissa lands in the exponent field and correctly yields the
        // smallest normal half.
        if (m & 0x1000u)
            m += 0x2000u;
        return static_cast<Half>(s | (m >> 13));
    }
    if (E == 255)
    {
        if (m == 0)
            return static_cast<Half>(s | 0x7C00u);
        // The payload's top ten bits; a payload only in the low 13 bits becomes infinity.
        return static_cast<Half>(s | 0x7C00u | (m >> 13));
    }
    if (m & 0x1000u)
    {
        m += 0x2000u;
        // Rounding carried past the mantissa, so the value is the next power of two. 65520 goes
        // from e = 30 to 31 and becomes infinity, which is why the range test comes afterwards.
        if (m & 0x800000u)
        {
            m = 0;
            e += 1;
        }
    }
    if (e >= 31)
    {
        // Raise the processor's overflow flag as a real float overflow would.
        volatile float f = 1e10f;
        // The second squaring already exceeds the float range; volatile keeps the compiler from
        // removing the arithmetic.
        for (int i = 0; i < 10; ++i)
            f = f * f;
        return static_cast<Half>(s | 0x7C00u);
    }
    return static_cast<Half>(s | (static_cast<uint32_t>(e) << 10) | (m >> 13));
}
