// Animation playables evaluated by the test animator: mixer weights and their normalization, the
// empty mixer, override and additive layers with skeleton masks, clip playables without a clip,
// the pass-through of other playables, and the animation output's stages and consumer.
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Tests/TestAnimator.h"
#include "Runtime/AnimationEvaluation/AnimationValues.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"

using namespace orvane::animation;

namespace
{
// Curves: position of path 100 (3), float 500 (1), rotation of path 200 (4)[, the root's x (1)].
const char* const kClipA =
    "name A\nmuscle 0 1\ndense 2 9 1 0  1 0 0 1 0 0 0 1 0  1 0 0 1 0 0 0 1 2\nindex 7 8\n"
    "binding 100 1 4 0 0\nbinding 0 500 23 0 0\nbinding 200 2 4 0 0\nbinding 0 777 95 8 0";
// Two equal frames of eight values hold the clip still: position (3, 0, 0), float 2 and a quarter
// turn about y. It lacks clip A's ninth curve, the root's x.
const char* const kClipB =
    "name B\nmuscle 0 1\ndense 2 8 1 0  3 0 0 2 0 0.7071068 0 0.7071068  3 0 0 2 0 0.7071068 0 0.7071068\n"
    "binding 100 1 4 0 0\nbinding 0 500 23 0 0\nbinding 200 2 4 0 0";
// Position 100 at (5, 0, 0), float 3, rotation 200 a quarter turn about x; start values as the
// additive reference (float 1, rotation identity).
const char* const kClipC =
    "name C\nmuscle 0 1\ndense 2 8 1 0  5 0 0 3 0.7071068 0 0 0.7071068  5 0 0 3 0.7071068 0 0 0.7071068\n"
    "delta 0 0\ndelta 0 0\ndelta 0 0\ndelta 1 1\ndelta 0 0\ndelta 0 0\ndelta 0 0\ndelta 1 1\n"
    "binding 100 1 4 0 0\nbinding 0 500 23 0 0\nbinding 200 2 4 0 0";

// Builds small playable trees in a graph and lets a TestAnimator evaluate them, then reads the
// values, the written mask and the motion from the animator's output. The clips hold constant bone
// values that differ from one another, so a blended number tells which inputs contributed and by
// how much.
class AnimationPlayableTest : public ::testing::Test
{
protected:
    // The object model has to run before the graph and the clips are made.
    void SetUp() override
    {
        StartClipObjectModel();
        graph = PlayableGraph::Create();
        // The clips hold 1, 2 and 3 in this float, so a default of 10 stands out wherever an
        // unwritten value leaks into a blend.
        animator.m_FloatDefault = 10.0f;
    }
    // Takes things down against the order of use: the director first, then the animator's
    // bindings, then the clips they refer to, and the object model last.
    void TearDown() override
    {
        DirectorManager::Shutdown();
        animator.Unbind();
        for (AnimationClip* clip : clips)
            Object::Delete(clip);
        StopClipObjectModel();
    }

    // The fixture keeps the clip until TearDown, so a test may use it in several playables without
    // freeing it.
    AnimationClip* Clip(const char* text)
    {
        clips.push_back(ProduceClipFromSource(text));
        return clips.back();
    }

    // The float value (500) and the x of position 100 after one evaluation of the tree.
    float FloatValue() const { return animator.m_Output->values->m_FloatValues[0]; }
    float PositionX() const { return animator.m_Output->values->m_PositionValues[0].x; }
    // The mask tells a value that was written from one that merely holds a number in the array.
    bool FloatWritten() const { return animator.m_Output->mask->m_FloatValues[0] != 0; }

    std::vector<AnimationClip*> clips;
    PlayableGraph* graph = nullptr;
    TestAnimator animator;
};

// Blends clips A and B with weights that add up to 0.5. Normalized, the float is 0.4 + 1.2 = 1.6;
// otherwise the default fills the gap: 0.2 + 0.6 + 5 = 5.8.
TEST_F(AnimationPlayableTest, MixerWeightsWithAndWithoutNormalization)
{
    struct Case
    {
        bool normalize;
        float value, x;
    };
    // 0.2 and 0.3 become 0.4 and 0.6; without normalization the missing half is the default's
    // (float default 10, position default 0).
    const Case cases[] = {{true, 0.4f * 1 + 0.6f * 2, 0.4f * 1 + 0.6f * 3}, {false, 0.2f * 1 + 0.3f * 2 + 0.5f * 10, 0.2f * 1 + 0.3f * 3}};
    AnimationClip* a = Clip(kClipA);
    AnimationClip* b = Clip(kClipB);
    for (const Case& c : cases)
    {
        AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, c.normalize);
        // Port -1 appends an input, so the order of the Connect calls decides the index used for
        // the weights below.
        ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, a), mixer, 0, -1));
        ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, b), mixer, 0, -1));
        mixer->SetInputWeight(0, 0.2f);
        mixer->SetInputWeight(1, 0.3f);
        animator.Evaluate(*mixer);
        EXPECT_NEAR(FloatValue(), c.value, 1e-6f) << c.normalize;
        EXPECT_NEAR(PositionX(), c.x, 1e-6f) << c.normalize;
        const orvane::math::float4 q = animator.m_Output->values->m_QuaternionValues[0];
        // Quaternions blended by weight come out shorter than 1, the more so with weights that add
        // up to 0.5, so the result has to be brought back to unit length.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f) << "rotations normalized";
    }
}

