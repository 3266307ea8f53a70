#pragma once
// Colour records: ColorRGBAf (four floats, serialized as "ColorRGBA" with fields "r", "g", "b", "a")
// and ColorRGBA32 (four bytes r, g, b, a in memory order, read as one little-endian 32-bit word
// with r in bits 0-7 and a in bits 24-31).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/MathUtility.h"

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr void Set(float inR, float inG, float inB, float inA) { r = inR; g = inG; b = inB; a = inA; }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    constexpr ColorRGBAf& operator+=(const ColorRGBAf& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    constexpr ColorRGBAf& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }

    constexpr bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};

static_assert(sizeof(ColorRGBAf) == 16);
static_assert(offsetof(ColorRGBAf, g) == 4 && offsetof(ColorRGBAf, b) == 8 && offsetof(ColorRGBAf, a) == 12);

inline constexpr ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline constexpr ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline constexpr ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline constexpr ColorRGBAf operator*(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline constexpr ColorRGBAf operator*(float s, const ColorRGBAf& c) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline constexpr ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t) { return to * t + from * (1.0f - t); }

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(const ColorRGBAf& c) { Set(c); }

    // Each channel clamped to [0, 1], multiplied by 255, 0.5 added and truncated; NaN gives 0.
    void Set(const ColorRGBAf& c)
    {
        r = FloatToByte(c.r);
        g = FloatToByte(c.g);
        b = FloatToByte(c.b);
        a = FloatToByte(c.a);
    }

    // Bytes divided by 255.
    constexpr ColorRGBAf ToColorRGBAf() const
    {
        return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    }

    // The four bytes as one 32-bit word in memory order (r in bits 0-7 on little-endian hosts).
    uint32_t AsUInt32() const
    {
        uint32_t v;
        std::memcpy(&v, this, sizeof(v));
        return v;
    }
    static ColorRGBA32 FromUInt32(uint32_t v)
    {
        ColorRGBA32 c;
        std::memcpy(&c, &v, sizeof(v));
        return c;
    }

    constexpr bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    static uint8_t FloatToByte(float v)
    {
        // The comparisons are written so that NaN falls through to 0.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

static_assert(sizeof(ColorRGBA32) == 4);
static_assert(offsetof(ColorRGBA32, r) == 0 && offsetof(ColorRGBA32, g) == 1 && offsetof(ColorRGBA32, b) == 2 &&
              offsetof(ColorRGBA32, a) == 3);
