/*
 * Tests the queue that holds game-service results until a script can take them: results enter
 * through the queuing functions and leave one at a time through DeliverOneGameCenterResult. The
 * fixture installs an invoker that copies each delivery into a static list, and the tests compare
 * that list with what they queued. The queue and the invoker outlive a single test, so TearDown
 * empties the one and unsets the other. Besides order, the tests cover queuing from several
 * threads, queuing from inside a callback, and clearing.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GameCenter/GameCenterResults.h"

namespace
{
struct RecordedDelivery
{
    std::string method;
    bool hasCallback, hasInt, hasText;
    int32_t value;
    // Kept apart from text, because a std::string cannot tell a null pointer from an empty text.
    bool nullText;
    std::string text;
};

// RecordDelivery is given no context, so it finds the list through this static; SetUp has to empty
// it between tests.
std::vector<RecordedDelivery>& Deliveries()
{
    static std::vector<RecordedDelivery> calls;
    return calls;
}

void RecordDelivery(const GameCenterDelivery& delivery)
{
    // The text is copied, so the record does not depend on the delivery's pointer later; null is
    // stored as "" because a std::string must not be built from null.
    Deliveries().push_back({delivery.method, delivery.hasCallback, delivery.hasInt, delivery.hasText, delivery.value,
                            delivery.text == nullptr, delivery.text != nullptr ? delivery.text : ""});
}

class GameCenterResultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Deliveries().clear();
        SetGameCenterResultInvoker(&RecordDelivery);
    }
    void TearDown() override
    {
        ClearGameCenterResults();
        SetGameCenterResultInvoker(nullptr);
    }
};
}  // namespace

TEST_F(GameCenterResultsTest, OneResultPerFrameInQueueOrder)
{
    QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 0, "GameCenter is not supported");
    QueueGameCenterCallbackAndInt("TriggerFriendsCallbackWrapper", ScriptingGCHandle(), 1);
    QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 1, nullptr);
    QueueGameCenterInt("TriggerResetAchievementCallback", 0);
    QueueGameCenterCallback("TriggerUsersCallbackWrapper", ScriptingGCHandle());

    const struct
    {
        const char* method;
        bool hasCallback, hasInt, hasText;
        int32_t value;
        bool nullText;
        const char* text;
    } frames[] = {
        {"AuthenticateCallbackWrapper", false, true, true, 0, false, "GameCenter is not supported"},
        {"TriggerFriendsCallbackWrapper", true, true, false, 1, true, ""},
        {"AuthenticateCallbackWrapper", false, true, true, 1, true, ""},
        {"TriggerResetAchievementCallback", false, true, false, 0, true, ""},
        {"TriggerUsersCallbackWrapper", true, false, false, 0, true, ""},
    };
    for (size_t frame = 0; frame < std::size(frames); ++frame)
    {
        ASSERT_TRUE(DeliverOneGameCenterResult()) << frame;
        // Asserted rather than expected, since back() below needs at least one record.
        ASSERT_EQ(Deliveries().size(), frame + 1) << "one result per frame";
        const RecordedDelivery& call = Deliveries().back();
        const auto& expected = frames[frame];
        EXPECT_EQ(call.method, expected.method) << frame;
        EXPECT_EQ(call.hasCallback, expected.hasCallback) << frame;
        EXPECT_EQ(call.hasInt, expected.hasInt) << frame;
        EXPECT_EQ(call.hasText, expected.hasText) << frame;
        EXPECT_EQ(call.value, expected.value) << frame;
        EXPECT_EQ(call.nullText, expected.nullText) << frame;
        EXPECT_EQ(call.text, expected.text) << frame;
    }
    // An empty queue answers false without calling the invoker, so the list stays at five records.
    EXPECT_FALSE(DeliverOneGameCenterResult());
    EXPECT_EQ(Deliveries().size(), std::size(frames));
}

// Handlers finish on the service's threads; each one's results keep their order, and all of
// them arrive, one per frame.
TEST_F(GameCenterResultsTest, ResultsQueuedFromSeveralThreadsArriveOverFrames)
{
    std::vector<std::thread> handlers;
    for (int32_t t = 0; t < 3; ++t)
        handlers.emplace_back([t] {
            // The value holds both thread and position: thread 2's sixth result is 2 * 100 + 5 =
            // 205, which the check at the end splits into 2 and 5.
            for (int32_t i = 0; i < 20; ++i)
                QueueGameCenterInt("ProgressCallbackWrapper", t * 100 + i);
        });
    // Deliver while they queue.
    size_t delivered = 0;
    // False only means that the queue is empty at this moment, so the loop tries again; with 60
    // results on their way it reaches 10.
    while (delivered < 10)
        delivered += DeliverOneGameCenterResult() ? 1 : 0;
    for (std::thread& handler : handlers)
        handler.join();
    // With the handlers joined nothing more is queued, so false now means that the queue is
    // drained.
    while (DeliverOneGameCenterResult())
        ++delivered;
    ASSERT_EQ(delivered, 60u);
    int32_t next[3] = {0, 0, 0};
    for (const RecordedDelivery& call : Deliveries())
    {
        const int32_t thread = call.value / 100;
        EXPECT_EQ(call.value % 100, next[thread]++) << "order within one handler";
    }
}

// A script may start a new request from its callback, and a handler may finish meanwhile: the
// queue's lock is not held while the script runs.
TEST_F(GameCenterResultsTest, AScriptCanQueueFromItsCallback)
{
    SetGameCenterResultInvoker([](const GameCenterDelivery& delivery) {
        RecordDelivery(delivery);
        // Value 0 leads to 1 and 1 to 2, where the chain stops: one queued result gives three
        // deliveries.
        if (delivery.value < 2)
        {
            std::thread handler([value = delivery.value] { QueueGameCenterInt("ScoreCallbackWrapper", value + 1); });
            // Joining here is what proves the point: if delivery held the lock, the handler would
            // wait for the lock and the callback for the handler, and the test would hang.
            handler.join();
        }
    });
    QueueGameCenterInt("ScoreCallbackWrapper", 0);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(DeliverOneGameCenterResult()) << frame;
    EXPECT_FALSE(DeliverOneGameCenterResult());
    ASSERT_EQ(Deliveries().size(), 3u);
    EXPECT_EQ(Deliveries()[2].value, 2);
}

TEST_F(GameCenterResultsTest, ClearingDropsEverything)
{
    QueueGameCenterInt("TriggerResetAchievementCallback", 1);
    QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 0, "x");
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 2u);
    ClearGameCenterResults();
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0u);
    EXPECT_FALSE(DeliverOneGameCenterResult());
    // Cleared results are discarded, not handed to the invoker.
    EXPECT_TRUE(Deliveries().empty());
}
