// The native side of VexraEngine.Shader and VexraEngine.Mathf: Find looks the name up in the
// shader name map (null without one, or for a null or unknown name); the keyword calls change the
// global keyword set every pass application starts from (a null name changes nothing);
// isSupported is false for a shader running on the error shader; PropertyToID gives -1 for a null
// name and otherwise the property name's id; PerlinNoise maps the noise into about 0..1 as scripts
// expect, (noise + 0.69) / 1.483.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Shaders/Lumaform/ScriptMapper.h"
#include "Runtime/Shaders/Lumaform/Shader.h"
#include "Runtime/Shaders/Lumaform/ShaderScripting.h"
#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

ScriptingObject* Shader_Find(ScriptingStringPtr name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    if (name == nullptr || mapper == nullptr)
        return nullptr;
    return Scripting::WrapperForObject(mapper->FindShader(Scripting::StringToCoreString(name)));
}

void Shader_EnableKeyword(ScriptingStringPtr keyword)
{
    if (keyword != nullptr)
        ShaderScripting::EnableKeyword(Scripting::StringToCoreString(keyword).c_str());
}

void Shader_DisableKeyword(ScriptingStringPtr keyword)
{
    if (keyword != nullptr)
        ShaderScripting::DisableKeyword(Scripting::StringToCoreString(keyword).c_str());
}

int32_t Shader_get_isSupported(ScriptingObject* self)
{
    return ScriptingObjectToNative<::Shader>(&self)->GetIsSupported() ? 1 : 0;
}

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
