#pragma once
// A threadable device for the client's tests: it logs every operation by name (with a digest of
// the bytes an upload or a buffer write delivers), checks that each call comes from the thread
// that owns the real device, and answers as a back end without a GPU would (buffers and surfaces
// in CPU memory, state objects per description, a dynamic vertex buffer over its own buffers).
//
// The ownership hand-over itself, the CPU fences, the threading and validity queries and the
// queries the client asks once at creation are not logged: the client and the worker make or
// answer them on their own, whatever the caller did.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

class ThreadableRecordingDevice final : public GfxThreadableDevice
{
public:
    ThreadableRecordingDevice();
    ~ThreadableRecordingDevice() override;

#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    result name parameters qualifier override;
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION

    void SetLogging(bool logging) { m_Logging = logging; }
    // Every call the client makes on the caller's behalf sleeps this long (a slow render thread).
    void SetCallDelay(uint32_t microseconds) { m_DelayMicroseconds = microseconds; }
    std::vector<std::string> GetLog() const;
    // Calls made by a thread that did not own the device (the first one's name kept).
    int32_t GetForeignCalls() const { return m_ForeignCalls; }
    std::string GetFirstForeignCall() const;
    uint8_t* GetBufferData(GfxBuffer* buffer) const;
    // The values of every UpdateConstantBuffer, in order.
    std::vector<std::vector<uint8_t>> GetConstantUpdates() const;

    // What a base operation adds to the log (nothing for most).
    template <class Tag, class... P>
    void Detail(Tag, P&&...)
    {
    }
    void Detail(GfxOpUpdateConstantBuffer, int32_t, size_t size, const void* data);
    // Whether the job's source, weights and destination are this device's own buffers.
    void Detail(GfxOpSkinOnGPU, const GPUSkinJob& job);
    void Detail(GfxOpSetComputeBufferData, ComputeBufferID, const void* data, size_t size);
    void Detail(GfxOpDrawBuffers, GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*);
    std::thread::id GetLastThread() const;
    // Where the destructor ran and whether that thread owned the device then.
    static std::thread::id s_DestroyedOn;
    // The log as it was when the device was destroyed.
    static std::vector<std::string> s_FinalLog;
    static bool s_DestroyedByOwner;
    // Whether its render thread (or, for a device no other thread called, any thread named as the
    // render thread) was still in the process when the device was destroyed.
    static bool s_RenderThreadAliveAtDestruction;

