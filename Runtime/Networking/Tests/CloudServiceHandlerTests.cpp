// The services' handlers and their manager: one handler per type, folders and their
// initialisation flags, the update list and the last release.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/CloudWebService/CloudServiceHandler.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

using namespace VexraEngine::CloudWebService;
namespace fs = std::filesystem;

namespace
{
class CloudServiceHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        m_Root = fs::path(testing::TempDir()) / ("vexra-services-" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }
    void TearDown() override { fs::remove_all(m_Root); }
    fs::path m_Root;
};
}  // namespace

TEST_F(CloudServiceHandlerTest, OneHandlerPerTypeAndEditorLeavesTheUpdateList)
{
    CloudWebServicesManager manager;
    manager.SetDataRoot(core::string(m_Root.string().c_str()));
    EXPECT_EQ(manager.GetCloudServiceHandler(kCloudServiceUnknown), nullptr);
    EXPECT_EQ(manager.GetCloudServiceHandler(kCloudServiceTypeCount), nullptr);
    CloudServiceHandler* analytics = manager.GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(manager.GetCloudServiceHandler(kCloudServiceAnalytics), analytics);
    EXPECT_STREQ(analytics->GetName().c_str(), "Analytics");
    EXPECT_FALSE(analytics->QueueEvent(QueuedEvent()));  // not initialised

    ASSERT_TRUE(analytics->Initialize(core::string("proj"), 0));
    EXPECT_FALSE(analytics->Initialize(core::string("proj"), 0));
    EXPECT_EQ(std::string(analytics->GetServiceFolder().c_str()), (m_Root / "Vexra" / "proj" / "Analytics").string());
    EXPECT_TRUE(fs::is_directory(m_Root / "Vexra" / "proj" / "Analytics" / "ArchivedEvents"));

    CloudServiceHandler* editor = manager.GetCloudServiceHandler(kCloudServiceEditor);
    ASSERT_TRUE(editor->Initialize(core::string("proj"), 0));
    EXPECT_EQ(manager.GetUpdateListSize(), 2u);
    manager.UpdateHandlers(1);
    EXPECT_EQ(manager.GetUpdateListSize(), 1u);  // the editor's handler left at its first update
    manager.UpdateHandlers(2);
    EXPECT_EQ(manager.GetUpdateListSize(), 1u);
}

TEST_F(CloudServiceHandlerTest, InitialisationFlagsEmptyTheArchiveOrTheWholeFolder)
{
    const fs::path service = m_Root / "Vexra" / "proj" / "Analytics";
    const auto plant = [&] {
        fs::create_directories(service / "ArchivedEvents" / "1.00000000");
        std::ofstream(service / "ArchivedEvents" / "1.00000000" / "e") << "{}\n";
        std::ofstream(service / "config") << "{}";
    };
    const struct
    {
        uint32_t flags;
        bool groupKept;
        bool configKept;
    } cases[] = {
        {0, true, true},
        {CloudServiceHandler::kDeleteArchivedEvents, false, true},
        {CloudServiceHandler::kDeleteServiceFolder, false, false},
    };
    for (const auto& c : cases)
    {
        plant();
        CloudWebServicesManager manager;
        manager.SetDataRoot(core::string(m_Root.string().c_str()));
        CloudServiceHandler* handler = manager.GetCloudServiceHandler(kCloudServiceAnalytics);
        ASSERT_TRUE(handler->Initialize(core::string("proj"), c.flags));
        EXPECT_EQ(fs::exists(service / "ArchivedEvents" / "1.00000000"), c.groupKept) << c.flags;
        EXPECT_EQ(fs::exists(service / "config"), c.configKept) << c.flags;
        EXPECT_TRUE(fs::is_directory(service / "ArchivedEvents"));
    }
}

TEST_F(CloudServiceHandlerTest, LastReleaseShutsTheHandlerDownAndJoinsItsWorker)
{
    const fs::path archive = m_Root / "Vexra" / "proj" / "Analytics" / "ArchivedEvents";
    {
        CloudWebServicesManager manager;
        manager.SetDataRoot(core::string(m_Root.string().c_str()));
        CloudServiceHandler* handler = manager.GetCloudServiceHandler(kCloudServiceAnalytics);
        ASSERT_TRUE(handler->Initialize(core::string("proj"), 0));
        ASSERT_TRUE(handler->StartEventQueue(core::string("{}"), 300, 300));
        handler->AddRef();  // the connect client's reference
        for (int i = 0; i < 50; ++i)
        {
            QueuedEvent event;
            event.text = "{\"n\":1}";
            ASSERT_TRUE(handler->QueueEvent(event));
        }
        handler->Release();  // the client lets go; the manager still holds it
        EXPECT_TRUE(handler->IsInitialized());
    }
    // The manager's destruction released the last reference: the handler shut down, its worker ran
    // the queued grouping jobs before it was joined, and the stopped queue saved the open group.
    size_t groups = 0;
    std::string events;
    for (const auto& entry : fs::directory_iterator(archive))
    {
        ++groups;
        std::ifstream in(entry.path() / "e");
        events.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 50);
}

