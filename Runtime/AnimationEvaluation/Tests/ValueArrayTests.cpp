// Value arrays: stored layout, creation from a constant, copies and masks, the blending kernels,
// the blob form and clones, and the built-in value names.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/AnimationEvaluation/BuiltinValueNames.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/AnimationEvaluation/Tests/ControllerTestSupport.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializationConstants.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::math::float3;
using orvane::math::float4;
using orvane::memory::ChainedAllocator;

namespace
{
// Values of the given types, indexes in order within each section.
ValueArrayConstant* MakeConstant(memory::Allocator& allocator, std::initializer_list<uint32_t> types)
{
    // The kFloatType given here is a placeholder, because the loop below overwrites the id, type
    // and index of each entry.
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, static_cast<uint32_t>(types.size()), allocator);
    // One running index per section, addressed by the type value itself, so every type passed in
    // must be below 16, including the raw numbers some tests use.
    uint32_t next[16] = {};
    uint32_t i = 0;
    for (uint32_t type : types)
    {
        // Triggers are stored among the bools and must draw from the same counter. A bool followed
        // by a trigger gets indexes 0 and 1 in one section; with separate counters both would be 0
        // and share a slot.
        const uint32_t section = type == kTriggerType ? kBoolType : type;
        // Ids run from 100 in entry order, so entry 2 has id 102. The types float, int, float give
        // the indexes 0, 0, 1.
        constant->m_ValueArray[i] = {100 + i, type, next[section]++};
        ++i;
    }
    return constant;
}

// The working set of one blend, with every array shaped by the same constant so that their
// sections line up. There is no destructor, so releasing the memory is left to the allocator
// passed in.
struct Blend
{
    // Must stay the first member: members are initialized in declaration order, and the four below
    // are built from it.
    ValueArrayConstant* constant;
    ValueArray* sum;
    ValueArrayWeight* weights;
    // Starts all zero, and a test that blends more than once clears it before each new blend.
    ValueArrayMask* defined;
    ValueArrayMask* all;

    Blend(memory::Allocator& allocator, std::initializer_list<uint32_t> types)
        : constant(MakeConstant(allocator, types)),
          sum(CreateValueArray(*constant, allocator)),
          weights(CreateValueArrayWeight(*constant, allocator)),
          defined(CreateValueArrayMask(*constant, allocator)),
          all(CreateValueArrayMask(*constant, allocator))
    {
        // A new mask is all zero, which would make every input provide nothing, so this one is
        // filled to stand for an input that provides everything.
        ValueArrayMaskFill(*all, 1);
    }
    // A fresh input at its defaults: zero positions, identity rotations, unit scales and zero
    // numbers. A test then sets just the values it cares about.
    ValueArray* Input(memory::Allocator& allocator) { return CreateValueArray(*constant, allocator); }
};

// Compares component by component, so q and −q count as different although they are the same
// rotation. That lets the tests check which hemisphere a result ends in.
void ExpectQuaternion(const float4& q, float x, float y, float z, float w, float tolerance = 1e-6f)
{
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}
}  // namespace

