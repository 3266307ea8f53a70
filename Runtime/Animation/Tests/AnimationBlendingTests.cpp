// Curve binding and blending: what binds to what, the layer weights, the writes of positions,
// rotations, scales, floats, active flags and materials, additive states and notifications.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Parsing splits an attribute into an optional "[n]." slot prefix, a property name and an optional
// suffix after the dot. The suffix picks both the kind and the component: r, g, b, a or x, y, z, w
// style letters give a vector, sx, sy, ox, oy give a scale-offset, and no suffix gives a plain
// float.
TEST(MaterialAttributeTest, NamesComponentsAndSlotsParseAsTheBindingKindsSay)
{
    struct Case
    {
        const char* attribute;
        bool binds;
        int32_t slot;
        const char* name;
        uint32_t kind;
        int32_t component;
    };
    // The last three rows must be refused: q is no component letter, "[2]_Color" lacks the dot
    // after its slot, and "red" is longer than one letter. Their slot, name, kind and component
    // are fillers that are not compared.
    const Case cases[] = {
        {"_Color.r", true, 0, "_Color", kBoundMaterialVector, 0},
        {"[1]._Color.r", true, 1, "_Color", kBoundMaterialVector, 0},
        {"_Color.a", true, 0, "_Color", kBoundMaterialVector, 3},
        {"_Color.g", true, 0, "_Color", kBoundMaterialVector, 1},
        {"_Dir.z", true, 0, "_Dir", kBoundMaterialVector, 2},
        {"_MainTex_ST.sx", true, 0, "_MainTex_ST", kBoundMaterialScaleOffset, 0},
        {"_MainTex_ST.sy", true, 0, "_MainTex_ST", kBoundMaterialScaleOffset, 1},
        {"_MainTex_ST.ox", true, 0, "_MainTex_ST", kBoundMaterialScaleOffset, 2},
        {"_MainTex_ST.oy", true, 0, "_MainTex_ST", kBoundMaterialScaleOffset, 3},
        {"_Glossiness", true, 0, "_Glossiness", kBoundMaterialFloat, 0},
        {"_Color.q", false, 0, "", 0, 0},
        {"[2]_Color", false, 0, "", 0, 0},
        {"_Color.red", false, 0, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        MaterialAttribute parsed;
        ASSERT_EQ(ParseMaterialAttribute(c.attribute, parsed), c.binds) << c.attribute;
        // For a refused attribute the test makes no demand on what the parser left in parsed.
        if (!c.binds)
            continue;
        EXPECT_EQ(parsed.slot, c.slot) << c.attribute;
        EXPECT_EQ(parsed.name, c.name) << c.attribute;
        EXPECT_EQ(parsed.kind, c.kind) << c.attribute;
        EXPECT_EQ(parsed.component, c.component) << c.attribute;
    }
}

// The key depends on both inputs: one path with two channels gives two keys, and so does one
// channel on two paths. The lower bound of 2 keeps the values 0 and 1 out of the range of real
// keys.
TEST(CurveIDHashTest, HashesAreNeverZeroOrOneAndDependOnPathAndAttribute)
{
    const core::string bone("Bone1");
    EXPECT_NE(ComputeCurveIDHash(bone, "m_LocalPosition"), ComputeCurveIDHash(bone, "m_LocalRotation"));
    EXPECT_NE(ComputeCurveIDHash(bone, "m_LocalPosition"), ComputeCurveIDHash(core::string(""), "m_LocalPosition"));
    EXPECT_GE(ComputeCurveIDHash(core::string(""), ""), 2u);
}

class AnimationBlendingTest : public LegacyAnimationTest
{
protected:
    // A loop clip holding value v on the given channel of path over [0, 1].
    AnimationClip& ConstantClip(const char* name, const char* path, const char* channel, Vector3f v)
    {
        // Looping keeps the state running however far a test advances the clock, so the constant
        // value stays applied.
        AnimationClip& clip = NewLegacyClip(name, kWrapModeLoop);
        Vector3Curve curve;
        curve.path = path;
        // Equal keys at both ends give v at whatever time the clip is sampled, so callers need not
        // work out the state's exact time.
        curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, v));
        curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, v));
        // Whatever channel name is neither "position" nor "scale" lands in the Euler curves, with
        // v read as degrees, so callers must spell the first two exactly.
        if (std::strcmp(channel, "position") == 0)
            clip.GetPositionCurves().push_back(curve);
        else if (std::strcmp(channel, "scale") == 0)
            clip.GetScaleCurves().push_back(curve);
        else
            clip.GetEulerCurves().push_back(curve);
        // Loading comes after the curve is in place. A test that adds or edits curves on the
        // returned clip calls Loaded again before the next sample.
        Loaded(clip);
        return clip;
    }
    // The quaternion counterpart of ConstantClip: q is stored as given, sign included, which lets
    // a test supply q and -q as two different clips.
    AnimationClip& RotationClip(const char* name, const char* path, Quaternionf q)
    {
        AnimationClip& clip = NewLegacyClip(name, kWrapModeLoop);
        QuaternionCurve curve;
        curve.path = path;
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, q));
        clip.GetRotationCurves().push_back(curve);
        Loaded(clip);
        return clip;
    }
    AnimationClip& FloatClip(const char* name, const char* path, int32_t classID, const char* attribute, float v)
    {
        AnimationClip& clip = NewLegacyClip(name, kWrapModeLoop);
        FloatCurve curve;
        curve.path = path;
        curve.attribute = attribute;
        // Callers pass the class number as stored clips write it, such as 1, 25 or 114, and it is
        // resolved here before it goes into the curve.
        curve.classID = ResolveStoredClassID(classID);
        curve.curve.AddKey(Keyframe(0.0f, v));
        curve.curve.AddKey(Keyframe(1.0f, v));
        clip.GetFloatCurves().push_back(curve);
        Loaded(clip);
        return clip;
    }
    // Reads a legacy clip from its text lines, plays it alone on a and samples it at time: the
    // clip, or nullptr (with a test failure) when the text does not read.
    AnimationClip* PlaySourceAt(Animation& a, const char* name, const std::vector<std::string>& source, double time)
    {
        std::vector<std::pair<int, std::string>> lines;
        // Lines are numbered from 1 for the reader: the size is taken before the element is added,
        // so the first line gets 0 + 1 and the third gets 2 + 1.
        for (const std::string& line : source)
            lines.emplace_back(static_cast<int>(lines.size()) + 1, line);
        // The name is used again below by Play and GetState, so callers give the same one here and
        // in the "name" line of the text.
        AnimationClip& clip = NewLegacyClip(name);
        core::string error;
        if (!ReadAnimationClipSource(lines, clip, error))
        {
            ADD_FAILURE() << error.c_str();
            return nullptr;
        }
        Loaded(clip);
        a.AddClip(clip);
        a.Play(name, kPlayStopSameLayer);
        // The time is set after Play and followed by Sample rather than a frame advance, so the
        // pose belongs to exactly this time.
        a.GetState(name)->SetTime(time);
        a.Sample();
        return &clip;
    }
    static void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    static void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
    {
        // A unit quaternion and its negation describe the same rotation, so their dot product may
        // be 1 or -1. Taking the absolute value accepts both.
        EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-5f);
    }
};

