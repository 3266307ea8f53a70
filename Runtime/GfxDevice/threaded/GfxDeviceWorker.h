#pragma once
// The render-thread half of the threaded device: it owns the real device, reads the client's
// command stream in order and replays every command on the real device, on the thread
// "VexraGfxDeviceWorker" (or, without a render thread, on whoever calls RunCommand).
//
//     GfxDeviceWorker worker(real, &stream);
//     worker.StartThread();          // the thread takes the real device and runs the stream
//     ...                            // the client records; ends with the quit command
//     worker.JoinThread();
//
// Synchronisation with the client: the reply semaphore is signalled once after every command the
// client waits for; the present semaphore after a present that asks for it; the fence semaphore
// after every CPU fence, whose completed count is published first. GPU programs asked for by the
// main thread are created from the request queue when their command comes.
//
// A stream the worker cannot read (an id it does not know, a unit past the data, a streamed block
// whose size or markers are wrong) stops the replay for good with a fatal error naming the id
// and the stream position; the semaphores are signalled once so that a waiting client returns.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/VertexData/DynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

class GfxDevice;
class Thread;
class ThreadedStreamBuffer;
class AtomicQueue;
struct GpuProgramCreationOutput;
class GpuProgram;
class ThreadedDisplayList;
class ShaderPropertySheet;

// What the main thread asks the worker to create (one per CreateGpuProgram; it waits on done).
struct GpuProgramRequest
{
    int32_t programType;
    const core::string* source;
    GpuProgramCreationOutput* output;
    GpuProgram* result;
    Semaphore done;
};

class GfxDeviceWorker
{
public:
    GfxDeviceWorker(GfxDevice* real, ThreadedStreamBuffer* stream);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Hands the real device over to a new render thread, which runs the stream until quit.
    void StartThread();
    // Waits for the render thread to end (after the quit command) and takes the real device back
    // on the calling thread.
    void JoinThread();
    bool HasThread() const { return m_Thread != nullptr; }

    // Replays one command of the current stream; false once the replay has stopped.
    bool RunCommand();
    // Replays until quit or failure (the render thread's loop).
    void Run();
    // Replays a whole display list on the calling thread (a client without a render thread).
    void CallImmediate(ThreadedDisplayList* list);
    // Display lists being replayed (0: reading the client's stream).
    int32_t GetDisplayListDepth() const { return m_Depth; }
    enum : int32_t { kDisplayListLevels = 4 };