// Pins the byte layout of the stored form, then reads it back through each read kind and writes it
// again.
TEST(ValueArrays, StoredLayoutsFollowTheirSections)
{
    ChainedAllocator allocator(MemLabel::Test);
    ValueArray empty;
    EXPECT_EQ(WriteBlob(empty, &allocator).size(), 24u);  // six zero counts, no padding

    ValueArray* one = CreateValueArray(*MakeConstant(allocator, {kBoolType}), allocator);
    one->m_BoolValues[0] = true;
    const BlobBytes boolBytes = WriteBlob(*one, &allocator);
    // Five zero counts take 20 bytes, the bool count 4 and the bool 1, which makes 25; the closing
    // alignment pads this to 28.
    ASSERT_EQ(boolBytes.size(), 28u);
    EXPECT_EQ(boolBytes[24], 1);
    EXPECT_EQ(boolBytes[25] | boolBytes[26] | boolBytes[27], 0);

    ValueArray* position = CreateValueArray(*MakeConstant(allocator, {kPositionType, kQuaternionType, kInt32Type, kFloatType}), allocator);
    // The fourth component is set to 9 so that the reads below can show it comes back as 0.
    position->m_PositionValues[0] = float3{1.0f, 2.0f, 3.0f, 9.0f};
    position->m_QuaternionValues[0] = float4{0.5f, 0.5f, 0.5f, 0.5f};
    position->m_IntValues[0] = -7;
    position->m_FloatValues[0] = 0.25f;
    // The sizes below follow the stored order: positions, quaternions, scales, floats, ints,
    // bools. An empty section still stores its count, and the total is 60 bytes.
    const BlobBytes written = WriteBlob(*position, &allocator);
    // Count and three floats of the position; the fourth float is not stored.
    EXPECT_EQ(written.size(), 4u + 12u + 4u + 16u + 4u + 4u + 4u + 4u + 4u + 4u);
    float stored[3];
    std::memcpy(stored, written.data() + 4, 12);
    EXPECT_EQ(stored[2], 3.0f);
    TypeTree tree;
    // The type tree describes the layout of the bytes; both the swapping and the checked read need
    // it.
    BlobTypeTree(*position, tree);
    for (const ReadKind& kind : kReadKinds)
    {
        ChainedAllocator readAllocator(MemLabel::Test);
        ValueArray read;
        // A swapped kind reads the same data with its byte order reversed, field by field as the
        // tree describes. The other kinds get a plain copy of the bytes.
        const BlobBytes bytes = kind.swapped ? Swapped(written, tree) : BlobBytes(written, MemLabel::Test);
        ASSERT_TRUE(kind.checked ? ReadBlobChecked(read, bytes, tree, &readAllocator, kind.options)
                                 : ReadBlob(read, bytes, &readAllocator, kind.options))
            << kind.name;
        const float3& p = read.m_PositionValues[0];
        // Folds four components into one number: 1 + 20 + 300 + 0 = 321. Had the fourth component
        // been stored, its 9 would add 9000.
        EXPECT_EQ(p.x + p.y * 10 + p.z * 100 + p.w * 1000, 321.0f) << kind.name;  // (1, 2, 3, 0)
        EXPECT_EQ(read.m_IntValues[0], -7) << kind.name;
        EXPECT_EQ(read.m_QuaternionValues[0].w, 0.5f) << kind.name;
        // Writing what was read must give the first bytes again, also when the input was swapped,
        // so nothing is lost or reordered on the way.
        const BlobBytes again = WriteBlob(read, &readAllocator);
        EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(written.begin(), written.end())) << kind.name;
    }
}

// Checks that each creator derives its section sizes from the constant's types, how the sections
// lie in memory, and the values a new array starts with.
TEST(ValueArrays, CreatedArraysMasksAndWeightsHaveTheConstantsCounts)
{
    ChainedAllocator allocator(MemLabel::Test);
    // The raw types 2 and 5 belong to no section and are passed over, as the counts below show.
    // The trigger is counted as a bool.
    ValueArrayConstant* constant = MakeConstant(allocator, {kFloatType, kInt32Type, kFloatType, kTriggerType, kPositionType, 2, 5});
    ValueArray* values = CreateValueArray(*constant, allocator);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_BoolCount, 1u);
    EXPECT_EQ(values->m_PositionCount, 1u);
    EXPECT_EQ(values->m_QuaternionCount + values->m_ScaleCount, 0u);
    // An empty section has a null pointer rather than one to the end of its neighbour.
    EXPECT_TRUE(values->m_QuaternionValues.IsNull());
    EXPECT_TRUE(values->m_ScaleValues.IsNull());
    // The vector sections need 16-byte alignment, which the creator gets from the alignment of the
    // whole block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_PositionValues.Get()) % 16, 0u);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ValueArrayWeight* weight = CreateValueArrayWeight(*constant, allocator);
    // One position, two floats and one int make 4. Masks have no section for the bool.
    EXPECT_EQ(mask->m_PositionCount + mask->m_FloatCount + mask->m_IntCount, 4u);
    EXPECT_EQ(weight->m_IntValues.Get(), weight->m_FloatValues.Get() + 2);  // floats precede ints in the block
    // With no quaternions and no scales, the float flags start right after the single position
    // flag.
    EXPECT_EQ(mask->m_FloatValues.Get(), mask->m_PositionValues.Get() + 1);

    ValueArray* rotations = CreateValueArray(*MakeConstant(allocator, {kScaleType, kQuaternionType}), allocator);
    const float3& scale = rotations->m_ScaleValues[0];
    // A new scale is (1, 1, 1, 0), the neutral value for a scale, where a position starts at zero.
    EXPECT_EQ(scale.x + scale.y + scale.z, 3.0f);
    EXPECT_EQ(scale.w, 0.0f);
    ExpectQuaternion(rotations->m_QuaternionValues[0], 0, 0, 0, 1);

    // Takes the first 3 of the 7 entries, with their ids, types and indexes.
    ValueArrayConstant* clone = CloneValueArrayConstant(*constant, 3, allocator);
    EXPECT_EQ(clone->m_Count, 3u);
    EXPECT_EQ(clone->m_ValueArray[2].m_ID, 102u);
    // Duplicated ids: the first is found.
    clone->m_ValueArray[2].m_ID = 100;
    EXPECT_EQ(FindValueIndex(clone, 100), 0);

    memory::OrvaneAllocator heap(MemLabel::Test);
    // This constant has no positions on purpose: the flag and weight blocks are released through
    // the position pointer, which must therefore point at the block even when that section is
    // empty.
    ValueArrayConstant* owned = MakeConstant(heap, {kFloatType, kScaleType});
    DestroyValueArray(CreateValueArray(*owned, heap), heap);
    DestroyValueArrayMask(CreateValueArrayMask(*owned, heap), heap);
    DestroyValueArrayWeight(CreateValueArrayWeight(*owned, heap), heap);
    // Null is accepted and does nothing.
    DestroyValueArrayMask(nullptr, heap);
    DestroyValueArrayConstant(owned, heap);
}

