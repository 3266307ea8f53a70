#pragma once
// The one object through which the OpenGL ES back end talks to GL: the entry-point table, the
// translation tables, and a cache of the GL state set most often, so that a call that would not
// change GL state makes no GL call. It also knows which platform context is current and refuses
// per-context objects (vertex arrays) of another context by binding them under the invalid name,
// which GL rejects with GL_INVALID_OPERATION.
//
// Usage (on the thread that owns the GL context):
//     GlApi api;
//     int32_t level = kGlLevelES31AEP;
//     api.Init(GetGraphicsCaps(), &level);   // entry points, capabilities, tables
//     api.ResetState(GlContextObject{0, api.GetCurrentContext()});
//     api.BindTextureOnUnit(0, name, GL_TEXTURE_2D);   // no GL call when unit 0 holds name already
//
// The cache is off from construction until ResetState completes; with it off every operation calls
// GL. Everything here runs on the context's thread; gGlApi and the glBindBuffer wrapper are
// process-wide and unsynchronised. Errors are not reported here: CheckGlErrors (GlErrors.h)
// drains them at chosen points. The table (gl) is public so that tests can put counting or fake
// functions into single slots.
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <thread>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GlTranslation.h"

// The platform context (an EGLContext here). The dead marker stands for "no context".
using GlPlatformContext = void*;
extern GlPlatformContext const kGlDeadContext;
// The context current on the calling thread, kGlDeadContext when none.
GlPlatformContext GetCurrentPlatformContext();

inline constexpr uint32_t kGlInvalidName = 0xFFFFFFFFu;

// A GL object that belongs to one context (framebuffers, vertex arrays).
struct GlContextObject
{
    uint32_t name;
    GlPlatformContext context;
    bool operator==(const GlContextObject&) const = default;
};
inline GlContextObject NullGlContextObject() { return GlContextObject{kGlInvalidName, kGlDeadContext}; }

enum : int32_t
{
    kGlMaxTextureUnits = 32,
    kGlMaxVertexAttribs = 15,
    kGlBufferBindingCount = 106,
    kGlUniformBindingBase = 6,
    kGlTransformFeedbackBindingBase = 70,
    kGlShaderStorageBindingBase = 74,
    kGlAtomicCounterBindingBase = 98,
};

// A rectangle in framebuffer pixels.
struct GlRect
{
    int32_t x, y, width, height;
    bool operator==(const GlRect&) const = default;
};

// The OpenGL ES back end's render surface: the engine's record followed by the GL objects.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t renderbuffer;          // colour or depth renderbuffer, 0 when the surface is a texture
    uint32_t stencilRenderbuffer;   // a separate stencil renderbuffer, 0 when none
    int32_t formatRow;              // row of the format table, kGlFormatUnsupported for none
    int32_t arraySize;              // layers (views of a multiview surface)
    // The owners of the surface's GL objects (the surface and its aliases share one counter); null
    // for surfaces over GL objects made outside the device, which their maker deletes.
    std::atomic<int32_t>* owners;
};
enum : uint32_t { kSurfaceMultiview = 0x200 };

class GlApi;
// Set by GlApi::Init; used by code that has no device at hand (buffers, the buffer pool).
extern GlApi* gGlApi;
// The device's bound-state record is told that the element buffer binding changed through this
// flag; null (the default) until the device sets it.
void SetGlBoundStateDirtyFlag(bool* flag);

// What InsertDebugMessage writes through.
struct GlDebugMessageRecord
{
    GlApi* api;
};

class GlApi
{
public:
    GlApi();
    ~GlApi();
    GlApi(const GlApi&) = delete;
    GlApi& operator=(const GlApi&) = delete;

