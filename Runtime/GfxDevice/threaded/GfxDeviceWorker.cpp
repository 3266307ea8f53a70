/*
 * Replays recorded gfx commands on the real device. Run loops over RunCommand, which reads a
 * command id and dispatches to a Replay method that decodes the arguments in the order they were
 * written and makes the call. They share m_Reader, which reads the main ring, a display list's
 * bytes or a job's stream, whichever was entered last. A bad read or value marks the reader as
 * failed, and RunCommand then turns that into Stop, which ends the loop and wakes the waiting
 * clients. StartThread hands the device to the render thread, the quit command lets go of it, and
 * JoinThread takes it back.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxJobStreamPool.h"

#include <cstdio>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandCodec.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// The reader publishes its position every this many commands (and whenever it is idle).
constexpr uint32_t kReleaseInterval = 128;

// Takes the device before it signals the start semaphore, because StartThread sleeps on that
// semaphore and its caller relies on the handover being complete.
void* WorkerThreadEntry(void* userData)
{
    auto* worker = static_cast<GfxDeviceWorker*>(userData);
    GfxDevice* real = worker->GetRealDevice();
    real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // The downcast holds only for a device that reports itself threadable, so the test has to come
    // first.
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->ThreadableDeviceHook(true);
    worker->GetStartSemaphore().Signal();
    worker->Run();
    return nullptr;
}

}  // namespace

// Everything the replay needs is allocated here, before a thread exists: one playback stream per
// display-list level and a separate one for job streams, so a list called from a job stream does
// not disturb the job's read position.
GfxDeviceWorker::GfxDeviceWorker(GfxDevice* real, ThreadedStreamBuffer* stream)
    : m_Real(real), m_Stream(stream), m_Reader(stream), m_Requests(AtomicQueue::Create()), m_Temporary(MemLabel::DynamicArray)
{
    for (ThreadedStreamBuffer*& playback : m_Playback)
        playback = VEXRA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread)();
    m_JobPlayback = VEXRA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread)();
    m_ReceivedSheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::GfxThread)(MemLabel::GfxThread);
    m_Chunks = static_cast<ChunkSlot*>(VEXRA_MALLOC(MemLabel::GfxThread, sizeof(ChunkSlot) * kChunkSlots));
    // The slots are raw memory, so they are constructed in place. The invalid id keeps a draw from
    // matching a slot that no chunk has filled yet.
    for (uint32_t i = 0; i < kChunkSlots; ++i)
        new (&m_Chunks[i]) ChunkSlot{DynamicVBOChunkHandle::kInvalidID, 0, {}};
}

// Waits for the render thread before freeing what it uses. That thread leaves Run only after the
// quit command or a failure, so one of them must have happened or this blocks.
GfxDeviceWorker::~GfxDeviceWorker()
{
    JoinThread();
    for (int32_t level = 0; level < kDisplayListLevels; ++level)
    {
        // A level still holds its list when the stream stopped in the middle of it; the reference
        // that ReplayEndDisplayList would have dropped is dropped here.
        if (m_Lists[level] != nullptr)
            m_Lists[level]->Release();
        VEXRA_DELETE(m_Playback[level], MemLabel::GfxThread);
    }
    VEXRA_DELETE(m_JobPlayback, MemLabel::GfxThread);
    // Only the queue nodes are destroyed. The requests they point to are not owned by the worker.
    while (AtomicNode* node = m_Requests->Dequeue())
        AtomicNode::Destroy(node);
    AtomicQueue::Destroy(m_Requests);
    VEXRA_FREE(MemLabel::GfxThread, m_Chunks);
    m_ReceivedSheet->Release(MemLabel::GfxThread);
}

// Must not be called while a thread exists. The device is released on this thread first, since the
// new thread acquires it as its first step.
void GfxDeviceWorker::StartThread()
{
    VEXRA_ASSERT(m_Thread == nullptr);
    m_Thread = VEXRA_NEW(Thread, MemLabel::GfxThread)();
    m_Thread->SetName("VexraGfxDeviceWorker");
    m_Thread->SetTempAllocatorSize(0x40000);
    // The new thread takes the device from here.
    m_Real->ReleaseThreadOwnership();
    m_Thread->Run(&WorkerThreadEntry, this);
    // Returns once the render thread owns the device: nothing on this thread may use it after.
    m_Start.WaitForSignal();
}

// Does nothing without a thread, so the destructor may call it after an earlier join. Afterwards
// the calling thread owns the real device.
void GfxDeviceWorker::JoinThread()
{
    if (m_Thread == nullptr)
        return;
    m_Thread->WaitForExit(false);
    VEXRA_DELETE(m_Thread, MemLabel::GfxThread);
    m_Thread = nullptr;
    m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
}

double GfxDeviceWorker::GetWaitTime() const
{
    return m_Stream->GetReaderBlockedTime();
}

void GfxDeviceWorker::ResetWaitTime()
{
    m_Stream->ResetReaderBlockedTime();
}

// Replays until quit or failure. Releasing the read position gives ring space back to the writer;
// doing it after each command would cost more, so it happens when the reader is idle and after 128
// commands in a row.
void GfxDeviceWorker::Run()
{
    uint32_t sinceRelease = 0;
    while (!HasQuit() && !HasFailed())
    {
        m_Reader.ReleaseIfIdle();
        if (!RunCommand())
            break;
        if (++sinceRelease == kReleaseInterval)
        {
            m_Reader.Release();
            sinceRelease = 0;
        }
    }
    // The last commands, quit among them, may not have been published yet because the count had
    // not reached the interval.
    m_Reader.Release();
}

// Ends the replay for good: m_Failed is never cleared here, and RunCommand refuses to read on. The
// message gives the failing command and m_LastCommand, the last one that completed.
void GfxDeviceWorker::Stop(uint32_t id, uint32_t position, const char* reason)
{
    char message[256];
    snprintf(message, sizeof(message), "Gfx command stream stopped: %s, command %u at stream position %u (Last command: %u)",
             reason, id, position, m_LastCommand);
    ErrorString(message);
    // Set before the signals below, so that a client they wake already sees the failure.
    __atomic_store_n(&m_Failed, true, __ATOMIC_RELEASE);
    // A client waiting for this command must not wait for good.
    m_Reply.Signal();
    m_Present.Signal();
    m_Fence.Signal();
}

// Replays one command from whatever stream the reader is on. False means stop: quit or failure
// came earlier, or this command failed. The quit command itself returns true, and the next check
// of HasQuit ends the loop.
bool GfxDeviceWorker::RunCommand()
{
    if (HasFailed() || HasQuit())
        return false;
    // Taken before the id is read, so an error names the start of the command and not a place
    // inside its arguments.
    const uint32_t position = m_Reader.GetPosition();
    uint32_t id = 0;
    if (!m_Reader.ReadValue(id))
    {
        Stop(id, position, m_Reader.GetError().c_str());
        return false;
    }
    switch (id)
    {
// The form in the command table picks the code for a row. LOCAL, ANSWER, DIRECT and OWNED rows
// make no case, so their ids end in the default branch as errors. MIRROR, RECORD and SUBMIT replay
// alike; REPLY also signals the client, STREAM reads a data block, and CUSTOM needs a Replay
// method of the operation's name.
#define VEXRA_WORKER_CASE_LOCAL(name, id)
#define VEXRA_WORKER_CASE_ANSWER(name, id)
#define VEXRA_WORKER_CASE_DIRECT(name, id)
#define VEXRA_WORKER_CASE_OWNED(name, id)
#define VEXRA_WORKER_CASE_MIRROR(name, id) case id: ReplayCall<false>(&GfxDevice::name); break;
#define VEXRA_WORKER_CASE_RECORD(name, id) case id: ReplayCall<false>(&GfxDevice::name); break;
#define VEXRA_WORKER_CASE_SUBMIT(name, id) case id: ReplayCall<false>(&GfxDevice::name); break;
#define VEXRA_WORKER_CASE_REPLY(name, id) case id: ReplayCall<true>(&GfxDevice::name); break;
#define VEXRA_WORKER_CASE_STREAM(name, id) case id: ReplayStreamed(&GfxDevice::name); break;
#define VEXRA_WORKER_CASE_CUSTOM(name, id) case id: Replay##name(); break;
#define VEXRA_GFX_COMMAND(name, id, form) VEXRA_WORKER_CASE_##form(name, id)
#include "Runtime/GfxDevice/threaded/GfxCommandTable.h"
#undef VEXRA_GFX_COMMAND
        case kGfxCommandQuit: ReplayQuit(); break;
        case kGfxCommandCallDisplayList: ReplayCallDisplayList(); break;
        case kGfxCommandEndDisplayList: ReplayEndDisplayList(); break;
        case kGfxCommandReleaseChunk: ReplayReleaseChunk(); break;
        case kGfxCommandDrawChunk: ReplayDrawChunk(); break;
        case kGfxCommandSwitchToJobStream: ReplaySwitchToJobStream(); break;
        case kGfxCommandReturnJobStream: ReplayReturnJobStream(); break;
        // The argument size of an unknown command is unknown too, so the start of the next one
        // cannot be found and the stream has to stop.
        default:
        {
            char message[96];
            snprintf(message, sizeof(message), "Gfx command not handled: %u", id);
            Stop(id, position, message);
            return false;
        }
    }
    // Replay methods just return when a read fails; this check is what reports it. A new Replay
    // method therefore needs no error handling beyond leaving the device alone.
    if (m_Reader.HasFailed())
    {
        Stop(id, position, m_Reader.GetError().c_str());
        return false;
    }
    m_LastCommand = id;
    return true;
}

// Deduces result and argument types from the method pointer, so the decoding follows the device's
// declaration. Changing a signature in GfxDevice changes what is read from the stream. The
// overload below exists because const methods have a different pointer type.
template <bool Reply, class R, class... A>
void GfxDeviceWorker::ReplayCall(R (GfxDevice::*method)(A...))
{
    ReplayWith<Reply, R, decltype(method), A...>(method);
}

template <bool Reply, class R, class... A>
void GfxDeviceWorker::ReplayCall(R (GfxDevice::*method)(A...) const)
{
    ReplayWith<Reply, R, decltype(method), A...>(method);
}

// Decodes the arguments, makes the call and, for a reply command, stores the result and wakes the
// client. A failed read returns without the reply signal; Stop sends it instead.
template <bool Reply, class R, class M, class... A>
void GfxDeviceWorker::ReplayWith(M method)
{
    using namespace GfxCommandCodec;
    // Braced initialisation reads the arguments in order.
    std::tuple<Stored<A, Reply>...> arguments{Decode<A, Reply>(m_Reader)...};
    using Result = std::remove_cv_t<std::remove_reference_t<R>>;
    // For a reply command with a result, the address to write it to follows the arguments in the
    // stream. A void operation has no such pointer, so none may be read.
    Result* slot = nullptr;
    if constexpr (Reply && !std::is_void_v<R>)
        slot = m_Reader.ReadPointer<Result>();
    if (m_Reader.HasFailed())
        return;
    std::apply(
        [&](auto&... stored) {
            if constexpr (std::is_void_v<R>)
                (m_Real->*method)(Use<A, Reply>(stored)...);
            else if constexpr (Reply)
                *slot = (m_Real->*method)(Use<A, Reply>(stored)...);
            else
                (m_Real->*method)(Use<A, Reply>(stored)...);
        },
        arguments);
    (void)slot;
    // Signalled after the call and the store through slot, because the client may read the result
    // as soon as it wakes.
    if constexpr (Reply)
        SignalReply();
}

// For operations that carry a block of bytes. With arguments (id, data, size), kData is 1 and
// kSize is 2: id and size are read first, then the block of that size, and its address fills the
// gap at position 1 before the call.
template <class R, class... A>
void GfxDeviceWorker::ReplayStreamed(R (GfxDevice::*method)(A...))
{
    using namespace GfxCommandCodec;
    static constexpr int kData = DataIndex<A...>();
    constexpr int kSize = SizeIndex<A...>();
    static_assert(kData >= 0 && kSize >= 0, "a streamed operation has a data pointer and a size");
    // The arguments in order, the data's place left empty; then the block.
    std::tuple<Stored<A, false>...> arguments = [this]<size_t... I>(std::index_sequence<I...>) {
        // The braces force left-to-right evaluation, which matches the order in the stream. The
        // data position takes an empty value and consumes nothing.
        return std::tuple<Stored<A, false>...>{(static_cast<int>(I) == kData ? Stored<A, false>{} : Decode<A, false>(m_Reader))...};
    }(std::index_sequence_for<A...>{});
    if (m_Reader.HasFailed())
        return;
    const uint64_t size = std::get<kSize>(arguments);
    const void* data = m_Reader.ReadDataBlock(size, false, m_Temporary);
    if (m_Reader.HasFailed())
        return;
    using DataType = std::tuple_element_t<kData, std::tuple<Stored<A, false>...>>;
    std::get<kData>(arguments) = static_cast<DataType>(data);
    std::apply([&](auto&... stored) { (m_Real->*method)(Use<A, false>(stored)...); }, arguments);
}

// ---------------------------------------------------------------------------------------------
// Render states and simple state commands

void GfxDeviceWorker::ReplayCreateBlendState()
{
    // The command carries only the client's object. The description is read from it here, so it
    // must stay alive and unchanged until this replay. Storing the real state in it lets later
    // commands that name the client's object find the real one.
    auto* state = m_Reader.ReadPointer<ThreadedBlendState>();
    if (!m_Reader.HasFailed())
        StoreRealObject(state->real, m_Real->CreateBlendState(state->source));
}

void GfxDeviceWorker::ReplayCreateDepthState()
{
    auto* state = m_Reader.ReadPointer<ThreadedDepthState>();
    if (!m_Reader.HasFailed())
        StoreRealObject(state->real, m_Real->CreateDepthState(state->source));
}

void GfxDeviceWorker::ReplayCreateStencilState()
{
    auto* state = m_Reader.ReadPointer<ThreadedStencilState>();
    if (!m_Reader.HasFailed())
        StoreRealObject(state->real, m_Real->CreateStencilState(state->source));
}

void GfxDeviceWorker::ReplayCreateRasterState()
{
    auto* state = m_Reader.ReadPointer<ThreadedRasterState>();
    if (!m_Reader.HasFailed())
        StoreRealObject(state->real, m_Real->CreateRasterState(state->source));
}

// These rows are CUSTOM because the client does extra work for them; on this side they are plain
// calls, and the methods exist only to satisfy the switch's Replay naming.
void GfxDeviceWorker::ReplaySetSRGBWrite() { ReplayCall<false>(&GfxDevice::SetSRGBWrite); }
void GfxDeviceWorker::ReplaySetUserBackfaceMode() { ReplayCall<false>(&GfxDevice::SetUserBackfaceMode); }
void GfxDeviceWorker::ReplaySetForceCullMode() { ReplayCall<false>(&GfxDevice::SetForceCullMode); }
void GfxDeviceWorker::ReplaySetWireframe() { ReplayCall<false>(&GfxDevice::SetWireframe); }
void GfxDeviceWorker::ReplaySetViewport() { ReplayCall<false>(&GfxDevice::SetViewport); }
void GfxDeviceWorker::ReplaySetScissorRect() { ReplayCall<false>(&GfxDevice::SetScissorRect); }
void GfxDeviceWorker::ReplayDisableScissor() { ReplayCall<false>(&GfxDevice::DisableScissor); }
// Unlike its neighbours this one signals a reply after the call.
void GfxDeviceWorker::ReplaySetShadersMainThread() { ReplayCall<true>(&GfxDevice::SetShadersMainThread); }
void GfxDeviceWorker::ReplayDestroyGpuProgram() { ReplayCall<false>(&GfxDevice::DestroyGpuProgram); }
void GfxDeviceWorker::ReplayBeginFrame() { m_Real->BeginFrame(); }
void GfxDeviceWorker::ReplayEndFrame() { m_Real->EndFrame(); }

// A nonzero size means the serialized sheet follows in the stream; zero marks the other form, a
// pointer to a live sheet.
void GfxDeviceWorker::ReplaySetShaderPropertiesCopied()
{
    uint64_t size = 0;
    m_Reader.ReadValue(size);
    if (m_Reader.HasFailed())
        return;
    if (size == 0)
    {
        // The client's own sheet, too large for the ring; the client waits for the reply.
        const auto* sheet = m_Reader.ReadPointer<const ShaderPropertySheet>();
        if (m_Reader.HasFailed() || sheet == nullptr)
            return;
        m_Real->SetShaderPropertiesCopied(*sheet);
        SignalReply();
        return;
    }
    // Checked while the size still has 64 bits. A size of 0x100000010 would otherwise be cut to 16
    // by the cast below and the reader would lose its place.
    if (size > m_Reader.GetStream()->GetBufferSize())
    {
        m_Reader.Fail("a property sheet larger than the command stream");
        return;
    }
    void* bytes = const_cast<void*>(m_Reader.ReadUnit(static_cast<uint32_t>(size), false));
    if (bytes == nullptr)
        return;
    if (!m_ReceivedSheet->Deserialize(bytes, size))
    {
        m_Reader.Fail("a property sheet that does not read back");
        return;
    }
    m_Real->SetShaderPropertiesCopied(*m_ReceivedSheet);
    m_ReceivedSheet->Clear(false);   // it referred to the stream's bytes
}

// The command carries one reference to the sheet, which is dropped after the call. The sender must
// have added it, or the sheet could be gone before this runs.
void GfxDeviceWorker::ReplaySetShaderPropertiesShared()
{
    auto* sheet = m_Reader.ReadPointer<ShaderPropertySheet>();
    if (m_Reader.HasFailed() || sheet == nullptr)
        return;
    m_Real->SetShaderPropertiesShared(*sheet);
    sheet->Release();
}

void GfxDeviceWorker::ReplaySetTextures()
{
    int32_t header[2] = {};
    m_Reader.ReadBytes(header, sizeof(header), false);
    // header is the first stage and the count. The count is checked before it is multiplied, since
    // a negative one would turn into a huge size.
    if (header[1] < 0 || header[1] > 256)
    {
        m_Reader.Fail("a texture binding count out of range");
        return;
    }
    const auto* textures = static_cast<const GfxTextureParam*>(m_Reader.ReadUnit(header[1] * sizeof(GfxTextureParam), false));
    if (textures != nullptr)
        m_Real->SetTextures(header[0], header[1], textures);
}

// ---------------------------------------------------------------------------------------------
// Programs and constants

void GfxDeviceWorker::ReplayCreateGpuProgram()
{
    // One request per command: a request the main thread pushes once this one is answered
    // belongs to its own, later command, after the commands recorded in between.
    AtomicNode* node = m_Requests->Dequeue();
    // The stream holds only the command id; the request itself travels through m_Requests. Both
    // sides must therefore keep one queue entry per command, in the same order.
    if (node == nullptr)
    {
        m_Reader.Fail("a program creation without its request");
        return;
    }
    auto* request = static_cast<GpuProgramRequest*>(node->GetData(0));
    // The node is only the carrier; the request outlives it.
    AtomicNode::Destroy(node);
    request->result = m_Real->CreateGpuProgram(request->programType, *request->source, *request->output);
    // Must stay the last use of request: once woken, the client may let go of it.
    request->done.Signal();
}

void GfxDeviceWorker::ReplayUpdateConstantBuffer()
{
    int32_t id = 0;
    uint64_t size = 0;
    m_Reader.ReadValue(id);
    m_Reader.ReadValue(size);
    // Without the flag no block follows in the stream, and the device gets a null pointer together
    // with the size.
    const bool hasData = m_Reader.ReadFlag();
    const void* data = hasData ? m_Reader.ReadDataBlock(size, false, m_Temporary) : nullptr;
    if (!m_Reader.HasFailed())
        m_Real->UpdateConstantBuffer(id, size, data);
}

// ---------------------------------------------------------------------------------------------
// Buffers and draws

void GfxDeviceWorker::ReplayCreateBuffer()
{
    auto* buffer = m_Reader.ReadPointer<ThreadedGfxBuffer>();
    const bool hasData = m_Reader.ReadFlag();
    uint32_t flags = 0;
    m_Reader.ReadValue(flags);
    if (m_Reader.HasFailed())
        return;
    // The block's length is not in the stream but comes from the client's buffer description, so
    // the client must have written exactly desc.size bytes.
    const void* data = hasData ? m_Reader.ReadDataBlock(buffer->desc.size, (flags & 1) != 0, m_Temporary) : nullptr;
    if (!m_Reader.HasFailed())
        StoreRealObject(buffer->real, m_Real->CreateBuffer(buffer->desc, data, flags));
}

void GfxDeviceWorker::ReplayUpdateBuffer()
{
    auto* buffer = m_Reader.ReadPointer<ThreadedGfxBuffer>();
    // The words are the flags, then whether a data block follows.
    uint32_t words[2] = {};
    m_Reader.ReadBytes(words, sizeof(words), false);
    if (m_Reader.HasFailed())
        return;
    const void* data = words[1] != 0 ? m_Reader.ReadDataBlock(buffer->desc.size, (words[0] & 1) != 0, m_Temporary) : nullptr;
    if (!m_Reader.HasFailed())
        m_Real->UpdateBuffer(ResolveRealObject(static_cast<GfxBuffer*>(buffer)), data, words[0]);
}

// Replays a whole buffer write as one command: it opens the range on the real buffer, copies the
// recorded bytes in and closes it.
void GfxDeviceWorker::ReplayEndBufferWrite()
{
    auto* buffer = m_Reader.ReadPointer<ThreadedGfxBuffer>();
    uint64_t offset = 0, bytes = 0;
    m_Reader.ReadValue(offset);
    m_Reader.ReadValue(bytes);
    if (m_Reader.HasFailed())
        return;
    // With a size of 100, offset 90 and 20 bytes, 20 is more than the 10 that remain, so the write
    // is refused. Offset 100 with 0 bytes passes. A refused write is reported but does not stop
    // the stream.
    const uint64_t size = buffer->desc.size;
    // Both checks without an overflow, whatever the offset.
    if (offset > size || bytes > size - offset)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        // The data still follows: read past it so the stream stays in step.
        if (bytes <= 0xFFFFFFFFull)
            m_Reader.ReadDataBlock(bytes, false, m_Temporary);
        else
            m_Reader.Fail("a buffer write larger than 4 GB");
        return;
    }
    const void* data = m_Reader.ReadDataBlock(bytes, false, m_Temporary);
    if (m_Reader.HasFailed())
        return;
    GfxBuffer* real = ResolveRealObject(static_cast<GfxBuffer*>(buffer));
    void* destination = m_Real->BeginBufferWrite(real, offset, bytes);
    if (destination != nullptr && bytes != 0)
        memcpy(destination, data, bytes);
    // When the device gave no destination, nothing was copied, so the write is closed with zero
    // bytes.
    m_Real->EndBufferWrite(real, destination != nullptr ? bytes : 0);
}

void GfxDeviceWorker::ReplayDeleteBuffer()
{
    auto* buffer = m_Reader.ReadPointer<ThreadedGfxBuffer>();
    if (m_Reader.HasFailed())
        return;
    m_Real->DeleteBuffer(ResolveRealObject(static_cast<GfxBuffer*>(buffer)));
    // The client's object is deleted here and not on the main thread, because commands recorded
    // before this one still point to it until they have been replayed.
    VEXRA_DELETE(buffer, MemLabel::GfxThread);
}

void GfxDeviceWorker::ReplayDrawBuffers()
{
    // Read as raw bytes, so its layout must match what the client writes, padding included.
    struct Header
    {
        GfxBuffer* indexBuffer;
        int32_t streamCount;
        int32_t rangeCount;
        VertexDeclaration* declaration;
    } header{};
    m_Reader.ReadBytes(&header, sizeof(header), true);
    // Bounds the counts before they are multiplied into read sizes; a negative count would become
    // a huge one.
    if (header.streamCount < 0 || header.streamCount > 16 || header.rangeCount < 0 || header.rangeCount > 65536)
    {
        m_Reader.Fail("a draw with a stream or range count out of range");
        return;
    }
    const auto* streams = static_cast<const VertexStreamSource*>(
        m_Reader.ReadUnit(header.streamCount * sizeof(VertexStreamSource), true));
    const auto* ranges = static_cast<const DrawBuffersRange*>(
        m_Reader.ReadUnit(header.rangeCount * sizeof(DrawBuffersRange), true));
    if (m_Reader.HasFailed())
        return;
    // The recorded streams are const and name the client's buffers, so they are copied into a
    // reused array where the real buffers replace them. The ranges hold no objects and are passed
    // straight from the stream.
    m_Streams.resize_uninitialized(header.streamCount);
    for (int32_t i = 0; i < header.streamCount; ++i)
    {
        m_Streams[i] = streams[i];
        m_Streams[i].buffer = ResolveRealObject(streams[i].buffer);
    }
    m_Real->DrawBuffers(ResolveRealObject(header.indexBuffer), m_Streams.data(), header.streamCount, ranges,
                        header.rangeCount, ResolveRealObject(header.declaration, *m_Real));
}

// ---------------------------------------------------------------------------------------------
// Surfaces and targets

void GfxDeviceWorker::ReplayAllocRenderSurface()
{
    auto* surface = m_Reader.ReadPointer<ThreadedRenderSurface>();
    const bool color = m_Reader.ReadFlag();
    if (!m_Reader.HasFailed())
        StoreRealObject(surface->real, m_Real->AllocRenderSurface(color));
}

void GfxDeviceWorker::ReplayDeallocRenderSurface()
{
    auto* surface = m_Reader.ReadPointer<ThreadedRenderSurface>();
    if (m_Reader.HasFailed())
        return;
    // The real surface may be missing, but the client's record is freed either way.
    if (RenderSurfaceBase* real = LoadRealObject(surface->real))
        m_Real->DeallocRenderSurface(real);
    VEXRA_FREE(MemLabel::GfxThread, surface);
}

namespace
{
// Reads the client's description and flags and copies the description over the real surface's base
// part. False means the device call is skipped. A surface without a real object does not fail the
// stream: its arguments have been read by then, so the next command starts in the right place.
bool ReadSurfaceCreation(GfxCommandReader& reader, RenderSurfaceBase*& real, uint32_t& flags)
{
    auto* surface = reader.ReadPointer<ThreadedRenderSurface>();
    RenderSurfaceBase desc{};
    reader.ReadValue(desc);
    reader.ReadValue(flags);
    if (reader.HasFailed())
        return false;
    real = LoadRealObject(surface->real);
    if (real == nullptr)
        return false;
    memcpy(real, &desc, sizeof(desc));
    return true;
}
}  // namespace

void GfxDeviceWorker::ReplayCreateColorRenderSurfacePlatform()
{
    RenderSurfaceBase* real = nullptr;
    uint32_t flags = 0;
    if (ReadSurfaceCreation(m_Reader, real, flags))
        m_Real->CreateColorRenderSurfacePlatform(real, flags);
}

void GfxDeviceWorker::ReplayCreateDepthRenderSurfacePlatform()
{
    RenderSurfaceBase* real = nullptr;
    uint32_t flags = 0;
    if (ReadSurfaceCreation(m_Reader, real, flags))
        m_Real->CreateDepthRenderSurfacePlatform(real, flags);
}

void GfxDeviceWorker::ReplayCopyRenderSurfaceDesc()
{
    ReplayCall<false>(&GfxDevice::CopyRenderSurfaceDesc);
}

void GfxDeviceWorker::ReplaySetRenderTargetsImpl()
{
    // A local copy, so replacing the client's surface handles with the real ones leaves the
    // recorded bytes as they were. That matters inside a display list, which can be replayed
    // again.
    GfxRenderTargetSetup setup;
    m_Reader.ReadValue(setup);
    if (m_Reader.HasFailed())
        return;
    for (RenderSurfaceHandle& color : setup.color)
        color = ResolveRealObject(color);
    setup.depth = ResolveRealObject(setup.depth);
    m_Real->SetRenderTargetsImpl(setup);
}

// ---------------------------------------------------------------------------------------------
// Textures

void GfxDeviceWorker::ReplayUploadTexture2D()
{
    // Read as one value, so order and types of the fields must match the client's. The size is 32
    // bits wide here.
    struct Header
    {
        uint32_t texture;
        uint32_t size;
        int32_t format, width, height, mipCount;
        uint32_t uploadFlags;
    } header{};
    m_Reader.ReadValue(header);
    if (m_Reader.HasFailed())
        return;
    // A block handed over by pointer may be null (an empty upload): only a failed read stops it.
    const void* data = m_Reader.ReadDataBlock(header.size, (header.uploadFlags & 1) != 0, m_Temporary);
    if (!m_Reader.HasFailed())
        m_Real->UploadTexture2D(header.texture, static_cast<const uint8_t*>(data), header.size, header.format,
                                header.width, header.height, header.mipCount, header.uploadFlags);
}

// ---------------------------------------------------------------------------------------------
// Frames and synchronisation

void GfxDeviceWorker::ReplayPresentFrameWithIndex()
{
    // One command serves both kinds of present: kind 0 takes argument as the display, another kind
    // takes it as the index.
    GfxPresentRecord record{};
    m_Reader.ReadValue(record);
    if (m_Reader.HasFailed())
        return;
    if (record.kind == 0)
        m_Real->PresentFrame(record.argument);
    else
        m_Real->PresentFrameWithIndex(record.argument);
    // The count first: a client woken by the signal finds the present counted.
    __atomic_store_n(&m_LastPresentCount, record.count, __ATOMIC_SEQ_CST);
    if (record.signal != 0)
        m_Present.Signal();
}

// Publishes the read position first, so a client woken by the fence also finds the ring space
// before it free.
void GfxDeviceWorker::ReplayInsertCPUFence()
{
    m_Reader.Release();
    uint32_t count = GetCompletedFences() + 1;
    // Zero is skipped when the counter wraps: after 0xFFFFFFFF comes 1. The client must number its
    // fences the same way. Load and store are separate steps, which works only while a single
    // thread replays.
    if (count == 0)
        count = 1;
    __atomic_store_n(&m_CompletedFences, count, __ATOMIC_RELEASE);
    m_Fence.Signal();
}

void GfxDeviceWorker::ReplayAcquireThreadOwnership()
{
    // The main thread borrows the device: let go of it and tell the client.
    m_Real->ReleaseThreadOwnership();
    SignalReply();
}

// The main thread gives the device back. It must have released it before sending this; the reply
// tells it that the render thread owns the device again.
void GfxDeviceWorker::ReplayReleaseThreadOwnership()
{
    m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    SignalReply();
}

// The wait time restarts with the frame's statistics, so that ReplayEndFrameStats subtracts only
// what was waited since then. A frame time of 0.016 with 0.005 waited becomes 0.011.
void GfxDeviceWorker::ReplayBeginFrameStats()
{
    m_Real->BeginFrameStats();
    ResetWaitTime();
}

void GfxDeviceWorker::ReplayEndFrameStats()
{
    m_Real->EndFrameStats();
    // The render thread's frame time leaves out the time it waited for commands.
    m_Real->GetFrameStats().frameTime -= static_cast<float>(GetWaitTime());
}

// The lock covers both the update and the copy, so a reader of m_StatsCopy that takes the same
// mutex does not see a half-written one.
void GfxDeviceWorker::ReplaySynchronizeStats()
{
    Mutex::AutoLock lock(m_StatsMutex);
    m_Real->SynchronizeStats();
    m_StatsCopy = m_Real->GetFrameStats();
}

// The device is released before m_Quit is set and the reply sent. The worker must outlive the
// reply, because Run still publishes its position before the thread exits.
void GfxDeviceWorker::ReplayQuit()
{
    // The device goes back to whoever joins this thread; nothing is read after quit.
    if (m_Thread != nullptr)
        m_Real->ReleaseThreadOwnership();
    __atomic_store_n(&m_Quit, true, __ATOMIC_RELEASE);
    SignalReply();
}

// ---------------------------------------------------------------------------------------------
// Display lists

void GfxDeviceWorker::EnterDisplayList(ThreadedDisplayList* list)
{
    // Takes over one reference to list, which ReplayEndDisplayList drops; on this error path it is
    // dropped at once. Levels count from 0, so the call that finds m_Depth already at the limit is
    // the one refused.
    if (m_Depth >= kDisplayListLevels)
    {
        m_Reader.Fail("display lists nested deeper than four levels");
        list->Release();
        return;
    }
    // Keeps the list alive while the playback stream points into its bytes.
    m_Lists[m_Depth] = list;
    ThreadedStreamBuffer* playback = m_Playback[m_Depth];
    playback->InitForReading(list->GetBytes().data(), static_cast<uint32_t>(list->GetBytes().size()));
    ++m_Depth;
    // Data inside a list is read in place: its bytes are already in memory.
    m_Reader.SetStream(playback);
    m_Reader.SetInlineBlocks(true);
}

// Writes this call's values into the list, then moves the reader into it; the list's own commands
// run through later RunCommand calls. A call from outside any list uses up the reference the
// command carries.
void GfxDeviceWorker::ReplayCallDisplayList()
{
    auto* list = m_Reader.ReadPointer<ThreadedDisplayList>();
    if (m_Reader.HasFailed() || list == nullptr)
    {
        m_Reader.Fail("a display-list call without its list");
        return;
    }
    // The values of this call, one block per patched kind, into the list's bytes.
    for (int32_t kind = 0; kind < kGfxPatchKindCount; ++kind)
    {
        // A kind without patches has no block in the stream. The client must write the others in
        // this same order.
        if (list->GetPatches().records[kind].empty())
            continue;
        const uint64_t size = list->GetBlockSize(kind);
        // A size beyond 32 bits gives a null block and so fails, instead of being cut short by the
        // cast.
        const auto* block = static_cast<const uint8_t*>(size <= 0xFFFFFFFFull ? m_Reader.ReadUnit(static_cast<uint32_t>(size), false) : nullptr);
        if (block == nullptr || !list->ApplyKind(kind, block))
        {
            m_Reader.Fail("display-list values that do not fit the list");
            return;
        }
    }
    // A call replayed from another list's bytes holds the list for this replay only.
    if (m_Depth > 0)
        list->Retain();
    EnterDisplayList(list);
}

// Returns the reader to where the call was made: from depth 2 to the playback stream of level 0,
// from depth 1 to the top stream.
void GfxDeviceWorker::ReplayEndDisplayList()
{
    if (m_Depth == 0)
    {
        m_Reader.Fail("the end of a display list outside one");
        return;
    }
    --m_Depth;
    ThreadedDisplayList* list = m_Lists[m_Depth];
    m_Lists[m_Depth] = nullptr;
    m_Reader.SetStream(m_Depth > 0 ? m_Playback[m_Depth - 1] : GetTopStream());
    // Blocks stay inline while the outer stream is a list or a job stream; only the main ring goes
    // back to the other form.
    m_Reader.SetInlineBlocks(m_Depth > 0 || m_JobStream != nullptr);
    m_Reader.Release();
    // Dropped last, when the reader no longer points into the list's bytes, since this may be the
    // final reference.
    if (list != nullptr)
        list->Release();
}

// Moves the reader from the main ring into a stream filled by a job. Job streams do not nest and
// cannot start inside a list, but a list may be called from within one.
void GfxDeviceWorker::ReplaySwitchToJobStream()
{
    auto* job = m_Reader.ReadPointer<ThreadedStreamBuffer>();
    if (m_Reader.HasFailed() || job == nullptr)
        return;
    if (m_Depth > 0 || m_JobStream != nullptr)
    {
        m_Reader.Fail("a job stream named inside a display list or another job stream");
        return;
    }
    // The job wrote the whole stream before it was named: it is read in place, data inline.
    m_JobStream = job;
    m_JobPlayback->InitForReading(job->GetBuffer(), job->GetWrittenSize());
    m_Reader.SetStream(m_JobPlayback);
    m_Reader.SetInlineBlocks(true);
}

// Read from the job stream itself, as its last command. The pointer must equal the one given at
// the switch, and lists called inside must have ended.
void GfxDeviceWorker::ReplayReturnJobStream()
{
    auto* job = m_Reader.ReadPointer<ThreadedStreamBuffer>();
    if (m_Reader.HasFailed())
        return;
    if (m_JobStream == nullptr || m_Depth > 0 || job != m_JobStream)
    {
        m_Reader.Fail("a job stream's end outside that job stream");
        return;
    }
    m_JobStream = nullptr;
    ReturnJobStream(job);
    m_Reader.SetStream(m_Stream);
    m_Reader.SetInlineBlocks(false);
    m_Reader.Release();
}

// Replays a list to its end before returning. The extra reference balances the one its end command
// drops, so the caller keeps its own. Nested lists raise the depth above outer + 1 and come back,
// so the loop ends when this list does, or on a failure. If the list could not be entered, the
// depth is unchanged and the loop does not run.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    list->Retain();
    const int32_t outer = m_Depth;
    EnterDisplayList(list);
    while (m_Depth > outer && RunCommand())
    {
    }
}

// ---------------------------------------------------------------------------------------------
// Dynamic geometry

void GfxDeviceWorker::ReplayReleaseChunk()
{
    GfxChunkRelease record{};
    m_Reader.ReadBytes(&record, sizeof(record), true);
    if (m_Reader.HasFailed())
        return;
    // Widened before multiplying: 100,000,000 vertices of 64 bytes are 6,400,000,000 bytes, which
    // would wrap in 32 bits and pass the check. Indices take 2 bytes each.
    const uint64_t vertexBytes = static_cast<uint64_t>(record.vertexCount) * record.stride;
    const uint64_t indexBytes = static_cast<uint64_t>(record.indexCount) * 2;
    if (vertexBytes > 0xFFFFFFFFull)
    {
        m_Reader.Fail("a dynamic chunk larger than 4 GB");
        return;
    }
    DynamicVBOChunkHandle real;
    DynamicVBO* vbo = nullptr;
    // Without a valid device or a chunk from it, vbo stays null; the data is then read but not
    // copied.
    if (m_Real->IsValidState())
    {
        vbo = &m_Real->GetDynamicVBO();
        if (!vbo->GetChunk(record.stride, record.vertexCount, record.indexCount, record.topology, &real))
            vbo = nullptr;
    }
    // The data is read in any case, so the stream stays in step.
    const void* vertices = m_Reader.ReadDataBlock(vertexBytes, false, m_Temporary);
    // The vertices must be copied before the indices are read, as both reads are given m_Temporary
    // and the second may overwrite the first.
    if (vbo != nullptr && vertices != nullptr && real.vertexData != nullptr && vertexBytes != 0)
        memcpy(real.vertexData, vertices, vertexBytes);
    if (record.indexCount != 0)
    {
        const void* indices = m_Reader.ReadDataBlock(indexBytes, false, m_Temporary);
        if (vbo != nullptr && indices != nullptr && real.indexData != nullptr)
            memcpy(real.indexData, indices, indexBytes);
    }
    // Leaving here does not touch the slot, so a later draw of this chunk finds no match and is
    // skipped.
    if (m_Reader.HasFailed() || vbo == nullptr)
        return;
    vbo->ReleaseChunk(real, record.vertexCount, record.indexCount);
    // Chunks whose ids are a multiple of kChunkSlots apart share a slot, and the newer one
    // replaces the older. A chunk can be drawn only until that happens.
    ChunkSlot& slot = m_Chunks[record.id % kChunkSlots];
    slot.id = record.id;
    slot.frame = record.frame;
    slot.real = real;
}

// Draws a chunk that ReplayReleaseChunk filled earlier in the stream, finding the real chunk by
// the client's id.
void GfxDeviceWorker::ReplayDrawChunk()
{
    GfxChunkDraw record{};
    m_Reader.ReadBytes(&record, sizeof(record), true);
    if (record.rangeCount < 0 || record.rangeCount > 65536)
    {
        m_Reader.Fail("a chunk draw with a range count out of range");
        return;
    }
    const auto* ranges = record.rangeCount != 0 ? static_cast<const DrawBuffersRange*>(m_Reader.ReadUnit(
                                                      record.rangeCount * sizeof(DrawBuffersRange), true))
                                                : nullptr;
    // Tested after the ranges are read, so that skipping the draw on an invalid device leaves the
    // reader at the next command.
    if (m_Reader.HasFailed() || !m_Real->IsValidState())
        return;
    // The slot index alone is ambiguous, so the full id and the frame must match too; otherwise
    // the slot holds another chunk or one from another frame.
    const ChunkSlot& slot = m_Chunks[record.id % kChunkSlots];
    if (slot.id != record.id || slot.frame != record.frame)
        return;   // its data never reached the real buffer
    m_Real->GetDynamicVBO().DrawChunk(slot.real, record.channelMask, record.stride,
                                      ResolveRealObject(record.declaration, *m_Real), ranges,
                                      record.rangeCount);
}
