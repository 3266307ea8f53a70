#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/Tests/TransformTestFixture.h"

namespace
{
DelayedCallClock gClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadClock()
{
    return gClock;
}

std::vector<std::string> gCalls;
int32_t gResult = 0;

int32_t Record(Object*, void* userData)
{
    gCalls.push_back(static_cast<const char*>(userData));
    return gResult;
}
void CleanupRecord(void* userData)
{
    gCalls.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

class DelayedCallTest : public TransformFixture
{
protected:
    void SetUp() override
    {
        TransformFixture::SetUp();
        gClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        gCalls.clear();
        gResult = 0;
        SetDelayedCallClockSource(&ReadClock);
        m_Manager = Object::Produce<DelayedCallManager>();
        SetGameManager(kDelayedCallManager, m_Manager);
        m_Owner = CreateGameObject("Owner");
    }
    void TearDown() override
    {
        Object::Delete(m_Manager);
        SetGameManager(kDelayedCallManager, nullptr);
        SetDelayedCallClockSource(nullptr);
        TransformFixture::TearDown();
    }

public:
    void Advance(double seconds, int32_t frames = 1)
    {
        gClock.fixedTime += seconds;
        gClock.frameTime += seconds;
        gClock.currentTime += seconds;
        gClock.frameCount += frames;
    }
    void Call(const char* name, uint32_t mode, float delay, float repeat = 0.0f)
    {
        m_Manager->CallDelayed(&Record, m_Owner->GetInstanceID(), const_cast<char*>(name), &CleanupRecord, mode, delay,
                               repeat);
    }
    DelayedCallManager* m_Manager = nullptr;
    GameObject* m_Owner = nullptr;
};
using Calls = std::vector<std::string>;
}  // namespace

TEST_F(DelayedCallTest, OrderModesAndFrames)
{
    Call("a", 3, 0.5f);
    Call("b", 3, 0.5f);
    Call("fixed", 1, 0.0f);
    Call("next", 10, 0.0f);
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{}));   // nothing due before its time and frame
    Advance(1.0);
    m_Manager->Update(4);
    EXPECT_TRUE(gCalls.empty());
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"next", "a", "b"}));   // time order
    gCalls.clear();
    m_Manager->Update(1);
    EXPECT_EQ(gCalls, (Calls{"fixed"}));
}

TEST_F(DelayedCallTest, EntriesMadeDuringAnUpdateWaitAndCancellationRunsCleanup)
{
    static DelayedCallTest* s_Test;
    s_Test = this;
    m_Manager->CallDelayed(
        [](Object*, void*) {
            s_Test->Call("inner", 2, 0.0f);
            s_Test->m_Manager->CancelCallDelayed(s_Test->m_Owner->GetInstanceID(), &Record);
            return 0;
        },
        m_Owner->GetInstanceID(), nullptr, nullptr, 2, 0.0f, 0.0f);
    Call("later", 2, 0.0f);
    m_Manager->Update(2);
    // "later" was cancelled before its turn (its cleanup ran), "inner" too: it matched.
    EXPECT_EQ(gCalls, (Calls{"cleanup later", "cleanup inner"}));
    Call("again", 2, 0.0f);
    gResult = 1;
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"cleanup later", "cleanup inner", "again", "cleanup again"}));
}

// Cancelling and asking by id finds exactly that id's entries, whatever the id (ids no object has,
// the extreme values among them, as well as live owners), and leaves every other id's alone.
TEST_F(DelayedCallTest, EntriesAreFoundAndCancelledByTheirIdAlone)
{
    const int32_t ids[] = {m_Owner->GetInstanceID(), 0, -1, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::min() + 1, std::numeric_limits<int32_t>::max()};
    const char* names[] = {"owner", "zero", "minus one", "min", "min + 1", "max"};
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(ids); ++i)
            m_Manager->CallDelayed(&Record, ids[i], const_cast<char*>(names[i]), &CleanupRecord, 2, 5.0f, 0.0f);
    for (size_t i = std::size(ids); i-- > 0;)
    {
        EXPECT_TRUE(m_Manager->HasDelayedCall(ids[i], &Record)) << names[i];
        m_Manager->CancelCallDelayed(ids[i], &Record);
        EXPECT_FALSE(m_Manager->HasDelayedCall(ids[i], &Record)) << names[i];
        EXPECT_EQ(gCalls, (Calls{std::string("cleanup ") + names[i], std::string("cleanup ") + names[i]}));
        EXPECT_EQ(m_Manager->GetEntryCount(), 2 * i);
        gCalls.clear();
    }
}

