#pragma once
// The cube-map passes: full-face quads drawn into a chosen mip and face of a cube render texture
// under a unit orthographic projection, with the built-in shader "Hidden/CubeBlend" (found by name
// through the script mapper; a hidden material made on first use). Real-time reflection probes
// blend a refresh's result into their cube. The copy and blur passes of the blurred mip chain are
// not built yet (see README.md); the blur's final-pass levels below are.
//
//     BlendCubemaps(result, result, target, 1.0f);                 // a copy of every mip
//
// Main thread, on the device's thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class RenderTexture;
class Texture;

// The four corner directions of cube face (0..5), in the order of the quad's corners 0..3.
const Vector3f (&GetCubeFaceCorners(int32_t face))[4];

// The fractional level of the blurred chain that the final pass samples for output mip `mip` of a
// cube of width `width`: 7 once the face is under 2 texels; else, with J = (mip / 6)^1.9 * 2 width,
// (k - 1) + (J - 2^k) / 2^k for the largest k from 8 down with 2^k <= J (8 also when J >= 512).
// Narrow cubes (under 16 texels) give J < 1 for their first mips, where no such k exists: those
// take k = 0 like J in [1, 2) does, and every level is clamped at 0, which is where sampling a
// negative level lands anyway: such mips read the sharpest level.
float CubeBlurFinalPassSourceLevel(int32_t width, int32_t mip);

// Blends a towards b by t (clamped to [0, 1]) into every mip of target (mip 0 only when it has no
// mips). False when "Hidden/CubeBlend" is missing.
bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* target, float t);
// Forgets the blend material (destroyed when it still exists).
void CleanupCubemapFilteringMaterials();
