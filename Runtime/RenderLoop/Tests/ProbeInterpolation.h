#pragma once
// The light-probe tests' sets and their check: the first red coefficient interpolated at a point
// from the cell the walk finds (-1 when it finds none), and a unit cube of probes in the scene.
#include "Runtime/RenderLoop/LightProbeDrawData.h"
#include "Runtime/RenderLoop/LightProbeData.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Textures/LightmapSettings.h"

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

// A unit cube's eight probes (probe i at (i & 1, (i >> 1) & 1, (i >> 2) & 1), its first red
// coefficient i, the others 0) cut into the six tetrahedra around its main diagonal.
inline void FillCubeLightProbes(LightProbeData& data)
{
    data.positions.clear();
    data.coefficients.clear();
    for (int32_t i = 0; i < 8; ++i)
    {
        data.positions.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.sh[0] = float(i);
        data.coefficients.push_back(sh);
    }
    const int32_t tetrahedra[] = {0, 1, 3, 7, 0, 1, 5, 7, 0, 2, 3, 7, 0, 2, 6, 7, 0, 4, 5, 7, 0, 4, 6, 7};
    data.SetTetrahedra(tetrahedra, 6);
}

// The scene's lightmap settings (manager slot 27) referencing a set of FillCubeLightProbes, made
// by Start (the classes LightmapSettings, 157, and LightProbes, 258, registered) and deleted by
// Stop.
struct CubeLightProbesScene
{
    LightmapSettings* settings = nullptr;
    LightProbes* probes = nullptr;

    void Start()
    {
        settings = Object::Produce<LightmapSettings>();
        SetGameManager(27, settings);
        probes = Object::Produce<LightProbes>();
        FillCubeLightProbes(probes->GetData());
        settings->SetLightProbesID(probes->GetInstanceID());
    }
    void Stop()
    {
        SetGameManager(27, nullptr);
        Object::Delete(probes);
        Object::Delete(settings);
    }
};
