/*
 * Builds, copies and blends arrays of animated values that are split by type into positions,
 * quaternions, scales, floats, ints and bools. A constant lists the type and section index of each
 * value, and the arrays, masks and weights made from it share that shape, so their sections can be
 * walked in parallel. A blend clears the defined flags, accumulates each input with its weight,
 * then finishes by filling missing weight from defaults and normalizing rotations. Layers are then
 * put over a base, with a mask of unwritten flags telling whether the base or the output is the
 * source. Masks and weights have no bool section, so bools take no part in masked copies, blends
 * or layers.
 */
#include "Runtime/AnimationEvaluation/ValueArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/Core/Startup/Assert.h"

namespace orvane::animation
{
using blob::TransferBlobArray;
using math::float3;
using math::float4;

// The order of these calls is the stored layout: six sections, each a count followed by its
// elements. Reading and writing share this one function, so changing the order makes data already
// written unreadable.
template <class TransferFunction>
void ValueArray::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_PositionValues, m_PositionCount, "m_PositionValues");
    TransferBlobArray(transfer, m_QuaternionValues, m_QuaternionCount, "m_QuaternionValues");
    TransferBlobArray(transfer, m_ScaleValues, m_ScaleCount, "m_ScaleValues");
    TransferBlobArray(transfer, m_FloatValues, m_FloatCount, "m_FloatValues");
    TransferBlobArray(transfer, m_IntValues, m_IntCount, "m_IntValues");
    TransferBlobArray(transfer, m_BoolValues, m_BoolCount, "m_BoolValues");
    // The bools come last and may end at any byte, so the stored size is rounded up here. One bool
    // gives 24 + 1 bytes, padded to 28.
    transfer.Align();
}

// Gives the section sizes that the creators in this file allocate by. A null entry list counts as
// empty.
ValueCounts CountValues(const ValueArrayConstant& constant)
{
    ValueCounts counts;
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; entries != nullptr && i < constant.m_Count; ++i)
    {
        switch (entries[i].m_Type)
        {
        case kPositionType: ++counts.positions; break;
        case kQuaternionType: ++counts.quaternions; break;
        case kScaleType: ++counts.scales; break;
        case kFloatType: ++counts.floats; break;
        case kInt32Type: ++counts.ints; break;
        case kBoolType:
        // Triggers live in the bool section, so both types add to one count.
        case kTriggerType: ++counts.bools; break;
        // A type without a section is passed over, so the counts may add up to less than the
        // number of entries.
        default: break;
        }
    }
    return counts;
}

// Makes n entries of one type with id 0 and indexes 0 to n − 1. The indexes are right as they
// stand when every entry keeps that type; a caller that mixes types must set them per section.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t n, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = blob::NewBlobElements<ValueArrayConstant>(&allocator, 1);
    if (constant == nullptr)
        return nullptr;
    ValueConstant* entries = blob::NewBlobElements<ValueConstant>(&allocator, n);
    // With n of 0 a null list is a valid result and not a failure. If the list can't be allocated,
    // the record is released first, so a null return leaves nothing behind.
    if (n != 0 && entries == nullptr)
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    for (uint32_t i = 0; i < n; ++i)
        entries[i] = {0, type, i};
    constant->m_Count = n;
    constant->m_ValueArray.Set(entries);
    return constant;
}

// Copies the first n entries of the source into a new constant. Their indexes come along
// unchanged.
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t n, memory::Allocator& allocator)
{
    VEXRA_ASSERT(n <= source.m_Count);
    // The type passed here does not survive, since the copy below overwrites each entry whole.
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, n, allocator);
    if (constant != nullptr && n != 0)
        std::memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(), n * sizeof(ValueConstant));
    return constant;
}

// The entries go first, because the pointer to them is stored in the record. The allocator must be
// the one that created the constant.
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    if (!constant->m_ValueArray.IsNull())
        allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

namespace
{
// Takes the next section from the block. An empty section gives null, which is what callers see
// from IsNull.
template <class T>
T* Carve(memory::InPlaceAllocator& place, uint32_t count)
{
    return count == 0 ? nullptr : static_cast<T*>(place.Allocate(count * sizeof(T), alignof(T)));
}
}  // namespace

