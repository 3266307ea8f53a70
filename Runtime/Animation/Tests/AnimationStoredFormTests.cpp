// The stored forms of the component and its events with their upgrades and damaged data, the
// network state records, and the module's managed class table.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/LegacyAnimation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

// The component as version 2 stored it: the culling choice as a bool between the wrap mode and
// the play flag, and no culling type.
class OldAnimationData : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(OldAnimationData, Behaviour)
public:
    OldAnimationData(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    PPtr<AnimationClip> clip;
    std::vector<PPtr<AnimationClip>> clips;
    // The tests expect this value, the cleared play flag and the set physics flag to come back
    // unchanged, so a reader that miscounts the bytes around the culling flag shows up in them.
    int32_t wrapMode = 2;
    bool onlyIfVisible = true;
    bool playAutomatically = false;
    bool animatePhysics = true;
    // Goes into the data as the declared version. The layout written stays the same whatever the
    // number, so a test can present identical fields as version 1, 2 or 3.
    int16_t version = 2;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(version);
        transfer.Transfer(clip, "m_Animation");
        transfer.Transfer(clips, "m_Animations");
        transfer.Transfer(wrapMode, "m_WrapMode");
        // Always written, but it counts for the reader only when the declared version is 2, where
        // true becomes culling type 1.
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        transfer.Transfer(playAutomatically, "m_PlayAutomatically");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};

VEXRA_IMPLEMENT_OBJECT_CLASS(OldAnimationData)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(OldAnimationData)

