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
#include <vector>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/MetalFrameSync.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/metal/MetalTextureRecordPool.h"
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
class BufferMetal;
class ComputeBufferMetal;
class MetalConstantRing;
class VertexDeclarationCacheMetal;
struct MetalComputeProgram;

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
// The resources of one dispatch, the argument UpdateComputeResources takes: textures at their
// units (texture and sampler at the same index, id 0 skipped), compute buffers at their indices,
// and random-write targets, whose index with the top bit set is a texture at the index without
// it and otherwise a compute buffer the dispatch writes.
struct MetalComputeResources
{
    int32_t textureCount = 0;
    const TextureID* textureIDs = nullptr;
    const int32_t* textureUnits = nullptr;
    int32_t bufferCount = 0;
    const ComputeBufferID* bufferIDs = nullptr;
    const int32_t* bufferIndices = nullptr;
    int32_t randomWriteCount = 0;
    const ComputeBufferID* randomWriteBuffers = nullptr;
    const TextureID* randomWriteTextures = nullptr;
    const uint32_t* randomWriteIndices = nullptr;
};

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
    // Releases the texture of a registered id and returns its record to the pool.
    void DropTexture(TextureID id);

    // For the platform layer: a kit texture it made, registered under id (a new id when 0), which
    // is returned; and the render-surface record of an external colour or depth surface (made
    // when surface is null): flags 0x40 (no texture storage) keep only dimension 2, the colour
    // flag, the size, the back-buffer flag, one sample and the flags; otherwise the record takes
    // the texture id and its registered texture, the flags and 1 to 4 samples (0 counts as 1).
    TextureID RegisterExternalTexture(TextureID id, mtl::MTLTexture* texture);
    struct ExternalSurfaceDesc
    {
        int32_t width = 0, height = 0, samples = 1;
        bool backBuffer = false;
    };
    RenderSurfaceMetal* DescribeExternalSurface(RenderSurfaceMetal* surface, bool color, TextureID texture,
                                                uint32_t flags, const ExternalSurfaceDesc& desc);

    // The final blit: source (slice, level) drawn into target (slice, level) with the built-in
    // blit shaders; on systems without texture views only level 0, slice 0 of a 2D source.
    void BlitTexture(mtl::MTLTexture* source, int32_t sourceSlice, int32_t sourceLevel, mtl::MTLTexture* target,
                     int32_t targetSlice, int32_t targetLevel);
    // Level 0, slice 0 of a registered texture into target.
    void BlitTextureID(TextureID source, mtl::MTLTexture* target);

    // The draw path. Programs of a pass in the shader system's stage order (kShaderVertex,
    // kShaderFragment); the device keeps them as its stage 1 vertex, 2 fragment (0 is compute's).
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetOddNegativeScale(bool odd);
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    // The arguments buffer holds (count, instances, first) words; the first range gives the
    // topology and, in its first-index byte, the arguments' byte offset within the data.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                             const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                             ComputeBufferID argumentBuffer) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset) override;
    void DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                 int32_t firstIndex) override;
    void DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID buffer,
                                         uint32_t offset) override;
    // The draw's channel mask (the shader's inputs) for the next DrawBuffers; 0: the declaration's.
    void SetDrawChannelMask(uint32_t mask) { m_DrawChannelMask = mask; }
    // Buffers.
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    // Compute buffers (flags bit 1 or 2: with a counter) and compute.
    void CreateComputeBufferFromData(ComputeBufferID buffer, int32_t count, int32_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    // The counter value of a buffer with a counter.
    void CopyComputeBufferCount(ComputeBufferID buffer, int32_t value) override;
    // The counter of source copied to destination's data at byte offset (a blit, a GPU write).
    void CopyComputeBuffer(ComputeBufferID source, int32_t destination, int32_t offset) override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    ComputeBufferMetal* FindComputeBuffer(ComputeBufferID buffer) const;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override { return m_RandomWriteHighest != -1; }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void BeginComputeEncoding(ComputeProgramHandle program) override;
    // A compute buffer bound at index (offset 0) for the current compute program (stage 0) or a
    // draw's vertex (1) or fragment (2) program, recorded as written by the GPU when written is set.
    void BindComputeBuffer(ComputeBufferID buffer, int32_t index, bool written, int32_t stage = 0);
    // Compute constants live in the constant ring: count buffers of sizes[i] bytes from data at
    // offsets[i], bound for the current compute program at bindIndices[i] (negative: skipped).
    using GfxThreadableDevice::UpdateComputeConstantBuffers;
    void UpdateComputeConstantBuffers(int32_t count, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int32_t* bindIndices);
    // bindings: a MetalComputeResources; nothing happens without a current compute program.
    void UpdateComputeResources(const void* bindings) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID buffer, uint32_t offset) override;
    // Waits until the GPU has finished a recorded writer of a compute buffer, then drops it.
    void WaitForGpuWrite(ComputeBufferMetal& buffer, mtl::MTLCommandBuffer*& writer);

    // Textures: uploads (a size too short for the levels is refused), mips, copies.
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                              int32_t height, int32_t slices, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t faceSize,
                                int32_t cubes, int32_t mipCount, uint32_t uploadFlags) override;
    void GenerateMips(TextureID texture) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void RegisterNativeTexture(TextureID texture, uintptr_t nativeHandle, int32_t dimension) override;
    int32_t UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                           int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegionEx(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& sourceRect,
                             TextureID destination, int32_t destinationElement, int32_t destinationMip,
                             int32_t destinationX, int32_t destinationY) override;

    const MetalConstantRing& GetConstantRing() const { return *m_Ring; }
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
    // The state of the next draw (pipeline, depth-stencil, raster, textures, constants); false
    // when the draw is to be skipped.
    bool ApplyDrawState(const VertexDeclaration* declaration, const VertexStreamSource* streams, int32_t streamCount,
                        uint32_t channelMask);
    void BindStageBuffer(int32_t stage, mtl::MTLBuffer* buffer, uint64_t offset, int32_t index);
    void BindTexture(int32_t stage, const GfxTextureParam& entry);
    void BindBuiltinMatrices();
    void BindRandomWriteTargets();
    void BindDefaultVertexBuffer();
    mtl::MTLTexture* FallbackTexture();
    // The arguments of an indirect draw or dispatch read on the CPU: count words at the data
    // offset + offset; false (reported) when they pass the end of the buffer's data.
    bool ReadIndirectArguments(const ComputeBufferMetal& buffer, uint32_t offset, uint32_t* words, uint32_t count);
    void EndComputeEncoder();
    // dimension 2 2D, 3 3D (count = depth), 4 cube, 5 2D array, 6 cube array (count = elements or
    // cubes); data holds every element's levels in turn. uploadFlags' sRGB bit picks the sRGB pixel
    // format where the kit has one (never for 3D textures).
    void UploadTextureElements(TextureID id, int32_t dimension, const uint8_t* data, size_t size, int32_t format,
                               int32_t width, int32_t height, int32_t count, int32_t mipCount, uint32_t uploadFlags);
    // Elements and mips from the given ones; rect (one level) copies a rectangle to (x, y).
    void CopyTextureElements(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                             int32_t destinationElement, int32_t destinationMip, int32_t elements, int32_t mips,
                             const RectInt* rect, int32_t x, int32_t y);
    // The rectangle (measured from the bottom) of a surface after the GPU finished the frame so
    // far, its rows top first in image (the image points into pixels); false (reported) outside.
    bool ReadSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                     std::vector<uint8_t>& pixels, ImageReference& image);
    // Ends the open pass and compute encoder for blit or compute work; false without a command buffer.
    bool BeginOutsidePass();
    // The channels the next draw reads: the set mask, or the declaration's channels.
    uint32_t DrawChannelMask(const VertexDeclaration& declaration) const;
    // One target kind at index (the other cleared); an index above 7 is reported and ignored.
    void SetRandomWriteTarget(int32_t index, TextureID texture, ComputeBufferID buffer);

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
    // Records from the pool, also entered in the engine's texture id map while it exists.
    MetalTextureRecordPool m_TexturePool;
    std::map<TextureID, MetalTextureRecord*> m_Textures;
    BlitResources* m_Blit = nullptr;
    ClearResources* m_Clear = nullptr;

    // Draw path.
    GpuProgramMetal* m_Programs[kGfxShaderStageCount] = {};
    const GpuProgramParameters* m_Parameters[kGfxShaderStageCount] = {};
    TextureID m_BoundTextures[kGfxShaderStageCount][32] = {};
    int32_t m_BoundSamplerUnits[kGfxShaderStageCount][32] = {};
    mtl::MTLBuffer* m_BoundBuffers[kGfxShaderStageCount][31] = {};
    int64_t m_BoundOffsets[kGfxShaderStageCount][31] = {};
    MetalConstantRing* m_Ring = nullptr;
    bool m_RasterDirty = true, m_DepthStencilDirty = true, m_TextureRebind = true, m_OddNegativeScale = false;
    bool m_MissingChannel = false;
    int32_t m_FirstVertexBufferIndex = 0;
    uint32_t m_DrawChannelMask = 0;
    mtl::MTLRenderPipelineState* m_CurrentPipeline = nullptr;
    mtl::MTLComputePipelineState* m_CurrentComputePipeline = nullptr;
    mtl::MTLBuffer* m_DefaultVertexBuffer = nullptr;
    mtl::MTLTexture* m_Fallback = nullptr;
    VertexDeclarationCacheMetal* m_Declarations = nullptr;
    std::map<ComputeBufferID, ComputeBufferMetal*> m_ComputeBuffers;
    MetalComputeProgram* m_ComputeProgram = nullptr;
    TextureID m_RandomWriteTextures[8] = {};
    ComputeBufferID m_RandomWriteBuffers[8] = {};
    int32_t m_RandomWriteHighest = -1;
};

// A device over the system's default Metal device (its capability record filled first), or null
// when there is none; the main display's surfaces are bound as the first frame's back buffer.
GfxDevice* CreateGfxDeviceMetal();
// Installs CreateGfxDeviceMetal as the device creation's Metal factory and the Metal programs'
// factory, beside the OpenGL ES ones given (null: none).
void InstallGfxDeviceMetalFactory(GfxDevice* (*openGLES)(int32_t renderer), GpuProgramFactory glsl);