// Covers the copy that pairs sections by order, the masked copy, the two copies through index
// maps, and the mask operations.
TEST(ValueArrays, CopiesFollowCountsMasksAndIndexMaps)
{
    ChainedAllocator allocator(MemLabel::Test);
    // The two layouts differ in the float count, 3 against 2, and in entry 2, which is a float in
    // one and an int in the other. This exercises short sections and type mismatches.
    ValueArrayConstant* three = MakeConstant(allocator, {kFloatType, kFloatType, kFloatType, kBoolType});
    ValueArrayConstant* two = MakeConstant(allocator, {kFloatType, kFloatType, kInt32Type, kBoolType});
    ValueArray* a = CreateValueArray(*three, allocator);
    ValueArray* b = CreateValueArray(*two, allocator);
    for (uint32_t i = 0; i < 3; ++i)
        a->m_FloatValues[i] = 1.0f + i;
    a->m_BoolValues[0] = true;
    // Each section copies as many values as both sides have, so here two of the three floats and
    // the bool.
    ValueArrayCopy(*a, *b);
    EXPECT_EQ(b->m_FloatValues[1], 2.0f);
    EXPECT_TRUE(b->m_BoolValues[0]);
    b->m_FloatValues[0] = 9.0f;
    // Copying back touches the first two floats only, so the third keeps its 3.
    ValueArrayCopy(*b, *a);
    EXPECT_EQ(a->m_FloatValues[0], 9.0f);
    EXPECT_EQ(a->m_FloatValues[2], 3.0f);

    // Masked: floats where flagged; bools never.
    ValueArrayMask* mask = CreateValueArrayMask(*two, allocator);
    // One flag is set, so in the masked copy only the second float may change.
    mask->m_FloatValues[1] = 1;
    b->m_BoolValues[0] = false;
    a->m_FloatValues[1] = 20.0f;
    ValueArrayCopyMasked(*a, *b, *mask);
    EXPECT_EQ(b->m_FloatValues[0], 9.0f);
    EXPECT_EQ(b->m_FloatValues[1], 20.0f);
    EXPECT_FALSE(b->m_BoolValues[0]);

    // Pull through a map: entry 2 (an int) from a float is passed over.
    const int32_t pull[] = {2, -1, 0, 3};
    // A pull map has one element per destination entry and names the source entry. Entry 0 takes
    // source entry 2, which is 3; entry 1 has −1 and is left alone; entry 3 takes the bool.
    ValueArrayCopyFromIndexMap(*three, *a, *two, *b, pull);
    EXPECT_EQ(b->m_FloatValues[0], 3.0f);
    EXPECT_EQ(b->m_IntValues[0], 0);
    EXPECT_TRUE(b->m_BoolValues[0]);
    const int32_t push[] = {1, -1, -1, -1};
    // A push map has one element per source entry and names the destination entry, so source entry
    // 0, which is 9, lands in destination entry 1.
    ValueArrayCopyToIndexMap(*three, *a, *two, *b, push);
    EXPECT_EQ(b->m_FloatValues[1], 9.0f);

    // Mask operations.
    ValueArrayMask* other = CreateValueArrayMask(*two, allocator);
    ValueArrayMaskCopy(*other, *mask);
    ValueArrayMaskInvert(*other);
    ValueArrayMaskInvert(*other);
    // The flags are packed as bits 1, 2 and 4, so the sum 2 means that only the second float is
    // set. Two inversions must restore the copied mask.
    EXPECT_EQ(other->m_FloatValues[0] + 2 * other->m_FloatValues[1] + 4 * other->m_IntValues[0], 2);
    ValueArrayMaskFill(*other, 1);
    // And-ing a full mask with another leaves exactly the flags of the other.
    ValueArrayMaskAnd(*other, *mask);
    EXPECT_EQ(other->m_FloatValues[0] + 2 * other->m_FloatValues[1] + 4 * other->m_IntValues[0], 2);
    ValueArrayMaskClear(*other);
    EXPECT_EQ(other->m_FloatValues[1], 0);
}

