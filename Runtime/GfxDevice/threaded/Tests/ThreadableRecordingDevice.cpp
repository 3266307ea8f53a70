/*
 * Each device operation is expanded from a shared operation list into a method that first passes
 * through Log and then either goes on to the base class or is answered by a Behave overload from
 * CPU memory. Log checks the calling thread and adds the operation's name; Detail and Behave then
 * hang digests of the delivered bytes onto that newest entry through Append. One mutex guards the
 * log, the declarations and the constant updates, because tests read them while another thread may
 * be calling. The destructor leaves its findings in statics.
 */
#include "Runtime/GfxDevice/threaded/Tests/ThreadableRecordingDevice.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Tests/TaskList.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

// These are static so that a test can read them once the device is gone; the next device destroyed
// overwrites them.
std::thread::id ThreadableRecordingDevice::s_DestroyedOn;
std::vector<std::string> ThreadableRecordingDevice::s_FinalLog;
bool ThreadableRecordingDevice::s_DestroyedByOwner = false;
bool ThreadableRecordingDevice::s_RenderThreadAliveAtDestruction = false;

namespace
{
// Returns ":size:hash", so uploads can be compared without keeping their bytes. Twenty bytes take
// two 8-byte steps and four single ones. With size 0 neither loop runs and data is not read, so
// null is fine there.
std::string Digest(const void* data, size_t size)
{
    // Eight bytes a step, then the tail: cheap enough for 20 MB uploads under the sanitizers.
    uint64_t hash = 1469598103934665603ull;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        uint64_t word;
        // Copied rather than read through a cast pointer, since the data may have any alignment.
        memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
        // Multiplying carries changes only towards the high bits; this brings them back down to
        // the low ones.
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return ":" + std::to_string(size) + ":" + std::to_string(hash);
}

// Calls the client makes on the real device on its own, not on the caller's behalf, and those it
// keeps to itself (CPU fences are counted by the worker, the threading query is the client's).
bool IsClientOwnCall(const char* name)
{
    // The names are the operation list's own identifiers turned into strings, so a renamed
    // operation has to be renamed here too, or it starts to appear in the log.
    return strcmp(name, "AcquireThreadOwnership") == 0 || strcmp(name, "ReleaseThreadOwnership") == 0 ||
           strcmp(name, "InsertCPUFence") == 0 || strcmp(name, "WaitOnCPUFence") == 0 ||
           strcmp(name, "GetNextCPUFence") == 0 || strcmp(name, "IsThreadedRenderingActive") == 0 ||
           strcmp(name, "IsValidState") == 0 ||
           strcmp(name, "SkipsPlayerLoopRender") == 0 || strcmp(name, "GetBackBufferColorSurface") == 0 ||
           strcmp(name, "GetBackBufferDepthSurface") == 0;
}
// Safe on any thread (the client asks these directly).
bool IsAnyThreadCall(const char* name)
{
    // GetVertexDeclaration is free of the ownership check only; unlike the client's own calls it
    // is still delayed and logged.
    return strcmp(name, "IsValidState") == 0 || strcmp(name, "GetVertexDeclaration") == 0 || IsClientOwnCall(name);
}
}  // namespace

ThreadableRecordingDevice::ThreadableRecordingDevice() : GfxThreadableDevice(MemLabel::GfxDevice)
{
    m_Renderer = kGfxRendererMetal;
}

ThreadableRecordingDevice::~ThreadableRecordingDevice()
{
    s_DestroyedOn = std::this_thread::get_id();
    s_DestroyedByOwner = IsRealGfxDeviceThreadOwner();
    // Its own render thread (the thread that called it besides its maker's), or without one any
    // thread named as a render thread.
    const pid_t renderThread = m_RenderThreadTid.load();
    s_RenderThreadAliveAtDestruction =
        renderThread != 0 ? CountOnceJoined([renderThread] { return TaskListed(renderThread) ? 1 : 0; }) != 0
                          : CountTasksNamed("VexraGfxDevice", true) != 0;
    s_FinalLog = GetLog();
    // The log was copied just above, before the teardown, whose own operations are not calls the
    // client made.
    m_Logging = false;
    // This has to happen here and not in the base destructor: operations called from here still
    // reach this class's overrides, and its maps still exist.
    EndGeometryJobFrame();
    ReleaseDynamicVBO();
    ReleaseDefaultBuffers();
    // The map holds plain void pointers, which free can take because MakeState got them from
    // malloc.
    for (auto& entry : m_States)
        free(entry.second);
    // DeleteBuffer removes its entry, so only buffers nobody deleted are left.
    for (auto& entry : m_Buffers)
        delete entry.first;
}

