// The analytics object: the custom events' limits and result codes, the hourly window with its
// limit reports, transactions, scene loads and the records they become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Networking/VexraAnalytics.h"

namespace
{
uint64_t g_AnalyticsNowMs = 0;
uint64_t AnalyticsTestClock() { return g_AnalyticsNowMs; }

// Records what would go to the client's queue, as the record text (protocol version 0).
class RecordingAnalytics final : public VexraAnalytics
{
public:
    RecordingAnalytics() { SetWallClock(&AnalyticsTestClock); }
    std::vector<std::string> queued;
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const std::string& text : queued)
            names.push_back(text.substr(0, text.find(',')));
        return names;
    }

protected:
    void Queue(const VexraEngine::CloudWebService::CloudServiceEvent& event) override
    {
        core::string text;
        event.ToJson(text, 0, "analytics");
        queued.emplace_back(text.c_str());
    }
};

struct AnalyticsTest : ::testing::Test
{
    void SetUp() override { g_AnalyticsNowMs = 1700000000000ull; }
    void TearDown() override { analytics->Release(); }
    RecordingAnalytics* analytics = new RecordingAnalytics();
};

}  // namespace

TEST_F(AnalyticsTest, CustomEventsAreCheckedByNameCountAndSizeUpToTheLimitsInclusive)
{
    std::string twoByte;
    for (int i = 0; i < 50; ++i)
        twoByte += "\xc3\xa9";  // 100 bytes in 50 characters
    struct Case
    {
        const char* what;
        std::string name;
        int intParameters;
        size_t stringKey, stringValue;  // one string parameter when the key is not empty
        int32_t result;
    };
    const Case cases[] = {
        {"100-byte name", std::string(100, 'n'), 0, 0, 0, kResultOk},
        {"101-byte name", std::string(101, 'n'), 0, 0, 0, kResultTooLarge},
        {"100 bytes in two-byte characters", twoByte, 0, 0, 0, kResultOk},
        {"101 bytes in two-byte characters", twoByte + "x", 0, 0, 0, kResultTooLarge},
        {"ten parameters", "e", 10, 0, 0, kResultOk},
        {"eleven parameters", "e", 11, 0, 0, kResultTooManyParameters},
        {"500 size units", "e", 0, 200, 300, kResultOk},
        {"501 size units", "e", 0, 200, 301, kResultTooLarge},
        {"the name before the count", std::string(101, 'n'), 11, 0, 0, kResultTooLarge},
        {"the count before the size", "e", 10, 200, 400, kResultTooManyParameters},
    };
    size_t accepted = 0;
    for (const Case& c : cases)
    {
        UserCustomEvent event(c.name);
        for (int i = 0; i < c.intParameters; ++i)
            event.AddInt("p" + std::to_string(i), i);
        if (c.stringKey != 0)
            event.AddString(std::string(c.stringKey, 'k'), std::string(c.stringValue, 'v'));
        EXPECT_EQ(analytics->SendCustomEvent(event), c.result) << c.what;
        accepted += c.result == kResultOk ? 1 : 0;
    }
    EXPECT_EQ(analytics->queued.size(), accepted) << "only accepted events are queued";
}

TEST(UserCustomEventTest, ParametersCountTheirUnitsOnceAndWriteInTheOrderAdded)
{
    UserCustomEvent event("level");
    EXPECT_TRUE(event.AddString("s", "abc"));
    EXPECT_EQ(event.GetTotalSize(), 4u);
    EXPECT_TRUE(event.AddInt("i", -2));
    EXPECT_EQ(event.GetTotalSize(), 9u);
    EXPECT_FALSE(event.AddInt("s", 5));
    EXPECT_EQ(event.GetTotalSize(), 9u);
    EXPECT_EQ(event.GetItemCount(), 2u);
    EXPECT_TRUE(event.AddInt64("big", -1));
    EXPECT_TRUE(event.AddUInt32("u", 4000000000u));
    EXPECT_TRUE(event.AddDouble("d", 0.5));
    EXPECT_TRUE(event.AddBool("b", false));
    EXPECT_EQ(event.GetTotalSize(), 9u + 11 + 5 + 9 + 2);
    event.SetTimestamp(7);
    core::string text;
    event.ToJson(text, 0, "analytics");
    EXPECT_EQ(std::string(text.c_str()),
              R"({"type":"custom","ts":7,"name":"level","custom_params":{"s":"abc","i":-2,"big":18446744073709551615,"u":4000000000,"d":0.5,"b":false}})");
    UserCustomEvent bare("x");
    bare.SetTimestamp(7);
    bare.ToJson(text, 0, "analytics");
    EXPECT_EQ(std::string(text.c_str()), R"({"type":"custom","ts":7,"name":"x"})");
}