    // Loads the entry points for *level, fills the capability record from the context (which may
    // lower *level), builds the translation tables and sets gGlApi.
    void Init(GraphicsCaps& caps, int32_t* level);
    // Init with a caller's lookup (a fake GL in tests); the capability detection still runs.
    void Init(GraphicsCaps& caps, int32_t* level, const GlEntryLookup& lookup);
    // Brings GL and the cache to a known state after a context was created or made current.
    void ResetState(const GlContextObject& defaultVertexArray);
    bool SetCurrentContext(GlPlatformContext context);
    GlPlatformContext GetCurrentContext() const { return m_CurrentContext; }
    bool IsCaching() const { return m_Caching; }
    void SetCaching(bool on)
    {
        m_Caching = on;
        ++m_AttributeEpoch;
    }
    const GlTranslation& Translation() const { return *m_CurrentTranslation; }
    GlTranslation& MutableTranslation() { return *m_CurrentTranslation; }
    bool HasExtension(const char* name) const;

    // Cached state.
    // The cached operations test the cache inline (the draw path re-applies its state every
    // draw); only a change goes out of line to GL.
    void Enable(GlCapability cap)
    {
        if (!m_Caching || (m_EnabledCapabilities & (1u << cap)) == 0)
            SetCapability(cap, true);
    }
    void Disable(GlCapability cap)
    {
        if (!m_Caching || (m_EnabledCapabilities & (1u << cap)) != 0)
            SetCapability(cap, false);
    }
    void UseProgram(uint32_t program, bool hasTessellation = false)
    {
        if (!m_Caching || m_Program != program)
            UseProgramUncached(program, hasTessellation);
    }
    uint32_t GetCurrentProgram() const { return m_Program; }
    void SetActiveTextureUnit(int32_t unit);
    int32_t GetActiveTextureUnit() const { return m_ActiveUnit; }
    void BindTexture(uint32_t name, uint32_t target);
    void BindTextureOnUnit(int32_t unit, uint32_t name, uint32_t target)
    {
        if (!m_Caching || m_ActiveUnit != unit || m_BoundTexture[unit] != name)
            BindTextureOnUnitUncached(unit, name, target);
    }
    uint32_t GetBoundTexture(int32_t unit) const { return m_BoundTexture[unit]; }
    uint32_t GetBoundTarget(int32_t unit) const { return m_BoundTarget[unit]; }
    void BindSampler(int32_t unit, uint32_t sampler);
    void BindElementBuffer(uint32_t name);
    void BindArrayBuffer(uint32_t name);
    void BindUniformBufferBase(int32_t index, uint32_t name)
    {
        if (!m_Caching || index < 0 || index >= 64 || m_BufferBindings[kGlUniformBindingBase + index] != name)
            BindUniformBufferBaseUncached(index, name);
    }
    void BindTransformFeedbackBufferBase(int32_t index, uint32_t name);
    void BindShaderStorageBufferBase(int32_t index, uint32_t name);
    void BindAtomicCounterBufferBase(int32_t index, uint32_t name);
    uint32_t GetBufferBinding(int32_t slot) const { return m_BufferBindings[slot]; }
    void BindVertexArray(const GlContextObject& vertexArray);
    void SetPatchVertices(int32_t count);
    // 0 off, 1 front, 2 back; other values change nothing but are remembered.
    void SetCullMode(int32_t mode)
    {
        if (!m_Caching || m_CullMode != mode)
            SetCullModeUncached(mode);
    }
    void SetPolygonWireframe(bool on);
    void SetClipDistances(uint32_t mask);
    // Compared by record and reference even with the cache off.
    void ApplyStencilState(const GlStencilRecord* record, int32_t reference);

    // Uncached.
    int32_t GetInteger(uint32_t pname) const;
    void SetObjectLabel(int32_t type, uint32_t name, const char* label);
    void GetObjectLabel(int32_t type, uint32_t name, int32_t size, int32_t* length, char* label);
    void DispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    static void InsertDebugMessage(const GlDebugMessageRecord* record, const char* text);
    GlDebugMessageRecord* GetDebugMessageRecord() const { return m_CurrentDebugRecord; }

    // Buffers.
    uint32_t GenAndFillBuffer(int32_t kind, size_t size, const void* data, uint32_t hint);
    // Unbinds the name from every cached binding first; nothing for 0 and kGlInvalidName. The
    // name becomes kGlInvalidName.
    void DeleteGlBuffer(uint32_t& name);
    // Returns the GL target the buffer is bound to for an upload.
    uint32_t BindBufferForUpload(uint32_t name, int32_t kind);
    void UnbindBufferForUpload(int32_t kind);
    // Binds name to a buffer kind through the cache (kind 3: copy-read and so on).
    void BindBufferKind(int32_t kind, uint32_t name);

