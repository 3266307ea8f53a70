// Animation clips: their run-time rules, their stored form in every transfer kind with its
// upgrades of older data, compressed rotation curves, and damaged clips from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

using orvane::animation::ClipMuscleConstant;

// A user of motions that counts the messages they send it.
class MotionUserTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(MotionUserTestObject, Object)
public:
    MotionUserTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();
    static void CleanupClass() {}

    // Raised by one for each message received, through the callbacks that InitializeClass
    // registers, so a test can tell a repeated message from a single one.
    int modified = 0;
    int deleted = 0;
};

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MotionUserTestObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(MotionUserTestObject)

void MotionUserTestObject::InitializeClass()
{
    // The lambdas capture nothing: each gets its object as the user argument and casts it to the
    // class the callback was registered for. The counts therefore belong to one object, and two
    // users of the same clip can be checked apart.
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMotion,
                                    [](Object* user, int32_t, MessageData&) { ++static_cast<MotionUserTestObject*>(user)->modified; },
                                    nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidDeleteMotion,
                                    [](Object* user, int32_t, MessageData&) { ++static_cast<MotionUserTestObject*>(user)->deleted; },
                                    nullptr);
}

namespace
{
constexpr ClassListEntry kUserTestClasses[] = {
    {1900074, "MotionUserTestObject", "", 0, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &MotionUserTestObject::MakeRegistration},
};
// One record for each entry of kUserTestClasses, sized from that array so the two cannot drift
// apart when a class is added. The records have static storage because the class list keeps a
// pointer to them.
constinit ClassType gUserTestClassRecords[std::size(kUserTestClasses)];
// Describes this file's own test class and, through its last member, points on to
// ClipTestClassList(). Starting the object model with this one list therefore covers the clip
// classes as well as MotionUserTestObject.
const ClassList& UserTestClassList()
{
    static const ClassList list = {kUserTestClasses, static_cast<int32_t>(std::size(kUserTestClasses)),
                                   gUserTestClassRecords, nullptr, 0, nullptr, &ClipTestClassList()};
    return list;
}

// Runs each test inside a started object model and owns the clips made through NewClip. A test
// that deletes a clip itself has to create it with Object::Produce, or TearDown would delete it a
// second time.
class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override { StartClipObjectModel(UserTestClassList()); }
    void TearDown() override
    {
        // The clips go first, while the object model they were produced in is still running;
        // StopClipObjectModel comes after the last of them.
        for (AnimationClip* clip : m_Clips)
            Object::Delete(clip);
        StopClipObjectModel();
    }

    // The vector holds pointers, so a reference returned here stays valid when later calls make
    // the vector grow. Tests rely on this when they hold several clips at once.
    AnimationClip& NewClip()
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        m_Clips.push_back(clip);
        return *clip;
    }

    // Carries both legacy curves and a muscle clip, so one write passes through both halves of the
    // stored form. The damage tests also need the legacy half, to show that it survives a refused
    // muscle clip.
    AnimationClip& FullClip()
    {
        AnimationClip& clip = NewClip();
        AddLegacyCurves(clip);
        AddMuscleClip(clip);
        return clip;
    }

    std::vector<AnimationClip*> m_Clips;
};

class CountingRemapper : public GenerateIDFunctor
{
public:
    // Records the id before mapping it, null ids included, so the list shows which references were
    // visited and in which order. Adding 1000 makes a replaced reference easy to recognise: 51
    // becomes 1051.
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> seen;
};

TEST_F(AnimationClipTest, ANewClipHasTheDefaults)
{
    AnimationClip& clip = NewClip();
    EXPECT_EQ(clip.GetClassID(), 74);
    EXPECT_EQ(clip.GetSampleRate(), 60.0f);
    EXPECT_FALSE(clip.IsCompressed());
    EXPECT_TRUE(clip.GetUseHighQualityCurve());
    EXPECT_EQ(clip.GetWrapMode(), 0);
    EXPECT_FALSE(clip.IsLegacy());
    EXPECT_FALSE(clip.HasMuscleClip());
    EXPECT_EQ(clip.GetAverageDuration(), 0.0f);
    EXPECT_FALSE(clip.IsLooping());
    float start, end;
    clip.GetRange(start, end);  // constructed range: [0, 0] until the first awake
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 0.0f);
    // Forces the range to be computed again. With no curves, events or muscle clip to measure, the
    // computed range is [0, 1] and not the constructed [0, 0].
    clip.InvalidateRange();
    clip.GetRange(start, end);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 1.0f);
    const dynamic_array<int32_t> clips = clip.GetAnimationClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], clip.GetInstanceID());
}

TEST_F(AnimationClipTest, TheRangeCoversCurvesEventsAndTheMuscleClip)
{
    AnimationClip& legacy = NewClip();
    legacy.SetLegacy(true);
    // The curve alone spans 0.5 to 2. The event at 3 moves the end but not the start, so the
    // expected range is 0.5 to 3.
    legacy.GetPositionCurves().push_back(MakeVector3Curve("", {0.5f, 2.0f}));
    AnimationEvent event;
    event.time = 3.0f;
    legacy.GetEvents().push_back(event);
    legacy.InvalidateRange();
    float start, end;
    legacy.GetRange(start, end);
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(end, 3.0f);

    AnimationClip& sprites = NewClip();
    // The sample rate matters for object reference curves, whose last key lasts one more frame: at
    // 30 samples a second, a last key at 1 gives an end of 1 + 1/30, about 1.033.
    sprites.SetSampleRate(30.0f);
    PPtrCurve curve;
    curve.curve.push_back(PPtrKeyframe{0.0f, {}});
    curve.curve.push_back(PPtrKeyframe{1.0f, {}});
    sprites.GetPPtrCurves().push_back(curve);
    AnimationEvent never;
    // An event at infinity must not stretch the range; the end still comes from the curve's last
    // key.
    never.time = std::numeric_limits<float>::infinity();
    sprites.GetEvents().push_back(never);
    sprites.InvalidateRange();
    sprites.GetRange(start, end);
    EXPECT_EQ(start, 0.0f);
    EXPECT_FLOAT_EQ(end, 1.0f + 1.0f / 30.0f);

    AnimationClip& muscle = NewClip();
    AddMuscleClip(muscle);
    // Start and end come from the muscle clip, 0.2 to 1.2, and the average duration is their
    // difference, 1.0. The comparison allows for float rounding because neither bound has an exact
    // binary form.
    muscle.GetRange(start, end);
    EXPECT_FLOAT_EQ(start, 0.2f);
    EXPECT_FLOAT_EQ(end, 1.2f);
    EXPECT_FLOAT_EQ(muscle.GetAverageDuration(), 1.0f);
    EXPECT_FLOAT_EQ(muscle.GetApparentSpeed(), 10.0f);
    EXPECT_EQ(muscle.GetAverageAngularSpeed(), 2.0f);
    EXPECT_TRUE(muscle.IsLooping());
}

