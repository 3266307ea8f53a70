// The native side of VexraEngine.Graphics: the texture copies, and binding render targets. A null
// or destroyed texture is passed on as null, so that the copy reports it in its own words instead
// of raising; render buffers that cannot be bound together raise System.ArgumentException. Blits
// use the global pass context, depth slice 0, no cube face and the whole source; a null material
// or null offsets raise System.ArgumentException ("material is null", "offsets is null"). A texture
// drawn in screen space goes to the GUI texture drawing as it is: a null or destroyed texture is
// reported there, a null or destroyed material is the GUI texture material.
#include "Bindings/BindingsCalls.h"
#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/ProceduralDrawing.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/CopyTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
Texture* TextureOf(ScriptingObject* wrapper)
{
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper));
    return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
}
RenderTexture* RenderTextureOf(ScriptingObject* wrapper)
{
    Texture* texture = TextureOf(wrapper);
    return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
}
Material* MaterialOrNull(ScriptingObject* wrapper)
{
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper));
    return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
}
// The material of a wrapper; a null or destroyed one raises "material is null".
Material* MaterialOrRaise(ScriptingObject* wrapper)
{
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper));
    if (object == nullptr || !object->Is<Material>())
        Scripting::RaiseArgumentException("%s", "material is null");
    return static_cast<Material*>(object);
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

void Graphics_Blit(ScriptingObject* source, ScriptingObject* destination)
{
    Graphics::Blit(GetDefaultPassContext(), TextureOf(source), RenderTextureOf(destination), 0, false);
}

void Graphics_Internal_BlitMaterial(ScriptingObject* source, ScriptingObject* destination, ScriptingObject* material,
                                    int32_t pass, int32_t setRT)
{
    Graphics::BlitMaterial(GetDefaultPassContext(), TextureOf(source), RenderTextureOf(destination), 0,
                           MaterialOrRaise(material), pass, setRT != 0 ? Graphics::kBlitSetTarget : 0u, -1,
                           Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Graphics_Internal_BlitMultiTap(ScriptingObject* source, ScriptingObject* destination, ScriptingObject* material,
                                    ScriptingArrayPtr offsets)
{
    Material* native = MaterialOrRaise(material);
    if (offsets == nullptr)
        Scripting::RaiseArgumentException("%s", "offsets is null");
    const int32_t count = ScriptingArrayLengthOrZero(offsets);
    const Vector2f* first =
        count > 0 ? static_cast<const Vector2f*>(ScriptingArray::ElementAddress(offsets, 0, sizeof(Vector2f))) : nullptr;
    Graphics::BlitMultiTap(GetDefaultPassContext(), TextureOf(source), RenderTextureOf(destination), 0, native, count,
                           first, -1);
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObject* mesh, int32_t subMeshIndex, const Matrix4x4f* matrix)
{
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(mesh));
    if (object == nullptr || !object->Is<Mesh>())
        Scripting::RaiseArgumentNullException("mesh");
    Graphics::DrawMeshNow(*static_cast<Mesh*>(object), *matrix, subMeshIndex);
}

void Graphics_DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    Graphics::DrawProcedural(topology, vertexCount, instanceCount);
}

// The counts come from four 32-bit words of the buffer at offset: a null buffer (or one already
// released) and an offset that is negative, not a multiple of 4 or leaves fewer than 16 bytes are
// logged and draw nothing, so the device never reads past the buffer.
void Graphics_DrawProceduralIndirect(int32_t topology, ScriptingObject* buffer, int32_t argumentOffset)
{
    auto* native = buffer != nullptr ? static_cast<::ComputeBuffer*>(static_cast<VexraEngine::ComputeBuffer*>(buffer)->m_Ptr)
                                     : nullptr;
    if (native == nullptr)
    {
        ErrorString("Graphics.DrawProceduralIndirect with null buffer");
        return;
    }
    constexpr int64_t kArgumentBytes = 4 * sizeof(uint32_t);
    if (argumentOffset < 0 || argumentOffset % 4 != 0 ||
        static_cast<int64_t>(native->GetByteSize()) - argumentOffset < kArgumentBytes)
    {
        ErrorString(Format("Graphics.DrawProceduralIndirect: argument offset %d is outside the buffer", argumentOffset).c_str());
        return;
    }
    Graphics::DrawProceduralIndirect(topology, native->GetBufferHandle(), static_cast<uint32_t>(argumentOffset));
}

int32_t Graphics_Internal_GetMaxDrawMeshInstanceCount() { return 1023; }

void Graphics_Internal_DrawTexture(const VexraEngine::Internal_DrawTextureArguments* arguments)
{
    DrawGUITexture(arguments->screenRect, TextureOf(arguments->texture), arguments->sourceRect, arguments->leftBorder,
                   arguments->rightBorder, arguments->topBorder, arguments->bottomBorder, arguments->color,
                   MaterialOrNull(arguments->mat), arguments->pass);
}
