// The connect client and service against a loopback configuration and collection service, over
// a sandbox folder kept between runs: which lifecycle events each run sends, the configuration
// exchange with its ETag, the state machine's refusals and the session bookkeeping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/VexraAnalytics.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

using namespace VexraEngine::Connect;
namespace fs = std::filesystem;

namespace
{
// The hooks below are passed as plain function pointers and cannot carry state, so what they
// report lives in these globals. SetUp and TearDown between them put each one back, so a test may
// change them freely.
std::string g_AppVersion = "1.0";
std::string g_ConfigUrl, g_EventUrl;
// Wall time in milliseconds as the connect service sees it. It moves only when a test adds to it,
// so half an hour in the background costs no real waiting.
uint64_t g_WallMs = 0;
bool g_AdsEnabled = false, g_Interactive = true;

// Reads the globals at the moment of the call, so a test that wants another configuration document
// has to change g_ConfigUrl before its client starts.
bool TestSettings(ConnectSettings& out)
{
    out.testMode = true;
    out.testConfigUrl = core::string(g_ConfigUrl.c_str());
    out.testEventUrl = core::string(g_EventUrl.c_str());
    out.cloudProjectId = "proj";
    out.productGuid = "0123456789abcdef0123456789abcdef";
    out.adsEnabled = g_AdsEnabled;
    out.interactive = g_Interactive;
    return true;
}

// Only the application version varies here; changing g_AppVersion between two runs is what makes
// the later one an update.
void TestFacts(VexraEngine::CloudWebService::DeviceFacts& facts)
{
    facts.osVersion = "17.2";
    facts.appVersion = core::string(g_AppVersion.c_str());
    facts.engineVersion = "1.0.0v1";
    facts.model = "iPhone8,2";
    facts.cpuCount = 2;
}

uint64_t TestWallClock() { return g_WallMs; }

// The configuration service answers a document tagged "c1" (304 when the request already holds
// it); the collection service records the type of every event line it is sent.
class ConnectServices
{
public:
    // The routes are registered before Start. Their handlers run on the server's threads while the
    // test polls from its own, which is why the event counts and the bad document are touched only
    // under m_Mutex.
    ConnectServices()
    {
        m_Server.server().Post("/config", [this](const httplib::Request& request, httplib::Response& response) {
            m_Server.Record(request);
            response.set_header("ETag", "\"c1\"");
            // The comparison includes the quotes of the tag. A request without the header yields
            // an empty string here, so it falls through to the full document.
            if (request.get_header_value("If-None-Match") == "\"c1\"")
            {
                response.status = 304;
                return;
            }
            response.set_content("{\"connect\":{\"enabled\":true,\"session\":{\"grouping\":{\"max_num_in_group\":30}}}}", "application/json");
        });
        // A document that lowers the custom events' name limit and sends each event as its own group.
        m_Server.server().Post("/config-limits", [this](const httplib::Request& request, httplib::Response& response) {
            m_Server.Record(request);
            response.set_header("ETag", "\"l1\"");
            response.set_content("{\"analytics\":{\"events\":{\"custom_event\":{\"max_name_size\":20}}},"
                                 "\"connect\":{\"session\":{\"grouping\":{\"max_num_in_queue\":1}}}}",
                                 "application/json");
        });
        // Whatever document the test puts in g_BadDocument.
        m_Server.server().Post("/config-bad", [this](const httplib::Request& request, httplib::Response& response) {
            m_Server.Record(request);
            std::lock_guard<std::mutex> lock(m_Mutex);
            response.set_content(m_BadDocument, "application/json");
        });
        m_Server.server().Post("/v1/events", [this](const httplib::Request& request, httplib::Response& response) {
            m_Server.Record(request);
            // Captures the name between the prefix and the version: "analytics.appStart.v1" is
            // counted as "appStart". The body holds one event per line, and a line adds at most
            // one to the counts because only its first match is used.
            static const std::regex kType("\"type\":\"analytics\\.([A-Za-z]+)\\.v1\"");
            std::lock_guard<std::mutex> lock(m_Mutex);
            std::istringstream in(request.body);
            for (std::string line; std::getline(in, line);)
            {
                std::smatch match;
                if (std::regex_search(line, match, kType))
                    ++m_Events[match[1].str()];
            }
            response.set_content("{}", "application/json");
        });
        m_Server.Start();
    }
    // Swaps the counts out under the lock, so an event is handed back once; one that arrives later
    // belongs to the next call.
    std::map<std::string, int> TakeEvents()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::map<std::string, int> events;
        events.swap(m_Events);
        return events;
    }
    // Looks without taking. It uses find and not operator[], because polling for a type would
    // otherwise leave a zero entry in the map, and the tests that call count() on the result would
    // take that for an event received.
    int Count(const char* type)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = m_Events.find(type);
        return found != m_Events.end() ? found->second : 0;
    }
    LoopbackServer& Server() { return m_Server; }
    void SetBadDocument(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_BadDocument = text;
    }