    // Vertex attributes: kind 0 float, 1 normalised, 2 integer.
    void SetVertexAttribute(int32_t index, uint32_t buffer, int32_t kind, int32_t components, int32_t format,
                            int32_t stride, const void* pointer);
    void DisableVertexAttribute(int32_t index);
    // DisableVertexAttribute for every index from first to end (exclusive) whose bit in keep is
    // clear; with the cache on, only those enabled are visited.
    void DisableVertexAttributesExcept(uint32_t keep, int32_t first, int32_t end);
    // Moves on whenever GL's vertex attribute state may differ from what it was: an attribute
    // pointed, enabled, disabled or forgotten (its buffer deleted), another vertex array bound,
    // the state reset or the cache switched. A caller that set the attributes and later reads the
    // same value knows every one of those calls would be answered from the cache.
    uint64_t GetAttributeEpoch() const { return m_AttributeEpoch; }

    // Draws (topology: index into kGlPrimitive; 16-bit indices).
    void DrawArrays(int32_t topology, int32_t first, int32_t count, int32_t instances);
    void DrawElements(int32_t topology, size_t byteOffset, int32_t count, int32_t baseVertex, int32_t instances);
    void DrawArraysIndirect(int32_t topology, uint32_t buffer, size_t offset);
    void DrawElementsIndirect(int32_t topology, uint32_t buffer, size_t offset);
    void DispatchComputeIndirect(uint32_t buffer, size_t offset);
    void DrawWithTransformFeedback(int32_t topology, int32_t count);
    void ClearBuffers(uint32_t glBits, const float colour[4], bool alphaOnly, int32_t stencil, float depth);
    // A filter over the draws and clears into one framebuffer of width x height pixels (the shell's
    // display surface, whose unread frames a scripted run need not draw): while that framebuffer
    // is bound for drawing, each draw and clear outside a transform feedback first asks the
    // filter, told whether the call clears all of the colour (every channel, the scissor box over
    // the whole framebuffer); true drops the call. Null: nothing is dropped.
    using DrawFilter = bool (*)(bool clearsWholeColour, void* userData);
    void SetDrawFilter(const GlContextObject& framebuffer, int32_t width, int32_t height, DrawFilter filter, void* userData);

