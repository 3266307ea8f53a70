/*
 * Orders forward pass entries in place, at once or in a job, with one less-than for opaque lists
 * and one for transparent ones. Each comparison goes from pass to entry to node, then tries its
 * keys in turn until one differs. Both orders start with sorting value and queue and share the
 * batch and state rules; the opaque order applies those before the exact distance, the transparent
 * order after distance, group and canvas order. The scheduled form copies its arguments into a
 * heap job that runs the same sort and then frees itself.
 */
#include "Runtime/RenderLoop/Loops/ForwardPassSort.h"

#include <cstring>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoop/Loops/RenderLoopSort.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/Shaders/Lumaform/Shader.h"

namespace
{
constexpr uint32_t kNoGroup = 0xFFFFFu;

// Keeps the sign and the upper seven exponent bits, so one bucket of normal values spans a factor
// of four. Negative distances farther from zero get larger buckets: -3 and -7 both give 0xC0, -10
// gives 0xC1.
uint32_t DistanceBucket(float sortDistance)
{
    uint32_t bits;
    std::memcpy(&bits, &sortDistance, sizeof(bits));
    return bits >> 24;
}

// The dynamic index takes the upper half and so weighs more: lightmap 3 with dynamic index 0xFFFF
// gives 0xFFFF0003.
uint32_t LightmapWord(const RenderNode& node)
{
    return static_cast<uint32_t>(node.lightmapIndex) | (static_cast<uint32_t>(node.dynamicLightmapIndex) << 16);
}

int32_t ShaderID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// -1, 0 or 1 for a before, tied or after b.
template <class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

struct Pair
{
    const RenderObjectEntry& a;
    const RenderObjectEntry& b;
    const RenderNode& na;
    const RenderNode& nb;
};

// Sorting value (unsigned), then render queue: the head of both orders.
int CompareSortingValueAndQueue(const Pair& p)
{
    if (const int c = Compare(static_cast<uint32_t>(p.a.sortingValue), static_cast<uint32_t>(p.b.sortingValue)))
        return c;
    return Compare(p.a.renderQueue, p.b.renderQueue);
}

// The state rules both orders end with: first passes first; static-batch ranges before other
// nodes, among themselves by batching key, type word and first sub-mesh; then the distance bucket
// (with distance sorting), lightmaps, shader, batching key and pass index.
int CompareBatchesAndState(const ForwardPassSortInput& input, const Pair& p, const ForwardPassEntry& a,
                           const ForwardPassEntry& b)
{
    const bool fa = (a.flags & kForwardPassFirst) != 0, fb = (b.flags & kForwardPassFirst) != 0;
    if (fa != fb)
        return fa ? -1 : 1;
    const bool sa = p.na.IsStaticallyBatched(), sb = p.nb.IsStaticallyBatched();
    if (sa != sb)
        return sa ? -1 : 1;
    // From here on both nodes are ranges or neither is. Ranges skip the distance, lightmap and
    // shader keys, and a 0 hands the decision to the caller's next keys.
    if (sa)
    {
        if (p.a.batchingKey != p.b.batchingKey)
            return Compare(p.a.batchingKey, p.b.batchingKey);
        if (const int c = Compare(static_cast<int32_t>(p.na.typeWord), static_cast<int32_t>(p.nb.typeWord)))
            return c;
        return Compare(p.na.staticBatchFirstSubMesh, p.nb.staticBatchFirstSubMesh);
    }
    // The coarse bucket leaves similar distances tied, so the state keys below can still group
    // them.
    if (input.distanceSort)
        if (const int c = Compare(DistanceBucket(p.a.sortDistance), DistanceBucket(p.b.sortDistance)))
            return c;
    if (const int c = Compare(LightmapWord(p.na), LightmapWord(p.nb)))
        return c;
    // Equal pointers skip the ID lookup; different shaders order by instance ID, not by address.
    if (p.a.shader != p.b.shader)
        if (const int c = Compare(ShaderID(p.a.shader), ShaderID(p.b.shader)))
            return c;
    if (const int c = Compare(p.a.batchingKey, p.b.batchingKey))
        return c;
    return Compare(a.flags & kForwardPassIndexMask, b.flags & kForwardPassIndexMask);
}

Pair MakePair(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderObjectEntry& ea = input.entries[a.entryIndex];
    const RenderObjectEntry& eb = input.entries[b.entryIndex];
    return Pair{ea, eb, input.nodes[ea.nodeIndex], input.nodes[eb.nodeIndex]};
}

// Carries the input struct by value but only a pointer to the passes, which must stay in place
// until the job has run.
struct SortJob
{
    ForwardPassSortInput input;
    ForwardPassEntry* passes;
    size_t count;
    bool opaque;
};

void RunSortJob(void* userData)
{
    SortJob* job = static_cast<SortJob*>(userData);
    if (job->opaque)
        SortForwardOpaquePasses(job->input, job->passes, job->count);
    else
        SortForwardTransparentPasses(job->input, job->passes, job->count);
    VEXRA_DELETE(job, MemLabel::TempJobAlloc);
}

void ScheduleSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes, size_t count,
                  bool opaque)
{
    SortJob* job = VEXRA_NEW(SortJob, MemLabel::TempJobAlloc)(SortJob{input, passes, count, opaque});
    ScheduleJob(fenceOut, &RunSortJob, job);
}
}  // namespace

