/*
 * Works out which active lights affect which render nodes and lists them by falling importance.
 * ComputePerObjectLights decides on the calling thread which nodes need a list, splits the nodes
 * into ranges and schedules the jobs. A job tests its nodes against the five light groups and
 * fills a pair array of its own, with offsets relative to that array. PerObjectLightsCombine then
 * joins the arrays, makes the offsets absolute and frees the job data. The nodes, the lights and
 * the output must stay alive until the fence completes.
 */
#include "Runtime/Camera/PerObjectLights.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/RenderLoop/SharedLightData.h"

namespace
{
// While this is null, NodeNeedsLights keeps the list of any node it would have asked about.
NodeDrawsAllDeferredFunction gNodeDrawsAllDeferred = nullptr;

// Node-light tests one job takes, about.
constexpr int64_t kTestsPerJob = 500;
// Pairs reserved per node of a job's range.
constexpr size_t kPairsPerNode = 5;

constexpr uint16_t kNoLightmap = 0xFFFF;

// The five consecutive groups of the active lights, and whether a group is off-screen.
struct LightGroup
{
    int32_t first;
    int32_t count;
    int32_t type;
    bool offScreen;
};

// Allocated by ComputePerObjectLights and deleted by PerObjectLightsCombine. A job writes only
// pairs[index] and the offsets of its own nodes, which is why no locking is needed.
struct PerObjectLightsJobData
{
    const RenderNode* nodes = nullptr;
    size_t nodeCount = 0;
    const dynamic_array<ActiveLight>* lights = nullptr;
    LightGroup groups[5] = {};
    dynamic_array<uint8_t> needsLights = dynamic_array<uint8_t>(MemLabel::TempJobAlloc);   // one byte per node
    int32_t rangeCount = 0;
    JobRange ranges[kMaxJobRanges] = {};
    dynamic_array<LightIndexAndImportance> pairs[kMaxJobRanges];
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(MemLabel::TempJobAlloc);   // one per node, relative to its job's pairs
    PerObjectLightLists* into = nullptr;