// ComputeLayerWeights is called directly on hand-built states, listed from the top layer down.
// Within a case the results add up to 1 unless no state has any weight.
TEST_F(AnimationBlendingTest, LayerWeightsTakeFromTheTopLayerDownAndSumToOne)
{
    struct StateSpec
    {
        int32_t layer;
        float weight;
        bool takesPart;
    };
    struct Case
    {
        const char* name;
        std::vector<StateSpec> states;
        std::vector<float> expected;
    };
    // With a top weight of 0.25, the layer below gets the remaining 0.75 times its own weight of
    // 1. In the groups case the middle state takes no part, but the third state has the same layer
    // as it and so opens no new group. It shares with layer 2 instead: 0.5 / (0.5 + 1.0) = 1/3 and
    // 1.0 / 1.5 = 2/3. A total of zero leaves 0 and must not be divided by.
    const Case cases[] = {
        {"one state at half weight", {{0, 0.5f, true}}, {1.0f}},
        {"a full top layer", {{1, 1.0f, true}, {0, 1.0f, true}}, {1.0f, 0.0f}},
        {"a quarter top layer", {{1, 0.25f, true}, {0, 1.0f, true}}, {0.25f, 0.75f}},
        {"one layer shared", {{0, 1.0f, true}, {0, 1.0f, true}}, {0.5f, 0.5f}},
        {"groups compare with the state just before", {{2, 0.5f, true}, {1, 1.0f, false}, {1, 1.0f, true}},
         {1.0f / 3.0f, 0.0f, 2.0f / 3.0f}},
        {"nothing weighs", {{0, 0.0f, true}}, {0.0f}},
    };
    AnimationClip& clip = NewLegacyClip("c");
    for (const Case& c : cases)
    {
        // The vector gets its final size here because the loop below keeps pointers to its
        // elements, and growing it later would invalidate them.
        std::vector<AnimationState> states(c.states.size());
        std::vector<AnimationState*> pointers;
        // The function takes a pointer to bool, which std::vector<bool> cannot supply because it
        // packs its elements into bits.
        std::unique_ptr<bool[]> takesPart(new bool[c.states.size()]);
        for (size_t i = 0; i < c.states.size(); ++i)
        {
            states[i].Init("s", &clip, kWrapModeLoop, false, 0.0);
            states[i].SetLayer(c.states[i].layer);
            states[i].SetWeight(c.states[i].weight);
            takesPart[i] = c.states[i].takesPart;
            pointers.push_back(&states[i]);
        }
        std::vector<float> weights(c.states.size());
        ComputeLayerWeights(pointers.data(), takesPart.get(), static_cast<int32_t>(pointers.size()), weights.data());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-6f) << c.name << " " << i;
    }
}

