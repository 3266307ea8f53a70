#pragma once
// A popup's screen on scene objects against the tests' loopback game server: the stepped clock, a
// preferences folder of the test's own, a connected, signed-in session (so the scenario restriction
// stays off) and popups made as hidden roots registered with the popup manager, woken by their
// activation.
//
//     auto* popup = MakePopup<Game::TextEntryPanel>(41, [](VexraEngine::Transform* root) { ... });
//     ASSERT_NE(PopupManager::GetInstance()->ActivatePopup(41, 0), nullptr);
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

class PopupSessionTest : public FieldSceneTest, public GameTests::LoopbackSession
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        char pattern[] = "/tmp/popup-session-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::MessageFactory::SetScriptAssembly("Game.dll");
        StartSession(nullptr);
        Game::UserProfile::get_Instance()->Reset();
        Game::ServerRequestManager::GetInstance()->playerStateReady = true;
        ASSERT_TRUE(m_Client->EnsureConnection());
        m_Client->connection->Connect();
        ASSERT_TRUE(m_Client->IsConnected());
        Game::ServerSession::get_Instance()->SetPlayerId(7);
    }
    void TearDown() override
    {
        Game::Localization::ClearOverrides();
        StopSession();
        Game::PopupManager::GetInstance()->ForgetAll();
        Game::ResetSingletonsForTests();
        Game::ServerRequestManager::ResetForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }

    void Step(int frames = 1) { SteppedFrames::Step(m_Time, frames); }
    // A hidden popup root of the id with the children the behaviour finds, registered with the
    // popup manager; the behaviour is added while the root is inactive and woken by the activation.
    template <class T>
    T* MakePopup(int32_t id, const std::function<void(VexraEngine::Transform*)>& children)
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, ("Popup" + std::to_string(id)).c_str());
        root->SetActive(false);
        children(root->get_transform());
        T* popup = root->AddComponent<T>();
        EXPECT_TRUE(Game::PopupManager::GetInstance()->OpenPopup(
            id, 3, 21, root->get_transform(), popup, Game::PopupManager::MessageText(Game::PopupManager::kOpenMessage),
            Game::PopupManager::MessageText(Game::PopupManager::kCloseMessage), false, 1));
        return popup;
    }
    static bool Open(int32_t id) { return Game::PopupManager::GetInstance()->IsRegisteredOpen(id); }
    static std::string Text(NGUI::UILabel* label) { return Utf8Of(label->get_text()); }
    // The server saw one more request and the client holds none waiting.
    bool Answered(size_t before)
    {
        return PumpUntil([&] { return m_Server->SeenCount() >= before + 1 && m_Client->PendingCount() == 0; });
    }

    // The server's count of requests once the client holds none waiting: a request sent just
    // before (a parameter sync of the set-up) is counted here, not after the step a test checks.
    size_t SettledSeenCount()
    {
        if (m_Client->PendingCount() != 0)
        {
            EXPECT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; }));
        }
        return m_Server->SeenCount();
    }

    std::string m_Folder;
    TestTimeAndInputManagers m_Time;
};
