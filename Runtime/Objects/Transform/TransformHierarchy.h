#pragma once
// The live data of one transform tree: a single block of parallel arrays, one entry per
// transform, with the tree laid out in depth-first pre-order along the nextIndices chain.
//
// Invariants of a hierarchy in use:
// - entry 0 is the root (parent -1); deepChildCounts[0] is the number of entries in use;
// - the entries in use form one chain from entry 0 through nextIndices (previousIndices is the
//   reverse chain): every entry is followed by its subtree, children in the order of the
//   transform's children array, so the subtree of e is e and the deepChildCounts[e] - 1 entries
//   that follow it;
// - the free entries form a second chain from firstFree through the same two arrays;
// - mainTransforms[e] is a transform whose hierarchy is this block and whose index is e, and
//   parentIndices[e] is the entry of that transform's father.
// - worldValues[e] holds the world values of entry e but its rotation while the version in
//   worldStamps[e] is worldVersion (IsWorldCurrent), the stamp then also holding its combined
//   transform type; the rotation too while the stamp also has kWorldRotationStored
//   (IsWorldRotationCurrent), and worldToLocal[e] its world-to-local matrix while the stamp has
//   kWorldToLocalStored (IsWorldToLocalCurrent); both imply IsWorldCurrent. In each of the three,
//   a current entry's parent is current too. A change of a local value makes its subtree stale
//   (InvalidateWorldSubtree), every change of structure all entries (InvalidateWorldValues), so a
//   stamp is current only when nothing the entry's world values depend on changed since;
// - interestedSystems has every bit that some entry's systemInterested has (it may have more);
// - while entriesInIndexOrder, the chain from entry 0 is 0, 1, 2, ..., so the subtree of e is the
//   index range e .. e + deepChildCounts[e] - 1; it is set where a block is filled in order
//   (RebuildHierarchy, CopySubtreeToNew) and cleared by every splice of the chain;
// - for each system bit in closedChangeBits, every entry whose systemChanged has the bit has it
//   in each descendant interested in it too, so marking an entry that already has the bits can
//   skip its subtree. Setting or clearing one entry's bits, changing an interest and every change
//   of structure drop the bits; a gathering that clears a bit from every entry adds it.
// Main-thread data: only the change gathering reads and clears bits (and stores world values of
// the hierarchy it walks) from worker jobs while the main thread waits (TransformChangeDispatch).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;
class Transform;

// Local values of one entry; position and scale carry 0 in their fourth float.
struct alignas(16) TransformTRS
{
    alignas(16) float t[4];
    alignas(16) Quaternionf q;
    alignas(16) float s[4];

    Vector3f GetPosition() const { return Vector3f(t[0], t[1], t[2]); }
    Vector3f GetScale() const { return Vector3f(s[0], s[1], s[2]); }
    void SetPosition(const Vector3f& v) { t[0] = v.x; t[1] = v.y; t[2] = v.z; t[3] = 0.0f; }
    void SetScale(const Vector3f& v) { s[0] = v.x; s[1] = v.y; s[2] = v.z; s[3] = 0.0f; }
};
static_assert(sizeof(TransformTRS) == 48);

// World values of one entry: the columns of the world rotation-and-scale matrix and the world
// position (fourth floats 0; together the entry's local-to-world matrix), the world rotation, and
// the sign bits (bit 31 of x, y, z; the fourth 0) of the products of the entry's and its
// ancestors' scales per axis. A child's local rotation is mirrored into this entry's frame by the
// pairs of those signs (x by y ^ z, y by x ^ z, z by x ^ y).
struct alignas(16) TransformWorld
{
    alignas(16) float c0[4];
    alignas(16) float c1[4];
    alignas(16) float c2[4];
    alignas(16) float t[4];
    alignas(16) Quaternionf q;
    alignas(16) uint32_t signs[4];
};
static_assert(sizeof(TransformWorld) == 96);

// Bit set of the scale of a level (one entry: 0, 1, 2 or 6).
enum TransformType : int32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

