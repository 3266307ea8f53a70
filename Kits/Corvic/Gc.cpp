// The collector side of the runtime: allocation, the GC-stress mode, handles, attached threads,
// finalizers run on the main thread, static blocks and the liveness walk.
#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/javaxfc.h>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <climits>
#include <locale.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "Kits/Corvic/Assert.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/GcInternal.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

// Under ThreadSanitizer (g++ defines __SANITIZE_THREAD__; clang 14 answers only __has_feature).
#if defined(__SANITIZE_THREAD__)
#define CORVIC_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVIC_THREAD_SANITIZER 1
#endif
#endif

// Under a sanitizer (the runtime may be linked into the program: clang's is).
#if defined(__SANITIZE_ADDRESS__) || defined(CORVIC_THREAD_SANITIZER)
#define CORVIC_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVIC_SANITIZER 1
#endif
#endif

namespace cv
{
namespace
{
#if defined(CORVIC_SANITIZER)
bool IsSanitizerRuntimeName(const char* name)
{
    for (const char* prefix : {"_ZN11__sanitizer", "_ZN6__asan", "_ZN6__lsan", "_ZN7__ubsan", "_ZN6__tsan",
                               "_ZN14__interception", "__sanitizer_", "__asan_", "__lsan_", "__ubsan_", "__tsan_"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

int MainProgramBias(dl_phdr_info* info, size_t, void* out)
{
    *static_cast<uintptr_t*>(out) = info->dlpi_addr;
    return 1;  // the first object is the program
}

// A sanitizer runtime linked into the program keeps its tables in the program's own static data,
// which the collector scans as roots at every collection: under clang's AddressSanitizer some
// 10 MB (the stack depots, its internal allocator's placeholder) beside some 9 MB of the
// program's own. Nothing there points into the collected heap (RegisterStaticRoots skips the same
// runtime as a shared library). The ranges come from the program's symbol table: each run of the
// runtime's data symbols with no other symbol among them, the largest first, is left out.
void ExcludeLinkedSanitizerData()
{
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    struct stat status
    {
    };
    void* mapped = fstat(file, &status) == 0 && status.st_size > 0
                       ? mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file, 0)
                       : MAP_FAILED;
    close(file);
    if (mapped == MAP_FAILED)
        return;
    const size_t size = static_cast<size_t>(status.st_size);
    const auto* bytes = static_cast<const uint8_t*>(mapped);
    const auto* header = static_cast<const Elf64_Ehdr*>(mapped);
    struct Range
    {
        uintptr_t begin, end;
        bool runtime;
    };
    std::vector<Range> symbols;
    if (size >= sizeof(Elf64_Ehdr) && std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 &&
        header->e_ident[EI_CLASS] == ELFCLASS64 && header->e_shentsize == sizeof(Elf64_Shdr) &&
        header->e_shoff <= size && header->e_shnum <= (size - header->e_shoff) / sizeof(Elf64_Shdr))
    {
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes + header->e_shoff);
        uintptr_t bias = 0;
        dl_iterate_phdr(&MainProgramBias, &bias);
        for (size_t i = 0; i < header->e_shnum; ++i)
        {
            const Elf64_Shdr& table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum || table.sh_offset > size ||
                table.sh_size > size - table.sh_offset)
                continue;
            const Elf64_Shdr& names = sections[table.sh_link];
            if (names.sh_offset > size || names.sh_size > size - names.sh_offset || names.sh_size == 0 ||
                bytes[names.sh_offset + names.sh_size - 1] != 0)
                continue;
            const auto* entries = reinterpret_cast<const Elf64_Sym*>(bytes + table.sh_offset);
            for (size_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k)
            {
                const Elf64_Sym& symbol = entries[k];
                if (symbol.st_size == 0 || symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= header->e_shnum ||
                    (sections[symbol.st_shndx].sh_flags & (SHF_WRITE | SHF_ALLOC | SHF_TLS)) != (SHF_WRITE | SHF_ALLOC) ||
                    symbol.st_name >= names.sh_size)
                    continue;
                const char* name = reinterpret_cast<const char*>(bytes + names.sh_offset + symbol.st_name);
                symbols.push_back({bias + symbol.st_value, bias + symbol.st_value + symbol.st_size,
                                   IsSanitizerRuntimeName(name)});
            }
        }
    }
    munmap(mapped, size);
    std::sort(symbols.begin(), symbols.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    std::vector<Range> runs;
    for (size_t i = 0; i < symbols.size();)
    {
        if (!symbols[i].runtime)
        {
            ++i;
            continue;
        }
        Range run = symbols[i];
        for (++i; i < symbols.size() && symbols[i].runtime; ++i)
            run.end = std::max(run.end, symbols[i].end);
        // A symbol of the program's that starts inside the run (an alias) keeps the run out.
        if (i < symbols.size() && symbols[i].begin < run.end)
            continue;
        runs.push_back(run);
    }
    // The collector keeps a few hundred exclusions at most: the largest runs are nearly all of it.
    constexpr size_t kMaxRuns = 64;
    std::sort(runs.begin(), runs.end(), [](const Range& a, const Range& b) { return a.end - a.begin > b.end - b.begin; });
    for (size_t i = 0; i < runs.size() && i < kMaxRuns; ++i)
        GC_exclude_static_roots(reinterpret_cast<void*>(runs[i].begin), reinterpret_cast<void*>(runs[i].end));
}
#endif

// The stress setting. Each thread draws its own collection points from it (a stream of its own),
// so that no thread's points move with another's allocations, whose count depends on timing (a
// socket's reader allocates per read); a setting made anew restarts every thread's stream.
std::atomic<uint32_t> gStressEvery{0};
// Sampled stress: instead of every n-th allocation, a collection after a pseudo-random count of
// 1 to 2n - 1 allocations (n on average), drawn from a seed so that a run repeats. A fixed period
// meets a loop that allocates a multiple of it at the same statement every time; sampled
// intervals meet every statement of it.
std::atomic<bool> gStressSampled{false};
// The seed both kinds start from: the sampled intervals' generator, the fixed period's phase.
std::atomic<uint64_t> gStressSeed{0};
std::atomic<uint32_t> gStressGeneration{0};
// The streams of the threads other than the main one, numbered as they first allocate.
std::atomic<uint32_t> gStressThreads{0};

// Seed 0's generator state: the intervals every run drew before runs took seeds.
constexpr uint64_t kStressSeed = 0x9E3779B97F4A7C15ull;
// GCStressPause's nesting depth on this thread.
thread_local uint32_t tStressPauses = 0;

// A thread's stream under the setting of one generation.
struct StressStream
{
    uint32_t generation = 0;
    uint32_t thread = UINT32_MAX;  // 0 the main thread's stream, then 1, 2, ... as threads allocate
    uint32_t counter = 0;
    int64_t countdown = 0;
    uint64_t random = 0;
};
thread_local StressStream tStressStream;

// The generator's state for a seed: a bijective mix (0 stays 0) over the fixed seed, so that
// neighbouring seeds draw unrelated intervals and seed 0 draws the old ones. The one seed that
// would give the generator's dead state 0 takes seed 0's.
uint64_t StressStateOf(uint64_t seed)
{
    uint64_t k = seed;
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    const uint64_t state = k ^ kStressSeed;
    return state != 0 ? state : kStressSeed;
}

int64_t NextStressInterval(StressStream& stream, uint32_t mean)
{
    // xorshift64
    uint64_t x = stream.random;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    stream.random = x;
    const uint64_t span = uint64_t{mean} * 2 - 1;
    return static_cast<int64_t>(x % span) + 1;
}

// The thread's stream from the start of the setting: the main thread's from the seed itself, any
// other's from the seed and its number.
void RestartStressStream(StressStream& stream, uint32_t generation, uint32_t every)
{
    if (stream.thread == UINT32_MAX)
        stream.thread = IsMainThread() ? 0 : gStressThreads.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t seed = gStressSeed.load(std::memory_order_relaxed) + uint64_t{stream.thread} * 0x9E3779B97F4A7C15ull;
    stream.generation = generation;
    stream.counter = static_cast<uint32_t>(seed % every);
    stream.random = StressStateOf(seed);
    stream.countdown = NextStressInterval(stream, every);
}

// Whether this allocation is one the stress setting collects before.
bool StressCollectsNow()
{
    const uint32_t every = gStressEvery.load(std::memory_order_relaxed);
    if (every == 0 || tStressPauses != 0)
        return false;
    StressStream& stream = tStressStream;
    const uint32_t generation = gStressGeneration.load(std::memory_order_acquire);
    if (stream.generation != generation)
        RestartStressStream(stream, generation, every);
    if (!gStressSampled.load(std::memory_order_relaxed))
        return stream.counter++ % every == every - 1;
    if (--stream.countdown != 0)
        return false;
    stream.countdown = NextStressInterval(stream, every);
    return true;
}

// --- The stress run of the environment ----------------------------------------------------------

// CORVIC_GC_STRESS: "n" collects every n allocations, "~n" after sampled intervals of n on
// average; ":SEED" after either gives the seed, else CORVIC_GC_STRESS_SEED does, else it is 0.
struct StressSetting
{
    bool sampled = false;
    uint32_t every = 0;
    uint64_t seed = 0;
};

// A whole unsigned decimal (or 0x hexadecimal) number of text, up to the end or a stop character.
bool ReadStressNumber(const char* text, char stop, unsigned long long limit, unsigned long long& value,
                      const char** end)
{
    if (*text < '0' || *text > '9')
        return false;
    char* after = nullptr;
    errno = 0;
    value = std::strtoull(text, &after, 0);
    if (errno != 0 || value > limit || (*after != '\0' && *after != stop))
        return false;
    *end = after;
    return true;
}

bool ParseStressSetting(const char* text, const char* seedText, StressSetting& setting)
{
    setting.sampled = text[0] == '~';
    unsigned long long every = 0;
    const char* at = nullptr;
    if (!ReadStressNumber(text + (setting.sampled ? 1 : 0), ':', UINT32_MAX / 2, every, &at))
        return false;
    setting.every = static_cast<uint32_t>(every);
    unsigned long long seed = 0;
    if (*at == ':')
    {
        if (!ReadStressNumber(at + 1, '\0', ULLONG_MAX, seed, &at))
            return false;
    }
    else if (seedText != nullptr && !ReadStressNumber(seedText, '\0', ULLONG_MAX, seed, &at))
        return false;
    setting.seed = seed;
    return true;
}

// The environment's stress run, for its reports: its setting as given, the seed and the text that
// repeats it, written out at start-up so that the crash handler only writes prepared bytes.
struct StressReport
{
    bool active = false;
    char repeat[96] = {};   // " with seed N (CORVIC_GC_STRESS=~n:N repeats the run)\n"
    size_t repeatLength = 0;
    struct sigaction previous[5] = {};
};
constinit StressReport gStressReport;
constexpr int kCrashSignals[5] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(const char* bytes, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(STDERR_FILENO, bytes, length);
        if (written <= 0)
            return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Async-signal-safe: the signal's number and the prepared seed text, then the signal goes on to
// the handler before this one (the sanitizers' reports) or to its default action.
void OnCrashSignal(int signal, siginfo_t* info, void* /*context*/)
{
    char number[16];
    size_t at = sizeof number;
    for (int n = signal; n > 0 || at == sizeof number; n /= 10)
        number[--at] = static_cast<char>('0' + n % 10);
    static constexpr char kPrefix[] = "collector stress: signal ";
    WriteAll(kPrefix, sizeof kPrefix - 1);
    WriteAll(number + at, sizeof number - at);
    WriteAll(gStressReport.repeat, gStressReport.repeatLength);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == signal)
            sigaction(signal, &gStressReport.previous[i], nullptr);
    // A fault the processor raised repeats when the handler returns, now reaching the previous
    // handler with its own address; a sent signal is sent again.
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT)
        raise(signal);
}

void StartStressRun(const char* text)
{
    StressSetting setting;
    const char* seedText = std::getenv("CORVIC_GC_STRESS_SEED");
    if (!ParseStressSetting(text, seedText, setting))
    {
        std::fprintf(stderr,
                     "CORVIC_GC_STRESS=%s%s%s is no stress setting (n or ~n, a number up to %u, with :SEED or "
                     "not): no stress collections\n",
                     text, seedText != nullptr ? " with CORVIC_GC_STRESS_SEED=" : "", seedText != nullptr ? seedText : "",
                     UINT32_MAX / 2);
        return;
    }
    SetGCStressSeed(setting.seed);
    if (setting.sampled)
        SetSampledGCStress(setting.every);
    else
        SetGCStress(setting.every);
    if (setting.every == 0)
        return;
    const unsigned long long seed = setting.seed;
    const char* kind = setting.sampled ? "~" : "";
    std::snprintf(gStressReport.repeat, sizeof gStressReport.repeat,
                  " with seed %llu (CORVIC_GC_STRESS=%s%u:%llu repeats the run)\n", seed, kind, setting.every, seed);
    gStressReport.repeatLength = std::strlen(gStressReport.repeat);
    gStressReport.active = true;
    std::fprintf(stderr, "collector stress: a collection %s %u managed allocations%s%s", setting.sampled ? "after" : "every",
                 setting.every, setting.sampled ? " on average" : "", gStressReport.repeat);
    struct sigaction action = {};
    action.sa_sigaction = &OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        sigaction(kCrashSignals[i], &action, &gStressReport.previous[i]);
}

// The collector's heap at start-up (see StartCollector).
constexpr size_t kInitialHeapBytes = size_t{16} << 20;

// Handle tables: chunks that never move (weak slots are registered as disappearing links).
constexpr uint32_t kChunkSlots = 4096;
constexpr uint32_t kMaxChunks = 1024;
struct HandleTable
{
    void** chunks[kMaxChunks] = {};
    uint32_t used = 0;  // slots handed out so far
    std::vector<uint32_t>* freeSlots = nullptr;
};

struct GcState
{
    std::mutex lock;
    HandleTable strong;
    HandleTable weak;
    std::vector<std::pair<void*, size_t>>* statics = nullptr;
    std::unordered_set<const void*>* vtables = nullptr;
    pthread_t mainThread{};
    bool started = false;
    std::once_flag threadAttach;
};
GcState& CollectorState()
{
    static GcState state;
    return state;
}

thread_local Thread* tThread = nullptr;

void** SlotOf(HandleTable& table, uint32_t index)
{
    void** chunk = table.chunks[index / kChunkSlots];
    return chunk != nullptr ? &chunk[index % kChunkSlots] : nullptr;
}

uint32_t NewSlot(HandleTable& table, bool weak)
{
    if (table.freeSlots == nullptr)
        table.freeSlots = new std::vector<uint32_t>();
    if (!table.freeSlots->empty())
    {
        const uint32_t index = table.freeSlots->back();
        table.freeSlots->pop_back();
        return index;
    }
    const uint32_t index = table.used;
    const uint32_t chunk = index / kChunkSlots;
    if (chunk >= kMaxChunks)
        return UINT32_MAX;
    if (table.chunks[chunk] == nullptr)
    {
        const size_t bytes = sizeof(void*) * kChunkSlots;
        // Strong slots are scanned roots; weak slots are not scanned (their links disappear).
        void* block = weak ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes) : GC_MALLOC_UNCOLLECTABLE(bytes);
        if (block == nullptr)
            return UINT32_MAX;
        std::memset(block, 0, bytes);
        table.chunks[chunk] = static_cast<void**>(block);
    }
    ++table.used;
    return index;
}

void* ReadWeakSlot(void* slot)
{
    return *static_cast<void* volatile*>(slot);
}

// Whether a loaded object's writable segment is scanned as roots. Managed references live in the
// program's own data, on the threads' stacks and registers, in the collected heap and in the
// handle tables: the program itself (an empty path), the C and C++ runtimes and any library
// outside the system's library folders are scanned. A system library keeps what it is handed in
// memory it allocates itself, which the collector never scans, so its data holds no managed
// reference either; scanning it (some 2 MB over the codecs, the TLS and crypto stacks and the
// GL driver) cost a fifth of every collection of a stress run. The sanitizer runtimes are
// skipped wherever they are.
int RegisterStaticRoots(const char* libraryPath, void* /*start*/, size_t /*size*/)
{
    if (libraryPath == nullptr || libraryPath[0] == '\0')
        return 1;
    const char* name = std::strrchr(libraryPath, '/');
    name = name != nullptr ? name + 1 : libraryPath;
    for (const char* runtime : {"libasan.", "libtsan.", "libubsan.", "liblsan."})
        if (std::strncmp(name, runtime, std::strlen(runtime)) == 0)
            return 0;
    for (const char* runtime : {"libc.", "libstdc++.", "libgcc_s.", "libm.", "ld-linux"})
        if (std::strncmp(name, runtime, std::strlen(runtime)) == 0)
            return 1;
    for (const char* folder : {"/usr/lib/", "/lib/", "/usr/lib64/", "/lib64/"})
        if (std::strncmp(libraryPath, folder, std::strlen(folder)) == 0)
            return 0;
    return 1;
}

// An exception a finalizer leaves is one nothing caught: the domain's unhandled-exception event
// reports it (the collector's own frames never see it). With no handler, or one that throws or
// returns, the finalizers go on: the runtime's unhandled-exception policy keeps the process alive.
void FinalizerTrampoline(void* object, void* /*clientData*/)
{
    auto* managed = static_cast<System::Object*>(object);
    const Class* klass = managed->GetClass();
    if (klass == nullptr || klass->finalizer == nullptr)
        return;
    try
    {
        klass->finalizer(managed);
    }
    catch (System::Exception* exception)
    {
        if (!RaiseUnhandledException(exception))
            std::fprintf(stderr, "Unhandled exception in the finalizer of %s\n", klass->name != nullptr ? klass->name : "?");
    }
}
}  // namespace