// An entry whose call schedules it again (a coroutine yielding null) comes due as a new entry
// made at that moment would: once a frame, in scheduling order with every other entry, and its
// clean-up runs once, when the last of its entries ends (by its call, a cancel or ClearAll).
namespace
{
struct Again
{
    const char* name;
    int32_t times;            // how many more times the call schedules itself again
    bool scheduleFirst;       // the call first makes another entry for its object
    bool expectTaken = true;  // what CallDelayedAgain is expected to answer
};
DelayedCallManager* gAgainManager = nullptr;
int32_t gAgainOwner = 0;
void CleanupAgain(void* userData);
// Logs the call; false when the entry ends here, else true after making the other entry first
// when asked to.
bool BeginAgain(Again& again)
{
    gCalls.push_back(again.name);
    if (again.times-- <= 0)
        return false;
    if (again.scheduleFirst)
        gAgainManager->CallDelayed(&Record, gAgainOwner, const_cast<char*>("made"), &CleanupRecord, 10, 0.0f, 0.0f);
    return true;
}
int32_t CallAgain(Object*, void* userData)
{
    Again& again = *static_cast<Again*>(userData);
    if (!BeginAgain(again))
        return 1;
    // Another call or user data than the running entry's is refused.
    EXPECT_FALSE(gAgainManager->CallDelayedAgain(&Record, userData, 10, 0.0f));
    EXPECT_FALSE(gAgainManager->CallDelayedAgain(&CallAgain, &gAgainOwner, 10, 0.0f));
    const bool taken = gAgainManager->CallDelayedAgain(&CallAgain, userData, 10, 0.0f);
    EXPECT_EQ(taken, again.expectTaken) << again.name;
    if (!taken)
        gAgainManager->CallDelayed(&CallAgain, 0, userData, &CleanupAgain, 10, 0.0f, 0.0f);
    return 1;
}
void CleanupAgain(void* userData)
{
    gCalls.push_back(std::string("cleanup ") + static_cast<Again*>(userData)->name);
}
}  // namespace

TEST_F(DelayedCallTest, AnEntryCalledAgainKeepsTheOrderAndPassesOnItsCleanup)
{
    gAgainManager = m_Manager;
    const int32_t owner = m_Owner->GetInstanceID();
    gAgainOwner = owner;
    gResult = 1;
    Again a{"a", 2, false};
    Again b{"b", 5, false};
    m_Manager->CallDelayed(&CallAgain, owner, &a, &CleanupAgain, 10, 0.0f, 0.0f);
    Call("x", 10, 0.0f);
    m_Manager->CallDelayed(&CallAgain, owner, &b, &CleanupAgain, 10, 0.0f, 0.0f);
    Call("timed", 2, 1.5f);
    EXPECT_FALSE(m_Manager->CallDelayedAgain(&CallAgain, &a, 10, 0.0f));   // nothing is being called
    m_Manager->Update(2);
    EXPECT_TRUE(gCalls.empty());   // not before the next frame
    for (int frame = 1; frame <= 4; ++frame)
    {
        Advance(0.5);
        if (frame == 2)
            Call("y", 10, 0.0f);   // after both in scheduling order
        m_Manager->Update(1);      // another stage's walk passes them
        m_Manager->Update(2);
        m_Manager->Update(2);      // once a frame
    }
    EXPECT_EQ(gCalls, (Calls{"a", "x", "cleanup x", "b",                      // frame 1
                             "a", "b", "y", "cleanup y",                      // frame 2
                             "a", "cleanup a", "b", "timed", "cleanup timed", // frame 3: a ends
                             "b"}));                                          // frame 4
    gCalls.clear();
    EXPECT_TRUE(m_Manager->HasDelayedCall(owner, &CallAgain));
    m_Manager->CancelCallDelayed(owner, &CallAgain);
    EXPECT_EQ(gCalls, (Calls{"cleanup b"}));   // the clean-up passed on runs once
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);

    // A call that made another entry for its object first gave that entry its slot: refused.
    gCalls.clear();
    Again c{"c", 1, true, false};
    m_Manager->CallDelayed(&CallAgain, owner, &c, &CleanupAgain, 10, 0.0f, 0.0f);
    Advance(0.5);
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"c", "cleanup c"}));
    EXPECT_EQ(m_Manager->GetEntryCount(), 2u);   // "made" and the entry CallDelayed made instead
    Again d{"d", 3, false};
    m_Manager->CallDelayed(&CallAgain, owner, &d, &CleanupAgain, 10, 0.0f, 0.0f);
    Advance(0.5);
    m_Manager->Update(2);
    gCalls.clear();
    m_Manager->ClearAll();
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), std::string("cleanup d")), 1);
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
}

