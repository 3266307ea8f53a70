// The configuration document's section readers: the limits they keep, what a hostile document
// cannot change, the "prefs" store and the registry of readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Connect/ConnectConfig.h"
#include "Runtime/Networking/Connect/RemoteConfig.h"

using VexraEngine::Connect::AnalyticsConfig;
using VexraEngine::Connect::ConnectConfig;
using VexraEngine::Connect::RemoteConfigListeners;
using VexraEngine::Connect::ConfigSection;
using VexraEngine::Connect::ReadAnalyticsSection;
using VexraEngine::Connect::ReadConnectSection;
using VexraEngine::Connect::ReadPerformanceSection;
using VexraEngine::Connect::PerformanceConfig;
using VexraEngine::Connect::RemoteSettingsStore;
using VexraEngine::Connect::RemoteSettingValue;
using VexraEngine::Connect::kMaxConfigStringBytes;
using VexraEngine::Connect::kMaxRemoteSettings;
using VexraEngine::Connect::kDefaultEventsEndPoint;

namespace
{
// Feeds literal JSON documents through a RemoteConfigListeners registry into the readers of the
// analytics, connect, performance and prefs sections, then checks the config object or settings
// store behind them. The target object is registered as the user pointer, and Dispatch hands it
// back to the reader with the parsed section. Values are compared with the defaults of a fresh
// object or with ones planted beforehand, so refused input shows up as an unchanged value. Further
// tests cover the registry's order and capacity, a dispatch on a worker thread, and floats
// surviving the trip through text.
struct Limits
{
    bool enabled;
    // The order of the fields matters, because LimitsOf and the case table fill them by position.
    // In the table {true, 100, 100, 10, 500} stands for the defaults.
    uint32_t name, perHour, items, size;
};

// Loads each atomic separately, so the result is consistent only when no dispatch is running, as
// here after Dispatch has returned.
Limits LimitsOf(const AnalyticsConfig& c)
{
    return {c.enabled.load(), c.maxNameSize.load(), c.maxEventsPerHour.load(), c.maxNumberOfItems.load(),
            c.maxTotalItemsSize.load()};
}

// Builds a registry for this one call, so the pointer to config is dropped with it and state
// passes between calls through config alone. The result is Dispatch's own: true means the document
// was accepted, not that a limit changed.
bool DispatchInto(const char* text, AnalyticsConfig& config)
{
    RemoteConfigListeners listeners;
    listeners.Register(
        "analytics",
        [](const void* user, const char*, const ConfigSection& root) {
            // The lambda captures nothing, so the target has to arrive through user. Casting the
            // const away is valid because the registered object is itself not const.
            ReadAnalyticsSection(root, *static_cast<AnalyticsConfig*>(const_cast<void*>(user)));
        },
        &config);
    return listeners.Dispatch(core::string(text));
}

// The same one-call registry for the connect section. It takes a std::string because these
// documents are joined from pieces.
bool DispatchInto(const std::string& text, ConnectConfig& config)
{
    RemoteConfigListeners listeners;
    listeners.Register(
        "connect",
        [](const void* user, const char*, const ConfigSection& root) {
            ReadConnectSection(root, *static_cast<ConnectConfig*>(const_cast<void*>(user)));
        },
        &config);
    return listeners.Dispatch(core::string(text.c_str()));
}

// Takes the caller's registry instead of making one, since the settings tests send several
// documents through the same registration. The registry holds a plain pointer, so callers declare
// the store first and it is destroyed last.
void RegisterStore(RemoteConfigListeners& listeners, RemoteSettingsStore& store)
{
    listeners.Register(
        "prefs",
        [](const void* user, const char*, const ConfigSection& root) {
            static_cast<RemoteSettingsStore*>(const_cast<void*>(user))->Update(root);
        },
        &store);
}

std::string RepeatText(const std::string& piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}
}  // namespace

