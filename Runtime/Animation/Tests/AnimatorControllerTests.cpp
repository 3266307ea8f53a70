// Controller assets and override controllers: stored forms, the binding set built on awake, the
// checks of stored behaviour ranges, the override table and the users' notifications.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Animation/Tests/TestAnimator.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"

using namespace orvane;

// Stands in for whatever uses a controller. It registers as a user of the object under test and
// counts the two messages it can receive from it, so a test reads a notification as a counter that
// has moved.
class ControllerUserTestObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(ControllerUserTestObject, Object)
public:
    ControllerUserTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // The callbacks are registered for the class, not for one object, so the receiver arrives
        // as an Object pointer. The downcast holds because the registration names this very class
        // type. The lambdas capture nothing and reach the counters through that pointer.
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnDidModifyAnimatorController,
            [](Object* user, int32_t, MessageData&) { ++static_cast<ControllerUserTestObject*>(user)->modified; }, nullptr);
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnDidModifyOverrideClip,
            [](Object* user, int32_t, MessageData&) { ++static_cast<ControllerUserTestObject*>(user)->overrideClip; },
            nullptr);
    }
    static void CleanupClass() {}
    // Counts controller-changed messages. Nothing resets it, so tests that send several messages
    // compare against a value they took earlier.
    int modified = 0;
    // Counts override-clip messages apart from the controller-changed ones, which lets a test show
    // that SetClip sent one kind without the other.
    int overrideClip = 0;
};

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ControllerUserTestObject)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(ControllerUserTestObject)

namespace
{
constexpr ClassListEntry kControllerTestClasses[] = {
    {1900091, "ControllerUserTestObject", "", 0, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &ControllerUserTestObject::MakeRegistration},
};
// One record for each entry of the class table. The size is taken from that table, so an added
// class gets its record without a second edit here.
constinit ClassType gControllerTestClassRecords[std::size(kControllerTestClasses)];
// The list is a function-local static, so it is built on first use and outlives the fixtures that
// hand it out. Its last field links to ControllerClassList(), which ties the test class to the
// controller classes that these tests produce.
const ClassList& ControllerTestClassList()
{
    static const ClassList list = {kControllerTestClasses, static_cast<int32_t>(std::size(kControllerTestClasses)),
                                   gControllerTestClassRecords, nullptr, 0, nullptr, &ControllerClassList()};
    return list;
}

// The smallest controller with more than one state. Neither state has a motion, so the source
// names no clip and can be paired with any clip list. Idle is state 0 and Walk is state 1, an
// order that the behaviour range test relies on when it takes element 1 for Walk.
constexpr const char* kTwoStates =
    "machine Base\n  state Idle\n    nomotion\n  state Walk\n    nomotion\nlayer Base machine 0 weight 1\n";

// Starts the object model with the test's own class list and stops it again after each test.
// Objects made by NewClip, NewController and RoundTrip belong to the test, which has to delete
// them before TearDown stops the model.
class AnimatorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { StartClipObjectModel(ControllerTestClassList()); }
    void TearDown() override { StopClipObjectModel(); }

    AnimationClip* NewClip(const char* name)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName(name);
        return clip;
    }

    // Parses the source text into a constant allocated with the controller's own allocator, hands
    // it over and then appends the clips in the given order, so "leaf 1" in a source means the
    // second clip. A parse error fails the test with its text but does not stop it. The controller
    // is not awakened here: a test that needs the binding set calls AwakeFromLoad or goes through
    // RoundTrip.
    AnimatorController* NewController(const char* name, const char* source, std::initializer_list<AnimationClip*> clips)
    {
        AnimatorController* controller = Object::Produce<AnimatorController>();
        controller->SetName(name);
        std::string error;
        animation::ControllerConstant* constant =
            animation::ReadControllerSource(animation::SplitSourceLines(source), controller->GetAllocator(), error);
        EXPECT_NE(constant, nullptr) << error;
        controller->SetControllerConstant(constant, 4096);
        for (AnimationClip* clip : clips)
            controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
        return controller;
    }

    // Written, then read into a new controller and awakened.
    AnimatorController* RoundTrip(AnimatorController& source, void (*mutate)(TransferBytes&) = nullptr, bool checked = false)
    {
        TransferBytes bytes = WriteObjectBytes(source);
        if (mutate != nullptr)
            mutate(bytes);
        AnimatorController* read = Object::Produce<AnimatorController>();
        if (checked)
        {
            // The checked read takes a type tree that describes the layout of the bytes. The tree
            // comes from the source object, so a mutation has to overwrite values in place and
            // leave sizes and field order alone.
            TypeTree tree;
            GenerateTypeTree(source, tree, kNoTransferOptions);
            EXPECT_TRUE(ReadClipChecked(*read, bytes, tree));
        }
        else
            ReadObjectBytes(*read, bytes);
        read->AwakeFromLoad(kDidLoadFromDisk);
        return read;
    }
};

// Returns the offset of the first match, or SIZE_MAX if there is none. The bound is written as i +
// size so that a buffer shorter than the pattern gives no iterations; subtracting the sizes would
// wrap around.
size_t FindBytes(const TransferBytes& bytes, const void* pattern, size_t size)
{
    for (size_t i = 0; i + size <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern, size) == 0)
            return i;
    return SIZE_MAX;
}
}  // namespace

// Checks both directions of the string table's stored form: the order in which ids are written,
// and what a reader does with an id that occurs twice.
TEST_F(AnimatorControllerTest, TheStringTableKeepsTheFirstOfAStoredIdAndWritesAscendingUnsignedIds)
{
    AnimatorController* source = NewController("Loco", kTwoStates, {});
    source->GetStringTable() = {{0x80000000u, "High"}, {1u, "One"}, {5u, "A"}, {6u, "B"}};
    // Written in ascending unsigned order: 1 before 0x80000000.
    TransferBytes written = WriteObjectBytes(*source);
    // A stored entry is the id followed by the length of its string, so {1, 3} finds id 1 with
    // "One" and the next pattern finds 0x80000000 with "High", of length 4. Matching the pair
    // avoids hitting a lone 1 elsewhere in the data.
    const uint32_t one[] = {1u, 3u};
    const uint32_t high[] = {0x80000000u, 4u};
    ASSERT_NE(FindBytes(written, one, sizeof one), SIZE_MAX);
    // Compared as signed numbers, 0x80000000 would be negative and come before 1. The offsets show
    // that the order is unsigned.
    EXPECT_LT(FindBytes(written, one, sizeof one), FindBytes(written, high, sizeof high));

    // Stored data naming id 5 twice: the first string stays, in the plain and the checked read.
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        AnimatorController* read = RoundTrip(
            *source,
            [](TransferBytes& bytes) {
                // This finds the entry of id 6, whose string "B" has length 1. Overwriting only
                // its four id bytes with 5 leaves the entries 5 "A" and 5 "B" in a row, and no
                // other byte moves.
                const uint32_t six[] = {6u, 1u};
                const size_t at = FindBytes(bytes, six, sizeof six);
                // This assertion returns from the lambda alone. If the pattern is not found, the
                // bytes stay as they are and the expectations after the read fail too.
                ASSERT_NE(at, SIZE_MAX);
                const uint32_t five = 5u;
                std::memcpy(bytes.data() + at, &five, 4);
            },
            checked);
        // Four entries were written and two now share an id, so three remain. Id 6 no longer
        // exists and is answered with an empty string.
        EXPECT_EQ(read->GetStringTable().size(), 3u);
        EXPECT_EQ(read->GetStringFromHash(5), "A");
        EXPECT_EQ(read->GetStringFromHash(0x80000000u), "High");
        EXPECT_EQ(read->GetStringFromHash(6), "");
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(read->GetControllerConstant()->m_LayerCount, 1u);
        Object::Delete(read);
    }
    Object::Delete(source);
}

// The binding set depends on two things, an awake and a constant. The test takes each away in
// turn, then follows a change from the clip through the controller to the controller's user.
TEST_F(AnimatorControllerTest, AwakeBuildsTheBindingSetOnceAndOnlyWithAConstant)
{
    AnimationClip* walk = NewClip("walk");
    // The same clip fills two slots. The clip list keeps both, while the clip must gain just one
    // user; otherwise one change would be announced twice.
    AnimatorController* source = NewController("Loco", kTwoStates, {walk, walk});
    AnimatorController* read = RoundTrip(*source);
    ASSERT_NE(read->GetClipBindingSet(), nullptr);
    EXPECT_EQ(read->GetAnimationClips().size(), 2u);
    EXPECT_EQ(walk->GetUserCount(), 1u);  // the read controller follows its clip once
    AnimationSetBindings* first = read->GetClipBindingSet();
    // A second awake, here with another mode, must return the same pointer. Rebuilding would leave
    // anyone holding the first set with a dangling one.
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read->GetClipBindingSet(), first);
    EXPECT_TRUE(read->IsMultiThreadedStateMachine());

    // No constant: no binding set, nothing to play.
    AnimatorController* empty = Object::Produce<AnimatorController>();
    // This controller has a clip but no constant, which separates the two conditions: a clip list
    // alone must not lead to a binding set.
    empty->GetClipList().push_back(PPtr<AnimationClip>(walk));
    empty->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(empty->GetControllerConstant(), nullptr);
    EXPECT_EQ(empty->GetClipBindingSet(), nullptr);
    EXPECT_EQ(empty->GetStringFromHash(0), "");

    // A clip that changes tells the controller's users.
    ControllerUserTestObject* user = Object::Produce<ControllerUserTestObject>();
    read->AddUser(*user);
    // The message changes on its way. The clip sends a motion message to the controller, and the
    // controller sends its own controller-changed message to its users, which is what the counter
    // sees.
    walk->NotifyUsers(kOnDidModifyMotion);
    EXPECT_EQ(user->modified, 1);
    // Destroying the controller tells them too, and it stops following the clip.
    Object::Delete(read);
    EXPECT_EQ(user->modified, 2);
    EXPECT_EQ(walk->GetUserCount(), 0u);
    Object::Delete(user);
    Object::Delete(empty);
    Object::Delete(source);
    Object::Delete(walk);
}

// Each case stores one behaviour range and checks whether it survives the load. A range has to fit
// the index list, the behaviours those indexes name, and a state that exists in the given layer's
// machine.
TEST_F(AnimatorControllerTest, StoredBehaviourRangesThatDoNotFitAreDroppedWithOneError)
{
    struct Case
    {
        const char* name;
        StateKey key;
        StateRange range;
        bool kept;
    };
    // The probe controller exists only to learn the full path id of Walk. The id is the same in
    // every controller read from the same source text, so it can be used after the probe is gone.
    AnimatorController* probe = NewController("Probe", kTwoStates, {});
    const uint32_t walkID = probe->GetControllerConstant()->m_StateMachineArray[0]->m_StateConstantArray[1]->m_FullPathID;
    Object::Delete(probe);
    // A range is a start and a count into the index list {0, 1, 7}, and there are two behaviours.
    // {0, 2} reads indexes 0 and 1, which both exist. {2, 1} reads the value 7 and {1, 2} reads 1
    // and 7, and 7 is past the two behaviours. In {0xfffffff0, 0x20} start plus count wraps to
    // 0x10 in 32 bits, so a check must not rest on that sum alone.
    const Case cases[] = {
        {"fits", {walkID, 0}, {0, 2}, true},
        {"run past the indexes", {walkID, 0}, {1, 2}, false},
        {"start far past the indexes", {walkID, 0}, {0xfffffff0u, 0x20u}, false},
        {"index past the behaviours", {walkID, 0}, {2, 1}, false},
        {"layer outside the constant", {walkID, 1}, {0, 1}, false},
        {"negative layer", {walkID, -1}, {0, 1}, false},
        {"state not in the machine", {12345u, 0}, {0, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimatorController* source = NewController("Loco", kTwoStates, {});
        // Null references are enough here, because the checks compare indexes with the number of
        // behaviours and do not need the objects.
        source->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(0));
        source->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(0));
        source->GetDescription().m_StateMachineBehaviourIndices = {0u, 1u, 7u};
        source->GetDescription().m_StateMachineBehaviourRanges.push_back({c.key, c.range});
        // The capture starts after the source has been built, so the count covers the round trip
        // and nothing before it.
        LogCapture log;
        AnimatorController* read = RoundTrip(*source);
        const size_t ranges = read->GetStateMachineBehaviourRanges()->m_StateMachineBehaviourRanges.size();
        EXPECT_EQ(ranges, c.kept ? 1u : 0u);
        EXPECT_EQ(log.Count(), c.kept ? 0u : 1u);
        if (!c.kept)
            EXPECT_TRUE(log.Contains("AnimatorController 'Loco' has 1 state machine behaviour ranges that do not fit its "
                                     "behaviours or states: they are dropped."))
                << log.Console();
        else
            EXPECT_NE(read->GetStateMachineBehaviourRanges()->Find(walkID, 0), nullptr);
        Object::Delete(read);
        Object::Delete(source);
    }
}

// Cleanup has to drop the constant, the binding set and the strings and put the multi-threaded
// flag back to its initial true. The object itself lives on, and the Delete at the end must find
// nothing left to release twice.
TEST_F(AnimatorControllerTest, CleanupReturnsTheAssetToItsConstructedState)
{
    AnimatorController* controller = NewController("Loco", kTwoStates, {});
    controller->GetStringTable()[3] = "x";
    controller->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(controller->GetClipBindingSet(), nullptr);
    controller->MainThreadCleanup();
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetClipBindingSet(), nullptr);
    EXPECT_TRUE(controller->GetStringTable().empty());
    EXPECT_TRUE(controller->IsMultiThreadedStateMachine());
    Object::Delete(controller);
}