// With no positive weight there is nothing to divide by when normalizing. The mixer must then
// clear the mask and the motion instead of leaving old contents behind.
TEST_F(AnimationPlayableTest, MixerWithoutPositiveWeightWritesNothingAndResetsMotion)
{
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, true);
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipA)), mixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipB)), mixer, 0, -1));
    mixer->SetInputWeight(0, 0.0f);
    mixer->SetInputWeight(1, 0.0f);
    // This first evaluation provides the constants and the output that the direct call below
    // reuses.
    animator.Evaluate(*mixer);
    ASSERT_TRUE(animator.m_Constant.isGenericWithRootMotion);
    EvaluationOutput& out = *animator.m_Output;
    // Fills the mask and the motion with non-zero contents, so the zeros checked later can come
    // only from the call under test.
    ValueArrayMaskFill(*out.mask, 1);
    out.motion->velocity.x = 5.0f;
    out.motion->motionX.t.x = 5.0f;
    AnimationEvaluationInput input;
    input.avatarInput = &animator.m_Input;
    AnimationEvaluationResult result{&out, false};
    // Calls the mixer directly on the prepared output, so nothing between the filling and the
    // checks can clean it.
    mixer->Evaluate(animator.m_Constant, input, result);
    EXPECT_EQ(out.mask->m_FloatValues[0], 0);
    EXPECT_EQ(out.mask->m_PositionValues[0], 0);
    EXPECT_EQ(out.mask->m_QuaternionValues[0], 0);
    EXPECT_EQ(out.motion->velocity.x, 0.0f);
    EXPECT_EQ(out.motion->motionX.t.x, 0.0f);
}

// Runs clip C alone or over clip A. Override replaces what the mask lets through, while additive
// adds C's difference from its reference, scaled by the layer's weight.
TEST_F(AnimationPlayableTest, LayersOverrideThroughSkeletonMasksAndAdditiveLayersAccumulate)
{
    AnimationClip* a = Clip(kClipA);
    AnimationClip* c = Clip(kClipC);
    struct Case
    {
        bool twoLayers, additive;
        float weight;
        bool masked;
        float value, x, rotationX;
    };
    // The sine of 45 degrees, the x part of a quarter turn about x. At additive weight 0.5 the
    // turn (h, 0, 0, h) becomes (0.5h, 0, 0, h), and normalizing gives 0.5 / sqrt(1.25) = 0.447.
    const float h = 0.7071068f;
    const Case cases[] = {
        // A alone through the fast path, then C over it: override (all, or through a mask of path
        // 200 that still lets the float through) and additive (C minus its reference, weighted;
        // a rotation's vector part scaled by the weight).
        {false, false, 1.0f, false, 1.0f, 1.0f, 0.0f},
        {true, false, 1.0f, false, 3.0f, 5.0f, h},
        {true, false, 1.0f, true, 3.0f, 1.0f, h},
        {true, true, 0.5f, false, 1.0f + 0.5f * (3.0f - 1.0f), 1.0f + 0.5f * 5.0f, 0.5f / std::sqrt(1.25f)},
        // One additive layer alone does not take the fast path: it adds to the defaults.
        {false, true, 1.0f, false, 10.0f + (3.0f - 1.0f), 5.0f, h},
    };
    for (const Case& k : cases)
    {
        AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(graph);
        // The additive case with a single layer needs C, as A has no additive reference in its
        // text.
        const bool aloneIsC = !k.twoLayers && k.additive;
        ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, aloneIsC ? c : a), layers, 0, -1));
        if (k.twoLayers)
        {
            ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, c), layers, 0, -1));
            // The weight is set on the mixer's input port, and the next check reads it from the
            // layer; the two must not drift apart.
            layers->SetInputWeight(1, k.weight);
            EXPECT_EQ(layers->GetLayer(1)->weight, k.weight) << "the layer mirrors its port";
        }
        EXPECT_EQ(layers->GetLayer(0)->weight, 1.0f);
        // The settings of the case go to the upper layer, or to the single one when there is no
        // other.
        const int32_t top = k.twoLayers ? 1 : 0;
        layers->GetLayer(top)->additive = k.additive;
        // The mask names path 200 alone, so the position at path 100 stays with clip A at 1
        // instead of C's 5.
        if (k.masked)
            layers->SetLayerSkeletonMask(top, {::SkeletonMaskElement{200, 1.0f}});
        animator.Evaluate(*layers, false);
        SCOPED_TRACE(testing::Message() << k.twoLayers << k.additive << k.weight << k.masked);
        EXPECT_NEAR(FloatValue(), k.value, 1e-5f);
        EXPECT_NEAR(PositionX(), k.x, 1e-5f);
        EXPECT_NEAR(animator.m_Output->values->m_QuaternionValues[0].x, k.rotationX, 1e-5f);
        // Holds in the masked case too, because a skeleton mask limits transforms and not plain
        // floats.
        EXPECT_TRUE(FloatWritten());
    }
}