// --- Start and stop -----------------------------------------------------------------------------

bool StartCollector()
{
    GcState& state = CollectorState();
    if (state.started)
        return true;
    GC_set_all_interior_pointers(1);
    GC_set_finalize_on_demand(1);
    // The sanitizers' runtimes keep megabytes of their own tables in their static data (the stack
    // depot, the allocator's regions): nothing there points into the collected heap, and scanning
    // it on every collection made a stress run a hundred times slower than without them.
    GC_register_has_static_roots_callback(&RegisterStaticRoots);
#if defined(CORVIC_THREAD_SANITIZER)
    // The collector stops the world with a suspend signal that every registered thread must
    // answer. ThreadSanitizer holds an asynchronous signal back until the thread next passes
    // through one of its interceptors, and for a thread blocked inside one that is not a blocking
    // call to it (a mutex lock, such as the collector's own allocation lock that the collecting
    // thread holds, or a join) that is never: the collection waits for good and the collector
    // aborts with "Signals delivery fails constantly". The sanitizer delivers the signals it
    // counts as synchronous at once, so there the suspend signal is one of those that nothing
    // else here raises; the restart signal reaches the suspended thread in sigsuspend, a
    // blocking call, and keeps its default.
    GC_set_suspend_signal(SIGSYS);
#endif
    // A stress run collects every few allocations: waking the parallel markers for each of those
    // thousands of collections costs several times the marking itself (most of it in the kernel),
    // so such a run marks on one thread unless the environment says otherwise, and keeps the
    // collector's small starting heap (each collection clears the mark bits of every heap block).
    const bool stressRun = std::getenv("CORVIC_GC_STRESS") != nullptr;
    if (stressRun)
        setenv("GC_MARKERS", "1", 0);
    GC_INIT();
#if defined(CORVIC_SANITIZER)
    ExcludeLinkedSanitizerData();
#endif
    // The heap starts at kInitialHeapBytes (unless GC_INITIAL_HEAP_SIZE says otherwise): every
    // collection scans the program's static data, some 0.1 ms however little is alive, and the
    // collector's default start of a few hundred KB collects after each 0.5 MB allocated, which
    // spent 40 % of a burst of allocations (a converted payload, a decoded table) on marking.
    if (!stressRun && std::getenv("GC_INITIAL_HEAP_SIZE") == nullptr && GC_get_heap_size() < kInitialHeapBytes)
        GC_expand_hp(kInitialHeapBytes - GC_get_heap_size());
    // Other threads may register only after EnableThreadAttach, which also starts the markers.
    state.mainThread = pthread_self();
    state.started = true;
    if (state.statics == nullptr)
        state.statics = new std::vector<std::pair<void*, size_t>>();
    if (state.vtables == nullptr)
        state.vtables = new std::unordered_set<const void*>();
    if (const char* stress = std::getenv("CORVIC_GC_STRESS"))
        StartStressRun(stress);
    return true;
}

