#pragma once
// The value records of the animation constants: float3 (held as a four-float SIMD value, three
// stored), float4 (a quaternion x, y, z, w or four weights) and xform (translation, rotation,
// scale; the default is the identity). Stored as their floats ("x", "y", "z"[, "w"]; "t", "q",
// "s"), 12, 16 and 40 bytes; a quaternion is stored exactly as held.
#include <cstdint>

#include "Runtime/Serialize/TransferTypes.h"

namespace orvane::math
{
struct alignas(16) float3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;  // not stored

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "float3"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct alignas(16) float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct xform
{
    float3 t;
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float3 s{1.0f, 1.0f, 1.0f, 0.0f};

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t", kTransferAsCompactValue);
        transfer.Transfer(q, "q", kTransferAsCompactValue);
        transfer.Transfer(s, "s", kTransferAsCompactValue);
    }
};

// A · B: a parent's global composed with a child's local gives the child's global.
xform Compose(const xform& a, const xform& b);
// A⁻¹ · B: a global brought into its parent's space (a scale component below 1e-9 counts as 1).
xform InverseCompose(const xform& a, const xform& b);
}  // namespace orvane::math