TEST_F(AnalyticsTest, TheHourlyCapReportsOnceWhenReachedAndOnceWhenItResumes)
{
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(analytics->SendCustomEventName("e"), kResultOk) << i;
        g_AnalyticsNowMs += 1000;
    }
    analytics->queued.clear();
    EXPECT_EQ(analytics->SendCustomEventName("e"), kResultHourlyLimit);
    g_AnalyticsNowMs += 1000;
    EXPECT_EQ(analytics->SendCustomEventName("e"), kResultHourlyLimit);
    EXPECT_EQ(analytics->GetDroppedEvents(), 2u);
    ASSERT_EQ(analytics->queued.size(), 1u);
    // The window started at the first event: 100 s in, 3500 s left.
    EXPECT_NE(analytics->queued[0].find(R"("type":"customLimitReached")"), std::string::npos);
    EXPECT_NE(analytics->queued[0].find(R"("limit":100,"time_remaining_in_msec":100000,"limit_reached_in_msec":3500000)"),
              std::string::npos)
        << analytics->queued[0];
    // A transaction is not counted.
    EXPECT_EQ(analytics->Transaction("sword", "EUR", "", "", false, 1.5), kResultOk);

    g_AnalyticsNowMs = 1700000000000ull + kCustomEventWindowMs;
    analytics->queued.clear();
    EXPECT_EQ(analytics->SendCustomEventName("after"), kResultOk);
    ASSERT_EQ(analytics->queued.size(), 2u);
    EXPECT_NE(analytics->queued[0].find(R"("type":"customLimitResumed")"), std::string::npos);
    EXPECT_NE(analytics->queued[0].find(R"("dropped_events":2)"), std::string::npos);
    EXPECT_NE(analytics->queued[1].find(R"("name":"after")"), std::string::npos);
    EXPECT_EQ(analytics->GetDroppedEvents(), 0u);
    // The new window counts from that event: 99 more are accepted.
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(analytics->SendCustomEventName("e"), kResultOk) << i;
    EXPECT_EQ(analytics->SendCustomEventName("e"), kResultHourlyLimit);
}

TEST_F(AnalyticsTest, TransactionsNeedAProductAndACurrencyAndAllWaitForTheSwitches)
{
    EXPECT_EQ(analytics->Transaction("sword", "", "", "", false, 1.0), kResultInvalidTransaction);
    EXPECT_EQ(analytics->Transaction("", "EUR", "", "", false, 1.0), kResultInvalidTransaction);
    EXPECT_TRUE(analytics->queued.empty());
    EXPECT_EQ(analytics->Transaction("sword", "EUR", "receipt", "", true, 2.5), kResultOk);
    ASSERT_EQ(analytics->queued.size(), 1u);
    const std::string& text = analytics->queued[0];
    EXPECT_EQ(text.find(R"({"type":"transaction")"), 0u) << text;
    EXPECT_NE(text.find(R"("productid":"sword","amount":2.5,"currency":"EUR","transactionid":)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("iap_service":true,"receipt":{"data":"receipt"}})"), std::string::npos) << text;

    // The remote switch, then the object's own: 2 before any other check.
    analytics->GetConfig().enabled.store(false);
    EXPECT_EQ(analytics->Transaction("sword", "", "", "", false, 1.0), kResultDisabled);
    EXPECT_EQ(analytics->SendCustomEventName(std::string(200, 'n')), kResultDisabled);
    analytics->GetConfig().enabled.store(true);
    analytics->SetEnabled(false);
    UserCustomEvent many("e");
    for (int i = 0; i < 20; ++i)
        many.AddInt("p" + std::to_string(i), i);
    EXPECT_EQ(analytics->SendCustomEvent(many), kResultDisabled);
    analytics->SetEnabled(true);
    EXPECT_EQ(analytics->SendCustomEventName("back"), kResultOk);
}

TEST_F(AnalyticsTest, ASceneOfTheBuildSendsItsLoadEventAndOthersSendNothing)
{
    analytics->OnSceneLoaded("Level", -1, 3);
    analytics->OnSceneLoaded("", 1, 3);
    EXPECT_TRUE(analytics->queued.empty());
    analytics->OnSceneLoaded("Level", 2, 3);
    ASSERT_EQ(analytics->queued.size(), 1u);
    EXPECT_NE(analytics->queued[0].find(R"("name":"vexra.sceneLoad","custom_params":{"level_name":"Level","level_num":2,"total_levels":3}})"),
              std::string::npos)
        << analytics->queued[0];
}

TEST_F(AnalyticsTest, ALowerRemoteNameLimitIsSeenByTheNextEvent)
{
    VexraEngine::Connect::RemoteConfigListeners listeners;
    listeners.Register(
        "analytics",
        [](const void* user, const char*, const VexraEngine::Connect::ConfigSection& root) {
            VexraEngine::Connect::ReadAnalyticsSection(root, static_cast<RecordingAnalytics*>(const_cast<void*>(user))->GetConfig());
        },
        analytics);
    EXPECT_EQ(analytics->SendCustomEventName(std::string(21, 'n')), kResultOk);
    listeners.Dispatch(core::string(R"({"analytics":{"events":{"custom_event":{"max_name_size":20}}}})"));
    EXPECT_EQ(analytics->SendCustomEventName(std::string(21, 'n')), kResultTooLarge);
    EXPECT_EQ(analytics->SendCustomEventName(std::string(20, 'n')), kResultOk);
    EXPECT_EQ(analytics->GetConfig().maxEventsPerHour.load(), 100u);
}
