// The localised list downloaded over the engine's web request from a loopback content server that
// serves one list file a language: the language's own list, the fallback to the default
// language's file for an answer that is missing, empty, no array or too large, and false when the
// server cannot be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/NoticeListSandbox.h"
#include "Game/UI/Notices/NoticeListWebFetcher.h"
#include "Game/UI/Notices/PagedListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace NoticeListWebTests
{
// Stands still except for frameCount, which FramesUntilAnswered raises by one a turn, so delayed
// calls see frames pass but no time.
DelayedCallClock gListFrameClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadListFrameClock() { return gListFrameClock; }

// A key is what follows "/content/" in the request, such as "notices/notices_ja.json". Hold
// gFilesMutex for every access, because the server's handler reads the map while a test runs.
std::map<std::string, std::string> gFiles;  // by path below /content
std::mutex gFilesMutex;
std::string gContentBase;                   // the loopback server's content address
// One entry for each call of the requester's delegate. FramesUntilAnswered stops once it is no
// longer empty, so clear it before each new request.
std::vector<bool> gListAnswers;
std::vector<std::string> gListErrors;

void RecordListLine(bool error, cv::Str line)
{
    if (error)
        gListErrors.push_back(Utf8Of(line));
}

// The UI manager's URL names the environment's fixed content host: the test's server stands in.
void FetchFromLoopback(Game::NoticeListDownload* download)
{
    // Reads gContentBase at each fetch, so a test can point the requests at another server by
    // changing that string alone.
    download->url = cv::Str((gContentBase + "/" + Utf8Of(download->path)).c_str());
    Game::NoticeListWebFetcher::Fetch(download);
}

class NoticeListWebTest : public BindingsTest
{
protected:
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        InitializeWebRequestModule();
        s_Server = new LoopbackServer();
        s_Server->server().Get(R"(/content/(.*))", [](const httplib::Request& request, httplib::Response& response) {
            // Recorded before the lookup, so a request answered with 404 also counts in the paths
            // a test compares.
            s_Server->Record(request);
            std::lock_guard<std::mutex> lock(gFilesMutex);
            const auto found = gFiles.find(request.matches[1]);
            if (found == gFiles.end())
            {
                response.status = 404;
                response.set_content("Not Found", "text/plain");
                return;
            }
            response.set_content(found->second, "application/json");
        });
        s_Server->Start();
        gContentBase = s_Server->Url("/content");
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        DestroyJobQueue();
    }
    void SetUp() override
    {
        BindingsTest::SetUp();
        // Made only when there is none. TearDown clears its calls but leaves the manager in place,
        // so the next test finds it here.
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        SetDelayedCallClockSource(&ReadListFrameClock);
        m_Sandbox.Open();
        Game::UIManager::SetNoticeListFetcher(&FetchFromLoopback);
        Game::GameLog::SetSink(&RecordListLine);
        gListAnswers.clear();
        gListErrors.clear();
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        m_Sandbox.Close();
        BindingsTest::TearDown();
    }
    // Frames until the requester has its answer (a guard of a minute against a hang).
    static void FramesUntilAnswered()
    {
        // The steady clock keeps the limit independent of changes to the system time. When it runs
        // out, gListAnswers is still empty and the caller's comparison fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (gListAnswers.empty() && std::chrono::steady_clock::now() < deadline)
        {
            // The test has no player loop, so each turn plays one frame by hand: the count goes
            // up, then the main thread's jobs run, then the delayed calls. The short sleep leaves
            // time for the server to answer.
            gListFrameClock.frameCount += 1;
            GetBackgroundWorker()->ExecuteMainThreadJobs();
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Returns -1 when no list is stored, which keeps that case apart from a stored list with 0
    // entries.
    static int32_t StoredEntries()
    {
        cv::List<Game::PagedListEntry*>* list = Game::PagedListPanel::get_Instance()->list;
        return list != nullptr ? list->get_Count() : -1;
    }
    static LoopbackServer* s_Server;
    NoticeListSandbox m_Sandbox;
};
LoopbackServer* NoticeListWebTest::s_Server = nullptr;

TEST_F(NoticeListWebTest, EachLanguageGetsItsFileAndAnUnusableOneFallsBackToTheDefaultLanguage)
{
    const std::string english = R"([{"id":1,"title":"News"},{"id":2,"title":"Event"},{"id":3,"title":"Fix"}])";
    const std::string japanese = R"([{"id":1,"title":"Oshirase"}])";
    struct Case
    {
        const char* name;
        const char* ja;  // null: no such file (404)
        bool englishServed;
        bool answer;
        int32_t entries;
        std::vector<std::string> paths;
    };
    // One byte over the limit. The cases keep only c_str() pointers, so this string and the
    // Japanese one must outlive the array.
    const std::string tooLarge(static_cast<size_t>(Game::NoticeListWebFetcher::kMaxBodyBytes) + 1, ' ');
    // "[]" is a usable answer: true, 0 entries and a single request. With both files unusable the
    // answer is false after two requests, and the list stays null, hence -1.
    const Case cases[] = {
        {"its own file", japanese.c_str(), true, true, 1, {"notices_ja.json"}},
        {"missing", nullptr, true, true, 3, {"notices_ja.json", "notices_en.json"}},
        {"empty", "", true, true, 3, {"notices_ja.json", "notices_en.json"}},
        {"no array", R"({"id":1})", true, true, 3, {"notices_ja.json", "notices_en.json"}},
        {"too large", tooLarge.c_str(), true, true, 3, {"notices_ja.json", "notices_en.json"}},
        {"an empty list", "[]", true, true, 0, {"notices_ja.json"}},
        {"both unusable", nullptr, false, false, -1, {"notices_ja.json", "notices_en.json"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The inner block frees the lock before the request starts. Held any longer, it would
            // block the handler, and the wait would run to its limit.
            std::lock_guard<std::mutex> lock(gFilesMutex);
            gFiles.clear();
            // A null leaves the key out and gives a 404, while "" is stored and gives a successful
            // answer with an empty body.
            if (c.ja != nullptr)
                gFiles["notices/notices_ja.json"] = c.ja;
            if (c.englishServed)
                gFiles["notices/notices_en.json"] = english;
        }
        s_Server->ClearSeen();
        gListAnswers.clear();
        // Without this reset the last case would still see the 0 entries of the case before it
        // instead of -1.
        Game::PagedListPanel::get_Instance()->list = nullptr;
        Game::Localization::SetLanguage(CV_LIT(u"ja"));
        Game::UIManager::GetInstance()->LoadNoticeList(
            cv::Delegate<void(bool)>::FromLambda([](bool ok) { gListAnswers.push_back(ok); }));
        FramesUntilAnswered();
        EXPECT_EQ(gListAnswers, std::vector<bool>{c.answer});
        EXPECT_EQ(StoredEntries(), c.entries);
        std::vector<std::string> paths;
        // Keeps the part after the last slash, so "/content/notices/notices_ja.json" becomes
        // "notices_ja.json". The order of the requests is compared too.
        for (const SeenRequest& seen : s_Server->Seen())
            paths.push_back(seen.path.substr(seen.path.rfind('/') + 1));
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(NoticeListWebTest, AnUnreachableServerAnswersFalseAfterTheFallback)
{
    sockaddr_in address{};
    // The socket stays open until the answer is in, which keeps the port from being taken by a
    // server that would accept the connection.
    const int closed = BoundLoopbackSocket(address);  // bound, never listening: connections are refused
    const std::string saved = gContentBase;
    gContentBase = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/content";
    // The counter belongs to a shared instance and may already include other tests' downloads, so
    // only the difference is checked.
    const int32_t before = Game::NoticeListWebFetcher::get_Instance()->started;
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    Game::UIManager::GetInstance()->LoadNoticeList(
        cv::Delegate<void(bool)>::FromLambda([](bool ok) { gListAnswers.push_back(ok); }));
    FramesUntilAnswered();
    // The address is set once for the whole suite, so it must be put back for any test that runs
    // later.
    gContentBase = saved;
    close(closed);
    EXPECT_EQ(gListAnswers, std::vector<bool>{false});
    EXPECT_EQ(Game::NoticeListWebFetcher::get_Instance()->started - before, 2) << "the file and its fallback";
}
}  // namespace NoticeListWebTests