// Puts the record and its six sections in one allocation, so a single Deallocate releases
// everything. A constant with a position, a bool and a trigger needs 96 + 16 + 2 = 114 bytes.
// Returns null when the allocation fails.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const ValueCounts c = CountValues(constant);
    // The record is 96 bytes, so the 16-byte sections after it need no padding. 16 is the largest
    // alignment a chained allocator is asked for.
    const uint64_t size = sizeof(ValueArray) + 16ull * (c.positions + c.quaternions + c.scales) + 4ull * (c.floats + c.ints) + c.bools;
    void* block = allocator.Allocate(size, 16);
    if (block == nullptr)
        return nullptr;
    // Gives floats, ints and bools their starting value of zero; the vector sections are set
    // explicitly below.
    std::memset(block, 0, size);
    memory::InPlaceAllocator place(block, size);
    // The record comes first in the block, so the address of the record is also the address to
    // deallocate.
    ValueArray* values = new (place.Allocate(sizeof(ValueArray), 8)) ValueArray();
    // The sections are taken in order of falling alignment, 16, then 4, then 1 byte, so no gaps
    // arise between them. The same order must be kept in the size computed above.
    float3* positions = Carve<float3>(place, c.positions);
    float4* quaternions = Carve<float4>(place, c.quaternions);
    float3* scales = Carve<float3>(place, c.scales);
    float* floats = Carve<float>(place, c.floats);
    int32_t* ints = Carve<int32_t>(place, c.ints);
    bool* bools = Carve<bool>(place, c.bools);
    // Holds only if no padding was inserted, so it catches a section order or element size that no
    // longer matches the size formula.
    VEXRA_ASSERT(place.GetUsed() == size);
    for (uint32_t i = 0; i < c.positions; ++i)
        positions[i] = float3{};
    // An all-zero quaternion is not a rotation, so new ones start at the identity.
    for (uint32_t i = 0; i < c.quaternions; ++i)
        quaternions[i] = float4{0.0f, 0.0f, 0.0f, 1.0f};
    // Scales start at one, since a zero scale would collapse whatever uses a value nobody wrote.
    for (uint32_t i = 0; i < c.scales; ++i)
        scales[i] = float3{1.0f, 1.0f, 1.0f, 0.0f};
    values->m_PositionCount = c.positions;
    values->m_PositionValues.Set(positions);
    values->m_QuaternionCount = c.quaternions;
    values->m_QuaternionValues.Set(quaternions);
    values->m_ScaleCount = c.scales;
    values->m_ScaleValues.Set(scales);
    values->m_FloatCount = c.floats;
    values->m_FloatValues.Set(floats);
    values->m_IntCount = c.ints;
    values->m_IntValues.Set(ints);
    values->m_BoolCount = c.bools;
    values->m_BoolValues.Set(bools);
    return values;
}

// The sections lie in the same block as the record and need no release of their own.
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values != nullptr)
        allocator.Deallocate(values);
}

namespace
{
// The mask and weight records: five sections over one block of element type E, laid out in the
// order positions, quaternions, scales, floats, ints (the weight record names ints before floats).
template <class Record, class E>
Record* CreateFiveSections(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    // The bool count is not used below: these records have no bool section.
    const ValueCounts c = CountValues(constant);
    Record* record = blob::NewBlobElements<Record>(&allocator, 1);
    if (record == nullptr)
        return nullptr;
    const uint32_t total = c.positions + c.quaternions + c.scales + c.floats + c.ints;
    // With nothing to hold, the record keeps its zero counts and null pointers, and the destroyer
    // finds no block to release.
    if (total == 0)
        return record;
    E* block = static_cast<E*>(allocator.Allocate(total * sizeof(E), alignof(E)));
    if (block == nullptr)
    {
        allocator.Deallocate(record);
        return nullptr;
    }
    // Zero flags mean that nothing is provided or defined yet, and zero weights that nothing has
    // been summed.
    std::memset(block, 0, total * sizeof(E));
    E* at = block;
    record->m_PositionCount = c.positions;
    // Set even when there are no positions, unlike the other sections, because DestroyFiveSections
    // releases the block through this pointer. For a constant with one scale, the position count
    // is 0 and both the position and the scale pointer hold the start of the block.
    record->m_PositionValues.Set(at);
    at += c.positions;
    record->m_QuaternionCount = c.quaternions;
    // An empty section gets null here, so its pointer can't be mistaken for the section that
    // follows.
    record->m_QuaternionValues.Set(c.quaternions != 0 ? at : nullptr);
    at += c.quaternions;
    record->m_ScaleCount = c.scales;
    record->m_ScaleValues.Set(c.scales != 0 ? at : nullptr);
    at += c.scales;
    record->m_FloatCount = c.floats;
    record->m_FloatValues.Set(c.floats != 0 ? at : nullptr);
    at += c.floats;
    record->m_IntCount = c.ints;
    record->m_IntValues.Set(c.ints != 0 ? at : nullptr);
    return record;
}

template <class Record>
void DestroyFiveSections(Record* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    // The position pointer is the start of the shared block whatever the position count is. The
    // other four pointers lead into the same block and must not be released.
    if (!record->m_PositionValues.IsNull())
        allocator.Deallocate(record->m_PositionValues.Get());
    allocator.Deallocate(record);
}

template <class T>
void CopySection(const OffsetPtr<T>& source, uint32_t sourceCount, const OffsetPtr<T>& destination, uint32_t destinationCount)
{
    // The shorter side decides, so surplus values of the destination keep what they had and
    // surplus values of the source are ignored.
    const uint32_t n = std::min(sourceCount, destinationCount);
    // An empty section may have a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n != 0)
        std::memcpy(static_cast<void*>(destination.Get()), source.Get(), n * sizeof(T));
}

template <class T>
void CopySectionMasked(const OffsetPtr<T>& source, const OffsetPtr<T>& destination, uint32_t count, const OffsetPtr<uint8_t>& mask)
{
    // The count comes from the destination; the source and the mask must be at least that long,
    // since neither is checked.
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] != 0)
            destination[i] = source[i];
}

