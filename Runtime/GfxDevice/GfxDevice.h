#pragma once
// The engine's one graphics device. Every renderer, texture, mesh, camera and GUI path talks to
// the GPU only through its operations (GfxDeviceOperations.h lists them in slot order). The back
// ends (OpenGL ES, Metal) derive from it, and so does the threaded client that records the calls
// for the render thread.
//
//     GfxDevice& device = CurrentGraphicsDevice();
//     device.SetViewMatrix(camera.GetWorldToCameraMatrix());
//     device.SetProjectionMatrix(camera.GetProjectionMatrix());
//     device.ImmediateBegin(kPrimitiveLines, -1);
//     device.ImmediateVertex(0, 0, 0);
//     device.ImmediateVertex(1, 1, 0);
//     device.ImmediateEnd();
//
// The base class owns the transform matrices and the built-in shader values, the statistics,
// immediate mode, dynamic batching and the geometry-job scheduler over the device's dynamic
// vertex buffer, the back-buffer surface records, the default vertex buffers for missing channels
// and a handful of defaults; the back ends supply the pure operations (state objects, buffers,
// textures, surfaces, draws and presentation).
//
// Threads: a device is used by one owner thread at a time (the main thread for a direct device,
// the render thread for the device behind a threaded client; AcquireThreadOwnership and
// ReleaseThreadOwnership hand it over). Texture ids and compute-buffer ids are process-wide
// atomic counters and may be taken on any thread; GetDynamicVBO may be called from any thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/VertexData/DynamicVBO.h"

class ShaderPropertySheet;
// One compiled variant of a pass stage, as the shader runtime hands it to the device.
namespace Lumaform
{
class SubProgram;
}
using SubProgram = Lumaform::SubProgram;
class GpuProgram;
struct GpuProgramCreationOutput;
class VertexDeclaration;
class ThreadSharedObject;
class GPUSkinPoseBuffer;
struct GPUSkinJob;
struct ImageReference;
struct VertexChannelLayout;
struct AsyncUploadCommand;
struct VertexTransformInput;
struct ImmediateModeRecord;

struct ComputeProgramHandle
{
    void* object = nullptr;
};
// A sparse texture's tile size (1 x 1 when it could not be made).
struct GfxTextureDescResult
{
    int32_t first = 1;
    int32_t second = 1;
};

// The state SaveState copies out and RestoreState copies back.
struct GfxDeviceState
{
    Matrix4x4f world, projection, worldView;
    bool worldViewDirty;
    BuiltinShaderParamValues builtins;
    bool insideFrame;
    int32_t renderTargetValues[3];
    bool invertProjection, userBackface;
    int32_t forcedCullMode;
    float depthBias, slopeDepthBias;
};

// Bits of the changes word the back ends read and clear before a draw.
enum : uint32_t { kGfxChangedView = 1, kGfxChangedProjection = 2 };

class GfxDevice
{
public:
    explicit GfxDevice(MemoryLabel label = MemLabel::GfxDevice);
    // Ends the geometry jobs and deletes the dynamic VBO and the immediate-mode record. A back end
    // first calls EndGeometryJobFrame, ReleaseDynamicVBO and ReleaseDefaultBuffers in its own
    // destructor: they reach back-end operations, which the base's teardown no longer can.
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    // A number no other device of the process had (from 1 on): caches of this device's objects
    // kept outside it (the vertex formats' declarations) tell a new device by it.
    uint32_t GetSerial() const { return m_Serial; }
    GfxDevice& operator=(const GfxDevice&) = delete;

#define VEXRA_GFX_OPERATION_PURE = 0
#define VEXRA_GFX_OPERATION_BASE
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    virtual result name parameters qualifier VEXRA_GFX_OPERATION_##kind;
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION
#undef VEXRA_GFX_OPERATION_PURE
#undef VEXRA_GFX_OPERATION_BASE