// A next-frame entry whose step answers kCallAgainNextFrame is scheduled again as if its call had
// ended with CallDelayedAgain: the same log, finds and cancels as entries whose call does that,
// with a step that first makes another entry for its object (which takes the running slot) too.
namespace
{
int32_t ReferenceAgain(Object*, void* userData);
int32_t StepAgain(Object*, void* userData);
int32_t OneStep(void* userData, bool asStep)
{
    if (!BeginAgain(*static_cast<Again*>(userData)))
        return 1;
    if (asStep)
        return kCallAgainNextFrame;
    if (gAgainManager->CallDelayedAgain(&ReferenceAgain, userData, 10, 0.0f))
        return 1;
    gAgainManager->CallDelayed(&ReferenceAgain, gAgainOwner, userData, &CleanupAgain, 10, 0.0f, 0.0f);
    return 0;
}
int32_t ReferenceAgain(Object*, void* userData)
{
    return OneStep(userData, false);
}
int32_t StepAgain(Object*, void* userData)
{
    return OneStep(userData, true);
}
}  // namespace

TEST_F(DelayedCallTest, AStepAskingAgainIsScheduledAsTheCallAgainWouldBe)
{
    gAgainManager = m_Manager;
    const int32_t owner = m_Owner->GetInstanceID();
    gAgainOwner = owner;
    std::vector<Calls> logs;
    for (const bool asStep : {false, true})
    {
        SCOPED_TRACE(asStep ? "step" : "call");
        gCalls.clear();
        gClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        Again a{"a", 2, false};
        Again b{"b", 5, true};
        Again c{"c", 9, false};
        auto schedule = [&](Again& again) {
            if (asStep)
                m_Manager->CallNextFrame(&ReferenceAgain, &StepAgain, owner, &again, &CleanupAgain);
            else
                m_Manager->CallDelayed(&ReferenceAgain, owner, &again, &CleanupAgain, 10, 0.0f, 0.0f);
        };
        schedule(a);
        Call("x", 10, 0.0f);
        schedule(b);
        Call("timed", 2, 1.2f);
        schedule(c);
        for (int frame = 1; frame <= 4; ++frame)
        {
            Advance(0.5);
            if (frame == 2)
                Call("y", 10, 0.0f);
            m_Manager->Update(1);
            m_Manager->Update(2);
            m_Manager->Update(2);
        }
        EXPECT_TRUE(m_Manager->HasDelayedCall(owner, &ReferenceAgain));
        m_Manager->CancelCallDelayed(owner, &ReferenceAgain, [](void* entry, void*) { return entry != nullptr; });
        EXPECT_FALSE(m_Manager->HasDelayedCall(owner, &ReferenceAgain));
        m_Manager->ClearAll();
        EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
        logs.push_back(gCalls);
    }
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(std::count(logs[1].begin(), logs[1].end(), std::string("cleanup a")), 1);
    EXPECT_EQ(std::count(logs[1].begin(), logs[1].end(), std::string("cleanup c")), 1);
    EXPECT_EQ(std::count(logs[1].begin(), logs[1].end(), std::string("c")), 4);
}

// A step may also pass its entry on itself, as a call does (CallDelayedAgain): its clean-up runs
// once, when the last of its entries ends.
TEST_F(DelayedCallTest, AStepPassingItsEntryOnItselfKeepsItsCleanup)
{
    gAgainManager = m_Manager;
    const int32_t owner = m_Owner->GetInstanceID();
    gAgainOwner = owner;
    Again a{"a", 2, false};
    m_Manager->CallNextFrame(&CallAgain, &CallAgain, owner, &a, &CleanupAgain);
    for (int frame = 1; frame <= 4; ++frame)
    {
        Advance(0.5);
        m_Manager->Update(2);
    }
    EXPECT_EQ(gCalls, (Calls{"a", "a", "a", "cleanup a"}));
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
}