// A null clip and a legacy clip must behave alike. The keep flag decides the rest: with it the
// playable marks nothing as written, without it the defaults are written.
TEST_F(AnimationPlayableTest, ClipPlayableWithoutAClipWritesNothingOrTheDefaults)
{
    AnimationClip* legacy = Clip("name legacy\nlegacy 1");
    for (AnimationClip* clip : {static_cast<AnimationClip*>(nullptr), legacy})
        for (bool keep : {true, false})
        {
            AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, false);
            // Clip A stays at weight 0 and contributes no values. It is there so that the animator
            // has a float and a position bound for the checks to read.
            ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipA)), mixer, 0, -1));
            AnimationClipPlayable* empty = AnimationClipPlayable::Create(graph, clip);
            empty->SetKeepUnanimatedValues(keep);
            ASSERT_TRUE(Playable::Connect(empty, mixer, 0, -1));
            mixer->SetInputWeight(0, 0.0f);
            animator.Evaluate(*mixer, false);
            // Confirms that a legacy clip is not bound either, so both clips of the loop take the
            // path without a clip.
            ASSERT_FALSE(empty->IsBound());
            const ValueArrayMask& mask = *animator.m_Output->mask;
            SCOPED_TRACE(testing::Message() << (clip != nullptr) << keep);
            EXPECT_EQ(mask.m_FloatValues[0], keep ? 0 : 1);
            EXPECT_EQ(mask.m_PositionValues[0], keep ? 0 : 1);
            if (!keep)
            {
                // These are the animator's defaults, 10 for the float and 0 for the position, not
                // clip A's 1.
                EXPECT_EQ(FloatValue(), 10.0f);
                EXPECT_EQ(PositionX(), 0.0f);
            }
        }
}

// The set counts only the curves up to the last varying one for a clip; a constant transform
// binding past them is still written from the clip's constants.
TEST_F(AnimationPlayableTest, ConstantTransformBindingsPastTheVaryingCurvesKeepTheirValues)
{
    // The position of path 100 varies through three dense curves; the position of path 200 comes
    // from the constants 7, 8 and 9.
    AnimationClip* clip = Clip("name still\nmuscle 0 1\ndense 2 3 1 0  0 0 0  1 1 1\nconstants 7 8 9\n"
                               "binding 100 1 4 0 0\nbinding 200 1 4 0 0");
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(graph, clip);
    animator.Evaluate(*playable);
    // Three varying curves are counted, and binding 1 is the first constant one. The value read
    // below, index 1, therefore lies past the counted curves.
    ASSERT_EQ(animator.m_Bindings->clipBindingSet->entries[0].curveCount, 3u);
    ASSERT_EQ(animator.m_Bindings->constantSplit, 1);
    const orvane::math::float3 p = animator.m_Output->values->m_PositionValues[1];
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 8.0f);
    EXPECT_EQ(p.z, 9.0f);
}

// Evaluates clip B, requests a capture and then gives the pose the whole weight. The result must
// repeat the values of the evaluation before.
TEST_F(AnimationPlayableTest, PosePlayableReplaysTheCapturedResult)
{
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, false);
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(graph, Clip(kClipB));
    AnimationPosePlayable* pose = AnimationPosePlayable::Create(graph);
    ASSERT_TRUE(Playable::Connect(clip, mixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(pose, mixer, 0, -1));
    // The pose has captured nothing yet, so it is kept out of the first mix.
    mixer->SetInputWeight(1, 0.0f);
    animator.Evaluate(*mixer);
    ASSERT_EQ(FloatValue(), 2.0f);
    pose->RequestCapture();
    // The clip is gone from the mix: the pose gives the captured values, written (not defaults).
    mixer->SetInputWeight(0, 0.0f);
    mixer->SetInputWeight(1, 1.0f);
    animator.Evaluate(*mixer, false);
    EXPECT_FALSE(pose->IsCapturePending());
    // The value 2 is clip B's, whose own weight is now 0. A pose that wrote nothing would give the
    // default 10.
    EXPECT_EQ(FloatValue(), 2.0f);
    EXPECT_EQ(PositionX(), 3.0f);
    EXPECT_TRUE(FloatWritten());
    EXPECT_NEAR(animator.m_Output->values->m_QuaternionValues[0].y, 0.7071068f, 1e-6f);
    EXPECT_TRUE(animator.m_Output->hasRootMotion == animator.m_Constant.isGenericWithRootMotion);
}

