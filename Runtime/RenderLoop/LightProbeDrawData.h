#pragma once
// The scene's light probes as drawing reads them: the baked coefficients (and an optional second
// table scaled by the indirect output scale), the tetrahedra whose weights a node's probe sample
// holds, and the baked occlusion of the shadow-mask lights per probe. A read-only view for the
// frame; the render loops' per-node trackers and the renderers' probe lookups read it from any
// thread. It sits with the render nodes so that the renderers below the loops reach it too.
//
//     LightProbeDrawData probes;                 // filled from the scene's light probes
//     const float occlusion = InterpolateProbeOcclusion(probes, light.probeOcclusionLightIndex, node.lightProbeSample);
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoop/RenderNode.h"

struct LightProbeCoefficients
{
    float values[27];   // nine RGB coefficients, red first
};
// One cell of the probe mesh (LightProbeTetrahedra.h): its probes, the cells across its faces and
// its weight matrix (inner cells) or extrusion polynomial (outer cells), rows of four.
struct LightProbeTetrahedron
{
    int32_t probes[4];   // the fourth negative for a three-probe outer cell
    int32_t neighbours[4] = {-1, -1, -1, -1};
    float matrix[3][4] = {};

    int32_t GetProbeCount() const { return probes[3] < 0 ? 3 : 4; }
};
struct ProbeOcclusionEntry
{
    int32_t lightIDs[4];
    float occlusion[4];
    int8_t channels[4];   // -1: none
};
struct LightProbeDrawData
{
    const float* ambient = nullptr;   // 27 floats, the scene's ambient; null: zeros
    const LightProbeCoefficients* coefficients = nullptr;
    int32_t probeCount = 0;
    const LightProbeCoefficients* secondCoefficients = nullptr;   // optional second table
    int32_t secondCount = 0;
    float indirectOutputScale = 1.0f;
    const LightProbeTetrahedron* tetrahedra = nullptr;
    int32_t tetrahedronCount = 0;
    const Vector3f* positions = nullptr;     // probeCount positions, for the tetrahedron search
    const Vector3f* hullNormals = nullptr;   // probeCount extrusion directions of the outer cells
    const ProbeOcclusionEntry* occlusion = nullptr;   // one per probe, or none
    int32_t occlusionCount = 0;

    bool IsProbeLit(const RenderNode& node) const
    {
        return RenderNode::UsesLightProbes(node, tetrahedronCount > 0, probeCount > 0 ? 1u : 0u);
    }
};

// Adds weight times the probe's coefficients (the baked ones, and the second table's scaled by
// the indirect output scale) into out; nothing for an index outside the probes.
void AddProbeCoefficients(const LightProbeDrawData& probes, int32_t probe, float weight, float (&out)[27]);
// A probe sample naming the index with zero weights.
RenderNodeLightProbeSample MakeProbeLookup(int32_t index);
// One probe's baked occlusion for a light (its occlusion light index); 1 when the probe has no
// entry for the light, or there is no occlusion data.
float ProbeOcclusionOf(const LightProbeDrawData& probes, int32_t probe, int32_t lightID);
// The weighted sum over the sample's tetrahedron of its probes' occlusion for the light; 1 without
// data or for an index that names no tetrahedron.
float InterpolateProbeOcclusion(const LightProbeDrawData& probes, int32_t lightID, const RenderNodeLightProbeSample& sample);

