#pragma once
// The OpenGL ES graphics device: the engine's GfxDevice over the GL layer. It owns the GlApi, the
// context map (one framebuffer cache per GL context it has seen), the bound-state record, the
// state objects it made, the vertex declaration cache and the uniform buffer set.
//
//     SetGlesPlatformHooks(&shellHooks);             // the shell's main context (else: the current one)
//     GfxDevice* device = CreateGfxDeviceGLES(11);   // null: no context, or GL could not start
//     device->SetRenderTargets(setup);               // switched lazily, before the next clear or draw
//     device->Clear(1 | 2 | 4, black, 1.0f, 0);            // colour, depth, stencil
//     VEXRA_DELETE(device, MemLabel::GfxDevice);     // the main context is made current for the teardown
//
// What a back end must answer is answered here with what frames, clears, render surfaces, texture
// uploads and the internal blit need; buffers live in the GL layer's pool; GLSL programs, draws and
// the device's read-back come with the rest of the device. The device is never threaded: it is
// created, used and destroyed on the thread that owns its GL contexts (the main thread).
#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESDraw.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlBlitProgram.h"
#include "Runtime/GfxDevice/opengles/GlBoundState.h"
#include "Runtime/GfxDevice/opengles/GlFramebufferCache.h"
#include "Runtime/GfxDevice/opengles/GlMemoryBarriers.h"
#include "Runtime/GfxDevice/opengles/GlUniformBufferSet.h"

class DataBufferGLES;
class ComputeStateGLES;

// What the device asks of the platform shell: its main GL context made current on the calling
// thread (false when there is none), and its present. Unset (the default), the device works on
// whatever context is current on the thread (tests, benchmarks, tools).
struct GlesPlatformHooks
{
    bool (*acquireMainContext)() = nullptr;
    // The frame's present (every display's frame to the screen); unset, presenting does nothing.
    void (*presentFrame)() = nullptr;
};
// Null restores the empty record.
void SetGlesPlatformHooks(const GlesPlatformHooks* hooks);
const GlesPlatformHooks& GetGlesPlatformHooks();

// The device level the device asks GL for: 1 (OpenGL ES 2.0) for renderer 8, 12 (OpenGL 4.5) for
// 17, and for 11 the one that follows the shell's rendering interface (n from 2 to 5 gives n - 1,
// any other 4); 0 for any other renderer.
int32_t RequestedGlLevelForRenderer(int32_t renderer, int32_t shellInterface);

// A setup of one colour surface (none when color is null) and the depth surface, mip 0, face -1,
// layer 0.
GfxRenderTargetSetup InitRenderTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// A constructed and initialised device, or null (nothing stays allocated) when Init fails.
GfxDevice* CreateGfxDeviceGLES(int32_t renderer);
// The GL layer's buffer usage of an engine buffer: a vertex buffer's mode (0-3; others dynamic), an
// index buffer's mode + 4 (0-2; others dynamic index), 0 for any other target.
int32_t GlBufferUsageOf(const GfxBufferDesc& desc);
// Installs CreateGfxDeviceGLES as the device creation's OpenGL ES factory.
void InstallGfxDeviceGLESFactory();

class VertexDeclarationCacheGLES final : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { DestroyAllDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// A device state description as the key of its cache (compared as bytes, as they are built).
template <class Description>
struct GlStateKeyLess
{
    bool operator()(const Description& a, const Description& b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
};

class GfxDeviceGLES : public GfxThreadableDevice, public GlFramebufferCacheListener
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // The GL context made current, GlApi::Init at the requested level (which the context may lower),
    // the context's record and the device states. False (logged) when no context is current.
    // The device's own operation, in the slot after the threadable device's two.
    virtual bool Init(int32_t level);

    // The operations every back end supplies (the others keep the base's behaviour).
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    VEXRA_GFX_OPERATION_DECLARE_##kind(result, name, parameters, qualifier)
#define VEXRA_GFX_OPERATION_DECLARE_PURE(result, name, parameters, qualifier) result name parameters qualifier override;
#define VEXRA_GFX_OPERATION_DECLARE_BASE(result, name, parameters, qualifier)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION_DECLARE_PURE
#undef VEXRA_GFX_OPERATION_DECLARE_BASE
#undef VEXRA_GFX_OPERATION