// Follows a whole blend: clear the defined flags, accumulate each input with its weight, then
// finish with or without defaults.
TEST(ValueArrays, AWeightedSumTakesDefaultsFlipsRotationsAndKeepsTheHeaviestInteger)
{
    ChainedAllocator allocator(MemLabel::Test);
    Blend blend(allocator, {kFloatType, kQuaternionType, kInt32Type, kFloatType, kPositionType});
    ValueArray* first = blend.Input(allocator);
    ValueArray* second = blend.Input(allocator);
    ValueArray* third = blend.Input(allocator);
    ValueArray* defaults = blend.Input(allocator);
    first->m_FloatValues[0] = 2.0f;
    second->m_FloatValues[0] = 4.0f;
    defaults->m_FloatValues[0] = 10.0f;
    first->m_QuaternionValues[0] = {0.0f, 0.0f, 0.0f, 1.0f};
    second->m_QuaternionValues[0] = {0.0f, 0.0f, 0.0f, -1.0f};
    first->m_IntValues[0] = 3;
    second->m_IntValues[0] = 7;
    third->m_IntValues[0] = 7;
    first->m_PositionValues[0] = {1.0f, 2.0f, 3.0f, 0.0f};
    second->m_PositionValues[0] = {1.0f, 2.0f, 3.0f, 0.0f};
    // The second float provides nothing: it keeps the sum's previous value.
    blend.sum->m_FloatValues[1] = 42.0f;
    ValueArrayMask* partial = CreateValueArrayMask(*blend.constant, allocator);
    ValueArrayMaskFill(*partial, 1);
    // Clears one flag so that neither input provides the second float. It is never marked defined,
    // and both accumulate and finish leave it alone.
    partial->m_FloatValues[1] = 0;

    ValueArrayMaskClear(*blend.defined);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *first, *partial, 0.25f);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *second, *partial, 0.5f);
    // 0.25 · 2 + 0.5 · 4 = 2.5, with a weight sum of 0.75.
    EXPECT_FLOAT_EQ(blend.sum->m_FloatValues[0], 2.5f);
    EXPECT_FLOAT_EQ(blend.weights->m_FloatValues[0], 0.75f);
    // The missing weight of 0.25 is taken from the defaults: 2.5 + 0.25 · 10 = 5.
    ValueArrayBlendFinish(*blend.sum, *blend.defined, *blend.weights, defaults);
    EXPECT_FLOAT_EQ(blend.sum->m_FloatValues[0], 5.0f);
    EXPECT_EQ(blend.sum->m_FloatValues[1], 42.0f);
    EXPECT_EQ(blend.sum->m_IntValues[0], 7);  // 0.5 outweighs 0.25
    // The second input is the negated identity. It is flipped before it is added, so w reaches
    // 0.25 + 0.5, and the default fills the remaining 0.25.
    ExpectQuaternion(blend.sum->m_QuaternionValues[0], 0, 0, 0, 1, 1e-6f);

    // q and −q at 0.5 each give q; integers of equal weight keep the first, a heavier one wins.
    ValueArrayMaskClear(*blend.defined);
    first->m_IntValues[0] = 3;
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *first, *blend.all, 0.4f);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *second, *blend.all, 0.4f);
    // The second input has the same weight of 0.4, and a tie does not replace the integer already
    // held.
    EXPECT_EQ(blend.sum->m_IntValues[0], 3);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *third, *blend.all, 0.6f);
    EXPECT_EQ(blend.sum->m_IntValues[0], 7);
    ValueArrayMaskClear(*blend.defined);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *first, *blend.all, 0.5f);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *second, *blend.all, 0.5f);
    // Without defaults nothing is filled in, but the quaternions are still normalized.
    ValueArrayBlendFinish(*blend.sum, *blend.defined, *blend.weights, nullptr);
    ExpectQuaternion(blend.sum->m_QuaternionValues[0], 0, 0, 0, 1, 1e-6f);
    EXPECT_FLOAT_EQ(blend.sum->m_PositionValues[0].z, 3.0f);
}