void ThreadableRecordingDevice::Log(const char* name, bool) const
{
    // Ownership is checked before any early return, so foreign calls are counted even while
    // logging is off.
    if (!IsAnyThreadCall(name) && !IsRealGfxDeviceThreadOwner())
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Count and name change under one lock, so the name kept belongs to the call that raised
        // the count from 0.
        if (m_ForeignCalls++ == 0)
            m_FirstForeign = name;
    }
    // Stored ahead of the return below, so a thread whose first call is the ownership hand-over is
    // noticed too. It is the kernel's id because the destructor looks the thread up among the
    // process's tasks.
    if (m_RenderThreadTid.load(std::memory_order_relaxed) == 0 && std::this_thread::get_id() != m_MadeOn)
        m_RenderThreadTid.store(gettid());
    if (IsClientOwnCall(name))
        return;
    // Sleeps without holding the mutex, so a test can still read the log during a slow call.
    if (const uint32_t delay = m_DelayMicroseconds)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    if (!m_Logging)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Log.emplace_back(name);
    // Set together with the entry, so it names the thread of the last logged call, not of the last
    // call made.
    m_LastThread = std::this_thread::get_id();
}

// Extends the newest entry, turning "UpdateBuffer" into "UpdateBuffer:16:" and a hash, so it must
// run after Log for the same operation and before another one is logged. It takes m_Mutex, which
// is not recursive: callers must have released it.
void ThreadableRecordingDevice::Append(const std::string& detail) const
{
    if (!m_Logging)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Log.empty())
        m_Log.back() += detail;
}

std::vector<std::string> ThreadableRecordingDevice::GetLog() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Log;
}

// Empty as long as no foreign call was made.
std::string ThreadableRecordingDevice::GetFirstForeignCall() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_FirstForeign;
}

std::thread::id ThreadableRecordingDevice::GetLastThread() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastThread;
}

// Null for a buffer this device did not create or has already deleted. The pointer holds until the
// buffer is deleted, as its bytes are never resized after creation.
uint8_t* ThreadableRecordingDevice::GetBufferData(GfxBuffer* buffer) const
{
    auto found = m_Buffers.find(buffer);
    return found != m_Buffers.end() ? const_cast<uint8_t*>(found->second.data()) : nullptr;
}

// Equal descriptions get the same state pointer back, compared by their raw bytes. The device
// keeps ownership until its destructor.
template <class State, class Desc>
State* ThreadableRecordingDevice::MakeState(const Desc& desc)
{
    std::string key(reinterpret_cast<const char*>(&desc), sizeof(desc));
    key.insert(0, 1, static_cast<char>(sizeof(Desc)));
    void*& slot = m_States[key];
    if (slot == nullptr)
    {
        auto* state = static_cast<State*>(malloc(sizeof(State)));
        state->source = desc;
        slot = state;
    }
    return static_cast<State*>(slot);
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpGetVertexDeclaration, const VertexChannelLayout& layout)
{
    // Locked because this operation may come from any thread. The declaration sits behind a
    // unique_ptr, so its address stays the same as the map grows.
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::unique_ptr<VertexDeclaration>& declaration =
        m_Declarations[std::string(reinterpret_cast<const char*>(&layout), sizeof(layout))];
    if (declaration == nullptr)
        declaration = std::make_unique<VertexDeclaration>(layout);
    return declaration.get();
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpCreateBuffer, const GfxBufferDesc& desc, const void* initialData, uint32_t)
{
    auto* buffer = new GfxBuffer();
    buffer->desc = desc;
    std::vector<uint8_t>& bytes = m_Buffers[buffer];
    // Zeroed first, so a buffer made without initial data has known contents; in that case the log
    // entry gets no digest.
    bytes.assign(desc.size, 0);
    if (initialData != nullptr)
    {
        memcpy(bytes.data(), initialData, desc.size);
        Append(Digest(initialData, desc.size));
    }
    return buffer;
}

