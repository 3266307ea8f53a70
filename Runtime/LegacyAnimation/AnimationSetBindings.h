#pragma once
// One value layout for the clips a controller (or an animator) plays: every distinct generic
// binding of the clips becomes one value of one ValueArrayConstant, and every clip gets a
// ClipValueBinding that maps those values to its own curve indexes (16-bit). Transform bindings
// whose curves are the same constants in every clip that has them are marked constant, so that
// they can be written once.
//
// Value order: the varying transform bindings (positions by path hash, then rotations, quaternion
// and Euler together, then scales), the constant transform bindings in the same pattern, then the
// other bindings. Floats, object references and transforms each count their own indexes.
//
// Clips come from bundles, so the builder checks what it indexes: a clip whose bindings cover
// more curves than it has, or whose animated-value index array names a curve past its curves,
// takes no part (one error naming the clip and the owner). A clip with more than 32,767 curves
// cannot be indexed by the 16-bit bindings: the whole set is refused with one error naming the
// owner.
#include <cstdint>

#include "Runtime/AnimationEvaluation/ClipSampling.h"
#include "Runtime/Objects/AnimationBinding.h"

class AnimationClip;

namespace orvane::memory
{
class Allocator;
}

// The largest curve count a clip of a set may have (curve indexes are 16-bit signed).
constexpr uint32_t kMaxSetClipCurveCount = 32767;

struct ClipBindingSetEntry
{
    const AnimationClip* clip = nullptr;
    uint32_t curveCount = 0;  // the curves the set binds for the clip; 0 when it takes no part
    orvane::animation::ClipValueBinding binding;
};

enum ClipBindingSetFlags : int32_t
{
    kClipBindingSetRootMotion = 1,  // some clip has motion or root curves
};

struct ClipBindingSet
{
    uint32_t count = 0;
    ClipBindingSetEntry* entries = nullptr;
    orvane::animation::ValueArrayConstant* valueConstant = nullptr;
    int32_t gravityWeightIndex = -1;  // m_Index of the "GravityWeight" value, −1 without
    int32_t curveCountSource = -1;    // 4 once the set builder filled the entries' curve counts
    int32_t flags = 0;
};

ClipBindingSet* CreateClipBindingSet(uint32_t count, orvane::memory::Allocator& allocator);
// Frees every entry's index arrays (the reference tables belong to the clips), the entries, the
// value constant and the set; null is accepted.
void DestroyClipBindingSet(ClipBindingSet* set, orvane::memory::Allocator& allocator);

struct TransformBinding
{
    uint32_t pathHash = 0;
    uint32_t attribute = 0;
};

struct AnimationSetBindings
{
    uint64_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint64_t objectBindingCount = 0;
    GenericBinding* objectBindings = nullptr;
    // Transform bindings before this index vary in some clip; those at or after it are constant.
    int32_t constantSplit = 0;
    uint64_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    // The constant transform bindings' values in their order: 3 floats each (4 for a quaternion).
    uint64_t constantValueCount = 0;
    float* constantValues = nullptr;
    ClipBindingSet* clipBindingSet = nullptr;
};

// Null (after one error naming owner) when a clip has more curves than the 16-bit indexes reach.
// Null clips and clips without a muscle clip keep an entry with no index arrays.
AnimationSetBindings* CreateAnimationSetBindings(const AnimationClip* const* clips, uint32_t count,
                                                 orvane::memory::Allocator& allocator, const char* owner);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, orvane::memory::Allocator& allocator);