// Checks that the pass over four floats at a time gives the same bytes as one value at a time.
TEST(ValueArrays, LongSectionsSumLikeShortOnes)
{
    // Seven floats: sections every input provides run four at a time with a scalar tail.
    ChainedAllocator allocator(MemLabel::Test);
    // Seven is one group of four plus a tail of three, so both loops of the fast path run.
    Blend blend(allocator, {kFloatType, kFloatType, kFloatType, kFloatType, kFloatType, kFloatType, kFloatType});
    ValueArray* a = blend.Input(allocator);
    ValueArray* b = blend.Input(allocator);
    for (uint32_t i = 0; i < 7; ++i)
    {
        a->m_FloatValues[i] = 0.1f * static_cast<float>(i);
        b->m_FloatValues[i] = 3.0f - static_cast<float>(i);
    }
    ValueArrayMaskClear(*blend.defined);
    // Nothing is defined yet, so this input goes through the loop that tests flags. The next one
    // finds every value started and takes the straight pass.
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *a, *blend.all, 0.3f);
    ValueArrayBlendAccumulate(*blend.sum, *blend.weights, *blend.defined, *b, *blend.all, 0.7f);
    for (uint32_t i = 0; i < 7; ++i)
    {
        const float expected = 0.3f * a->m_FloatValues[i] + 0.7f * b->m_FloatValues[i];
        // The comparison is exact on purpose. It holds as long as both paths do one multiply and
        // one add per input in the same order.
        EXPECT_EQ(blend.sum->m_FloatValues[i], expected) << i;
        EXPECT_EQ(blend.weights->m_FloatValues[i], 0.3f + 0.7f) << i;
    }
}

