#pragma once
// The table native rendering plug-ins reach the Metal back end through. It is registered with the
// engine's plug-in interface registry under the id (0x992c8eaea95811e5, 0x9a62c4b5b9876117) by
// whoever starts the Metal device (the shell, which sits above both this area and the registry):
//
//     const VexraInterfaceGUID id = {kMetalPluginInterfaceFirst, kMetalPluginInterfaceSecond};
//     GetPluginInterfaces().RegisterInterface(&id, &GetMetalPluginInterface());
//
// The nine entries keep this order; plug-ins built separately call them by position. Each answers
// for the current real device and gives null (or does nothing) while that is not a Metal device.
// Main thread only, as every call into the device.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
class MTLDevice;
class MTLCommandBuffer;
class MTLRenderCommandEncoder;
class MTLTexture;
struct MTLBundle;
}  // namespace mtl

struct IVexraGraphicsMetal
{
    // The framework bundle the descriptor classes come from.
    const mtl::MTLBundle* (*MetalBundle)();
    mtl::MTLDevice* (*MetalDevice)();
    // The frame's command buffer (made on first use) and the open pass's encoder (null between
    // passes).
    mtl::MTLCommandBuffer* (*CurrentCommandBuffer)();
    mtl::MTLRenderCommandEncoder* (*CurrentCommandEncoder)();
    // Ends the open pass, as the device itself does before work outside a pass.
    void (*EndCurrentCommandEncoder)();
    // The device's surface for a caller's surface handle. The Metal device runs directly (no
    // threaded client stands between), so a caller's handle is the device's own surface.
    RenderSurfaceBase* (*RenderBufferFromHandle)(void* bufferHandle);
    mtl::MTLTexture* (*TextureFromRenderBuffer)(RenderSurfaceBase* surface);
    // The single-sample resolve texture of a colour surface; null for a depth surface.
    mtl::MTLTexture* (*AATextureFromRenderBuffer)(RenderSurfaceBase* surface);
    // The stencil texture of a depth surface; null for a colour surface.
    mtl::MTLTexture* (*StencilTextureFromRenderBuffer)(RenderSurfaceBase* surface);
};

inline constexpr uint64_t kMetalPluginInterfaceFirst = 0x992c8eaea95811e5ull;
inline constexpr uint64_t kMetalPluginInterfaceSecond = 0x9a62c4b5b9876117ull;

IVexraGraphicsMetal& GetMetalPluginInterface();