// An exception leaving a next-frame step in the middle of a batch leaves the walk as it leaves it
// anywhere: the entries stepped before it are scheduled again, its own is gone, and those after it
// are stepped by the next walk, in due order.
namespace
{
int32_t StepOrThrow(Object*, void* userData)
{
    const char* name = static_cast<const char*>(userData);
    gCalls.push_back(name);
    if (name[0] == 'b')
        throw std::runtime_error("step");
    return kCallAgainNextFrame;
}
}  // namespace

TEST_F(DelayedCallTest, AStepThrowingInABatchLeavesTheOthersScheduled)
{
    const int32_t owner = m_Owner->GetInstanceID();
    for (const char* name : {"a", "b", "c"})
        m_Manager->CallNextFrame(&Record, &StepOrThrow, owner, const_cast<char*>(name), &CleanupRecord);
    Advance(0.5);
    EXPECT_THROW(m_Manager->Update(2), std::runtime_error);
    EXPECT_EQ(m_Manager->GetEntryCount(), 2u);
    EXPECT_FALSE(m_Manager->HasDelayedCall(owner, &Record, [](void* data, void*) { return *static_cast<char*>(data) == 'b'; }));
    Advance(0.5);
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"a", "b", "c", "a"}));
    Advance(0.5);
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"a", "b", "c", "a", "c", "a"}));
    m_Manager->ClearAll();
    EXPECT_EQ(gCalls.back(), "cleanup a");
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
}

// The same when the batch keeps its re-yields in place (every entry checked, nothing after them):
// the entries stepped before the throwing one go after those left behind it.
namespace
{
int32_t gThrowAt = 0;
int32_t StepOrThrowLater(Object*, void* userData)
{
    const char* name = static_cast<const char*>(userData);
    gCalls.push_back(name);
    if (name[0] == 'b' && --gThrowAt == 0)
        throw std::runtime_error("step");
    return kCallAgainNextFrame;
}
}  // namespace

TEST_F(DelayedCallTest, AStepThrowingInABatchOfReyieldsInPlaceLeavesTheOthersInDueOrder)
{
    const int32_t owner = m_Owner->GetInstanceID();
    gThrowAt = 2;
    for (const char* name : {"a", "b", "c"})
        m_Manager->CallNextFrame(&Record, &StepOrThrowLater, owner, const_cast<char*>(name), &CleanupRecord);
    Advance(0.5);
    m_Manager->Update(2);
    Advance(0.5);
    EXPECT_THROW(m_Manager->Update(2), std::runtime_error);
    EXPECT_EQ(m_Manager->GetEntryCount(), 2u);
    Advance(0.5);
    m_Manager->Update(2);
    Advance(0.5);
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"a", "b", "c", "a", "b", "c", "a", "c", "a"}));
    m_Manager->ClearAll();
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
}

// A batch that copies its re-yields (an entry of another kind is due between them and the rest)
// and stops at a step that ends its entry, or throws, still notes the copies' time as the list's
// last: an entry made after the clocks went back below it is still called when it is due.
namespace
{
DelayedCallManager* gScriptedManager = nullptr;
int32_t gScriptedOwner = 0;
int32_t gScriptedSteps[3] = {0, 0, 0};
bool gScriptedThrows = false;
int32_t StepScripted(Object*, void* userData)
{
    const char* name = static_cast<const char*>(userData);
    gCalls.push_back(name);
    if (name[0] == 'n')
        return 1;
    const int32_t step = gScriptedSteps[name[0] - 'a']++;
    if (name[0] == 'c' && step == 0)
        gScriptedManager->CallDelayed(&Record, gScriptedOwner, const_cast<char*>("y"), nullptr, 2, 0.0f, 0.0f);
    if (name[0] == 'b' && step == 1 && gScriptedThrows)
        throw std::runtime_error("step");
    return name[0] == 'a' || step == 0 ? kCallAgainNextFrame : 1;
}
}  // namespace