TEST_F(AnimationClipTest, HumanMotionComesFromTheAnimatorsHumanoidValues)
{
    struct Case
    {
        const char* attribute;
        int32_t classID;
        bool human;
    };
    // Both the attribute and the class decide. A root value of class 95 does not count as human, a
    // foot goal or a muscle name of class 95 does, and the same foot goal bound to class 23 does
    // not.
    const Case cases[] = {{"RootT.y", 95, false}, {"LeftFootT.x", 95, true}, {"LeftFootT.x", 23, false},
                          {"Spine Front-Back", 95, true}};
    for (const Case& c : cases)
    {
        AnimationClip& clip = NewClip();
        clip.GetFloatCurves().push_back(MakeFloatCurve(c.attribute, "", c.classID));
        EXPECT_EQ(clip.IsHumanMotion(), c.human) << c.attribute;
    }
    // With a muscle clip, a binding of the animator above the root values.
    AnimationClip& bound = NewClip();
    AddMuscleClip(bound);
    EXPECT_FALSE(bound.IsHumanMotion());
    // Changing this one attribute turns the answer from false to true, which shows that the
    // bindings are consulted when asked and that the earlier false was not a fixed result for
    // muscle clips.
    bound.GetBindingConstant().genericBindings[2].attribute = 14;
    EXPECT_TRUE(bound.IsHumanMotion());
}

TEST_F(AnimationClipTest, EveryTransferKindRoundTripsEveryRecord)
{
    AnimationClip& clip = FullClip();
    const TransferBytes written = WriteClip(clip);
    TypeTree tree;
    ClipTypeTree(clip, tree);
    EXPECT_STREQ(tree.Root().Type(), "AnimationClip");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 6);

    for (const ReadKind& kind : kReadKinds)
    {
        AnimationClip& read = NewClip();
        LogCapture log;
        // The swapped bytes are derived from the same write with the help of the type tree, so
        // every read kind starts from equal content and can be held to the same expectations.
        const TransferBytes bytes = kind.swapped ? SwappedClip(written, tree) : TransferBytes(written, MemLabel::Test);
        // The checked reader is given the type tree and the plain reader is not. Both have to
        // succeed without logging anything, so a report on sound data fails the test as surely as
        // a wrong value.
        ASSERT_TRUE(kind.checked ? ReadClipChecked(read, bytes, tree, kind.options) : ReadObjectBytes(read, bytes, kind.options))
            << kind.name;
        EXPECT_EQ(log.Count(), 0u) << kind.name;
        EXPECT_STREQ(read.GetName(), "walk") << kind.name;
        EXPECT_TRUE(read.IsLegacy()) << kind.name;
        EXPECT_EQ(read.GetRotationCurves().size(), 1u) << kind.name;
        EXPECT_EQ(read.GetRotationCurves()[0].path, "Hips/Spine") << kind.name;
        EXPECT_EQ(read.GetRotationCurves()[0].curve.GetPostInfinity(), 1) << kind.name;
        EXPECT_EQ(read.GetFloatCurves()[0].classID->classID, 23) << kind.name;
        EXPECT_EQ(read.GetFloatCurves()[1].classID, nullptr) << kind.name;
        EXPECT_EQ(read.GetPPtrCurves()[0].curve[1].value.GetInstanceID(), 42) << kind.name;
        EXPECT_EQ(read.GetEvents()[1].functionName, "Land") << kind.name;
        ASSERT_TRUE(read.HasMuscleClip()) << kind.name;
        EXPECT_EQ(read.GetMuscleClipSize(), 4096u) << kind.name;
        EXPECT_EQ(read.GetMuscleClip()->m_IndexArray[8], 4) << kind.name;
        EXPECT_EQ(read.GetBindingConstant().genericBindings[3].script, 77) << kind.name;
        EXPECT_EQ(read.GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), 31) << kind.name;
        // The whole stored form: a second write gives the first write's bytes.
        EXPECT_EQ(AsVector(WriteClip(read)), AsVector(written)) << kind.name;
    }

    // The remap visits the object references only, in stored order.
    CountingRemapper remapper;
    // The remap runs last because it changes the clip in place: after it, the references no longer
    // match the bytes written above.
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.SetGenerateIDFunctor(&remapper);
    clip.VirtualTransfer(remap);
    // The zeros are null references, which are visited like the others. Ids 41 and 42 belong to
    // the object curve's keys, 77 to a binding's script, 31 to the curve mapping and the closing
    // 51s to the events, which are stored last.
    EXPECT_EQ(remapper.seen, (std::vector<int32_t>{5, 0, 41, 42, 0, 0, 0, 0, 77, 31, 51, 51}));
    // The functor's answer is written back into the clip and not just asked for: 51 + 1000 and 31
    // + 1000.
    EXPECT_EQ(clip.GetEvents()[0].objectReferenceParameter.GetInstanceID(), 1051);
    EXPECT_EQ(clip.GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), 1031);
}

TEST_F(AnimationClipTest, AClipWithoutAMuscleClipWritesTheDefaultConstant)
{
    AnimationClip& clip = NewClip();
    clip.SetName("empty");
    const TransferBytes written = WriteClip(clip);
    // After the write the clip has a constant although none was set. HasMuscleClip still says
    // false, so code that needs a real muscle clip must ask that and not test the constant's
    // pointer.
    ASSERT_NE(clip.GetMuscleClipConstant(), nullptr);
    EXPECT_FALSE(clip.HasMuscleClip());  // stored size 0: no muscle clip for its users
    AnimationClip& read = NewClip();
    ASSERT_TRUE(ReadObjectBytes(read, written));
    const ClipMuscleConstant* constant = read.GetMuscleClipConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_StopTime, 1.0f);
    EXPECT_TRUE(constant->m_StartAtOrigin);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    EXPECT_FALSE(constant->m_LoopTime);
    EXPECT_EQ(orvane::animation::GetClipCurveCount(*constant->m_Clip), 0u);
    // Reading into a clip that has its constant reads into that constant.
    const ClipMuscleConstant* before = read.GetMuscleClipConstant();
    // The pointer comparison shows that a second read fills the existing constant in place, so a
    // pointer taken before the read still refers to the clip's constant afterwards.
    ASSERT_TRUE(ReadObjectBytes(read, written));
    EXPECT_EQ(read.GetMuscleClipConstant(), before);
    // Events stored as a zero count: the last four bytes.
    const int32_t last = *reinterpret_cast<const int32_t*>(written.data() + written.size() - 4);
    // A clip without events ends in their count alone, which fixes the events as the last field of
    // the stored form.
    EXPECT_EQ(last, 0);
}

