// The localised list download: the player's language's file, one fallback to the default
// language's file when the answer is unusable, the stored list reused until the language changes,
// a newer request replacing a running download, and the URL by the environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/EngineTests/Tests/NoticeListSandbox.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Notices/PagedListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Kits/Corvic/Scanned.h"

namespace NoticeListTests
{
// Drives the notice list download without a network. A test sets the language and scripts an
// answer per language code, then calls LoadNoticeList; the manager passes each download to Fetch,
// and the scripted answer returns through OnNoticeListFetched, at once or when the test releases
// it. An unusable answer leads to a second download for the default language. Requested languages,
// callback values and logged errors gather in globals that SetUp empties, so scripts must be set
// after it. The remaining tests check the URL built from the environment, the time and the address
// setting.
std::string Utf8(cv::Str text) { return Utf8Of(text); }

// One scripted answer of the content server: failed, or the text of the file.
struct Reply
{
    // Failed by default, so a plain Reply{} scripts a download that does not succeed.
    bool failed = true;
    std::u16string text;
};

std::map<std::string, Reply> gAnswers;  // by language code of the path
// Holds the language codes found for the paths, or "?" for a path that has no scripted answer.
std::vector<std::string> gRequested;      // the paths fetched, in order
// Downloads waiting while gDeferred is set, in the order they were requested; the test answers
// them by index.
cv::ScannedVector<Game::NoticeListDownload*> gHeld;
bool gDeferred = false;
std::vector<bool> gAnswered;  // the callbacks' values, in order
std::vector<std::string> gErrors;

// Works backwards: it builds the path of each scripted language and compares. A language must
// therefore have an entry in gAnswers, even a failed one, to be recorded by its code.
std::string LanguageOf(cv::Str path)
{
    for (const auto& entry : gAnswers)
        if (path == Game::PagedListPanel::PathFor(cv::Str(entry.first.c_str())))
            return entry.first;
    return "?";
}

// A path without a script is answered as failed. The manager may start the fallback download
// before this call returns, so Fetch and AnswerHeld can be entered again from here.
void AnswerHeld(Game::NoticeListDownload* download)
{
    const auto found = gAnswers.find(LanguageOf(download->path));
    const Reply answer = found != gAnswers.end() ? found->second : Reply{};
    Game::UIManager::GetInstance()->OnNoticeListFetched(download, answer.failed,
                                                        answer.failed ? cv::Str() : cv::Str(cv::NewString(answer.text.data(), static_cast<int32_t>(answer.text.size()))));
}

void Fetch(Game::NoticeListDownload* download)
{
    // Recorded before the answer is given, because answering may fetch the fallback at once and
    // its entry has to come second.
    gRequested.push_back(LanguageOf(download->path));
    if (gDeferred)
        gHeld.push_back(download);
    else
        AnswerHeld(download);
}

void RecordLine(bool error, cv::Str line)
{
    if (error)
        gErrors.push_back(Utf8(line));
}

// Each call makes a new delegate that appends to the same list, so the length of gAnswered also
// tells how many callbacks ran.
cv::Delegate<void(bool)>* Callback()
{
    return cv::Delegate<void(bool)>::FromLambda([](bool value) { gAnswered.push_back(value); });
}

class NoticeListTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The sandbox is opened before the fetcher is installed because it resets the singletons.
        m_Sandbox.Open();
        gAnswers.clear();
        gRequested.clear();
        gHeld.clear();
        gAnswered.clear();
        gErrors.clear();
        gDeferred = false;
        Game::UIManager::SetNoticeListFetcher(&Fetch);
        Game::GameLog::SetSink(&RecordLine);
    }
    void TearDown() override
    {
        // Taken off first, so that lines logged during the closing no longer reach gErrors.
        Game::GameLog::SetSink(nullptr);
        m_Sandbox.Close();
        BindingsTest::TearDown();
    }
    // A fresh sandbox again (the table's cases run one after another in one test).
    void Restart()
    {
        // Ends with a set-up fixture, so the TearDown that the framework runs later still has its
        // match. Scripts, the language and singleton pointers from before the call are void and
        // must be set or fetched again.
        TearDown();
        SetUp();
    }
    NoticeListSandbox m_Sandbox;
    static Reply File(std::u16string text) { return Reply{false, std::move(text)}; }
    // Tells no stored list, -1, from a stored list without entries, 0.
    static int32_t StoredCount()
    {
        cv::List<Game::PagedListEntry*>* list = Game::PagedListPanel::get_Instance()->list;
        return list != nullptr ? list->get_Count() : -1;
    }
};

