/*
 * Turns calls on a graphics device into commands for the worker that drives the real device, or
 * passes them straight on while this thread may use that device itself. The operation list expands
 * into methods whose form in the command table picks the path at compile time; operations that
 * need more than generic recording go to a Custom overload chosen by a tag type. At run time
 * m_Recording decides between recording and direct calls. Callers hold client records that are
 * linked to real objects, so direct calls resolve them first. A display list borrows the same
 * writer, pointed at a growable stream.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandCodec.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// How an operation is carried out. LOCAL runs the base class on the client; ANSWER and CUSTOM run
// a Custom overload; RECORD writes a command, SUBMIT also publishes it at once, and REPLY also
// waits for the worker. MIRROR runs the base and then records. STREAM sends its bytes as a data
// block after the other arguments. DIRECT calls the real device without a handover, while OWNED
// borrows it for the length of the call.
enum class Form
{
    LOCAL,
    ANSWER,
    CUSTOM,
    MIRROR,
    RECORD,
    SUBMIT,
    REPLY,
    STREAM,
    DIRECT,
    OWNED,
};

// Each operation's command id and form, from the command table.
#define VEXRA_GFX_COMMAND(name, id, form)                 \
    [[maybe_unused]] constexpr uint32_t kCommand##name = id; \
    [[maybe_unused]] constexpr Form kForm##name = Form::form;
#include "Runtime/GfxDevice/threaded/GfxCommandTable.h"
#undef VEXRA_GFX_COMMAND


// Operations a display list cannot replay later (their effect happens once).
bool IsNotReplayable(uint32_t id)
{
    // Asked by RecordCall and RecordStreamed. A Custom overload that writes its own command has to
    // mark the list itself, as the one for UploadTexture2D does.
    switch (id)
    {
        case kCommandUploadTexture2D: case kCommandUploadTextureSubData2D: case kCommandUploadTextureCube:
        case kCommandUploadTexture3D: case kCommandUploadTexture2DArray: case kCommandUploadTextureCubeArray:
        case kCommandCopyTexture: case kCommandCopyTextureRegion: case kCommandCopyTextureRegionEx:
        case kCommandDestroySubProgram: case kCommandDestroyGpuProgram: case kCommandSetComputeBufferData:
        case kCommandCreateComputeProgram: case kCommandSetTextureName: case kCommandSetRenderSurfaceName:
        case kCommandSetBufferName: case kCommandSetGpuProgramName:
            return true;
        default:
            return false;
    }
}

// Writes the id, then the arguments from left to right, and finishes according to the form. A is
// the operation's own parameter list and is given explicitly, while P is deduced from the call;
// encoding by A keeps the bytes in step with what the worker decodes from the same types. An
// operation that is recorded without a reply returns a default R, because nothing has run yet when
// the caller gets it.
template <bool Reply, class R, class... A, class... P>
R RecordCall(GfxDeviceClient& client, uint32_t id, bool submit, P&&... arguments)
{
    using namespace GfxCommandCodec;
    if (client.IsRecordingDisplayList())
    {
        if (IsNotReplayable(id))
            client.MarkNotReplayable();
        if constexpr (Reply)
        {
            // Nothing answers while a list records: the call is refused and the list is void.
            char message[96];
            snprintf(message, sizeof(message), "Gfx command %u waits for the device and cannot be recorded in a display list", id);
            ErrorString(message);
            client.MarkNotReplayable();
            if constexpr (!std::is_void_v<R>)
                return std::remove_cv_t<std::remove_reference_t<R>>{};
            else
                return;
        }
    }
    GfxCommandWriter& writer = client.GetWriter();
    writer.WriteId(id);
    (Encode<A, Reply>(writer, arguments), ...);
    if constexpr (Reply)
    {
        using Result = std::remove_cv_t<std::remove_reference_t<R>>;
        if constexpr (std::is_void_v<R>)
        {
            writer.Submit();
            client.WaitForReply();
        }
        else
        {
            // The worker receives the address of this local and stores the answer there. The wait
            // therefore has to stay between the submit and the return, or the worker would write
            // into a stack frame that is gone.
            Result result{};
            writer.WritePointer(&result);
            writer.Submit();
            client.WaitForReply();
            return result;
        }
    }
    else
    {
        // Without a submit the worker may not see the command until a later one publishes it.
        // SubmitIfFar limits how much can pile up that way.
        if (submit)
            writer.Submit();
        else
            writer.SubmitIfFar();
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
}

// A STREAM operation: the arguments but the data, then the data as one block (streamed, or inline
// in a display list), submitted.
template <class... A, class... P>
void RecordStreamed(GfxDeviceClient& client, uint32_t id, P&&... arguments)
{
    using namespace GfxCommandCodec;
    // Positions within A, not byte offsets. For parameters (TextureID, const uint8_t*, size_t,
    // int32_t) they are 1 and 2: the fold below skips position 1 and writes the others in order,
    // so the worker knows the size before it reaches the block.
    constexpr int kData = DataIndex<A...>();
    constexpr int kSize = SizeIndex<A...>();
    static_assert(kData >= 0 && kSize >= 0, "a streamed operation has a data pointer and a size");
    const auto all = std::forward_as_tuple(arguments...);
    const size_t size = std::get<kSize>(all);
    // Tested before the id is written, so that a refused call leaves no half command in the
    // stream. WriteDataBlock narrows the size to 32 bits, which is why the limit lies here.
    if (size > 0xFFFFFFFFull)
    {
        ErrorString("Gfx command data larger than 4 GB is not sent");
        return;
    }
    if (client.IsRecordingDisplayList() && IsNotReplayable(id))
        client.MarkNotReplayable();
    GfxCommandWriter& writer = client.GetWriter();
    writer.WriteId(id);
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((static_cast<int>(I) == kData ? void() : Encode<A, false>(writer, std::get<I>(all))), ...);
    }(std::index_sequence_for<A...>{});
    writer.WriteDataBlock(std::get<kData>(all), size, false);
}

// One operation of the client, as its row says. Base is the base class's implementation on the
// client; Tag names the client's own code.
template <Form F, uint32_t Id, class Tag, class Base, class M, class R, class... A>
struct ClientCall
{
    GfxDeviceClient& client;
    M method;
    Base base;

    template <class... P>
    R operator()(P&&... arguments) const
    {
        using namespace GfxCommandCodec;
        // One branch is compiled per operation and the others are discarded, so an operation needs
        // a Custom overload for its tag only when its form is ANSWER or CUSTOM.
        if constexpr (F == Form::LOCAL)
            return base(std::forward<P>(arguments)...);
        else if constexpr (F == Form::ANSWER || F == Form::CUSTOM)
            return client.Custom(Tag{}, std::forward<P>(arguments)...);
        else if constexpr (F == Form::DIRECT)
            return (client.GetRealDevice().*method)(Forward<A>(arguments)...);
        else if constexpr (F == Form::OWNED)
        {
            // Inside a larger ownership this only raises the depth count; otherwise the worker
            // hands the device over first. A result is kept in a local so that the release can
            // follow the call before the value is returned.
            client.AcquireThreadOwnership();
            if constexpr (std::is_void_v<R>)
            {
                (client.GetRealDevice().*method)(Forward<A>(arguments)...);
                client.ReleaseThreadOwnership();
            }
            else
            {
                R result = (client.GetRealDevice().*method)(Forward<A>(arguments)...);
                client.ReleaseThreadOwnership();
                return result;
            }
        }
        else
        {
            // The base runs ahead of the recording test, so the client's copy of the state is
            // updated in both modes. The arguments go in as plain lvalues because they are used
            // again below, and forwarding them here could leave a moved-from value for the
            // command.
            if constexpr (F == Form::MIRROR)
                base(arguments...);
            // Tested at each call, since ownership and display lists switch it at run time. On the
            // direct path Forward replaces client objects by their real ones; on the recorded path
            // they travel as they are.
            if (!client.IsRecordingCommands())
                return (client.GetRealDevice().*method)(Forward<A>(arguments)...);
            if constexpr (F == Form::STREAM)
                return RecordStreamed<A...>(client, Id, arguments...);
            else
                return RecordCall<F == Form::REPLY, R, A...>(client, Id, F == Form::SUBMIT, arguments...);
        }
    }
};

// Deduces the result and parameter types from the member pointer, so that the operation macro does
// not have to spell them as template arguments. The overload after this one does the same for
// const operations, whose member pointer is a different type.
template <Form F, uint32_t Id, class Tag, class Base, class R, class... A>
auto MakeClientCall(GfxDeviceClient& client, R (GfxDevice::*method)(A...), Base base)
{
    return ClientCall<F, Id, Tag, Base, decltype(method), R, A...>{client, method, base};
}
template <Form F, uint32_t Id, class Tag, class Base, class R, class... A>
auto MakeClientCall(GfxDeviceClient& client, R (GfxDevice::*method)(A...) const, Base base)
{
    return ClientCall<F, Id, Tag, Base, decltype(method), R, A...>{client, method, base};
}

// The generic recording of an operation with its row's id (for the client's own code).
template <bool Reply, class R, class... A, class... P>
R Record(GfxDeviceClient& client, uint32_t id, bool submit, R (GfxDevice::*)(A...), P&&... arguments)
{
    // The unnamed member pointer is not called. It supplies R and A, so hand-written recordings
    // encode by the same parameter types as the expanded operations.
    return RecordCall<Reply, R, A...>(client, id, submit, arguments...);
}
}  // namespace

// Every operation, expanded from the operation list with its row of the command table.
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier)                                   \
    result GfxDeviceClient::name parameters qualifier                                                               \
    {                                                                                                               \
        GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);                                                \
        return MakeClientCall<kForm##name, kCommand##name, GfxOp##name>(                                            \
            self, &GfxDevice::name,                                                                                 \
            [&self](auto&&... forwarded) -> decltype(auto) { return self.GfxDevice::name(forwarded...); }) arguments; \
    }
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION

namespace
{
// Null means that nobody paces frames, and BeginFrame then waits for an outstanding present. The
// release store below pairs with the acquire load there, so whatever the setting thread prepared
// beforehand is visible when the query is called.
GfxFramePacingQuery g_FramePacingQuery = nullptr;   // atomic
}  // namespace

void SetGfxFramePacingQuery(GfxFramePacingQuery query)
{
    __atomic_store_n(&g_FramePacingQuery, query, __ATOMIC_RELEASE);
}

// The client takes over the real device and destroys it in its destructor, so the caller must not
// delete it separately. A null device gives a null client. For a client without threading the
// ownership pair around the hook does nothing.
GfxDevice* CreateGfxDeviceClient(GfxDevice* real, bool threaded, uint32_t flags)
{
    if (real == nullptr)
        return nullptr;
    GfxDeviceClient* client = VEXRA_NEW(GfxDeviceClient, MemLabel::GfxDevice)(real, threaded, flags);
    // The real device's start-up hook runs on the main thread, which borrows the device for it.
    client->AcquireThreadOwnership();
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->ThreadableDeviceHook(false);
    client->ReleaseThreadOwnership();
    return client;
}

// The real device is queried directly here because no worker thread runs yet. m_Recording starts
// out equal to threaded: a threaded client records from its first call, an unthreaded one calls
// straight through.
GfxDeviceClient::GfxDeviceClient(GfxDevice* real, bool threaded, uint32_t flags, uint32_t ringSize)
    : GfxDevice(MemLabel::GfxDevice), m_Real(real), m_Threaded(threaded), m_Recording(threaded)
{
    VEXRA_ASSERT(real != nullptr);
    m_Renderer = real->GetRendererType();
    m_SkipsPlayerLoopRender = real->SkipsPlayerLoopRender();
    m_Declarations = &ThreadedVertexDeclarationCache::Acquire();
    m_Stream = VEXRA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread)();
    // Only a threaded client gets a ring. The stream object exists either way, because the writer,
    // the worker and the wait-time queries all refer to it.
    if (threaded)
        m_Stream->Create(ThreadedStreamBuffer::kModeThreaded, ringSize, MemLabel::GfxDevice);
    m_Writer.SetStream(m_Stream);
    m_ListStream = VEXRA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread)();
    m_ListStream->Create(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::GfxThread);
    m_ListPatches = VEXRA_NEW(GfxDisplayListPatches, MemLabel::GfxThread)();
    // The process's real device is the one behind this client, owned by this thread until the
    // render thread takes it.
    SetRealGfxDevice(real);
    // Entry 0 stands for the colour back buffer and entry 1 for the depth one. Their real surfaces
    // exist already, so the link is set here instead of by a command, as it is for surfaces from
    // AllocRenderSurface. The backBuffer mark also exempts the colour one from the size check in
    // SetRenderTargetsImpl.
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* record = static_cast<ThreadedRenderSurface*>(VEXRA_MALLOC(MemLabel::GfxThread, sizeof(ThreadedRenderSurface)));
        memset(record, 0, sizeof(*record));
        record->desc.samples = 1;
        record->desc.backBuffer = 1;
        record->desc.colorSurface = i == 0 ? 1 : 0;
        record->real = i == 0 ? real->GetBackBufferColorSurface() : real->GetBackBufferDepthSurface();
        m_BackBufferRecords[i] = record;
    }
    m_BackBufferColor = &m_BackBufferRecords[0]->desc;
    m_BackBufferDepth = &m_BackBufferRecords[1]->desc;
    m_Worker = new GfxDeviceWorker(real, m_Stream);
    // Comes last, because the thread may use the stream and the device as soon as it starts. With
    // the no-thread flag a threaded client still records, and its waits replay the commands on the
    // calling thread.
    if (threaded && (flags & kGfxCreateDeviceNoRenderThread) == 0)
        m_Worker->StartThread();
}

// The teardown runs from what can still send commands, through the worker, to the memory that
// commands name. State proxies, surface records, declarations and streams may be freed only once
// the worker has nothing left to run, so these steps cannot be reordered freely.
GfxDeviceClient::~GfxDeviceClient()
{
    // What the base would still send through this device goes first.
    EndGeometryJobFrame();
    ReleaseDynamicVBO();
    ReleaseDefaultBuffers();
    if (m_Threaded && !m_Worker->HasThread())
    {
        // Without a render thread, what is left in the ring is replayed here, so that every
        // client object it names is let go.
        while (m_Stream->HasDataToRead() && m_Worker->RunCommand())
        {
        }
    }
    if (m_Threaded && m_Worker->HasThread())
    {
        // Ownership still held, however deeply nested, goes back first. Only the release that
        // brings the depth to 0 returns the device to the worker and turns recording on again.
        while (m_OwnershipDepth > 0)
            ReleaseThreadOwnership();
        if (!m_Worker->HasFailed())
        {
            m_Writer.WriteId(kGfxCommandQuit);
            m_Writer.Submit();
            m_Worker->GetReplySemaphore().WaitForSignal();
        }
        else
        {
            // A stopped worker reads nothing more; it has left its loop already.
        }
        m_Worker->JoinThread();
    }
    for (auto& registry : m_States)
    {
        for (auto& entry : registry)
            VEXRA_FREE(MemLabel::GfxThread, entry.second);
        registry.clear();
    }
    for (ThreadedRenderSurface* record : m_BackBufferRecords)
        VEXRA_FREE(MemLabel::GfxThread, record);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    delete m_Worker;
    m_Worker = nullptr;
    // No command names a declaration any more.
    m_Declarations = nullptr;
    ThreadedVertexDeclarationCache::Release();
    VEXRA_DELETE(m_Stream, MemLabel::GfxThread);
    m_Stream = nullptr;
    VEXRA_DELETE(m_ListStream, MemLabel::GfxThread);
    VEXRA_DELETE(m_ListPatches, MemLabel::GfxThread);
    // This thread owns the real device again: it is destroyed here, after its thread has ended.
    if (GetRealGfxDevicePointer() == m_Real)
        DestroyRealGfxDevice();
    else
        VEXRA_DELETE(m_Real, MemLabel::GfxDevice);
}

double GfxDeviceClient::GetWriterWaitTime() const
{
    return m_Stream->GetWriterBlockedTime();
}

void GfxDeviceClient::ResetWriterWaitTime()
{
    m_Stream->ResetWriterBlockedTime();
}

// Sleeps until the worker answers a command that replies. The command has to be submitted
// beforehand, otherwise both sides would wait: this thread for the answer, the worker for a
// command it cannot see yet.
void GfxDeviceClient::WaitForReply()
{
    if (m_Worker->HasThread())
        m_Worker->GetReplySemaphore().WaitForSignal();
    else
    {
        // No render thread: replay what is recorded on this thread up to the reply.
        while (m_Stream->HasDataToRead() && m_Worker->RunCommand())
        {
        }
        // The replay on this thread has already raised the signal of the command that was waited
        // for. Taking it here keeps the semaphore even, so that the next wait does not return on
        // an old answer.
        m_Worker->GetReplySemaphore().WaitForSignal();
    }
}

// ---------------------------------------------------------------------------------------------
// Render states: one object per distinct description, its creation recorded once.

namespace
{
// The key is the raw bytes of the description, so two descriptions share a proxy only when they
// agree in every byte, padding included. A description seen before returns the existing proxy with
// made false, and the caller then records no creation. The registry keeps the proxy until the
// client is destroyed.
template <class Client, class Proxy, class Desc>
Proxy* FindOrMakeState(std::map<std::vector<uint8_t>, void*>& registry, const Desc& desc, bool& made)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&desc);
    std::vector<uint8_t> key(bytes, bytes + sizeof(Desc));
    auto found = registry.find(key);
    made = found == registry.end();
    if (!made)
        return static_cast<Proxy*>(found->second);
    auto* proxy = static_cast<Proxy*>(VEXRA_MALLOC(MemLabel::GfxThread, sizeof(Proxy)));
    // Zeroed first, so that the link to the real state stays null until creation fills it in. The
    // creation command carries only the proxy's address, so the description has to be stored in
    // source before the command is written.
    memset(proxy, 0, sizeof(Proxy));
    proxy->source = desc;
    registry.emplace(std::move(key), proxy);
    return proxy;
}
}  // namespace

#define VEXRA_CLIENT_STATE(Kind, index)                                                                 \
    Device##Kind##State* GfxDeviceClient::Custom(GfxOpCreate##Kind##State, const Gfx##Kind##State& state) \
    {                                                                                                   \
        bool made = false;                                                                              \
        if (m_ListRecording)                                                                            \
            MarkNotReplayable();                                                                        \
        auto* proxy = FindOrMakeState<GfxDeviceClient, Threaded##Kind##State>(m_States[index], state, made); \
        if (made)                                                                                       \
        {                                                                                               \
            if (m_Recording)                                                                            \
            {                                                                                           \
                m_Writer.WriteId(kCommandCreate##Kind##State);                                          \
                m_Writer.WritePointer(proxy);                                                           \
                m_Writer.Submit();                                                                      \
            }                                                                                           \
            else                                                                                        \
                StoreRealObject(proxy->real, m_Real->Create##Kind##State(state));                      \
        }                                                                                               \
        return proxy;                                                                                   \
    }
// The number picks the registry in m_States. The kinds need separate ones because a registry keys
// on bytes and stores void pointers: in a shared map, a blend and a depth description with equal
// bytes would return each other's proxy under the wrong type. A creation inside a display list
// makes the list unreplayable even if the proxy existed before.
VEXRA_CLIENT_STATE(Blend, 0)
VEXRA_CLIENT_STATE(Depth, 1)
VEXRA_CLIENT_STATE(Stencil, 2)
VEXRA_CLIENT_STATE(Raster, 3)
#undef VEXRA_CLIENT_STATE

// ---------------------------------------------------------------------------------------------
// Mirrored state

// Records an operation generically, or calls the real device.
#define VEXRA_CLIENT_FORWARD(name, submit, ...)                                             \
    do                                                                                    \
    {                                                                                     \
        if (m_Recording)                                                                  \
            Record<false>(*this, kCommand##name, submit, &GfxDevice::name, __VA_ARGS__);  \
        else                                                                              \
            m_Real->name(__VA_ARGS__);                                                    \
    } while (false)

void GfxDeviceClient::Custom(GfxOpSetSRGBWrite, bool enable)
{
    // In this setter and those after it, the client's copy is written in both modes, so it stays
    // current when the client changes between recording and direct calls.
    m_SRGBWrite = enable;
    VEXRA_CLIENT_FORWARD(SetSRGBWrite, false, enable);
}

void GfxDeviceClient::Custom(GfxOpSetUserBackfaceMode, bool enable)
{
    m_UserBackface = enable;
    VEXRA_CLIENT_FORWARD(SetUserBackfaceMode, false, enable);
}

void GfxDeviceClient::Custom(GfxOpSetForceCullMode, int32_t cullMode)
{
    m_ForcedCullMode = cullMode;
    VEXRA_CLIENT_FORWARD(SetForceCullMode, false, cullMode);
}

void GfxDeviceClient::Custom(GfxOpSetWireframe, bool wire)
{
    m_Wireframe = wire;
    VEXRA_CLIENT_FORWARD(SetWireframe, false, wire);
}

void GfxDeviceClient::Custom(GfxOpSetViewport, const RectInt& rect)
{
    m_Viewport = rect;
    VEXRA_CLIENT_FORWARD(SetViewport, false, rect);
}

void GfxDeviceClient::Custom(GfxOpSetScissorRect, const RectInt& rect)
{
    m_ScissorRect = rect;
    // Becomes 1 with a rectangle and 0 in DisableScissor, which leaves the last rectangle in
    // m_ScissorRect untouched.
    m_ScissorState = 1;
    VEXRA_CLIENT_FORWARD(SetScissorRect, false, rect);
}

void GfxDeviceClient::Custom(GfxOpDisableScissor)
{
    m_ScissorState = 0;
    // Written out by hand because the operation has no arguments: the forwarding macro would leave
    // a trailing comma in its Record call.
    if (m_Recording)
    {
        m_Writer.WriteId(kCommandDisableScissor);
        m_Writer.SubmitIfFar();
    }
    else
        m_Real->DisableScissor();
}

void GfxDeviceClient::Custom(GfxOpSetTextures, int32_t stage, int32_t count, const GfxTextureParam* textures)
{
    if (!m_Recording)
        return m_Real->SetTextures(stage, count, textures);
    VEXRA_ASSERT(count >= 0 && count <= 256);
    // The command is two units after its id: stage and count in 8 bytes, then count records back
    // to back, whose length can only be known from the first unit. The records are copied, so the
    // caller's array may go away after the call. A count of 0 still writes the second unit, with
    // no bytes in it.
    const int32_t header[2] = {stage, count};
    m_Writer.WriteId(kCommandSetTextures);
    m_Writer.WriteBytes(header, sizeof(header), false);
    m_Writer.WriteBytes(textures, count * sizeof(GfxTextureParam), false);
    m_Writer.SubmitIfFar();
}

// A sheet without properties is neither recorded nor handed to the device.
void GfxDeviceClient::Custom(GfxOpSetShaderPropertiesCopied, const ShaderPropertySheet& properties)
{
    const size_t size = properties.GetSerializedSize();
    if (size <= 32)
        return;
    if (!m_Recording)
        return m_Real->SetShaderPropertiesCopied(properties);
    // A unit must lie in one piece in the ring, so its size is held to a quarter of it. With a
    // ring of 8,388,608 bytes a sheet of 3,000,000 exceeds the limit of 2,097,152 and goes by
    // address. Size 0 can mark that case because sheets of 32 bytes or less have already returned.
    // A display list's growable stream takes the copy whatever its size, so the recorded command
    // does not depend on the caller's sheet.
    if (size > m_Writer.GetStream()->GetBufferSize() / 4 && m_Writer.GetStream()->GetMode() == ThreadedStreamBuffer::kModeThreaded)
    {
        // Too large for one unit of the ring: size 0 and the caller's sheet, which the worker
        // uses while this thread waits.
        m_Writer.WriteId(kCommandSetShaderPropertiesCopied);
        m_Writer.WriteValue(uint64_t{0});
        m_Writer.WritePointer(&properties);
        m_Writer.Submit();
        WaitForReply();
        return;
    }
    // The sheet's own stream form, as one unit; the worker reads it in place.
    m_Writer.WriteId(kCommandSetShaderPropertiesCopied);
    m_Writer.WriteValue(static_cast<uint64_t>(size));
    // Serialized straight into the reserved unit, without a temporary. GetSerializedSize has to
    // match what Serialize writes, since the unit has no more room than that.
    properties.Serialize(m_Writer.WriteUnit(static_cast<uint32_t>(size), false));
    m_Writer.SubmitIfFar();
}

// Only the sheet's address travels, unlike in the copied form above. The reference keeps the
// memory alive but does not freeze the values: the worker reads them when it reaches the command,
// so changes made before then would show up.
void GfxDeviceClient::Custom(GfxOpSetShaderPropertiesShared, const ShaderPropertySheet& properties)
{
    if (properties.GetSerializedSize() <= 32)
        return;
    if (m_ListRecording)
        MarkNotReplayable();   // each replay would give back the one reference taken here
    if (!m_Recording)
        return m_Real->SetShaderPropertiesShared(properties);
    // One reference for the command; the worker lets it go once the device has the values.
    const_cast<ShaderPropertySheet&>(properties).Retain();
    m_Writer.WriteId(kCommandSetShaderPropertiesShared);
    m_Writer.WritePointer(&properties);
    m_Writer.SubmitIfFar();
}

// ---------------------------------------------------------------------------------------------
// Programs and constants

GpuProgram* GfxDeviceClient::Custom(GfxOpCreateGpuProgram, int32_t programType, const core::string& source,
                                    GpuProgramCreationOutput& output)
{
    // Goes directly to the device when this client is not threaded, when the calling thread owns
    // the device, or when there is no worker thread to serve the request.
    if (!m_Threaded || IsRealGfxDeviceThreadOwner() || !m_Worker->HasThread())
        return m_Real->CreateGpuProgram(programType, source, output);
    // The request sits on this stack and points at the caller's source and output, which is sound
    // only because this function waits on done before it returns. The queue carries the request
    // itself; the command in the stream only has an id and brings the worker to look at the queue.
    GpuProgramRequest request{programType, &source, &output, nullptr, {}};
    AtomicNode* node = AtomicNode::Create();
    node->SetData(0, &request);
    m_Worker->GetRequestQueue().Enqueue(node);
    m_Writer.WriteId(kCommandCreateGpuProgram);
    m_Writer.Submit();
    request.done.WaitForSignal();
    return request.result;
}

void GfxDeviceClient::Custom(GfxOpDestroyGpuProgram, GpuProgram* program)
{
    if (m_ListRecording)
        MarkNotReplayable();
    // Decided by who owns the real device at this moment, not by m_Recording, in the same way as
    // the creation above.
    if (m_Threaded && !IsRealGfxDeviceThreadOwner())
    {
        m_Writer.WriteId(kCommandDestroyGpuProgram);
        m_Writer.WritePointer(program);
        m_Writer.SubmitIfFar();
    }
    else
        m_Real->DestroyGpuProgram(program);
}

void GfxDeviceClient::Custom(GfxOpSetShadersMainThread, SubProgram* const* subPrograms,
                             const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    // Taken from the pointers now, so that IsShaderActive can answer without asking the worker. A
    // null array clears all six stages.
    for (int32_t stage = 0; stage < 6; ++stage)
        m_StageActive[stage] = subPrograms != nullptr && subPrograms[stage] != nullptr;
    // Makes EndRecording mark the list as carrying stage flags, which AfterDisplayListCall then
    // copies back into the client after a playback.
    m_ListShaderState = true;
    if (!m_Recording)
        return m_Real->SetShadersMainThread(subPrograms, localProperties, globalProperties);
    // The pointers name the caller's memory: the client waits until the worker has used them.
    Record<true>(*this, kCommandSetShadersMainThread, true, &GfxDevice::SetShadersMainThread, subPrograms,
                 localProperties, globalProperties);
}

bool GfxDeviceClient::Custom(GfxOpIsShaderActive, int32_t stage)
{
    return stage >= 0 && stage < 6 && m_StageActive[stage];
}

void GfxDeviceClient::Custom(GfxOpUpdateConstantBuffer, int32_t id, size_t size, const void* data)
{
    if (!m_Recording)
        return m_Real->UpdateConstantBuffer(id, size, data);
    m_Writer.WriteId(kCommandUpdateConstantBuffer);
    m_Writer.WriteValue(id);
    m_Writer.WriteValue(static_cast<uint64_t>(size));
    // Tells the reader whether a data block follows, since a null pointer sends none.
    // UpdateConstantBufferWithPatches writes this same layout by hand, so the two have to change
    // together.
    m_Writer.WriteFlag(data != nullptr);
    if (data != nullptr)
        m_Writer.WriteDataBlock(data, size, false);
}

// ---------------------------------------------------------------------------------------------
// Buffers and draws

GfxBuffer* GfxDeviceClient::Custom(GfxOpCreateBuffer, const GfxBufferDesc& desc, const void* initialData, uint32_t flags)
{
    if (m_ListRecording)
        MarkNotReplayable();   // a replay would make the buffer again
    // The wrapper is returned before the real buffer exists. Later commands may name it straight
    // away, because they run after the creation in stream order.
    auto* buffer = VEXRA_NEW(ThreadedGfxBuffer, MemLabel::GfxThread)();
    buffer->desc = desc;
    if (!m_Recording)
    {
        buffer->real = m_Real->CreateBuffer(desc, initialData, flags);
        return buffer;
    }
    m_Writer.WriteId(kCommandCreateBuffer);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteFlag(initialData != nullptr);
    m_Writer.WriteValue(flags);
    // Bit 0 of flags sends the address alone, and the caller must then keep the memory until the
    // command has run. Without it the bytes are copied into the stream and the caller's memory is
    // free again on return. UpdateBuffer and UploadTexture2D use the same bit.
    if (initialData != nullptr)
        m_Writer.WriteDataBlock(initialData, desc.size, (flags & 1) != 0);
    m_Writer.Submit();
    return buffer;
}

void GfxDeviceClient::Custom(GfxOpUpdateBuffer, GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Recording)
        return m_Real->UpdateBuffer(ResolveRealObject(buffer), data, flags);
    m_Writer.WriteId(kCommandUpdateBuffer);
    m_Writer.WritePointer(buffer);
    // Flags and the has-data word share one 8-byte unit here, whereas CreateBuffer writes them as
    // two units in the opposite order. The length is not among the arguments: an update covers the
    // buffer's whole desc.size.
    const uint32_t words[2] = {flags, data != nullptr ? 1u : 0u};
    m_Writer.WriteBytes(words, sizeof(words), false);
    if (data != nullptr)
        m_Writer.WriteDataBlock(data, buffer->desc.size, (flags & 1) != 0);
    else
        m_Writer.SubmitIfFar();
}

void* GfxDeviceClient::Custom(GfxOpBeginBufferWrite, GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_Recording)
        return m_Real->BeginBufferWrite(ResolveRealObject(buffer), offset, size);
    auto* proxy = static_cast<ThreadedGfxBuffer*>(buffer);
    const size_t total = buffer->desc.size;
    // A size of 0 asks for the rest of the buffer: with a total of 256 and an offset of 64 it
    // becomes 192. The check after it compares with total - offset rather than adding offset and
    // size, which could wrap, and it tests the offset first so that the subtraction cannot go
    // below zero.
    if (size == 0 && offset <= total)
        size = total - offset;
    if (offset > total || size > total - offset)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return nullptr;
    }
    // The caller writes into staging memory; EndBufferWrite sends what it wrote.
    proxy->staging.resize_uninitialized(size);
    proxy->writeOffset = offset;
    proxy->writeOpen = true;
    return proxy->staging.data();
}

void GfxDeviceClient::Custom(GfxOpEndBufferWrite, GfxBuffer* buffer, size_t bytesWritten)
{
    if (!m_Recording)
        return m_Real->EndBufferWrite(ResolveRealObject(buffer), bytesWritten);
    auto* proxy = static_cast<ThreadedGfxBuffer*>(buffer);
    // An end without an open write is ignored, and so is a second end, since the flag is cleared
    // on the first.
    if (!proxy->writeOpen)
        return;
    proxy->writeOpen = false;
    // Never sends more than BeginBufferWrite handed out: 300 bytes reported for a 192-byte range
    // become 192. Fewer bytes are sent as reported, starting at the remembered offset.
    if (bytesWritten > proxy->staging.size())
        bytesWritten = proxy->staging.size();
    m_Writer.WriteId(kCommandEndBufferWrite);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteValue(static_cast<uint64_t>(proxy->writeOffset));
    m_Writer.WriteValue(static_cast<uint64_t>(bytesWritten));
    m_Writer.WriteDataBlock(proxy->staging.data(), bytesWritten, false);
}

void GfxDeviceClient::Custom(GfxOpDeleteBuffer, GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (m_ListRecording)
        MarkNotReplayable();
    if (!m_Recording)
    {
        // The real buffer goes first, because it is reached through the wrapper that the next
        // statement frees.
        m_Real->DeleteBuffer(ResolveRealObject(buffer));
        VEXRA_DELETE(static_cast<ThreadedGfxBuffer*>(buffer), MemLabel::GfxThread);
        return;
    }
    // The worker frees the wrapper once the real buffer is gone.
    m_Writer.WriteId(kCommandDeleteBuffer);
    m_Writer.WritePointer(buffer);
    m_Writer.Submit();
}

void GfxDeviceClient::Custom(GfxOpDrawBuffers, GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                             int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                             VertexDeclaration* declaration)
{
    // Not recording: not threaded, or the main thread holds the device.
    if (!m_Recording)
    {
        // The caller's array is const and names client buffers, so a local copy takes the real
        // ones. The array length is the same limit of 16 streams that the recorded path asserts.
        VertexStreamSource resolved[16];
        VEXRA_ASSERT(streamCount >= 0 && streamCount <= 16);
        for (int32_t i = 0; i < streamCount; ++i)
        {
            resolved[i] = streams[i];
            resolved[i].buffer = ResolveRealObject(streams[i].buffer);
        }
        return m_Real->DrawBuffers(ResolveRealObject(indexBuffer), resolved, streamCount, ranges, rangeCount,
                                   ResolveRealObject(declaration, *m_Real));
    }
    VEXRA_ASSERT(streamCount >= 0 && streamCount <= 16 && rangeCount >= 0);
    // With 8-byte pointers the two counts fill the gap between them, giving 8 + 4 + 4 + 8 = 24
    // bytes without padding. The header comes first because the sizes of the stream and range
    // units after it follow from its counts.
    struct Header
    {
        GfxBuffer* indexBuffer;
        int32_t streamCount;
        int32_t rangeCount;
        VertexDeclaration* declaration;
    } header{indexBuffer, streamCount, rangeCount, declaration};
    m_Writer.WriteId(kCommandDrawBuffers);
    m_Writer.WriteBytes(&header, sizeof(header), true);
    auto* records = static_cast<VertexStreamSource*>(m_Writer.WriteUnit(streamCount * sizeof(VertexStreamSource), true));
    for (int32_t i = 0; i < streamCount; ++i)
    {
        // Whole records, their padding zeroed.
        memset(static_cast<void*>(&records[i]), 0, sizeof(VertexStreamSource));
        records[i].buffer = streams[i].buffer;
        records[i].stride = streams[i].stride;
    }
    m_Writer.WriteBytes(ranges, rangeCount * sizeof(DrawBuffersRange), true);
    m_Writer.Submit();
}

// ---------------------------------------------------------------------------------------------
// Surfaces and targets

RenderSurfaceHandle GfxDeviceClient::Custom(GfxOpGetActiveRenderColorSurface, int32_t index)
{
    // An index outside 0 to 7 gives null, as does a slot that the last target setup did not use.
    return index >= 0 && index < 8 ? m_ActiveColor[index] : nullptr;
}

size_t GfxDeviceClient::Custom(GfxOpRenderSurfaceStructMemorySize, bool)
{
    // The size of the client's record, not of the real device's, because client records are what
    // callers hold.
    return sizeof(ThreadedRenderSurface);
}

RenderSurfaceBase* GfxDeviceClient::Custom(GfxOpAllocRenderSurface, bool colorSurface)
{
    // Only the description is ready on return. While recording, the real surface is linked when
    // the worker runs the command; on the direct path it is linked here.
    auto* record = static_cast<ThreadedRenderSurface*>(VEXRA_MALLOC(MemLabel::GfxThread, sizeof(ThreadedRenderSurface)));
    memset(record, 0, sizeof(*record));
    record->desc.samples = 1;
    record->desc.colorSurface = colorSurface ? 1 : 0;
    if (m_ListRecording)
        MarkNotReplayable();
    if (m_Recording)
    {
        m_Writer.WriteId(kCommandAllocRenderSurface);
        m_Writer.WritePointer(record);
        m_Writer.WriteFlag(colorSurface);
        m_Writer.SubmitIfFar();
    }
    else
        record->real = m_Real->AllocRenderSurface(colorSurface);
    // Callers hold the address of desc, and DeallocRenderSurface frees the record through that
    // same address. desc therefore has to stay at the start of ThreadedRenderSurface.
    return &record->desc;
}

void GfxDeviceClient::Custom(GfxOpDeallocRenderSurface, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (m_ListRecording)
        MarkNotReplayable();
    if (m_Recording)
    {
        m_Writer.WriteId(kCommandDeallocRenderSurface);
        m_Writer.WritePointer(surface);
        m_Writer.SubmitIfFar();
        // The record is not freed on this path, because commands still waiting in the stream may
        // name it.
        return;
    }
    if (RenderSurfaceBase* real = ResolveRealObject(surface))
        m_Real->DeallocRenderSurface(real);
    VEXRA_FREE(MemLabel::GfxThread, surface);
}

bool GfxDeviceClient::CreateSurfacePlatform(uint32_t id, RenderSurfaceBase* surface, uint32_t createFlags)
{
    if (m_Recording)
    {
        // The description travels in the command: the engine may change the record meanwhile.
        m_Writer.WriteId(id);
        m_Writer.WritePointer(surface);
        m_Writer.WriteValue(*surface);
        m_Writer.WriteValue(createFlags);
        m_Writer.SubmitIfFar();
        // Answers true before the worker has created anything, so here the result says that the
        // command was recorded, not that the surface exists.
        return true;
    }
    RenderSurfaceBase* real = ResolveRealObject(surface);
    // Copies the common part only, which leaves whatever the real device keeps behind it in its
    // own larger record as it was.
    memcpy(real, surface, sizeof(RenderSurfaceBase));
    return id == kCommandCreateColorRenderSurfacePlatform ? m_Real->CreateColorRenderSurfacePlatform(real, createFlags)
                                                          : m_Real->CreateDepthRenderSurfacePlatform(real, createFlags);
}

bool GfxDeviceClient::Custom(GfxOpCreateColorRenderSurfacePlatform, RenderSurfaceBase* surface, uint32_t createFlags)
{
    return CreateSurfacePlatform(kCommandCreateColorRenderSurfacePlatform, surface, createFlags);
}

bool GfxDeviceClient::Custom(GfxOpCreateDepthRenderSurfacePlatform, RenderSurfaceBase* surface, uint32_t createFlags)
{
    return CreateSurfacePlatform(kCommandCreateDepthRenderSurfacePlatform, surface, createFlags);
}

void GfxDeviceClient::Custom(GfxOpCopyRenderSurfaceDesc, RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // The description only: each record keeps its own real record, which takes the real
    // description of the source's (the real device copies its own record size, larger than a
    // client record: it must never be handed the client's records themselves).
    memcpy(destination, source, sizeof(RenderSurfaceBase));
    // The client's description has changed already, so this thread sees the new values at once,
    // while the real records follow in stream order.
    if (m_Recording)
    {
        Record<false>(*this, kCommandCopyRenderSurfaceDesc, false, &GfxDevice::CopyRenderSurfaceDesc, destination,
                      source);
        return;
    }
    RenderSurfaceBase* realDestination = ResolveRealObject(destination);
    const RenderSurfaceBase* realSource = ResolveRealObject(const_cast<RenderSurfaceBase*>(source));
    if (realDestination != nullptr && realSource != nullptr)
        m_Real->CopyRenderSurfaceDesc(realDestination, realSource);
}

RenderSurfaceBase* GfxDeviceClient::Custom(GfxOpGetRealRenderSurface, RenderSurfaceHandle surface)
{
    return ResolveRealObject(surface);
}

void GfxDeviceClient::Custom(GfxOpSetRenderTargetsImpl, const GfxRenderTargetSetup& setup)
{
    // Unused slots are cleared as well, so that no target of an earlier setup is reported: a
    // colorCount of 2 keeps slots 0 and 1 and makes 2 to 7 null.
    for (int32_t i = 0; i < 8; ++i)
        m_ActiveColor[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = setup.colorCount;
    // Reported only: the targets are set all the same. A back-buffer colour surface is not checked.
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color != nullptr && color->backBuffer == 0 && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (!m_Recording)
    {
        // Resolved in a copy, because the setup is const and names client surfaces. The recorded
        // setup further down travels unresolved, since the real surfaces may not exist until the
        // worker has run the commands before it.
        GfxRenderTargetSetup real = setup;
        for (RenderSurfaceHandle& color : real.color)
            color = ResolveRealObject(color);
        real.depth = ResolveRealObject(real.depth);
        return m_Real->SetRenderTargetsImpl(real);
    }
    m_Writer.WriteId(kCommandSetRenderTargetsImpl);
    m_Writer.WriteValue(setup);
    m_Writer.Submit();
}

DynamicVBO* GfxDeviceClient::Custom(GfxOpCreateDynamicVBO)
{
    return VEXRA_NEW(ThreadedDynamicVBO, MemLabel::GfxDevice)(*this);
}

// ---------------------------------------------------------------------------------------------
// Textures

void GfxDeviceClient::Custom(GfxOpUploadTexture2D, TextureID texture, const uint8_t* data, size_t size, int32_t format,
                             int32_t width, int32_t height, int32_t mipCount, uint32_t uploadFlags)
{
    if (m_ListRecording)
        MarkNotReplayable();
    if (!m_Recording)
        return m_Real->UploadTexture2D(texture, data, size, format, width, height, mipCount, uploadFlags);
    // The header stores the size in 32 bits, so 0x100000010 would arrive as 16. The test stands
    // before the first write, which keeps a refused upload out of the stream.
    if (size > 0xFFFFFFFFull)
    {
        ErrorString("UploadTexture2D: texture data larger than 4 GB");
        return;
    }
    // Seven 32-bit fields make one 28-byte unit. The contents follow as a data block, whose last
    // step publishes the command.
    struct Header
    {
        uint32_t texture;
        uint32_t size;
        int32_t format, width, height, mipCount;
        uint32_t uploadFlags;
    } header{texture, static_cast<uint32_t>(size), format, width, height, mipCount, uploadFlags};
    m_Writer.WriteId(kCommandUploadTexture2D);
    m_Writer.WriteValue(header);
    m_Writer.WriteDataBlock(data, size, (uploadFlags & 1) != 0);
}

// ---------------------------------------------------------------------------------------------
// Frames and synchronisation

void GfxDeviceClient::Custom(GfxOpBeginFrame)
{
    m_InsideFrame = true;
    if (!m_Recording)
        return m_Real->BeginFrame();
    // Loaded once, so that the null test and the call use the same pointer even if another thread
    // replaces the query in between.
    const GfxFramePacingQuery pacing = __atomic_load_n(&g_FramePacingQuery, __ATOMIC_ACQUIRE);
    if (m_PresentOutstanding && (pacing == nullptr || !pacing()))
    {
        // At most one frame ahead: the previous present must have happened. A VR runtime that
        // paces frames itself keeps the present outstanding (the next present asks for no signal).
        if (m_Worker->HasThread())
            m_Worker->GetPresentSemaphore().WaitForSignal();
        m_PresentOutstanding = false;
    }
    m_Writer.WriteId(kCommandBeginFrame);
    m_Writer.SubmitIfFar();
}

void GfxDeviceClient::Custom(GfxOpEndFrame)
{
    // Without a matching BeginFrame nothing happens, and the pending declarations are not merged
    // either.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Recording)
        m_Real->EndFrame();
    else
    {
        m_Writer.WriteId(kCommandEndFrame);
        m_Writer.SubmitIfFar();
    }
    // The frame's render jobs are done: their new declarations join the cache's main map.
    m_Declarations->MergePendingDeclarations();
}

// Serves both present operations. They share one command id, and the kind in the record tells them
// apart: 0 takes the argument as a display, 1 as an index.
void GfxDeviceClient::PresentCommand(int32_t kind, int32_t argument)
{
    if (!m_Recording)
    {
        if (kind == 0)
            m_Real->PresentFrame(argument);
        else
            m_Real->PresentFrameWithIndex(argument);
        return;
    }
    const bool wasOutstanding = m_PresentOutstanding;
    m_PresentOutstanding = true;
    ++m_PresentCount;
    GfxPresentRecord record{};
    // A present asks for a signal only if none is still outstanding. Say present A asks for one
    // and the pacing query lets BeginFrame skip the wait: present B then asks for none, and the
    // next BeginFrame that does wait takes A's signal. Asking for a second one would leave the
    // semaphore one ahead and let a later frame start too early.
    record.signal = wasOutstanding ? 0 : 1;
    record.kind = kind;
    record.argument = argument;
    record.count = m_PresentCount;
    m_Writer.WriteId(kCommandPresentFrameWithIndex);
    m_Writer.WriteValue(record);
    m_Writer.Submit();
}

void GfxDeviceClient::Custom(GfxOpPresentFrame, int32_t display)
{
    PresentCommand(0, display);
}

void GfxDeviceClient::Custom(GfxOpPresentFrameWithIndex, int32_t index)
{
    PresentCommand(1, index);
}

CPUFence GfxDeviceClient::Custom(GfxOpInsertCPUFence)
{
    if (!m_Threaded)
        return 0;
    {
        // A fence is never part of a display list: the worker passes it once, on the live stream,
        // and a wait on it during the recording returns.
        LiveStreamScope live(*this);
        m_Writer.WriteId(kCommandInsertCPUFence);
        m_Writer.Submit();
    }
    // Counts up and steps over 0, so 0xFFFFFFFF is followed by 1, and 0 stays the answer of a
    // client without threading. GetNextCPUFence computes the same step without taking it, so the
    // two expressions must agree.
    m_LastFence = m_LastFence + 1 == 0 ? 1 : m_LastFence + 1;
    return m_LastFence;
}

CPUFence GfxDeviceClient::Custom(GfxOpGetNextCPUFence)
{
    if (!m_Threaded)
        return 0;
    return m_LastFence + 1 == 0 ? 1 : m_LastFence + 1;
}

void GfxDeviceClient::Custom(GfxOpWaitOnCPUFence, CPUFence fence)
{
    if (!m_Threaded)
        return;
    // The signed difference orders fences across the counter's wrap. With the last fence at 10,
    // fence 12 gives 2 and is refused as not inserted yet, while 10 gives 0 and goes on. In the
    // loop below, fence 0xFFFFFFFF against a completed count of 1 gives -2 and counts as passed.
    if (static_cast<int32_t>(fence - m_LastFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    // Tests the count again after a signal, because a signal may belong to an earlier fence than
    // the one asked for. Without a thread the commands are run here until the fence is passed or
    // none can be run; a failed worker ends the wait as well.
    while (static_cast<int32_t>(fence - m_Worker->GetCompletedFences()) > 0 && !m_Worker->HasFailed())
    {
        if (m_Worker->HasThread())
            m_Worker->GetFenceSemaphore().WaitForSignal();
        else if (!m_Worker->RunCommand())
            break;
    }
}

void GfxDeviceClient::Custom(GfxOpAcquireThreadOwnership)
{
    if (!m_Threaded)
        return;
    // Only the outermost acquire talks to the worker; nested ones just count, and each needs its
    // own release.
    if (m_OwnershipDepth++ > 0)
        return;
    m_Writer.WriteId(kCommandAcquireThreadOwnership);
    m_Writer.Submit();
    // The reply means that the worker has run everything recorded before this command and has let
    // the device go. Only then may this thread take it, and recording is switched off last, so
    // that no direct call can happen while the worker still uses the device.
    WaitForReply();
    m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Recording = false;
}

void GfxDeviceClient::Custom(GfxOpReleaseThreadOwnership)
{
    if (!m_Threaded)
        return;
    VEXRA_ASSERT(m_OwnershipDepth > 0);
    if (m_OwnershipDepth <= 0 || --m_OwnershipDepth > 0)
        return;
    // The device is let go on this thread before the command offers it to the worker. The wait at
    // the end makes sure that the handover is complete when the caller goes on.
    m_Real->ReleaseThreadOwnership();
    m_Recording = true;
    m_Writer.WriteId(kCommandReleaseThreadOwnership);
    m_Writer.Submit();
    WaitForReply();
}

void GfxDeviceClient::Custom(GfxOpBeginFrameStats)
{
    GfxDevice::BeginFrameStats();
    // Starts the wait time at zero with the frame's statistics, so that EndFrameStats subtracts
    // only what was spent waiting since then.
    ResetWriterWaitTime();
    if (!m_Recording)
        return m_Real->BeginFrameStats();
    m_Writer.WriteId(kCommandBeginFrameStats);
    m_Writer.SubmitIfFar();
}

void GfxDeviceClient::Custom(GfxOpEndFrameStats)
{
    GfxDevice::EndFrameStats();
    // Time spent asleep on a full ring is not the main thread's own work.
    m_Stats.frameTime -= static_cast<float>(GetWriterWaitTime());
    if (!m_Recording)
        return m_Real->EndFrameStats();
    m_Writer.WriteId(kCommandEndFrameStats);
    m_Writer.SubmitIfFar();
}

VertexDeclaration* GfxDeviceClient::Custom(GfxOpGetVertexDeclaration, const VertexChannelLayout& layout)
{
    // Answered from the shared cache, without a command. The result is a client declaration, which
    // DrawBuffers resolves against the real device on its direct path.
    return m_Declarations->GetVertexDeclaration(layout);
}

void GfxDeviceClient::Custom(GfxOpSynchronizeStats)
{
    if (!m_Threaded)
    {
        m_Real->SynchronizeStats();
        m_Stats = m_Real->GetFrameStats();
        return;
    }
    {
        // What the worker copied at the last statistics command: a frame or so behind.
        Mutex::AutoLock lock(m_Worker->GetStatsMutex());
        m_Stats = m_Worker->GetStatsCopy();
    }
    // Asks for the next copy after the last one was taken, so its result shows up in a later call.
    // It goes to the live stream even while a list records, which keeps it out of the list's
    // replays.
    LiveStreamScope live(*this);
    m_Writer.WriteId(kCommandSynchronizeStats);
    m_Writer.SubmitIfFar();
}

void GfxDeviceClient::Custom(GfxOpFlushCommands)
{
    if (m_Threaded)
        m_Writer.Submit();
}

// ---------------------------------------------------------------------------------------------
// Display-list recording

GfxDeviceClient::LiveStreamScope::LiveStreamScope(GfxDeviceClient& client)
    : m_Client(client), m_Saved(client.m_Writer.GetStream()), m_SavedInline(client.m_ListRecording)
{
    // Redirects the writer for the life of the scope, and the destructor restores the stream and
    // the block form. A command has to be written completely inside one scope, or its units would
    // end up in two streams. The saved block form can be read from m_ListRecording because blocks
    // go inline exactly while a list records.
    m_Client.m_Writer.SetStream(m_Client.m_Stream);
    m_Client.m_Writer.SetInlineBlocks(false);
}

GfxDeviceClient::LiveStreamScope::~LiveStreamScope()
{
    m_Client.m_Writer.SetStream(m_Saved);
    m_Client.m_Writer.SetInlineBlocks(m_SavedInline);
}

bool GfxDeviceClient::BeginRecording()
{
    VEXRA_ASSERT(!m_ListRecording);
    if (m_ListRecording)
        return false;
    m_ListRecording = true;
    m_IsRecording = true;
    m_ListNotReplayable = false;
    m_ListShaderState = false;
    m_ListStream->Rewind();
    m_ListPatches->Clear();
    m_Writer.SetStream(m_ListStream);
    // Inline blocks keep a constant buffer's bytes in one piece, so a patch can find a value by a
    // plain offset from the start of the block.
    m_Writer.SetInlineBlocks(true);
    // Turned on even for a client without threading or one that holds the device, so that calls go
    // into the list instead of to the device.
    m_Recording = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** list, const ShaderPropertySheet* properties)
{
    VEXRA_ASSERT(m_ListRecording);
    if (list != nullptr)
        *list = nullptr;
    if (!m_ListRecording)
        return false;
    // The list is built while the stream still holds the commands, this end mark included; the
    // rewind further down makes the buffer available for the next recording.
    m_Writer.WriteId(kGfxCommandEndDisplayList);
    auto* made = VEXRA_NEW(ThreadedDisplayList, MemLabel::GfxDevice)(m_ListStream->GetBuffer(),
                                                                     m_ListStream->GetWrittenSize(), *m_ListPatches);
    made->hasSavedState = m_ListShaderState;
    memcpy(made->savedStageActivity, m_StageActive, sizeof(m_StageActive));
    made->extraStencilRefBits = m_ExtraStencilRefBits;
    const bool replayable = !m_ListNotReplayable;
    m_ListStream->Rewind();
    m_ListPatches->Clear();
    m_ListRecording = false;
    m_IsRecording = false;
    m_Writer.SetStream(m_Stream);
    m_Writer.SetInlineBlocks(false);
    // Recording turned this on regardless of the mode, so the value is worked out anew: false
    // without threading or while ownership is held, true otherwise.
    m_Recording = m_Threaded && m_OwnershipDepth == 0;
    // What was recorded takes effect now.
    made->Call(*this, properties);
    // The call above has already given an unreplayable list its single effect. It is dropped here,
    // and false with a null list tells the caller that there is nothing to keep. A replayable list
    // goes to the caller with its reference, which the caller has to release.
    if (!replayable)
    {
        made->Release();
        return false;
    }
    if (list != nullptr)
        *list = made;
    else
        made->Release();
    return true;
}

void GfxDeviceClient::UpdateConstantBufferWithPatches(int32_t id, size_t size, const void* data,
                                                      const ValuePatch* patches, int32_t patchCount)
{
    UpdateConstantBufferWithPatches(id, size, data, patches, patchCount, nullptr, 0);
}

void GfxDeviceClient::UpdateConstantBufferWithPatches(int32_t id, size_t size, const void* data,
                                                      const ValuePatch* patches, int32_t patchCount,
                                                      const GfxResourcePatch* resources, int32_t resourceCount)
{
    // Patches have a meaning only inside a list. Outside one, or without data, this is a plain
    // update and the patches are ignored.
    if (!m_ListRecording || data == nullptr)
        return UpdateConstantBuffer(id, size, data);
    m_Writer.WriteId(kCommandUpdateConstantBuffer);
    m_Writer.WriteValue(id);
    m_Writer.WriteValue(static_cast<uint64_t>(size));
    m_Writer.WriteFlag(true);
    m_Writer.Submit();
    // The values' unit starts here: the recording stream grows in place and never wraps.
    const uint64_t start = m_ListStream->GetWritePosition();
    m_Writer.WriteDataBlock(data, size, false);
    for (int32_t i = 0; i < patchCount; ++i)
    {
        const ValuePatch& patch = patches[i];
        const int32_t kind = patch.elementSize == 4 ? kGfxPatchFloat : patch.elementSize == 16 ? kGfxPatchVector
                             : patch.elementSize == 64                                   ? kGfxPatchMatrix
                                                                                          : -1;
        // The end is computed in 64 bits so that it cannot wrap. In a 256-byte buffer, 4 vectors
        // of 16 bytes at position 192 end at 256 and are accepted; at position 208 they end at 272
        // and are skipped. The limit of 0xFFFF comes from the 16-bit count in the record. A
        // skipped patch leaves the recorded bytes as they are.
        if (kind < 0 || patch.count == 0 || patch.count > 0xFFFF ||
            static_cast<uint64_t>(patch.position) + static_cast<uint64_t>(patch.count) * patch.elementSize > size)
        {
            ErrorString("A display-list value patch outside its constant buffer is ignored");
            continue;
        }
        GfxDisplayListPatch record{};
        // Counted from the start of the recorded stream, not of the buffer: a block at 40 with a
        // value at position 16 gives 56.
        record.offset = start + patch.position;
        record.propertyName = patch.nameID;
        record.propertyOffset = -1;
        record.count = static_cast<uint16_t>(patch.count);
        m_ListPatches->records[kind].push_back(record);
        // Totals count elements rather than records: patches of 3 and 5 vectors add two records
        // and raise the total by 8.
        m_ListPatches->totals[kind] += patch.count;
    }
    for (int32_t i = 0; i < resourceCount; ++i)
    {
        const GfxResourcePatch& patch = resources[i];
        const uint32_t bytes = ThreadedDisplayList::ElementSize(patch.kind);
        // The kind is also the index into the patch lists, and only the texture and buffer kinds
        // may pass. Such a patch covers one element, so its size alone decides whether it fits.
        if ((patch.kind != kGfxPatchTexture && patch.kind != kGfxPatchBuffer) ||
            static_cast<uint64_t>(patch.position) + bytes > size)
        {
            ErrorString("A display-list value patch outside its constant buffer is ignored");
            continue;
        }
        GfxDisplayListPatch record{};
        record.offset = start + patch.position;
        record.propertyName = patch.propertyName;
        record.propertyOffset = patch.propertyOffset;
        record.textureParameter = patch.textureParameter;
        record.textureParameter2 = patch.textureParameter2;
        record.arraySize = 1;
        record.count = 1;
        m_ListPatches->records[patch.kind].push_back(record);
        m_ListPatches->totals[patch.kind] += 1;
    }
}

void GfxDeviceClient::AfterDisplayListCall(const ThreadedDisplayList& list)
{
    // Playback does not go through the client's own setters, so the client's copies are brought
    // into line here. The stage flags are taken over only if the list set shaders; otherwise the
    // current ones still hold. The stencil reference bits are restored for every list.
    if (list.hasSavedState)
        memcpy(m_StageActive, list.savedStageActivity, sizeof(m_StageActive));
    SetExtraStencilRefBits(list.extraStencilRefBits);
}
