// The native side of VexraEngine.Graphics: the texture copies, and binding render targets. A null
// or destroyed texture is passed on as null, so that the copy reports it in its own words instead
// of raising; render buffers that cannot be bound together raise System.ArgumentException.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/CopyTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
Texture* TextureOf(ScriptingObject* wrapper)
{
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper));
    return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
}
}  // namespace

void Graphics_CopyTexture_Whole(ScriptingObject* source, ScriptingObject* destination)
{
    Graphics::CopyTexture(TextureOf(source), TextureOf(destination));
}

void Graphics_CopyTexture_Element(ScriptingObject* source, int32_t sourceElement, ScriptingObject* destination,
                                  int32_t destinationElement)
{
    Graphics::CopyTexture(TextureOf(source), sourceElement, TextureOf(destination), destinationElement);
}

void Graphics_CopyTexture_Mip(ScriptingObject* source, int32_t sourceElement, int32_t sourceMip,
                              ScriptingObject* destination, int32_t destinationElement, int32_t destinationMip)
{
    Graphics::CopyTexture(TextureOf(source), sourceElement, sourceMip, TextureOf(destination), destinationElement,
                          destinationMip);
}

void Graphics_CopyTexture_Region(ScriptingObject* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                 int32_t sourceY, int32_t width, int32_t height, ScriptingObject* destination,
                                 int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                 int32_t destinationY)
{
    Graphics::CopyTexture(TextureOf(source), sourceElement, sourceMip, sourceX, sourceY, width, height,
                          TextureOf(destination), destinationElement, destinationMip, destinationX, destinationY);
}

void Graphics_Internal_SetNullRT() { RenderTexture::SetActive(nullptr, 0, -1, 0, 0); }

void Graphics_Internal_SetRTSimple(const VexraEngine::RenderBuffer* color, const VexraEngine::RenderBuffer* depth,
                                   int32_t mipLevel, int32_t cubeFace, int32_t depthSlice)
{
    const RenderBuffer colorBuffer{color->m_RenderTextureInstanceID, static_cast<RenderSurfaceBase*>(color->m_BufferPtr)};
    const RenderBuffer depthBuffer{depth->m_RenderTextureInstanceID, static_cast<RenderSurfaceBase*>(depth->m_BufferPtr)};
    if (const char* problem = Graphics::ValidateRenderTargetBuffers(1, &colorBuffer, &depthBuffer))
        Scripting::RaiseArgumentException("%s", problem);
    Graphics::SetRenderTargetSimple(1, &colorBuffer, depthBuffer, mipLevel, cubeFace, depthSlice);
}