namespace
{
constexpr ClassListEntry kStoredFormTestClasses[] = {
    {1900111, "OldAnimationData", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &OldAnimationData::MakeRegistration},
};
constinit ClassType gStoredFormTestClassRecords[std::size(kStoredFormTestClasses)];

class AnimationStoredFormTest : public LegacyAnimationTest
{
protected:
    const ClassList& Classes() const override
    {
        // A function-local static, because callers get a reference that must outlive the call. The
        // last member links the legacy fixture's list, so its classes stay available beside the
        // old-data class.
        static const ClassList list = {kStoredFormTestClasses, static_cast<int32_t>(std::size(kStoredFormTestClasses)),
                                       gStoredFormTestClassRecords, nullptr, 0, nullptr, &LegacyAnimationTestClassList()};
        return list;
    }};

TEST_F(AnimationStoredFormTest, CullingTypesTwoAndThreeReadAsOneInEveryKind)
{
    // 0 and 1 are kept, 2 and 3 fold into 1, and 7 comes back as 7: unknown values are passed
    // through, not clamped.
    for (int32_t stored : {0, 1, 2, 3, 7})
    {
        Animation* a = Object::Produce<Animation>();
        a->SetCullingType(stored);
        // The wrap mode and the physics flag are checked after each read to show that folding the
        // culling type leaves the other fields alone.
        a->SetWrapMode(4);
        a->SetAnimatePhysics(true);
        const TransferBytes bytes = WriteObjectBytes(*a);
        TypeTree tree;
        GenerateTypeTree(*a, tree, kNoTransferOptions);
        const int32_t expected = stored == 2 || stored == 3 ? 1 : stored;
        for (bool checked : {false, true})
        {
            // The plain read gets the bytes alone, while the checked one also gets the type tree
            // of the object that wrote them. Both must fold the value the same way.
            Animation* read = Object::Produce<Animation>();
            ASSERT_TRUE(checked ? ReadClipChecked(*read, bytes, tree) : ReadObjectBytes(*read, bytes));
            EXPECT_EQ(read->GetCullingType(), expected) << stored << " checked " << checked;
            EXPECT_EQ(read->GetWrapMode(), 4);
            EXPECT_TRUE(read->GetAnimatePhysics());
            // A second round trip shows that the folded value is stable: a stored 3 reads as 1, is
            // written again and still reads as 1.
            if (!checked)
            {
                Animation* again = Object::Produce<Animation>();
                ASSERT_TRUE(ReadObjectBytes(*again, WriteObjectBytes(*read)));
                EXPECT_EQ(again->GetCullingType(), expected);
                Object::Delete(again);
            }
            Object::Delete(read);
        }
        Object::Delete(a);
    }
}

TEST_F(AnimationStoredFormTest, VersionTwoTakesTheCullingTypeFromTheOldFlagOnly)
{
    // The flag is true in all three runs, yet just version 2 turns it into culling type 1.
    // Versions 1 and 3 give 0, so the upgrade must test for exactly 2 and not for "older than 3".
    for (int16_t version : {1, 2, 3})
    {
        OldAnimationData* old = Object::Produce<OldAnimationData>();
        old->version = version;
        const TransferBytes bytes = WriteObjectBytes(*old);
        TypeTree tree;
        GenerateTypeTree(*old, tree, kNoTransferOptions);
        Animation* read = Object::Produce<Animation>();
        // The bytes come from a class with another layout than the one reading them, so this takes
        // the checked read with the writer's own type tree.
        ASSERT_TRUE(ReadClipChecked(*read, bytes, tree)) << version;
        EXPECT_EQ(read->GetCullingType(), version == 2 ? 1 : 0) << version;
        EXPECT_EQ(read->GetWrapMode(), 2);
        EXPECT_FALSE(read->GetPlayAutomatically());
        EXPECT_TRUE(read->GetAnimatePhysics());
        Object::Delete(read);
        Object::Delete(old);
    }
}

TEST_F(AnimationStoredFormTest, AnEventWithEmptyStringsWritesZerosAfterItsTime)
{
    AnimationEvent event;
    event.time = 1.5f;
    TransferBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(event, "event");
    writer.CompleteWriting();
    // The event takes 36 bytes: 4 for the time and 32 that must all be zero when its strings are
    // empty. Comparing whole vectors catches a wrong length as well as a stray byte.
    std::vector<uint8_t> expected(36, 0);
    std::memcpy(expected.data(), &event.time, 4);
    EXPECT_EQ(AsVector(bytes), expected);
}

TEST_F(AnimationStoredFormTest, ClipCountsBeyondTheBytesLeftAreRefused)
{
    Animation* a = Object::Produce<Animation>();
    // A pattern easy to find in the written bytes. This relies on the wrap mode being stored
    // exactly as set, without a range check.
    const int32_t marker = 0x5A5A1234;
    a->SetWrapMode(marker);
    const TransferBytes valid = WriteObjectBytes(*a);
    // The (empty) clip list's count stands right before the wrap mode.
    TransferBytes hostile(valid, MemLabel::Test);
    size_t wrapAt = 0;
    // Steps one byte at a time, so the marker is found at any alignment. The bound keeps the four
    // compared bytes inside the buffer.
    while (wrapAt + 4 <= hostile.size() && std::memcmp(hostile.data() + wrapAt, &marker, 4) != 0)
        ++wrapAt;
    // The count occupies the four bytes before the marker. With a smaller offset the overwrite
    // below would begin before the buffer.
    ASSERT_GE(wrapAt, 4u);
    // 2147483648 elements, far more than the bytes left could hold, and negative if taken as a
    // signed 32-bit number.
    const uint32_t huge = 0x80000000u;
    std::memcpy(hostile.data() + wrapAt - 4, &huge, 4);
    TypeTree tree;
    GenerateTypeTree(*a, tree, kNoTransferOptions);
    for (bool checked : {false, true})
    {
        LogCapture log;
        Animation* read = Object::Produce<Animation>();
        EXPECT_FALSE(checked ? ReadClipChecked(*read, hostile, tree) : ReadObjectBytes(*read, hostile)) << checked;
        // A refused read must leave the clip list empty, not sized by the damaged count.
        EXPECT_EQ(read->GetClipCount(), 0u);
        const std::vector<CapturedMessage> messages = log.Messages();
        ASSERT_FALSE(messages.empty()) << checked;
        // rfind with position 0 matches at the start alone, so this checks the prefix of the first
        // message and leaves the rest of its text free.
        EXPECT_EQ(messages[0].message.rfind("The file 'MemoryStream' is corrupted!", 0), 0u) << checked;
        Object::Delete(read);
    }
    Object::Delete(a);
}

TEST_F(AnimationStoredFormTest, NetworkRecordsRoundTripEveryStateField)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    Animation& a = MakeCube();
    for (const char* name : {"Idle", "Walk", "Run"})
    {
        AnimationClip& clip = NewLegacyClip(name, kWrapModeLoop);
        clip.GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 2.0f));
        Loaded(clip);
        a.AddClip(clip);
    }
    ASSERT_EQ(provider->GetStateCount(a), 3);   // builds the states
    a.Play("Walk", kPlayStopSameLayer);
    a.Blend("Run", 0.4f, 0.0f);
    Advance(a, 0.0);
    // Weight and time are set after the sample, so the sample cannot change them before they are
    // saved: 0.4 for Run and 1.25 for Walk.
    a.GetState("Run")->SetWeight(0.4f);
    a.GetState("Walk")->SetTime(1.25);
    // Room for three records, matching the count given to SaveStates. The 0xAB fill makes bytes
    // that the save does not write recognisable.
    std::vector<uint8_t> records(3 * kAnimationStateRecordSize, 0xAB);
    provider->SaveStates(a, records.data(), 3);
    EXPECT_EQ(records[1], 0xAB) << "bytes 1 to 3 are left as they were";

    Animation& b = MakeCube();
    // The second component gets the same clips, so it has a state under each name looked up below.
    for (AnimationClip* clip : m_Clips)
        b.AddClip(*clip);
    // Records follow the state list, which the first sample sorts: both peers have sampled.
    b.Play("Idle", kPlayStopSameLayer);
    Advance(b, 0.0);
    provider->LoadStates(b, records.data(), 3);
    for (const char* name : {"Idle", "Walk", "Run"})
    {
        const AnimationState& from = *a.GetState(name);
        const AnimationState& to = *b.GetState(name);
        EXPECT_EQ(to.IsEnabled(), from.IsEnabled()) << name;
        EXPECT_EQ(to.GetWeight(), from.GetWeight()) << name;
        // The state's time is cast to float before comparing, because the record does not keep
        // more precision than that. 1.25 is exact in both types.
        EXPECT_EQ(to.GetTime(), static_cast<float>(from.GetTime())) << name;
        EXPECT_EQ(to.GetWrappedTime(), from.GetWrappedTime()) << name;
    }
}

