// The native side of VexraEngine.Shader and VexraEngine.Mathf: Find looks the name up in the
// shader name map (null without one, or for a null or unknown name); the keyword calls change the
// global keyword set every pass application starts from (a null name changes nothing);
// isSupported is false for a shader running on the error shader; PropertyToID gives -1 for a null
// name and otherwise the property name's id; PerlinNoise maps the noise into about 0..1 as scripts
// expect, (noise + 0.69) / 1.483, and GammaToLinearSpace is the property sheets' conversion of one
// channel (v / 12.92 up to 0.04045, the 2.4 power below 1, exactly 1 at 1, the 2.2 power above).
// The global setters (float, vector, colour, matrix, texture) write the global shader property
// sheet every pass application reads after the material's values (a float of a gamma-flagged
// property and a colour are converted there; a null or destroyed texture binds none).
#include "Bindings/BindingsCalls.h"

#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Shaders/PerlinNoise.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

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

void Shader_SetGlobalFloatImpl(int32_t nameID, float value)
{
    if (ShaderPropertySheet* sheet = GetGlobalShaderProperties())
        sheet->SetFloat(nameID, value);
}

void Shader_SetGlobalTextureImpl(int32_t nameID, ScriptingObject* texture)
{
    ShaderPropertySheet* sheet = GetGlobalShaderProperties();
    if (sheet == nullptr)
        return;
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(texture));
    SetTextureProperty(*sheet, nameID, object != nullptr && object->Is<::Texture>() ? static_cast<::Texture*>(object) : nullptr);
}

float Mathf_PerlinNoise(float x, float y)
{
    return (Mathf::PerlinNoise(x, y) + 0.69f) / 1.483f;
}

float Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

void Shader_INTERNAL_CALL_SetGlobalVectorImpl(int32_t nameID, const Vector4f* value)
{
    if (ShaderPropertySheet* sheet = GetGlobalShaderProperties())
        sheet->SetVector(nameID, *value);
}

void Shader_INTERNAL_CALL_SetGlobalColorImpl(int32_t nameID, const ColorRGBAf* value)
{
    // A colour is a gamma vector: converted where the pass reads it in linear space.
    if (ShaderPropertySheet* sheet = GetGlobalShaderProperties())
        sheet->SetVector(nameID, Vector4f(value->r, value->g, value->b, value->a), kShaderPropFlagGamma);
}

void Shader_INTERNAL_CALL_SetGlobalMatrixImpl(int32_t nameID, const Matrix4x4f* value)
{
    if (ShaderPropertySheet* sheet = GetGlobalShaderProperties())
        sheet->SetMatrix(nameID, *value);
}