TEST(RemoteConfigSections, AnalyticsLimitsChangeOnlyByMembersOfTheirTypeAndRange)
{
    struct Case
    {
        const char* document;
        Limits expected;
    };
    // The documents with a wrong container (an array or a number where an object belongs) also
    // expect the defaults, even where the array holds an object with enabled set to false.
    const Case cases[] = {
        {R"({"analytics":{"events":{"custom_event":{"max_name_size":20}}}})", {true, 20, 100, 10, 500}},
        {R"({"analytics":{"enabled":false,"events":{"custom_event":{"max_event_per_hour":5,"max_num_of_items":2,"max_total_items_size":9}}}})",
         {false, 100, 5, 2, 9}},
        // Of the wrong type, negative, past 32 bits, fractional: the limit stays.
        {R"({"analytics":{"enabled":"no","events":{"custom_event":{"max_name_size":"20","max_event_per_hour":-1,"max_num_of_items":5000000000,"max_total_items_size":1.5}}}})",
         {true, 100, 100, 10, 500}},
        {R"({"analytics":{"events":{"custom_event":[1,2]}}})", {true, 100, 100, 10, 500}},
        {R"({"analytics":{"events":7}})", {true, 100, 100, 10, 500}},
        {R"({"analytics":[{"enabled":false}]})", {true, 100, 100, 10, 500}},
        {R"({"connect":{}})", {true, 100, 100, 10, 500}},
    };
    for (const Case& c : cases)
    {
        // A new config for each case keeps a limit set by one document from passing as the result
        // of the next.
        AnalyticsConfig config;
        // Ill-typed members do not make a document malformed, so Dispatch still returns true for
        // each of these.
        EXPECT_TRUE(DispatchInto(c.document, config)) << c.document;
        const Limits got = LimitsOf(config);
        EXPECT_EQ(got.enabled, c.expected.enabled) << c.document;
        EXPECT_EQ(got.name, c.expected.name) << c.document;
        EXPECT_EQ(got.perHour, c.expected.perHour) << c.document;
        EXPECT_EQ(got.items, c.expected.items) << c.document;
        EXPECT_EQ(got.size, c.expected.size) << c.document;
    }
    // A later document changes only what it holds.
    AnalyticsConfig config;
    // The first document sets the name size to 20 and the second only the hourly limit to 3. The
    // 20 must survive, so a reader may not reset absent members to their defaults.
    DispatchInto(R"({"analytics":{"events":{"custom_event":{"max_name_size":20}}}})", config);
    DispatchInto(R"({"analytics":{"events":{"custom_event":{"max_event_per_hour":3}}}})", config);
    EXPECT_EQ(config.maxNameSize.load(), 20u);
    EXPECT_EQ(config.maxEventsPerHour.load(), 3u);
}

