#pragma once
// Which two reflection probes a renderer blends, and how: the probe set as the reflection probes
// manager keeps it (one box and one row per cube probe, in registration order, and the default
// data of the sky), the ranking of candidate probes and the per-renderer result, two slots and a
// blend weight, in the form the render loop reads.
//
//     ReflectionProbeSet set = GetReflectionProbes()->GetProbeSet();
//     RendererReflectionProbes result;
//     SelectReflectionProbes(set, renderer.GetWorldAABB(), anchorIndex, anchorImportance, usage, result);
//
// Usage: 1 blend probes, 2 blend probes and the sky, 3 simple (one probe); usage 0 (off) is the
// caller's to decide (it takes the default data).
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct ReflectionProbeBox
{
    Vector3f centre = Vector3f::zero;
    Vector3f extents = Vector3f::zero;
};

// One cube probe's row, in field order.
struct ReflectionProbeRow
{
    int32_t textureID = 0;   // the built-in black cube's when the probe shows no texture
    Vector4f decode = Vector4f(0, 0, 0, 0);   // HDR decode values
    Vector3f boxOffset = Vector3f::zero;
    float blendDistance = 0.0f;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    int32_t importance = 0;
    int32_t textureInstanceID = 0;   // 0 when none
    bool boxProjection = false;
    int32_t probeInstanceID = 0;
};

// One of a renderer's two probes: 15 floats.
struct ReflectionProbeSlot
{
    Vector3f boxCentre = Vector3f::zero;
    Vector3f boxExtents = Vector3f::zero;
    int32_t textureID = 0;
    Vector4f decode = Vector4f(0, 0, 0, 0);
    Vector3f position = Vector3f::zero;
    float boxProjection = 0.0f;   // 1 or 0
};
static_assert(sizeof(ReflectionProbeSlot) == 15 * 4);

struct RendererReflectionProbes
{
    ReflectionProbeSlot slots[2];
    float blend = 0.0f;
};

// A read-only view of the manager's probe data.
struct ReflectionProbeSet
{
    const ReflectionProbeBox* boxes = nullptr;
    const ReflectionProbeRow* rows = nullptr;
    int32_t count = 0;
    RendererReflectionProbes defaults;
};

struct ReflectionProbeCandidate
{
    int64_t index;   // row of the probe set
    float weight;    // the volume the renderer's box shares with the probe's
    int32_t importance;
};

// True when a ranks before b: higher importance first; then, when the weights differ by more than
// sqrt(0.00001), the larger weight; then the probe whose box centre is nearer the renderer's
// centre (equal distances are not ordered).
bool CompareReflectionProbeCandidates(const ReflectionProbeSet& set, const Vector3f& rendererCentre,
                                      const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b);

// The renderer's two slots and blend weight. anchorIndex (not -1) names the one probe to use, with
// usage 3. Otherwise every probe box that overlaps the renderer's gives a candidate weighted by the
// overlap volume (at least 0.00001); the two best fill the slots, default slots fill the rest, and
// the blend weight follows the importances, overlaps and nesting of the boxes. A slot with box
// projection has its box grown to contain the renderer's.
void SelectReflectionProbes(const ReflectionProbeSet& set, const AABB& rendererBox, int32_t anchorIndex,
                            int32_t anchorImportance, int32_t usage, RendererReflectionProbes& out);

// A slot filled from a probe's box and row.
ReflectionProbeSlot MakeReflectionProbeSlot(const ReflectionProbeBox& box, const ReflectionProbeRow& row);
