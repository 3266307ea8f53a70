#pragma once
// Pieces of the cube-map blend, copy and blur passes that do not need the device: the corner
// directions each face's quad samples, and the source level the blur's final pass reads for each
// mip of the output. The passes themselves (drawing the quads with the built-in cube shaders) are
// not built yet; see README.md.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

// The four corner directions of cube face (0..5), in the order of the quad's corners 0..3.
const Vector3f (&GetCubeFaceCorners(int32_t face))[4];

// The fractional level of the blurred chain that the final pass samples for output mip `mip` of a
// cube of width `width`: 7 once the face is under 2 texels; else, with J = (mip / 6)^1.9 * 2 width,
// (k - 1) + (J - 2^k) / 2^k for the largest k from 8 down with 2^k <= J (8 also when J >= 512).
// Narrow cubes (under 16 texels) give J < 1 for their first mips, where no such k exists: those
// take k = 0 like J in [1, 2) does, and every level is clamped at 0, which is where sampling a
// negative level lands anyway: such mips read the sharpest level.
float CubeBlurFinalPassSourceLevel(int32_t width, int32_t mip);
