#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <atomic>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"


namespace
{
constinit ThreadID s_MainThreadID{};
constinit bool s_MainThreadIDSet = false;
constinit thread_local Thread* t_CurrentThread = nullptr;
// Each thread keeps its answer to "am I the main thread?" with the generation of the main-thread
// record it was worked out against; recording a main thread starts a new generation, so every
// thread asks again once (the check is on hot paths, pthread_self through the PLT is not free).
constinit std::atomic<uint32_t> s_MainThreadGeneration{1};
constinit thread_local uint32_t t_MainThreadGeneration = 0;
constinit thread_local bool t_IsMainThread = false;

// A thread that nobody will join any more (it tried to join itself, or destroyed its own Thread)
// is detached and counted here until its wrapper has given back everything it took from the
// memory manager, so that the manager's teardown can wait for it to leave.
enum class Unjoined : uint8_t
{
    kNo,
    kDetached,          // the Thread object outlives the thread
    kObjectDestroyed,   // the Thread object is gone: the wrapper must not touch it
};
constinit thread_local Unjoined t_Unjoined = Unjoined::kNo;
constinit std::atomic<int32_t> s_UnjoinedThreads{0};

void DetachUnjoined(ThreadID thread, Unjoined kind)
{
    pthread_detach(thread);
    if (t_Unjoined == Unjoined::kNo)
        s_UnjoinedThreads.fetch_add(1, std::memory_order_acq_rel);
    t_Unjoined = kind;
}

char* CopyName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(VEXRA_MALLOC(MemLabel::Thread, length + 1));
    memcpy(copy, name, length + 1);
    return copy;
}
}

void Thread::SetMainThreadID(ThreadID id)
{
    s_MainThreadID = id;
    s_MainThreadIDSet = true;
    s_MainThreadGeneration.fetch_add(1, std::memory_order_release);
}

ThreadID Thread::GetMainThreadID() { return s_MainThreadID; }
bool Thread::mainThreadIdSet() { return s_MainThreadIDSet; }

bool CurrentThreadIsMainThread()
{
    const uint32_t generation = s_MainThreadGeneration.load(std::memory_order_acquire);
    if (t_MainThreadGeneration != generation)
    {
        t_IsMainThread = s_MainThreadIDSet && pthread_equal(s_MainThreadID, pthread_self()) != 0;
        t_MainThreadGeneration = generation;
    }
    return t_IsMainThread;
}

Thread* Thread::GetCurrentThread() { return t_CurrentThread; }

const char* Thread::GetCurrentThreadName()
{
    return t_CurrentThread != nullptr ? t_CurrentThread->GetName() : nullptr;
}

Thread::Thread() = default;

Thread::~Thread()
{
    if (m_HasHandle)
    {
        if (EqualsCurrentThreadID(m_Thread))
            DetachUnjoined(m_Thread, Unjoined::kObjectDestroyed);   // destroyed by its own thread
        else
            WaitForExit(true);
    }
    VEXRA_FREE(MemLabel::Thread, m_Name);
}

void Thread::SetName(const char* name)
{
    char* copy = CopyName(name);
    VEXRA_FREE(MemLabel::Thread, m_Name);
    m_Name = copy;
}