bool CollectorStarted()
{
    return CollectorState().started;
}

// --- Allocation ---------------------------------------------------------------------------------

void* Allocate(size_t size, bool pointerFree)
{
    if (StressCollectsNow())
        GC_gcollect();
    void* block = pointerFree ? GC_MALLOC_ATOMIC(size) : GC_MALLOC(size);
    if (block == nullptr)
        ThrowOutOfMemory();
    if (pointerFree)
        std::memset(block, 0, size);
    return block;
}

void* AllocateUncollectable(size_t size)
{
    void* block = GC_MALLOC_UNCOLLECTABLE(size);
    if (block == nullptr)
        ThrowOutOfMemory();
    std::memset(block, 0, size);
    return block;
}

void FreeUncollectable(void* block)
{
    if (block != nullptr)
        GC_FREE(block);
}

void* AllocateScanned(size_t size, size_t alignment)
{
    // The collector takes its settings before its first block (all interior pointers, the suspend
    // signal, the stress run's single marker).
    if (!CollectorStarted())
        StartCollector();
    // The collector's blocks are aligned to its granule; a wider alignment takes the room to move up
    // to it within the block (FreeScanned finds the block's start again).
    constexpr size_t kGranule = 2 * sizeof(void*);
    const size_t extra = alignment > kGranule ? alignment : 0;
    if (size > SIZE_MAX - extra)
        throw std::bad_alloc();
    void* block = GC_MALLOC_UNCOLLECTABLE(size + extra == 0 ? 1 : size + extra);
    if (block == nullptr)
        throw std::bad_alloc();
    if (extra == 0)
        return block;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + alignment - 1) & ~(uintptr_t{alignment} - 1);
    return reinterpret_cast<void*>(at);
}

