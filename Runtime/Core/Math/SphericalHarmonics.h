#pragma once
// Order-2 (nine-coefficient) spherical harmonics of incoming light, per colour channel.
// Coefficient i (0-8) of channel c (0 red, 1 green, 2 blue) is at index 9 * c + i; within a channel
// the basis functions are: 0 constant; 1 y; 2 z; 3 x; 4 xy; 5 yz; 6 3z^2 - 1; 7 xz; 8 x^2 - y^2.
// Serialized as "SphericalHarmonicsL2" with fields "sh[ 0]" ... "sh[ 9]", "sh[10]" ... "sh[26]".
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct SphericalHarmonicsL2
{
    enum { kCoeffCount = 9, kChannelCount = 3, kFloatCount = 27 };

    float sh[kFloatCount];

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // Each element += other's element * weight.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // The colour added to the three constant coefficients, unscaled.
    void AddAmbient(const ColorRGBAf& color);
    // Projects a directional light (direction not normalised here; alpha ignored).
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // The seven shader vectors: per channel (s3, s1, s2, s0 - s6), per channel (s4, s5, 3 s6, s7),
    // then (red s8, green s8, blue s8, 1).
    void GetShaderConstants(Vector4f out[7]) const;

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoeffCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoeffCount + index]; }

    bool operator==(const SphericalHarmonicsL2& o) const;
};

static_assert(sizeof(SphericalHarmonicsL2) == 108);
