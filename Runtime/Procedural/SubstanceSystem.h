#pragma once
// The procedural generation system: the single object that turns procedural materials into
// texture pixels through the procedural-texture kit. The main thread records work as commands; once
// a frame Update (player-loop stage 79) hands the pending commands to the generator thread, which
// runs them (the kit only ever runs there) and posts its results back as commands that the main
// thread executes under the main-thread-queue lock; at most 40 materials' results are integrated a
// frame. GetSubstanceSystem answers null while none exists, and the callers then do nothing.
//
// The system is created by the first procedural material that needs generation
// (CreateSubstanceSystem) and destroyed at shut-down (DestroySubstanceSystem): without procedural
// materials no generator thread runs.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Procedural/SubstanceInput.h"

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

struct SubstanceContext;
struct SubstanceHandle;
class ProceduralMaterial;

// One output's pixels from the kit or a cache file: the levels one after another, allocated by
// SubstanceSystem::OnMalloc and owned by the result until integrated or freed. The 8-byte
// descriptor is the one cache files store.
struct SubstanceTextureResult
{
    void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0;        // the kit's output format
    uint8_t channelOrder = 0;  // carried, not interpreted
    uint8_t mipCount = 0;      // 0: the full chain
    uint8_t reserved = 0;
};

// One output of a request: its texture, its uid in the package and in the linked block, the
// texture format it is made in and its mip count for the kit.
struct SubstanceOutputRecord
{
    int32_t textureID = 0;
    uint32_t packageUid = 0;
    uint32_t linkedUid = 0;
    int32_t textureFormat = 4;
    int32_t mipmaps = 0;
    // The shuffle of the output: the texture's usage mode (3 a normal map with X in alpha, 4 a
    // plain normal map) and where its alpha comes from.
    int32_t usageMode = 0;
    int32_t alphaSource = 0;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    uint32_t alphaPackageUid = 0;
    uint32_t alphaLinkedUid = 0;
};

// The linked block of one packing and the kit engine handle made on it; the last owner releases
// the handle (through the system when on the main thread).
struct SubstanceLinkState
{
    std::vector<uint64_t> block;
    SubstanceHandle* handle = nullptr;
    ~SubstanceLinkState();
};

// The pixels of an image input (kit type 5), read from its texture on the main thread when the
// request is made: 8-bit RGBA, top row first; empty when the texture is missing or unreadable.
struct SubstanceImageRecord
{
    int32_t textureID = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// A generation request: the copy of a material's generation data that travels between the threads.
struct SubstanceRequest
{
    int32_t materialInstanceID = 0;
    uint32_t flags = 0;          // the material's flags when the request was made
    int32_t loadingBehavior = 1;
    bool playing = false;        // the player played when the request was queued for packing
    bool linked = false;         // packing gave it a linked engine handle
    std::shared_ptr<const std::vector<uint8_t>> package;
    std::vector<SubstanceInput> inputs;
    std::vector<SubstanceOutputRecord> outputs;
    std::vector<SubstanceImageRecord> images;  // one per image input, in input order
    std::shared_ptr<SubstanceLinkState> link;
    uint8_t hash[16] = {};       // the material's cache key
};

// The kit format a texture format is generated in (DXT1, DXT5, PVRTC 4, ETC; else 8-bit RGBA).
uint32_t TextureFormatToSubstanceFormat(int32_t textureFormat);

enum SubstanceCommandType : uint32_t
{
    kSubstanceCommandAddHandleUser = 0,
    kSubstanceCommandSetIdleBudget = 1,
    kSubstanceCommandReportError = 2,
    kSubstanceCommandPack = 3,
    kSubstanceCommandNothing = 4,
    kSubstanceCommandReady = 5,
    kSubstanceCommandGenerate = 6,
    kSubstanceCommandQueueImmediate = 7,
    kSubstanceCommandQueueForPacking = 8,
    kSubstanceCommandPacked = 9,
    kSubstanceCommandReleaseHandle = 10,
    kSubstanceCommandIntegrate = 11,
    kSubstanceCommandResult = 12,
    kSubstanceCommandWaitFence = 13,
    kSubstanceCommandGenerationFailed = 14,
};

struct SubstanceCommand
{
    uint32_t type = kSubstanceCommandNothing;
    void* pointer = nullptr;  // a request, an engine handle or an error text (freed by its executor)
    int32_t id = 0;
    uint32_t value = 0;
    SubstanceTextureResult result;
};

// The kit's output format to the engine's texture format; -1 when the kit should not produce it.
int32_t SubstanceFormatToTextureFormat(uint32_t kitFormat);

// Memory budgets by step (0-3): 64 MiB, 128 MiB, 256 MiB, no limit.
uint64_t SubstanceActiveBudget(int32_t step);
// The idle budget of an index (0-3 as the table, otherwise 1 byte).
uint64_t SubstanceIdleBudget(int32_t index);
// The kit's 112-byte hardware record: per-core codes (usage 1 one core, 2 half the cores, else all)
// at bytes 4-35 and the budget at byte 72.
void BuildSubstanceHardwareRecord(uint8_t record[112], int32_t processorUsage, int32_t processorCount, uint64_t budget);

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // The per-frame step (main thread).
    void Update(bool loadingPass);
    bool IsProcessing() const;
    struct Progress
    {
        float* output = nullptr;
        float scale = 1;
        float total = 0;
        float done = 0;
    };
    // Runs the system until it is idle (on the main thread by calling Update, elsewhere waiting).
    void ProcessQueued(Progress* progress);
    // Waits until the generator has run every command it was handed (its results wait on the
    // main-thread queue for the next Update) or the deadline (steady-clock nanoseconds) passes;
    // false when the deadline came first. Hands nothing new to the generator.
    bool WaitForGenerator(uint64_t deadlineNanoseconds) const;

