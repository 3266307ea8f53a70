/*
 * Computes gradient noise on a square lattice that repeats every 256 units along each axis.
 * PerlinNoise makes the inputs finite and non-negative, splits them into cell and fraction, hashes
 * the four cell corners through P, and blends their Grad values with faded weights. There is no
 * state, so the same input gives the same result.
 */
#include "Runtime/Shaders/PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace
{
const uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

int32_t P(int32_t i)
{
    return kPermutation[i & 255];   // the table stored twice: index 256 + k reads entry k
}

float Fade(float t)
{
    // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease;
    // t = 0.5 gives 0.125 * (0.5 * -12 + 10) = 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float PerlinLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

float Grad(int32_t hash, float x, float y)
{
    // The low four bits pick a direction: 0 to 3 give ±x ±y, while 6 gives x, 13 gives -y and 14
    // gives y - x.
    const int32_t h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) != 0 ? -u : u) + ((h & 2) != 0 ? -v : v);
}

// |value|, limited to the largest float below 2^31 (NaN becomes 0).
float Bounded(float value)
{
    constexpr float kLargest = 2147483520.0f;
    // Tested first because NaN fails the comparison below and would be returned unchanged.
    if (!(value == value))
        return 0.0f;
    const float magnitude = std::fabs(value);
    return magnitude > kLargest ? kLargest : magnitude;
}
}  // namespace

namespace Mathf
{
float PerlinNoise(float x, float y)
{
    x = Bounded(x);
    y = Bounded(y);
    // Truncation equals floor here because both values are non-negative.
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const int32_t X = ix & 255, Y = iy & 255;
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    const float u = Fade(fx < 1.0f ? fx : 1.0f), v = Fade(fy < 1.0f ? fy : 1.0f);
    // X = 255 makes X + 1 = 256, which P wraps to entry 0, so the pattern tiles without a seam.
    const int32_t A = P(X) + Y, B = P(X + 1) + Y;
    // Each corner gets the offset from itself to the point, hence the - 1.0f terms. The result is
    // not shifted to 0..1 and can be negative.
    return PerlinLerp(v, PerlinLerp(u, Grad(P(P(A)), fx, fy), Grad(P(P(B)), fx - 1.0f, fy)),
                      PerlinLerp(u, Grad(P(P(A + 1)), fx, fy - 1.0f), Grad(P(P(B + 1)), fx - 1.0f, fy - 1.0f)));
}
}  // namespace Mathf