void FreeScanned(void* block) noexcept
{
    if (block != nullptr)
        GC_FREE(GC_base(block));
}

void* AllocateStatics(size_t size)
{
    void* block = AllocateUncollectable(size);
    GcState& state = CollectorState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.statics == nullptr)
        state.statics = new std::vector<std::pair<void*, size_t>>();
    state.statics->emplace_back(block, size);
    return block;
}

void NoteObjectCreated(System::Object* object, const Class* klass)
{
    // The first object of a class records its virtual table for the liveness walk.
    if (klass->vtableSeen.load(std::memory_order_relaxed) == nullptr)
    {
        const void* vtable = *reinterpret_cast<void* const*>(object);
        GcState& state = CollectorState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.vtables == nullptr)
            state.vtables = new std::unordered_set<const void*>();
        state.vtables->insert(vtable);
        klass->vtableSeen.store(vtable, std::memory_order_relaxed);
    }
    if (klass->finalizer != nullptr)
        GC_REGISTER_FINALIZER_NO_ORDER(object, &FinalizerTrampoline, nullptr, nullptr, nullptr);
}

void SetGCStress(uint32_t everyNAllocations)
{
    gStressSampled.store(false, std::memory_order_relaxed);
    gStressEvery.store(everyNAllocations, std::memory_order_relaxed);
    gStressGeneration.fetch_add(1, std::memory_order_release);
}