TEST_F(AnimationStoredFormTest, TheManagedClassTableIsBuiltOnceAndAgainAfterAClear)
{
    LogCapture log;
    const AnimationManagedClassTable* first = &GetAnimationManagedClassTable();
    // The same address twice, together with the counts of 1 below after two calls, shows that the
    // second call did not build the table again.
    EXPECT_EQ(&GetAnimationManagedClassTable(), first);
    // Without the engine assembly every required class is reported once; optional ones are not.
    EXPECT_EQ(log.CountOf("Unable to find type [VexraEngine.dll]VexraEngine.StateMachineBehaviour"), 1u);
    EXPECT_EQ(log.CountOf("Unable to find type [VexraEngine.dll]VexraEngine.Experimental.Director.AnimationPlayable"), 1u);
    EXPECT_EQ(log.CountOf("Unable to find type [VexraEngine.dll]VexraEngine.AnimationState"), 0u);
    // A class that cannot be found leaves its entry null, so users of the table have to allow for
    // that.
    EXPECT_EQ(first->stateMachineBehaviour, nullptr);
    ClearAnimationManagedClassTable();
    // The captured messages are dropped as well; otherwise the first build's report would still be
    // there and the count below would be 2.
    log.Clear();
    GetAnimationManagedClassTable();
    EXPECT_EQ(log.CountOf("Unable to find type [VexraEngine.dll]VexraEngine.StateMachineBehaviour"), 1u);
    // The table lives outside the fixture, so it is cleared here to keep the one built without the
    // engine assembly from reaching later tests.
    ClearAnimationManagedClassTable();
}
}  // namespace