    // Back-end defaults the device replaces.
    void FinishRendering() override;
    void PresentFrame(int32_t display) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The GL texture name of a texture id (null for one the device does not know).
    void* GetNativeTexturePointer(TextureID texture) override;
    // Render surfaces and copies (GfxDeviceGLESSurfaces.cpp). A surface the device creates owns
    // its texture (the record of its texture id) or renderbuffers; an alias made over it shares
    // them, under its own texture id, and the last of them to be destroyed deletes them.
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previousTexture) override;
    // A GL texture made outside the device under a texture id (the device never deletes it), the
    // id dropped again (1 when it was known), and a texture's mip chain generated from level 0.
    void RegisterNativeTexture(TextureID texture, uintptr_t nativeHandle, int32_t dimension) override;
    int32_t UnregisterNativeTexture(TextureID texture) override;
    void GenerateMips(TextureID texture) override;
    // The depth of source blitted into destination's depth (where framebuffers blit).
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    // A framebuffer blit between two single-sampled 2D colour surfaces of one size and format.
    bool CopyColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    // GPU copies between textures of the same texel or block size (where GL copies images):
    // every level of every element, one element's level, or a rectangle of it. Missing textures,
    // different block sizes and regions outside either texture are reported and copy nothing.
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                           int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegionEx(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& sourceRect,
                             TextureID destination, int32_t destinationElement, int32_t destinationMip,
                             int32_t destinationX, int32_t destinationY) override;
    // Layered textures: every slice (cube array: every face of every cube, cube by cube) with its
    // mip chain, back to back in data.
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                              int32_t height, int32_t slices, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t faceSize,
                                int32_t cubes, int32_t mipCount, uint32_t uploadFlags) override;
    // Sparse (paged) 2D textures where the context has them (capability hasSparseTextures): the
    // tile size of the format, or 1 x 1 with no sparse record when the size is not a whole number
    // of tiles or the context has none. Levels past the sparse ones are committed whole.
    GfxTextureDescResult CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                             int32_t mipCount) override;
    // Commits (with data: and fills) or decommits (without) one tile of a sparse level; fills one
    // tile of a later level. Nothing for a texture without a sparse record or a tile outside the
    // level (reported).
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                 const uint8_t* data, size_t size) override;
    // Drops the texture's sparse record (DeleteTexture does); whether it had one.
    bool ForgetSparseTexture(TextureID texture);
    // GL buffer names (0 for none; the name may change at the buffer's next write).
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    // Inline: every draw asks them of its index and vertex buffers.
    static uint32_t GetBufferName(GfxBuffer* buffer);
    // The global bias adds to every raster state's own (re-applied at once).
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    static DataBufferGLES* GetDataBuffer(GfxBuffer* buffer);

    // Programs and draws (GfxDeviceGLESDraw.cpp).
    // The pass's programs, parameter blocks and value buffers by ShaderStage: the vertex entry's
    // GLSL program (which holds every stage) is bound and applied with its value buffer (of the
    // block's value-buffer size; the program's own block when none is given); anything else unbinds.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    GlslGpuProgramGLES* GetBoundProgram() const { return m_DrawState.program; }
    const GlesDrawState& GetDrawState() const { return m_DrawState; }
    // Points attribute n (the n-th channel of the mask) at its stream from the declaration, with the
    // base vertex folded into the offsets; a channel of stream streamCount reads a default-value
    // stream of defaultVertexCount vertices (none when 0). Every other attribute but 0 is disabled.
    // Nothing is set when the last call brought the same and GL's attributes have not moved since.
    void SetVertexAttributes(uint32_t channelMask, const VertexDeclaration& declaration,
                             const VertexStreamSource* streams, int32_t baseVertex, int32_t streamCount,
                             int32_t defaultVertexCount);
    // The cache's declaration of the layout (made once per layout).
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    // The vertex stage's channels are bound (without a program: every channel the declaration has).
    // Draws without a usable program, declaration or index buffer name are skipped.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    // The first range gives the topology and, in firstIndexByte, the arguments' byte offset.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                             const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                             ComputeBufferID argumentBuffer) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset) override;
    // The last argument is the first index (the draw reads from byte 2 x firstIndex, base vertex 0).
    void DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                 int32_t firstIndex) override;
    void DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID buffer,
                                         uint32_t offset) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int32_t id, size_t size, const void* data) override;
    // GPU skinning through transform feedback (GfxDeviceGLESSkinning.cpp).
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t boneCount) override;
    void SkinOnGPU(const GPUSkinJob& job) override;
    // Frame and state operations (GfxDeviceGLESState.cpp).
    void InvalidateState() override;
    // Around native plug-in code: pending targets applied and GL errors reported before, errors
    // reported and every state forgotten after.
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    void BlendBarrier() override;
    void Flush() override;
    // GL's render targets need no flip: the projection stays as set.
    void SetInvertProjectionMatrix(bool invert) override;
    // Forgets every state (the context itself is never lost on this platform); true.
    bool HandleInvalidState() override;
    // The shell's main context made current on the calling thread; flushed before it is given up.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void BeginFrame() override;
    void EndFrame() override;
    // The world matrix (and the view, which resets it) goes to the bound program before the next
    // draw.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    // Debug labels, where GL has them; back buffers are not labelled.
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // The platform shell's side (the render-surface bridge and the display surfaces).
    // The GL context now current on the thread becomes the device's (a record is made on first use).
    void SetCurrentContext(GlPlatformContext context);
    // A colour or depth render surface over a GL texture (textureName) or renderbuffer of the given
    // internal format, made anew or updated in place (existing); the GL objects stay the caller's.
    RenderSurfaceGLES* CreateRenderSurfaceGLES(RenderSurfaceGLES* existing, bool color, uint32_t textureName,
                                              uint32_t renderbufferName, uint32_t internalFormat, int32_t width,
                                              int32_t height, int32_t samples, bool backBuffer);
    // A record without storage (flags 0x40), left out of framebuffers.
    RenderSurfaceGLES* CreatePlaceholderSurfaceGLES(bool color, int32_t width, int32_t height, bool backBuffer);
    // Records the caller's framebuffer as the one of the colour/depth pair in the current context.
    void RegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // Makes the pair the back buffer of the current context (its registered or a new framebuffer).
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The blit program of the shell's copy to the screen, built on first use (sRGB conversion when
    // asked and supported); released with the device.
    GlBlitProgram* GetCopyProgram(bool linearToSRGB);
    void ReleaseCopyProgram();

    // The constant buffers of the device's programs (GlslGpuProgramGLES writes and binds them).
    GlUniformBufferSet& GetUniformBufferSet() { return m_UniformBuffers; }
    // Binds a compute buffer for the next draw or dispatch (ComputeGLES.cpp): binding INT_MAX binds
    // nothing, bit 31 as a texture buffer on unit (binding & 0xFFFF), bit 30 as an image, any other
    // to that storage binding; counterBinding and counterOffset (-1 and 0: none) place an append or
    // counter buffer's counter. Ids the device does not know are ignored.
    void BindComputeBufferForShader(ComputeBufferID id, int32_t binding, int32_t counterBinding, int32_t counterOffset,
                                    bool read, bool written);

    // Compute (ComputeGLES.cpp): made on first use, released with the device.
    ComputeStateGLES& GetCompute();
    GlMemoryBarriers& GetBarriers() { return m_Barriers; }
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* handles) override;
    void DestroyComputeConstantBuffers(int32_t count, const ComputeBufferID* handles) override;
    void CreateComputeBufferFromData(ComputeBufferID buffer, int32_t count, int32_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID buffer, uint32_t offset) override;
    // The generic compute operations with the records of ComputeKernelTables.h: first is the
    // kernel's tables (ComputeKernelResourcesArgument) and flag the merge; bindings a
    // ComputeResourceBindings; counts the constant-buffer words.
    void ResolveComputeProgramResources(ComputeProgramHandle program, uint64_t first, uint64_t second, uint64_t third,
                                        bool flag) override;
    void UpdateComputeResources(const void* bindings) override;
    void UpdateComputeConstantBuffers(const ComputeBufferID* handles, const uint8_t* values,
                                      const int32_t* counts) override;
    // The counter of an append or counter buffer set to value.
    void CopyComputeBufferCount(ComputeBufferID buffer, int32_t value) override;
    // The counter of source copied into destination at the byte offset (checked against its size).
    void CopyComputeBuffer(ComputeBufferID source, int32_t destination, int32_t offset) override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    TextureRecordGLES* FindTextureRecord(TextureID texture) const { return FindTexture(texture); }
    TextureRecordGLES* FindOrCreateTextureRecord(TextureID texture, uint32_t target)
    {
        return FindOrCreateTexture(texture, target);
    }

    GlApi& GetApi() { return m_Api; }
    GlContextMap* GetContextMap() const { return m_ContextMap; }
    GlBoundState& GetBoundState() { return m_State; }
    GlFramebufferCache& GetCurrentFramebufferCache() const { return m_ContextMap->GetCurrentFramebufferCache(); }
    VertexDeclarationCache& GetVertexDeclarationCache() { return m_VertexDeclarations; }
    int32_t GetLevel() const { return m_Level; }

    // The framebuffer cache's notices (see GlFramebufferCache's device hooks).
    void OnRenderTargetChanged() override;
    void PrepareColorSurface(RenderSurfaceGLES& surface) override;

