// The native side of VexraEngine.RenderTexture: every instance entry unwraps `this`
// (System.NullReferenceException with an empty message for a null or destroyed texture) and
// forwards to the render texture, which logs its own refusals. Depth buffers cross as bit counts:
// below 1 is none (format 0), 1 to 16 the 16-bit buffer (1), more the 24-bit one with stencil (2),
// reported back as 0, 16 and 24. Temporary textures come from and go back to the pool; asking for
// a colour or depth buffer creates the surfaces first.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kDepthBits[] = {0, 16, 24};

RenderTexture& ThisRenderTexture(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<RenderTexture>(self);
}

// The texture behind a wrapper; null for a null wrapper or a destroyed texture.
RenderTexture* Optional(ScriptingObject* wrapper)
{
    return static_cast<RenderTexture*>(Scripting::NativePointerOfWrapper(wrapper));
}

int32_t DepthFormatOfBits(int32_t bits)
{
    return bits < 1 ? 0 : bits <= 16 ? 1 : 2;
}

// The buffer of a texture made sure of its surfaces; instance id 0 and no surface for none.
void WriteBuffer(ScriptingObject* self, bool color, VexraEngine::RenderBuffer* out)
{
    *out = VexraEngine::RenderBuffer{};
    RenderTexture* texture = Optional(self);
    if (texture == nullptr)
        return;
    texture->Create();
    out->m_RenderTextureInstanceID = texture->GetInstanceID();
    out->m_BufferPtr = color ? texture->GetColorSurface() : texture->GetDepthSurface();
}
}  // namespace

void RenderTexture_Internal_CreateRenderTexture(ScriptingObject* self)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetCreatedOnDemand(true);   // a script's texture: surfaces on first use
    if (self != nullptr)
        Scripting::AttachWrapper(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObject* RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                            int32_t readWrite, int32_t antiAliasing, int32_t vrUsage)
{
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(width, height, DepthFormatOfBits(depthBuffer), format,
                                               RenderBufferManager::kTempCreateOnDemand, readWrite, vrUsage,
                                               antiAliasing);
    return Scripting::WrapperForObject(texture);
}

void RenderTexture_ReleaseTemporary(ScriptingObject* texture)
{
    GetRenderBufferManager().ReleaseTempBuffer(Optional(texture));
}

int32_t RenderTexture_Internal_GetWidth(ScriptingObject* self) { return ThisRenderTexture(&self).GetWidth(); }
void RenderTexture_Internal_SetWidth(ScriptingObject* self, int32_t width) { ThisRenderTexture(&self).SetWidth(width); }
int32_t RenderTexture_Internal_GetHeight(ScriptingObject* self) { return ThisRenderTexture(&self).GetHeight(); }
void RenderTexture_Internal_SetHeight(ScriptingObject* self, int32_t height) { ThisRenderTexture(&self).SetHeight(height); }

void RenderTexture_Internal_SetSRGBReadWrite(ScriptingObject* self, int32_t srgb)
{
    ThisRenderTexture(&self).SetSRGBReadWrite(srgb != 0);
}

int32_t RenderTexture_get_depth(ScriptingObject* self)
{
    const int32_t format = ThisRenderTexture(&self).GetDepthFormat();
    return format >= 0 && format <= 2 ? kDepthBits[format] : 0;
}

void RenderTexture_set_depth(ScriptingObject* self, int32_t bits) { ThisRenderTexture(&self).SetDepth(DepthFormatOfBits(bits)); }

int32_t RenderTexture_get_format(ScriptingObject* self) { return ThisRenderTexture(&self).GetColorFormat(); }
void RenderTexture_set_format(ScriptingObject* self, int32_t format) { ThisRenderTexture(&self).SetFormat(format); }

int32_t RenderTexture_INTERNAL_CALL_Create(ScriptingObject* self) { return ThisRenderTexture(&self).Create() ? 1 : 0; }
void RenderTexture_INTERNAL_CALL_Release(ScriptingObject* self) { ThisRenderTexture(&self).Release(); }
void RenderTexture_INTERNAL_CALL_DiscardContents(ScriptingObject* self) { ThisRenderTexture(&self).DiscardContents(); }

void RenderTexture_GetColorBuffer(ScriptingObject* self, VexraEngine::RenderBuffer* out)
{
    WriteBuffer(self, true, out);
}
void RenderTexture_GetDepthBuffer(ScriptingObject* self, VexraEngine::RenderBuffer* out)
{
    WriteBuffer(self, false, out);
}

void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(ScriptingObject* self) { ThisRenderTexture(&self).MarkRestoreExpected(); }

// The render texture bound at colour slot 0 (null on the back buffer); setting binds it (created
// when needed) at mip 0, or the back buffer for null.
ScriptingObject* RenderTexture_get_active() { return Scripting::WrapperForObject(RenderTexture::GetActive(0)); }
void RenderTexture_set_active(ScriptingObject* texture) { RenderTexture::SetActive(Optional(texture), 0, -1, 0, 0); }