// Each record keeps its binding key; a path edited after a bind takes effect at the clip's next
// load, which lets the keys go with the range.
TEST_F(AnimationBlendingTest, ACurveWhosePathWasEditedBindsItsNewPathAfterTheClipReloads)
{
    Animation& a = MakeCube();
    AnimationClip& clip = ConstantClip("Move", "Bone1", "position", Vector3f(1, 2, 3));
    a.AddClip(clip);
    a.Play("Move", kPlayStopSameLayer);
    Advance(a, 0.1);
    ExpectNear(Bone("Bone1").GetLocalPosition(), Vector3f(1, 2, 3));
    // The key is read after the first frame, since binding is what fills curveIDHash.
    EXPECT_EQ(clip.GetPositionCurves()[0].curveIDHash, ComputeCurveIDHash(core::string("Bone1"), "m_LocalPosition"));

    clip.GetPositionCurves()[0].path = "Bone1/Bone2";
    Loaded(clip);
    // The state is still playing, so no second Play is needed: this frame binds the reloaded clip
    // and writes to Bone2.
    Advance(a, 0.1);
    ExpectNear(Bone("Bone1/Bone2").GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(clip.GetPositionCurves()[0].curveIDHash,
              ComputeCurveIDHash(core::string("Bone1/Bone2"), "m_LocalPosition"));
}

// Five states play at once, but each curve shares its weight only among the states that animate
// it. A and B therefore take nothing from Big, which alone drives the scale of Bone3.
TEST_F(AnimationBlendingTest, PositionsRotationsAndScalesBlendByWeight)
{
    Animation& a = MakeCube();
    const Quaternionf q = EulerToQuaternion(Vector3f(0.0f, 1.0f, 0.0f));
    // Negating all four components gives the same rotation with the opposite sign. Added up as
    // they stand, q and -q at equal weight would cancel to zero, so the blend has to bring them to
    // one sign first.
    const Quaternionf minusQ(-q.x, -q.y, -q.z, -q.w);
    a.AddClip(ConstantClip("A", "Bone1", "position", Vector3f(2, 0, 0)));
    a.AddClip(ConstantClip("B", "Bone1", "position", Vector3f(0, 4, 0)));
    a.AddClip(RotationClip("Q", "Bone1/Bone2", q));
    a.AddClip(RotationClip("MinusQ", "Bone1/Bone2", minusQ));
    a.AddClip(ConstantClip("Big", "Bone1/Bone2/Bone3", "scale", Vector3f(3, 3, 3)));
    // A fade length of 0 puts the target weight in force at once, so the first frame already
    // blends with the final weights.
    a.Blend("A", 1.0f, 0.0f);
    a.Blend("B", 1.0f, 0.0f);
    a.Blend("Q", 0.5f, 0.0f);
    a.Blend("MinusQ", 0.5f, 0.0f);
    a.Blend("Big", 0.5f, 0.0f);
    Advance(a, 0.1);
    // Equal weights normalise to 0.5 each: 0.5 * (2, 0, 0) + 0.5 * (0, 4, 0) = (1, 2, 0).
    ExpectNear(Bone("Bone1").GetLocalPosition(), Vector3f(1, 2, 0));
    ExpectSameRotation(Bone("Bone1/Bone2").GetLocalRotation(), q);
    // One state at half weight: its full value.
    ExpectNear(Bone("Bone1/Bone2/Bone3").GetLocalScale(), Vector3f(3, 3, 3));
    // Only the top-most animated transform of each branch is notified, with every channel.
    ASSERT_EQ(a.GetAnimatedTransforms().size(), 1u);
    EXPECT_EQ(a.GetAnimatedTransforms()[0], &Bone("Bone1"));
    EXPECT_EQ(a.GetAnimatedChannels(), uint32_t(kPositionChanged | kRotationChanged | kScaleChanged));
}

// Euler curves hold degrees while the axis-angle helper takes radians, so 90 about y is matched
// against 1.5707963, half of pi.
TEST_F(AnimationBlendingTest, EulerCurvesWriteTheRotationOfTheSameAngles)
{
    Animation& euler = MakeCube();
    euler.AddClip(ConstantClip("E", "Bone1", "euler", Vector3f(0, 90, 0)));
    euler.Play("E", kPlayStopSameLayer);
    Advance(euler, 0.1);
    // The result is copied before the second cube is made, because Bone is used for that cube from
    // then on.
    const Quaternionf fromEuler = Bone("Bone1").GetLocalRotation();

    Animation& quaternion = MakeCube();
    quaternion.AddClip(RotationClip("R", "Bone1", AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f)));
    quaternion.Play("R", kPlayStopSameLayer);
    Advance(quaternion, 0.1);
    ExpectSameRotation(fromEuler, Bone("Bone1").GetLocalRotation());
}

