// The services' handlers and their manager: one handler per type, folders and their
// initialisation flags, the update list and the last release.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/CloudWebService/CloudServiceHandler.h"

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