    // Non-virtual operations of every device.
    // Refuses (with a message) a depth surface among the colours and a colour surface as depth;
    // otherwise keeps the setup's three values and calls SetRenderTargetsImpl.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    // The device's dynamic vertex buffer, made with CreateDynamicVBO on first use.
    DynamicVBO& GetDynamicVBO();
    void ReleaseDynamicVBO();
    // A vertex buffer of at least vertexCount (1 at least) elements standing for a missing channel:
    // kind 0 and 1 have 8-byte elements, kind 2 a normal and a tangent (28 bytes).
    GfxBuffer* GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount);
    // Deletes the immediate-mode record and the default buffers; back ends call it first in their
    // teardown.
    void ReleaseDefaultBuffers();
    void AddBufferToList(GfxBuffer* buffer);
    void RemoveBufferFromList(GfxBuffer* buffer);
    GfxBuffer* GetBufferListHead() const { return m_BufferList; }
    RenderSurfaceBase* CreateRenderSurfaceAlias(TextureID texture, const RenderSurfaceBase* surface);
    void SetStereoEyeIndex(int32_t eye);
    // A rectangle measured from the bottom edge turned into one measured from the top.
    static RectInt FlipRectY(const RectInt& rect, int32_t targetHeight);
    // Bit 2 reloads textures, bit 1 reports that shaders cannot be reloaded, bit 0 reloads render
    // textures.
    void ReloadShadersAndTextures(uint32_t flags);
    // False when the capabilities' maximum sample count is below samples, else whether it reaches
    // wanted (asked of the real device directly, never recorded).
    bool IsAntiAliasingSupported(int32_t samples, int32_t wanted) const;
    // A geometry-job fence handle from the device's pool.
    GeometryJobFence AllocGeometryJobFence();
    // Waits for the jobs of the last ScheduleDynamicVBOGeometryJobs and releases its chunk, so
    // that it can be drawn; nothing when no shared chunk is active.
    void ReleaseSharedGeometryJobChunk();

    // Accessors of the base state.
    // The renderer kind (8, 11 or 17 OpenGL ES, 16 Metal; the client copies its real device's).
    int32_t GetRendererType() const { return m_Renderer; }
    // Between the back end's BeginFrame and EndFrame.
    bool IsInsideFrame() const { return m_InsideFrame; }
    // When the player presents: 0 at the start of the next frame, 1 at the end of the frame (both
    // back ends of this system).
    int32_t GetPresentTiming() const { return 1; }
    MemoryLabel GetMemoryLabel() const { return m_MemLabel; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    uint32_t GetTransformChanges() const { return m_TransformChanges; }
    void ClearTransformChanges() { m_TransformChanges = 0; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // Whether draws go into one face of a cube target (SetCubeFaceRendering: a point light's
    // shadow faces set it around their views).
    bool IsCubeFaceRendering() const { return m_CubeFaceRendering; }
    bool IsThreadable() const { return m_Threadable; }
    bool IsRecording() const { return m_IsRecording; }
    int32_t GetExtraStencilRefBits() const { return m_ExtraStencilRefBits; }
    int32_t GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    const int32_t* GetRenderTargetValues() const { return m_RenderTargetValues; }
    int32_t GetForcedCullMode() const { return m_ForcedCullMode; }
    bool GetUserBackfaceMode() const { return m_UserBackface; }
    const core::string& GetDeviceName() const { return m_Name; }
    // The stereo eye index used for the next draws.
    int32_t GetEyeIndex() const { return m_EyeIndex; }
    void SetEyeIndex(int32_t eye) { m_EyeIndex = eye; }

protected:
    MemoryLabel m_MemLabel;
    uint32_t m_Serial;
    BuiltinShaderParamValues m_BuiltinParamValues;
    // Transforms: the device projection, view, inverse view and view-projection live in the
    // built-in matrices 0 to 3.
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;   // as set
    Matrix4x4f m_WorldViewMatrix;
    bool m_WorldViewDirty = true;
    uint32_t m_TransformChanges = 0;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_Threadable = false;
    int32_t m_RenderTargetValues[3] = {-1, 0, 0};
    GfxBuffer* m_DefaultVertexBuffers[3] = {};
    uint32_t m_DefaultVertexBufferCounts[3] = {};
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int32_t m_ExtraStencilRefBits = 0;
    bool m_InvertProjectionMatrix = false;
    bool m_CubeFaceRendering = false;
    bool m_UserBackface = false;
    int32_t m_ForcedCullMode = -1;
    int32_t m_Renderer = 0;
    int32_t m_MaxBufferedFrames = 1;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeRecord* m_Immediate = nullptr;
    core::string m_Name;
    int32_t m_EyeIndex = 0;

private:
    friend struct GfxDeviceGeometryJobs;
    struct GeometryJobSlot
    {
        GfxBuffer* vertexBuffer;
        GfxBuffer* indexBuffer;
        uint32_t vertexMapped;
        uint32_t indexMapped;
        JobFence fence;
    };
    struct DynamicBatchState
    {
        uint64_t startTicks;
        uint32_t drawChannelMask;
        uint32_t sourceChannelMask;
        uint32_t maxVertices;
        uint32_t expectedIndices;
        uint32_t stride;
        VertexDeclaration* declaration;
        int32_t topology;
        DynamicVBOChunkHandle chunk;
        uint8_t* vertexCursor;
        uint16_t* indexCursor;
        uint32_t vertexTotal;
        uint32_t indexTotal;
        uint32_t meshes;
    };
    struct SharedGeometryJob
    {
        DynamicVBOGeometryJobFunc function;
        DynamicVBOGeometryJobFinish finish;
        void* userData;
        DynamicVBOGeometryJobTask* tasks;
    };
    void EndGeometryJobSlot(uint32_t slotIndex);
    void* MapForJob(GfxBuffer* buffer, uint32_t offset, uint32_t size, GfxBuffer*& mappedBuffer, uint32_t& mappedSize);
    bool ReleaseGeometryJobFence(GeometryJobFence fence);
    static void RunSharedGeometryJob(void* userData, unsigned index);
    static void FinishSharedGeometryJob(void* userData);

    // Geometry jobs.
    dynamic_array<GeometryJobSlot> m_JobSlots;
    DynamicVBOChunkHandle m_SharedChunk;
    uint32_t m_SharedChunkVertices = 0;
    uint32_t m_SharedChunkIndices = 0;
    int32_t m_SharedChunkActive = 0;   // changed with compare-and-swap
    JobFence m_SharedChunkFence;
    SharedGeometryJob m_SharedJob{};
    Mutex m_JobMutex;
    // Fence handle pool: 24-bit next-free index and 8-bit version; entry 0 is a sentinel.
    dynamic_array<uint32_t> m_FencePool;
    uint32_t m_FenceFreeHead = 0;
    dynamic_array<JobFence> m_PendingJobFences;
    dynamic_array<uint8_t> m_BackEndScratch;
    DynamicBatchState m_Batch{};
    dynamic_array<uint16_t> m_BatchIndexScratch;
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBuffer* m_BufferList = nullptr;
};

// The process-wide texture-id counter behind CreateTextureID (for objects made while no device
// exists), and its start value again (tests only, while no texture lives).
TextureID NextTextureIDFromCounter();
void ResetTextureIDCounter();

// Whether a current device exists.
bool IsGfxDevice();
// The current device; only while IsGfxDevice.
GfxDevice& CurrentGraphicsDevice();
GfxDevice& GetGfxDevice();
// The real device when one is set, else the current device; only while IsGfxDevice.
GfxDevice& GetRealGfxDevice();
GfxDevice& GetUncheckedRealGfxDevice();
// The real device behind a client; null for a direct device.
GfxDevice* GetRealGfxDevicePointer();
// True when no real device is set, or the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();

// Installed by device creation and cleared (null) by its destruction.
void SetGfxDevice(GfxDevice* device);
// Records the calling thread as the real device's owner as well.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