// Always replaces the whole buffer, so data must hold desc.size bytes. Null data or an unknown
// buffer changes nothing and leaves the entry without a digest.
template <class R>
R ThreadableRecordingDevice::Behave(GfxOpUpdateBuffer, GfxBuffer* buffer, const void* data, uint32_t)
{
    if (data == nullptr || m_Buffers.count(buffer) == 0)
        return;
    memcpy(m_Buffers[buffer].data(), data, buffer->desc.size);
    Append(Digest(data, buffer->desc.size));
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpBeginBufferWrite, GfxBuffer* buffer, size_t offset, size_t size)
{
    auto found = m_Buffers.find(buffer);
    // Subtracting instead of adding offset and size keeps the test from overflowing: with 100
    // bytes, offset 90 and size 20, 20 exceeds the 10 left and the answer is null.
    if (found == m_Buffers.end() || offset > found->second.size() || size > found->second.size() - offset)
        return nullptr;
    // EndBufferWrite is not told the offset, so it is kept here, one open write per buffer.
    m_OpenWrites[buffer] = offset;
    return found->second.data() + offset;
}

// The digest is taken at the end because the caller fills the memory after BeginBufferWrite
// returned it. It covers bytesWritten bytes from the remembered offset; without an open write
// nothing happens.
template <class R>
R ThreadableRecordingDevice::Behave(GfxOpEndBufferWrite, GfxBuffer* buffer, size_t bytesWritten)
{
    auto open = m_OpenWrites.find(buffer);
    if (open == m_OpenWrites.end())
        return;
    Append(Digest(m_Buffers[buffer].data() + open->second, bytesWritten));
    m_OpenWrites.erase(open);
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpDeleteBuffer, GfxBuffer* buffer)
{
    // Only a buffer still in the map is deleted, so null, a foreign buffer or a second delete does
    // nothing.
    if (m_Buffers.erase(buffer) != 0)
        delete buffer;
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpSetRenderTargetsImpl, const GfxRenderTargetSetup& setup)
{
    // Kept for the operations that ask for the active surfaces and their count.
    m_Targets = setup;
    // Two colour targets, the first 256 wide and the second null, give ":2:256:-".
    std::string detail = ":" + std::to_string(setup.colorCount);
    for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
        detail += setup.color[i] != nullptr ? ":" + std::to_string(setup.color[i]->width) : ":-";
    Append(detail);
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpCreateDynamicVBO)
{
    // The dynamic buffer works on this device, so the destructor releases it while the device can
    // still answer.
    return VEXRA_NEW(GenericDynamicVBO, MemLabel::GfxDevice)(*this, kGfxBufferModeStream, 0, 0);
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpUploadTexture2D, TextureID, const uint8_t* data, size_t size, int32_t,
                                    int32_t, int32_t, int32_t, uint32_t)
{
    Append(Digest(data, size));
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpSetShaderPropertiesCopied, const ShaderPropertySheet& properties)
{
    // Digests the sheet's serialized contents, so the entry does not depend on where the sheet
    // lies in memory.
    std::vector<uint8_t> bytes(properties.GetSerializedSize());
    properties.Serialize(bytes.data());
    Append(Digest(bytes.data(), bytes.size()));
}

template <class R>
R ThreadableRecordingDevice::Behave(GfxOpUploadTextureCube, TextureID, const uint8_t* data, size_t size, int32_t,
                                    int32_t, int32_t, uint32_t)
{
    Append(Digest(data, size));
}

