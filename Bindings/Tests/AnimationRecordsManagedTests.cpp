// The animation records' managed logic: the state and transition records' name tests, the
// controller parameter's equality, the animation event's hash code and source readers, the curve
// factories, the keyframe's unstored tangent mode and the behaviour base's message forms.
#include <cmath>
#include <limits>

#include "Bindings/Tests/BindingsTestFixture.h"

namespace
{

// Tests that fill managed animation records by hand, writing their fields directly, and then
// compare what the name tests, getters, equality and hash codes return. The curve test goes
// through the curve factories instead, and the last test looks only at the methods a class
// declares. Each test builds its own records, so the tests do not rely on running in any order.
class AnimationRecordsManaged : public BindingsTest
{
};

TEST_F(AnimationRecordsManaged, StateAndTransitionRecordsMatchNamesByTheirHashes)
{
    VexraEngine::AnimatorStateInfo state;
    // The four hashes come from four different strings, so each name accepted below can match
    // through one field only.
    state.m_FullPathHash = VexraEngine::Animator::StringToHash(CV_LIT(u"Base.Walk"));
    state.m_ShortNameHash = VexraEngine::Animator::StringToHash(CV_LIT(u"Walk"));
    state.m_PathHash = VexraEngine::Animator::StringToHash(CV_LIT(u"Walk path"));
    state.m_TagHash = VexraEngine::Animator::StringToHash(CV_LIT(u"moving"));
    for (const auto& name : {CV_LIT(u"Base.Walk"), CV_LIT(u"Walk"), CV_LIT(u"Walk path")})
        EXPECT_TRUE(state.IsName(name));
    EXPECT_FALSE(state.IsName(CV_LIT(u"Run")));
    EXPECT_TRUE(state.IsTag(CV_LIT(u"moving")));
    // "Walk" matches as a name but not as a tag, so the two lookups must stay separate.
    EXPECT_FALSE(state.IsTag(CV_LIT(u"Walk")));
    EXPECT_EQ(state.get_nameHash(), state.m_PathHash);
    EXPECT_FALSE(state.get_loop());
    // Any check for exactly 1 would fail here: the field is an integer, and 2 must also read as
    // looping.
    state.m_Loop = 2;
    EXPECT_TRUE(state.get_loop());

    VexraEngine::AnimatorTransitionInfo transition;
    transition.m_Name = VexraEngine::Animator::StringToHash(CV_LIT(u"Walk -> Run"));
    transition.m_FullPath = VexraEngine::Animator::StringToHash(CV_LIT(u"Base.Walk -> Base.Run"));
    transition.m_UserName = VexraEngine::Animator::StringToHash(CV_LIT(u"start running"));
    transition.m_TransitionType = 2;
    EXPECT_TRUE(transition.IsName(CV_LIT(u"Walk -> Run")));
    EXPECT_TRUE(transition.IsName(CV_LIT(u"Base.Walk -> Base.Run")));
    // The user name has its own test and must not leak into IsName, which accepts the short and
    // the full path form.
    EXPECT_FALSE(transition.IsName(CV_LIT(u"start running")));
    EXPECT_TRUE(transition.IsUserName(CV_LIT(u"start running")));
    EXPECT_TRUE(transition.get_entry());
    EXPECT_FALSE(transition.get_exit());
}

TEST_F(AnimationRecordsManaged, ControllerParametersAreEqualOnlyWithAllFiveFields)
{
    // Only the integer default varies between the records, so an unequal result can come from that
    // field alone.
    auto make = [](int32_t defaultInt) {
        auto* parameter = cv::New<VexraEngine::AnimatorControllerParameter>();
        parameter->m_Name = CV_LIT(u"Speed");
        parameter->m_Type = 1;
        parameter->m_DefaultFloat = 0.5f;
        parameter->m_DefaultInt = defaultInt;
        return parameter;
    };
    VexraEngine::AnimatorControllerParameter* a = make(0);
    // Two separate objects compare equal, so equality goes by field values and not by reference.
    EXPECT_TRUE(a->Equals(make(0)));
    EXPECT_FALSE(a->Equals(make(1)));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_FALSE(a->Equals(cv::New<VexraEngine::AnimationEvent>()));
    // Defaults of 0 and 7 make the records unequal yet give the same hash, which is allowed: equal
    // records must share a hash, but unequal ones may too.
    EXPECT_EQ(a->GetHashCode(), make(7)->GetHashCode());
    auto* unnamed = cv::New<VexraEngine::AnimatorControllerParameter>();
    EXPECT_THROW(unnamed->GetHashCode(), System::NullReferenceException*);
}

// Same name and time hash the same; 0.0 and -0.0 differ (their bit patterns do); a null function
// name raises. The record readers log unless the animator fired the event.
TEST_F(AnimationRecordsManaged, AnimationEventsHashByNameAndTimeBits)
{
    auto make = [](float time) {
        auto* event = cv::New<VexraEngine::AnimationEvent>();
        event->m_FunctionName = CV_LIT(u"Step");
        event->m_Time = time;
        return event;
    };
    EXPECT_EQ(make(0.5f)->GetHashCode(), make(0.5f)->GetHashCode());
    EXPECT_NE(make(0.0f)->GetHashCode(), make(-0.0f)->GetHashCode());
    // The two times differ only in the sign bit, 0x00000000 against 0x80000000, and the hash moves
    // by exactly that much. Subtracting as unsigned keeps the wraparound defined.
    EXPECT_EQ(static_cast<uint32_t>(make(-0.0f)->GetHashCode()) - static_cast<uint32_t>(make(0.0f)->GetHashCode()), 0x80000000u);
    VexraEngine::AnimationEvent* unnamed = make(1.0f);
    unnamed->m_FunctionName = cv::Str();
    EXPECT_THROW(unnamed->GetHashCode(), System::NullReferenceException*);

    VexraEngine::AnimationEvent* event = make(0.25f);
    event->m_AnimatorStateInfo.m_Length = 2.0f;
    for (int32_t source : {0, 1, 2})
    {
        SCOPED_TRACE(source);
        event->m_Source = source;
        LogCapture log;
        // The stored record comes back for each source, including those where reading it logs.
        EXPECT_FLOAT_EQ(event->get_animatorStateInfo().m_Length, 2.0f);
        event->get_animatorClipInfo();
        event->get_animationState();
        // Source 0 logs for all three readers, source 1 for two and source 2 for one. The capture
        // is new on each pass, so counts do not add up.
        EXPECT_EQ(log.Count(), 3u - static_cast<size_t>(source));
    }
}

TEST_F(AnimationRecordsManaged, CurveFactoriesAndTheKeyframesTangentMode)
{
    VexraEngine::AnimationCurve* line = VexraEngine::AnimationCurve::Linear(0.0f, 1.0f, 2.0f, 5.0f);
    // The slope is (5 - 1) / (2 - 0) = 2, so at time 1 the line is at 1 + 2 * 1 = 3.
    EXPECT_FLOAT_EQ(line->Evaluate(1.0f), 3.0f);
    cv::Array<VexraEngine::Keyframe>* keys = line->get_keys();
    ASSERT_EQ(keys->Length(), 2);
    // Only the tangents facing the segment carry the slope; the outer ones stay 0.
    EXPECT_EQ((*keys)[0].m_InTangent, 0.0f);
    EXPECT_EQ((*keys)[0].m_OutTangent, 2.0f);
    EXPECT_EQ((*keys)[1].m_InTangent, 2.0f);
    EXPECT_EQ((*keys)[1].m_OutTangent, 0.0f);
    VexraEngine::AnimationCurve* ease = VexraEngine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(ease->Evaluate(0.5f), 0.5f);
    // A straight line would also pass through 0.5 at the middle, so the flat end tangent is what
    // tells the ease apart.
    EXPECT_EQ(ease->get_Item(1).m_InTangent, 0.0f);
    // Equal times: the slope is not finite, and no error is raised.
    VexraEngine::AnimationCurve* steep = VexraEngine::AnimationCurve::Linear(1.0f, 1.0f, 1.0f, 3.0f);
    // Here the slope is (3 - 1) / (1 - 1), a float division by zero that gives infinity.
    EXPECT_FALSE(std::isfinite(steep->GetKeys()->Elements()[0].m_OutTangent));
    // The native curves go now rather than with a later collection.
    for (VexraEngine::AnimationCurve* curve : {line, ease, steep})
        curve->Cleanup();

    VexraEngine::Keyframe key(1.0f, 2.0f);
    key.set_tangentMode(5);
    EXPECT_EQ(key.get_tangentMode(), 0);
    // The constructor taking just time and value leaves the outgoing tangent flat.
    EXPECT_EQ(key.get_outTangent(), 0.0f);
}
// The behaviour base declares both forms of each message: with and without the controller playable.
TEST_F(AnimationRecordsManaged, StateMachineBehavioursDeclareBothFormsOfEachMessage)
{
    const cv::Class* base = VexraEngine::StateMachineBehaviour::StaticClass();
    for (const char* message : {"OnStateEnter", "OnStateUpdate", "OnStateExit", "OnStateMove", "OnStateIK"})
    {
        // The lookup is by name and parameter count, so the longer form is told apart by its one
        // extra parameter.
        EXPECT_NE(cv::ClassOwnMethod(base, message, 3), nullptr) << message;
        EXPECT_NE(cv::ClassOwnMethod(base, message, 4), nullptr) << message;
    }
    for (const char* message : {"OnStateMachineEnter", "OnStateMachineExit"})
    {
        // The machine-level messages take one parameter fewer than the state messages in both
        // forms.
        EXPECT_NE(cv::ClassOwnMethod(base, message, 2), nullptr) << message;
        EXPECT_NE(cv::ClassOwnMethod(base, message, 3), nullptr) << message;
    }
}
}  // namespace
