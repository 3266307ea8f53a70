#pragma once
// Typed value arrays: every value one consumer deals with that is not a skeleton bone (controller
// parameters and their defaults, animated transforms, float, int and bool properties), laid out
// by a ValueArrayConstant (ClipMuscle.h): a value's m_Type picks one of the six sections of a
// ValueArray and its m_Index the element in it.
//
//   m_Type   value              section
//   6        position           m_PositionValues   (float3: 16 bytes in memory, w 0; 3 floats stored)
//   7        rotation           m_QuaternionValues (float4 x, y, z, w)
//   8        scale              m_ScaleValues      (float3)
//   1        float              m_FloatValues
//   3        int                m_IntValues
//   4, 9     bool, trigger      m_BoolValues       (one byte each)
// Other codes have no storage.
//
// ValueArrayMask: one flag byte per value of the first five sections (no bools). ValueArrayWeight:
// one float per value of the same five, its record listing ints before floats.
//
// Stored form "ValueArray" (the controller's default values): the six sections as "vector"s in
// the order above, then aligned to 4; no version conversion.
//
// Creation takes the caller's allocator: a value array is one block (record and sections), a mask
// or weight record a record and one block. The kernels below never allocate; counts and indexes
// are trusted (every array passed to one call was made from the same constant).
#include <cstdint>

#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/OffsetPtr.h"

namespace orvane::memory
{
class Allocator;
}

namespace orvane::animation
{
struct ValueArray
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<math::float3> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<math::float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<math::float3> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ValueArray) == 96);

struct ValueArrayMask
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<uint8_t> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<uint8_t> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<uint8_t> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<uint8_t> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<uint8_t> m_IntValues;
};

struct ValueArrayWeight
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<float> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
};

// The per-section counts of a constant's values (bools count types 4 and 9).
struct ValueCounts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;
};
ValueCounts CountValues(const ValueArrayConstant& constant);

// A constant of n entries {id 0, type, index i} (null entries for n 0); the first n entries of a
// source (n at most its count); release of either. Null when the allocator fails.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t n, memory::Allocator& allocator);
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t n, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// One block laid out record, positions, quaternions, scales (16-aligned), floats, ints, bools;
// positions (0, 0, 0, 0), quaternions the identity, scales (1, 1, 1, 0), the rest 0.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weight, memory::Allocator& allocator);

// For each section the first min(source, destination) values.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// The five masked sections, below the destination's counts, where the flag is set (no bools).
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// Pull: destination entry i takes source entry map[i] (map per destination entry, -1 none).
// Push: source entry i goes to destination entry map[i] (map per source entry). Entries whose
// types differ, and types without storage, are passed over.
void ValueArrayCopyFromIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
void ValueArrayCopyToIndexMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                              const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);

void ValueArrayMaskFill(ValueArrayMask& mask, uint8_t value);
void ValueArrayMaskClear(ValueArrayMask& mask);
void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskInvert(ValueArrayMask& mask);

// A weighted sum: Accumulate once per input (defined starts cleared), then Finish once. Integers
// take the heaviest input (the first of equal weights); quaternions are flipped into the sum's
// hemisphere and normalized by Finish; Finish tops up a weight sum below 1 with the defaults.
void ValueArrayBlendAccumulate(ValueArray& sum, ValueArrayWeight& weights, ValueArrayMask& defined, const ValueArray& input,
                               const ValueArrayMask& inputMask, float weight);
void ValueArrayBlendFinish(ValueArray& sum, const ValueArrayMask& defined, const ValueArrayWeight& weights,
                           const ValueArray* defaults);
// One layer laid over the output (unwritten starts set; layers from the bottom up): override or
// additive, the source the base where unwritten, else the output.
void ValueArrayLayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                          ValueArray& output, ValueArrayMask& unwritten, float weight);
// values := values − reference (quaternions conj(reference) ⊗ value), masked.
void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// target += weight · (a − b) (quaternions by the weighted rotation from b to a), masked.
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& target, const ValueArrayMask& mask,
                                     float weight);
}  // namespace orvane::animation