// Follows the time range a clip playable reports for firing events. PrepareTime takes a step, not
// a position: 1.9 followed by 0.2 stands at 2.1.
TEST_F(AnimationPlayableTest, ClipStatesCoverTheTimeSinceThePreviousAdvance)
{
    // A looping clip of 2 seconds with an event at 0.05, and the same clip without events.
    const char* const looping = "name step\nmuscle 0 2\nloop 1\ndense 2 1 0.5 0  0 1\nbinding 0 500 23 0 0\nevent 0.05 Step left";
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(graph, Clip(looping));
    // Advanced together with the other clip but without events, so it must never appear among the
    // collected states.
    AnimationClipPlayable* silent = AnimationClipPlayable::Create(graph, Clip("name quiet\nmuscle 0 2\nloop 1"));
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, false);
    ASSERT_TRUE(Playable::Connect(clip, mixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(silent, mixer, 0, -1));
    mixer->SetInputWeight(0, 0.0f);
    std::vector<AnimationClipState> states;
    mixer->CollectClipStates(states, 1.0f);
    EXPECT_TRUE(states.empty()) << "never advanced";

    // The first advance reports from just before the previous time, even at weight 0.
    for (AnimationClipPlayable* p : {clip, silent})
        p->PrepareTime(1.9);
    EXPECT_EQ(clip->GetClipEventFlags(), kClipEventsFromPreviousTime);
    mixer->CollectClipStates(states, 1.0f);
    // One state for two advanced clips: the clip without events is left out.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].clip, clip->GetAnimationClip());
    EXPECT_EQ(states[0].weight, 0.0f);
    // The range starts slightly below zero, so that an event at time 0 would lie inside the first
    // range.
    EXPECT_FLOAT_EQ(states[0].previousTime, -0.000001f);
    EXPECT_FLOAT_EQ(states[0].currentTime, 1.9f);

    // Later advances at weight 0 report nothing; with weight, across the loop's end the range
    // runs from 1.9 to 2.1: the event at 0.05 (2.05 in the range) fires once.
    for (AnimationClipPlayable* p : {clip, silent})
        p->PrepareTime(0.2);
    EXPECT_EQ(clip->GetAdvanceState(), 2);
    states.clear();
    mixer->CollectClipStates(states, 1.0f);
    EXPECT_TRUE(states.empty());
    mixer->SetInputWeight(0, 0.25f);
    // The weight passed in multiplies the input's own: 2.0 x 0.25 = 0.5. Nested mixers can hand
    // their share down this way.
    mixer->CollectClipStates(states, 2.0f);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_FLOAT_EQ(states[0].weight, 0.5f);
    EXPECT_NEAR(states[0].previousTime, 1.9f, 1e-5f);
    // The end is not wrapped to 0.1, so the range stays ascending across the loop and an event is
    // placed in it by adding the clip's length.
    EXPECT_NEAR(states[0].currentTime, 2.1f, 1e-5f);
    EXPECT_EQ(states[0].instanceID, clip->GetAnimationClip()->GetInstanceID());
}

// A generic rig whose root-motion bone is node 1 (path 100's position is its value): the clip's
// root motion is taken out of the bone, as the avatar's compensation does with the same motion.
TEST_F(AnimationPlayableTest, ClipPlayableCompensatesTheRootMotionBone)
{
    // The avatar is made by hand from this allocator pair, so the test must also destroy it, while
    // the clips and playables belong to the fixture.
    orvane::memory::ChainedAllocator blobs{MemLabel::Test};
    orvane::memory::OrvaneAllocator allocator{MemLabel::Test};
    // Builds a single chain: node i hangs below node i - 1, and the root gets the parent -1.
    auto chain = [&](uint32_t count) {
        orvane::skeleton::Skeleton* s = orvane::skeleton::AllocSkeleton(count, 0, blobs);
        for (uint32_t i = 0; i < count; ++i)
        {
            s->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
            s->m_ID[i] = 50 + i;
        }
        return s;
    };
    orvane::skeleton::Skeleton* skeleton = chain(3);
    orvane::skeleton::SkeletonPose* rest = orvane::skeleton::AllocXformPose(*skeleton, blobs);
    rest->m_X[1].t.y = 1.0f;
    rest->m_X[2].t.y = 0.5f;
    AvatarConstant* avatar = CreateAvatarConstant(skeleton, rest, rest, nullptr, chain(2), 1, orvane::math::xform{}, allocator);
    // Node 1 reads its position from value 0. The -1 entries say that it has no rotation and no
    // scale value.
    const SkeletonTQSMap indexes[3] = {{}, {0, -1, -1}, {}};

    // Over one second the bone goes from the origin to (1, 1, 0) and the root's x from 0 to 2. At
    // 0.5 s that is (0.5, 0.5, 0) and a root x of 1.
    AnimationClip* clip = Clip("name moving\nmuscle 0 1\ndense 2 4 1 0  0 0 0 0  1 1 0 2\nindex 7 3\n"
                               "binding 100 1 4 0 0\nbinding 0 1001 95 8 0");
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(graph, clip);
    playable->SetTime(0.5);
    animator.m_Avatar = avatar;
    animator.Evaluate(*playable);
    ASSERT_TRUE(animator.m_Constant.isGenericWithRootMotion);
    // Taken while the animator has no value indexes, so this is the bone's position before
    // compensation.
    const orvane::math::float3 plain = animator.m_Output->values->m_PositionValues[0];
    // A copy and not a reference, since the animator is bound again before the motion is used.
    const MotionOutput motion = *animator.m_Output->motion;
    EXPECT_NEAR(motion.motionX.t.x, 1.0f, 1e-6f);

    // The indexes tell the playable which value is the root-motion bone. They are set before Bind
    // so that the new binding takes them up.
    animator.m_ValueIndexes = indexes;
    animator.Bind(*playable);
    animator.Evaluate(*playable);
    const orvane::math::float3 compensated = animator.m_Output->values->m_PositionValues[0];
    // Starts from the uncompensated position; the avatar's own compensation then changes it in
    // place and gives the expected value.
    orvane::math::float3 expected[1] = {plain};
    orvane::math::float4 rotations[1];
    orvane::math::float3 scales[1];
    TransformValues values{expected, rotations, scales};
    orvane::skeleton::SkeletonPose* poseA = orvane::skeleton::AllocXformPose(*avatar->m_RootMotionSkeleton, blobs);
    orvane::skeleton::SkeletonPose* poseB = orvane::skeleton::AllocXformPose(*avatar->m_RootMotionSkeleton, blobs);
    Avatar::RootMotionBoneCompensation(*avatar, indexes, motion.motionX, values, *poseA, *poseB);
    EXPECT_NEAR(compensated.x, expected[0].x, 1e-6f);
    EXPECT_NEAR(compensated.y, expected[0].y, 1e-6f);
    // The bone's 0.5 minus the root's 1.0 gives -0.5, a second check that does not rely on the
    // avatar's function.
    EXPECT_NEAR(compensated.x, plain.x - 1.0f, 1e-5f) << "the root's move taken out of the bone";
    // The fixture's animator outlives the avatar and the local index array, so it is unbound and
    // both pointers are cleared before the avatar is destroyed.
    animator.Unbind();
    animator.m_Avatar = nullptr;
    animator.m_ValueIndexes = nullptr;
    DestroyAvatarConstant(avatar, allocator);
}

