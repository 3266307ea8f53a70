// The platform game-service account (kind 4) over the engine's social service and the platform
// framework's stand-in: the framework answers on its own thread, the answer reaches the provider
// on the main thread through the engine's result queue; a success is saved as the linked account,
// a refusal or a platform without the service is told as a failure and leaves the preferences alone;
// the provider's initialisation asks for the achievement banner, and a service that never answers
// fails the sign-in once at the time-out, on the test's clock; every other answer is told once,
// however far the clock runs past the time-out, and one that comes after it is ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/AccountOutcomes.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/SocialGamingAccountProvider.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Kits/GameKit/GameKit.h"
#include "Kits/GameKit/Tests/ServiceFixture.h"
#include "Runtime/GameCenter/GameCenterPlatform.h"
#include "Runtime/GameCenter/GameCenterResults.h"

namespace GameServiceAccountTests
{
using Game::AccountProviderRegistry;
using uikit::PropertyValue;

using AccountOutcomes::Told;

// The platform's state, its queued answers and the framework's folder, forgotten after a test.
void ForgetPlatformService()
{
    ResetGameCenterPlatform();
    ClearGameCenterResults();
    unsetenv("VEXRA_GAMEKIT_FRAMEWORK");
}

class GameServiceAccountTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("game-service-account");
        m_Prefs.NewStart();
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        ResetGameCenterPlatform();
        setenv("VEXRA_GAMEKIT_FRAMEWORK", "/nonexistent/GameKit.framework", 1);
        Told::calls.clear();
    }
    void TearDown() override
    {
        ForgetPlatformService();
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    void UseService(const PropertyValue& service)
    {
        const std::string folder = m_Framework.Make(service);
        ASSERT_FALSE(folder.empty());
        setenv("VEXRA_GAMEKIT_FRAMEWORK", folder.c_str(), 1);
    }
    // Runs frames until the service is idle and nothing is queued.
    static void RunFrames()
    {
        for (;;)
        {
            gamekit::WaitUntilIdle();
            if (!DeliverOneGameCenterResult() && GetQueuedGameCenterResultCount() == 0)
                return;
        }
    }
    static std::string Saved()
    {
        AccountProviderRegistry::LoadSaved();
        AccountProviderRegistry* links = AccountProviderRegistry::get_Instance();
        return std::to_string(links->savedKind) + " " + Utf8Of(links->savedId);
    }

    GamePrefsFolder m_Prefs;
    gamekit::TemporaryFramework m_Framework;
};

TEST_F(GameServiceAccountTest, TheLinkEndsOnTheMainThreadWithThePlatformsAnswer)
{
    struct Case
    {
        const char* name;
        int service;  // 0 none, 1 signs in, 2 refuses
        std::vector<std::string> told;
        bool signedIn;
        std::string saved;
    };
    const Case cases[] = {
        {"no framework", 0, {"4 failed message"}, false, "0 "},
        {"signs in", 1, {"4 ok"}, true, "4 G:1"},
        {"refused", 2, {"4 failed message"}, false, "0 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetGameCenterPlatform();
        AccountProviderRegistry::ClearSaved();
        Told::calls.clear();
        if (c.service > 0)
        {
            PropertyValue service = gamekit::ExampleService();
            if (c.service == 2)
                service.GetDictionary()["Failures"] = PropertyValue::Dictionary(
                    {{"setAuthenticateHandler:", PropertyValue::String("The player cancelled")}});
            UseService(service);
        }
        auto* provider = cv::New<Game::SocialGamingAccountProvider>();
        cv::NewStrongHandle(provider);
        AccountProviderRegistry::Register(provider);
        AccountProviderRegistry::Link(4, cv::BindStatic<&Told::Record>());
        RunFrames();
        EXPECT_EQ(Told::calls, c.told);
        EXPECT_EQ(provider->signedIn, c.signedIn);
        if (c.signedIn)
        {
            EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountText(4)), "G:1");
            EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountName(4)), "Me");
            AccountProviderRegistry::SaveLink(4);
            // A second link of a signed-in provider answers at once, without a new authentication.
            Told::calls.clear();
            AccountProviderRegistry::Link(4, cv::BindStatic<&Told::Record>());
            EXPECT_EQ(Told::calls, (std::vector<std::string>{"4 ok"}));
        }
        EXPECT_EQ(Saved(), c.saved);
    }
}

// On a scene with the test's clock: the sign-in's time-out runs a routine.
class GameServiceTimeoutTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Prefs.Create("game-service-timeout");
        m_Prefs.NewStart();
        ResetGameCenterPlatform();
        Told::calls.clear();
    }
    void TearDown() override
    {
        ForgetPlatformService();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    GamePrefsFolder m_Prefs;
    gamekit::TemporaryFramework m_Framework;
    TestTimeAndInputManagers m_Time;
};

