/*
 * Fills a table of plain function pointers through which plug-ins reach the live Metal device. The
 * device entries look the device up again on every call, so a plug-in may keep the table while
 * devices come and go. The surface entries work on the handed-in record alone and ask no device.
 */
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

#include "Kits/Metal/MTLObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"

namespace
{
// The renderer type is tested before the downcast, because the cast itself checks nothing.
GfxDeviceMetal* CurrentMetalDevice()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    if (device.GetRendererType() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(&device);
}

const mtl::MTLBundle* MetalBundle()
{
    return mtl::MTLFrameworkBundle();
}

mtl::MTLDevice* MetalDevice()
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    return device != nullptr ? device->GetMetalDevice() : nullptr;
}

mtl::MTLCommandBuffer* CurrentCommandBuffer()
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (device == nullptr)
        return nullptr;
    // Has to precede the getter, so that a plug-in asking early in the frame still gets a command
    // buffer.
    device->EnsureCommandBuffer();
    return device->GetCommandBuffer();
}

mtl::MTLRenderCommandEncoder* CurrentCommandEncoder()
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    return device != nullptr ? device->GetRenderEncoder() : nullptr;
}

void EndCurrentCommandEncoder()
{
    if (GfxDeviceMetal* device = CurrentMetalDevice())
        device->EndRenderPass();
}

RenderSurfaceBase* RenderBufferFromHandle(void* bufferHandle)
{
    return static_cast<RenderSurfaceBase*>(bufferHandle);
}

mtl::MTLTexture* TextureFromRenderBuffer(RenderSurfaceBase* surface)
{
    // The cast holds only for surfaces that really are RenderSurfaceMetal records; nothing here
    // verifies it.
    return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->texture : nullptr;
}

mtl::MTLTexture* AATextureFromRenderBuffer(RenderSurfaceBase* surface)
{
    // The colour flag decides which fields apply, so a depth surface answers null here and a
    // colour surface answers null in the stencil lookup.
    if (surface == nullptr || !surface->colorSurface)
        return nullptr;
    return static_cast<RenderSurfaceMetal*>(surface)->resolveTexture;
}

mtl::MTLTexture* StencilTextureFromRenderBuffer(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->colorSurface)
        return nullptr;
    return static_cast<RenderSurfaceMetal*>(surface)->stencilTexture;
}
}  // namespace

IVexraGraphicsMetal& GetMetalPluginInterface()
{
    // Built on the first call and kept for the life of the process, so its address can be
    // registered once. The initialisers are positional and must follow the order of the struct's
    // members.
    static IVexraGraphicsMetal table = {&MetalBundle,
                                        &MetalDevice,
                                        &CurrentCommandBuffer,
                                        &CurrentCommandEncoder,
                                        &EndCurrentCommandEncoder,
                                        &RenderBufferFromHandle,
                                        &TextureFromRenderBuffer,
                                        &AATextureFromRenderBuffer,
                                        &StencilTextureFromRenderBuffer};
    return table;
}