    // Queues a command for the generator (main thread): the pending-command counter first.
    void QueuePending(const SubstanceCommand& command);
    // The pending command of that type whose request is the material's, or null.
    SubstanceCommand* FindPendingCommand(uint32_t type, int32_t materialInstanceID);
    // A request for packing (command 8); the next Update queues one pack command for all of them.
    void QueueForPacking(SubstanceRequest* request);
    // Generator side: appends to the main-thread queue, under its lock when takeLock.
    void PostToMainThread(const SubstanceCommand& command, bool takeLock);
    void LockMainThreadQueue();
    void UnlockMainThreadQueue();

    // Memory of the kit and of results ("Substance" label); null (logged) when it cannot be had.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* block);

    // A kit engine handle released at once when the generator is idle, else by the generator.
    void ReleaseEngineHandle(SubstanceHandle* handle);

    void AddAnimated(ProceduralMaterial& material);
    void RemoveAnimated(int32_t instanceID);
    const std::vector<int32_t>& GetAnimated() const { return m_Animated; }

    SubstanceContext* GetContext() const { return m_Context; }
    int32_t GetLoadOperationCount() const { return m_LoadOperations.load(); }
    void RaiseLoadOperationCount() { m_LoadOperations.fetch_add(1); }
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }
    int32_t GetProcessorUsage() const { return m_ProcessorUsage; }
    bool IsReady() const { return m_Ready.load() > 0; }

    // Test views of the queues and counters.
    size_t GetPendingQueueSize() const { return m_Pending.size(); }
    size_t GetFinishedMaterialCount() const { return m_Finished.size(); }
    int32_t GetPendingCommandCount() const { return m_PendingCommands.load(); }
    int32_t GetOutstandingResults() const { return m_OutstandingResults.load(); }
    uint32_t GetWorkSignals() const { return m_WorkSignals; }
    bool IsGeneratorBusy() const { return m_GeneratorBusy.load() != 0; }
    // Runs on the generator thread once per pack command with the pack list: packing is the
    // kit's (PackSubstances) without a hook.
    using PackHook = void (*)(std::vector<SubstanceRequest*>& requests, void* user);
    // Runs on the generator thread for a generation; fills the results (texture instance id to
    // result) and answers whether the generation succeeded; the kit's without a hook.
    using GenerateHook = bool (*)(SubstanceRequest& request, std::map<int32_t, SubstanceTextureResult>& results, void* user);
    void SetHooks(PackHook pack, GenerateHook generate, void* user);
    // The folder below which the cached outputs of loading behaviours 4 and 5 live (one folder per
    // material hash); set while the generator is idle. The sandbox's cache folder by default.
    // A folder set here is used whatever cache host is installed.
    void SetCacheFolder(const core::string& folder)
    {
        m_CacheFolder = folder;
        m_CacheFolderSet = true;
    }
    const core::string& GetCacheFolder() const { return m_CacheFolder; }
    // The folder of a material hash: its 16 bytes as decimal numbers one after another.
    core::string CacheFolderOf(const uint8_t hash[16]) const;
    // The outputs the kit computed in this process (none read from cache files).
    static uint64_t GetKitComputeCount();