    // Textures (GlApiTextures.cpp). Every operation leaves the active unit's binding as it found it.
    uint32_t GenTexture();
    uint32_t CreateTexture(uint32_t target, int32_t row, int32_t mipCount, int32_t width, int32_t height, int32_t depth);
    void DeleteGlTexture(uint32_t& name);
    // The number of levels the texture can be sampled with.
    int32_t AllocateTextureStorage(uint32_t name, uint32_t target, int32_t row, int32_t mipCount, int32_t width,
                                   int32_t height, int32_t depth);
    // imageSize is the byte count of data: an upload that needs more is refused with an error, as
    // is a row without a format (kGlFormatUnsupported). Null data only allocates the level.
    bool UploadTextureLevel(uint32_t name, uint32_t target, int32_t face, int32_t row, int32_t level, int32_t width,
                            int32_t height, int32_t depth, size_t imageSize, const void* data);
    bool UploadTextureRect(uint32_t name, uint32_t target, int32_t row, int32_t level, int32_t x, int32_t y, int32_t z,
                           int32_t width, int32_t height, int32_t depth, size_t imageSize, const void* data);
    void GenerateMipmaps(uint32_t name, uint32_t target);
    // On the texture bound to target on the active unit. filter 0 point, 1 bilinear, 2 trilinear;
    // wrap 0 repeat, 1 clamp; compareMode 0 compare, 1 none.
    void SetTextureParameters(uint32_t target, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips,
                              int32_t compareMode, float mipBias, bool skipSRGBDecode);
    void SetTextureSwizzle(uint32_t target, int32_t layout);
    void SetTextureBuffer(uint32_t name, int32_t row, uint32_t buffer);
    uint32_t CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy);
    void DeleteSampler(uint32_t& sampler);
    void CopyTextureImage(uint32_t srcName, uint32_t srcTarget, int32_t srcLevel, int32_t srcLayer, int32_t srcX,
                          int32_t srcY, int32_t srcZ, uint32_t dstName, uint32_t dstTarget, int32_t dstLevel,
                          int32_t dstLayer, int32_t dstX, int32_t dstY, int32_t dstZ, int32_t width, int32_t height,
                          int32_t depth, int32_t layerCount, int32_t mipCount);
    bool AllocateSparseTexture(uint32_t target, int32_t row, int32_t levels, int32_t width, int32_t height,
                               int32_t* tileWidth, int32_t* tileHeight, int32_t* sparseLevels);
    void CommitSparsePages(uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                           int32_t height, int32_t depth, bool commit);
    // The GL target of a texture made outside the engine, by dimension (probes on first use).
    uint32_t QueryTextureTarget(int32_t dimension, uint32_t name);
    // The bytes a level of the row needs: width x height x depth texels, or its compressed blocks.
    size_t TextureLevelBytes(int32_t row, int32_t width, int32_t height, int32_t depth) const;

    // Shaders and programs (GlApiShaders.cpp). stage: 0 vertex, 1 tessellation control,
    // 2 tessellation evaluation, 3 geometry, 4 fragment, 5 compute. The source is bounded by length.
    uint32_t CompileShader(int32_t stage, const char* source, size_t length);
    // Logs and deletes a shader that failed (it becomes kGlInvalidName).
    bool CheckShaderCompiled(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment);
    uint32_t CreateComputeProgramObject(uint32_t compute);
    uint32_t CreateEmptyProgram();
    void LinkProgram(uint32_t program);
    bool CheckProgramLinked(uint32_t& program);
    void DeleteProgram(uint32_t& program);

    // Framebuffers and renderbuffers (GlApiFramebuffers.cpp). kind 0 draw, 1 read. A framebuffer
    // belongs to the context it was made in: bound or deleted from another context it goes to GL
    // under the invalid name, which GL refuses.
    GlContextObject GenFramebuffer();
    void BindFramebuffer(int32_t kind, const GlContextObject& framebuffer);
    GlContextObject GetBoundFramebuffer(int32_t kind) const { return kind == 0 ? m_DrawFramebuffer : m_ReadFramebuffer; }
    // Rebinds the fallback (name 0 when the fallback is the framebuffer itself) where the
    // framebuffer was bound; the handle becomes the null object.
    void DeleteFramebuffer(GlContextObject& framebuffer, const GlContextObject& fallback);
    void SetDrawBuffers(int32_t count, const uint32_t* buffers);
    uint32_t CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height);
    void DeleteRenderbuffer(uint32_t& name);
    // Attaches the surface's texture to the bound framebuffer at the setup's level, face or layer.
    void AttachTexture(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface, uint32_t attachment,
                       uint32_t texture, uint32_t attachTarget, bool multiview);
    // readBuffer: index into kGlReadDrawBuffer (1 leaves the read buffer alone); bufferKind: index
    // into kGlBufferBits. A multisampled source scaled without scaled-resolve support resolves into
    // the intermediate first. Every binding is as before afterwards.
    void BlitFramebuffer(const GlContextObject& source, int32_t readBuffer, const GlContextObject& destination,
                         const GlContextObject& intermediate, const GlRect& sourceRect, const GlRect& destinationRect,
                         int32_t bufferKind);
    void BlitWholeFramebuffer(const GlContextObject& source, int32_t readBuffer, const GlContextObject& destination,
                              int32_t width, int32_t height, int32_t bufferKind);
    // Bit 0 of verbose logs what is attached when the framebuffer is not complete.
    bool CheckFramebufferStatus(const GlContextObject& framebuffer, uint32_t verbose);
    struct AttachmentInfo
    {
        int32_t objectType;
        uint32_t target;
        int32_t objectName;
    };
    AttachmentInfo GetAttachmentInfo(const GlContextObject& framebuffer, uint32_t attachment);
    // Red, green, blue, alpha, depth, stencil bits, samples, sample buffers, coverage buffers and
    // coverage samples of the bound framebuffer (0 where not supported).
    void GetFramebufferBits(int32_t bits[10]);

    GlEntryPoints gl;