TEST_F(DelayedCallTest, ABatchLeftByAStepKeepsTheTimeOfItsCopiesForLaterEntries)
{
    gScriptedManager = m_Manager;
    gScriptedOwner = m_Owner->GetInstanceID();
    for (const bool throws : {false, true})
    {
        SCOPED_TRACE(throws ? "throws" : "ends");
        gScriptedThrows = throws;
        gCalls.clear();
        gClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        std::fill(std::begin(gScriptedSteps), std::end(gScriptedSteps), 0);
        for (const char* name : {"a", "b", "c"})
            m_Manager->CallNextFrame(&Record, &StepScripted, gScriptedOwner, const_cast<char*>(name), nullptr);
        Advance(1.0);
        m_Manager->Update(2);   // a b c, and c makes y: next come a, b, y, c
        Advance(0.5);
        if (throws)
            EXPECT_THROW(m_Manager->Update(2), std::runtime_error);   // a again (at 1.5), b throws
        else
            m_Manager->Update(2);   // a again (at 1.5), b and c end
        gClock.frameTime = gClock.fixedTime = gClock.currentTime = 1.2;
        gClock.frameCount += 1;
        m_Manager->CallNextFrame(&Record, &StepScripted, gScriptedOwner, const_cast<char*>("n"), nullptr);
        m_Manager->Update(2);   // n waits for the next frame, a for its time (y and c when b threw)
        Advance(0.1);
        m_Manager->Update(2);   // n is due at 1.2, a only at 1.5
        EXPECT_EQ(gCalls, (Calls{"a", "b", "c", "a", "b", "y", "c", "n"}));
        m_Manager->ClearAll();
    }
}

// While its walk calls an entry, the manager of slot 8 is the calling one (again after a nested
// walk ends); outside a walk, and for a manager other than slot 8's, there is none.
namespace
{
std::vector<DelayedCallManager*> gSeenCalling;
int32_t NoteCalling(Object*, void*)
{
    gSeenCalling.push_back(GetCallingDelayedCallManager());
    return 0;
}
int32_t WalkNested(Object*, void* manager)
{
    static_cast<DelayedCallManager*>(manager)->Update(4);
    gSeenCalling.push_back(GetCallingDelayedCallManager());
    return 0;
}
}  // namespace

TEST_F(DelayedCallTest, TheCallingManagerIsKnownOnlyDuringItsWalk)
{
    gSeenCalling.clear();
    const int32_t owner = m_Owner->GetInstanceID();
    EXPECT_EQ(GetCallingDelayedCallManager(), nullptr);
    m_Manager->CallDelayed(&NoteCalling, owner, nullptr, nullptr, 2, 0.0f, 0.0f);
    m_Manager->CallDelayed(&WalkNested, owner, m_Manager, nullptr, 2, 0.0f, 0.0f);
    m_Manager->CallDelayed(&NoteCalling, owner, nullptr, nullptr, 4, 0.0f, 0.0f);   // the nested walk's
    m_Manager->Update(2);
    EXPECT_EQ(GetCallingDelayedCallManager(), nullptr);
    DelayedCallManager* other = Object::Produce<DelayedCallManager>();
    other->CallDelayed(&NoteCalling, owner, nullptr, nullptr, 2, 0.0f, 0.0f);
    other->Update(2);
    Object::Delete(other);
    EXPECT_EQ(gSeenCalling, (std::vector<DelayedCallManager*>{m_Manager, m_Manager, m_Manager, nullptr}));
    EXPECT_EQ(GetCallingDelayedCallManager(), nullptr);
}

TEST_F(DelayedCallTest, RepeatingEntriesAndDestroyedOwners)
{
    Call("tick", 2, 0.0f, 1.0f);
    m_Manager->Update(2);
    Advance(2.5);
    m_Manager->Update(2);
    // Due at 1.0 and run once; its next time (2.0) lands after the end of this walk.
    EXPECT_EQ(gCalls, (Calls{"tick", "tick"}));
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Owner->GetInstanceID(), &Record));
    gCalls.clear();

    DestroyObjectDelayed(m_Owner, 5.0f);
    DestroyObject(m_Owner);
    Advance(10.0);
    m_Manager->Update(2);
    // The owner is gone: both entries drop, the recording one with its cleanup, without a call.
    EXPECT_EQ(gCalls, (Calls{"cleanup tick"}));
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
}