// Copies one value of entry s of the source to entry d of the destination when their types agree.
void CopyEntry(const ValueConstant& s, const ValueArray& source, const ValueConstant& d, ValueArray& destination)
{
    // The exact types are compared, not the sections, so a bool is not copied to a trigger
    // although both live among the bools.
    if (s.m_Type != d.m_Type)
        return;
    switch (s.m_Type)
    {
    case kPositionType: destination.m_PositionValues[d.m_Index] = source.m_PositionValues[s.m_Index]; break;
    case kQuaternionType: destination.m_QuaternionValues[d.m_Index] = source.m_QuaternionValues[s.m_Index]; break;
    case kScaleType: destination.m_ScaleValues[d.m_Index] = source.m_ScaleValues[s.m_Index]; break;
    case kFloatType: destination.m_FloatValues[d.m_Index] = source.m_FloatValues[s.m_Index]; break;
    case kInt32Type: destination.m_IntValues[d.m_Index] = source.m_IntValues[s.m_Index]; break;
    case kBoolType:
    case kTriggerType: destination.m_BoolValues[d.m_Index] = source.m_BoolValues[s.m_Index]; break;
    default: break;
    }
}

template <class F>
void ForEachFlag(ValueArrayMask& mask, F&& f)
{
    // An empty section may pair a null pointer with a count of 0, and the inner loop then never
    // touches it. The flags are passed by reference, so f can change them.
    for (auto [count, flags] : {std::pair<uint32_t, uint8_t*>{mask.m_PositionCount, mask.m_PositionValues.Get()},
                                {mask.m_QuaternionCount, mask.m_QuaternionValues.Get()},
                                {mask.m_ScaleCount, mask.m_ScaleValues.Get()},
                                {mask.m_FloatCount, mask.m_FloatValues.Get()},
                                {mask.m_IntCount, mask.m_IntValues.Get()}})
        for (uint32_t i = 0; i < count; ++i)
            f(flags[i]);
}

template <class F>
void ForEachFlagPair(ValueArrayMask& destination, const ValueArrayMask& source, F&& f)
{
    const std::pair<uint32_t, uint8_t*> d[] = {{destination.m_PositionCount, destination.m_PositionValues.Get()},
                                               {destination.m_QuaternionCount, destination.m_QuaternionValues.Get()},
                                               {destination.m_ScaleCount, destination.m_ScaleValues.Get()},
                                               {destination.m_FloatCount, destination.m_FloatValues.Get()},
                                               {destination.m_IntCount, destination.m_IntValues.Get()}};
    // Listed in the same section order as d, because the loop pairs them by position. The
    // destination's counts drive the loop, so each source section must be at least as long.
    const uint8_t* s[] = {source.m_PositionValues.Get(), source.m_QuaternionValues.Get(), source.m_ScaleValues.Get(),
                          source.m_FloatValues.Get(), source.m_IntValues.Get()};
    for (int k = 0; k < 5; ++k)
        for (uint32_t i = 0; i < d[k].first; ++i)
            f(d[k].second[i], s[k][i]);
}

