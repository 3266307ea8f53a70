/*
 * Merges the generic bindings of several clips into one value layout and gives each clip 16-bit
 * tables that lead from the layout's values to its own curves. CreateAnimationSetBindings refuses
 * oversized clips, notes in muscles which clips take part, gathers the distinct bindings with
 * their constancy in a map, sorts them, numbers the values per kind and then walks the clips again
 * to fill their tables. Both walks advance a running curve offset by CurveCountOf, so a binding's
 * curves are found purely by its place in the clip's list. The result's memory comes from the
 * passed allocator, and the Destroy functions must get that same allocator.
 */
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/ClipMotion.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"

using namespace orvane::animation;
using orvane::memory::Allocator;

namespace
{
constexpr int32_t kTransformTypeID = 4;
constexpr int32_t kAnimatorTypeID = 95;
constexpr uint8_t kAnimatedValueCustomType = 8;

// The numeric order matters: SortsBefore puts higher states first, so varying transforms come
// before constant ones. kConstantSoFar stays provisional until the last clip has been walked.
enum UnionState : uint8_t
{
    kUnseen = 0,
    kConstantSoFar = 2,
    kVarying = 3,
};

// One distinct binding across all the clips. The binding is the copy met first, and constants
// holds the values of the first clip that had it constant. kind and index are filled only after
// the sort, index counting within the kind.
struct UnionEntry
{
    GenericBinding binding;
    uint8_t state = kUnseen;
    float constants[4] = {};
    uint32_t kind = kLastType;
    int32_t index = -1;
};

// Folds the Euler form (4) into the quaternion form (2), so a clip with Euler curves and one with
// quaternion curves for the same path share a single rotation value.
uint32_t RotationGroup(uint32_t attribute)
{
    return attribute == 4 ? 2 : attribute;
}

using UnionKey = std::tuple<uint32_t, uint32_t, int32_t, uint8_t, int32_t>;
// customType is left out of the key: Euler bindings that differ only in rotation order stay one
// value, and each clip's order goes into its own rotationOrders table.
UnionKey KeyOf(const GenericBinding& b)
{
    return UnionKey{b.path, RotationGroup(b.attribute), b.typeID, b.isPPtrCurve, b.script};
}

// Gives the step from one binding's first curve to the next one's. A position, a quaternion and a
// float in that order start at curves 0, 3 and 7.
uint32_t CurveCountOf(const GenericBinding& b)
{
    if (b.typeID != kTransformTypeID)
        return 1;
    return b.attribute == 2 ? 4 : (b.attribute == 1 || b.attribute == 3 || b.attribute == 4) ? 3 : 1;
}

// Sort rank of a transform attribute: positions, rotations (both forms), scales, others.
uint32_t TransformGroup(uint32_t attribute)
{
    switch (attribute)
    {
    case 1: return 0;
    case 2:
    case 4: return 1;
    case 3: return 2;
    default: return 3;
    }
}

// Entries other than transforms are always kVarying, so they land between the varying and the
// constant transforms. The builder then splits them into separate lists, which leaves the
// transform list with its constant part at the end.
bool SortsBefore(const UnionEntry* a, const UnionEntry* b)
{
    if (a->state != b->state)
        return a->state > b->state;
    const bool ta = a->binding.typeID == kTransformTypeID, tb = b->binding.typeID == kTransformTypeID;
    if (ta != tb)
        return ta;
    const GenericBinding& x = a->binding;
    const GenericBinding& y = b->binding;
    if (ta)
        return std::make_tuple(TransformGroup(x.attribute), x.path) < std::make_tuple(TransformGroup(y.attribute), y.path);
    return std::make_tuple(x.typeID, x.isPPtrCurve, x.customType, x.path, x.script, RotationGroup(x.attribute)) <
           std::make_tuple(y.typeID, y.isPPtrCurve, y.customType, y.path, y.script, RotationGroup(y.attribute));
}

// The value kind of a union entry (ValueArray type codes; kLastType has no value).
uint32_t KindOf(const GenericBinding& b)
{
    if (b.typeID == kTransformTypeID)
    {
        switch (b.attribute)
        {
        case 1: return kPositionType;
        case 2:
        case 4: return kQuaternionType;
        case 3: return kScaleType;
        default: return kLastType;
        }
    }
    if (b.isPPtrCurve != 0)
        return kInt32Type;
    // These bindings get no value and no index, but their curves still count in the running
    // offset.
    if (b.typeID == kAnimatorTypeID && b.customType == kAnimatedValueCustomType)
        return kLastType;
    return kFloatType;
}

// The −1 fill means "this clip has no curve for this value"; only values the clip really binds are
// overwritten. A kind without values gets null instead of an empty block.
int16_t* AllocateIndexes(uint32_t count, Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    int16_t* indexes = static_cast<int16_t*>(allocator.Allocate(sizeof(int16_t) * count, alignof(int16_t)));
    std::fill(indexes, indexes + count, static_cast<int16_t>(-1));
    return indexes;
}

// Null stands for a kind without values or a clip that takes no part. The cast is needed because
// the binding holds its tables as pointers to const.
void FreeIndexes(const int16_t* indexes, Allocator& allocator)
{
    if (indexes != nullptr)
        allocator.Deallocate(const_cast<int16_t*>(indexes));
}

// Copies raw bytes, so T must be trivially copyable. An empty list becomes null, which
// DestroyAnimationSetBindings skips.
template <class T>
T* CopyList(const std::vector<T>& list, Allocator& allocator)
{
    if (list.empty())
        return nullptr;
    T* copy = static_cast<T*>(allocator.Allocate(sizeof(T) * list.size(), 4));
    std::memcpy(static_cast<void*>(copy), list.data(), sizeof(T) * list.size());
    return copy;
}

const char* ClipName(const AnimationClip& clip)
{
    return clip.GetName();
}

// Why a clip's stored data cannot be bound (null when it can): its bindings and its animated-value
// index array must stay inside its curves.
const char* CheckClipForSet(const AnimationClip& clip, const ClipMuscleConstant& muscle)
{
    const uint64_t curves = GetClipCurveCount(*muscle.m_Clip);
    // Summed in 64 bits, so a long binding list cannot wrap to a small number and pass the test
    // below.
    uint64_t s = 0;
    for (const GenericBinding& binding : const_cast<AnimationClip&>(clip).GetBindingConstant().genericBindings)
        s += CurveCountOf(binding);
    if (s > curves)
        return "its bindings cover more curves than it has";
    // −1 is accepted as "no curve". With 10 curves, 9 passes while 10 and −2 are refused.
    for (int32_t index : muscle.m_IndexArray)
        if (index < -1 || (index >= 0 && static_cast<uint64_t>(index) >= curves))
            return "its animated-value index names a curve it does not have";
    return nullptr;
}
}  // namespace