TEST_F(DelayedCallTest, EntriesMadeByACallThatDestroyedTheOwnerAreDroppedUncalled)
{
    // The call destroys its owner, then schedules more for the owner's id: the stored object of
    // those entries is gone, so they are dropped with their clean-ups at their turn.
    static DelayedCallTest* s_Test;
    static int32_t s_OwnerID;
    s_Test = this;
    s_OwnerID = m_Owner->GetInstanceID();
    m_Manager->CallDelayed(
        [](Object* owner, void*) {
            DestroyObject(owner);
            s_Test->m_Owner = nullptr;
            for (const char* name : {"after", "repeating"})
                s_Test->m_Manager->CallDelayed(&Record, s_OwnerID, const_cast<char*>(name), &CleanupRecord, 2, 0.0f,
                                               name[0] == 'r' ? 0.5f : 0.0f);
            return 0;
        },
        s_OwnerID, nullptr, nullptr, 2, 0.0f, 0.0f);
    m_Manager->Update(2);
    Advance(1.0);
    m_Manager->Update(2);
    EXPECT_EQ(gCalls, (Calls{"cleanup after", "cleanup repeating"}));
    EXPECT_EQ(m_Manager->GetEntryCount(), 0u);
}

TEST_F(DelayedCallTest, DelayedDestructionAndClearAll)
{
    GameObject* doomed = CreateGameObject("Doomed");
    const int32_t id = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 1.0f);
    m_Manager->Update(2);
    EXPECT_EQ(Object::IDToPointer(id), doomed);
    Advance(1.0);
    m_Manager->Update(2);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    GameObject* kept = CreateGameObject("Kept");
    DestroyObjectDelayed(kept, 100.0f);
    Call("plain", 2, 100.0f);
    const int32_t keptID = kept->GetInstanceID();
    m_Manager->ClearAll();
    EXPECT_EQ(Object::IDToPointer(keptID), nullptr);   // mode 64: called when cleared
    EXPECT_EQ(gCalls, (Calls{"cleanup plain"}));
}

// The manager against a plain model of the same rules: one ordered multiset walked with a next
// position that the calls can move (an entry made behind it waits; a cancelled one is never
// visited). Both run the same random scripts of scheduling, cancelling, clock moves (some going
// back), destruction of owners and updates with every mask; calls that schedule and cancel
// entries themselves, repeating entries and next-frame entries whose step asks for the next frame
// again (in the model: a call that schedules its entry again) included. The call and clean-up
// logs must be equal.
namespace
{
struct ModelEntry
{
    double time;
    int32_t frame;
    float repeatRate;
    void* userData;
    int32_t owner;
    uint32_t mode;
    int32_t timeStamp;
};

class Model
{
public:
    using Entries = std::multimap<double, ModelEntry>;
    void Schedule(int32_t owner, void* userData, uint32_t mode, float delay, float rate)
    {
        double base = (mode & 1) ? ((mode & 2) ? std::min(gClock.fixedTime, gClock.frameTime) : gClock.fixedTime)
                                 : (mode & 2) ? gClock.frameTime : gClock.currentTime;
        ModelEntry e{delay + base, (mode & 8) ? gClock.frameCount + 1 : -1, rate, userData, owner, mode, m_Count};
        m_Entries.insert(std::make_pair(e.time, e));
    }
    template <class Match>
    void Cancel(Match match, void (*cleanup)(void*))
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
        {
            if (match(it->second))
            {
                void* data = it->second.userData;
                it = Erase(it);
                cleanup(data);
            }
            else
                ++it;
        }
    }
    template <class Match>
    bool Has(Match match) const
    {
        for (const auto& entry : m_Entries)
            if (match(entry.second))
                return true;
        return false;
    }
    void Update(uint32_t mask, int32_t (*call)(Object*, void*), void (*cleanup)(void*))
    {
        ++m_Count;
        auto it = m_Entries.begin();
        while (it != m_Entries.end() && it->second.time <= gClock.currentTime)
        {
            m_Next = std::next(it);
            ModelEntry e = it->second;
            if ((e.mode & mask) != 0 && e.timeStamp != m_Count && gClock.frameCount >= e.frame)
            {
                Object* object = Object::IDToPointer(e.owner);
                if (object == nullptr)
                {
                    Erase(it);
                    cleanup(e.userData);
                }
                else if (e.repeatRate != 0.0f)
                {
                    ModelEntry next = e;
                    next.time += e.repeatRate;
                    if (e.mode & 8)
                        next.frame = gClock.frameCount + 1;
                    m_Entries.insert(std::make_pair(next.time, next));
                    Erase(it);
                    call(object, e.userData);
                }
                else
                {
                    Erase(it);
                    if (call(object, e.userData) == 1)
                        cleanup(e.userData);
                }
            }
            it = m_Next;
        }
        m_Next = m_Entries.end();
    }
    size_t Count() const { return m_Entries.size(); }

private:
    Entries::iterator Erase(Entries::iterator it)
    {
        if (m_Next == it)
            ++m_Next;
        return m_Entries.erase(it);
    }
    Entries m_Entries;
    Entries::iterator m_Next = m_Entries.end();
    int32_t m_Count = 0;
};

