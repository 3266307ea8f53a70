/*
 * Provides the parts of a graphics device that do not depend on a back end: the process-wide
 * current and real device pointers, matrix and frame state, statistics, surface records, default
 * buffers and id counters. Public calls check or store their arguments here and then hand over to
 * platform methods such as SetRenderTargetsImpl, while many other operations have empty bodies or
 * return a fixed value. View and projection changes go through m_BuiltinParamValues and are marked
 * in m_TransformChanges. Teardown has an order: geometry jobs end before the dynamic VBO they
 * write into is deleted.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"

// The labels the device and its containers allocate with, as the core's label table numbers them.
static_assert(MemLabel::GfxDevice == 23 && MemLabel::GfxThread == 24 && MemLabel::DynamicArray == 68);

namespace
{
// Null until SetGfxDevice is called. CurrentGraphicsDevice and GetGfxDevice dereference it
// unchecked, so code that may run earlier asks IsGfxDevice first.
constinit GfxDevice* s_CurrentDevice = nullptr;
// Read on any thread (the render thread asks whether it owns it).
constinit std::atomic<GfxDevice*> s_RealDevice = nullptr;
// Written by whichever thread takes the real device (the render thread of a threaded client) and
// read by any thread asking whether it owns it.
constinit std::atomic<uint64_t> s_RealDeviceOwner = 0;
// Separate from the key because a pthread_t has no value that is reserved for no thread.
constinit std::atomic<bool> s_RealDeviceOwnerSet = false;
// The texture-id counter starts at 10, so the first id is 11.
constinit uint32_t s_TextureIDCounter = 10;
// Incremented before use, so the first id is 1.
constinit uint32_t s_ComputeBufferIDCounter = 0;
// Entries may be null, and each use tests its entry first.
constinit GfxDeviceHooks s_Hooks = {};
// Guards the creation of the dynamic VBO in GetDynamicVBO. It is shared by all devices.
constinit pthread_mutex_t s_DynamicVBOMutex = PTHREAD_MUTEX_INITIALIZER;
// The transform-type bit of an odd number of negative scales (kOddNegativeScaleTransform).
constexpr uint32_t kOddNegativeScaleBit = 4;

// The thread id as an integer, so that it can be kept in an atomic and compared.
uint64_t CurrentThreadKey()
{
    return static_cast<uint64_t>(pthread_self());
}
}  // namespace

// The device that converts projections: the real device once a device exists.
static GfxDevice& ProjectionDevice(GfxDevice& self)
{
    // The current device can be a front for another one. Asking the real device gives the
    // projection conversion of the back end that will use the matrix.
    return IsGfxDevice() ? GetRealGfxDevice() : self;
}

void SetGfxDeviceHooks(const GfxDeviceHooks* hooks)
{
    // The table is copied, so the caller's struct need not outlive the call. Null clears all
    // hooks.
    s_Hooks = hooks != nullptr ? *hooks : GfxDeviceHooks{};
}

const GfxDeviceHooks& GetGfxDeviceHooks()
{
    return s_Hooks;
}

bool IsGfxDevice()
{
    return s_CurrentDevice != nullptr;
}

GfxDevice& CurrentGraphicsDevice()
{
    return *s_CurrentDevice;
}

GfxDevice& GetGfxDevice()
{
    return *s_CurrentDevice;
}

GfxDevice& GetRealGfxDevice()
{
    // Falls back to the current device when no real one was set, so at least one of the two must
    // exist.
    return s_RealDevice != nullptr ? *s_RealDevice : *s_CurrentDevice;
}

GfxDevice& GetUncheckedRealGfxDevice()
{
    return GetRealGfxDevice();
}

GfxDevice* GetRealGfxDevicePointer()
{
    // Unlike GetRealGfxDevice this has no fallback and returns null when no real device is set.
    return s_RealDevice;
}

bool IsRealGfxDeviceThreadOwner()
{
    // Also true for any thread while there is no real device or nobody has claimed it yet, which
    // covers running without a render thread.
    return s_RealDevice == nullptr || !s_RealDeviceOwnerSet || s_RealDeviceOwner == CurrentThreadKey();
}

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
}

void SetRealGfxDevice(GfxDevice* device)
{
    // The calling thread becomes the owner as well, so this has to be called on the thread that
    // will use the device.
    s_RealDevice = device;
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership()
{
    // The key is stored before the flag, so a thread that sees the flag set also sees a key.
    s_RealDeviceOwner = CurrentThreadKey();
    s_RealDeviceOwnerSet = true;
}

int32_t GetPrimitiveCount(int32_t topology, int32_t count)
{
    // Counts whole primitives and drops leftovers: 10 vertices of quads give 4, since each quad
    // counts as two triangles, and a strip of 5 gives 3. Unknown topologies give 0.
    switch (topology)
    {
        case kPrimitiveTriangles: return count / 3;
        case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
        case kPrimitiveQuads: return count / 4 * 2;
        case kPrimitiveLines: return count / 2;
        case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
        case kPrimitivePoints: return count;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Statistics

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t colorBytes, int32_t depthBytes,
                                     int32_t resolveBytes)
{
    screenWidth = width;
    screenHeight = height;
    // A negative byte count keeps the previous value, so a caller can change the size alone.
    if (colorBytes >= 0)
        screenBytesPerPixel[0] = colorBytes;
    if (depthBytes >= 0)
        screenBytesPerPixel[1] = depthBytes;
    if (resolveBytes >= 0)
        screenBytesPerPixel[2] = resolveBytes;
    // The first factor is widened to 64 bits before multiplying. 1920 x 1080 with 4 colour, 4
    // depth and 0 resolve bytes gives 16588800.
    screenMemory = static_cast<int64_t>(width) * height *
                   (screenBytesPerPixel[0] + screenBytesPerPixel[1] + screenBytesPerPixel[2]);
    ScreenParamsChanged();
}

void GfxDeviceStats::ResetFrame()
{
    // Clears the per-frame counters. The accumulated times and the screen values stay.
    frame = Frame{};
    std::memset(extraCounters, 0, sizeof(extraCounters));
}

void GfxDeviceStats::BeginFrameStats()
{
    running = true;
    frameStartTime = GetTimeSinceStartup();
}

void GfxDeviceStats::EndFrameStats()
{
    running = false;
    // Adds to frameTime rather than setting it, and ResetFrame does not clear it, so the time sums
    // up over frames.
    frameTime += static_cast<float>(GetTimeSinceStartup() - frameStartTime);
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    // Copies counters and times but not the running flag, the start time or the screen values, so
    // restoring saved counters in the middle of a frame does not disturb its timing.
    frame = other.frame;
    std::memcpy(extraCounters, other.extraCounters, sizeof(extraCounters));
    frameTime = other.frameTime;
    renderTime = other.renderTime;
    clearTime = other.clearTime;
}

// ---------------------------------------------------------------------------------------------
// Construction

namespace
{
// The number last given out; the first device gets 1. Relaxed order is enough because the numbers
// just have to differ.
std::atomic<uint32_t> gLastDeviceSerial{0};
}

GfxDevice::GfxDevice(MemoryLabel label)
    : m_MemLabel(label),
      m_Serial(gLastDeviceSerial.fetch_add(1, std::memory_order_relaxed) + 1),
      m_WorldMatrix(Matrix4x4f::identity),
      m_ProjectionMatrix(Matrix4x4f::identity),
      m_WorldViewMatrix(Matrix4x4f::identity),
      m_Name(label),
      m_JobSlots(label),
      m_FencePool(label),
      m_PendingJobFences(label),
      m_BackEndScratch(label),
      m_BatchIndexScratch(label)
{
    // Covers each matrix slot from the projection to the view-projection, so the shader values are
    // usable before the first matrix is set.
    for (int32_t i = kShaderMatProj; i <= kShaderMatViewProj; ++i)
        m_BuiltinParamValues.matrices[i] = Matrix4x4f::identity;
    // Entry 0 of the fence pool is a sentinel that never becomes live.
    m_FencePool.push_back(0xFFFFFFu);
    m_Batch.chunk = DynamicVBOChunkHandle();
    m_Immediate = VEXRA_NEW(ImmediateModeRecord, label)(*this);
}

GfxDevice::~GfxDevice()
{
    // Must come first: it waits for jobs that may still write into buffers and releases the shared
    // chunk through m_DynamicVBO, which is deleted next.
    EndGeometryJobFrame();
    VEXRA_DELETE(m_DynamicVBO, m_MemLabel);
    m_DynamicVBO = nullptr;
    // Back ends normally release these themselves before their own teardown.
    VEXRA_DELETE(m_Immediate, m_MemLabel);
    m_Immediate = nullptr;
    // The back buffer's records SetBackBufferColorDepthSurface made are the device's: a back end
    // that points them at records of its own, or frees them itself, clears them before this runs.
    if (m_BackBufferColor != nullptr)
        GfxDevice::DeallocRenderSurface(m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        GfxDevice::DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifetime and state

void GfxDevice::InvalidateState()
{
    // Forgets state that can no longer be assumed after foreign code has used the graphics API.
    // The immediate record is tested because ReleaseDefaultBuffers deletes it.
    m_UserBackface = false;
    m_ForcedCullMode = -1;
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

void GfxDevice::BeforePluginEvent()
{
    // Done before and after the plugin: neither the plugin nor the device should build on state
    // the other one left.
    InvalidateState();
}

void GfxDevice::AfterPluginEvent()
{
    InvalidateState();
}

int32_t GfxDevice::GetContextLevel() const
{
    return 0;
}

void GfxDevice::SetCapsField(int32_t field, int32_t value)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // field counts 32-bit values, not bytes: field 3 covers bytes 12 to 15 of the caps. Anything
    // outside the struct is ignored. The bytes are copied because the member there may have
    // another type than int32_t.
    if (field < 0 || static_cast<size_t>(field) >= sizeof(GraphicsCaps) / sizeof(int32_t))
        return;
    std::memcpy(reinterpret_cast<uint8_t*>(&caps) + field * sizeof(int32_t), &value, sizeof(value));
}

void GfxDevice::SetMaxBufferedFrames(int32_t frames)
{
    m_MaxBufferedFrames = frames;
}

void GfxDevice::BlendBarrier() {}

int32_t GfxDevice::GetWorkerThreadCount() const
{
    // Without the hook, or with graphics jobs switched off, the answer is 1 and not 0, so it can
    // be used as a divisor.
    const bool jobs = s_Hooks.graphicsJobsEnabled != nullptr && s_Hooks.graphicsJobsEnabled();
    return jobs ? GetJobQueueThreadCount() : 1;
}

int32_t GfxDevice::GetMaxComputeBufferInputs() const
{
    return 128;
}

void GfxDevice::SetExtraStencilRefBits(int32_t bits)
{
    m_ExtraStencilRefBits = bits;
}

// ---------------------------------------------------------------------------------------------
// Transforms

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // An odd number of negative scales mirrors the mesh and so reverses the winding of its
    // triangles; the backface mode makes up for that. Type 5 contains bit 4 and switches it on,
    // type 3 does not.
    SetBackfaceMode((transformType & kOddNegativeScaleBit) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The world-view product is only marked dirty. GetWorldViewMatrix computes it when asked, so
    // setting many world matrices costs no multiplication.
    m_WorldViewDirty = true;
    m_WorldMatrix = matrix;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Stores the view with its inverse and updates the view-projection at once. The world matrix
    // is reset to identity, so a caller has to set the view first and the world matrix after it.
    m_WorldViewDirty = true;
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    matrices[kShaderMatView] = matrix;
    Matrix4x4f::Invert(matrix, matrices[kShaderMatInvView]);
    m_WorldMatrix = Matrix4x4f::identity;
    MultiplyMatrices4x4(matrices[kShaderMatProj], matrices[kShaderMatView], matrices[kShaderMatViewProj]);
    m_TransformChanges |= kGfxChangedView;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Keeps two versions: m_ProjectionMatrix as given, and the shader's matrix converted to the
    // clip space of the device. The view-projection is not recomputed here; it stays old until
    // UpdateViewProjectionMatrix or SetViewMatrix is called.
    Matrix4x4f& device = m_BuiltinParamValues.matrices[kShaderMatProj];
    device = matrix;
    ProjectionDevice(*this).CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesMinusOneToOneClipDepth,
                                                             m_InvertProjectionMatrix);
    m_ProjectionMatrix = matrix;
    m_TransformChanges |= kGfxChangedProjection;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    // Needed after SetProjectionMatrix when the view does not change. It uses the converted
    // projection, as the shaders do.
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    MultiplyMatrices4x4(matrices[kShaderMatProj], matrices[kShaderMatView], matrices[kShaderMatViewProj]);
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewDirty)
    {
        // Fills the cache although the method is const, so two threads must not call it on one
        // device at the same time without a lock.
        GfxDevice& self = const_cast<GfxDevice&>(*this);
        MultiplyMatrices4x4(m_BuiltinParamValues.matrices[kShaderMatView], m_WorldMatrix, self.m_WorldViewMatrix);
        self.m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_BuiltinParamValues.matrices[kShaderMatView];
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    // Returns the projection as the caller gave it; GetDeviceProjectionMatrix returns the
    // converted one.
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.matrices[kShaderMatProj];
}

// The Y flip negates row 1 (elements 1, 5, 9 and 13), here and in SetInvertProjectionMatrix, so
// that a projection set while inverted and one inverted afterwards are the same matrix, also for
// off-centre projections (whose element 9 is not zero).
static void FlipProjectionY(Matrix4x4f& m)
{
    m[1] = -m[1];
    m[5] = -m[5];
    m[9] = -m[9];
    m[13] = -m[13];
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool clipDepthMinusOneToOne, bool invertY) const
{
    // The incoming projection already uses a clip depth of -1 to 1, so such a device takes it as
    // it is.
    if (clipDepthMinusOneToOne)
        return;
    if (invertY)
        FlipProjectionY(m);
    // Rebuilds row 2 from rows 2 and 3 so that depth runs from 0 to 1. With z' = 0.5z + 0.5w, a
    // depth z/w of -1 becomes 0 and 1 stays 1. A reversed depth buffer uses -0.5 and gets 1 at the
    // near end and 0 at the far end.
    const float scale = GetGraphicsCaps().usesReversedZBuffer ? -0.5f : 0.5f;
    for (int32_t column = 0; column < 4; ++column)
        m[column * 4 + 2] = scale * m[column * 4 + 2] + 0.5f * m[column * 4 + 3];
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The flip below is a toggle. Running it again for an unchanged value would undo it, so this
    // return is needed for correctness and not just for speed.
    if (invert == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = invert;
    // Shaders read the sign of the flip from this component.
    m_BuiltinParamValues.vectors[kShaderVecProjectionParams].x = invert ? -1.0f : 1.0f;
    FlipProjectionY(m_BuiltinParamValues.matrices[kShaderMatProj]);
    m_TransformChanges |= kGfxChangedProjection;
    // Both products that contain the projection have to agree, so the view-projection follows at
    // once.
    UpdateViewProjectionMatrix();
}

void GfxDevice::SetCubeFaceRendering(bool enable)
{
    m_CubeFaceRendering = enable;
}

void GfxDevice::SaveState(GfxDeviceState& state) const
{
    // Takes a snapshot for RestoreState. The two methods must list the same members, so a new
    // field has to be added to both and to GfxDeviceState.
    state.world = m_WorldMatrix;
    state.projection = m_ProjectionMatrix;
    state.worldView = m_WorldViewMatrix;
    // Saved with the cached product: a world-view matrix is of use only together with the flag
    // that says whether it is up to date.
    state.worldViewDirty = m_WorldViewDirty;
    state.builtins = m_BuiltinParamValues;
    state.insideFrame = m_InsideFrame;
    std::memcpy(state.renderTargetValues, m_RenderTargetValues, sizeof(m_RenderTargetValues));
    state.invertProjection = m_InvertProjectionMatrix;
    state.userBackface = m_UserBackface;
    state.forcedCullMode = m_ForcedCullMode;
    state.depthBias = m_GlobalDepthBias;
    state.slopeDepthBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::RestoreState(const GfxDeviceState& state)
{
    m_WorldMatrix = state.world;
    m_ProjectionMatrix = state.projection;
    m_WorldViewMatrix = state.worldView;
    m_WorldViewDirty = state.worldViewDirty;
    m_BuiltinParamValues = state.builtins;
    m_InsideFrame = state.insideFrame;
    std::memcpy(m_RenderTargetValues, state.renderTargetValues, sizeof(m_RenderTargetValues));
    m_InvertProjectionMatrix = state.invertProjection;
    m_UserBackface = state.userBackface;
    m_ForcedCullMode = state.forcedCullMode;
    m_GlobalDepthBias = state.depthBias;
    m_GlobalSlopeDepthBias = state.slopeDepthBias;
}

void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    // Goes through a temporary snapshot on the heap, so copying between devices moves exactly the
    // members that saving and restoring do.
    GfxDeviceState* state = VEXRA_NEW(GfxDeviceState, MemLabel::TempAlloc);
    other.SaveState(*state);
    RestoreState(*state);
    VEXRA_DELETE(state, MemLabel::TempAlloc);
}

// ---------------------------------------------------------------------------------------------
// Shaders

void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    SetShaderPropertiesCopied(properties);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const core::string& source,
                                        GpuProgramCreationOutput& output)
{
    // The program is made for the renderer of the real device, since the device called here may be
    // one that passes its work on. Before any device is set, it answers for itself.
    const int32_t renderer = IsGfxDevice() ? GetRealGfxDevice().GetRendererType() : GetRendererType();
    return CreateGpuProgramForRenderer(renderer, programType, source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    VEXRA_DELETE(program, MemLabel::GfxDevice);
}

void GfxDevice::UpdateConstantBuffer(int32_t, size_t, const void*) {}

// ---------------------------------------------------------------------------------------------
// Buffers and draws

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelLayout&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                            VertexDeclaration*)
{
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                                    VertexDeclaration*, ComputeBufferID)
{
}

void GfxDevice::SyncAsyncJobs(RenderSurfaceBase*)
{
    // Waits for all pending jobs; the surface passed in makes no difference. The list is emptied
    // after the loop, when none of its fences is in use any more.
    for (JobFence& fence : m_PendingJobFences)
        JobFence::Sync(fence);
    m_PendingJobFences.clear();
    if (s_Hooks.graphicsJobsEnabled != nullptr && s_Hooks.graphicsJobsEnabled())
        ReleaseFrameResources();
}

void GfxDevice::AddSetPassCallStat()
{
    ++m_Stats.frame.setPassCalls;
}

void GfxDevice::ReleaseSharedObjectNow(ThreadSharedObject* object)
{
    // The three variants differ in the memory label passed to Release: the default, textures or
    // the device. The caller picks the one that fits the object.
    if (object != nullptr)
        object->Release();
}

void GfxDevice::ReleaseSharedObjectTexture(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(MemLabel::Texture);
}

void GfxDevice::ReleaseSharedObjectGfx(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(MemLabel::GfxDevice);
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) {}
void GfxDevice::SkinOnGPU(const GPUSkinJob&) {}

void GfxDevice::AddBufferToList(GfxBuffer* buffer)
{
    // Removing first lets a buffer be added twice without breaking the chain: it just moves to the
    // front. For a buffer in no list both links must be null, and then the removal changes
    // nothing.
    RemoveBufferFromList(buffer);
    buffer->next = m_BufferList;
    if (m_BufferList != nullptr)
        m_BufferList->prev = buffer;
    m_BufferList = buffer;
}

void GfxDevice::RemoveBufferFromList(GfxBuffer* buffer)
{
    // A buffer without a predecessor is either the head or in no list at all. Comparing it with
    // the head tells these apart, so removing an unlisted buffer leaves the list intact.
    if (buffer->prev != nullptr)
        buffer->prev->next = buffer->next;
    else if (m_BufferList == buffer)
        m_BufferList = buffer->next;
    if (buffer->next != nullptr)
        buffer->next->prev = buffer->prev;
    // Cleared links mark the buffer as unlisted, which makes a second removal harmless.
    buffer->prev = nullptr;
    buffer->next = nullptr;
}

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount)
{
    // Returns a buffer filled with one repeated constant element of the given kind, with room for
    // at least vertexCount vertices. It is kept and reused until a larger count is requested; then
    // it is deleted and made anew, so callers must not hold on to the pointer. Other kinds give
    // null.
    if (kind < 0 || kind > 2)
        return nullptr;
    // Zero and negative counts are treated as one vertex, so the buffer is never empty.
    uint32_t count = vertexCount > 1 ? static_cast<uint32_t>(vertexCount) : 1u;
    if (m_DefaultVertexBuffers[kind] != nullptr)
    {
        if (m_DefaultVertexBufferCounts[kind] >= count)
            return m_DefaultVertexBuffers[kind];
        DeleteBuffer(m_DefaultVertexBuffers[kind]);
        m_DefaultVertexBuffers[kind] = nullptr;
    }
    // Rounding up to a power of two means fewer rebuilds as counts grow: 5 vertices get 8
    // elements, and requests up to 8 then reuse the buffer.
    uint32_t elements = 1;
    while (elements < count)
        elements <<= 1;
    // In bytes: seven floats for kind 2, two 32-bit words for the others. The size is a multiple
    // of 4 because the data is filled as 32-bit words.
    const uint32_t elementSize = kind == 2 ? 28u : 8u;
    dynamic_array<uint32_t> data(MemLabel::TempAlloc);
    data.resize_uninitialized(static_cast<size_t>(elements) * elementSize / 4);
    for (uint32_t i = 0; i < elements; ++i)
    {
        uint32_t* element = data.data() + static_cast<size_t>(i) * elementSize / 4;
        if (kind == 0)
        {
            element[0] = 0xFFFFFFFFu;
            element[1] = 0;
        }
        else if (kind == 1)
        {
            element[0] = 0x00FF0000u;
            element[1] = 0x000000FFu;
        }
        else
        {
            const float values[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
            std::memcpy(element, values, sizeof(values));
        }
    }
    GfxBufferDesc desc;
    desc.size = elements * elementSize;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeImmutable;
    desc.stride = elementSize;
    m_DefaultVertexBuffers[kind] = CreateBuffer(desc, data.data(), 0);
    // After a failed creation the count is 0 and the pointer null, so the next call tries again.
    m_DefaultVertexBufferCounts[kind] = m_DefaultVertexBuffers[kind] != nullptr ? elements : 0;
    return m_DefaultVertexBuffers[kind];
}

void GfxDevice::ReleaseDefaultBuffers()
{
    // Deletes the immediate mode record too. From then on the Immediate methods do nothing, as
    // each tests the pointer. Setting everything to null keeps the destructor from deleting it
    // again.
    VEXRA_DELETE(m_Immediate, m_MemLabel);
    m_Immediate = nullptr;
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        if (m_DefaultVertexBuffers[kind] != nullptr)
            DeleteBuffer(m_DefaultVertexBuffers[kind]);
        m_DefaultVertexBuffers[kind] = nullptr;
        m_DefaultVertexBufferCounts[kind] = 0;
    }
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // Creates the VBO on first use. The acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the finished object; once it exists, no lock is
    // taken.
    DynamicVBO* vbo = __atomic_load_n(&m_DynamicVBO, __ATOMIC_ACQUIRE);
    if (vbo == nullptr)
    {
        pthread_mutex_lock(&s_DynamicVBOMutex);
        // Read again under the lock, since another thread may have created it between the first
        // test and here. Otherwise two would be made and one lost.
        vbo = m_DynamicVBO;
        if (vbo == nullptr)
        {
            vbo = CreateDynamicVBO();
            __atomic_store_n(&m_DynamicVBO, vbo, __ATOMIC_RELEASE);
        }
        pthread_mutex_unlock(&s_DynamicVBOMutex);
    }
    return *vbo;
}

void GfxDevice::ReleaseDynamicVBO()
{
    ReleaseSharedGeometryJobChunk();   // the shared chunk belongs to it
    // Neither the delete nor the reset takes the mutex, so no other thread may be using the VBO
    // now. A later GetDynamicVBO makes a new one.
    VEXRA_DELETE(m_DynamicVBO, m_MemLabel);
    m_DynamicVBO = nullptr;
}

void GfxDevice::ResetDynamicResources(uint32_t frame)
{
    // Starts a new frame in the dynamic VBO, which is created here if it does not exist yet.
    // Chunks from before can no longer be drawn.
    GetDynamicVBO().ResetFrame(frame);
}

// ---------------------------------------------------------------------------------------------
// Render surfaces and targets

void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // The count is brought into 0 to 8. All surfaces are checked before anything is stored, so a
    // rejected setup leaves the previous targets and values in place.
    const int32_t count = setup.colorCount < 0 ? 0 : (setup.colorCount > 8 ? 8 : setup.colorCount);
    for (int32_t i = 0; i < count; ++i)
    {
        // Null colour entries are allowed and passed on; just a surface of the wrong kind is
        // refused.
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ReportMessage("SetRenderTargets: Cannot set a depth surface as a color render target", 0, "", 0,
                          kLogModeError, 0);
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ReportMessage("SetRenderTargets: Cannot set a color surface as a depth render target", 0, "", 0, kLogModeError,
                      0);
        return;
    }
    // Kept here so that SaveState and RestoreState carry them along with the rest of the state.
    m_RenderTargetValues[0] = setup.mipLevel;
    m_RenderTargetValues[1] = setup.cubemapFace;
    m_RenderTargetValues[2] = setup.depthSlice;
    SetRenderTargetsImpl(setup);
}

static RenderSurfaceHandle CreateSurface(GfxDevice& device, bool color, TextureID texture, int32_t width,
                                         int32_t height, int32_t depth, int32_t samples, int32_t dimension,
                                         int32_t format, uint32_t createFlags, uint32_t surfaceFlags)
{
    // Fills the record before the platform call, which gets nothing but the record and the create
    // flags and so has to read the sizes and format from it.
    RenderSurfaceBase* surface = device.AllocRenderSurface(color);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->format = format;
    surface->flags = surfaceFlags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    const bool created = color ? device.CreateColorRenderSurfacePlatform(surface, createFlags)
                               : device.CreateDepthRenderSurfacePlatform(surface, createFlags);
    // A failure is reported through this flag and not by a null handle, so callers must test the
    // flag. The record still has to be destroyed.
    if (!created)
        surface->flags |= kSurfaceCreationFailed;   // the record stays allocated and is returned
    return surface;
}

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t depth, int32_t samples, int32_t dimension,
                                                        int32_t format, uint32_t createFlags, uint32_t surfaceFlags)
{
    return CreateSurface(*this, true, texture, width, height, depth, samples, dimension, format, createFlags,
                         surfaceFlags);
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t depth, int32_t samples, int32_t dimension,
                                                        int32_t format, uint32_t createFlags, uint32_t surfaceFlags)
{
    return CreateSurface(*this, false, texture, width, height, depth, samples, dimension, format, createFlags,
                         surfaceFlags);
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // Back buffer records belong to the device and are reused, so they are left alone, and the
    // caller's handle keeps its value.
    if (surface == nullptr || surface->backBuffer)
        return;
    // Pending jobs may still use the surface, so they are waited for before it goes away. The wait
    // is done on the current device, which need not be this one.
    if (IsGfxDevice())
        CurrentGraphicsDevice().SyncAsyncJobs(surface);
    // The platform part goes first, because it reads what it has to free from the record.
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
bool GfxDevice::CopyColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) { return false; }
void GfxDevice::SetSurfaceLoadActionBase(RenderSurfaceHandle) {}
void GfxDevice::IgnoreNextUnresolveOnActiveTargets() {}
void GfxDevice::IgnoreNextUnresolveOnSurface(RenderSurfaceHandle) {}

int32_t GfxDevice::GetActiveRenderSurfaces(RenderSurfaceHandle* colors, RenderSurfaceHandle* depth) const
{
    // The colors array needs room for all active targets, and depth must not be null. Returns the
    // number of colour entries written.
    const int32_t count = GetActiveRenderTargetCount();
    for (int32_t i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    *depth = GetActiveRenderDepthSurface();
    return count;
}

int32_t GfxDevice::GetCurrentTargetWidth() const
{
    // The first colour target decides the size; without one the width and height are 0, even if a
    // depth surface is set.
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDevice::GetCurrentTargetHeight() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsRenderingToBackBuffer() const
{
    // Without a first colour target the answer is false.
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer != 0;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface() const
{
    return m_BackBufferColor;
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface() const
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Copies the descriptions into records of the device's own. Each record is allocated once and
    // then overwritten, so handles given out earlier stay valid and show the new sizes. A null
    // argument leaves its record as it is.
    if (color != nullptr)
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        // Set after the copy, which overwrites the whole record including this field.
        // DestroyRenderSurface relies on it.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr)
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool colorSurface)
{
    // A back end may ask for a bigger record, with its own fields after the common ones. The size
    // never goes below the base struct, whose fields are written here.
    const size_t size = RenderSurfaceStructMemorySize(colorSurface);
    VEXRA_ASSERT(size >= sizeof(RenderSurfaceBase));
    const size_t bytes = size >= sizeof(RenderSurfaceBase) ? size : sizeof(RenderSurfaceBase);
    auto* surface = static_cast<RenderSurfaceBase*>(VEXRA_MALLOC(m_MemLabel, bytes));
    // Zeroed as a whole, so the back end's own fields start from zero as well. One sample and the
    // surface kind are the values that differ.
    std::memset(surface, 0, bytes);
    surface->samples = 1;
    surface->colorSurface = colorSurface ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    VEXRA_FREE(m_MemLabel, surface);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // A plain byte copy that includes the back end's fields. The size comes from the kind of the
    // source, so the destination must have been allocated for the same kind.
    std::memcpy(destination, source, RenderSurfaceStructMemorySize(source->colorSurface != 0));
}

void GfxDevice::AliasRenderSurfacePlatform(RenderSurfaceBase*, TextureID) {}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceAlias(TextureID texture, const RenderSurfaceBase* surface)
{
    // Makes a second record for the same surface under another texture id. The platform hook gets
    // the former id, as the alias already holds the new one by then.
    RenderSurfaceBase* alias = AllocRenderSurface(surface->colorSurface != 0);
    CopyRenderSurfaceDesc(alias, surface);
    const TextureID previous = alias->textureID;
    alias->textureID = texture;
    AliasRenderSurfacePlatform(alias, previous);
    return alias;
}

bool GfxDevice::IsRenderTargetSizeSupported(int32_t width, int32_t height) const
{
    const int32_t maximum = GetGraphicsCaps().maxRenderTextureSize;
    if (width > maximum)
        return false;
    return height <= maximum;
}

bool GfxDevice::IsAntiAliasingSupported(int32_t samples, int32_t wanted) const
{
    // Both numbers have to be within the maximum: with a maximum of 4, samples 2 and wanted 8 give
    // false.
    const int32_t maximum = GetGraphicsCaps().maxAntiAliasing;
    if (maximum < samples)
        return false;
    return maximum >= wanted;
}

void GfxDevice::SetRenderSurfaceFlags(RenderSurfaceHandle, uint32_t) {}

RectInt GfxDevice::FlipRectY(const RectInt& rect, int32_t targetHeight)
{
    // Converts between a top-left and a bottom-left origin. In a target 100 high, y 10 and height
    // 30 become y 60 and height 30. Parts below 0 are cut off: y 80 and height 30 would span -10
    // to 20 and become y 0 and height 20. The upper end is not limited to the target.
    const int32_t top = targetHeight - rect.y - rect.height;
    const int32_t bottom = targetHeight - rect.y;
    RectInt result = rect;
    // A negative height swaps the two edges. Sorting them gives a result whose height is not
    // negative.
    const int32_t low = top < bottom ? top : bottom;
    const int32_t high = top < bottom ? bottom : top;
    result.y = low > 0 ? low : 0;
    result.height = high - result.y > 0 ? high - result.y : 0;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Textures

TextureID GfxDevice::CreateTextureID()
{
    return NextTextureIDFromCounter();
}

TextureID NextTextureIDFromCounter()
{
    // Atomic, so textures can get their ids on any thread without a lock.
    return __atomic_add_fetch(&s_TextureIDCounter, 1u, __ATOMIC_SEQ_CST);
}

void ResetTextureIDCounter()
{
    // Ids repeat after this, so no texture with an earlier id may still be in use.
    __atomic_store_n(&s_TextureIDCounter, 10u, __ATOMIC_SEQ_CST);
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, uintptr_t nativeHandle, int32_t)
{
    // The handle goes into the map shared by all devices, not into this device.
    TextureHandleMap::Set(texture, nativeHandle);
}

int32_t GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    return TextureHandleMap::Remove(texture);
}

void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     uint32_t)
{
}
void GfxDevice::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t,
                                       uint32_t)
{
}
void GfxDevice::GenerateMips(TextureID) {}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureRegion(TextureID, int32_t, int32_t, TextureID, int32_t, int32_t) {}
void GfxDevice::CopyTextureRegionEx(TextureID, int32_t, int32_t, const RectInt&, TextureID, int32_t, int32_t, int32_t,
                                    int32_t)
{
}

GfxTextureDescResult GfxDevice::CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t)
{
    return GfxTextureDescResult{};
}

void GfxDevice::UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const uint8_t*, size_t) {}

// ---------------------------------------------------------------------------------------------
// Frame, present and threads

void GfxDevice::ReleaseFrameResources() {}

void GfxDevice::BeginFrame()
{
    // Marks the time between BeginFrame and EndFrame. The flag is part of the saved state, so
    // RestoreState can change it too.
    m_InsideFrame = true;
}

void GfxDevice::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDevice::PresentFrame(int32_t) {}

void GfxDevice::PresentFrameWithIndex(int32_t index)
{
    // The index is passed on as the argument of the plain present.
    PresentFrame(index);
}

bool GfxDevice::IsValidState() const
{
    return true;
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::GetPresentCount() {}
void GfxDevice::Flush() {}
void GfxDevice::FinishRendering() {}

CPUFence GfxDevice::InsertCPUFence()
{
    // Fence 0 fits the empty wait below: with nothing inserted there is nothing to wait for.
    return 0;
}

CPUFence GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(CPUFence) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

// ---------------------------------------------------------------------------------------------
// Immediate mode (ImmediateMode.cpp holds the record)

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    // The vertex takes the normal, colour and texture coordinates that are current at this moment,
    // so those have to be set before it. All Immediate methods do nothing once
    // ReleaseDefaultBuffers has deleted the record.
    if (m_Immediate != nullptr)
        m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_Immediate != nullptr)
        m_Immediate->current.normal = Vector3f(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_Immediate != nullptr)
        m_Immediate->current.color = ColorRGBAf(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    // Sets all units to the same value; ImmediateTexCoord changes a single one.
    if (m_Immediate == nullptr)
        return;
    for (Vector3f& texCoord : m_Immediate->current.texCoords)
        texCoord = Vector3f(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // There are four units, 0 to 3; others are ignored.
    if (m_Immediate != nullptr && unit >= 0 && unit < 4)
        m_Immediate->current.texCoords[unit] = Vector3f(x, y, z);
}

void GfxDevice::ImmediateBegin(int32_t primitive, int32_t channelMask)
{
    if (m_Immediate != nullptr)
        m_Immediate->Begin(primitive, channelMask);
}

void GfxDevice::ImmediateEnd()
{
    if (m_Immediate != nullptr)
        m_Immediate->End();
}

void GfxDevice::AfterDrawCall() {}
void GfxDevice::SetNativeBackBufferSurface(void*) {}

// ---------------------------------------------------------------------------------------------
// Statistics, depth bias, names and native handles

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameStats();
}

void GfxDevice::SaveStats()
{
    // There is one saved set, so a second save replaces the first and the pairs cannot be nested.
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::SynchronizeStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    // Stored but not applied here. Both values travel with SaveState and RestoreState.
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    bias = m_GlobalDepthBias;
    slopeBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceHandle, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
void GfxDevice::SetBatchingMode(int32_t) {}
void GfxDevice::EndProfileEvent(int32_t) {}
void GfxDevice::FlushCommands() {}

int32_t GfxDevice::GetDefaultRenderTextureFormat() const
{
    return 0;
}

int32_t GfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    return 2;
}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

void* GfxDevice::GetNativeVertexBufferPointer(GfxBuffer*)
{
    return nullptr;
}

void* GfxDevice::GetNativeIndexBufferPointer(GfxBuffer*)
{
    return nullptr;
}

void* GfxDevice::GetNativeComputeBufferPointer(ComputeBufferID)
{
    return nullptr;
}

RenderSurfaceBase* GfxDevice::GetRealRenderSurface(RenderSurfaceHandle surface)
{
    return surface;
}

void GfxDevice::InsertCustomMarker(int32_t event)
{
    // Without a hook the marker is dropped.
    if (s_Hooks.pluginEvent != nullptr)
        s_Hooks.pluginEvent(event);
}

void GfxDevice::InsertCustomMarkerCallback(GfxCustomMarkerCallback callback, void* userData)
{
    // The state is invalidated around the callback, and also when the callback is null, so the
    // effect on the device does not depend on it.
    BeforePluginEvent();
    if (callback != nullptr)
        callback(userData);
    AfterPluginEvent();
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    // Atomic like the texture ids, but with a counter of its own, so a buffer and a texture can
    // have the same number.
    return __atomic_add_fetch(&s_ComputeBufferIDCounter, 1u, __ATOMIC_SEQ_CST);
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}

// ---------------------------------------------------------------------------------------------
// Compute, procedural draws and stereo

void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, int32_t) {}
void GfxDevice::CopyComputeBuffer(ComputeBufferID, int32_t, int32_t) {}
void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID) {}
void GfxDevice::ClearRandomWriteTargets() {}

bool GfxDevice::HasActiveRandomWriteTarget() const
{
    return false;
}

ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return ComputeProgramHandle{};
}

void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, uint64_t, uint64_t, uint64_t, bool) {}
void GfxDevice::CreateComputeConstantBuffers(int32_t, const uint32_t*, ComputeBufferID*) {}
void GfxDevice::DestroyComputeConstantBuffers(int32_t, const ComputeBufferID*) {}
void GfxDevice::CreateComputeBufferFromData(ComputeBufferID, int32_t, int32_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}
void GfxDevice::UpdateComputeConstantBuffers(const ComputeBufferID*, const uint8_t*, const int32_t*) {}
void GfxDevice::UpdateComputeResources(const void*) {}
void GfxDevice::UpdateComputeResourcesEx(const void*) {}
void GfxDevice::BeginComputeEncoding(ComputeProgramHandle) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, uint32_t, uint32_t, uint32_t) {}
void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle, ComputeBufferID, uint32_t) {}
void GfxDevice::DrawNullGeometry(int32_t, int32_t, int32_t) {}
void GfxDevice::DrawNullGeometryIndirect(int32_t, ComputeBufferID, uint32_t) {}
void GfxDevice::DrawIndexedNullGeometry(int32_t, GfxBuffer*, int32_t, int32_t, int32_t) {}
void GfxDevice::DrawIndexedNullGeometryIndirect(int32_t, GfxBuffer*, ComputeBufferID, uint32_t) {}
void GfxDevice::SetStereoEyeTarget(bool) {}
void GfxDevice::ResolveStereoTarget() {}
void GfxDevice::SetSinglePassStereoEye(int32_t) {}

void GfxDevice::SetStereoScaleOffset(float scaleX, float scaleY, float offsetX, float offsetY)
{
    // The scale goes into x and y, the offset into z and w.
    m_BuiltinParamValues.vectors[kShaderVecStereoScaleOffset] = Vector4f(scaleX, scaleY, offsetX, offsetY);
}

void GfxDevice::SetStereoEyeIndex(int32_t eye)
{
    // Shaders see just 0 or 1, so eye 2 also gives 1, while m_EyeIndex keeps the number as passed.
    m_BuiltinParamValues.vectors[kShaderVecStereoEyeIndex].x = eye != 0 ? 1.0f : 0.0f;
    m_EyeIndex = eye;
}

void GfxDevice::GetStereoMatrix(int32_t kind, int32_t eye, Matrix4x4f& matrix)
{
    // Without the hook the matrix is left untouched, so the caller should fill it with a usable
    // value first.
    if (s_Hooks.stereoMatrix != nullptr)
        s_Hooks.stereoMatrix(kind, eye, matrix);
}

bool GfxDevice::IsStereoSupported() const
{
    return true;
}

void* GfxDevice::GetActiveStereoTarget()
{
    return nullptr;
}

int32_t GfxDevice::GetRenderPassState() const
{
    return 0;
}

int32_t GfxDevice::SetDisplayTarget(int32_t)
{
    return 0;
}

void GfxDevice::AsyncResourceUpload(int32_t timeSliceMs, int32_t stagingSizeMB, TextureID stopAfter)
{
    // The work is done by the hook, which gets this device to upload with. Without it nothing is
    // uploaded.
    if (s_Hooks.asyncResourceUpload != nullptr)
        s_Hooks.asyncResourceUpload(*this, timeSliceMs, stagingSizeMB, stopAfter);
}

void GfxDevice::SyncAsyncResourceUpload(TextureID texture, AsyncUploadCommand* command, uint32_t sequence,
                                        int32_t stagingSizeMB)
{
    if (s_Hooks.syncAsyncResourceUpload != nullptr)
        s_Hooks.syncAsyncResourceUpload(*this, texture, command, sequence, stagingSizeMB);
}

bool GfxDevice::IsThreadedRenderingActive() const
{
    // With this answer ReleaseSharedGeometryJobChunk does not take m_JobMutex. A device used from
    // several threads has to answer true.
    return false;
}

bool GfxDevice::ShouldSkipJobSync() const
{
    return true;
}

// ---------------------------------------------------------------------------------------------
// Async commands

void GfxDevice::ExecuteAsync(int32_t count, AsyncCommandFunc function, AsyncCommandArgument** arguments,
                             void* userData, const JobFence& dependsOn)
{
    // Runs the commands right here, one after the other, instead of scheduling them. The fence is
    // copied because Sync is given a fence it may change and the argument is const.
    JobFence fence = dependsOn;
    JobFence::Sync(fence);
    for (int32_t i = 0; i < count; ++i)
    {
        AsyncCommandArgument* argument = arguments[i];
        // Set before the call, since the function gets its device through the argument.
        argument->device = this;
        function(argument, userData);
        // Gives up one reference per argument, so the caller must not use an argument afterwards
        // unless it holds another.
        argument->Release();
    }
}

void* GfxDevice::CreateAsyncRecord()
{
    return nullptr;
}

void GfxDevice::FillAsyncRecord(void*& record, void* source, int32_t)
{
    // The source itself serves as the record and nothing is allocated. That is why
    // DestroyAsyncRecord has just the pointer to clear and the source stays with its owner.
    record = source;
}

void GfxDevice::DestroyAsyncRecord(void*& record)
{
    record = nullptr;
}

void GfxDevice::ReloadShadersAndTextures(uint32_t flags)
{
    // The bits are independent: 4 reloads textures, 2 logs an error because shaders cannot be
    // reloaded, 1 reloads render textures. Flags 5 reload the textures first and then the render
    // textures.
    if ((flags & 4u) != 0 && s_Hooks.reloadAllTextures != nullptr)
        s_Hooks.reloadAllTextures();
    if ((flags & 2u) != 0)
        ReportMessage("Cannot reload shaders on this platform", 0, "", 0, kLogModeError, 0);
    if ((flags & 1u) != 0 && s_Hooks.reloadAllRenderTextures != nullptr)
        s_Hooks.reloadAllRenderTextures();
}

uint32_t GPUSkinStreamStride(uint32_t channelMask)
{
    const uint32_t position = 1u << kVertexChannelPosition, normal = 1u << kVertexChannelNormal,
                   tangent = 1u << kVertexChannelTangent;
    // Position is required, and no channel besides these three may be set. Other masks give 0,
    // which callers have to treat as not supported.
    if ((channelMask & position) == 0 || (channelMask & ~(position | normal | tangent)) != 0)
        return 0;
    // In bytes: position and normal take three floats each, the tangent four. Position alone gives
    // 12, with the tangent 28, and all three give 40.
    return 12u + ((channelMask & normal) != 0 ? 12u : 0u) + ((channelMask & tangent) != 0 ? 16u : 0u);
}