// The entries start as raw memory, so each is constructed in place to get its default members. A
// count of 0 leaves entries null.
ClipBindingSet* CreateClipBindingSet(uint32_t count, Allocator& allocator)
{
    ClipBindingSet* set = new (allocator.Allocate(sizeof(ClipBindingSet), alignof(ClipBindingSet))) ClipBindingSet{};
    set->count = count;
    if (count > 0)
    {
        set->entries = static_cast<ClipBindingSetEntry*>(allocator.Allocate(sizeof(ClipBindingSetEntry) * count, alignof(ClipBindingSetEntry)));
        for (uint32_t i = 0; i < count; ++i)
            new (set->entries + i) ClipBindingSetEntry{};
    }
    return set;
}

void DestroyClipBindingSet(ClipBindingSet* set, Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->count; ++i)
    {
        ClipValueBinding& b = set->entries[i].binding;
        for (const int16_t* indexes :
             {b.positionIndexes, b.quaternionIndexes, b.eulerIndexes, b.rotationOrders, b.scaleIndexes, b.floatIndexes, b.intIndexes})
            FreeIndexes(indexes, allocator);
    }
    if (set->entries != nullptr)
        allocator.Deallocate(set->entries);
    DestroyValueArrayConstant(set->valueConstant, allocator);
    allocator.Deallocate(set);
}

