// The value layout of a set of clips: the union of their bindings, constant transform bindings,
// the sort order and every clip's curve indexes, and the refusal of clips the 16-bit indexes
// cannot hold or whose stored indexes leave their curves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"

using namespace orvane::animation;

namespace
{
class AnimationSetBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override { StartClipObjectModel(); }
    void TearDown() override
    {
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        for (AnimationClip* clip : m_Clips)
            Object::Delete(clip);
        StopClipObjectModel();
    }

    // A clip from its source statements, one per line.
    const AnimationClip* Clip(const std::string& text)
    {
        m_Clips.push_back(ProduceClipFromSource(text));
        return m_Clips.back();
    }

    AnimationSetBindings& Build(std::vector<const AnimationClip*> clips)
    {
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        m_Bindings = CreateAnimationSetBindings(clips.data(), static_cast<uint32_t>(clips.size()), m_Allocator, "Hero");
        EXPECT_NE(m_Bindings, nullptr);
        return *m_Bindings;
    }

    const ClipValueBinding& Of(uint32_t clip) const { return m_Bindings->clipBindingSet->entries[clip].binding; }

    orvane::memory::OrvaneAllocator m_Allocator{MemLabel::Test};
    AnimationSetBindings* m_Bindings = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

// Three dense position curves of path 100 and three constant curves of position 200.
std::string PositionClip(const char* constants, const char* extra = "")
{
    return std::string("name c\nmuscle 0 1\ndense 2 3 1 0  0 0 0  1 1 1\nconstants ") + constants +
           "\nbinding 100 1 4 0 0\nbinding 200 1 4 0 0\n" + extra;
}

TEST_F(AnimationSetBindingsTest, SharedValuesAndConstantTransformBindings)
{
    struct Case
    {
        const char* second;  // the second clip's constants for path 200 (empty: it lacks path 200)
        bool constant;
    };
    const Case cases[] = {{"1 2 3", true}, {"1 2 4", false}, {"", true}};
    for (const Case& c : cases)
    {
        const AnimationClip* a = Clip(PositionClip("1 2 3"));
        const AnimationClip* b = *c.second != 0 ? Clip(std::string("muscle 0 1\ndense 2 6 1 0  0 0 0 0 0 0  1 1 1 1 1 1\nconstants ") + c.second +
                                                       "\nbinding 300 1 4 0 0\nbinding 100 1 4 0 0\nbinding 200 1 4 0 0")
                                                : Clip("muscle 0 1\ndense 2 3 1 0  0 0 0  1 1 1\nbinding 100 1 4 0 0");
        SCOPED_TRACE(c.second);
        AnimationSetBindings& set = Build({a, b});
        const uint32_t positions = *c.second != 0 ? 3 : 2;
        ASSERT_EQ(set.transformBindingCount, positions);
        EXPECT_EQ(CountValues(*set.clipBindingSet->valueConstant).positions, positions);
        // Path 100 varies: it comes first, and both clips index their own curves for it.
        EXPECT_EQ(set.transformBindings[0].pathHash, 100u);
        EXPECT_EQ(Of(0).positionIndexes[0], 0);
        EXPECT_EQ(Of(1).positionIndexes[0], *c.second != 0 ? 3 : 0);
        const uint32_t where200 = c.constant ? positions - 1 : 1;
        EXPECT_EQ(set.transformBindings[where200].pathHash, 200u);
        EXPECT_EQ(set.constantSplit, static_cast<int32_t>(c.constant ? positions - 1 : positions));
        if (c.constant)
        {
            ASSERT_EQ(set.constantValueCount, 3u);
            EXPECT_EQ(set.constantValues[2], 3.0f);
        }
        else
            EXPECT_EQ(set.constantValueCount, 0u);
        EXPECT_EQ(set.clipBindingSet->curveCountSource, 4);
        EXPECT_EQ(set.clipBindingSet->gravityWeightIndex, -1);
    }
}

TEST_F(AnimationSetBindingsTest, SortOrderKindsAndRotationForms)
{
    // Clip 0: quaternion of path 7 (dense), a float in the constants, scale of path 5, position of
    // path 9. Clip 1: Euler (order 14 − 10) of path 7, position of path 3, an object curve.
    const AnimationClip* a = Clip(
        "muscle 0 1\ndense 2 4 1 0  0 0 0 1  0 0 0 1\nconstants 4 2 2 2 8 8 8\n"
        "binding 7 2 4 0 0\nbinding 55 1234 23 0 0\nbinding 5 3 4 0 0\nbinding 9 1 4 0 0");
    const AnimationClip* b = Clip(
        "muscle 0 1\ndense 2 7 1 0  0 0 0 0 0 0 0  1 1 1 1 1 1 1\n"
        "binding 7 4 4 14 0\nbinding 3 1 4 0 0\nbinding 66 99 212 0 1\nmapping\nmapping");
    AnimationSetBindings& set = Build({a, b});
    // Varying transforms: positions by path (3), rotations (7), then the constant ones: scale 5,
    // position 9 (constant: one clip only), in the same pattern (positions, then scales).
    ASSERT_EQ(set.transformBindingCount, 4u);
    const uint32_t expectedPaths[] = {3, 7, 9, 5};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(set.transformBindings[i].pathHash, expectedPaths[i]) << i;
    EXPECT_EQ(set.constantSplit, 2);
    EXPECT_EQ(set.constantValueCount, 6u);
    // The float in the constant part still varies (only transforms are compared).
    ASSERT_EQ(set.floatBindingCount, 1u);
    EXPECT_EQ(set.floatBindings[0].attribute, 1234u);
    ASSERT_EQ(set.objectBindingCount, 1u);
    // One rotation value: clip 0 holds its quaternion curve, clip 1 its Euler curves and order.
    EXPECT_EQ(Of(0).quaternionIndexes[0], 0);
    EXPECT_EQ(Of(0).eulerIndexes[0], -1);
    EXPECT_EQ(Of(1).quaternionIndexes[0], -1);
    EXPECT_EQ(Of(1).eulerIndexes[0], 0);
    EXPECT_EQ(Of(1).rotationOrders[0], 4);
    EXPECT_EQ(Of(0).floatIndexes[0], 4);
    EXPECT_EQ(Of(1).intIndexes[0], 6);
    EXPECT_EQ(Of(1).referenceCount, 2u);
    EXPECT_EQ(Of(0).scaleIndexes[0], 5);
    // Value layout: the float, the object reference, then the transforms with their own indexes.
    const ValueArrayConstant& layout = *set.clipBindingSet->valueConstant;
    ASSERT_EQ(layout.m_Count, 6u);
    const uint32_t types[] = {kFloatType, kInt32Type, kPositionType, kQuaternionType, kPositionType, kScaleType};
    const uint32_t indexes[] = {0, 0, 0, 0, 1, 0};
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(layout.m_ValueArray[i].m_Type, types[i]) << i;
        EXPECT_EQ(layout.m_ValueArray[i].m_Index, indexes[i]) << i;
    }
    EXPECT_EQ(layout.m_ValueArray[0].m_ID, 1234u);
    EXPECT_EQ(layout.m_ValueArray[3].m_ID, 7u);
    EXPECT_EQ(set.clipBindingSet->entries[0].curveCount, 5u) << "the varying float (curve 4) ends the varying curves";
}

