#pragma once
// Four floats processed side by side: the lane type of loops that handle four particles, bones
// or samples at a time. Plain scalar code over a 16-byte aligned record; the compiler turns the
// lane loops into vector instructions where the target has them, and every lane gives exactly the
// float result of the same operation done alone (no fused or reordered arithmetic).
//
//     Float4 t = Float4::Load(ages + i);
//     Float4 v = Float4::Select(t > split, b, a);   // per lane: t > split ? b : a
//     (v * dt + p).Store(positions + i);
#include <cmath>
#include <cstdint>

struct alignas(16) Float4
{
    float v[4];

    Float4() = default;
    constexpr explicit Float4(float s) : v{s, s, s, s} {}
    constexpr Float4(float a, float b, float c, float d) : v{a, b, c, d} {}

    static Float4 Load(const float* p) { return Float4(p[0], p[1], p[2], p[3]); }
    void Store(float* p) const
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }

    float operator[](int i) const { return v[i]; }
    float& operator[](int i) { return v[i]; }

    // Per-lane comparison masks: 1 where the comparison holds.
    struct Mask
    {
        bool m[4];
    };

    // Lanes of b where the mask holds, of a elsewhere.
    static Float4 Select(const Mask& mask, const Float4& b, const Float4& a)
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = mask.m[i] ? b.v[i] : a.v[i];
        return r;
    }
};

#define VEXRA_FLOAT4_BINARY(op)                                 \
    inline Float4 operator op(const Float4& a, const Float4& b) \
    {                                                           \
        Float4 r;                                               \
        for (int i = 0; i < 4; ++i)                             \
            r.v[i] = a.v[i] op b.v[i];                          \
        return r;                                               \
    }
VEXRA_FLOAT4_BINARY(+)
VEXRA_FLOAT4_BINARY(-)
VEXRA_FLOAT4_BINARY(*)
VEXRA_FLOAT4_BINARY(/)
#undef VEXRA_FLOAT4_BINARY

#define VEXRA_FLOAT4_COMPARE(op)                                      \
    inline Float4::Mask operator op(const Float4& a, const Float4& b) \
    {                                                                 \
        Float4::Mask r;                                               \
        for (int i = 0; i < 4; ++i)                                   \
            r.m[i] = a.v[i] op b.v[i];                                \
        return r;                                                     \
    }
VEXRA_FLOAT4_COMPARE(>)
VEXRA_FLOAT4_COMPARE(<)
VEXRA_FLOAT4_COMPARE(>=)
VEXRA_FLOAT4_COMPARE(<=)
#undef VEXRA_FLOAT4_COMPARE

inline Float4& operator+=(Float4& a, const Float4& b) { return a = a + b; }
inline Float4& operator-=(Float4& a, const Float4& b) { return a = a - b; }
inline Float4& operator*=(Float4& a, const Float4& b) { return a = a * b; }

inline Float4 Min(const Float4& a, const Float4& b)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = a.v[i] < b.v[i] ? a.v[i] : b.v[i];
    return r;
}

inline Float4 Max(const Float4& a, const Float4& b)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = a.v[i] > b.v[i] ? a.v[i] : b.v[i];
    return r;
}

// ((c0 * x + c1) * x + c2) * x + c3 per lane: a cubic from its highest coefficient down.
inline Float4 Horner3(const Float4& x, float c0, float c1, float c2, float c3)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = ((c0 * x.v[i] + c1) * x.v[i] + c2) * x.v[i] + c3;
    return r;
}