// Not a type: the bit that transformTypes and the combined types add for a scale (on the entry,
// or on any level from the root to it for a combined type) with a component whose sign bit is set
// though it is not below 0 (-0 or a negative NaN). The mirror rule counts such a component as
// negative, the direction transforms do not, so with it they walk the levels instead of reading
// world values.
inline constexpr int32_t kTransformTypeUnorderedSign = 0x100;

struct TransformHierarchy;

// How batch work addresses one transform: its hierarchy and entry. 16 bytes per record.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;
};
static_assert(sizeof(TransformAccess) == 16);

struct TransformHierarchy
{
    uint32_t capacity;
    int32_t firstFree;
    TransformTRS* localTransforms;
    int32_t* parentIndices;
    uint32_t* deepChildCounts;
    uint32_t* messageReceivers;   // bit e: entry e's game object receives "OnTransformChanged"
    Transform** mainTransforms;
    uint8_t* pendingChangeFlags;
    int32_t dispatchQueueIndex;   // -1 not queued, -2 kept by a running gather
    uint32_t combinedSystemChanged;
    uint32_t positionInterestMask;
    uint32_t rotationInterestMask;
    uint32_t scaleInterestMask;
    uint32_t* systemChanged;
    uint32_t* systemInterested;
    uint32_t* hierarchySystemInterested;
    int32_t* transformTypes;
    int32_t* nextIndices;
    int32_t* previousIndices;
    TransformWorld* worldValues;
    Matrix4x4f* worldToLocal;
    // Per entry: the version its world values were stored at (bits 32-63), kWorldToLocalStored,
    // kWorldRotationStored, and its combined transform type (CombineWorldTypes over the entry
    // and its ancestors).
    uint64_t* worldStamps;
    uint32_t worldVersion;   // never 0; stamp 0 is never current
    uint64_t worldWriter;    // the gathering job that last walked this hierarchy (TransformMath)
    uint32_t closedChangeBits;
    uint32_t interestedSystems;
    bool entriesInIndexOrder;

    // A hierarchy of the capacity with every entry free (one block, Default label).
    static TransformHierarchy* Create(uint32_t capacity);
    // Nothing for null; otherwise leaves the change queue and frees the block.
    static void Destroy(TransformHierarchy* hierarchy);

    // Makes every stored world value stale.
    void InvalidateWorldValues()
    {
        if (++worldVersion == 0)
            ResetWorldStamps();
    }
    // A change of parents or entries: stale world values, no closed change bits.
    void InvalidateStructure()
    {
        InvalidateWorldValues();
        closedChangeBits = 0;
    }
    static constexpr uint64_t kWorldToLocalStored = uint64_t(1) << 31;
    static constexpr uint64_t kWorldRotationStored = uint64_t(1) << 30;
    static constexpr uint64_t kWorldTypeBits = kWorldRotationStored - 1;
    static uint64_t WorldStamp(uint32_t version, int32_t type)
    {
        return (static_cast<uint64_t>(version) << 32) | (static_cast<uint32_t>(type) & kWorldTypeBits);
    }
    bool IsWorldCurrent(uint32_t e) const { return (worldStamps[e] >> 32) == worldVersion; }
    bool IsWorldToLocalCurrent(uint32_t e) const
    {
        return (worldStamps[e] >> 31) == ((static_cast<uint64_t>(worldVersion) << 1) | 1);
    }
    bool IsWorldRotationCurrent(uint32_t e) const
    {
        return (worldStamps[e] >> 32) == worldVersion && (worldStamps[e] & kWorldRotationStored) != 0;
    }
    // The combined type of a current entry.
    int32_t StoredWorldType(uint32_t e) const { return static_cast<int32_t>(worldStamps[e] & kWorldTypeBits); }
    // Makes the stored world values and world-to-local matrix of the subtree of e stale (nothing to
    // do when e's are stale: its subtree's are then stale too).
    void InvalidateWorldSubtree(uint32_t e)
    {
        if (!IsWorldCurrent(e))
            return;
        if (deepChildCounts[e] == 1)
            worldStamps[e] = 0;
        else
            ClearWorldStamps(e);
    }
    // Stamps 0 over the subtree of e.
    void ClearWorldStamps(uint32_t e);
    void ResetWorldStamps();