    PerObjectLightsJobData()
    {
        // The array elements are default-constructed, so their label is set here, before anything
        // is allocated in them.
        for (dynamic_array<LightIndexAndImportance>& p : pairs)
            p.set_label(MemLabel::TempJobAlloc);
    }
};

bool NodeNeedsLights(const RenderNode& node, int32_t path, const dynamic_array<ActiveLight>& lights,
                     const ActiveLightSummary& summary)
{
    // Paths other than 2 and 3 get lists for all nodes. For those two, the tests below look for a
    // reason to keep the list, and the installed function has the last word.
    if (path != 2 && path != 3)
        return true;
    if (GetGraphicsCaps().maxRenderTargets <= 4 && node.lightmapIndex != kNoLightmap)
        return true;
    // lights[0] is read only once hasMainLight is known, so an empty light array is not touched.
    if (summary.hasMainLight && lights[0].bakeType == 1 && node.lightmapIndex < 0xFFFE)
        return true;
    if ((node.rendererFlags & (3u << 16)) != 0)
        return true;
    return gNodeDrawsAllDeferred == nullptr || !gNodeDrawsAllDeferred(node, path);
}

bool SkipForLightmapping(const ActiveLight& light, bool lightmapped) { return lightmapped && light.bakeType != 0; }

bool PointLightAffectsNode(const ActiveLight& light, const RenderNode& node, bool lightmapped)
{
    // Masking the layer with 31 keeps the shift within the 32 bits of the mask.
    if (SkipForLightmapping(light, lightmapped) || (light.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    // The test against the world box is a cheap first rejection. The second one uses the local box
    // with the node's matrix, which fits a rotated node more closely.
    if (!IntersectAABBSphere(node.worldBounds, light.boundingSphere))
        return false;
    return IntersectTransformedAABBSphere(node.localBounds, node.worldMatrix, static_cast<int>(node.transformType),
                                          light.boundingSphere);
}

void ComputeNodeLights(const PerObjectLightsJobData& data, const RenderNode& node,
                       dynamic_array<LightIndexAndImportance>& out, bool& offScreenGroup)
{
    const dynamic_array<ActiveLight>& lights = *data.lights;
    const uint32_t mask = 1u << (node.layer & 31);
    // Both 0xFFFE and 0xFFFF count as not lightmapped here.
    const bool lightmapped = node.lightmapIndex <= 0xFFFD;
    offScreenGroup = false;
    for (const LightGroup& group : data.groups)
        for (int32_t i = group.first; i < group.first + group.count; ++i)
        {
            const ActiveLight& light = lights[static_cast<size_t>(i)];
            bool accepted;
            // Directional lights have no position to test, so the culling mask and the
            // lightmapping rule alone decide.
            if (group.type == kLightDirectional)
                accepted = (light.cullingMask & mask) != 0 && !SkipForLightmapping(light, lightmapped);
            else if (group.type == kLightSpot)
                accepted = SpotLightAffectsNode(light, node, lightmapped);
            else
                accepted = PointLightAffectsNode(light, node, lightmapped);
            if (!accepted)
                continue;
            // The stored index refers to the whole active-light array, not to a place within the
            // group.
            out.push_back(LightIndexAndImportance{i, ComputeLightImportance(light, node)});
            offScreenGroup = offScreenGroup || group.offScreen;
        }
}

void SortByImportance(LightIndexAndImportance* first, LightIndexAndImportance* last)
{
    // Largest first; equal importance keeps the active-light order, so the lists never depend on
    // how the sort splits its work.
    std::sort(first, last, [](const LightIndexAndImportance& a, const LightIndexAndImportance& b) {
        return a.importance > b.importance || (a.importance == b.importance && a.index < b.index);
    });
}

void PerObjectLightsJob(void* userData, unsigned index)
{
    PerObjectLightsJobData& data = *static_cast<PerObjectLightsJobData*>(userData);
    const JobRange& range = data.ranges[index];
    dynamic_array<LightIndexAndImportance>& pairs = data.pairs[index];
    // Only a starting capacity; a range with more pairs than this grows its array.
    pairs.reserve(static_cast<size_t>(range.itemCount) * kPairsPerNode);
    for (int64_t n = range.startIndex; n < range.startIndex + range.itemCount; ++n)
    {
        const size_t node = static_cast<size_t>(n);
        // A node that is skipped or gets no light still records its start. The next node then
        // starts at the same place, which reads as an empty list.
        const uint32_t start = static_cast<uint32_t>(pairs.size());
        bool offScreenGroup = false;
        if (data.needsLights[node] != 0)
        {
            ComputeNodeLights(data, data.nodes[node], pairs, offScreenGroup);
            if (pairs.size() > start + 1)
                SortByImportance(pairs.data() + start, pairs.data() + pairs.size());
        }
        // The flag shares a word with the offset, so an offset must stay below that bit.
        data.offsets[node] = start | (offScreenGroup ? kPerObjectLightsOffscreenBit : 0u);
    }
}

void PerObjectLightsCombine(void* userData)
{
    PerObjectLightsJobData* data = static_cast<PerObjectLightsJobData*>(userData);
    PerObjectLightLists& into = *data->into;
    // Totalling first lets the output grow once instead of once per range.
    size_t total = 0;
    for (int32_t r = 0; r < data->rangeCount; ++r)
        total += data->pairs[r].size();
    const size_t nodeCount = data->offsets.size();
    into.pairs.clear();
    into.pairs.reserve(total);
    // The extra entry closes the last list: node n's pairs run from offsets[n] to offsets[n + 1],
    // with the flag bit masked off both.
    into.offsets.resize_uninitialized(nodeCount + 1);
    for (int32_t r = 0; r < data->rangeCount; ++r)
    {
        // If earlier ranges left 7 pairs, a node that started at 3 in its own job now starts at
        // 10. The flag is taken off before the addition and put back after it.
        const uint32_t base = static_cast<uint32_t>(into.pairs.size());
        const JobRange& range = data->ranges[r];
        for (int64_t n = range.startIndex; n < range.startIndex + range.itemCount; ++n)
        {
            const uint32_t word = data->offsets[static_cast<size_t>(n)];
            into.offsets[static_cast<size_t>(n)] =
                ((word & ~kPerObjectLightsOffscreenBit) + base) | (word & kPerObjectLightsOffscreenBit);
        }
        into.pairs.insert(into.pairs.end(), data->pairs[r].begin(), data->pairs[r].end());
    }
    into.offsets[nodeCount] = static_cast<uint32_t>(into.pairs.size());
    VEXRA_DELETE(data, MemLabel::TempJobAlloc);
}
}  // namespace

void SetNodeDrawsAllDeferredFunction(NodeDrawsAllDeferredFunction function) { gNodeDrawsAllDeferred = function; }

bool SpotLightAffectsNode(const ActiveLight& light, const RenderNode& node, bool nodeLightmapped)
{
    if (SkipForLightmapping(light, nodeLightmapped) || (light.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    if (!IntersectAABBAABB(node.worldBounds, light.boundingBox))
        return false;
    const SharedLightData& data = *light.light;
    const float range = data.range;
    // The near distance grows with the range, with a floor: a range of 50 gives 0.0005, a range of
    // 1 gives 0.0001. The far distance is kept at least 0.0001 beyond it, so a tiny range does not
    // collapse the projection.
    const float nearDistance = std::max(range * 1e-5f, 1e-4f);
    const float farDistance = range <= nearDistance + 1e-4f ? nearDistance + 1e-4f : range;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(data.cotanHalfSpotAngle, nearDistance, farDistance);
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1, 1, -1));
    // Because the node's world matrix is part of the product, the extracted planes lie in the
    // node's local space and can be tested directly against localBounds.
    const Matrix4x4f toClip = projection * flipZ * data.worldToLight * node.worldMatrix;
    Vector4f raw[6];
    ExtractProjectionPlanes(toClip, raw);
    Plane planes[6];
    for (int32_t i = 0; i < 6; ++i)
    {
        planes[i] = Plane(Vector3f(raw[i].x, raw[i].y, raw[i].z), raw[i].w);
        planes[i].Normalize();
    }
    return IntersectAABBPlanes(node.localBounds, planes, 6);
}

float ComputeLightImportance(const ActiveLight& light, const RenderNode& node)
{
    float importance = light.brightness * light.weight;
    if (light.lightType == kLightDirectional)
    {
        // A directional light that casts shadows outranks an equally bright one without them.
        if (light.shadowType != 0)
            importance *= 16.0f;
    }
    else
    {
        const float d2 = SqrMagnitude(node.worldBounds.GetCenter() - light.position);
        const float r2 = light.range * light.range;
        // The factor is 1 at the node's centre, about 0.14 at half the range and 1/26 at the full
        // range, so it fades without reaching zero.
        importance *= 1.0f / (25.0f * d2 / r2 + 1.0f);
    }
    // Added after the falloff, so distance cannot weaken it: 0.5 becomes 1000.5 in mode 1 and
    // -999.5 in mode 2, which sorts such lights before or after ordinary ones.
    if (light.renderMode == 1)
        importance += 1000.0f;
    else if (light.renderMode == 2)
        importance -= 1000.0f;
    return importance;
}

void ComputePerObjectLights(JobFence& fence, const JobFence& dependsOn, int32_t renderingPath, const RenderNode* nodes,
                            size_t nodeCount, const dynamic_array<ActiveLight>& lights, const ActiveLightSummary& summary,
                            PerObjectLightLists& into)
{
    // Cleared before the early return, so without nodes or lights the lists are empty, no closing
    // offset is written and no job is scheduled.
    into.Clear();
    // The combine step fills these arrays later from the job system, so they must not use the
    // TempAlloc label.
    VEXRA_ASSERT(into.pairs.get_label() != MemLabel::TempAlloc && into.offsets.get_label() != MemLabel::TempAlloc);
    const int32_t lightCount = summary.GetTotalCount();
    if (nodeCount == 0 || lightCount == 0)
        return;
    VEXRA_ASSERT(static_cast<size_t>(lightCount) <= lights.size());
    PerObjectLightsJobData* data = VEXRA_NEW(PerObjectLightsJobData, MemLabel::TempJobAlloc)();
    data->nodes = nodes;
    data->nodeCount = nodeCount;
    data->lights = &lights;
    data->into = &into;
    int32_t first = 0;
    // The order must match how the active lights are laid out, since only the running sum locates
    // a group. Counts of 1, 2, 3, 1 and 0 start at 0, 1, 3, 6 and 7; the last two groups are the
    // off-screen ones.
    const int32_t counts[5] = {summary.directionalCount, summary.visibleSpotCount, summary.visiblePointCount,
                               summary.offScreenSpotCount, summary.offScreenPointCount};
    const int32_t types[5] = {kLightDirectional, kLightSpot, kLightPoint, kLightSpot, kLightPoint};
    for (int32_t g = 0; g < 5; ++g)
    {
        data->groups[g] = LightGroup{first, counts[g], types[g], g >= 3};
        first += counts[g];
    }
    data->needsLights.resize_uninitialized(nodeCount);
    // Runs before dependsOn is waited for, so the node fields NodeNeedsLights reads must already
    // be filled in.
    for (size_t n = 0; n < nodeCount; ++n)
        data->needsLights[n] = NodeNeedsLights(nodes[n], renderingPath, lights, summary) ? 1 : 0;
    data->offsets.resize_initialized(nodeCount, 0);

    // About 500 node-light tests per job.
    const int64_t tests = static_cast<int64_t>(nodeCount) * lightCount;
    // 300 nodes with 10 lights make 3000 tests, hence 6 jobs of 50 nodes. Neither count is zero
    // here, so jobs is at least 1 and the division below is valid. Where lights far outnumber
    // nodes, a job still takes one node.
    const int64_t jobs = (tests + kTestsPerJob - 1) / kTestsPerJob;
    const int32_t perJob = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(nodeCount) / jobs, 1));
    data->rangeCount = SplitJobRanges(data->ranges, static_cast<int32_t>(nodeCount), perJob);
    // From here on data belongs to the jobs, and the combine step deletes it, so it must not be
    // used after this call.
    ScheduleJobForEachDepends(fence, &PerObjectLightsJob, data, data->rangeCount, dependsOn, &PerObjectLightsCombine);
}
