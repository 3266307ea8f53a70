#pragma once
// The render-node queue: the visible renderers of one culling flattened into one array of render
// nodes (Runtime/RenderLoop/RenderNode.h), with the pages that hold the data hanging off them.
//
//     RenderNodePrepareInput input;          // the culling's five sources, five lists, LOD data
//     ...
//     RenderNodeQueue queue(MemLabel::Renderer);
//     RenderNodeQueue::PrepareFromCullResults(input, kRenderNodePrepareProjectors | kRenderNodePrepareLightProbes, queue);
//     ... drawing paths read queue.GetNode(i) ...
//     // destroying the queue releases every node's references and frees its pages
//
// Preparation runs on the job queue: the visible entries are split into at most 16 contiguous
// ranges of at least 128 entries; each job walks its range and calls, for every run of entries of
// one renderer type, that type's job callback from the renderer-type table. A renderer a job cannot
// flatten (material not loaded, geometry to build, no job callback) goes on the job's deferred list
// and is flattened in EndPrepare on the main thread, after every job-made node, in deferral order.
// Projectors then append one node each.
//
// Threads: BeginPrepare, EndPrepare and destruction run on the main thread; jobs write disjoint
// node slots, their own page buffer and deferred list, and count the references their nodes take
// to shared records in their own tally, applied when the job ends (nodes sharing a mesh or a
// material do not pass its count between processors per node). While jobs run the main thread must create
// and destroy no objects (jobs read the instance-id map). The renderer-type table is filled at
// start-up and read without locks afterwards. A queue is prepared once.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Allocator/PageAllocator.h"
#include "Runtime/RenderLoop/LightProbeDrawData.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/RenderLoop/RenderNode.h"

struct LODDataArray;
struct RenderNodePrepareContext;
struct RenderNodePrepareJob;

// Flags of a preparation.
enum : uint32_t
{
    kRenderNodePrepareProjectors = 1u << 0,    // append projector nodes
    kRenderNodePrepareLightProbes = 1u << 1,   // fill probe data in the type callbacks
};

enum : int32_t
{
    kMinRenderersPerNodeJob = 128,
};

// What one culling hands to node preparation.
struct RenderNodePrepareInput
{
    RendererCullingSource sources[kRendererSourceCount];
    VisibleRendererList lists[kRendererSourceCount];
    const LODDataArray* lodData = nullptr;   // indexed by the entries' LOD data selector
    uint32_t lodDataCount = 0;
};

// The scene's light-probe state a preparation and a render loop read: the flags and the probes as
// drawing reads them (the render settings' ambient probe in use, the lightmap settings' indirect
// output scale, and the arrays of their light-probe set, with its realtime coefficients). The
// pointers stay valid while the settings and the set do (the frame); the view reads no probes
// while the set holds no coefficients.
struct LightProbeContext
{
    bool hasTetrahedra = false;   // the scene's probes form at least one tetrahedron
    bool hasProbes = false;       // the scene has at least one light probe
    LightProbeDrawData data;
};
// The light-probe context of the current lightmap and render settings. Resolves only loaded
// objects, so a preparation job may build one too.
LightProbeContext BuildLightProbeContext();

// Per-type callbacks of the renderer-type table.
using RenderNodePrepareCallback = void (*)(RenderNodePrepareJob& job);
using RendererTypeDataCreateCallback = void* (*)();
using RendererTypeDataDestroyCallback = void (*)(void* typeData);

struct RendererTypeCallbacks
{
    RenderNodePrepareCallback prepareOnMainThread = nullptr;
    RenderNodePrepareCallback prepareInJob = nullptr;
    RendererTypeDataCreateCallback createTypeData = nullptr;
    RendererTypeDataDestroyCallback destroyTypeData = nullptr;
};

// Writes row type (0..15); the renderer modules call it at start-up (null callbacks empty the row).
void RegisterRendererTypeCallbacks(int32_t type, RenderNodePrepareCallback mainThread, RenderNodePrepareCallback job,
                                   RendererTypeDataCreateCallback createTypeData = nullptr,
                                   RendererTypeDataDestroyCallback destroyTypeData = nullptr);
const RendererTypeCallbacks& GetRendererTypeCallbacks(int32_t type);

// A deferred entry: its list and its position in that list.
struct RenderNodeDeferredEntry
{
    int32_t listIndex;
    int32_t position;
};

// The references one preparation job's nodes take to shared records (materials' and meshes'
// shared data), counted in the tally (wide enough for a scene's usual materials and meshes
// together) and applied when the job ends, and the job's latest material lookups: the id, its
// ready shared data (null: not in the map, not a material or not ready) and its custom render
// queue. The first materialCount entries are filled; once all are, a new lookup replaces entry
// nextMaterial (oldest first).
struct RenderNodeJobReferences
{
    enum { kCachedMaterials = 16 };
    ThreadSharedReferenceTally tally{ThreadSharedReferenceTally::kMaxSlots};
    int32_t materialCount = 0;
    int32_t nextMaterial = 0;
    int32_t materialIDs[kCachedMaterials];
    SharedMaterialData* materialData[kCachedMaterials];
    int32_t customRenderQueues[kCachedMaterials];
};

