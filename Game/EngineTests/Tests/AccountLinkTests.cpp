// The account link over a preferences folder of the test's own, the social network's stand-in
// answering from its scripted table: a kind-3 link in one run and the login with its saved id at
// once in the next (two runs over one preferences file, in one process and in two: the first run
// a child process of the test program), the provider a run reuses, kind 2 without
// a provider, a failed login that leaves the preferences alone, the sign-out of every kind, and
// the token that is never stored or logged; the game's clock while the social network hides the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/AccountOutcomes.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Server/Session/LocalAccountProvider.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/SocialNetworkAccountProvider.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/SocialNetwork/SocialNetwork.h"

namespace AccountLinkTests
{
using Game::AccountProviderRegistry;
using socialnetwork::LoginOutcome;

using AccountOutcomes::Told;

// A provider of kind 2 whose sign-in ends when the test says so (the game registers kind 2's).
class PartnerProvider final : public Game::AccountProviderBase
{
public:
    int32_t signIns = 0;
    int32_t GetKind() override { return 2; }
    void SignIn() override { ++signIns; }
    void SignOut() override { signedIn = false; }
    void Finish(bool success, const char16_t* id)
    {
        if (success)
            accountText = Game::UIManager::TextOf(id);
        signedIn = success;
        completion->Invoke(success, cv::EmptyString(), 2);
    }
    CV_CLASS(PartnerProvider, Game::AccountProviderBase, CV_NONSERIALIZED(signIns));
};

class AccountLinkTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("account-link");
        NewRun();
        Told::calls.clear();
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        socialnetwork::Reset();
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    // A new run of the game over the same preferences: the managers and the SDK start afresh.
    void NewRun()
    {
        m_Prefs.NewStart();
        socialnetwork::Reset();
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    }
    static void Script(std::vector<LoginOutcome> logins)
    {
        socialnetwork::Script script;
        script.logins = std::move(logins);
        script.userId = "4242";
        script.userName = "Ada";
        socialnetwork::SetScript(script);
    }
    static std::string Saved()
    {
        AccountProviderRegistry::LoadSaved();
        AccountProviderRegistry* links = AccountProviderRegistry::get_Instance();
        return std::to_string(links->savedKind) + " " + Utf8Of(links->savedId);
    }
    static std::string Login()
    {
        Game::ServerSession* session = Game::ServerSession::get_Instance();
        return std::to_string(session->GetLoginType()) + " " + Utf8Of(session->GetLoginId());
    }
    // Every file of the preferences folder, as one text.
    std::string PrefsFiles()
    {
        VexraEngine::PlayerPrefs::Save();
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Prefs.path))
            if (entry.is_regular_file())
            {
                std::ifstream file(entry.path(), std::ios::binary);
                std::stringstream text;
                text << file.rdbuf();
                all += text.str();
            }
        return all;
    }
    static size_t LinesWith(const std::string& part)
    {
        size_t count = 0;
        for (const std::string& line : CapturedLog::Lines())
            count += line.find(part) != std::string::npos;
        return count;
    }

    GamePrefsFolder m_Prefs;
};