// The hemisphere correction of q with respect to r: −q when their dot product's sign bit is set.
float4 Hemisphere(const float4& q, const float4& r)
{
    // q and −q are the same rotation, but mixing values from opposite hemispheres would make them
    // cancel. Against the identity, (0, s, 0, −s) has the dot product −s and becomes (0, −s, 0,
    // s).
    return std::signbit(bone::QDot(r, q)) ? bone::QNeg(q) : q;
}

float4 Lerp4(const float4& a, const float4& b, float w)
{
    // The result of mixing two unit quaternions is shorter than unit length, so callers that pass
    // rotations normalize afterwards.
    return bone::QAdd(a, bone::QScale(bone::QSub(b, a), w));
}

// The two conversions carry the fourth component along, so layering treats it like the other
// three.
float4 AsFloat4(const float3& v) { return {v.x, v.y, v.z, v.w}; }
float3 AsFloat3(const float4& v) { return {v.x, v.y, v.z, v.w}; }
}  // namespace

// All flags start at 0; use ValueArrayMaskFill for a mask that lets everything through.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateFiveSections<ValueArrayMask, uint8_t>(constant, allocator);
}
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator) { DestroyFiveSections(mask, allocator); }

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateFiveSections<ValueArrayWeight, float>(constant, allocator);
}
void DestroyValueArrayWeight(ValueArrayWeight* weight, memory::Allocator& allocator) { DestroyFiveSections(weight, allocator); }

// Pairs values by section and order only, without looking at ids or types, so both arrays should
// come from constants with matching order. Bools are copied here, which the masked form does not
// do.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopySection(source.m_PositionValues, source.m_PositionCount, destination.m_PositionValues, destination.m_PositionCount);
    CopySection(source.m_QuaternionValues, source.m_QuaternionCount, destination.m_QuaternionValues, destination.m_QuaternionCount);
    CopySection(source.m_ScaleValues, source.m_ScaleCount, destination.m_ScaleValues, destination.m_ScaleCount);
    CopySection(source.m_FloatValues, source.m_FloatCount, destination.m_FloatValues, destination.m_FloatCount);
    CopySection(source.m_IntValues, source.m_IntCount, destination.m_IntValues, destination.m_IntCount);
    CopySection(source.m_BoolValues, source.m_BoolCount, destination.m_BoolValues, destination.m_BoolCount);
}

// Copies the values whose flag is set. Bools are left as they are, because a mask has no flags for
// them.
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopySectionMasked(source.m_PositionValues, destination.m_PositionValues, destination.m_PositionCount, mask.m_PositionValues);
    CopySectionMasked(source.m_QuaternionValues, destination.m_QuaternionValues, destination.m_QuaternionCount, mask.m_QuaternionValues);
    CopySectionMasked(source.m_ScaleValues, destination.m_ScaleValues, destination.m_ScaleCount, mask.m_ScaleValues);
    CopySectionMasked(source.m_FloatValues, destination.m_FloatValues, destination.m_FloatCount, mask.m_FloatValues);
    CopySectionMasked(source.m_IntValues, destination.m_IntValues, destination.m_IntCount, mask.m_IntValues);
}

// The map has one element per destination entry, giving the source entry to take or −1 to leave
// the value alone. Any other element must be a valid source index. Entries of different types are
// passed over by CopyEntry.
void ValueArrayCopyFromIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[static_cast<uint32_t>(map[i])], source, destinationConstant.m_ValueArray[i], destination);
}

// The reverse direction: the map has one element per source entry and gives the destination entry,
// or −1. If two source entries name the same destination, the later one stays.
void ValueArrayCopyToIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                              const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[i], source, destinationConstant.m_ValueArray[static_cast<uint32_t>(map[i])], destination);
}

// Filling with 1 is how a caller prepares the unwritten mask before the first layer; filling with
// 0 is how it starts a new blend.
void ValueArrayMaskFill(ValueArrayMask& mask, uint8_t value)
{
    ForEachFlag(mask, [value](uint8_t& flag) { flag = value; });
}
void ValueArrayMaskClear(ValueArrayMask& mask) { ValueArrayMaskFill(mask, 0); }
void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachFlagPair(destination, source, [](uint8_t& d, uint8_t s) { d = s; });
}
void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // The result is always 0 or 1, even if the flags held other nonzero values.
    ForEachFlagPair(destination, source, [](uint8_t& d, uint8_t s) { d = (d != 0 && s != 0) ? 1 : 0; });
}
void ValueArrayMaskInvert(ValueArrayMask& mask)
{
    // Flips the lowest bit, so flags must be 0 or 1 for this to act as a negation. A flag of 2
    // would become 3 and still count as set.
    ForEachFlag(mask, [](uint8_t& flag) { flag ^= 1; });
}