// One scripted run against either the manager or the model.
struct Script
{
    struct Item
    {
        Script* script;
        int32_t name;
        int32_t owner;
        int32_t action;   // 0 none, 1 schedule another, 2 cancel the next name, 3 return 1
        int32_t again = -1;   // a next-frame entry: how many more frames it asks for
        int32_t id = 0;
        // A next-frame entry's step that asks or changes something before it answers: 1 logs the
        // entry count, 2 asks for its own entry, 3 destroys and replaces an owner (0: none).
        int32_t leave = 0;
    };
    DelayedCallManager* manager = nullptr;
    Model* model = nullptr;
    std::vector<GameObject*> owners;
    std::deque<Item> items;
    std::vector<std::string> log;
    std::mt19937 random;
    bool mostlyNextFrame = false;   // three of four entries are next-frame ones (the list wraps and grows)
    bool leaving = false;           // next-frame steps also ask and destroy (see Item::leave)
    bool longLived = false;         // next-frame entries ask again for up to twelve frames

    static constexpr uint32_t kModes[] = {2, 10, 1, 3, 32, 7, 4, 16};
    static constexpr float kDelays[] = {0.0f, 0.0f, 0.0f, -1.0f, 0.25f, 0.5f, 1.0f, 2.5f, -10.0f};