TEST_F(AccountLinkTest, AKind3LinkIsSavedAndTheNextRunLogsInWithTheSavedIdAtOnce)
{
    Script({LoginOutcome::Success});
    ASSERT_TRUE(AccountProviderRegistry::SignIn(3));
    const socialnetwork::Counts& counts = socialnetwork::GetCounts();
    EXPECT_EQ(counts.initialisations, 1);
    EXPECT_EQ(counts.activations, 1);
    EXPECT_EQ(counts.logins, 1);
    EXPECT_EQ(counts.lastPermissions, (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_EQ(counts.graphRequests, 1);
    EXPECT_TRUE(AccountProviderRegistry::IsSignedIn(3));
    EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountName(3)), "Ada");
    EXPECT_EQ(Login(), "3 4242") << "the server login with kind 3 and the account's id";
    EXPECT_EQ(Saved(), "3 4242");
    EXPECT_TRUE(Game::ServerRequestManager::GetInstance()->connectionRequired) << "the session begins";
    EXPECT_EQ(LinesWith("no account provider of kind 2"), 1u) << "kind 2 is linked after a kind-3 result";
    const std::string token = "token-";
    EXPECT_EQ(PrefsFiles().find(token), std::string::npos) << "the access token is never stored";
    EXPECT_EQ(LinesWith(token), 0u) << "nor logged";

    // The next run: the saved id logs in at once, without the social network's login.
    NewRun();
    CapturedLog::Lines().clear();
    ASSERT_EQ(Login(), "3 4242") << "the session's own record reads back";
    Game::ServerSession::get_Instance()->SetLogin(0, cv::EmptyString(), false);
    ASSERT_TRUE(AccountProviderRegistry::SignIn(3));
    EXPECT_EQ(Login(), "3 4242");
    EXPECT_EQ(socialnetwork::GetCounts().logins, 0);
    EXPECT_EQ(socialnetwork::GetCounts().initialisations, 0);
    Game::AccountProviderBase* provider = AccountProviderRegistry::Find(3);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(Utf8Of(provider->accountText), "4242");
    // A second saved-id login in the same run keeps the provider it made.
    ASSERT_TRUE(AccountProviderRegistry::SignIn(3));
    EXPECT_EQ(AccountProviderRegistry::Find(3), provider);
    EXPECT_EQ(AccountProviderRegistry::get_Instance()->providers->get_Count(), 1);
}

constexpr const char* kLinkFolderVariable = "VEXRA_ACCOUNT_LINK_FOLDER";