// A playable that is no animation playable has nothing to evaluate itself, so the mixer looks
// through it to its first input.
TEST_F(AnimationPlayableTest, OtherPlayablesPassTheirFirstInputThrough)
{
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, false);
    Playable* plain = VEXRA_NEW(Playable, MemLabel::Director)(3);
    // This playable is made with a plain allocation and not with a Create function, so it has to
    // be added to the graph by hand.
    graph->AddPlayable(plain);
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipB)), plain, 0, -1));
    ASSERT_TRUE(Playable::Connect(plain, mixer, 0, -1));
    EXPECT_NE(mixer->ResolveInput(0), nullptr);
    // The mixer has a single connection, so a port without one resolves to null.
    EXPECT_EQ(mixer->ResolveInput(1), nullptr);
    animator.Evaluate(*mixer);
    EXPECT_EQ(FloatValue(), 2.0f) << "weight 1: straight into the result";
    EXPECT_EQ(PositionX(), 3.0f);
}

// Stage numbers depend on the target's mode while playing: mode 1 uses stages 0 and 1, modes 0 and
// 2 use 3 and 4. When not playing, the mode makes no difference and the stages are 2 and 5.
TEST_F(AnimationPlayableTest, OutputStagesFollowTheTargetsUpdateModeAndPlaying)
{
    struct Case
    {
        int32_t mode;
        bool playing;
        int32_t evaluate, write;
    };
    const Case cases[] = {{0, true, 3, 4}, {2, true, 3, 4}, {1, true, 0, 1}, {0, false, 2, 5}, {1, false, 2, 5}, {2, false, 2, 5}};
    for (const Case& c : cases)
    {
        TestAnimator target(c.mode);
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "AnimatorOuput");
        output->SetTarget(&target);
        // The query is a function pointer, and a lambda may read a static without capturing it.
        static bool s_Playing;
        s_Playing = c.playing;
        AnimationPlayableOutput::SetPlayingQuery(+[] { return s_Playing; });
        std::vector<PlayableOutput::StageCallbackEntry> stages;
        output->GetStageCallbacks(stages);
        // Removes the query as soon as the stages are known, so the static answer of this test
        // does not reach later ones.
        AnimationPlayableOutput::SetPlayingQuery(nullptr);
        ASSERT_EQ(stages.size(), 2u);
        EXPECT_EQ(stages[0].stage, c.evaluate) << c.mode << c.playing;
        EXPECT_EQ(stages[1].stage, c.write) << c.mode << c.playing;
        // The output stays in the graph after this round, while the target is local, so the link
        // is cut before the target is destroyed.
        output->SetTarget(nullptr);
    }
}