void SetSampledGCStress(uint32_t meanAllocations)
{
    gStressSampled.store(true, std::memory_order_relaxed);
    gStressEvery.store(meanAllocations, std::memory_order_relaxed);
    gStressGeneration.fetch_add(1, std::memory_order_release);
}

void SetGCStressSeed(uint64_t seed)
{
    gStressSeed.store(seed, std::memory_order_relaxed);
}

uint64_t GetGCStressSeed()
{
    return gStressSeed.load(std::memory_order_relaxed);
}

void ReportGCStress(const char* event)
{
    if (!gStressReport.active || event == nullptr)
        return;
    static constexpr char kPrefix[] = "collector stress: ";
    WriteAll(kPrefix, sizeof kPrefix - 1);
    WriteAll(event, std::strlen(event));
    WriteAll(gStressReport.repeat, gStressReport.repeatLength);
}

uint32_t GetGCStress()
{
    return gStressEvery.load(std::memory_order_relaxed);
}

GCStressPause::GCStressPause()
{
    ++tStressPauses;
}

GCStressPause::~GCStressPause()
{
    --tStressPauses;
}

void CollectGarbage()
{
    GC_gcollect();
}

size_t HeapSize()
{
    return GC_get_heap_size();
}

// --- Handles ------------------------------------------------------------------------------------