// Sets up a base controller of five clip slots that hold three different clips, walk appearing
// three times, and an override controller on top of it. The clip sneak is not played by the base,
// so it serves both as a replacement and as a clip the override table must refuse as a key.
class AnimatorOverrideControllerTest : public AnimatorControllerTest
{
protected:
    void SetUp() override
    {
        AnimatorControllerTest::SetUp();
        idle = NewClip("idle");
        walk = NewClip("walk");
        run = NewClip("run");
        sneak = NewClip("sneak");
        base = NewController("Loco", kTwoStates, {idle, walk, run, walk, walk});
        base->AwakeFromLoad(kDidLoadFromDisk);
        overrides = Object::Produce<AnimatorOverrideController>();
        overrides->SetName("Sneaky");
        overrides->SetAnimatorController(base->GetInstanceID());
        user = Object::Produce<ControllerUserTestObject>();
        // The user is added after the base has been set, so messages sent by that first assignment
        // are not counted and both counters start the test at zero.
        overrides->AddUser(*user);
    }
    void TearDown() override
    {
        // Tests that delete an object themselves set its member to null, and the check here skips
        // it. The order runs from the users down to the clips, so what follows another object goes
        // before the object it follows.
        for (Object* object : std::initializer_list<Object*>{user, overrides, base, idle, walk, run, sneak})
            if (object != nullptr)
                Object::Delete(object);
        AnimatorControllerTest::TearDown();
    }
    // Builds the expected clip list slot by slot, repeats included, since the lists under test
    // keep the base's slots and do not merge equal clips.
    dynamic_array<int32_t> Ids(std::initializer_list<AnimationClip*> clips)
    {
        dynamic_array<int32_t> ids(MemLabel::Test);
        for (AnimationClip* clip : clips)
            ids.push_back(clip->GetInstanceID());
        return ids;
    }

    AnimationClip* idle = nullptr;
    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
    AnimationClip* sneak = nullptr;
    AnimatorController* base = nullptr;
    AnimatorOverrideController* overrides = nullptr;
    ControllerUserTestObject* user = nullptr;
};

// The table is filled by hand with two entries for walk and one override that leads nowhere, which
// shows how entries are searched and what an unresolved one does.
TEST_F(AnimatorOverrideControllerTest, AClipNamedThreeTimesIsReplacedEverywhereAndTheFirstEntryWins)
{
    EXPECT_EQ(overrides->GetOriginalClips().size(), 3u);
    EXPECT_EQ(overrides->GetControllerConstant(), base->GetControllerConstant());
    // Held by reference on purpose: the checks after SetClip read the same table again and see the
    // entry it has changed.
    auto& table = overrides->GetOverrideTable();
    table.push_back({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(sneak)});
    table.push_back({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(run)});
    // An override that does not resolve falls back to its original.
    table.push_back({PPtr<AnimationClip>(idle), PPtr<AnimationClip>::FromInstanceID(987654)});
    // Pushing entries straight into the table tells the controller nothing, so the caches have to
    // be cleared before the clips are asked for.
    overrides->ClearCaches();
    // Slots 1, 3 and 4 hold walk and all become sneak by the first entry; the second entry, walk
    // to run, has no effect. Slot 0 stays idle, because the id 987654 belongs to no object.
    EXPECT_EQ(overrides->GetAnimationClips(), Ids({idle, sneak, run, sneak, sneak}));
    ASSERT_NE(overrides->GetClipBindingSet(), nullptr);
    EXPECT_EQ(sneak->GetUserCount(), 1u);  // it follows its override clips only
    EXPECT_EQ(run->GetUserCount(), 1u);     // (the base follows run)

    // SetOverride updates the first entry.
    overrides->SetClip(walk->GetInstanceID(), idle->GetInstanceID(), true);
    EXPECT_EQ(table[0].m_OverrideClip.GetInstanceID(), idle->GetInstanceID());
    EXPECT_EQ(table[1].m_OverrideClip.GetInstanceID(), run->GetInstanceID());
    // With the last argument true SetClip also refreshes the clip list, so no ClearCaches is
    // needed this time.
    EXPECT_EQ(overrides->GetAnimationClips(), Ids({idle, idle, run, idle, idle}));
}

// The last argument of SetClip decides between recording an override and applying it. The test
// then walks through what else reaches the user: a change of the base, the loss of an override
// clip and the loss of the base.
TEST_F(AnimatorOverrideControllerTest, SetClipWithoutNotifyStillSendsTheMessageAndKeepsTheCaches)
{
    EXPECT_EQ(overrides->GetAnimationClips(), Ids({idle, walk, run, walk, walk}));
    AnimationSetBindings* bindings = overrides->GetClipBindingSet();
    ASSERT_NE(bindings, nullptr);
    // Taken after the caches have been built, so the later differences count just the messages
    // sent from here on.
    const int modifiedBefore = user->modified;

    overrides->SetClip(walk->GetInstanceID(), sneak->GetInstanceID(), false);
    EXPECT_EQ(user->overrideClip, 1);
    EXPECT_EQ(user->modified, modifiedBefore);
    // The pointer of the binding set and the clip list stay as they were, although the table
    // already holds the new override. A caller that passes false has to follow up with a notifying
    // call for the clip to be played.
    EXPECT_EQ(overrides->GetClipBindingSet(), bindings);
    EXPECT_EQ(overrides->GetAnimationClips(), Ids({idle, walk, run, walk, walk}));

    // The pair is the one already stored, yet the call still has to drop the caches and send its
    // message: the decision must not depend on whether the entry changed.
    overrides->SetClip(walk->GetInstanceID(), sneak->GetInstanceID(), true);
    EXPECT_EQ(user->overrideClip, 2);
    EXPECT_EQ(overrides->GetAnimationClips(), Ids({idle, sneak, run, sneak, sneak}));

    // A clip the base does not play: nothing happens, no message.
    overrides->SetClip(sneak->GetInstanceID(), run->GetInstanceID(), true);
    // The base does not play sneak, so it is no valid key. The table keeps its single entry for
    // walk and the message count stays at 2.
    EXPECT_EQ(user->overrideClip, 2);
    EXPECT_EQ(overrides->GetOverrideTable().size(), 1u);

    // The base changing reaches the override controller's users.
    base->NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_EQ(user->modified, modifiedBefore + 1);

    // An override clip going away clears the caches and tells the users: the original plays.
    ASSERT_NE(overrides->GetClipBindingSet(), nullptr);
    EXPECT_EQ(sneak->GetUserCount(), 1u);
    // The table entry still names the deleted clip. It no longer resolves, so walk plays again in
    // its three slots. The member is set to null to keep TearDown from deleting the clip a second
    // time.
    Object::Delete(sneak);
    sneak = nullptr;
    EXPECT_EQ(user->modified, modifiedBefore + 2);
    EXPECT_EQ(overrides->GetAnimationClips(), Ids({idle, walk, run, walk, walk}));
    ASSERT_NE(overrides->GetClipBindingSet(), nullptr);
    // The base going away leaves the override controller without one.
    Object::Delete(base);
    base = nullptr;
    EXPECT_EQ(user->modified, modifiedBefore + 3);
    EXPECT_EQ(overrides->GetControllerConstant(), nullptr);
    EXPECT_TRUE(overrides->GetAnimationClips().empty());
}

// Lookup goes by the name of the base's clip, not by that of the override. The second argument
// chooses between the stored override and the clip that would really play.
TEST_F(AnimatorOverrideControllerTest, ClipsByName)
{
    // An entry with an empty override is what separates the two questions. For run the stored
    // answer is nothing, while the effective answer is run itself.
    overrides->GetOverrideTable().push_back({PPtr<AnimationClip>(run), PPtr<AnimationClip>()});
    overrides->SetClipByName("walk", sneak->GetInstanceID(), true);
    struct Case
    {
        const char* name;
        bool effective;
        AnimationClip* expected;
    };
    // The clip idle has no entry and answers with itself either way. The names "sneak" and the
    // empty one match no clip of the base and give id 0, even though sneak is in use as an
    // override.
    const Case cases[] = {
        {"idle", false, idle},  {"idle", true, idle}, {"walk", false, sneak}, {"walk", true, sneak},
        {"run", false, nullptr}, {"run", true, run},  {"sneak", true, nullptr}, {"", true, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overrides->GetClipByName(c.name, c.effective), c.expected != nullptr ? c.expected->GetInstanceID() : 0)
            << c.name << " " << c.effective;
}

// An override controller may only stand on a plain controller. The test tries another override
// controller, itself, and itself through stored data, and expects the previous base, or none, to
// remain.
TEST_F(AnimatorOverrideControllerTest, NestingIsRefusedAndKeepsTheBase)
{
    AnimatorOverrideController* outer = Object::Produce<AnimatorOverrideController>();
    outer->SetName("Outer");
    outer->SetAnimatorController(base->GetInstanceID());
    {
        LogCapture log;
        // The base assigned before has to survive the refusal, so outer is given a valid base
        // first.
        outer->SetAnimatorController(overrides->GetInstanceID());
        EXPECT_TRUE(log.Contains("Cannot nest AnimatorOverrideController 'Sneaky' with 'Outer'.")) << log.Console();
        EXPECT_EQ(log.Count(), 1u);
    }
    EXPECT_EQ(outer->GetAnimatorController(), base->GetInstanceID());
    // Gives the plain controller at the bottom: the base for an override controller, the
    // controller itself for a plain one, and null for null.
    EXPECT_EQ(ResolveUnderlyingController(overrides), base);
    EXPECT_EQ(ResolveUnderlyingController(base), base);
    EXPECT_EQ(ResolveUnderlyingController(nullptr), nullptr);

    // An override controller naming itself, set or stored: refused, no base.
    AnimatorOverrideController* self = Object::Produce<AnimatorOverrideController>();
    self->SetName("Self");
    {
        LogCapture log;
        self->SetAnimatorController(self->GetInstanceID());
        EXPECT_TRUE(log.Contains("Cannot nest AnimatorOverrideController 'Self' with 'Self'.")) << log.Console();
    }
    EXPECT_EQ(self->GetAnimatorController(), 0);
    // The bytes come from outer, which has a valid base, because an override controller naming
    // itself cannot be made through the setter. The reference inside them is then redirected.
    TransferBytes bytes = WriteObjectBytes(*outer);
    // Outside a file a stored reference is the instance id in "m_FileID" and a path id of 0.
    const int32_t stored[] = {base->GetInstanceID(), 0, 0};
    const size_t at = FindBytes(bytes, &stored, sizeof stored);
    ASSERT_NE(at, SIZE_MAX);
    const int32_t selfID = self->GetInstanceID();
    std::memcpy(bytes.data() + at, &selfID, 4);
    {
        LogCapture log;
        // Reading replaces the name as well, and for that reason the message below says 'Outer'
        // although the object was called Self.
        ReadObjectBytes(*self, bytes);
        self->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains("Cannot nest AnimatorOverrideController 'Outer' with 'Outer'.")) << log.Console();
    }
    EXPECT_EQ(self->GetAnimatorController(), 0);
    EXPECT_EQ(self->GetClipBindingSet(), nullptr);
    Object::Delete(self);
    Object::Delete(outer);
}

// Taking the base away has to empty the override table too, since its keys are clips of that base.
// Each query then gives a neutral answer.
TEST_F(AnimatorOverrideControllerTest, WithoutABaseQueriesAreEmptyAndTheTableIsEmptied)
{
    overrides->GetOverrideTable().push_back({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(sneak)});
    overrides->SetAnimatorController(0);
    EXPECT_GE(user->modified, 1);
    EXPECT_EQ(overrides->GetControllerConstant(), nullptr);
    EXPECT_TRUE(overrides->GetAnimationClips().empty());
    EXPECT_EQ(overrides->GetStringFromHash(1), "");
    // This differs from a plain controller without a constant, which answers true.
    EXPECT_FALSE(overrides->IsMultiThreadedStateMachine());
    EXPECT_EQ(overrides->GetClipBindingSet(), nullptr);
    EXPECT_TRUE(overrides->GetOverrideTable().empty());
    EXPECT_EQ(overrides->GetClipByName("walk", true), 0);
    // The override controller has to stop following its former base, or the base would go on
    // sending it messages.
    EXPECT_EQ(base->GetUserCount(), 0u);
}

namespace
{
// The two machines differ in how much they play. Move blends three clips and Idle plays one, so
// the ports of the first machine are sized by Move; Wave has no motion, so the second machine
// needs no clip ports at all. The numbers after "leaf" are positions in the controller's clip
// list.
constexpr const char* kTwoMachines = R"(parameter Speed float 0
machine Base
  state Move loop
    tree
      blend1d Speed children 1 2 3 thresholds 0 0.5 1
      leaf 0
      leaf 1
      leaf 2
  state Idle
    tree
      leaf 0
machine Upper
  state Wave
    nomotion
layer Base machine 0 weight 1
layer Upper machine 1 weight 0.5 additive
)";

// Adds a graph and three clips to the controller fixture. TearDown shuts the director down, and
// with it the graph, before these clips are deleted.
class AnimatorControllerPlayableTest : public AnimatorControllerTest
{
protected:
    void SetUp() override
    {
        AnimatorControllerTest::SetUp();
        graph = PlayableGraph::Create();
        for (const char* name : {"idle", "walk", "run"})
            clips.push_back(NewClip(name));
    }
    void TearDown() override
    {
        DirectorManager::Shutdown();
        for (AnimationClip* clip : clips)
            Object::Delete(clip);
        AnimatorControllerTest::TearDown();
    }
    PlayableGraph* graph = nullptr;
    std::vector<AnimationClip*> clips;
};
}  // namespace

