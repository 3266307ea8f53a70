#pragma once
// The cube-map blend, copy and blur passes: full-face quads drawn into a chosen mip and face of a
// cube render texture under a unit orthographic projection, with the built-in shaders
// "Hidden/CubeBlend", "Hidden/CubeCopy" and "Hidden/CubeBlur" (found by name through the script
// mapper; hidden materials made on first use). Real-time reflection probes blend a refresh's
// result into their cube and blur its mip chain for rough surfaces.
//
//     BlendCubemaps(result, result, target, 1.0f);                 // a copy of every mip
//     ConvolveCubemap(a, b, 1, 63, 1, -1, false);                   // a's blurred chain, b scratch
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
// Builds the blurred mip chain of cube render texture a, using b as the ping-pong texture (b may be
// a): each mip from firstMip to lastMip (-1: to the 1 x 1 mip) is the blur of the one above, with
// the final pass (finalPass, once the chain reached the 1 x 1 mip) resampling every mip of a from
// b's chain at its final-pass level. Only faces in faceMask are drawn. -1 when a shader is missing,
// else 1 when the result ended in a and faceMask has bit 5 (a then filters trilinearly), else 0.
int32_t ConvolveCubemap(RenderTexture* a, RenderTexture* b, uint32_t flags, int32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool finalPass);
// Forgets the materials (destroyed when they still exist).
void CleanupCubemapFilteringMaterials();
// Hands BlendCubemaps and ConvolveCubemap to the reflection probes' refreshes.
void InstallCubemapFilteringPasses();