uint32_t NewStrongHandle(System::Object* object)
{
    GcState& state = CollectorState();
    std::lock_guard<std::mutex> guard(state.lock);
    const uint32_t index = NewSlot(state.strong, false);
    if (index == UINT32_MAX)
        return 0;
    *SlotOf(state.strong, index) = object;
    return (index + 1) << 1;
}

uint32_t NewWeakHandle(System::Object* object)
{
    GcState& state = CollectorState();
    std::lock_guard<std::mutex> guard(state.lock);
    const uint32_t index = NewSlot(state.weak, true);
    if (index == UINT32_MAX)
        return 0;
    void** slot = SlotOf(state.weak, index);
    *slot = object;
    if (object != nullptr && GC_base(object) != nullptr)
        GC_GENERAL_REGISTER_DISAPPEARING_LINK(slot, GC_base(object));
    return ((index + 1) << 1) | 1;
}

System::Object* HandleTarget(uint32_t handle)
{
    if (handle < 2)
        return nullptr;
    GcState& state = CollectorState();
    const uint32_t index = (handle >> 1) - 1;
    if ((handle & 1) == 0)
    {
        void** slot = SlotOf(state.strong, index);
        return slot != nullptr ? static_cast<System::Object*>(*slot) : nullptr;
    }
    void** slot = SlotOf(state.weak, index);
    if (slot == nullptr)
        return nullptr;
    return static_cast<System::Object*>(GC_call_with_alloc_lock(&ReadWeakSlot, slot));
}