// Mode 1 forces distance sorting and mode 0 leaves it to the flag; with any other mode it is off,
// so (2, false) answers false.
bool ComputeDistanceSorting(int32_t opaqueSortMode, bool frontToBackUnneeded)
{
    if (opaqueSortMode == 1)
        return true;
    return opaqueSortMode == 0 && !frontToBackUnneeded;
}

bool ForwardOpaquePassLess(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const Pair p = MakePair(input, a, b);
    if (const int c = CompareSortingValueAndQueue(p))
        return c < 0;
    if (const int c = CompareBatchesAndState(input, p, a, b))
        return c < 0;
    // Two static-batch ranges that tie on every rule keep no defined order; these rules serve
    // the other nodes.
    if (const int c = Compare(p.b.staticBatchWord, p.a.staticBatchWord))   // descending
        return c < 0;
    if (const int c = Compare(p.b.sortDistance, p.a.sortDistance))         // nearer first
        return c < 0;
    if (const int c = Compare(p.nb.canvasOrder, p.na.canvasOrder))         // descending
        return c < 0;
    // The entry index settles remaining ties; two passes of one entry that get here compare false
    // both ways, as a strict ordering needs.
    return a.entryIndex < b.entryIndex;
}

// Distance comes ahead of batching here because blending depends on the draw order.
bool ForwardTransparentPassLess(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const Pair p = MakePair(input, a, b);
    if (const int c = CompareSortingValueAndQueue(p))
        return c < 0;
    if (const int c = Compare(p.a.sortDistance, p.b.sortDistance))   // farther first
        return c < 0;
    // Two ungrouped entries skip this rule even when their low 12 bits differ, as in 0xFFFFF001
    // and 0xFFFFF002. Otherwise the whole word counts, so a grouped 0x00003005 goes before an
    // ungrouped 0xFFFFF000.
    if (p.a.groupWord != p.b.groupWord && !((p.a.groupWord >> 12) == kNoGroup && (p.b.groupWord >> 12) == kNoGroup))
        return p.a.groupWord < p.b.groupWord;
    if (const int c = Compare(p.na.canvasOrder, p.nb.canvasOrder))
        return c < 0;
    // Materials of one node keep their index order before the state keys can rearrange them.
    if (p.a.nodeIndex == p.b.nodeIndex && p.a.batchingKey != p.b.batchingKey)
        if (const int c = Compare(p.a.materialIndex, p.b.materialIndex))
            return c < 0;
    if (const int c = CompareBatchesAndState(input, p, a, b))
        return c < 0;
    return a.entryIndex < b.entryIndex;
}

void SortForwardOpaquePasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count)
{
    SortRenderLoopList(passes, passes + count,
                       [&input](const ForwardPassEntry& a, const ForwardPassEntry& b) { return ForwardOpaquePassLess(input, a, b); });
}

void SortForwardTransparentPasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count)
{
    SortRenderLoopList(passes, passes + count, [&input](const ForwardPassEntry& a, const ForwardPassEntry& b) {
        return ForwardTransparentPassLess(input, a, b);
    });
}

// The sorted order may be read from passes only once fenceOut has completed.
void ScheduleForwardOpaqueSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes,
                               size_t count)
{
    ScheduleSort(input, fenceOut, passes, count, true);
}

void ScheduleForwardTransparentSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes,
                                    size_t count)
{
    ScheduleSort(input, fenceOut, passes, count, false);
}