TEST_F(AnimationClipTest, CompressedRotationCurvesTruncateTimesToHundredths)
{
    AnimationClip& clip = NewClip();
    clip.SetName("squeezed");
    clip.SetCompressed(true);
    // Times become whole hundredths by truncation, not rounding: 0.015 gives 1, 0.333 gives 33 and
    // 1.999 gives 199, read back as 0.01, 0.33 and 1.99. The next two curves cover a single key
    // and no key at all.
    clip.GetRotationCurves().push_back(MakeRotationCurve("A", {0.015f, 0.333f, 1.999f}));
    clip.GetRotationCurves().push_back(MakeRotationCurve("A/B", {0.0f}));
    clip.GetRotationCurves().push_back(MakeRotationCurve("A/B/C", {}));
    // Offset 16 is 4 bytes of name length, 8 of name, 3 flags and 1 of padding. The uncompressed
    // rotation list found there is empty because a compressed clip stores its rotations in the
    // compressed list instead.
    const TransferBytes written = WriteClip(clip);
    // After the name ("squeezed": 4 + 8 bytes), three flags and the padding: an empty list.
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(written.data() + 16), 0);
    TypeTree tree;
    ClipTypeTree(clip, tree);
    for (bool checked : {false, true})
    {
        AnimationClip& read = NewClip();
        ASSERT_TRUE(checked ? ReadClipChecked(read, written, tree) : ReadObjectBytes(read, written));
        ASSERT_EQ(read.GetRotationCurves().size(), 3u);
        const AnimationCurveQuat& keys = read.GetRotationCurves()[0].curve;
        ASSERT_EQ(keys.GetKeyCount(), 3);
        EXPECT_FLOAT_EQ(keys.GetKey(0).time, 0.01f);
        EXPECT_FLOAT_EQ(keys.GetKey(1).time, 0.33f);
        EXPECT_FLOAT_EQ(keys.GetKey(2).time, 1.99f);
        // Packing a rotation into 32 bits loses precision, so the value is compared within a
        // tolerance, while the times are expected at their exact hundredths.
        EXPECT_NEAR(keys.GetKey(1).value.w, 1.0f, 1e-5f);
        EXPECT_EQ(read.GetRotationCurves()[1].path, "A/B");
        EXPECT_EQ(read.GetRotationCurves()[1].curve.GetKeyCount(), 1);
        EXPECT_EQ(read.GetRotationCurves()[2].curve.GetKeyCount(), 0);
        // Compressing the already truncated curves again must give the same bytes. Otherwise a
        // clip that is loaded and saved repeatedly would drift a little further with each pass.
        EXPECT_EQ(AsVector(WriteClip(read)), AsVector(written));
    }

    // The same data read as an uncompressed clip ignores its compressed curves.
    TransferBytes uncompressed(written, MemLabel::Test);
    // The name takes bytes 0 to 11 and the flags start at 12, so byte 13 is the second flag. Only
    // this byte changes: the compressed list is still in the data and is still read past, but its
    // curves are not used.
    uncompressed[13] = 0;  // m_Compressed
    AnimationClip& plain = NewClip();
    ASSERT_TRUE(ReadObjectBytes(plain, uncompressed));
    EXPECT_TRUE(plain.GetRotationCurves().empty());
}

