/*
 * Turns lists of visible renderers into one contiguous array of render nodes, using jobs and then
 * a main-thread finish. BeginPrepare sizes the array for the worst case and gives each job a range
 * of entries together with the slots of the same indices. The jobs call per-type callbacks, which
 * write nodes or defer entries, and a combine step closes the gaps between the ranges. EndPrepare
 * waits, adds the deferred entries and the projectors behind the job nodes, cuts off the unused
 * slots and destroys the context. Each non-null context from BeginPrepare must therefore reach
 * EndPrepare exactly once.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/LODGroupManager.h"

// All that one prepare shares between the scheduling thread, its jobs and the finish. Each job
// writes its own element of jobs and reads the rest; the combine step and the finish run after the
// jobs, so no locks are needed. BeginPrepare makes it and FinishRenderNodePrepare deletes it.
struct RenderNodePrepareContext
{
    RenderNodeQueue* queue = nullptr;
    int32_t rendererNodeCountAtStart = 0;
    RenderNodePrepareInput input;
    int32_t jobCount = 0;
    RenderNodePrepareJob jobs[kMaxJobRanges];
    JobFence fence;
    JobRange ranges[kMaxJobRanges];
    uint32_t flags = 0;
    void* typeData[kRenderNodeTypeTableSize] = {};
    LightProbeContext lightProbes;
};

namespace
{
constexpr int32_t kNodeJobSplitWorkers = 7;

// An empty row is valid: its type's entries are deferred by the jobs and added by the default
// main-thread callback. Jobs read the table without a lock, so rows must not change while a
// prepare is under way.
RendererTypeCallbacks s_RendererTypes[kRenderNodeTypeTableSize];
dynamic_array<RenderNodeProjector*> s_Projectors(MemLabel::Renderer);

// Puts every entry of the run of one type starting at the position (removed ones excepted) on
// the deferred list: the main thread flattens them.
void DefaultPrepareNodesInJob(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, [](RenderNodePrepareJob& j, const SceneNode&) { DeferRenderNodePrepare(j); });
}

// Each renderer of the run adds its own node through its AddAsRenderNode (materials may load).
void DefaultPrepareNodesOnMainThread(RenderNodePrepareJob& job)
{
    ForEachRenderNodeRunEntry(job, [](RenderNodePrepareJob& j, const SceneNode& entry) {
        RenderNodeAddRequest request;
        request.renderer = entry.renderer;
        request.lodFade = GetRenderNodeLODFade(j, entry);
        request.outputIndex = j.outputIndex;
        request.pageBuffer = &j.pageBuffer;
        // The answer is the index of the slot written, and the next node goes right behind it. A
        // negative answer means that no node was made, so the slot stays free for the next entry.
        const int32_t written = entry.renderer->AddAsRenderNode(*j.context->queue, request);
        if (written >= 0)
            j.outputIndex = static_cast<uint32_t>(written) + 1;
    });
}

void SetCurrentList(RenderNodePrepareJob& job, uint32_t listIndex)
{
    // Positions are relative to a list, so the caller has to set position and endPosition anew
    // after each switch.
    const RenderNodePrepareInput& input = job.context->input;
    job.listIndex = listIndex;
    job.indices = input.lists[listIndex].indices;
    job.secondCount = input.lists[listIndex].secondCount;
    job.source = input.sources[listIndex];
}

// Calls the dispatch entry of each run's renderer type until the position reaches the end;
// entries without a renderer are passed over.
void WalkCurrentList(RenderNodePrepareJob& job, const RenderNodePrepareCallback (&dispatch)[kRenderNodeTypeTableSize])
{
    while (job.position < job.endPosition)
    {
        const BaseRenderer* renderer = job.GetEntry().renderer;
        if (renderer == nullptr)
        {
            ++job.position;
            continue;
        }
        const uint32_t before = job.position;
        const int32_t type = renderer->GetRendererType();
        // A type beyond the table has no row, so its run is deferred like that of a type without
        // callbacks.
        if (type < kRenderNodeTypeTableSize)
            dispatch[type](job);
        else
            DefaultPrepareNodesInJob(job);
        // A callback that consumed nothing would never end the walk.
        VEXRA_ASSERT(job.position > before);
        if (job.position == before)
            ++job.position;
    }
}

void PrepareRenderNodesJob(void* data, unsigned index)
{
    RenderNodePrepareContext& context = *static_cast<RenderNodePrepareContext*>(data);
    RenderNodePrepareJob& job = context.jobs[index];
    // A job callback counts only when its type has a main-thread callback too; a type registered
    // with a job callback alone has its entries deferred.
    RenderNodePrepareCallback dispatch[kRenderNodeTypeTableSize];
    for (int32_t type = 0; type < kRenderNodeTypeTableSize; ++type)
    {
        const RendererTypeCallbacks& row = s_RendererTypes[type];
        dispatch[type] = row.prepareOnMainThread != nullptr && row.prepareInJob != nullptr ? row.prepareInJob
                                                                                         : &DefaultPrepareNodesInJob;
    }
    // The ranges count entries across all lists laid end to end, so a range may start inside one
    // list and end in another. With lists of 10, 5 and 20 entries, a range of 10 starting at 12
    // covers positions 2 to 4 of the second list (12 - 10, up to its count of 5) and 0 to 6 of the
    // third (up to 22 - 15 = 7).
    const int64_t first = context.ranges[index].startIndex;
    const int64_t end = first + context.ranges[index].itemCount;
    int64_t before = 0;
    for (uint32_t list = 0; list < kRendererSourceCount && before < end; ++list)
    {
        const int64_t count = context.input.lists[list].count;
        if (before + count > first)
        {
            SetCurrentList(job, list);
            job.position = static_cast<uint32_t>(std::max<int64_t>(first - before, 0));
            job.endPosition = static_cast<uint32_t>(std::min<int64_t>(count, end - before));
            WalkCurrentList(job, dispatch);
        }
        before += count;
    }
    // The nodes' references are in the records' counts before anyone can release them.
    job.references.tally.Apply();
}
}  // namespace

// After every job: the gaps the jobs left in their ranges are filled from the ends of later jobs,
// so that the renderer nodes are contiguous.
void CombineRenderNodeJobs(void* data)
{
    RenderNodePrepareContext& context = *static_cast<RenderNodePrepareContext*>(data);
    const int32_t jobCount = context.jobCount;
    // The number of nodes each job wrote, as its output index began at the start of its range.
    // This relies on callbacks writing at most one node per entry; more would run into the next
    // job's slots.
    int64_t counts[kMaxJobRanges];
    for (int32_t j = 0; j < jobCount; ++j)
        counts[j] = static_cast<int64_t>(context.jobs[j].outputIndex) - context.ranges[j].startIndex;
    RenderNode* nodes = context.queue->m_Nodes.data();
    // Three ranges of 10 slots with 7, 10 and 4 nodes show the filling: slots 7, 8 and 9 receive
    // the nodes from 23, 22 and 21, the third job is left with one node at 20, and the total is
    // 21. The nodes taken from the end arrive in reverse, so node order is not entry order.
    for (int32_t j = 0; j + 1 < jobCount; ++j)
    {
        const int64_t gapEnd = context.ranges[j + 1].startIndex;
        while (context.ranges[j].startIndex + counts[j] < gapEnd)
        {
            int32_t donor = jobCount - 1;
            while (donor > j && counts[donor] == 0)
                --donor;
            // No later job has a node left, so what follows this job's nodes is unused and there
            // is nothing to move.
            if (donor == j)
                break;
            --counts[donor];
            // A raw copy moves the node with the references it holds. The old slot is neither
            // reset nor released, since it now lies beyond its job's count; releasing it as well
            // would drop the references twice.
            std::memcpy(static_cast<void*>(&nodes[context.ranges[j].startIndex + counts[j]]),
                        &nodes[context.ranges[donor].startIndex + counts[donor]], sizeof(RenderNode));
            ++counts[j];
        }
    }
    int64_t rendererNodes = 0;
    for (int32_t j = jobCount - 1; j >= 0; --j)
    {
        // With the gaps closed, the last job that still has nodes marks the end of the contiguous
        // part. The count is 0 when every entry was deferred or skipped.
        if (counts[j] != 0)
        {
            rendererNodes = context.ranges[j].startIndex + counts[j];
            break;
        }
    }
    context.queue->m_RendererNodeCount = static_cast<int32_t>(rendererNodes);
}

// ---- The renderer-type table ----

void RegisterRendererTypeCallbacks(int32_t type, RenderNodePrepareCallback mainThread, RenderNodePrepareCallback job,
                                   RendererTypeDataCreateCallback createTypeData, RendererTypeDataDestroyCallback destroyTypeData)
{
    VEXRA_ASSERT(type >= 0 && type < kRenderNodeTypeTableSize);
    // Replaces the whole row, so a callback passed as null removes the one registered before.
    s_RendererTypes[type] = RendererTypeCallbacks{mainThread, job, createTypeData, destroyTypeData};
}

const RendererTypeCallbacks& GetRendererTypeCallbacks(int32_t type)
{
    VEXRA_ASSERT(type >= 0 && type < kRenderNodeTypeTableSize);
    return s_RendererTypes[type];
}

// ---- What type callbacks use ----

void DeferRenderNodePrepare(RenderNodePrepareJob& job)
{
    // Stores where the entry is, not the entry itself, so it has to be called while the job's
    // position is still on that entry.
    job.deferred.push_back(RenderNodeDeferredEntry{static_cast<int32_t>(job.listIndex), static_cast<int32_t>(job.position)});
}

void ForEachRenderNodeRunEntry(RenderNodePrepareJob& job, RenderNodeEntryVisitor visit)
{
    // The position must be on an entry that has a renderer. That entry matches its own type, so at
    // least one entry is consumed, which is what WalkCurrentList needs to move on.
    const int32_t type = job.GetEntry().renderer->GetRendererType();
    while (job.position < job.endPosition)
    {
        const SceneNode& entry = job.GetEntry();
        if (entry.renderer == nullptr || entry.renderer->GetRendererType() != type)
            break;
        // A removed entry gets no visit but is still consumed, and it does not end the run.
        if ((entry.flags & SceneNodeFlags::kRemoved) == 0)
            visit(job, entry);
        ++job.position;
    }
}

float GetRenderNodeLODFade(const RenderNodePrepareJob& job, const SceneNode& entry)
{
    // Group index 0 means no LOD group. A missing data array, or a selector or group out of its
    // range, also gives a fade of 0 instead of a read past the arrays.
    const uint32_t group = entry.flags & SceneNodeFlags::kLODGroupIndexMask;
    if (group == 0 || entry.lodMask == 0)
        return 0.0f;
    const RenderNodePrepareInput& input = job.context->input;
    if (input.lodData == nullptr || entry.lodDataSelector >= input.lodDataCount)
        return 0.0f;
    const LODDataArray& lods = input.lodData[entry.lodDataSelector];
    if (group >= lods.count)
        return 0.0f;
    return ComputeLODFade(entry.lodMask, lods.masks[group], lods.fades[group]);
}

uint32_t GetRenderNodePrepareFlags(const RenderNodePrepareJob& job)
{
    return job.context->flags;
}

const LightProbeContext& GetRenderNodeLightProbeContext(const RenderNodePrepareJob& job)
{
    return job.context->lightProbes;
}

void* GetRenderNodeTypeData(const RenderNodePrepareJob& job, int32_t type)
{
    // Null also for a type in the table that registered no create callback.
    return type >= 0 && type < kRenderNodeTypeTableSize ? job.context->typeData[type] : nullptr;
}

RenderNodeQueue& GetRenderNodePrepareQueue(const RenderNodePrepareJob& job)
{
    return *job.context->queue;
}

LightProbeContext BuildLightProbeContext()
{
    // Built once in BeginPrepare and copied into the context, so that the jobs need not look up
    // the settings objects themselves.
    LightProbeContext context;
    const LightmapSettings* lightmaps = GetLightmapSettingsIfExists();
    const int32_t setID = lightmaps != nullptr ? lightmaps->GetLightProbesID() : 0;
    const LightProbes* set = setID != 0 ? PPtr<LightProbes>::FromInstanceID(setID).GetIfLoaded() : nullptr;
    if (set != nullptr)
    {
        context.data = set->GetDrawData();
        // Positions without coefficients (dropped when loaded) light nothing.
        if (context.data.coefficients == nullptr)
            context.data = LightProbeDrawData{};
        // The settings pointer needs no test here: a set can be found only through an id that came
        // from it.
        context.data.indirectOutputScale = lightmaps->GetGISettings().m_IndirectOutputScale;
    }
    // Set apart from the probe set, so that renderers get the ambient probe even in a scene
    // without light probes.
    if (const RenderSettings* settings = GetRenderSettings())
        context.data.ambient = settings->GetAmbientProbeInUse().sh;
    context.hasProbes = context.data.probeCount > 0;
    // Tetrahedra count only together with probes, so a caller that finds hasTetrahedra true may
    // rely on hasProbes as well.
    context.hasTetrahedra = context.hasProbes && context.data.tetrahedronCount > 0;
    return context;
}

// ---- The projector list ----

void AddRenderNodeProjector(RenderNodeProjector* projector)
{
    // Adding a projector twice keeps one entry. The list holds bare pointers, so a projector must
    // be removed before it is destroyed.
    if (std::find(s_Projectors.begin(), s_Projectors.end(), projector) == s_Projectors.end())
        s_Projectors.push_back(projector);
}

void RemoveRenderNodeProjector(RenderNodeProjector* projector)
{
    auto at = std::find(s_Projectors.begin(), s_Projectors.end(), projector);
    if (at != s_Projectors.end())
        s_Projectors.erase(at);
}

size_t GetRenderNodeProjectorCount()
{
    return s_Projectors.size();
}

// ---- The queue ----

RenderNodeQueue::RenderNodeQueue(MemoryLabel label) : m_Nodes(label), m_PageAllocator("RenderNodeQueue", label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    // Nodes go before pages, so that the cleanup callbacks run while memory taken from the page
    // allocator is still there.
    ReleaseNodes();
    m_PageAllocator.ReleasePages();
}

void RenderNodeQueue::ReleaseNodes()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        // The cleanup runs first, while the node still has its property block and materials. It
        // gets the node's index and must not resize the array, because the reference above is used
        // again after the call.
        if (node.cleanup != nullptr)
            node.cleanup(*this, static_cast<uint32_t>(i));
        m_ReleaseTally.Release(node.propertyBlock);
        node.propertyBlock = nullptr;
        BaseRenderer::ReleaseRenderNodeMaterials(node, m_ReleaseTally);
    }
    // The releases gathered over the loop take effect here, before the node memory is given back.
    m_ReleaseTally.Apply();
    m_Nodes.clear_dealloc();
    m_RendererNodeCount = 0;
    m_ProjectorNodeCount = 0;
}

void RenderNodeQueue::ReserveNodes(size_t n)
{
    // An array that does not own its memory is reserved even when its capacity would do.
    if (m_Nodes.capacity() < n || !m_Nodes.owns_data())
        m_Nodes.reserve(n);
}

RenderNode& RenderNodeQueue::AppendNode()
{
    // The new slot holds garbage until the reset below. Growing may move the array, so a reference
    // from an earlier call must not be kept across this one.
    m_Nodes.resize_uninitialized(m_Nodes.size() + 1);
    RenderNode& node = m_Nodes[m_Nodes.size() - 1];
    ResetRenderNode(node);
    return node;
}

RenderNodePrepareContext* RenderNodeQueue::BeginPrepare(RenderNodeQueue& queue, const RenderNodePrepareInput& input,
                                                        uint32_t flags, const JobFence* waitFor)
{
    int64_t total = 0;
    for (const VisibleRendererList& list : input.lists)
        total += list.count;
    // Without visible renderers there is nothing to finish: the queue stays untouched, no
    // projector nodes are made, and EndPrepare answers false for the null context.
    if (total == 0)
        return nullptr;
    // A queue is prepared once.
    VEXRA_ASSERT(queue.m_Nodes.empty());

    RenderNodePrepareContext* context = VEXRA_NEW(RenderNodePrepareContext, MemLabel::TempJobAlloc)();
    // Made before the jobs are scheduled, because their callbacks may read it through
    // GetRenderNodeTypeData.
    for (int32_t type = 0; type < kRenderNodeTypeTableSize; ++type)
    {
        if (s_RendererTypes[type].createTypeData != nullptr)
            context->typeData[type] = s_RendererTypes[type].createTypeData();
    }
    context->queue = &queue;
    context->input = input;
    context->flags = flags;
    const size_t projectors = (flags & kRenderNodePrepareProjectors) != 0 ? s_Projectors.size() : 0;
    const size_t nodeCount = static_cast<size_t>(total) + projectors;
    // The slots are left as they are: every callback resets the slot it writes, the slots no node
    // ends in are cut off in EndPrepare, and projectors get theirs cleared.
    queue.ReserveNodes(nodeCount);
    queue.m_Nodes.resize_uninitialized(nodeCount);

    // The split is that of a queue with 7 workers, the most that still gives 16 ranges, whatever
    // the machine: gaps are filled from the ends of later jobs, so the node order depends on the
    // split, and a queue must come out the same on any number of workers.
    context->jobCount = SplitJobRangesForWorkers(context->ranges, static_cast<int32_t>(total), kMinRenderersPerNodeJob,
                                                 kNodeJobSplitWorkers);
    context->lightProbes = BuildLightProbeContext();
    for (int32_t j = 0; j < context->jobCount; ++j)
    {
        RenderNodePrepareJob& job = context->jobs[j];
        // The jobs write through this raw pointer, so the array must not be resized until they
        // have finished.
        job.nodes = queue.m_Nodes.data();
        // A job's first slot has the index of its first entry. With at most one node per entry the
        // slots of two jobs cannot overlap, and no lock is needed for the output.
        job.outputIndex = static_cast<uint32_t>(context->ranges[j].startIndex);
        job.position = 0;
        // Each job has a page buffer of its own on the queue's shared allocator.
        job.pageBuffer.Init(queue.m_PageAllocator);
        job.context = context;
    }
    context->rendererNodeCountAtStart = queue.m_RendererNodeCount;
    context->fence.Clear();
    // The jobs read the instance-id map: no object is made or destroyed until EndPrepare.
    BeginObjectMapReadingJobs();
    // In both branches the combine step is scheduled to run after the last job, so syncing the
    // fence covers it too.
    if (waitFor != nullptr)
        ScheduleJobForEachDepends(context->fence, &PrepareRenderNodesJob, context, context->jobCount, *waitFor,
                                  &CombineRenderNodeJobs);
    else
        ScheduleJobForEach(context->fence, &PrepareRenderNodesJob, context, context->jobCount, &CombineRenderNodeJobs);
    return context;
}

bool FinishRenderNodePrepare(RenderNodePrepareContext* context)
{
    RenderNodeQueue& queue = *context->queue;
    // The sync must come before the map is released for changes, since the jobs read it until they
    // end. After it the counts set by the combine step can be used.
    JobFence::Sync(context->fence);
    EndObjectMapReadingJobs();

    RenderNodePrepareCallback dispatch[kRenderNodeTypeTableSize];
    for (int32_t type = 0; type < kRenderNodeTypeTableSize; ++type)
    {
        const RendererTypeCallbacks& row = s_RendererTypes[type];
        dispatch[type] = row.prepareOnMainThread != nullptr ? row.prepareOnMainThread : &DefaultPrepareNodesOnMainThread;
    }
    // Deferred nodes go right behind the combined job nodes, in job order and then in the order
    // they were deferred. They fit because a deferred entry left its own slot unused: of 100
    // entries with 8 deferred, the jobs fill at most slots 0 to 91, and 92 to 99 remain.
    uint32_t running = static_cast<uint32_t>(queue.m_RendererNodeCount);
    for (int32_t j = 0; j < context->jobCount; ++j)
    {
        RenderNodePrepareJob& job = context->jobs[j];
        // Entries a main-thread callback defers again are appended past this count and dropped.
        const size_t deferredCount = job.deferred.size();
        for (size_t d = 0; d < deferredCount; ++d)
        {
            // Taken by value, because a callback that defers again appends to this array and may
            // move its storage.
            const RenderNodeDeferredEntry pair = job.deferred[d];
            SetCurrentList(job, static_cast<uint32_t>(pair.listIndex));
            job.position = static_cast<uint32_t>(pair.position);
            // The run is limited to this one entry. Otherwise a callback that walks runs would
            // also take the neighbours of the same type, which the job has already handled or
            // deferred separately.
            job.endPosition = job.position + 1;
            job.outputIndex = running;
            const BaseRenderer* renderer = job.GetEntry().renderer;
            const int32_t type = renderer->GetRendererType();
            (type < kRenderNodeTypeTableSize ? dispatch[type] : &DefaultPrepareNodesOnMainThread)(job);
            running = job.outputIndex;
        }
    }
    queue.m_RendererNodeCount = static_cast<int32_t>(running);

    int32_t projectorNodes = 0;
    // At least one job is required, since the projectors borrow the first job's page buffer.
    if ((context->flags & kRenderNodePrepareProjectors) != 0 && !s_Projectors.empty() && context->jobCount > 0)
    {
        // A copy is sorted, so the registered order stays as it was. The stable sort lets it
        // decide between projectors of the same render queue.
        dynamic_array<RenderNodeProjector*> sorted(s_Projectors, MemLabel::TempAlloc);
        std::stable_sort(sorted.begin(), sorted.end(), [](const RenderNodeProjector* a, const RenderNodeProjector* b) {
            return a->GetRenderQueue() < b->GetRenderQueue();
        });
        // The array was reserved for one node per projector known at the start.
        const size_t room = queue.m_Nodes.size() - running;
        for (RenderNodeProjector* projector : sorted)
        {
            // Projectors registered after BeginPrepare have no slot reserved, so adding stops when
            // the array is full.
            if (static_cast<size_t>(projectorNodes) >= room)
                break;
            std::memset(static_cast<void*>(&queue.m_Nodes[running + static_cast<uint32_t>(projectorNodes)]), 0, sizeof(RenderNode));
            // The answer is the number of nodes added. With 0 the index does not move, and the
            // next projector gets the same slot, cleared again.
            projectorNodes += projector->AddRenderNode(projector->GetRenderQueue(), running + static_cast<uint32_t>(projectorNodes),
                                                       queue, context->jobs[0].pageBuffer);
        }
    }
    queue.m_ProjectorNodeCount = projectorNodes;
    // Cuts off the slots that no node ended in. They were not initialized, and ReleaseNodes would
    // otherwise read them as nodes.
    queue.m_Nodes.resize_uninitialized(static_cast<size_t>(queue.m_RendererNodeCount + projectorNodes));

    // Destroyed this late because the main-thread callbacks above may still read the type data.
    for (int32_t type = 0; type < kRenderNodeTypeTableSize; ++type)
    {
        if (context->typeData[type] != nullptr && s_RendererTypes[type].destroyTypeData != nullptr)
            s_RendererTypes[type].destroyTypeData(context->typeData[type]);
    }
    // For a queue that started with a count of 0, this is true when at least one node was made.
    const bool changed = queue.m_RendererNodeCount + projectorNodes != context->rendererNodeCountAtStart;
    VEXRA_DELETE(context, MemLabel::TempJobAlloc);
    return changed;
}

bool RenderNodeQueue::EndPrepare(RenderNodePrepareContext* context)
{
    return context != nullptr && FinishRenderNodePrepare(context);
}

bool RenderNodeQueue::PrepareFromCullResults(const RenderNodePrepareInput& input, uint32_t flags, RenderNodeQueue& queue)
{
    // Schedules and waits in one call, for callers with no other work to do while the jobs run.
    return EndPrepare(BeginPrepare(queue, input, flags, nullptr));
}