void FreeHandle(uint32_t handle)
{
    if (handle < 2)
        return;
    GcState& state = CollectorState();
    std::lock_guard<std::mutex> guard(state.lock);
    const uint32_t index = (handle >> 1) - 1;
    HandleTable& table = (handle & 1) != 0 ? state.weak : state.strong;
    void** slot = SlotOf(table, index);
    if (slot == nullptr)
        return;
    if ((handle & 1) != 0)
        GC_unregister_disappearing_link(slot);
    *slot = nullptr;
    if (table.freeSlots == nullptr)
        table.freeSlots = new std::vector<uint32_t>();
    table.freeSlots->push_back(index);
}

// --- Threads ------------------------------------------------------------------------------------

namespace
{
constinit std::atomic<bool> s_ThreadAttachEnabled{false};
}

void EnableThreadAttach()
{
    std::call_once(CollectorState().threadAttach, [] {
        GC_allow_register_threads();
        s_ThreadAttachEnabled.store(true, std::memory_order_release);
    });
}

bool IsThreadAttachEnabled()
{
    return s_ThreadAttachEnabled.load(std::memory_order_acquire);
}

namespace
{
// The numeric locale of attached threads: "C", whatever the process's locale is set to later (a
// library or embedder calling setlocale), so managed code never prints or reads a decimal comma.
locale_t InvariantNumbers()
{
    static const locale_t numbers = [] {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        locale_t made = base != nullptr ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
        if (made == nullptr && base != nullptr)
            freelocale(base);
        return made;
    }();
    return numbers;
}
}  // namespace

Thread* AttachThread()
{
    if (tThread != nullptr)
        return tThread;
    if (locale_t numbers = InvariantNumbers(); numbers != nullptr)
        uselocale(numbers);
    if (!pthread_equal(pthread_self(), CollectorState().mainThread) && !GC_thread_is_registered())
    {
        EnableThreadAttach();
        GC_stack_base base;
        if (GC_get_stack_base(&base) != GC_SUCCESS)
            return nullptr;
        GC_register_my_thread(&base);
    }
    auto* thread = static_cast<Thread*>(AllocateUncollectable(sizeof(Thread)));
    thread->isMain = pthread_equal(pthread_self(), CollectorState().mainThread) != 0;
    tThread = thread;
    return thread;
}