const std::u16string kTwoEntries = u"[{\"id\":1,\"title\":\"a\"},{\"id\":2,\"title\":\"b\"}]";

// A depth of 3 gives "[[[]]]": well-formed, so depth and the shape of the entries are what can
// make it unusable.
std::u16string Nested(int depth)
{
    return std::u16string(static_cast<size_t>(depth), u'[') + std::u16string(static_cast<size_t>(depth), u']');
}

TEST_F(NoticeListTest, AnUnusableAnswerFallsBackOnceToTheDefaultLanguage)
{
    struct Case
    {
        const char* name;
        const char* language;
        bool ownFile;  // whether the player's language's file is scripted (else it fails)
        std::u16string own;
        bool defaultFile;
        std::u16string fallback;
        std::vector<std::string> requested;
        std::vector<bool> answered;
        // An empty list is a valid answer and gives 0, with the callback told true; -1 goes with a
        // callback told false.
        int32_t stored;  // entries stored, -1 for none
        const char* storedLanguage;
    };
    // An answer must begin with '[' at its first character, so even a leading space makes it
    // unusable. When the player's language is already the default one, a failure is final and the
    // same file is not asked for twice. In the "broken array" case the missing bracket rejects
    // "ja", "en" supplies two entries, and the list is stored as "en".
    const std::vector<Case> cases = {
        {"own file", "ja", true, kTwoEntries, true, u"[]", {"ja"}, {true}, 2, "ja"},
        {"default language missing", "en", false, u"", false, u"", {"en"}, {false}, -1, ""},
        {"own missing, default present", "ja", false, u"", true, kTwoEntries, {"ja", "en"}, {true}, 2, "en"},
        {"empty answer", "ja", true, u"", true, kTwoEntries, {"ja", "en"}, {true}, 2, "en"},
        {"space before the bracket", "ja", true, u" " + kTwoEntries, false, u"", {"ja", "en"}, {false}, -1, ""},
        {"an object, not an array", "ja", true, u"{\"id\":1}", false, u"", {"ja", "en"}, {false}, -1, ""},
        {"broken array", "ja", true, u"[{\"id\":1}", true, kTwoEntries, {"ja", "en"}, {true}, 2, "en"},
        {"entries of the wrong shape", "ja", true, u"[1,2]", false, u"", {"ja", "en"}, {false}, -1, ""},
        {"empty list answers true", "ja", true, u"[]", false, u"", {"ja"}, {true}, 0, "ja"},
        {"empty default list answers true", "ja", true, u"{}", true, u"[]", {"ja", "en"}, {true}, 0, "en"},
        {"nested 10000 deep", "ja", true, Nested(10000), false, u"", {"ja", "en"}, {false}, -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to come before the language is set, since closing the sandbox puts the default
        // language back.
        Restart();
        Game::Localization::SetLanguage(cv::Str(c.language));
        // A missing file is scripted as a failed reply, not left out, so that the request is still
        // recorded as "ja" and not as "?".
        gAnswers["ja"] = c.ownFile && std::string(c.language) == "ja" ? File(c.own) : Reply{};
        gAnswers["en"] = c.defaultFile ? File(c.fallback)
                         : (std::string(c.language) == "en" && c.ownFile ? File(c.own) : Reply{});
        Game::UIManager::GetInstance()->LoadNoticeList(Callback());
        EXPECT_EQ(gRequested, c.requested);
        EXPECT_EQ(gAnswered, c.answered);
        EXPECT_EQ(StoredCount(), c.stored);
        if (c.stored >= 0)
        {
            EXPECT_EQ(Utf8(Game::PagedListPanel::get_Instance()->listLanguage), c.storedLanguage);
        }
        // No running download may be left behind, whether the list was stored or both files
        // failed.
        EXPECT_EQ(Game::UIManager::GetInstance()->noticeListRoutine, nullptr);
    }
}

TEST_F(NoticeListTest, AListLongerThanTheCapIsRefusedUnreadAndLogged)
{
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    // Brackets around 52,428,800 spaces are a well-formed empty list, so the length alone is the
    // reason for refusal. Were it read, the callback would still be told true, but "en" would
    // never be requested.
    std::u16string huge = u"[" + std::u16string(50u * 1024u * 1024u, u' ') + u"]";
    gAnswers["ja"] = File(std::move(huge));
    gAnswers["en"] = File(kTwoEntries);
    Game::UIManager::GetInstance()->LoadNoticeList(Callback());
    EXPECT_EQ(gRequested, (std::vector<std::string>{"ja", "en"}));
    EXPECT_EQ(gAnswered, std::vector<bool>{true});
    ASSERT_FALSE(gErrors.empty());
    EXPECT_NE(gErrors.front().find("longer than"), std::string::npos) << gErrors.front();
}

TEST_F(NoticeListTest, TheStoredListIsReusedUntilTheLanguageChanges)
{
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    gAnswers["ja"] = File(kTwoEntries);
    gAnswers["en"] = File(u"[{\"id\":9}]");
    Game::UIManager* ui = Game::UIManager::GetInstance();
    ui->LoadNoticeList(Callback());
    ui->LoadNoticeList(Callback());
    // A null callback is accepted when the stored list is reused: nothing is fetched and gAnswered
    // stays at two values.
    ui->LoadNoticeList(nullptr);
    EXPECT_EQ(gRequested, std::vector<std::string>{"ja"});
    EXPECT_EQ(gAnswered, (std::vector<bool>{true, true}));

    Game::Localization::SetLanguage(CV_LIT(u"en"));
    ui->LoadNoticeList(Callback());
    EXPECT_EQ(gRequested, (std::vector<std::string>{"ja", "en"}));
    // Id 9 exists only in the "en" file, so the stored list was replaced and not merely
    // relabelled.
    EXPECT_EQ(Game::PagedListPanel::get_Instance()->list->get_Item(0)->id, 9);

    // A list that came from the fallback carries the default language: the player's own
    // language downloads again.
    gAnswers["ja"] = Reply{};
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    ui->LoadNoticeList(Callback());
    ui->LoadNoticeList(Callback());
    // Both of the last two calls try "ja", fail and take "en". The stored list is marked "en",
    // which never matches the player's "ja", so the second call cannot reuse it.
    EXPECT_EQ(gRequested, (std::vector<std::string>{"ja", "en", "ja", "en", "ja", "en"}));
}

TEST_F(NoticeListTest, ANewRequestStopsTheRunningDownloadWhoseLateAnswerIsDropped)
{
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    gAnswers["ja"] = File(kTwoEntries);
    gDeferred = true;
    std::vector<int> firstCalls;
    Game::UIManager* ui = Game::UIManager::GetInstance();
    // Has a record of its own, apart from gAnswered, to show that the replaced request's callback
    // is not called at all, not even with false.
    ui->LoadNoticeList(cv::Delegate<void(bool)>::FromLambda([&firstCalls](bool) { firstCalls.push_back(1); }));
    ui->LoadNoticeList(Callback());
    ASSERT_EQ(gHeld.size(), 2u);
    // The first download answers with a usable file after the second has replaced it; the answer
    // is neither stored nor reported.
    AnswerHeld(gHeld[0]);
    EXPECT_TRUE(firstCalls.empty());
    EXPECT_EQ(StoredCount(), -1);
    AnswerHeld(gHeld[1]);
    AnswerHeld(gHeld[1]);  // a second answer of one download changes nothing
    EXPECT_EQ(gAnswered, std::vector<bool>{true});
    EXPECT_EQ(StoredCount(), 2);
    EXPECT_TRUE(firstCalls.empty());
}

TEST_F(NoticeListTest, WithoutAFetcherTheDownloadFailsLoggedInsteadOfWaiting)
{
    Game::UIManager::SetNoticeListFetcher(nullptr);
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    Game::UIManager::GetInstance()->LoadNoticeList(Callback());
    EXPECT_EQ(gAnswered, std::vector<bool>{false});
    // One error for each file tried, the player's language and then the default. The count is
    // asserted because the lines below index into the list.
    ASSERT_EQ(gErrors.size(), 2u);
    EXPECT_NE(gErrors[0].find("notices_ja.json"), std::string::npos) << gErrors[0];
    EXPECT_NE(gErrors[1].find("notices_en.json"), std::string::npos) << gErrors[1];
}

TEST_F(NoticeListTest, TheUrlTakesTheEnvironmentsAddressAndTheServerTime)
{
    const System::DateTime at(2026, 3, 4, 5, 6, 7);
    Game::ServerRequestManager* manager = Game::ServerRequestManager::GetInstance();
    const int32_t before = manager->environment;
    // 501 and 502 take the first address and the others the second; 500 checks the value just
    // below that pair.
    for (int32_t environment : {501, 502, 1, 500})
    {
        manager->environment = environment;
        const bool restricted = environment == 501 || environment == 502;
        const std::string base =
            Utf8(restricted ? Game::PagedListPanel::BaseAddressA() : Game::PagedListPanel::BaseAddressB());
        // The time is written as year, month, day, hour, minute and second with leading zeros: 4
        // March 2026, 05:06:07 becomes 20260304050607.
        EXPECT_EQ(Utf8(Game::UIManager::NoticeListUrl(CV_LIT(u"notices/notices_ja.json"), at)),
                  base + "/notices/notices_ja.json?t=20260304050607")
            << environment;
    }
    manager->environment = before;
    // If the two addresses were equal, the loop above would pass whichever one was chosen.
    EXPECT_NE(Utf8(Game::PagedListPanel::BaseAddressA()), Utf8(Game::PagedListPanel::BaseAddressB()));
}
}  // namespace NoticeListTests