AnimationSetBindings* CreateAnimationSetBindings(const AnimationClip* const* clips, uint32_t count, Allocator& allocator,
                                                 const char* owner)
{
    // Refused up front: a curve index past 32,767 would wrap in the 16-bit bindings.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ClipMuscleConstant* muscle = clips[i] != nullptr ? clips[i]->GetMuscleClip() : nullptr;
        if (muscle != nullptr && GetClipCurveCount(*muscle->m_Clip) > kMaxSetClipCurveCount)
        {
            ErrorString(Format("The clips of '%s' are not bound: clip '%s' has %llu curves, more than the %u a set can index",
                               owner, ClipName(*clips[i]), static_cast<unsigned long long>(GetClipCurveCount(*muscle->m_Clip)),
                               kMaxSetClipCurveCount)
                            .c_str());
            // Nothing has been allocated yet at this point, so returning null leaves nothing to
            // free.
            return nullptr;
        }
    }

    ClipBindingSet* set = CreateClipBindingSet(count, allocator);
    set->curveCountSource = 4;
    std::vector<const ClipMuscleConstant*> muscles(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Stored before the clip is checked, so entry i belongs to clips[i] even when that clip is
        // null or rejected.
        set->entries[i].clip = clips[i];
        const ClipMuscleConstant* muscle = clips[i] != nullptr ? clips[i]->GetMuscleClip() : nullptr;
        if (muscle == nullptr)
            continue;
        if (const char* reason = CheckClipForSet(*clips[i], *muscle))
        {
            ErrorString(Format("Clip '%s' of '%s' is not bound: %s", ClipName(*clips[i]), owner, reason).c_str());
            // Only this clip drops out: its muscles slot stays null, and the per-clip loops below
            // skip it on that.
            continue;
        }
        muscles[i] = muscle;
        if (HasMotionCurves(*muscle) || HasRootCurves(*muscle))
            set->flags |= kClipBindingSetRootMotion;
        const auto& mapping = const_cast<AnimationClip*>(clips[i])->GetBindingConstant().pptrCurveMapping;
        // Borrowed, not copied: the table points at the clip's own mapping, so it is good only as
        // long as the clip keeps that mapping in place.
        set->entries[i].binding.referenceTable = mapping.empty() ? nullptr : reinterpret_cast<const int32_t*>(mapping.data());
        set->entries[i].binding.referenceCount = static_cast<uint32_t>(mapping.size());
    }

    // The union of every taking-part clip's bindings, with the constancy of transform bindings.
    std::map<UnionKey, UnionEntry> unionMap;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (muscles[i] == nullptr)
            continue;
        const Clip& clip = *muscles[i]->m_Clip;
        // A clip's curves are numbered streamed first, then dense, then constant. With 5 streamed
        // and 3 dense curves, sampled is 8 and a binding starting at curve 8 reads its values from
        // constants[0].
        const uint64_t sampled = static_cast<uint64_t>(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
        const float* constants = clip.m_ConstantClip.data.Get();
        uint64_t s = 0;
        for (const GenericBinding& binding : const_cast<AnimationClip*>(clips[i])->GetBindingConstant().genericBindings)
        {
            UnionEntry& entry = unionMap[KeyOf(binding)];
            // True only on the first visit, because both branches below move the state away from
            // kUnseen. Later clips therefore leave the stored binding alone.
            if (entry.state == kUnseen && entry.kind == kLastType && entry.index == -1)
                entry.binding = binding;
            const uint32_t curves = CurveCountOf(binding);
            // One clip that samples the binding is enough to make it varying for the whole set.
            // Bindings other than transforms count as varying even when their curve is constant.
            if (s < sampled || binding.typeID != kTransformTypeID)
                entry.state = kVarying;
            else if (entry.state != kVarying)
            {
                // Checked: s + curves stays inside the constants.
                const float* values = constants + (s - sampled);
                // The first constant clip records its values and each later one must equal them
                // exactly: 1.0 against 1.0001 already makes the binding varying. kVarying is
                // final, since no branch leads back from it.
                if (entry.state == kUnseen)
                {
                    std::copy(values, values + std::min<uint32_t>(curves, 4), entry.constants);
                    entry.state = kConstantSoFar;
                }
                else
                    for (uint32_t k = 0; k < std::min<uint32_t>(curves, 4); ++k)
                        if (entry.constants[k] != values[k])
                            entry.state = kVarying;
            }
            // Must advance for every binding, also those without a value, or all later bindings of
            // the clip would point at the wrong curves.
            s += curves;
        }
    }

    // Sorting pointers is sound because map nodes do not move. The kind and index written through
    // them below are found again by key when the clip tables are filled.
    std::vector<UnionEntry*> sorted;
    sorted.reserve(unionMap.size());
    for (auto& [key, entry] : unionMap)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), SortsBefore);

    uint32_t counters[16] = {};
    std::vector<GenericBinding> floats, objects;
    std::vector<TransformBinding> transforms;
    std::vector<float> constantValues;
    int32_t constantSplit = 0;
    for (UnionEntry* entry : sorted)
    {
        entry->kind = KindOf(entry->binding);
        // Each kind counts from 0 on its own, and an entry without a value uses up no number.
        entry->index = entry->kind == kLastType ? -1 : static_cast<int32_t>(counters[entry->kind]++);
        const GenericBinding& b = entry->binding;
        if (b.typeID == kTransformTypeID)
        {
            transforms.push_back(TransformBinding{b.path, b.attribute});
            // Varying transforms were sorted first, so the last assignment leaves the number of
            // varying ones: with 5 varying and 2 constant transforms the split is 5.
            if (entry->state == kVarying)
                constantSplit = static_cast<int32_t>(transforms.size());
            else
                constantValues.insert(constantValues.end(), entry->constants, entry->constants + (b.attribute == 2 ? 4 : 3));
        }
        else if (entry->kind == kInt32Type)
            objects.push_back(b);
        else if (entry->kind == kFloatType)
            floats.push_back(b);
    }

    // Per clip: where each value's curves start.
    const uint32_t positions = counters[kPositionType], rotations = counters[kQuaternionType], scales = counters[kScaleType];
    for (uint32_t i = 0; i < count; ++i)
    {
        if (muscles[i] == nullptr)
            continue;
        ClipBindingSetEntry& e = set->entries[i];
        // Table lengths come from the set's value counts, not from the clip, so one value index
        // fits the tables of every clip taking part. The quaternion, Euler and order tables run in
        // parallel over the same rotations.
        int16_t* positionIndexes = AllocateIndexes(positions, allocator);
        int16_t* quaternionIndexes = AllocateIndexes(rotations, allocator);
        int16_t* eulerIndexes = AllocateIndexes(rotations, allocator);
        int16_t* rotationOrders = AllocateIndexes(rotations, allocator);
        int16_t* scaleIndexes = AllocateIndexes(scales, allocator);
        int16_t* floatIndexes = AllocateIndexes(counters[kFloatType], allocator);
        int16_t* intIndexes = AllocateIndexes(counters[kInt32Type], allocator);
        uint32_t s = 0, lastVaryingEnd = 0;
        for (const GenericBinding& binding : const_cast<AnimationClip*>(clips[i])->GetBindingConstant().genericBindings)
        {
            // The key is surely present, as the union was built from these same lists, so the
            // lookup inserts nothing.
            const UnionEntry& entry = unionMap[KeyOf(binding)];
            const int16_t curve = static_cast<int16_t>(s);  // s ≤ 32,767: checked above
            switch (entry.kind)
            {
            case kFloatType: floatIndexes[entry.index] = curve; break;
            case kInt32Type: intIndexes[entry.index] = curve; break;
            case kPositionType: positionIndexes[entry.index] = curve; break;
            case kScaleType: scaleIndexes[entry.index] = curve; break;
            case kQuaternionType:
                // A binding fills either the quaternion or the Euler table; the −1 left in the
                // other shows which form this clip uses for the shared rotation.
                if (binding.attribute == 4)
                {
                    eulerIndexes[entry.index] = curve;
                    // Orders are stored as 10 to 15 in customType: 12 becomes 2, and values
                    // outside that span are clamped, so 0 becomes 0 and 20 becomes 5.
                    rotationOrders[entry.index] = static_cast<int16_t>(std::clamp<int32_t>(binding.customType - 10, 0, 5));
                }
                else
                    quaternionIndexes[entry.index] = curve;
                break;
            default: break;
            }
            s += CurveCountOf(binding);
            // Constant curves after the last varying binding are not counted, while those lying
            // before it are.
            if (entry.state == kVarying)
                lastVaryingEnd = s;
        }
        int32_t largestIndex = -1;
        for (int32_t index : muscles[i]->m_IndexArray)
            largestIndex = std::max(largestIndex, index);
        // The count must also reach the highest curve named by the index array. If the varying
        // bindings end at 7 and the largest index is 9, it is 10; an array of only −1 adds
        // nothing.
        e.curveCount = std::max<uint32_t>(lastVaryingEnd, static_cast<uint32_t>(largestIndex + 1));
        e.binding.clip = muscles[i]->m_Clip.Get();
        e.binding.totalCurveCount = static_cast<uint32_t>(GetClipCurveCount(*muscles[i]->m_Clip));
        e.binding.positionIndexes = positionIndexes;
        e.binding.quaternionIndexes = quaternionIndexes;
        e.binding.eulerIndexes = eulerIndexes;
        e.binding.rotationOrders = rotationOrders;
        e.binding.scaleIndexes = scaleIndexes;
        e.binding.floatIndexes = floatIndexes;
        e.binding.intIndexes = intIndexes;
    }

    // The set's value layout: floats, object references, then the transforms.
    const uint32_t valueCount = static_cast<uint32_t>(floats.size() + objects.size() + transforms.size());
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, valueCount, allocator);
    ValueConstant* values = constant->m_ValueArray.Get();
    // v runs through the whole layout while the third member restarts for each type: two floats
    // and one position get 0, 1 and 0. These numbers must equal the entries' index values, which
    // holds because the lists keep the sorted order.
    uint32_t v = 0;
    for (uint32_t k = 0; k < floats.size(); ++k, ++v)
        values[v] = ValueConstant{floats[k].attribute, kFloatType, k};
    for (uint32_t k = 0; k < objects.size(); ++k, ++v)
        values[v] = ValueConstant{objects[k].attribute, kInt32Type, k};
    uint32_t transformCounters[16] = {};
    for (const TransformBinding& t : transforms)
    {
        uint32_t type = 0;  // an attribute with no transform curve
        if (t.attribute == 1)
            type = kPositionType;
        else if (t.attribute == 3)
            type = kScaleType;
        else if (t.attribute == 2 || t.attribute == 4)
            type = kQuaternionType;
        // Transforms are identified by path hash, the other values by attribute. A transform
        // attribute without a curve type keeps its slot, so v still ends at valueCount, but uses
        // up no index.
        values[v++] = type == 0 ? ValueConstant{t.pathHash, 0, 0} : ValueConstant{t.pathHash, type, transformCounters[type]++};
    }
    set->valueConstant = constant;
    const int32_t gravity = FindValueIndex(constant, CRC32::ComputeConstant("GravityWeight", 13));
    // The lookup returns a place in the whole value array; what is kept is the index within the
    // value's type.
    set->gravityWeightIndex = gravity < 0 ? -1 : static_cast<int32_t>(values[gravity].m_Index);

    AnimationSetBindings* result = new (allocator.Allocate(sizeof(AnimationSetBindings), 8)) AnimationSetBindings{};
    result->floatBindingCount = floats.size();
    result->floatBindings = CopyList(floats, allocator);
    result->objectBindingCount = objects.size();
    result->objectBindings = CopyList(objects, allocator);
    result->constantSplit = constantSplit;
    result->transformBindingCount = transforms.size();
    result->transformBindings = CopyList(transforms, allocator);
    result->constantValueCount = constantValues.size();
    result->constantValues = CopyList(constantValues, allocator);
    // From here the result owns the set, and DestroyAnimationSetBindings frees both.
    result->clipBindingSet = set;
    return result;
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (void* list : {static_cast<void*>(bindings->floatBindings), static_cast<void*>(bindings->objectBindings),
                       static_cast<void*>(bindings->transformBindings), static_cast<void*>(bindings->constantValues)})
        if (list != nullptr)
            allocator.Deallocate(list);
    DestroyClipBindingSet(bindings->clipBindingSet, allocator);
    allocator.Deallocate(bindings);
}
