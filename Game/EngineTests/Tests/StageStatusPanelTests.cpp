// The stage status panel on scene objects: the status line and the state object by the profile's
// state (a known stage number moving state 0 on to 1), the leave box, and a continue with an item
// that finds none leaving the dialog open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Field/StageStatusPanel.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"

namespace StageStatusPanelTests
{
using Game::StageStatusPanel;

// Each test works on a real panel script inside a small scene tree: the label, the state object
// and a "Dialogs" parent hang under m_Root, and m_Dialog sits one level lower, under that parent.
// The tests set the shared profile and stage record, call the panel directly and read the results
// back from these objects.
class StageStatusPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        m_Root = MakeSceneChild(nullptr, "StatusPanel");
        m_Panel = AddScript<StageStatusPanel>(static_cast<GameObject*>(Native(m_Root)));
        m_Panel->statusLabel = MakeSceneChild(m_Root->get_transform(), "Status")->AddComponent<NGUI::UILabel>();
        VexraEngine::GameObject* dialogRoot = MakeSceneChild(m_Root->get_transform(), "Dialogs");
        m_Dialog = MakeSceneChild(dialogRoot->get_transform(), "Dialog");
        m_Panel->dialogRoot = dialogRoot->get_transform();
        m_Panel->stateObject = MakeSceneChild(m_Root->get_transform(), "StateObject")->get_transform();
        // Comes last because the Dialog child must exist and the panel's three fields must be
        // assigned before the panel looks for its parts.
        m_Panel->FindParts();
    }
    // The profile and the record set are reached through get_Instance and outlive the test, so the
    // level info and current stage put there are cleared by hand while the base fixture is still
    // up.
    void TearDown() override
    {
        VexraEngine::Object::DestroyImmediate(m_Root);
        Game::UserProfile::get_Instance()->levelInfo = nullptr;
        Game::DataRecordSet::get_Instance()->currentStage = nullptr;
        FieldSceneTest::TearDown();
    }

    VexraEngine::GameObject* m_Root = nullptr;
    VexraEngine::GameObject* m_Dialog = nullptr;
    StageStatusPanel* m_Panel = nullptr;
};

TEST_F(StageStatusPanelTest, TheStatusLineAndTheStateObjectFollowTheProfilesState)
{
    Game::Localization::SetOverride(CV_LIT(u"stage_status_state2"), CV_LIT(u"Resting"));
    Game::Localization::SetOverride(CV_LIT(u"stage_status_state3"), CV_LIT(u"Away"));
    // Taken from the first stage row so that the number is certain to be in the table; 999999 in
    // the cases plays the unknown one.
    const int32_t known = Game::MasterDataRegistry::get_Instance()->get_StageTable()->GetAt(0)->id;
    struct Case
    {
        int32_t state;
        int32_t stageNumber;
        const char* shown;
        bool stateObject;
        int32_t stateAfter;
    };
    // With state 0, an unknown number shows "Stage 999999" and the state stays 0, while a known
    // one shows the record's text and moves the state to 1. State 4 shows the same text but hides
    // the state object, states 2 and 3 take their localized lines, and state 5 leaves the label
    // alone.
    const Case cases[] = {
        {0, 999999, "Stage 999999", true, 0},
        {0, known, "Forest", true, 1},
        {1, 5, "Forest", true, 1},
        {4, 5, "Forest", false, 4},
        {2, 5, "Resting", true, 2},
        {3, 5, "Away", true, 3},
        {5, 5, "unchanged", true, 5},
    };
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    for (const Case& c : cases)
    {
        auto* stage = cv::New<Game::UserRouteData>();
        stage->Code = c.stageNumber;
        Game::DataRecordSet::get_Instance()->SetCurrent(stage);
        // Set after SetCurrent, so this text is what Refresh finds whatever SetCurrent left there.
        Game::DataRecordSet::get_Instance()->stageText = CV_LIT(u"Forest");
        profile->SetStateCode(c.state, false);
        // A marker text, needed for state 5: without it the label would still hold "Away" from the
        // case before, and an untouched label could not be told from a rewritten one.
        m_Panel->statusLabel->set_text(CV_LIT(u"unchanged"));
        m_Panel->Refresh();
        EXPECT_EQ(Utf8Of(m_Panel->statusLabel->get_text()), c.shown) << c.state << " " << c.stageNumber;
        EXPECT_EQ(m_Panel->stateObject->get_gameObject()->get_activeSelf(), c.stateObject) << c.state;
        EXPECT_EQ(profile->GetStateCode(), c.stateAfter) << c.state << " " << c.stageNumber;
    }
}

TEST_F(StageStatusPanelTest, AContinueWithoutAnItemLeavesTheDialogOpenAndTheLeaveBoxLeavesIt)
{
    // The counter is static and may already be above zero, so the test compares it with its value
    // before the call.
    const int32_t shown = Game::ServerApiCall::entryMessagesShown;
    m_Panel->ContinueWithEntry();
    EXPECT_TRUE(m_Dialog->get_activeSelf());
    EXPECT_EQ(Game::ServerApiCall::entryMessagesShown, shown);

    Game::Localization::SetOverride(CV_LIT(u"stage_status_leave"), CV_LIT(u"Leave the stage?"));
    m_Panel->OnLeave();
    Game::MessageDialog* box = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, 2);
    EXPECT_EQ(Utf8Of(box->text), "Leave the stage?");
    ASSERT_NE(box->onConfirm, nullptr);
    // The confirm hides the dialog before the scene change, which finds no scene to load here.
    try
    {
        // The exception is swallowed, so the check after it carries the test: if the scene change
        // came before the hiding, the throw would leave the dialog active and that check would
        // fail.
        box->onConfirm->Invoke();
    }
    catch (...)
    {
    }
    EXPECT_FALSE(m_Dialog->get_activeSelf()) << "the leave confirm hides the dialog";
}
}  // namespace StageStatusPanelTests