TEST_F(AnimationClipTest, NegativeKeyTimesAreReportedOncePerWrite)
{
    AnimationClip& clip = NewClip();
    clip.SetName("early");
    clip.SetCompressed(true);
    // Two curves have negative keys, yet the write is expected to log one message for the whole
    // clip. With a single such curve, a report for each curve would go unnoticed.
    clip.GetRotationCurves().push_back(MakeRotationCurve("A", {-0.5f, 0.0f, 0.5f}));
    clip.GetRotationCurves().push_back(MakeRotationCurve("B", {-1.0f, 1.0f}));
    TransferBytes written(MemLabel::Test);
    {
        // The capture ends with this block, so it hears the write alone and nothing from the read
        // that follows.
        LogCapture log;
        written = WriteClip(clip);
        const std::vector<CapturedMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message,
                  "Animation Clip early contains negative time keys. This may cause your animation to look wrong, as "
                  "negative time keys are not supported in compressed animation clips!");
        EXPECT_EQ(messages[0].mode, static_cast<uint32_t>(kLogModeLog));
        EXPECT_EQ(messages[0].instanceID, clip.GetInstanceID());
    }
    AnimationClip& read = NewClip();
    ASSERT_TRUE(ReadObjectBytes(read, written));
    const AnimationCurveQuat& keys = read.GetRotationCurves()[0].curve;
    ASSERT_EQ(keys.GetKeyCount(), 3);
    // Times are stored relative to the earliest of 0 and the first key, here -0.5, and that offset
    // is not stored. The keys -0.5, 0 and 0.5 become 0, 50 and 100 hundredths and come back
    // shifted to 0, 0.5 and 1.
    EXPECT_FLOAT_EQ(keys.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(keys.GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(keys.GetKey(2).time, 1.0f);
}

TEST_F(AnimationClipTest, OlderClipsRenameTheirRootCurvesAndTakeTheLegacyFlag)
{
    struct Case
    {
        int16_t version;
        const char* attribute;
        bool humanoid;
        const char* expected;
    };
    // Only version 4 renames, and only on an exact match: the name with a trailing space stays. A
    // humanoid clip keeps its motion curves too, and versions 5 and 6 leave every name as stored.
    const Case cases[] = {
        {4, "MotionQ.w", false, "RootQ.w"},  {4, "MotionT.x", false, "RootT.x"},
        {4, "MotionQ.w ", false, "MotionQ.w "}, {4, "MotionQ.w", true, "MotionQ.w"},
        {5, "MotionQ.w", false, "MotionQ.w"}, {6, "MotionQ.w", false, "MotionQ.w"},
    };
    for (const Case& c : cases)
    {
        AnimationClip& clip = NewClip();
        clip.GetFloatCurves().push_back(MakeFloatCurve(c.attribute, "", 95));
        clip.GetFloatCurves().push_back(MakeFloatCurve("MotionT.y", "", 23));  // not the animator's
        // This hand curve of class 95 is what makes the clip humanoid. It is added third, so the
        // checks on curves 0 and 1 hold with or without it.
        if (c.humanoid)
            clip.GetFloatCurves().push_back(MakeFloatCurve("LeftHandT.x", "", 95));
        const TransferBytes written = WriteClip(clip);
        TypeTree tree;
    ClipTypeTree(clip, tree);
        // Only the type tree is given the older version; the bytes stay as the current writer made
        // them. This works for the checked reader, which goes by the tree, whereas the plain
        // reader takes no tree.
        tree.GetNode(tree.Root()).m_Version = c.version;
        AnimationClip& read = NewClip();
        ASSERT_TRUE(ReadClipChecked(read, written, tree));
        EXPECT_EQ(read.GetFloatCurves()[0].attribute, c.expected) << c.version << " " << c.attribute;
        EXPECT_EQ(read.GetFloatCurves()[1].attribute, "MotionT.y");
        // Version 5 and older: no "m_AnimationType" stored means a legacy clip.
        EXPECT_EQ(read.IsLegacy(), c.version <= 5) << c.version;
    }

    // "m_AnimationType" 2 in version-5 data: not legacy; in version 6 it is not looked at.
    for (int16_t version : {5, 6})
    {
        AnimationClip& clip = NewClip();
        clip.SetLegacy(true);
        clip.SetWrapMode(2);
        const TransferBytes written = WriteClip(clip);
        TypeTree tree;
    ClipTypeTree(clip, tree);
        tree.GetNode(tree.Root()).m_Version = version;
        // Renaming the field makes the stored wrap mode, 2, pass for an animation type. The reader
        // then finds no "m_WrapMode", which is why the wrap mode is 0 in both versions.
        tree.SetFieldName(tree.Root().FindChild("m_WrapMode"), "m_AnimationType");
        AnimationClip& read = NewClip();
        ASSERT_TRUE(ReadClipChecked(read, written, tree));
        // The clip was stored with its legacy flag set. In version 5 the animation type 2
        // overrides that flag, while in version 6 the type is ignored and the stored flag stands.
        EXPECT_EQ(read.IsLegacy(), version == 6) << version;
        EXPECT_EQ(read.GetWrapMode(), 0) << version;
    }

    // Data stored under "m_UseCompression" is read as "m_Compressed".
    AnimationClip& compressed = NewClip();
    compressed.SetCompressed(true);
    compressed.GetRotationCurves().push_back(MakeRotationCurve("A", {0.0f, 1.0f}));
    const TransferBytes written = WriteClip(compressed);
    TypeTree tree;
    ClipTypeTree(compressed, tree);
    // Without the old name being accepted, the flag would read as false and the rotations in the
    // compressed list would be ignored, so the curve count below checks the effect as well as the
    // flag.
    tree.SetFieldName(tree.Root().FindChild("m_Compressed"), "m_UseCompression");
    AnimationClip& read = NewClip();
    ASSERT_TRUE(ReadClipChecked(read, written, tree));
    EXPECT_TRUE(read.IsCompressed());
    EXPECT_EQ(read.GetRotationCurves().size(), 1u);
}

TEST_F(AnimationClipTest, ClassIdsNoModuleRegistersComeBackUnchanged)
{
    AnimationClip& clip = NewClip();
    // Class 123456 stands for a type that is not registered; it still gets a type record carrying
    // its id, so the id survives a load and a save. The id -1 means no class and gives a null
    // pointer.
    clip.GetFloatCurves().push_back(MakeFloatCurve("m_Value", "", 123456));
    clip.GetFloatCurves().push_back(MakeFloatCurve("m_Other", "", -1));
    ASSERT_NE(clip.GetFloatCurves()[0].classID, nullptr);
    EXPECT_EQ(clip.GetFloatCurves()[0].classID->classID, 123456);
    AddMuscleClip(clip);
    const TransferBytes written = WriteClip(clip);
    TypeTree tree;
    ClipTypeTree(clip, tree);
    for (bool checked : {false, true})
    {
        AnimationClip& read = NewClip();
        ASSERT_TRUE(checked ? ReadClipChecked(read, written, tree) : ReadObjectBytes(read, written));
        EXPECT_EQ(read.GetFloatCurves()[0].classID->classID, 123456);
        EXPECT_EQ(read.GetFloatCurves()[1].classID, nullptr);
        // Equal bytes cover the null class as well: it has to be written back in the same form in
        // which it was first stored, not as some other id.
        EXPECT_EQ(AsVector(WriteClip(read)), AsVector(written));
    }

    // A version-1 binding stores its class as "classID".
    clip.GetBindingConstant().genericBindings[1].typeID = 4321;
    const TransferBytes withBinding = WriteClip(clip);
    TypeTree oldTree;
    ClipTypeTree(clip, oldTree);
    TypeTreeIterator element =
        oldTree.Root().FindChild("m_ClipBindingConstant").FindChild("genericBindings").FirstChild().FirstChild().NextSibling();
    // Versions belong to individual nodes of the tree. Only the binding element becomes version 1;
    // the clip around it keeps the current version, so none of the clip's own upgrades take part
    // here.
    oldTree.GetNode(element).m_Version = 1;
    oldTree.SetFieldName(element.FindChild("typeID"), "classID");
    AnimationClip& old = NewClip();
    ASSERT_TRUE(ReadClipChecked(old, withBinding, oldTree));
    EXPECT_EQ(old.GetBindingConstant().genericBindings[1].typeID, 4321);
    // Binding 0 goes through the same renamed field and still reads as 4, so the old name works
    // for the whole array and not just for the changed element.
    EXPECT_EQ(old.GetBindingConstant().genericBindings[0].typeID, 4);
    EXPECT_NE(FindOrCreateTypeByClassID(4321), nullptr);
}

TEST_F(AnimationClipTest, ADefaultBindingIsStoredIn28Bytes)
{
    GenericBinding binding;
    TransferBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(binding, "binding");
    writer.CompleteWriting();
    // Twenty zero bytes, then four of 0xff, which read as the 32-bit value -1, then four more
    // zeros: 28 in all. A field added, removed or given another default changes this array and
    // with it the layout of every stored binding.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    EXPECT_EQ(AsVector(bytes), expected);
    GenericBinding euler;
    // For class 4 the attribute decides how many curves a binding covers: 4 gives three, 2 gives
    // four and 7 gives one. These counts must add up to the muscle clip's curves, or the clip is
    // refused as damaged.
    euler.typeID = 4;
    euler.attribute = 4;
    euler.customType = 14;
    EXPECT_EQ(GetBindingCurveCount(euler), 3u);
    euler.attribute = 2;
    EXPECT_EQ(GetBindingCurveCount(euler), 4u);
    euler.attribute = 7;
    EXPECT_EQ(GetBindingCurveCount(euler), 1u);
}

TEST_F(AnimationClipTest, DamagedMuscleClipsAreRefusedWithOneErrorAndTheCurvesKept)
{
    struct Case
    {
        const char* what;
        void (*damage)(AnimationClip&);
        const char* reason;
        bool truncate;
    };
    // Each entry breaks one rule and names the reason expected in the log. The damage is done to a
    // live clip before it is written, so apart from the truncated case the stream itself is well
    // formed and only a value inside it is wrong.
    const Case cases[] = {
        {"a stored size of 2 GiB",
         [](AnimationClip& c) { c.SetMuscleClip(c.GetMuscleClipConstant(), 0x80000000u); },
         "its stored size is larger than its data", false},
        {"an index past the curves",
         [](AnimationClip& c) { c.GetMuscleClipConstant()->m_IndexArray[30] = 6; },
         "its index array points past its curves", false},
        {"a streamed key count past the stream",
         [](AnimationClip& c) { c.GetMuscleClipConstant()->m_Clip->m_StreamedClip.data[1] = 4; },
         "a streamed frame's key count runs past its data", false},
        {"a streamed curve index past the curves",
         [](AnimationClip& c) { c.GetMuscleClipConstant()->m_Clip->m_StreamedClip.data[14] = 9; },
         "a streamed key names a curve it does not have", false},
        {"a dense frame count past the samples",
         [](AnimationClip& c) { c.GetMuscleClipConstant()->m_Clip->m_DenseClip.m_FrameCount = 1000; },
         "its dense frame count does not match its samples", false},
        {"bindings of other curves",
         [](AnimationClip& c) { c.GetBindingConstant().genericBindings.pop_back(); },
         "its bindings do not cover its curves", false},
        {"a short blob", [](AnimationClip&) {}, "its data ends early", true},
    };
    for (const Case& c : cases)
    {
        AnimationClip& source = FullClip();
        c.damage(source);
        TypeTree tree;
    ClipTypeTree(source, tree);
        TransferBytes bytes = WriteClip(source);
        // The damage function of this case does nothing; the bytes are cut after the write
        // instead, because a shortened stream cannot be expressed as a change to the clip.
        if (c.truncate)
            bytes.resize(bytes.size() - 900);  // inside the index array
        for (bool checked : {false, true})
        {
            AnimationClip& read = NewClip();
            LogCapture log;
            // The readers' results are not checked, since what matters is the state of the clip
            // afterwards and the report, which must be the same for both readers.
            if (checked)
                ReadClipChecked(read, bytes, tree);
            else
                ReadObjectBytes(read, bytes);
            const std::string expected =
                std::string("AnimationClip 'walk' has a damaged muscle clip (") + c.reason + "): it loads without one.";
            EXPECT_EQ(log.CountOf(expected), 1u) << c.what << (checked ? " checked" : "");
            // Counts messages that begin with "AnimationClip", so a second clip error with
            // different wording is noticed too. Other messages, such as one about the stream
            // ending early, are let through.
            size_t errors = 0;
            for (const CapturedMessage& m : log.Messages())
                errors += m.message.find("AnimationClip") == 0;
            EXPECT_EQ(errors, 1u) << c.what;
            EXPECT_FALSE(read.HasMuscleClip()) << c.what;
            EXPECT_EQ(read.GetMuscleClipConstant(), nullptr) << c.what;
            // The bindings describe the curves of the muscle clip that was refused, so they have
            // to go with it. Left in place, they would name curves that the clip does not have.
            EXPECT_TRUE(read.GetBindingConstant().genericBindings.empty()) << c.what;
            // The legacy curves before the muscle clip are kept.
            EXPECT_EQ(read.GetPositionCurves().size(), 1u) << c.what;
            EXPECT_EQ(read.GetFloatCurves().size(), 2u) << c.what;
        }
    }
}

TEST_F(AnimationClipTest, DamagedCompressedCurvesLoadWithoutKeys)
{
    AnimationClip& clip = NewClip();
    clip.SetName("packed");
    clip.SetCompressed(true);
    clip.GetRotationCurves().push_back(MakeRotationCurve("A", {0.0f, 0.5f, 1.0f}));
    TransferBytes bytes = WriteClip(clip);
    // The first compressed curve's "m_Times" "m_NumItems": after the name (4 + 8), the flags (4),
    // the empty rotation list (4), the compressed list's count (4) and the path "A" (4 + 4).
    const size_t numItems = 4 + 8 + 4 + 4 + 4 + 8;
    // Confirms that the offset really points at the count of 3 keys before it is overwritten. If
    // the layout changes, the test stops here and does not damage some other field unnoticed.
    ASSERT_EQ(*reinterpret_cast<const uint32_t*>(bytes.data() + numItems), 3u);
    const uint32_t huge = 0xfffffff0u;
    // A count of 4,294,967,280 keys cannot be matched by the bytes that follow. The reader must
    // notice this before it uses the count as a size; the curve itself stays in the list, empty.
    std::memcpy(bytes.data() + numItems, &huge, 4);
    AnimationClip& read = NewClip();
    LogCapture log;
    ReadObjectBytes(read, bytes);
    EXPECT_EQ(log.CountOf("AnimationClip 'packed' has a damaged compressed rotation curve: it loads without its keys."), 1u);
    ASSERT_EQ(read.GetRotationCurves().size(), 1u);
    EXPECT_EQ(read.GetRotationCurves()[0].curve.GetKeyCount(), 0);
}

struct HookCall
{
    AnimationClip* clip;
    AnimationClip::StateLink* states;
};
// Global because the hook is a plain function that carries no state of its own. Each test that
// uses it has to clear it first, or it would count the calls of an earlier one.
std::vector<HookCall> gHookCalls;
void RecordHook(AnimationClip* clip, AnimationClip::StateLink& states)
{
    gHookCalls.push_back({clip, &states});
}

TEST_F(AnimationClipTest, TheClipChangeHookHearsEveryLoadAndTheCleanUp)
{
    gHookCalls.clear();
    AnimationClip::SetClipChangedHook(&RecordHook);
    // Made with Produce and not NewClip, because the test deletes the clip itself to see what the
    // hook hears at clean-up.
    AnimationClip* clip = Object::Produce<AnimationClip>();
    AnimationClip::StateLink state;
    // Links one state behind the clip's list head by hand, in both directions, as a playing state
    // would be. The clean-up has to walk this list to unlink it.
    clip->GetStateList().next = &state;
    state.previous = &clip->GetStateList();
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].clip, clip);
    EXPECT_EQ(gHookCalls[0].states, &clip->GetStateList());
    Object::Delete(clip);
    ASSERT_EQ(gHookCalls.size(), 2u);
    // The null clip tells the listener that the clip is going away, whereas a load passes the clip
    // itself. A hook must therefore test the pointer before using it.
    EXPECT_EQ(gHookCalls[1].clip, nullptr);
    // The states lost their links.
    EXPECT_EQ(state.previous, nullptr);
    // The hook is static and outlives the clip. Left set, it would go on recording the clips of
    // later tests.
    AnimationClip::SetClipChangedHook(nullptr);
}

