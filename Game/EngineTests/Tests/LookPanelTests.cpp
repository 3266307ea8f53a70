// Popup 73's look panel on scene objects against the loopback game server: the five slots of a
// character with owned and locked looks, clicks that move the selection mark or are refused, and
// applying a look or the default one (the use requests, the tagged listener, the popup closed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Shop/GroupDPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UITexture.h"

namespace LookPanelTests
{
using Game::GroupDPanel;
using VexraEngine::GameObject;

constexpr int64_t kUnitKey = 7301;

// Records what the tagged listener hears.
class LookListenerProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t heard = 0;
    void OnLookChanged(System::Object*) { ++heard; }
    CV_CLASS(LookListenerProbe, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(heard), CV_METHODS(OnLookChanged));
};

class LookPanelTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 20, "LookListener");
        // Three looks of the character 100001 (none in the compiled-in table), one of another.
        ASSERT_GT(Game::MasterDataRegistry::get_Instance()->get_CharacterPresetTable()->MergeAllJson(cv::Str(
                      R"([{"id":147301,"no":7301,"skinKey":"look_a","assetKey":"pic_a","characterKey":"chara_100001","bonusAmount":3},)"
                      R"({"id":147302,"no":7302,"skinKey":"look_b","assetKey":"pic_b","characterKey":"chara_100001","bonusAmount":4},)"
                      R"({"id":147303,"no":7303,"skinKey":"look_c","assetKey":"pic_c","characterKey":"chara_100001","bonusAmount":5},)"
                      R"({"id":147304,"no":7304,"skinKey":"look_d","assetKey":"pic_d","characterKey":"chara_100003","bonusAmount":6}])")),
                  0);
        Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(kUnitKey, 100001, 0, 0, 1, 0);
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(Game::UnitRosterManager::get_Instance()->AddUnit(unit, false));
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        PopupSessionTest::TearDown();
    }
    // Owns the first and third looks; inUse marks which of them is applied (0: none).
    static void Own(int32_t inUse)
    {
        auto* list = cv::New<cv::List<Game::OwnedPresetRecord*>>();
        list->Add(cv::New<Game::OwnedPresetRecord>(81, 147301, 0, inUse == 147301 ? 1 : 0));
        list->Add(cv::New<Game::OwnedPresetRecord>(83, 147303, 0, inUse == 147303 ? 1 : 0));
        list->Add(cv::New<Game::OwnedPresetRecord>(84, 147304, 0, 1));
        Game::CharacterPresetStore::get_Instance()->SetOwnedPresets(list);
    }
    static GameObject* Child(GameObject* parent, const char* name)
    {
        return MakeSceneChild(parent == nullptr ? nullptr : parent->get_transform(), name);
    }
    GroupDPanel* OpenPanel()
    {
        GameObject* item = Child(nullptr, "LookItem");
        item->AddComponent<NGUI::UIButton>();
        item->AddComponent<Game::IntTag>();
        Child(item, "Picture")->AddComponent<NGUI::UITexture>();
        Child(item, "Name")->AddComponent<NGUI::UILabel>();
        Child(item, "Selected");
        GameObject* detail = Child(item, "Detail");
        detail->AddComponent<NGUI::UILabel>();
        Child(detail, "Second")->AddComponent<NGUI::UILabel>();
        Child(item, "Extra");
        auto* panel = MakePopup<GroupDPanel>(73, [](VexraEngine::Transform* root) {
            GameObject* r = root->get_gameObject();
            Child(Child(Child(r, "Frame"), "View"), "Grid")->AddComponent<NGUI::UIWrapContent>();
            Child(r, "Apply");
            Child(r, "Footer");
        });
        panel->itemPrefab = item;
        auto* args = cv::Array<System::Object*>::New(1);
        (*args)[0] = cv::BoxValue<int64_t>(kUnitKey);
        panel->ReceiveCall(CV_LIT(u"GroupDPanel.Setup"), args);
        EXPECT_NE(Game::PopupManager::GetInstance()->ActivatePopup(73, 0), nullptr);
        return panel;
    }
    static VexraEngine::Transform* Slot(GroupDPanel* panel, int32_t index)
    {
        return panel->lookWrap->get_transform()->GetChild(index);
    }
    static bool Marked(GroupDPanel* panel, int32_t index)
    {
        return Game::UIManager::FindNamed(Slot(panel, index), GroupDPanel::kMarkName)->get_gameObject()->get_activeSelf();
    }
    static void Click(GroupDPanel* panel, int32_t index)
    {
        NGUI::UIButton::current = Slot(panel, index)->GetComponent<NGUI::UIButton>();
        panel->OnItemClick();
        NGUI::UIButton::current = nullptr;
    }
    size_t UseRequests() { return SeenOfCode(1304); }
    size_t SeenOfCode(int32_t code)
    {
        SettledSeenCount();
        size_t n = 0;
        for (const GameTests::SeenFrame& seen : m_Server->Seen())
            n += seen.Int("code") == code ? 1 : 0;
        return n;
    }
};

