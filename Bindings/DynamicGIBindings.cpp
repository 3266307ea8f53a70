// The native side of VexraEngine.DynamicGI: the realtime GI module's calls (the IEnlighten slot;
// nothing while the module is not running).
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Mono/ScriptingAPI.h"

// The fast emissive path of the renderer's GI system; false (ignored here) when the scenes' GI
// mapping does not list the renderer.
void DynamicGI_INTERNAL_CALL_SetEmissive(ScriptingObject* rendererWrapper, const ColorRGBAf* color)
{
    Renderer* renderer = NativeOrNull<Renderer>(rendererWrapper);
    IEnlighten* gi = GetIEnlighten();
    if (renderer != nullptr && gi != nullptr)
        gi->SetRendererEmissiveColor(renderer->GetInstanceID(), *color);
}