namespace NoticeListTests
{
TEST_F(NoticeListTest, TheContentAddressSettingReplacesTheFixedAddressWhenItIsAnHttpAddress)
{
    struct Case
    {
        const char* setting;  // null: not set
        const char* base;         // null: the environment's fixed address
        bool logged;
    };
    // The scheme is matched without regard to case and kept as written, and trailing slashes are
    // cut so the joined path has a single one. Another scheme, a missing host, a query or a space
    // makes the value refused: the fixed address is used and an error logged. An empty setting
    // counts as not set and logs nothing.
    const Case cases[] = {
        {nullptr, nullptr, false},
        {"", nullptr, false},
        {"http://127.0.0.1:40123/content", "http://127.0.0.1:40123/content", false},
        {"HTTPS://cdn.example.com/game//", "HTTPS://cdn.example.com/game", false},
        {"file:///etc/passwd", nullptr, true},
        {"ftp://host/content", nullptr, true},
        {"http:///content", nullptr, true},
        {"http://host/content?x=1", nullptr, true},
        {"http://host/con tent", nullptr, true},
        {"http://", nullptr, true},
    };
    const System::DateTime at(2026, 3, 4, 5, 6, 7);
    Game::ServerRequestManager* manager = Game::ServerRequestManager::GetInstance();
    const int32_t before = manager->environment;
    for (const Case& c : cases)
    {
        const std::string label = c.setting != nullptr ? std::string(c.setting) : "(not set)";
        for (int32_t environment : {501, 1})
        {
            Restart();
            // Restart reset the singletons, so the manager is fetched again before its environment
            // is set.
            manager = Game::ServerRequestManager::GetInstance();
            manager->environment = environment;
            if (c.setting != nullptr)
                VexraEngine::PlayerPrefs::SetString(CV_LIT(Game::PagedListPanel::kContentAddressKey), cv::Str(c.setting));
            const std::string fixed = Utf8(environment == 501 ? Game::PagedListPanel::BaseAddressA()
                                                              : Game::PagedListPanel::BaseAddressB());
            const std::string base = c.base != nullptr ? c.base : fixed;
            EXPECT_EQ(Utf8(Game::UIManager::NoticeListUrl(CV_LIT(u"notices/notices_ja.json"), at)),
                      base + "/notices/notices_ja.json?t=20260304050607")
                << label << " in " << environment;
            // A refused value is logged once, not at every download.
            Game::UIManager::NoticeListUrl(CV_LIT(u"notices/notices_en.json"), at);
            // Restart empties gErrors before each environment, yet the refusal stays remembered:
            // two URLs under 501 log one line, and the same value under 1, which runs second, logs
            // none. The order of the environments therefore matters.
            if (environment == 501)
                EXPECT_EQ(gErrors.size(), c.logged ? 1u : 0u) << label;
            else
                EXPECT_TRUE(gErrors.empty()) << label << ": logged again";
        }
    }
    manager->environment = before;
}
}  // namespace NoticeListTests