TEST_F(AnimationSetBindingsTest, EmptySetsGravityWeightAndRootMotionFlag)
{
    const AnimationClip* legacy = Clip("name legacy\nlegacy 1");
    AnimationSetBindings& empty = Build({nullptr, legacy});
    EXPECT_EQ(empty.transformBindingCount, 0u);
    EXPECT_EQ(empty.transformBindings, nullptr);
    EXPECT_EQ(empty.clipBindingSet->count, 2u);
    EXPECT_EQ(empty.clipBindingSet->entries[1].clip, legacy);
    EXPECT_EQ(empty.clipBindingSet->entries[1].binding.positionIndexes, nullptr);
    EXPECT_EQ(empty.clipBindingSet->valueConstant->m_Count, 0u);
    EXPECT_EQ(empty.clipBindingSet->gravityWeightIndex, -1);
    EXPECT_EQ(empty.clipBindingSet->flags, 0);

    const uint32_t gravity = CRC32::ComputeConstant("GravityWeight", 13);
    const AnimationClip* root = Clip("muscle 0 1\ndense 2 2 1 0  0 0  1 1\nindex 7 1\nbinding 1 11 95 0 0\nbinding 0 " +
                                     std::to_string(gravity) + " 95 0 0");
    AnimationSetBindings& set = Build({root});
    EXPECT_EQ(set.clipBindingSet->gravityWeightIndex, 0) << "floats sort by path: path 0 first";
    EXPECT_EQ(set.clipBindingSet->flags, kClipBindingSetRootMotion);
    EXPECT_EQ(set.clipBindingSet->entries[0].curveCount, 2u);
}

TEST_F(AnimationSetBindingsTest, ClipsPastTheSixteenBitIndexesRefuseTheSet)
{
    std::string constants = "muscle 0 1\nconstants";
    for (uint32_t i = 0; i < kMaxSetClipCurveCount + 1; ++i)
        constants += " 0";
    const AnimationClip* huge = Clip(constants + "\nbinding 100 1 4 0 0");
    const AnimationClip* small = Clip(PositionClip("1 2 3"));
    LogCapture log;
    EXPECT_EQ(CreateAnimationSetBindings(std::vector<const AnimationClip*>{small, huge}.data(), 2, m_Allocator, "Hero"), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].message.find("'Hero'"), std::string::npos) << log.Messages()[0].message;
    // Exactly at the limit the set is built.
    const AnimationClip* atLimit = Clip(constants.substr(0, constants.size() - 2) + "\nbinding 100 1 4 0 0");
    log.Clear();
    AnimationSetBindings& set = Build({atLimit});
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(set.transformBindingCount, 1u);
}

TEST_F(AnimationSetBindingsTest, StoredIndexesOutsideTheClipLeaveItUnbound)
{
    struct Case
    {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"name over\nmuscle 0 1\nconstants 1 2\nbinding 100 1 4 0 0", "bindings cover more curves"},
        {"name index\nmuscle 0 1\nconstants 1 2 3\nbinding 100 1 4 0 0\nindex 9 3", "index names a curve"},
    };
    for (const Case& c : cases)
    {
        const AnimationClip* bad = Clip(c.text);
        const AnimationClip* good = Clip(PositionClip("1 2 3"));
        LogCapture log;
        AnimationSetBindings& set = Build({bad, good});
        ASSERT_EQ(log.Count(), 1u) << c.text;
        const std::string message = log.Messages()[0].message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("'Hero'"), std::string::npos) << message;
        EXPECT_EQ(set.clipBindingSet->entries[0].binding.positionIndexes, nullptr);
        EXPECT_EQ(set.clipBindingSet->entries[0].curveCount, 0u);
        EXPECT_EQ(set.transformBindingCount, 2u) << "the good clip's bindings only";
        EXPECT_EQ(Of(1).positionIndexes[0], 0);
    }
}
}  // namespace