// The additive value of Lean at time 0.5 is 1, so x should be 1 + clamp(weight, 0, 1): weight 2
// gives 2, 0.5 gives 1.5 and -1 gives 1. Base keeps its full share although Lean sits on layer 5,
// since an additive state takes no weight from the layers below.
TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirClampedWeightAfterTheBlend)
{
    struct Case
    {
        float weight;
        float expectedX;
    };
    for (const Case& c : {Case{1.0f, 2.0f}, Case{2.0f, 2.0f}, Case{0.5f, 1.5f}, Case{-1.0f, 1.0f}})
    {
        Animation& a = MakeCube();
        a.AddClip(ConstantClip("Base", "Bone1", "position", Vector3f(1, 0, 0)));
        AnimationClip& lean = NewLegacyClip("Lean", kWrapModeLoop);
        Vector3Curve rise;
        rise.path = "Bone1";
        rise.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        rise.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(2, 0, 0)));   // 1 at half time
        lean.GetPositionCurves().push_back(rise);
        Loaded(lean);
        a.AddClip(lean);
        a.Play("Base", kPlayStopSameLayer);
        AnimationState& additive = *a.GetState("Lean");
        additive.SetBlendMode(kBlendAdditive);
        additive.SetLayer(5);
        // Lean is enabled directly instead of through Play, so it joins Base with precisely the
        // weight and time set in the next two lines.
        additive.SetEnabled(true, GetAnimationCurrentTime());
        additive.SetWeight(c.weight);
        additive.SetTime(0.5);
        a.Sample();
        EXPECT_NEAR(Bone("Bone1").GetLocalPosition().x, c.expectedX, 1e-5f) << c.weight;
    }
}

TEST_F(AnimationBlendingTest, ActiveFlagsFloatFieldsAndMaterialsAreWritten)
{
    Animation& a = MakeCube();
    TestRenderer& renderer =
        *static_cast<TestRenderer*>(AddComponent(Bone("Bone1").GetGameObject(), TestRenderer::GetClassTypeStatic()));
    // Two materials make slots 0 and 1 valid, which puts the "[2]" curve below just past the end.
    renderer.materialCount = 2;
    AnimationClip& clip = FloatClip("Props", "Bone1/Bone2", 1, "m_IsActive", 0.0f);
    for (auto [attribute, value] : {std::pair{"_Color.a", 0.25f}, std::pair{"[1]._MainTex_ST.oy", 0.5f},
                                    std::pair{"[2]._Color.r", 1.0f}, std::pair{"_Glossiness", 0.75f}})
    {
        FloatCurve curve;
        curve.path = "Bone1";
        curve.attribute = attribute;
        curve.classID = ResolveStoredClassID(25);
        // One key is enough here: the curve has that value at every time.
        curve.curve.AddKey(Keyframe(0.0f, value));
        clip.GetFloatCurves().push_back(curve);
    }
    // FloatClip loaded the clip while it held a single curve, so it is loaded again now that the
    // four renderer curves have been added.
    Loaded(clip);
    a.AddClip(clip);
    a.Play("Props", kPlayStopSameLayer);
    Advance(a, 0.1);
    EXPECT_FALSE(Bone("Bone1/Bone2").GetGameObject().IsActive());
    // Slot 2 is past the renderer's two materials: nothing written for it.
    ASSERT_EQ(renderer.writes.size(), 3u);
    const int32_t color = ShaderPropertyName::Find("_Color");
    EXPECT_EQ(renderer.writes[0].slot, 0);
    EXPECT_EQ(renderer.writes[0].property, color);
    EXPECT_EQ(renderer.writes[0].kind, 11);
    EXPECT_EQ(renderer.writes[0].component, 3);
    EXPECT_EQ(renderer.writes[0].value, 0.25f);
    EXPECT_EQ(renderer.writes[1].slot, 1);
    EXPECT_EQ(renderer.writes[1].kind, 12);
    EXPECT_EQ(renderer.writes[1].component, 3);
    EXPECT_EQ(renderer.writes[2].kind, 10);
    EXPECT_EQ(renderer.writes[2].property, ShaderPropertyName::Find("_Glossiness"));
}