namespace
{
// Whether every flag of a section is set (memchr runs over whole vectors).
bool AllSet(const uint8_t* flags, uint32_t count)
{
    // The count is tested first because an empty section may have null flags.
    return count == 0 || std::memchr(flags, 0, count) == nullptr;
}

// Positions and scales share one form: four floats with weight sums. The sections are reached
// through restrict pointers, so that the flag bytes written do not make every offset reload.
void AccumulateVectors(uint32_t count, float3* __restrict sum, float* __restrict weights, uint8_t* __restrict defined,
                       const float3* __restrict input, const uint8_t* __restrict inputMask, float w)
{
    // A value the input doesn't provide is skipped and adds no weight. Because of the restrict
    // pointers the sum must not also be passed as the input.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inputMask[i] == 0)
            continue;
        // The first input to provide a value resets whatever an earlier blend left in the sum and
        // the weight. This is why a new blend needs only the defined flags cleared, and why values
        // nobody provides keep their old content.
        if (defined[i] == 0)
        {
            weights[i] = 0.0f;
            sum[i] = float3{};
            defined[i] = 1;
        }
        weights[i] += w;
        sum[i] = {sum[i].x + w * input[i].x, sum[i].y + w * input[i].y, sum[i].z + w * input[i].z, sum[i].w + w * input[i].w};
    }
}

void AccumulateQuaternions(uint32_t count, float4* __restrict sum, float* __restrict weights, uint8_t* __restrict defined,
                           const float4* __restrict input, const uint8_t* __restrict inputMask, float w)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inputMask[i] == 0)
            continue;
        if (defined[i] == 0)
        {
            weights[i] = 0.0f;
            sum[i] = float4{};
            defined[i] = 1;
        }
        // The weight is added as it is, also when the input is flipped below, since the flip
        // changes the sign and not the share.
        weights[i] += w;
        // The weighted input flipped into the sum's hemisphere (the sign bit of their dot product).
        const float4 q = input[i];
        float4 s = sum[i];
        const float x = w * q.x, y = w * q.y, z = w * q.z, v = w * q.w;
        // For the first input the sum is zero and the product is a signed zero, so either sign may
        // come out; both stand for the same rotation. With a sum of 0.25 in w and a weighted input
        // of −0.5, the sign is negative and w becomes 0.75.
        const float k = std::signbit(s.x * x + s.y * y + s.z * z + s.w * v) ? -1.0f : 1.0f;
        s.x += k * x;
        s.y += k * y;
        s.z += k * z;
        s.w += k * v;
        sum[i] = s;
    }
}

// Sums w times the input and w itself for each provided float. It has a fast path without flag
// tests and a general path that can start values, and both must give identical results.
void AccumulateFloats(uint32_t count, float* __restrict sum, float* __restrict weights, uint8_t* __restrict defined,
                      const float* __restrict input, const uint8_t* __restrict inputMask, float w)
{
    // The common case after the first input: every value provided and already started, one
    // straight pass without a flag test per value.
    if (AllSet(inputMask, count) && AllSet(defined, count))
    {
        // Shared by both loops below, so the scalar loop continues where the groups of four
        // stopped.
        uint32_t i = 0;
#if defined(__SSE2__)
        // Four at a time: the same multiplies and adds as the scalar loop, so the same bytes.
        const __m128 weight = _mm_set1_ps(w);
        // Runs while a whole group fits, so seven values give one group and leave three. Unaligned
        // loads and stores are needed, because a float section is only sure to be 4-byte aligned.
        for (; i + 4 <= count; i += 4)
        {
            _mm_storeu_ps(weights + i, _mm_add_ps(_mm_loadu_ps(weights + i), weight));
            _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), _mm_mul_ps(weight, _mm_loadu_ps(input + i))));
        }
#endif
        // Handles the tail after the groups, or the whole section where SSE2 is not available.
        for (; i < count; ++i)
        {
            weights[i] += w;
            sum[i] += w * input[i];
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inputMask[i] == 0)
            continue;
        // Same first-input reset as for vectors. This path is also the one taken by the first
        // input after a clear, since the fast path needs every value already started.
        if (defined[i] == 0)
        {
            weights[i] = 0.0f;
            sum[i] = 0.0f;
            defined[i] = 1;
        }
        weights[i] += w;
        sum[i] += w * input[i];
    }
}

