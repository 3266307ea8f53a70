// The native side of VexraEngine.Material: property writes and reads by property id, the shader,
// the render queue, keywords, creation and copying, and SetPass, which checks the pass index against
// the active subshader's passes, applies the pass with the global keywords and remembers the shader
// and the result of the last scripted pass (a cleaned-up or reparsed shader resets it to -1).
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
::Material& ThisMaterial(ScriptingObject* const* self)
{
    // ScriptingObjectToNative raises before it could yield null, so the dereference always has a
    // live material. Entries that take other wrappers use NativeOrNull instead when a missing
    // object is acceptable.
    return *ScriptingObjectToNative<::Material>(self);
}

// A new material bound to the wrapper.
::Material* Attach(ScriptingObject* self, ::Material* material)
{
    // With a null wrapper the material is still returned, just unattached; with a null material
    // the wrapper is left as it was.
    if (self != nullptr && material != nullptr)
        Scripting::AttachWrapper(self, material);
    return material;
}
}  // namespace

ScriptingObject* Material_get_shader(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ThisMaterial(&self).GetShader());
}

void Material_set_shader(ScriptingObject* self, ScriptingObject* shader)
{
    // Unlike `this`, a null shader does not raise here: NativeOrNull hands the null on to
    // SetShader.
    ThisMaterial(&self).SetShader(NativeOrNull<::Shader>(shader));
}

void Material_SetFloatImpl(ScriptingObject* self, int32_t id, float value) { ThisMaterial(&self).SetFloat(id, value); }

void Material_SetIntImpl(ScriptingObject* self, int32_t id, int32_t value)
{
    // Integers are stored as floats, so they stay exact only up to 16777216 in magnitude; 16777217
    // would be stored as 16777216.
    ThisMaterial(&self).SetFloat(id, static_cast<float>(value));
}

void Material_INTERNAL_CALL_SetColorImpl(ScriptingObject* self, int32_t id, const ColorRGBAf* value)
{
    ThisMaterial(&self).SetColor(id, *value);
}

void Material_INTERNAL_CALL_SetVectorImpl(ScriptingObject* self, int32_t id, const Vector4f* value)
{
    // Vectors share the colour setter: x, y, z and w become the four colour components in that
    // order.
    ThisMaterial(&self).SetColor(id, ColorRGBAf(value->x, value->y, value->z, value->w));
}

void Material_INTERNAL_CALL_SetMatrixImpl(ScriptingObject* self, int32_t id, const Matrix4x4f* value)
{
    ThisMaterial(&self).SetMatrix(id, *value);
}

void Material_SetTextureImpl(ScriptingObject* self, int32_t id, ScriptingObject* texture)
{
    ThisMaterial(&self).SetTexture(id, NativeOrNull<::Texture>(texture));
}

void Material_SetBufferImpl(ScriptingObject* self, int32_t id, ScriptingObject* buffer)
{
    ::Material& material = ThisMaterial(&self);
    // The buffer's device handle; 0 when the managed buffer or its native part is missing.
    const void* native = buffer != nullptr ? static_cast<VexraEngine::ComputeBuffer*>(buffer)->m_Ptr : nullptr;
    // The static_cast makes no runtime type check, so the caller must pass a
    // VexraEngine.ComputeBuffer or null.
    material.SetBuffer(id, native != nullptr ? static_cast<const ::ComputeBuffer*>(native)->GetBufferHandle() : 0u);
}

float Material_GetFloatImpl(ScriptingObject* self, int32_t id) { return ThisMaterial(&self).GetFloat(id); }

void Material_INTERNAL_CALL_GetColorImpl(ScriptingObject* self, int32_t id, ColorRGBAf* value)
{
    *value = ThisMaterial(&self).GetColor(id);
}

ScriptingObject* Material_GetTextureImpl(ScriptingObject* self, int32_t id)
{
    return Scripting::WrapperForObject(ThisMaterial(&self).GetTexture(id));
}

void Material_INTERNAL_CALL_GetTextureScaleAndOffsetImpl(ScriptingObject* self, int32_t id, Vector4f* value)
{
    *value = ThisMaterial(&self).GetTextureScaleAndOffset(id);
}

void Material_INTERNAL_CALL_SetTextureOffsetImpl(ScriptingObject* self, int32_t id, const Vector2f* offset)
{
    ::Material& material = ThisMaterial(&self);
    // Scale and offset are set together, so the current pair is read first and its scale (x, y)
    // written back unchanged. With (2, 2, 0, 0) stored and a new offset of (0.5, 0), the material
    // gets scale (2, 2) and offset (0.5, 0).
    const Vector4f st = material.GetTextureScaleAndOffset(id);
    material.SetTextureScaleAndOffset(id, Vector2f(st.x, st.y), *offset);
}

