#pragma once
// What the benchmarks of immediate-mode quads share (ImmediateDrawBenchmark, RenderBindingsBenchmark):
// a 512x512 render texture of the scene, the grid of 1,000 quads of 10 x 16 pixels with a gap
// (40 x 25), and the check that a frame of them drew the source's colour (0.75, 0.25, 0.125).
#include <cstdio>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Runtime/Textures/RenderTexture.h"

namespace immediatequads
{
constexpr int32_t kSize = 512;
constexpr int32_t kQuads = 1000;
constexpr int32_t kColumns = 40;
constexpr float kQuadWidth = 10.0f / kSize, kQuadHeight = 16.0f / kSize;

// The lower-left corner of quad i in 0..1.
inline void QuadCorner(int32_t i, float& x, float& y)
{
    x = static_cast<float>(i % kColumns) * 12.0f / kSize;
    y = static_cast<float>(i / kColumns) * 20.0f / kSize;
}

// A kSize x kSize colour-only render texture of the scene (null when it cannot be created).
inline RenderTexture* MakeTarget(GlScene& s) { return MakeSceneTarget(s, kSize); }

// The copy material over a source target cleared to the source's colour (0.75, 0.25, 0.125) and
// the target the quads are drawn into; false when one of them cannot be made.
inline bool MakeQuadsSourceAndTarget(GlScene& s, Material*& material, RenderTexture*& source, RenderTexture*& target)
{
    material = MakeBuiltCopyMaterial(s);
    if (material == nullptr)
        return false;
    source = MakeTarget(s);
    target = MakeTarget(s);
    if (source == nullptr || target == nullptr)
        return false;
    RenderTexture::SetActive(source, 0, -1, 0, 0);
    s.device->Clear(1, ColorRGBAf(0.75f, 0.25f, 0.125f, 1.0f), 1.0f, 0);
    material->SetTexture(ShaderPropertyName::Find("_MainTex"), source);
    return true;
}

// The centre of the last quad holds the source's colour and the gap beside the first is black;
// otherwise the pixels are printed under the program's name.
inline bool QuadsDrewTheSource(GlScene& s, RenderTexture* target, const char* program)
{
    float x = 0, y = 0;
    QuadCorner(kQuads - 1, x, y);
    uint8_t inside[4] = {}, gap[4] = {};
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    s.device->CaptureScreenshot(static_cast<int32_t>(x * kSize) + 5, static_cast<int32_t>(y * kSize) + 8, 1, 1, inside);
    s.device->CaptureScreenshot(11, 8, 1, 1, gap);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    const bool drawn = inside[0] >= 189 && inside[0] <= 193 && inside[1] >= 62 && inside[1] <= 66 && gap[0] == 0;
    if (!drawn)
        fprintf(stderr, "%s: the quads did not draw the source (%d %d %d, gap %d)\n", program, inside[0], inside[1], inside[2],
                gap[0]);
    return drawn;
}
}  // namespace immediatequads