    GfxDevice* GetRealDevice() const { return m_Real; }
    Semaphore& GetReplySemaphore() { return m_Reply; }
    Semaphore& GetPresentSemaphore() { return m_Present; }
    Semaphore& GetFenceSemaphore() { return m_Fence; }
    // Signalled by the render thread once it owns the device.
    Semaphore& GetStartSemaphore() { return m_Start; }
    AtomicQueue& GetRequestQueue() { return *m_Requests; }
    uint32_t GetCompletedFences() const { return __atomic_load_n(&m_CompletedFences, __ATOMIC_ACQUIRE); }
    uint32_t GetLastPresentCount() const { return __atomic_load_n(&m_LastPresentCount, __ATOMIC_ACQUIRE); }
    uint32_t GetLastCommand() const { return m_LastCommand; }
    bool HasQuit() const { return __atomic_load_n(&m_Quit, __ATOMIC_ACQUIRE); }
    bool HasFailed() const { return __atomic_load_n(&m_Failed, __ATOMIC_ACQUIRE); }
    // Seconds the worker slept waiting for commands; read and reset by the owner of the stream's
    // reader side (the render thread) or while both sides are idle.
    double GetWaitTime() const;
    void ResetWaitTime();
    // The real device's statistics as of the last statistics command, read under the mutex.
    Mutex& GetStatsMutex() { return m_StatsMutex; }
    const GfxDeviceStats& GetStatsCopy() const { return m_StatsCopy; }
    // Tests: the completed-fence count before the next fence.
    void SetCompletedFences(uint32_t count) { __atomic_store_n(&m_CompletedFences, count, __ATOMIC_RELEASE); }

private:
    template <bool Reply, class R, class... A>
    void ReplayCall(R (GfxDevice::*method)(A...));
    template <bool Reply, class R, class... A>
    void ReplayCall(R (GfxDevice::*method)(A...) const);
    template <bool Reply, class R, class M, class... A>
    void ReplayWith(M method);
    template <class R, class... A>
    void ReplayStreamed(R (GfxDevice::*method)(A...));
    void Stop(uint32_t id, uint32_t position, const char* reason);
    void SignalReply() { m_Reply.Signal(); }

#define VEXRA_WORKER_DECLARE_CUSTOM(name) void Replay##name();
#define VEXRA_WORKER_DECLARE_LOCAL(name)
#define VEXRA_WORKER_DECLARE_ANSWER(name)
#define VEXRA_WORKER_DECLARE_MIRROR(name)
#define VEXRA_WORKER_DECLARE_RECORD(name)
#define VEXRA_WORKER_DECLARE_SUBMIT(name)
#define VEXRA_WORKER_DECLARE_REPLY(name)
#define VEXRA_WORKER_DECLARE_STREAM(name)
#define VEXRA_WORKER_DECLARE_DIRECT(name)
#define VEXRA_WORKER_DECLARE_OWNED(name)
#define VEXRA_GFX_COMMAND(name, id, form) VEXRA_WORKER_DECLARE_##form(name)
#include "Runtime/GfxDevice/threaded/GfxCommandTable.h"
#undef VEXRA_GFX_COMMAND
    void ReplayQuit();
    void ReplayCallDisplayList();
    void ReplayEndDisplayList();
    void EnterDisplayList(ThreadedDisplayList* list);
    void ReplayReleaseChunk();
    void ReplaySwitchToJobStream();
    void ReplayReturnJobStream();
    // The stream read outside display lists: the main one, or the job stream being replayed.
    ThreadedStreamBuffer* GetTopStream() const { return m_JobStream != nullptr ? m_JobPlayback : m_Stream; }
    void ReplayDrawChunk();

    GfxDevice* m_Real;
    ThreadedStreamBuffer* m_Stream;
    GfxCommandReader m_Reader;
    Thread* m_Thread = nullptr;
    AtomicQueue* m_Requests;
    dynamic_array<uint8_t> m_Temporary;
    dynamic_array<VertexStreamSource> m_Streams;
    // The copied sheets of the commands, received in place.
    ShaderPropertySheet* m_ReceivedSheet;
    Semaphore m_Reply;
    Semaphore m_Present;
    Semaphore m_Fence;
    Semaphore m_Start;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;   // guarded by m_StatsMutex
    ThreadedStreamBuffer* m_Playback[kDisplayListLevels] = {};
    ThreadedDisplayList* m_Lists[kDisplayListLevels] = {};
    int32_t m_Depth = 0;
    ThreadedStreamBuffer* m_JobStream = nullptr;   // the pool's stream being replayed
    ThreadedStreamBuffer* m_JobPlayback;           // its bytes, read in place
    // The real dynamic buffer's chunk for each recent client chunk (by the client's id).
    struct ChunkSlot
    {
        uint32_t id;
        uint32_t frame;
        DynamicVBOChunkHandle real;
    };
    enum : uint32_t { kChunkSlots = 1024 };
    ChunkSlot* m_Chunks;
    uint32_t m_LastCommand = 0;
    uint32_t m_CompletedFences = 0;    // atomic
    uint32_t m_LastPresentCount = 0;   // atomic
    bool m_Quit = false;               // atomic
    bool m_Failed = false;             // atomic
};

// The presents' payload: whether to signal the present semaphore, which present operation (0
// PresentFrame, 1 PresentFrameWithIndex), its argument and the present's number (from 1).
struct GfxPresentRecord
{
    uint8_t signal;
    uint8_t padding[3];
    int32_t kind;
    int32_t argument;
    uint32_t count;
};
static_assert(sizeof(GfxPresentRecord) == 16);

// Ids of the commands that belong to no device operation.
enum : uint32_t { kGfxCommandQuit = 10106 };
