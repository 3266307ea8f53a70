/*
 * Accumulates light into 27 floats, nine per colour channel, and repacks them for shaders. The
 * adding methods build on what is already stored, so a new sum has to start from SetZero.
 * GetShaderConstants only reads the sums and can be called between additions.
 */
#include "Runtime/Core/Math/SphericalHarmonics.h"

void SphericalHarmonicsL2::SetZero()
{
    for (float& v : sh)
        v = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // Coefficient 0 of each channel, as the channels start at 0, 9 and 18.
    sh[0] += color.r;
    sh[9] += color.g;
    sh[18] += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    // Basis value times the cosine-lobe convolution factor, per coefficient.
    const float x = d.x, y = d.y, z = d.z;
    // The minus signs at indices 1, 3, 5 and 7 cancel against those in kConvolution, so a light
    // along +y raises sh[1].
    const float basis[kCoeffCount] = {
        0.2820948f,
        -y * 0.48860252f,
        z * 0.48860252f,
        -x * 0.48860252f,
        x * y * 1.0925485f,
        -(y * z) * 1.0925485f,
        (z * z - 0.33333334f) * 0.9461747f,
        -(x * z) * 1.0925485f,
        (x * x - y * y) * 0.54627424f,
    };
    static constexpr float kConvolution[kCoeffCount] = {
        0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.2731371f,
        -0.2731371f, 0.07884789f,  -0.2731371f, 0.13656855f,
    };
    const float k[kChannelCount] = {color.r * 2.956793f, color.g * 2.956793f, color.b * 2.956793f};
    for (int c = 0; c < kChannelCount; ++c)
        for (int i = 0; i < kCoeffCount; ++i)
            sh[c * kCoeffCount + i] += (basis[i] * kConvolution[i]) * k[c];
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[7]) const
{
    for (int c = 0; c < kChannelCount; ++c)
    {
        const float* s = &sh[c * kCoeffCount];
        // s6 weights 3z^2 - 1, so its -1 joins the constant term and 3 s6 goes with z^2. One white
        // light along z gives s2 = 0.471, s0 = 0.235 and s6 = 0.147; at z = 1 they sum to 0.471 +
        // 0.088 + 0.441, about 1.
        out[c] = Vector4f(s[3], s[1], s[2], s[0] - s[6]);
        out[c + 3] = Vector4f(s[4], s[5], 3.0f * s[6], s[7]);
    }
    out[6] = Vector4f(sh[8], sh[17], sh[26], 1.0f);
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& o) const
{
    // Exact comparison: a NaN coefficient makes the object unequal even to itself.
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != o.sh[i])
            return false;
    return true;
}