TEST_F(CloudServiceHandlerTest, ServiceFilesRoundTripAndOversizedOnesAreRefused)
{
    CloudWebServicesManager manager;
    manager.SetDataRoot(core::string(m_Root.string().c_str()));
    CloudServiceHandler* handler = manager.GetCloudServiceHandler(kCloudServiceAnalytics);
    core::string text;
    EXPECT_FALSE(handler->SaveFile("values", core::string("{}")));  // not initialised
    ASSERT_TRUE(handler->Initialize(core::string("proj"), 0));
    ASSERT_TRUE(handler->SaveFile("values", core::string("{\"app_installed\":true}")));
    ASSERT_TRUE(handler->ReadFile("values", text));
    EXPECT_STREQ(text.c_str(), "{\"app_installed\":true}");
    ASSERT_TRUE(handler->SaveFile("values", core::string("{}")));  // replaced, not appended
    ASSERT_TRUE(handler->ReadFile("values", text));
    EXPECT_STREQ(text.c_str(), "{}");

    EXPECT_FALSE(handler->ReadFile("missing", text));
    ASSERT_TRUE(handler->SaveFile("empty", core::string()));
    EXPECT_FALSE(handler->ReadFile("empty", text));

    const fs::path big = m_Root / "Vexra" / "proj" / "Analytics" / "config";
    std::ofstream(big) << std::string(CloudServiceHandler::kMaxServiceFileBytes + 1, ' ');
    LogCapture log;
    EXPECT_FALSE(handler->ReadFile("config", text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(log.Contains("The file '" + big.string() + "' of the Analytics service is 1048577 bytes, over the limit of 1048576"));
}

namespace
{
std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the handler told its owner, in order.
struct HandlerReports : ICloudServiceHandlerListener
{
    struct Download
    {
        std::string name, etag;
        bool changed;
        int32_t status;
    };
    struct Read
    {
        std::string name, contents;
        bool ok;
        bool onMainThread;
    };
    void OnFileDownloaded(const core::string& name, const core::string& etag, bool changed, int32_t status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        downloads.push_back({name.c_str(), etag.c_str(), changed, status});
    }
    void OnFileRead(const core::string& name, const core::string& contents, bool ok) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reads.push_back({name.c_str(), std::string(contents.data(), contents.size()), ok, CurrentThreadIsMainThread()});
    }
    size_t DownloadCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return downloads.size();
    }
    size_t ReadCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reads.size();
    }
    std::mutex mutex;
    std::vector<Download> downloads;
    std::vector<Read> reads;
};