void DetachThread(Thread* thread)
{
    CV_ASSERT_MSG(thread == nullptr || thread == tThread, "a thread detaches its own record");
    if (thread == nullptr || thread != tThread)
        return;
    const bool isMain = thread->isMain;
    tThread = nullptr;
    uselocale(LC_GLOBAL_LOCALE);
    FreeUncollectable(thread);
    if (!isMain)
        GC_unregister_my_thread();
}

Thread* CurrentThread()
{
    return tThread;
}

bool IsThreadAttached()
{
    return tThread != nullptr;
}

bool IsMainThread()
{
    return CollectorState().started && pthread_equal(pthread_self(), CollectorState().mainThread) != 0;
}

void HoldThrownException(System::Exception* exception)
{
    Thread* thread = tThread;
    if (thread == nullptr)
        return;
    thread->thrown[thread->nextThrown % Thread::kThrownSlots] = exception;
    ++thread->nextThrown;
}

// --- Finalizers ---------------------------------------------------------------------------------

size_t RunPendingFinalizers()
{
    if (!IsMainThread())
        return 0;
    return static_cast<size_t>(GC_invoke_finalizers());
}

void FinalizeAllObjects()
{
    if (!IsMainThread())
        return;
    // Finalizers run on demand: those of objects a collection already found unreachable wait in
    // the collector's queue, out of its table of registered objects. Its finalize-all walks only
    // that table (and does nothing once it is empty), so the queue is emptied before and after.
    GC_invoke_finalizers();
    GC_finalize_all();
    GC_invoke_finalizers();
}

size_t PendingFinalizerCount()
{
    return GC_should_invoke_finalizers() ? 1 : 0;
}

// --- Liveness walk ------------------------------------------------------------------------------

struct LivenessState
{
    const Class* filter;
    LivenessCallback callback;
    void* userData;
    std::unordered_set<const void*> visited;
    std::vector<const void*> pending;
};

LivenessState* LivenessBegin(const Class* filter, LivenessCallback callback, void* userData)
{
    GC_disable();
    auto* state = new LivenessState{filter, callback, userData, {}, {}};
    return state;
}

namespace
{
void LivenessVisitBlock(LivenessState* state, const void* begin, size_t size)
{
    const auto* words = static_cast<void* const*>(begin);
    for (size_t i = 0; i < size / sizeof(void*); ++i)
    {
        void* base = GC_base(words[i]);
        if (base != nullptr && state->visited.insert(base).second)
            state->pending.push_back(base);
    }
}

void LivenessDrain(LivenessState* state)
{
    GcState& gc = CollectorState();
    while (!state->pending.empty())
    {
        const void* block = state->pending.back();
        state->pending.pop_back();
        const void* vtable = *static_cast<void* const*>(block);
        bool isObject;
        {
            std::lock_guard<std::mutex> guard(gc.lock);
            isObject = gc.vtables != nullptr && gc.vtables->count(vtable) != 0;
        }
        if (isObject)
        {
            auto* object = static_cast<System::Object*>(const_cast<void*>(block));
            if (state->filter == nullptr || IsInstance(object, state->filter))
                state->callback(object, state->userData);
        }
        LivenessVisitBlock(state, block, GC_size(block));
    }
}
}  // namespace

void LivenessFromRoot(LivenessState* state, System::Object* root)
{
    if (state == nullptr || root == nullptr)
        return;
    void* base = GC_base(root);
    if (base != nullptr && state->visited.insert(base).second)
        state->pending.push_back(base);
    LivenessDrain(state);
}

void LivenessFromStatics(LivenessState* state)
{
    if (state == nullptr)
        return;
    std::vector<std::pair<void*, size_t>> blocks;
    {
        GcState& gc = CollectorState();
        std::lock_guard<std::mutex> guard(gc.lock);
        if (gc.statics != nullptr)
            blocks = *gc.statics;
    }
    for (const auto& block : blocks)
        LivenessVisitBlock(state, block.first, block.second);
    LivenessDrain(state);
}

void LivenessEnd(LivenessState* state)
{
    delete state;
    GC_enable();
}
}  // namespace cv