    // What the operations that every back end supplies do here (their names are logged first).
    template <class R, class Tag, class... P>
    R Behave(Tag, P&&...)
    {
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
    template <class R>
    R Behave(GfxOpCreateBuffer, const GfxBufferDesc& desc, const void* initialData, uint32_t);
    template <class R>
    R Behave(GfxOpGetVertexDeclaration, const VertexChannelLayout& layout);
    template <class R>
    R Behave(GfxOpUpdateBuffer, GfxBuffer* buffer, const void* data, uint32_t);
    template <class R>
    R Behave(GfxOpBeginBufferWrite, GfxBuffer* buffer, size_t offset, size_t size);
    template <class R>
    R Behave(GfxOpEndBufferWrite, GfxBuffer* buffer, size_t bytesWritten);
    template <class R>
    R Behave(GfxOpDeleteBuffer, GfxBuffer* buffer);
    template <class R>
    R Behave(GfxOpRenderSurfaceStructMemorySize, bool) { return sizeof(RenderSurfaceBase) + 16; }
    template <class R>
    R Behave(GfxOpCreateColorRenderSurfacePlatform, RenderSurfaceBase*, uint32_t) { return true; }
    template <class R>
    R Behave(GfxOpCreateDepthRenderSurfacePlatform, RenderSurfaceBase*, uint32_t) { return true; }
    template <class R>
    R Behave(GfxOpSetRenderTargetsImpl, const GfxRenderTargetSetup& setup);
    template <class R>
    R Behave(GfxOpGetActiveRenderColorSurface, int32_t index) { return index >= 0 && index < 8 ? m_Targets.color[index] : nullptr; }
    template <class R>
    R Behave(GfxOpGetActiveRenderDepthSurface) { return m_Targets.depth; }
    template <class R>
    R Behave(GfxOpGetActiveRenderTargetCount) { return m_Targets.colorCount; }
    template <class R>
    R Behave(GfxOpSetViewport, const RectInt& rect) { m_Viewport = rect; }
    template <class R>
    R Behave(GfxOpGetViewport) { return m_Viewport; }
    template <class R>
    R Behave(GfxOpSetScissorRect, const RectInt& rect) { m_Scissor = rect; m_ScissorOn = true; }
    template <class R>
    R Behave(GfxOpDisableScissor) { m_ScissorOn = false; }
    template <class R>
    R Behave(GfxOpIsScissorEnabled) { return m_ScissorOn; }
    template <class R>
    R Behave(GfxOpGetScissorRect) { return m_Scissor; }
    template <class R>
    R Behave(GfxOpSetWireframe, bool wire) { m_Wireframe = wire; }
    template <class R>
    R Behave(GfxOpGetWireframe) { return m_Wireframe; }
    template <class R>
    R Behave(GfxOpSetSRGBWrite, bool enable) { m_SRGB = enable; }
    template <class R>
    R Behave(GfxOpGetSRGBWrite) { return m_SRGB; }
    template <class R>
    R Behave(GfxOpSetUserBackfaceMode, bool enable) { m_UserBackface = enable; }
    template <class R>
    R Behave(GfxOpSetForceCullMode, int32_t mode) { m_ForcedCullMode = mode; }
    template <class R>
    R Behave(GfxOpCreateDynamicVBO);
    template <class R>
    R Behave(GfxOpCreateBlendState, const GfxBlendState& state) { return MakeState<DeviceBlendState>(state); }
    template <class R>
    R Behave(GfxOpCreateDepthState, const GfxDepthState& state) { return MakeState<DeviceDepthState>(state); }
    template <class R>
    R Behave(GfxOpCreateStencilState, const GfxStencilState& state) { return MakeState<DeviceStencilState>(state); }
    template <class R>
    R Behave(GfxOpCreateRasterState, const GfxRasterState& state) { return MakeState<DeviceRasterState>(state); }
    template <class R>
    R Behave(GfxOpUploadTexture2D, TextureID, const uint8_t* data, size_t size, int32_t, int32_t, int32_t, int32_t,
             uint32_t);
    template <class R>
    R Behave(GfxOpSetShaderPropertiesCopied, const ShaderPropertySheet& properties);
    template <class R>
    R Behave(GfxOpUploadTextureCube, TextureID, const uint8_t* data, size_t size, int32_t, int32_t, int32_t, uint32_t);

private:
    template <class State, class Desc>
    State* MakeState(const Desc& desc);
    void Log(const char* name, bool checkOwner = true) const;
    void Append(const std::string& detail) const;

    std::atomic<bool> m_Logging{false};
    std::atomic<uint32_t> m_DelayMicroseconds{0};
    mutable std::mutex m_Mutex;
    mutable std::vector<std::string> m_Log;
    mutable std::atomic<int32_t> m_ForeignCalls{0};
    mutable std::string m_FirstForeign;
    mutable std::thread::id m_LastThread;
    // The thread that made it, and the kernel id of the first other thread that called it (its
    // render thread, in a threaded client), for the destructor's check.
    std::thread::id m_MadeOn = std::this_thread::get_id();
    mutable std::atomic<pid_t> m_RenderThreadTid{0};
    std::map<std::string, void*> m_States;
    std::map<GfxBuffer*, std::vector<uint8_t>> m_Buffers;
    // Its own declarations, one per layout (the bytes as the key).
    std::map<std::string, std::unique_ptr<VertexDeclaration>> m_Declarations;
    std::map<GfxBuffer*, size_t> m_OpenWrites;
    std::vector<std::vector<uint8_t>> m_ConstantUpdates;
    GfxRenderTargetSetup m_Targets;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorOn = false;
    bool m_Wireframe = false;
    bool m_SRGB = false;
};