// SetController builds a tree below the playable: a layer mixer, under it one state machine mixer
// per layer, and under that two state mixers and a pose. The test checks the shape, the starting
// weights and what a change of controller does to it.
TEST_F(AnimatorControllerPlayableTest, TheInternalTreeMirrorsTheLayersAndStateMachines)
{
    AnimatorController* controller = NewController("Loco", kTwoMachines, {clips[0], clips[1], clips[2]});
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    EXPECT_FALSE(playable->HasFlag(kPlayableTraverseInputs));
    playable->SetController(controller);
    ASSERT_TRUE(playable->IsInitialized());
    EXPECT_TRUE(playable->SupportsJobPrepare());

    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(playable->GetInput(0), layers);
    ASSERT_EQ(layers->GetInputCount(), 2);
    for (uint32_t machine : {0u, 1u})
    {
        SCOPED_TRACE(machine);
        // The arguments are the state machine and its motion set. Here layer 0 uses machine 0 and
        // layer 1 uses machine 1, so the machine number is also the input port of the layer mixer.
        // Out of range values give null.
        AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(machine, 0);
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(layers->GetInput(static_cast<int32_t>(machine)), mixer);
        // The layout number is the port that holds the pose playable. Layout 2 is the normal one:
        // the current state in port 0, the next state in port 1, the pose in port 2.
        EXPECT_EQ(mixer->GetLayout(), 2);
        ASSERT_EQ(mixer->GetInputCount(), 3);
        EXPECT_EQ(mixer->GetInputWeight(0), 1.0f);
        EXPECT_EQ(mixer->GetInputWeight(1), 0.0f);
        EXPECT_EQ(mixer->GetInputWeight(2), 0.0f);
        EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(mixer->GetInput(2)), nullptr);
        // The largest state plays three clips (the Upper machine none): clip playables, then a pose.
        const int32_t clipCount = machine == 0 ? 3 : 0;
        for (int32_t port : {0, 1})
        {
            Playable* state = mixer->GetInput(port);
            ASSERT_EQ(state->GetInputCount(), clipCount + 1);
            for (int32_t k = 0; k < clipCount; ++k)
                EXPECT_NE(dynamic_cast<AnimationClipPlayable*>(state->GetInput(k)), nullptr);
            EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(state->GetInput(clipCount)), nullptr);
        }
    }
    EXPECT_EQ(playable->GetStateMachineMixer(2, 0), nullptr);
    EXPECT_EQ(playable->GetStateMachineMixer(0, 1), nullptr);

    // Layer 0 always weighs 1; another layer its weight times its motion set's automatic weight.
    EXPECT_EQ(layers->GetInputWeight(0), 1.0f);
    // The weight 0.5 is stored in the layer, but the automatic weight of Upper's motion set is
    // still 0, and 0.5 times 0 is 0. Once that automatic weight is set to 1, the input weighs 0.5.
    EXPECT_EQ(layers->GetInputWeight(1), 0.0f);
    EXPECT_EQ(layers->GetLayer(1)->weight, 0.5f);
    EXPECT_TRUE(layers->GetLayer(1)->additive);
    EXPECT_FALSE(layers->GetLayer(0)->additive);
    playable->GetControllerMemory()->m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[0] = 1.0f;
    // Setting the stored weight of layer 0 to zero must have no effect, which the two checks after
    // ApplyLayerWeights confirm.
    playable->GetControllerMemory()->m_LayerWeights[0] = 0.0f;
    playable->ApplyLayerWeights();
    EXPECT_EQ(layers->GetInputWeight(0), 1.0f);
    EXPECT_EQ(layers->GetLayer(0)->weight, 1.0f);
    EXPECT_EQ(layers->GetInputWeight(1), 0.5f);

    // The same controller again changes nothing; another controller rebuilds the tree.
    playable->SetController(controller);
    EXPECT_EQ(playable->GetLayerMixer(), layers);
    // (1 + the layer mixer + per layer its mixer, two state mixers, three poses, the clips)
    EXPECT_EQ(graph->GetPlayableCount(), 20);
    AnimatorController* other = NewController("Other", kTwoStates, {});
    playable->SetController(other);
    // Destroyed playables have to be flushed out of the graph before counting. What remains for
    // one layer without clips is 1 + 1 + 6 = 8.
    graph->FlushDestroyed();
    ASSERT_NE(playable->GetLayerMixer(), nullptr);
    EXPECT_EQ(playable->GetLayerMixer()->GetInputCount(), 1);
    EXPECT_EQ(graph->GetPlayableCount(), 8);
    // This test's controllers are its own, so the graph that uses them is destroyed here and not
    // left to TearDown, which shuts the director down once more.
    PlayableGraph::Destroy(graph->GetHandle());
    DirectorManager::Shutdown();
    Object::Delete(other);
    Object::Delete(controller);
}

// The controller is a valid object with no constant. The playable has to name it in the log and
// stay without inputs.
TEST_F(AnimatorControllerPlayableTest, AControllerWithoutAConstantPlaysNothing)
{
    AnimatorController* empty = Object::Produce<AnimatorController>();
    empty->SetName("Empty");
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    {
        LogCapture log;
        playable->SetController(empty);
        EXPECT_TRUE(log.Contains("The Animator Controller (Empty) you have used is not valid. Animations will not play"))
            << log.Console();
    }
    EXPECT_FALSE(playable->IsInitialized());
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    EXPECT_EQ(playable->GetInputCount(), 0);
    Object::Delete(empty);
}

// A stored controller whose constant does not hold together (its one state's blend-tree leaf names
// a clip past the controller's one clip) is refused where it loads, with one error that names it;
// every animator given it then plays nothing.
TEST_F(AnimatorControllerPlayableTest, AStoredControllerFailingItsChecksGivesOneErrorAndItsAnimatorsPlayNothing)
{
    // The controller below is given one clip, so 0 is the only valid leaf and 1 is the first one
    // past the end.
    constexpr const char* kLeafPastTheClips =
        "machine Base\n  state Walk loop\n    tree\n      leaf 1\nlayer Base machine 0 weight 1\n";
    // The source keeps its constant although the leaf does not fit: building it this way does not
    // check it against the clips. That is what makes it possible to write the damaged form out.
    AnimatorController* source = NewController("Broken", kLeafPastTheClips, {clips[0]});
    LogCapture log;
    AnimatorController* read = RoundTrip(*source);
    EXPECT_EQ(read->GetControllerConstant(), nullptr);
    EXPECT_EQ(read->GetClipBindingSet(), nullptr);
    // Two animators share the controller, which shows that the error belongs to the load and is
    // not repeated for each of them.
    AnimatorControllerPlayable* animators[] = {AnimatorControllerPlayable::Create(graph),
                                               AnimatorControllerPlayable::Create(graph)};
    for (AnimatorControllerPlayable* playable : animators)
    {
        playable->SetController(read);
        EXPECT_FALSE(playable->IsInitialized());
        EXPECT_EQ(playable->GetLayerMixer(), nullptr);
        EXPECT_EQ(playable->GetInputCount(), 0);
        FrameData data;
        data.deltaTime = 0.1f;
        // A frame on a playable without a controller must pass without creating any memory.
        playable->PrepareFrame(data);
        EXPECT_EQ(playable->GetControllerMemory(), nullptr);
    }
    size_t errors = 0;
    // Messages of other kinds may be logged as well, so errors are counted by their mode and not
    // by the size of the log.
    for (const CapturedMessage& message : log.Messages())
        errors += message.mode == kLogModeError;
    EXPECT_EQ(errors, 1u) << log.Console();
    const std::string error = "AnimatorController 'Broken' has damaged data (a blend-tree leaf's clip is past the "
                              "controller's clips): it plays nothing.";
    EXPECT_EQ(log.CountOf(error), 1u) << log.Console();
    // Reads as an implication: if this is the expected error, it must carry the instance id of the
    // controller that was read, not that of its source.
    for (const CapturedMessage& message : log.Messages())
        EXPECT_TRUE(message.message != error || message.instanceID == read->GetInstanceID()) << "tagged with the controller";
    Object::Delete(read);
    Object::Delete(source);
}

// Setters and getters answer with a code and leave the log alone; a separate call turns a code
// into messages. Each operation also runs on a playable without a controller, which has its own
// code.
TEST_F(AnimatorControllerPlayableTest, ParametersAnswerWithResultCodes)
{
    AnimatorController* controller = NewController("Params",
                                                   "parameter Speed float 0.25\nparameter Count int 3\n"
                                                   "parameter Grounded bool 1\nparameter Jump trigger\n"
                                                   "machine Base\n  state Idle\n    nomotion\nlayer Base machine 0 weight 1\n",
                                                   {});
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    AnimatorControllerPlayable* unbound = AnimatorControllerPlayable::Create(graph);
    playable->SetController(controller);
    ASSERT_TRUE(playable->IsInitialized());
    // Parameters are identified by the CRC32 of their name, so the test forms the ids in the same
    // way.
    auto id = [](const char* name) { return CRC32::Compute(name, std::strlen(name)); };
    // The starting values differ from the expected answers, so a getter that leaves its output
    // untouched is noticed.
    float f = -1.0f;
    int32_t i = -1;
    bool b = false;
    // The defaults of the constant.
    EXPECT_EQ(playable->GetFloat(id("Speed"), f), kParameterOK);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(playable->GetInteger(id("Count"), i), kParameterOK);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(playable->GetBool(id("Grounded"), b), kParameterOK);
    EXPECT_TRUE(b);

    enum Op { kSetFloat, kSetInt, kSetBool, kSetTrigger, kResetTrigger };
    struct Case
    {
        Op op;
        const char* name;
        float value;
        int32_t expected;
    };
    // The cases run in this order on one playable, and the reads below see their sum: Speed 2,
    // Count 7, Jump set. Grounded is set as a trigger and then reset, so it ends false; a trigger
    // call is accepted on a bool, while a number setter on the wrong type is refused.
    const Case cases[] = {
        {kSetFloat, "Speed", 2.0f, kParameterOK},          {kSetFloat, "Count", 1.0f, kParameterTypeMismatch},
        {kSetInt, "Count", 7.0f, kParameterOK},            {kSetInt, "Speed", 1.0f, kParameterTypeMismatch},
        {kSetBool, "Grounded", 0.0f, kParameterOK},        {kSetBool, "Speed", 1.0f, kParameterTypeMismatch},
        {kSetTrigger, "Jump", 0.0f, kParameterOK},          {kSetTrigger, "Grounded", 0.0f, kParameterOK},
        {kResetTrigger, "Grounded", 0.0f, kParameterOK},    {kSetFloat, "Missing", 1.0f, kParameterDoesNotExist},
        {kSetTrigger, "Missing", 1.0f, kParameterDoesNotExist},
    };
    // The value travels as a float for all operations and is converted here, so that one table can
    // describe every setter.
    auto run = [&](AnimatorControllerPlayable* target, const Case& c) {
        switch (c.op)
        {
            case kSetFloat: return target->SetFloat(id(c.name), c.value);
            case kSetInt: return target->SetInteger(id(c.name), static_cast<int32_t>(c.value));
            case kSetBool: return target->SetBool(id(c.name), c.value != 0.0f);
            case kSetTrigger: return target->SetTrigger(id(c.name));
            case kResetTrigger: return target->ResetTrigger(id(c.name));
        }
        return 0;
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(run(playable, c), c.expected) << c.op << " " << c.name;
        EXPECT_EQ(run(unbound, c), kAnimatorNotInitialized) << c.op << " " << c.name;
    }
    EXPECT_EQ(playable->GetFloat(id("Speed"), f), kParameterOK);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(playable->GetInteger(id("Count"), i), kParameterOK);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(playable->GetBool(id("Jump"), b), kParameterOK);
    EXPECT_TRUE(b);
    EXPECT_EQ(playable->GetBool(id("Grounded"), b), kParameterOK);
    EXPECT_FALSE(b);
    // A getter that fails still writes its output. The 2 read before is replaced by 0, and the
    // same holds below for the playable without a controller.
    EXPECT_EQ(playable->GetFloat(id("Count"), f), kParameterTypeMismatch);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(unbound->GetInteger(id("Count"), i), kAnimatorNotInitialized);
    EXPECT_EQ(i, 0);

    // A parameter a clip curve drives refuses setters; getters still answer.
    EXPECT_EQ(playable->IsParameterControlledByCurve(id("Speed")), kParameterOK);
    // The map has one element for each of the four parameters, in their order, and -1 means not
    // driven. Setting element 0 marks Speed as driven.
    playable->GetCurveDrivenMap().assign(4, -1);
    playable->GetCurveDrivenMap()[0] = 5;
    EXPECT_EQ(playable->IsParameterControlledByCurve(id("Speed")), kParameterIsControlledByCurve);
    EXPECT_EQ(playable->IsParameterControlledByCurve(id("Missing")), kParameterDoesNotExist);
    EXPECT_EQ(unbound->IsParameterControlledByCurve(id("Speed")), kAnimatorNotInitialized);
    EXPECT_EQ(playable->SetFloat(id("Speed"), 9.0f), kParameterIsControlledByCurve);
    // The refused 9 must not have reached the parameter, so the 2 set earlier is still there.
    EXPECT_EQ(playable->GetFloat(id("Speed"), f), kParameterOK);
    EXPECT_EQ(f, 2.0f);

    LogCapture log;
    // Result codes are flags that can be combined. These two flags give two messages, and with the
    // two calls below the log holds four.
    playable->ReportParameterResult(kParameterTypeMismatch | kParameterIsControlledByCurve, "Speed");
    // Only the id is known here, so the message shows the hash in place of a name, printed as a
    // signed number.
    playable->ReportParameterResultByID(kParameterDoesNotExist, id("Missing"));
    unbound->ReportParameterResult(kAnimatorNotInitialized, "Speed");
    EXPECT_EQ(log.Count(), 4u) << log.Console();
    EXPECT_TRUE(log.Contains("Parameter type 'Speed' does not match."));
    EXPECT_TRUE(log.Contains("Parameter 'Speed' is controlled by a curve."));
    EXPECT_TRUE(log.Contains(Format("Parameter 'Hash %d' does not exist.", static_cast<int32_t>(id("Missing"))).c_str()));
    EXPECT_TRUE(log.Contains("Animator has not been initialized."));
    Object::Delete(controller);
}

