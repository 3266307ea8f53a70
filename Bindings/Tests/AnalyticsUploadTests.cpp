// A script's custom events through the whole usage-event pipeline: the sample EventBurst script
// sends through its analytics handler into the player's analytics object and connect client, and
// what the loopback collection service receives is checked line by line, with the hourly cap
// reached and resumed on a simulated clock.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/VexraAnalytics.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Samples/Scripts/SampleScripts.h"

namespace
{
namespace fs = std::filesystem;
using namespace VexraEngine::Connect;

std::string g_ConfigUrl, g_EventUrl;
uint64_t g_WallMs = 0;

bool BurstSettings(ConnectSettings& out)
{
    out.testMode = true;
    out.testConfigUrl = core::string(g_ConfigUrl.c_str());
    out.testEventUrl = core::string(g_EventUrl.c_str());
    out.cloudProjectId = "burst";
    out.productGuid = "0123456789abcdef0123456789abcdef";
    return true;
}
void BurstFacts(VexraEngine::CloudWebService::DeviceFacts& facts)
{
    facts.appVersion = "1.0";
    facts.engineVersion = "1.0.0v1";
}
uint64_t BurstClock() { return g_WallMs; }

struct ClientAnalytics final : VexraAnalyticsProvider
{
    VexraAnalytics* analytics = nullptr;
    VexraAnalytics* GetAnalytics() override { return analytics; }
};

// The configuration service keeps every event of the run in one group (up to 150 events, closed
// by the 5 s time-out) and one batch; the collection service keeps the lines of the custom
// events and the limit events in the order received.
class BurstServices
{
public:
    BurstServices()
    {
        m_Server.server().Post("/config", [this](const httplib::Request& request, httplib::Response& response) {
            m_Server.Record(request);
            response.set_content("{\"connect\":{\"session\":{\"grouping\":{\"max_num_in_queue\":150,"
                                 "\"max_num_in_group\":200,\"max_timeout_in_sec\":5}}}}",
                                 "application/json");
        });
        m_Server.server().Post("/v1/events", [this](const httplib::Request& request, httplib::Response& response) {
            static const std::regex kCustom("\"type\":\"analytics\\.(custom|customLimitReached|customLimitResumed)\\.v1\"");
            std::lock_guard<std::mutex> lock(m_Mutex);
            std::istringstream in(request.body);
            for (std::string line; std::getline(in, line);)
                if (std::regex_search(line, kCustom))
                    m_Lines.push_back(line);
            response.set_content("{}", "application/json");
        });
        m_Server.Start();
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    LoopbackServer& Server() { return m_Server; }

private:
    LoopbackServer m_Server;
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

// The "msg" member of a line without its time stamp.
std::string Message(const std::string& line)
{
    static const std::regex kMessage("\"msg\":\\{\"ts\":[0-9]+,?(.*)\\}\\}$");
    std::smatch match;
    return std::regex_search(line, match, kMessage) ? match[1].str() : "<" + line + ">";
}
}  // namespace

// 120 events 20 s apart: the first 100 are accepted, the 101st reports the cap once and it and the
// next 19 answer 5; the first event an hour after the window began reports the 20 dropped events
// and is accepted. The collection service receives exactly that.
TEST_F(BindingsTest, AScriptsHourlyBurstReachesTheCollectionServiceAsTheCapSays)
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    BurstServices collection;
    g_ConfigUrl = collection.Server().Url("/config");
    g_EventUrl = collection.Server().Url("/v1/events");
    const fs::path root = fs::path(testing::TempDir()) / ("vexra-burst-" + std::to_string(getpid()));
    fs::remove_all(root);
    SetConnectSettingsSource(&BurstSettings);
    g_WallMs = 1700000000000ull;
    const uint64_t start = g_WallMs;
    uint64_t handlerSeconds = 1;
    {
        VexraEngine::CloudWebService::CloudWebServicesManager services;
        services.SetDataRoot(core::string(root.string().c_str()));
        VexraConnectService service;
        service.SetWallClock(&BurstClock);
        VexraConnectClient client(&services);
        client.SetConnectService(&service);
        client.SetDeviceFactsSource(&BurstFacts);
        ClientAnalytics provider;
        provider.analytics = new VexraAnalytics(&client);
        provider.analytics->SetWallClock(&BurstClock);
        provider.analytics->Register();
        SetVexraAnalyticsManager(&provider);
        const auto frame = [&] {
            client.Tick(static_cast<uint32_t>(handlerSeconds));
            services.UpdateHandlers(handlerSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };

        service.SetAppState(kAppStarted);
        for (int i = 0; i < 5000 && client.GetState() != kRunning; ++i)
            frame();
        ASSERT_EQ(client.GetState(), kRunning);

        GameObject* host = MakeGameObject("Burst");
        Sample::EventBurst* script = AddScript<Sample::EventBurst>(*host);
        for (int i = 0; i < 120; ++i)
        {
            script->Update();
            frame();
            g_WallMs += 20000;
        }
        // An hour after the first event the next one is accepted again.
        g_WallMs = start + kCustomEventWindowMs;
        script->count = 121;
        script->Update();
        std::string expected;
        for (int i = 0; i < 121; ++i)
            expected += i < 100 || i == 120 ? "0 " : "5 ";
        EXPECT_EQ(Scripting::StringToCoreString(script->results.Get()).c_str(), expected);

        // The group's time-out closes it; its one batch goes out.
        handlerSeconds += 10;
        for (int i = 0; i < 5000 && collection.Lines().size() < 103; ++i)
            frame();
        SetVexraAnalyticsManager(nullptr);
        DestroyObject(host);
        provider.analytics->Release();
        g_WallMs += 60000;
        service.SetAppState(kAppStopped);
    }
    SetConnectSettingsSource(nullptr);
    fs::remove_all(root);

    const std::vector<std::string> lines = collection.Lines();
    ASSERT_EQ(lines.size(), 103u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Message(lines[i]), "\"name\":\"burst\",\"custom_params\":{\"n\":" + std::to_string(i) + "}") << i;
    // The 101st event came 2000 s into the window: 1600 s were left.
    EXPECT_EQ(Message(lines[100]), "\"limit\":100,\"time_remaining_in_msec\":2000000,\"limit_reached_in_msec\":1600000");
    EXPECT_NE(lines[100].find("\"type\":\"analytics.customLimitReached.v1\""), std::string::npos);
    EXPECT_EQ(Message(lines[101]), "\"dropped_events\":20");
    EXPECT_NE(lines[101].find("\"type\":\"analytics.customLimitResumed.v1\""), std::string::npos);
    EXPECT_EQ(Message(lines[102]), "\"name\":\"burst\",\"custom_params\":{\"n\":120}");
}