// One preparation job's state. Type callbacks read the entry at `position` of the current list,
// stop at the first entry of another renderer type, skip removed entries and advance `position`
// by one per entry, writing nodes at `outputIndex` (advanced per node made). Each job's state has
// cache lines of its own: jobs write theirs per node.
struct alignas(64) RenderNodePrepareJob
{
    RenderNode* nodes = nullptr;
    uint32_t outputIndex = 0;
    uint32_t listIndex = 0;
    uint32_t position = 0;
    PageBuffer pageBuffer;
    const int32_t* indices = nullptr;
    uint32_t endPosition = 0;
    uint32_t secondCount = 0;
    RendererCullingSource source;
    dynamic_array<RenderNodeDeferredEntry> deferred{MemLabel::TempJobAlloc};
    RenderNodePrepareContext* context = nullptr;
    RenderNodeJobReferences references;

    const SceneNode& GetEntry() const { return source.nodes[indices[position]]; }
    const AABB& GetEntryBounds() const { return source.bounds[indices[position]]; }
};

// Puts the job's current entry on its deferred list (the main thread flattens it in EndPrepare).
void DeferRenderNodePrepare(RenderNodePrepareJob& job);
// The walk every type callback does: from the position to the end of the run of entries of the
// current entry's renderer type, calls visit for each entry not removed (with the position on it),
// advancing the position by one per entry.
using RenderNodeEntryVisitor = void (*)(RenderNodePrepareJob& job, const SceneNode& entry);
void ForEachRenderNodeRunEntry(RenderNodePrepareJob& job, RenderNodeEntryVisitor visit);
// The LOD fade of an entry: 0 unless it is in a LOD group with a level mask, else ComputeLODFade
// with the group's active mask and fade from the LOD data its selector names.
float GetRenderNodeLODFade(const RenderNodePrepareJob& job, const SceneNode& entry);
// The preparation's flags and the per-type data made for it.
uint32_t GetRenderNodePrepareFlags(const RenderNodePrepareJob& job);
const LightProbeContext& GetRenderNodeLightProbeContext(const RenderNodePrepareJob& job);
void* GetRenderNodeTypeData(const RenderNodePrepareJob& job, int32_t type);
// The queue the job fills.
RenderNodeQueue& GetRenderNodePrepareQueue(const RenderNodePrepareJob& job);

class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemoryLabel label = MemLabel::Renderer);
    // ReleaseNodes, then the pages are freed, then the array's storage.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // For each node in order: its cleanup callback, the property block's reference, each material
    // slot's reference; then the array is emptied and its storage freed.
    void ReleaseNodes();
    // Grows the capacity to exactly n when it is below n.
    void ReserveNodes(size_t n);
    // Appends a node at its capture defaults (ResetRenderNode) outside a preparation, for draws
    // that make their own nodes; the queue releases it with the others. Not while jobs prepare.
    RenderNode& AppendNode();
    // For nodes made with AppendNode: the first rendererNodes are renderer nodes, the
    // projectorNodes after them projector nodes (sorted by render queue).
    void SetNodeKindCounts(int32_t rendererNodes, int32_t projectorNodes)
    {
        m_RendererNodeCount = rendererNodes;
        m_ProjectorNodeCount = projectorNodes;
    }

    size_t GetNodeCount() const { return m_Nodes.size(); }
    RenderNode& GetNode(size_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(size_t index) const { return m_Nodes[index]; }
    RenderNode* GetNodes() { return m_Nodes.data(); }
    int32_t GetRendererNodeCount() const { return m_RendererNodeCount; }
    int32_t GetProjectorNodeCount() const { return m_ProjectorNodeCount; }
    PageAllocator& GetPageAllocator() { return m_PageAllocator; }
    // Main thread, while ReleaseNodes runs: the tally through which node clean-ups let go of the
    // references their nodes hold (applied when ReleaseNodes ends).
    ThreadSharedReferenceTally& GetReleaseTally() { return m_ReleaseTally; }

    // Starts a preparation: null (nothing scheduled) when the five lists hold no entry. The jobs
    // start after waitFor when given.
    static RenderNodePrepareContext* BeginPrepare(RenderNodeQueue& queue, const RenderNodePrepareInput& input,
                                                  uint32_t flags, const JobFence* waitFor = nullptr);
    // Waits for the jobs, flattens the deferred entries on the main thread, appends projector
    // nodes and frees the context. Answers whether the node count changed since BeginPrepare
    // (false for null).
    static bool EndPrepare(RenderNodePrepareContext* context);
    // BeginPrepare with no fence, then EndPrepare.
    static bool PrepareFromCullResults(const RenderNodePrepareInput& input, uint32_t flags, RenderNodeQueue& queue);

private:
    friend struct RenderNodePrepareContext;
    friend void CombineRenderNodeJobs(void* data);
    friend bool FinishRenderNodePrepare(RenderNodePrepareContext* context);

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_PageAllocator;
    ThreadSharedReferenceTally m_ReleaseTally{ThreadSharedReferenceTally::kMaxSlots};
    int32_t m_RendererNodeCount = 0;
    int32_t m_ProjectorNodeCount = 0;
};

// A projector as node preparation sees it: the render manager keeps the list of live projectors.
class RenderNodeProjector
{
public:
    virtual ~RenderNodeProjector() = default;
    virtual int32_t GetRenderQueue() const = 0;
    // May write one node (node kind 1, layer = renderQueue) at outputIndex of the queue's array
    // (its data from buffer); answers how many it wrote (0 or 1).
    virtual int32_t AddRenderNode(int32_t renderQueue, uint32_t outputIndex, RenderNodeQueue& queue, PageBuffer& buffer) = 0;
};

// The render manager's projector list (main thread only).
void AddRenderNodeProjector(RenderNodeProjector* projector);
void RemoveRenderNodeProjector(RenderNodeProjector* projector);
size_t GetRenderNodeProjectorCount();