private:
    using TargetProbe = uint32_t (*)(GlApi& api, int32_t dimension, uint32_t name);
    static uint32_t ProbeOnFirstUse(GlApi& api, int32_t dimension, uint32_t name);
    static uint32_t ProbeDefault(GlApi& api, int32_t dimension, uint32_t name);
    static uint32_t ProbeDirectStateAccess(GlApi& api, int32_t dimension, uint32_t name);
    static uint32_t ProbeBindAndTest(GlApi& api, int32_t dimension, uint32_t name);
    static uint32_t ProbeFramebufferAttachment(GlApi& api, int32_t dimension, uint32_t name);
    void SetCapability(GlCapability cap, bool on);
    void UseProgramUncached(uint32_t program, bool hasTessellation);
    void BindTextureOnUnitUncached(int32_t unit, uint32_t name, uint32_t target);
    void BindUniformBufferBaseUncached(int32_t index, uint32_t name);
    void SetCullModeUncached(int32_t mode);
    void BindIndexedBuffer(uint32_t target, int32_t base, int32_t count, int32_t index, uint32_t name);
    uint32_t DrawMode(int32_t topology) const;
    // Refuses unsupported rows and, when data is given, data shorter than the level needs.
    bool CheckUploadSize(int32_t row, int32_t width, int32_t height, int32_t depth, size_t imageSize, const void* data) const;

    struct VertexAttributeRecord
    {
        const void* pointer;
        int32_t stride;
        uint32_t buffer;
        uint8_t key;
    };
    // Saves the active unit's binding and puts it back on destruction.
    friend class GlActiveBindingScope;

    GlTranslation* m_Translation;
    GlDebugMessageRecord* m_DebugRecord;
    GlTranslation* m_CurrentTranslation;
    GlDebugMessageRecord* m_CurrentDebugRecord;
    uint32_t m_Program = 0;
    uint32_t m_ProgramHasTessellation = 0;
    GlContextObject m_DrawFramebuffer{};
    GlContextObject m_ReadFramebuffer{};
    GlContextObject m_ProbeFramebuffer;
    uint32_t m_BufferBindings[kGlBufferBindingCount] = {};
    GlContextObject m_BoundVertexArray;
    VertexAttributeRecord m_Attributes[kGlMaxVertexAttribs] = {};
    GlContextObject m_DefaultVertexArray;
    uint32_t m_EnabledAttributes = 0;
    uint64_t m_AttributeEpoch = 1;
    int32_t m_CullMode = 0;
    int32_t m_PatchVertices = 0;
    const GlStencilRecord* m_StencilState = nullptr;
    int32_t m_StencilReference = 0;
    uint32_t m_EnabledCapabilities = 0;
    uint8_t m_Wireframe = 0;
    uint32_t m_ClipDistances = 0;
    int32_t m_ActiveUnit = 0;
    uint32_t m_BoundTexture[kGlMaxTextureUnits] = {};
    uint32_t m_BoundTarget[kGlMaxTextureUnits] = {};
    uint32_t m_BoundSampler[kGlMaxTextureUnits] = {};
    GlPlatformContext m_CurrentContext;
    std::thread::id m_OwnerThread;
    bool m_Caching = false;
    TargetProbe m_TargetProbes[6];
    bool DropsDraw(bool clearsWholeColour);
    bool ScissorCoversFilteredFramebuffer();
    GlContextObject m_FilteredFramebuffer{};
    int32_t m_FilteredWidth = 0;
    int32_t m_FilteredHeight = 0;
    DrawFilter m_DrawFilter = nullptr;
    void* m_DrawFilterData = nullptr;
    bool m_InTransformFeedback = false;
};