// The authentication's answer is delayed an hour: nothing is told before the time-out, one failure
// at it, nothing after; a second sign-in times out on its own. The initialisation asked for the
// banner.
TEST_F(GameServiceTimeoutTest, InitialisingAsksForTheBannerAndAnUnansweredLoginFailsOnceAtTheTimeOut)
{
    PropertyValue service = gamekit::ExampleService();
    service.GetDictionary()["Delays"] = PropertyValue::Dictionary({{"setAuthenticateHandler:", PropertyValue::Integer(3600000)}});
    const std::string folder = m_Framework.Make(service);
    ASSERT_FALSE(folder.empty());
    setenv("VEXRA_GAMEKIT_FRAMEWORK", folder.c_str(), 1);
    auto* provider = cv::New<Game::SocialGamingAccountProvider>();
    cv::NewStrongHandle(provider);
    provider->kind = 2;
    EXPECT_FALSE(GameCenterShowsDefaultAchievementBanner());
    AccountProviderRegistry::Register(provider);
    AccountProviderRegistry::Link(2, cv::BindStatic<&Told::Record>());
    EXPECT_TRUE(GameCenterShowsDefaultAchievementBanner());

    const int frames = static_cast<int>(Game::SocialGamingAccountProvider::kTimeoutSeconds * 10);
    SteppedFrames::Step(m_Time, frames - 5);
    EXPECT_TRUE(Told::calls.empty()) << "before the time-out";
    SteppedFrames::Step(m_Time, 10);
    EXPECT_EQ(Told::calls, std::vector<std::string>{"2 failed message"});
    provider->OnTimedOut(1);
    SteppedFrames::Step(m_Time, frames);
    EXPECT_EQ(Told::calls.size(), 1u) << "a sign-in reports once";
    EXPECT_FALSE(provider->signedIn);

    provider->SignIn();
    SteppedFrames::Step(m_Time, frames + 5);
    EXPECT_EQ(Told::calls.size(), 2u) << "the second sign-in's own time-out";
}

// What a link was told, with its text: "<kind> ok" or "<kind> failed: <text>".
struct ToldText
{
    static inline std::vector<std::string> calls;
    static void Record(bool success, cv::Str text, int32_t kind)
    {
        calls.push_back(std::to_string(kind) + (success ? " ok" : " failed: " + Utf8Of(text)));
    }
};

// Each scripted answer of the service (through its file's "Failures", "Delays" and sign-in view),
// the clock then moved well past the time-out: every sign-in is told once, a refusal as a refusal
// and only a missing answer as the time-out; an answer that comes after the time-out is ignored,
// and the sign-in tried again then succeeds at once on the platform's signed-in player.
TEST_F(GameServiceTimeoutTest, EachScriptedAnswerIsToldOnceAndOnlyAMissingOneTimesOut)
{
    using Provider = Game::SocialGamingAccountProvider;
    const std::string refused = "2 failed: " + Utf8Of(cv::Str(CV_LIT(Provider::kFailureMessage)));
    const std::string timedOut = "2 failed: " + Utf8Of(cv::Str(CV_LIT(Provider::kTimeoutMessage)));
    enum class Answer
    {
        Signs,          // at once
        Refuses,        // "Failures"
        ViewThenSigns,  // the handler runs twice: the sign-in view, then the signed-in player
        Never,          // "Delays" of an hour
        Late,           // answered at once, but held in the engine's queue until past the time-out
    };
    struct Case
    {
        const char* name;
        Answer answer;
        std::vector<std::string> told;
        bool signedIn;
    };
    const Case cases[] = {
        {"signs in", Answer::Signs, {"2 ok"}, true},
        {"refused", Answer::Refuses, {refused}, false},
        {"the sign-in view, then signed in", Answer::ViewThenSigns, {"2 ok"}, true},
        {"never answers", Answer::Never, {timedOut}, false},
        {"answers after the time-out", Answer::Late, {timedOut}, false},
    };
    const int pastTimeOut = static_cast<int>(Provider::kTimeoutSeconds * 10) * 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetGameCenterPlatform();
        ClearGameCenterResults();
        ToldText::calls.clear();
        PropertyValue service = gamekit::ExampleService();
        auto& entries = service.GetDictionary();
        if (c.answer == Answer::Refuses)
            entries["Failures"] = PropertyValue::Dictionary({{"setAuthenticateHandler:", PropertyValue::String("The player cancelled")}});
        if (c.answer == Answer::Never)
            entries["Delays"] = PropertyValue::Dictionary({{"setAuthenticateHandler:", PropertyValue::Integer(3600000)}});
        if (c.answer == Answer::ViewThenSigns)
            entries["LocalPlayer"].GetDictionary()["SignInView"] = PropertyValue::Boolean(true);
        const std::string folder = m_Framework.Make(service);
        ASSERT_FALSE(folder.empty());
        setenv("VEXRA_GAMEKIT_FRAMEWORK", folder.c_str(), 1);

        auto* provider = cv::New<Provider>();
        cv::NewStrongHandle(provider);
        provider->kind = 2;
        AccountProviderRegistry::Register(provider);
        AccountProviderRegistry::Link(2, cv::BindStatic<&ToldText::Record>());
        // Each frame delivers what the service queued, as the player loop's stage does (the
        // service is waited for unless its answer is an hour away).
        for (int frame = 0; frame < pastTimeOut; ++frame)
        {
            if (c.answer != Answer::Never)
                gamekit::WaitUntilIdle();
            if (c.answer != Answer::Late)
                DeliverOneGameCenterResult();
            SteppedFrames::Step(m_Time);
        }
        if (c.answer == Answer::Late)
        {
            EXPECT_GT(GetQueuedGameCenterResultCount(), 0u) << "the answer waited in the queue";
            while (DeliverOneGameCenterResult())
            {
            }
        }
        EXPECT_EQ(ToldText::calls, c.told);
        EXPECT_EQ(provider->signedIn, c.signedIn);
        EXPECT_EQ(provider->waitingAttempt, 0) << "nothing left waiting";

        if (c.answer == Answer::Late)
        {
            // The platform signed its player in after all: trying again is answered at once.
            ToldText::calls.clear();
            provider->SignIn();
            EXPECT_EQ(ToldText::calls, std::vector<std::string>{"2 ok"});
            EXPECT_TRUE(provider->signedIn);
            SteppedFrames::Step(m_Time, pastTimeOut);
            EXPECT_EQ(ToldText::calls.size(), 1u) << "its time-out tells nothing more";
        }
    }
}
}  // namespace GameServiceAccountTests