TEST(RemoteConfigSections, ConnectListsResumeAndStringsFollowTheReadingRules)
{
    // 24 sevens and a closing 8 make 25 entries. The expected result is 20 sevens, so the list is
    // cut at its end; keeping the last 20 would have let the 8 through.
    const std::string twentyFive = "[" + RepeatText("7,", 24) + "8]";
    struct Case
    {
        std::string member;
        std::vector<int32_t> timeouts;
    };
    // Differs from every list in the documents, so a refused list can be told from an accepted or
    // an emptied one.
    const std::vector<int32_t> previous{5, 6};
    // Zeros are dropped and the rest kept, negatives included: [-4,0,9] gives {-4, 9}. If nothing
    // is left, as with [0,0] or [], the previous list stays. One entry of the wrong type or beyond
    // int32_t, such as 4000000000, refuses the whole list, so the valid 30 before it is not taken
    // either.
    const Case cases[] = {
        {R"("app_running_timeout_in_sec":[0,0])", previous},
        {R"("app_running_timeout_in_sec":[0,30])", {30}},
        {R"("app_running_timeout_in_sec":[-4,0,9])", {-4, 9}},
        {"\"app_running_timeout_in_sec\":" + twentyFive, std::vector<int32_t>(20, 7)},
        {R"("app_running_timeout_in_sec":[30,"x"])", previous},
        {R"("app_running_timeout_in_sec":[30,4000000000])", previous},
        {R"("app_running_timeout_in_sec":30)", previous},
        {R"("app_running_timeout_in_sec":[])", previous},
    };
    for (const Case& c : cases)
    {
        ConnectConfig config;
        config.appRunningTimeouts = previous;
        ASSERT_TRUE(DispatchInto("{\"connect\":{" + c.member + "}}", config)) << c.member;
        EXPECT_EQ(config.appRunningTimeouts, c.timeouts) << c.member;
    }

    ConnectConfig config;
    // A resume time-out of 0 is not taken, and a retry list of nothing but zeros counts as empty,
    // so both defaults stay.
    DispatchInto(R"({"connect":{"session":{"resume_timeout_in_sec":0,"dispatch_retry_in_sec":[0,0]}}})", config);
    EXPECT_EQ(config.resumeTimeoutSeconds, 1800);
    EXPECT_EQ(config.dispatchRetryWaits, (std::vector<int32_t>{1, 2, 30, 60, 120, 300}));
    // Members are judged one by one: the group size becomes 7 while the negative queue size beside
    // it is ignored and 300 stays.
    DispatchInto(R"({"connect":{"session":{"resume_timeout_in_sec":60,"grouping":{"max_num_in_group":7,"max_num_in_queue":-3}}}})",
             config);
    EXPECT_EQ(config.resumeTimeoutSeconds, 60);
    EXPECT_EQ(config.maxEventsInGroup, 7u);
    EXPECT_EQ(config.maxEventsInQueue, 300u);

    // One byte over the limit, the smallest length that must be refused. The default address stays
    // whole; the long text is not cut to fit.
    const std::string longUrl(kMaxConfigStringBytes + 1, 'u');
    DispatchInto(R"({"connect":{"enabled":1,"protocol_version":"2","events_end_point":")" + longUrl +
                 R"(","events_new_end_point":"http://127.0.0.1:1/v1/events"}})",
             config);
    EXPECT_TRUE(config.enabled);
    // The version came as the string "2", which is not converted to a number, so the initial -1
    // remains.
    EXPECT_EQ(config.protocolVersion, -1);
    EXPECT_EQ(std::string(config.eventsEndPoint.c_str()), kDefaultEventsEndPoint);
    // The valid address in the same section is still taken after its neighbour was refused.
    EXPECT_EQ(std::string(config.newEventsEndPoint.c_str()), "http://127.0.0.1:1/v1/events");
}

TEST(RemoteConfigSections, PerformanceSwitchFollowsABoolOnly)
{
    PerformanceConfig config;
    RemoteConfigListeners listeners;
    listeners.Register(
        "performance",
        [](const void* user, const char*, const ConfigSection& root) {
            ReadPerformanceSection(root, *static_cast<PerformanceConfig*>(const_cast<void*>(user)));
        },
        &config);
    // A number 0 is not read as false, a bare false in place of the section is not an object, and
    // an empty object names no switch. Each leaves the switch on.
    for (const char* ignored : {R"({"performance":{"enabled":0}})", R"({"performance":false})", R"({"performance":{}})"})
    {
        listeners.Dispatch(core::string(ignored));
        EXPECT_TRUE(config.enabled.load()) << ignored;
    }
    // Sent through the same registration, so it also proves that the reader was connected while
    // the loop above saw no change.
    listeners.Dispatch(core::string(R"({"performance":{"enabled":false}})"));
    EXPECT_FALSE(config.enabled.load());
}