TEST_F(AnimationClipTest, UsersHearLoadsRenamesAndTheDeletion)
{
    MotionUserTestObject* user = Object::Produce<MotionUserTestObject>();
    MotionUserTestObject* other = Object::Produce<MotionUserTestObject>();
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->AddUser(*user);
    // Adding the same user twice must leave one link, so the count is 2 for the two objects. A
    // double link would also show below, as two messages for one rename.
    clip->AddUser(*user);
    clip->AddUser(*other);
    EXPECT_EQ(clip->GetUserCount(), 2u);
    clip->SetName("walk");
    EXPECT_EQ(user->modified, 1);
    clip->SetName("walk");  // the same name: no message
    EXPECT_EQ(user->modified, 1);
    // The total for user grows from 1 after the rename to 2 after this awake, while other reaches
    // 2 as well, so both heard both changes.
    clip->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(user->modified, 2);
    EXPECT_EQ(other->modified, 2);
    // Unlinked before it is deleted, so the clip's deletion below has one user left to tell.
    clip->RemoveUser(*other);
    Object::Delete(other);
    Object::Delete(clip);
    EXPECT_EQ(user->deleted, 1);
    Object::Delete(user);
}

TEST_F(AnimationClipTest, AnOlderCurveWithoutARotationOrderKeepsTheCurrentOne)
{
    AnimationCurve curve;
    curve.SetPreInfinity(1);
    curve.SetPostInfinity(0);
    curve.SetRotationOrder(2);
    const BlobBytes bytes = WriteBlob(curve, nullptr);
    // Four 32-bit values: the key count, which is 0, and the pre-infinity, post-infinity and
    // rotation order. With no keys in the way, the test is about the modes alone.
    EXPECT_EQ(bytes.size(), 16u);  // no keys: the count and the three modes
    TypeTree tree;
    BlobTypeTree(curve, tree);
    AnimationCurve plain;
    ASSERT_TRUE(ReadBlob(plain, bytes, nullptr));
    EXPECT_EQ(plain.GetKeyCount(), 0);
    EXPECT_EQ(plain.GetPreInfinity(), 1);
    EXPECT_EQ(plain.GetPostInfinity(), 0);
    EXPECT_EQ(plain.GetRotationOrder(), 2);
    // Renaming the field in the tree makes the order look absent, though the bytes still hold the
    // value 2.
    tree.SetFieldName(tree.Root().FindChild("m_RotationOrder"), "m_Unused");
    // Neither start value equals the stored 2 and they differ from each other, so a reader that
    // took the stored value, or fell back to a fixed default, would fail at least once.
    for (int32_t current : {4, 1})
    {
        AnimationCurve older;
        older.SetRotationOrder(current);
        ASSERT_TRUE(ReadBlobChecked(older, bytes, tree, nullptr));
        EXPECT_EQ(older.GetRotationOrder(), current);
        EXPECT_EQ(older.GetPreInfinity(), 1);
    }
}