// Checks one layer over a base in override and additive mode, then a second layer over the first
// one's output.
TEST(ValueArrays, LayersOverrideOrAddByWeight)
{
    ChainedAllocator allocator(MemLabel::Test);
    Blend blend(allocator, {kInt32Type, kFloatType, kQuaternionType, kPositionType});
    ValueArray* base = blend.Input(allocator);
    ValueArray* layer = blend.Input(allocator);
    ValueArray* output = blend.Input(allocator);
    ValueArrayMask* unwritten = CreateValueArrayMask(*blend.constant, allocator);
    base->m_IntValues[0] = 1;
    layer->m_IntValues[0] = 5;
    base->m_FloatValues[0] = 2.0f;
    layer->m_FloatValues[0] = 4.0f;
    base->m_PositionValues[0] = {1.0f, 0.0f, 0.0f, 0.0f};
    layer->m_PositionValues[0] = {3.0f, 0.0f, 0.0f, 0.0f};
    const float s = std::sqrt(0.5f);
    layer->m_QuaternionValues[0] = {0.0f, s, 0.0f, -s};  // stored in the other hemisphere
    struct Case
    {
        float weight;
        bool additive;
        int32_t integer;
        float number;
        float x;
    };
    // At 0.51 the float is 0.51 · 4 + 0.49 · 2 = 3.02. Additive at 0.5 gives 2 + 0.5 · 4 = 4. The
    // integer changes only above one half, so 0.5 keeps the base's 1 and 0.51 takes the layer's 5.
    for (const Case& c : {Case{0.5f, false, 1, 3.0f, 2.0f}, Case{0.51f, false, 5, 3.02f, 2.02f}, Case{0.5f, true, 1, 4.0f, 2.5f},
                          Case{1.0f, false, 5, 4.0f, 3.0f}})
    {
        // Marks every value as unwritten again, so that each case starts from the base and not
        // from the output of the case before.
        ValueArrayMaskFill(*unwritten, 1);
        ValueArrayLayerBlend(*base, *layer, *blend.all, c.additive, *output, *unwritten, c.weight);
        EXPECT_EQ(output->m_IntValues[0], c.integer) << c.weight << c.additive;
        EXPECT_NEAR(output->m_FloatValues[0], c.number, 1e-6f) << c.weight << c.additive;
        EXPECT_NEAR(output->m_PositionValues[0].x, c.x, 1e-6f) << c.weight << c.additive;
        // A value the layer wrote has its flag cleared, which makes the output the source for a
        // later layer.
        EXPECT_EQ(unwritten->m_FloatValues[0], 0);
    }
    // At weight 1 the layer's quaternion is copied exactly, not normalized or flipped.
    EXPECT_EQ(output->m_QuaternionValues[0].w, -s);
    // Override at 0.5 from the identity toward a quarter turn about −y (stored as its negation):
    // an eighth turn about −y, in the identity's hemisphere.
    ValueArrayMaskFill(*unwritten, 1);
    ValueArrayLayerBlend(*base, *layer, *blend.all, false, *output, *unwritten, 0.5f);
    const float4& half = output->m_QuaternionValues[0];
    // The layer is flipped to (0, −s, 0, s) and mixed half with the identity, so y / w = −s / (1 +
    // s) ≈ −0.414, the negative tangent of half of an eighth turn. The ratio does not depend on
    // normalization.
    EXPECT_NEAR(half.y / half.w, -std::tan(3.14159265f / 8.0f), 1e-5f);
    EXPECT_GT(half.w, 0.0f);
    // A written value is the source of the next layer; an unmasked one is left alone.
    ValueArrayMask* floatsOnly = CreateValueArrayMask(*blend.constant, allocator);
    floatsOnly->m_FloatValues[0] = 1;
    // A marker that shows the integer is not touched, since its flag in floatsOnly is 0.
    output->m_IntValues[0] = 77;
    ValueArrayLayerBlend(*base, *layer, *floatsOnly, true, *output, *unwritten, 1.0f);
    // The float was left at 3 by the override at 0.5 and its unwritten flag is 0, so the layer
    // adds 4 to that 3 and not to the base's 2.
    EXPECT_NEAR(output->m_FloatValues[0], 3.0f + 4.0f, 1e-6f);
    EXPECT_EQ(output->m_IntValues[0], 77);
}

// Checks that a value minus itself is neutral, and that a weighted difference can be added to
// another array.
TEST(ValueArrays, DifferencesSubtractAndAddBack)
{
    ChainedAllocator allocator(MemLabel::Test);
    Blend blend(allocator, {kFloatType, kQuaternionType, kScaleType, kInt32Type});
    ValueArray* values = blend.Input(allocator);
    values->m_FloatValues[0] = 3.0f;
    values->m_IntValues[0] = 4;
    const float s = std::sqrt(0.5f);
    values->m_QuaternionValues[0] = {s, 0.0f, 0.0f, s};
    values->m_ScaleValues[0] = {2.0f, 2.0f, 2.0f, 0.0f};
    ValueArray* same = CloneValueArray(*values, allocator);
    // The first argument is the reference and the second is changed in place.
    ValueArraySubtract(*values, *same, *blend.all);
    EXPECT_EQ(same->m_FloatValues[0], 0.0f);
    EXPECT_EQ(same->m_ScaleValues[0].x, 0.0f);
    // Integers have no difference and keep their value.
    EXPECT_EQ(same->m_IntValues[0], 4);
    ExpectQuaternion(same->m_QuaternionValues[0], 0, 0, 0, 1, 1e-6f);

    ValueArray* target = blend.Input(allocator);
    ValueArray* reference = blend.Input(allocator);
    // The reference and the target are both at their defaults, so the difference is measured from
    // 0 for the float, 1 for the scale and the identity for the rotation. The float becomes 0 +
    // 0.5 · (3 − 0).
    ValueArrayAddWeightedDifference(*values, *reference, *target, *blend.all, 0.5f);
    EXPECT_FLOAT_EQ(target->m_FloatValues[0], 1.5f);
    EXPECT_FLOAT_EQ(target->m_ScaleValues[0].x, 1.5f);  // 1 + 0.5 · (2 − 1)
    const float4& q = target->m_QuaternionValues[0];
    // Dividing by w cancels the normalization, so what remains is the weight times the original
    // ratio of 1.
    EXPECT_NEAR(q.x / q.w, 0.5f, 1e-6f);  // the difference's vector part scaled by the weight
}

