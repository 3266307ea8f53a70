// Pause, focus and quit: the pause state machine and its notifications, and quits that scripts
// cancel while they receive "OnApplicationQuit".
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
// What the callbacks saw is kept in globals because they are registered as plain function pointers
// and can't reach the fixture. SetUp resets all three, so each test counts from zero.
std::vector<bool> s_Paused;
int s_QuitMessages = 0;
bool s_CancelQuit = false;

void OnPaused(bool paused) { s_Paused.push_back(paused); }

// A script's answer to "OnApplicationQuit".
void OnQuitMessage(Object*, int32_t, MessageData&)
{
    // Counted before the cancel is decided, so the count rises for granted, cancelled and forced
    // quits alike.
    ++s_QuitMessages;
    if (s_CancelQuit)
        InputManagerServices::CancelQuit();
}

// A screen whose cursor lock holds what it is given.
class CursorScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 320; }
    int32_t GetHeight() const override { return 240; }
    int32_t GetLockCursorState() const override { return lock; }
    void SetLockCursorState(int32_t state) override { lock = state; }
    int32_t lock = 0;
};

// Drives pause, focus and quit requests and watches them through the global paused callback and a
// quit handler registered on Transform. The managers are left out of SetUp, so a test can first
// see what happens without them and then call AddManagers.
class PlayerPauseTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CleanupMessageSystem();
        InitializeMessageSystem(GetTypeRegistry());
        // The handler goes in after the message system is rebuilt, which would otherwise discard
        // it, and before InitializeClasses. A created game object has a Transform, so one active
        // object gives one counted message per quit.
        MessageHandler::Get().RegisterMessageCallback(Transform::GetClassTypeStatic(), kOnApplicationQuit,
                                                      &OnQuitMessage, nullptr);
        MessageHandler::Get().InitializeClasses();
        ResolveGameManagerTypes();
        GetGlobalCallbackArrays().playerPaused.Register(&OnPaused);
        s_Paused.clear();
        s_QuitMessages = 0;
        s_CancelQuit = false;
        // The pause state and the quit request are global and outlive a test, so both are reset
        // here and again in TearDown.
        SetPlayerPauseState(0);
        InputManagerServices::CancelQuit();
    }
    void TearDown() override
    {
        GetGlobalCallbackArrays().playerPaused.Unregister(&OnPaused);
        // The object is destroyed while the message system and the classes are still up.
        if (m_GameObject != nullptr)
            DestroyObject(m_GameObject);
        ClearGameManagerTable();
        CleanupMessageSystem();
        SetPlayerPauseState(0);
        InputManagerServices::CancelQuit();
        PlayerClassesTest::TearDown();
    }
    void AddManagers()
    {
        SetGameManager(kBuildSettings, Make<BuildSettings>());
        SetGameManager(kPlayerSettings, Make<PlayerSettings>());
    }
    GameObject* m_GameObject = nullptr;
};

TEST_F(PlayerPauseTest, PauseEventsWaitForTheBuildSettings)
{
    // With no build settings in the manager table the request has no effect: the state stays 0 and
    // the callback isn't run.
    SetPlayerPause(2, true);
    EXPECT_EQ(GetPlayerPauseState(), 0);
    EXPECT_TRUE(s_Paused.empty());
}

TEST_F(PlayerPauseTest, PauseStatesAndTheirNotifications)
{
    AddManagers();
    SetPlayerPause(2, true);
    SetPlayerPause(2, true);  // unchanged: nobody is told twice
    EXPECT_EQ(GetPlayerPauseState(), 2);
    SetPlayerPause(1, true);  // a VR pause does not override the platform's
    EXPECT_EQ(GetPlayerPauseState(), 2);
    SetPlayerPause(0, true);
    SetPlayerPause(1, true);  // state 1 notifies nobody
    SetPlayerPause(0, false);  // nor does notify false
    EXPECT_EQ(GetPlayerPauseState(), 0);
    // Traced through the calls: the first 2 reports true, the repeat and the refused 1 report
    // nothing, and the return to 0 reports false. The last two calls are silent, which leaves
    // exactly these two entries.
    EXPECT_EQ(s_Paused, (std::vector<bool>{true, false}));
}

TEST_F(PlayerPauseTest, APlatformPauseReleasesTheCursorUntilThePlayerRuns)
{
    AddManagers();
    CursorScreen screen;
    SetScreenManager(&screen);
    // Focus and lock are both set beforehand, so the checks after the pause see them change.
    screen.SetFocus(true);
    screen.SetLockCursorState(1);
    SetPlayerPause(2, true);
    EXPECT_FALSE(screen.GetFocus());
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.lock, 0);
    SetPlayerPause(0, true);
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.lock, 0);  // the lock itself stays released until a script asks again

    // A quit shows the cursor, unlocks it and allows no lock.
    screen.SetShowCursor(false);
    screen.SetLockCursorState(2);
    screen.SetFocus(true);
    EXPECT_TRUE(RequestPlayerQuit(true));
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetFocus());
    EXPECT_EQ(screen.lock, 0);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    // The screen is a local variable, so the global pointer must be reset before it goes out of
    // scope.
    SetScreenManager(nullptr);
}

TEST_F(PlayerPauseTest, AQuitWithoutPlayerSettingsGoesAheadAtOnce)
{
    // The argument says whether the quit is forced; even an unforced one is granted here.
    EXPECT_TRUE(RequestPlayerQuit(false));
    EXPECT_EQ(s_QuitMessages, 0);
}

TEST_F(PlayerPauseTest, AScriptCancelsAnUnforcedQuitOnly)
{
    AddManagers();
    m_GameObject = CreateGameObject("Quitter");
    ASSERT_NE(m_GameObject, nullptr);

    EXPECT_TRUE(RequestPlayerQuit(false));
    EXPECT_EQ(s_QuitMessages, 1);

    // Stays set for the rest of the test, so every later message that arrives asks for a cancel.
    s_CancelQuit = true;
    EXPECT_FALSE(RequestPlayerQuit(false));
    EXPECT_EQ(s_QuitMessages, 2);
    // A forced quit still sends the message, so the count reaches 3, but the script's cancel
    // doesn't change the result.
    EXPECT_TRUE(RequestPlayerQuit(true));
    EXPECT_EQ(s_QuitMessages, 3);
    // The player's clean-up of a cancelled quit leaves the engine running, unpaused.
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPauseState(), 0);
    // The clean-up sent the quit message itself, taking the count from 3 to 4.
    EXPECT_EQ(s_QuitMessages, 4);

    // An inactive game object hears nothing.
    m_GameObject->SetActive(false);
    // The cancel flag is still set, but the handler doesn't run for the inactive object, so the
    // unforced quit is granted and the count stays at 4.
    EXPECT_TRUE(RequestPlayerQuit(false));
    EXPECT_EQ(s_QuitMessages, 4);
}

TEST_F(PlayerPauseTest, FocusIsRecordedOnceTheBuildSettingsExist)
{
    // Focus reported before the managers exist is ignored, so the call is made again after
    // AddManagers.
    SetPlayerFocus(true);
    EXPECT_FALSE(GetPlayerFocus());
    AddManagers();
    SetPlayerFocus(true);
    EXPECT_TRUE(GetPlayerFocus());
    SetPlayerFocus(false);
    EXPECT_FALSE(GetPlayerFocus());
}
}  // namespace