// An animator learns of an output when it has both a target and a source, and forgets it on
// detaching. The second half checks in which director stages the passes run.
TEST_F(AnimationPlayableTest, OutputTellsItsTargetAboutSourcesAndDetaching)
{
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "AnimatorOuput");
    // The hash covers the 13 characters of the name as spelled, without the terminating zero.
    EXPECT_EQ(output->GetNameHash(), CRC32::Compute("AnimatorOuput", 13));
    TestAnimator other;
    output->SetTarget(&animator);
    EXPECT_TRUE(animator.m_Outputs.empty()) << "no source yet";
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(graph, Clip(kClipA));
    ASSERT_TRUE(output->SetSourcePlayable(clip));
    ASSERT_EQ(animator.m_Outputs.size(), 1u);
    output->DetachAnimator(&other);
    EXPECT_EQ(output->GetTarget(), &animator) << "not its target: nothing changes";
    output->DetachAnimator(&animator);
    EXPECT_EQ(output->GetTarget(), nullptr);
    EXPECT_TRUE(animator.m_Outputs.empty());
    // Through the director: the evaluate pass at stage 3 and the write pass at stage 4.
    output->SetTarget(&animator);
    graph->SetTimeUpdateMode(kUpdateGameTime);
    graph->Play();
    DirectorManager& director = DirectorManager::Get();
    director.ProcessCommands();
    director.BeginFrame(1.0f, 0.1f, 0.1f);
    for (int32_t stage = 2; stage <= 5; ++stage)
    {
        // Writes a marker into the list the animator uses for its passes, so the position of
        // "evaluate" and "write" between the markers shows the stage that ran them.
        animator.m_Passes.push_back("stage " + std::to_string(stage));
        director.RunStage(stage, true);
    }
    const std::vector<std::string> expected = {"stage 2", "stage 3", "evaluate", "stage 4", "write", "stage 5"};
    EXPECT_EQ(animator.m_Passes, expected);
    // The clip moved by the frame's 0.1 s exactly once, although four stages ran.
    EXPECT_NEAR(clip->GetTime(), 0.1, 1e-6);
    // The write stage uses the result of the evaluate stage and does not evaluate again.
    EXPECT_EQ(animator.m_Evaluations, 1);
}
}  // namespace

// A controller's layers give a layer mixer its masks: the top layer's skeleton mask keeps it off
// path 100 (floats pass regardless), and its body mask is the layer's. Without the controller the
// layer writes everything again.
TEST_F(AnimationPlayableTest, LayerConstantsGiveTheLayersTheirMasks)
{
    orvane::memory::ChainedAllocator blobs{MemLabel::Test};
    std::string error;
    // Both layers share machine 0. The top layer carries the body mask words 1 2 3 and a skeleton
    // mask with one entry.
    ControllerConstant* controller = ReadControllerSource(
        SplitSourceLines("machine Base\n  state Idle\nlayer Base machine 0 weight 1\n"
                         "layer Top machine 0 weight 1 mask 1 2 3\n  skeleton Any 1\n"),
        blobs, error);
    ASSERT_NE(controller, nullptr) << error;
    // The checks need the mask to name path 200, so its single entry gets that number in place of
    // the hash read from the source text.
    controller->m_LayerArray[1]->m_SkeletonMask->m_Data[0].m_PathHash = 200;
    AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(graph);
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipA)), layers, 0, -1));
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipC)), layers, 0, -1));
    layers->SetLayerConstants(controller);
    EXPECT_EQ(layers->GetLayerConstants(), controller);
    animator.Evaluate(*layers, false);
    EXPECT_NEAR(PositionX(), 1.0f, 1e-6f) << "path 100 kept from the base layer";
    EXPECT_NEAR(animator.m_Output->values->m_QuaternionValues[0].x, 0.7071068f, 1e-5f);
    // The float comes from clip C although its layer is masked, while the position stays at clip
    // A's 1.
    EXPECT_NEAR(FloatValue(), 3.0f, 1e-6f);
    const orvane::human::HumanPoseMask* body = layers->GetLayer(1)->bodyMask;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->word[0], 1u);
    EXPECT_EQ(body->word[1], 2u);
    EXPECT_EQ(body->word[2], 3u);

    // Returns to unmasked layers, where C's position of 5 wins. It also drops the pointer to a
    // controller that lives in the local allocator, before that goes away.
    layers->SetLayerConstants(nullptr);
    animator.Evaluate(*layers, false);
    EXPECT_NEAR(PositionX(), 5.0f, 1e-6f);
    EXPECT_EQ(layers->GetLayer(1)->bodyMask, nullptr);
}

