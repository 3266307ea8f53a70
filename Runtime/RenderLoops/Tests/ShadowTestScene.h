#pragma once
// The shadow tests' scene: a camera at (0, 2, 10) looking down -z (60 degrees, aspect 1, near 0.3,
// far 50, shadow distance 30) over a ground plane, casters standing on it and a light shining down
// at a slant; two cascades in a 256 x 128 map.
#include "Runtime/RenderLoops/ShadowMaps.h"

DirectionalCascadeInput GroundCascadeInput(int32_t projectionMode);
// The camera's culling planes (far at the shadow distance) and values for the cascade masks.
CasterCascadeMaskInput GroundMaskInput(const DirectionalCascadeInput& fit);