// Checks the sizes and offsets of the in-memory blob form, for value arrays and for state machine
// memory, and that clones carry the same values.
TEST(ValueArrays, BlobFormsAreRelocatableAndClonesReadTheSame)
{
    ChainedAllocator allocator(MemLabel::Test);
    ValueArray empty;
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    BlobWriter writer(bytes, kNoTransferOptions, kRunningBuildTarget);
    WriteValueArrayBlob(writer, bytes, empty);
    // The record alone is 96 bytes. With empty sections the counts and offsets are all zero.
    ASSERT_EQ(bytes.size(), 96u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 96);

    ValueArray* values = CreateValueArray(*MakeConstant(allocator, {kPositionType, kBoolType, kTriggerType}), allocator);
    values->m_PositionValues[0] = {1.0f, 2.0f, 3.0f, 0.0f};
    values->m_BoolValues[1] = true;
    dynamic_array<uint8_t> blob(MemLabel::Test);
    BlobWriter blobWriter(blob, kNoTransferOptions, kRunningBuildTarget);
    WriteValueArrayBlob(blobWriter, blob, *values);
    // A position takes 16 bytes here, with its fourth float, where the stored form takes 12. The
    // bool and the trigger take one byte each.
    ASSERT_EQ(blob.size(), 96u + 16u + 2u);
    int64_t offset = 0;
    std::memcpy(&offset, blob.data() + 8, 8);
    // An offset counts from its own place: the field sits at byte 8 and the data starts at byte
    // 96. This is what lets the blob be moved as a whole.
    EXPECT_EQ(offset, 96 - 8);
    float z = 0.0f;
    // The position starts at byte 96, so its z is at 96 + 8.
    std::memcpy(&z, blob.data() + 104, 4);
    EXPECT_EQ(z, 3.0f);
    // The bools follow the position at 112, so the second one is at 113.
    EXPECT_EQ(blob[113], 1);

    ValueArray* clone = CloneValueArray(*values, allocator);
    EXPECT_EQ(clone->m_PositionValues[0].y, 2.0f);
    EXPECT_TRUE(clone->m_BoolValues[1]);
    EXPECT_FALSE(clone->m_BoolValues[0]);
    EXPECT_TRUE(clone->m_FloatValues.IsNull());

    // State machine memory: 120 bytes whatever its motion sets, the weights appended after it.
    StateMachineConstant machine;
    machine.m_MotionSetCount = 2;
    machine.m_DefaultState = 3;
    StateMachineMemory* memory = AllocStateMachineMemory(machine, allocator);
    EXPECT_EQ(memory->m_CurrentStateIndex, 3u);
    EXPECT_EQ(memory->m_TransitionType, 1u);
    EXPECT_EQ(memory->m_TransitionIndex, -1);
    memory->m_MotionSetAutoWeightArray[1] = 0.75f;
    memory->m_TransitionTime = 0.5f;
    memory->m_ResetPlayableGraph = true;
    dynamic_array<uint8_t> memoryBlob(MemLabel::Test);
    BlobWriter memoryWriter(memoryBlob, kNoTransferOptions, kRunningBuildTarget);
    WriteStateMachineMemoryBlob(memoryWriter, memoryBlob, *memory);
    // 120 bytes of record plus two weights of 4 bytes each.
    ASSERT_EQ(memoryBlob.size(), 128u);
    std::memcpy(&offset, memoryBlob.data() + 8, 8);
    // Again relative to the field: 8 + 112 = 120, the first byte after the record.
    EXPECT_EQ(offset, 112);
    EXPECT_EQ(memoryBlob[118], 1);
    EXPECT_EQ(memoryBlob[119], 0);
    StateMachineMemory* copy = CloneStateMachineMemory(*memory, allocator);
    EXPECT_EQ(copy->m_MotionSetAutoWeightArray[1], 0.75f);
    EXPECT_EQ(copy->m_TransitionTime, 0.5f);
    // The copy must point at its own weights, or writing to one memory would change the other.
    EXPECT_NE(copy->m_MotionSetAutoWeightArray.Get(), memory->m_MotionSetAutoWeightArray.Get());
    StateMachineConstant none;
    // With no motion sets there are no weights to append, and the pointer stays null.
    EXPECT_TRUE(AllocStateMachineMemory(none, allocator)->m_MotionSetAutoWeightArray.IsNull());
}

