/*
 * Implements the graphics device on OpenGL ES: start-up and teardown, pipeline states, render
 * targets, textures, buffers and screenshots. Init needs a current GL context and sets up the API
 * layer, the context map and the default states in that order. State setters compare a request
 * with what was last sent and call GL only for differences, so code that changes GL behind them
 * must reset those records. Render targets are only noted when set; the framebuffer cache of the
 * current context applies them later. Buffers draw their storage from the shared buffer pool,
 * which PresentFrame advances.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GlErrors.h"
#include "Runtime/Platform/SystemInformation.h"
#include "Runtime/VertexData/DynamicVBO.h"

namespace
{
// Starts with every hook null, so each call site tests its hook first.
constinit GlesPlatformHooks s_PlatformHooks = {};
// The initialised device, whose state the GLSL programs made through the factory use.
constinit GfxDeviceGLES* s_ProgramDevice = nullptr;

// An unchecked downcast: surfaces that reach this device must have been allocated as
// RenderSurfaceGLES.
RenderSurfaceGLES* Gles(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

// The engine's texture and upload sizes are trusted only as far as the data given.
size_t LevelBytes(const GlApi& api, int32_t row, int32_t width, int32_t height, int32_t depth)
{
    return api.TextureLevelBytes(row, std::max(width, 1), std::max(height, 1), std::max(depth, 1));
}
}  // namespace

void SetGlesPlatformHooks(const GlesPlatformHooks* hooks)
{
    // The hooks are copied, so the caller's structure need not outlive the call. Null clears them
    // all.
    s_PlatformHooks = hooks != nullptr ? *hooks : GlesPlatformHooks{};
}

const GlesPlatformHooks& GetGlesPlatformHooks()
{
    return s_PlatformHooks;
}

int32_t RequestedGlLevelForRenderer(int32_t renderer, int32_t shellInterface)
{
    switch (renderer)
    {
        case kGfxRendererOpenGLES20: return kGlLevelES20;
        case kGfxRendererOpenGLCore: return kGlLevelGL45;
        case kGfxRendererOpenGLES3x:
            // Interfaces 2 to 5 map to levels 1 to 4, so 3 asks for level 2. Anything else asks
            // for the ES 3.1 level with the extension pack.
            return shellInterface >= 2 && shellInterface <= 5 ? shellInterface - 1 : kGlLevelES31AEP;
        default: return kGlLevelUnspecified;
    }
}

// A null colour gives a setup with no colour targets, which is how a depth-only target is
// described.
GfxRenderTargetSetup InitRenderTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.cubemapFace = -1;
    return setup;
}

GfxDevice* CreateGfxDeviceGLES(int32_t renderer)
{
    const int32_t level = RequestedGlLevelForRenderer(renderer, GetGfxRenderingInterface());
    void* memory = VEXRA_MALLOC_ALIGNED(MemLabel::GfxDevice, sizeof(GfxDeviceGLES), 16);
    // The memory comes from the aligned allocator and the object from placement new, so both have
    // to be undone by hand, destructor first, when Init fails. Init leaves m_ContextMap null on
    // failure, which makes the destructor skip its GL teardown.
    GfxDeviceGLES* device = new (memory) GfxDeviceGLES();
    if (device->Init(level))
        return device;
    device->~GfxDeviceGLES();
    VEXRA_FREE(MemLabel::GfxDevice, memory);
    return nullptr;
}

namespace
{
// GLSL programs on the GL layer of the running device (none before it exists).
GpuProgram* CreateGlslProgram(int32_t, const core::string& source, GpuProgramCreationOutput&)
{
    if (gGlApi == nullptr)
        return nullptr;
    // The program gets the device only when that device runs on the GL layer now in use; otherwise
    // it is made with a null device.
    GfxDeviceGLES* device = s_ProgramDevice != nullptr && &s_ProgramDevice->GetApi() == gGlApi ? s_ProgramDevice : nullptr;
    return VEXRA_NEW(GlslGpuProgramGLES, MemLabel::GfxDevice)(*gGlApi, source, nullptr, device);
}
}  // namespace

void InstallGfxDeviceGLESFactory()
{
    // Static storage keeps the tables valid for as long as the registered pointers are held.
    static constexpr GfxDeviceFactories kFactories = {&CreateGfxDeviceGLES, nullptr, nullptr};
    SetGfxDeviceFactories(&kFactories);
    static constexpr GpuProgramFactories kPrograms = {&CreateGlslProgram, nullptr};
    SetGpuProgramFactories(&kPrograms);
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return VEXRA_NEW(VertexDeclaration, MemLabel::GfxDevice)(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    VEXRA_DELETE(declaration, MemLabel::GfxDevice);
}

// Vertex modes are returned unchanged as usage classes, so the two enums must keep the same
// numbering. Index modes are shifted by the first index usage, 4, so mode 1 becomes 5. A mode
// outside the accepted range falls back to the dynamic class, and any other target counts as
// static vertex data.
int32_t GlBufferUsageOf(const GfxBufferDesc& desc)
{
    if (desc.target == kGfxBufferTargetVertex)
        return desc.mode >= kGfxBufferModeImmutable && desc.mode <= kGfxBufferModeGpuWritten ? desc.mode
                                                                                             : kGlBufferUsageDynamicVertex;
    if (desc.target == kGfxBufferTargetIndex)
        return desc.mode >= kGfxBufferModeImmutable && desc.mode <= kGfxBufferModeStream
                   ? kGlBufferUsageStaticIndex + desc.mode
                   : kGlBufferUsageDynamicIndex;
    return kGlBufferUsageStaticVertex;
}

// --- Construction and teardown ------------------------------------------------------------------

GfxDeviceGLES::GfxDeviceGLES() : GfxThreadableDevice(MemLabel::GfxDevice)
{
    m_State.api = &m_Api;
}

// The order matters: GL objects go first, while a context is current and the pool and context map
// still exist. The CPU-side state objects go last, since the steps before may still refer to them.
GfxDeviceGLES::~GfxDeviceGLES()
{
    // Unregisters only itself, because a device started later may have taken the slot.
    if (s_ProgramDevice == this)
    {
        s_ProgramDevice = nullptr;
        SetFramebufferColorTextureQuery(nullptr);
    }
    // The main context owns what the device made.
    if (s_PlatformHooks.acquireMainContext != nullptr)
        s_PlatformHooks.acquireMainContext();
    if (m_ContextMap != nullptr && m_ContextMap->Master() != nullptr)
        m_ContextMap->MakeCurrent(m_Api, m_ContextMap->Master()->context);
    // A null context map means that Init failed or never ran, so there are no GL objects of these
    // kinds to delete.
    if (m_ContextMap != nullptr)
    {
        if (const GfxDeviceHooks& hooks = GetGfxDeviceHooks(); hooks.deviceEvent != nullptr)
            hooks.deviceEvent(nullptr, m_Renderer, 1);
        EndGeometryJobFrame();
        ReleaseDynamicVBO();
        ReleaseDefaultBuffers();
        m_UniformBuffers.ClearConstantBuffers();
        DestroyCompute();
        DestroySkinningPrograms();
        // DeleteBuffer unlinks the buffer from the list, so the head is read again each round
        // until none is left.
        for (GfxBuffer* buffer = GetBufferListHead(); buffer != nullptr; buffer = GetBufferListHead())
            DeleteBuffer(buffer);
        // Has to follow the deletions above, because they hand their storage back to the pool.
        DestroyBufferPool();
        m_VertexDeclarations.DestroyAllDeclarations();
        m_AttributeBinding = GlesAttributeBinding{};
        DestroyBoundStateSamplers(m_State);
        // The registered flag lies inside this object, so the pointer is withdrawn before the
        // object goes away.
        SetGlBoundStateDirtyFlag(nullptr);
    }
    DestroyCompute();   // a device that never started has only the compute state's tables
    for (TextureRecordGLES* record : m_OwnedRecords)
    {
        // Names that were wrapped from outside, as for render surfaces, are left to whoever made
        // them.
        if (record->ownsName)
            m_Api.DeleteGlTexture(record->name);
        VEXRA_DELETE(record, MemLabel::GfxDevice);
    }
    m_OwnedRecords.clear();
    // The back-buffer records are the device's copies.
    if (m_BackBufferColor != nullptr)
        DeallocRenderSurface(m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    if (m_ContextMap != nullptr)
    {
        VEXRA_DELETE(m_ContextMap, MemLabel::GfxDevice);
        m_ContextMap = nullptr;
    }
    // The shell's copy program goes after the context records, as the shell's entry would.
    ReleaseCopyProgram();
    // The description maps own the state objects, so every state pointer handed out by the Create
    // functions ends here.
    for (auto& [description, state] : m_BlendStates)
        VEXRA_DELETE(state, MemLabel::GfxDevice);
    for (auto& [description, state] : m_DepthStates)
        VEXRA_DELETE(state, MemLabel::GfxDevice);
    for (auto& [description, state] : m_StencilStates)
        VEXRA_DELETE(state, MemLabel::GfxDevice);
    for (auto& [description, state] : m_RasterStates)
        VEXRA_DELETE(state, MemLabel::GfxDevice);
}

// Returns false with m_ContextMap null again when no context can be used. The context is checked
// before the API layer is initialised, because that step already needs one.
bool GfxDeviceGLES::Init(int32_t level)
{
    m_ContextMap = VEXRA_NEW(GlContextMap, MemLabel::GfxDevice)();
    // Without a hook the caller is expected to have made a context current already.
    if (s_PlatformHooks.acquireMainContext != nullptr && !s_PlatformHooks.acquireMainContext())
    {
        ErrorString("OpenGL ES device: the main rendering context could not be made current");
        VEXRA_DELETE(m_ContextMap, MemLabel::GfxDevice);
        m_ContextMap = nullptr;
        return false;
    }
    const GlPlatformContext context = GetCurrentPlatformContext();
    if (context == kGlDeadContext)
    {
        ErrorString("OpenGL ES device: no rendering context is current");
        VEXRA_DELETE(m_ContextMap, MemLabel::GfxDevice);
        m_ContextMap = nullptr;
        return false;
    }
    m_Level = level;
    // The level is passed by address, so the code below reads m_Level as it stands after this call
    // and not the level that was requested.
    m_Api.Init(GetGraphicsCaps(), &m_Level);
    m_ContextMap->SetListener(this);
    m_ContextMap->MakeCurrent(m_Api, context);
    SetGlBoundStateDirtyFlag(&m_State.dirty);
    s_ProgramDevice = this;
    SetFramebufferColorTextureQuery(FramebufferColorTexture);
    // The default states are sent to GL as they are created, so this must come after the API layer
    // and the context are ready.
    InitDeviceStates();
    GraphicsCaps& caps = GetGraphicsCaps();
    m_Renderer = IsGlLevelDesktop(m_Level) ? kGfxRendererOpenGLCore
                 : m_Level == kGlLevelES20  ? kGfxRendererOpenGLES20
                                            : kGfxRendererOpenGLES3x;
    const auto text = [&](GLenum name) {
        // A missing entry point or a null answer becomes an empty string, so the texts can be
        // copied and printed without further checks.
        const GLubyte* value = m_Api.gl.glGetString != nullptr ? m_Api.gl.glGetString(name) : nullptr;
        return core::string(value != nullptr ? reinterpret_cast<const char*>(value) : "");
    };
    m_RendererText = caps.rendererString.empty() ? text(GL_RENDERER) : caps.rendererString;
    m_VersionText = caps.deviceVersionString.empty() ? text(GL_VERSION) : caps.deviceVersionString;
    // The texts and the version the start-up check reads, where the capability detection left
    // them out.
    if (caps.rendererString.empty())
        caps.rendererString = m_RendererText;
    if (caps.vendorString.empty())
        caps.vendorString = text(GL_VENDOR);
    if (caps.deviceVersionString.empty())
        caps.deviceVersionString = m_VersionText;
    if (caps.glMajorVersion == 0)
    {
        caps.glMajorVersion = m_Api.GetInteger(GL_MAJOR_VERSION);
        caps.glMinorVersion = m_Api.GetInteger(GL_MINOR_VERSION);
    }
    m_Name = m_RendererText;
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                 IsGlLevelES(m_Level) ? " ES " : " ", caps.glMajorVersion, caps.glMinorVersion, GetLevelName(m_Level), 1);
    PrintConsole("OpenGL ES device: level %d, renderer \"%s\", version \"%s\"\n", m_Level, m_RendererText.c_str(),
                 m_VersionText.c_str());
    // The capabilities are complete: their derived flags, then the graphics-device-ready callbacks
    // (the VR devices register and the build's VR list reaches their manager there).
    caps.PostInitialize(GetPhysicalMemoryMB());
    // Nothing GL holds is assumed: the device's start states go out with the first use.
    InvalidateState();
    // The native plug-ins hear of the device once it works.
    if (const GfxDeviceHooks& hooks = GetGfxDeviceHooks(); hooks.deviceEvent != nullptr)
        hooks.deviceEvent(nullptr, m_Renderer, 0);
    return true;
}

void GfxDeviceGLES::InitDeviceStates()
{
    // Both records are wiped before any state is set, so that the setters below cannot take a new
    // state for one already applied.
    ResetBoundState(m_State);
    ForgetAppliedState();
    m_State.defaultBlend = CreateBlendState(OpaqueBlendDescription());
    // Writes no channel (the opaque factors, every write mask 0).
    m_WriteNothingBlend = MaskedBlendVariant(*static_cast<const BlendStateGLES*>(m_State.defaultBlend), 0);
    m_State.defaultStencil = CreateStencilState(StencilOffDescription());
    GfxRasterState raster{};
    raster.cullMode = 2;
    m_State.defaultRaster = CreateRasterState(raster);
    GfxDepthState depth{};
    depth.depthWrite = 1;
    depth.depthFunc = 4;   // less or equal
    // An all-zero description has comparison 0, which SetDepthState turns into a disabled depth
    // test.
    m_DepthOff = CreateDepthState(GfxDepthState{});
    SetBlendState(m_State.defaultBlend);
    SetStencilState(m_State.defaultStencil, 0);
    SetRasterState(m_State.defaultRaster);
    SetDepthState(CreateDepthState(depth));
}

// Switches to another context and sends the current states again, since the new context knows
// nothing of them. Nothing happens for a dead context, before Init, or when the context is already
// the current one.
void GfxDeviceGLES::SetCurrentContext(GlPlatformContext context)
{
    if (m_ContextMap == nullptr || context == kGlDeadContext)
        return;
    GlContextRecord* previous = m_ContextMap->Current();
    GlContextRecord& record = m_ContextMap->MakeCurrent(m_Api, context);
    if (previous == &record)
        return;
    // GL state is per context: what the device believes is bound starts again. Textures are shared
    // between the contexts, so the surfaces waiting for their mips get them now.
    ResetBoundState(m_State);
    GenerateWaitingMips();
    // The current states are copied out because ForgetAppliedState nulls them. It has to run
    // before the setters, or they would see an unchanged pointer and send nothing to the new
    // context.
    const BlendStateGLES* blend = m_CurrentBlend;
    const DeviceDepthState* depth = m_CurrentDepth;
    const StencilStateGLES* stencil = m_CurrentStencil;
    const int32_t stencilRef = m_CurrentStencilRef;
    ForgetAppliedState();
    if (blend != nullptr)
        SetBlendState(blend);
    if (depth != nullptr)
        SetDepthState(depth);
    if (stencil != nullptr)
        SetStencilState(stencil, stencilRef);
    // Null means the current raster state, which ForgetAppliedState keeps. Only the applied one
    // was cleared, so this sends everything again.
    SetRasterState(nullptr);
    ApplyFrontFace();
    // A context whose back buffer is not set yet has nothing to go back to.
    if (record.cache->DefaultFramebuffer().context == m_Api.GetCurrentContext())
        record.cache->ResetToBackBuffer();
}

void GfxDeviceGLES::PresentFrame(int32_t)
{
    if (s_PlatformHooks.presentFrame != nullptr)
        s_PlatformHooks.presentFrame();
    // Advancing after the present places the pool's fence behind the commands of the frame it
    // stands for.
    if (m_ContextMap != nullptr)
        GetBufferPool().AdvanceFrame();
}

void GfxDeviceGLES::FinishRendering()
{
    if (m_ContextMap != nullptr)
        m_Api.gl.glFinish();
}

// --- State objects ------------------------------------------------------------------------------

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    // One object exists per distinct description, which lets the setters compare states by
    // pointer. The slot is added as null and filled only when new, and the pointer stays valid
    // until the device is destroyed.
    auto [it, added] = m_BlendStates.emplace(state, nullptr);
    if (added)
    {
        it->second = VEXRA_NEW(BlendStateGLES, MemLabel::GfxDevice)();
        it->second->source = state;
        it->second->gl = MakeGlBlendRecord(state);
    }
    return it->second;
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    auto [it, added] = m_DepthStates.emplace(state, nullptr);
    if (added)
        it->second = VEXRA_NEW(DeviceDepthState, MemLabel::GfxDevice)(DeviceDepthState{state});
    return it->second;
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    auto [it, added] = m_StencilStates.emplace(state, nullptr);
    if (added)
    {
        it->second = VEXRA_NEW(StencilStateGLES, MemLabel::GfxDevice)();
        it->second->source = state;
        it->second->gl = MakeGlStencilRecord(state);
    }
    return it->second;
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    auto [it, added] = m_RasterStates.emplace(state, nullptr);
    if (added)
        it->second = VEXRA_NEW(DeviceRasterState, MemLabel::GfxDevice)(DeviceRasterState{state});
    return it->second;
}

void GfxDeviceGLES::ApplyColorMask(uint8_t mask)
{
    // ForgetAppliedState stores 0xFF, which no four-bit channel mask equals, so the first mask
    // after it is always sent.
    if (m_AppliedColorMask == mask)
        return;
    m_AppliedColorMask = mask;
    // The bits run from red at 8 to alpha at 1: mask 15 writes all four channels, 8 only red and 1
    // only alpha.
    m_Api.gl.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
}

void GfxDeviceGLES::ApplyBlendEquation(const GlBlendTargetRecord& target)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // An equation the device cannot do leaves the previous one in place.
    if (target.opClass == kGlBlendOpAdvanced)
    {
        // Advanced equations cover colour and alpha together and are accepted only by
        // glBlendEquation, not by the separate form.
        if (caps.hasBlendAdvanced && m_Api.gl.glBlendEquation != nullptr)
            m_Api.gl.glBlendEquation(target.colorOp);
        return;
    }
    if (target.opClass == kGlBlendOpMinMax && !caps.hasBlendMinMax)
        return;
    m_Api.gl.glBlendEquationSeparate(target.colorOp, target.alphaOp);
}

// Gives the same blend state with one write mask on every target. It goes through the state cache,
// so asking again returns the same pointer and creates nothing.
const GfxDeviceGLES::BlendStateGLES* GfxDeviceGLES::MaskedBlendVariant(const BlendStateGLES& blend, uint8_t mask)
{
    GfxBlendState description = blend.source;
    for (GfxBlendTarget& target : description.renderTarget)
        target.writeMask = mask;
    return static_cast<const BlendStateGLES*>(CreateBlendState(description));
}

// Null selects the default state. The state that ends up current can differ from the one passed
// in, because the surface and the write mask may replace it before the comparison.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const auto* blend = static_cast<const BlendStateGLES*>(state != nullptr ? state : m_State.defaultBlend);
    if (blend == nullptr)
        return;
    // A colour surface without storage is written nothing; a state that writes no channel of its
    // first target becomes the device's write-nothing state.
    const RenderSurfaceBase* color = m_ContextMap != nullptr ? GetActiveRenderColorSurface(0) : nullptr;
    if (color != nullptr && (color->flags & 0x40) != 0 && blend->source.renderTarget[0].writeMask != 0)
        blend = MaskedBlendVariant(*blend, 0);
    else if (blend->source.renderTarget[0].writeMask == 0 && m_WriteNothingBlend != nullptr)
        blend = m_WriteNothingBlend;
    // Compared after the replacements above, so two requests that end in the same variant cost one
    // set of GL calls.
    if (blend == m_CurrentBlend)
        return;
    m_CurrentBlend = blend;
    // If the per-target path took the state, it has been applied in full and the shared calls
    // below must not overwrite it.
    if (ApplySeparateTargetBlend(*blend))
        return;
    // What the targets hold one by one is no longer known once a call sets them all.
    m_AppliedSeparateValid = false;
    const GlBlendTargetRecord& target = blend->gl.target[0];
    ApplyColorMask(blend->source.renderTarget[0].writeMask);
    if (!blend->gl.blendEnabled)
        m_Api.Disable(kGlCapBlend);
    else
    {
        // The remembered factors and equations count only while blending is on. When it has just
        // been switched on, or nothing was ever recorded, both are sent without comparing.
        const bool justEnabled = !m_AppliedBlendValid || !m_AppliedBlendEnabled;
        m_Api.Enable(kGlCapBlend);
        const GlBlendTargetRecord& applied = m_AppliedBlend;
        if (justEnabled || applied.srcColor != target.srcColor || applied.dstColor != target.dstColor ||
            applied.srcAlpha != target.srcAlpha || applied.dstAlpha != target.dstAlpha)
            m_Api.gl.glBlendFuncSeparate(target.srcColor, target.dstColor, target.srcAlpha, target.dstAlpha);
        if (justEnabled || applied.colorOp != target.colorOp || applied.alphaOp != target.alphaOp)
            ApplyBlendEquation(target);
        m_AppliedBlend = target;
    }
    m_AppliedBlendEnabled = blend->gl.blendEnabled;
    // Turns true with the first blended state and stays so until ForgetAppliedState, because an
    // unblended state leaves m_AppliedBlend untouched.
    m_AppliedBlendValid = m_AppliedBlendValid || blend->gl.blendEnabled;
    // Bit 0 of the description's flags asks for alpha to coverage.
    if ((blend->source.flags & 1) != 0)
        m_Api.Enable(kGlCapAlphaToCoverage);
    else
        m_Api.Disable(kGlCapAlphaToCoverage);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // Null re-applies the current state (after a change of the global bias or the forced cull).
    const DeviceRasterState* raster = state != nullptr ? state : m_CurrentRaster != nullptr ? m_CurrentRaster
                                                                                            : m_State.defaultRaster;
    if (raster == nullptr)
        return;
    // Keeps the state as requested, not the adjusted one. The global bias and the forced cull are
    // added anew to the request each time, so they never pile up.
    m_CurrentRaster = raster;
    GfxRasterState key = raster->source;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        // The sum is made in floating point and then cut to an integer: a bias of 2 with a global
        // bias of 1.75 gives 3.75 and so 3.
        key.depthBias = static_cast<int32_t>(static_cast<float>(key.depthBias) + m_GlobalDepthBias);
        key.slopeScaledDepthBias += m_GlobalSlopeDepthBias;
    }
    // A negative value means that no cull mode is forced.
    const int32_t forced = GetForcedCullMode();
    if (forced >= 0)
        key.cullMode = forced;
    // An unchanged description uses the given state directly and saves the map lookup. A changed
    // one gets its own cached state, so the pointer comparison below still works.
    const DeviceRasterState* applied =
        std::memcmp(&key, &raster->source, sizeof(key)) == 0 ? raster : CreateRasterState(key);
    if (applied == m_AppliedRaster)
        return;
    // Null after ForgetAppliedState, which forces the offset calls below even when both biases are
    // zero.
    const DeviceRasterState* previous = m_AppliedRaster;
    m_AppliedRaster = applied;
    m_Api.SetCullMode(applied->source.cullMode);
    const bool offset = applied->source.depthBias != 0 || applied->source.slopeScaledDepthBias != 0.0f;
    if (previous == nullptr || previous->source.depthBias != applied->source.depthBias ||
        previous->source.slopeScaledDepthBias != applied->source.slopeScaledDepthBias)
    {
        // GL takes the slope factor first and the constant units second.
        m_Api.gl.glPolygonOffset(applied->source.slopeScaledDepthBias, static_cast<float>(applied->source.depthBias));
        if (offset)
            m_Api.Enable(kGlCapPolygonOffsetFill);
        else
            m_Api.Disable(kGlCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    // The base call comes first, because SetRasterState reads the global biases when it rebuilds
    // the applied state.
    SetRasterState(nullptr);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    // Unlike the blend and stencil setters, null leaves the current state in place rather than
    // choosing a default.
    if (state == nullptr || state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    // Comparison 0 switches the test off; 8 (always) keeps it on so that depth is still written.
    const uint8_t func = state->source.depthFunc;
    if (func == 0)
        m_Api.Disable(kGlCapDepthTest);
    else
    {
        m_Api.Enable(kGlCapDepthTest);
        // The table has nine entries, so anything above 8 is treated as 8.
        const uint32_t glFunc = kGlCompareFunction[func < 9 ? func : 8];
        // Switching the test off does not change GL's comparison function, so the remembered one
        // still holds when the test comes back on.
        if (glFunc != m_AppliedDepthFunc)
        {
            m_AppliedDepthFunc = glFunc;
            m_Api.gl.glDepthFunc(glFunc);
        }
    }
    ApplyDepthMask(state->source.depthWrite != 0);
}

void GfxDeviceGLES::ApplyDepthMask(bool on)
{
    // Stored as an integer so that -1 can stand for unknown; it matches neither on nor off and
    // lets the next call through.
    const int32_t value = on ? 1 : 0;
    if (m_AppliedDepthMask == value)
        return;
    m_AppliedDepthMask = value;
    m_Api.gl.glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const auto* stencil = static_cast<const StencilStateGLES*>(state != nullptr ? state : m_State.defaultStencil);
    // The reference value is part of the comparison because GL takes it in the same call as the
    // function, so a new value alone means sending the state again.
    if (stencil == nullptr || (stencil == m_CurrentStencil && stencilRef == m_CurrentStencilRef))
        return;
    m_CurrentStencil = stencil;
    m_CurrentStencilRef = stencilRef;
    m_Api.ApplyStencilState(&stencil->gl, stencilRef);
}

// Sets each record to a value that no real request equals, so the next setter calls reach GL.
// m_CurrentRaster is left alone on purpose: SetRasterState(nullptr) needs it to send the raster
// state again. Anyone who wants the other current states back must save them first, as
// SetCurrentContext does.
void GfxDeviceGLES::ForgetAppliedState()
{
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentStencilRef = -1;
    m_AppliedRaster = nullptr;
    m_AppliedColorMask = 0xFF;
    m_AppliedDepthMask = -1;
    m_AppliedDepthFunc = 0;
    m_AppliedBlendValid = false;
    m_AppliedBlendEnabled = false;
    m_AppliedSeparateValid = false;
    m_AppliedFrontFace = 0;
}

// sRGB conversion of writes follows the formats of the bound surfaces: the device keeps the
// request and never switches GL_FRAMEBUFFER_SRGB itself, so it reports no switchable sRGB write.
void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (GetGraphicsCaps().hasSRGBReadWrite && enable != m_AppliedSRGBWrite)
        m_AppliedSRGBWrite = enable;
}

bool GfxDeviceGLES::GetSRGBWrite() { return false; }
void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    m_UserBackface = enable;
    ApplyFrontFace();
}

// Clockwise front faces when the user's flip and the odd negative scale cancel out.
void GfxDeviceGLES::ApplyFrontFace()
{
    // With both flags off, or both on, the face is clockwise; with only one on it is
    // counter-clockwise.
    const uint32_t face = m_UserBackface == m_Backface ? GL_CW : GL_CCW;
    if (face == m_AppliedFrontFace)
        return;
    m_AppliedFrontFace = face;
    m_Api.gl.glFrontFace(face);
}

void GfxDeviceGLES::SetForceCullMode(int32_t cullMode)
{
    m_ForcedCullMode = cullMode;
    // Passes the current state back in so that the applied one is worked out again with the new
    // cull mode. Before any raster state was set this is null and selects the default.
    SetRasterState(m_CurrentRaster);
}

void GfxDeviceGLES::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    m_Api.SetPolygonWireframe(wire);
}

bool GfxDeviceGLES::GetWireframe() const { return m_Wireframe; }
void GfxDeviceGLES::SetBackfaceMode(bool backface)
{
    m_Backface = backface;
    ApplyFrontFace();
}

// --- Viewport and scissor -----------------------------------------------------------------------

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // Kept so that GetViewport can answer without asking GL; the framebuffer cache gets the
    // rectangle separately.
    m_Viewport = rect;
    GetCurrentFramebufferCache().RequestViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() const { return m_Viewport; }

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = true;
    m_Api.Enable(kGlCapScissorTest);
    GetCurrentFramebufferCache().RequestScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    m_ScissorEnabled = false;
    m_Api.Disable(kGlCapScissorTest);
}

bool GfxDeviceGLES::IsScissorEnabled() const { return m_ScissorEnabled; }
RectInt GfxDeviceGLES::GetScissorRect() const { return m_Scissor; }

// --- Clears and render targets ------------------------------------------------------------------

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    // The framebuffer cache comes first because its answer, not the caller's flags, says which
    // buffers are cleared and so which write masks matter.
    const uint32_t bits = GetCurrentFramebufferCache().ApplyForClear(clearFlags);
    // What is cleared is written whatever the current states mask: the variants of the current
    // states that write it become current, through the usual caches, and stay current.
    if ((bits & GL_COLOR_BUFFER_BIT) != 0)
    {
        const auto* blend = m_CurrentBlend != nullptr ? m_CurrentBlend : m_State.defaultBlend;
        // GL clears obey the colour mask, hence the variant with all four channels. It passes
        // through SetBlendState, so a surface flagged as having no storage still ends with mask 0.
        if (blend != nullptr)
            SetBlendState(MaskedBlendVariant(*static_cast<const BlendStateGLES*>(blend), 15));
    }
    // Clearing depth needs the depth mask on. The variant keeps the comparison, so only depth
    // writing changes for the draws that follow.
    if ((bits & GL_DEPTH_BUFFER_BIT) != 0 && m_CurrentDepth != nullptr && m_CurrentDepth->source.depthWrite == 0)
        SetDepthState(CreateDepthState(GfxDepthState{1, m_CurrentDepth->source.depthFunc}));
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0)
    {
        const auto* current = m_CurrentStencil != nullptr ? m_CurrentStencil : m_State.defaultStencil;
        if (current != nullptr && current->source.writeMask != 255)
        {
            // A copy with all eight bits writable; the comparison, the operations and the
            // reference value stay as they were.
            GfxStencilState writing = static_cast<const StencilStateGLES*>(current)->source;
            writing.writeMask = 255;
            SetStencilState(CreateStencilState(writing), m_CurrentStencilRef);
        }
    }
    const float colour[4] = {color.r, color.g, color.b, color.a};
    m_Api.ClearBuffers(bits, colour, false, stencil, depth);
}

void GfxDeviceGLES::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    // The device's back-buffer records stand for the current context's back buffer.
    GfxRenderTargetSetup target = setup;
    // Only a setup with exactly one colour surface, the device's own record, counts as the back
    // buffer.
    const bool backBuffer = setup.colorCount == 1 && setup.color[0] != nullptr && setup.color[0] == m_BackBufferColor;
    if (backBuffer)
    {
        // Each context has its own cache and back buffer, so the device's record is swapped for
        // the one of the current context. The depth surface is swapped only when it too is the
        // device's record; any other depth surface stays as given.
        target.color[0] = &cache.BackBufferColor();
        target.depth = setup.depth == m_BackBufferDepth ? &cache.BackBufferDepth() : setup.depth;
    }
    cache.SetPendingRenderTargets(target);
    // The framebuffer cache reads load actions from the surfaces when it applies the target and
    // store actions when it leaves it: the ones the caller took out of the surfaces go back there
    // (a zero leaves what is pending).
    for (int32_t i = 0; i < target.colorCount && i < 8; ++i)
        if (RenderSurfaceBase* surface = target.color[i])
        {
            // Written to the surfaces in target, not setup, so that for the back buffer the
            // actions land on the records the cache will read.
            if (setup.colorLoadAction[i] != 0)
                surface->loadAction = setup.colorLoadAction[i];
            if (setup.colorStoreAction[i] != 0)
                surface->storeAction = setup.colorStoreAction[i];
        }
    if (target.depth != nullptr)
    {
        if (setup.depthLoadAction != 0)
            target.depth->loadAction = setup.depthLoadAction;
        if (setup.depthStoreAction != 0)
            target.depth->storeAction = setup.depthStoreAction;
    }
    // A new target sets the reported viewport to the full size of its first colour surface.
    m_Viewport = RectInt{0, 0, setup.color[0] != nullptr ? setup.color[0]->width : 0,
                         setup.color[0] != nullptr ? setup.color[0]->height : 0};
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    const GlFramebufferCache& cache = m_ContextMap->GetCurrentFramebufferCache();
    // Right after a switch the new target is only pending. The pending setup is then the answer,
    // as it is when no valid setup has been applied yet, so callers see what the next draw will
    // render into.
    const GfxRenderTargetSetup& setup = cache.IsPendingUnapplied() || !cache.IsCurrentValid() ? cache.PendingSetup()
                                                                                               : cache.CurrentSetup();
    return index >= 0 && index < setup.colorCount && index < 8 ? setup.color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    const GlFramebufferCache& cache = m_ContextMap->GetCurrentFramebufferCache();
    return cache.IsPendingUnapplied() || !cache.IsCurrentValid() ? cache.PendingSetup().depth : cache.CurrentSetup().depth;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    const GlFramebufferCache& cache = m_ContextMap->GetCurrentFramebufferCache();
    return cache.IsPendingUnapplied() || !cache.IsCurrentValid() ? cache.PendingSetup().colorCount
                                                                 : cache.CurrentSetup().colorCount;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
    // The base class keeps the surfaces in any case. The framebuffer work needs a started device
    // and both surfaces, since they are dereferenced there.
    if (m_ContextMap != nullptr && color != nullptr && depth != nullptr)
        SetBackBufferSurfaces(color, depth);
}

void GfxDeviceGLES::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    const GfxRenderTargetSetup setup = InitRenderTargetSetup(color, depth);
    // The framebuffer is found or made from the same setup shape that RegisterSurfaceFramebuffer
    // uses, so one registered earlier for this pair can be found.
    const GlContextObject framebuffer = cache.GetOrCreateFramebuffer(setup);
    cache.SetBackBufferSurfaces(*Gles(color), *Gles(depth), framebuffer);
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
    cache.ResetToBackBuffer();
}

void GfxDeviceGLES::RegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    const GfxRenderTargetSetup setup = InitRenderTargetSetup(color, depth);
    // Framebuffer objects are not shared between contexts, so the name is stored together with the
    // context it belongs to.
    GetCurrentFramebufferCache().RegisterFramebuffer(setup, GlContextObject{framebuffer, m_Api.GetCurrentContext()});
}

void GfxDeviceGLES::OnRenderTargetChanged()
{
    // The bound program and textures stay; what the next draw needs of the target (its size for
    // the projection flip) is read from the cache when it draws. The surfaces rendered into since
    // the last switch get their mip chains now.
    m_State.dirty = true;
    GenerateWaitingMips();
}

// Fills a new surface, or an existing one in place, around GL objects made elsewhere. A reused
// surface keeps its texture ID, so whatever refers to that ID now finds the new texture.
RenderSurfaceGLES* GfxDeviceGLES::CreateRenderSurfaceGLES(RenderSurfaceGLES* existing, bool color, uint32_t textureName,
                                                          uint32_t renderbufferName, uint32_t internalFormat,
                                                          int32_t width, int32_t height, int32_t samples, bool backBuffer)
{
    RenderSurfaceGLES* s = existing != nullptr ? existing : Gles(AllocRenderSurface(color));
    if (existing != nullptr && m_ContextMap != nullptr)
        m_ContextMap->NotifySurfaceDestroyed(*s);   // its framebuffers refer to the old objects
    if (s->textureID == 0)
        s->textureID = CreateTextureID();
    s->width = width;
    s->height = height;
    s->depth = 1;
    s->samples = samples > 1 ? samples : 1;
    s->flags = 0;
    s->dimension = kGlTexDim2D;
    s->colorSurface = color ? 1 : 0;
    s->backBuffer = backBuffer ? 1 : 0;
    // A texture takes precedence: when both names are given, the renderbuffer is ignored.
    s->renderbuffer = textureName == 0 ? renderbufferName : 0;
    s->stencilRenderbuffer = 0;
    s->formatRow = GlTranslation::RowOfGlFormat(internalFormat);
    s->arraySize = 1;
    // A texture is found through the texture id map; a renderbuffer has no record there, so the
    // framebuffer cache attaches it as a renderbuffer.
    TextureRecordGLES* record = FindTexture(s->textureID);
    if (textureName != 0)
    {
        if (record == nullptr)
            record = FindOrCreateTexture(s->textureID, GL_TEXTURE_2D);
        record->name = textureName;
        record->target = GL_TEXTURE_2D;
        // The texture belongs to the caller, so neither DeleteTexture nor the device's destructor
        // deletes the GL name.
        record->ownsName = false;
    }
    else if (record != nullptr)
        ForgetTextureRecord(s->textureID);
    return s;
}

// Stands in for a surface that could not be made. It has a size but gets no GL objects here, and
// its flag and unsupported format mark it as unusable.
RenderSurfaceGLES* GfxDeviceGLES::CreatePlaceholderSurfaceGLES(bool color, int32_t width, int32_t height, bool backBuffer)
{
    RenderSurfaceGLES* s = Gles(AllocRenderSurface(color));
    s->width = width;
    s->height = height;
    s->flags = kSurfaceCreationFailed;
    s->dimension = kGlTexDim2D;
    s->backBuffer = backBuffer ? 1 : 0;
    s->formatRow = kGlFormatUnsupported;
    return s;
}

// --- Textures -----------------------------------------------------------------------------------

TextureRecordGLES* GfxDeviceGLES::FindTexture(TextureID texture) const
{
    // The map holds the record's address as an integer. ID 0 and IDs without an entry give null.
    return texture != 0 ? reinterpret_cast<TextureRecordGLES*>(TextureHandleMap::Find(texture)) : nullptr;
}

TextureRecordGLES* GfxDeviceGLES::FindOrCreateTexture(TextureID texture, uint32_t target)
{
    if (TextureRecordGLES* record = FindTexture(texture))
        return record;
    // The target counts only for a new record; one that exists is returned as it is, so callers
    // set the target themselves afterwards. The record starts without a GL name and joins
    // m_OwnedRecords, from which the destructor frees it.
    auto* record = VEXRA_NEW(TextureRecordGLES, MemLabel::GfxDevice)(TextureRecordGLES{0, target, true});
    TextureHandleMap::Set(texture, reinterpret_cast<uintptr_t>(record));
    m_OwnedRecords.push_back(record);
    return record;
}

// Replaces the whole texture. The data holds all levels of the first face, then all levels of the
// next, without gaps: a 4x4 cube map with 3 levels at 4 bytes a pixel has 64 + 16 + 4 = 84 bytes
// per face, so face 1 starts at byte 84. Null data creates the storage and leaves its contents
// undefined by the caller.
void GfxDeviceGLES::UploadTextureLevels(TextureID texture, uint32_t target, int32_t faces, const uint8_t* data,
                                        size_t size, int32_t format, int32_t width, int32_t height, int32_t depth,
                                        int32_t mipCount, uint32_t)
{
    const int32_t row = m_Api.Translation().RowOfTextureFormat(format, false);
    if (row == kGlFormatUnsupported || width <= 0 || height <= 0 || depth <= 0)
    {
        ErrorString("GLES: texture upload refused: unsupported format or negative size");
        return;
    }
    // Layered targets take one layer per face (slice) and keep depth layers of storage.
    const bool layered = target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    TextureRecordGLES* record = FindOrCreateTexture(texture, target);
    // A new name is made on every upload, so the old one is deleted here or it would leak. A name
    // owned by someone else is only dropped from the record.
    if (record->name != 0 && record->ownsName)
        m_Api.DeleteGlTexture(record->name);
    record->target = target;
    record->ownsName = true;
    const int32_t levels = std::max(mipCount, 1);
    record->name = m_Api.CreateTexture(target, row, levels, width, height, depth);
    record->internalFormat = m_Api.Translation().FormatRow(row).internalFormat;
    record->width = width;
    record->height = height;
    record->depth = target == GL_TEXTURE_CUBE_MAP ? 6 : depth;
    record->mipCount = levels;
    record->formatRow = row;
    size_t offset = 0;
    for (int32_t face = 0; face < faces; ++face)
        for (int32_t level = 0; level < levels; ++level)
        {
            // Sizes halve with rounding down and stop at 1: 5x3 becomes 2x1 and then 1x1.
            const int32_t w = std::max(width >> level, 1), h = std::max(height >> level, 1);
            // The slices of an array are uploaded one at a time and do not shrink with the level,
            // whereas the depth of a 3D texture halves like its other sides.
            const int32_t d = layered ? 1 : std::max(depth >> level, 1);
            const size_t bytes = LevelBytes(m_Api, row, w, h, d);
            // Checked before each level so that the upload never reads past the caller's data.
            // Levels sent before a refusal stay in the texture.
            if (data != nullptr && offset + bytes > size)
            {
                ErrorString("GLES: texture upload refused: the data is shorter than its levels");
                return;
            }
            // The face index is passed for cubes and arrays, even an array of one slice; -1 marks
            // a texture without faces.
            m_Api.UploadTextureLevel(record->name, target, faces > 1 || layered ? face : -1, row, level, w, h, d, bytes,
                                     data != nullptr ? data + offset : nullptr);
            offset += bytes;
        }
    // Sampled as uploaded: bilinear, clamped; the texture's own settings come with SetTextureParams.
    m_Api.BindTexture(record->name, target);
    m_Api.SetTextureParameters(target, 1, 1, 1, levels > 1, 1, 0.0f, false);
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                                    int32_t height, int32_t mipCount, uint32_t uploadFlags)
{
    UploadTextureLevels(texture, m_Api.Translation().TextureTarget(kGlTexDim2D), 1, data, size, format, width, height,
                        1, mipCount, uploadFlags);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& rect,
                                           int32_t format)
{
    TextureRecordGLES* record = FindTexture(texture);
    const int32_t row = m_Api.Translation().RowOfTextureFormat(format, false);
    if (record == nullptr || record->name == 0 || row == kGlFormatUnsupported || rect.width <= 0 || rect.height <= 0)
        return;
    // The caller gives no data size. The byte count follows from the format and the rectangle, so
    // data must hold at least that much.
    m_Api.UploadTextureRect(record->name, record->target, row, mipLevel, rect.x, rect.y, 0, rect.width, rect.height, 1,
                            LevelBytes(m_Api, row, rect.width, rect.height, 1), data);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t format,
                                      int32_t faceSize, int32_t mipCount, uint32_t uploadFlags)
{
    UploadTextureLevels(texture, m_Api.Translation().TextureTarget(kGlTexDimCube), 6, data, size, format, faceSize,
                        faceSize, 1, mipCount, uploadFlags);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                                    int32_t height, int32_t depth, int32_t mipCount, uint32_t uploadFlags)
{
    UploadTextureLevels(texture, m_Api.Translation().TextureTarget(kGlTexDim3D), 1, data, size, format, width, height,
                        depth, mipCount, uploadFlags);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int32_t format,
                                         int32_t width, int32_t height, int32_t slices, int32_t mipCount,
                                         uint32_t uploadFlags)
{
    if (!GetGraphicsCaps().gles.has2DArrayTextures || slices <= 0)
        return;
    // The slice count is passed twice: as the number of faces to walk through the data and as the
    // depth of the storage.
    UploadTextureLevels(texture, m_Api.Translation().TextureTarget(kGlTexDim2DArray), slices, data, size, format, width,
                        height, slices, mipCount, uploadFlags);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t size, int32_t format,
                                           int32_t faceSize, int32_t cubes, int32_t mipCount, uint32_t uploadFlags)
{
    // The upper limit, 357913941 cubes, keeps 6 * cubes within 32 bits.
    if (!GetGraphicsCaps().gles.hasCubeArrayTextures || cubes <= 0 || cubes > INT32_MAX / 6)
        return;
    UploadTextureLevels(texture, m_Api.Translation().TextureTarget(kGlTexDimCubeArray), 6 * cubes, data, size, format,
                        faceSize, faceSize, 6 * cubes, mipCount, uploadFlags);
}

GfxTextureDescResult GfxDeviceGLES::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                        int32_t format, int32_t mipCount)
{
    // Forgotten first, so that a failed creation does not leave an old tile layout behind for the
    // same ID.
    ForgetSparseTexture(texture);
    const int32_t row = m_Api.Translation().RowOfTextureFormat(format, false);
    if (!GetGraphicsCaps().hasSparseTextures || m_Api.gl.glTexPageCommitmentARB == nullptr ||
        row == kGlFormatUnsupported || width <= 0 || height <= 0)
        return GfxTextureDescResult{};
    TextureRecordGLES* record = FindOrCreateTexture(texture, GL_TEXTURE_2D);
    if (record->name == 0)
    {
        record->name = m_Api.GenTexture();
        record->ownsName = true;
    }
    record->target = GL_TEXTURE_2D;
    record->internalFormat = m_Api.Translation().FormatRow(row).internalFormat;
    m_Api.SetActiveTextureUnit(0);
    m_Api.BindTexture(record->name, GL_TEXTURE_2D);
    // The bind above bypasses the bound-state record. Resetting the entry for unit 0 stops a later
    // bind from being skipped on outdated knowledge.
    m_State.units[0] = GlTextureUnitRecord{};
    const int32_t levels = std::max(mipCount, 1);
    SparseTextureInfo info{width, height, 1, 1, 0, format};
    if (!m_Api.AllocateSparseTexture(GL_TEXTURE_2D, row, levels, width, height, &info.tileWidth, &info.tileHeight,
                                     &info.sparseLevels))
        return GfxTextureDescResult{};
    // Recorded only once the allocation succeeded; UploadSparseTextureTile ignores textures that
    // are not in this table.
    m_SparseTextures[texture] = info;
    return GfxTextureDescResult{info.tileWidth, info.tileHeight};
}

// Commits a tile's memory and fills it, or with null data gives the memory back. Tile positions
// count in whole tiles from the corner of the level.
void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                            const uint8_t* data, size_t size)
{
    const auto found = m_SparseTextures.find(texture);
    TextureRecordGLES* record = FindTexture(texture);
    if (found == m_SparseTextures.end() || record == nullptr)
        return;
    const SparseTextureInfo& info = found->second;
    const int32_t levelWidth = std::max(info.width >> mipLevel, 1), levelHeight = std::max(info.height >> mipLevel, 1);
    // Multiplied in 64 bits so that a huge tile index cannot wrap round and pass the range test.
    // With tiles 128 wide, tile 2 starts at 256 and so lies outside a level 256 wide.
    const int64_t x = static_cast<int64_t>(tileX) * info.tileWidth, y = static_cast<int64_t>(tileY) * info.tileHeight;
    if (mipLevel < 0 || mipLevel > 30 || tileX < 0 || tileY < 0 || x >= levelWidth || y >= levelHeight)
    {
        ErrorString(Format("GLES: sparse tile (%d, %d) of level %d lies outside the %dx%d level", tileX, tileY, mipLevel,
                           levelWidth, levelHeight)
                        .c_str());
        return;
    }
    m_Api.SetActiveTextureUnit(0);
    m_Api.BindTexture(record->name, GL_TEXTURE_2D);
    m_State.units[0] = GlTextureUnitRecord{};
    // Levels from sparseLevels on are not committed tile by tile, so only their texels are
    // uploaded. The last argument is true to commit and false to release.
    if (mipLevel < info.sparseLevels)
        m_Api.CommitSparsePages(GL_TEXTURE_2D, mipLevel, static_cast<int32_t>(x), static_cast<int32_t>(y), 0,
                                info.tileWidth, info.tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    const int32_t row = m_Api.Translation().RowOfTextureFormat(info.format, false);
    // A small level can be narrower than one tile: 1024 >> 4 is 64, so a tile of 128 is cut to 64
    // there. The result is at least 1.
    const int32_t w = std::max(std::min(info.tileWidth, info.width >> mipLevel), 1);
    const int32_t h = std::max(std::min(info.tileHeight, info.height >> mipLevel), 1);
    m_Api.UploadTextureRect(record->name, GL_TEXTURE_2D, row, mipLevel, static_cast<int32_t>(x), static_cast<int32_t>(y),
                            0, w, h, 1, size, data);
}

bool GfxDeviceGLES::ForgetSparseTexture(TextureID texture)
{
    return m_SparseTextures.erase(texture) > 0;
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    ForgetSparseTexture(texture);
    if (TextureRecordGLES* record = FindTexture(texture))
    {
        // The ID leaves the map before the record is freed, so no lookup can return a dead
        // pointer.
        TextureHandleMap::Remove(texture);
        if (record->ownsName)
            m_Api.DeleteGlTexture(record->name);
        // Only records that FindOrCreateTexture allocated are in this list, and only those are
        // freed here.
        if (auto it = std::find(m_OwnedRecords.begin(), m_OwnedRecords.end(), record); it != m_OwnedRecords.end())
        {
            m_OwnedRecords.erase(it);
            VEXRA_DELETE(record, MemLabel::GfxDevice);
        }
    }
    // Comes last, since the ID may be given out again as soon as it is freed.
    FreeTextureID(texture);
}

void GfxDeviceGLES::SetTextures(int32_t, int32_t count, const GfxTextureParam* textures)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // A texture the device does not know (deleted, or never uploaded) binds nothing on its unit.
        const TextureRecordGLES* record = FindTexture(textures[i].textureID);
        // A texture a shader wrote is read only after a texture-fetch barrier.
        if (record != nullptr)
            m_Barriers.MarkRead(kGlBarrierTextureFetch, record->writeTime);
        SetTextureOnUnit(m_State, record != nullptr ? record->name : 0, record != nullptr ? record->target : GL_TEXTURE_2D,
                         textures[i].bindIndex, kGlSamplerKindNone);
    }
}

// --- Programs -----------------------------------------------------------------------------------

void GfxDeviceGLES::SetShadersMainThread(SubProgram* const* subPrograms, const ShaderPropertySheet* localProperties,
                                         const ShaderPropertySheet* globalProperties)
{
    GfxThreadableDevice::SetShadersMainThread(subPrograms, localProperties, globalProperties);
}

GlBlitProgram* GfxDeviceGLES::GetCopyProgram(bool linearToSRGB)
{
    const bool srgb = linearToSRGB && GetGraphicsCaps().gles.hasSRGB;
    // Only one variant is kept, so changing between sRGB and plain copies throws the program away
    // and builds the other.
    if (m_CopyProgram.program != 0 && m_CopyProgramSRGB != srgb)
        ReleaseCopyProgram();
    m_CopyProgramSRGB = srgb;
    return BuildBlitProgram(m_CopyProgram, m_Api, *this, 1, srgb) ? &m_CopyProgram : nullptr;
}

void GfxDeviceGLES::ReleaseCopyProgram()
{
    // Either name is enough to need a cleanup, which also covers a program that was only partly
    // built.
    if (m_CopyProgram.program != 0 || m_CopyProgram.vertexBuffer != 0)
        DestroyBlitProgram(m_CopyProgram, m_Api);
}

// --- Buffers ------------------------------------------------------------------------------------

void GfxDeviceGLES::EnsureBufferStorage(BufferGLES& b, size_t size, bool clear)
{
    // Makes sure the buffer has storage of the given size that the GPU is not using. A busy or too
    // small one goes back to the pool and another takes its place, which avoids waiting but loses
    // the contents.
    const bool gpuWritten = b.desc.mode == kGfxBufferModeGpuWritten;
    if (b.data != nullptr)
    {
        if (b.data->GetSize() >= size && !b.data->IsInUse())
        {
            // GPU-written buffers may never see an upload, so their GL storage has to be created
            // here and not on first use.
            if (gpuWritten)
                b.data->EnsureStorage(size);
            return;
        }
        b.data->ReleaseToPool();
    }
    // At least one byte is asked for, so a buffer of size 0 still gets a valid pool entry.
    b.data = GetBufferPool().Acquire(std::max<size_t>(size, 1), b.usage, clear);
    if (gpuWritten)
        b.data->EnsureStorage(std::max<size_t>(size, 1));
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t)
{
    auto* buffer = VEXRA_NEW(BufferGLES, MemLabel::GfxDevice)();
    buffer->desc = desc;
    buffer->usage = GlBufferUsageOf(desc);
    // Without initial data the storage starts cleared, so that nothing earlier in the pool shows.
    EnsureBufferStorage(*buffer, desc.size, initialData == nullptr);
    if (initialData != nullptr && desc.size > 0)
        buffer->data->Upload(0, desc.size, initialData);
    AddBufferToList(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    auto* b = static_cast<BufferGLES*>(buffer);
    // An update between BeginBufferWrite and EndBufferWrite is dropped, as it could swap the
    // storage under the write in progress.
    if (b == nullptr || data == nullptr || b->desc.size == 0 || b->writing)
        return;
    // The storage may be a different one after this, which is harmless because the whole contents
    // are uploaded next.
    EnsureBufferStorage(*b, b->desc.size, false);
    b->data->Upload(0, b->desc.size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* b = static_cast<BufferGLES*>(buffer);
    // Rejecting an offset past the end also keeps the subtractions below from wrapping round.
    if (b == nullptr || b->writing || offset > b->desc.size)
        return nullptr;
    if (size == 0)
        size = b->desc.size - offset;   // to the end
    // In a buffer of 100 bytes, offset 40 with size 0 becomes 60 bytes, size 61 is refused, and
    // offset 100 leaves nothing to write and returns null.
    if (size > b->desc.size - offset || size == 0)
        return nullptr;
    b->mapped = GetGraphicsCaps().gles.hasMapBufferRange;
    void* pointer = nullptr;
    if (b->mapped)
    {
        if (b->desc.mode == kGfxBufferModeDynamic)
        {
            // Unsynchronised mapping is allowed only because this call has just provided storage
            // the GPU is not using. The old contents are discarded, so a dynamic write has to
            // supply everything later draws read.
            EnsureBufferStorage(*b, offset + size, false);
            pointer = b->data->Map(offset, size,
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                       GL_MAP_UNSYNCHRONIZED_BIT);
        }
        else if (b->desc.mode == kGfxBufferModeStream)
        {
            // A write at offset 0 starts over, on other storage if the GPU still uses this one.
            // Later offsets add to the same storage with neither waiting nor invalidation, so they
            // must stay clear of ranges that submitted draws read.
            if (offset == 0)
                EnsureBufferStorage(*b, b->desc.size, false);
            pointer = b->data->Map(offset, size, GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        }
        if (pointer == nullptr)
        {
            // Static and GPU-written buffers are not mapped (their callers skip the write); a map
            // the driver refused leaves the buffer as it was.
            b->mapped = false;
            return nullptr;
        }
    }
    else
    {
        // The copy has the full size of the buffer, so an offset means the same in both.
        b->cpuCopy.resize_uninitialized(b->desc.size);
        pointer = b->cpuCopy.data() + offset;
    }
    // Set only when a pointer is returned, so a refused write needs no EndBufferWrite.
    b->writing = true;
    b->writeOffset = offset;
    b->writeSize = size;
    return pointer;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    auto* b = static_cast<BufferGLES*>(buffer);
    if (b == nullptr || !b->writing)
        return;
    b->writing = false;
    // Never more than the write asked for.
    bytesWritten = std::min(bytesWritten, b->writeSize);
    if (b->mapped)
    {
        // The flush offset counts from the start of the mapping, so 0 is the place where the write
        // began. The explicit-flush mapping passes on only what is flushed here.
        if (bytesWritten > 0)
            b->data->FlushMapped(0, bytesWritten);
        b->data->Unmap();
        b->mapped = false;
        return;
    }
    if (bytesWritten > 0)
    {
        EnsureBufferStorage(*b, b->writeOffset + bytesWritten, false);
        b->data->Upload(b->writeOffset, bytesWritten, b->cpuCopy.data() + b->writeOffset);
    }
    // An immutable buffer gives its CPU copy back at once; the other modes keep the memory for
    // their next write.
    if (b->desc.mode == kGfxBufferModeImmutable)
        b->cpuCopy.clear_dealloc();
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    auto* b = static_cast<BufferGLES*>(buffer);
    if (b == nullptr)
        return;
    RemoveBufferFromList(b);
    // Unmapped before it returns to the pool, because the next owner would otherwise get a buffer
    // that is still mapped.
    if (b->mapped && b->data != nullptr)
        b->data->Unmap();
    if (b->data != nullptr)
        b->data->ReleaseToPool();
    VEXRA_DELETE(b, MemLabel::GfxDevice);
}

void* GfxDeviceGLES::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    // The pointer is the GL buffer name widened to pointer size, not an address, and must not be
    // dereferenced.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(GetBufferName(buffer)));
}

void* GfxDeviceGLES::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(GetBufferName(buffer)));
}

// --- Frames and read-back -----------------------------------------------------------------------

bool GfxDeviceGLES::SkipsPlayerLoopRender() const { return false; }

bool GfxDeviceGLES::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    // A target that was set but not yet applied is applied first, so the pixels come from the
    // surface the caller last asked for.
    cache.ApplyPending();
    // The read binding is saved and put back after the read, so code that relies on it is not
    // disturbed.
    const GlContextObject read = m_Api.GetBoundFramebuffer(1);
    m_Api.BindFramebuffer(1, cache.CurrentFramebuffer());
    // Rows are packed without padding, so the destination must hold width * height * 4 bytes: 3x2
    // pixels take 24.
    m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    m_Api.BindFramebuffer(1, read);
    // The result comes from the GL error check, so a refused read is reported to the caller.
    return VEXRA_CHECK_GL_ERRORS(m_Api, "CaptureScreenshot");
}

void GfxDeviceGLES::ReloadResources() {}