// A component with a float and a bool field, bound through the generic binder.
struct ScriptFields
{
    float speed = 0.0f;
    // The bool field is a byte, and the kBoundBool write through a raw pointer stores 0 or 1 in
    // it.
    uint8_t armed = 0;
};
// A bound curve keeps the address of the field it writes, so the fields must outlive the binding.
// A global does, and it also lets the test read the results without finding a component.
ScriptFields gFields;
// The binder's contract: on success it fills in kind, value and target and returns true. Returning
// false leaves the curve as kBoundNone, as the "unknown" curve shows.
bool BindTestFields(Transform& transform, const ClassType*, const core::string& attribute, MonoScript*,
                    AnimationBoundCurve& bound)
{
    if (attribute == "speed")
    {
        bound.kind = kBoundFloat;
        bound.value = &gFields.speed;
    }
    else if (attribute == "armed")
    {
        bound.kind = kBoundBool;
        bound.value = &gFields.armed;
    }
    else
        return false;
    // The target is the game object that owns the curve's path, while value points into gFields.
    bound.target = &transform.GetGameObject();
    return true;
}

TEST_F(AnimationBlendingTest, OtherClassesBindThroughTheGenericBinder)
{
    // The binder is installed before the first frame because that is when the curves are bound.
    SetAnimationGenericCurveBinder(&BindTestFields);
    Animation& a = MakeCube();
    AnimationClip& clip = FloatClip("Fields", "Bone1", 114, "speed", 2.5f);
    for (auto [attribute, value] : {std::pair{"armed", 0.002f}, std::pair{"unknown", 1.0f}})
    {
        // The curve is copied into a local first, so path and class carry over and the later
        // push_back cannot disturb it. Only the attribute and both key values change.
        FloatCurve curve = clip.GetFloatCurves()[0];
        curve.attribute = attribute;
        curve.curve.GetKey(0).value = curve.curve.GetKey(1).value = value;
        clip.GetFloatCurves().push_back(curve);
    }
    Loaded(clip);
    a.AddClip(clip);
    a.Play("Fields", kPlayStopSameLayer);
    Advance(a, 0.1);
    EXPECT_EQ(gFields.speed, 2.5f);
    EXPECT_EQ(gFields.armed, 1) << "a float outside [-0.001, 0.001] writes true";
    ASSERT_EQ(a.GetBoundCurves().size(), 3u);
    // An attribute the binder refuses still takes its place in the list, so bound indices keep
    // matching curve indices.
    EXPECT_EQ(a.GetBoundCurves()[2].kind, kBoundNone);
    // The binder is shared by all Animation components, so it is removed again before other tests
    // run.
    SetAnimationGenericCurveBinder(nullptr);
}

