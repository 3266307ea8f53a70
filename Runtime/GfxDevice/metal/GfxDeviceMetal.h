#pragma once
// The Metal graphics device over the Kits/Metal stand-in: frames with at most four in flight, a
// drawable acquired and presented per frame, render passes begun lazily from the active render
// targets with their load and store actions (a clear before the first draw becomes the pass's
// load actions; a clear inside an open pass draws the built-in clear), the capability record, the
// scratch pages behind CPU-written GPU memory, render-state and sampler objects kept once per
// description, cached pipeline and depth-stencil states, and the built-in final blit.
//
//     InstallGfxDeviceMetalFactory();              // the device creation's Metal factory
//     GfxDevice* device = CreateGfxDeviceMetal();  // null when the system has no Metal device
//     device->BeginFrame();
//     device->Clear(1 | 2 | 4, color, 1.0f, 0);    // the back buffer's pass clears on load
//     device->EndFrame();
//     device->PresentFrame(0);                     // submits; the fifth frame in flight waits
//
// Depth is reversed on this device: a requested depth d clears to 1 - d and an engine compare
// "less" becomes Metal's "greater".
//
// Threads: every operation runs on the device's thread; the command-buffer completion handler
// runs on the kit's GPU timeline thread and only stores the completed frame index and signals the
// in-flight semaphore.
#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/MetalFrameSync.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace mtl
{
class MTLBuffer;
class MTLCommandBuffer;
class MTLComputeCommandEncoder;
class MTLComputePipelineState;
class MTLDepthStencilState;
class MTLFunction;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class MTLRenderPipelineState;
class MTLSamplerState;
class MTLVertexDescriptor;
}  // namespace mtl
class GpuProgramMetal;

// A vertex layout as pipeline keys read it: per shader channel a packed entry (byte 0 stream,
// byte 1 offset, byte 2 format kind 0 float, 1 half, 2 8-bit colour, 3 8-bit; byte 3 component
// count, 0 when the channel is absent).
struct MetalVertexLayout
{
    uint32_t channels[8];
};
inline uint32_t PackMetalVertexChannel(uint32_t stream, uint32_t offset, uint32_t kind, uint32_t components)
{
    return stream | offset << 8 | kind << 16 | components << 24;
}

// What a render pipeline is built from; zero-filled (MakeRenderPipelineKey) and compared as bytes.
struct RenderPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const MetalVertexLayout* vertexDeclaration;
    const DeviceBlendState* blendState;
    int32_t channelMask;
    uint8_t strides[4];
    uint64_t colorFormats[8];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite, stencilPresent, missingChannel;
    int32_t firstVertexBufferIndex;
};
RenderPipelineKey MakeRenderPipelineKey();

// What a depth-stencil state is built from; zero-filled and compared as bytes.
struct DepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t flipFaces, depthWritable, stencilAllowed;
};
DepthStencilKey MakeDepthStencilKey();

// The Metal compare function of an engine compare value (0 disabled .. 8 always), with depth
// reversed or as given (stencil).
uint64_t MetalDepthCompare(uint8_t engineCompare);
uint64_t MetalStencilCompare(uint8_t engineCompare);

// A device state description as a map key (compared as bytes, as they are built).
template <class Description>
struct MetalBytesLess
{
    bool operator()(const Description& a, const Description& b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
};

// A texture's sampler settings: filter (0 point, 1 bilinear, 2 trilinear), wrap (0 repeat,
// 1 clamp), anisotropy, flags (bit 0 has mip maps).
struct MetalSamplerKey
{
    uint8_t filter, wrap, anisotropy, flags;
    bool operator<(const MetalSamplerKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};
struct MetalTextureRecord
{
    mtl::MTLTexture* texture;   // kept
    MetalSamplerKey sampler;
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    GfxDeviceMetal(mtl::MTLDevice* device);
    ~GfxDeviceMetal() override;

#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    VEXRA_GFX_OPERATION_DECLARE_##kind(result, name, parameters, qualifier)
#define VEXRA_GFX_OPERATION_DECLARE_PURE(result, name, parameters, qualifier) result name parameters qualifier override;
#define VEXRA_GFX_OPERATION_DECLARE_BASE(result, name, parameters, qualifier)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION_DECLARE_PURE
#undef VEXRA_GFX_OPERATION_DECLARE_BASE
#undef VEXRA_GFX_OPERATION

    // Frames.
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int32_t display) override;
    bool IsValidState() const override { return true; }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetRenderSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags) override;
    void* GetNativeGfxDevice() override;
    void InvalidateState() override;
    // The display's surfaces after a present or a re-made display: next frame index, the back
    // buffer bound with clear load actions, the frame-start bookkeeping.
    void BeginNextFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Copies a surface record with its Metal part (the back-buffer records every frame).
    void AliasRenderSurface(RenderSurfaceMetal* destination, const RenderSurfaceMetal* source);