void ThreadableRecordingDevice::Detail(GfxOpDrawBuffers, GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                       int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                       VertexDeclaration* declaration)
{
    // What the draw reads: the vertex bytes of its range and its indices; a declaration by
    // whether it is one of this device's own.
    std::string detail;
    if (declaration != nullptr)
    {
        // The lock ends with this block, before Append takes the same mutex.
        std::lock_guard<std::mutex> lock(m_Mutex);
        bool own = false;
        for (const auto& entry : m_Declarations)
            own |= entry.second.get() == declaration;
        detail += own ? ":own-declaration" : ":foreign-declaration";
    }
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        if (streamCount > 0 && m_Buffers.count(streams[0].buffer) != 0)
        {
            const std::vector<uint8_t>& bytes = m_Buffers[streams[0].buffer];
            // Adding as unsigned lets a negative baseVertex wrap to the right sum: 10 and -4 give
            // 6. With firstVertex 4, baseVertex 10, stride 16 and three vertices, bytes 224 up to
            // 272 are digested. A range beyond the buffer adds nothing.
            const size_t first = static_cast<size_t>(ranges[r].firstVertex + static_cast<uint32_t>(ranges[r].baseVertex)) *
                                 streams[0].stride;
            const size_t count = static_cast<size_t>(ranges[r].vertexCount) * streams[0].stride;
            if (first + count <= bytes.size())
                detail += Digest(bytes.data() + first, count);
        }
        if (indexBuffer != nullptr && m_Buffers.count(indexBuffer) != 0)
        {
            const std::vector<uint8_t>& bytes = m_Buffers[indexBuffer];
            const size_t first = ranges[r].firstIndexByte;
            // Indices count as two bytes each, while the start is already in bytes: start 12 with
            // six indices covers bytes 12 up to 24.
            const size_t count = static_cast<size_t>(ranges[r].indexCount) * 2;
            if (first + count <= bytes.size())
                detail += Digest(bytes.data() + first, count);
        }
    }
    Append(detail);
}

// One buffer not in the map, null included, is enough to mark the job as foreign.
void ThreadableRecordingDevice::Detail(GfxOpSkinOnGPU, const GPUSkinJob& job)
{
    bool own = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (GfxBuffer* buffer : {job.source, job.boneWeights, job.destination})
            own &= m_Buffers.count(buffer) != 0;
    }
    Append(own ? ":own-buffers" : ":foreign-buffers");
}

void ThreadableRecordingDevice::Detail(GfxOpUpdateConstantBuffer, int32_t, size_t size, const void* data)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Kept whether or not logging is on. Null data still adds an empty entry, so the number of
    // updates stays right.
    m_ConstantUpdates.emplace_back(bytes, bytes + (data != nullptr ? size : 0));
}

void ThreadableRecordingDevice::Detail(GfxOpSetComputeBufferData, ComputeBufferID, const void* data, size_t size)
{
    Append(Digest(data, size));
}

std::vector<std::vector<uint8_t>> ThreadableRecordingDevice::GetConstantUpdates() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ConstantUpdates;
}

// Detail runs before the base class, so its text lands on this operation's entry before the base
// can log further operations. A Detail overload must take exactly the operation's parameter types;
// if one needs a conversion, the catch-all template matches better and the detail is silently
// lost. GetVertexDeclaration skips the base, so that its declarations are this device's own.
#define VEXRA_TEST_OPERATION_BASE(result, name, parameters, arguments, qualifier)                   \
    result ThreadableRecordingDevice::name parameters qualifier                                     \
    {                                                                                               \
        Log(#name);                                                                                 \
        auto& self = const_cast<ThreadableRecordingDevice&>(*this);                                 \
        [&self](auto&&... forwarded) { self.Detail(GfxOp##name{}, forwarded...); } arguments;       \
        return [&self](auto&&... forwarded) -> result {                                             \
            if constexpr (std::is_same_v<GfxOp##name, GfxOpGetVertexDeclaration>)                   \
                return self.template Behave<result>(GfxOp##name{}, forwarded...);                   \
            else                                                                                    \
                return self.GfxThreadableDevice::name(forwarded...);                                \
        } arguments;                                                                                \
    }
// For operations without a base implementation. One that has no Behave overload of its own falls
// to the template that returns a default value.
#define VEXRA_TEST_OPERATION_PURE(result, name, parameters, arguments, qualifier)                       \
    result ThreadableRecordingDevice::name parameters qualifier                                         \
    {                                                                                                   \
        Log(#name);                                                                                     \
        auto& self = const_cast<ThreadableRecordingDevice&>(*this);                                     \
        return [&self](auto&&... forwarded) -> result {                                                 \
            return self.template Behave<result>(GfxOp##name{}, forwarded...);                           \
        } arguments;                                                                                    \
    }
// The kind, BASE or PURE, picks the macro by its name. The header expands the same list into
// declarations, so a new operation gets both without a change here.
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    VEXRA_TEST_OPERATION_##kind(result, name, parameters, arguments, qualifier)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION
