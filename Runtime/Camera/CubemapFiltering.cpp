#include "Runtime/Camera/CubemapFiltering.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr Vector3f kFaceCorners[6][4] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
}  // namespace

const Vector3f (&GetCubeFaceCorners(int32_t face))[4]
{
    return kFaceCorners[std::clamp(face, 0, 5)];
}

float CubeBlurFinalPassSourceLevel(int32_t width, int32_t mip)
{
    const int32_t faceSize = mip >= 31 ? 0 : width >> mip;
    if (faceSize < 2)
        return 7.0f;
    const float s = static_cast<float>(mip) / 6.0f;
    const float j = std::pow(s, 1.9f) * static_cast<float>(width) * 2.0f;
    int32_t k = 8;
    while (k > 0 && std::ldexp(1.0f, k) > j)
        --k;
    const float power = std::ldexp(1.0f, k);
    return std::max(static_cast<float>(k - 1) + (j - power) / power, 0.0f);
}
