// VexraEngine.AnimationCurve through its internal calls: a new curve's keys sorted with the
// non-finite ones dropped, evaluation with the default clamp modes, key access by index, and the
// errors of a bad index or a curve whose native curve is gone.
#include <cmath>
#include <limits>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/AnimationCurve.h"

namespace
{
using ManagedCurve = VexraEngine::AnimationCurve;
using ManagedKey = VexraEngine::Keyframe;

// Copies the keys in the order given, without sorting or filtering, so that any such change seen
// later is the curve's doing.
cv::Array<ManagedKey>* Keys(std::initializer_list<ManagedKey> keys)
{
    cv::Array<ManagedKey>* array = cv::Array<ManagedKey>::New(static_cast<int32_t>(keys.size()));
    int32_t i = 0;
    for (const ManagedKey& key : keys)
        (*array)[i++] = key;
    return array;
}

// Reads through the native pointer without a check, so it must not be used after Cleanup.
const ::AnimationCurve& CurveOf(ManagedCurve* curve) { return *static_cast<const ::AnimationCurve*>(curve->m_Ptr); }

using AnimationCurveBindings = BindingsTest;

TEST_F(AnimationCurveBindings, NewCurveSortsItsKeysAndDropsNonFiniteOnes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Five keys go in out of order. The one with a NaN value and the one at infinite time are
    // dropped, which leaves the times 0, 1 and 2.
    ManagedCurve* curve =
        ManagedCurve::Create(Keys({{2.0f, 20.0f}, {0.0f, 0.0f}, {0.5f, nan}, {inf, 1.0f}, {1.0f, 10.0f, 3.0f, 4.0f}}));
    ASSERT_EQ(curve->get_length(), 3);
    const ::AnimationCurve& native = CurveOf(curve);
    EXPECT_EQ(native.GetPreInfinity(), 2);
    EXPECT_EQ(native.GetPostInfinity(), 2);
    EXPECT_EQ(native.GetRotationOrder(), 4);
    cv::Array<ManagedKey>* keys = curve->get_keys();
    ASSERT_EQ(keys->Length(), 3);
    EXPECT_EQ((*keys)[0].m_Time, 0.0f);
    EXPECT_EQ((*keys)[1].m_Time, 1.0f);
    // Tangents move with their key: it was given last and sits at index 1 after sorting.
    EXPECT_EQ((*keys)[1].m_InTangent, 3.0f);
    EXPECT_EQ((*keys)[1].m_OutTangent, 4.0f);
    EXPECT_EQ((*keys)[2].m_Value, 20.0f);
    EXPECT_EQ(curve->get_Item(2).m_Time, 2.0f);

    // The evaluation is the native curve's, clamped outside the keys.
    for (float t : {-1.0f, 0.0f, 0.25f, 1.0f, 1.5f, 2.0f, 5.0f})
        EXPECT_EQ(curve->Evaluate(t), CurveOf(curve).Evaluate(t)) << t;
    // Time 5 lies past the last key at 2, so that key's value holds.
    EXPECT_EQ(curve->Evaluate(5.0f), 20.0f);

    curve->set_keys(Keys({{3.0f, 1.0f}}));
    EXPECT_EQ(curve->get_length(), 1);
    // A single key gives its value at every time, also before the key at 3.
    EXPECT_EQ(curve->Evaluate(0.0f), 1.0f);
    // Null keys count as an empty array and clear the curve instead of raising.
    curve->SetKeys(nullptr);
    EXPECT_EQ(curve->get_length(), 0);
    EXPECT_EQ(curve->GetKeys()->Length(), 0);
}

TEST_F(AnimationCurveBindings, SmoothTangentsEditsTheNativeKey)
{
    ManagedCurve* curve = ManagedCurve::Create(Keys({{0.0f, 0.0f}, {1.0f, 1.0f, 5.0f, -5.0f}, {2.0f, 0.0f}}));
    ::AnimationCurve reference;
    // The same keys go to a plain native curve, whose smoothing supplies the expected tangents.
    // They are already in order, so index 1 means the same key in both.
    const ::Keyframe keys[] = {{0.0f, 0.0f}, {1.0f, 1.0f, 5.0f, -5.0f}, {2.0f, 0.0f}};
    reference.SetKeys(keys, 3);
    reference.SmoothTangents(1, 0.0f);
    curve->SmoothTangents(1, 0.0f);
    EXPECT_EQ(curve->get_Item(1).m_InTangent, reference.GetKey(1).inSlope);
    EXPECT_EQ(curve->get_Item(1).m_OutTangent, reference.GetKey(1).outSlope);
}

TEST_F(AnimationCurveBindings, BadIndicesAndMissingCurvesAreScriptErrors)
{
    ManagedCurve* curve = ManagedCurve::Create(Keys({{0.0f, 1.0f}, {1.0f, 2.0f}}));
    // With two keys the valid indices are 0 and 1, so these are one below, one past the end and
    // the largest possible.
    for (int32_t index : {-1, 2, std::numeric_limits<int32_t>::max()})
    {
        EXPECT_MANAGED_THROW(curve->get_Item(index), System::IndexOutOfRangeException, "GetKey");
        EXPECT_MANAGED_THROW(curve->SmoothTangents(index, 0.0f), System::IndexOutOfRangeException, "SmoothTangents");
    }
    EXPECT_EQ(curve->get_length(), 2);   // unchanged

    curve->Cleanup();
    curve->Cleanup();   // once gone, releasing again does nothing
    EXPECT_MANAGED_THROW(curve->get_length(), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(curve->Evaluate(0.0f), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(curve->GetKeys(), System::NullReferenceException, "GetRef");
    // Null keys were accepted on a live curve, so this raise is due to the missing native curve.
    EXPECT_MANAGED_THROW(curve->SetKeys(nullptr), System::NullReferenceException, "GetRef");
    // Init gives the same managed object a new native curve, after which it works again: time 3 is
    // past the one key and yields 7.
    curve->Init(Keys({{0.0f, 7.0f}}));
    EXPECT_EQ(curve->Evaluate(3.0f), 7.0f);
}
}  // namespace