// Compressed rotation curves kept as their stored bytes by the plain reader and expanded on first
// use: they come out as the checked reader's eager expansion does, in both byte orders, and a
// damaged list is reported at load as the eager read reports it.
// 400 rotation curves with paths of every length from 1 to 13 (so records fall at every alignment and
// straddle the pieces the reader copies), separate out-slopes on every third, then a float curve
// of 5,000 keys so the object holds much more after the list than the list itself.
AnimationClip& MakeLargeCompressedClip(AnimationClip& clip)
{
    clip.SetName("crowd");
    clip.SetCompressed(true);
    for (int c = 0; c < 400; ++c)
    {
        QuaternionCurve curve;
        curve.path = "B";
        // Adds 0 to 12 letters to the "B". With c = 0 the path is "B", with c = 12 it is
        // "Babcdefghijkl", and with c = 13 it starts over.
        for (int i = 0; i < c % 13; ++i)
            curve.path += static_cast<char>('a' + i);
        // Between 3 and 19 keys. The cycle of 17 does not line up with the cycle of 13 for the
        // path lengths, which gives many different record sizes among the 400 curves.
        for (int k = 0; k < 3 + c % 17; ++k)
        {
            const float a = 0.07f * static_cast<float>(k + c);
            const Quaternionf in(0.1f, 0.0f, 0.0f, -0.1f * static_cast<float>(k));
            // Curves whose in and out slopes are equal at every key store the slopes once, the
            // others store both sets. Making every third curve differ puts both forms into the
            // same list.
            const Quaternionf out = c % 3 == 0 ? Quaternionf(0.0f, 0.2f, 0.0f, 0.1f) : in;
            // The sine and cosine of the same angle give a unit quaternion, which the packed form
            // needs to reproduce the rotation.
            curve.curve.AddKey(KeyframeTpl<Quaternionf>(0.1f * static_cast<float>(k),
                                                         Quaternionf(std::sin(a), 0.0f, 0.0f, std::cos(a)), in, out));
        }
        curve.curve.SetPostInfinity(c % 2 == 0 ? 2 : 1);
        clip.GetRotationCurves().push_back(curve);
    }
    FloatCurve tail = MakeFloatCurve("m_Intensity", "Lamp", 23);
    // The keys added here are 2 to 4999; with the two that MakeFloatCurve supplies they make
    // 5,000. The last time, 4999, is also the end that the range test expects.
    for (int k = 2; k < 5000; ++k)
        tail.curve.AddKey(Keyframe(static_cast<float>(k), static_cast<float>(k % 7)));
    clip.GetFloatCurves().push_back(tail);
    return clip;
}

