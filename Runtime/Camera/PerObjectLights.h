#pragma once
// Per-object light lists: for every render node that will be lit forward, the lights that touch it
// with an importance value, most important first. The shared renderer scene holds the lists; the
// camera's culling schedules the jobs on the scene's preparation fence, and the forward loops read
// them after waiting on it.
//
//     scene.PrepareLightLists(path);   // ComputePerObjectLights over the scene's nodes and lights
//     ... after JobFence::Sync(scene.GetPreparationFence()):
//     const PerObjectLightLists& lists = scene.GetLightLists();
//     for (const LightIndexAndImportance& pair : lists.GetNodeLights(node)) ...
//
// Lists: `pairs` holds every node's run back to back; `offsets` one word per node plus the end:
// bits 0-30 the start of the node's run, bit 31 set when the node got a light of an off-screen
// group. Jobs of about 500 node-light tests each write their own pair arrays and node-offset
// slices; one combine job writes the lists. The lists are the same for any number of workers.
#include <cstdint>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/JobTypes.h"

struct RenderNode;

// One light of an object's list: the active light index and its importance.
struct LightIndexAndImportance
{
    int32_t index;
    float importance;
};

inline constexpr uint32_t kPerObjectLightsOffscreenBit = 1u << 31;

struct PerObjectLightLists
{
    dynamic_array<LightIndexAndImportance> pairs;
    dynamic_array<uint32_t> offsets;   // node count + 1 entries once computed, else empty

    explicit PerObjectLightLists(MemoryLabel label) : pairs(label), offsets(label) {}

    struct Run
    {
        const LightIndexAndImportance* first;
        int32_t count;
        const LightIndexAndImportance* begin() const { return first; }
        const LightIndexAndImportance* end() const { return first + count; }
    };
    // The node's lights (none when the lists were not computed or the node needs none).
    Run GetNodeLights(uint32_t node) const
    {
        if (node + 1 >= offsets.size())
            return Run{nullptr, 0};
        const uint32_t start = offsets[node] & ~kPerObjectLightsOffscreenBit;
        const uint32_t end = offsets[node + 1] & ~kPerObjectLightsOffscreenBit;
        return Run{pairs.data() + start, static_cast<int32_t>(end - start)};
    }
    bool HasOffscreenLight(uint32_t node) const
    {
        return node < offsets.size() && (offsets[node] & kPerObjectLightsOffscreenBit) != 0;
    }
    void Clear()
    {
        pairs.clear();
        offsets.clear();
    }
};

// Whether a node on a deferred path draws every material deferred (so needs no list). Set by the
// deferred path at start-up; without it every node is drawn forward.
using NodeDrawsAllDeferredFunction = bool (*)(const RenderNode& node, int32_t renderingPath);
void SetNodeDrawsAllDeferredFunction(NodeDrawsAllDeferredFunction function);

// Does the spot light touch the node (its box against the spot's frustum in the node's space)?
bool SpotLightAffectsNode(const ActiveLight& light, const RenderNode& node, bool nodeLightmapped);
// The node's importance for the light (base importance, attenuation or shadow factor, render-mode
// bias).
float ComputeLightImportance(const ActiveLight& light, const RenderNode& node);

// Schedules the jobs (behind dependsOn) that fill into, on fence; into is emptied, and nothing is
// scheduled with no node or no light. queue, lights and summary stay unchanged until fence is done.
void ComputePerObjectLights(JobFence& fence, const JobFence& dependsOn, int32_t renderingPath, const RenderNode* nodes,
                            size_t nodeCount, const dynamic_array<ActiveLight>& lights, const ActiveLightSummary& summary,
                            PerObjectLightLists& into);