private:
    static void* GeneratorMain(void* self);
    void ProcessCommands(std::vector<SubstanceCommand>& queue);
    void Execute(SubstanceCommand& command);
    void PackQueued();
    void GenerateRequest(SubstanceRequest* request);
    void IntegrateFinished();
    void PackSubstances(std::vector<SubstanceRequest*>& requests);
    bool Generate(SubstanceRequest& request);
    void PostError(int32_t materialID, const char* text, uint32_t code);
    static void OnOutputCompleted(SubstanceHandle* handle, uint32_t uid, const struct SubstanceTexture& texture, void* user);
    static void OnUidCollision(uint32_t kind, uint32_t oldUid, uint32_t newUid);
    std::map<uint32_t, int32_t> m_OutputMap;  // linked output uid to texture instance id (generator)
    bool ReadCache(SubstanceRequest& request, std::set<uint32_t>& cached);
    void WriteCache(SubstanceRequest& request, const std::set<uint32_t>& cached);
    core::string m_CacheFolder;
    bool m_CacheFolderSet = false;
    static void FreeResult(SubstanceTextureResult& result);

    SubstanceContext* m_Context = nullptr;
    std::atomic<int32_t> m_LoadOperations{0};
    Semaphore m_WorkAvailable;
    Semaphore m_MainThreadDone;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_GeneratorBusy{0};
    std::vector<SubstanceCommand> m_Pending;
    std::vector<SubstanceCommand> m_Active;
    std::vector<SubstanceCommand> m_MainThread;
    std::atomic<int32_t> m_MainThreadLock{0};
    std::atomic<int32_t> m_GeneratorWaiting{0};
    std::atomic<int32_t> m_QueuedRequests{0};
    std::vector<SubstanceRequest*> m_PackList;
    std::atomic<int32_t> m_PackListSize{0};  // the list's size, for progress on the main thread
    std::map<int32_t, SubstanceTextureResult> m_CurrentResults;
    std::map<int32_t, std::vector<std::pair<int32_t, SubstanceTextureResult>>> m_Finished;
    std::atomic<int32_t> m_OutstandingResults{0};
    std::atomic<int32_t> m_PendingFences{0};
    std::atomic<int32_t> m_Ready{0};
    std::vector<int32_t> m_Animated;
    int32_t m_ProcessorUsage = 3;
    bool m_Loading = false;
    uint32_t m_WorkSignals = 0;
    PackHook m_PackHook = nullptr;
    GenerateHook m_GenerateHook = nullptr;
    void* m_HookUser = nullptr;
    Thread m_Generator;
};

// The caching manager's part in the cache files, offered by the layer that holds the manager (it
// lies above this area): the folder the material folders go in, its folder info files, room for a
// file, and the folders' use. Every call comes from the generator thread.
struct SubstanceCacheHost
{
    core::string (*cacheFolder)(void* user);  // the current cache's folder; empty: the system's own
    // The folder info file's names (the host's format and checks); false when it cannot be read.
    bool (*readFolderInfo)(const core::string& folder, std::vector<core::string>& names, void* user);
    void (*writeFolderInfo)(const core::string& folder, const std::vector<core::string>& names, void* user);
    bool (*makeRoom)(uint64_t bytes, void* user);  // least recently used folders go; false: no room
    // Held folders are never evicted; a released one is indexed with its size, used now.
    void (*holdFolder)(const core::string& folder, bool held, void* user);
    void* user;
};
// Installs the host (null removes it), waiting for a call of the previous one in progress.
void SetSubstanceCacheHost(const SubstanceCacheHost* host);

SubstanceSystem* GetSubstanceSystem();
// Creates the system (and its generator thread) when none exists; answers it.
SubstanceSystem& CreateSubstanceSystem();
// Stops the generator and destroys the system (shut-down); nothing when none exists.
void DestroySubstanceSystem();
// The start-up record whose clean-up destroys the system (registered by the player).
void RegisterSubstanceSystemInitCleanup();