// Covers the entry point for scripted jumps and the layer queries. The controller has three layers
// on two machines: Sync shares the machine of Base and uses its second motion set, so it has no
// state machine of its own to send anywhere.
TEST_F(AnimatorControllerPlayableTest, GotoStateAndLayerQueriesCheckLayersAndStates)
{
    AnimatorController* controller = NewController("Layers",
                                                   "machine Base\n  motionsets 2\n  default Idle\n"
                                                   "  state Idle\n    nomotion\n    nomotion\n"
                                                   "  state Walk\n    nomotion\n    nomotion\n"
                                                   "machine Upper\n  state Wave\n    nomotion\n"
                                                   "layer Base machine 0 weight 1\nlayer Upper machine 1 weight 0.5\n"
                                                   "layer Sync machine 0 motionset 1 weight 1 synced\n",
                                                   {});
    auto id = [](const char* name) { return CRC32::Compute(name, std::strlen(name)); };
    // Only this one name is put into the table, and GetLayerName and GetLayerIndex below are asked
    // about that layer.
    controller->GetStringTable()[id("Upper")] = "Upper";
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    AnimatorControllerPlayable* unbound = AnimatorControllerPlayable::Create(graph);
    playable->SetController(controller);
    ASSERT_TRUE(playable->IsInitialized());
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        int32_t layer;
        uint32_t state;
        bool fixed;
        float time;
        float duration;
        bool accepted;
        int32_t requestLayer;  // -1: no request left
        std::vector<std::string> warnings;
    };
    // Layer -1 means that the layer is to be found from the state: Wave exists in Upper alone and
    // gives layer 1, while state 0 gives layer 0. A state that is found nowhere leaves -1
    // standing, hence the second warning. Jumping to the playing state at minus infinity is
    // accepted but leaves no request, since it asks for no change.
    const Case cases[] = {
        {"layer -1 state 0 plays on layer 0", -1, 0, false, 0.0f, 0.0f, true, 0, {}},
        {"layer -1 finds the state's layer", -1, id("Wave"), false, 0.25f, 0.0f, true, 1, {}},
        {"unknown state", -1, id("Run"), false, 0.0f, 0.0f, false, -1,
         {"Animator.GotoState: State could not be found", "Invalid Layer Index '-1'"}},
        {"layer past the layers", 3, id("Walk"), false, 0.0f, 0.0f, false, -1, {"Invalid Layer Index '3'"}},
        {"synchronised layer", 2, id("Walk"), false, 0.0f, 0.0f, false, -1, {"Calling Animator.GotoState on Synchronize layer"}},
        {"the playing state kept at -inf", 0, id("Idle"), false, -inf, 0.0f, true, -1, {}},
        {"cross-fade in fixed time", 0, id("Walk"), true, 1.5f, 0.25f, true, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A request stays active until a step takes it, and this test does not step. Without the
        // reset a case would see the request left by the one before.
        for (uint32_t m = 0; m < 2; ++m)
            playable->GetControllerMemory()->m_StateMachineMemory[m]->m_ActiveGotoState = false;
        LogCapture log;
        EXPECT_EQ(playable->GotoState(c.layer, c.state, c.fixed, c.time, c.duration, 0.0f), c.accepted);
        EXPECT_EQ(log.Count(), c.warnings.size()) << log.Console();
        const std::vector<CapturedMessage> messages = log.Messages();
        // The expectation on the count does not stop the test, so the loop is bounded by both
        // sizes.
        for (size_t i = 0; i < c.warnings.size() && i < messages.size(); ++i)
            EXPECT_EQ(messages[i].message, c.warnings[i]);
        bool active = false;
        for (uint32_t m = 0; m < 2; ++m)
            active = active || playable->GetControllerMemory()->m_StateMachineMemory[m]->m_ActiveGotoState;
        EXPECT_EQ(active, c.requestLayer != -1);
        if (c.requestLayer != -1)
        {
            const animation::GotoStateRequest& request = playable->GetControllerInput()->gotoStates[c.requestLayer];
            EXPECT_EQ(request.stateID, static_cast<int32_t>(c.state));
            // The time goes into one of two fields, chosen by the fixed flag, and the other stays
            // 0. The cross-fade of 1.5 s thus has fixedTime 1.5 and normalizedTime 0.
            EXPECT_EQ(request.normalizedTime, c.fixed ? 0.0f : c.time);
            EXPECT_EQ(request.fixedTime, c.fixed ? c.time : 0.0f);
            EXPECT_EQ(request.transitionDuration, c.duration);
            EXPECT_EQ(request.fixedTimeFlag, c.fixed);
        }
    }

    LogCapture log;
    EXPECT_EQ(playable->GetLayerCount(), 3);
    EXPECT_EQ(playable->GetLayerName(1), "Upper");
    EXPECT_EQ(playable->GetLayerIndex("Upper"), 1);
    EXPECT_EQ(playable->GetLayerIndex("Nope"), -1);
    EXPECT_EQ(playable->GetLayerWeight(1), 0.5f);
    // A weight for a layer that does not exist is dropped without a message, and reading it back
    // gives 0. The log is still empty after these calls, while IsInTransition and GetLayerName do
    // warn about a bad layer.
    playable->SetLayerWeight(7, 3.0f);
    playable->SetLayerWeight(1, 0.75f);
    EXPECT_EQ(playable->GetLayerWeight(1), 0.75f);
    EXPECT_EQ(playable->GetLayerWeight(7), 0.0f);
    EXPECT_TRUE(playable->HasState(0, id("Walk")));
    // The state has to belong to the machine of that very layer; Walk exists in Base but not in
    // Upper.
    EXPECT_FALSE(playable->HasState(1, id("Walk")));
    EXPECT_FALSE(playable->IsInTransition(0));
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    EXPECT_FALSE(playable->IsInTransition(9));
    EXPECT_EQ(playable->GetLayerName(-2), "");
    EXPECT_TRUE(log.Contains("Invalid Layer Index '9'"));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '-2'"));
    // Without a controller: neutral answers, silently.
    log.Clear();
    EXPECT_EQ(unbound->GetLayerCount(), 0);
    // Without a controller the answer is 1 for layer 0, unlike the 0 given for a bad layer of a
    // loaded controller.
    EXPECT_EQ(unbound->GetLayerWeight(0), 1.0f);
    EXPECT_FALSE(unbound->GotoState(0, id("Walk"), false, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(unbound->HasState(0, id("Walk")));
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    Object::Delete(controller);
}

// ---- The state machine step ----------------------------------------------------------------------

namespace
{
// Steps a playable frame by frame without a director and gives short access to the memory, the
// messages and the clip playables that the tests compare. Objects put into owned are deleted by
// TearDown, so tests need not clean up on their own.
class ControllerStepTest : public AnimatorControllerPlayableTest
{
protected:
    void TearDown() override
    {
        // The clips and controllers of the test go first, while the graph still exists; the base
        // class then shuts the director down.
        for (Object* object : owned)
            Object::Delete(object);
        AnimatorControllerPlayableTest::TearDown();
    }

    // A looping clip of the length in seconds.
    AnimationClip* TimedClip(const char* name, float length)
    {
        AnimationClip* clip =
            ProduceClipFromSource(Format("name %s\nmuscle 0 %g\nloop 1\n", name, static_cast<double>(length)).c_str());
        owned.push_back(clip);
        return clip;
    }

    // Names its controller "Step" whatever the source, which matters to a test that looks for the
    // name in the log. The controller goes into owned, and a failed setup is reported but does not
    // stop the test.
    AnimatorControllerPlayable* Play(const char* source, std::initializer_list<AnimationClip*> controllerClips)
    {
        AnimatorController* controller = NewController("Step", source, controllerClips);
        owned.push_back(controller);
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
        playable->SetController(controller);
        EXPECT_TRUE(playable->IsInitialized());
        return playable;
    }

    // What the director does each frame, then what the animator reports after it.
    static void Step(AnimatorControllerPlayable& playable, float delta)
    {
        FrameData data;
        data.deltaTime = delta;
        playable.PrepareFrame(data);
        playable.FirstUpdateComplete();
    }

    // The reference is fetched from the playable on each call. Compacting or restoring the memory
    // or changing the controller can replace the records, so a test that does one of these should
    // call this again and not keep the reference.
    static const animation::StateMachineMemory& Memory(AnimatorControllerPlayable& playable, uint32_t machine = 0)
    {
        return *playable.GetControllerMemory()->m_StateMachineMemory[machine];
    }

    // Writes each message of the last step as layer:state:bits, in the order they were raised. Bit
    // 1 is enter, 2 is exit and 4 is update; the steps here also raise 8 and 16 with them. An
    // entering state thus shows 25, one that goes on 28, and one that is left 26.
    static std::string Messages(const AnimatorControllerPlayable& playable)
    {
        std::string text;
        for (const ControllerStateMessage& message : playable.GetStateMessages())
            text += Format("%d:%u:%u ", message.layer, message.stateIndex, message.message).c_str();
        return text;
    }

    // Gives null for a null mixer and also for a port that holds something other than a clip
    // playable, such as the pose in the last port.
    static AnimationClipPlayable* ClipInput(AnimationMixerPlayable* state, int32_t port)
    {
        return state != nullptr ? dynamic_cast<AnimationClipPlayable*>(state->GetInput(port)) : nullptr;
    }

    // The hash is taken of whatever text is given. "Walk" gives the name id and "Base.Walk" the
    // full path id of the same state, and the two are not interchangeable.
    static uint32_t Id(const char* name) { return CRC32::Compute(name, std::strlen(name)); }

    // Walk and run under the walk-to-run controller, an override controller "Swap" of it (no
    // overrides yet) and a third clip to override with.
    struct OverrideFixture
    {
        AnimationClip* walk;
        AnimationClip* run;
        AnimationClip* lean;
        AnimatorController* base;
        AnimatorOverrideController* swap;
    };
    OverrideFixture MakeOverride();

    // TearDown deletes these in the order in which they were added. An object must not be deleted
    // by the test as well, since its pointer would stay in here.
    std::vector<Object*> owned;
};

// Walk leaves by itself once its time passes 0.45, over 0.3 of its cycle. Run goes back at once
// when Go is set. Walk is state 0 with clip 0 and Run is state 1 with clip 1.
constexpr const char* kWalkToRun = R"(
parameter Go trigger
machine Base
  state Walk loop
    tree
      leaf 0
    transition Run exit 0.45 duration 0.3
  state Run loop
    tree
      leaf 1
    transition Walk duration 0
      when if Go
layer Base machine 0 weight 1
)";

// Walk to Run by Go (interruptible from its source), Jump from any state by its trigger.
constexpr const char* kInterruptingJump = R"(
parameter Go trigger
parameter Jump trigger
machine Base
  state Walk loop
    tree
      leaf 0
    transition Run duration 1 interrupt 1
      when if Go
  state Run loop
    tree
      leaf 1
  state Jump
    tree
      leaf 2
  anystate Jump duration 0.45
    when if Jump
layer Base machine 0 weight 1
)";

ControllerStepTest::OverrideFixture ControllerStepTest::MakeOverride()
{
    // Walk and lean last a second and run half a second. The different length makes a mix-up of
    // seconds and normalized time visible: 0.05 s is 0.05 of walk but 0.1 of run.
    OverrideFixture f{TimedClip("walk", 1.0f), TimedClip("run", 0.5f), TimedClip("lean", 1.0f), nullptr, nullptr};
    f.base = NewController("Base", kWalkToRun, {f.walk, f.run});
    owned.push_back(f.base);
    f.swap = Object::Produce<AnimatorOverrideController>();
    owned.push_back(f.swap);
    f.swap->SetName("Swap");
    f.swap->SetAnimatorController(f.base->GetInstanceID());
    return f;
}
}  // namespace

