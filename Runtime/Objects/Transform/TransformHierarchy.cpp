/*
 * Allocates the block of a transform tree, copies subtrees between blocks and edits the two
 * chains, entries in use and free entries, that share nextIndices and previousIndices. Moving or
 * cloning a subtree takes several calls: a copy takes entries off the free list and fills them,
 * RebindTransforms or BindClonedTransforms ties them to their transforms, and LinkRunAfter joins a
 * run to the tree's chain. UnlinkRun and FreeRun take a run out again. The splices leave
 * deepChildCounts alone, so ancestors are corrected separately through AddToAncestorCounts.
 */
#include "Runtime/Objects/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/BatchAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

// Registers each array with its pointer's offset in the header, so one commit allocates everything
// and fills the pointers. Returns null when the allocation fails. Parent indices, counts and
// transforms are not initialised here; they get their values when an entry is filled.
TransformHierarchy* TransformHierarchy::Create(uint32_t capacity)
{
    const size_t n = capacity;
    TransformHierarchy* h = nullptr;
    BatchAllocator batch;
    const int32_t root = batch.AddRoot(&h, 1, 8);
    batch.Add(offsetof(TransformHierarchy, localTransforms), root, n, sizeof(TransformTRS), 16);
    batch.Add(offsetof(TransformHierarchy, parentIndices), root, n, sizeof(int32_t), 4);
    batch.Add(offsetof(TransformHierarchy, deepChildCounts), root, n, sizeof(uint32_t), 4);
    // One bit per entry, rounded up to whole words: 33 entries need (33 + 31) / 32 = 2 words.
    batch.Add(offsetof(TransformHierarchy, messageReceivers), root, (n + 31) / 32, sizeof(uint32_t), 4);
    batch.Add(offsetof(TransformHierarchy, mainTransforms), root, n, sizeof(Transform*), 8);
    batch.Add(offsetof(TransformHierarchy, pendingChangeFlags), root, n, sizeof(uint8_t), 1);
    batch.Add(offsetof(TransformHierarchy, transformTypes), root, n, sizeof(int32_t), 4);
    batch.Add(offsetof(TransformHierarchy, systemChanged), root, n, sizeof(uint32_t), 4);
    batch.Add(offsetof(TransformHierarchy, systemInterested), root, n, sizeof(uint32_t), 4);
    batch.Add(offsetof(TransformHierarchy, hierarchySystemInterested), root, n, sizeof(uint32_t), 4);
    batch.Add(offsetof(TransformHierarchy, nextIndices), root, n, sizeof(int32_t), 4);
    batch.Add(offsetof(TransformHierarchy, previousIndices), root, n, sizeof(int32_t), 4);
    batch.Add(offsetof(TransformHierarchy, worldValues), root, n, sizeof(TransformWorld), 16);
    batch.Add(offsetof(TransformHierarchy, worldToLocal), root, n, sizeof(Matrix4x4f), 16);
    batch.Add(offsetof(TransformHierarchy, worldStamps), root, n, sizeof(uint64_t), 8);
    // The pointer fields are filled by the commit; the header's other fields are set below.
    if (batch.Commit(MemLabel::Default) == nullptr || h == nullptr)
        return nullptr;
    h->capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        // Chains all entries as free in index order. For capacity 4 next becomes 1, 2, 3, -1 (the
        // end is set after the loop) and previous -1, 0, 1, 2. CopySubtreeToNew relies on this
        // order.
        h->nextIndices[i] = static_cast<int32_t>(i) + 1;
        h->previousIndices[i] = static_cast<int32_t>(i) - 1;
    }
    if (capacity > 0)
        h->nextIndices[capacity - 1] = -1;
    h->firstFree = capacity > 0 ? 0 : -1;
    h->dispatchQueueIndex = -1;
    h->combinedSystemChanged = 0;
    // Needs capacity, set above, for the size of the array it clears.
    h->ResetWorldStamps();
    h->worldWriter = 0;
    h->closedChangeBits = 0;
    h->interestedSystems = 0;
    h->entriesInIndexOrder = false;
    std::memset(h->messageReceivers, 0, ((n + 31) / 32) * sizeof(uint32_t));
    h->positionInterestMask = h->rotationInterestMask = h->scaleInterestMask = 0;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->CopyInterestMasks(*h);
    return h;
}

void TransformHierarchy::ResetWorldStamps()
{
    // With the version at 1, a zero stamp matches no entry. This also runs when worldVersion wraps
    // round to 0, since old stamps could otherwise match a reused version.
    std::memset(worldStamps, 0, static_cast<size_t>(capacity) * sizeof(uint64_t));
    worldVersion = 1;
}

