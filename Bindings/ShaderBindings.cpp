// The native side of VexraEngine.Shader and VexraEngine.Mathf: PropertyToID gives -1 for a null
// name and otherwise the property name's id; PerlinNoise maps the noise into about 0..1 as scripts
// expect, (noise + 0.69) / 1.483.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    const core::string text = Scripting::StringToCoreString(name);
    return ShaderPropertyName::Find(text.c_str());
}

float Mathf_PerlinNoise(float x, float y)
{
    return (Mathf::PerlinNoise(x, y) + 0.69f) / 1.483f;
}
