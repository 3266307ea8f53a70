/*
 * Reads the probe tables of a LightProbeDrawData for shading: one function adds a probe's colour
 * coefficients into a caller's sum, the others look up baked occlusion for one probe or blend it
 * over a sampled cell.
 */
#include "Runtime/RenderLoop/LightProbeDrawData.h"

RenderNodeLightProbeSample MakeProbeLookup(int32_t index)
{
    return RenderNodeLightProbeSample{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, index};
}

void AddProbeCoefficients(const LightProbeDrawData& probes, int32_t probe, float weight, float (&out)[27])
{
    if (probe < 0)
        return;
    // The two tables have separate counts, so a probe beyond one can still add from the other.
    if (probe < probes.probeCount && probes.coefficients != nullptr)
        for (int32_t i = 0; i < 27; ++i)
            out[i] += probes.coefficients[probe].values[i] * weight;
    if (probes.secondCoefficients != nullptr && probe < probes.secondCount)
        for (int32_t i = 0; i < 27; ++i)
            out[i] += probes.secondCoefficients[probe].values[i] * probes.indirectOutputScale * weight;
}

float ProbeOcclusionOf(const LightProbeDrawData& probes, int32_t probe, int32_t lightID)
{
    if (probes.occlusion == nullptr || probe < 0 || probe >= probes.occlusionCount)
        return 1.0f;
    const ProbeOcclusionEntry& entry = probes.occlusion[probe];
    for (int32_t k = 0; k < 4; ++k)
        if (entry.lightIDs[k] == lightID)
            return entry.occlusion[k];
    return 1.0f;
}

float InterpolateProbeOcclusion(const LightProbeDrawData& probes, int32_t lightID, const RenderNodeLightProbeSample& sample)
{
    if (probes.occlusion == nullptr || probes.occlusionCount == 0 || sample.index < 0 ||
        sample.index >= probes.tetrahedronCount)
        return 1.0f;
    const LightProbeTetrahedron& tetrahedron = probes.tetrahedra[sample.index];
    float sum = 0.0f;
    // A three-probe cell stops at v = 2, so its negative fourth index is not looked up. Four
    // weights of 0.25 with one probe at 0 and three without an entry give 0.75.
    for (int32_t v = 0; v < tetrahedron.GetProbeCount(); ++v)
        sum += sample.weights[v] * ProbeOcclusionOf(probes, tetrahedron.probes[v], lightID);
    return sum;
}