void TransformHierarchy::ClearWorldStamps(uint32_t entry)
{
    const uint32_t n = deepChildCounts[entry];
    // In index order the subtree is one run of indices.
    if (entriesInIndexOrder && entry + n <= capacity)
    {
        std::memset(worldStamps + entry, 0, sizeof(uint64_t) * n);
        return;
    }
    int32_t e = static_cast<int32_t>(entry);
    for (uint32_t i = 0; i < n && e >= 0; ++i, e = nextIndices[e])
        worldStamps[e] = 0;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // The dispatch must let go of the hierarchy before its memory is freed. The single free below
    // releases the arrays too, as they lie in the same block.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->RemoveTransformHierarchy(*hierarchy);
    MemoryFree(hierarchy, MemLabel::Default);
}

namespace
{
// Leaves parentIndices and the chain links to the callers. Pending flags and the world stamp start
// at 0, because they describe the source entry's state in its old block.
void CopyEntryCommon(const TransformHierarchy& src, uint32_t se, TransformHierarchy& dst, uint32_t de)
{
    dst.localTransforms[de] = src.localTransforms[se];
    dst.transformTypes[de] = src.transformTypes[se];
    dst.deepChildCounts[de] = src.deepChildCounts[se];
    dst.mainTransforms[de] = src.mainTransforms[se];
    dst.SetMessageReceiver(de, src.IsMessageReceiver(se));
    dst.pendingChangeFlags[de] = 0;
    dst.worldStamps[de] = 0;
    dst.InvalidateStructure();
}

// Walks the source subtree and the destination chain in step, so the copy keeps depth-first order
// even where destination indices are scattered. It stops when either chain ends; lastDestination
// is the last entry filled, or -1 for none.
template <bool kClone>
void CopySubtreeInto(const TransformHierarchy& src, uint32_t se, TransformHierarchy& dst, int32_t firstDestination,
                     int32_t& lastDestination, uint32_t value)
{
    const uint32_t n = src.deepChildCounts[se];
    int32_t s = static_cast<int32_t>(se);
    int32_t d = firstDestination;
    lastDestination = -1;
    for (uint32_t i = 0; i < n && s >= 0 && d >= 0; ++i)
    {
        if constexpr (kClone)
            TransformHierarchy::CopyEntryForClone(src, static_cast<uint32_t>(s), dst, static_cast<uint32_t>(d), value);
        else
            TransformHierarchy::CopyEntryForMove(src, static_cast<uint32_t>(s), dst, static_cast<uint32_t>(d), value);
        lastDestination = d;
        s = src.nextIndices[s];
        d = dst.nextIndices[d];
    }
}
}  // namespace

void TransformHierarchy::CopyEntryForMove(const TransformHierarchy& src, uint32_t se, TransformHierarchy& dst,
                                          uint32_t de, uint32_t value)
{
    CopyEntryCommon(src, se, dst, de);
    // Adds just those bits of value that the entry is interested in: changed 1, value 6 and
    // interested 3 give 1 | (6 & 3) = 3.
    const uint32_t changed = src.systemChanged[se] | (value & src.systemInterested[se]);
    dst.systemChanged[de] = changed;
    dst.systemInterested[de] = src.systemInterested[se];
    dst.interestedSystems |= src.systemInterested[se];
    dst.hierarchySystemInterested[de] = src.hierarchySystemInterested[se];
    dst.combinedSystemChanged |= changed;
}

void TransformHierarchy::CopyEntryForClone(const TransformHierarchy& src, uint32_t se, TransformHierarchy& dst,
                                           uint32_t de, uint32_t value)
{
    CopyEntryCommon(src, se, dst, de);
    // A clone takes over neither the changes nor the interests of its source; value alone sets
    // both.
    dst.systemChanged[de] = value;
    dst.systemInterested[de] = value;
    dst.interestedSystems |= value;
    dst.hierarchySystemInterested[de] = 0;
    dst.combinedSystemChanged |= value;
}

