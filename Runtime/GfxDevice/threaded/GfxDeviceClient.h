#pragma once
// The device the engine uses when rendering goes through a client: every operation runs on the
// main thread. Threaded, it records each call as a command for the worker, which replays it on
// the real device on the render thread, and answers queries from the state it mirrors; not
// threaded, it calls the real device directly. GfxCommandTable.h says what each operation does.
//
//     GfxDeviceFactories factories;
//     factories.createClient = &CreateGfxDeviceClient;    // the shell or the player
//     SetGfxDeviceFactories(&factories);
//     GfxDevice* device = InitializeGfxDevice(0);
//
// The main thread waits for the render thread only: at BeginFrame while the previous present is
// outstanding (it runs at most one frame ahead), for a command whose result it needs (one at a
// time), in WaitOnCPUFence, when it borrows the real device (AcquireThreadOwnership), for a GPU
// program it creates, and when the ring is full. GetWriterWaitTime gives the time it slept.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

class GfxDeviceWorker;
class ThreadedVertexDeclarationCache;
class ThreadedStreamBuffer;
class ThreadedDisplayList;
struct ThreadedRenderSurface;
struct GfxDisplayListPatches;
struct ValuePatch;
struct GfxResourcePatch;

// One empty type per device operation, naming the client's own code of an operation.
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    struct GfxOp##name                                                            \
    {                                                                             \
    };
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION

// The client factory of GfxDeviceFactories: a client in front of real, which it then owns.
// Threaded, it starts the render thread unless flags has kGfxCreateDeviceNoRenderThread.
GfxDevice* CreateGfxDeviceClient(GfxDevice* real, bool threaded, uint32_t flags);

// Whether a VR runtime paces the frames itself (the VR layer installs it; none: never). While it
// answers true, BeginFrame does not wait for the previous present.
using GfxFramePacingQuery = bool (*)();
void SetGfxFramePacingQuery(GfxFramePacingQuery query);

class GfxDeviceClient final : public GfxDevice
{
public:
    GfxDeviceClient(GfxDevice* real, bool threaded, uint32_t flags, uint32_t ringSize = kGfxStreamRingSize);
    // Ends the stream with the quit command, joins the render thread and destroys the real device
    // on this thread once the render thread has handed it back.
    ~GfxDeviceClient() override;

#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    result name parameters qualifier override;
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION

    bool IsThreaded() const { return m_Threaded; }
    bool IsRecordingCommands() const { return m_Recording; }
    GfxDevice& GetRealDevice() const { return *m_Real; }
    GfxDeviceWorker& GetWorker() const { return *m_Worker; }
    ThreadedStreamBuffer& GetCommandStream() const { return *m_Stream; }
    GfxCommandWriter& GetWriter() { return m_Writer; }
    // Seconds the main thread slept on a full ring since the last reset (the core's writer time).
    double GetWriterWaitTime() const;
    void ResetWriterWaitTime();

    // Waits for the worker's reply to the command just submitted.
    void WaitForReply();

    // Display lists (ThreadedDisplayList.h). Between the two every recorded operation goes into
    // the list (also when the client is not threaded); data blocks go inline. Recordings do not
    // nest. EndRecording calls the new list once with properties; it gives the list (one
    // reference) and true, or null and false when the recording held an operation that cannot be
    // replayed (uploads, texture copies, names, program destruction, anything the client would
    // wait for: those are refused while recording).
    bool BeginRecording();
    bool EndRecording(ThreadedDisplayList** list, const ShaderPropertySheet* properties);
    bool IsRecordingDisplayList() const { return m_ListRecording; }
    // UpdateConstantBuffer whose values at the patches' positions (4, 16 or 64-byte elements, by
    // property name) a display list being recorded takes from each call's properties; outside a
    // recording the values are used as given.
    void UpdateConstantBufferWithPatches(int32_t id, size_t size, const void* data, const ValuePatch* patches,
                                         int32_t patchCount);
    // The same with texture (12-byte) and buffer (4-byte) values among the patched ones.
    void UpdateConstantBufferWithPatches(int32_t id, size_t size, const void* data, const ValuePatch* patches,
                                         int32_t patchCount, const GfxResourcePatch* resources, int32_t resourceCount);
    // What a list call leaves on the client: the stage activity it recorded, its stencil bits.
    void AfterDisplayListCall(const ThreadedDisplayList& list);
    // While recording: an operation whose effect a later replay cannot repeat.
    void MarkNotReplayable() { m_ListNotReplayable = true; }