void ExpectSameRotationCurves(AnimationClip& kept, AnimationClip& eager, const char* kind)
{
    // For a clip read by the plain reader, this call is the one that expands the kept bytes, so a
    // caller that wants to capture messages from the expansion must start capturing before it.
    AnimationClip::QuaternionCurves& a = kept.GetRotationCurves();
    AnimationClip::QuaternionCurves& b = eager.GetRotationCurves();
    // The loops index both lists by the first one's size, so the sizes must agree before going on.
    // A failed assertion leaves this helper only; the calling test continues.
    ASSERT_EQ(a.size(), b.size()) << kind;
    for (size_t c = 0; c < a.size(); ++c)
    {
        ASSERT_EQ(a[c].path, b[c].path) << kind << " curve " << c;
        EXPECT_EQ(a[c].curve.GetPreInfinity(), b[c].curve.GetPreInfinity()) << kind << " curve " << c;
        EXPECT_EQ(a[c].curve.GetPostInfinity(), b[c].curve.GetPostInfinity()) << kind << " curve " << c;
        ASSERT_EQ(a[c].curve.GetKeyCount(), b[c].curve.GetKeyCount()) << kind << " curve " << c;
        for (int k = 0; k < a[c].curve.GetKeyCount(); ++k)
            EXPECT_EQ(std::memcmp(&a[c].curve.GetKey(k), &b[c].curve.GetKey(k), sizeof(AnimationCurveQuat::Key)), 0)
                << kind << " curve " << c << " key " << k;
    }
}

// The messages of a read, a report repeated at once counted once (the checked reader reports a
// stream that ends early once, the plain reader at each read past its end).
std::vector<std::string> Reports(const LogCapture& log)
{
    std::vector<std::string> reports;
    // Only neighbours are merged: the messages A, A, B, A become A, B, A. The order, and a report
    // that returns later, therefore still count in the comparison.
    for (const CapturedMessage& m : log.Messages())
        if (reports.empty() || reports.back() != m.message)
            reports.push_back(m.message);
    return reports;
}

// The plain reader's reports, result and curves against the checked reader's eager read of the
// same bytes.
void ExpectPlainReadAsEagerRead(AnimationClip& plain, AnimationClip& eager,
                                const TransferBytes& bytes, const TypeTree& tree, bool swapped, const char* what)
{
    std::vector<std::string> plainLog, eagerLog;
    bool plainRead, eagerRead;
    {
        // Each read has its own capture, closed before the next begins, so that the two lists of
        // messages stay separate.
        LogCapture log;
        plainRead = ReadObjectBytes(plain, bytes, swapped ? kSwapEndianess : kNoTransferOptions);
        plainLog = Reports(log);
    }
    {
        LogCapture log;
        eagerRead = ReadClipChecked(eager, bytes, tree, swapped ? kSwapEndianess : kNoTransferOptions);
        eagerLog = Reports(log);
    }
    EXPECT_EQ(plainRead, eagerRead) << what;
    EXPECT_EQ(plainLog, eagerLog) << what;
    // Opened after both loads and before the first access to the curves. Damage has to be reported
    // at load, where the clip is being read, so an expansion that logs anything at this point
    // fails.
    LogCapture later;
    ExpectSameRotationCurves(plain, eager, what);
    EXPECT_EQ(later.Count(), 0u) << what << ": the expansion reports nothing of its own";
}

TEST_F(AnimationClipTest, KeptCompressedCurvesExpandAsTheEagerReadInBothByteOrders)
{
    AnimationClip& source = MakeLargeCompressedClip(NewClip());
    TypeTree tree;
    ClipTypeTree(source, tree);
    const TransferBytes written = WriteClip(source);
    for (bool swapped : {false, true})
    {
        const char* kind = swapped ? "swapped" : "binary";
        const TransferBytes bytes = swapped ? SwappedClip(written, tree) : TransferBytes(written, MemLabel::Test);
        // Both clips start fresh, so neither result can come from curves that an earlier round
        // left behind.
        AnimationClip& plain = NewClip();
        AnimationClip& eager = NewClip();
        ExpectPlainReadAsEagerRead(plain, eager, bytes, tree, swapped, kind);
        // What follows the list was read from where the list ends.
        ASSERT_EQ(plain.GetFloatCurves().size(), 1u) << kind;
        EXPECT_EQ(plain.GetFloatCurves()[0].curve.GetKeyCount(), 5000) << kind;
        EXPECT_EQ(plain.GetFloatCurves()[0].path, "Lamp") << kind;
        // The write goes through the expanded curves and compresses them again, which checks the
        // fields that the comparison above does not look at.
        EXPECT_EQ(AsVector(WriteClip(plain)), AsVector(WriteClip(eager))) << kind;
    }

    // The range and a write expand the curves too; a clip read again drops what it kept.
    AnimationClip& ranged = NewClip();
    ASSERT_TRUE(ReadObjectBytes(ranged, written));
    float start, end;
    // This is the first use of the clip's curves. The start is 0, and the end comes from the long
    // float curve, whose last key is at 4999.
    ranged.GetRange(start, end);
    EXPECT_FLOAT_EQ(start, 0.0f);
    EXPECT_FLOAT_EQ(end, 4999.0f);
    AnimationClip& rewritten = NewClip();
    ASSERT_TRUE(ReadObjectBytes(rewritten, written));
    // Clears the flag while the curves are still kept as stored bytes. The write then has to
    // expand them first, or the uncompressed list it produces would be empty.
    rewritten.SetCompressed(false);
    AnimationClip& uncompressed = NewClip();
    ASSERT_TRUE(ReadObjectBytes(uncompressed, WriteClip(rewritten)));
    ExpectSameRotationCurves(uncompressed, ranged, "written uncompressed");
    AnimationClip& reread = NewClip();
    ASSERT_TRUE(ReadObjectBytes(reread, written));
    AnimationClip& other = NewClip();
    other.SetName("small");
    other.SetCompressed(true);
    other.GetRotationCurves().push_back(MakeRotationCurve("A", {0.0f, 1.0f}));
    // The first list of 400 curves has not been expanded when this second read arrives. If its
    // bytes were kept, the next access would bring back the old curves in place of the single new
    // one.
    ASSERT_TRUE(ReadObjectBytes(reread, WriteClip(other)));
    ASSERT_EQ(reread.GetRotationCurves().size(), 1u);
    EXPECT_EQ(reread.GetRotationCurves()[0].path, "A");
}

