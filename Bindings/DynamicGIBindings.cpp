// The native side of VexraEngine.DynamicGI, the realtime GI module's calls (the IEnlighten slot;
// nothing while the module is not running), and of VexraEngine.LightProbes, the active scene's
// probes read at a point.
#include "Bindings/BindingsCalls.h"

#include <cstring>

#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "ScriptingAPI/EngineClasses.h"

// The fast emissive path of the renderer's GI system; false (ignored here) when the scenes' GI
// mapping does not list the renderer.
void DynamicGI_INTERNAL_CALL_SetEmissive(ScriptingObject* rendererWrapper, const ColorRGBAf* color)
{
    Renderer* renderer = NativeOrNull<Renderer>(rendererWrapper);
    IEnlighten* gi = GetIEnlighten();
    if (renderer != nullptr && gi != nullptr)
        gi->SetRendererEmissiveColor(renderer->GetInstanceID(), *color);
}

void LightProbes_INTERNAL_CALL_GetInterpolatedProbe(const Vector3f* position, ScriptingObject*,
                                                    VexraEngine::Rendering::SphericalHarmonicsL2* out)
{
    float sh[27] = {};
    if (const ::LightProbes* set = GetLightProbes())
    {
        const LightProbeDrawData probes = set->GetDrawData();
        if (probes.tetrahedronCount > 0)
        {
            int32_t cell = -1;
            float weights[4] = {}, t = 0.0f;
            FindLightProbeTetrahedron(probes, *position, cell, weights, t);
            if (cell >= 0 && cell < probes.tetrahedronCount)
                for (int32_t k = 0; k < probes.tetrahedra[cell].GetProbeCount(); ++k)
                    AddProbeCoefficients(probes, probes.tetrahedra[cell].probes[k], weights[k], sh);
        }
        else if (probes.probeCount > 0 && probes.positions != nullptr)
        {
            int32_t nearest = 0;
            for (int32_t i = 1; i < probes.probeCount; ++i)
                if (SqrMagnitude(probes.positions[i] - *position) < SqrMagnitude(probes.positions[nearest] - *position))
                    nearest = i;
            AddProbeCoefficients(probes, nearest, 1.0f, sh);
        }
    }
    static_assert(sizeof(*out) == sizeof(sh));
    std::memcpy(out, sh, sizeof(sh));
}