// Follows the first two frames of a state that is not left, through the messages, the memory of
// the machine and the times handed to the clip playable.
TEST_F(ControllerStepTest, TheFirstFrameEntersTheDefaultStateAndLaterFramesUpdateIt)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimatorControllerPlayable* playable = Play(kWalkToRun, {walk, run});
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0, 0);
    AnimationMixerPlayable* current = mixer->GetStateMixer(true);
    EXPECT_TRUE(playable->ScriptClassEntry() == &AnimationManagedClassTable::animatorControllerPlayable);
    // The start binds the default state's clip and weighs it.
    ASSERT_EQ(ClipInput(current, 0)->GetAnimationClip(), walk);
    EXPECT_EQ(current->GetInputWeight(0), 1.0f);
    // The last port of a state mixer holds the pose. It weighs nothing while the state has a clip
    // to play.
    EXPECT_EQ(current->GetInputWeight(current->GetInputCount() - 1), 0.0f);

    Step(*playable, 0.1f);
    // The first frame reports enter and no update: 25 is 16 + 8 + 1. From the second frame on it
    // is 28, which is 16 + 8 + 4.
    EXPECT_EQ(Messages(*playable), "0:0:25 ");
    EXPECT_EQ(ClipInput(current, 0)->GetPendingMessages(), 25u);
    Step(*playable, 0.1f);
    EXPECT_EQ(Messages(*playable), "0:0:28 ");
    // Both steps have advanced the state, the one that entered it included, so the time is twice
    // 0.1 s of a one-second clip.
    EXPECT_NEAR(Memory(*playable).m_CurrentStatePreviousTime, 0.2f, 1e-6f);
    EXPECT_NEAR(ClipInput(current, 0)->GetTime(), 0.2, 1e-6);
    EXPECT_NEAR(ClipInput(current, 0)->GetClipPreviousTime(), 0.1, 1e-6);
    EXPECT_FLOAT_EQ(Memory(*playable).m_CurrentStateDuration, 1.0f);
    // The clip carries its state: full path, name, normalized time and duration.
    const uint32_t(&info)[2][4] = ClipInput(current, 0)->GetStateInfo();
    EXPECT_EQ(info[0][0], Id("Base.Walk"));
    EXPECT_EQ(info[0][1], Id("Walk"));
    EXPECT_NEAR(std::bit_cast<float>(info[1][0]), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(info[1][1]), 1.0f);
}

// Follows one transition from its start to the frame after its end, checking weights, messages and
// the ports of the mixer on the way.
TEST_F(ControllerStepTest, AnExitTimeTransitionBlendsFromItsOvershootAndTheStateLeftGetsExit)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimatorControllerPlayable* playable = Play(kWalkToRun, {walk, run});
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0, 0);
    // Four frames bring Walk to 0.4, still short of the exit time 0.45.
    for (int frame = 0; frame < 4; ++frame)
        Step(*playable, 0.1f);
    EXPECT_FALSE(Memory(*playable).m_InTransition);
    // 0.4 -> 0.5 crosses the exit time 0.45: the transition starts 0.05 in (of 0.3).
    Step(*playable, 0.1f);
    ASSERT_TRUE(Memory(*playable).m_InTransition);
    // Walk still updates while Run enters, so both states send messages in the frame in which the
    // transition starts.
    EXPECT_EQ(Messages(*playable), "0:0:28 0:1:25 ");
    // Walk is 0.05 past its exit time, and 0.05 / 0.3 gives about 0.167 of the transition. That
    // share is the weight of the next state, and the current state keeps the rest.
    EXPECT_NEAR(Memory(*playable).m_TransitionTime, 0.05f / 0.3f, 1e-5f);
    EXPECT_NEAR(mixer->GetInputWeight(1), 0.05f / 0.3f, 1e-5f);
    EXPECT_NEAR(mixer->GetInputWeight(0), 1.0f - 0.05f / 0.3f, 1e-5f);
    EXPECT_EQ(ClipInput(mixer->GetStateMixer(false), 0)->GetAnimationClip(), run);
    // The next state starts at the overshoot in its own time: 0.05 s of a 0.5 s clip.
    EXPECT_NEAR(Memory(*playable).m_NextStatePreviousTime, 0.1f, 1e-5f);
    Step(*playable, 0.1f);
    Step(*playable, 0.1f);
    // Two more frames make 0.25 of 0.3, about 0.83, so the transition is still running. The third
    // makes 0.35 and ends it.
    EXPECT_TRUE(Memory(*playable).m_InTransition);
    EXPECT_EQ(Messages(*playable), "0:0:28 0:1:28 ");
    Step(*playable, 0.1f);
    EXPECT_FALSE(Memory(*playable).m_InTransition);
    EXPECT_EQ(Messages(*playable), "0:0:26 0:1:28 ");
    EXPECT_EQ(Memory(*playable).m_CurrentStateIndex, 1u);
    // Run is already the current state in memory, but its mixer is still in port 1 with the full
    // weight. Code that looks for the current state's clips between these two frames has to allow
    // for that.
    EXPECT_EQ(mixer->GetInputWeight(1), 1.0f);
    // The next frame rewires: Run's mixer in port 0, the one left empty in port 1.
    AnimationMixerPlayable* runMixer = mixer->GetStateMixer(false);
    Step(*playable, 0.1f);
    EXPECT_EQ(mixer->GetStateMixer(true), runMixer);
    // The mixer that Walk has left gives up its clip, so it is empty until a later transition
    // needs it.
    EXPECT_EQ(ClipInput(mixer->GetStateMixer(false), 0)->GetAnimationClip(), nullptr);
    EXPECT_EQ(mixer->GetInputWeight(0), 1.0f);
    EXPECT_EQ(mixer->GetInputWeight(1), 0.0f);
    EXPECT_EQ(Messages(*playable), "0:1:28 ");
}

TEST_F(ControllerStepTest, ATransitionInNormalizedTimeKeepsPaceWithItsStateAtAnyAnimatorSpeed)
{
    // The transition lasts 0.3 of Walk's cycle whatever the animator's speed: at speed 2 a frame
    // of 0.05 s moves Walk on by 0.1 of its cycle, and the transition by 0.1 / 0.3 of itself.
    for (const float speed : {1.0f, 2.0f, 0.5f})
    {
        SCOPED_TRACE(speed);
        AnimatorControllerPlayable* playable = Play(kWalkToRun, {TimedClip("walk", 1.0f), TimedClip("run", 0.5f)});
        playable->SetSpeed(speed);
        // The frame time is divided by the speed, so each frame moves Walk by 0.1 of its cycle in
        // all three runs and the same numbers can be expected.
        const float delta = 0.1f / speed;
        // The fifth frame takes Walk to 0.5, which is 0.05 past the exit time, at any of the
        // speeds.
        for (int frame = 0; frame < 5; ++frame)
            Step(*playable, delta);
        ASSERT_TRUE(Memory(*playable).m_InTransition);
        const float started = Memory(*playable).m_TransitionTime;
        EXPECT_NEAR(started, 0.05f / 0.3f, 1e-5f);
        const float walkBefore = Memory(*playable).m_CurrentStatePreviousTime;
        Step(*playable, delta);
        const float walkStep = Memory(*playable).m_CurrentStatePreviousTime - walkBefore;
        EXPECT_NEAR(walkStep, 0.1f, 1e-5f);
        EXPECT_NEAR(Memory(*playable).m_TransitionTime - started, walkStep / 0.3f, 1e-5f);
    }
}

// The transition from Run to Walk has duration 0, so start and end fall into one step and the
// machine is not seen in a transition in between.
TEST_F(ControllerStepTest, AZeroDurationTransitionCompletesInTheEvaluationThatStartsIt)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimatorControllerPlayable* playable = Play(kWalkToRun, {walk, run});
    // A jump of duration 0, requested before the first step, makes Run the current state without
    // waiting for Walk's exit time.
    ASSERT_TRUE(playable->GotoState(0, Id("Run"), false, 0.0f, 0.0f, 0.0f));
    Step(*playable, 0.1f);
    ASSERT_EQ(Memory(*playable).m_CurrentStateIndex, 1u);
    Step(*playable, 0.1f);
    EXPECT_EQ(playable->SetTrigger(Id("Go")), kParameterOK);
    Step(*playable, 0.1f);
    EXPECT_FALSE(Memory(*playable).m_InTransition);
    EXPECT_EQ(Memory(*playable).m_CurrentStateIndex, 0u);
    // Both messages come from the same frame, the exit of Run before the entry of Walk.
    EXPECT_EQ(Messages(*playable), "0:1:26 0:0:25 ");
    // The trigger the transition took is consumed.
    bool go = true;
    EXPECT_EQ(playable->GetBool(Id("Go"), go), kParameterOK);
    EXPECT_FALSE(go);
}

// A state may take its speed, mirroring and cycle offset from parameters. The test combines these
// with the state's own values and then runs the time backwards and holds it still.
TEST_F(ControllerStepTest, SpeedMirrorAndCycleOffsetFollowTheirParameters)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimatorController* controller = NewController("Speeds",
                                                   "parameter Rate float 2\nparameter Flip bool 1\nparameter Phase float 0.25\n"
                                                   "machine Base\n  state Walk loop speed 0.5\n    tree\n      leaf 0\n"
                                                   "  state Still speed 0\n    tree\n      leaf 0\n"
                                                   "layer Base machine 0 weight 1\n",
                                                   {walk});
    owned.push_back(controller);
    // The parameter ids are written straight into the constant, before the playable is given the
    // controller. The const_cast is needed because the controller hands its constant out as
    // read-only.
    auto* constant = const_cast<animation::ControllerConstant*>(controller->GetControllerConstant());
    animation::StateConstant& state = *constant->m_StateMachineArray[0]->m_StateConstantArray[0];
    state.m_SpeedParamID = Id("Rate");
    state.m_MirrorParamID = Id("Flip");
    state.m_CycleOffsetParamID = Id("Phase");
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    playable->SetController(controller);
    AnimationClipPlayable* clip = ClipInput(playable->GetStateMachineMixer(0, 0)->GetStateMixer(true), 0);

    Step(*playable, 0.1f);
    // Speed 0.5 times the parameter 2: a second per cycle, 0.1 of it per frame.
    EXPECT_NEAR(Memory(*playable).m_CurrentStatePreviousTime, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(Memory(*playable).m_CurrentStateSpeedModifier, 2.0f);
    EXPECT_FLOAT_EQ(Memory(*playable).m_CurrentStateDuration, 1.0f);
    EXPECT_TRUE(clip->GetMirror());
    // Mirrored: half a cycle later.
    EXPECT_FLOAT_EQ(clip->GetCycleOffset(), 0.75f);
    EXPECT_FLOAT_EQ(clip->GetSpeedFactor(), 0.5f);
    EXPECT_EQ(playable->SetFloat(Id("Rate"), -1.0f), kParameterOK);
    Step(*playable, 0.1f);
    // With the rate at -1 the speed is 0.5 times -1, so a frame of 0.1 s takes the time back by
    // 0.05, from 0.1 to 0.05.
    EXPECT_NEAR(Memory(*playable).m_CurrentStatePreviousTime, 0.05f, 1e-6f);

    // Speed 0: infinite duration, the time stays.
    ASSERT_TRUE(playable->GotoState(0, Id("Still"), false, 0.3f, 0.0f, 0.0f));
    Step(*playable, 0.1f);
    ASSERT_EQ(Memory(*playable).m_CurrentStateIndex, 1u);
    const float held = Memory(*playable).m_CurrentStatePreviousTime;
    EXPECT_NEAR(held, 0.3f, 1e-6f);
    for (int frame = 0; frame < 3; ++frame)
        Step(*playable, 0.1f);
    // At speed 0 a cycle has no end, and a frame divided by an infinite duration adds nothing. The
    // time is compared exactly, since it must not drift at all.
    EXPECT_TRUE(std::isinf(Memory(*playable).m_CurrentStateDuration));
    EXPECT_EQ(Memory(*playable).m_CurrentStatePreviousTime, held);
}

// A state with nothing to play either keeps the pose the object has or lets the defaults through.
// The first needs the pose playable at full weight with a capture pending, the second needs it at
// 0 with none.
TEST_F(ControllerStepTest, AStateWithoutABlendTreeHoldsThePoseUnlessItWritesDefaults)
{
    for (bool writeDefaults : {false, true})
    {
        SCOPED_TRACE(writeDefaults);
        AnimatorController* controller = NewController("Hold", "machine Base\n  state Empty\n    nomotion\nlayer Base machine 0 weight 1\n", {});
        owned.push_back(controller);
        auto* constant = const_cast<animation::ControllerConstant*>(controller->GetControllerConstant());
        // Set in the constant directly, so that both runs use the same source and differ in this
        // flag alone.
        constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_WriteDefaultValues = writeDefaults;
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
        playable->SetController(controller);
        Step(*playable, 0.1f);
        AnimationMixerPlayable* state = playable->GetStateMachineMixer(0, 0)->GetStateMixer(true);
        ASSERT_NE(state, nullptr);
        // The pose sits in the port after the clip ports. This machine has no clips, so that is
        // port 0, but counting from the end holds for any state.
        const int32_t posePort = state->GetInputCount() - 1;
        auto* pose = dynamic_cast<AnimationPosePlayable*>(state->GetInput(posePort));
        ASSERT_NE(pose, nullptr);
        EXPECT_EQ(state->GetInputWeight(posePort), writeDefaults ? 0.0f : 1.0f);
        EXPECT_EQ(pose->IsCapturePending(), !writeDefaults);
        // The state still gets its messages.
        EXPECT_EQ(Messages(*playable), "0:0:25 ");
    }
}