// Integers can't be averaged, so the value of the heaviest input is kept. The weight slot holds
// the largest weight seen so far and not a sum.
void AccumulateInts(uint32_t count, int32_t* __restrict sum, float* __restrict weights, uint8_t* __restrict defined,
                    const int32_t* __restrict input, const uint8_t* __restrict inputMask, float w)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inputMask[i] == 0)
            continue;
        if (defined[i] == 0)
        {
            // Starts below zero so that the first input is taken even at weight 0.
            weights[i] = -1.0f;
            sum[i] = 0;
            defined[i] = 1;
        }
        // Strictly less, so among equal weights the first input stays. With weights 0.4, 0.4 and
        // 0.6 the second changes nothing and the third takes over.
        if (weights[i] < w)
        {
            weights[i] = w;
            sum[i] = input[i];
        }
    }
}

void FinishVectors(uint32_t count, float3* sum, const float* weights, const uint8_t* defined, const float3* defaults)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // A value nobody provided stays as it is, and one whose weights reach 1 or more needs no
        // filling. Sums above 1 are not scaled back.
        if (defined[i] == 0 || !(weights[i] < 1.0f))
            continue;
        // The share still missing, taken from the defaults. With a weight sum of 0.75 a quarter of
        // the default is added.
        const float r = 1.0f - weights[i];
        sum[i] = {sum[i].x + r * defaults[i].x, sum[i].y + r * defaults[i].y, sum[i].z + r * defaults[i].z, sum[i].w + r * defaults[i].w};
    }
}

// Applies one layer to the provided vectors. With source 1, layer 3 and weight 0.5, additive gives
// 1 + 0.5 · 3 = 2.5 and override gives the midpoint, 2.
void LayerVectors(uint32_t count, const float3* base, const float3* layer, const uint8_t* layerMask, bool additive, float3* output,
                  uint8_t* unwritten, float w)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (layerMask[i] == 0)
            continue;
        // The first layer to write a value builds on the base; later ones build on what is already
        // in the output.
        const float4 src = AsFloat4(unwritten[i] != 0 ? base[i] : output[i]);
        const float4 v = AsFloat4(layer[i]);
        // From weight 1 up an override copies the layer's value, so that no rounding from the
        // interpolation gets in.
        float4 r;
        if (additive)
            r = bone::QAdd(bone::QScale(v, w), src);
        else if (w < 1.0f)
            r = Lerp4(src, v, w);
        else
            r = v;
        output[i] = AsFloat3(r);
        // From now on the output holds this value. Clearing the flag earlier would make the line
        // above read an output that nobody has written.
        unwritten[i] = 0;
    }
}
}  // namespace

// Adds one input to a running blend. Clear defined before the first input, call this once per
// input, then call ValueArrayBlendFinish. The counts come from sum, so the weights, flags, input
// and input mask must have sections at least as long, as they do when made from the same constant.
void ValueArrayBlendAccumulate(ValueArray& sum, ValueArrayWeight& weights, ValueArrayMask& defined, const ValueArray& input,
                               const ValueArrayMask& inputMask, float w)
{
    AccumulateVectors(sum.m_PositionCount, sum.m_PositionValues.Get(), weights.m_PositionValues.Get(), defined.m_PositionValues.Get(),
                      input.m_PositionValues.Get(), inputMask.m_PositionValues.Get(), w);
    AccumulateVectors(sum.m_ScaleCount, sum.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), defined.m_ScaleValues.Get(),
                      input.m_ScaleValues.Get(), inputMask.m_ScaleValues.Get(), w);
    AccumulateQuaternions(sum.m_QuaternionCount, sum.m_QuaternionValues.Get(), weights.m_QuaternionValues.Get(),
                          defined.m_QuaternionValues.Get(), input.m_QuaternionValues.Get(), inputMask.m_QuaternionValues.Get(), w);
    AccumulateFloats(sum.m_FloatCount, sum.m_FloatValues.Get(), weights.m_FloatValues.Get(), defined.m_FloatValues.Get(),
                     input.m_FloatValues.Get(), inputMask.m_FloatValues.Get(), w);
    // Takes the same arguments as the others but uses the weights as a maximum, so integer weights
    // must not be read as sums later.
    AccumulateInts(sum.m_IntCount, sum.m_IntValues.Get(), weights.m_IntValues.Get(), defined.m_IntValues.Get(), input.m_IntValues.Get(),
                   inputMask.m_IntValues.Get(), w);
}