TEST(RemoteConfigListenersTest, MalformedDocumentsReachNoReaderAndLeaveTheValues)
{
    // This document is well formed, so its refusal comes from its size: the string alone is
    // 10485760 bytes.
    const std::string big = "{\"analytics\":{\"x\":\"" + std::string(10 * 1024 * 1024, 'a') + "\"}}";
    // A thousand balanced nested arrays. Depth alone does not refuse a document, but the section
    // is then an array and gives the analytics reader nothing to take.
    const std::string deep = "{\"analytics\":" + RepeatText("[", 1000) + RepeatText("]", 1000) + "}";
    const std::string deepInside = "{\"analytics\":{\"enabled\":false,\"events\":" + RepeatText("{\"a\":", 1000) + "1" +
                                   RepeatText("}", 1000) + "}}";
    struct Case
    {
        std::string document;
        bool accepted;
    };
    // Valid JSON is not enough: the top level has to be an object, so [1,2] and a lone string are
    // refused, as is text after the closing brace.
    const Case cases[] = {
        {"", false},          {"not json", false},    {"[1,2]", false},      {"{\"analytics\":", false},
        {"{} trailing", false}, {big, false},         {deep, true},          {deepInside, true},
        {"\"text\"", false},
    };
    for (const Case& c : cases)
    {
        AnalyticsConfig config;
        // 33 is not the default of 100, so both an overwrite and a reset to the default would be
        // noticed.
        config.maxNameSize.store(33);
        // Starts capturing before the dispatch, because each refused document has to log exactly
        // one message.
        LogCapture log;
        // Only the first 40 characters are printed, which keeps the 10 MiB document out of a
        // failure message.
        EXPECT_EQ(DispatchInto(c.document.c_str(), config), c.accepted) << c.document.substr(0, 40);
        EXPECT_EQ(config.maxNameSize.load(), 33u) << c.document.substr(0, 40);
        if (!c.accepted)
        {
            EXPECT_EQ(log.Count(), 1u) << c.document.substr(0, 40);
        }
    }
    AnalyticsConfig config;
    // The loop checks just the name size, so the deep document is sent once more to see that
    // enabled was read.
    DispatchInto(deepInside.c_str(), config);
    EXPECT_FALSE(config.enabled.load()) << "the members beside a deep one are still read";
}

TEST(RemoteConfigListenersTest, ReadersOfASectionAreCalledInOrderOnceEachAndUntilRemoved)
{
    // Static, so that the lambdas can reach it without a capture. It outlives the test body, hence
    // the clear before use when the test is repeated in one process.
    static std::vector<std::string> calls;
    calls.clear();
    const auto first = [](const void* user, const char* section, const ConfigSection&) {
        calls.push_back(std::string("first:") + section + ":" + static_cast<const char*>(user));
    };
    const auto second = [](const void* user, const char* section, const ConfigSection&) {
        calls.push_back(std::string("second:") + section + ":" + static_cast<const char*>(user));
    };
    RemoteConfigListeners listeners;
    EXPECT_TRUE(listeners.Register("prefs", first, "a"));
    EXPECT_TRUE(listeners.Register("prefs", second, "b"));
    EXPECT_TRUE(listeners.Register("prefs", first, "a"));  // already there: not added again
    EXPECT_TRUE(listeners.Register("analytics", second, "c"));
    EXPECT_TRUE(listeners.Register("absent", first, "d"));
    // Within a section the readers run in the order they were registered. The analytics reader
    // comes before the prefs ones although it was registered later and its section stands later in
    // the document. The reader of "absent" is not called, as the document has no such section.
    listeners.Dispatch(core::string(R"({"prefs":{},"analytics":{}})"));
    EXPECT_EQ(calls, (std::vector<std::string>{"second:analytics:c", "first:prefs:a", "second:prefs:b"}));

    calls.clear();
    listeners.Unregister("prefs", first, "a");
    // Removing a reader that is already gone must do nothing; in particular it may not take the
    // second prefs reader with it.
    listeners.Unregister("prefs", first, "a");
    listeners.Dispatch(core::string(R"({"prefs":{}})"));
    EXPECT_EQ(calls, (std::vector<std::string>{"second:prefs:b"}));
}