// Jump comes in while Walk is still going over to Run. Three states are then involved and there
// are only two state mixers, so the pose reached so far is captured and stands in for what was
// playing.
TEST_F(ControllerStepTest, AnInterruptionHoldsThePoseAndTheInterruptedStateGetsExit)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimationClip* jump = TimedClip("jump", 1.0f);
    AnimatorControllerPlayable* playable = Play(kInterruptingJump, {walk, run, jump});
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0, 0);
    // Both mixers are remembered by pointer, because the interruption and the return to the normal
    // layout move them between ports.
    AnimationMixerPlayable* walkMixer = mixer->GetStateMixer(true);
    AnimationMixerPlayable* nextMixer = mixer->GetStateMixer(false);
    playable->SetTrigger(Id("Go"));
    Step(*playable, 0.1f);
    Step(*playable, 0.1f);
    ASSERT_TRUE(Memory(*playable).m_InTransition);
    ASSERT_EQ(Memory(*playable).m_NextStateIndex, 1u);
    playable->SetTrigger(Id("Jump"));
    Step(*playable, 0.1f);
    // The any-state transition interrupts: the pose playable takes port 0 and captures, Walk's
    // mixer waits in port 2, the next state's mixer plays Jump.
    EXPECT_TRUE(Memory(*playable).m_InInterruptedTransition);
    EXPECT_EQ(Memory(*playable).m_NextStateIndex, 2u);
    // Layout 0 puts the pose into port 0, where the current state's mixer was. That mixer is
    // parked in port 2 at weight 0.
    EXPECT_EQ(mixer->GetLayout(), 0);
    auto* pose = dynamic_cast<AnimationPosePlayable*>(mixer->GetInput(0));
    ASSERT_NE(pose, nullptr);
    EXPECT_TRUE(pose->IsCapturePending());
    EXPECT_EQ(mixer->GetInput(2), walkMixer);
    EXPECT_EQ(mixer->GetInputWeight(2), 0.0f);
    EXPECT_EQ(ClipInput(nextMixer, 0)->GetAnimationClip(), jump);
    // Walk goes on updating, Run is left without ever having become current, and Jump enters.
    EXPECT_EQ(Messages(*playable), "0:0:28 0:1:26 0:2:25 ");
    // The transition of 0.45 (of Jump's 1 s while interrupted) ends five frames on; the frame after,
    // the layout is normal again with Jump current.
    for (int frame = 0; frame < 5; ++frame)
        Step(*playable, 0.1f);
    EXPECT_FALSE(Memory(*playable).m_InTransition);
    EXPECT_EQ(Memory(*playable).m_CurrentStateIndex, 2u);
    Step(*playable, 0.1f);
    EXPECT_EQ(mixer->GetLayout(), 2);
    EXPECT_FALSE(Memory(*playable).m_InInterruptedTransition);
    // The mixer that played Jump moves to the current place and keeps its clip, Walk's old mixer
    // becomes the one for the next state, and the pose returns to port 2.
    EXPECT_EQ(mixer->GetStateMixer(true), nextMixer);
    EXPECT_EQ(mixer->GetStateMixer(false), walkMixer);
    EXPECT_EQ(mixer->GetInput(2), pose);
}

// Begins with a jump that does resolve, a cross-fade in seconds, and then leaves a request that
// cannot be resolved.
TEST_F(ControllerStepTest, ScriptedJumpsToUnknownStatesStayPendingAndChangeNothing)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimatorControllerPlayable* playable = Play(kWalkToRun, {walk, run});
    Step(*playable, 0.1f);
    // A crossfade of 0.2 s fixed into Run at its half.
    ASSERT_TRUE(playable->GotoState(0, Id("Run"), true, 0.25f, 0.2f, 0.0f));
    Step(*playable, 0.1f);
    EXPECT_TRUE(Memory(*playable).m_InTransition);
    EXPECT_TRUE(Memory(*playable).m_InDynamicTransition);
    EXPECT_EQ(Memory(*playable).m_NextStateIndex, 1u);
    // The fixed time of 0.25 s in a clip of 0.5 s is 0.5 in normalized time. In the frame that
    // starts the cross-fade this start time is not yet moved on.
    EXPECT_NEAR(Memory(*playable).m_NextStatePreviousTime, 0.5f, 1e-6f);
    EXPECT_EQ(Messages(*playable), "0:0:28 0:1:25 ");
    Step(*playable, 0.1f);
    // One frame of 0.1 s is half of the 0.2 s, and the frame after it completes the transition.
    EXPECT_NEAR(Memory(*playable).m_TransitionTime, 0.5f, 1e-5f);
    Step(*playable, 0.1f);
    EXPECT_FALSE(Memory(*playable).m_InTransition);
    EXPECT_EQ(Memory(*playable).m_CurrentStateIndex, 1u);

    // A request the step cannot resolve (a hash the machine lacks, set through the records as
    // the bindings may) stays pending.
    animation::StateMachineMemory& memory = *playable->GetControllerMemory()->m_StateMachineMemory[0];
    // The flag and the request belong together: the step looks at the request when the flag is
    // set. GotoState would turn an unknown state away, so the test has to set both by hand.
    memory.m_ActiveGotoState = true;
    const_cast<animation::ControllerInput*>(playable->GetControllerInput())->gotoStates[0].stateID = static_cast<int32_t>(Id("Nowhere"));
    Step(*playable, 0.1f);
    EXPECT_TRUE(memory.m_ActiveGotoState);
    EXPECT_FALSE(memory.m_InTransition);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
}

// Calls the layout switch by itself, outside a step, and follows the three inputs by pointer.
TEST_F(ControllerStepTest, TheMixerLayoutFollowsTheInterruptedFlag)
{
    AnimatorControllerPlayable* playable = Play(kWalkToRun, {TimedClip("walk", 1.0f), TimedClip("run", 0.5f)});
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0, 0);
    Playable* current = mixer->GetInput(0);
    Playable* next = mixer->GetInput(1);
    Playable* pose = mixer->GetInput(2);
    // The layout is normal already, so asking for it again must leave the inputs where they are.
    mixer->SyncMixerLayout(false, true);
    EXPECT_EQ(mixer->GetLayout(), 2);
    EXPECT_EQ(mixer->GetInput(0), current);
    mixer->SyncMixerLayout(true, true);
    EXPECT_EQ(mixer->GetLayout(), 0);
    EXPECT_EQ(mixer->GetInput(0), pose);
    EXPECT_EQ(mixer->GetInput(1), next);
    EXPECT_EQ(mixer->GetInput(2), current);
    EXPECT_EQ(mixer->GetInputWeight(2), 0.0f);
    // Going back does not restore the first arrangement. The input that was next becomes the
    // current one and the former current one takes its place, because leaving an interruption
    // means that the next state has taken over.
    mixer->SyncMixerLayout(false, true);
    EXPECT_EQ(mixer->GetLayout(), 2);
    EXPECT_EQ(mixer->GetInput(0), next);
    EXPECT_EQ(mixer->GetInput(1), current);
    EXPECT_EQ(mixer->GetInput(2), pose);
    EXPECT_EQ(mixer->GetInputWeight(1), 0.0f);
    EXPECT_EQ(mixer->GetInputWeight(2), 0.0f);
    // Internal wiring asks for no rebind.
    EXPECT_FALSE(mixer->GetBindingsChanged());
}

// Asks the playable the questions scripts ask, once in the middle of a transition and once after
// it, and expects answers that match the state machine's memory.
TEST_F(ControllerStepTest, StateTransitionAndClipQueriesFollowTheStep)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimatorControllerPlayable* playable = Play(kWalkToRun, {walk, run});
    AnimatorStateInfo info;
    AnimatorTransitionInfo transition;
    std::vector<AnimatorClipInfo> clips;
    // Six frames put Walk at 0.6. The transition then holds the overshoot of 0.05 plus one frame
    // of 0.1, and 0.15 of 0.3 is 0.5.
    for (int frame = 0; frame < 6; ++frame)
        Step(*playable, 0.1f);
    // In the transition Walk -> Run, a third of the way.
    ASSERT_TRUE(playable->GetStateInfo(0, kStateCurrent, info));
    EXPECT_EQ(info.fullPathID, Id("Base.Walk"));
    EXPECT_EQ(info.nameID, Id("Walk"));
    EXPECT_NEAR(info.normalizedTime, 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(info.loop);
    ASSERT_TRUE(playable->GetStateInfo(0, kStateNext, info));
    EXPECT_EQ(info.nameID, Id("Run"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    // Run has played 0.05 s and then 0.1 s of its 0.5 s, which makes 0.3.
    EXPECT_NEAR(info.normalizedTime, 0.3f, 1e-5f);
    ASSERT_TRUE(playable->GetTransitionInfo(0, transition));
    EXPECT_NEAR(transition.normalizedTime, 0.5f, 1e-5f);
    EXPECT_FALSE(transition.anyState);
    EXPECT_EQ(transition.transitionType, 1u);
    ASSERT_TRUE(playable->GetClipInfo(0, true, clips));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clipInstanceID, walk->GetInstanceID());
    // Halfway through, the two states share the weight evenly, and each has a single clip that
    // takes all of its state's share.
    EXPECT_NEAR(clips[0].weight, 0.5f, 1e-5f);
    ASSERT_TRUE(playable->GetClipInfo(0, false, clips));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clipInstanceID, run->GetInstanceID());
    EXPECT_NEAR(clips[0].weight, 0.5f, 1e-5f);
    EXPECT_EQ(playable->GetClipInfoCount(0, false), 1);

    // Finished: Run is current (its clip still in port 1 until the next frame), Walk the exit.
    Step(*playable, 0.1f);
    Step(*playable, 0.1f);
    ASSERT_FALSE(playable->IsInTransition(0));
    EXPECT_FALSE(playable->GetStateInfo(0, kStateNext, info));
    EXPECT_FALSE(playable->GetTransitionInfo(0, transition));
    ASSERT_TRUE(playable->GetStateInfo(0, kStateCurrent, info));
    EXPECT_EQ(info.nameID, Id("Run"));
    // The state that has just been left can still be asked for in the frame in which the
    // transition ends.
    ASSERT_TRUE(playable->GetStateInfo(0, kStateExit, info));
    EXPECT_EQ(info.nameID, Id("Walk"));
    ASSERT_TRUE(playable->GetClipInfo(0, true, clips));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clipInstanceID, run->GetInstanceID());
    EXPECT_FLOAT_EQ(clips[0].weight, 1.0f);
    // This frame moves Run's mixer to port 0. The answer has to be the same before and after the
    // move.
    Step(*playable, 0.1f);
    ASSERT_TRUE(playable->GetClipInfo(0, true, clips));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clipInstanceID, run->GetInstanceID());

    // Bad layers: a warning and nothing.
    LogCapture log;
    EXPECT_FALSE(playable->GetStateInfo(3, kStateCurrent, info));
    // The list still holds the clip from the query before, so the check after it shows that a
    // failed query clears the list.
    EXPECT_FALSE(playable->GetClipInfo(-1, true, clips));
    EXPECT_TRUE(clips.empty());
    EXPECT_EQ(playable->GetClipInfoCount(5, true), 0);
    EXPECT_TRUE(log.Contains("Invalid Layer Index '3'"));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '-1'"));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '5'"));
}

// Checks what the queries answer while the captured pose stands in for the current state: a pose
// has no clips to name.
TEST_F(ControllerStepTest, DuringAnInterruptionTheCurrentClipsAreEmpty)
{
    AnimatorControllerPlayable* playable = Play(R"(
parameter Go trigger
machine Base
  state A loop
    tree
      leaf 0
    transition B duration 1 interrupt 1
      when if Go
  state B loop
    tree
      leaf 0
  state C loop
    tree
      leaf 0
  anystate C duration 1
    when if Go
layer Base machine 0 weight 1
)",
                                                {TimedClip("a", 1.0f)});
    // The any-state list is searched first: the trigger starts A -> C.
    playable->SetTrigger(Id("Go"));
    // The trigger satisfies both the transition from A to B and the one to C. State 2 as the next
    // state shows that the one to C was taken.
    Step(*playable, 0.1f);
    ASSERT_EQ(Memory(*playable).m_NextStateIndex, 2u);
    EXPECT_EQ(playable->GetClipInfoCount(0, true), 1);
    ASSERT_TRUE(playable->GotoState(0, Id("B"), false, 0.0f, 0.5f, 0.0f));
    Step(*playable, 0.1f);
    // A scripted crossfade during a transition interrupts it.
    ASSERT_TRUE(Memory(*playable).m_InInterruptedTransition);
    std::vector<AnimatorClipInfo> clips;
    EXPECT_FALSE(playable->GetClipInfo(0, true, clips));
    EXPECT_EQ(playable->GetClipInfoCount(0, true), 0);
    EXPECT_TRUE(playable->GetClipInfo(0, false, clips));
    AnimatorStateInfo info;
    // C was being entered when the jump to B came, so it is the interrupted state, and in the
    // messages below it gets the exit while A goes on updating.
    ASSERT_TRUE(playable->GetStateInfo(0, kStateInterrupted, info));
    EXPECT_EQ(info.nameID, Id("C"));
    EXPECT_EQ(Messages(*playable), "0:0:28 0:2:26 0:1:25 ");
}