void TransformHierarchy::CopySubtreeToNew(const TransformHierarchy& src, uint32_t se, TransformHierarchy& dst,
                                          uint32_t value, bool cloneCopy)
{
    const uint32_t n = src.deepChildCounts[se];
    VEXRA_ASSERT_MSG(n <= dst.capacity, "the new hierarchy is made with room for the whole subtree");
    if (n == 0 || n > dst.capacity)
        return;
    // Entries 0 .. n-1 leave the free list, still chained in order.
    dst.firstFree = dst.nextIndices[n - 1];
    if (dst.firstFree != -1)
        dst.previousIndices[dst.firstFree] = -1;
    // Cuts the filled run off from the free list. With capacity 5 and n = 3, entry 2 ends the run
    // and entry 3 heads the free list.
    dst.nextIndices[n - 1] = -1;
    int32_t last = -1;
    if (cloneCopy)
        CopySubtreeInto<true>(src, se, dst, 0, last, value);
    else
        CopySubtreeInto<false>(src, se, dst, 0, last, value);
    dst.entriesInIndexOrder = true;
}

// The free list is cut after the copy, because its order decides which entry comes last. Room is
// not checked: a free list shorter than the subtree gives a shorter run, so the caller must
// provide enough entries beforehand.
void TransformHierarchy::CopySubtreeToFreeSlots(const TransformHierarchy& src, uint32_t se, TransformHierarchy& dst,
                                                int32_t& first, int32_t& last, uint32_t value, bool cloneCopy)
{
    first = dst.firstFree;
    last = -1;
    if (first < 0)
        return;
    if (cloneCopy)
        CopySubtreeInto<true>(src, se, dst, first, last, value);
    else
        CopySubtreeInto<false>(src, se, dst, first, last, value);
    if (last < 0)
        return;
    dst.firstFree = dst.nextIndices[last];
    if (dst.firstFree != -1)
        dst.previousIndices[dst.firstFree] = -1;
    dst.nextIndices[last] = -1;
}

// The transforms' father pointers must be right before this call. Depth-first order binds a father
// inside the subtree before its children ask for its index; a father outside it must already be
// bound to this block.
void TransformHierarchy::RebindTransforms(TransformHierarchy& h, uint32_t entry)
{
    const uint32_t n = h.deepChildCounts[entry];
    int32_t e = static_cast<int32_t>(entry);
    h.InvalidateStructure();
    for (uint32_t i = 0; i < n && e >= 0; ++i)
    {
        Transform* transform = h.mainTransforms[e];
        VEXRA_ASSERT_MSG(transform != nullptr, "every entry in use has its transform");
        transform->SetHierarchyInternal(&h, e);
        // Entry 0 is the root of the block, so its parent is -1 whatever father its transform
        // names.
        if (e == 0)
            h.parentIndices[e] = -1;
        else
        {
            Transform* father = transform->GetParent();
            h.parentIndices[e] = father != nullptr ? father->GetIndex() : -1;
        }
        e = h.nextIndices[e];
    }
}

// With the chain 0, 1, 2 and the run 5, 6, linking after 1 gives 0, 1, 5, 6, 2. For a first child,
// after is the father; for a later one it is the last entry of the preceding sibling's subtree
// (GetLastInSubtree).
void TransformHierarchy::LinkRunAfter(TransformHierarchy& h, int32_t after, int32_t first, int32_t last)
{
    VEXRA_ASSERT(after >= 0 && first >= 0 && last >= 0 && after != first);
    h.InvalidateStructure();
    h.entriesInIndexOrder = false;
    const int32_t old = h.nextIndices[after];
    h.nextIndices[after] = first;
    h.previousIndices[first] = after;
    h.nextIndices[last] = old;
    if (old != -1)
        h.previousIndices[old] = last;
}

void TransformHierarchy::UnlinkRun(TransformHierarchy& h, int32_t first, int32_t last)
{
    VEXRA_ASSERT(first >= 0 && last >= 0);
    h.InvalidateStructure();
    h.entriesInIndexOrder = false;
    // Both neighbours are read before the ends are overwritten. Taking 1 .. 2 out of 0, 1, 2, 3
    // joins 0 to 3; links inside the run stay, so it can be passed on to LinkRunAfter or FreeRun.
    const int32_t p = h.previousIndices[first];
    const int32_t q = h.nextIndices[last];
    h.previousIndices[first] = -1;
    if (p != -1)
        h.nextIndices[p] = q;
    h.nextIndices[last] = -1;
    if (q != -1)
        h.previousIndices[q] = p;
}

void TransformHierarchy::FreeRun(TransformHierarchy& h, int32_t first, int32_t last)
{
    VEXRA_ASSERT(first >= 0 && last >= 0);
    // The outer links of the run are overwritten without a look at its neighbours, which is why it
    // has to be unlinked first.
    h.nextIndices[last] = h.firstFree;
    if (h.firstFree != -1)
        h.previousIndices[h.firstFree] = last;
    h.previousIndices[first] = -1;
    h.firstFree = first;
}

