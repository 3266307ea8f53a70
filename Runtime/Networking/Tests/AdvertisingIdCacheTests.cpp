// The advertising identifier cache: when a request refreshes, listeners answered once each in the
// order added (also when one requests again from its call), the platform's answer or its absence,
// the state a request reports, the record's lifetime on the start-up list, and requests from two
// threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Networking/Connect/AdvertisingId.h"
#include "Runtime/Networking/Connect/AdvertisingIdCache.h"

using namespace VexraEngine::Connect;

namespace
{
double g_Now = 0.0;
int g_SourceCalls = 0;
double Clock() { return g_Now; }
void Source(AdvertisingIdAnswer& out)
{
    ++g_SourceCalls;
    out.id = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    out.trackingEnabled = true;
    out.error = "ignored";
}

struct Listener final : IAdvertisingIdCacheListener
{
    explicit Listener(std::vector<std::string>* log = nullptr, const char* name = "") : log(log), name(name) {}
    void OnAdvertisingIdReady(AdvertisingIdCache& cache, bool tracking, const core::string& text) override
    {
        ++calls;
        trackingEnabled = tracking;
        detail = text.c_str();
        if (log != nullptr)
            log->push_back(name);
        if (again != nullptr)
        {
            Listener* next = again;
            again = nullptr;  // once
            cache.Request(*next);
        }
    }
    std::vector<std::string>* log;
    const char* name;
    int calls = 0;
    bool trackingEnabled = false;
    std::string detail;
    Listener* again = nullptr;
};

class AdvertisingIdCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Now = 0.0;
        g_SourceCalls = 0;
        cache.SetClock(&Clock);
        SetAdvertisingIdSource(&Source);
    }
    void TearDown() override { SetAdvertisingIdSource(nullptr); }
    AdvertisingIdCache cache;
};

TEST_F(AdvertisingIdCacheTest, ARequestRefreshesWhenTheValuesAreInvalidOrOlderThan120Seconds)
{
    struct Case
    {
        bool valid;
        float refreshedAt;
        double now;
        bool refreshes;
    };
    const Case cases[] = {
        {false, 0.0f, 0.0f, true},    {true, 0.0f, 121.0, true},   {true, 0.0f, 60.0, false},
        {true, 10.0f, 130.0, false},  {true, 10.0f, 130.5, true},  {false, 500.0f, 501.0, true},
    };
    for (const Case& c : cases)
    {
        AdvertisingIdCache local;
        local.SetClock(&Clock);
        local.valid = c.valid;
        local.refreshedAt = c.refreshedAt;
        g_Now = c.now;
        g_SourceCalls = 0;
        Listener listener;
        EXPECT_TRUE(local.Request(listener));
        EXPECT_EQ(g_SourceCalls, c.refreshes ? 1 : 0) << c.refreshedAt << " " << c.now;
        EXPECT_EQ(listener.calls, 1) << "notified whether or not it refreshed";
        EXPECT_EQ(local.valid, c.valid && !c.refreshes) << "a refresh leaves valid to the cache's users";
        EXPECT_EQ(local.GetPendingCount(), 0u);
    }
}

TEST_F(AdvertisingIdCacheTest, ListenersHearOnceEachInTheOrderAddedWithTheTrackingFlagAndDetail)
{
    std::vector<std::string> log;
    Listener a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
    cache.detail = "from the usage events";
    // Listeners added beforehand are answered, in order, by the next request.
    cache.AddListener(a);
    cache.AddListener(b);
    EXPECT_EQ(cache.GetPendingCount(), 2u);
    EXPECT_TRUE(cache.Request(c));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(c.trackingEnabled);
    EXPECT_EQ(c.detail, "from the usage events");
    EXPECT_EQ(cache.identifier, "6D92078A-8246-4BA4-AE5B-76104861E7DC");

    // A listener that requests again from its call: the new one is answered by that request, and
    // nobody twice.
    log.clear();
    a.again = &d;
    cache.Request(a);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(b.calls, 1);

    // The state a request reports.
    cache.state = 1;
    EXPECT_FALSE(cache.Request(b));
    cache.state = 2;
    EXPECT_TRUE(cache.Request(b));
}

TEST_F(AdvertisingIdCacheTest, WithoutAnIdentifierSourceTheIdentifierIsEmptyAndTrackingOff)
{
    cache.identifier = "stale";
    cache.trackingEnabled = true;
    SetAdvertisingIdSource(nullptr);
    Listener listener;
    cache.Request(listener);
    EXPECT_TRUE(cache.identifier.empty());
    EXPECT_FALSE(cache.trackingEnabled);
    EXPECT_FALSE(listener.trackingEnabled);
}

TEST(AdvertisingIdCacheRecord, TheCacheLivesFromTheListsStartToItsCleanup)
{
    if (GetAdvertisingIdCache() != nullptr)
        GTEST_SKIP() << "the process's start-up list already created the cache";
    InitCleanupList list;
    RegisterAdvertisingIdCacheStatic(list);
    EXPECT_EQ(GetAdvertisingIdCache(), nullptr);
    list.RunInit();
    AdvertisingIdCache* cache = GetAdvertisingIdCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->identifier.empty() && cache->detail.empty());
    EXPECT_FALSE(cache->trackingEnabled || cache->valid || cache->secondFlag);
    EXPECT_EQ(cache->state, 0);
    EXPECT_EQ(cache->refreshedAt, 0.0f);
    Listener pending;
    cache->AddListener(pending);  // a pending listener is freed with the cache
    list.RunCleanup();
    EXPECT_EQ(GetAdvertisingIdCache(), nullptr);
    EXPECT_EQ(pending.calls, 0);
}

// Requests from two threads at once: every listener is answered exactly once (run under
// ThreadSanitizer by the tsan preset).
TEST_F(AdvertisingIdCacheTest, RequestsFromTwoThreadsAnswerEveryListenerOnce)
{
    constexpr int kPerThread = 300;
    std::vector<Listener> listeners(2 * kPerThread);
    const auto run = [&](int first) {
        for (int i = 0; i < kPerThread; ++i)
            cache.Request(listeners[static_cast<size_t>(first + i)]);
    };
    std::thread one(run, 0);
    std::thread two(run, kPerThread);
    one.join();
    two.join();
    for (const Listener& l : listeners)
        ASSERT_EQ(l.calls, 1);
    EXPECT_EQ(cache.GetPendingCount(), 0u);
    EXPECT_EQ(g_SourceCalls, 2 * kPerThread);  // nobody marked the values valid: every request refreshes
}
}  // namespace
