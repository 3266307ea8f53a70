#include <gtest/gtest.h>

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