// The first process of the check below: links kind 3 over the preferences folder it is given and
// saves them, then prints whether the link went through, the session's login, the saved link and
// the social network's login count.
TEST_F(AccountLinkTest, LinksKind3InAProcessOfItsOwn)
{
    const char* folder = std::getenv(kLinkFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "run by AKind3LinkInOneProcessLogsInWithTheSavedIdInTheNext";
    const std::string own = m_Prefs.path;
    m_Prefs.path = folder;
    NewRun();
    m_Prefs.path = own;  // the fixture removes its own folder only
    Script({LoginOutcome::Success});
    const bool linked = AccountProviderRegistry::SignIn(3);
    VexraEngine::PlayerPrefs::Save();
    std::printf("<<<%d %s %s %d>>>\n", linked ? 1 : 0, Login().c_str(), Saved().c_str(), socialnetwork::GetCounts().logins);
    std::fflush(stdout);
}

// The same link and next start as AKind3LinkIsSavedAndTheNextRunLogsInWithTheSavedIdAtOnce, the
// first run in a process of its own: only the preferences file carries the link to this one.
TEST_F(AccountLinkTest, AKind3LinkInOneProcessLogsInWithTheSavedIdInTheNext)
{
    const std::string shared = m_Prefs.path + "/shared";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(GameEngineTests::RunChildTest("AccountLinkTest.LinksKind3InAProcessOfItsOwn", kLinkFolderVariable, shared),
              "1 3 4242 3 4242 1")
        << "the first process links through the social network's login and saves the link";

    const std::string own = m_Prefs.path;
    m_Prefs.path = shared;
    NewRun();
    m_Prefs.path = own;
    CapturedLog::Lines().clear();
    EXPECT_EQ(Saved(), "3 4242") << "the saved link reads back in this process";
    ASSERT_EQ(Login(), "3 4242") << "and the session's own record";
    Game::ServerSession::get_Instance()->SetLogin(0, cv::EmptyString(), false);
    ASSERT_TRUE(AccountProviderRegistry::SignIn(3));
    EXPECT_EQ(Login(), "3 4242") << "the saved id logs in at once";
    EXPECT_EQ(socialnetwork::GetCounts().logins, 0) << "without the social network's login (nothing is scripted here)";
    EXPECT_EQ(socialnetwork::GetCounts().initialisations, 0);
    ASSERT_NE(AccountProviderRegistry::Find(3), nullptr);
    EXPECT_EQ(Utf8Of(AccountProviderRegistry::Find(3)->accountText), "4242");
}

TEST_F(AccountLinkTest, Kind2WithoutAProviderReportsAFailureAndARegisteredOneLinksAndLogsInAgain)
{
    EXPECT_FALSE(AccountProviderRegistry::Link(2, cv::BindStatic<&Told::Record>()));
    EXPECT_EQ(Told::calls, (std::vector<std::string>{"2 failed message"}));
    EXPECT_EQ(LinesWith("no account provider of kind 2"), 1u);
    AccountProviderRegistry::EnsureKind2();
    EXPECT_EQ(AccountProviderRegistry::get_Instance()->failedKind, 2);
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(Saved(), "0 ");
    EXPECT_EQ(Login(), "0 ");
    EXPECT_FALSE(AccountProviderRegistry::HasKind2());

    auto* partner = cv::New<PartnerProvider>();
    cv::NewStrongHandle(partner);
    AccountProviderRegistry::Register(partner);
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(partner->signIns, 1);
    partner->Finish(true, u"partner-9");
    EXPECT_EQ(Login(), "2 partner-9");
    EXPECT_EQ(Saved(), "2 partner-9");

    // The next run waits for the title before it uses the saved id; with no kind-2 provider
    // registered it fails instead of logging in with an empty id.
    NewRun();
    Game::ServerSession::get_Instance()->SetLogin(0, cv::EmptyString(), false);
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(Login(), "0 ") << "not started yet";
    AccountProviderRegistry::MarkStarted();
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(Login(), "0 ");
    EXPECT_EQ(AccountProviderRegistry::get_Instance()->failedKind, 2);
    auto* again = cv::New<PartnerProvider>();
    cv::NewStrongHandle(again);
    AccountProviderRegistry::Register(again);
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(Login(), "2 partner-9") << "the saved id at once";
    EXPECT_EQ(again->signIns, 1) << "then the provider's own login";
}

TEST_F(AccountLinkTest, AFailedLoginLeavesThePreferencesAsTheyWere)
{
    Script({LoginOutcome::Success, LoginOutcome::Cancel, LoginOutcome::Failure, LoginOutcome::TokenWithoutPermission});
    ASSERT_TRUE(AccountProviderRegistry::Link(3, cv::BindStatic<&AccountProviderRegistry::OnResult3>()));
    ASSERT_EQ(Saved(), "3 4242");
    AccountProviderRegistry::SignOut(3);
    EXPECT_FALSE(AccountProviderRegistry::IsSignedIn(3));
    EXPECT_EQ(socialnetwork::GetCounts().logouts, 1);
    for (const char* outcome : {"cancel", "failure", "token without the permission"})
    {
        SCOPED_TRACE(outcome);
        AccountProviderRegistry::get_Instance()->failedKind = 0;
        Told::calls.clear();
        ASSERT_TRUE(AccountProviderRegistry::Link(3, cv::BindStatic<&AccountProviderRegistry::OnResult3>()));
        EXPECT_EQ(AccountProviderRegistry::get_Instance()->failedKind, 3);
        EXPECT_FALSE(AccountProviderRegistry::IsSignedIn(3));
        EXPECT_EQ(Saved(), "3 4242");
        EXPECT_EQ(Login(), "3 4242");
    }
    EXPECT_EQ(LinesWith("the social network gave no user record"), 1u) << "the token without the permission";
}

TEST_F(AccountLinkTest, SigningOutEveryKindClearsTheSavedAccountAndKindsWithoutAProviderAnswerEmpty)
{
    Script({LoginOutcome::Success});
    ASSERT_TRUE(AccountProviderRegistry::Link(1, cv::BindStatic<&Told::Record>()));
    ASSERT_TRUE(AccountProviderRegistry::Link(3, cv::BindStatic<&Told::Record>()));
    EXPECT_EQ(Told::calls, (std::vector<std::string>{"1 ok", "3 ok"}));
    ASSERT_TRUE(AccountProviderRegistry::Link(3, cv::BindStatic<&Told::Record>()));
    EXPECT_EQ(socialnetwork::GetCounts().logins, 1) << "signed in: answered at once";
    AccountProviderRegistry::SaveLink(3);
    ASSERT_EQ(Saved(), "3 4242");

    AccountProviderRegistry::SignOutAll();
    EXPECT_EQ(Saved(), "0 ");
    EXPECT_FALSE(AccountProviderRegistry::IsSignedIn(1));
    EXPECT_FALSE(AccountProviderRegistry::IsSignedIn(3));
    EXPECT_EQ(socialnetwork::GetCounts().logouts, 1);
    EXPECT_EQ(AccountProviderRegistry::get_Instance()->providers->get_Count(), 2) << "kept registered";
    NewRun();
    EXPECT_EQ(Saved(), "0 ") << "saved to the file";

    // Kinds without a provider yet: empty answers; kind 4's saved-id login then makes its provider
    // and logs in with the saved id at once (the platform's login, failing here, changes nothing).
    EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountText(4)), "");
    EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountName(7)), "");
    EXPECT_FALSE(AccountProviderRegistry::IsSignedIn(4));
    AccountProviderRegistry::SetAccountText(4, CV_LIT(u"x"));
    AccountProviderRegistry::SignOut(4);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(AccountProviderRegistry::kLinkedKindPref), 4);
    VexraEngine::PlayerPrefs::SetString(cv::Str(AccountProviderRegistry::kLinkedIdPref), CV_LIT(u"g-1"));
    ASSERT_TRUE(AccountProviderRegistry::SignIn(4));
    EXPECT_EQ(AccountProviderRegistry::get_Instance()->failedKind, 0);
    EXPECT_EQ(Login(), "4 g-1");
    EXPECT_EQ(Saved(), "4 g-1");
    EXPECT_FALSE(AccountProviderRegistry::SignIn(5));
}
}  // namespace AccountLinkTests

