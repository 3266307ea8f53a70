/*
 * Filters a culling's visible entries for renderer callbacks and finishes light culling, both as
 * jobs handed an untyped data pointer. Each filter sub-job reads shared input and writes one
 * output array of its own, so sub-jobs need no lock. The completion job works in a fixed order:
 * build the lights, free the temporary arrays, assign shadow slots, schedule caster culling, free
 * its own data.
 */
#include "Runtime/Camera/CullingJobSteps.h"

#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

// The label is set before the jobs run, so what their push_back calls allocate comes from
// temporary job memory.
CullingFilterJobData::CullingFilterJobData()
{
    for (dynamic_array<int32_t>& output : outputs)
        output.set_label(MemLabel::TempJobAlloc);
}

void CullingFilterJob(void* jobData, unsigned index)
{
    CullingFilterJobData& data = *static_cast<CullingFilterJobData*>(jobData);
    const JobRange& range = data.ranges[index];
    dynamic_array<int32_t>& output = data.outputs[index];
    // Usually no type wants the callbacks: then the entries' flags decide alone, without a read
    // of each renderer (a cache line of its own per entry).
    bool anyTypeWants = false;
    for (const uint8_t wants : data.typeWantsCallbacks)
        anyTypeWants |= wants != 0;
    for (int64_t i = range.startIndex; i < range.startIndex + range.itemCount; ++i)
    {
        const SceneNode& node = data.nodes[data.visible[i]];
        bool keep = (node.flags & SceneNodeFlags::kReceivesWillRenderObject) != 0;
        if (!keep && anyTypeWants && node.renderer != nullptr)
        {
            const int32_t type = node.renderer->GetRendererType();
            // Types at or above the table's size have no entry and count as not wanting callbacks.
            keep = type < kVisibilityCallbackTypeCount && data.typeWantsCallbacks[type] != 0;
        }
        // Stores the position in the visible array, not the node index: with visible[5] = 40, a
        // kept entry adds 5.
        if (keep)
            output.push_back(static_cast<int32_t>(i));
    }
}

ShadowedLight& AddShadowedLight(dynamic_array<ShadowedLight>& shadowedLights)
{
    // Inverted infinite bounds let the first caster's min and max replace them without a special
    // case.
    const float inf = std::numeric_limits<float>::infinity();
    ShadowedLight& light = shadowedLights.emplace_back();
    light = ShadowedLight();
    light.casterBoundsMin = Vector3f(inf, inf, inf);
    light.casterBoundsMax = Vector3f(-inf, -inf, -inf);
    return light;
}

ActiveLight* AssignShadowSlots(dynamic_array<ActiveLight>& activeLights, dynamic_array<ShadowedLight>& shadowedLights,
                               int32_t first, int32_t end)
{
    ActiveLight* last = nullptr;
    for (int32_t i = first; i < end; ++i)
    {
        ActiveLight& light = activeLights[static_cast<size_t>(i)];
        if (light.visibleOnScreen && light.castsShadowsInView && light.shadowType != 0)
        {
            // The size before the append is the new record's index, so slot and record match: with
            // two records present the light gets slot 2.
            light.shadowSlot = static_cast<int32_t>(shadowedLights.size());
            AddShadowedLight(shadowedLights).activeLightIndex = i;
        }
        else
            light.shadowSlot = -1;
        last = &light;
    }
    return last;
}

void LightCullingCompletionJob(void* jobData)
{
    LightCullingCompletionJobData* data = static_cast<LightCullingCompletionJobData*>(jobData);
    if (data->buildLocalActiveLights != nullptr)
        data->buildLocalActiveLights(*data);
    for (void*& array : data->temporaryArrays)
    {
        if (array != nullptr)
            VEXRA_FREE(MemLabel::TempJobAlloc, array);
        array = nullptr;
    }
    if (data->wantsShadowSlots && data->shadowsEnabled && data->activeLights != nullptr && data->shadowedLights != nullptr)
    {
        // The count before the assignment is the index of the first new record, which the
        // scheduling callback receives.
        const int32_t before = static_cast<int32_t>(data->shadowedLights->size());
        const int32_t first = data->firstLocalLight;
        AssignShadowSlots(*data->activeLights, *data->shadowedLights, first,
                          first + data->visibleSpotLights + data->visiblePointLights);
        if (static_cast<int32_t>(data->shadowedLights->size()) != before && data->scheduleShadowCasterCulling != nullptr)
            data->scheduleShadowCasterCulling(*data, before);
    }
    VEXRA_DELETE(data, MemLabel::TempJobAlloc);
}
