#pragma once
// Engine threads. Every engine thread (job workers, the graphics worker, loading, batch deletion,
// asynchronous reads, ...) is started through a Thread object.
//
//     Thread thread;
//     thread.SetName("BatchDeleteObjects");
//     thread.SetPriority(kBelowNormalPriority);
//     thread.Run(&Entry, userData);          // Entry(void*) -> void*
//     ...
//     thread.WaitForExit();                  // signals quit, then joins
//
// The entry function polls IsQuitSignaled() when it runs a loop.
#include <cstdint>
#include <pthread.h>

using ThreadID = pthread_t;

// Engine thread priorities. They map onto the calling thread's scheduling policy:
// kHighPriority -> the policy's maximum, kNormalPriority -> the priority the thread had when it
// was created, kBelowNormalPriority -> halfway between the minimum and that default, everything
// else (kLowPriority, 3) -> the policy's minimum.
enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    // Not running; priority kNormalPriority; 64 KiB temporary allocator; no name.
    Thread();
    // A thread must have been joined (WaitForExit) before its Thread is destroyed; one that is
    // still running is asked to quit and joined here rather than left with a dangling object.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread: clears the quit request, marks it running and creates the platform
    // thread (stackSize 0 = the platform default). A priority other than kNormalPriority is in
    // force from the thread's first instruction. processor -1 = any (affinity is not applied on
    // this platform). Starting a Thread that is still running or not yet joined is refused.
    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processor = -1);

    bool IsRunning() const { return __atomic_load_n(&m_Running, __ATOMIC_ACQUIRE) != 0; }
    bool IsQuitSignaled() const { return __atomic_load_n(&m_QuitRequested, __ATOMIC_ACQUIRE) != 0; }
    // Sets the quit request with a full barrier; the entry function polls it.
    void SignalQuit();
    // When still running and signalQuit is set, signals quit first; then joins the platform
    // thread and clears the running flag.
    void WaitForExit(bool signalQuit = true);

    // Stores the priority; applies it at once when it changed and the thread runs.
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }

    // The engine keeps the whole name; the kernel's copy (15 characters on Linux) is shortened.
    // Set the name before Run.
    void SetName(const char* name);
    const char* GetName() const { return m_Name; }

    // Size of the thread's own temporary allocator, created when the thread starts.
    void SetTempAllocatorSize(uint64_t size) { m_TempAllocatorSize = size; }
    uint64_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    // The scheduling priority the thread had right after creation (valid once started).
    int32_t GetDefaultPlatformPriority() const { return m_DefaultPriority; }
    int32_t GetProcessor() const { return m_Processor; }
    // Platform handle; only meaningful while started and not joined.
    ThreadID GetThreadID() const { return m_Thread; }
    bool HasHandle() const { return m_HasHandle; }

    // Sleeps for the given number of seconds (0: one zero-length sleep, which yields);
    // an interrupting signal does not cut the sleep short.
    static void Sleep(double seconds);
    // Splits seconds into the (seconds, nanoseconds) pair Sleep passes to nanosleep.
    // Negative and NaN durations give (0, 0).
    static void SplitSleepDuration(double seconds, int64_t& outSeconds, int64_t& outNanoseconds);

    static ThreadID CurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }
    // The Thread object running the calling thread, or null on threads not started through one.
    static Thread* GetCurrentThread();
    // Name of the calling engine thread, or null.
    static const char* GetCurrentThreadName();

    // Waits until every thread that nobody joins (one that tried to join itself or destroyed its
    // own Thread, and is therefore detached) has left the memory manager; false when one is
    // still there after the timeout. The memory manager's teardown calls it.
    static bool WaitForUnjoinedThreads(double timeoutSeconds);

    // The main thread's identifier, recorded once by engine start-up.
    static void SetMainThreadID(ThreadID id);
    static ThreadID GetMainThreadID();
    static bool mainThreadIdSet();

    // The platform priority an engine priority maps to, given the policy's range and the
    // thread's default priority (see ThreadPriority).
    static int32_t ComputePlatformPriority(int32_t priority, int32_t minimum, int32_t maximum, int32_t defaultPriority);
    // Copies name into out (capacity bytes, at least 1), shortened so that it fits without
    // cutting a UTF-8 sequence; the kernel's names hold kKernelNameCapacity bytes.
    enum { kKernelNameCapacity = 16 };
    static void ShortenNameForKernel(const char* name, char* out, uint32_t capacity);

private:
    static void* RunThreadWrapper(void* self);
    void ApplyPriority();
    void Join();

    ThreadID m_Thread{};
    bool m_HasHandle = false;
    int32_t m_DefaultPriority = 0;
    int32_t m_Policy = SCHED_OTHER;
    int32_t m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    uint8_t m_Running = 0;         // accessed atomically
    uint8_t m_QuitRequested = 0;   // accessed atomically
    int32_t m_Priority = kNormalPriority;
    uint64_t m_TempAllocatorSize = 64 * 1024;
    char* m_Name = nullptr;   // owned copy
};

// Same as thread.Run(entry, userData, stackSize, processor).
inline void StartThread(Thread& thread, Thread::EntryFunction entry, void* userData, uint32_t stackSize, int32_t processor)
{
    thread.Run(entry, userData, stackSize, processor);
}

// True on the thread engine start-up recorded as the main thread (before any was recorded,
// true on no thread).
bool CurrentThreadIsMainThread();