// The configuration service: "/config" answers its document with ETag "v7", or 304 when the
// request already holds that version; "/slow" answers after a while and counts how many requests
// it has in hand at once; "/fail" answers 500 and "/big" a body past the client's bound.
class CloudServiceDownloadTest : public CloudServiceHandlerTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Server = new LoopbackServer();
        const auto config = [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_header("ETag", "\"v7\"");
            if (request.get_header_value("If-None-Match") == "\"v7\"")
            {
                response.status = 304;
                return;
            }
            response.set_content("{\"connect\":{\"enabled\":true}}", "application/json");
        };
        s_Server->server().Get("/config", config);
        s_Server->server().Post("/config", config);
        s_Server->server().Get("/slow", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            const int inHand = ++s_InHand;
            s_MostInHand = std::max(s_MostInHand.load(), inHand);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            --s_InHand;
            response.set_content("slow", "text/plain");
        });
        s_Server->AddStallRoute("/stall");
        s_Server->server().Post("/v1/events", [](const httplib::Request& request, httplib::Response& response) {
            s_Server->Record(request);
            response.set_content("{}", "application/json");
        });
        s_Server->server().Post("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("broken", "text/plain");
        });
        s_Server->server().Post("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(WWWRestClient::kMaxResponseBodyBytes + 1, 'b'), "text/plain");
        });
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }
    CloudServiceHandler* MakeHandler(CloudWebServicesManager& manager)
    {
        manager.SetDataRoot(core::string(m_Root.string().c_str()));
        CloudServiceHandler* handler = manager.GetCloudServiceHandler(kCloudServiceAnalytics);
        EXPECT_TRUE(handler->Initialize(core::string("proj"), 0));
        handler->SetListener(&m_Reports);
        return handler;
    }
    // Updates the handlers as the player loop does until the listener has heard count downloads.
    bool UpdateUntilDownloaded(CloudWebServicesManager& manager, size_t count)
    {
        for (int i = 0; i < 5000 && m_Reports.DownloadCount() < count; ++i)
        {
            manager.UpdateHandlers(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_Reports.DownloadCount() == count;
    }
    fs::path ServiceFile(const char* name) const { return m_Root / "Vexra" / "proj" / "Analytics" / name; }

    static LoopbackServer* s_Server;
    static std::atomic<int> s_InHand, s_MostInHand;
    HandlerReports m_Reports;
};
LoopbackServer* CloudServiceDownloadTest::s_Server = nullptr;
std::atomic<int> CloudServiceDownloadTest::s_InHand{0};
std::atomic<int> CloudServiceDownloadTest::s_MostInHand{0};
}  // namespace

TEST_F(CloudServiceDownloadTest, TheConfigurationIsStoredAndOnlyANewVersionReplacesIt)
{
    const std::string document = "{\"connect\":{\"enabled\":true}}";
    const struct
    {
        const char* path;
        const char* ifNoneMatch;  // null: not sent
        const char* stored;       // the file before the download
        int32_t status;
        bool changed;
        const char* etag;
        bool replaced;
    } cases[] = {
        {"/config", nullptr, nullptr, 200, true, "\"v7\"", true},
        {"/config", "\"v6\"", "old", 200, true, "\"v7\"", true},
        {"/config", "\"v7\"", "old", 304, false, "\"v7\"", false},  // unchanged: the stored one stays
        {"/fail", nullptr, "old", 500, false, "", false},
        {"/big", nullptr, "old", 200, false, "", false},  // past the bound: the request fails
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " " + (c.ifNoneMatch != nullptr ? c.ifNoneMatch : "-"));
        m_Reports.downloads.clear();
        CloudWebServicesManager manager;
        CloudServiceHandler* handler = MakeHandler(manager);
        fs::remove(ServiceFile("config"));
        if (c.stored != nullptr)
            std::ofstream(ServiceFile("config")) << c.stored;
        std::map<core::string, core::string> headers;
        headers[core::string("Content-Type")] = core::string("application/json");
        if (c.ifNoneMatch != nullptr)
            headers[core::string("If-None-Match")] = core::string(c.ifNoneMatch);
        LogCapture log;
        ASSERT_TRUE(handler->StartDownload("config", core::string(s_Server->Url(c.path).c_str()), &headers, core::string("{\"common\":{}}")));
        ASSERT_TRUE(UpdateUntilDownloaded(manager, 1));
        const HandlerReports::Download& report = m_Reports.downloads[0];
        EXPECT_EQ(report.name, "config");
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.changed, c.changed);
        EXPECT_EQ(report.etag, c.etag);
        EXPECT_EQ(ReadWholeFile(ServiceFile("config")), c.replaced ? document : std::string(c.stored));
        EXPECT_FALSE(fs::exists(ServiceFile("config.part")));
        EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);
    }
}

