// Performance reporting: the start-up stamps and their one "startupTime" event, the scene loads'
// "sceneLoadingTime" events, the session and the remote switch that gate them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Networking/PerformanceReporting.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"

namespace
{
// Engine time in seconds. It is a global because the manager takes a plain function as its clock,
// and such a function has no object to read from.
double g_PerfClock = 0;
double PerfTestClock() { return g_PerfClock; }

class PerformanceReportingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::vector<ClassListEntry> entries;
        // The list is static and shared by all tests of the fixture, so it is filled anew each
        // time. Otherwise the two entries added below would pile up from test to test.
        entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
        entries.push_back({305, "PerformanceReportingManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr,
                           nullptr, &PerformanceReportingManager::MakeRegistration});
        entries.push_back({310, "VexraConnectSettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &VexraConnectSettings::MakeRegistration});
        // The object model has to know the manager's class before Produce can make one, so this
        // comes before the manager.
        StartObjectModelWithClasses(entries);
        g_PerfClock = 0;
        client = new VexraEngine::Connect::VexraConnectClient(nullptr);
        manager = Object::Produce<PerformanceReportingManager>();
        manager->SetEngineClock(&PerfTestClock);
        manager->SetClient(client);
        // Events go to Record and not to the service, so a test sees exactly what would be sent.
        // The fixture is passed along as the context pointer.
        manager->SetEventSink(&Record, this);
    }
    void TearDown() override
    {
        // The manager was given a pointer to the client, so it goes before the client, and the
        // object model it belongs to goes last.
        Object::Delete(manager);
        delete client;
        StopObjectModel();
    }
    // Turns the event into text at once, because the reference is only good for the length of the
    // call. Passing the prefix and the version on gives the wrapped form, such as
    // "perf.startupTime.v1" with the members under "msg".
    static void Record(void* self, const VexraEngine::CloudWebService::CloudServiceEvent& event, const char* prefix,
                       int32_t version)
    {
        core::string text;
        event.ToJson(text, static_cast<uint32_t>(version), prefix);
        static_cast<PerformanceReportingTest*>(self)->sent.emplace_back(text.c_str());
    }
    // Stands in for one scene's integration. The clock does not move between the two calls, so
    // "scene_init" and "scene_done" come out equal in the expected texts.
    void IntegrateScene()
    {
        AwakeFromLoadQueue queue;
        GetGlobalCallbackArrays().beforeSceneAwake.Invoke(1, queue, 0);
        GetGlobalCallbackArrays().afterSceneAwake.Invoke(1, queue, 0);
    }
    static void StampAt(double seconds, GlobalCallbacks::Plain& event)
    {
        // The clock is set first because the manager reads it while the event is being invoked.
        g_PerfClock = seconds;
        event.Invoke();
    }
    void Dispatch(const char* document) { client->GetRemoteConfigListeners().Dispatch(core::string(document)); }

    VexraEngine::Connect::VexraConnectClient* client = nullptr;
    PerformanceReportingManager* manager = nullptr;
    std::vector<std::string> sent;
};
}  // namespace

TEST_F(PerformanceReportingTest, TheStartupEventGoesOutOnceWithTheMomentsThatArrived)
{
    manager->StartReporting();
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    StampAt(1.5, callbacks.playerGraphicsInitialized);
    StampAt(2.0, callbacks.beforeFirstSceneLoad);  // no script-domain event in this start-up
    g_PerfClock = 3.25;
    IntegrateScene();
    ASSERT_EQ(sent.size(), 1u);
    // Seconds become microseconds: 1.5 gives 1500000 and 3.25 gives 3250000. Moments that never
    // arrived, such as the opened assemblies, are left out and not written as 0.
    EXPECT_EQ(sent[0], R"({"type":"perf.startupTime.v1","msg":{"ts":0,"gfx_done":1500000,"first_scene":2000000,"scene_init":3250000,"scene_done":3250000}})");
    g_PerfClock = 9.0;
    IntegrateScene();
    EXPECT_EQ(sent.size(), 1u) << "a second scene sends no second start-up event";
    EXPECT_TRUE(manager->IsStartupSent());
}

// The scripting start-up stamps the opened assemblies and then the ready domain.
TEST_F(PerformanceReportingTest, TheScriptingStartUpStampsTheAssembliesAndTheDomain)
{
    manager->StartReporting();
    StampAt(1.0, GetGlobalCallbackArrays().scriptAssembliesLoaded);
    StampAt(1.25, GetGlobalCallbackArrays().scriptingManagerReady);
    g_PerfClock = 2.0;
    IntegrateScene();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"({"type":"perf.startupTime.v1","msg":{"ts":0,"assemblies_done":1000000,"domain_done":1250000,"scene_init":2000000,"scene_done":2000000}})");
}