// Slot 0 the default look, 1 the first look, 2 locked, 3 the third look, 4 locked (no fourth look):
// tags, tints, names and the mark on the default look while nothing is applied.
TEST_F(LookPanelTest, SlotsShowTheDefaultLookTheOwnedLooksAndLockedOnes)
{
    Own(0);
    GroupDPanel* panel = OpenPanel();
    ASSERT_EQ(panel->looks->get_Count(), 3);
    const int32_t tags[] = {1, 147301, 0, 147303, 0};
    for (int32_t i = 0; i < GroupDPanel::kItemCount; ++i)
    {
        VexraEngine::Transform* slot = Slot(panel, i);
        EXPECT_EQ(Game::IntTag::ValueOn(slot, -1), tags[i]) << i;
        auto* picture = slot->GetChild(0)->GetComponent<NGUI::UITexture>();
        const bool locked = tags[i] == 0;
        EXPECT_FLOAT_EQ(picture->get_color().r, locked ? panel->lockedTint.r : 1.0f) << i;
        EXPECT_EQ(Text(slot->GetChild(1)->GetComponent<NGUI::UILabel>()).empty(), locked) << i;
        EXPECT_EQ(Game::UIManager::FindNamed(slot, GroupDPanel::kDetailName)->get_gameObject()->get_activeSelf(),
                  tags[i] > 1)
            << i;
        EXPECT_EQ(Marked(panel, i), i == 0) << i;
    }
    EXPECT_EQ(panel->chosenLookId, 1);
    EXPECT_EQ(panel->appliedLookId, 1);
}

// Outside scene build index 1 a click shows the notice; a locked slot changes nothing; an owned one
// moves the mark. Applying the chosen look sends one use request and tells the listener, the popup
// stays; applying it again does nothing; the default look then resets the look and closes.
TEST_F(LookPanelTest, ClicksMoveTheMarkAndApplyingUsesOrResetsTheLook)
{
    BuildIndexOverride buildIndex;
    Own(0);
    GameObject* listener = Child(nullptr, "Listener");
    listener->set_tag(CV_LIT(GroupDPanel::kNotifyTag));
    auto* probe = listener->AddComponent<LookListenerProbe>();
    GroupDPanel* panel = OpenPanel();

    BuildIndexOverride::index = 2;
    Click(panel, 1);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "look_wrong_place");
    EXPECT_EQ(panel->chosenLookId, 1);
    if (Game::MessageBoxManager::IsBusy())
        Game::MessageBoxManager::LastDialog()->open = false;

    BuildIndexOverride::index = 1;
    Click(panel, 2);
    EXPECT_EQ(panel->chosenLookId, 1);
    EXPECT_TRUE(Marked(panel, 0));
    Click(panel, 3);
    EXPECT_EQ(panel->chosenLookId, 147303);
    EXPECT_FALSE(Marked(panel, 0));
    EXPECT_TRUE(Marked(panel, 3));

    const size_t before = UseRequests();
    panel->OnApply();
    EXPECT_EQ(UseRequests(), before + 1);
    EXPECT_TRUE(Game::CharacterPresetStore::get_Instance()->IsPresetInUse(147303));
    EXPECT_EQ(probe->heard, 1);
    EXPECT_TRUE(Open(73));
    panel->OnApply();
    EXPECT_EQ(UseRequests(), before + 1) << "the applied look again: nothing";

    Click(panel, 0);
    panel->OnApply();
    EXPECT_EQ(UseRequests(), before + 3) << "one stop request per owned look of the character";
    EXPECT_FALSE(Game::CharacterPresetStore::get_Instance()->IsPresetInUse(147303));
    EXPECT_TRUE(Game::CharacterPresetStore::get_Instance()->IsPresetInUse(147304)) << "another character's look stays";
    EXPECT_EQ(probe->heard, 2);
    EXPECT_FALSE(Open(73));
}

// A look applied before opening is found by the enable step and carries the mark; slot 0 does not.
TEST_F(LookPanelTest, AnAppliedLookIsMarkedOnOpening)
{
    Own(147301);
    GroupDPanel* panel = OpenPanel();
    EXPECT_EQ(panel->appliedLookId, 147301);
    EXPECT_EQ(panel->chosenLookId, 147301);
    EXPECT_FALSE(Marked(panel, 0));
    EXPECT_TRUE(Marked(panel, 1));
    const size_t before = UseRequests();
    panel->OnApply();
    EXPECT_EQ(UseRequests(), before);
}
}  // namespace LookPanelTests

void RegisterLookPanelTestScripts(cv::Image* image) { cv::RegisterClass<LookPanelTests::LookListenerProbe>(image); }
