#pragma once
// The field-scene fixture of the unit growth popups' tests (the class change list, promotion and
// the level cap): a signed-in profile, an empty roster and material list, user actions held in
// the client's pending table (a closed port), the log captured; and the helpers that build the
// popups' objects and read the action records sent.
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/UIButton.h"

class UnitGrowthTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        DismissDialogs();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        profile->loaded = true;
        profile->readyFlag = true;
        Game::UnitRosterManager::get_Instance()->ClearGroup(0, false);
        Game::MaterialInventory::get_Instance()->Clear();
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        NGUI::UIButton::current = nullptr;
        Game::MaterialInventory::get_Instance()->Clear();
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        FieldSceneTest::TearDown();
    }
    static VexraEngine::GameObject* Child(VexraEngine::GameObject* parent, const char* name)
    {
        return MakeSceneChild(parent != nullptr ? parent->get_transform() : nullptr, name);
    }
    template <class T>
    static T* With(VexraEngine::GameObject* object)
    {
        object->AddComponent<T>();
        return object->GetComponent<T>();
    }
    static cv::List<Game::ServerRequest*>* Pending() { return Game::ServerClient::Instance()->FindPendingByCode(1400); }
    // The action record of the i-th user action sent.
    static Game::UserValueRecord* SentRecord(int32_t i)
    {
        return Game::JsonUtil::Deserialize<Game::UserValueRecord>(
            Game::CommonUtil::ToText((*Pending())[i]->get_Params()->Get(Game::RewardManager::ActionDataKey())));
    }
    // The last dialog's confirmation tapped (twice: the second before any answer). The box is
    // closed first, as its button does, so that the messages the confirmation shows are not
    // dropped behind it (a box manager left by an earlier test in the same run draws them).
    static void Confirm(int32_t taps = 1)
    {
        Game::MessageDialog* dialog = Game::MessageBoxManager::LastDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->onConfirm, nullptr);
        const uint32_t kept = cv::NewStrongHandle(dialog);
        if (Game::MessageBoxManager* boxes = Game::MessageBoxManager::GetExisting();
            boxes != nullptr && boxes->IsShowing())
            boxes->Close();
        dialog->open = false;
        for (int32_t i = 0; i < taps; ++i)
            dialog->onConfirm->Invoke();
        cv::FreeHandle(kept);
    }
    static void ConfirmTwice() { Confirm(2); }
    // The box shown and the last dialog dismissed unanswered.
    static void DismissDialogs()
    {
        if (Game::MessageBoxManager* boxes = Game::MessageBoxManager::GetExisting();
            boxes != nullptr && boxes->IsShowing())
            boxes->Close();
        if (Game::MessageDialog* left = Game::MessageBoxManager::LastDialog(); left != nullptr)
            left->open = false;
    }
};