// Each kind reports its managed class; the state machine's mixer reports the mixer's, starts in
// the built layout and mixes as a mixer; the offset playable evaluates its input.
TEST_F(AnimationPlayableTest, PlayableKindsReportTheirClassesAndEvaluate)
{
    AnimationClip* b = Clip(kClipB);
    AnimationStateMachineMixerPlayable* machineMixer = AnimationStateMachineMixerPlayable::Create(graph);
    AnimationOffsetPlayable* offset = AnimationOffsetPlayable::Create(graph);
    // Pairs a playable with the member of the class table it must report. The pose playable has no
    // entry of its own here and reports the general one.
    const struct
    {
        AnimationPlayable* playable;
        cv::Class* AnimationManagedClassTable::*entry;
    } kinds[] = {
        {AnimationClipPlayable::Create(graph, b), &AnimationManagedClassTable::animationClipPlayable},
        {AnimationMixerPlayable::Create(graph), &AnimationManagedClassTable::animationMixerPlayable},
        {machineMixer, &AnimationManagedClassTable::animationMixerPlayable},
        {AnimationLayerMixerPlayable::Create(graph), &AnimationManagedClassTable::animationLayerMixerPlayable},
        {offset, &AnimationManagedClassTable::animationOffsetPlayable},
        {AnimationPosePlayable::Create(graph), &AnimationManagedClassTable::animationPlayable},
    };
    for (const auto& k : kinds)
        EXPECT_TRUE(k.playable->ScriptClassEntry() == k.entry) << typeid(*k.playable).name();

    // A new state machine mixer starts with layout 2; the evaluation below runs with layout 0.
    EXPECT_EQ(machineMixer->GetLayout(), 2);
    machineMixer->SetLayout(0);
    EXPECT_EQ(machineMixer->GetLayout(), 0);
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipA)), machineMixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, b), machineMixer, 0, -1));
    machineMixer->SetInputWeight(0, 0.5f);
    machineMixer->SetInputWeight(1, 0.5f);
    animator.Evaluate(*machineMixer);
    // Equal weights of clips A and B give 0.5 + 1.0 = 1.5, the same as an ordinary mixer.
    EXPECT_NEAR(FloatValue(), 0.5f * 1 + 0.5f * 2, 1e-6f);

    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, b), offset, 0, -1));
    // The offset is kept and can be read back, but the position at path 100 stays at clip B's 3:
    // bone values pass through unchanged.
    offset->SetPosition({1.0f, 2.0f, 3.0f, 0.0f});
    animator.Evaluate(*offset);
    EXPECT_EQ(FloatValue(), 2.0f);
    EXPECT_EQ(PositionX(), 3.0f);
    EXPECT_EQ(offset->GetPosition().y, 2.0f);
}

// A stored rotation comes back at unit length, and one too short to have a direction comes back as
// the identity. The limit for the squared length lies between 1e-32 and 1e-20.
TEST_F(AnimationPlayableTest, OffsetRotationIsNormalizedOrTheIdentity)
{
    const struct
    {
        orvane::math::float4 stored, expected;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{1e-16f, 0, 0, 0}, {0, 0, 0, 1}},  // squared length 1e-32
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
        {{0, 0, -1e-10f, 0}, {0, 0, -1, 0}},  // squared length 1e-20: still a rotation
    };
    AnimationOffsetPlayable* offset = AnimationOffsetPlayable::Create(graph);
    // Read before anything is stored, so the identity is also the starting value.
    EXPECT_EQ(offset->GetRotation().w, 1.0f);
    for (const auto& c : cases)
    {
        offset->SetRotation(c.stored);
        const orvane::math::float4 q = offset->GetRotation();
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
    }
}

// A looping clip of 2 seconds advanced from clip time 1.0 while its state machine's transition
// runs: with the clamp flag the range ends where the transition ends (normalized start, duration
// in seconds or normalized), an end on a cycle's end fires nothing, and a previous time past the
// end comes down to it.
TEST_F(AnimationPlayableTest, ClipStatesEndWithTheTransitionInProgress)
{
    const char* const looping = "name step\nmuscle 0 2\nloop 1\ndense 2 1 0.5 0  0 1\nbinding 0 500 23 0 0\nevent 0.05 Step left";
    AnimationClip* clip = Clip(looping);
    // The start is a share of the 2 s clip. In the third case 0.5 x 2 + 1.0 = 2.0 lies before 1.0
    // + 1.5 = 2.5 and cuts the range; in the fourth 0.25 x 2 + 0.2 = 0.7 lies below the previous
    // 1.0, so both ends become 0.7.
    const struct
    {
        float advance, transitionStart, duration;
        bool fixed, clamp;
        float previous, current;
        bool fire;
    } cases[] = {
        {0.6f, 0.5f, 0.25f, false, true, 1.0f, 1.5f, true},   // end 1.0 + 0.25 x 2
        {0.6f, 0.5f, 1.0f, true, true, 1.0f, 1.6f, true},     // end 2.0 not reached
        {1.5f, 0.5f, 1.0f, true, true, 1.0f, 2.0f, false},    // end on the cycle's end
        {0.6f, 0.25f, 0.2f, true, true, 0.7f, 0.7f, true},    // end 0.7 below the previous time
        {0.6f, 0.5f, 0.25f, false, false, 1.0f, 1.6f, true},  // no clamp flag
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.advance << " " << c.transitionStart << " " << c.duration << " " << c.fixed);
        AnimationClipPlayable* playable = AnimationClipPlayable::Create(graph, clip);
        // The first step brings the clip to 1.0 and the second makes the range to test, from 1.0
        // to 1.0 plus the case's advance.
        playable->PrepareTime(1.0);
        playable->PrepareTime(c.advance);
        // Without the flag the transition below is still supplied, which shows that the flag and
        // not the data causes the cut.
        if (c.clamp)
            playable->SetClipEventFlags(kClipEventsClampToTransition);
        StateMachineMemory memory;
        memory.m_TransitionStartTime = c.transitionStart;
        memory.m_TransitionDuration = c.duration;
        memory.m_FixedTransition = c.fixed;
        // Raw words with a float among them: the state's speed of 1 goes into word 2 of the second
        // record, copied as bits because a plain assignment would convert it to an integer.
        uint32_t records[2][4] = {};
        const float stateSpeed = 1.0f;
        std::memcpy(&records[1][2], &stateSpeed, sizeof(stateSpeed));
        playable->SetStateInfo(records, 0, &memory);
        std::vector<AnimationClipState> states;
        playable->CollectClipStates(states, 1.0f);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_NEAR(states[0].previousTime, c.previous, 1e-5f);
        EXPECT_NEAR(states[0].currentTime, c.current, 1e-5f);
        EXPECT_EQ(states[0].fire, c.fire);
    }
}