    // Passes and command buffers.
    void EnsureCommandBuffer();
    void SubmitCommandBuffer(bool wait);
    void EnsureRenderPass();
    void BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, int32_t stencil, float depth);
    void EndRenderPass();
    bool IsPassOpen() const { return m_PassOpen; }
    mtl::MTLCommandBuffer* GetCommandBuffer() const { return m_CommandBuffer; }
    mtl::MTLRenderCommandEncoder* GetRenderEncoder() const { return m_RenderEncoder; }
    const GfxRenderTargetSetup& GetActiveSetup() const { return m_Active; }

    // State objects (pipeline keys and the sampler of a texture).
    mtl::MTLRenderPipelineState* CreateRenderPipelineState(const RenderPipelineKey& key);
    mtl::MTLComputePipelineState* CreateComputePipelineState(mtl::MTLFunction* function);
    mtl::MTLDepthStencilState* CreateDepthStencilState(const DepthStencilKey& key);
    mtl::MTLSamplerState* GetSamplerState(const MetalSamplerKey& key);
    // Drops the pipelines built with a program (before it is destroyed).
    void ForgetProgramPipelines(const GpuProgramMetal* program);
    void DestroyGpuProgram(GpuProgram* program) override;

    // Textures by id (what render surfaces and uploads register).
    const MetalTextureRecord* FindTexture(TextureID texture) const;
    void RegisterTexture(TextureID id, mtl::MTLTexture* texture);

    // The final blit: source (slice, level) drawn into target (slice, level) with the built-in
    // blit shaders; on systems without texture views only level 0, slice 0 of a 2D source.
    void BlitTexture(mtl::MTLTexture* source, int32_t sourceSlice, int32_t sourceLevel, mtl::MTLTexture* target,
                     int32_t targetSlice, int32_t targetLevel);
    // Level 0, slice 0 of a registered texture into target.
    void BlitTextureID(TextureID source, mtl::MTLTexture* target);

    metal::MetalScratchBuffer& GetScratchBuffer() { return *m_Scratch; }
    metal::MetalDeferredReleaseQueue& GetDeferredReleases() { return m_Deferred; }
    metal::LightweightSemaphore& GetInFlightSemaphore() { return m_InFlight; }
    mtl::MTLDevice* GetMetalDevice() const { return m_Device; }

private:
    struct BlitResources;
    struct ClearResources;
    void ClearInOpenPass(uint32_t clearFlags, const ColorRGBAf& color);
    bool PrepareBlit(mtl::MTLTexture* target);
    void BindBackBuffer();
    void ReleaseBuiltinShaders();
    RectInt MirrorForBackBuffer(const RectInt& rect) const;
    void ApplyViewportAndScissor();

    mtl::MTLDevice* m_Device;
    mtl::MTLCommandBuffer* m_CommandBuffer = nullptr;
    mtl::MTLRenderCommandEncoder* m_RenderEncoder = nullptr;
    mtl::MTLComputeCommandEncoder* m_ComputeEncoder = nullptr;
    mtl::MTLRenderPassDescriptor* m_PassDescriptor = nullptr;
    metal::MetalDeferredReleaseQueue m_Deferred;
    metal::MetalScratchBuffer* m_Scratch = nullptr;
    metal::LightweightSemaphore m_InFlight;

    GfxRenderTargetSetup m_Active{};
    bool m_PassOpen = false;
    RectInt m_Viewport, m_Scissor, m_UserViewport, m_UserScissor;
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_UserBackface = false;
    int32_t m_ForceCull = -1;
    RenderSurfaceMetal m_BackBufferColorRecord{};
    RenderSurfaceMetal m_BackBufferDepthRecord{};
    int32_t m_BackBufferFrame = -1;

    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    int32_t m_StencilRef = 0;

    std::map<GfxBlendState, DeviceBlendState, MetalBytesLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, MetalBytesLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, MetalBytesLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, MetalBytesLess<GfxRasterState>> m_RasterStates;
    std::map<MetalSamplerKey, mtl::MTLSamplerState*> m_Samplers;
    std::map<RenderPipelineKey, mtl::MTLRenderPipelineState*, MetalBytesLess<RenderPipelineKey>> m_Pipelines;
    std::map<mtl::MTLFunction*, mtl::MTLComputePipelineState*> m_ComputePipelines;
    std::map<DepthStencilKey, mtl::MTLDepthStencilState*, MetalBytesLess<DepthStencilKey>> m_DepthStencilStates;
    std::map<TextureID, MetalTextureRecord> m_Textures;
    BlitResources* m_Blit = nullptr;
    ClearResources* m_Clear = nullptr;
};

// A device over the system's default Metal device (its capability record filled first), or null
// when there is none; the main display's surfaces are bound as the first frame's back buffer.
GfxDevice* CreateGfxDeviceMetal();
// Installs CreateGfxDeviceMetal as the device creation's Metal factory and the Metal programs'
// factory, beside the OpenGL ES ones given (null: none).
void InstallGfxDeviceMetalFactory(GfxDevice* (*openGLES)(int32_t renderer), GpuProgramFactory glsl);
