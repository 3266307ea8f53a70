#pragma once
// The Metal display surface: the layer configured once per recreation, an offscreen colour target
// (another size than the screen, a pixel-buffer-backed target, or the resolve target of
// multisampling) and a multisample target, the depth and stencil textures (always made on Metal),
// and the engine's render-surface records pointed at them. Unlike OpenGL ES the drawable is not
// permanent: start frame takes the layer's next drawable and wraps its texture in the system
// colour record, end frame lets it go; outside a frame `drawable` and `systemColorRB` are null.
//
//     VexraDisplaySurfaceMTL& s = ...;            // zero-filled, sizes and settings written
//     InitSurfaceMTL(s, layer, device);
//     CreateSystemPartMTL(s); CreateRenderingPartMTL(s); CreateSharedDepthMTL(s); CreateEngineBuffersMTL(s);
//     StartFrameMTL(s);  ... the engine renders into s.engineColorBuffer ...
//     PreparePresentMTL(s); PresentMTL(s); EndFrameMTL(s);
//     ReleaseSurfaceMTL(s);
//
// PreparePresentMTL serves a pending screenshot on a surface that allows it, then draws an offscreen
// target over the drawable (with `-unread-frames drop`, only for a frame that a screenshot or a
// frame sink reads). Every texture is the surface's own (the records only name them). The Metal device must exist;
// the present goes on its current command buffer. Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/DisplayManager.h"

namespace mtl
{
class CAMetalDrawable;
class CAMetalLayer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
}  // namespace mtl

struct VexraDisplaySurfaceMTL : VexraDisplaySurfaceBase
{
    mtl::CAMetalLayer* layer;             // kept
    mtl::MTLDevice* device;               // kept
    mtl::MTLCommandQueue* commandQueue;   // made by InitSurfaceMTL
    mtl::CAMetalDrawable* drawable;       // this frame's (borrowed from the layer), null outside a frame
    mtl::MTLTexture* systemColorRB;       // the drawable's texture (kept), null outside a frame
    mtl::MTLTexture* targetColorRT;       // offscreen single-sample target (and resolve target), or null
    mtl::MTLTexture* targetAAColorRT;     // multisample target, or null
    mtl::MTLTexture* depthRB;             // Depth32Float
    mtl::MTLTexture* stencilRB;           // Stencil8
    uint32_t colorFormat;                 // 81 (BGRA8 sRGB) with srgb, else 80 (BGRA8)
    uint32_t depthFormat;                 // reserved
};

// The process-wide flags: multisampling (always on Metal) and whether the texture descriptor
// class declares "usage".
struct MetalSurfaceCaps
{
    bool multisampling = false;
    bool descriptorUsage = false;
};
const MetalSurfaceCaps& GetMetalSurfaceCaps();
void InitRenderingMetal();
// The device's answer when it has the sample-count query; otherwise only 1 and 4.
bool MetalSupportsSampleCount(mtl::MTLDevice* device, uint64_t count);

// Keeps layer and device and makes the command queue.
void InitSurfaceMTL(VexraDisplaySurfaceMTL& surface, mtl::CAMetalLayer* layer, mtl::MTLDevice* device);
// Destroys every layer of the surface and releases what InitSurfaceMTL kept.
void ReleaseSurfaceMTL(VexraDisplaySurfaceMTL& surface);

void CreateSystemPartMTL(VexraDisplaySurfaceMTL& surface);
void DestroySystemPartMTL(VexraDisplaySurfaceMTL& surface);
void CreateRenderingPartMTL(VexraDisplaySurfaceMTL& surface);
void DestroyRenderingPartMTL(VexraDisplaySurfaceMTL& surface);
void CreateSharedDepthMTL(VexraDisplaySurfaceMTL& surface);
void DestroySharedDepthMTL(VexraDisplaySurfaceMTL& surface);
void CreateEngineBuffersMTL(VexraDisplaySurfaceMTL& surface);
void DestroyEngineBuffersMTL(VexraDisplaySurfaceMTL& surface);
void StartFrameMTL(VexraDisplaySurfaceMTL& surface);
void EndFrameMTL(VexraDisplaySurfaceMTL& surface);
void PreparePresentMTL(VexraDisplaySurfaceMTL& surface);
void PresentMTL(VexraDisplaySurfaceMTL& surface);

// Where the Metal displays' presented frames go: nothing (the default), or a function that sees
// each display's drawable once the command buffer presenting it has run (inside the device's
// commit, on the thread that commits), so its bytes are the frame.
using FrameSinkFunctionMTL = void (*)(const VexraDisplaySurfaceMTL& surface, mtl::MTLTexture& drawable, void* userData);
void SetFrameSinkMTL(FrameSinkFunctionMTL sink, void* userData);
// A drawable's pixels as the OpenGL ES read gives a display's: RGBA, bottom row first. False
// (rgba emptied) for a format other than BGRA8 or RGBA8 (sRGB or not).
bool ReadDrawablePixels(mtl::MTLTexture& drawable, std::vector<uint8_t>& rgba);
