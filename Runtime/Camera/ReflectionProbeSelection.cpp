/*
 * Picks the two probes a renderer blends, working only on the set passed in and keeping no state
 * of its own. Overlap volumes become candidate weights, the ranking sorts the candidates, and the
 * best two are copied into slots with a blend weight. The output starts as the set's defaults, so
 * finding no probe still leaves a complete result. A valid anchor index skips both overlap and
 * ranking.
 */
#include "Runtime/Camera/ReflectionProbeSelection.h"

#include <algorithm>

#include "Runtime/Core/Containers/DynamicArray.h"

namespace
{
struct MinMax
{
    Vector3f min, max;
};

MinMax CornersOf(const Vector3f& centre, const Vector3f& extents)
{
    return {centre - extents, centre + extents};
}

// Returns -1 when the boxes are apart or only touch on some axis. Boxes spanning 0..2 and 1..5 on
// each axis share a length of 1 per axis, so a volume of 1.
float OverlapVolume(const MinMax& a, const MinMax& b)
{
    float volume = 1.0f;
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const float size = std::min(a.max[axis], b.max[axis]) - std::max(a.min[axis], b.min[axis]);
        if (size <= 0.0f)
            return -1.0f;
        volume *= size;
    }
    return volume;
}

// Shared faces count as inside, so two equal boxes each lie inside the other.
bool Inside(const MinMax& inner, const MinMax& outer)
{
    for (int32_t axis = 0; axis < 3; ++axis)
        if (inner.min[axis] < outer.min[axis] || inner.max[axis] > outer.max[axis])
            return false;
    return true;
}

// Changes the slot's copy only; the set's box stays as it is. A box -1..1 and a renderer 0..3 give
// -1..3, so centre 1 and extent 2.
void GrowToContain(ReflectionProbeSlot& slot, const MinMax& box)
{
    MinMax grown = CornersOf(slot.boxCentre, slot.boxExtents);
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        grown.min[axis] = std::min(grown.min[axis], box.min[axis]);
        grown.max[axis] = std::max(grown.max[axis], box.max[axis]);
    }
    slot.boxCentre = (grown.min + grown.max) * 0.5f;
    slot.boxExtents = (grown.max - grown.min) * 0.5f;
}
}  // namespace

bool CompareReflectionProbeCandidates(const ReflectionProbeSet& set, const Vector3f& rendererCentre,
                                      const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    // Near ties make the order intransitive: 1.000 and 1.002 tie (squared 0.000004), as do 1.002
    // and 1.004, yet 1.000 and 1.004 do not (0.000016).
    const float difference = a.weight - b.weight;
    if (difference * difference > 0.00001f)
        return a.weight > b.weight;
    return SqrMagnitude(set.boxes[a.index].centre - rendererCentre) < SqrMagnitude(set.boxes[b.index].centre - rendererCentre);
}

ReflectionProbeSlot MakeReflectionProbeSlot(const ReflectionProbeBox& box, const ReflectionProbeRow& row)
{
    ReflectionProbeSlot slot;
    slot.boxCentre = box.centre;
    slot.boxExtents = box.extents;
    slot.textureID = row.textureID;
    slot.decode = row.decode;
    slot.position = row.localToWorld.GetPosition();
    slot.boxProjection = row.boxProjection ? 1.0f : 0.0f;
    return slot;
}

void SelectReflectionProbes(const ReflectionProbeSet& set, const AABB& rendererBox, int32_t anchorIndex,
                            int32_t anchorImportance, int32_t usage, RendererReflectionProbes& out)
{
    out = set.defaults;
    if (set.count <= 0)
        return;
    const MinMax renderer = CornersOf(rendererBox.GetCenter(), rendererBox.GetExtent());
    dynamic_array<ReflectionProbeCandidate> candidates(MemLabel::TempAlloc);
    if (anchorIndex >= 0 && anchorIndex < set.count)
    {
        candidates.push_back({anchorIndex, 1.0f, anchorImportance});
        usage = 3;
    }
    else
    {
        for (int32_t k = 0; k < set.count; ++k)
        {
            const float overlap = OverlapVolume(renderer, CornersOf(set.boxes[k].centre, set.boxes[k].extents));
            if (overlap >= 0.0f)
                candidates.push_back({k, std::max(overlap, 0.00001f), set.rows[k].importance});
        }
        // An insertion sort: the order mixes a threshold with distances, so it need not be a strict
        // weak order, which std::sort may walk out of its range on; candidate lists are short.
        for (size_t i = 1; i < candidates.size(); ++i)
            for (size_t j = i; j > 0 && CompareReflectionProbeCandidates(set, rendererBox.GetCenter(), candidates[j], candidates[j - 1]); --j)
                std::swap(candidates[j], candidates[j - 1]);
    }
    if (candidates.empty())
        return;
    for (size_t i = 0; i < 2 && i < candidates.size(); ++i)
        out.slots[i] = MakeReflectionProbeSlot(set.boxes[candidates[i].index], set.rows[candidates[i].index]);

    const Vector3f size = renderer.max - renderer.min;
    const float volume = std::max(size.x * size.y * size.z, 0.00001f);
    const float w1 = candidates[0].weight;
    // The blend is the first slot's share. Usage 3 gives it everything, even when a second
    // candidate has filled the other slot.
    if (usage == 3)
        out.blend = 1.0f;
    else if (candidates.size() >= 2)
    {
        const float w2 = candidates[1].weight;
        // Take a renderer volume of 8. If the second probe is less important, or the first box
        // lies inside the second, w1 = 2 gives 2 / 8 = 0.25. If neither box contains the other,
        // overlaps 3 and 1 give 0.75. If the second lies inside the first, it takes its own share,
        // so w2 = 2 leaves 0.75.
        const MinMax first = CornersOf(set.boxes[candidates[0].index].centre, set.boxes[candidates[0].index].extents);
        const MinMax second = CornersOf(set.boxes[candidates[1].index].centre, set.boxes[candidates[1].index].extents);
        if (candidates[1].importance < candidates[0].importance)
            out.blend = w1 / volume;
        else if (Inside(first, second))
            out.blend = w1 / volume;
        else if (!Inside(second, first))
            out.blend = w1 / (w1 + w2);
        else
            out.blend = 1.0f - w2 / volume;
    }
    else
        out.blend = usage == 2 ? std::clamp(w1 / volume, 0.0f, 1.0f) : 1.0f;

    // The manager's default slots have infinite extents, and growing them would add opposite
    // infinities into NaN; their boxProjection of 0 keeps them out.
    for (ReflectionProbeSlot& slot : out.slots)
        if (slot.boxProjection != 0.0f)
            GrowToContain(slot, renderer);
}