// Completes a blend. Defaults may be null, in which case missing weight is not filled. Integers
// need no finishing, since the heaviest input was taken whole. The weights are not updated, so a
// second call with defaults would add them again.
void ValueArrayBlendFinish(ValueArray& sum, const ValueArrayMask& defined, const ValueArrayWeight& weights, const ValueArray* defaults)
{
    if (defaults != nullptr)
    {
        FinishVectors(sum.m_PositionCount, sum.m_PositionValues.Get(), weights.m_PositionValues.Get(), defined.m_PositionValues.Get(),
                      defaults->m_PositionValues.Get());
        FinishVectors(sum.m_ScaleCount, sum.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), defined.m_ScaleValues.Get(),
                      defaults->m_ScaleValues.Get());
        for (uint32_t i = 0; i < sum.m_QuaternionCount; ++i)
        {
            if (defined.m_QuaternionValues[i] == 0 || !(weights.m_QuaternionValues[i] < 1.0f))
                continue;
            float4& s = sum.m_QuaternionValues[i];
            // The default is flipped into the hemisphere of the sum, for the same reason as the
            // inputs were: otherwise it could shorten the sum instead of completing it.
            s = bone::QAdd(s, Hemisphere(bone::QScale(defaults->m_QuaternionValues[i], 1.0f - weights.m_QuaternionValues[i]), s));
        }
        for (uint32_t i = 0; i < sum.m_FloatCount; ++i)
            if (defined.m_FloatValues[i] != 0 && weights.m_FloatValues[i] < 1.0f)
                sum.m_FloatValues[i] += (1.0f - weights.m_FloatValues[i]) * defaults->m_FloatValues[i];
    }
    // Needed without defaults too, because a weighted sum of rotations is generally not of unit
    // length. A quaternion that nobody provided is skipped and keeps its previous value.
    for (uint32_t i = 0; i < sum.m_QuaternionCount; ++i)
        if (defined.m_QuaternionValues[i] != 0)
            sum.m_QuaternionValues[i] = bone::NormalizeOrIdentity(sum.m_QuaternionValues[i]);
}

// Puts one layer over what lies below it. Fill unwritten with 1 before the first layer, then pass
// the same output and unwritten mask for each layer in order. A value that no layer provides keeps
// its flag at 1 and its output untouched, so the caller can tell which values still have to come
// from the base. Counts come from the layer.
void ValueArrayLayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                          ValueArray& output, ValueArrayMask& unwritten, float w)
{
    LayerVectors(layer.m_PositionCount, base.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(),
                 additive, output.m_PositionValues.Get(), unwritten.m_PositionValues.Get(), w);
    LayerVectors(layer.m_ScaleCount, base.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(), additive,
                 output.m_ScaleValues.Get(), unwritten.m_ScaleValues.Get(), w);
    for (uint32_t i = 0; i < layer.m_QuaternionCount; ++i)
    {
        if (layerMask.m_QuaternionValues[i] == 0)
            continue;
        // This may refer to the very element assigned below. That works because each result is
        // computed in full before it is stored.
        const float4& src = unwritten.m_QuaternionValues[i] != 0 ? base.m_QuaternionValues[i] : output.m_QuaternionValues[i];
        const float4& v = layer.m_QuaternionValues[i];
        // Additive scales the vector part by the weight, keeps w and normalizes, which shrinks the
        // turn as the weight falls. The result multiplies the source from the right, matching
        // ValueArraySubtract, where the conjugated reference stands on the left.
        if (additive)
            output.m_QuaternionValues[i] = bone::QMul(src, bone::NormalizeOrIdentity({w * v.x, w * v.y, w * v.z, v.w}));
        else if (w < 1.0f)
            output.m_QuaternionValues[i] = bone::NormalizeOrIdentity(Lerp4(src, Hemisphere(v, src), w));
        else
            output.m_QuaternionValues[i] = v;
        unwritten.m_QuaternionValues[i] = 0;
    }
    for (uint32_t i = 0; i < layer.m_FloatCount; ++i)
    {
        if (layerMask.m_FloatValues[i] == 0)
            continue;
        const float src = unwritten.m_FloatValues[i] != 0 ? base.m_FloatValues[i] : output.m_FloatValues[i];
        const float v = layer.m_FloatValues[i];
        // With source 2 and layer 4, weight 0.51 gives 0.51 · 4 + 0.49 · 2 = 3.02 for an override.
        // From weight 1 up it returns the layer's value exactly.
        output.m_FloatValues[i] = additive ? w * v + src : (w < 1.0f ? w * v + (1.0f - w) * src : v);
        unwritten.m_FloatValues[i] = 0;
    }
    for (uint32_t i = 0; i < layer.m_IntCount; ++i)
    {
        if (layerMask.m_IntValues[i] == 0)
            continue;
        const int32_t src = unwritten.m_IntValues[i] != 0 ? base.m_IntValues[i] : output.m_IntValues[i];
        // Integers can't be mixed or added, so the layer wins strictly above one half whether or
        // not it is additive. At exactly 0.5 the source stays.
        output.m_IntValues[i] = w > 0.5f ? layer.m_IntValues[i] : src;
        // Cleared even when the source was kept: the output now holds the base's value, and later
        // layers must read it from there.
        unwritten.m_IntValues[i] = 0;
    }
}