// The count of entry itself changes too, so pass the father when a child's subtree is added or
// removed. The walk follows parentIndices, which must still lead to the ancestors meant; an entry
// of -1 changes nothing.
void TransformHierarchy::AddToAncestorCounts(TransformHierarchy& h, int32_t entry, int32_t amount)
{
    for (int32_t e = entry; e >= 0; e = h.parentIndices[e])
        h.deepChildCounts[e] = static_cast<uint32_t>(static_cast<int32_t>(h.deepChildCounts[e]) + amount);
}

int32_t TransformHierarchy::GetLastInSubtree(const TransformHierarchy& h, uint32_t entry)
{
    int32_t e = static_cast<int32_t>(entry);
    // Starts at 1 because the count includes the entry: a leaf returns itself, a count of 3 takes
    // two steps.
    for (uint32_t i = 1; i < h.deepChildCounts[entry] && e >= 0; ++i)
        e = h.nextIndices[e];
    return e;
}

void TransformHierarchy::BindClonedTransforms(TransformHierarchy& h, Transform* const* sourceOfNewEntry,
                                              const int32_t* sourceEntryToNew, uint32_t entry)
{
    // Runs to the end of the chain, not by the subtree's count, so each entry from here to the -1
    // needs a source in the map. parentIndices and mainTransforms must be filled already, as both
    // are read here.
    for (int32_t e = static_cast<int32_t>(entry); e >= 0; e = h.nextIndices[e])
    {
        Transform* clone = h.mainTransforms[e];
        clone->SetHierarchyInternal(&h, e);
        const int32_t parent = h.parentIndices[e];
        clone->SetParentInternal(parent >= 0 ? h.mainTransforms[parent] : nullptr);
        const Transform* source = sourceOfNewEntry[e];
        Transform::TransformList& children = clone->GetChildrenInternal();
        children.clear();
        children.reserve(source->GetChildrenCount());
        for (size_t i = 0; i < source->GetChildrenCount(); ++i)
        {
            const Transform& sourceChild = source->GetChild(i);
            // Only children that are part of the copied subtree (the source hierarchy's tree).
            if (sourceChild.GetHierarchy() != source->GetHierarchy() || sourceChild.GetIndex() < 0)
                continue;
            // A negative index marks a source entry that was not copied; its transform is left out
            // of the clone's children.
            const int32_t mapped = sourceEntryToNew[sourceChild.GetIndex()];
            if (mapped >= 0)
                children.push_back(h.mainTransforms[mapped]);
        }
    }
}

int32_t TransformHierarchy::ComputeTransformType(const Vector3f& s)
{
    uint32_t bx, by, bz;
    std::memcpy(&bx, &s.x, 4);
    std::memcpy(&by, &s.y, 4);
    std::memcpy(&bz, &s.z, 4);
    // The XOR of the sign bits is set for an odd number of negative components: (-1, 1, 1) gives 2
    // | 4 = 6. With (-1, -1, 1) the signs cancel, and the unequal components give 2 below.
    const bool negative = (((bx ^ by ^ bz) >> 31) & 1u) != 0;
    if (negative)
        return kNonUniformScaleTransform | kOddNegativeScaleTransform;
    const float eps = 1e-4f;
    const bool nonUniform = std::fabs(s.x - s.y) > eps || std::fabs(s.y - s.z) > eps || std::fabs(s.z - s.x) > eps;
    if (nonUniform)
        return kNonUniformScaleTransform;
    // The components are within eps of each other here, so one of them close to 1 is enough to
    // count as no scale. (2, 2, 2) gives 1.
    const bool notOne = std::fabs(s.x - 1.0f) > eps && std::fabs(s.y - 1.0f) > eps && std::fabs(s.z - 1.0f) > eps;
    return notOne ? kUniformScaleTransform : kNoScaleTransform;
}

// Must follow a change of the entry's scale. The world stamps, which hold combined types, are not
// touched here and have to be made stale separately.
void TransformHierarchy::UpdateTransformType(TransformHierarchy& h, uint32_t entry)
{
    const float* s = h.localTransforms[entry].s;
    int32_t type = ComputeTransformType(Vector3f(s[0], s[1], s[2]));
    for (int k = 0; k < 3; ++k)
    {
        uint32_t bits;
        std::memcpy(&bits, &s[k], 4);
        // Holds for -0, whose sign bit is set although it does not compare below 0: a scale of
        // (-0, 1, 1) gives 6 | 0x100 = 0x106.
        if ((bits >> 31) != 0 && !(s[k] < 0.0f))
            type |= kTransformTypeUnorderedSign;
    }
    h.transformTypes[entry] = type;
}