TEST(RemoteConfigListenersTest, AFullListRefusesTheNextReaderWithTheCallbackError)
{
    RemoteConfigListeners listeners;
    // One address more than the list can hold. The reader and section are the same each time, so
    // the differing user pointers are what keep the registrations from counting as duplicates,
    // which would take no place.
    static const char users[kMaxCallback + 1] = {};
    const auto reader = [](const void*, const char*, const ConfigSection&) {};
    for (int i = 0; i < kMaxCallback; ++i)
        ASSERT_TRUE(listeners.Register("connect", reader, &users[i]));
    LogCapture log;
    EXPECT_FALSE(listeners.Register("connect", reader, &users[kMaxCallback]));
    EXPECT_EQ(log.CountOf("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_FALSE(listeners.IsRegistered("connect", reader, &users[kMaxCallback]));
    // A refused registration leaves the full list working.
    EXPECT_TRUE(listeners.Dispatch(core::string(R"({"connect":{}})")));
}

TEST(RemoteSettings, PrefsEntriesTakeTheirKindAndAnythingElseChangesNothing)
{
    RemoteSettingsStore store;
    RemoteConfigListeners listeners;
    RegisterStore(listeners, store);
    // Five entries are stored: lives, speed, big, on and name. The integer 5000000000 does not fit
    // 32 bits and is dropped, neither clipped nor turned into a float, whereas 3000000000.5 is
    // kept as a float. Null, the array and the second lives are dropped too.
    ASSERT_TRUE(listeners.Dispatch(core::string(
        R"({"prefs":{"lives":3,"speed":2.5,"big":3000000000.5,"huge":5000000000,"on":true,"name":"blue","none":null,"list":[1],"lives":9}})")));
    EXPECT_TRUE(store.TakeUpdate());
    // TakeUpdate clears the mark it reports, so one document is announced once.
    EXPECT_FALSE(store.TakeUpdate());
    EXPECT_EQ(store.Count(), 5u);
    RemoteSettingValue v;
    ASSERT_TRUE(store.Get(core::string("lives"), v));
    EXPECT_EQ(v.kind, RemoteSettingValue::kInteger);
    EXPECT_EQ(v.intValue, 3) << "the first of two entries of one name stays";
    ASSERT_TRUE(store.Get(core::string("speed"), v));
    EXPECT_EQ(v.kind, RemoteSettingValue::kFloat);
    EXPECT_EQ(v.floatValue, 2.5);
    ASSERT_TRUE(store.Get(core::string("big"), v));
    EXPECT_EQ(v.kind, RemoteSettingValue::kFloat);
    ASSERT_TRUE(store.Get(core::string("on"), v));
    EXPECT_EQ(v.kind, RemoteSettingValue::kBool);
    EXPECT_TRUE(v.boolValue);
    ASSERT_TRUE(store.Get(core::string("name"), v));
    EXPECT_EQ(v.kind, RemoteSettingValue::kString);
    EXPECT_EQ(std::string(v.stringValue.c_str()), "blue");
    EXPECT_FALSE(store.Get(core::string("huge"), v));

    // A prefs section that is not an object, or no such section, neither marks an update nor
    // empties the store.
    for (const char* ignored : {R"({"prefs":[1,2]})", R"({"prefs":"x"})", R"({"other":{}})"})
    {
        listeners.Dispatch(core::string(ignored));
        EXPECT_FALSE(store.TakeUpdate()) << ignored;
        EXPECT_EQ(store.Count(), 5u) << ignored;
    }

    std::string many = "{\"prefs\":{";
    // Writes k0, k1 and so on, ten names past the limit, with a comma before each entry but the
    // first.
    for (size_t i = 0; i < kMaxRemoteSettings + 10; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    many += "}}";
    LogCapture log;
    listeners.Dispatch(core::string(many.c_str()));
    EXPECT_EQ(store.Count(), kMaxRemoteSettings);
    EXPECT_TRUE(store.Get(core::string("k0"), v));
    // Names count from 0, so the one numbered kMaxRemoteSettings is the first beyond the limit.
    EXPECT_FALSE(store.Get(core::string(("k" + std::to_string(kMaxRemoteSettings)).c_str()), v));
    // Ten entries were dropped, yet the log gets one message for the document and not one per
    // entry.
    EXPECT_EQ(log.Count(), 1u);
}

// Run under the thread sanitizer: a worker dispatching while the main thread reads the limits and
// registers readers.
TEST(RemoteConfigListenersTest, ADispatchOnAWorkerRacesNothingTheMainThreadReads)
{
    AnalyticsConfig analytics;
    PerformanceConfig performance;
    RemoteConfigListeners listeners;
    listeners.Register(
        "analytics",
        [](const void* user, const char*, const ConfigSection& root) {
            ReadAnalyticsSection(root, *static_cast<AnalyticsConfig*>(const_cast<void*>(user)));
        },
        &analytics);
    listeners.Register(
        "performance",
        [](const void* user, const char*, const ConfigSection& root) {
            ReadPerformanceSection(root, *static_cast<PerformanceConfig*>(const_cast<void*>(user)));
        },
        &performance);
    std::thread worker([&] {
        // The last round has i = 199, which is odd, so the final document carries true and a name
        // size of 199. The checks after the join rely on that.
        for (int i = 0; i < 200; ++i)
            listeners.Dispatch(core::string(
                (R"({"performance":{"enabled":)" + std::string(i % 2 ? "true" : "false") +
                 R"(},"analytics":{"events":{"custom_event":{"max_name_size":)" + std::to_string(i) + "}}}}")
                    .c_str()));
    });
    // A separate function from the analytics reader above, so removing it leaves the real
    // registration in place.
    const auto other = [](const void*, const char*, const ConfigSection&) {};
    uint64_t sum = 0;
    for (int i = 0; i < 200; ++i)
    {
        // The values seen here depend on timing and are not checked. The loads are what matters,
        // and the sum gives them a use.
        sum += analytics.maxNameSize.load() + (performance.enabled.load() ? 1 : 0);
        listeners.Register("analytics", other, &sum);
        listeners.Unregister("analytics", other, &sum);
    }
    // The join comes before the final checks, since only then has the last document been applied.
    // It also has to come before the worker is destroyed, because destroying a joinable
    // std::thread ends the program.
    worker.join();
    EXPECT_EQ(analytics.maxNameSize.load(), 199u);
    EXPECT_TRUE(performance.enabled.load());
    (void)sum;
}

// Remote float settings read back as the double their text names (17 significant digits of random
// doubles from a fixed seed), in full batches of entries.
TEST(RemoteSettings, FloatEntriesReadBackAsTheDoubleTheirTextNames)
{
    RemoteSettingsStore store;
    RemoteConfigListeners listeners;
    RegisterStore(listeners, store);
    // A fixed start makes each run produce the same doubles, so a mismatch can be reproduced.
    uint64_t state = 0x5eed;
    size_t mismatches = 0;
    for (int batch = 0; batch < 40; ++batch)
    {
        std::vector<double> values;
        std::string text = "{\"prefs\":{";
        char entry[64];
        while (values.size() < kMaxRemoteSettings)
        {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Builds a double from its bits with the sign left clear. The exponent field starts
            // between 983 and 1046, and bit 52 of the shifted state may raise an even one by one.
            // The values are therefore positive, finite and normal, from 2^-40 to below 2^25.
            const uint64_t bits = (state >> 11) | (uint64_t{0x3ff - 40 + (state & 0x3f)} << 52);
            double value;
            // Copying the bytes reinterprets the bits without breaking the aliasing rules.
            std::memcpy(&value, &bits, sizeof value);
            // 17 significant digits are enough to identify any double, so a correct parser must
            // return the very same value and the comparison below can be exact.
            std::snprintf(entry, sizeof entry, "%s\"f%zu\":%.17g", values.empty() ? "" : ",", values.size(), value);
            text += entry;
            values.push_back(value);
        }
        text += "}}";
        ASSERT_TRUE(listeners.Dispatch(core::string(text.c_str())));
        for (size_t i = 0; i < values.size(); ++i)
        {
            RemoteSettingValue v;
            // Each batch uses the names f0, f1 and so on again, so a value left over from the
            // batch before would show as a mismatch.
            ASSERT_TRUE(store.Get(core::string(("f" + std::to_string(i)).c_str()), v));
            // Counts every mismatch but reports the first five, so a broken parser does not flood
            // the output.
            if (v.floatValue != values[i] && mismatches++ < 5)
                ADD_FAILURE() << "read " << v.floatValue << " for " << values[i];
        }
    }
    EXPECT_EQ(mismatches, 0u);
}
