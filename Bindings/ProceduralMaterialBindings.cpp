// The native side of VexraEngine.ProceduralMaterial: an input's colour and the rebuild that hands
// the material's changed inputs to the generator.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Procedural/ProceduralMaterial.h"

namespace
{
::ProceduralMaterial& ThisProceduralMaterial(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<::ProceduralMaterial>(self);
}
}  // namespace

// An input the graph does not have, or one that is not a colour, is left as it is with a warning
// naming it.
void ProceduralMaterial_INTERNAL_CALL_SetProceduralColor(ScriptingObject* self, ScriptingStringPtr name,
                                                         const ColorRGBAf* color)
{
    ::ProceduralMaterial& material = ThisProceduralMaterial(&self);
    if (name == nullptr)
        return;
    const core::string input = Scripting::StringToCoreString(name);
    const SubstanceInput* found = material.FindInput(input.c_str());
    if (found == nullptr || (found->internalType != 2 && found->internalType != 3))
    {
        WarningStringObject(Format("ProceduralMaterial %s has no colour input '%s'.", material.GetName(), input.c_str()).c_str(),
                            material.GetInstanceID());
        return;
    }
    const float value[4] = {color->r, color->g, color->b, color->a};
    material.SetInputValue(input.c_str(), value);
}

void ProceduralMaterial_RebuildTextures(ScriptingObject* self) { ThisProceduralMaterial(&self).RebuildTextures(); }