namespace
{
// Subtracts in place, including the fourth component, which becomes 0 when both sides carry the
// same one.
void SubtractVectors(uint32_t count, const float3* reference, float3* values, const uint8_t* mask)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] != 0)
            values[i] = {values[i].x - reference[i].x, values[i].y - reference[i].y, values[i].z - reference[i].z,
                         values[i].w - reference[i].w};
}

// Adds w · (a − b) to the target. With target 1, a = 2, b = 1 and w = 0.5 the result is 1.5.
void AddVectorDifference(uint32_t count, const float3* a, const float3* b, float3* target, const uint8_t* mask, float w)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] != 0)
            target[i] = {target[i].x + w * (a[i].x - b[i].x), target[i].y + w * (a[i].y - b[i].y), target[i].z + w * (a[i].z - b[i].z),
                         target[i].w + w * (a[i].w - b[i].w)};
}
}  // namespace

// Turns values into their difference from the reference, the form an additive layer takes. Values
// without a flag keep their full value, and integers are never changed, so they don't become
// differences.
void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    SubtractVectors(values.m_PositionCount, reference.m_PositionValues.Get(), values.m_PositionValues.Get(), mask.m_PositionValues.Get());
    SubtractVectors(values.m_ScaleCount, reference.m_ScaleValues.Get(), values.m_ScaleValues.Get(), mask.m_ScaleValues.Get());
    // The conjugate of a unit quaternion is its inverse, so reference · result gives back the
    // original rotation. The order of the factors must stay in step with the additive case of
    // ValueArrayLayerBlend.
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        if (mask.m_QuaternionValues[i] != 0)
            values.m_QuaternionValues[i] =
                bone::NormalizeOrIdentity(bone::QMul(bone::QConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0)
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

// Adds the weighted difference of a and b to the target in one step, leaving a and b unchanged.
// Integers and bools are not touched.
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& target, const ValueArrayMask& mask, float w)
{
    AddVectorDifference(target.m_PositionCount, a.m_PositionValues.Get(), b.m_PositionValues.Get(), target.m_PositionValues.Get(),
                        mask.m_PositionValues.Get(), w);
    AddVectorDifference(target.m_ScaleCount, a.m_ScaleValues.Get(), b.m_ScaleValues.Get(), target.m_ScaleValues.Get(),
                        mask.m_ScaleValues.Get(), w);
    for (uint32_t i = 0; i < target.m_QuaternionCount; ++i)
    {
        if (mask.m_QuaternionValues[i] == 0)
            continue;
        // The rotation that leads from b to a, with the same factor order as in
        // ValueArraySubtract.
        const float4 d = bone::QMul(bone::QConj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        // Weights the turn by scaling its vector part. For d = (s, 0, 0, s) and a weight of 0.5
        // the ratio x / w falls from 1 to 0.5, and normalizing restores unit length without
        // changing it.
        const float4 e = bone::NormalizeOrIdentity({w * d.x, w * d.y, w * d.z, d.w});
        // Normalized again after the product, so that rounding does not build up when several
        // differences are added to one target.
        target.m_QuaternionValues[i] = bone::NormalizeOrIdentity(bone::QMul(target.m_QuaternionValues[i], e));
    }
    for (uint32_t i = 0; i < target.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0)
            target.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]);
}
}  // namespace orvane::animation

// The body of Transfer is in this source file, so other files can link only against the instances
// named here. Using it with another transfer type needs a further line.
template void orvane::animation::ValueArray::Transfer(StreamedBinaryRead&);
template void orvane::animation::ValueArray::Transfer(StreamedBinaryWrite&);
template void orvane::animation::ValueArray::Transfer(CheckedBinaryReader&);
template void orvane::animation::ValueArray::Transfer(TypeTreeBuilder&);