// Stored fields of Transform and GameObject named by their paths: position and scale components
// go through the transform's setters (the written value is what the transform reports) and only
// the top-most animated transform is notified; non-float fields and names the stored layout
// lacks bind nothing. A lone rotation component keeps the other components of the rotation.
TEST_F(AnimationBlendingTest, StoredTransformFieldsBindByPathAndWriteThroughTheSetters)
{
    Animation& a = MakeCube();
    // No valid curve drives y, so the 6 must survive while x and z are replaced.
    Bone("Bone1").SetLocalPosition(Vector3f(5, 6, 7));
    Bone("Bone1/Bone2").SetLocalScale(Vector3f(1, 1, 1));
    AnimationClip* played = PlaySourceAt(a, "Fields",
                                         {"name Fields", "legacy 1", "wrapmode 2",
                                          "float 4 m_LocalPosition.x Bone1", "  key 0 1.5", "  key 1 2.5",
                                          "float 4 m_LocalPosition.z Bone1", "  key 0 -3", "  key 1 -3",
                                          "float 4 m_LocalScale.y Bone1/Bone2", "  key 0 2", "  key 1 4",
                                          "float 4 m_LocalRotation.x Bone1/Bone2/Bone3", "  key 0 0.5", "  key 1 0.5",
                                          "float 4 m_LocalPosition.q Bone1", "  key 0 1", "  key 1 1",
                                          "float 4 m_LocalPosition Bone1", "  key 0 1", "  key 1 1",
                                          "float 4 m_Father Bone1", "  key 0 1", "  key 1 1",
                                          "float 1 m_Layer Bone1", "  key 0 3", "  key 1 3"},
                                         0.5);
    ASSERT_NE(played, nullptr);
    AnimationClip& clip = *played;
    EXPECT_EQ(a.GetState("Fields")->GetCurve(5), nullptr);

    // Halfway between the keys x is (1.5 + 2.5) / 2 = 2, and the y scale below is (2 + 4) / 2 = 3.
    ExpectNear(Bone("Bone1").GetLocalPosition(), Vector3f(2.0f, 6.0f, -3.0f));
    ExpectNear(Bone("Bone1/Bone2").GetLocalScale(), Vector3f(1.0f, 3.0f, 1.0f));
    // The x component of the unrotated (0, 0, 0, 1) is replaced by 0.5 and the result normalised:
    // the length is sqrt(1.25), about 1.118, giving roughly (0.447, 0, 0, 0.894).
    ExpectSameRotation(Bone("Bone1/Bone2/Bone3").GetLocalRotation(), Normalize(Quaternionf(0.5f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(Bone("Bone1").GetGameObject().GetLayer(), 0u);
    const auto& bound = a.GetBoundCurves();
    // Each of the eight float curves has an entry, bound or not, which lets the loop below pair
    // kinds with attributes by index.
    ASSERT_EQ(bound.size(), 8u);
    // A float curve named like the whole channel shares the channel's binding but is no 3-vector
    // curve: it gets no slot and writes nothing (the position above keeps the components).
    const uint32_t kinds[] = {kBoundFloat, kBoundFloat, kBoundFloat,    kBoundFloat,
                              kBoundNone,  kBoundPosition, kBoundNone,  kBoundNone};
    for (size_t i = 0; i < bound.size(); ++i)
        EXPECT_EQ(bound[i].kind, kinds[i]) << clip.GetFloatCurves()[i].attribute.c_str();
    ASSERT_EQ(a.GetAnimatedTransforms().size(), 1u);
    EXPECT_EQ(a.GetAnimatedTransforms()[0], &Bone("Bone1"));
    EXPECT_EQ(a.GetAnimatedChannels(), uint32_t(kPositionChanged | kRotationChanged | kScaleChanged));
}

// Rotation components are collected per transform and set once after the blend: four component
// curves give their quaternion (not one renormalised after each component), a partial set keeps
// the transform's other components, and the result is normalised once.
TEST_F(AnimationBlendingTest, RotationComponentCurvesSetTheWholeRotationOnceAfterTheBlend)
{
    Animation& a = MakeCube();
    const Quaternionf full = Normalize(Quaternionf(1.0f, 2.0f, 3.0f, 4.0f));
    // This is already of unit length (0.04 + 0.16 + 0.16 + 0.64 = 1), so its y and z can be used
    // unchanged in the expected value.
    const Quaternionf before(0.2f, 0.4f, 0.4f, 0.8f);
    Bone("Bone1/Bone2").SetLocalRotation(before);
    std::vector<std::string> source = {"name Turn", "legacy 1", "wrapmode 2"};
    const char* components[] = {"x", "y", "z", "w"};
    for (int c = 0; c < 4; ++c)
    {
        // Keys around the target value: at the middle of the clip the curve gives it.
        source.push_back(std::string("float 4 m_LocalRotation.") + components[c] + " Bone1");
        // std::to_string writes six decimals, so the rounding error stays far below the 1e-5
        // tolerance. For x, about 0.183, the keys are near 0.083 and 0.283.
        source.push_back("  key 0 " + std::to_string(full[c] - 0.1f));
        source.push_back("  key 1 " + std::to_string(full[c] + 0.1f));
    }
    for (const char* line : {"float 4 m_LocalRotation.x Bone1/Bone2", "  key 0 0.6", "  key 1 0.6",
                             "float 4 m_LocalRotation.w Bone1/Bone2", "  key 0 0.5", "  key 1 0.5"})
        source.push_back(line);
    ASSERT_NE(PlaySourceAt(a, "Turn", source, 0.5), nullptr);

    // The sum of squares is 0.36 + 0.16 + 0.16 + 0.25 = 0.93, so the set rotation is about (0.622,
    // 0.415, 0.415, 0.518).
    const Quaternionf partial = Normalize(Quaternionf(0.6f, before.y, before.z, 0.5f));
    const std::pair<const char*, Quaternionf> expected[] = {{"Bone1", full}, {"Bone1/Bone2", partial}};
    for (const auto& [path, q] : expected)
    {
        const Quaternionf r = Bone(path).GetLocalRotation();
        // Components are compared one by one, which is stricter than ExpectSameRotation: a flipped
        // sign would fail here.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r[c], q[c], 1e-5f) << path << " component " << c;
    }
    // Both transforms change; the parent alone is announced, with the rotation channel.
    ASSERT_EQ(a.GetAnimatedTransforms().size(), 1u);
    EXPECT_EQ(a.GetAnimatedTransforms()[0], &Bone("Bone1"));
    EXPECT_EQ(a.GetAnimatedChannels(), uint32_t(kRotationChanged));

    // The next frame starts from the pose just written, not from the collected values.
    a.GetState("Turn")->SetTime(0.0);
    a.Sample();
    const Quaternionf start = Bone("Bone1/Bone2").GetLocalRotation();
    // Both curves on Bone2 are constant, so x and w start again from 0.6 and 0.5, but y and z are
    // now the normalised 0.415 instead of the original 0.4. After normalising, y comes to about
    // 0.425, whereas starting from the original pose would give 0.415 again.
    const Quaternionf expectedStart = Normalize(Quaternionf(0.6f, partial.y, partial.z, 0.5f));
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(start[c], expectedStart[c], 1e-5f) << "component " << c;
}

TEST_F(AnimationBlendingTest, UnresolvedPathsBindNothingAndADestroyedTargetRebinds)
{
    Animation& a = MakeCube();
    AnimationClip& clip = ConstantClip("Walk", "Bone1/Bone2/Bone3", "position", Vector3f(0, 1, 0));
    // Pushing a copy of the vector's own element is allowed even when the vector has to grow. Only
    // the path of the copy is then changed, to one that finds no transform.
    clip.GetPositionCurves().push_back(clip.GetPositionCurves()[0]);
    clip.GetPositionCurves().back().path = "Bone1/Missing";
    Vector3Curve empty;
    empty.path = "Bone1";
    clip.GetPositionCurves().push_back(empty);   // no keys: no slot
    Loaded(clip);
    a.AddClip(clip);
    a.Play("Walk", kPlayStopSameLayer);
    Advance(a, 0.1);
    // The unresolved curve and the one without keys keep their entries, so index 1 is the missing
    // path and index 2 the empty curve.
    ASSERT_EQ(a.GetBoundCurves().size(), 3u);
    EXPECT_EQ(a.GetBoundCurves()[1].kind, kBoundNone);
    EXPECT_EQ(a.GetState("Walk")->GetCurve(2), nullptr);
    ExpectNear(Bone("Bone1/Bone2/Bone3").GetLocalPosition(), Vector3f(0, 1, 0));
    // A sample that finds every target alive remembers it until an object is destroyed.
    Advance(a, 0.1);

    // Destroying the object must drop the remembered targets. The next frame looks the path up
    // again, finds nothing and leaves the entry unbound instead of writing through the old
    // transform.
    DestroyGameObjectHierarchy(Bone("Bone1/Bone2/Bone3").GetGameObject());
    Advance(a, 0.1);
    ASSERT_EQ(a.GetBoundCurves().size(), 3u);
    EXPECT_EQ(a.GetBoundCurves()[0].kind, kBoundNone);
}

// With 33 equal weights the expected x is the mean of 0 to 32, that is 528 / 33 = 16. Dropping the
// last state would give 15.5, far outside the tolerance.
TEST_F(AnimationBlendingTest, MoreThanThirtyTwoStatesBlendPerCurve)
{
    Animation& a = MakeCube();
    for (int i = 0; i < 33; ++i)
        a.AddClip(ConstantClip(("S" + std::to_string(i)).c_str(), "Bone1", "position", Vector3f(float(i), 0, 0)));
    for (int i = 0; i < 33; ++i)
        a.Blend(("S" + std::to_string(i)).c_str(), 1.0f, 0.0f);
    Advance(a, 0.1);
    EXPECT_NEAR(Bone("Bone1").GetLocalPosition().x, 16.0f, 1e-4f);
}

// Three curves move three nested bones by the same amount, so the bones that moved show which
// curves the mixing transform let through.
TEST_F(AnimationBlendingTest, MixingTransformsLimitAStateToTheirSubtree)
{
    Animation& a = MakeCube();
    AnimationClip& clip = ConstantClip("Arm", "Bone1", "position", Vector3f(5, 0, 0));
    clip.GetPositionCurves().push_back(clip.GetPositionCurves()[0]);
    clip.GetPositionCurves().back().path = "Bone1/Bone2";
    clip.GetPositionCurves().push_back(clip.GetPositionCurves()[0]);
    clip.GetPositionCurves().back().path = "Bone1/Bone2/Bone3";
    Loaded(clip);
    a.AddClip(clip);
    AnimationState& arm = *a.GetState("Arm");
    // With true the whole subtree is included: Bone2 and Bone3 are driven, while their parent
    // Bone1 stays at the origin.
    arm.AddMixingTransform(Bone("Bone1/Bone2"), true);
    a.Play("Arm", kPlayStopSameLayer);
    Advance(a, 0.1);
    ExpectNear(Bone("Bone1").GetLocalPosition(), Vector3f(0, 0, 0));
    ExpectNear(Bone("Bone1/Bone2").GetLocalPosition(), Vector3f(5, 0, 0));
    ExpectNear(Bone("Bone1/Bone2/Bone3").GetLocalPosition(), Vector3f(5, 0, 0));
    arm.RemoveMixingTransform(Bone("Bone1/Bone2"));
    // With false only Bone2 itself is mixed in. The change is made while the state plays and has
    // to take effect on the next frame.
    arm.AddMixingTransform(Bone("Bone1/Bone2"), false);
    // A bone that is no longer driven keeps its last pose, so the 5 written before is cleared
    // here. Otherwise the final check could not tell an old value from a new write.
    Bone("Bone1/Bone2/Bone3").SetLocalPosition(Vector3f(0, 0, 0));
    Advance(a, 0.1);
    ExpectNear(Bone("Bone1/Bone2/Bone3").GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(AnimationBlendingTest, AStateThatStopsWritesItsFinalPoseWhereNothingElseDrives)
{
    Animation& a = MakeCube();
    AnimationClip& once = NewLegacyClip("Once", kWrapModeOnce);
    once.GetPositionCurves().push_back(LinearPosition("Bone1", Vector3f(0, 0, 0), Vector3f(4, 0, 0), 1.0f));
    Loaded(once);
    a.AddClip(once);
    a.Play("Once", kPlayStopSameLayer);
    // The first step leaves the state running at the middle of its one-second clip, and the second
    // takes it to 1.2, past the end. The bone must then hold the end value 4, neither the 0.5 pose
    // nor the start.
    Advance(a, 0.5);
    Advance(a, 0.7);   // past the end: stopped and sampled once at its end
    EXPECT_FALSE(a.GetState("Once")->IsEnabled());
    ExpectNear(Bone("Bone1").GetLocalPosition(), Vector3f(4, 0, 0));
    EXPECT_EQ(a.GetState("Once")->GetWeight(), 0.0f);
}

TEST_F(AnimationBlendingTest, SampleWritesTheSamePoseAsTheFramesThatPassedItsTime)
{
    Animation& played = MakeCube();
    AnimationClip& walk = NewLegacyClip("Walk", kWrapModeLoop);
    walk.GetPositionCurves().push_back(LinearPosition("Bone1", Vector3f(0, 0, 0), Vector3f(4, 2, 0), 2.0f));
    walk.GetRotationCurves().push_back(MakeRotationCurve("Bone1/Bone2", {0.0f, 2.0f}));
    Loaded(walk);
    played.AddClip(walk);
    played.Play("Walk", kPlayStopSameLayer);
    Animation& sampled = MakeCube();
    // Both components share one clip, but each has its own state, so setting the time on one
    // leaves the other alone.
    sampled.AddClip(walk);
    AnimationState& state = *sampled.GetState("Walk");
    sampled.Play("Walk", kPlayStopSameLayer);
    // This bone is reached through its own Animation, because Bone serves the second cube in the
    // comparison below.
    Transform& playedBone = *played.GetGameObject().QueryComponent<Transform>()->FindRelativeTransformWithPath("Bone1");
    // Ten steps of 0.3 cover 3 seconds of a 2 second loop, so the comparison also runs across the
    // wrap.
    for (int frame = 1; frame <= 10; ++frame)
    {
        Advance(played, 0.3);
        // The time is copied from the playing state rather than computed from the frame number, so
        // both sides evaluate the curve at the same value with no rounding drift.
        state.SetTime(played.GetState("Walk")->GetTime());
        sampled.Sample();
        ExpectNear(Bone("Bone1").GetLocalPosition(), playedBone.GetLocalPosition());
    }
}
}  // namespace