void Material_INTERNAL_CALL_SetTextureScaleImpl(ScriptingObject* self, int32_t id, const Vector2f* scale)
{
    ::Material& material = ThisMaterial(&self);
    // The mirror of the offset setter: the stored offset (z, w) is kept and only the scale is
    // replaced.
    const Vector4f st = material.GetTextureScaleAndOffset(id);
    material.SetTextureScaleAndOffset(id, *scale, Vector2f(st.z, st.w));
}

int32_t Material_HasProperty(ScriptingObject* self, int32_t id) { return ThisMaterial(&self).HasProperty(id) ? 1 : 0; }

int32_t Material_get_passCount(ScriptingObject* self) { return ThisMaterial(&self).GetPassCount(); }

int32_t Material_SetPass(ScriptingObject* self, int32_t pass)
{
    ::Material& material = ThisMaterial(&self);
    const int32_t count = material.GetPassCount();
    // Valid passes run from 0 to count - 1: with two passes, 2 is refused. A refused index returns
    // before RememberScriptedPass, so the previously remembered pass stays in place.
    if (pass < 0 || pass >= count)
    {
        ErrorStringObject(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                                 pass, material.GetName(), count)
                              .c_str(),
                          material.GetInstanceID());
        return 0;
    }
    const int32_t result = material.SetPass(pass, GetDefaultPassContext(), 0);
    // Recorded even when the result is -1, so a pass that failed to apply replaces the one
    // remembered before it.
    ShaderScripting::RememberScriptedPass(material.GetShader(), result);
    // Only -1 means failure. A result of 0 is a success, so the value must be compared and not
    // returned as a flag directly.
    return result != -1 ? 1 : 0;
}

int32_t Material_get_renderQueue(ScriptingObject* self) { return ThisMaterial(&self).GetRenderQueue(); }

void Material_set_renderQueue(ScriptingObject* self, int32_t queue) { ThisMaterial(&self).SetRenderQueue(queue); }

// A null or destroyed shader raises System.NullReferenceException, and no material is made.
void Material_Internal_CreateWithShader(ScriptingObject* self, ScriptingObject* shader)
{
    Attach(self, ::Material::CreateMaterial(ScriptingObjectToNative<::Shader>(&shader), 0));
}

void Material_Internal_CreateWithMaterial(ScriptingObject* self, ScriptingObject* source)
{
    // A null source is passed on to CreateWithMaterial, whereas creation from a shader raises for
    // a null one.
    Attach(self, ::Material::CreateWithMaterial(NativeOrNull<::Material>(source), 0));
}

void Material_CopyPropertiesFromMaterial(ScriptingObject* self, ScriptingObject* source)
{
    ::Material* from = NativeOrNull<::Material>(source);
    // The source is tested before `this` is unwrapped, so a null source logs the error and returns
    // even when the target itself is null or destroyed.
    if (from == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    ThisMaterial(&self).CopyPropertiesFromMaterial(*from);
}

void Material_EnableKeyword(ScriptingObject* self, ScriptingStringPtr keyword)
{
    ::Material& material = ThisMaterial(&self);
    // A null keyword is ignored, but `this` has already been unwrapped, so a destroyed material
    // raises either way.
    if (keyword != nullptr)
        material.EnableKeyword(Scripting::StringToCoreString(keyword));
}

void Material_DisableKeyword(ScriptingObject* self, ScriptingStringPtr keyword)
{
    ::Material& material = ThisMaterial(&self);
    // Same order as enabling: the material is checked first, then a null keyword does nothing.
    if (keyword != nullptr)
        material.DisableKeyword(Scripting::StringToCoreString(keyword));
}

ScriptingArrayPtr Material_get_shaderKeywords(ScriptingObject* self)
{
    // The local vector owns the strings, so each c_str() pointer stays valid while the managed
    // strings are made from it.
    const std::vector<core::string> names = ThisMaterial(&self).GetShaderKeywords();
    // Sized to the exact number of keywords; a material without keywords gives an empty array, not
    // null.
    ScriptingArrayPtr array = cv::Array<System::String*>::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        ScriptingArray::SetStringElement(array, static_cast<int32_t>(i), Scripting::NewString(names[i].c_str()));
    return array;
}
