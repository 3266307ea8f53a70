/*
 * Routes each allocation to an allocator chosen by its memory label, and finds the owner of a
 * block again when it is freed or resized. A single manager is built in a static arena on first
 * use. It serves from a fallback heap until SetUpAllocators() marks it active, and returns to that
 * heap after TearDown(). The free functions and global operator back ends first try a direct path
 * to the small-block allocators, published in file-level atomics, and otherwise go through
 * Manager(). Deallocation treats the label as a hint: if the label's allocator disowns the block,
 * FindOwner() searches the rest.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/DebugAllocator.h"
#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/NewDeleteAllocator.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#if __has_include("Runtime/Core/Allocator/TLSAllocator.h") && __has_include("Runtime/Core/Allocator/StackAllocator.h")
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
// The thread-local wrapper is instantiated over StackAllocator, so both headers are needed.
// Without them m_ThreadLocalAllocator is not set here and TempAlloc requests are served as
// TempOverflow.
#define VEXRA_HAVE_STACK_ALLOCATORS 1
#else
#define VEXRA_HAVE_STACK_ALLOCATORS 0
#endif
#if __has_include("Runtime/Core/Allocator/ThreadsafeLinearAllocator.h")
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
// Without this allocator TempJobAlloc keeps the default allocator and m_TempJobAllocator is not
// set, so the straight-to-linear branches in Deallocate() and Reallocate() are not taken.
#define VEXRA_HAVE_LINEAR_ALLOCATOR 1
#else
#define VEXRA_HAVE_LINEAR_ALLOCATOR 0
#endif
#if __has_include("Runtime/Core/Utilities/CommandLine.h")
#include "Runtime/Core/Utilities/CommandLine.h"
// When this is 0, the debug allocator argument is looked up in /proc/self/cmdline alone.
#define VEXRA_HAVE_COMMAND_LINE 1
#else
#define VEXRA_HAVE_COMMAND_LINE 0
#endif

// ---------------------------------------------------------------------------------------------
// Label names

namespace
{
// Indexed by label value, so the order must match the MemLabel enumeration entry by entry. A label
// inserted there needs its name at the same position here, or the names after it shift in every
// report.
const char* const kLabelNames[MemLabel::RegularLabelCount] = {
    "TempLabels", "TempAlloc", "TempJobAlloc", "TempOverflow", "RegularLabels", "Default", "Permanent", "Log",
    "NewDelete", "MallocFree", "Thread", "PVS", "Manager", "DynamicGeometry", "VertexData", "ImmediateGeometry",
    "Geometry", "BatchedGeometry", "Particles", "Texture", "Shader", "Material", "TextureCache", "GfxDevice",
    "GfxThread", "Animation", "Audio", "AudioData", "AudioProcessing", "AudioTemp", "FMOD", "FMODStream",
    "FMODSample", "FMODExtraDSP", "Font", "Physics", "Physics2D", "Serialization", "Input", "IO", "IO2",
    "ThreadStack", "JobScheduler", "TextAsset", "GarbageCollector", "GLib", "GLibImage", "Mono", "MonoCode",
    "ScriptingNativeRuntime", "BaseObject", "Resource", "Renderer", "Transform", "File", "Network", "WebCam",
    "Profiler", "MemoryProfiler", "MemoryProfilerString", "Culling", "Skinning", "Terrain", "TerrainPhysics",
    "Shadow", "STL", "String", "StaticString", "DynamicArray", "UTF16String", "Utility", "Curl", "PoolAlloc", "AI",
    "AssetServerCache", "TypeTree", "ScriptManager", "Substance", "Sprites", "GI", "Pelnix", "ClusterRenderer",
    "ClusterInput", "Director", "GPUMemory", "CloudService", "WebRequest", "VR", "SceneManager", "Video",
    "LazyScriptCache", "Speech", "SceneLoad", "ManagedAttributeManager", "NativeArray", "Camera", "Test",
    "EditorGui", "EditorUtility", "VersionControl", "UndoBuffer", "Undo", "AssetDatabase", "AssetUsage",
    "StreamingManager", "PreviewImage", "AssetImporter", "RestService", "FBXImporter", "EditorGi", "Yaml",
    "Reserved111", "CADImporter", "VexraConnect", "WebViewCallback", "Collab", "PSP2GXMBuffers",
    "PSP2GXMVertexData", "PS4ShaderUcode", "WinRTTLS", "XboxOneGpuOnionMemory", "XboxOneGpuGarlicMemory", "WiiUMP4",
    "CafeOSDynLoad", "InvalidAlloc", "SketchUp", "SpatialMapping", "GestureRecognition", "HolographicPersistence",
    "HolographicSharing", "HolographicAnchors", "AssetReference",
};
static_assert(sizeof(kLabelNames) / sizeof(kLabelNames[0]) == 132);
}

const char* GetMemoryLabelName(MemoryLabel label)
{
    // Negative values fail the first test and also come out as "Custom": 66 gives "String", while
    // -1, 132 and 700 all give "Custom".
    if (label >= 0 && label < MemLabel::RegularLabelCount)
        return kLabelNames[label];
    return "Custom";
}

// ---------------------------------------------------------------------------------------------
// Static arena

namespace
{
constexpr size_t kArenaSize = 65536;
// The manager and its allocators live here because they cannot be allocated from the heap they
// provide. Constant initialisation makes the arena and the pointers below usable from static
// constructors, whatever order those run in.
alignas(64) constinit char s_Arena[kArenaSize] = {};
constinit size_t s_ArenaUsed = 0;

// Set once by CreateMemoryManager() and not cleared at teardown, so late frees from static
// destructors still find the manager.
constinit std::atomic<MemoryManager*> s_Manager{nullptr};
// The process manager's new/delete allocator while the global operators may call it directly.
constinit std::atomic<IphoneNewLabelAllocator*> s_DirectNewDelete{nullptr};
// The process manager's default allocator of each regular label that one serves, while the free
// functions may call its small blocks' path directly (the routing would pick it anyway).
constinit VexraDefaultAllocator* s_DirectLabels[MemLabel::RegularLabelCount] = {};
// Volatile so that the store of the anchor's result is kept, and with it the call that ties this
// file to the unit defining the anchor.
constinit volatile int s_GlobalOperatorsLinked = 0;
// Stays 1 once the first caller has claimed construction; nothing resets it, so a second manager
// is not built through GetMemoryManager().
constinit std::atomic<int> s_ManagerCreating{0};

}

int VexraGlobalOperatorsAnchor();

namespace
{
// Objects placed here are never passed to delete. TearDown() runs the destructor of some of them
// in place, and their arena bytes are not reused.
template <class T, class... Args>
T* PlaceInArena(Args&&... args)
{
    return new (AllocateInStaticArena(sizeof(T), alignof(T))) T(static_cast<Args&&>(args)...);
}

// Relaxed is enough for the flag itself; the pointers that are followed afterwards have their own
// acquire loads.
inline bool Active(const bool& flag) { return __atomic_load_n(&flag, __ATOMIC_RELAXED); }

const char* const kForeignBlockMessage =
    "Could not free memory: the block does not belong to any allocator of the memory manager.";
const char* const kOutOfMemoryHeader = "Could not allocate memory: System out of memory!\n";
}

// A bump allocator without a matching free. The used offset is a plain variable, so calls must not
// overlap, and the alignment must be a power of two for the mask to work. Offsets are aligned
// relative to the arena, which itself starts on a 64-byte boundary, so alignments up to 64 also
// hold for the returned address.
void* AllocateInStaticArena(size_t size, size_t alignment)
{
    // Rounds up to the next multiple: with 10 bytes used and alignment 16, (10 + 15) & ~15 gives
    // 16, so 6 bytes are skipped.
    const size_t start = (s_ArenaUsed + alignment - 1) & ~(alignment - 1);
    if (start + size > kArenaSize)
    {
        static const char kMessage[] = "Fatal: the memory manager's static arena is exhausted.\n";
        // Written straight to standard error, as the logging code might need memory from the
        // manager that is just being built.
        ssize_t ignored = write(2, kMessage, sizeof(kMessage) - 1);
        (void)ignored;
        __builtin_trap();
    }
    s_ArenaUsed = start + size;
    return s_Arena + start;
}

namespace
{
// The slow path of Manager(), kept out of line so that the inlined check stays small. One thread
// wins the exchange and builds; the others yield until the pointer appears. Nothing run during
// construction may call GetMemoryManager() on the same thread, because it would wait here for
// itself.
__attribute__((noinline)) MemoryManager& CreateMemoryManager()
{
    MemoryManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    // The first call comes from static initialisation on the main thread; the guard only makes
    // an early second thread wait instead of building a second manager.
    if (s_ManagerCreating.exchange(1, std::memory_order_acq_rel) == 0)
    {
        // Calling a function from another unit makes the linker bring in the object that defines
        // it, even out of a static library.
        s_GlobalOperatorsLinked = VexraGlobalOperatorsAnchor();
        manager = PlaceInArena<MemoryManager>();
        // The release store comes after construction, so a thread that loads the pointer with
        // acquire sees a fully built manager.
        s_Manager.store(manager, std::memory_order_release);
        return *manager;
    }
    while ((manager = s_Manager.load(std::memory_order_acquire)) == nullptr)
        sched_yield();
    return *manager;
}

// The free functions below reach the manager through this, inlined.
inline MemoryManager& Manager()
{
    MemoryManager* manager = s_Manager.load(std::memory_order_acquire);
    if (__builtin_expect(manager != nullptr, 1))
        return *manager;
    return CreateMemoryManager();
}
}

MemoryManager& GetMemoryManager() { return Manager(); }

// ---------------------------------------------------------------------------------------------
// Command line: the "debugallocator" argument and its guard mode.

namespace
{
// Reads the process arguments straight from /proc/self/cmdline when the engine's command line
// has not been stored (a process that attaches before it parses its arguments).
bool DebugAllocatorArgumentFromProc(int* mode)
{
    // Static rather than local, because 64 KiB would be a heavy load on a small thread stack, and
    // the heap is still being set up when this runs.
    static char buffer[65536];
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t length = 0;
    for (;;)
    {
        // One byte is held back for the terminator. A read may return less than was asked for, so
        // the loop goes on until end of file, an error or a full buffer; whatever has arrived by
        // then is parsed.
        const ssize_t n = read(fd, buffer + length, sizeof(buffer) - 1 - length);
        if (n <= 0)
            break;
        length += size_t(n);
        if (length == sizeof(buffer) - 1)
            break;
    }
    close(fd);
    buffer[length] = '\0';
    const char* end = buffer + length;
    // The kernel separates the arguments with NUL bytes, so each step skips one string and its
    // terminator. The terminator added above stops strlen() at the end even when the last argument
    // was cut off.
    for (const char* arg = buffer; arg < end; arg += strlen(arg) + 1)
    {
        if (strcasecmp(arg, "-debugallocator") != 0)
            continue;
        const char* value = arg + strlen(arg) + 1;
        *mode = 2;
        // The next argument counts as the value unless it looks like another option, meaning a
        // dash with something after it. "-debugallocator 1" gives mode 1, "-debugallocator -other"
        // gives the default 2, and so does the flag standing last, where value is no longer below
        // end.
        if (value < end && !(value[0] == '-' && value[1] != '\0'))
            *mode = value[0] == '0' ? 0 : value[0] == '1' ? 1 : 2;
        return true;
    }
    return false;
}

bool DebugAllocatorArgument(int* mode)
{
#if VEXRA_HAVE_COMMAND_LINE
    // A stored command line with at least one argument is decisive: if the flag is missing there,
    // /proc is not consulted.
    if (GetCommandLineArgumentCount() > 0)
    {
        if (!HasARGV("debugallocator"))
            return false;
        // Just the first character counts, as in the /proc variant: "0" gives 0, "1" gives 1, and
        // a missing or other value gives 2.
        const char* value = GetFirstValueForARGV("debugallocator");
        *mode = value == nullptr ? 2 : value[0] == '0' ? 0 : value[0] == '1' ? 1 : 2;
        return true;
    }
#endif
    return DebugAllocatorArgumentFromProc(mode);
}
}

// ---------------------------------------------------------------------------------------------
// Construction and set-up

MemoryManager::MemoryManager()
{
#if defined(VEXRA_SYSTEM_HEAP)
    // In this configuration TempAlloc and TempJobAlloc are also kept off the stack and linear
    // allocators, and no size-class heap is created, so the direct small-block paths stay off.
    m_FallbackAllocator = PlaceInArena<VexraDefaultAllocator>("ALLOC_FALLBACK", true);
    m_SystemHeapTemporaries = true;
#else
    m_FallbackAllocator = PlaceInArena<DynamicHeapAllocator>(1048576u, size_t(0), true, "ALLOC_FALLBACK");
#endif
    m_CustomMutex = PlaceInArena<Mutex>();
    // The table doubles as its own free list: a free slot holds the index of the next free slot,
    // and the last one holds kCustomTableSize as the end mark. An occupied slot holds an allocator
    // pointer, told apart by being larger than kCustomTableSize.
    for (int i = 0; i < kCustomTableSize; ++i)
        m_CustomTable[i] = uintptr_t(i + 1);
    // No label entry is ever null: before set-up each one leads to the fallback heap.
    for (LabelEntry& entry : m_Labels)
        entry = {m_FallbackAllocator, 0};
}

// Adds an allocator to the list that FindOwner(), the frame maintenance and the memory report
// walk. With retainAtTeardown set, TearDown() keeps the object alive for late frees instead of
// destroying it. A full list is reported and the allocator stays out of it.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator, bool retainAtTeardown)
{
    if (m_RegisteredCount >= kMaxRegisteredAllocators)
    {
        ErrorString("Too many allocators registered with the memory manager.");
        return;
    }
    m_Registered[m_RegisteredCount] = allocator;
    m_RetainAtTeardown[m_RegisteredCount] = retainAtTeardown;
    // The count is published after the slot is filled, so a reader that loads it with acquire
    // never sees an empty slot below it.
    __atomic_store_n(&m_RegisteredCount, m_RegisteredCount + 1, __ATOMIC_RELEASE);
}

void MemoryManager::SetUpDebugAllocator(int guardMode)
{
    DebugAllocator* debug = PlaceInArena<DebugAllocator>("ALLOC_DEBUG");
    debug->SetGuardMode(guardMode);
    // Has to be the first registration, because ChooseAllocator() returns m_Registered[0] while
    // the debug flag is on. That is also why the flag is raised last.
    RegisterAllocator(debug, true);
    for (LabelEntry& entry : m_Labels)
        entry.allocator = debug;
    __atomic_store_n(&m_DebugAllocatorActive, true, __ATOMIC_RELEASE);
}

void MemoryManager::SetUpStandardAllocators()
{
    // Builds the allocators for a normal run. All labels first point to the default allocator,
    // then individual ones are redirected, so a label nobody mentions below still has a valid
    // route. The direct tables are filled at the end, from the finished routing.
    const bool systemHeap = m_SystemHeapTemporaries;
    // One size-class heap under the new/delete and default allocators: a thread keeps one cache.
    SizeClassHeap* small = systemHeap ? nullptr : PlaceInArena<SizeClassHeap>();
    const bool systemBlocks = VexraDefaultAllocator::kSystemHeapDefault;
    BaseAllocator* main = PlaceInArena<VexraDefaultAllocator>("ALLOC_DEFAULT", systemBlocks, small);
    RegisterAllocator(main, true);
    for (LabelEntry& entry : m_Labels)
        entry.allocator = main;
#if VEXRA_HAVE_LINEAR_ALLOCATOR
    BaseAllocator* tempJob = PlaceInArena<ThreadsafeLinearAllocator>(262144, 64, "ALLOC_TEMP_JOB");
    RegisterAllocator(tempJob);
    // With system heap temporaries the linear allocator is registered but no label leads to it.
    if (!systemHeap)
    {
        m_Labels[MemLabel::TempJobAlloc].allocator = tempJob;
        __atomic_store_n(&m_TempJobAllocator, tempJob, __ATOMIC_RELEASE);
    }
#endif
    IphoneNewLabelAllocator* newDelete =
        PlaceInArena<IphoneNewLabelAllocator>(IphoneNewLabelAllocator::kSystemHeapDefault, small);
    RegisterAllocator(newDelete, true);
    m_Labels[MemLabel::NewDelete].allocator = newDelete;
    // Direct shortcuts are process-wide, so they are published just for the process manager;
    // another MemoryManager object must not redirect the global operators. During set-up before
    // s_Manager is stored the test fails as well.
    if (small != nullptr && s_Manager.load(std::memory_order_acquire) == this)
        s_DirectNewDelete.store(newDelete, std::memory_order_release);
    BaseAllocator* gameObject = PlaceInArena<VexraDefaultAllocator>("ALLOC_GAMEOBJECT", systemBlocks, small);
    RegisterAllocator(gameObject, true);
    BaseAllocator* gfx = PlaceInArena<VexraDefaultAllocator>("ALLOC_GFX", systemBlocks, small);
    RegisterAllocator(gfx, true);
    BaseAllocator* profiler = PlaceInArena<VexraDefaultAllocator>("ALLOC_PROFILER", systemBlocks, small);
    RegisterAllocator(profiler, true);
    for (MemoryLabel label : {MemLabel::DynamicGeometry, MemLabel::VertexData, MemLabel::ImmediateGeometry,
                              MemLabel::Geometry, MemLabel::BatchedGeometry, MemLabel::Texture})
        m_Labels[label].allocator = gfx;
    m_Labels[MemLabel::BaseObject].allocator = gameObject;
    for (MemoryLabel label : {MemLabel::Profiler, MemLabel::MemoryProfiler, MemLabel::MemoryProfilerString})
        m_Labels[label].allocator = profiler;
    if (small != nullptr && s_Manager.load(std::memory_order_acquire) == this)
    {
        const BaseAllocator* defaults[] = {main, gameObject, gfx, profiler};
        // TempAlloc still points to the default allocator at this moment, since the thread-local
        // wrapper is installed later. Without the exclusion below it would get a direct entry and
        // bypass the thread stacks. NewDelete matches none of the four allocators, so its direct
        // entry stays null and the free functions use s_DirectNewDelete for it.
        for (int label = 0; label < MemLabel::RegularLabelCount; ++label)
        {
            // Temporary labels keep their own routing.
            if (label == MemLabel::TempAlloc || label == MemLabel::TempJobAlloc)
                continue;
            for (const BaseAllocator* allocator : defaults)
            {
                if (m_Labels[label].allocator == allocator)
                    __atomic_store_n(&s_DirectLabels[label], static_cast<VexraDefaultAllocator*>(m_Labels[label].allocator),
                                     __ATOMIC_RELEASE);
            }
        }
    }
}

void MemoryManager::SetUpThreadLocalAllocator()
{
#if VEXRA_HAVE_STACK_ALLOCATORS
    // One wrapper object stands for the stacks of all threads; AttachThread() gives it the calling
    // thread's own stack.
    BaseAllocator* wrapper = PlaceInArena<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_ThreadLocalAllocator = wrapper;
    if (!m_SystemHeapTemporaries)
        m_Labels[MemLabel::TempAlloc].allocator = wrapper;
    RegisterAllocator(wrapper);
#endif
    // Read by SharedLabelFor(), which answers TempJobAlloc when asked about TempAlloc.
    m_Labels[MemLabel::TempAlloc].sharedLabel = MemLabel::TempJobAlloc;
}

void MemoryManager::SetUpAllocators()
{
    int guardMode = 2;
    // A command-line request wins. If the debug allocator is already active without one, it is
    // kept and the standard allocators are not built over it.
    if (DebugAllocatorArgument(&guardMode))
        SetUpDebugAllocator(guardMode);
    else if (!DebugAllocatorActive())
        SetUpStandardAllocators();
    SetUpThreadLocalAllocator();
    m_SetUp = true;
    // Raised after everything else: until then Allocate() serves all labels from the fallback
    // heap.
    __atomic_store_n(&m_Active, true, __ATOMIC_RELEASE);
}

void MemoryManager::AttachMainThread()
{
    // m_SetUp is not cleared by TearDown(), so calling this after teardown does not build the
    // allocators again.
    if (!m_SetUp)
        AttachThread(kMainThreadStackSize);
}

void MemoryManager::AttachThread(size_t stackSize)
{
    // The first attach on the main thread performs the whole set-up. Another thread that attaches
    // before that finds the manager inactive and leaves without a stack.
    const bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !m_SetUp)
        SetUpAllocators();
    // No stack is created under the debug allocator, so a thread's TempAlloc requests pass on to
    // TempOverflow and are served by the debug allocator.
    if (DebugAllocatorActive() || !Active(m_Active))
        return;
#if VEXRA_HAVE_STACK_ALLOCATORS
    BaseAllocator* wrapper = __atomic_load_n(&m_ThreadLocalAllocator, __ATOMIC_ACQUIRE);
    // A thread that already has a stack keeps it; a repeated attach changes nothing.
    if (wrapper == nullptr || TLSAllocator<StackAllocator>::GetCurrentAllocator() != nullptr)
        return;
    // Taken under Manager, because TempAlloc is the very service this object is about to provide.
    // If the memory cannot be had, the thread simply runs without a stack and its temporaries go
    // to TempOverflow.
    void* memory = Allocate(sizeof(StackAllocator), 16, MemLabel::Manager, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(
        stackSize, mainThread ? MemLabel::TempJobAlloc : MemLabel::TempOverflow, "ALLOC_TEMP_THREAD");
    wrapper->AttachThread(stack);
#else
    (void)stackSize;
#endif
}

void MemoryManager::DetachThread()
{
    const int count = __atomic_load_n(&m_RegisteredCount, __ATOMIC_ACQUIRE);
    // Runs while the list is still complete, since TearDown() empties it. On threads other than
    // the main one this is all that happens.
    for (int i = 0; i < count; ++i)
        m_Registered[i]->DetachThread();
    if (!CurrentThreadIsMainThread())
        return;
    // A thread nobody joins may still be giving its allocators back: the teardown waits for it.
    Thread::WaitForUnjoinedThreads(1.0);
    TearDown();
}

void MemoryManager::TearDown()
{
    // Makes a second call, or a call before set-up, do nothing.
    if (!m_Active)
        return;
    // Shortcuts are withdrawn before anything is destroyed: first the temporary allocators and the
    // direct small-block paths, then the active flag, then the label routes. From that point new
    // allocations land in the fallback heap, which is not in the registered list and therefore
    // survives.
    __atomic_store_n(&m_ThreadLocalAllocator, nullptr, __ATOMIC_RELEASE);
    __atomic_store_n(&m_TempJobAllocator, nullptr, __ATOMIC_RELEASE);
    if (s_Manager.load(std::memory_order_acquire) == this)
    {
        s_DirectNewDelete.store(nullptr, std::memory_order_release);
        for (VexraDefaultAllocator*& direct : s_DirectLabels)
            __atomic_store_n(&direct, nullptr, __ATOMIC_RELEASE);
    }
    __atomic_store_n(&m_Active, false, __ATOMIC_RELEASE);
    __atomic_store_n(&m_DebugAllocatorActive, false, __ATOMIC_RELEASE);
    for (LabelEntry& entry : m_Labels)
        __atomic_store_n(&entry.allocator, m_FallbackAllocator, __ATOMIC_RELEASE);
    // The list is emptied before the allocators go, so that a free made while one is destroyed
    // never reaches a destroyed allocator.
    BaseAllocator* registered[kMaxRegisteredAllocators];
    bool retain[kMaxRegisteredAllocators];
    const int count = m_RegisteredCount;
    for (int i = 0; i < count; ++i)
    {
        registered[i] = m_Registered[i];
        retain[i] = m_RetainAtTeardown[i];
    }
    __atomic_store_n(&m_RegisteredCount, 0, __ATOMIC_RELEASE);
    // The heap allocators over the system heap are kept, unregistered: the static destructors
    // that run after teardown free blocks they took, and only they know how to give those back.
    // The others (temporary arenas, the thread-local wrapper) are destroyed in place; blocks of
    // theirs that arrive later are left alone.
    for (int i = count - 1; i >= 0; --i)
    {
        m_Registered[i] = nullptr;
        if (retain[i])
            m_Retired[m_RetiredCount++] = registered[i];
        else
            registered[i]->~BaseAllocator();
    }
    __atomic_store_n(&m_RetiredCount, m_RetiredCount, __ATOMIC_RELEASE);
}

void MemoryManager::RunFrameMaintenance(bool cleanup)
{
    const int count = __atomic_load_n(&m_RegisteredCount, __ATOMIC_ACQUIRE);
    for (int i = 0; i < count; ++i)
        m_Registered[i]->FrameMaintenance(cleanup);
}

// Touches the thread-local wrapper alone, unlike RunFrameMaintenance(), which visits the whole
// registered list.
void MemoryManager::RunThreadFrameMaintenance()
{
    if (BaseAllocator* wrapper = __atomic_load_n(&m_ThreadLocalAllocator, __ATOMIC_ACQUIRE))
        wrapper->FrameMaintenance(false);
}

BaseAllocator* MemoryManager::GetRegisteredAllocator(int index) const
{
    // The count is read anew on each call, so a caller that loops over the list has to expect null
    // if a teardown empties it in between.
    if (index < 0 || index >= __atomic_load_n(&m_RegisteredCount, __ATOMIC_ACQUIRE))
        return nullptr;
    return m_Registered[index];
}

// Records the used bytes of each registered allocator and restarts its peak, so that RiseBytes()
// can later tell how far usage climbed. The fallback heap and custom allocators are not registered
// and so are not measured. The window keeps plain pointers and must be read before teardown
// destroys allocators. RestartPeak() acts on the shared allocator, so windows that overlap
// influence each other.
MemoryPeakWindow::MemoryPeakWindow()
{
    MemoryManager& manager = GetMemoryManager();
    for (int32_t i = 0; i < manager.GetRegisteredAllocatorCount() && i < MemoryManager::kMaxRegisteredAllocators; ++i)
    {
        BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
        if (allocator == nullptr)
            break;
        m_UsedAtOpening[m_Count] = allocator->UsedBytes();
        allocator->RestartPeak();
        m_Allocators[m_Count++] = allocator;
    }
}

size_t MemoryPeakWindow::RiseBytes() const
{
    // Adds up the climb of each allocator: openings of 100 and 40 with peaks of 150 and 60 give 50
    // + 20 = 70. The peaks may have occurred at different moments, so the sum is an upper bound
    // for the rise of the total.
    size_t rise = 0;
    for (int32_t i = 0; i < m_Count; ++i)
    {
        const size_t peak = m_Allocators[i]->PeakUsedBytes();
        // Guards the unsigned subtraction, which would wrap to a huge value if the peak were below
        // the opening figure.
        if (peak > m_UsedAtOpening[i])
            rise += peak - m_UsedAtOpening[i];
    }
    return rise;
}

// ---------------------------------------------------------------------------------------------
// Routing

__attribute__((always_inline)) inline BaseAllocator* MemoryManager::ChooseAllocator(MemoryLabel label) const
{
    // The unsigned comparison rejects negative labels too: -1 becomes 4294967295.
    if (uint32_t(label) < uint32_t(MemLabel::RegularLabelCount))
    {
        if (DebugAllocatorActive())
            return m_Registered[0];
        return __atomic_load_n(&m_Labels[label].allocator, __ATOMIC_ACQUIRE);
    }
    if (label >= MemLabel::CustomFirst && label <= MemLabel::CustomLast)
    {
        const uintptr_t entry = __atomic_load_n(&m_CustomTable[label - MemLabel::CustomFirst], __ATOMIC_ACQUIRE);
        // Values up to kCustomTableSize are free-list links, not pointers. A custom label with an
        // allocator keeps it even while the debug allocator is active.
        if (entry > uintptr_t(kCustomTableSize))
            return reinterpret_cast<BaseAllocator*>(entry);
    }
    // A custom label without an allocator, or a value outside every label range, is served as
    // Default rather than through a link of the custom free list.
    if (DebugAllocatorActive())
        return m_Registered[0];
    return __atomic_load_n(&m_Labels[MemLabel::Default].allocator, __ATOMIC_ACQUIRE);
}

BaseAllocator* MemoryManager::AllocatorForLabel(MemoryLabel label) const
{
    // Mirrors the routing of Allocate() for TempAlloc, where the wrapper is tried before the label
    // table. It names the first choice; a request the wrapper cannot serve still ends up under
    // TempOverflow.
    if (label == MemLabel::TempAlloc && m_ThreadLocalAllocator != nullptr && !m_SystemHeapTemporaries &&
        !DebugAllocatorActive() && Active(m_Active))
        return m_ThreadLocalAllocator;
    return ChooseAllocator(label);
}

MemoryLabel MemoryManager::SharedLabelFor(MemoryLabel label) const
{
    if (uint32_t(label) >= uint32_t(MemLabel::RegularLabelCount))
        return label;
    // Zero means that no shared label is set, in which case the label stands for itself.
    // TempLabels, being 0, can therefore not be used as a shared label.
    const MemoryLabel shared = m_Labels[label].sharedLabel;
    return shared != 0 ? shared : label;
}

MemoryLabel MemoryManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    // An address this small would be read as a free-list link, so it is refused like null. Callers
    // must check for -1, which is also the answer when the table is full.
    if (allocator == nullptr || reinterpret_cast<uintptr_t>(allocator) <= uintptr_t(kCustomTableSize))
        return -1;
    Mutex::AutoLock lock(*m_CustomMutex);
    const uint64_t index = m_CustomFreeHead;
    if (index >= uint64_t(kCustomTableSize))
        return -1;
    // The slot's link becomes the new head before the pointer overwrites it. With the head at 0
    // and slot 0 holding 1, the caller gets label 132 and the head moves to 1.
    m_CustomFreeHead = m_CustomTable[index];
    __atomic_store_n(&m_CustomTable[index], reinterpret_cast<uintptr_t>(allocator), __ATOMIC_RELEASE);
    return MemoryLabel(MemLabel::CustomFirst + int(index));
}

void MemoryManager::UnregisterCustomAllocator(MemoryLabel label)
{
    if (label < MemLabel::CustomFirst || label > MemLabel::CustomLast)
        return;
    Mutex::AutoLock lock(*m_CustomMutex);
    const uint64_t index = uint64_t(label - MemLabel::CustomFirst);
    // The slot is already free. Linking it in a second time would make the free list run in a
    // circle and hand out one label twice.
    if (m_CustomTable[index] <= uintptr_t(kCustomTableSize))
        return;
    // From here on the label is served as Default, and FindOwner() no longer reaches the allocator
    // through this table, so its blocks should be freed before it is unregistered.
    __atomic_store_n(&m_CustomTable[index], uintptr_t(m_CustomFreeHead), __ATOMIC_RELEASE);
    m_CustomFreeHead = index;
}

// Returns true when the request is acceptable, that is when size + alignment + 65536 fits in 64
// bits. With alignment 16 the largest size that passes is 2^64 - 65553. A working alignment of 0
// is refused as well.
bool MemoryManager::CheckOverflow(uint64_t size, uint64_t workingAlignment, uint32_t options) const
{
    uint64_t total;
    if (workingAlignment != 0 && !__builtin_add_overflow(size, workingAlignment, &total) &&
        !__builtin_add_overflow(total, uint64_t(65536), &total))
        return true;
    // The null-on-failure option softens the message to a warning but does not silence it, and the
    // callers return null either way.
    ReportMessage("Overflow in memory allocator.", 0, "", 0,
                  (options & kAllocateOptionReturnNullOnFailure) ? kLogModeWarning : kLogModeErrorWithFile, 0);
    return false;
}

void* MemoryManager::ReportFailure(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options,
                                   const char* file, int line)
{
    // Always yields null, so that callers can return its result directly; the option decides
    // whether the full report is printed first.
    if ((options & kAllocateOptionReturnNullOnFailure) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

void* MemoryManager::Allocate(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options,
                              const char* file, int line)
{
    const uint64_t working = WorkingAlignment(alignment);
    // A request for zero bytes becomes one byte, so that it goes through the allocators as an
    // ordinary block.
    if (size == 0)
        size = 1;
    if (__builtin_expect(!CheckOverflow(size, working, options), 0))
        return nullptr;
    // Before set-up and after teardown the label is ignored, and a failure comes back as null
    // without a report.
    if (__builtin_expect(!Active(m_Active), 0))
        return m_FallbackAllocator->Allocate(size, working);

    // Temporaries try the thread's stack first. When there is no wrapper or it returns null, the
    // request continues as TempOverflow, which is also the label a failure report then shows.
    if (label == MemLabel::TempAlloc)
    {
        BaseAllocator* wrapper = __atomic_load_n(&m_ThreadLocalAllocator, __ATOMIC_ACQUIRE);
        if (wrapper != nullptr && !m_SystemHeapTemporaries)
        {
            if (void* block = wrapper->Allocate(size, working))
                return block;
        }
        label = MemLabel::TempOverflow;
    }
    BaseAllocator* allocator = ChooseAllocator(label);
    if (void* block = allocator->Allocate(size, working))
        return block;
    return ReportFailure(size, working, label, options, file, line);
}

void MemoryManager::Deallocate(void* block, MemoryLabel label) noexcept
{
    if (block == nullptr)
        return;
    // The label table leads to the fallback heap now, yet the block may come from a retired
    // allocator, so the owner is searched instead.
    if (__builtin_expect(!Active(m_Active), 0))
    {
        FreeWithOwnerLookup(block);
        return;
    }
    // Follows the two steps of Allocate() in the same order: the block is offered to the thread's
    // wrapper, and one it disowns is treated as TempOverflow.
    if (label == MemLabel::TempAlloc)
    {
        BaseAllocator* wrapper = __atomic_load_n(&m_ThreadLocalAllocator, __ATOMIC_ACQUIRE);
        if (wrapper != nullptr && !m_SystemHeapTemporaries && wrapper->DeallocateIfOwned(block))
            return;
        label = MemLabel::TempOverflow;
    }
    BaseAllocator* allocator = ChooseAllocator(label);
    // Job temporaries are freed straight by the linear allocator, which tells its own blocks
    // from anything else by their guard word.
    if (label == MemLabel::TempJobAlloc && allocator == __atomic_load_n(&m_TempJobAllocator, __ATOMIC_ACQUIRE) &&
        !DebugAllocatorActive())
    {
        allocator->Deallocate(block);
        return;
    }
    // Reached with a wrong label, or with one whose route changed since the allocation, for
    // example a custom label that was unregistered. The owner search still frees the block if its
    // allocator is known.
    if (!allocator->DeallocateIfOwned(block))
        FreeWithOwnerLookup(block);
}

void* MemoryManager::Reallocate(void* block, uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options,
                                const char* file, int line)
{
    // Follows the conventions of realloc: a null block means allocate, and size 0 means free and
    // return null.
    if (block == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(block, label);
        return nullptr;
    }
    const uint64_t working = WorkingAlignment(alignment);
    // Nothing has been touched yet, so the caller still owns the old block when this returns null.
    if (!CheckOverflow(size, working, options))
        return nullptr;
    if (!Active(m_Active))
    {
        if (m_FallbackAllocator->Owns(block))
            return m_FallbackAllocator->Reallocate(block, size, working);
        // A block of a kept allocator moves into the fallback heap; a block of an allocator that
        // is gone cannot be moved (its size is unknown).
        BaseAllocator* owner = FindOwner(block);
        if (owner == nullptr)
            return nullptr;
        void* moved = m_FallbackAllocator->Allocate(size, working);
        if (moved == nullptr)
            return nullptr;
        const size_t oldSize = owner->BlockSize(block);
        // Copies the smaller of the two sizes: growing from 64 to 256 bytes copies 64, shrinking
        // from 256 to 64 also copies 64.
        memcpy(moved, block, oldSize < size ? oldSize : size_t(size));
        owner->Deallocate(block);
        return moved;
    }

    if (label == MemLabel::TempAlloc)
    {
        BaseAllocator* wrapper = __atomic_load_n(&m_ThreadLocalAllocator, __ATOMIC_ACQUIRE);
        if (wrapper != nullptr && !m_SystemHeapTemporaries)
        {
            if (void* resized = wrapper->Reallocate(block, size, working))
                return resized;
            // Without a stack allocator this thread's TempAlloc blocks are TempOverflow blocks.
            if (wrapper->IsUsable())
                return ReportFailure(size, working, label, options, file, line);
        }
        label = MemLabel::TempOverflow;
    }
    BaseAllocator* allocator = ChooseAllocator(label);
    // Like the matching branch in Deallocate(), this goes to the linear allocator without asking
    // Owns() first.
    if (label == MemLabel::TempJobAlloc && allocator == __atomic_load_n(&m_TempJobAllocator, __ATOMIC_ACQUIRE) &&
        !DebugAllocatorActive())
    {
        if (void* resized = allocator->Reallocate(block, size, working))
            return resized;
        return ReportFailure(size, working, label, options, file, line);
    }
    // Ownership is checked before resizing, because the label passed in need not be the one the
    // block was allocated with.
    if (allocator->Owns(block))
    {
        if (void* resized = allocator->Reallocate(block, size, working))
            return resized;
        return ReportFailure(size, working, label, options, file, line);
    }

    // The block belongs elsewhere: it moves into the label's allocator.
    BaseAllocator* owner = FindOwner(block);
    if (owner == nullptr)
    {
        ReportForeignBlock(block);
        return nullptr;
    }
    // The new block is obtained before the old one is given up, so on failure the caller's data is
    // still in place. At this point a TempAlloc label has already become TempOverflow.
    void* moved = Allocate(size, working, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    const size_t oldSize = owner->BlockSize(block);
    memcpy(moved, block, oldSize < size ? oldSize : size_t(size));
    FreeWithOwnerLookup(block);
    return moved;
}

// Asks the allocators in turn: registered ones, the fallback heap, the retired ones, the custom
// table and finally the thread-local wrapper. The first that claims the block wins, and null means
// that none did. The retired list is what lets static destructors free their blocks after
// teardown.
BaseAllocator* MemoryManager::FindOwner(const void* block)
{
    if (block == nullptr)
        return nullptr;
    const int count = __atomic_load_n(&m_RegisteredCount, __ATOMIC_ACQUIRE);
    for (int i = 0; i < count; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        // An allocator that is not usable is skipped here. The wrapper is registered too, so it
        // gets a second chance at the end, where IsUsable() is not asked.
        if (allocator->IsUsable() && allocator->Owns(block))
            return allocator;
    }
    if (m_FallbackAllocator->Owns(block))
        return m_FallbackAllocator;
    const int retired = __atomic_load_n(&m_RetiredCount, __ATOMIC_ACQUIRE);
    for (int i = 0; i < retired; ++i)
    {
        if (m_Retired[i]->Owns(block))
            return m_Retired[i];
    }
    {
        // The lock keeps an allocator from being unregistered while it is asked. Owns() of a
        // custom allocator therefore runs with this mutex held and must not register or unregister
        // custom allocators itself.
        Mutex::AutoLock lock(*m_CustomMutex);
        for (uintptr_t entry : m_CustomTable)
        {
            if (entry > uintptr_t(kCustomTableSize) && reinterpret_cast<BaseAllocator*>(entry)->Owns(block))
                return reinterpret_cast<BaseAllocator*>(entry);
        }
    }
    BaseAllocator* wrapper = __atomic_load_n(&m_ThreadLocalAllocator, __ATOMIC_ACQUIRE);
    if (wrapper != nullptr && wrapper->Owns(block))
        return wrapper;
    return nullptr;
}

void MemoryManager::FreeWithOwnerLookup(void* block)
{
    if (block == nullptr)
        return;
    if (BaseAllocator* owner = FindOwner(block))
    {
        owner->Deallocate(block);
        return;
    }
    // A block no allocator owns is never handed to a free that does not know it: it is
    // reported while the manager is active, and left alone before set-up and after teardown
    // (when the blocks of torn-down allocators arrive here).
    if (Active(m_Active))
        ReportForeignBlock(block);
}

void MemoryManager::ReportForeignBlock(const void*)
{
    ReportMessage(kForeignBlockMessage, 0, "", 0, kLogModeErrorWithFile, 0);
}

// ---------------------------------------------------------------------------------------------
// Out-of-memory report

void ReportOutOfMemory(uint64_t size, uint64_t alignment, MemoryLabel label, int line, const char* file)
{
    // The report is built in a large temporary buffer if one can be had and in the small stack
    // buffer otherwise, since memory has just run out. The list of allocators is added just in the
    // first case.
    enum { kBufferSize = 32768, kStackBufferSize = 512, kLineSize = 256 };
    char stackBuffer[kStackBufferSize];
    // The option matters: without it a failure here would call ReportOutOfMemory() again, and so
    // on without end.
    char* heapBuffer = static_cast<char*>(
        MemoryAllocate(kBufferSize, 16, MemLabel::TempAlloc, kAllocateOptionReturnNullOnFailure, __FILE__, __LINE__));
    char* buffer = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    const size_t capacity = heapBuffer != nullptr ? size_t(kBufferSize) : size_t(kStackBufferSize);

    const int written = snprintf(buffer, capacity,
                                 "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu "
                                 "alignment. MemoryLabel: %s\nAllocation happend at: Line:%d in %s\n",
                                 size_t(size), size_t(alignment), GetMemoryLabelName(label), line,
                                 file != nullptr ? file : "");
    // snprintf returns the length it would have needed, so a value at or above the capacity means
    // truncated text. That can happen in the 512-byte buffer with a long file path, and the fixed
    // header is reported in its place.
    if (written < 0 || size_t(written) >= capacity)
    {
        PrintConsole("%s", kOutOfMemoryHeader);
        ReportMessage(kOutOfMemoryHeader, 0, "", 0, kLogModeOutOfMemory, 0);
        // MemoryFree() ignores null, so the stack buffer case needs no check of its own.
        MemoryFree(heapBuffer, MemLabel::TempAlloc);
        return;
    }
    if (heapBuffer != nullptr)
    {
        size_t length = size_t(written);
        static const char kOverview[] = "Memory overview\n\n";
        // The size includes the terminator: 18 bytes are copied over the old terminator, and
        // length grows by the 17 visible characters, so the next text overwrites the new one.
        if (capacity - length - 1 >= sizeof(kOverview))
        {
            memcpy(buffer + length, kOverview, sizeof(kOverview));
            length += sizeof(kOverview) - 1;
            MemoryManager& manager = GetMemoryManager();
            for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
            {
                const BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
                if (allocator == nullptr)
                    break;
                char lineText[kLineSize];
                const int n = snprintf(lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                                       allocator->GetName(), allocator->UsedBytes(), allocator->PeakUsedBytes(),
                                       allocator->ReservedBytes());
                // A line that does not fit its own buffer is left out, while the lines after it
                // are still tried.
                if (n < 0 || n >= int(kLineSize))
                    continue;
                // Counts the terminator as well. The check comes before the copy, so the text
                // stays terminated when the table has to stop early.
                if (length + size_t(n) + 1 > capacity)
                    break;
                memcpy(buffer + length, lineText, size_t(n) + 1);
                length += size_t(n);
            }
        }
    }
    PrintConsole("%s", buffer);
    ReportMessage(buffer, 0, "", 0, kLogModeOutOfMemory, 0);
    MemoryFree(heapBuffer, MemLabel::TempAlloc);
}

// ---------------------------------------------------------------------------------------------
// Free functions

namespace
{
// Small blocks of the default alignment for a label a default allocator (or the new/delete
// allocator) serves go straight to it.
inline VexraDefaultAllocator* DirectAllocator(MemoryLabel label)
{
    // Null sends the caller to the manager. That is the case for labels outside the table, for
    // temporary labels, before set-up, after teardown, with the debug allocator and on the system
    // heap.
    if (uint32_t(label) >= uint32_t(MemLabel::RegularLabelCount))
        return nullptr;
    return __atomic_load_n(&s_DirectLabels[label], __ATOMIC_ACQUIRE);
}

// The global operators' small blocks while the standard allocators are active (the manager's
// routing would pick the new/delete allocator anyway); null sends the request through the manager.
inline void* DirectNew(size_t size)
{
    IphoneNewLabelAllocator* direct = s_DirectNewDelete.load(std::memory_order_acquire);
    return direct != nullptr ? direct->AllocateSmall(size) : nullptr;
}
}

void* MemoryAllocate(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    // The shortcut gives no more than 16-byte alignment and serves sizes up to the largest size
    // class. If it yields null, the request falls through to the manager, which checks, routes and
    // reports as usual.
    if (alignment <= 16 && size <= SizeClassHeap::kMaxBlockSize)
    {
        if (VexraDefaultAllocator* direct = DirectAllocator(label))
        {
            if (void* block = direct->AllocateSmall(size == 0 ? 1 : size_t(size)))
                return block;
        }
        else if (label == MemLabel::NewDelete)
        {
            if (void* block = DirectNew(size == 0 ? 1 : size_t(size)))
                return block;
        }
    }
    return Manager().Allocate(size, alignment, label, options, file, line);
}

void* MemoryAllocateWithLabel(uint64_t size, MemoryLabel label, uint64_t alignment, const char* file, int line)
{
    // Goes through the manager directly, with no options, so a failure prints the full report.
    // MemoryFree() can still release the block, because what FreeSmall() refuses is passed on to
    // Deallocate().
    return Manager().Allocate(size, alignment, label, 0, file, line);
}

void* MemoryReallocate(void* block, uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int line)
{
    return Manager().Reallocate(block, size, alignment, label, options, file, line);
}

void MemoryFree(void* block, MemoryLabel label) noexcept
{
    if (block == nullptr)
        return;
    // The block's size is unknown here, so FreeSmall() is simply tried; false means that it did
    // not take the block, and the manager then frees it.
    if (VexraDefaultAllocator* direct = DirectAllocator(label))
    {
        if (direct->FreeSmall(block))
            return;
    }
    else if (label == MemLabel::NewDelete)
    {
        IphoneNewLabelAllocator* objects = s_DirectNewDelete.load(std::memory_order_acquire);
        if (objects != nullptr && objects->FreeSmall(block))
            return;
    }
    Manager().Deallocate(block, label);
}

void MemoryFreeWithLabel(void* block, MemoryLabel label) noexcept { MemoryFree(block, label); }

namespace
{
// A failed throwing new runs the installed new-handler and retries; without one it throws
// std::bad_alloc. The out-of-memory report has been printed by then.
void* OperatorNew(size_t size, size_t alignment, const char* site)
{
    for (;;)
    {
        // Options are 0, so each failed round prints its own out-of-memory report before the
        // handler runs.
        if (void* block = Manager().Allocate(size, alignment, MemLabel::NewDelete, 0, site, 0))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        // A handler that returns is expected to have released some memory. One that neither does
        // so nor throws nor ends the process keeps this loop going.
        handler();
    }
}
}

// The plain forms take small blocks straight from the new/delete allocator's size classes;
// everything else goes through the manager.
void* MemoryOperatorNew(size_t size)
{
    // Zero bytes are requested as 4, because operator new must return a non-null pointer even
    // then. The same size is used on both paths.
    if (void* block = DirectNew(size == 0 ? 4 : size))
        return block;
    return OperatorNew(size == 0 ? 4 : size, 16, "Overloaded New");
}

void* MemoryOperatorNewArray(size_t size)
{
    if (void* block = DirectNew(size == 0 ? 4 : size))
        return block;
    return OperatorNew(size == 0 ? 4 : size, 16, "Overloaded New[]");
}
void* MemoryOperatorNewAligned(size_t size, size_t alignment, bool array)
{
    // Skips the direct path, since AllocateSmall() is given no alignment.
    return OperatorNew(size == 0 ? 4 : size, alignment, array ? "Overloaded New[]" : "Overloaded New");
}

void* MemoryOperatorNewNoThrow(size_t size) noexcept
{
    if (void* block = DirectNew(size == 0 ? 1 : size))
        return block;
    // Does not run the new-handler or throw: a failure is reported once and returned as null.
    return Manager().Allocate(size, 16, MemLabel::NewDelete, 0, "Overloaded New", 0);
}

void* MemoryOperatorNewNoThrowAligned(size_t size, size_t alignment, bool array) noexcept
{
    return Manager().Allocate(size, alignment, MemLabel::NewDelete, 0,
                                       array ? "Overloaded New[]" : "Overloaded New", 0);
}

void MemoryOperatorDelete(void* block) noexcept
{
    if (block == nullptr)
        return;
    // Serves blocks of the plain, array, aligned and non-throwing forms alike, as all of them were
    // allocated under NewDelete. Those that FreeSmall() does not take, among them blocks from
    // before set-up, go to the manager, which looks up the owner if needed.
    IphoneNewLabelAllocator* direct = s_DirectNewDelete.load(std::memory_order_acquire);
    if (direct != nullptr && direct->FreeSmall(block))
        return;
    Manager().Deallocate(block, MemLabel::NewDelete);
}

void MemoryOperatorDeleteArray(void* block) noexcept { MemoryOperatorDelete(block); }
