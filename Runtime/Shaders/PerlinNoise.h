#pragma once
// Two-dimensional improved gradient noise (the 2002 reference permutation and fade curve), as
// scripts read it through Mathf.PerlinNoise. Negative inputs mirror (|x|, |y|); integer points give
// 0. Inputs past the 32-bit integer range, infinities and NaN are clamped first (NaN as 0), so the
// lattice conversion is always defined.
namespace Mathf
{
float PerlinNoise(float x, float y);
}  // namespace Mathf
