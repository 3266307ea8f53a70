#pragma once
// The light-probe tests' check of a set: the first red coefficient interpolated at a point from
// the cell the walk finds (-1 when it finds none).
#include "Runtime/RenderLoop/LightProbeDrawData.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"

inline float InterpolatedFirstCoefficient(const LightProbeDrawData& view, const Vector3f& p)
{
    int32_t hint = -1;
    float w[4], t;
    FindLightProbeTetrahedron(view, p, hint, w, t);
    if (hint < 0)
        return -1.0f;
    float sum = 0.0f;
    for (int32_t v = 0; v < view.tetrahedra[hint].GetProbeCount(); ++v)
        sum += w[v] * view.coefficients[view.tetrahedra[hint].probes[v]].values[0];
    return sum;
}