// The list is built from the constant, which has types and defaults but ids in place of names.
TEST_F(ControllerStepTest, TheParameterListNamesTypesAndDefaults)
{
    AnimatorController* controller = NewController("Params",
                                                   "parameter Speed float 0.5\nparameter Count int 4\nparameter On bool 1\n"
                                                   "parameter Jump trigger\nmachine Base\n  state Idle\n    nomotion\n"
                                                   "layer Base machine 0 weight 1\n",
                                                   {});
    owned.push_back(controller);
    // The names come from the controller's string table, so the test has to fill it; reading the
    // source text does not enter them here.
    for (const char* name : {"Speed", "Count", "On", "Jump"})
        controller->GetStringTable()[Id(name)] = name;
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    std::vector<AnimatorControllerParameter> parameters;
    // Without a controller the list is empty and the call does not fail.
    playable->GetParameters(parameters);
    EXPECT_TRUE(parameters.empty());
    playable->SetController(controller);
    playable->GetParameters(parameters);
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[0].name, "Speed");
    // The type codes checked in this test are 1 for a float, 4 for a bool and 9 for a trigger.
    EXPECT_EQ(parameters[0].type, 1u);
    EXPECT_EQ(parameters[0].defaultFloat, 0.5f);
    EXPECT_EQ(parameters[1].name, "Count");
    EXPECT_EQ(parameters[1].defaultInt, 4);
    EXPECT_EQ(parameters[2].type, 4u);
    EXPECT_TRUE(parameters[2].defaultBool);
    EXPECT_EQ(parameters[3].name, "Jump");
    EXPECT_EQ(parameters[3].type, 9u);
    EXPECT_FALSE(parameters[3].defaultBool);
}

namespace
{
// Copies what a test needs out of the state info, which the sender receives by reference and for
// the length of the call.
struct SentMessage
{
    int32_t layer;
    uint32_t state;
    uint32_t message;
    float normalizedTime;
};
// The sender is installed as a plain function pointer and cannot capture anything, so what it
// records and how it should behave are kept in globals.
std::vector<SentMessage> gSent;
StateMachineBehaviourContext gSentContext;
// While this is set, each message resets the playable it points to. A test sets it for one call
// and clears it right after.
AnimatorControllerPlayable* gResetOnSend = nullptr;

bool RecordSend(const StateMachineBehaviourContext& context, const AnimatorStateInfo& state, int32_t layer, uint32_t message)
{
    gSent.push_back({layer, state.nameID, message, state.normalizedTime});
    // The message and the context are stored before the reset below, which may release what the
    // arguments refer to.
    gSentContext = context;
    // A behaviour that resets the animator.
    if (gResetOnSend != nullptr)
        gResetOnSend->SetController(nullptr);
    return true;
}

// Turns the recorded messages into text and empties the list, so each check sees what was sent
// since the check before. A test that wants the raw records has to read them first.
std::string Sent()
{
    std::string text;
    for (const SentMessage& sent : gSent)
    {
        const char* name = sent.state == CRC32::Compute("Walk", 4) ? "Walk" : sent.state == CRC32::Compute("Run", 3) ? "Run" : "?";
        text += Format("%d:%s:%u ", sent.layer, name, sent.message).c_str();
    }
    gSent.clear();
    return text;
}
}  // namespace

// Messages raised by a step are handed to behaviours when SendStateMachineMessages is called. The
// argument is a mask of the message bits to send: 7 asks for enter, exit and update together, 8
// and 16 for one further message each.
TEST_F(ControllerStepTest, BehaviourMessagesGoToTheirStatesInOrderAndStopWhenTheAnimatorResets)
{
    AnimationClip* walk = TimedClip("walk", 1.0f);
    AnimationClip* run = TimedClip("run", 0.5f);
    AnimatorController* controller = NewController("Behaviours", kWalkToRun, {walk, run});
    owned.push_back(controller);
    // No behaviour object exists here: a null reference and an object without a script, both
    // kept as they are (never copied, never destroyed with the playable).
    controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(0));
    controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(walk->GetInstanceID()));
    StateMachineBehaviourVectorDescription& description = controller->GetDescription();
    // Walk's range takes entry 0 of the index list and Run's takes entry 1, so each state has one
    // behaviour and each message leads to one send.
    description.m_StateMachineBehaviourIndices = {0, 1};
    description.m_StateMachineBehaviourRanges.push_back({{Id("Base.Walk"), 0}, {0, 1}});
    description.m_StateMachineBehaviourRanges.push_back({{Id("Base.Run"), 0}, {1, 1}});
    // The sender is global, not a property of the playable, so the test removes it again at its
    // end to keep it out of the tests that follow.
    SetStateMachineMessageSender(&RecordSend);
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    playable->SetController(controller);
    playable->SetAnimator(77);
    ASSERT_TRUE(playable->HasBehaviours());
    EXPECT_EQ(playable->GetBehaviourInstanceIDs(), (std::vector<int32_t>{0, walk->GetInstanceID()}));
    // Its step tells behaviours: not on a worker.
    EXPECT_FALSE(playable->SupportsJobPrepare());
    EXPECT_FALSE(graph->HasFlag(kGraphJobSafe));
    EXPECT_EQ(playable->GetBehaviourRanges(), &description);

    // Nothing before the first evaluated frame.
    EXPECT_FALSE(playable->SendStateMachineMessages(7));
    EXPECT_EQ(Sent(), "");
    Step(*playable, 0.1f);
    EXPECT_TRUE(playable->SendStateMachineMessages(7));
    EXPECT_EQ(Sent(), "0:Walk:1 ");
    EXPECT_EQ(gSentContext.animator, 77);
    EXPECT_EQ(gSentContext.playable, playable);
    EXPECT_EQ(gSentContext.sender, static_cast<IStateMachineBehaviourSender*>(playable));
    // The messages of a step are not used up by sending them. The same frame answers the masks 7,
    // 8 and 16 one after the other.
    playable->SendStateMachineMessages(8);
    playable->SendStateMachineMessages(16);
    EXPECT_EQ(Sent(), "0:Walk:8 0:Walk:16 ");
    for (int frame = 0; frame < 4; ++frame)
        Step(*playable, 0.1f);
    // The exit-time transition starts: the current state updates, the next one enters.
    playable->SendStateMachineMessages(7);
    EXPECT_EQ(Sent(), "0:Walk:4 0:Run:1 ");
    for (int frame = 0; frame < 3; ++frame)
        Step(*playable, 0.1f);
    // It finishes: the state left gets exit with its own info, then the state entered would
    // update; but a behaviour resetting the animator in its method stops the walk there.
    gResetOnSend = playable;
    // The call still answers true although the playable lost its controller in the middle: a
    // message was sent.
    EXPECT_TRUE(playable->SendStateMachineMessages(7));
    gResetOnSend = nullptr;
    // Run's update would have been the second record. It must be absent, because the ranges and
    // states that the walk was using are gone after the reset.
    ASSERT_EQ(gSent.size(), 1u);
    // Eight frames of 0.1 have passed since Walk began. The exit carries the time of Walk itself
    // and not that of the state now playing.
    EXPECT_NEAR(gSent[0].normalizedTime, 0.8f, 1e-5f);
    EXPECT_EQ(Sent(), "0:Walk:2 ");
    EXPECT_FALSE(playable->IsInitialized());
    EXPECT_FALSE(playable->HasBehaviours());
    EXPECT_FALSE(playable->SendStateMachineMessages(7));
    // The objects referenced were not the playable's to destroy.
    EXPECT_NE(Object::IDToPointer(walk->GetInstanceID()), nullptr);
    SetStateMachineMessageSender(nullptr);
}

// Compares the clip states collected for a layer at weight 0 with those for the same layer at 0.5,
// and gives layer 0 a weight that must be ignored.
TEST_F(ControllerStepTest, ALayerOfWeightZeroContributesNoClipStatesAndLayerZeroAlwaysWeighsOne)
{
    auto eventClip = [&](const char* name) {
        AnimationClip* clip = ProduceClipFromSource(Format("name %s\nmuscle 0 1\nloop 1\nevent 0.05 Step\n", name).c_str());
        owned.push_back(clip);
        return clip;
    };
    AnimationClip* base = eventClip("base");
    AnimationClip* upper = eventClip("upper");
    AnimatorControllerPlayable* playable = Play(R"(
machine Base
  state A loop
    tree
      leaf 0
machine Upper
  state B loop
    tree
      leaf 1
layer Base machine 0 weight 1
layer Upper machine 1 weight 0
)",
                                                {base, upper});
    std::vector<AnimationClipState> states;
    Step(*playable, 0.1f);
    // Both layers have a state that plays, but the clip of Upper must not be in the list at all;
    // an entry of weight 0 would not do.
    playable->CollectClipStates(states, 1.0f);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].clip, base);
    EXPECT_EQ(states[0].weight, 1.0f);
    EXPECT_EQ(playable->GetLayerMixer()->GetInputWeight(1), 0.0f);

    // Layer 0 weighs 1 whatever its weight says; layer 1 by its weight.
    playable->SetLayerWeight(0, 0.0f);
    playable->SetLayerWeight(1, 0.5f);
    // The new weights reach the layer mixer with the next step, which is why they are checked
    // after it.
    Step(*playable, 0.1f);
    EXPECT_EQ(playable->GetLayerMixer()->GetInputWeight(0), 1.0f);
    EXPECT_EQ(playable->GetLayerMixer()->GetInputWeight(1), 0.5f);
    // Cleared so that the count below covers this collection alone. The clips come in the order of
    // the layers.
    states.clear();
    playable->CollectClipStates(states, 1.0f);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].clip, base);
    EXPECT_EQ(states[0].weight, 1.0f);
    EXPECT_EQ(states[1].clip, upper);
    EXPECT_EQ(states[1].weight, 0.5f);
}

TEST_F(ControllerStepTest, AParameterIndexPastItsValuesIsRefusedAndItsConditionNeverHolds)
{
    // A stored constant may give the bool section more values than it has bool and trigger
    // parameters (here the bool "Spare" turned into a float): the trigger's value index is then
    // past the playable's bool values. Setting it is refused, its condition never holds, and
    // nothing reads or writes past the values (the address sanitizer preset runs this too).
    AnimatorController* controller = NewController("Sparse",
                                                   "parameter Speed float 0\nparameter Spare bool 0\nparameter Go trigger\n"
                                                   "machine Base\n  state A loop\n    tree\n      leaf 0\n"
                                                   "    transition B duration 0\n      when if Go\n"
                                                   "  state B loop\n    tree\n      leaf 0\nlayer Base machine 0 weight 1\n",
                                                   {TimedClip("a", 1.0f)});
    owned.push_back(controller);
    auto* constant = const_cast<animation::ControllerConstant*>(controller->GetControllerConstant());
    // Value 1 is Spare, by its place in the source; the id is checked so that a change of order
    // does not go unnoticed.
    animation::ValueConstant& spare = constant->m_Values->m_ValueArray[1];
    ASSERT_EQ(spare.m_ID, Id("Spare"));
    spare.m_Type = animation::kFloatType;
    spare.m_Index = 0;
    // Spare had place 0 among the bool values and Go has place 1. With Spare turned into a float,
    // Go is the only one left that counts as a bool, so there is one value and place 1 is past it.
    ASSERT_EQ(constant->m_Values->m_ValueArray[2].m_Index, 1u);
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    playable->SetController(controller);
    ASSERT_TRUE(playable->IsInitialized());
    EXPECT_EQ(playable->SetTrigger(Id("Go")), kParameterDoesNotExist);
    bool go = true;
    // A refused read still writes its output, so the true set before becomes false.
    EXPECT_EQ(playable->GetBool(Id("Go"), go), kParameterDoesNotExist);
    EXPECT_FALSE(go);
    for (int frame = 0; frame < 3; ++frame)
        Step(*playable, 0.1f);
    EXPECT_EQ(Memory(*playable).m_CurrentStateIndex, 0u);
    EXPECT_FALSE(Memory(*playable).m_InTransition);
}

TEST_F(ControllerStepTest, AParameterAClipCurveDrivesRefusesSettersAndTakesTheCurvesValue)
{
    // A clip animating the animator's "Blend" (class 95, the parameter's id): linear 0 to 1 over
    // its second.
    AnimationClip* curve = ProduceClipFromSource(Format("name curve\nmuscle 0 1\nloop 1\ndense 2 1 1 0  0 1\ndelta 0 1\n"
                                                       "binding 0 %u 95 0 0\n",
                                                       Id("Blend"))
                                                    .c_str());
    owned.push_back(curve);
    AnimatorControllerPlayable* playable =
        Play("parameter Blend float 0.75\nparameter Free float 0\nmachine Base\n  state A loop\n    tree\n      leaf 0\n"
             "layer Base machine 0 weight 1\n",
             {curve});
    // The curve is in the clip from the start, but the parameter counts as driven only once the
    // playable has been bound to an animator's layout.
    EXPECT_EQ(playable->IsParameterControlledByCurve(Id("Blend")), kParameterOK);
    graph->SetTimeUpdateMode(kUpdateGameTime);
    graph->Play();
    TestAnimator animator;
    animator.m_DeltaTime = 0.25f;
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Animator");
    ASSERT_TRUE(output->SetSourcePlayable(playable));
    output->SetTarget(&animator);
    // Two evaluations of 0.25 s bring the clip to 0.5 s. The curve rises from 0 to 1 over one
    // second, so the parameter reads 0.5 and no longer its default of 0.75.
    graph->Evaluate(0.25);
    graph->Evaluate(0.25);
    // Bound to the layout: Blend is driven, Free is not.
    EXPECT_EQ(playable->IsParameterControlledByCurve(Id("Blend")), kParameterIsControlledByCurve);
    EXPECT_EQ(playable->IsParameterControlledByCurve(Id("Free")), kParameterOK);
    {
        LogCapture log;
        const int32_t result = playable->SetFloat(Id("Blend"), 3.0f);
        EXPECT_EQ(result, kParameterIsControlledByCurve);
        playable->ReportParameterResult(result, "Blend");
        EXPECT_TRUE(log.Contains("Parameter 'Blend' is controlled by a curve."));
    }
    EXPECT_EQ(playable->SetFloat(Id("Free"), 3.0f), kParameterOK);
    // The getter answers what the clip made of it: half way through the clip.
    float blend = -1.0f;
    EXPECT_EQ(playable->GetFloat(Id("Blend"), blend), kParameterOK);
    EXPECT_NEAR(blend, 0.5f, 1e-4f);
    // The animator is a local object and is gone at the end of this test, while the graph lives
    // until TearDown. The output has to let go of it first.
    output->SetTarget(nullptr);
}