    bool IsMessageReceiver(uint32_t e) const { return (messageReceivers[e >> 5] >> (e & 31)) & 1u; }
    void SetMessageReceiver(uint32_t e, bool value)
    {
        if (value)
            messageReceivers[e >> 5] |= 1u << (e & 31);
        else
            messageReceivers[e >> 5] &= ~(1u << (e & 31));
    }

    // Per-entry copies: local values, type, deep count, main transform and receiver bit.
    // Move: systemChanged = source | (v & source interested); interests copied.
    // Clone: systemChanged = systemInterested = v; no hierarchy interest.
    static void CopyEntryForMove(const TransformHierarchy& source, uint32_t sourceEntry, TransformHierarchy& destination,
                                 uint32_t destinationEntry, uint32_t value);
    static void CopyEntryForClone(const TransformHierarchy& source, uint32_t sourceEntry, TransformHierarchy& destination,
                                  uint32_t destinationEntry, uint32_t value);
    // Copies the subtree of the source entry into entries 0 .. n-1 of a fresh destination.
    static void CopySubtreeToNew(const TransformHierarchy& source, uint32_t sourceEntry, TransformHierarchy& destination,
                                 uint32_t value, bool cloneCopy);
    // Copies the subtree into the destination's free entries in free-list order; the run keeps
    // its chain, ends with -1 and still has to be linked (LinkRunAfter).
    static void CopySubtreeToFreeSlots(const TransformHierarchy& source, uint32_t sourceEntry,
                                       TransformHierarchy& destination, int32_t& first, int32_t& last, uint32_t value,
                                       bool cloneCopy);
    // For the subtree of e: each transform's hierarchy and index from its entry, each entry's
    // parent index from the transform's father.
    static void RebindTransforms(TransformHierarchy& hierarchy, uint32_t entry);
    // Splices the chain first .. last in right after entry `after`.
    static void LinkRunAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
    // Takes the chain first .. last out of the depth-first chain.
    static void UnlinkRun(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    // Pushes an unlinked run onto the front of the free list.
    static void FreeRun(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    static void AddToAncestorCounts(TransformHierarchy& hierarchy, int32_t entry, int32_t amount);
    // The last entry of the subtree of e in chain order.
    static int32_t GetLastInSubtree(const TransformHierarchy& hierarchy, uint32_t entry);
    // Binds clones to the entries from e along the chain: hierarchy and index, father from the
    // parent entry, children from the source transform's children through the index map
    // (sourceOfNewEntry[new entry] = its source transform, sourceEntryToNew[source entry] = new
    // entry).
    static void BindClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceOfNewEntry,
                                     const int32_t* sourceEntryToNew, uint32_t entry);

    static int32_t ComputeTransformType(const Vector3f& scale);
    // transformTypes[entry] from the entry's scale, with kTransformTypeUnorderedSign.
    static void UpdateTransformType(TransformHierarchy& hierarchy, uint32_t entry);
};

// Combines a level's type with an ancestor's: bits 1 and 2 are OR-ed, bit 4 is exclusive-OR-ed.
inline int32_t CombineTransformTypes(int32_t type, int32_t ancestor)
{
    return ((type | ancestor) & (kUniformScaleTransform | kNonUniformScaleTransform)) |
           ((type ^ ancestor) & kOddNegativeScaleTransform);
}

// CombineTransformTypes that also ORs kTransformTypeUnorderedSign (the combined types of the
// world stamps).
inline int32_t CombineWorldTypes(int32_t type, int32_t ancestor)
{
    return CombineTransformTypes(type, ancestor) | ((type | ancestor) & kTransformTypeUnorderedSign);
}