    static int32_t Call(Object*, void* data)
    {
        Item& item = *static_cast<Item*>(data);
        Script& s = *item.script;
        s.log.push_back("call " + std::to_string(item.name));
        if (item.action == 1)
            s.Schedule(item.owner, item.name * 7 + 3);
        else if (item.action == 2)
            s.Cancel(item.name + 1);
        if (item.leave == 1)
            s.log.push_back("count " +
                            std::to_string(s.manager != nullptr ? s.manager->GetEntryCount() : s.model->Count()));
        else if (item.leave == 2)
            s.Cancel(item.name, false);
        else if (item.leave == 3)
            s.Replace(static_cast<size_t>(item.name) % s.owners.size());
        if (item.again >= 0)
        {
            // A next-frame entry: asks for the next frame again while it has frames left.
            if (item.again == 0)
                return 1;
            --item.again;
            if (s.manager != nullptr)
                return kCallAgainNextFrame;
            s.model->Schedule(item.id, &item, 10, 0.0f, 0.0f);
            return 0;
        }
        return item.action == 3 ? 1 : 0;
    }
    static void Cleanup(void* data)
    {
        Item& item = *static_cast<Item*>(data);
        item.script->log.push_back("cleanup " + std::to_string(item.name));
    }
    void Schedule(int32_t owner, uint32_t seed)
    {
        const int32_t name = static_cast<int32_t>(items.size());
        items.push_back(Item{this, name, owner, static_cast<int32_t>(seed % 5 == 4 ? 0 : seed % 4)});
        const int32_t id = owners[owner] != nullptr ? owners[owner]->GetInstanceID() : 0;
        Item& item = items.back();
        item.id = id;
        if (mostlyNextFrame ? (seed / 3) % 4 != 0 : (seed / 3) % 4 == 1)
        {
            // A next-frame entry (mode 10, no delay) stepping for a few frames.
            item.again = static_cast<int32_t>((seed / 5) % (longLived ? 13 : 4));
            if (leaving)
                item.leave = static_cast<int32_t>((seed / 20) % 7 < 3 ? (seed / 20) % 7 + 1 : 0);
            if (manager != nullptr)
                manager->CallNextFrame(&Call, &Call, id, &item, &Cleanup);
            else
                model->Schedule(id, &item, 10, 0.0f, 0.0f);
            return;
        }
        const uint32_t mode = kModes[seed % 8];
        const float delay = kDelays[(seed / 8) % 9];
        const float rate = (seed / 72) % 6 == 0 ? 0.3f : 0.0f;
        if (manager != nullptr)
            manager->CallDelayed(&Call, id, &item, &Cleanup, mode, delay, rate);
        else
            model->Schedule(id, &item, mode, delay, rate);
    }
    void Replace(size_t which)
    {
        if (owners[which] != nullptr)
        {
            DestroyObject(owners[which]);
            owners[which] = CreateGameObject("Owner");
        }
    }
    // Logs whether the entry of that name is found for each owner, then cancels it (unless only
    // asked).
    void Cancel(int32_t name, bool cancel = true)
    {
        auto predicate = [](void* entry, void* wanted) {
            return static_cast<Item*>(entry)->name == *static_cast<int32_t*>(wanted);
        };
        for (GameObject* owner : owners)
        {
            if (owner == nullptr)
                continue;
            const int32_t id = owner->GetInstanceID();
            auto match = [&](const ModelEntry& e) { return e.owner == id && predicate(e.userData, &name); };
            const bool has = manager != nullptr ? manager->HasDelayedCall(id, &Call, predicate, &name) : model->Has(match);
            log.push_back(has ? "has" : "has not");
            if (!cancel)
                continue;
            if (manager != nullptr)
                manager->CancelCallDelayed(id, &Call, predicate, &name);
            else
                model->Cancel(match, &Cleanup);
        }
    }
    void Run(uint32_t seed, int32_t steps, bool nextFrames = false, bool leave = false, bool lasting = false)
    {
        mostlyNextFrame = nextFrames;
        leaving = leave;
        longLived = lasting;
        random.seed(seed);
        gClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        for (int32_t i = 0; i < 4; ++i)
            owners.push_back(CreateGameObject("Owner"));
        for (int32_t step = 0; step < steps; ++step)
        {
            const uint32_t r = random();
            switch (r % 10)
            {
                case 0:
                case 1:
                case 2:
                    Schedule(static_cast<int32_t>((r >> 8) % owners.size()), r >> 12);
                    break;
                case 3:
                    Cancel(static_cast<int32_t>((r >> 8) % (items.size() + 1)));
                    break;
                case 4:
                {
                    // Mostly forward; now and then the clocks go back a little.
                    const double step = (r >> 8) % 7 == 0 ? -0.3 : ((r >> 8) % 5) * 0.1;
                    gClock.frameTime += step;
                    gClock.fixedTime += step;
                    gClock.currentTime = gClock.frameTime;
                    gClock.frameCount += 1;
                    break;
                }
                case 5:
                    if ((r >> 8) % 6 == 0)
                        Replace((r >> 12) % owners.size());
                    break;
                default:
                {
                    const uint32_t mask = Script::kModes[(r >> 8) % 8] & 0x37u;
                    if (manager != nullptr)
                        manager->Update(mask);
                    else
                        model->Update(mask, &Call, &Cleanup);
                    break;
                }
            }
        }
        log.push_back("left " + std::to_string(manager != nullptr ? manager->GetEntryCount() : model->Count()));
        for (GameObject* owner : owners)
            if (owner != nullptr)
                DestroyObject(owner);
    }
};
}  // namespace

TEST_F(DelayedCallTest, WalksAsTheOrderedModelDoesOnRandomScripts)
{
    for (uint32_t seed = 1; seed <= 100; ++seed)
    {
        // The last seeds schedule mostly next-frame entries, for longer; the last forty of them
        // with steps that ask, cancel and destroy in the middle of their batches, and the last
        // twenty with entries that step on for many frames (batches that keep their places until
        // a step in their middle acts).
        const bool nextFrames = seed > 40;
        const bool leaving = seed > 60;
        const bool lasting = seed > 80;
        const int32_t steps = nextFrames ? 1500 : 400;
        Script real;
        real.manager = m_Manager;
        real.Run(seed, steps, nextFrames, leaving, lasting);
        const std::vector<std::string> log = real.log;
        m_Manager->ClearAll();   // (its clean-ups log after the copy)
        Model model;
        Script expected;
        expected.model = &model;
        expected.Run(seed, steps, nextFrames, leaving, lasting);
        const auto differ = std::mismatch(log.begin(), log.end(), expected.log.begin(), expected.log.end());
        ASSERT_EQ(log, expected.log) << "seed " << seed << ", first difference at " << (differ.first - log.begin())
                                     << ": " << (differ.first != log.end() ? *differ.first : "end") << " against "
                                     << (differ.second != expected.log.end() ? *differ.second : "end");
    }
}