private:
    LoopbackServer m_Server;
    std::mutex m_Mutex;
    std::map<std::string, int> m_Events;
    std::string m_BadDocument;
};

// One server serves the whole suite, while each test starts with an empty folder, the default
// globals and cleared records of what the server saw.
class ConnectClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_Services = new ConnectServices(); }
    static void TearDownTestSuite()
    {
        delete s_Services;
        s_Services = nullptr;
    }
    void SetUp() override
    {
        // The file system is shared by the whole process, so it is created only when no earlier
        // test has done so.
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        // The process id in the name keeps two test processes running at the same time out of each
        // other's folder.
        m_Root = fs::path(testing::TempDir()) / ("vexra-connect-" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        g_AppVersion = "1.0";
        g_ConfigUrl = s_Services->Server().Url("/config");
        g_EventUrl = s_Services->Server().Url("/v1/events");
        g_WallMs = 1700000000000ull;
        SetConnectSettingsSource(&TestSettings);
        // The session bookkeeping is kept in the preferences, outside the sandbox. Emptying the
        // folder does not touch it, and without this loop a test could continue the session of the
        // one before.
        for (const char* key : {"vexra.player_sessionid", "vexra.player_session_elapsed_time", "vexra.player_session_background_time"})
            PlayerPrefs::DeleteKey(core::string(key));
        // Events of the previous test may have come in after it last took the counts; they are
        // dropped here.
        s_Services->TakeEvents();
        s_Services->Server().ClearSeen();
    }
    void TearDown() override
    {
        // Both sources are process-wide. The AdvertisingIdService test further down begins by
        // expecting the error for a missing source, so one left installed here would break it.
        SetConnectSettingsSource(nullptr);
        SetAdvertisingIdSource(nullptr);
        GetAdvertisingIdService().Reset();
        g_AdsEnabled = false;
        g_Interactive = true;
        fs::remove_all(m_Root);
    }

    // One run of the application over the sandbox: start, frames until the collection service has
    // seen the lifecycle events expected (or about 5 s), then quit. What the service saw comes back.
    std::map<std::string, int> Run(const std::map<std::string, int>& awaited)
    {
        // The client keeps pointers to the manager and the service, so both are declared outside
        // the inner block and outlive it.
        VexraEngine::CloudWebService::CloudWebServicesManager services;
        services.SetDataRoot(core::string(m_Root.string().c_str()));
        VexraConnectService service;
        service.SetWallClock(&TestWallClock);
        {
            // The inner block ends the client before the counts are taken at the return.
            VexraConnectClient client(&services);
            client.SetConnectService(&service);
            client.SetDeviceFactsSource(&TestFacts);
            // Run never requests a client state itself: the application state goes to the service,
            // and the service drives the client. The client is therefore attached before the start
            // is announced.
            service.SetAppState(kAppStarted);
            // Asks for at least the awaited number of each type. Surplus events do not hold the
            // loop up; the caller finds them in the returned map.
            const auto seenAll = [&] {
                for (const auto& [type, count] : awaited)
                    if (s_Services->Count(type.c_str()) < count)
                        return false;
                return true;
            };
            // Leaves as soon as the client is running and the events are in, else after 4999
            // frames of at least 1 ms. A timeout is not reported as such: a client that never ran
            // fails the next check, while a missing event shows only in the returned counts.
            for (int frame = 1; frame < 5000 && !(client.GetState() == kRunning && seenAll()); ++frame)
            {
                client.Tick(static_cast<uint32_t>(frame));
                services.UpdateHandlers(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // An ASSERT cannot be used here, since gtest's fatal checks need a function that
            // returns void.
            EXPECT_EQ(client.GetState(), kRunning);
            // A few more frames: nothing else is sent at start-up.
            for (int frame = 0; frame < 50; ++frame)
            {
                services.UpdateHandlers(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // On the fake clock the stop falls a minute after the start, however little real time
            // the loops took.
            g_WallMs += 60000;
            service.SetAppState(kAppStopped);
            EXPECT_EQ(client.GetState(), kStopped);
            EXPECT_EQ(client.GetHandler(), nullptr);
        }
        return s_Services->TakeEvents();
    }
    // "proj" is the cloudProjectId that TestSettings hands out, so the two must change together.
    // An empty name gives the folder itself.
    fs::path ServiceFile(const char* name) const { return m_Root / "Vexra" / "proj" / "Analytics" / name; }

    static ConnectServices* s_Services;
    fs::path m_Root;
};
ConnectServices* ConnectClientTest::s_Services = nullptr;

// A file that does not exist reads as an empty string, so the searches made in the result fail as
// if the text were missing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Five runs share one sandbox, each starting from what the last one stored: an install, the same
// build, version 1.1, that build again, and a run that collects what is left. Counts that depend
// on when the quit's flush arrives are checked on the sum, not run by run.
TEST_F(ConnectClientTest, AFirstRunInstallsTheSameBuildOnlyStartsAndANewVersionUpdates)
{
    // The urgent lifecycle events go out at once. The device's facts and the stop wait in the
    // open group until the quit flushes it: it goes out then, or, when the quit comes first, at
    // the next run's start; either way once.
    std::map<std::string, int> total;
    const auto add = [&](const std::map<std::string, int>& run) {
        for (const auto& [type, count] : run)
            total[type] += count;
    };
    // First run: appStart and appInstall.
    const std::map<std::string, int> first = Run({{"appStart", 1}, {"appInstall", 1}});
    EXPECT_EQ(first.count("appUpdate"), 0u);
    add(first);
    std::vector<SeenRequest> seen = s_Services->Server().Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].path, "/config");
    // The sandbox was empty, so there was no tag to send. The server then answered with the full
    // document, which the next checks look for on disk.
    EXPECT_FALSE(seen[0].HasHeader("If-None-Match"));
    EXPECT_NE(seen[0].body.find("{\"common\":{\"appid\":\"proj\""), std::string::npos) << seen[0].body;
    EXPECT_NE(ReadText(ServiceFile("config")).find("\"max_num_in_group\":30"), std::string::npos);
    const std::string values = ReadText(ServiceFile("values"));
    // The tag is stored with its own quotes, escaped as JSON requires: the file holds \"c1\"
    // inside the quoted value.
    EXPECT_NE(values.find("\"config_etag\":\"\\\"c1\\\"\""), std::string::npos) << values;
    EXPECT_NE(values.find("\"app_installed\":true"), std::string::npos) << values;

    // Second run of the same build: appStart only. The stored configuration is asked for by its
    // ETag and stays.
    s_Services->Server().ClearSeen();
    g_WallMs += 5 * 60 * 1000;
    const std::map<std::string, int> second = Run({{"appStart", 1}});
    EXPECT_EQ(second.count("appInstall") + second.count("appUpdate"), 0u);
    add(second);
    seen = s_Services->Server().Seen();
    ASSERT_FALSE(seen.empty());
    // The tag comes back exactly as the server sent it, quotes included; without them the handler
    // would not recognise it and would send the document again.
    EXPECT_EQ(seen[0].Header("If-None-Match"), "\"c1\"");
    // The 304 carried no document, so this text can only be the one the first run stored. An empty
    // answer written over it would fail here.
    EXPECT_NE(ReadText(ServiceFile("config")).find("\"max_num_in_group\":30"), std::string::npos);

    // A run after a version change: appUpdate, and the new facts.
    g_AppVersion = "1.1";
    const std::map<std::string, int> third = Run({{"appStart", 1}, {"appUpdate", 1}});
    EXPECT_EQ(third.count("appInstall"), 0u);
    add(third);
    EXPECT_NE(ReadText(ServiceFile("values")).find("\"app_ver\":\"1.1\""), std::string::npos);
    // Version 1.1 is now the stored one, so the same version must not count as an update a second
    // time.
    const std::map<std::string, int> fourth = Run({{"appStart", 1}});
    EXPECT_EQ(fourth.count("appInstall") + fourth.count("appUpdate"), 0u);
    add(fourth);
    // A last run takes what the others left in the archive.
    add(Run({{"appStart", 1}, {"appStop", 4 - std::min(total["appStop"], 4)}}));

    // The last run awaited only the stops still outstanding from the four before it: with 3
    // counted it waits for 1 more, with all 4 it waits for 0, which seenAll accepts at once. Each
    // of the five runs adds one appStart.
    EXPECT_EQ(total["appStart"], 5);
    EXPECT_EQ(total["appInstall"], 1);
    EXPECT_EQ(total["appUpdate"], 1);
    EXPECT_EQ(total["deviceInfo"], 2);  // the first run's and the new version's
    EXPECT_GE(total["appStop"], 4);
    EXPECT_LE(total["appStop"], 5);  // the last run's own may still be archived
    // A run's appRunning travels with its appStop, so whether or not the last pair is still in the
    // archive, the two totals agree.
    EXPECT_EQ(total["appRunning"], total["appStop"]);
}

// The client is driven directly, with no connect service attached and no frames run. No answer is
// handled in between, so each state seen here follows from the request just made.
TEST_F(ConnectClientTest, StatesRefuseWhatTheMachineForbids)
{
    VexraEngine::CloudWebService::CloudWebServicesManager services;
    services.SetDataRoot(core::string(m_Root.string().c_str()));
    VexraConnectClient client(&services);
    client.SetDeviceFactsSource(&TestFacts);
    EXPECT_FALSE(client.RequestState(kRunning));  // only initialisation from the start
    EXPECT_FALSE(client.Shutdown());               // nothing to stop
    // With no project id the header falls back to "local." followed by the second argument. This
    // call also brings the client to its initialised state, from which the next requests are
    // judged.
    ASSERT_TRUE(client.Configure(core::string(), core::string("00ff"), 0));
    EXPECT_EQ(client.GetHeader().appid, core::string("local.00ff"));
    EXPECT_EQ(client.GetHeader().platformid, 8u);
    EXPECT_FALSE(client.RequestState(kPaused));  // not from the initialised state
    EXPECT_FALSE(client.RequestState(kInitialized));
    ASSERT_TRUE(client.RequestState(kRunning));  // configures first
    EXPECT_EQ(client.GetState(), kConfiguring);
    ASSERT_TRUE(client.RequestState(kPaused));
    EXPECT_EQ(client.GetState(), kPaused);
    ASSERT_TRUE(client.RequestState(kRunning));  // no configuration applied yet: configures again
    EXPECT_EQ(client.GetState(), kConfiguring);
    // The same call was refused at the top of the test. Now that an exchange is under way there is
    // something to stop, and it succeeds without waiting for the answer.
    EXPECT_TRUE(client.Shutdown());
    EXPECT_EQ(client.GetState(), kStopped);
}

TEST_F(ConnectClientTest, SessionsContinueWithinThirtyMinutesOfThePause)
{
    std::vector<std::pair<int32_t, uint64_t>> told;
    // The unary plus turns the listener into a function pointer, which works only for a lambda
    // without captures. It therefore reaches the local vector through this static pointer.
    static std::vector<std::pair<int32_t, uint64_t>>* s_Told;
    s_Told = &told;
    const auto listen = [](int32_t state, uint64_t id, uint64_t) { s_Told->push_back({state, id}); };
    GetGlobalCallbackArrays().analyticsSessionEvent.Register(+listen);
    VexraConnectService service;
    service.SetWallClock(&TestWallClock);
    service.SetAppState(kAppResumed);  // ignored while stopped
    EXPECT_TRUE(told.empty());
    service.SetAppState(kAppStarted);
    const uint64_t first = service.GetSessionId();
    EXPECT_NE(first, 0u);
    // An id is never zero and leaves the top bit clear, so it also fits a signed 64-bit integer.
    EXPECT_LT(first, 1ull << 63);
    // The two sides of the limit: a pause of exactly kNewSessionAfterMs keeps the session, one
    // millisecond more begins a new one.
    const struct
    {
        uint64_t backgroundMs;
        bool sameSession;
    } cases[] = {
        {VexraConnectService::kNewSessionAfterMs, true},
        {VexraConnectService::kNewSessionAfterMs + 1, false},
    };
    for (const auto& c : cases)
    {
        const uint64_t before = service.GetSessionId();
        // The check after the resume looks for this second: a continued session still shows at
        // least 1000 ms elapsed, while a new one has started again below that.
        g_WallMs += 1000;  // a second in the foreground
        service.SetAppState(kAppPaused);
        EXPECT_GE(service.GetSessionElapsedMs(), 1000u);
        g_WallMs += c.backgroundMs;
        service.SetAppState(kAppResumed);
        EXPECT_EQ(service.GetSessionId() == before, c.sameSession) << c.backgroundMs;
        EXPECT_EQ(service.GetSessionElapsedMs() >= 1000u, c.sameSession) << c.backgroundMs;
    }
    // A cold start soon after a quit continues the stored session.
    g_WallMs += 1000;
    service.SetAppState(kAppStopped);
    const uint64_t stored = service.GetSessionId();
    // A second service object plays the next process. It shares only the preferences and the fake
    // clock with the first, so an equal id must come from what the first one stored.
    VexraConnectService next;
    next.SetWallClock(&TestWallClock);
    g_WallMs += 60000;
    next.SetAppState(kAppStarted);
    EXPECT_EQ(next.GetSessionId(), stored);
    // The listener writes into a local vector, so it has to be gone before the test returns.
    // Converting the same lambda again gives the same pointer, which is how the entry is found.
    GetGlobalCallbackArrays().analyticsSessionEvent.Unregister(+listen);
    // Seven state changes followed the ignored resume: a start, two pairs of pause and resume, a
    // stop, and the second service's start. The bound of 6 also keeps front() and back() off an
    // empty vector.
    ASSERT_GE(told.size(), 6u);
    EXPECT_EQ(told.front().first, kAppStarted);
    EXPECT_EQ(told.back().first, kAppStarted);
}

TEST_F(ConnectClientTest, AStoredValuesFileThatIsEmptyOrBrokenCountsAsAFirstRun)
{
    // Three ways for the file to be useless: nothing in it, an object cut off in the middle, and
    // valid JSON that is not an object.
    for (const char* stored : {"", "{\"app_installed\":tru", "[1,2]"})
    {
        SCOPED_TRACE(stored);
        // Opening an output file does not create its folders, so the folder must exist before the
        // values file is written.
        fs::create_directories(ServiceFile(""));
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Run starts reading.
        std::ofstream(ServiceFile("values")) << stored;
        LogCapture log;
        std::map<std::string, int> run = Run({{"appStart", 1}, {"appInstall", 1}});
        EXPECT_EQ(run["appInstall"], 1);
        const std::string values = ReadText(ServiceFile("values"));
        EXPECT_NE(values.find("\"app_installed\":true"), std::string::npos) << values;
        // The next case starts from an empty folder with only its own values file. Events that
        // arrived after Run took its counts are dropped with it.
        fs::remove_all(m_Root);
        s_Services->TakeEvents();
    }
}

TEST_F(ConnectClientTest, DeletingAllPreferencesKeepsTheSessionAndUserKeys)
{
    const char* const kept[] = {"vexra.cloud_userid", "vexra.player_sessionid", "vexra.player_session_elapsed_time",
                                "vexra.player_session_background_time"};
    {
        VexraConnectService service;
        service.SetWallClock(&TestWallClock);
        // The subscription lets the service keep its keys through a DeleteAll. It lasts only as
        // long as this block; afterwards the service is gone and the second DeleteAll takes the
        // keys as well.
        service.SubscribeToPlayerEvents();
        PlayerPrefs::SetString(core::string("vexra.cloud_userid"), core::string("00112233445566778899aabbccddeeff"));
        service.SetAppState(kAppStarted);
        g_WallMs += 1000;
        service.SetAppState(kAppPaused);  // stores the elapsed and background times
        // An ordinary key that has to disappear, which shows that the first DeleteAll really
        // deletes.
        PlayerPrefs::SetInt(core::string("score"), 12);
        std::vector<std::string> before;
        for (const char* key : kept)
            before.push_back(PlayerPrefs::GetString(core::string(key), core::string()).c_str());
        PlayerPrefs::DeleteAll();
        EXPECT_FALSE(PlayerPrefs::HasKey(core::string("score")));
        // The 4 is the length of kept, and before holds the values in the same order.
        for (size_t i = 0; i < 4; ++i)
        {
            // Without this check a key that was never stored would pass: it reads as empty both
            // before and after the DeleteAll.
            EXPECT_FALSE(before[i].empty()) << kept[i];
            EXPECT_EQ(PlayerPrefs::GetString(core::string(kept[i]), core::string()).c_str(), before[i]) << kept[i];
        }
    }
    // Without the service, a delete-all takes them too.
    PlayerPrefs::DeleteAll();
    for (const char* key : kept)
        EXPECT_FALSE(PlayerPrefs::HasKey(core::string(key))) << key;
}

TEST_F(ConnectClientTest, TheDownloadedAnalyticsLimitsReachTheNextCustomEvent)
{
    g_ConfigUrl = s_Services->Server().Url("/config-limits");
    VexraEngine::CloudWebService::CloudWebServicesManager services;
    services.SetDataRoot(core::string(m_Root.string().c_str()));
    VexraConnectService service;
    service.SetWallClock(&TestWallClock);
    {
        VexraConnectClient client(&services);
        client.SetConnectService(&service);
        client.SetDeviceFactsSource(&TestFacts);
        // Created with new but given up through Release, not delete. From Register to Release the
        // client counts it as one use.
        VexraAnalytics* analytics = new VexraAnalytics(&client);
        analytics->Register();
        EXPECT_EQ(client.GetAnalyticsUseCount(), 1);
        // 21 characters are one past the 20 of the downloaded document and well under the default
        // of 100, so the same name is accepted before the document and refused after it.
        const std::string longName(21, 'n');
        // Before the document: the default limit of 100 bytes; the event waits for the client.
        EXPECT_EQ(analytics->SendCustomEventName(longName), kResultOk);
        service.SetAppState(kAppStarted);
        // Waits for the new limit as well as the running state, because the results of the sends
        // below depend on the limit.
        for (int frame = 1; frame < 5000 && !(client.GetState() == kRunning && analytics->GetConfig().maxNameSize.load() == 20u);
             ++frame)
        {
            client.Tick(static_cast<uint32_t>(frame));
            services.UpdateHandlers(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(client.GetState(), kRunning);
        EXPECT_EQ(analytics->GetConfig().maxNameSize.load(), 20u);
        // The document says nothing about the hourly limit, so applying it must leave this value
        // alone.
        EXPECT_EQ(analytics->GetConfig().maxEventsPerHour.load(), 100u);
        EXPECT_EQ(analytics->SendCustomEventName(longName), kResultTooLarge);
        // A name of exactly 20 still passes: the limit is inclusive.
        EXPECT_EQ(analytics->SendCustomEventName(std::string(20, 'n')), kResultOk);
        // Both accepted events arrive, each as a group of its own.
        for (int frame = 0; frame < 5000 && s_Services->Count("custom") < 2; ++frame)
        {
            services.UpdateHandlers(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Two and not three: the long name accepted early is still sent although the limit has
        // dropped since, and the refused one never is.
        EXPECT_EQ(s_Services->Count("custom"), 2);
        // The analytics object was built on a pointer to the client, so it is released while the
        // client still exists.
        analytics->Release();
        EXPECT_EQ(client.GetAnalyticsUseCount(), 0);
        g_WallMs += 60000;
        service.SetAppState(kAppStopped);
    }
}

TEST_F(ConnectClientTest, AStoredConfigurationThatCannotBeReadIsSkippedAndTheExchangeGoesOn)
{
    // Past the service files' 1 MB bound: the read fails, no reader sees it, and the document is
    // fetched anew without naming the stored version.
    fs::create_directories(ServiceFile("config").parent_path());
    {
        std::ofstream out(ServiceFile("config"));
        // The filler alone is 2 MB. The text around it says "enabled":false, so a configuration
        // read in spite of its size would show: the appStart awaited below depends on the client
        // being enabled.
        out << "{\"connect\":{\"enabled\":false,\"x\":\"" << std::string(2 * 1024 * 1024, 'x') << "\"}}";
    }
    const std::map<std::string, int> run = Run({{"appStart", 1}});
    EXPECT_EQ(run.count("appStart"), 1u);
    const std::vector<SeenRequest> seen = s_Services->Server().Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].path, "/config");
    EXPECT_FALSE(seen[0].HasHeader("If-None-Match"));
    EXPECT_NE(ReadText(ServiceFile("config")).find("\"max_num_in_group\":30"), std::string::npos)
        << "the downloaded document replaced the stored one";
}

TEST_F(ConnectClientTest, MalformedConfigurationDocumentsLeaveTheClientRunningWithItsValues)
{
    // In turn: fields of the wrong type or sign, whole sections of the wrong type, an end point of
    // 10 MB that has the right type but no sensible length, 1000 nested arrays, an object cut off,
    // and text that is not JSON.
    const std::string cases[] = {
        R"({"connect":{"enabled":"no","events_end_point":5,"session":{"grouping":{"max_num_in_group":"7","max_num_in_queue":-1}}},"analytics":{"events":{"custom_event":{"max_name_size":"20"}}}})",
        R"({"connect":[1,2],"analytics":7})",
        "{\"connect\":{\"events_end_point\":\"" + std::string(10 * 1024 * 1024, 'u') + "\"}}",
        "{\"connect\":" + std::string(1000, '[') + std::string(1000, ']') + "}",
        "{\"connect\":{\"enabled\":false",
        "not json at all",
    };
    g_ConfigUrl = s_Services->Server().Url("/config-bad");
    for (const std::string& document : cases)
    {
        s_Services->SetBadDocument(document);
        // Manager, service and client are new for each case but the folder is not emptied, so
        // anything a bad document left on disk would be met by the next case.
        VexraEngine::CloudWebService::CloudWebServicesManager services;
        services.SetDataRoot(core::string(m_Root.string().c_str()));
        VexraConnectService service;
        service.SetWallClock(&TestWallClock);
        VexraConnectClient client(&services);
        client.SetConnectService(&service);
        client.SetDeviceFactsSource(&TestFacts);
        VexraAnalytics* analytics = new VexraAnalytics(&client);
        analytics->Register();
        service.SetAppState(kAppStarted);
        for (int frame = 1; frame < 5000 && client.GetState() != kRunning; ++frame)
        {
            client.Tick(static_cast<uint32_t>(frame));
            services.UpdateHandlers(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Only the first 60 characters go into a failure message; one of the documents is 10 MB
        // long.
        const std::string shown = document.substr(0, 60);
        EXPECT_EQ(client.GetState(), kRunning) << shown;
        const ConnectConfig& config = client.GetConnectConfig();
        // None of the documents may alter these values. The first tries hardest: "7" for the group
        // size, -1 for the queue and "20" for the name size have to leave 30, 300 and 100.
        EXPECT_TRUE(config.enabled) << shown;
        EXPECT_EQ(std::string(config.eventsEndPoint.c_str()), kDefaultEventsEndPoint) << shown;
        EXPECT_EQ(config.maxEventsInGroup, 30u) << shown;
        EXPECT_EQ(config.maxEventsInQueue, 300u) << shown;
        EXPECT_EQ(analytics->GetConfig().maxNameSize.load(), 100u) << shown;
        analytics->Release();
        g_WallMs += 60000;
        service.SetAppState(kAppStopped);
    }
}

TEST_F(ConnectClientTest, APauseWhileConfiguringHoldsTheDocumentBackUntilTheResume)
{
    g_ConfigUrl = s_Services->Server().Url("/config-limits");
    VexraEngine::CloudWebService::CloudWebServicesManager services;
    services.SetDataRoot(core::string(m_Root.string().c_str()));
    VexraConnectService service;
    service.SetWallClock(&TestWallClock);
    VexraConnectClient client(&services);
    client.SetConnectService(&service);
    client.SetDeviceFactsSource(&TestFacts);
    service.SetAppState(kAppStarted);
    // No frame has run yet, so the client is certain to be in the middle of configuring when the
    // pause below arrives.
    ASSERT_EQ(client.GetState(), kConfiguring);
    service.SetAppState(kAppPaused);
    ASSERT_EQ(client.GetState(), kPaused);
    // The exchange finishes in the background: its document is not applied while paused.
    const auto requests = [] {
        int count = 0;
        for (const SeenRequest& request : s_Services->Server().Seen())
            count += request.path == "/config-limits" ? 1 : 0;
        return count;
    };
    for (int frame = 1; frame < 3000 && requests() == 0; ++frame)
    {
        client.Tick(static_cast<uint32_t>(frame));
        services.UpdateHandlers(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The first loop ends once the server has seen the request, which may be before the client has
    // the answer. These 200 frames give the answer time to arrive and, wrongly, be applied. The
    // frame number stays at 3000, above the first loop's last possible 2999, so it never runs
    // backwards.
    for (int frame = 0; frame < 200; ++frame)
    {
        client.Tick(3000);
        services.UpdateHandlers(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(requests(), 1);
    EXPECT_EQ(client.GetState(), kPaused);
    // The default queue size. The waiting document says 1, so this value tells whether it has been
    // applied.
    EXPECT_EQ(client.GetConnectConfig().maxEventsInQueue, 300u);
    // The resume takes the document that arrived and starts no second exchange.
    service.SetAppState(kAppResumed);
    for (int frame = 0; frame < 3000 && client.GetState() != kRunning; ++frame)
    {
        client.Tick(3000);
        services.UpdateHandlers(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.GetState(), kRunning);
    EXPECT_EQ(client.GetConnectConfig().maxEventsInQueue, 1u);
    // Still one request in all. In the state test a resume without a document configures again;
    // here the document is already held, so asking again would be a second exchange.
    EXPECT_EQ(requests(), 1);
    g_WallMs += 60000;
    service.SetAppState(kAppStopped);
}

namespace
{
AdvertisingIdAnswer g_AdsAnswer;
// Fills in the answer before returning, so a request to this source is answered within the call.
void TestAdsSource(AdvertisingIdAnswer& out) { out = g_AdsAnswer; }
}  // namespace

// A new session asks for the advertising identifier when the ads settings are on and the player
// is interactive; only an identifier the user allows tracking with is sent, as the deviceInfo
// variant, and it is never logged.
TEST_F(ConnectClientTest, TheAdvertisingIdIsSentOnlyWhenAskedForAndTrackingIsAllowed)
{
    // The second to fourth rows ask the platform but send nothing, each for a different reason;
    // the last two never ask. In the error row the identifier is present and tracking allowed, so
    // the error text alone holds it back.
    const struct
    {
        const char* name;
        bool adsEnabled, interactive;
        const char *id, *error;
        bool tracking;
        bool asked, sent;
    } cases[] = {
        {"allowed", true, true, "ADS-0F1E2D", "", true, true, true},
        {"tracking refused", true, true, "ADS-0F1E2D", "", false, true, false},
        {"no identifier", true, true, "", "", true, true, false},
        {"platform error", true, true, "ADS-0F1E2D", "denied", true, true, false},
        {"ads off", false, true, "ADS-0F1E2D", "", true, false, false},
        {"not interactive", true, false, "ADS-0F1E2D", "", true, false, false},
    };
    SetAdvertisingIdSource(&TestAdsSource);
    for (const auto& c : cases)
    {
        // Folder, seen requests and cached answer all outlive a run. Left in place, the search
        // below could find the identifier an earlier case sent.
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        s_Services->Server().ClearSeen();
        GetAdvertisingIdService().Reset();
        // Reset does not set this counter back, so each case compares the difference and not the
        // value itself.
        const uint32_t asked = GetAdvertisingIdService().GetRequestCount();
        g_AdsEnabled = c.adsEnabled;
        g_Interactive = c.interactive;
        g_AdsAnswer.id = c.id;
        g_AdsAnswer.error = c.error;
        g_AdsAnswer.trackingEnabled = c.tracking;
        LogCapture capture;
        Run({{"appStart", 1}});
        EXPECT_EQ(GetAdvertisingIdService().GetRequestCount() - asked, c.asked ? 1u : 0u) << c.name;
        // The deviceInfo records wait in the open group: sent at the quit, or still in the archive.
        std::string everything;
        for (const SeenRequest& request : s_Services->Server().Seen())
            everything += request.body;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Root))
            if (entry.is_regular_file())
                everything += ReadText(entry.path());
        std::string adsLines;
        // 41 is the exact length of the text from "adsid" to the closing brace for this
        // identifier: 20 characters for the id and its key, a comma, 19 for the tracking flag and
        // the brace. A longer test identifier needs a new length.
        for (size_t at = everything.find("\"adsid\""); at != std::string::npos; at = everything.find("\"adsid\"", at + 1))
            adsLines += everything.substr(at, 41) + "\n";
        // The comparison is with the whole collected text, so the record has to appear exactly
        // once, counting both what was sent and what is still on disk.
        if (c.sent)
            EXPECT_EQ(adsLines, "\"adsid\":\"ADS-0F1E2D\",\"ads_tracking\":true}\n") << c.name;
        else
            EXPECT_EQ(adsLines, "") << c.name;
        for (const CapturedMessage& message : capture.Messages())
            EXPECT_EQ(message.message.find("ADS-0F1E2D"), std::string::npos) << c.name << ": " << message.message;
    }
}

namespace
{
// Folds an answer into one string: id, then + or - for tracking, then the error. "A1" with
// tracking allowed and no error becomes "A1+".
struct AnswerRecorder : IAdsIdListener
{
    std::vector<std::string> answers;
    void OnAdsIdReceived(const core::string& id, bool tracking, const core::string& error) override
    {
        answers.push_back(std::string(id.c_str()) + (tracking ? "+" : "-") + error.c_str());
    }
};
uint64_t g_AdsClockMs = 0;
uint64_t AdsClock() { return g_AdsClockMs; }
}  // namespace

// An answer serves the listeners of the next 120 seconds; later ones ask the platform again; no
// platform source answers with its error.
TEST(AdvertisingIdService, AnAnswerIsKeptForTwoMinutesAndEveryListenerHearsOnce)
{
    // A service of its own, not the shared one, so its request count starts at zero. The source it
    // asks is still the process-wide one, and none is installed at this point.
    AdvertisingIdService service;
    service.SetClock(&AdsClock);
    AnswerRecorder first, second, third;
    service.AddListener(first);
    EXPECT_EQ(first.answers, std::vector<std::string>{std::string("-") + kNoAdvertisingIdSource});

    SetAdvertisingIdSource(&TestAdsSource);
    g_AdsAnswer = {core::string("A1"), true, core::string()};
    g_AdsClockMs = 1000000;
    service.Reset();
    service.AddListener(second);
    g_AdsAnswer.id = "A2";
    // Exactly kAnswerKeptMs later the kept answer still counts, so the third listener hears A1
    // although the platform would now say A2.
    g_AdsClockMs += AdvertisingIdService::kAnswerKeptMs;
    service.AddListener(third);
    EXPECT_EQ(second.answers, std::vector<std::string>{"A1+"});
    EXPECT_EQ(third.answers, std::vector<std::string>{"A1+"});
    // The first request met no source and counts all the same; the second fetched A1. The third
    // listener was served without a request.
    EXPECT_EQ(service.GetRequestCount(), 2u);
    // One millisecond past the limit the answer is stale, so the next AddListener asks the
    // platform and hears A2. Adding a listener again gives it one more answer.
    g_AdsClockMs += 1;
    service.AddListener(third);
    EXPECT_EQ(third.answers, (std::vector<std::string>{"A1+", "A2+"}));
    EXPECT_EQ(service.GetRequestCount(), 3u);
    SetAdvertisingIdSource(nullptr);
}