namespace AccountLinkTests
{
// The social network's visibility callback stops the game's clock while the game is hidden.
class SocialNetworkClockTest : public GameClockSceneTest
{
protected:
    void TearDown() override
    {
        socialnetwork::Reset();
        GameClockSceneTest::TearDown();
    }
};

TEST_F(SocialNetworkClockTest, TheGamesClockStandsStillWhileTheSocialNetworkHidesTheGame)
{
    socialnetwork::SetScript(socialnetwork::Script());
    auto* provider = cv::New<Game::SocialNetworkAccountProvider>();
    cv::NewStrongHandle(provider);
    std::vector<std::string> told;
    provider->SetCompletion(Game::AccountProviderBase::Completion::FromLambda(
        [&](bool success, cv::Str, int32_t kind) { told.push_back(std::to_string(kind) + (success ? " ok" : " failed")); }));
    provider->SignIn();
    EXPECT_EQ(told, (std::vector<std::string>{"3 failed"})) << "nothing scripted: the login fails";
    EXPECT_EQ(socialnetwork::GetCounts().activations, 1);
    socialnetwork::InjectVisibility(false);
    EXPECT_FLOAT_EQ(VexraEngine::Time::get_timeScale(), 0.0f);
    socialnetwork::InjectVisibility(true);
    EXPECT_FLOAT_EQ(VexraEngine::Time::get_timeScale(), 1.0f);
    provider->SignIn();
    EXPECT_EQ(socialnetwork::GetCounts().initialisations, 1) << "initialised once";
    EXPECT_EQ(socialnetwork::GetCounts().activations, 2);
}
}  // namespace AccountLinkTests