// A target match samples the clip again at the target's normalized time: the root follows the
// motion transform there, the body the body root; without a target the transform stays reset.
TEST_F(AnimationPlayableTest, TargetMatchTakesTheClipAtTheTargetTime)
{
    // Clip A's root x runs from 0 to 2 in one second, so it is 1.5 at the target time 0.75 and 0.5
    // at the current time 0.25.
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(graph, Clip(kClipA));
    playable->SetTime(0.75);
    animator.Evaluate(*playable, false);
    ASSERT_TRUE(animator.m_Constant.isGenericWithRootMotion);
    // Copied now, because the evaluations below write into the animator's output again.
    const MotionOutput there = *animator.m_Output->motion;
    // Guards the test itself: with no root motion at the target time, a transform left at its
    // reset value would pass as a match.
    ASSERT_GT(std::fabs(there.motionX.t.x), 0.1f);
    const struct
    {
        int32_t index;
        orvane::math::float3 expected;
    } cases[] = {
        {-1, {}},
        {AnimationClipPlayable::kTargetRoot, there.motionX.t},
        {AnimationClipPlayable::kTargetBody, there.rootX.t},
        {AnimationClipPlayable::kTargetLeftHand, there.motionX.t},  // no goals on a generic rig
    };
    playable->SetTime(0.25);
    for (const auto& c : cases)
    {
        animator.m_Input.targetIndex = c.index;
        animator.m_Input.targetTime = 0.75f;
        animator.Evaluate(*playable, false);
        const orvane::math::xform& target = animator.m_Output->motion->targetX;
        EXPECT_NEAR(target.t.x, c.expected.x, 1e-6f) << c.index;
        EXPECT_NEAR(target.t.y, c.expected.y, 1e-6f) << c.index;
        EXPECT_NEAR(target.t.z, c.expected.z, 1e-6f) << c.index;
        // The current 0.5 must differ from the target's 1.5, or the clip would have been sampled
        // at the wrong time.
        EXPECT_NE(animator.m_Output->motion->motionX.t.x, target.t.x) << "the current time's motion differs";
    }
    // Puts the fixture's input back to the value that asks for no target.
    animator.m_Input.targetIndex = -1;
}

// A blend's temporaries (the mixer's weights and input output) come from the job temporary
// allocator while its inputs evaluate, and are gone when the evaluation returns.
TEST_F(AnimationPlayableTest, EvaluationTemporariesComeFromTheJobTemporaryAllocator)
{
    BaseAllocator* jobTemporaries = GetMemoryManager().AllocatorForLabel(MemLabel::TempJobAlloc);
    ASSERT_NE(jobTemporaries, nullptr);
    // The check reads the byte count of one particular allocator. Where the label is served by
    // another one, the figures would mean nothing, so the test is skipped.
    if (std::string(jobTemporaries->GetName()) != "ALLOC_TEMP_JOB")
        GTEST_SKIP() << "job temporaries on the system heap";
    // An input that notes what the job temporaries hold while it evaluates.
    struct Probe : AnimationPlayable
    {
        void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                      AnimationEvaluationResult& result) override
        {
            // Read while the mixer is still in its own Evaluate, the one moment at which its
            // temporaries can be seen.
            used = GetMemoryManager().AllocatorForLabel(MemLabel::TempJobAlloc)->UsedBytes();
            AnimationPlayable::Evaluate(constant, input, result);
        }
        size_t used = 0;
    };
    Probe* probe = VEXRA_NEW(Probe, MemLabel::Director)();
    graph->AddPlayable(probe);
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(graph, true);
    ASSERT_TRUE(Playable::Connect(AnimationClipPlayable::Create(graph, Clip(kClipA)), mixer, 0, -1));
    ASSERT_TRUE(Playable::Connect(probe, mixer, 0, -1));
    // Both inputs need a positive weight for a real blend; a mixer can skip the temporaries when
    // it has nothing to mix.
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetInputWeight(1, 0.5f);
    // Binding comes before the first reading, so memory it may take does not count as a temporary
    // of the evaluation.
    animator.Bind(*mixer);
    const size_t before = jobTemporaries->UsedBytes();
    animator.Evaluate(*mixer);
    EXPECT_GT(probe->used, before + sizeof(EvaluationOutput));
    // An exact match with the first reading means that the evaluation gave back what it took.
    EXPECT_EQ(jobTemporaries->UsedBytes(), before);
}