void Thread::ShortenNameForKernel(const char* name, char* out, uint32_t capacity)
{
    size_t length = strlen(name);
    if (length > capacity - 1)
    {
        length = capacity - 1;
        // Do not end inside a UTF-8 sequence: back up over continuation bytes (10xxxxxx) and
        // the lead byte whose sequence they belong to.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(out, name, length);
    out[length] = '\0';
}

int32_t Thread::ComputePlatformPriority(int32_t priority, int32_t minimum, int32_t maximum, int32_t defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

void* Thread::RunThreadWrapper(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    t_CurrentThread = thread;

    // Each engine thread gets its own temporary allocator before its entry function runs and
    // gives it back after the function returns.
    GetMemoryManager().AttachThread(thread->m_TempAllocatorSize);

    // Processor affinity is not applied on this platform (m_Processor is only recorded).

    if (thread->m_Name != nullptr)
    {
        char kernelName[kKernelNameCapacity];
        ShortenNameForKernel(thread->m_Name, kernelName, sizeof(kernelName));
        pthread_setname_np(pthread_self(), kernelName);
    }

    void* result = thread->m_EntryPoint(thread->m_UserData);

    if (t_Unjoined != Unjoined::kObjectDestroyed)
    {
        __atomic_store_n(&thread->m_Running, 0, __ATOMIC_SEQ_CST);
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
    }

    GetMemoryManager().DetachThread();
    t_CurrentThread = nullptr;
    if (t_Unjoined != Unjoined::kNo)
        s_UnjoinedThreads.fetch_sub(1, std::memory_order_acq_rel);
    return result;
}

bool Thread::WaitForUnjoinedThreads(double timeoutSeconds)
{
    // Such a thread is past its entry function when it counts; what is left is microseconds.
    for (double waited = 0.0; s_UnjoinedThreads.load(std::memory_order_acquire) != 0; waited += 0.0005)
    {
        if (waited >= timeoutSeconds)
            return false;
        Sleep(0.0005);
    }
    return true;
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processor)
{
    if (m_HasHandle)
    {
        ErrorString("Thread is already running; join it before starting it again");
        return;
    }

    __atomic_store_n(&m_QuitRequested, 0, __ATOMIC_SEQ_CST);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Processor = processor;

    // A new thread inherits the creator's scheduling policy and priority, so the creator's
    // priority is the one the thread has right after creation.
    sched_param creatorParam{};
    int policy = SCHED_OTHER;
    pthread_getschedparam(pthread_self(), &policy, &creatorParam);
    m_Policy = policy;
    m_DefaultPriority = creatorParam.sched_priority;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attr, stackSize);
    // A priority other than the default is set through the attributes, so that it holds from
    // the thread's start.
    bool explicitPriority = false;
    if (m_Priority != kNormalPriority)
    {
        sched_param param{};
        param.sched_priority = ComputePlatformPriority(m_Priority, sched_get_priority_min(policy),
                                                       sched_get_priority_max(policy), m_DefaultPriority);
        explicitPriority = pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
                           pthread_attr_setschedpolicy(&attr, policy) == 0 &&
                           pthread_attr_setschedparam(&attr, &param) == 0;
    }

    __atomic_store_n(&m_Running, 1, __ATOMIC_SEQ_CST);
    // Set before the thread exists, so that the thread itself sees it (it may join itself).
    m_HasHandle = true;
    int result = pthread_create(&m_Thread, &attr, &RunThreadWrapper, this);
    if (result != 0 && explicitPriority)
    {
        // The scheduler refused the priority at creation: start normally and apply it after.
        pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
        explicitPriority = false;
        result = pthread_create(&m_Thread, &attr, &RunThreadWrapper, this);
    }
    pthread_attr_destroy(&attr);

    if (result != 0)
    {
        m_HasHandle = false;
        __atomic_store_n(&m_Running, 0, __ATOMIC_SEQ_CST);
        char message[128];
        snprintf(message, sizeof(message), "Thread '%s' could not be created: %d", m_Name != nullptr ? m_Name : "",
                 result);
        ErrorString(message);
        return;
    }
    if (m_Priority != kNormalPriority && !explicitPriority)
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    if (!m_HasHandle)
        return;
    sched_param param{};
    param.sched_priority = ComputePlatformPriority(m_Priority, sched_get_priority_min(m_Policy),
                                                   sched_get_priority_max(m_Policy), m_DefaultPriority);
    pthread_setschedparam(m_Thread, m_Policy, &param);
}

void Thread::SetPriority(int32_t priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        ApplyPriority();
}

void Thread::SignalQuit()
{
    __atomic_store_n(&m_QuitRequested, 1, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

void Thread::Join()
{
    const bool joinsItself = m_HasHandle && EqualsCurrentThreadID(m_Thread);
    if (joinsItself)
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", m_Name != nullptr ? m_Name : "");
        ErrorString(message);
    }
    if (m_HasHandle)
    {
        // A thread cannot join itself (the system answers EDEADLK); it is not asked to, and
        // since nobody can join it once the handle is dropped, it is detached so the system
        // reclaims it when it ends.
        const int result = joinsItself ? EDEADLK : pthread_join(m_Thread, nullptr);
        if (result != 0)
        {
            char message[64];
            snprintf(message, sizeof(message), "Error joining threads: %d", result);
            ErrorString(message);
        }
        if (joinsItself)
            DetachUnjoined(m_Thread, Unjoined::kDetached);
    }
    m_HasHandle = false;
    m_Thread = ThreadID{};
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    Join();
    __atomic_store_n(&m_Running, 0, __ATOMIC_SEQ_CST);
}

void Thread::SplitSleepDuration(double seconds, int64_t& outSeconds, int64_t& outNanoseconds)
{
    outSeconds = 0;
    outNanoseconds = 0;
    if (!(seconds > 0.0))   // also NaN
        return;
    if (seconds >= 9.0e15)   // far beyond any real sleep; keeps the conversion defined
        seconds = 9.0e15;
    const double whole = std::floor(seconds);
    double microseconds = std::trunc((seconds - whole) * 1.0e6);
    if (microseconds > 999999.0)
        microseconds = 999999.0;
    outSeconds = static_cast<int64_t>(whole);
    outNanoseconds = static_cast<int64_t>(microseconds) * 1000;
}

void Thread::Sleep(double seconds)
{
    int64_t wholeSeconds, nanoseconds;
    SplitSleepDuration(seconds, wholeSeconds, nanoseconds);
    timespec request{};
    request.tv_sec = static_cast<time_t>(wholeSeconds);
    request.tv_nsec = static_cast<long>(nanoseconds);
    timespec remaining{};
    // A signal (the garbage collector suspending threads, for one) interrupts the sleep; sleep
    // on for what remains.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}