TEST_F(CloudServiceDownloadTest, DownloadsRunOneAtATimeAndOneThatCannotBeMadeDoesNotHoldTheQueue)
{
    CloudWebServicesManager manager;
    CloudServiceHandler* handler = MakeHandler(manager);
    s_MostInHand = 0;
    s_Server->ClearSeen();
    LogCapture log;
    ASSERT_TRUE(handler->StartDownload("first", core::string(s_Server->Url("/slow").c_str()), nullptr, core::string()));
    ASSERT_TRUE(handler->StartDownload("broken", core::string("no-scheme-here"), nullptr, core::string()));
    ASSERT_TRUE(handler->StartDownload("second", core::string(s_Server->Url("/slow").c_str()), nullptr, core::string()));
    ASSERT_TRUE(handler->StartDownload("third", core::string(s_Server->Url("/slow").c_str()), nullptr, core::string()));
    ASSERT_TRUE(UpdateUntilDownloaded(manager, 4));
    std::vector<std::string> names;
    for (const auto& report : m_Reports.downloads)
        names.push_back(report.name + ":" + std::to_string(report.status));
    EXPECT_EQ(names, (std::vector<std::string>{"first:200", "broken:0", "second:200", "third:200"}));
    EXPECT_EQ(s_MostInHand.load(), 1);
    EXPECT_EQ(s_Server->Seen().size(), 3u);
    EXPECT_EQ(ReadWholeFile(ServiceFile("third")), "slow");
    EXPECT_FALSE(fs::exists(ServiceFile("broken")));

    // A shut-down handler drops what is queued and takes no more.
    ASSERT_TRUE(handler->StartDownload("late", core::string(s_Server->Url("/slow").c_str()), nullptr, core::string()));
    ASSERT_TRUE(handler->Shutdown());
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);
    EXPECT_FALSE(handler->StartDownload("later", core::string(s_Server->Url("/slow").c_str()), nullptr, core::string()));
}

TEST_F(CloudServiceDownloadTest, FileReadsRunOnTheWorkerAndTellTheListener)
{
    CloudWebServicesManager manager;
    CloudServiceHandler* handler = MakeHandler(manager);
    ASSERT_TRUE(handler->SaveFile("values", core::string("{\"app_installed\":true}")));
    std::ofstream(ServiceFile("config")) << std::string(CloudServiceHandler::kMaxServiceFileBytes + 1, ' ');
    LogCapture log;
    ASSERT_TRUE(handler->ReadFileAsync("values"));
    ASSERT_TRUE(handler->ReadFileAsync("missing"));
    ASSERT_TRUE(handler->ReadFileAsync("config"));
    for (int i = 0; i < 5000 && m_Reports.ReadCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(m_Reports.mutex);
    ASSERT_EQ(m_Reports.reads.size(), 3u);
    EXPECT_EQ(m_Reports.reads[0].name, "values");
    EXPECT_EQ(m_Reports.reads[0].contents, "{\"app_installed\":true}");
    EXPECT_TRUE(m_Reports.reads[0].ok);
    EXPECT_EQ(m_Reports.reads[1].name, "missing");
    EXPECT_FALSE(m_Reports.reads[1].ok);
    EXPECT_EQ(m_Reports.reads[2].name, "config");  // past the bound: refused, nothing handed on
    EXPECT_FALSE(m_Reports.reads[2].ok);
    EXPECT_TRUE(m_Reports.reads[2].contents.empty());
    for (const auto& read : m_Reports.reads)
        EXPECT_FALSE(read.onMainThread);
}

TEST_F(CloudServiceDownloadTest, AHandlerShutDownMidUploadSendsTheGroupOnceInitialisedAgain)
{
    CloudWebServicesManager manager;
    CloudServiceHandler* handler = MakeHandler(manager);
    DispatcherConfig config;
    config.url2 = s_Server->Url("/stall").c_str();
    ASSERT_TRUE(handler->StartEventQueue(core::string("{}"), 300, 300));
    ASSERT_TRUE(handler->StartDispatcher(config, {}));
    QueuedEvent event;
    event.text = "{\"type\":\"analytics.appStart.v1\",\"msg\":{}}";
    event.flags = kEventFlagUrgent | kEventFlagPersist;
    event.kind = QueuedEvent::kOtherVersionRecord;
    s_Server->ClearSeen();
    ASSERT_TRUE(handler->QueueEvent(event));
    for (int i = 0; i < 5000 && s_Server->Seen().empty(); ++i)
    {
        manager.UpdateHandlers(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(s_Server->Seen().size(), 1u);  // the upload is out, and stalls
    ASSERT_TRUE(handler->Shutdown());

    ASSERT_TRUE(handler->Initialize(core::string("proj"), 0));
    config.url2 = s_Server->Url("/v1/events").c_str();
    ASSERT_TRUE(handler->StartEventQueue(core::string("{}"), 300, 300));
    ASSERT_TRUE(handler->StartDispatcher(config, {}));
    const auto sent = [] {
        size_t count = 0;
        for (const SeenRequest& request : s_Server->Seen())
            count += request.path == "/v1/events" ? 1 : 0;
        return count;
    };
    for (int i = 0; i < 3000 && sent() == 0; ++i)
    {
        manager.UpdateHandlers(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sent(), 1u);
}