// A change of overrides does not reach a running playable by itself; RetakeClips fetches the clips
// again and leaves the state machine's progress alone.
TEST_F(ControllerStepTest, RetakeClipsGivesThePlayingStatesTheControllersClipsOfTheMoment)
{
    const OverrideFixture f = MakeOverride();
    AnimationClip *walk = f.walk, *run = f.run, *lean = f.lean;
    AnimatorOverrideController* swap = f.swap;
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    playable->SetController(swap);
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0, 0);
    // Six frames put the machine in the middle of the transition, so that two states are playing
    // and both have to be updated.
    for (int frame = 0; frame < 6; ++frame)
        Step(*playable, 0.1f);
    ASSERT_TRUE(Memory(*playable).m_InTransition);
    ASSERT_EQ(ClipInput(mixer->GetStateMixer(true), 0)->GetAnimationClip(), walk);
    ASSERT_EQ(ClipInput(mixer->GetStateMixer(false), 0)->GetAnimationClip(), run);
    // Overriding both clips changes nothing until the clips are taken again, then both the
    // current and the next state play the overrides.
    swap->SetClip(walk->GetInstanceID(), lean->GetInstanceID(), true);
    // Run is replaced by walk, which is itself replaced by lean. The next state is expected to
    // play walk: an override is applied once and not followed further.
    swap->SetClip(run->GetInstanceID(), walk->GetInstanceID(), true);
    EXPECT_EQ(ClipInput(mixer->GetStateMixer(true), 0)->GetAnimationClip(), walk);
    playable->RetakeClips();
    EXPECT_EQ(ClipInput(mixer->GetStateMixer(true), 0)->GetAnimationClip(), lean);
    EXPECT_EQ(ClipInput(mixer->GetStateMixer(false), 0)->GetAnimationClip(), walk);
    // The new clips may animate other properties, so the playable asks to be bound again.
    EXPECT_TRUE(playable->NeedsRebind());
    // The state machine goes on where it was.
    EXPECT_TRUE(Memory(*playable).m_InTransition);
    Step(*playable, 0.1f);
    EXPECT_EQ(ClipInput(mixer->GetStateMixer(true), 0)->GetAnimationClip(), lean);
}

// Runs the same input through a compact and a plain memory, and then uses a copy of the plain one
// as a recording that is restored later.
TEST_F(ControllerStepTest, CompactMemoryStepsTheSameAndARestoredRecordingIsPlayedBack)
{
    AnimationClip* clip = TimedClip("walk", 1.0f);
    AnimatorControllerPlayable* compact = Play(kInterruptingJump, {clip, clip, clip});
    AnimatorControllerPlayable* plain = Play(kInterruptingJump, {clip, clip, clip});
    compact->CompactMemory();
    EXPECT_TRUE(compact->IsMemoryCompact());
    EXPECT_FALSE(plain->IsMemoryCompact());
    for (AnimatorControllerPlayable* playable : {compact, plain})
    {
        playable->SetTrigger(Id("Go"));
        Step(*playable, 0.1f);
        Step(*playable, 0.1f);
        playable->SetTrigger(Id("Jump"));
        Step(*playable, 0.1f);
    }
    // Both playables are in an interrupted transition at this point, so the comparison covers more
    // of the memory than a state that just plays. The floats are compared exactly, since both must
    // do the same arithmetic.
    ASSERT_TRUE(Memory(*compact).m_InInterruptedTransition);
    EXPECT_EQ(Memory(*compact).m_NextStateIndex, Memory(*plain).m_NextStateIndex);
    EXPECT_EQ(Memory(*compact).m_TransitionTime, Memory(*plain).m_TransitionTime);
    EXPECT_EQ(Memory(*compact).m_CurrentStatePreviousTime, Memory(*plain).m_CurrentStatePreviousTime);

    // Recorded while interrupted; the playable goes on to the end of the transition.
    memory::OrvaneAllocator allocator{MemLabel::Test};
    // A clone is needed because the playable goes on stepping its own memory, and the recording
    // must not move with it. The allocator that made it also frees it at the end of the test.
    animation::ControllerMemory* recorded = animation::CloneControllerMemory(*plain->GetControllerMemory(), allocator);
    ASSERT_NE(recorded, nullptr);
    // The transition ends after five of these frames and the layout is normal again one later, so
    // the restore has to bring the mixer back from layout 2 to layout 0 along with the memory.
    for (int frame = 0; frame < 7; ++frame)
        Step(*plain, 0.1f);
    AnimationStateMachineMixerPlayable* mixer = plain->GetStateMachineMixer(0, 0);
    ASSERT_EQ(mixer->GetLayout(), 2);
    ASSERT_TRUE(plain->RestoreMemory(*recorded));
    EXPECT_TRUE(plain->IsMemoryCompact());
    EXPECT_TRUE(plain->GetControllerMemory()->m_InPlayback);
    EXPECT_TRUE(Memory(*plain).m_InInterruptedTransition);
    EXPECT_EQ(Memory(*plain).m_NextStateIndex, 2u);
    EXPECT_EQ(mixer->GetLayout(), 0);
    // Played back: the director's frames leave it alone.
    const float time = Memory(*plain).m_TransitionTime;
    Step(*plain, 0.1f);
    EXPECT_EQ(Memory(*plain).m_TransitionTime, time);

    // A recording of another controller does not fit and is refused.
    AnimatorControllerPlayable* other = Play(kTwoMachines, {clip, clip, clip});
    LogCapture log;
    EXPECT_FALSE(other->RestoreMemory(*recorded));
    EXPECT_TRUE(log.Contains("The recorded state of the Animator Controller (Step) does not fit it: it is not played back"))
        << log.Console();
    EXPECT_FALSE(other->GetControllerMemory()->m_InPlayback);
    allocator.Deallocate(recorded);
}

namespace
{
// Each record is the full path id of a selector and the message, with the layer folded in as
// thousands.
std::vector<std::pair<uint32_t, uint32_t>> gNodeMessages;

AnimatorControllerPlayable* gResetOnNodeMessage = nullptr;

bool RecordNodeMessage(const StateMachineBehaviourContext&, uint32_t fullPathID, int32_t layer, uint32_t message)
{
    // On layer 0 message 32 stays 32; on layer 1 it would be recorded as 1032.
    gNodeMessages.push_back({fullPathID, message + 1000u * static_cast<uint32_t>(layer)});
    // The record is made before the reset, so the test can count the message that caused it.
    if (gResetOnNodeMessage != nullptr)
        gResetOnNodeMessage->SetController(nullptr);
    return true;
}
}  // namespace

// A transition may lead to a selector, which picks the state to enter. The selector is passed
// within one step and is never the current state, so a message of its own is the only sign its
// behaviours get.
TEST_F(ControllerStepTest, PassingAnEntrySelectorTellsItsBehaviours)
{
    AnimationClip* clip = TimedClip("a", 1.0f);
    AnimatorController* controller = NewController("Selectors", R"(
parameter Go trigger
machine Base
  state A loop
    tree
      leaf 0
    transition @Pick duration 0
      when if Go
  state B loop
    tree
      leaf 0
  selector Pick entry
    choice B
layer Base machine 0 weight 1
)",
                                                   {clip});
    owned.push_back(controller);
    controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(0));
    // Selectors are kept in an array apart from the states, and the id has to be read from there.
    const uint32_t pick = controller->GetControllerConstant()->m_StateMachineArray[0]->m_SelectorStateConstantArray[0]->m_FullPathID;
    SetStateMachineNodeMessageSender(&RecordNodeMessage);
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    playable->SetController(controller);
    Step(*playable, 0.1f);
    EXPECT_TRUE(gNodeMessages.empty());
    playable->SetTrigger(Id("Go"));
    Step(*playable, 0.1f);
    // A went to Pick and Pick chose B, all in one step, so B is current and a single message was
    // sent on the way.
    EXPECT_EQ(Memory(*playable).m_CurrentStateIndex, 1u);
    ASSERT_EQ(gNodeMessages.size(), 1u);
    EXPECT_EQ(gNodeMessages[0].first, pick);
    EXPECT_EQ(gNodeMessages[0].second, 32u);

    // A behaviour that resets the animator when told: the step stops, nothing of the released
    // records is used (the address sanitizer preset runs this too).
    gNodeMessages.clear();
    AnimatorControllerPlayable* reset = AnimatorControllerPlayable::Create(graph);
    reset->SetController(controller);
    Step(*reset, 0.1f);
    reset->SetTrigger(Id("Go"));
    // Set for this one step only. The callback then takes the controller away while the step that
    // called it is still running.
    gResetOnNodeMessage = reset;
    Step(*reset, 0.1f);
    gResetOnNodeMessage = nullptr;
    EXPECT_EQ(gNodeMessages.size(), 1u);
    EXPECT_FALSE(reset->IsInitialized());
    SetStateMachineNodeMessageSender(nullptr);
    gNodeMessages.clear();
}

// Base and override controller share one constant, so the memory of the state machine fits both
// and only the clips have to change.
TEST_F(ControllerStepTest, KeepingTheStateForAnOverrideOfTheSameBaseGoesOnWithItsClips)
{
    const OverrideFixture f = MakeOverride();
    AnimationClip *walk = f.walk, *run = f.run, *lean = f.lean;
    AnimatorController* base = f.base;
    AnimatorOverrideController* swap = f.swap;
    swap->SetClip(walk->GetInstanceID(), lean->GetInstanceID(), true);
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(graph);
    playable->SetController(base);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    Step(*playable, 0.1f);
    Step(*playable, 0.1f);
    playable->SetControllerKeepState(swap);
    EXPECT_EQ(playable->GetController(), swap);
    // The same layer mixer shows that the tree was kept, and the time of 0.2 shows that the state
    // went on.
    EXPECT_EQ(playable->GetLayerMixer(), layers);
    EXPECT_NEAR(Memory(*playable).m_CurrentStatePreviousTime, 0.2f, 1e-6f);
    EXPECT_EQ(ClipInput(playable->GetStateMachineMixer(0, 0)->GetStateMixer(true), 0)->GetAnimationClip(), lean);
    // Another constant: rebuilt from its default state.
    AnimatorController* other = NewController("Other", kWalkToRun, {run, walk});
    owned.push_back(other);
    playable->SetControllerKeepState(other);
    EXPECT_NE(playable->GetLayerMixer(), layers);
    EXPECT_EQ(Memory(*playable).m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(ClipInput(playable->GetStateMachineMixer(0, 0)->GetStateMixer(true), 0)->GetAnimationClip(), run);
}

// The by-name calls hash the name, do the operation and report a failure at once, with the name as
// the caller gave it. A result of success must leave the log empty.
TEST_F(ControllerStepTest, TheByNameFormsReportEveryResultButDoneWithTheName)
{
    AnimatorControllerPlayable* playable =
        Play("parameter Speed float 0.5\nparameter Count int 2\nparameter On bool 1\nparameter Jump trigger\n"
             "machine Base\n  state Idle\n    nomotion\nlayer Base machine 0 weight 1\n",
             {});
    AnimatorControllerPlayable* unbound = AnimatorControllerPlayable::Create(graph);
    struct Case
    {
        // The calls capture the local playables by reference, so they have to be run while this
        // test's variables exist.
        std::function<void()> call;
        const char* warning;  // null: none
    };
    // The cases share one playable and their effects add up: Speed becomes 2, Jump is set and On
    // is reset, and the checks after the loop read these. A getter that fails returns 0 or false
    // besides logging its warning.
    const Case cases[] = {
        {[&] { playable->SetFloatByName("Speed", 2.0f); }, nullptr},
        {[&] { playable->SetFloatByName("Count", 2.0f); }, "Parameter type 'Count' does not match."},
        {[&] { playable->SetIntegerByName("Missing", 1); }, "Parameter 'Missing' does not exist."},
        {[&] { playable->SetTriggerByName("Jump"); }, nullptr},
        {[&] { playable->ResetTriggerByName("On"); }, nullptr},
        {[&] { EXPECT_EQ(playable->GetIntegerByName("Speed"), 0); }, "Parameter type 'Speed' does not match."},
        {[&] { EXPECT_FALSE(playable->IsParameterControlledByCurveByName("Speed")); }, nullptr},
        {[&] { EXPECT_FALSE(playable->IsParameterControlledByCurveByName("Nope")); }, "Parameter 'Nope' does not exist."},
        {[&] { unbound->SetBoolByName("On", true); }, "Animator has not been initialized."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the message count free of what the earlier cases
        // logged.
        LogCapture log;
        c.call();
        if (c.warning == nullptr)
            EXPECT_EQ(log.Count(), 0u) << log.Console();
        else
        {
            EXPECT_EQ(log.Count(), 1u) << log.Console();
            EXPECT_TRUE(log.Contains(c.warning)) << log.Console();
        }
    }
    EXPECT_EQ(playable->GetFloatByName("Speed"), 2.0f);
    EXPECT_TRUE(playable->GetBoolByName("Jump"));
    EXPECT_FALSE(playable->GetBoolByName("On"));
}