TEST_F(AnimationClipTest, DamagedCompressedListsAreReportedAtLoadAsTheEagerReadReportsThem)
{
    AnimationClip& source = NewClip();
    source.SetName("packed");
    source.SetCompressed(true);
    source.GetRotationCurves().push_back(MakeRotationCurve("A", {0.0f, 0.5f, 1.0f}));
    source.GetRotationCurves().push_back(MakeRotationCurve("Second", {0.0f, 0.5f, 1.0f}));
    source.GetEulerCurves().push_back(MakeVector3Curve("Hips", {0.0f, 1.0f}));
    TypeTree tree;
    ClipTypeTree(source, tree);
    const TransferBytes written = WriteClip(source);

    // The second record: its path, then "m_Times" (m_NumItems, three bytes of 6-bit deltas, the
    // bit size), "m_Values" (m_NumItems, 12 bytes), "m_Slopes" (m_NumItems, range, start, no
    // data: the slopes are all 0, the bit size).
    const char pattern[] = "\x06\0\0\0Second";
    // The pattern includes the length before the name, and since that holds zero bytes its size
    // comes from sizeof and not from a string function. The 1 taken off is the terminating zero.
    const auto found = std::search(written.begin(), written.end(), pattern, pattern + sizeof(pattern) - 1);
    ASSERT_NE(found, written.end());
    const size_t path = static_cast<size_t>(found - written.begin());
    // The path takes 4 + 8 bytes. The times take 4 for the count, 4 for the byte length, 4 for
    // three padded bytes and 4 for the padded bit size, so 16. The rotations take 4 + 4 + 12, so
    // 20.
    const size_t times = path + 12, values = times + 16, slopes = values + 20;
    // Three keys half a second apart have deltas of 0, 50 and 50 hundredths. The largest, 50,
    // needs 6 bits, and 3 times 6 is 18 bits, which fill three bytes.
    ASSERT_EQ(written[times + 12], 6u) << "the time bit size";
    ASSERT_EQ(*reinterpret_cast<const uint32_t*>(written.data() + values), 3u);
    // The 72 bytes are 8 for the path, 16 for the times, 20 for the rotations, 20 for the slopes
    // and 8 for the two infinity modes. The further 4 are the list's count itself.
    const size_t listCount = path - 4 - 72;  // the first record ("A") takes 72 bytes
    ASSERT_EQ(*reinterpret_cast<const uint32_t*>(written.data() + listCount), 2u);

    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
        bool byte;
    };
    // All but the list count cases damage the second record, so the walk has passed a sound record
    // before it meets the fault. The 12 slopes fit 3 keys of 4 components, so there the count is
    // plausible and only the bytes are lacking.
    const Case cases[] = {
        {"a negative path length", path, -1, false},
        {"a path longer than the data", path, 1 << 20, false},
        {"a negative time byte count", times + 4, -5, false},
        {"a time bit size of 33", times + 12, 33, true},
        {"more keys than rotations", times, 4, false},
        {"more rotations than their bytes hold", values, 4, false},
        {"a negative rotation byte count", values + 4, -12, false},
        {"slopes their bytes do not hold", slopes, 12, false},
        {"a slope bit size of 25", slopes + 16, 25, true},
        {"a negative list count", listCount, -2, false},
        {"a list count past its records", listCount, 3, false},
        {"a list count past the data", listCount, 1 << 30, false},
    };
    for (const Case& c : cases)
        for (bool swapped : {false, true})
        {
            TransferBytes bytes(written, MemLabel::Test);
            // Bit sizes are stored in one byte and the counts in four. Writing four bytes for a
            // bit size would also overwrite its padding.
            if (c.byte)
                bytes[c.offset] = static_cast<uint8_t>(c.value);
            else
                std::memcpy(bytes.data() + c.offset, &c.value, 4);
            // The damage is done first and swapped along with the rest, so both byte orders carry
            // the same wrong value.
            if (swapped)
                bytes = SwappedClip(bytes, tree);
            const std::string what = std::string(c.what) + (swapped ? " swapped" : "");
            ExpectPlainReadAsEagerRead(NewClip(), NewClip(), bytes, tree, swapped, what.c_str());
        }

    // Damage the eager read calls a damaged curve is reported once, at load, naming the clip.
    TransferBytes bytes(written, MemLabel::Test);
    bytes[times + 12] = 33;
    AnimationClip& read = NewClip();
    {
        LogCapture log;
        ReadObjectBytes(read, bytes);
        EXPECT_EQ(log.CountOf("AnimationClip 'packed' has a damaged compressed rotation curve: it loads without its keys."),
                  1u);
    }
    ASSERT_EQ(read.GetRotationCurves().size(), 2u);
    // The sound curve before the damaged one keeps its three keys, and the damaged one stays in
    // the list without keys, so indices into the list do not shift.
    EXPECT_EQ(read.GetRotationCurves()[0].curve.GetKeyCount(), 3);
    EXPECT_EQ(read.GetRotationCurves()[1].curve.GetKeyCount(), 0);
}

TEST_F(AnimationClipTest, ThreadsAskingForKeptCompressedCurvesAtOnceSeeOneExpansion)
{
    AnimationClip& source = MakeLargeCompressedClip(NewClip());
    const TransferBytes written = WriteClip(source);
    AnimationClip& eager = NewClip();
    TypeTree tree;
    ClipTypeTree(source, tree);
    ASSERT_TRUE(ReadClipChecked(eager, written, tree));
    AnimationClip& read = NewClip();
    ASSERT_TRUE(ReadObjectBytes(read, written));
    // Sized before the threads start, so each thread writes only its own element and the vector
    // never moves under them.
    std::vector<const QuaternionCurve*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&read, &seen, t] { seen[t] = read.GetRotationCurves().data(); });
    for (std::thread& thread : threads)
        thread.join();
    // All threads must have received the same storage, and it must still be the current one. A
    // second expansion could replace the list and leave an earlier caller with a stale pointer.
    for (const QuaternionCurve* curves : seen)
        EXPECT_EQ(curves, read.GetRotationCurves().data());
    ExpectSameRotationCurves(read, eager, "threads");
}
}  // namespace