    // The client's own code of the CUSTOM and ANSWER rows.
    DeviceBlendState* Custom(GfxOpCreateBlendState, const GfxBlendState& state);
    DeviceDepthState* Custom(GfxOpCreateDepthState, const GfxDepthState& state);
    DeviceStencilState* Custom(GfxOpCreateStencilState, const GfxStencilState& state);
    DeviceRasterState* Custom(GfxOpCreateRasterState, const GfxRasterState& state);
    void Custom(GfxOpSetSRGBWrite, bool enable);
    bool Custom(GfxOpGetSRGBWrite) { return m_SRGBWrite; }
    void Custom(GfxOpSetUserBackfaceMode, bool enable);
    void Custom(GfxOpSetForceCullMode, int32_t cullMode);
    void Custom(GfxOpSetWireframe, bool wire);
    bool Custom(GfxOpGetWireframe) { return m_Wireframe; }
    void Custom(GfxOpSetViewport, const RectInt& rect);
    RectInt Custom(GfxOpGetViewport) { return m_Viewport; }
    void Custom(GfxOpSetScissorRect, const RectInt& rect);
    void Custom(GfxOpDisableScissor);
    bool Custom(GfxOpIsScissorEnabled) { return m_ScissorState == 1; }
    RectInt Custom(GfxOpGetScissorRect) { return m_ScissorRect; }
    void Custom(GfxOpSetTextures, int32_t stage, int32_t count, const GfxTextureParam* textures);
    void Custom(GfxOpSetShaderPropertiesCopied, const ShaderPropertySheet& properties);
    void Custom(GfxOpSetShaderPropertiesShared, const ShaderPropertySheet& properties);
    GpuProgram* Custom(GfxOpCreateGpuProgram, int32_t programType, const core::string& source,
                       GpuProgramCreationOutput& output);
    void Custom(GfxOpSetShadersMainThread, SubProgram* const* subPrograms, const ShaderPropertySheet* localProperties,
                const ShaderPropertySheet* globalProperties);
    bool Custom(GfxOpIsShaderActive, int32_t stage);
    void Custom(GfxOpDestroyGpuProgram, GpuProgram* program);
    void Custom(GfxOpUpdateConstantBuffer, int32_t id, size_t size, const void* data);
    GfxBuffer* Custom(GfxOpCreateBuffer, const GfxBufferDesc& desc, const void* initialData, uint32_t flags);
    void Custom(GfxOpUpdateBuffer, GfxBuffer* buffer, const void* data, uint32_t flags);
    void* Custom(GfxOpBeginBufferWrite, GfxBuffer* buffer, size_t offset, size_t size);
    void Custom(GfxOpEndBufferWrite, GfxBuffer* buffer, size_t bytesWritten);
    void Custom(GfxOpDeleteBuffer, GfxBuffer* buffer);
    void Custom(GfxOpDrawBuffers, GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration);
    RenderSurfaceHandle Custom(GfxOpGetActiveRenderColorSurface, int32_t index);
    RenderSurfaceHandle Custom(GfxOpGetActiveRenderDepthSurface) { return m_ActiveDepth; }
    int32_t Custom(GfxOpGetActiveRenderTargetCount) { return m_ActiveColorCount; }
    size_t Custom(GfxOpRenderSurfaceStructMemorySize, bool colorSurface);
    RenderSurfaceBase* Custom(GfxOpAllocRenderSurface, bool colorSurface);
    void Custom(GfxOpDeallocRenderSurface, RenderSurfaceBase* surface);
    bool Custom(GfxOpCreateColorRenderSurfacePlatform, RenderSurfaceBase* surface, uint32_t createFlags);
    bool Custom(GfxOpCreateDepthRenderSurfacePlatform, RenderSurfaceBase* surface, uint32_t createFlags);
    void Custom(GfxOpCopyRenderSurfaceDesc, RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    void Custom(GfxOpUploadTexture2D, TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                int32_t height, int32_t mipCount, uint32_t uploadFlags);
    bool Custom(GfxOpSkipsPlayerLoopRender) { return m_SkipsPlayerLoopRender; }
    void Custom(GfxOpBeginFrame);
    void Custom(GfxOpEndFrame);
    void Custom(GfxOpPresentFrame, int32_t display);
    void Custom(GfxOpPresentFrameWithIndex, int32_t index);
    CPUFence Custom(GfxOpInsertCPUFence);
    CPUFence Custom(GfxOpGetNextCPUFence);
    void Custom(GfxOpWaitOnCPUFence, CPUFence fence);
    void Custom(GfxOpAcquireThreadOwnership);
    void Custom(GfxOpReleaseThreadOwnership);
    void Custom(GfxOpBeginFrameStats);
    void Custom(GfxOpEndFrameStats);
    void Custom(GfxOpFlushCommands);
    void Custom(GfxOpSynchronizeStats);
    VertexDeclaration* Custom(GfxOpGetVertexDeclaration, const VertexChannelLayout& layout);
    RenderSurfaceBase* Custom(GfxOpGetRealRenderSurface, RenderSurfaceHandle surface);
    bool Custom(GfxOpIsThreadedRenderingActive) { return m_Threaded; }
    DynamicVBO* Custom(GfxOpCreateDynamicVBO);
    void Custom(GfxOpSetRenderTargetsImpl, const GfxRenderTargetSetup& setup);

private:
    // Writes go to the live ring (not to a display list being recorded) while one of these lives:
    // the operations gated by the threaded flag alone.
    class LiveStreamScope
    {
    public:
        explicit LiveStreamScope(GfxDeviceClient& client);
        ~LiveStreamScope();
        LiveStreamScope(const LiveStreamScope&) = delete;
        LiveStreamScope& operator=(const LiveStreamScope&) = delete;

    private:
        GfxDeviceClient& m_Client;
        ThreadedStreamBuffer* m_Saved;
        bool m_SavedInline;
    };

    void PresentCommand(int32_t kind, int32_t argument);
    bool CreateSurfacePlatform(uint32_t id, RenderSurfaceBase* surface, uint32_t createFlags);

    GfxDevice* m_Real;
    GfxDeviceWorker* m_Worker = nullptr;
    ThreadedVertexDeclarationCache* m_Declarations = nullptr;
    ThreadedStreamBuffer* m_Stream;
    GfxCommandWriter m_Writer;
    bool m_Threaded;
    bool m_Recording;
    bool m_SkipsPlayerLoopRender = false;
    bool m_StageActive[6] = {};
    std::map<std::vector<uint8_t>, void*> m_States[4];
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int32_t m_ScissorState = -1;
    RenderSurfaceHandle m_ActiveColor[8] = {};
    RenderSurfaceHandle m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    int32_t m_OwnershipDepth = 0;
    CPUFence m_LastFence = 0;
    uint32_t m_PresentCount = 0;
    bool m_PresentOutstanding = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    ThreadedRenderSurface* m_BackBufferRecords[2] = {};
    // Display-list recording.
    ThreadedStreamBuffer* m_ListStream;
    GfxDisplayListPatches* m_ListPatches;
    bool m_ListRecording = false;
    bool m_ListNotReplayable = false;
    bool m_ListShaderState = false;
};