// Checks that nested memory, with a state machine record and a value array inside, is written to
// one block and cloned with its contents.
TEST(ValueArrays, AControllersMemoryClonesAsOneBlob)
{
    ChainedAllocator allocator(MemLabel::Test);
    ControllerConstant& controller = *BuildLocomotionController(allocator);
    ControllerMemory* memory = AllocControllerMemory(controller, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_TRUE(memory->m_Values->m_BoolValues[1]);  // "Grounded" starts true
    // These values are set away from their starting state, so that a clone rebuilt from the
    // controller instead of copied would fail below.
    memory->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;
    memory->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[0] = 0.5f;
    memory->m_Values->m_FloatValues[0] = 0.75f;
    memory->m_InPlayback = true;

    dynamic_array<uint8_t> blob(MemLabel::Test);
    BlobWriter writer(blob, kNoTransferOptions, kRunningBuildTarget);
    WriteControllerMemoryBlob(writer, blob, *memory);
    // Record 48, one pointer, the machine's 120-byte record and its weight, the layer weight, the
    // values' 96-byte record at the next multiple of 8, one float and two bools.
    ASSERT_EQ(blob.size(), 48u + 8u + 120u + 4u + 4u + 96u + 4u + 2u);
    int64_t offset = 0;
    std::memcpy(&offset, blob.data() + 48, 8);
    EXPECT_EQ(offset, 8);  // the first record right after the block of pointers
    EXPECT_EQ(blob[44], 1);

    ControllerMemory* copy = CloneControllerMemory(*memory, allocator);
    const StateMachineMemory& machine = *copy->m_StateMachineMemory[0];
    EXPECT_EQ(machine.m_CurrentStateIndex, 1u);
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[0], 0.5f);
    EXPECT_EQ(copy->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(copy->m_Values->m_FloatValues[0], 0.75f);
    EXPECT_TRUE(copy->m_Values->m_BoolValues[1]);
    EXPECT_EQ(copy->m_FirstEval, 1);
    EXPECT_TRUE(copy->m_InPlayback);
    memory::OrvaneAllocator heap(MemLabel::Test);
    FreeControllerMemory(AllocControllerMemory(controller, heap), heap);
}

// Checks single entries of the name table against fixed ids, and that such an id can be looked up
// in a constant like any other.
TEST(ValueArrays, BuiltinValueNamesResolveToTheirIds)
{
    const BuiltinValueName* table = GetBuiltinValueNameTable();
    // Repeated calls return the same table, so pointers into it can be compared and kept between
    // calls.
    EXPECT_EQ(table, GetBuiltinValueNameTable());
    EXPECT_EQ(GetBuiltinValueID(0), 0xBE047A60u);
    EXPECT_STREQ(table[0].name, "T");
    EXPECT_EQ(GetBuiltinValueID(kGravityWeightValue), 0x7D7FBE84u);
    EXPECT_EQ(GetBuiltinValueID(102), 0xC233C3B4u);
    EXPECT_STREQ(table[102].name, "DynamicCurve");
    EXPECT_STREQ(table[67].name, "LeftFoot.WeightT");
    // Ties the stored id to the hash of the name beside it.
    EXPECT_EQ(table[67].id, NameId("LeftFoot.WeightT"));
    ChainedAllocator allocator(MemLabel::Test);
    ValueArrayConstant* constant = MakeConstant(allocator, {kFloatType, kFloatType});
    // Replaces id 101 of the second entry, so the lookup must return index 1.
    constant->m_ValueArray[1].m_ID = GetBuiltinValueID(kGravityWeightValue);
    EXPECT_EQ(FindValueIndex(constant, 0x7D7FBE84u), 1);
}