TEST_F(PerformanceReportingTest, SceneLoadsOfTheBuildAreReportedInNanoseconds)
{
    manager->StartReporting();
    SceneLoadCompletedCallbacks& completed = GetSceneLoadCompletedCallbacks();
    // A build index of -1 marks a scene that is not part of the build, and no event is sent for
    // it. Index 0 below is a valid one.
    completed.Invoke(SceneLoadTiming{-1, 1, 1, 1, 1}, core::string("Loose"));
    EXPECT_TRUE(sent.empty()) << "a scene outside the build";
    completed.Invoke(SceneLoadTiming{2, 2.5f, 0.75f, 0.0f, 3.25f}, core::string("Level"));
    completed.Invoke(SceneLoadTiming{0, 1.0f, 1.0f, 1.0f, 1.0f}, core::string("Menu"));
    ASSERT_EQ(sent.size(), 2u);
    // The timings come in as milliseconds and go out multiplied by a million: 2.5 gives 2500000.
    // Unlike the moments of the start-up event, a duration of 0 is written.
    EXPECT_EQ(sent[0], R"({"type":"perf.sceneLoadingTime.v1","msg":{"ts":0,"scene_name":"Level","scene_index":2,"background_time":2500000,"integrate_time":750000,"ts_integrate_time":0,"total_time":3250000}})");
    struct Case
    {
        float ms;
        uint64_t ns;
    };
    // Converting a negative or too large float to an unsigned integer is undefined in C++, so such
    // values have to be caught first and give 0. 1e30 milliseconds would be 1e36 nanoseconds, far
    // beyond 64 bits.
    for (const Case c : {Case{2.5f, 2500000u}, Case{0.0f, 0u}, Case{-1.0f, 0u}, Case{1e30f, 0u}})
        EXPECT_EQ(SceneLoadNanoseconds(c.ms), c.ns) << c.ms;
    manager->StopReporting();
    completed.Invoke(SceneLoadTiming{2, 1, 1, 1, 1}, core::string("Level"));
    EXPECT_EQ(sent.size(), 2u) << "stopped: not listening";
}

TEST_F(PerformanceReportingTest, TheRemoteSwitchHoldsBothEventsUntilItTurnsBack)
{
    manager->StartReporting();
    Dispatch(R"({"performance":{"enabled":false}})");
    IntegrateScene();
    GetSceneLoadCompletedCallbacks().Invoke(SceneLoadTiming{1, 1, 1, 1, 1}, core::string("Level"));
    EXPECT_TRUE(sent.empty());
    // The scene that passed while the switch was off has not used up the one start-up event, so it
    // can still go out later.
    EXPECT_FALSE(manager->IsStartupSent());
    // The remote switch only holds back the sending. The session stays active, so turning the
    // switch on again needs no new start.
    EXPECT_TRUE(manager->IsActive());
    Dispatch(R"({"performance":{"enabled":true}})");
    g_PerfClock = 5.0;
    IntegrateScene();
    ASSERT_EQ(sent.size(), 1u);
    // The event carries the time of the scene after the switch came back, 5.0 seconds, and not
    // that of the held one.
    EXPECT_NE(sent[0].find(R"("scene_done":5000000)"), std::string::npos) << sent[0];
}

TEST_F(PerformanceReportingTest, TheSessionStartsReportingOnlyWithAnEnabledServiceAndStopEndsIt)
{
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppStarted, 1u, 0u);
    EXPECT_FALSE(manager->IsActive()) << "no online-service settings";
    VexraConnectSettings* settings = Object::Produce<VexraConnectSettings>();
    SetGameManager(kVexraConnectSettings, settings);
    callbacks.analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppStarted, 1u, 0u);
    EXPECT_FALSE(manager->IsActive()) << "both services off";
    // One pass for each service alone, to show that either of them is enough to start reporting.
    for (bool analytics : {true, false})
    {
        settings->m_VexraAnalyticsSettings.m_Enabled = analytics;
        settings->m_PerformanceReportingSettings.m_Enabled = !analytics;
        callbacks.analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppStarted, 1u, 0u);
        EXPECT_TRUE(manager->IsActive());
        // Pausing and resuming leave the reporting active; only the stop ends it, which also lets
        // the second pass begin inactive.
        callbacks.analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppPaused, 1u, 0u);
        callbacks.analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppResumed, 1u, 0u);
        EXPECT_TRUE(manager->IsActive());
        callbacks.analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppStopped, 1u, 0u);
        EXPECT_FALSE(manager->IsActive());
    }
    // The manager table is cleared before the settings are deleted, so it never points to a dead
    // object.
    SetGameManager(kVexraConnectSettings, nullptr);
    Object::Delete(settings);
}

TEST_F(PerformanceReportingTest, AFullSceneLoadListLeavesTheStartupEventWorking)
{
    SceneLoadCompletedCallbacks& completed = GetSceneLoadCompletedCallbacks();
    // Gives each registration an address of its own as user data, so that the same function can
    // fill every slot of the list.
    static const char users[kMaxCallback] = {};
    // Kept in a variable because Unregister has to be given the same function as Register.
    const auto other = [](const void*, const SceneLoadTiming&, const core::string&) {};
    for (int i = 0; i < kMaxCallback; ++i)
        completed.Register(other, &users[i]);
    LogCapture log;
    manager->StartReporting();
    // The list has no room left for the manager, so its registration fails with one message. The
    // start-up event depends on other callbacks and is still sent below.
    EXPECT_EQ(log.CountOf("Callback registration failed. Increase kMaxCallback."), 1u);
    IntegrateScene();
    EXPECT_EQ(sent.size(), 1u);
    manager->StopReporting();
    for (int i = 0; i < kMaxCallback; ++i)
        completed.Unregister(other, &users[i]);
    // The manager's stop, which had nothing of its own to remove here, and the loop above together
    // leave the shared list empty for later tests.
    EXPECT_EQ(completed.GetNumRegistered(), 0u);
}