private:
    struct BlendStateGLES : DeviceBlendState
    {
        GlBlendRecord gl;
    };
    struct StencilStateGLES : DeviceStencilState
    {
        GlStencilRecord gl;
    };
    // A GPU buffer of the engine: a buffer of the GL layer's pool, replaced (never overwritten) while
    // the GPU may still read it, and a CPU copy that writes go through where buffers cannot be mapped.
    struct BufferGLES : GfxBuffer
    {
        DataBufferGLES* data = nullptr;
        dynamic_array<uint8_t> cpuCopy = dynamic_array<uint8_t>(MemLabel::DynamicArray);
        int32_t usage = kGlBufferUsageStaticVertex;
        size_t writeOffset = 0;
        size_t writeSize = 0;
        bool writing = false;
        bool mapped = false;
    };

    void InitDeviceStates();
    // Render surfaces (GfxDeviceGLESSurfaces.cpp).
    void SetupRenderSurface(RenderSurfaceGLES& surface);
    bool CreateSurfaceObjects(RenderSurfaceGLES& surface);
    void ReleaseSurfaceObjects(RenderSurfaceGLES& surface);
    bool OfferSurfaceToVRDevice(RenderSurfaceGLES& surface);
    // The texture at colour attachment 0 of a framebuffer of the current context (0 for none).
    static uint32_t FramebufferColorTexture(uint32_t framebuffer);
    // Removes a texture id and frees its record; the GL texture stays (another id names it).
    void ForgetTextureRecord(TextureID texture);
    void GenerateWaitingMips();
    // The format row a surface's pixels have (the back buffer's when it is one).
    int32_t SurfaceFormatRow(const RenderSurfaceGLES& surface) const;
    bool NeedsResolveBeforeCopy(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination);
    // A single-sampled texture surface of the row and size, with the bound colour surface resolved
    // into it and its framebuffer returned in framebuffer; null when no resolve is needed.
    RenderSurfaceGLES* ResolveIntoTemporary(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination,
                                            GlContextObject& framebuffer);
    void RestoreAfterCopy(const GlContextObject& draw, const GlContextObject& read, RenderSurfaceGLES* temporary);
    // Copies a region of one element and level of a texture into another (bounds checked, reported).
    void CopyTextureElements(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt* sourceRect,
                             TextureID destination, int32_t destinationElement, int32_t destinationMip,
                             int32_t destinationX, int32_t destinationY, bool wholeTexture);
    TextureRecordGLES* FindTexture(TextureID texture) const;
    TextureRecordGLES* FindOrCreateTexture(TextureID texture, uint32_t target);
    void UploadTextureLevels(TextureID texture, uint32_t target, int32_t faces, const uint8_t* data, size_t size,
                             int32_t format, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                             uint32_t uploadFlags);
    void ApplyDepthMask(bool on);
    void ApplyColorMask(uint8_t mask);
    void ApplyBlendEquation(const GlBlendTargetRecord& target);
    const BlendStateGLES* MaskedBlendVariant(const BlendStateGLES& blend, uint8_t mask);
    // The device no longer knows what GL holds: the next Set of each state issues its calls.
    void ForgetAppliedState();
    void ApplyFrontFace();
    void LabelObject(uint32_t khrKind, uint32_t extKind, uint32_t name, const char* label);
    // A blend state of separate targets on a device that blends per target: each active target's
    // mask, factors and equation sent where they changed, then alpha to coverage. False (nothing
    // sent) for any other state or device.
    bool ApplySeparateTargetBlend(const BlendStateGLES& blend);
    // Before a draw: the built-in matrices the bound program uses, where they changed or the
    // program did.
    void UploadBuiltinMatrices();
    void UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix);
    // A GL buffer of at least size bytes the GPU no longer reads (a new one when needed).
    void EnsureBufferStorage(BufferGLES& buffer, size_t size, bool clear);
    // Draws (GfxDeviceGLESDraw.cpp).
    void ApplyBoundProgram(const uint8_t* values, size_t size);
    // Before every draw (BeforeDrawCall with a plain draw's barriers): pending targets, matrices,
    // dirty constant buffers, random-write targets, then the barriers of the required set.
    void PrepareDraw(uint32_t requiredBarriers);
    void CheckGeometryTopology(int32_t topology);
    bool HasDrawableProgram() const;
    uint32_t DrawChannelMask(const VertexDeclaration& declaration) const;
    void AddDrawStats(int32_t topology, uint32_t count, uint32_t vertices, uint32_t instanceCount, bool firstOfBatch);
    void MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount);
    bool FindIndirectArguments(ComputeBufferID buffer, uint32_t offset, uint32_t argumentBytes, uint32_t& name);
    void PrepareProceduralDraw(int32_t topology, uint32_t requiredBarriers);
    void DestroyCompute();
    // The skinning program of a bones-per-vertex count and channel set, built on first use
    // (kGlInvalidName when it does not build).
    uint32_t GetSkinningProgram(int32_t bonesPerVertex, bool normal, bool tangent);
    void DestroySkinningPrograms();

    // Members in construction order; destroyed in the reverse order after the steps of the
    // destructor's body.
    GlContextMap* m_ContextMap = nullptr;
    struct GlSkinningPrograms* m_Skinning = nullptr;
    GlApi m_Api;
    GlBoundState m_State;
    std::map<GfxBlendState, BlendStateGLES*, GlStateKeyLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState*, GlStateKeyLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, StencilStateGLES*, GlStateKeyLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState*, GlStateKeyLess<GfxRasterState>> m_RasterStates;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    Mutex m_VertexDeclarationMutex;
    // The current state the getters answer.
    const BlendStateGLES* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const StencilStateGLES* m_CurrentStencil = nullptr;
    int32_t m_CurrentStencilRef = 0;
    const DeviceRasterState* m_CurrentRaster = nullptr;   // as set (before global bias and forced cull)
    // What GL holds, so that a new state object sends only the values that differ.
    const DeviceRasterState* m_AppliedRaster = nullptr;
    const BlendStateGLES* m_WriteNothingBlend = nullptr;
    const DeviceDepthState* m_DepthOff = nullptr;   // no test, no write
    bool m_MatricesChanged = true;
    const GlslGpuProgramGLES* m_MatrixProgram = nullptr;   // the program the matrices last went to
    GlBlendTargetRecord m_AppliedBlend{};
    bool m_AppliedBlendValid = false;
    bool m_AppliedBlendEnabled = false;
    // Per target, what the last separate-target state sent (valid only while such states follow
    // each other).
    GlBlendTargetRecord m_AppliedTargetBlend[8]{};
    uint8_t m_AppliedTargetMask[8]{};
    bool m_AppliedTargetValid[8]{};
    bool m_AppliedSeparateValid = false;
    uint8_t m_AppliedColorMask = 0xFF;   // 0xFF: unknown
    int32_t m_AppliedDepthMask = -1;
    uint32_t m_AppliedDepthFunc = 0;
    uint32_t m_AppliedFrontFace = 0;     // 0: unknown
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;          // as requested
    bool m_AppliedSRGBWrite = false;   // the request where sRGB writes exist
    bool m_Wireframe = false;
    bool m_Backface = false;
    int32_t m_Level = 0;
    GlBlitProgram m_CopyProgram;
    bool m_CopyProgramSRGB = false;
    core::string m_RendererText;   // GL_RENDERER and GL_VERSION of the context
    core::string m_VersionText;
    dynamic_array<TextureRecordGLES*> m_OwnedRecords{MemLabel::DynamicArray};
    struct SparseTextureInfo
    {
        int32_t width, height, tileWidth, tileHeight, sparseLevels, format;
    };
    std::map<TextureID, SparseTextureInfo> m_SparseTextures;
    GlUniformBufferSet m_UniformBuffers;
    GlesDrawState m_DrawState;
    GlesAttributeBinding m_AttributeBinding;
    GlMemoryBarriers m_Barriers;
    ComputeStateGLES* m_Compute = nullptr;
    // Surfaces rendered into that generate their mip chains at the next render-target switch.
    dynamic_array<RenderSurfaceGLES*> m_WaitingMips{MemLabel::DynamicArray};
};

inline uint32_t GfxDeviceGLES::GetBufferName(GfxBuffer* buffer)
{
    auto* b = static_cast<BufferGLES*>(buffer);
    return b != nullptr && b->data != nullptr ? b->data->GetName() : 0;
}

inline DataBufferGLES* GfxDeviceGLES::GetDataBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<BufferGLES*>(buffer)->data : nullptr;
}
