// The game bundle's content against the names the game flow passes: every scene in the build
// list (the title first), every prefab path in the resource container with the object the code
// expects there, and every layer the masks name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <map>
#include <set>
#include <sstream>
#include <vector>
#include <string>
#include <utility>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/CodeTextKeys.h"
#include "Game/EngineTests/Tests/BundleObjectSweep.h"
#include "Game/Flow/Scene/ScreenEffects.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Field/ServedStageBuilder.h"
#include "Game/Flow/SmallBehaviours.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/UI/Hub/HubStatusPopups.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Popups/PopupSetupPanels.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Kits/Corvic/String.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/UI/Field/DragPlacePanel.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/Field/PlacementBoard.h"
#include "Game/UI/Field/FieldMinimapPanel.h"
#include "Game/UI/Field/FieldPanelsRun.h"
#include "Game/UI/Field/FieldServicePanels.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/UI/Screens/Misc/PlayMenuPanel.h"
#include "Game/Common/Singleton.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/UI/Field/StageStatusPanel.h"
#include "Game/UI/Screens/MessageLogPanel.h"
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
#include "Game/UI/Screens/PartyRecords/PartyRecordListPanel.h"
#include "Game/UI/Screens/SpecialStage/SpecialStageEntryPanel.h"
#include "Game/UI/Units/TimerBoostPanel.h"
#include "Game/UI/Units/UnitListScreen.h"
#include "Game/UI/Units/UnitModelView.h"
// The character group screens.
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/PopupSceneBehaviours.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupDetailScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupResultPanel.h"
#include "Game/UI/Screens/CharacterGroups/GroupMemberPickPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Scenario/ScenarioCommands.h"
// The character collection.
#include "Game/Scene/IntTag.h"
#include "Game/UI/Screens/Collection/CharacterCollectionPanel.h"
#include "Game/UI/Screens/Collection/CharacterEntryListPanel.h"
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"
#include "Game/UI/Screens/Character/SkillListPanel.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/PlayBattle/PlayActions.h"
#include "Game/Scene/Audio/SoundNames.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/Effects/UnitEffectParts.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupSceneBehaviours.h"
#include "Game/UI/Account/TitleScreen.h"
#include "Game/UI/Guide/HighlightPointer.h"
#include "Game/UI/PlayHud/HudText.h"
#include "Game/UI/Widgets/LanguageSelector.h"
#include "Game/UI/Widgets/UIGridScrollView.h"
#include "Game/UI/Manager/UiContentNames.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIPopupList.h"
#include "Kits/NGUI/UITweener.h"
#include "Kits/NGUI/UIEventTrigger.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIWidget.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/TextRendering/Font.h"
#include "ScriptingAPI/PhysicsClasses.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/UIClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/ResourceManager.h"
// The unit detail popup.
#include "Game/Scene/IntTag.h"
#include "Game/UI/Units/UnitDetailScreen.h"
// The exchange confirmation (popup 59).
#include "Game/UI/Exchange/ExchangePopup.h"
#include "Game/UI/Exchange/ExchangeEntry.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UILabel.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"
#include "Kits/Corvic/Runtime.h"
// The dialogue's script lines.
#include "Game/UI/Popups/DialoguePresenter.h"
// The result popups.
#include "Game/UI/Popups/AnimatedPresenter.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Game/UI/Popups/SequentialRevealPanel.h"
#include "Game/UI/Popups/UnitRevealPanel.h"
// The hub's 3D backdrop and the clip event receivers.
#include "Game/UI/Field/AnimationEventReceivers.h"
#include "Game/UI/Hub/HubBackdrop.h"
#include "Game/UI/Hub/HubBackdropNames.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
// The free-fly camera and its tween paths.
#include "Game/Scene/Camera/CameraFovZoom.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Kits/Tween/TweenPath.h"
// The dialogue's script lines, the cut-in and popup 60.
#include "Game/UI/Popups/CutInEffect.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Popups/EffectPopups.h"
// The hub's unit figures.
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/UI/Hub/HubSceneParts.h"
// The decorating scene behaviours' content.
#include "Game/Scene/Support/MeshEmitterEffect.h"
#include "Game/Scene/Support/RosterLineupBehaviour.h"
#include "Game/Scene/Support/DecorationNames.h"
// The scene support behaviours: movers, ribbons and arcs.
#include "Game/Scene/Effects/MeshMaterialEffectB.h"
#include "Game/Scene/Support/ChildPopper.h"
#include "Game/Scene/Support/CurveRibbonMesh.h"
#include "Game/Scene/Effects/ParticleMotion.h"
#include "Game/Scene/Effects/UnitHomingEffect.h"
#include "Game/Scene/SkillFx/SkillFxActorParts.h"
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"
#include "Game/Scene/SkillFx/SkillFxShots.h"
#include "Game/Scene/SkillFx/SkillFxVolleys.h"
#include "Game/Scene/Support/SineArcBehaviour.h"
// The field level's content.
#include "Game/Scene/Support/LevelNames.h"
// The equipment upgrade screen.
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (; *text != 0; ++text)
        narrow.push_back(static_cast<char>(*text));
    return narrow;
}

// The root of the prefab the build lists at the path (lower case), or null without exactly one.
VexraEngine::GameObject* PrefabRoot(ResourceManager* resources, const char* path)
{
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::Range range = resources->GetPathRange(core::string(path));
    if (range.second - range.first != 1)
        return nullptr;
    return static_cast<VexraEngine::GameObject*>(
        Scripting::WrapperForObject(ResolveInstanceID(range.first->object.GetInstanceID())));
}

// The root of the prefab at a resource path the game names (in any case), or null.
VexraEngine::GameObject* NamedPrefabRoot(ResourceManager* resources, std::string path)
{
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return PrefabRoot(resources, path.c_str());
}

// A widget's box (left, bottom, right, top) in the interface's units, its prefab's root at its place
// under the interface root and scaled by `rootScale`.
Vector4f WidgetBoxInInterface(NGUI::UIWidget* widget, VexraEngine::Transform* root, float rootScale)
{
    const Vector4f box = widget->get_drawingDimensions();
    float left = box.x, bottom = box.y, right = box.z, top = box.w;
    for (VexraEngine::Transform* at = widget->get_transform(); at != nullptr; at = at->get_parent())
    {
        const Vector3f position = at->get_localPosition();
        const Vector3f own = at == root ? Vector3f(rootScale, rootScale, rootScale) : at->get_localScale();
        left = position.x + own.x * left;
        right = position.x + own.x * right;
        bottom = position.y + own.y * bottom;
        top = position.y + own.y * top;
        if (at == root)
            break;
    }
    return Vector4f(std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top));
}

// The shipped popups: the first opener row of each popup id with the root of its prefab, for the
// ids that have one (EveryPopupIdHasItsPrefabButTheIdsLeftOut keeps the ids left out).
struct ShippedPopup
{
    const Game::PopupOpenerRow* row;
    VexraEngine::GameObject* prefab;
};
std::vector<ShippedPopup> ShippedPopups(ResourceManager* resources)
{
    std::vector<ShippedPopup> popups;
    std::set<int32_t> seen;
    for (int32_t i = 0; i < Game::GetPopupOpenerRowCount(); ++i)
    {
        const Game::PopupOpenerRow& row = Game::GetPopupOpenerRows()[i];
        if (!seen.insert(row.id).second)
            continue;
        if (VexraEngine::GameObject* prefab =
                NamedPrefabRoot(resources, Utf8Of(Game::PopupManager::PopupPrefabPath(row.id))))
            popups.push_back({&row, prefab});
    }
    return popups;
}

class GameBundleTest : public BindingsTest
{
protected:
    // The bundle is written once a process (by the first test of this or another suite that reads
    // it) and opened again by the others: every test reads it, none writes to it.
    void SetUp() override
    {
        BindingsTest::SetUp();
        AllObjects(m_Before);
        core::string error;
        ASSERT_TRUE(m_Bundle.OpenShared(core::string(VEXRA_GAME_SOURCES_DIR), error)) << error.c_str();
    }
    // What the test loaded goes before the next bundle's files get their ids: the prefabs' roots
    // (with their components and children), then the managers and assets, among them the
    // behaviours without a game object (the kit's atlases, one copy in each prefab's shared assets):
    // left alive, their ids were handed out again for the next bundle's objects.
    void TearDown() override
    {
        DestroyObjectsLoadedSince(m_Before);
        BindingsTest::TearDown();
        m_Bundle.Close();
    }
    static void AllObjects(std::set<int32_t>& ids) { CollectAllObjectIds(ids); }
    // The global managers' object of a manager slot (stored at path id slot + 1).
    template <class T>
    T* Manager(int32_t slot)
    {
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
            m_Bundle.Data("globalgamemanagers").c_str(), slot + 1);
        Object* object = Object::IDToPointer(id) != nullptr ? Object::IDToPointer(id) : ResolveInstanceID(id);
        return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
    }
    // The bundle's resource and tag managers set as the game's (false: the bundle lacks one).
    bool UseBundlesResourcesAndTags(ResourceManager*& resources, TagManager*& tags)
    {
        resources = Manager<ResourceManager>(kResourceManager);
        tags = Manager<TagManager>(kTagManager);
        if (resources == nullptr || tags == nullptr)
            return false;
        SetGameManager(kResourceManager, resources);
        SetGameManager(kTagManager, tags);
        return true;
    }
    SampleBundleFolder m_Bundle;
    std::set<int32_t> m_Before;
};
}  // namespace

TEST_F(GameBundleTest, EverySceneTheFlowNamesIsInTheBuildListWithTheTitleFirst)
{
    BuildSettings* settings = Manager<BuildSettings>(kBuildSettings);
    ASSERT_NE(settings, nullptr);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings->GetSceneIndex(core::string(Narrow(Game::FlowNames::kTitleScene).c_str())), 0);
    EXPECT_EQ(settings->GetSceneIndex(core::string(Narrow(Game::FlowNames::kScene1).c_str())), 0) << "scene 1 is the title";
    const char16_t* const scenes[] = {Game::FlowNames::kScene2, Game::FlowNames::kScene3, Game::FlowNames::kScene4,
                                      Game::FlowNames::kScene5, Game::FlowNames::kLoadingScene};
    for (const char16_t* scene : scenes)
        EXPECT_GT(settings->GetSceneIndex(core::string(Narrow(scene).c_str())), 0) << Narrow(scene);
    EXPECT_EQ(settings->GetSceneCount(), 7);
}

TEST_F(GameBundleTest, EveryPrefabPathHoldsItsRootAndTheFadeQuadHasItsRenderer)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    struct Prefab
    {
        const char16_t* path;
        const char* root;
        int children;
    };
    const Prefab prefabs[] = {
        {Game::FlowNames::kFadeQuadPrefab, "FadeQuad", 0},
        {Game::FlowNames::kLoadingCoverPrefab, "LoadingCover", 2},  // its pictures, its camera
        {Game::FlowNames::kBusyIndicatorPrefab, "BusyIndicator", 1},
        {Game::FlowNames::kOverlayPrefab, "Overlay", 1},
    };
    for (const Prefab& prefab : prefabs)
    {
        const std::string path = Narrow(prefab.path);
        SCOPED_TRACE(path);
        // Looked up as Resources.Load looks: the path folded to lower case.
        const ResourceManager::Range range = resources->GetPathRange(core::string(path.c_str()));
        ASSERT_EQ(range.second - range.first, 1);
        Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->Is<GameObject>());
        GameObject& root = *static_cast<GameObject*>(object);
        EXPECT_STREQ(root.GetName(), prefab.root);
        const Transform* transform = static_cast<const Transform*>(root.GetTransform());
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(static_cast<int>(transform->GetChildrenCount()), prefab.children);
    }
    // The fade quad is one renderer with one material (whose colour the fades write).
    const ResourceManager::Range fade =
        resources->GetPathRange(core::string(Narrow(Game::FlowNames::kFadeQuadPrefab).c_str()));
    GameObject& quad = *static_cast<GameObject*>(ResolveInstanceID(fade.first->object.GetInstanceID()));
    Renderer* renderer = quad.QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    // A path the build does not list has no entry.
    const ResourceManager::Range missing = resources->GetPathRange(core::string("Flow/NoSuchPrefab"));
    EXPECT_EQ(missing.first, missing.second);
}

// The message boxes' prefabs (one a kind, with the children the manager finds by name) and the
// language table (a row a key under its header) are resources of the bundle; the game's loader
// reads the table's keys in both languages.
// The build's resources stay on disk while the managers load: each loads, with what it references,
// when it is asked for by its path.
TEST_F(GameBundleTest, TheResourcesLoadWhenAskedForNotWithTheManagers)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    ASSERT_GT(resources->GetContainer().size(), 100u);
    size_t loaded = 0;
    for (const ResourceContainerEntry& entry : resources->GetContainer())
        loaded += Object::IDToPointer(entry.object.GetInstanceID()) != nullptr ? 1 : 0;
    EXPECT_EQ(loaded, 0u) << "of " << resources->GetContainer().size() << " resources";

    const ResourceManager::Range fade =
        resources->GetPathRange(core::string(Narrow(Game::FlowNames::kFadeQuadPrefab).c_str()));
    ASSERT_EQ(fade.second - fade.first, 1);
    Object* object = fade.first->object;
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->Is<GameObject>());
    Renderer* renderer = static_cast<GameObject*>(object)->QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(renderer->GetMaterial(0).GetIfLoaded(), nullptr) << "the prefab's material loads with it";
}

TEST_F(GameBundleTest, TheBoxesAndTheLanguageTableAreResourcesWithTheirParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    struct Prefab
    {
        const char* path;
        std::set<std::string> children;
    };
    const Prefab prefabs[] = {
        {"UI/MessageBox/MessageBox0", {"Bar", "Message"}},
        {"UI/MessageBox/MessageBox1", {"Window", "Message", "FirstButton"}},
        {"UI/MessageBox/MessageBox2", {"Window", "Message", "FirstButton", "SecondButton"}},
        {"UI/MessageBox/MessageBox3", {"Window", "Message", "Detail", "Extra", "FirstButton", "SecondButton"}},
        {"UI/MessageBox/MessageBox4", {"Window", "Message", "Progress", "FirstButton", "SecondButton"}},
        {"UI/Popups/Popup45", {"Buttons", "Window", "Backdrop"}},
        {"UI/Popups/Popup10", {"FirstCards", "SecondCards", "Submit", "Title", "Name", "Extra", "Window", "Backdrop"}},
        {"UI/Popups/Popup44", {"List", "TabBar", "AccountRow", "Window", "Backdrop"}},
        {"UI/Popups/Popup37", {"Scroll", "Close", "Window", "Templates", "Backdrop"}},
        // The progress and item row.
        {"UI/Misc/DataRow", {"Progress", "ItemA", "ItemB"}},
        {"UI/Popups/Popup64", {"FirstLink", "SecondLink", "FirstConfirm", "SecondConfirm", "Window", "Backdrop"}},
        {"UI/Popups/Popup998", {"Message", "Close", "Window", "Backdrop"}},
        {"UI/OptionsScreen", {"Tabs", "TabBar", "Window", "Close"}},
        {"UI/Guide/GuideRoot", {"PointerBox", "Shade", "Message", "SkipButton"}},
        {"UI/Guide/FocusMask", {"Shade", "Frame"}},
        {"UI/LocalizationStart", {"FontSize"}},
        {"UI/Localization",
         {"Restricted", "BackKey", "TitleState1", "TitleState1Failed2", "TitleState1Failed3",
          "TitleState1Failed4", "ServerError102", "SceneLoadFailed", "SceneTitleFailed", "ServerError104", "ServerError10000", "ServerSessionError", "ServerConnectionLost",
          "ServerReconnectFailed", "ServerTooManyPending", "TitleState2", "TitleState3", "TitleState4", "TitleState5",
          "TitleAccountCode",
          "SignInDevice", "SignInAccount", "NameEntryFirst", "NameEntrySecond", "NameEntry20001", "NameEntry20002",
          "NameEntry20003", "NameEntry20004", "AccountNotSelectable", "AccountType1", "AccountType2", "AccountType3",
          "HelpTitle", "HelpLine2", "HelpLine3", "OptionsLinkState", "SavedNotice", "ChoiceMessage", "TimedMessage",
          "TimedFirst", "TimedSecond", "CoinShortage", "GemShortage", "NoticeFormat101", "NoticeFormat102",
          "NoticeFormat103", "NoticeFormat104", "NoticeRarity1", "NoticeRarity2", "NoticeRarity3", "NoticeRarity4",
          "NoticeRarity5", "NoticeCount", "LanguageTitle", "FieldLeave", "NoRouteTitle", "NoRoute",
          "TargetOutTitle", "TargetOut", "TargetEmptyTitle", "TargetEmpty", "TargetMoveTitle", "TargetMove",
          "GoalLockedTitle", "GoalLocked", "StageClosing", "HudPlayBusy", "HudFixedItemConfirm", "HudFixedItemNone",
          "HudItemPurchase", "HudAutoLabelOn", "HudAutoLabelOff", "HudAutoNoEntries",
          "Popup83Countdown", "QuantityTitle", "TextEntryTitle",
          "TextEntryEmpty", "SwitchOn", "SwitchOff", "SwitchItemSale", "SwitchCombine", "SwitchEquipmentSale",
          "SwitchSummary", "SwitchGrades", "CodePickerTitle", "ItemLevelUp", "ItemCompare", "ItemLevelEffect",
          "ItemLevelSteps", "ItemCompareFirst", "ItemCompareSecond", "ItemCaptionSpecial", "StatName1", "StatName2",
          "StatName3", "StatName4", "StatName5", "ValueChangeUp", "ValueChangeDown", "CombineNotOwned",
          "CombineMaxLevel",
          "PanelUnknown", "PanelStatus", "PanelRequiredLevel", "PanelSpecial", "PanelOwned", "PanelUsable",
          "PanelUsage1", "PanelUsage2", "SellEquipment", "SellItem", "PanelLocked", "CannotSell", "Unequip",
          "ListFull", "NoRecipe", "CannotCombine", "CurrencyCoin", "CurrencyGem", "Piece210003Name",
          "Piece210211Name", "Piece210002Name", "Category200002", "Item203001Name", "Item203001Desc", "ProgressCardStep",
          "RewardCurrencyA", "RewardCurrencyB", "RewardStamina", "RewardPoints", "Equipment210001Name",
          "Character100002Name", "Class101014Name", "Character100002Intro", "Character100900Name", "Class101001Name",
          "Character100900Intro", "BondBonus130021Name", "BondBonus130021Value", "RevealBandValue",
          "BonusToastLevel", "BonusToastItem", "BonusToastAmount",
          // The test skill's texts, the battle's number styles and refused actions' notices.
          "TestSkillTitle", "TestSkillDescription", "TestSkillAction", "NumberNormal", "NumberMissed", "NumberCritical", "NumberHalved", "NumberAbsorbed", "NoticeCost",
          "NoticePending", "NoticeNoTarget", "NoticeBlocked",
          // The reward and result screens'.
          "ChatChannelJoined", "ChatChannelTitle", "TimedRewardTitle", "TimedRewardRequirement", "TimedRewardTimeLeft",
          "TimedRewardNotYet", "CombineStockNormal", "CombineStockShortage", "CombineNoRecipe", "CombineUnusable",
          "BattleResultWon", "BattleResultLost", "BattleResultPrompt",
          // The hub menu's lock texts and page messages, and the notice list's empty notice.
          "HubLevelLock", "HubAreaLock", "HubLevelButton", "HubNoUnits", "HubUnitAway", "HubPartyResting",
          "HubPage3Blocked", "HubPage3Areas", "HubPage99", "HubTicketNotice", "HubPrompt", "HubUnitTired", "NoticeListEmpty",
          // The field HUD's labels.
          "FieldAutoTitle", "FieldAutoTitleFirst", "FieldAutoText", "FieldEventNotice", "FieldStageBonus",
          // The field service panels' titles, buttons and messages.
          "FieldShopTitle", "FieldOfferTitle", "FieldCraftTitle", "FieldUpgradeTitle", "FieldExchangeTitle", "FieldBuy",
          "FieldCraftButton", "FieldExchangeButton", "FieldUpgradeButton", "FieldStorageFull", "FieldPotion",
          "FieldPotionDesc", "FieldEther", "FieldEtherDesc",
          // The battle's turn messages and its flow's questions and notices.
          "BattleAutoPlayGoesOn", "AutoPlayStalled", "AutoPlayUnitLost", "AutoPlayStopRate", "BattleRetireConfirm",
          "FieldContinueConfirm", "BattleTurnMessage1", "BattleTurnMessage2", "BattleTurnMessage3", "BattleSecondKindName",
          // The field HUD's menu button, then the stage menu's note and questions.
          "FieldMenuCaption", "PlayMenuNote", "PlayMenuContinue", "PlayMenuEndEvent", "PlayMenuEndPlay", "PlayMenuNoItem",
          // The hit numbers' words and the stage status line's texts.
          "HitWordCritical", "HitWordMiss", "HitWordAbsorb", "StageStatusLeave", "StageStatusBonus",
          "StageStatusContinue", "StageStatusNoEntry", "StageStatusState2", "StageStatusState3",
          // The inventory's refusals, questions and labels.
          "InvLocked", "InvSellConfirm", "InvCannotJoin", "InvNoUnitCanEquip", "InvNoUnit", "InvCannotEquipNow",
          "InvReplace", "InvCannotRemove", "InvEquipped", "InvCannotSell", "InvCannotUseNow", "InvToLevel",
          "InvMaximum", "InvMaterialsUnsellable",
          // The unit list's and the timer boost's.
          "UnitListTitle0", "UnitListTitle1", "UnitListTitle2", "UnitListTitle4", "UnitListTitle5",
          "UnitListTitle6", "UnitListTitleRelease", "UnitListEmpty", "UnitListAdd", "UnitListRemove",
          "UnitListDetail", "UnitListAutoFill", "UnitListClear", "UnitListLevelUp", "UnitListRelease",
          "UnitListClose", "UnitListMode", "UnitListExpand", "UnitListLevelMax", "UnitListNextLevel",
          "UnitSortLevel", "UnitSortRank", "UnitSortClass", "UnitSortParty", "UnitSortState", "UnitListBusy",
          "UnitListCannotJoin", "UnitListUnavailable", "UnitListSameCharacter", "UnitListPartyFull",
          "UnitListNotReady", "UnitListLocked", "UnitListOnTimer", "UnitListInParty", "UnitListLevelTooLow",
          "UnitListTimerRefused", "UnitListLevelUpQuestion", "UnitListNothingPicked", "UnitListReleaseNothing",
          "UnitListReleaseQuestion", "UnitListReleaseHighRank", "UnitListNoFreeSlot", "UnitListLeaveParty",
          "UnitTimerFinished", "UnitTimerDaysHours", "UnitTimerHoursMinutes", "UnitBoostHours", "UnitBoostDays",
          "UnitBoostCountdownHms", "UnitBoostCountdownDhm", "UnitBoostUse", "UnitBoostFinish", "UnitBoostConfirm",
          "UnitBoostShort", "UnitBoostFinishQuestion", "UnitDispatchSlotBuy",
          // The party hazard's title and share.
          "HazardTitle", "HazardShare",
          // The character collection's entry list.
          "EntryListOwnEntry", "EntryListLimitReached", "EntryListEmpty",
          // Popup 15's and the special stage panel's.
          "PartyOption0", "PartyOption1", "PartyOption2", "PartyOption3", "PartyOptionFormat", "SharedProgressFormat",
          "PartyRecordNumber", "PartyRecordTitle", "PartyRecordInfo", "PartyRecordReset", "SpecialStageTitle",
          "SpecialStageUseOne", "SpecialStageNoneHeld", "SpecialStageRequirement", "SpecialStageStartFailed",
          "SpecialStageUnitNotReady"}},
        {"UI/Acquisition/Row", {"Cards"}},
        {"UI/Acquisition/Card", {"Icon", "Amount", "Name", "Badge", "Frame"}},
        {"UI/Acquisition/BonusToast", {"Source", "Reward", "Back"}},
        {"UI/Acquisition/FloatingRewards", {"Entry"}},
        {"UI/Popups/Popup18", {"Picture", "Info", "Intro", "Flash", "PointsBlock", "Frame", "Backdrop"}},
        {"UI/Popups/Popup58", {"FirstBurst", "SecondBurst", "Backdrop"}},
        // The effect popups 43 and 60 and the dialogue presenter.
        {"UI/Popups/Popup43", {"OpenBurst", "MainPicture", "AltPicture", "Count", "Success", "Failure", "Backdrop"}},
        {"UI/Popups/Popup60", {"OpenBurst", "Reveal", "Name", "Backdrop"}},
        {"UI/Popups/Popup4", {"NarrationPanel", "DialogueBox", "PlainPanel", "ResultPanel", "Arrow", "TapArea"}},
        {"UI/Hud/ItemBar", {"Row", "Tray", "OpenButton", "ItemPicker"}},
        {"UI/Hud/Gauge", {"GaugeButton", "GaugeState", "GaugeExtra"}},
        {"UI/Hud/GaugeStop", {"StopBar", "StopButton", "StopBarButton"}},
        {"UI/DetailPanel",
         {"Frame", "CloseButton", "ActionRow", "SideColumn", "LockBadge", "Dimmer", "Name", "Stats", "Description", "Info1",
          "Info2", "Icon", "Tint", "Marker1", "Marker2"}},
        {"UI/Hud/UnitPanel", {"Full", "Reduced", "LevelLabel"}},
        {"UI/Hud/EventCount", {"EventButton", "EventCountLabel"}},
        {"UI/Hud/CardCounter", {"CounterLabel", "Badge", "CounterButton"}},
        {"UI/Hud/CardNotice", {"Message", "NoticeButton"}},
        {"UI/Hud/TimedNotice", {"TimedNoticeText", "TimedNoticeBack"}},
        {"UI/Hud/EntryButtons", {"Entry1", "Entry2"}},
        {"UI/NoticeBannerA", {"Content"}},
        {"UI/Hud/StatusPanel", {"StatusLevel", "StatusXp", "StatusText", "StatusBadge", "StatusButton"}},
        {"UI/Hud/ProfilePanel",
         {"CurrencyButton1", "CurrencyButton2", "ProfileSpare", "Counter1Label", "Counter2Label",
          "Counter3Label"}},
        {"UI/Hud/MenuBar", {"Entry0", "Entry1", "Entry2", "Entry3", "Entry4", "Entry5"}},
        {"UI/Hud/SizeToggle", {"SizeHelp", "SizeButton"}},
        {"UI/Hud/PopupButtonPanel", {"PopupPanelButton"}},
        {"UI/Hud/MapPanel", {"Map", "MapButton", "MapCounts"}},
        {"UI/Hud/Banner", {"BannerText", "BannerBack"}},
        {"UI/Hud/TextBox", {"TextBoxLine"}},
        {"UI/Hud/Overlay", {}},
        {"UI/Hud/SideMenu", {"SideButtons", "SideBackground"}},
        {"UI/Hud/TabBar", {"Tab"}},
        {"UI/Hud/GridScroll", {"GridItems"}},
        {"UI/Popups/Popup26", {"MessageInput", "SendButton", "ChannelTitle", "ChatLog", "ChannelBox", "Window", "Backdrop"}},
        {"UI/Popups/Popup61", {"Title", "Progress", "Slots", "TimeLeft", "Remaining", "Window", "Backdrop"}},
        {"UI/Popups/Popup71", {"Body", "Close", "Window", "Backdrop"}},
        {"UI/Popups/Popup38", {"Grid", "Window", "Backdrop"}},
        // The result popups.
        {"UI/Popups/Popup34", {"SlotRow", "CloseGroup", "LevelGroup", "UnitSlot", "RevealIntro", "Backdrop"}},
        {"UI/Popups/Popup66", {"Stage", "Content", "Backdrop"}},
        {"UI/Popups/Popup77", {"Window", "ItemGroup", "ValueGroup", "Note", "CloseButton", "Backdrop"}},
        {"UI/Popups/Popup32", {"Window", "ItemGroup", "ValueGroup", "Note", "CloseButton", "Backdrop"}},
        {"UI/Popups/Popup81", {"LevelArea", "GaugeArea", "Title", "Switch", "Kind1", "Kind2", "Settings", "Window", "Backdrop"}},
        {"UI/PlayMenu/PlayMenu", {"Note", "EndPlay", "UseItem", "Leave", "Retry", "Check", "Close", "Window", "Backdrop"}},
        {"UI/RankedEvent/RankedEventRewardPanel", {"List", "Tab0", "Tab1", "Tab2", "Back"}},
        {"UI/RankedEvent/RankedEventHistoryPanel", {"List", "Claims", "Back"}},
        {"UI/Popups/Popup23",
         {"ListRoot", "PartyPanel", "TimerPanel", "LevelUpPanel", "ReleasePanel", "Title", "Count", "SortBar",
          "ActionMenu", "CloseButton", "ModeButton", "ExpandButton", "Window", "Templates", "Backdrop"}},
        {"UI/Popups/Popup14",
         {"Countdown", "Held", "Selected", "Amount", "MinusButton", "PlusButton", "UseButton", "FinishButton",
          "Window", "Backdrop"}},
        {"UI/Hub/NoticeList", {"Backdrop", "Close", "Frame", "Templates", "Window"}},
        {"UI/Dispatch/DispatchScreen", {"Dispatch", "Templates"}},
        {"UI/Dispatch/FeatureGrid", {"Grid", "Templates"}},
        {"UI/Popups/Popup31", {"Now", "Next", "Cost", "Name", "Window", "Previous", "NextButton", "Upgrade", "GetMore", "Backdrop"}},
        // The unit growth popups: the class change list, promotion and the level cap.
        {"UI/Popups/Popup24",
         {"Body", "Header", "ClassLabel", "Filter0", "Filter1", "Filter2", "GuideTargetA", "GuideTargetB", "Window",
          "Templates", "Backdrop"}},
        {"UI/Popups/Popup57", {"Ranks", "Cost", "Promote", "Window", "Backdrop"}},
        {"UI/Popups/Popup13", {"Caps", "CapCost", "UnitView", "Raise", "Window", "Backdrop"}},
        // The recruitment screen: the slot panel, the unit picker and the assignment's effects.
        {"UI/Character/RecruitmentScreen",
         {"SlotPanel", "PickerPanel", "EmptyNotice", "ChangeMarker", "PriceBalloon", "Templates"}},
        {"UI/BattleResult",
         {"Sides", "Header", "Spacer", "PlayerName", "OpponentName", "PlayerCode", "OpponentCode", "Prompt",
          "EntryTemplate"}},
        // The developer command panel.
        {"UI/Developer/DebugCommandPanel",
         {"Root", "Equipment", "Materials", "Items", "GrantCoins", "GrantGems", "FillBox", "ReturnToStart", "CommandBox",
          "Send", "Window"}},
        // The look panel and the reward inbox.
        {"UI/Popups/Popup73", {"LookFrame", "Buttons", "Footer", "Templates", "Backdrop"}},
        {"UI/Popups/Popup25", {"ListFrame", "Tabs", "Count", "GuideTarget", "ClaimAll", "Templates", "Window", "Backdrop"}},
        // The route map and the field's grid map.
        {"UI/RouteMap/RouteMap",
         {"RouteNodes", "RouteWindow", "Title", "Marker", "SceneButton", "EndPlayButton", "RouteTemplates"}},
        {"UI/Field/FieldGridMap", {"FieldGrid"}},
        // The skill inheritance panel.
        {"UI/Popups/Popup12", {"Window", "Header", "Body", "Empty", "GuideTarget", "CloseButton", "Templates", "Backdrop"}},
        // The skill list.
        {"UI/Popups/Popup11",
         {"LevelRow0", "LevelRow1", "SlotRoot", "UnitName", "SkillName", "PowerLabel", "NumberHolder", "RateLabel",
          "CostBlock", "LockBlock", "LevelUpButton", "ResetButton", "NextButton", "PrevButton", "CloseButton",
          "SkillGuideTargetA", "SkillGuideTargetB", "Window", "Backdrop"}},
    };
    // The guides' texts written by hand (Samples/Game's guide rows), on top of the table's other
    // rows; the pages Tools/MasterData/gen/GuideTexts.py writes ("Guide<kind name><page>",
    // "Guide<kind name>Complete") are added below.
    const std::set<std::string> guideRows = {
        "GuideHeading", "GuideCompleteHeading", "GuideSkip", "GuideHub", "GuideHub1", "GuideHubComplete",
        "GuideMenuBar", "GuideMenuBarComplete", "GuideMapPanel", "GuideMapPanelComplete", "GuideTabBar",
        "GuideTabBarComplete", "GuideCounters", "GuideCountersComplete", "GuideStatusPanel",
        "GuideStatusPanelComplete", "GuideItemBar", "GuideItemBarComplete", "GuideBattle",
        "GuideBattleComplete", "GuideStageIntro", "GuideStageIntroComplete", "GuideWalk", "GuideWalkComplete",
        "GuideSkill", "GuideSkillComplete", "GuideRecruit", "GuideRecruitComplete", "GuideCharacterPoints1",
        "GuideAutoPlay", "GuideAutoPlayComplete"};
    // The dispatch and feature screens' texts (Samples/Game's rows for Game/UI/Screens/Dispatch).
    const std::set<std::string> dispatchRows = {
        "DispatchCount", "TimeDaysHours", "TimeHoursMinutes", "TimeMinutes", "TimeSeconds",
        "TimeMinutesSeconds", "DispatchTimerSeconds", "DispatchLevelTimerSeconds", "DispatchRequiredUnits",
        "DispatchSummary", "DispatchSummaryFormat", "DispatchRunning", "DispatchDone", "DispatchRefreshFree",
        "DispatchRefreshTicket", "DispatchRefreshPaid", "DispatchActionA", "DispatchActionB",
        "DispatchNotAvailable", "DispatchNoneLeft", "DispatchUnitUnavailable", "DispatchSelectionFull",
        "DispatchUnitCannotGo", "DispatchNotEnough", "DispatchStartFailed", "MissionParam1", "MissionParam2",
        "MissionParam3", "StatParam1", "StatParam2", "StatParam3", "Mission51", "Mission52", "Mission53",
        "Mission54", "FeatureNotBuilt", "FeatureRequired", "FeatureCount", "FeatureUnlock", "FeatureTooLow",
        "FeatureMax", "FeatureNeeded", "FeatureUpgrade", "FeatureShort", "FeatureUpgraded", "FeatureSource",
        "DispatchNoMissions", "DispatchNoUnits", "MissionBonusFormatA", "MissionBonusFormatB", "ClassName101014"};
    // Every feature row's name and effect format (ids 501001 to 501063).
    std::set<std::string> featureRows;
    for (int id = 501001; id <= 501063; ++id)
    {
        featureRows.insert("Feature" + std::to_string(id) + "Name");
        featureRows.insert("Feature" + std::to_string(id) + "Effect");
    }
    // The character group screens' texts (Samples/Game's rows "Group000" on, for
    // Game/UI/Screens/CharacterGroups): 23 messages and labels, then each group's texts.
    std::set<std::string> groupRows;
    for (int i = 0; i < 323; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Group%03d", i);
        groupRows.insert(name);
    }
    // The battle talks' lines: a row for each line of each talk row (417001 to 417030, lines 1 to 4).
    std::set<std::string> talkRows;
    for (int row = 417001; row <= 417030; ++row)
        for (int line = 1; line <= 4; ++line)
            talkRows.insert("TalkLine" + std::to_string(row) + "_" + std::to_string(line));
    for (const Prefab& prefab : prefabs)
    {
        SCOPED_TRACE(prefab.path);
        const ResourceManager::Range range = resources->GetPathRange(core::string(prefab.path));
        ASSERT_EQ(range.second - range.first, 1);
        Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->Is<GameObject>());
        const Transform* transform = static_cast<const Transform*>(static_cast<GameObject*>(object)->GetTransform());
        ASSERT_NE(transform, nullptr);
        std::set<std::string> children;
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            children.insert(transform->GetChild(i).GetGameObjectPtr()->GetName());
        std::set<std::string> expected = prefab.children;
        if (std::string(prefab.path) == "UI/Localization")
        {
            expected.insert(guideRows.begin(), guideRows.end());
            expected.insert(talkRows.begin(), talkRows.end());
            expected.insert(dispatchRows.begin(), dispatchRows.end());
            expected.insert(featureRows.begin(), featureRows.end());
            // The unit detail popup's texts.
            const std::set<std::string> unitDetailRows = {
                "UnitDetailCaption", "UnitDetailNextLevel", "UnitDetailUnitStateM2", "UnitDetailUnitStateM1",
                "UnitDetailUnitState0", "UnitDetailUnitState1", "UnitDetailUnitState2", "UnitDetailTimerRunning",
                "UnitDetailTimerIdle", "UnitDetailTimerHint", "UnitDetailMsgUnitDetailNoGrowthPoints",
                "UnitDetailMsgUnitDetailResetLevel", "UnitDetailMsgUnitDetailGrowthReset",
                "UnitDetailMsgUnitDetailSkillReset", "UnitDetailMsgUnitDetailGrowthResetDone",
                "UnitDetailMsgUnitDetailSkillResetDone", "UnitDetailMsgUnitDetailHire",
                "UnitDetailMsgUnitDetailLocked", "UnitDetailMsgUnitDetailRelease", "UnitDetailMsgUnitDetailFeed",
                "UnitDetailMsgUnitDetailRankTooHigh", "UnitDetailMsgUnitDetailNotAvailable", "UnitDetailConfirm",
                "UnitDetailCancel", "UnitDetailReset", "UnitDetailEntries", "UnitDetailRelease", "UnitDetailFeed",
                "UnitDetailRecords", "UnitDetailList", "UnitDetailValues", "UnitDetailBoard", "UnitDetailPoints", "UnitDetailNoSkill",
                "UnitDetailTabStatus", "UnitDetailTabSkills", "UnitDetailTabEquipment"};
            expected.insert(unitDetailRows.begin(), unitDetailRows.end());
            // The unit detail's skills and equipment tabs' texts.
            const std::set<std::string> unitDetailTabRows = {
                "UnitDetailSkills", "UnitSkillPassiveLeader", "UnitSkillPassive", "UnitSkillActive", "UnitSkillLocked",
                "UnitSkillOpenSlot", "UnitEquipReplace", "UnitEquipWrongCategory", "UnitEquipRequirement",
                "UnitEquipSlotInUse", "UnitEquipDone", "UnitEquipClassMismatch", "UnitDetailEquip", "Skill312269Name",
                "Skill312269Desc"};
            expected.insert(unitDetailTabRows.begin(), unitDetailTabRows.end());
            expected.insert(groupRows.begin(), groupRows.end());
            // The placement board's drop messages.
            expected.insert({"PlacementDropNoCell", "PlacementDropRefused"});
            // The field events' messages (the full storage's stop, the video offer).
            expected.insert({"StorageFullMessage", "VideoBonusOffer"});
            // The exchange confirmation's texts (popup 59) and the exchange popup run's rows.
            expected.insert({"ExchangeTotalLimit", "ExchangePeriodLimit", "ExchangeLimitA", "ExchangeLimitB",
                             "ExchangeDone", "ExchangeFailed", "ExchangeNoVideo", "CurrencyTitle", "CurrencyInfo",
                             "OneTimeFormat", "ShopStarterName", "ShopStarterText", "ShopStarterDetail", "ShopCoinTradeName", "ExchangeRunStepTitle", "ExchangeRunStepText", "ExchangeRunPackTitle",
                             "ExchangeRunPackText"});
            // The guided introductions: the two tracks' steps, captions, area numbers, the go
            // button, the fix-party message and the hub buttons the tracks unlock.
            for (int track = 1; track <= 2; ++track)
                for (int step = 0; step <= (track == 1 ? 36 : 26); ++step)
                    expected.insert("GuideT" + std::to_string(track) + "S" + std::to_string(step));
            for (int area = 1; area <= 10; ++area)
                expected.insert("GuideAreaNumber" + std::to_string(area));
            expected.insert({"GuideCaptionA", "GuideCaptionB", "GuideCaptionC", "GuideGo", "GuideFixParty",
                             "HubButtonTrack1", "HubButtonTrack2"});
            // The hub's hour-item popup's messages.
            expected.insert({"HourItemShort", "HourItemEnough"});
            // The dialogue presenter's story fixture, its ranks and choices, and popup 60's name of 7.
            for (int line = 1; line <= 10; ++line)
                expected.insert("Dialogue" + std::to_string(line) + "Text");
            expected.insert({"Dialogue2Name", "Dialogue3Name", "Dialogue4Name", "Dialogue5Name", "Dialogue8Name",
                             "Dialogue10Name", "DialogueRank1", "DialogueRank2", "DialogueRank3", "DialogueRank4",
                             "DialogueRank5", "DialogueRankNone", "DialogueChoiceA", "DialogueChoiceB", "EffectName7"});
            // The result popups' labels and messages.
            expected.insert({"UnitRevealClose", "ResultPresenterReward", "ResultItemsTitle", "ResultValuesTitle",
                             "ResultNote", "PresenterNotice", "PresenterNoEntry"});
            // The hub's sortie check's refusals.
            expected.insert({"HubSortieNoLeader", "HubSortieNoUnit", "HubSortieAway"});
            // The shop's countdown formats, term-over text, notice and confirmations.
            expected.insert({"ShopTimeHours", "ShopTimeMinutes", "ShopTimeSeconds", "ShopTimeDays", "ShopTermOver",
                             "ShopUnavailable", "ShopTermPurchase", "ShopTermRenewal", "ShopEntryCounter"});
            // The character board's, the prize boxes' and the combine popup's messages.
            expected.insert({"BoardLevelNone", "BoardNotAvailable", "BoardPreviousRow", "BoardMaxLevel",
                             "BoardMaterialShort", "PrizeBoxTitleSuffix", "PrizeBoxTier0", "PrizeBoxTier1",
                             "PrizeBoxStorageFull", "PrizeBoxNoTicket", "PrizeBoxConfirmReset",
                             "PrizeBoxNothingToReset", "PrizeBoxResetDone", "PrizeBoxEmpty", "CombineStorageFull"});
            // The equipment upgrade screen's texts.
            expected.insert({"EquipTitleEnhance", "EquipTitleReroll", "EquipCaptionMaterial", "EquipCaptionReroll",
                             "EquipButtonEnhance", "EquipButtonReroll", "EquipChance1", "EquipChance2", "EquipChance3",
                             "EquipChance4", "EquipHintEnhance", "EquipHintReroll", "EquipChooseMaterial", "EquipGain",
                             "EquipSpecialPiece", "EquipNoSlot", "EquipMaterialFirst", "EquipBaseFirst", "EquipMaxLevel",
                             "EquipCannotReroll", "EquipRerollShort", "EquipEnhanceConfirm", "EquipRerollConfirm",
                             "EquipEnhanceSuccess", "EquipEnhanceFailure", "EquipRerollDone"});
            // The effect text of every skill the equipment skill pools give.
            for (Game::SkillPoolRecord* pool : *Game::MasterDataRegistry::get_Instance()->get_SkillPoolTable()->GetAll())
                if (pool->skillId != 0)
                    expected.insert("Skill" + std::to_string(pool->skillId) + "Effect");
            // The reward inbox's and the look panel's texts (popups 25 and 73).
            expected.insert({"InboxEmpty", "InboxEmptyInPlay", "InboxNoLimit", "TimeLeftDaysHours",
                             "RewardCannotReceive", "InboxTabRewards", "HubNotices", "InboxTabBadges", "InboxClaimAll", "InboxClaim",
                             "LookApply", "LookPackShop", "LookWrongPlace"});
            // The unit growth popups' (24, 57 and 13) messages, confirmations and captions.
            expected.insert({"ClassLevelTooLow", "ClassAlreadyCurrent", "ClassChangeConfirm", "ClassRequiredLevel",
                             "RequestInProgress", "PromotionCapNotFull", "PromotionGoToCap", "PromotionLevelNotFull",
                             "PromotionConfirm", "LevelCapHighest", "LevelCapFull", "LevelCapGoToPromotion",
                             "LevelCapConfirm"});
            // The daily reward and task screen's tabs, titles, notices, row texts and sample tasks.
            expected.insert({"DailyTab0", "DailyTab1", "DailyTab2", "DailyTab3", "DailyTabTitle0", "DailyTabTitle1",
                             "DailyTabTitle2", "DailyTabTitle3", "DailyResetTime", "DailyAlreadyClaimed",
                             "TaskInProgress", "TaskCompleted", "TaskProgressFormat", "TaskClaim", "Task7001Name",
                             "Task7001Desc", "Task7001Note", "Task7002Name", "Task7002Desc", "Task7002Note",
                             "TaskTarget1"});
            // The special stage's ticket item's name and description.
            expected.insert({"SpecialStageTicketName", "SpecialStageTicketDesc"});
            // The skill inheritance panel's (popup 12) messages and the names its run shows.
            expected.insert({"SkillInheritNone", "SkillInheritLearnt", "SkillInheritOneActive", "SkillInheritConfirm",
                             "SkillInheritDone", "SkillInheritClass", "SkillInheritSkillA", "SkillInheritSkillB",
                             "SkillInheritSkillC"});
            // The skill list's texts.
            expected.insert({"SkillSlotLocked", "SkillLevelMax", "SkillLevelUpShort", "SkillLevelUpDone",
                             "SkillLevelUpFailed", "SkillResetLevelLow", "SkillResetConfirm", "SkillResetResult"});
            // The progress row's message and the hub captions the language list switches.
            expected.insert({"DataRowNoneOwned", "HubCaption0", "HubCaption1", "HubCaption2", "HubCaption3"});
            // The screens' captions: the sign-in and name entry popups, the options screen's
            // controls, buttons, tabs and regions, and the captions the panels store.
            expected.insert({"SignInTitle", "NameEntrySubmit", "OptionsNotices", "OptionsCameraEffect",
                             "OptionsLowFrameRate", "OptionsHalfResolution", "OptionsMusicVolume",
                             "OptionsEffectVolume", "OptionsVoiceVolume", "OptionsLinkKind3", "OptionsLinkKind2",
                             "OptionsLinkKind4", "OptionsReset", "OptionsLanguage", "OptionsFlag",
                             "OptionsTabSettings", "OptionsTabProfile", "OptionsTabAccount", "OptionsRegionKR",
                             "OptionsRegionFR", "OptionsRegionNL", "OptionsRegionPT", "OptionsRegionES",
                             "OptionsRegionJP", "OptionsRegionCN", "OptionsRegionTW", "OptionsRegionTH",
                             "OptionsRegionVN", "DetailCaptionInfo", "DetailCaptionDetail", "DetailCaptionRemove",
                             "DetailCaptionStore", "DetailCaptionTakeOut", "DetailCaptionUse", "DetailCaptionCount",
                             "DetailCaptionDone", "DetailCaptionSell", "DetailCaptionCombine", "DetailCaptionEquip",
                             "PlacementName", "PlacementDescription", "StageClearTitle", "LevelPrefix", "SideMenu0",
                             "SideMenu1", "SideMenu2", "SideMenu3", "SideMenu4", "SideMenu5", "SideMenu6",
                             "SideMenu7", "SideMenu8", "GradeN", "GradeR", "GradeSr", "GradeSsr", "GradeUr"});
            // The recruitment screen's labels, messages, affinities and candidates' names.
            expected.insert({"RecruitTicketCount", "RecruitTicketWaitMinSec", "RecruitTicketWaitSec",
                             "RecruitLevelFormat", "RecruitAssignsLeft", "RecruitRefreshConfirm",
                             "RecruitRefreshConfirmRare", "RecruitRefreshNoTicket", "RecruitBuyConfirm",
                             "RecruitPriceLowered", "RecruitPriceUnchanged", "RecruitChooseUnit", "RecruitCannotAssign",
                             "RecruitResult1", "RecruitResult2", "AffinityBest", "AffinityGood", "AffinityFair",
                             "AffinityPoor", "Recruit100002Name", "Recruit100005Name"});
            // The names of the leaders a new player starts with.
            expected.insert({"Starter100000Name", "Starter100001Name", "Starter100000Text", "Starter100001Text",
                             "Starter100000Intro", "Starter100001Intro"});
            // The area select's and the step mission's texts (popups 5 and 89).
            expected.insert({"AreaSelectTitleMain", "AreaSelectTitleSpecial", "AreaSelectSwitchSpecial",
                             "AreaSelectSwitchMain", "AreaSelectRequiredLevel", "AreaSelectPartyLimit",
                             "AreaSelectNumber", "AreaSelectGroup", "AreaSelectOffline", "AreaSelectLocked",
                             "AreaSelectNotYet", "AreaSelectCleared", "AreaSelectLevelMessage",
                             "AreaSelectLevelCaption", "AreaSelectOwnCharacter", "AreaSelectPartyLimitMessage",
                             "AreaSelectPartyOrder", "AreaSelectPartyConfirm", "AreaSelectPendingPlay", "AreaSelectUnitNotReady",
                             "AreaSelectStartFailed", "AreaName1", "AreaName2", "AreaName3", "AreaName4", "AreaName5",
                             "AreaGroup1", "AreaGroup2", "AreaGroup3", "AreaGroup4", "StepMissionInProgress",
                             "StepMissionRewardReady", "StepMissionCleared", "StepMissionPartyNotice",
                             "AreaSpecialName1001", "AreaSpecialName1002", "AreaSpecialName1003",
                             "AreaSpecialName1004", "AreaSpecialName1005", "AreaSpecialName1006",
                             "AreaSpecialName1007", "AreaSpecialName1008", "AreaSpecialName1009",
                             "AreaSpecialName1010", "AreaSpecialName1011", "AreaSpecialName1012",
                             "AreaSpecialName1013", "AreaSpecialName1014", "AreaSpecialName1015"});
            // The buttons' and tabs' captions.
            expected.insert({"CaptionAccountTab0", "CaptionAccountTab1", "CaptionButtonBack", "CaptionButtonCancel",
                             "CaptionButtonClaim", "CaptionButtonClose", "CaptionButtonConfirm", "CaptionButtonDetails",
                             "CaptionButtonGo", "CaptionButtonHelp", "CaptionButtonInfo", "CaptionButtonLevelUp",
                             "CaptionButtonNext", "CaptionButtonOk", "CaptionButtonPrevious", "CaptionButtonReset",
                             "CaptionButtonSave", "CaptionButtonSend", "CaptionButtonStart", "CaptionButtonStop",
                             "CaptionChatJoin", "CaptionClassFilter0",
                             "CaptionClassFilter1", "CaptionClassFilter2", "CaptionCollectionEntries",
                             "CaptionDebugCommand", "CaptionDebugEquipment", "CaptionDebugFillBox",
                             "CaptionDebugGrantCoins", "CaptionDebugGrantGems", "CaptionDebugGroup0",
                             "CaptionDebugGroup1", "CaptionDebugGroup2", "CaptionDebugGroup3", "CaptionDebugGroup4",
                             "CaptionDebugItems", "CaptionDebugLevelDown", "CaptionDebugLevelUp", "CaptionDebugMaterials",
                             "CaptionDebugRarity1", "CaptionDebugRarity2", "CaptionDebugRarity3", "CaptionDebugRarity4",
                             "CaptionDebugRarity5", "CaptionDebugReturnToStart", "CaptionDispatchEnd",
                             "CaptionDispatchStart", "CaptionDispatchTabLevel", "CaptionDispatchTabMissions",
                             "CaptionEntryOthers", "CaptionEntryPost", "CaptionEquipListMode0", "CaptionEquipListMode1",
                             "CaptionEquipTab0", "CaptionEquipTab1", "CaptionFeatureGetMore",
                             "CaptionFeatureUnlock", "CaptionFeatureUpgrade", "CaptionFieldAction",
                             "CaptionGroupRefreshCounts", "CaptionGuideSkip", "CaptionInventoryApply",
                             "CaptionInventoryMain", "CaptionInventoryParty", "CaptionInventorySell",
                             "CaptionInventorySellMode", "CaptionItemBarOpen", "CaptionLevelCapRaise",
                             "CaptionLinkSupport", "CaptionLinkWebsite", "CaptionMapOpen", "CaptionMenuEvents",
                             "CaptionMenuItems", "CaptionMenuParty", "CaptionMenuShop", "CaptionMenuUnits",
                             "CaptionNameEntryOptionA", "CaptionNameEntryOptionB", "CaptionPlayCheck", "CaptionPlayEnd",
                             "CaptionPlayLeave", "CaptionPlayRetry", "CaptionPlayUseItem", "CaptionPromote", "CaptionQuantityLess",
                             "CaptionQuantityMore", "CaptionQuitConfirm", "CaptionRankedTab0", "CaptionRankedTab1",
                             "CaptionRankedTab2", "CaptionRecruitBuyCurrent", "CaptionRecruitBuyFixed",
                             "CaptionRecruitRefresh", "CaptionRewardWatchVideo", "CaptionRouteEndPlay",
                             "CaptionRouteScene", "CaptionScenarioOpenOver", "CaptionScenarioOpenPopup",
                             "CaptionScenarioQuit", "CaptionShopTab0", "CaptionShopTab1", "CaptionShopTab2",
                             "CaptionShopTab3", "CaptionShopTab4", "CaptionShopTab5", "CaptionShopTab6",
                             "CaptionSkillReset", "CaptionSpecialStageStart", "CaptionStatusItems",
                             "CaptionStatusUnits", "CaptionTrackSettings",
                             "CaptionUnitSkillSlot", "BondRank0", "BondRank1", "BondRank2", "BondRank3",
                             "BondRank4", "BondRank5", "DispatchError", "CombineNotEnough"});
            // The play settings popup's (80) title, captions and option names.
            expected.insert({"PlaySettingsTitle", "PlaySettingsRateCaption", "PlaySettingsUnitsCaption",
                             "PlaySettingsOptionEnemy", "PlaySettingsOptionBoss", "PlaySettingsOptionChest",
                             "PlaySettingsOptionItem", "PlaySettingsOptionMaterial", "PlaySettingsOptionGate",
                             "PlaySettingsOptionSwitch", "PlaySettingsOptionNpc", "PlaySettingsOptionEvent",
                             "PlaySettingsOptionExit"});
            // The hub's speech bubble's texts.
            expected.insert({"HubBubble0", "HubBubble1", "HubBubble2", "HubBubble3", "HubBubble4", "HubBubble5",
                             "HubBubble6", "HubBubble7"});
            // The texts the code shows by key (the walk of EveryMessageKeyTheCodeShowsByItselfHasALanguageRow).
            expected.insert({"CodeAreaTowerTitle", "CodeAutoPlayNoCharge", "CodeBondRankingNotice",
                             "CodeBondThresholdFormat", "CodeCommonValueOfMax",
                             "CodeCurrency1Name", "CodeCurrency2Name",
                             "CodeMsgBondCharacterNotOwned", "CodeMsgBondRankingClosed",
                             "CodeNoticeSystemTitle", "CodePlaySettingsMode0",
                             "CodePlaySettingsMode1", "CodePlaySettingsMode2",
                             "CodePlaySettingsRate", "CodePlaySettingsSwitchOff",
                             "CodePlaySettingsSwitchOn", "CodePopup26LevelRequired",
                             "CodeRankedCannotClaim", "CodeRankedClaimsUsedUp",
                             "CodeRankedClosed", "CodeRankedClosedMessage",
                             "CodeRankedElapsedSeconds", "CodeRankedOpen",
                             "CodeRankedPendingPlay", "CodeRankedRefillQuestion",
                             "CodeRankedRefillsUsedUp", "CodeRankedTally",
                             "CodeRankedTimeHoursMinutes", "CodeRankedTimeMinutesSeconds",
                             "CodeRankedTimeSeconds", "CodeRankingNoRank", "CodeServerNoServer",
                             "CodeShopBonusPrefix", "CodeShopDaysLeft", "CodeShopEntryTier",
                             "CodeShopLevelNote", "CodeShopLimitDaily", "CodeShopLimitTotal", "CodeSpecialStageEquipmentKey",
                             "CodeStageRuleTitleBonus", "CodeStageRuleTitleLevel",
                             "CodeTrack1Name", "CodeTrack2Name", "CodeTrackBonus1",
                             "CodeTrackBonus2", "CodeTrackCannotUse", "CodeTrackEmptyGauge",
                             "CodeTrackName1", "CodeTrackName2", "CodeTrackNextLevel",
                             "CodeTrackNoItems", "CodeTrackNoMaterial", "CodeTrackPerItem",
                             "CodeTrackSwitchOff", "CodeTrackSwitchOn", "CodeTrackUseItems"});
            // The names the screens compose from a table row's id, written by
            // Tools/MasterData/gen/RowNameTexts.py for the rows without a hand-written one:
            // "Row<id><Suffix>" (a row written by hand keeps its own object name).
            Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
            const auto generated = [&](int32_t id, const char* suffix) {
                const std::string name = "Row" + std::to_string(id) + suffix;
                if (children.count(name) != 0)
                    expected.insert(name);
            };
            for (Game::CharacterRecord* row : *data->get_CharacterTable()->GetAll())
                for (const char* suffix : {"Name", "Text", "Intro"})
                    generated(row->id, suffix);
            for (Game::CharacterClassRecord* row : *data->get_CharacterClassTable()->GetAll())
                for (const char* suffix : {"ClassName", "Text"})
                    generated(row->id, suffix);
            for (Game::EquipmentRecord* row : *data->get_EquipmentTable()->GetAll())
                generated(row->id, "Name");
            for (Game::ItemRecord* row : *data->get_ItemTable()->GetAll())
                for (const char* suffix : {"Name", "Desc"})
                    generated(row->id, suffix);
            for (Game::MaterialRecord* row : *data->get_MaterialTable()->GetAll())
                for (const char* suffix : {"Name", "Desc"})
                    generated(row->id, suffix);
            // The guides' pages: page 0 "Guide<name>", then "Guide<name><page>" and the completion.
            for (int32_t kind = 1; kind <= Game::GameFieldManager::kLastKind; ++kind)
                for (const std::string suffix : {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Complete"})
                    if (const std::string name = "Guide" + Utf8Of(Game::GameFieldManager::GuideKindName(kind)) + suffix;
                        children.count(name) != 0)
                        expected.insert(name);
            // The names and descriptions of the skills a class or a character holds.
            for (Game::SkillRecord* row : *data->get_SkillTable()->GetAll())
                for (const char* suffix : {"Name", "Desc"})
                    generated(row->id, suffix);
            // The battle texts of the skills a unit carries into a fight, written by
            // Tools/MasterData/gen/SkillBattleTexts.py: "Battle<id><Suffix>".
            for (Game::SkillRecord* row : *data->get_SkillTable()->GetAll())
                for (const char* suffix : {"Title", "Description", "Action"})
                    if (const std::string name = "Battle" + std::to_string(row->id) + suffix; children.count(name) != 0)
                        expected.insert(name);
            // The scenario's lines, written by Tools/MasterData/gen/ScenarioTexts.py: a speaker
            // line's text and name, a narration or staged line's text, a message box step's text.
            const cv::Str speaker = Game::RowText(&Game::MasterTexts::kMessageSpeaker);
            const cv::Str narration = Game::RowText(&Game::MasterTexts::kMessageNarration);
            const cv::Str staged = Game::RowText(&Game::MasterTexts::kMessageStaged);
            const cv::Str message = Game::RowText(&Game::MasterTexts::kCommand03);
            for (Game::ScenarioStepRecord* row : *data->get_ScenarioStepTable()->GetAll())
            {
                const std::string name = "Scenario" + std::to_string(row->id);
                if (row->command == speaker || row->command == narration || row->command == staged)
                    expected.insert(name + "Text");
                if (row->command == speaker)
                    expected.insert(name + "Name");
                if (row->command == message)
                    expected.insert(name + "ScenarioMsg");
            }
        }
        EXPECT_EQ(children, expected);
        // Every object of a screen or a box is on the interface's layer, which the interface camera
        // draws and its taps hit (on layer 0 the main camera drew it over the whole frame).
        if (std::string(prefab.path) == "UI/Localization" || std::string(prefab.path) == "UI/LocalizationStart")
            continue;
        std::vector<const Transform*> pending{transform};
        while (!pending.empty())
        {
            const Transform* at = pending.back();
            pending.pop_back();
            EXPECT_EQ(at->GetGameObjectPtr()->GetLayer(), 5u) << at->GetGameObjectPtr()->GetName();
            for (size_t i = 0; i < at->GetChildrenCount(); ++i)
                pending.push_back(&at->GetChild(i));
        }
    }
    // The parts the screens take by position: the child at each index path, by its name (popup
    // 44's row template is its copy of the row prefab).
    struct Part
    {
        const char* path;
        std::vector<int> indices;
        const char* name;
    };
    const Part parts[] = {
        {"UI/Popups/Popup44", {0, 0, 0}, "Rows"},
        {"UI/Popups/Popup44", {0, 1}, "Empty"},
        {"UI/Popups/Popup44", {2, 0}, "Code"},
        {"UI/Popups/Popup44", {2, 5}, "Mode"},
        {"UI/OptionsScreen", {0, 0, 2, 0}, "Knob"},
        {"UI/OptionsScreen", {0, 1, 0, 1, 0}, "Logo"},
        {"UI/OptionsScreen", {0, 1, 1, 0, 0, 0}, "CodeSprite"},
        {"UI/OptionsScreen", {0, 1, 2, 9}, "VN"},
        {"UI/OptionsScreen", {0, 1, 2, 0, 2, 0}, "Check"},
        {"UI/OptionsScreen", {0, 2, 0, 2}, "LinkKind4"},
        {"UI/OptionsScreen", {0, 2, 1, 0}, "LinkLabel"},
        {"UI/OptionsScreen", {0, 2, 5, 0, 0}, "IdLabel"},
        {"UI/Popups/Popup81", {0, 2, 2}, "Effect"},
        {"UI/Popups/Popup81", {0, 3, 2, 1}, "NextLevel"},
        {"UI/Popups/Popup81", {1, 0, 0, 2}, "GaugeValue"},
        {"UI/Popups/Popup81", {1, 3}, "Large"},
        {"UI/Popups/Popup81", {3, 0, 0}, "Knob"},
        {"UI/Popups/Popup81", {3, 3}, "SwitchText"},
        {"UI/PlayMenu/PlayMenu", {0, 2}, "NoteText"},
        {"UI/RankedEvent/RankedEventRewardPanel", {0, 0, 0, 7, 2, 2, 0}, "Tier2Emblem"},
        {"UI/RankedEvent/RankedEventHistoryPanel", {0, 1}, "Empty"},
        {"UI/RankedEvent/RankedEventHistoryPanel", {0, 0, 0, 7, 2, 2}, "ScoreTierName"},
        // The developer command panel: the slot template's icon, the level label, the command text.
        {"UI/Developer/DebugCommandPanel", {0, 0, 0, 0}, "Icon"},
        {"UI/Developer/DebugCommandPanel", {0, 2, 0, 2}, "Level"},
        {"UI/Developer/DebugCommandPanel", {8, 0}, "CommandText"},
        // The look panel and the reward inbox.
        {"UI/Popups/Popup73", {0, 0, 0}, "LookWrap"},
        {"UI/Popups/Popup73", {2}, "Footer"},
        {"UI/Popups/Popup25", {0, 0, 0}, "InboxRows"},
        {"UI/Popups/Popup25", {0, 1}, "EmptyLabel"},
        // The route map: the node container first, the node template's state, icon and badge.
        {"UI/RouteMap/RouteMap", {0}, "RouteNodes"},
        {"UI/RouteMap/RouteMap", {6, 0, 0}, "RouteNodeState"},
        {"UI/RouteMap/RouteMap", {6, 0, 1}, "RouteNodeIcon"},
        {"UI/RouteMap/RouteMap", {6, 0, 2}, "RouteNodeBadge"},
        // The language list's grid and its item's marker; the progress row's label and indicator.
        {"UI/Popups/Popup37", {0, 0}, "Grid"},
        {"UI/Popups/Popup37", {3, 0, 3, 0}, "Marker"},
        {"UI/Misc/DataRow", {0, 0}, "Percent"},
        {"UI/Misc/DataRow", {0, 1}, "Indicator"},
        // The skill inheritance panel: the header's class icon, the wrap content, the row's button.
        {"UI/Popups/Popup12", {1, 0}, "ClassIcon"},
        {"UI/Popups/Popup12", {2, 0, 0}, "Rows"},
        {"UI/Popups/Popup12", {6, 0, 7}, "InheritButton"},
    };
    for (const Part& part : parts)
    {
        SCOPED_TRACE(std::string(part.path) + " " + part.name);
        const ResourceManager::Range range = resources->GetPathRange(core::string(part.path));
        ASSERT_EQ(range.second - range.first, 1);
        const Transform* at = static_cast<const Transform*>(
            static_cast<GameObject*>(ResolveInstanceID(range.first->object.GetInstanceID()))->GetTransform());
        for (int index : part.indices)
        {
            ASSERT_LT(static_cast<size_t>(index), at->GetChildrenCount());
            at = &at->GetChild(index);
        }
        EXPECT_STREQ(at->GetGameObjectPtr()->GetName(), part.name);
    }

    SetGameManager(kResourceManager, resources);
    // The labels' font size offset comes from the start's rows, read alone.
    static std::vector<std::string> asked;
    asked.clear();
    Game::Localization::SetTableLoader([](cv::Str name) {
        asked.push_back(Utf8Of(name));
        return Game::LanguageTableOf(name);
    });
    for (const auto& [language, offset] : {std::pair{"en", "0"}, std::pair{"ja", "2"}, std::pair{"de", "0"}})
    {
        SCOPED_TRACE(language);
        Game::Localization::SetLanguage(cv::Str(language));
        cv::Str cell;
        ASSERT_TRUE(Game::Localization::TryGetStartText(cv::Str("FontSizeOffset"), cell));
        EXPECT_EQ(Utf8Of(cell), offset);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"UI/LocalizationStart"}) << "the whole table is not read for it";

    // The table's rows read through the game's loader, in both languages, the start's rows joined.
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    struct Text
    {
        const char* language;
        const char* key;
        const char* text;
    };
    const Text texts[] = {
        {"en", "BackKeyConfirm", "Leave this screen?"},
        {"ja", "BackKeyConfirm", "\xE3\x81\x93\xE3\x81\xAE\xE7\x94\xBB\xE9\x9D\xA2\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86"
                                 "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F"},
        {"en", "PopupRestrictedByScenario", "This opens later in the story."},
        {"en", "FontSizeOffset", "0"},
        {"ja", "FontSizeOffset", "2"},
        {"en", "title_state_2", "Connecting to the server..."},
        {"en", "name_entry_error_20004", "The name could not be changed now."},
        {"en", "time_left_days_hours", "{0}d {1}h left"},
        {"ja", "title_account_code", "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x89: {0}"},
        // The third language: its own text where a row has one, else the English one.
        {"de", "hub_caption_1", "Schmiede"},
        {"de", "BackKeyConfirm", "Leave this screen?"},
    };
    for (const Text& text : texts)
    {
        SCOPED_TRACE(std::string(text.language) + " " + text.key);
        Game::Localization::SetLanguage(cv::Str(text.language));
        EXPECT_TRUE(Game::Localization::HasKey(cv::Str(text.key)));
        EXPECT_EQ(Utf8Of(Game::Localization::Get(cv::Str(text.key))), text.text);
    }
    VexraEngine::PlayerPrefs::DeleteKey(Game::Localization::LanguageKey());
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The boxes' labels print in the bundle's dynamic font (its data and material written with it),
// and the click effect's child carries the particle system a press plays.
TEST_F(GameBundleTest, TheBoxesLabelsNameTheBundlesFontAndTheClickEffectHasItsParticles)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto root = [&](const char* path) -> VexraEngine::GameObject* {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path));
        if (range.second - range.first != 1)
            return nullptr;
        Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
        return object != nullptr && object->Is<GameObject>()
                   ? static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object))
                   : nullptr;
    };
    for (const char* path : {"UI/MessageBox/MessageBox0", "UI/MessageBox/MessageBox1", "UI/MessageBox/MessageBox2",
                             "UI/MessageBox/MessageBox3", "UI/MessageBox/MessageBox4"})
    {
        SCOPED_TRACE(path);
        VexraEngine::GameObject* box = root(path);
        ASSERT_NE(box, nullptr);
        VexraEngine::Transform* message = box->get_transform()->Find(CV_LIT(u"Message"));
        ASSERT_NE(message, nullptr);
        auto* label = message->GetComponent<NGUI::UILabel>();
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->trueTypeFont, nullptr);
        auto* font = static_cast<TextRendering::Font*>(label->trueTypeFont->m_CachedPtr);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->GetName(), "GameFont");
        // Found by family among the installed fonts (no bytes stored): DejaVu Sans, then the CJK face.
        EXPECT_TRUE(font->GetImpl().m_FontData.empty());
        ASSERT_EQ(font->GetImpl().m_FontNames.size(), 2u);
        EXPECT_STREQ(font->GetImpl().m_FontNames[0].c_str(), "DejaVu Sans");
        EXPECT_STREQ(font->GetImpl().m_FontNames[1].c_str(), "Noto Sans CJK JP");
        ASSERT_NE(label->get_material(), nullptr);
        EXPECT_NE(label->get_material()->get_mainTexture(), nullptr) << "the glyph texture";
    }
    // The timed choice's parts: each button's label and icon, and the bar.
    VexraEngine::Transform* timed = root("UI/MessageBox/MessageBox4")->get_transform();
    for (const char* button : {"FirstButton", "SecondButton"})
    {
        VexraEngine::Transform* part = timed->Find(cv::Str(button));
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part->Find(CV_LIT(u"Detail"))->GetComponent<NGUI::UILabel>(), nullptr);
        EXPECT_NE(part->Find(CV_LIT(u"Icon"))->GetComponent<NGUI::UISprite>(), nullptr);
    }
    EXPECT_NE(timed->Find(CV_LIT(u"Progress"))->GetComponent<NGUI::UIProgressBar>(), nullptr);
    VexraEngine::GameObject* effect = root("UI/ClickEffect");
    ASSERT_NE(effect, nullptr);
    auto* particles = effect->GetComponentInChildren<VexraEngine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    // On the interface's layer, which the interface camera draws, with its sparks' material.
    EXPECT_EQ(effect->get_layer(), 5);
    EXPECT_EQ(particles->get_gameObject()->get_layer(), 5);
    const Renderer* sparks = static_cast<GameObject*>(Native(particles->get_gameObject()))->QueryComponent<Renderer>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_FALSE(sparks->GetMaterial(0).IsNull());
}

// Every name of the screens' foundations' literals header is in the bundle: the boxes of each
// kind with the parts the manager finds, the highlight pointer's container with its hand (a sprite
// of its atlas, with its tween), the language screen's popup list and selector, the single-language
// file and every key in the language table.
TEST_F(GameBundleTest, EveryNameTheScreensFoundationsLookUpIsInTheBundle)
{
    namespace Names = Game::UiContentNames;
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto root = [&](const std::string& path) -> VexraEngine::Transform* {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path.c_str()));
        if (range.second - range.first != 1)
            return nullptr;
        Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
        return object != nullptr && object->Is<GameObject>()
                   ? static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object))->get_transform()
                   : nullptr;
    };
    for (int kind = 0; kind < Game::MessageBoxManager::kKinds; ++kind)
    {
        SCOPED_TRACE(kind);
        VexraEngine::Transform* box = root(Names::kMessageBoxPrefix + std::to_string(kind));
        ASSERT_NE(box, nullptr);
        auto part = [&](const char* name) { return box->Find(cv::Str(name)); };
        EXPECT_NE(part(Names::kMessageChild)->GetComponent<NGUI::UILabel>(), nullptr);
        EXPECT_EQ(part(Names::kFirstButtonChild) != nullptr, kind >= 1);
        EXPECT_EQ(part(Names::kSecondButtonChild) != nullptr, kind >= 2);
        EXPECT_EQ(part(Names::kDetailChild) != nullptr, kind == 3);
        EXPECT_EQ(part(Names::kExtraChild) != nullptr, kind == 3);
        EXPECT_EQ(part(Names::kProgressChild) != nullptr, kind == 4);
        if (kind == 4)
        {
            for (const char* button : {Names::kFirstButtonChild, Names::kSecondButtonChild})
                EXPECT_NE(part(button)->Find(cv::Str(Names::kButtonIconChild)), nullptr) << button;
        }
    }
    VexraEngine::Transform* pointer = root(Names::kHighlightPointerPrefab);
    ASSERT_NE(pointer, nullptr);
    ASSERT_GE(pointer->get_childCount(), Game::HighlightPointer::kPointerChild + 1);
    VexraEngine::Transform* hand = pointer->GetChild(Game::HighlightPointer::kPointerChild);
    EXPECT_NE(hand->GetComponent<NGUI::TweenPosition>(), nullptr);
    auto* sprite = hand->GetComponent<NGUI::UISprite>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->get_atlas(), nullptr);
    EXPECT_NE(sprite->get_atlas()->GetSprite(cv::Str(Names::kPointingHandSprite)), nullptr);
    EXPECT_EQ(Utf8Of(sprite->mSpriteName), Names::kPointingHandSprite);
    // The pointer makes its container from the prefab: the first two children off, the hand its
    // pointer; an element is lifted into it and put back.
    SetGameManager(kResourceManager, resources);
    auto* element = cv::New<VexraEngine::GameObject>();
    element->Construct(cv::Str("Element"));
    Game::HighlightPointer* highlight = Game::HighlightPointer::GetInstance();
    ASSERT_NE(highlight, nullptr);
    EXPECT_FALSE(highlight->IsShown());
    highlight->Show(element->get_transform(), nullptr);
    ASSERT_NE(highlight->container, nullptr);
    EXPECT_TRUE(highlight->IsShown());
    EXPECT_EQ(element->get_transform()->get_parent(), highlight->container);
    EXPECT_FALSE(highlight->container->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(highlight->container->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(highlight->pointer, highlight->container->GetChild(Game::HighlightPointer::kPointerChild));
    EXPECT_TRUE(highlight->HideIfShown());
    EXPECT_EQ(element->get_transform()->get_parent(), nullptr);
    VexraEngine::Object::DestroyImmediate(highlight->get_gameObject());
    VexraEngine::Object::DestroyImmediate(element);
    SetGameManager(kResourceManager, nullptr);

    VexraEngine::Transform* screen = root(Names::kLanguageScreenPrefab);
    ASSERT_NE(screen, nullptr);
    VexraEngine::Transform* list = screen->Find(cv::Str(Names::kLanguageListChild));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->GetComponent<NGUI::UIPopupList>(), nullptr);
    EXPECT_NE(list->GetComponent<Game::LanguageSelector>(), nullptr);

    // The HUD texts' offset curve, as the bundle writer stored it.
    VexraEngine::Transform* hud = root(Names::kHudTextPrefab);
    ASSERT_NE(hud, nullptr);
    auto* texts = hud->GetComponent<Game::HudText>();
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(texts->offsetCurve, nullptr);
    cv::Array<VexraEngine::Keyframe>* curveKeys = texts->offsetCurve->get_keys();
    ASSERT_EQ(curveKeys->Length(), 3);
    EXPECT_FLOAT_EQ((*curveKeys)[1].m_Time, 0.5f);
    EXPECT_FLOAT_EQ((*curveKeys)[1].m_InTangent, 20.0f);
    EXPECT_FLOAT_EQ(texts->offsetCurve->Evaluate(0.5f), 30.0f);
    EXPECT_FLOAT_EQ(texts->offsetCurve->Evaluate(3.0f), 40.0f);
    EXPECT_FLOAT_EQ(texts->offsetCurve->Evaluate(9.0f), 40.0f) << "clamped after the last key";
    EXPECT_NE(texts->dynamicFont, nullptr);

    // The keys, through the game's loader; the lower layer's shortage keys are the header's.
    EXPECT_EQ(Utf8Of(Game::GameUi::CurrencyAShortageKey()), Names::kCurrencyAShortageKey);
    EXPECT_EQ(Utf8Of(Game::GameUi::CurrencyBShortageKey()), Names::kCurrencyBShortageKey);
    std::vector<std::string> keys{Names::kCurrencyAShortageKey, Names::kCurrencyBShortageKey, Names::kNoticeCountKey,
                                  Names::kLanguageTitleKey};
    for (int code = Names::kFirstNoticeFormat; code <= Names::kLastNoticeFormat; ++code)
        keys.push_back(Names::kNoticeFormatPrefix + std::to_string(code));
    for (int rarity = Names::kFirstRarity; rarity <= Names::kLastRarity; ++rarity)
        keys.push_back(Names::kNoticeRarityPrefix + std::to_string(rarity));
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    for (const std::string& key : keys)
        EXPECT_TRUE(Game::Localization::HasKey(cv::Str(key.c_str()))) << key;
    // The single-language file reads as the only language.
    const cv::Str single = Game::LanguageTableOf(cv::Str(Names::kSingleLanguageFile));
    ASSERT_FALSE(single.IsNull());
    Game::Localization::SetTableLoader(nullptr);
    ASSERT_TRUE(Game::Localization::LoadLanguageText(cv::Str(Names::kSingleLanguageFile), single));
    EXPECT_EQ(Utf8Of(Game::Localization::Get(cv::Str(Names::kCurrencyAShortageKey))), "Not enough coins.\nBuy more?");
    EXPECT_EQ(Utf8Of(Game::Localization::Get(cv::Str(Names::kLanguageTitleKey))), "Language");
    VexraEngine::PlayerPrefs::DeleteKey(Game::Localization::LanguageKey());
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

TEST_F(GameBundleTest, EveryLayerTheMasksNameIsNamed)
{
    TagManager* tags = Manager<TagManager>(kTagManager);
    ASSERT_NE(tags, nullptr);
    const char16_t* const layers[] = {Game::FlowNames::kUiLayerA,     Game::FlowNames::kUiLayerB,
                                      Game::FlowNames::kUiLayerC,     Game::FlowNames::kSceneryLayer,
                                      Game::FlowNames::kFieldLayerA, Game::FlowNames::kFieldLayerB};
    for (const char16_t* layer : layers)
        EXPECT_GE(tags->StringToLayer(core::string(Narrow(layer).c_str())), 0) << Narrow(layer);
    // The message boxes' buttons go to the interface layer that stays touchable while it is locked.
    EXPECT_EQ(tags->StringToLayer(core::string(Narrow(Game::FlowNames::kUiLayerB).c_str())),
              Game::MessageBoxManager::kButtonLayer);
}

// Every resource path the scene layer's names give is a prefab of the bundle with what its user
// takes from it: the handle's marker (a SceneMarker on the first child), the effect manager's
// position effects (particles on every child), target effects (on the first child) and spot effects
// (on the root), and the pool's effect; the sound manager's tag is a tag of the bundle.
TEST_F(GameBundleTest, EveryResourcePathTheSceneNamesGiveHoldsItsPrefab)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto root = [&](const std::string& path) -> GameObject* {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path.c_str()));
        if (range.second - range.first != 1)
            return nullptr;
        Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
        return object != nullptr && object->Is<GameObject>() ? static_cast<GameObject*>(object) : nullptr;
    };
    auto particlesOn = [](const Transform& transform) {
        return transform.GetGameObjectPtr()->QueryComponent<::ParticleSystem>() != nullptr;
    };
    GameObject* marker = root(Game::SceneNames::kMarkerPrefabPath);
    ASSERT_NE(marker, nullptr);
    const Transform& markerTransform = *static_cast<const Transform*>(marker->GetTransform());
    ASSERT_GE(markerTransform.GetChildrenCount(), 1u);
    auto* markerObject = static_cast<VexraEngine::GameObject*>(Wrap(markerTransform.GetChild(0).GetGameObjectPtr()));
    EXPECT_NE(markerObject->GetComponent<Game::SceneMarker>(), nullptr);
    EXPECT_NE(markerTransform.GetChild(0).GetGameObjectPtr()->QueryComponent<Renderer>(), nullptr);
    for (int i = 0; i < Game::EffectManager::kSlotCount; ++i)
    {
        SCOPED_TRACE(i);
        GameObject* position = root(Game::EffectNames::kPositionEffectStem + std::to_string(i));
        ASSERT_NE(position, nullptr);
        const Transform& positionTransform = *static_cast<const Transform*>(position->GetTransform());
        ASSERT_GT(positionTransform.GetChildrenCount(), 0u);
        for (size_t c = 0; c < positionTransform.GetChildrenCount(); ++c)
            EXPECT_TRUE(particlesOn(positionTransform.GetChild(c)));
        GameObject* target = root(Game::EffectNames::kTargetEffectStem + std::to_string(i));
        ASSERT_NE(target, nullptr);
        const Transform& targetTransform = *static_cast<const Transform*>(target->GetTransform());
        ASSERT_GT(targetTransform.GetChildrenCount(), 0u);
        EXPECT_TRUE(particlesOn(targetTransform.GetChild(0)));
    }
    for (const char* path : {Game::EffectNames::kSpotEffectAPath, Game::EffectNames::kSpotEffectBPath})
    {
        GameObject* spot = root(path);
        ASSERT_NE(spot, nullptr) << path;
        EXPECT_TRUE(particlesOn(*static_cast<const Transform*>(spot->GetTransform())));
    }
    EXPECT_NE(root(std::string(Game::EffectNames::kPoolResourcePrefix) + "Aura"), nullptr);
    TagManager* tags = Manager<TagManager>(kTagManager);
    ASSERT_NE(tags, nullptr);
    EXPECT_NE(tags->StringToTag(core::string(Game::SoundNames::kSoundTag)), -1);
}

// Every popup id an opener row names has its prefab at the opener's path, but for the ids left
// out (Game/UI/Popups/README.md says why); an id on the list that has a prefab is taken off it.
// The hub's speech bubble and the units' speech window have their follow component and their
// label at child 0 of child 0.
TEST_F(GameBundleTest, EveryPopupIdHasItsPrefabButTheIdsLeftOut)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto root = [&](std::string path) {
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return PrefabRoot(resources, path.c_str());
    };
    const std::set<int32_t> leftOut = {6,  7,  16, 17, 21, 22, 27, 28, 29, 46, 47, 48, 49, 51, 52,
                                       54, 55, 56, 62, 63, 65, 67, 68, 69, 72, 74, 86, 1001};
    std::set<int32_t> seen;
    for (int32_t i = 0; i < Game::GetPopupOpenerRowCount(); ++i)
    {
        const int32_t id = Game::GetPopupOpenerRows()[i].id;
        if (!seen.insert(id).second)
            continue;
        const std::string path = Utf8Of(Game::PopupManager::PopupPrefabPath(id));
        const bool has = root(path) != nullptr;
        EXPECT_EQ(has, leftOut.count(id) == 0) << "popup " << id << " at " << path
                                               << (has ? ": has its prefab, take it off the list" : ": no prefab");
    }
    for (const std::string& path :
         {Narrow(Game::HubMenuPanel::kBubblePrefab), std::string(Game::PopupManager::kSpeechWindowPath)})
    {
        SCOPED_TRACE(path);
        VexraEngine::GameObject* bubble = root(path);
        ASSERT_NE(bubble, nullptr);
        EXPECT_NE(bubble->GetComponent<Game::UIFollowTargetHud>(), nullptr);
        VexraEngine::Transform* holder = bubble->get_transform();
        ASSERT_GT(holder->get_childCount(), 0);
        ASSERT_GT(holder->GetChild(0)->get_childCount(), 0);
        EXPECT_NE(holder->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    }
}

// Every popup blocks what lies under it. The kit gives a tap to what draws on top (the collider
// under the deepest panel, then the one whose widget draws last, the nearest of those), and the hub's menu stays shown under a popup, so
// each popup holds an enabled collider over the whole interface (the 1280 x 800 units the root fits
// to the screen) that outranks every panel of the hub's menu and that every other collider of the
// popup outranks: a tap anywhere on an open popup stops at the popup, its own buttons still take
// theirs.
TEST_F(GameBundleTest, EveryPopupBlocksTheTapsOnWhatLiesUnderIt)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    VexraEngine::GameObject* hub = PrefabRoot(resources, "ui/hub/hubmenu");
    ASSERT_NE(hub, nullptr);
    auto* hubPanels = cv::New<cv::List<NGUI::UIPanel*>>();
    hub->GetComponentsInChildren<NGUI::UIPanel>(true, hubPanels);
    ASSERT_GT(hubPanels->get_Count(), 0);
    int32_t hubDepth = INT32_MIN;
    for (int32_t i = 0; i < hubPanels->get_Count(); ++i)
        hubDepth = std::max(hubDepth, hubPanels->get_Item(i)->get_depth());
    struct Box
    {
        float x, y, z, width, height;
        int32_t depth;   // the panel that draws it
        int32_t widget;  // where it draws among that panel's widgets
    };
    // Ahead of `other` in the kit's ranking.
    auto outranks = [](const Box& one, const Box& other) {
        if (one.depth != other.depth)
            return one.depth > other.depth;
        if (one.widget != other.widget)
            return one.widget > other.widget;
        return one.z < other.z;
    };
    const std::vector<ShippedPopup> popups = ShippedPopups(resources);
    ASSERT_FALSE(popups.empty());
    for (const ShippedPopup& shipped : popups)
    {
        VexraEngine::GameObject* prefab = shipped.prefab;
        // The enabled colliders of the active objects, placed in the popup's units (the prefabs
        // are not rotated), each with the depth of the nearest panel at or above it.
        std::vector<Box> boxes;
        struct At
        {
            VexraEngine::Transform* transform;
            Vector3f origin, scale;
            int32_t depth;
        };
        std::vector<At> open{{prefab->get_transform(), Vector3f(0, 0, 0), Vector3f(1, 1, 1), INT32_MIN}};
        while (!open.empty())
        {
            const At at = open.back();
            open.pop_back();
            // The root waits inactive until the opener activates it.
            if (at.transform != prefab->get_transform() && !at.transform->get_gameObject()->get_activeSelf())
                continue;
            const Vector3f local = at.transform->get_localPosition();
            const Vector3f own = at.transform->get_localScale();
            const Vector3f origin(at.origin.x + at.scale.x * local.x, at.origin.y + at.scale.y * local.y,
                                  at.origin.z + at.scale.z * local.z);
            const Vector3f scale(at.scale.x * own.x, at.scale.y * own.y, at.scale.z * own.z);
            int32_t depth = at.depth;
            auto* panel = at.transform->GetComponent<NGUI::UIPanel>();
            if (panel != nullptr && panel->get_enabled())
                depth = panel->get_depth();
            auto* box = at.transform->GetComponent<VexraEngine::BoxCollider>();
            if (box != nullptr && box->get_enabled())
            {
                const Vector3f size = box->get_size();
                const Vector3f centre = box->get_center();
                // The kit's own widget rank (of the widgets below a collider it sees only the
                // active ones: the prefab's root waits inactive, so those rank it lowest here).
                boxes.push_back({origin.x + scale.x * centre.x, origin.y + scale.y * centre.y,
                                 origin.z + scale.z * centre.z, std::abs(scale.x * size.x), std::abs(scale.y * size.y),
                                 depth, NGUI::UICamera::WidgetDepthOf(at.transform->get_gameObject())});
            }
            for (int32_t c = 0; c < at.transform->get_childCount(); ++c)
                open.push_back({at.transform->GetChild(c), origin, scale, depth});
        }
        auto covers = [](const Box& b) {
            return b.x - b.width / 2 <= -640.0f && b.x + b.width / 2 >= 640.0f && b.y - b.height / 2 <= -400.0f &&
                   b.y + b.height / 2 >= 400.0f;
        };
        bool blocked = false;
        for (const Box& backdrop : boxes)
        {
            if (!covers(backdrop) || backdrop.depth <= hubDepth)
                continue;
            bool behind = true;
            for (const Box& other : boxes)
                if (&other != &backdrop && !covers(other) && !outranks(other, backdrop))
                    behind = false;
            blocked = blocked || behind;
        }
        EXPECT_TRUE(blocked) << "popup " << shipped.row->id << ": no enabled collider over the whole interface above the hub's panels (depth "
                             << hubDepth << ") and behind the popup's other colliders";
    }
}

// Each screen the hub opens draws over the hub's page menu, which stays shown behind it: the
// popup's window, a sprite of its root panel under every other widget of that panel (the
// shallowest widget depth), holds the centre of every widget the popup draws, so nothing of the
// page menu shows through between its parts (the popup's backdrop takes the taps there), and
// every one of those centres lies in the interface's 1280 x 800 frame.
TEST_F(GameBundleTest, EveryScreenTheHubOpensDrawsItsWindowUnderAllOfIt)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    // The popups home's page actions, menu bar and HUD buttons open (those with prefabs).
    const int32_t opened[] = {1, 2, 3, 5, 15, 23, 25, 26, 33, 100};
    for (int32_t id : opened)
    {
        SCOPED_TRACE("popup " + std::to_string(id));
        VexraEngine::GameObject* prefab = NamedPrefabRoot(resources, Utf8Of(Game::PopupManager::PopupPrefabPath(id)));
        ASSERT_NE(prefab, nullptr);
        VexraEngine::Transform* root = prefab->get_transform();
        auto* rootPanel = prefab->GetComponent<NGUI::UIPanel>();
        ASSERT_NE(rootPanel, nullptr);
        struct Drawn
        {
            NGUI::UIWidget* widget;
            Vector4f box;
            bool onRootPanel;
        };
        std::vector<Drawn> drawn;
        auto* widgets = cv::New<cv::List<NGUI::UIWidget*>>();
        prefab->GetComponentsInChildren<NGUI::UIWidget>(true, widgets);
        int32_t shallowest = INT32_MAX;
        for (NGUI::UIWidget* widget : *widgets)
        {
            bool hidden = false;
            NGUI::UIPanel* panel = nullptr;
            for (VexraEngine::Transform* at = widget->get_transform(); at != nullptr; at = at->get_parent())
            {
                if (panel == nullptr)
                    panel = at->GetComponent<NGUI::UIPanel>();
                if (at == root)
                    break;
                hidden = hidden || !at->get_gameObject()->get_activeSelf();
            }
            if (hidden)
                continue;
            drawn.push_back({widget, WidgetBoxInInterface(widget, root, 1.0f), panel == rootPanel});
            if (panel == rootPanel)
                shallowest = std::min(shallowest, widget->get_depth());
        }
        ASSERT_FALSE(drawn.empty());
        bool windowed = false;
        for (const Drawn& window : drawn)
        {
            if (!window.onRootPanel || window.widget->get_depth() != shallowest ||
                (dynamic_cast<NGUI::UISprite*>(window.widget) == nullptr && dynamic_cast<NGUI::UITexture*>(window.widget) == nullptr))
                continue;
            bool holds = true;
            for (const Drawn& part : drawn)
            {
                const float x = (part.box.x + part.box.z) / 2, y = (part.box.y + part.box.w) / 2;
                holds = holds && x >= window.box.x && x <= window.box.z && y >= window.box.y && y <= window.box.w;
            }
            windowed = windowed || holds;
        }
        EXPECT_TRUE(windowed) << "no sprite under the popup's widgets holds them all";
        // And the screen stands in the interface's frame: no part of it waits off the screen.
        for (const Drawn& part : drawn)
        {
            const float x = (part.box.x + part.box.z) / 2, y = (part.box.y + part.box.w) / 2;
            EXPECT_TRUE(std::abs(x) <= 640.0f && std::abs(y) <= 400.0f)
                << Utf8Of(part.widget->get_gameObject()->get_name()) << " at " << x << ", " << y;
        }
    }
}

// The title scene's title screen holds its parts by reference to objects of the same file: the
// logos' holder, the state label, the account box, the language image and the interface camera
// as the scene's own objects (the label and the camera the components of their objects), and the
// language images as the textures written beside the scene.
TEST_F(GameBundleTest, TheTitleScreenHoldsItsPartsByReferenceToTheScenesObjects)
{
    Game::TitleScreen* screen = nullptr;
    const core::string scene = m_Bundle.Data("level0");
    for (int64_t pathID = 1; pathID < 200 && screen == nullptr; ++pathID)
    {
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(scene.c_str(), pathID);
        Object* object = ResolveInstanceID(id);
        if (object == nullptr || !object->Is<GameObject>() || std::string(object->GetName()) != "UIRoot")
            continue;
        auto* root = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object));
        ASSERT_NE(root, nullptr);
        screen = root->GetComponent<Game::TitleScreen>();
    }
    ASSERT_NE(screen, nullptr) << "the interface root carries the title screen";
    auto named = [](VexraEngine::Object* part) {
        return part == nullptr ? std::string("(none)") : std::string(static_cast<Object*>(Native(part))->GetName());
    };
    ASSERT_NE(screen->logoRoot, nullptr);
    EXPECT_EQ(named(screen->logoRoot->get_gameObject()), "Logos");
    EXPECT_EQ(screen->logoRoot->get_childCount(), 2);
    ASSERT_NE(screen->stateLabel, nullptr);
    EXPECT_EQ(named(screen->stateLabel->get_gameObject()), "StateLabel");
    ASSERT_NE(screen->stateLabel->trueTypeFont, nullptr) << "the label is the object's UILabel, with its own fields";
    ASSERT_NE(screen->accountBox, nullptr);
    EXPECT_EQ(named(screen->accountBox->get_gameObject()), "AccountBox");
    EXPECT_FALSE(screen->accountBox->get_gameObject()->get_activeSelf());
    ASSERT_NE(screen->languageImage, nullptr);
    EXPECT_EQ(named(screen->languageImage->get_gameObject()), "LanguageImage");
    ASSERT_NE(screen->tapCamera, nullptr);
    EXPECT_EQ(named(screen->tapCamera->get_gameObject()), "UICamera");
    EXPECT_TRUE(static_cast<Object*>(Native(screen->tapCamera))->Is<Camera>());
    // A tap on the interface's interactive layers ("UI" 5 and "UIFront" 12) is not a tap on the title.
    EXPECT_EQ(screen->tapLayers.m_Mask, (1u << 5) | (1u << 12));
    EXPECT_EQ(named(screen->imageFirstMain), "title-first-main");
    EXPECT_EQ(named(screen->imageOtherMain), "title-other-main");
    EXPECT_EQ(named(screen->imageFirstSecond), "title-first-second");
    EXPECT_EQ(named(screen->imageSixthSecond), "title-sixth-second");
}

// The grid scroll view's prefab writes its vectors (vector:...) into the fields they name: the
// view's cell size and last-cell offset, its panel's clip window and softness.
// The field's panels hold their parts by reference: the minimap its picture's renderer, marker and
// icon root with its template, the message log its row template, the stage status its label,
// dialog root and state object.
TEST_F(GameBundleTest, TheFieldPanelsPrefabsHoldTheirParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* minimap = PrefabRoot(resources, "ui/field/minimap");
    ASSERT_NE(minimap, nullptr);
    auto* map = minimap->GetComponent<Game::FieldMinimapPanel>();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->mapSurface, nullptr);
    EXPECT_NE(map->mapSurface->GetComponent<VexraEngine::Renderer>(), nullptr);
    ASSERT_NE(map->iconRoot, nullptr);
    EXPECT_EQ(map->iconRoot->get_childCount(), 1);
    EXPECT_NE(map->positionMarker, nullptr);

    VexraEngine::GameObject* log = PrefabRoot(resources, "ui/field/messagelog");
    ASSERT_NE(log, nullptr);
    auto* panel = log->GetComponent<Game::MessageLogPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->lineItemPrefab, nullptr);
    EXPECT_NE(panel->lineItemPrefab->get_transform()->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(panel->lineItemPrefab->get_transform()->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(log->get_transform()->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIWrapContent>(), nullptr);

    VexraEngine::GameObject* status = PrefabRoot(resources, "ui/field/stagestatus");
    ASSERT_NE(status, nullptr);
    auto* line = status->GetComponent<Game::StageStatusPanel>();
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->statusLabel, nullptr);
    ASSERT_NE(line->dialogRoot, nullptr);
    EXPECT_EQ(line->dialogRoot->get_childCount(), 1);
    EXPECT_NE(line->stateObject, nullptr);
}

// The unit list's popup holds the templates its screen copies (the list item with every part the
// item finds by name, the party slot with its press and drag, the timer slot's three groups), its
// wrap content and timer grid where the screen takes them; the timer boost's popup its panel with
// the parts it takes by position.
TEST_F(GameBundleTest, TheUnitListPopupsHoldTheirPartsAndTemplates)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* list = PrefabRoot(resources, "ui/popups/popup23");
    ASSERT_NE(list, nullptr);
    auto* screen = list->GetComponent<Game::UnitListScreen>();
    ASSERT_NE(screen, nullptr);
    VexraEngine::Transform* root = list->get_transform();
    EXPECT_NE(root->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIWrapContent>(), nullptr);
    EXPECT_NE(root->GetChild(2)->GetChild(0)->GetComponent<NGUI::UIGrid>(), nullptr);
    ASSERT_NE(screen->unitItemPrefab, nullptr);
    VexraEngine::Transform* item = screen->unitItemPrefab->get_transform();
    EXPECT_NE(item->GetComponent<Game::LongTag>(), nullptr);
    EXPECT_NE(item->GetComponent<NGUI::UIButton>(), nullptr);
    EXPECT_NE(item->GetChild(0)->GetComponent<NGUI::UIWidget>(), nullptr) << "child 0 is the portrait";
    for (const char* name : {"Background", "Info", "PartyMark", "PickMark", "Timer", "Dark", "New", "Lock", "Engaged"})
        EXPECT_NE(item->Find(cv::Str(name)), nullptr) << name;
    VexraEngine::Transform* info = item->Find(CV_LIT(u"Info"));
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->Find(CV_LIT(u"ClassIcon"))->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(info->Find(CV_LIT(u"RankIcon"))->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(info->Find(CV_LIT(u"Level"))->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(info->Find(CV_LIT(u"Name"))->GetComponent<NGUI::UILabel>(), nullptr);
    VexraEngine::Transform* gauges = info->Find(CV_LIT(u"Gauges"));
    ASSERT_NE(gauges, nullptr);
    ASSERT_EQ(gauges->get_childCount(), 2);
    EXPECT_NE(gauges->GetChild(1)->GetComponent<NGUI::UIProgressBar>(), nullptr);
    EXPECT_NE(item->Find(CV_LIT(u"Timer"))->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr);
    ASSERT_NE(screen->partySlotPrefab, nullptr);
    VexraEngine::Transform* party = screen->partySlotPrefab->get_transform();
    EXPECT_NE(party->GetComponent<Game::UnitPartySlot>(), nullptr);
    EXPECT_NE(party->GetComponent<VexraEngine::BoxCollider>(), nullptr);
    for (const char* name : {"RankIcon", "Level", "Dark"})
        EXPECT_NE(party->GetChild(0)->Find(cv::Str(name)), nullptr) << name;
    ASSERT_NE(screen->timedSlotPrefab, nullptr);
    VexraEngine::Transform* timer = screen->timedSlotPrefab->get_transform();
    EXPECT_NE(timer->GetComponent<NGUI::UIButton>(), nullptr);
    ASSERT_EQ(timer->get_childCount(), 3);
    EXPECT_EQ(timer->GetChild(0)->get_childCount(), 2) << "the finished and the running marker";

    VexraEngine::GameObject* boost = PrefabRoot(resources, "ui/popups/popup14");
    ASSERT_NE(boost, nullptr);
    EXPECT_NE(boost->GetComponent<Game::TimerBoostPanel>(), nullptr);
    VexraEngine::Transform* panel = boost->get_transform();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(panel->GetChild(i)->GetComponent<NGUI::UILabel>(), nullptr) << i;
    EXPECT_NE(panel->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(panel->Find(CV_LIT(u"PlusButton"))->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr);
}

// The unit detail's popup: its screen over the three pages, the stat row template with the parts the
// screen fills by position, the tab bar's tagged buttons with their badges, and every named part
// the screen looks up at Awake.
TEST_F(GameBundleTest, TheUnitDetailPopupHoldsItsPagesTemplateAndNamedParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* detail = PrefabRoot(resources, "ui/popups/popup2");
    ASSERT_NE(detail, nullptr);
    auto* screen = detail->GetComponent<Game::UnitDetailScreen>();
    ASSERT_NE(screen, nullptr);
    VexraEngine::Transform* root = detail->get_transform();
    const char* pages[] = {"StatusPage", "SkillPage", "EquipmentPage"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Utf8Of(root->GetChild(i)->get_gameObject()->get_name()), pages[i]);
    ASSERT_NE(screen->statRowPrefab, nullptr);
    VexraEngine::Transform* row = screen->statRowPrefab->get_transform();
    EXPECT_NE(row->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << "the value";
    EXPECT_NE(row->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr) << "the name";
    EXPECT_NE(row->GetChild(3)->GetComponent<NGUI::UISprite>(), nullptr) << "the icon";
    VexraEngine::Transform* tabs = root->Find(CV_LIT(u"TabBar"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->get_childCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Game::IntTag::ValueOn(tabs->GetChild(i), -1), i);
        EXPECT_NE(tabs->GetChild(i)->Find(CV_LIT(u"Badge")), nullptr) << i;
    }
    for (const char* name : {"ClassPanel", "HeaderPanel", "EquipmentColumn", "CaptionBar", "Name", "LockButton",
                             "SideButton", "PreviousButton", "NextButton", "CloseButton"})
        EXPECT_NE(root->Find(cv::Str(name)), nullptr) << name;
    VexraEngine::Transform* header = root->Find(CV_LIT(u"HeaderPanel"));
    for (const char* name : {"Title", "Progress", "Level", "Rarity", "StateCode", "ProfileBadge", "HeaderExtra"})
        EXPECT_NE(header->Find(cv::Str(name)), nullptr) << name;
    VexraEngine::Transform* status = root->GetChild(0);
    for (const char* name : {"StatGrid", "ActionRow", "OfferPanel", "TimerPanel", "ConfirmBar", "GrowthBadge", "GrowthStats"})
        EXPECT_NE(status->Find(cv::Str(name)), nullptr) << name;
    VexraEngine::Transform* actions = status->Find(CV_LIT(u"ActionRow"));
    for (const char* name : {"ActionA", "ActionB", "ActionC", "ActionD", "ActionE", "ActionF", "ResetButton"})
        EXPECT_NE(actions->Find(cv::Str(name)), nullptr) << name;
    // The detail is the player's way to the unit's board (popup 8, action 5) and its character
    // points (popup 39, action 7): a button of the row carries each.
    std::set<int32_t> carried;
    for (int32_t i = 0; i < actions->get_childCount(); ++i)
        carried.insert(Game::IntTag::ValueOn(actions->GetChild(i), -1));
    EXPECT_EQ(carried.count(5), 1u) << "no button opens the character board";
    EXPECT_EQ(carried.count(7), 1u) << "no button opens the character points";
    EXPECT_EQ(status->Find(CV_LIT(u"GrowthStats"))->get_childCount(), 3);
    EXPECT_NE(status->Find(CV_LIT(u"OfferPanel"))->Find(CV_LIT(u"PriceButton"))->Find(CV_LIT(u"Price")), nullptr);
    for (const char* name : {"SkillName", "NoSkill", "SkillGuideTarget", "ResetButton"})
        EXPECT_NE(root->GetChild(1)->Find(cv::Str(name)), nullptr) << name;
}

// The character group list and popups 75, 76 and 79: their behaviours, the row templates they
// copy with the parts the screens take by position and by name, and their texts in the table.
TEST_F(GameBundleTest, TheCharacterGroupScreensHoldTheirPartsTemplatesAndTexts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* list = PrefabRoot(resources, "ui/charactergroups/grouplist");
    ASSERT_NE(list, nullptr);
    auto* screen = list->GetComponent<Game::CharacterGroupListScreen>();
    ASSERT_NE(screen, nullptr);
    VexraEngine::Transform* root = list->get_transform();
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(root->GetChild(0)->GetChild(i)->GetComponent<NGUI::UIScrollView>(), nullptr) << i;
        EXPECT_NE(root->GetChild(0)->GetChild(i)->GetChild(0)->GetComponent<NGUI::UIWrapContent>(), nullptr) << i;
    }
    EXPECT_NE(root->GetChild(0)->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr) << "the notice";
    VexraEngine::Transform* bar = root->Find(CV_LIT(u"CategoryBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->get_childCount(), 6);
    EXPECT_NE(bar->GetComponent<Game::SharedItemView>(), nullptr);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_NE(bar->GetChild(i)->GetComponent<NGUI::UIButton>(), nullptr) << i;
        EXPECT_NE(bar->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << i;
        EXPECT_NE(bar->GetChild(i)->Find(CV_LIT(u"New")), nullptr) << i;
    }
    EXPECT_NE(root->Find(CV_LIT(u"Points"))->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_EQ(root->Find(CV_LIT(u"GuideTabs"))->get_childCount(), 1);
    EXPECT_NE(root->Find(CV_LIT(u"GuideHelp")), nullptr);
    ASSERT_NE(screen->firstKindRowPrefab, nullptr);
    VexraEngine::Transform* member = screen->firstKindRowPrefab->get_transform();
    EXPECT_NE(member->GetComponent<Game::LongTag>(), nullptr);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NE(member->GetChild(0)->GetChild(i)->GetComponent<NGUI::UIButton>(), nullptr) << i;
    EXPECT_NE(member->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr) << "the band icon";
    EXPECT_NE(member->GetChild(4)->Find(CV_LIT(u"Reward"))->GetComponent<NGUI::UILabel>(), nullptr);
    VexraEngine::Transform* slots = member->Find(CV_LIT(u"Members"));
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->get_childCount(), 4);
    EXPECT_NE(slots->GetChild(3)->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(slots->GetChild(3)->GetChild(3)->GetComponent<NGUI::UILabel>(), nullptr);
    ASSERT_NE(screen->secondKindRowPrefab, nullptr);
    VexraEngine::Transform* collection = screen->secondKindRowPrefab->get_transform();
    EXPECT_NE(collection->GetChild(1)->GetComponent<NGUI::UIButton>(), nullptr);
    EXPECT_NE(collection->GetChild(3)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(collection->GetChild(6)->GetComponent<NGUI::UILabel>(), nullptr);
    VexraEngine::Transform* badges = collection->Find(CV_LIT(u"Badges"));
    ASSERT_NE(badges, nullptr);
    ASSERT_EQ(badges->get_childCount(), 6);
    EXPECT_NE(badges->GetChild(5)->GetComponent<Game::LongTag>(), nullptr);
    EXPECT_NE(badges->GetChild(5)->GetChild(4)->GetComponent<NGUI::UILabel>(), nullptr);

    VexraEngine::GameObject* detail = PrefabRoot(resources, "ui/popups/popup75");
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(detail->GetComponent<Game::CharacterGroupDetailScreen>(), nullptr);
    VexraEngine::Transform* popup = detail->get_transform();
    VexraEngine::Transform* slot = popup->GetChild(0)->GetChild(0)->GetChild(3);
    EXPECT_NE(slot->GetComponent<Game::LongTag>(), nullptr);
    EXPECT_NE(slot->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(slot->GetChild(1)->GetComponent<Game::LongTag>(), nullptr);
    EXPECT_NE(slot->GetChild(2)->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr);
    for (const char16_t* mark : {Game::GroupScreenParts::kMarkA, Game::GroupScreenParts::kMarkB})
        EXPECT_NE(Game::GroupScreenParts::Named(slot, mark), nullptr);
    EXPECT_NE(popup->GetChild(2)->GetChild(1)->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr) << "the reward amount";
    EXPECT_NE(popup->GetChild(4)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << "the attempt";
    EXPECT_NE(popup->GetChild(5)->GetChild(0)->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr) << "the cost";
    EXPECT_NE(popup->Find(CV_LIT(u"GuideStart"))->GetComponent<Game::ClickRelay>(), nullptr);

    VexraEngine::GameObject* pick = PrefabRoot(resources, "ui/popups/popup76");
    ASSERT_NE(pick, nullptr);
    auto* panel = pick->GetComponent<Game::GroupMemberPickPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(pick->get_transform()->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIWrapContent>(), nullptr);
    ASSERT_NE(panel->rowPrefab, nullptr);
    VexraEngine::Transform* row = panel->rowPrefab->get_transform();
    EXPECT_NE(row->GetComponent<Game::LongTag>(), nullptr);
    EXPECT_NE(row->GetChild(1)->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(row->GetChild(2)->GetComponent<NGUI::UIButton>(), nullptr);
    EXPECT_STREQ(Utf8Of(row->GetChild(4)->get_name()).c_str(), "Chosen");

    VexraEngine::GameObject* result = PrefabRoot(resources, "ui/popups/popup79");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->GetComponent<Game::CharacterGroupResultPanel>(), nullptr);
    VexraEngine::Transform* resultRoot = result->get_transform();
    EXPECT_EQ(resultRoot->Find(CV_LIT(u"Members"))->get_childCount(), 4);
    EXPECT_NE(resultRoot->Find(CV_LIT(u"Reward"))->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);

    // Every key the screens name has its text.
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    using Detail = Game::CharacterGroupDetailScreen;
    using List = Game::CharacterGroupListScreen;
    for (const char16_t* key :
         {Detail::kBandLabelKey, Detail::kBonusRateLabelKey, Detail::kAttemptLabelKey, Detail::kEntryCostKey,
          Detail::kEmptySlotKey, Detail::kSelectEveryMemberKey, Detail::kPendingConfirmKey,
          Detail::kEntryCostConfirmKey, Detail::kUnusableUnitKey, Detail::kNoUsableUnitKey, Detail::kUnitNotReadyKey,
          Detail::kHelpKey, Detail::kStartFailedKey, List::kCategoryKey, List::kPointsKey,
          Game::CharacterGroupManager::ProgressErrorKey, Game::CharacterGroupManager::CounterErrorKey, u"name_690001",
          u"690001_bonus", u"group_description_690001", u"name_690091", u"group_collection_bonus_690091"})
        EXPECT_TRUE(Game::Localization::HasKey(Game::UIManager::TextOf(key))) << Utf8Of(Game::UIManager::TextOf(key));
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The message keys the code shows by key alone, without a screen that names them, each have their
// text in the language table: the dispatch refusal, the hub's away unit and the combinations
// without enough inputs of the combine popup and the item and collection stores.
TEST_F(GameBundleTest, EveryMessageKeyTheCodeShowsByItselfHasALanguageRow)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    const cv::Str keys[] = {Game::UnitDispatchManager::ErrorMessageKey(), Game::UIManager::TextOf(Game::HubMenuPanel::kUnitAwayKey),
                            Game::UIManager::TextOf(Game::RankedListPanel::kNotEnoughKey), Game::ItemInventory::NotEnoughKey(),
                            Game::UserCollectionModel::NotEnoughInputsKey(), CV_LIT(Game::PlayStage::kEventMessageKey),
                            CV_LIT(Game::PlayStage::kContinueTextKey), CV_LIT(Game::PlayTurns::kRetireKey),
                            CV_LIT(Game::PlayTurns::kStalledKey), CV_LIT(Game::PlayTurns::kLostUnitKey),
                            CV_LIT(Game::PlayTurns::kStopRateKey), CV_LIT(Game::PlayTurns::kTurnMessageKey1),
                            CV_LIT(Game::PlayTurns::kTurnMessageKey2), CV_LIT(Game::PlayTurns::kTurnMessageKey3),
                            CV_LIT(Game::PlayTurns::kSecondKindName), CV_LIT(Game::PlayMenuPanel::kNoteKey),
                            CV_LIT(Game::PlayMenuPanel::kContinueQuestionKey), CV_LIT(Game::PlayMenuPanel::kEndEventQuestionKey),
                            CV_LIT(Game::PlayMenuPanel::kEndPlayQuestionKey), CV_LIT(Game::PlayMenuPanel::kNoItemQuestionKey)};
    for (const cv::Str& key : keys)
    {
        EXPECT_TRUE(Game::Localization::HasKey(key)) << Utf8Of(key);
        EXPECT_NE(Utf8Of(Game::Localization::Get(key)), Utf8Of(key)) << "a text of its own";
    }
    // The unit detail names a unit by its character's "<id>_name", the collection's entry list shows
    // its "<id>_text" and "<id>_intro": a new player's leader, of either look, never shows a raw key.
    for (int32_t character : Game::UnitRosterManager::kStarterCharacters)
        for (const char16_t* suffix : {u"_name", u"_text", u"_intro"})
        {
            const cv::Str key(cv::ConcatParts({cv::DecimalText(character), Game::UIManager::TextOf(suffix)}));
            for (const char* language : {"en", "ja"})
                EXPECT_TRUE(Game::Localization::HasOwnText(cv::Str(language), key)) << Utf8Of(key) << " " << language;
        }
    // Popup 78 and the equipment screens describe a piece's skills by "<id>_effect": every skill
    // the equipment skill pools give has its own text in each language, with the place of its
    // amount.
    std::set<int32_t> pooled;
    for (Game::SkillPoolRecord* pool : *Game::MasterDataRegistry::get_Instance()->get_SkillPoolTable()->GetAll())
        if (pool->skillId != 0)
            pooled.insert(pool->skillId);
    EXPECT_GT(pooled.size(), 100u) << "the shipped pools";
    for (int32_t skill : pooled)
    {
        const cv::Str key(cv::ConcatParts({cv::DecimalText(skill), CV_LIT(u"_effect")}));
        for (const char* language : {"en", "ja", "de"})
            EXPECT_TRUE(Game::Localization::HasOwnText(cv::Str(language), key)) << Utf8Of(key) << " " << language;
        EXPECT_NE(Utf8Of(Game::Localization::Get(key)).find("{0}"), std::string::npos) << Utf8Of(key);
    }
    // Every key the game's sources show by key (CodeTextKeys.h: message boxes, notice bars, server
    // errors, the labels screens fill) has a row with its own English and Japanese texts (German
    // reads the English one where a row has none); the walk finds a key of each kind.
    const std::map<std::string, std::set<std::string>> shown = CodeTextKeysTests::CodeTextKeys(VEXRA_SOURCE_DIR, "Game");
    for (const char* known : {"hub_unit_away", "notice_system_title", "server.too_many_pending", "ranked_time_seconds"})
        EXPECT_EQ(shown.count(known), 1u) << known;
    std::vector<std::string> failures;
    for (const auto& [text, files] : shown)
    {
        const cv::Str key(text.c_str());
        if (!Game::Localization::HasKey(key))
            failures.push_back("\"" + text + "\" (" + *files.begin() + ") has no row");
        else
            for (const char* language : {"en", "ja"})
                if (!Game::Localization::HasOwnText(cv::Str(language), key))
                    failures.push_back("\"" + text + "\" (" + *files.begin() + ") has no " + language + " text");
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The texts the screens compose from a table row's id have their own English and Japanese texts
// for every row of the shipped tables: a character's name, collection title and introduction (the
// unit list, the detail, the collection's entry list), a class's name and title (the class change,
// the character points, the collection's tiles), an equipment piece's, an item's and a material's name (the inventory, the
// detail panels, the equipment screen, the rewards), an item's and a material's description (the
// detail panels), and the name and description of every skill a class or a character holds (the
// skill list, the unit detail, the skill inheritance), and the guides' texts. A row without them
// shows its raw key to the player.
TEST_F(GameBundleTest, EveryTextTheScreensComposeFromATableRowHasItsOwnTextInEveryLanguage)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    std::vector<int32_t> characters, classes, pieces, items, materials;
    std::set<int32_t> heldSkills;
    for (Game::CharacterRecord* row : *data->get_CharacterTable()->GetAll())
    {
        characters.push_back(row->id);
        heldSkills.insert({row->skillIdA, row->skillIdB, row->skillIdC});
    }
    for (Game::CharacterClassRecord* row : *data->get_CharacterClassTable()->GetAll())
    {
        classes.push_back(row->id);
        heldSkills.insert(row->skillId);
    }
    heldSkills.erase(0);
    const std::vector<int32_t> skills(heldSkills.begin(), heldSkills.end());
    // A battle unit carries its class's and character's skills or its enemy row's three.
    std::set<int32_t> carriedSkills = heldSkills;
    for (Game::EnemyRecord* row : *data->get_EnemyTable()->GetAll())
        carriedSkills.insert({row->skillId1, row->skillId2, row->skillId3});
    carriedSkills.erase(0);
    const std::vector<int32_t> battleSkills(carriedSkills.begin(), carriedSkills.end());
    for (Game::EquipmentRecord* row : *data->get_EquipmentTable()->GetAll())
        pieces.push_back(row->id);
    for (Game::ItemRecord* row : *data->get_ItemTable()->GetAll())
        items.push_back(row->id);
    for (Game::MaterialRecord* row : *data->get_MaterialTable()->GetAll())
        materials.push_back(row->id);
    struct Source
    {
        const char* table;
        const std::vector<int32_t>* ids;
        cv::Str suffix;
    };
    const Source sources[] = {
        {"characters", &characters, Game::UIManager::TextOf(Game::CharacterUnitModel::nameKeySuffix)},
        {"characters", &characters, Game::CharacterUnitModel::TextKeySuffix()},
        {"characters", &characters, Game::UIManager::TextOf(Game::CharacterEntryListPanel::kProfileSuffix)},
        {"classes", &classes, Game::UIManager::TextOf(Game::RecordListScreen::kClassNameSuffix)},
        {"classes", &classes, Game::UIManager::TextOf(Game::CharacterCollectionPanel::kTextSuffix)},
        {"equipment", &pieces, Game::UIManager::TextOf(Game::MenuParts::kNameSuffix)},
        {"items", &items, Game::RewardManager::NameKeySuffix()},
        {"materials", &materials, Game::RewardManager::NameKeySuffix()},
        {"item descriptions", &items, Game::UIManager::TextOf(Game::MenuParts::kDescriptionSuffix)},
        {"material descriptions", &materials, Game::UIManager::TextOf(Game::MenuParts::kDescriptionSuffix)},
        {"held skills' names", &skills, Game::UIManager::TextOf(Game::SkillListPanel::kNameSuffix)},
        {"held skills' descriptions", &skills, Game::UIManager::TextOf(Game::SkillListPanel::kDescriptionSuffix)},
        {"battle skills' titles", &battleSkills, Game::UIManager::TextOf(Game::PlayActions::kTitleSuffix)},
        {"battle skills' descriptions", &battleSkills, Game::UIManager::TextOf(Game::PlayActions::kDescriptionSuffix)},
        {"battle skills' action texts", &battleSkills, Game::UIManager::TextOf(Game::PlayActions::kActionTextSuffix)},
    };
    for (const Source& source : sources)
    {
        EXPECT_GT(source.ids->size(), 10u) << source.table << ": the shipped rows are read";
        std::vector<std::string> missing;
        for (int32_t id : *source.ids)
        {
            const cv::Str key(cv::ConcatParts({cv::DecimalText(id), source.suffix}));
            for (const char* language : {"en", "ja"})
                if (!Game::Localization::HasOwnText(cv::Str(language), key))
                    missing.push_back(Utf8Of(key) + " " + language);
        }
        EXPECT_TRUE(missing.empty()) << source.table << " (" << missing.size() << "): "
                                     << ::testing::PrintToString(std::vector<std::string>(
                                            missing.begin(), missing.begin() + std::min<size_t>(missing.size(), 12)));
    }
    // The battle's message panel fills an active skill's description with its power or amount, so
    // the text holds the place of the first value; the title names the skill as the skill list does.
    std::vector<std::string> unlike;
    for (int32_t id : battleSkills)
    {
        Game::SkillRecord* skill = data->get_SkillTable()->Get(id);
        ASSERT_NE(skill, nullptr) << id;
        const cv::Str number = cv::DecimalText(id);
        const std::string description =
            Utf8Of(Game::Localization::Get(cv::ConcatParts({number, CV_LIT(Game::PlayActions::kDescriptionSuffix)})));
        if (skill->activeFlag > 0 && description.find("{0}") == std::string::npos)
            unlike.push_back(std::to_string(id) + ": no amount in \"" + description + "\"");
        const cv::Str name = cv::ConcatParts({number, CV_LIT(Game::SkillListPanel::kNameSuffix)});
        const std::string title =
            Utf8Of(Game::Localization::Get(cv::ConcatParts({number, CV_LIT(Game::PlayActions::kTitleSuffix)})));
        const std::string listed = Game::Localization::HasKey(name) ? Utf8Of(Game::Localization::Get(name)) : title;
        if (title != listed)
            unlike.push_back(std::to_string(id) + ": titled \"" + title + "\", not " + listed);
    }
    EXPECT_TRUE(unlike.empty()) << unlike.size() << ": "
                                << ::testing::PrintToString(std::vector<std::string>(
                                       unlike.begin(), unlike.begin() + std::min<size_t>(unlike.size(), 12)));
    // The guides the screens show, each named after its screen: the hint that leads to the screen
    // (page 0), the pages of its tour that have texts, and the completion. A tour ends at the first
    // page without a row (its close marks the guide shown), so the inventory's equip tour has its
    // four pages and no fifth.
    struct Guide
    {
        int32_t kind;
        int32_t lastPage;
        const char* screen;
    };
    const Guide guides[] = {{4, 0, "unit level"},         {5, 4, "inventory's equip"},  {13, 0, "event badge"},
                            {15, 0, "recruitment"},       {16, 0, "inbox"},              {17, 0, "party"},
                            {18, 0, "level-up"},          {19, 0, "dispatch"},           {20, 0, "skill level"},
                            {21, 1, "character points"},  {22, 0, "character board"},    {23, 0, "unit timer"},
                            {24, 0, "class change"},      {25, 0, "skill inheritance"},  {26, 0, "dispatch level"},
                            {27, 0, "character groups"},  {28, 0, "play settings"},      {29, 0, "prize box"},
                            {30, 0, "entry buttons"}};
    std::set<std::string> guideNames;
    for (const Guide& guide : guides)
    {
        const cv::Str name = Game::GameFieldManager::GuideKindName(guide.kind);
        EXPECT_TRUE(guideNames.insert(Utf8Of(name)).second) << guide.screen << ": a name of its own";
        std::vector<cv::Str> keys;
        for (int32_t page = 0; page <= guide.lastPage; ++page)
            keys.push_back(Game::GameFieldManager::PageKey(guide.kind, page));
        keys.push_back(cv::Concat({cv::Str(CV_LIT(Game::GameFieldManager::kKeyPrefix)), name,
                                   cv::Str(CV_LIT(Game::GameFieldManager::kCompleteSuffix))}));
        for (const cv::Str& key : keys)
            for (const char* language : {"en", "ja"})
                EXPECT_TRUE(Game::Localization::HasOwnText(cv::Str(language), key))
                    << guide.screen << ": " << Utf8Of(key) << " " << language;
        EXPECT_FALSE(Game::GameFieldManager::HasPage(guide.kind, guide.lastPage + 1)) << guide.screen;
    }
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The scenario player shows its rows' texts by key: a speaker line its "<id>_text" and
// "<id>_name", a narration or staged line its "<id>_text", a message box step its
// "<id>_scenario_msg". Each has its own text in every shipped language, and every speaker's
// portrait loads (the player's avatar by either look), so no line shows a raw key and no speaker
// area keeps an earlier speaker's picture.
TEST_F(GameBundleTest, EveryTextAScenarioRowShowsHasItsOwnTextAndEverySpeakerItsPortrait)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    using Presenter = Game::DialoguePresenter;
    int32_t messageKind = -1;
    for (int32_t kind = 0; kind < Game::ScenarioStepTable::kCommandCount; ++kind)
        if (std::string(Game::ScenarioCommandTable::ClassName(kind)) == "MessageBoxCommand")
            messageKind = kind;
    ASSERT_GE(messageKind, 0);
    const cv::Str speaker = Game::RowText(&Game::MasterTexts::kMessageSpeaker);
    const cv::Str narration = Game::RowText(&Game::MasterTexts::kMessageNarration);
    const cv::Str staged = Game::RowText(&Game::MasterTexts::kMessageStaged);
    const cv::Str player = Game::RowText(&Game::MasterTexts::kPlayerActor);
    std::vector<std::string> keys;
    std::set<std::string> portraits;
    for (Game::ScenarioStepRecord* row : *Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
    {
        const std::string id = std::to_string(row->id);
        if (row->command == speaker || row->command == narration || row->command == staged)
            keys.push_back(id + Narrow(Presenter::kTextSuffix));
        if (row->command == speaker)
        {
            keys.push_back(id + Narrow(Presenter::kNameSuffix));
            if (row->actor == player)
                portraits.insert({"player_a", "player_b"});
            else
                portraits.insert(Utf8Of(row->actor));
        }
        if (Game::ScenarioStepTable::CommandIndex(row->command) == messageKind)
            keys.push_back(id + Game::MessageBoxCommand::kMessageSuffix);
    }
    EXPECT_GT(keys.size(), 100u) << "the shipped rows are read";
    std::vector<std::string> missing;
    for (const std::string& key : keys)
        for (const char* language : {"en", "ja", "de"})
            if (!Game::Localization::HasOwnText(cv::Str(language), cv::Str(key.c_str())))
                missing.push_back(key + " " + language);
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing: "
                                 << ::testing::PrintToString(std::vector<std::string>(
                                        missing.begin(), missing.begin() + std::min<size_t>(missing.size(), 12)));
    for (const std::string& name : portraits)
        EXPECT_NE(VexraEngine::Resources::Load<VexraEngine::Texture>(
                      cv::Str((Narrow(Presenter::kPortraitFolder) + name).c_str())),
                  nullptr)
            << "no portrait " << name;
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The names a reward's display composes from its kind and id, against the shipped table: the
// currencies' fixed keys, an item by its key ("item_potion_1", not a key of the table) or by its
// id through its row ("203001_name"), and no key composed for an empty id or a key no row has (a
// bare "_name" or "no_such_item_name" would be a missing row). None of them is a missing key.
TEST_F(GameBundleTest, TheRewardNamesTheDisplayComposesHaveTheirRows)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    Game::Localization::SetLanguage(CV_LIT(u"en"));
    struct Case
    {
        int32_t code;
        const char* id;
        const char* name;
    };
    const Case cases[] = {{1, "", "Coins"},         {2, "", "Gems"},          {20, "item_potion_1", "Potion"},
                          {21, "203001", "Potion"}, {12, "", ""},             {9, "", ""},
                          {20, "no_such_item", ""}, {21, "0", ""}};
    {
        LogCapture capture;
        for (const Case& c : cases)
            EXPECT_EQ(Utf8Of(Game::RewardDisplay::NameOf(c.code, cv::Str(c.id))), c.name) << c.code << " " << c.id;
        for (const CapturedMessage& message : capture.Messages())
            EXPECT_EQ(message.message.find("Localization: no text"), std::string::npos) << message.message;
    }
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// Each key has one row in the language table: of two rows for a key one would win by the order
// the table happens to be read in, and the other's texts would never show.
TEST_F(GameBundleTest, TheLanguageTableHoldsEachKeyOnce)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    SetGameManager(kResourceManager, resources);
    const std::string table = Utf8Of(Game::LanguageTableOf(CV_LIT(u"UI/Localization")));
    SetGameManager(kResourceManager, nullptr);
    std::istringstream lines(table);
    std::map<std::string, int> rows;
    for (std::string line; std::getline(lines, line);)
        ++rows[line.substr(0, line.find(','))];
    ASSERT_GT(rows.size(), 100u) << "the shipped table is read";
    std::vector<std::string> twice;
    for (const auto& [key, count] : rows)
        if (count > 1)
            twice.push_back(key);
    EXPECT_TRUE(twice.empty()) << ::testing::PrintToString(twice);
}

// The character collection: the panel with its grid and tile template, and popup 40 with its five
// entry items, header and texts where the screens find them.
TEST_F(GameBundleTest, TheCollectionPrefabsHoldTheirPartsAndTemplate)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* collection = PrefabRoot(resources, "ui/collection/charactercollectionpanel");
    ASSERT_NE(collection, nullptr);
    auto* grid = collection->GetComponent<Game::CharacterCollectionPanel>();
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(collection->get_transform()->GetChild(0)->GetChild(0), nullptr);
    ASSERT_NE(grid->tilePrefab, nullptr);
    VexraEngine::Transform* tile = grid->tilePrefab->get_transform();
    EXPECT_NE(tile->GetComponent<Game::IntTag>(), nullptr);
    EXPECT_NE(tile->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    VexraEngine::Transform* buttons = tile->GetChild(1);
    ASSERT_EQ(buttons->get_childCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(buttons->GetChild(i)->GetComponent<NGUI::UIButton>(), nullptr) << i;
    EXPECT_NE(buttons->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(buttons->GetChild(0)->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(buttons->GetChild(1)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(tile->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(tile->GetChild(3)->GetComponent<NGUI::UILabel>(), nullptr);

    VexraEngine::GameObject* popup = PrefabRoot(resources, "ui/popups/popup40");
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->GetComponent<Game::CharacterEntryListPanel>(), nullptr);
    VexraEngine::Transform* root = popup->get_transform();
    auto* wrap = root->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIWrapContent>();
    ASSERT_NE(wrap, nullptr);
    ASSERT_EQ(wrap->get_transform()->get_childCount(), Game::CharacterEntryListPanel::kItemCount);
    VexraEngine::Transform* item = wrap->get_transform()->GetChild(0);
    EXPECT_NE(item->GetComponent<Game::LongTag>(), nullptr);
    for (int32_t i : {1, 2, 3})
        EXPECT_NE(item->GetChild(i)->GetComponent<NGUI::UILabel>(), nullptr) << i;
    EXPECT_NE(item->GetChild(4)->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(item->Find(CV_LIT(Game::CharacterEntryListPanel::kEntryButtonName))->GetComponent<NGUI::UIButton>(), nullptr);
    EXPECT_NE(root->GetChild(0)->GetChild(1), nullptr) << "the empty notice";
    EXPECT_NE(root->GetChild(1)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UITexture>(), nullptr);
    EXPECT_NE(root->GetChild(1)->GetChild(0)->GetChild(2)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(root->GetChild(1)->GetChild(2)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    VexraEngine::Transform* texts = root->GetChild(3);
    EXPECT_NE(texts->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(texts->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(texts->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr);
}

TEST_F(GameBundleTest, TheGridScrollViewReadsTheVectorsItsPrefabGives)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    const ResourceManager::Range range = resources->GetPathRange(core::string("ui/hud/gridscroll"));
    ASSERT_EQ(range.second - range.first, 1);
    Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
    ASSERT_NE(object, nullptr);
    auto* root = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object));
    ASSERT_NE(root, nullptr);
    auto* view = root->GetComponent<Game::UIGridScrollView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cellSize.x, 100.0f);
    EXPECT_EQ(view->cellSize.y, 50.0f);
    EXPECT_EQ(view->lastCellOffset.x, 0.0f);
    EXPECT_EQ(view->lastCellOffset.z, 0.0f);
    EXPECT_EQ(view->itemCount, 30);
    EXPECT_EQ(view->get_perLine(), 2);
    EXPECT_EQ(view->movement, NGUI::UIScrollView::kHorizontal);
    ASSERT_NE(view->grid, nullptr);
    EXPECT_EQ(view->grid->arrangement, NGUI::UIGrid::kVertical);
    auto* panel = root->GetComponent<NGUI::UIPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mClipping, NGUI::UIPanel::kSoftClip);
    EXPECT_EQ(panel->mClipRange.x, 150.0f);
    EXPECT_EQ(panel->mClipRange.y, -25.0f);
    EXPECT_EQ(panel->mClipRange.z, 400.0f);
    EXPECT_EQ(panel->mClipRange.w, 100.0f);
    EXPECT_EQ(panel->mClipSoftness.x, 0.0f);
    EXPECT_EQ(panel->mClipSoftness.y, 0.0f);
}

// What a stage scene holds: its tiles (the test stage's), the rig's play controller and main
// camera, the field and its stage's builders.
struct StageSceneParts
{
    int tiles = 0, goals = 0, dark = 0;
    Game::PlayController* controller = nullptr;
    Transform* camera = nullptr;
    VexraEngine::GameObject* cameraObject = nullptr;
    Game::SceneBehaviour07* field = nullptr;
    bool links = false, servedBuilder = false;
};

// Each game object of a scene file of the bundle, in path-id order.
void ForEachSceneObject(const core::string& scene, const std::function<void(VexraEngine::GameObject*)>& visit)
{
    for (int64_t pathID = 1; pathID < 40000; ++pathID)
    {
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(scene.c_str(), pathID);
        Object* object = ResolveInstanceID(id);
        if (object != nullptr && object->Is<GameObject>())
            visit(static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object)));
    }
}

StageSceneParts ReadStageScene(const core::string& scene)
{
    StageSceneParts parts;
    for (int64_t pathID = 1; pathID < 40000; ++pathID)
    {
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(scene.c_str(), pathID);
        Object* object = ResolveInstanceID(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        GameObject& go = *static_cast<GameObject*>(object);
        const std::string name = go.GetName();
        auto* wrapped = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object));
        if (name == "Tile" || name == "DarkTile" || name == "GoalTile")
        {
            ++parts.tiles;
            EXPECT_EQ(go.GetLayer(), name == "GoalTile" ? uint32_t(Game::GameSceneManager::kBaseLayer)
                                                        : uint32_t(Game::GameSceneManager::kGroundLayer));
            parts.goals += name == "GoalTile" ? 1 : 0;
            parts.dark += name == "DarkTile" && go.GetTag() != 0 ? 1 : 0;
        }
        else if (name == "CameraRig")
            parts.controller = wrapped->GetComponent<Game::PlayController>();
        else if (name == "MainCamera")
        {
            parts.camera = static_cast<Transform*>(go.GetTransform());
            parts.cameraObject = wrapped;
        }
        else if (name == "StageField")
            parts.field = wrapped->GetComponent<Game::SceneBehaviour07>();
        else if (name == "FieldLinks")
            parts.links |= wrapped->GetComponent<Game::FieldStageLinks>() != nullptr;
        else if (name == "Stage")
        {
            parts.servedBuilder |= wrapped->GetComponent<Game::ServedStageBuilder>() != nullptr;
        }
    }
    return parts;
}

// The rig both stages share: the play controller with its scene settings (the path line a line
// renderer with its material), the main camera looking down from its turn of three angles with
// the effect the stage's suspend turns on.
void ExpectStageRig(const StageSceneParts& parts)
{
    Game::PlayController* controller = parts.controller;
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->pathLine, nullptr);
    auto* line = static_cast<LineRenderer*>(static_cast<Object*>(Scripting::NativePointerOfWrapper(controller->pathLine)));
    EXPECT_EQ(line->GetMaterialCount(), 1);
    EXPECT_FLOAT_EQ(line->GetStartWidth(), 0.12f);
    EXPECT_NE(controller->lanternTransform, nullptr);
    EXPECT_NE(controller->minimapMaterial, nullptr);
    EXPECT_NE(controller->destinationMarker, nullptr);
    EXPECT_NE(controller->uiCamera, nullptr);
    EXPECT_EQ(controller->tileLayerMask, (1 << Game::GameSceneManager::kGroundLayer) | (1 << Game::GameSceneManager::kBaseLayer));
    // The effect routines' looks: the fade material and the two dissolves.
    EXPECT_NE(controller->fadeMaterial, nullptr);
    EXPECT_NE(controller->dissolveMaterial, nullptr);
    EXPECT_NE(controller->dissolveMaterialA, nullptr);
    // The hit reaction's clip names, a list of texts in the scene's source.
    ASSERT_NE(controller->hitClipNames, nullptr);
    ASSERT_EQ(controller->hitClipNames->Length(), 3);
    EXPECT_EQ(Utf8Of((*controller->hitClipNames)[0]), "Hit");
    EXPECT_EQ(Utf8Of((*controller->hitClipNames)[2]), "HitRight");
    ASSERT_NE(parts.camera, nullptr);
    const Quaternionf turn = parts.camera->GetLocalRotation();
    const float half = 24.0f * 0.017453292f;
    EXPECT_NEAR(turn.x, std::sin(half), 1e-4f);
    EXPECT_NEAR(turn.w, std::cos(half), 1e-4f);
    // The stage's suspend (its end and its leave) turns the main camera's effect on.
    ASSERT_NE(parts.cameraObject, nullptr);
    EXPECT_NE(parts.cameraObject->GetComponent<Game::CameraEffect>(), nullptr);
}

// The game's stage (scene 3, "Field"): no tiles of its own; the field with its sun and exit sign,
// the links that build the area run's stage from its rows and the stage over them, on
// the rig the test stage has.
TEST_F(GameBundleTest, TheGameStageBuildsTheAreaRunsStageFromItsRowsOnTheStagesRig)
{
    const StageSceneParts parts = ReadStageScene(m_Bundle.Data("level2"));
    EXPECT_EQ(parts.tiles, 0);
    EXPECT_TRUE(parts.links);
    EXPECT_TRUE(parts.servedBuilder);
    ASSERT_NE(parts.field, nullptr);
    EXPECT_NE(parts.field->sunLight, nullptr);
    EXPECT_NE(parts.field->exitSign, nullptr);
    ExpectStageRig(parts);
}

// The test stage (TestStage.scene, written as scene 3 "Field" in a bundle of its own, as the
// scripted runs that play it copy it): its tiles are copies of the tile prefabs (their colliders
// are what the stage runs pick), on the ground layer but the goal on the base layer and the dark
// ones tagged; the rig as the game's stage has it; the party's prefabs hold their model with its
// animator on the party's controller, the ground ring and the lantern's attach point.
TEST_F(GameBundleTest, TheTestStageHoldsItsTilesTheControllersSettingsAndThePartysPrefabs)
{
    const std::filesystem::path sources =
        std::filesystem::temp_directory_path() / ("test-stage-sources-" + std::to_string(::getpid()));
    std::filesystem::remove_all(sources);
    std::filesystem::copy(VEXRA_GAME_SOURCES_DIR, sources, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(sources / "TestStage.scene", sources / "Field.scene",
                               std::filesystem::copy_options::overwrite_existing);
    m_Bundle.Close();
    // The test stage's bundle goes when the test ends, and the suite's is opened again for TearDown.
    struct TestStageBundle
    {
        std::set<int32_t>& before;
        SampleBundleFolder& bundle;
        std::filesystem::path sources;
        ~TestStageBundle()
        {
            DestroyObjectsLoadedSince(before);
            bundle.Remove();
            std::filesystem::remove_all(sources);
            core::string error;
            EXPECT_TRUE(bundle.OpenShared(core::string(VEXRA_GAME_SOURCES_DIR), error)) << error.c_str();
        }
    } written{m_Before, m_Bundle, sources};
    core::string error;
    ASSERT_TRUE(m_Bundle.Create(core::string(sources.string().c_str()), error)) << error.c_str();
    const StageSceneParts parts = ReadStageScene(m_Bundle.Data("level2"));
    EXPECT_EQ(parts.tiles, 60 * 60 - 5) << "five holes";
    EXPECT_EQ(parts.goals, 1);
    EXPECT_EQ(parts.dark, 14);
    EXPECT_FALSE(parts.servedBuilder);
    ExpectStageRig(parts);

    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    for (const char* path : {"Stage/Party0", "Stage/Party1", "Stage/Party2", "Stage/Party3"})
    {
        SCOPED_TRACE(path);
        const ResourceManager::Range range = resources->GetPathRange(core::string(path));
        ASSERT_EQ(range.second - range.first, 1);
        auto* root = static_cast<GameObject*>(ResolveInstanceID(range.first->object.GetInstanceID()));
        ASSERT_NE(root, nullptr);
        const Transform* transform = static_cast<const Transform*>(root->GetTransform());
        ASSERT_EQ(transform->GetChildrenCount(), 3u);
        EXPECT_STREQ(transform->GetChild(0).GetGameObjectPtr()->GetName(), "Model");
        EXPECT_STREQ(transform->GetChild(1).GetGameObjectPtr()->GetName(), "GroundRing");
        EXPECT_STREQ(transform->GetChild(2).GetGameObjectPtr()->GetName(), "LanternPoint");
        Animator* animator = transform->GetChild(0).GetGameObjectPtr()->QueryComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    }
    for (const char* path : {"Stage/Companion", "Stage/Mount"})
    {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path));
        EXPECT_EQ(range.second - range.first, 1) << path;
    }
}

namespace
{
// The game bundle as the player's resource container, with the animation module: what the scene
// object handle loads by path.
class GameBundleHandleTest : public GameBundleTest
{
protected:
    void SetUp() override
    {
        GameBundleTest::SetUp();
        InitializeAnimationModule();
        SetGameManager(kResourceManager, Manager<ResourceManager>(kResourceManager));
    }
    void TearDown() override
    {
        for (Animator* animator : m_Animators)
            animator->Rebind();
        DirectorManager::Shutdown();
        SetGameManager(kResourceManager, nullptr);
        CleanupAnimationModule();
        GameBundleTest::TearDown();
    }
    // root -> "Model" (an animator without a controller) -> the part (a mesh renderer).
    VexraEngine::Transform* Unit(VexraEngine::Animator*& animator)
    {
        GameObject* root = MakeGameObject("Unit");
        GameObject* model = MakeGameObject("Model", &TransformOf(root));
        AddComponent(*MakeGameObject(Game::SceneNames::kModelPartName, &TransformOf(model)), MeshRenderer::GetClassTypeStatic());
        m_Animators.push_back(static_cast<Animator*>(AddComponent(*model, Animator::GetClassTypeStatic())));
        animator = static_cast<VexraEngine::Animator*>(Wrap(m_Animators.back()));
        return static_cast<VexraEngine::Transform*>(Wrap(root->GetTransform()));
    }
    std::vector<Animator*> m_Animators;
};
}  // namespace

// The marker's pictures and a model's controller are resources of the bundle, written from their
// texture and controller sources: the handle re-textures the bundle's marker with them by name
// and loads the controller by the model's name.
TEST_F(GameBundleHandleTest, TheMarkerIsReTexturedAndTheControllerLoadedFromTheBundle)
{
    VexraEngine::Animator* animator = nullptr;
    VexraEngine::Transform* root = Unit(animator);
    Game::SceneObjectHandle* handle = Keep(Game::SceneObjectHandle::Create(root, animator));
    handle->SetPosition(Vector3f(2, 0, -3));
    handle->ShowMarker(cv::Str("quest_alert"));
    Game::SceneMarker* marker = handle->marker;
    ASSERT_NE(marker, nullptr);
    const Vector3f position = marker->get_transform()->get_position();
    EXPECT_NEAR(position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(position.y, 1.2f, 1e-5f);
    EXPECT_NEAR(position.z, -3.0f, 1e-5f);
    auto* quest = static_cast<Texture*>(Native(marker->shownTexture));
    ASSERT_NE(quest, nullptr);
    EXPECT_STREQ(quest->GetName(), "quest_alert");
    EXPECT_EQ(quest->GetDataWidth(), 4);
    VexraEngine::Material* material = marker->GetRenderer()->get_material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Native(material->get_mainTexture()), quest) << "the marker's material shows it";
    EXPECT_TRUE(marker->flag);
    EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());
    handle->ShowMarker(cv::Str("talk"));
    EXPECT_EQ(handle->marker, marker) << "reused";
    auto* talk = static_cast<Texture*>(Native(marker->shownTexture));
    ASSERT_NE(talk, nullptr);
    EXPECT_STREQ(talk->GetName(), "talk");
    EXPECT_FALSE(marker->flag);
    handle->ShowMarker(cv::Str("missing"));
    EXPECT_EQ(Native(marker->shownTexture), talk) << "a name the bundle has no picture for leaves it";

    handle->LoadController(cv::Str("Walker"));
    auto* override = static_cast<AnimatorOverrideController*>(Native(animator->get_runtimeAnimatorController()));
    ASSERT_NE(override, nullptr);
    const Object* loaded = Object::IDToPointer(override->GetAnimatorController());
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Walker");
    animator->Update(0.0f);
    EXPECT_EQ(handle->GetStateHash(), Game::HashedNames::Get(Game::HashedNames::kReset));
    handle->PlayRest();
    animator->Update(0.0f);
    EXPECT_EQ(handle->GetStateHash(), Game::HashedNames::Get(Game::HashedNames::kStun));
}

// --- The field's HUD: its panel objects keep the Transform its display holds ---------------------
// Every object carrying a kit panel is written with its RectTransform (the build list's "require"),
// so the panel's canvas, added when the panel is first enabled, replaces nothing: the display's
// references to its panel objects (the controls, shown at load; the announcement and the result
// banner, hidden until shown) stay alive at load and at their first showing.
TEST_F(GameBundleTest, TheFieldHudsPanelObjectsKeepTheirTransformsThroughLoadAndFirstShow)
{
    Game::FieldMessageDisplay* display = nullptr;
    int panels = 0;
    ForEachSceneObject(m_Bundle.Data("level2"), [&](VexraEngine::GameObject* go) {
        if (display == nullptr)
            display = go->GetComponent<Game::FieldMessageDisplay>();
        if (go->GetComponent<NGUI::UIPanel>() != nullptr)
        {
            ++panels;
            EXPECT_NE(cv::As<VexraEngine::RectTransform>(go->get_transform()), nullptr) << Utf8Of(go->get_name());
        }
    });
    EXPECT_GE(panels, 4);
    ASSERT_NE(display, nullptr);
    for (VexraEngine::Transform* element : {display->controlsPanel, display->announcePanel, display->resultBanner})
    {
        ASSERT_FALSE(cv::Ref<VexraEngine::Transform>(element).IsNull());
        VexraEngine::GameObject* owner = element->get_gameObject();
        owner->SetActive(true);
        // The panel's first enabling (the objects read here are not woken by a scene load).
        owner->GetComponent<NGUI::UIPanel>()->OnEnable();
        EXPECT_NE(owner->GetComponent<VexraEngine::Canvas>(), nullptr) << "the panel added its canvas";
        EXPECT_FALSE(cv::Ref<VexraEngine::Transform>(element).IsNull()) << Utf8Of(owner->get_name());
        EXPECT_EQ(owner->get_transform(), element);
    }
}

// The effect routines' and the skill effect display's content: the projectiles with their flight
// kinds, the impact's burst under its first child, the vanish's and appear's particles, the pooled
// skill effects, the status icon on the status atlas and the five unit textures.
TEST_F(GameBundleTest, TheEffectRoutinesAndTheSkillDisplayHaveTheirPrefabsTexturesAndIcon)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto first = [&](const char* path) -> Object* {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path));
        return range.second - range.first == 1 ? ResolveInstanceID(range.first->object.GetInstanceID()) : nullptr;
    };
    auto managed = [&](const char* path) -> VexraEngine::GameObject* {
        Object* object = first(path);
        return object != nullptr && object->Is<GameObject>() ? static_cast<VexraEngine::GameObject*>(Wrap(object)) : nullptr;
    };
    for (const auto& [path, kind] : {std::pair{"Effects/Projectile", 0}, std::pair{"Effects/ProjectileArc", 2}})
    {
        VexraEngine::GameObject* projectile = managed(path);
        ASSERT_NE(projectile, nullptr) << path;
        ASSERT_NE(projectile->GetComponent<Game::ProjectileKind>(), nullptr) << path;
        EXPECT_EQ(projectile->GetComponent<Game::ProjectileKind>()->kind, kind) << path;
    }
    VexraEngine::GameObject* impact = managed("Effects/Impact");
    ASSERT_NE(impact, nullptr);
    ASSERT_GT(impact->get_transform()->get_childCount(), 0);
    EXPECT_NE(impact->get_transform()->GetChild(0)->GetComponent<VexraEngine::ParticleSystem>(), nullptr);
    for (const char* path : {"Effects/VanishFlash", "Effects/VanishBurst", "Effects/AppearSpawn", "Effects/Pool/Shield",
                             "Effects/Pool/fade"})
    {
        VexraEngine::GameObject* effect = managed(path);
        ASSERT_NE(effect, nullptr) << path;
        EXPECT_NE(effect->GetComponent<VexraEngine::ParticleSystem>(), nullptr) << path;
    }
    VexraEngine::GameObject* icon = managed("Battle/StatusIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->GetComponent<Game::UnitStatusIcon>(), nullptr);
    auto* sprite = icon->GetComponent<NGUI::UISprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(sprite->get_atlas(), nullptr);
    for (const char* path : {"Stage/unit-lit", "Stage/unit-flash1", "Stage/unit-flash2", "Stage/unit-flash3", "Stage/unit-dark"})
    {
        Object* texture = first(path);
        ASSERT_NE(texture, nullptr) << path;
        EXPECT_TRUE(texture->Is<Texture>()) << path;
    }
}

// --- The skill effects' content -------------------------------------------------------------------
// Each presenter's slot marker, named by its skill row's asset name, holds its settings and its
// presenter with the parts the presenter reads (every reference resolved within the marker); the
// unit homing effect's prefab holds its behaviour and its particles; the party leader's attach
// point has the renderer a texture swap re-textures.
TEST_F(GameBundleTest, EverySkillEffectMarkerHoldsItsPresenterSettingsAndParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto managed = [&](const std::string& path) -> VexraEngine::GameObject* {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path.c_str()));
        Object* object = range.second - range.first == 1 ? ResolveInstanceID(range.first->object.GetInstanceID()) : nullptr;
        return object != nullptr && object->Is<GameObject>() ? static_cast<VexraEngine::GameObject*>(Wrap(object)) : nullptr;
    };
    auto live = [](const System::Object* object) { return object != nullptr && !object->CvEqualsNull(); };
    const std::string prefix = "Battle/SlotMarkers/chara_skill_";
    struct Marker
    {
        const char* id;
        bool (*parts)(VexraEngine::GameObject* marker);
    };
    const Marker markers[] = {
        {"312101", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxHomingVolley>();
             // Its cast and burst sparks home in on the actor: each has an emitter with its target.
             auto homes = [](VexraEngine::Transform* fx) {
                 auto* emitter = fx != nullptr ? fx->GetComponentInChildren<Game::ParticleSplineEmitter>(true) : nullptr;
                 return emitter != nullptr && emitter->get_Target() != nullptr &&
                        emitter->GetComponent<VexraEngine::ParticleSystem>() != nullptr;
             };
             return p != nullptr && p->ShotPrefab != nullptr && homes(p->CastFx) && homes(p->BurstFx) && p->VolleySize == 2;
         }},
        {"312104", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxDropVolley>();
             return p != nullptr && p->ShotPrefab != nullptr && p->HitFx != nullptr && p->HitCount == 2;
         }},
        {"312107", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxStraightShot>();
             return p != nullptr && p->Projectile != nullptr && p->ImpactFx != nullptr && !p->FromEffectPoint;
         }},
        {"312110", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxAreaBurst>();
             return p != nullptr && p->HitFx != nullptr && p->ActorFx != nullptr && p->HitCount == 3;
         }},
        {"312113", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxAttachProp>();
             return p != nullptr && p->Prop != nullptr && p->Prop->GetComponent<VexraEngine::Animation>() != nullptr &&
                    p->Prop->GetComponent<VexraEngine::Animation>()->GetClip(cv::Str("MotionClipD")) != nullptr;
         }},
        {"312116", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxTextureSwap>();
             return p != nullptr && p->SwapTexture != nullptr && p->StartFx != nullptr;
         }},
        {"312119", [](VexraEngine::GameObject* m) {
             auto* p = m->GetComponent<Game::SkillFxCloneStrike>();
             return p != nullptr && p->Clone != nullptr && p->Clone->GetComponent<VexraEngine::Animation>() != nullptr &&
                    p->Clone->GetComponent<VexraEngine::Animation>()->GetClip(cv::Str("MotionClipE")) != nullptr;
         }},
    };
    for (const Marker& marker : markers)
    {
        SCOPED_TRACE(marker.id);
        VexraEngine::GameObject* object = managed(prefix + marker.id);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(live(object->GetComponent<Game::SkillFxSettings>()));
        EXPECT_TRUE(marker.parts(object));
    }
    VexraEngine::GameObject* homing = managed("Effects/SkillFx/UnitHoming");
    ASSERT_NE(homing, nullptr);
    ASSERT_NE(homing->GetComponent<Game::UnitHomingEffect>(), nullptr);
    EXPECT_EQ(homing->GetComponent<Game::UnitHomingEffect>()->height, 5.0f);
    ASSERT_GT(homing->get_transform()->get_childCount(), 0);
    EXPECT_NE(homing->get_transform()->GetChild(0)->GetComponent<VexraEngine::ParticleSystem>(), nullptr);
    VexraEngine::GameObject* leader = managed("Stage/Party0");
    ASSERT_NE(leader, nullptr);
    VexraEngine::Transform* point = Game::FindAttachPoint(leader->get_transform());
    ASSERT_NE(point, nullptr);
    auto* renderer = point->GetComponent<VexraEngine::Renderer>();
    ASSERT_TRUE(live(renderer)) << "a texture swap re-textures it";
    ASSERT_TRUE(live(renderer->get_sharedMaterial()));
    EXPECT_TRUE(live(renderer->get_sharedMaterial()->get_mainTexture()));
}

// --- The move, attack and hazard routines' content ------------------------------------------------
// The strike controller loaded by name holds the strike slot's clip, the default strike and the
// clip of every kind the strike table names (so no kind's strike is logged as missing), and its
// strike state plays once and goes back to the default; the party hazard's event object has its
// two clips, the glow's renderer as its second child and the burst's sparks as its third; the
// strike sound's source holds its tone.
TEST_F(GameBundleHandleTest, TheStrikeControllerHoldsEveryKindsClipAndTheHazardItsParts)
{
    VexraEngine::Animator* animator = nullptr;
    VexraEngine::Transform* root = Unit(animator);
    Game::SceneObjectHandle* handle = Keep(Game::SceneObjectHandle::Create(root, animator));
    handle->LoadController(cv::Str("Striker"));
    auto* clips = cv::As<VexraEngine::AnimatorOverrideController>(animator->get_runtimeAnimatorController());
    ASSERT_NE(clips, nullptr);
    EXPECT_NE(clips->get_Item(cv::Str(CV_LIT(Game::PlayActions::kStrikeClipSlot))), nullptr);
    EXPECT_NE(clips->get_Item(cv::Str(CV_LIT(Game::PlayActions::kDefaultStrikeClip))), nullptr);
    for (const char* kind : {"human_a", "human_b", "human_c", "elf_a", "elf_b", "dwarf", "beast_a", "small_a", "small_b"})
    {
        cv::Str clip;
        float speed = 0;
        ASSERT_TRUE(Game::PlayAttacks::ChooseStrikeClip(cv::Str(kind), clip, speed)) << kind;
        EXPECT_NE(clips->get_Item(clip), nullptr) << kind << ": " << Utf8Of(clip);
    }
    animator->Update(0.0f);
    handle->PlayStateHash(Game::HashedNames::Get(Game::HashedNames::kJump), false);
    animator->Update(0.0f);
    EXPECT_EQ(handle->GetStateHash(), Game::HashedNames::Get(Game::HashedNames::kJump));
    for (int frame = 0; frame < 90; ++frame)
        animator->Update(1.0f / 60.0f);
    EXPECT_EQ(handle->GetStateHash(), Game::HashedNames::Get(Game::HashedNames::kReset)) << "the strike played once";

    auto* hazard = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(CV_LIT(Game::PlayAttacks::kHazardResource)));
    ASSERT_NE(hazard, nullptr);
    auto* animation = hazard->GetComponent<VexraEngine::Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_NE(animation->GetClip(cv::Str(CV_LIT(Game::PlayAttacks::kHazardChargeClip))), nullptr);
    EXPECT_NE(animation->GetClip(cv::Str(CV_LIT(Game::PlayAttacks::kHazardBurstClip))), nullptr);
    VexraEngine::Transform* parts = hazard->get_transform();
    ASSERT_EQ(parts->get_childCount(), 3);
    EXPECT_NE(parts->GetChild(1)->GetComponent<VexraEngine::Renderer>(), nullptr) << "the glow";
    EXPECT_NE(parts->GetChild(2)->GetComponent<VexraEngine::ParticleSystem>(), nullptr) << "the burst";

    auto* strike = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str("Effects/StrikeSound"));
    ASSERT_NE(strike, nullptr);
    auto* source = strike->GetComponent<VexraEngine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(source->get_clip(), nullptr);
}

// --- The placement board's content -----------------------------------------------------------------
// The five layouts are text resources whose entries name object prefabs of the layout folder on
// the two cell layers (or on another layer: no cell); layout 1 holds the four default positions
// usable, layout 2 the same with the third one doubled (unusable), layout 3 skips its bad
// coordinates and keeps the inclusive bounds; the board's prefab has the parts the panel finds at
// its child paths and its two templates.
TEST_F(GameBundleTest, ThePlacementLayoutsAreTextResourcesOfCellObjectsAndTheBoardHasItsParts)
{
    namespace PB = Game::PlacementBoard;
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto first = [&](const std::string& path) -> Object* {
        const ResourceManager::Range range = resources->GetPathRange(core::string(path.c_str()));
        return range.second - range.first == 1 ? ResolveInstanceID(range.first->object.GetInstanceID()) : nullptr;
    };
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string layouts = lower(Narrow(Game::DragPlacePanel::kLayoutTextPath));
    const std::string parts = lower(Narrow(Game::DragPlacePanel::kPrefabFolder)) + PB::kLayoutNamePrefix +
                              Narrow(Game::DragPlacePanel::kPrefabFolderEnd);
    std::vector<PB::Grid> grids;
    for (int32_t level = PB::kFirstLevel; level <= PB::kLastLevel; ++level)
    {
        const std::string name = PB::LayoutName(level);
        SCOPED_TRACE(name);
        Object* text = first(layouts + name);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->Is<TextAsset>());
        EXPECT_STREQ(text->GetName(), name.c_str());
        std::vector<PB::LayoutObject> objects;
        ASSERT_TRUE(PB::ParseLayout(static_cast<TextAsset*>(text)->GetScript().c_str(), objects));
        ASSERT_FALSE(objects.empty());
        std::vector<int32_t> layers;
        for (const PB::LayoutObject& object : objects)
        {
            Object* prefab = first(parts + object.name);
            ASSERT_NE(prefab, nullptr) << object.name;
            ASSERT_TRUE(prefab->Is<GameObject>()) << object.name;
            layers.push_back(static_cast<int32_t>(static_cast<GameObject*>(prefab)->GetLayer()));
        }
        grids.emplace_back();
        grids.back().Fill(PB::CellsOf(objects, layers));
        if (level == 3)
        {
            // 36 white cells and the bound cases: x 4 and -7.9 (truncated to -7) and z 2.6 kept,
            // x 4.5 and z -2.5 dropped; "1e400", "nan", "x", an empty sixth column and missing
            // columns skipped.
            EXPECT_EQ(objects.size(), 36u + 5u);
            EXPECT_EQ(PB::CellsOf(objects, layers).size(), 36u + 3u);
            EXPECT_TRUE(grids.back().IsPlaceable(-7 + PB::kBoardOrigin, -2 + PB::kBoardOrigin));
            EXPECT_TRUE(grids.back().IsPlaceable(-5 + PB::kBoardOrigin, 2 + PB::kBoardOrigin));
        }
    }
    for (const PB::GridPoint& point : PB::DefaultPositions())
        EXPECT_TRUE(grids[0].IsPlaceable(point.x + PB::kBoardOrigin, point.y + PB::kBoardOrigin)) << point.x << "," << point.y;
    EXPECT_FALSE(grids[1].IsPlaceable(2 + PB::kBoardOrigin, -1 + PB::kBoardOrigin)) << "the doubled point";
    EXPECT_TRUE(grids[1].Has(2 + PB::kBoardOrigin, -1 + PB::kBoardOrigin));

    VexraEngine::GameObject* board = PrefabRoot(resources, "ui/field/placementboard");
    ASSERT_NE(board, nullptr);
    auto* panel = board->GetComponent<Game::DragPlacePanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->tilePrefab, nullptr);
    EXPECT_NE(panel->tilePrefab->GetComponent<Game::IntTag>(), nullptr);
    EXPECT_NE(panel->tilePrefab->GetComponent<Game::LongTag>(), nullptr);
    EXPECT_NE(panel->tilePrefab->get_transform()->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    ASSERT_NE(panel->iconPrefab, nullptr);
    EXPECT_NE(panel->iconPrefab->GetComponent<NGUI::UIEventTrigger>(), nullptr);
    EXPECT_NE(panel->iconPrefab->GetComponent<Game::LongTag>(), nullptr);
    VexraEngine::Transform* face = panel->iconPrefab->get_transform()->GetChild(0);
    EXPECT_NE(face->GetComponent<NGUI::UIPanel>(), nullptr);
    EXPECT_NE(face->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    VexraEngine::Transform* root = board->get_transform();
    VexraEngine::Transform* title = root->GetChild(0)->GetChild(0);
    EXPECT_NE(title->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(title->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(title->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr);
    VexraEngine::Transform* area = root->GetChild(1);
    EXPECT_EQ(area->GetChild(0)->GetChild(0)->get_childCount(), 0) << "the tiles' container starts empty";
    EXPECT_NE(area->GetChild(0)->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr) << "the drop marker";
    EXPECT_EQ(area->GetChild(1)->get_childCount(), 0) << "the icons' container starts empty";
}

// The exchange confirmation (popup 59): the parts its behaviour takes by position and the row
// template; a copy opened on a bundle row adds a filled row a reward line from the template.
TEST_F(GameBundleTest, TheExchangePopupHoldsItsPartsAndGrowsItsGridFromTheRowTemplate)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* prefab = PrefabRoot(resources, "ui/popups/popup59");
    ASSERT_NE(prefab, nullptr);
    auto* behaviour = prefab->GetComponent<Game::UiPanelBehaviour02>();
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->lineTemplate, nullptr);
    VexraEngine::Transform* row = behaviour->lineTemplate->get_transform();
    EXPECT_NE(row->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr) << "the frame";
    EXPECT_NE(row->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr) << "the amount";
    EXPECT_NE(row->Find(CV_LIT(Game::UiPanelBehaviour02::kRowBadgeChild)), nullptr);
    VexraEngine::Transform* body = prefab->get_transform()->GetChild(0);
    for (int32_t i : {2, 3, 4})
        EXPECT_NE(body->GetChild(i)->GetComponent<NGUI::UILabel>(), nullptr) << i;
    EXPECT_NE(body->GetChild(1)->GetChild(1)->GetChild(0)->GetComponent<NGUI::UIGrid>(), nullptr);
    EXPECT_NE(body->GetChild(4)->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);

    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    ASSERT_GT(data->get_RewardBundleTable()->MergeAllJson(cv::Str(
                  R"([{"id":909201,"number":9201,"rewardKind1":"coin","rewardAmount1":100,"rewardKind2":"gem","rewardAmount2":5}])")),
              0);
    ASSERT_GT(data->get_EventTable()->MergeAllJson(cv::Str(
                  R"([{"id":929201,"no":9201,"key1":"pack_z","key2":"shop_bundle","value4":909201,"key5":"gem","value2":50}])")),
              0);
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    ASSERT_NE(copy, nullptr);
    const uint32_t held = cv::NewStrongHandle(copy);
    copy->SetActive(false);
    auto* popup = copy->GetComponent<Game::UiPanelBehaviour02>();
    auto* args = cv::Array<System::Object*>::New(2);
    (*args)[0] = cv::BoxValue(929201);
    (*args)[1] = cv::BoxValue(true);
    popup->ReceiveCall(CV_LIT(u"UiPanelBehaviour02.Setup"), args);
    copy->SetActive(true);
    VexraEngine::Transform* grid = copy->get_transform()->GetChild(0)->GetChild(1)->GetChild(1)->GetChild(0);
    ASSERT_EQ(grid->get_childCount(), 3);
    EXPECT_EQ(Utf8Of(grid->GetChild(1)->GetChild(2)->GetComponent<NGUI::UILabel>()->get_text()), "100");
    EXPECT_TRUE(popup->bundleView->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(popup->singleView->get_gameObject()->get_activeSelf());
    VexraEngine::Object::Destroy(copy);
    cv::FreeHandle(held);
    data->get_EventTable()->Clear();
}

// The guide's pictures (popup 4's portraits) and the hub's status popups: their screens over the
// parts they take by position and name (the party rows' container is the popup's reference).
TEST_F(GameBundleTest, TheGuidePicturesAndTheHubStatusPopupsHaveTheirScreensAndParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    for (const char* picture : {"ui/guide/picturea", "ui/guide/pictureb", "ui/guide/picturec"})
    {
        const ResourceManager::Range range = resources->GetPathRange(core::string(picture));
        ASSERT_EQ(range.second - range.first, 1) << picture;
        Object* object = ResolveInstanceID(range.first->object.GetInstanceID());
        EXPECT_TRUE(object != nullptr && object->Is<Texture2D>()) << picture;
    }

    VexraEngine::GameObject* hours = PrefabRoot(resources, "ui/popups/popup85");
    ASSERT_NE(hours, nullptr);
    EXPECT_NE(hours->GetComponent<Game::UnitHourItemPanel>(), nullptr);
    VexraEngine::Transform* info = hours->get_transform()->GetChild(0);
    EXPECT_NE(info->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << "the count";
    EXPECT_NE(info->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << "the item's name";
    EXPECT_NE(info->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr) << "the item's icon";
    EXPECT_NE(hours->get_transform()->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr) << "the message";
    for (const char16_t* name : {u"Confirm", u"HintItem", u"HintCount"})
        EXPECT_NE(hours->get_transform()->Find(Game::UIManager::TextOf(name)), nullptr);

    VexraEngine::GameObject* party = PrefabRoot(resources, "ui/popups/popup36");
    ASSERT_NE(party, nullptr);
    auto* status = party->GetComponent<Game::PartyStatusPanel>();
    ASSERT_NE(status, nullptr);
    ASSERT_FALSE(status->rowContainer.IsNull());
    VexraEngine::Transform* row = status->rowContainer->GetChild(0);
    EXPECT_NE(row->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr);
    EXPECT_NE(row->GetChild(1)->GetComponent<NGUI::UIProgressBar>(), nullptr);
    EXPECT_NE(row->GetChild(2)->GetComponent<NGUI::UIProgressBar>(), nullptr);
}

// A popup a screen opens over itself draws above it: its root panel is deeper than every panel of
// the screen below (the area select asks for a small party through popup 36, a full one through
// popup 70, and both stay open over it).
TEST_F(GameBundleTest, ThePopupsAScreenAsksThroughDrawAboveIt)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    // Each pair: the popup opened over, the screen under it.
    const std::pair<const char*, const char*> pairs[] = {{"ui/popups/popup36", "ui/popups/popup5"},
                                                         {"ui/popups/popup70", "ui/popups/popup5"}};
    for (const auto& [overPath, underPath] : pairs)
    {
        VexraEngine::GameObject* over = PrefabRoot(resources, overPath);
        VexraEngine::GameObject* under = PrefabRoot(resources, underPath);
        ASSERT_TRUE(over != nullptr && under != nullptr) << overPath << " over " << underPath;
        auto* root = over->GetComponent<NGUI::UIPanel>();
        ASSERT_NE(root, nullptr) << overPath;
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        under->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        ASSERT_GT(panels->get_Count(), 0) << underPath;
        for (int32_t i = 0; i < panels->get_Count(); ++i)
            EXPECT_GT(root->get_depth(), panels->get_Item(i)->get_depth()) << overPath << " over " << underPath;
    }
}

// A message box asked for over a popup draws above it and takes its taps (the kit gives a tap to
// what draws on top): every box's panel is deeper than every panel of every popup, and it sits
// between the field guide's two depths, under its message and over it while it asks whether to skip.
TEST_F(GameBundleTest, TheMessageBoxesDrawAboveEveryPopupAndBetweenTheGuidesDepths)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    int32_t deepestPopup = INT32_MIN;
    for (const ShippedPopup& shipped : ShippedPopups(resources))
    {
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        shipped.prefab->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        for (int32_t p = 0; p < panels->get_Count(); ++p)
            deepestPopup = std::max(deepestPopup, panels->get_Item(p)->get_depth());
    }
    ASSERT_GT(deepestPopup, INT32_MIN);
    for (int32_t kind = 0; kind < Game::MessageBoxManager::kKinds; ++kind)
    {
        const std::string path = std::string(Game::UiContentNames::kMessageBoxPrefix) + std::to_string(kind);
        VexraEngine::GameObject* box = NamedPrefabRoot(resources, path);
        ASSERT_NE(box, nullptr) << path;
        auto* panel = box->GetComponent<NGUI::UIPanel>();
        ASSERT_NE(panel, nullptr) << path;
        EXPECT_GT(panel->get_depth(), deepestPopup) << path;
        EXPECT_GT(panel->get_depth(), Game::GameFieldManager::kSkipPanelDepth) << path;
        EXPECT_LT(panel->get_depth(), Game::GameFieldManager::kMessagePanelDepth) << path;
    }
}

// A popup's scroll view with a panel of its own clips what it scrolls: its rows past the view's
// edge are cut there, not drawn over the popup's window and beyond it (a panel that only
// constrains draws them whole). The inventory screen's lists have no panel of their own.
TEST_F(GameBundleTest, EveryScrollViewOfAPopupClipsWhatItScrolls)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    int32_t views = 0;
    for (const ShippedPopup& shipped : ShippedPopups(resources))
    {
        auto* scrolls = cv::New<cv::List<NGUI::UIScrollView*>>();
        shipped.prefab->GetComponentsInChildren<NGUI::UIScrollView>(true, scrolls);
        for (int32_t i = 0; i < scrolls->get_Count(); ++i, ++views)
        {
            VexraEngine::GameObject* owner = scrolls->get_Item(i)->get_gameObject();
            auto* panel = owner->GetComponent<NGUI::UIPanel>();
            if (panel == nullptr)
                continue;
            EXPECT_EQ(panel->mClipping, NGUI::UIPanel::kSoftClip) << "popup " << shipped.row->id << "'s " << Utf8Of(owner->get_name());
        }
    }
    EXPECT_GT(views, 0);
}

// A popup of a higher layer opens over the shown popups of the lower layers (opening one closes
// only the shown popups of its own layer and above: a list screen of layer 11 over a base-layer
// result, a layer above 20 over the list screens, which it dims; the quit confirmation of layer 22
// over those), so it draws above them and takes the taps on it: its panels are all deeper than
// every panel of every popup of a lower layer, the base layer's (1) included.
TEST_F(GameBundleTest, APopupOfAHigherLayerDrawsAboveEveryPopupOfALowerOne)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    struct Drawn
    {
        int32_t id, layer, shallowest, deepest;
    };
    std::vector<Drawn> popups;
    for (const ShippedPopup& shipped : ShippedPopups(resources))
    {
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        shipped.prefab->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        Drawn drawn{shipped.row->id, shipped.row->layer, INT32_MAX, INT32_MIN};
        for (int32_t p = 0; p < panels->get_Count(); ++p)
        {
            drawn.shallowest = std::min(drawn.shallowest, panels->get_Item(p)->get_depth());
            drawn.deepest = std::max(drawn.deepest, panels->get_Item(p)->get_depth());
        }
        if (drawn.deepest != INT32_MIN)
            popups.push_back(drawn);
    }
    ASSERT_FALSE(popups.empty());
    for (const Drawn& over : popups)
        for (const Drawn& under : popups)
        {
            if (over.layer > under.layer)
            {
                EXPECT_GT(over.shallowest, under.deepest) << "popup " << over.id << " (layer " << over.layer
                                                          << ") over popup " << under.id << " (layer " << under.layer
                                                          << ")";
            }
        }
}

// The scene's HUD stays shown under a popup (the hub's and the field's, the acquisition display,
// the floating texts, the notice banner), so every panel of it draws under every popup's; what is
// shown over a popup (the profile counters, the popup button panel and the size toggle while a
// popup is open, the message boxes' text line, the overlay object) draws above every popup's panel
// and under the message boxes.
TEST_F(GameBundleTest, TheHudDrawsUnderEveryPopupAndWhatShowsOverAPopupAboveThem)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto panelsOf = [](VexraEngine::GameObject* root) {
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        root->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        std::vector<int32_t> depths;
        for (int32_t p = 0; p < panels->get_Count(); ++p)
            depths.push_back(panels->get_Item(p)->get_depth());
        return depths;
    };
    int32_t shallowestPopup = INT32_MAX, deepestPopup = INT32_MIN;
    for (const ShippedPopup& shipped : ShippedPopups(resources))
        for (int32_t depth : panelsOf(shipped.prefab))
        {
            shallowestPopup = std::min(shallowestPopup, depth);
            deepestPopup = std::max(deepestPopup, depth);
        }
    ASSERT_LE(shallowestPopup, deepestPopup);
    VexraEngine::GameObject* box = NamedPrefabRoot(resources, std::string(Game::UiContentNames::kMessageBoxPrefix) + "0");
    ASSERT_NE(box, nullptr);
    const int32_t boxDepth = box->GetComponent<NGUI::UIPanel>()->get_depth();

    const std::set<std::string> over = {"ui/hud/profilepanel", "ui/hud/popupbuttonpanel", "ui/hud/sizetoggle",
                                        "ui/hud/textbox", "ui/hud/overlay"};
    const std::set<std::string> hudPrefabs = {"ui/hudtext", "ui/noticebannera"};
    const char* const hudFolders[] = {"ui/hud/", "ui/field/", "ui/acquisition/", "ui/hub/"};
    std::set<std::string> seen;
    for (const ResourceContainerEntry& entry : resources->GetContainer())
    {
        const std::string path(entry.path.c_str());
        bool hud = hudPrefabs.count(path) != 0;
        for (const char* folder : hudFolders)
            hud = hud || path.rfind(folder, 0) == 0;
        Object* object = hud ? ResolveInstanceID(entry.object.GetInstanceID()) : nullptr;
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        auto* root = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object));
        ASSERT_NE(root, nullptr) << path;
        seen.insert(path);
        for (int32_t depth : panelsOf(root))
        {
            if (over.count(path) != 0)
            {
                EXPECT_GT(depth, deepestPopup) << path << " over every popup";
                EXPECT_LT(depth, boxDepth) << path << " under the message boxes";
            }
            else
            {
                EXPECT_LT(depth, shallowestPopup) << path << " under every popup";
            }
        }
    }
    for (const std::string& path : over)
        EXPECT_EQ(seen.count(path), 1u) << path;
    for (const char* path : {"ui/hub/hubmenu", "ui/hud/menubar", "ui/hud/statuspanel", "ui/acquisition/row"})
        EXPECT_EQ(seen.count(path), 1u) << path;

    // The scenes' own panels: home's, and the field's HUD of the field and battle scenes.
    for (const char* level : {"level1", "level2", "level3"})
    {
        int32_t panels = 0;
        ForEachSceneObject(m_Bundle.Data(level), [&](VexraEngine::GameObject* go) {
            if (auto* panel = go->GetComponent<NGUI::UIPanel>())
            {
                ++panels;
                EXPECT_LT(panel->get_depth(), shallowestPopup) << level << "'s " << Utf8Of(go->get_name());
            }
        });
        EXPECT_GT(panels, 0) << level;
    }
}

// Every popup fits the interface frame every screen shows whole (the root fits 1280 x 800 units
// by width and by height, so a 16:9 device screen shows more across, a 4:3 one more top to bottom)
// at each interface scale the options offer (times the scale its prefab gives its root), and the
// controls shown over it stand clear of what its window holds: no widget of the popup but the
// window itself meets a control's widget. The size toggle shows over every popup, the popup button
// panel and the profile counters over those outside the base layer. What a prefab draws is every
// widget but those under its templates (laid out where the screen puts their copies), cut to the
// clipping panel it draws in; a widget that covers the whole frame in the popup's own units is its
// backdrop.
TEST_F(GameBundleTest, EveryPopupFitsTheScreenAndLeavesTheControlsOverItFree)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    constexpr float kHalfWidth = 640.0f, kHalfHeight = 400.0f;
    struct Rect
    {
        float left, bottom, right, top;
        std::string name;
    };
    auto meet = [](const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
    };
    // A box in `at`'s own units moved to the interface's, the prefab's root scaled by `scale` at
    // its place under the interface root.
    auto inInterface = [](Vector4f box, VexraEngine::Transform* at, VexraEngine::Transform* root, float scale) {
        for (; at != nullptr; at = at->get_parent())
        {
            const Vector3f position = at->get_localPosition();
            const Vector3f own = at == root ? Vector3f(scale, scale, scale) : at->get_localScale();
            box = Vector4f(position.x + own.x * box.x, position.y + own.y * box.y, position.x + own.x * box.z,
                           position.y + own.y * box.w);
            if (at == root)
                break;
        }
        return Vector4f(std::min(box.x, box.z), std::min(box.y, box.w), std::max(box.x, box.z), std::max(box.y, box.w));
    };
    // What a prefab draws, in the interface's units at `scale` times its root's own scale.
    auto drawnOf = [&](VexraEngine::GameObject* root, float scale) {
        const float drawn = scale * root->get_transform()->get_localScale().x;
        auto* widgets = cv::New<cv::List<NGUI::UIWidget*>>();
        root->GetComponentsInChildren<NGUI::UIWidget>(true, widgets);
        std::vector<Rect> rects;
        for (NGUI::UIWidget* widget : *widgets)
        {
            bool templated = false;
            NGUI::UIPanel* clip = nullptr;
            for (VexraEngine::Transform* at = widget->get_transform(); at != nullptr && at != root->get_transform();
                 at = at->get_parent())
            {
                templated = templated || Utf8Of(at->get_gameObject()->get_name()) == "Templates";
                auto* panel = at->GetComponent<NGUI::UIPanel>();
                if (clip == nullptr && panel != nullptr && panel->get_hasClipping())
                    clip = panel;
            }
            if (templated)
                continue;
            Vector4f box = WidgetBoxInInterface(widget, root->get_transform(), drawn);
            if (clip != nullptr)
            {
                const Vector4f region = clip->get_finalClipRegion();
                const Vector4f cut =
                    inInterface(Vector4f(region.x - region.z / 2.0f, region.y - region.w / 2.0f, region.x + region.z / 2.0f,
                                         region.y + region.w / 2.0f),
                                clip->get_transform(), root->get_transform(), drawn);
                box = Vector4f(std::max(box.x, cut.x), std::max(box.y, cut.y), std::min(box.z, cut.z),
                               std::min(box.w, cut.w));
                if (box.x >= box.z || box.y >= box.w)
                    continue;
            }
            const Vector4f small = WidgetBoxInInterface(widget, root->get_transform(), 1.0f);
            if (small.x <= -kHalfWidth && small.z >= kHalfWidth && small.y <= -kHalfHeight && small.w >= kHalfHeight)
                continue;
            rects.push_back({box.x, box.y, box.z, box.w, Utf8Of(widget->get_gameObject()->get_name())});
        }
        return rects;
    };
    auto controlsOf = [&](const char* path) {
        VexraEngine::GameObject* control = PrefabRoot(resources, path);
        EXPECT_NE(control, nullptr) << path;
        std::vector<Rect> rects = control != nullptr ? drawnOf(control, 1.0f) : std::vector<Rect>();
        EXPECT_FALSE(rects.empty()) << path;
        for (Rect& rect : rects)
            rect.name = std::string(path) + "'s " + rect.name;
        return rects;
    };
    const std::vector<Rect> everyPopup = controlsOf("ui/hud/sizetoggle");
    std::vector<Rect> outsideTheBase = everyPopup;
    for (const char* path : {"ui/hud/popupbuttonpanel", "ui/hud/profilepanel"})
        for (const Rect& rect : controlsOf(path))
            outsideTheBase.push_back(rect);

    const std::vector<ShippedPopup> popups = ShippedPopups(resources);
    ASSERT_FALSE(popups.empty());
    for (const ShippedPopup& shipped : popups)
    {
        const std::vector<Rect>& controls =
            shipped.row->layer == Game::PopupManager::kBaseLayer ? everyPopup : outsideTheBase;
        for (const float scale : {1.0f, Game::PopupManager::kLargeUiScale})
        {
            SCOPED_TRACE(testing::Message() << "popup " << shipped.row->id << " at scale " << scale);
            for (const Rect& part : drawnOf(shipped.prefab, scale))
            {
                EXPECT_TRUE(part.left >= -kHalfWidth && part.right <= kHalfWidth && part.bottom >= -kHalfHeight &&
                            part.top <= kHalfHeight)
                    << part.name << " leaves the screen: " << part.left << " " << part.bottom << " " << part.right << " "
                    << part.top;
                if (part.name == "Window")
                    continue;
                for (const Rect& at : controls)
                    EXPECT_FALSE(meet(at, part)) << at.name << " over " << part.name;
            }
        }
    }
}

// The unit detail's tabs (status, skills, equipment) stay shown over each of its pages, so no part
// of a page meets a tab: the status, skill and equipment pages' own widgets (but their window
// backgrounds) and the skill page's four slots where the model view lays them (copies of the slot
// template down its list, CenteredColumnOffset apart in the list's units), in the popup's units;
// and every page's parts stay inside the window's 700 units top to bottom.
TEST_F(GameBundleTest, TheUnitDetailsTabsStandClearOfEveryPagesParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    VexraEngine::GameObject* detail = PrefabRoot(resources, "ui/popups/popup2");
    ASSERT_NE(detail, nullptr);
    VexraEngine::Transform* root = detail->get_transform();
    auto boxesOf = [](VexraEngine::Transform* at, VexraEngine::Transform* origin, Vector3f offset) {
        auto* widgets = cv::New<cv::List<NGUI::UIWidget*>>();
        at->get_gameObject()->GetComponentsInChildren<NGUI::UIWidget>(true, widgets);
        std::vector<std::pair<std::string, Vector4f>> boxes;
        for (NGUI::UIWidget* widget : *widgets)
        {
            const std::string name = Utf8Of(widget->get_gameObject()->get_name());
            if (name.find("Window") != std::string::npos)
                continue;
            const Vector4f box = WidgetBoxInInterface(widget, origin, 1.0f);
            boxes.push_back({name, Vector4f(box.x + offset.x, box.y + offset.y, box.z + offset.x, box.w + offset.y)});
        }
        return boxes;
    };
    VexraEngine::Transform* tabBar = root->Find(cv::Str("TabBar"));
    ASSERT_NE(tabBar, nullptr);
    const auto tabs = boxesOf(tabBar, root, Vector3f(0, 0, 0));
    ASSERT_FALSE(tabs.empty());
    std::vector<std::pair<std::string, Vector4f>> parts;
    for (const char* page : {"StatusPage", "SkillPage", "EquipmentPage"})
    {
        VexraEngine::Transform* at = root->Find(cv::Str(page));
        ASSERT_NE(at, nullptr) << page;
        for (const auto& part : boxesOf(at, root, Vector3f(0, 0, 0)))
            parts.push_back({std::string(page) + "'s " + part.first, part.second});
    }
    VexraEngine::Transform* list = root->Find(cv::Str("SkillPage/SkillList"));
    VexraEngine::Transform* slot = root->Find(cv::Str("Templates/SkillSlot"));
    ASSERT_TRUE(list != nullptr && slot != nullptr);
    // The list's place in the popup and its own scale (the slots keep the list's units).
    const Vector3f listAt = list->get_localPosition() + list->get_parent()->get_localPosition();
    const float listScale = list->get_localScale().x;
    for (int32_t i = 0; i < Game::UnitModelView::kSkillSlots; ++i)
    {
        const Vector3f offset = Game::GameSceneManager::CenteredColumnOffset(Game::UnitModelView::kSkillSlots, i,
                                                                             Game::UnitModelView::kSkillSlotSpacing);
        for (const auto& [name, box] : boxesOf(slot, slot, offset))
            parts.push_back({"skill slot " + std::to_string(i) + "'s " + name,
                             Vector4f(listAt.x + listScale * box.x, listAt.y + listScale * box.y,
                                      listAt.x + listScale * box.z, listAt.y + listScale * box.w)});
    }
    for (const auto& [tabName, tab] : tabs)
        for (const auto& [partName, part] : parts)
            EXPECT_TRUE(part.z <= tab.x || tab.z <= part.x || part.w <= tab.y || tab.w <= part.y)
                << partName << " meets the tab bar's " << tabName;
    for (const auto& [partName, part] : parts)
        EXPECT_TRUE(part.y >= -350.0f && part.w <= 350.0f) << partName << " leaves the window (700 high)";
}

// The dialogue's story fixture is a text resource of ten script lines using every command word
// and style (an unknown command among them), and the cut-in's prefab names its parts.
TEST_F(GameBundleTest, TheStoryFixtureHoldsTenLinesOfEveryCommandAndStyleAndTheCutInItsParts)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    const ResourceManager::Range range = resources->GetPathRange(core::string("dialogue/scripts/story"));
    ASSERT_EQ(range.second - range.first, 1);
    Object* text = ResolveInstanceID(range.first->object.GetInstanceID());
    ASSERT_TRUE(text != nullptr && text->Is<TextAsset>());
    auto* lines = Game::DialogueScriptLine::ParseScript(cv::Str(static_cast<TextAsset*>(text)->GetScript().c_str()));
    ASSERT_EQ(lines->get_Count(), 10);
    std::set<std::string> commands, styles;
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        EXPECT_EQ(lines->get_Item(i)->lineId, i + 1);
        commands.insert(Utf8Of(lines->get_Item(i)->command));
        styles.insert(Utf8Of(lines->get_Item(i)->style));
    }
    EXPECT_EQ(commands, (std::set<std::string>{"talk", "narrate", "flash", "pause"}));
    EXPECT_EQ(styles, (std::set<std::string>{"", "shake", "left", "right"}));
    const ResourceManager::Range cutIn = resources->GetPathRange(core::string("ui/cutin/cutineffect"));
    ASSERT_EQ(cutIn.second - cutIn.first, 1);
    Object* root = ResolveInstanceID(cutIn.first->object.GetInstanceID());
    ASSERT_TRUE(root != nullptr && root->Is<GameObject>());
    const Transform* transform = static_cast<const Transform*>(static_cast<GameObject*>(root)->GetTransform());
    std::set<std::string> children;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        children.insert(transform->GetChild(i).GetGameObjectPtr()->GetName());
    EXPECT_EQ(children, (std::set<std::string>{"CameraHolder", "Burst", "Trail", "Flash", "Result", "Overlay"}));
    EXPECT_EQ(std::string(transform->GetChild(0).GetGameObjectPtr()->GetName()), "CameraHolder");
    EXPECT_EQ(transform->GetChild(4).GetChildrenCount(), 2u) << "the result burst's cyan and yellow children";
    // The cut-in's voice is a clip of its own, and popup 60's atlas holds the picture of result 7
    // and the default picture, with the drawn art's pixel size.
    auto* cutInObject = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(root));
    auto* effect = cutInObject->GetComponent<Game::CutInEffect>();
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->voiceClip, nullptr);
    EXPECT_EQ(Utf8Of(effect->voiceClip->get_name()), "voice");
    const ResourceManager::Range popup60 = resources->GetPathRange(core::string("ui/popups/popup60"));
    ASSERT_EQ(popup60.second - popup60.first, 1);
    Object* popupRoot = ResolveInstanceID(popup60.first->object.GetInstanceID());
    ASSERT_TRUE(popupRoot != nullptr && popupRoot->Is<GameObject>());
    auto* popup = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(popupRoot))
                      ->GetComponent<Game::EffectPopupB>();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->resultPicture, nullptr);
    NGUI::UIAtlas* atlas = popup->resultPicture->get_atlas();
    ASSERT_NE(atlas, nullptr);
    for (const char* sprite : {"7", "effect_default"})
        EXPECT_NE(atlas->GetSprite(cv::Str(sprite)), nullptr) << sprite;
    EXPECT_EQ(atlas->GetLastPixelSize(), 10.0f) << "the drawn art's atlas unit is ten interface units";
}

// The result popups' prefabs: each root carries its screen, with the parts the screen takes by
// position or by name and its slot templates.
TEST_F(GameBundleTest, TheResultPopupsHoldTheirScreensPartsAndTemplates)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* reveal = PrefabRoot(resources, "ui/popups/popup34");
    ASSERT_NE(reveal, nullptr);
    auto* units = reveal->GetComponent<Game::UnitRevealPanel>();
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->slotPrefab, nullptr);
    VexraEngine::Transform* slot = units->slotPrefab->get_transform();
    EXPECT_NE(slot->GetChild(0)->GetComponent<VexraEngine::Renderer>(), nullptr) << "the portrait";
    EXPECT_NE(slot->GetChild(1)->GetComponent<NGUI::UIPanel>(), nullptr) << "the card";
    EXPECT_NE(slot->GetChild(1)->GetChild(2)->GetChild(0)->GetComponent<VexraEngine::ParticleSystem>(), nullptr);
    EXPECT_NE(reveal->get_transform()->GetChild(2)->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr)
        << "the level group's label";

    VexraEngine::GameObject* presenter = PrefabRoot(resources, "ui/popups/popup66");
    ASSERT_NE(presenter, nullptr);
    EXPECT_NE(presenter->GetComponent<Game::AnimatedPresenter>(), nullptr);
    EXPECT_NE(presenter->get_transform()->GetChild(0)->GetChild(1)->GetComponent<VexraEngine::ParticleSystem>(), nullptr);

    // The stage's result (32) and the closing result (77): the panel with its parts, and a close
    // button that continues (without it the stage's end is a dead end).
    for (const char* path : {"ui/popups/popup32", "ui/popups/popup77"})
    {
        SCOPED_TRACE(path);
        VexraEngine::GameObject* result = PrefabRoot(resources, path);
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result->GetComponent<Game::RewardResultPanel>(), nullptr);
        for (const char16_t* name : {Game::RewardResultPanel::kItemGroupName, Game::RewardResultPanel::kValueGroupName,
                                     Game::RewardResultPanel::kNoteName, Game::RewardResultPanel::kCloseButtonName,
                                     Game::RewardResultPanel::kVideoButtonName})
            EXPECT_NE(Game::UIManager::FindNamed(result->get_transform(), name), nullptr) << std::u16string(name).size();
        VexraEngine::Transform* values =
            Game::UIManager::FindNamed(result->get_transform(), Game::RewardResultPanel::kValueGroupName);
        ASSERT_NE(values, nullptr);
        VexraEngine::Transform* rows = values->GetChild(1);
        ASSERT_EQ(rows->get_childCount(), 4);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NE(rows->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << i;
        VexraEngine::Transform* close =
            Game::UIManager::FindNamed(result->get_transform(), Game::RewardResultPanel::kCloseButtonName);
        ASSERT_NE(close, nullptr);
        auto* relay = close->GetComponent<Game::ClickRelay>();
        ASSERT_NE(relay, nullptr) << "the close button has an action";
        EXPECT_EQ(Utf8Of(relay->message), "Continue");

        // The item group's parts stand apart, top to bottom: the title (when it has one), the
        // header, the first slot. Each box in the popup's units, from its widget's height.
        VexraEngine::Transform* items =
            Game::UIManager::FindNamed(result->get_transform(), Game::RewardResultPanel::kItemGroupName);
        ASSERT_NE(items, nullptr);
        auto span = [&](VexraEngine::Transform* at) {
            auto* widget = at->GetComponent<NGUI::UIWidget>();
            float centre = 0.0f, half = widget != nullptr ? widget->get_height() / 2.0f : 0.0f;
            for (; at != nullptr && at != result->get_transform(); at = at->get_parent())
            {
                centre = at->get_localPosition().y + at->get_localScale().y * centre;
                half *= at->get_localScale().y;
            }
            return std::pair<float, float>(centre - half, centre + half);
        };
        std::vector<std::pair<float, float>> column;
        if (VexraEngine::Transform* title = items->Find(cv::Str("Title")))
            column.push_back(span(title));
        VexraEngine::Transform* header = items->Find(cv::Str("Header"));
        ASSERT_NE(header, nullptr);
        column.push_back(span(header));
        VexraEngine::Transform* slots = items->Find(cv::Str("Slots"));
        ASSERT_TRUE(slots != nullptr && slots->get_childCount() > 0);
        column.push_back(span(slots->GetChild(0)));
        for (size_t i = 1; i < column.size(); ++i)
            EXPECT_LT(column[i].second, column[i - 1].first) << "part " << i << " overlaps the one above it";
    }

    VexraEngine::GameObject* grid = PrefabRoot(resources, "ui/popups/popup38");
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(grid->GetComponent<Game::SequentialRevealPanel>(), nullptr);
}

// --- The hub's 3D backdrop and the event prop ------------------------------------------------------
// The home tab has every child the backdrop looks up by name (the markers' under the marker root),
// the backdrop its surface first with a renderer and its behaviour's container and template; the
// event prop's clip fires only events its receivers have methods for.
TEST_F(GameBundleTest, TheHubBackdropsTabsHaveTheirNamedChildrenAndTheEventPropsClipNamesItsReceivers)
{
    namespace HB = Game::HubBackdropNames;
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* home = PrefabRoot(resources, "hub/tab0");
    ASSERT_NE(home, nullptr);
    for (const char16_t* child : {HB::kGlowObject, HB::kGlowCover, HB::kCompanionBAnchor, HB::kCompanionBButton,
                                  HB::kCompanionAAnchor, HB::kCompanionAButton, HB::kEventBanner, HB::kEventDecoration,
                                  HB::kMarkerRoot})
        EXPECT_NE(home->get_transform()->Find(cv::Str(Narrow(child).c_str())), nullptr) << Narrow(child);
    VexraEngine::Transform* markers = home->get_transform()->Find(cv::Str(Narrow(HB::kMarkerRoot).c_str()));
    ASSERT_NE(markers, nullptr);
    for (const char16_t* marker : {HB::kMarkerA, HB::kMarkerB, HB::kMarkerC, HB::kMarkerD})
        EXPECT_NE(markers->Find(cv::Str(Narrow(marker).c_str())), nullptr) << Narrow(marker);
    for (const char* path : {"hub/tab1", "hub/tab2", "hub/tab3", "hub/companiona", "hub/companionb", "hub/companionalocked",
                             "hub/companionblocked", "hub/figure"})
        EXPECT_NE(PrefabRoot(resources, path), nullptr) << path;
    VexraEngine::GameObject* backdrop = PrefabRoot(resources, "hub/backdrop");
    ASSERT_NE(backdrop, nullptr);
    auto* behaviour = backdrop->GetComponent<Game::SceneCameraBehaviour02>();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_NE(behaviour->markerContainer.Get(), nullptr);
    EXPECT_NE(behaviour->markerPrefab.Get(), nullptr);
    EXPECT_NE(backdrop->get_transform()->GetChild(0)->GetComponent<VexraEngine::Renderer>(), nullptr);
    // Companion A's controller is listed (loading it needs the animation module: not started here).
    std::string controllerPath = Narrow(HB::kCompanionAController);
    for (char& c : controllerPath)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const ResourceManager::Range controller = resources->GetPathRange(core::string(controllerPath.c_str()));
    EXPECT_EQ(controller.second - controller.first, 1) << "companion A's controller";

    VexraEngine::GameObject* prop = PrefabRoot(resources, "field/eventprop");
    ASSERT_NE(prop, nullptr);
    auto* setter = prop->GetComponent<Game::ClipSpeedSetter>();
    ASSERT_NE(setter, nullptr);
    ASSERT_NE(prop->GetComponent<Game::UnitAnimationEvents>(), nullptr);
    auto* clip = prop->GetComponent<VexraEngine::Animation>()->GetClip(setter->ClipName);
    ASSERT_NE(clip, nullptr);
    auto* native = static_cast<AnimationClip*>(Scripting::NativePointerOfWrapper(clip));
    ASSERT_FALSE(native->GetEvents().empty());
    for (const AnimationEvent& event : native->GetEvents())
    {
        const std::string name = event.functionName.c_str();
        const bool received = cv::FindMethod(Game::UnitAnimationEvents::StaticClass(), name.c_str()) != nullptr ||
                              cv::FindMethod(Game::ClipSpeedSetter::StaticClass(), name.c_str()) != nullptr;
        EXPECT_TRUE(received) << name;
    }
}

// The free-fly camera's rig names its look target, and its two tween paths carry the names the
// camera looks up, with their nodes.
TEST_F(GameBundleTest, TheFreeFlyRigHasItsCameraTargetAndNamedTweenPaths)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* rig = PrefabRoot(resources, "scene/cameraflyrig");
    ASSERT_NE(rig, nullptr);
    VexraEngine::Transform* flyRig = rig->get_transform()->Find(cv::Str("FlyPivot/FlyRig"));
    ASSERT_NE(flyRig, nullptr);
    auto* camera = flyRig->GetComponent<Game::CameraFovZoom>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->AutoMode);
    EXPECT_NE(camera->LookTarget.Get(), nullptr);
    int found = 0;
    for (const char* child : {"FlyPath", "FlyTargetPath"})
    {
        auto* path = rig->get_transform()->Find(cv::Str(child))->GetComponent<Tween::TweenPath>();
        ASSERT_NE(path, nullptr) << child;
        EXPECT_GE(path->get_transform()->get_childCount(), 2) << child;
        for (const char16_t* name : {Game::CameraNames::kFlyPathName, Game::CameraNames::kFlyTargetPathName})
            found += Tween::TweenPath::SameName(path->pathName, cv::Str(Narrow(name).c_str())) ? 1 : 0;
    }
    EXPECT_EQ(found, 2);
}

// --- The hub's unit figures ------------------------------------------------------------------------
// The figure manager finds its clip libraries' clips by the names it asks for, spawns the roster
// character's figure with its points and the shadow quad (body child 1), and gives it its family's
// default weapon; the effects have their particles; the hub menu's controller holds the slot row,
// the shadow material and the figures' controller (its four idle states), and its tappable objects
// stand on layer 13 with colliders and an action.
TEST_F(GameBundleHandleTest, TheHubFiguresContentLoadsWithItsClipsPointsEffectsAndSlots)
{
    auto managed = [&](const char* path) -> VexraEngine::GameObject* {
        ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
        const ResourceManager::Range range = resources->GetPathRange(core::string(path));
        Object* object = range.second - range.first == 1 ? ResolveInstanceID(range.first->object.GetInstanceID()) : nullptr;
        return object != nullptr && object->Is<GameObject>() ? static_cast<VexraEngine::GameObject*>(Wrap(object)) : nullptr;
    };
    VexraEngine::GameObject* libraryPrefab = managed("units/clips/library");
    ASSERT_NE(libraryPrefab, nullptr);
    auto* library = libraryPrefab->GetComponent<Game::FigureClipLibrary>();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->clips, nullptr);
    EXPECT_EQ(library->clips->Length(), 4);
    Game::UiPanelRegistry* figures = Game::UiPanelRegistry::GetInstance();
    ASSERT_NE(figures, nullptr);
    for (const char* name : {"idle1", "idle2", "idle3", "idle4"})
    {
        VexraEngine::AnimationClip* clip = figures->FindClip(cv::Str(name));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(std::string("figure_") + name, Utf8Of(clip->get_name())) << name;
    }
    EXPECT_EQ(figures->FindClip(cv::Str("cutin")), nullptr) << "the cut-in's clip is the second library's";
    EXPECT_NE(figures->FindAltClip(cv::Str("cutin")), nullptr);

    VexraEngine::Transform* figure = Game::UnitFigureManager::SpawnFigure(cv::Str("chara_model_100900"));
    ASSERT_NE(figure, nullptr);
    ASSERT_GT(figure->get_childCount(), 0);
    VexraEngine::Transform* body = figure->GetChild(0);
    EXPECT_NE(body->GetComponent<VexraEngine::Animator>(), nullptr);
    ASSERT_GT(body->get_childCount(), 1);
    EXPECT_NE(body->GetChild(1)->GetComponent<VexraEngine::Renderer>(), nullptr) << "the shadow quad";
    for (const char16_t* point : {Game::UiPanelRegistry::kMainPoint, Game::UiPanelRegistry::kSecondPoint,
                                  Game::UiPanelRegistry::kEffectPoint})
        EXPECT_NE(body->Find(cv::Str(Narrow(point).c_str())), nullptr) << Narrow(point);
    EXPECT_NE(Game::UnitFigureManager::FindPointA(figure), nullptr);
    EXPECT_NE(Game::UnitFigureManager::FindPointB(figure), nullptr);
    for (const char* path : {"units/weapons/family_blade_weapon", "units/weapons/family_arcane_weapon",
                             "units/weapons/family_wild_weapon", "hub/figureplaceholder"})
    {
        VexraEngine::GameObject* prefab = managed(path);
        ASSERT_NE(prefab, nullptr) << path;
        ASSERT_GT(prefab->get_transform()->get_childCount(), 0) << path;
        EXPECT_NE(prefab->get_transform()->GetChild(0)->GetComponent<VexraEngine::Renderer>(), nullptr) << path;
    }
    for (const char* path : {"units/effects/grade", "hub/dismisseffect", "hub/tapmarker"})
    {
        VexraEngine::GameObject* effect = managed(path);
        ASSERT_NE(effect, nullptr) << path;
        EXPECT_NE(effect->GetComponent<VexraEngine::ParticleSystem>(), nullptr) << path;
    }
    VexraEngine::GameObject* cutIn = managed("ui/cutin/cutineffect");
    ASSERT_NE(cutIn, nullptr);
    EXPECT_NE(cutIn->GetComponent<Game::CutInEffect>(), nullptr);

    VexraEngine::GameObject* menu = managed("ui/hub/hubmenu");
    ASSERT_NE(menu, nullptr);
    VexraEngine::Transform* controller = menu->get_transform()->Find(cv::Str("HubController"));
    ASSERT_NE(controller, nullptr);
    auto* hub = controller->GetComponent<Game::UiAnimatorBehaviour02>();
    ASSERT_NE(hub, nullptr);
    ASSERT_FALSE(hub->figureSlots.IsNull());
    EXPECT_EQ(hub->figureSlots->get_childCount(), 5);
    EXPECT_FALSE(hub->shadowMaterial.IsNull());
    ASSERT_FALSE(hub->figureController.IsNull());
    auto* figureController = static_cast<AnimatorController*>(Native(hub->figureController.Get()));
    ASSERT_NE(figureController, nullptr);
    EXPECT_STREQ(figureController->GetName(), "Figure");
    VexraEngine::Transform* objects = controller->Find(cv::Str("HubObjects"));
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->get_childCount(), 2);
    for (int32_t index = 0; index < objects->get_childCount(); ++index)
    {
        VexraEngine::Transform* object = objects->GetChild(index);
        EXPECT_EQ(object->get_gameObject()->get_layer(), Game::UiAnimatorBehaviour02::kHubObjectLayer) << index;
        EXPECT_NE(object->GetComponent<VexraEngine::Collider>(), nullptr) << index;
        ASSERT_NE(object->GetComponent<Game::HubAction>(), nullptr) << index;
        EXPECT_GE(object->GetComponent<Game::HubAction>()->actionId, 0) << index;
    }
}

// --- The decorating scene behaviours ---------------------------------------------------------------
// The scroll panel's material holds both scrolled textures, the mesh emitter's prefab its marked
// effect material, an emitter with its shape on and the light, and the roster lineup its shadow
// material and one loadable controller per class family.
TEST_F(GameBundleTest, TheDecoratingBehavioursContentHoldsTheScrollMaterialTheEmitterAndTheLineup)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* panel = PrefabRoot(resources, "scene/support/scrollpanel");
    ASSERT_NE(panel, nullptr);
    // The textures under both scrolled properties (the records bind them where the shader is
    // loaded on a device: its properties are what HasProperty reads).
    VexraEngine::Material* scrolled = panel->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial();
    ASSERT_NE(scrolled, nullptr);
    for (const char* property : {Game::DecorationNames::kMainTextureProperty, Game::DecorationNames::kSecondTextureProperty})
        EXPECT_NE(scrolled->GetTexture(cv::Str(property)), nullptr) << property;

    VexraEngine::GameObject* effect = PrefabRoot(resources, "scene/support/meshemitter");
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->GetComponent<Game::MeshEmitterEffect>(), nullptr);
    auto* settings = effect->GetComponent<Game::EffectMaterialSettings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->material, nullptr);
    EXPECT_NE(Utf8Of(settings->material->get_name()).find("(MeshFx)"), std::string::npos);
    auto* emitter = effect->GetComponentInChildren<VexraEngine::ParticleSystem>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->get_shape().get_enabled());
    EXPECT_NE(effect->GetComponentInChildren<VexraEngine::Light>(), nullptr);

    VexraEngine::GameObject* lineup = PrefabRoot(resources, "scene/support/rosterlineup");
    ASSERT_NE(lineup, nullptr);
    auto* behaviour = lineup->GetComponent<Game::RosterLineupBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_NE(behaviour->shadowMaterial, nullptr);
    for (const char* family : {"family_blade", "family_arcane", "family_wild"})
    {
        const std::string path = std::string("scene/controllers/lineup/") + family;
        const ResourceManager::Range range = resources->GetPathRange(core::string(path.c_str()));
        ASSERT_EQ(range.second - range.first, 1) << family;
        Object* controller = ResolveInstanceID(range.first->object.GetInstanceID());
        EXPECT_TRUE(controller != nullptr && controller->Is<RuntimeAnimatorController>()) << family;
    }
}

// --- The scene support behaviours: movers, ribbons and arcs ------------------------------------
// The streak burst's template child has its head and trail; a copy of the ribbon builds its strip
// from the four control points on the content's strip object and material; a copy of the arc
// builds its band of fifty points with the arc material.
TEST_F(GameBundleTest, TheStreakBurstRibbonAndArcLoadAndBuildFromTheirContent)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* burst = PrefabRoot(resources, "scene/support/streakburst");
    ASSERT_NE(burst, nullptr);
    VexraEngine::Transform* popperObject = burst->get_transform()->Find(cv::Str("Burst"));
    ASSERT_NE(popperObject, nullptr);
    EXPECT_NE(popperObject->GetComponent<Game::ChildPopper>(), nullptr);
    VexraEngine::Transform* streak = popperObject->GetChild(0);
    EXPECT_EQ(streak->get_name(), cv::Str("Streak")) << "the template is the first child";
    ASSERT_EQ(streak->get_childCount(), 2);
    EXPECT_NE(streak->GetChild(1)->GetComponent<VexraEngine::TrailRenderer>(), nullptr) << "the trail on the second child";

    VexraEngine::GameObject* ribbonPrefab = PrefabRoot(resources, "scene/support/curveribbon");
    ASSERT_NE(ribbonPrefab, nullptr);
    auto* ribbonCopy = VexraEngine::Object::Instantiate(ribbonPrefab);
    auto* ribbon = ribbonCopy->GetComponent<Game::CurveRibbonMesh>();
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(ribbon->HasControlPoints());
    ASSERT_NE(ribbon->ribbonObject, nullptr);
    EXPECT_EQ(ribbon->ribbonObject->get_transform()->get_parent(), ribbonCopy->get_transform());
    EXPECT_FLOAT_EQ(ribbon->widthCurveA->Evaluate(1.0f), 0.5f);
    ribbon->Refresh();
    EXPECT_EQ(ribbon->vertices->get_Count(), 48);
    EXPECT_EQ(ribbon->meshFilter->get_sharedMesh()->get_vertexCount(), 48);
    EXPECT_EQ(ribbon->ribbonObject->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial()->get_name(),
              cv::Str("CurveRibbon"));
    EXPECT_NEAR(VexraEngine::Vector3::Distance((*ribbon->vertices)[46], (*ribbon->vertices)[47]), 1.0f, 1e-4f)
        << "0.5 on either side at the end";

    VexraEngine::GameObject* arcPrefab = PrefabRoot(resources, "scene/support/sinearc");
    ASSERT_NE(arcPrefab, nullptr);
    auto* arc = VexraEngine::Object::Instantiate(arcPrefab)->GetComponent<Game::SineArcBehaviour>();
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(arc->lineMaterial, nullptr);
    EXPECT_EQ(arc->lineMaterial->get_name(), cv::Str("SineArc"));
    arc->Build();
    ASSERT_NE(arc->band, nullptr);
    EXPECT_EQ(arc->band->GetComponent<VexraEngine::MeshFilter>()->get_mesh()->get_vertexCount(), 2 * 50 + 4);
    EXPECT_EQ(arc->band->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial(), arc->lineMaterial);
}

// The field level's content: the layout is a text resource whose rows name the level's prefabs
// (each a box with a collider, on the default layer, the second static layer 18 and the props'
// layers 16 and 17) but for one row naming none; the in-scene level carries the combiner's tag
// and its three source children, each item's first child its box collider.
TEST_F(GameBundleTest, TheFieldLevelsLayoutNamesItsPrefabsButOneAndTheInSceneLevelIsTagged)
{
    namespace LN = Game::LevelNames;
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string layoutName = "field_small";
    const ResourceManager::Range range =
        resources->GetPathRange(core::string(lower(std::string(LN::kLayoutPathPrefix) + layoutName).c_str()));
    ASSERT_EQ(range.second - range.first, 1);
    Object* text = ResolveInstanceID(range.first->object.GetInstanceID());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->Is<TextAsset>());
    const std::string layout = static_cast<TextAsset*>(text)->GetScript().c_str();
    // Each row's first column, in order.
    std::vector<std::string> names;
    const std::string marker = "{\"columns\":[\"";
    for (size_t at = layout.find(marker); at != std::string::npos; at = layout.find(marker, at + 1))
    {
        const size_t start = at + marker.size();
        names.push_back(layout.substr(start, layout.find('"', start) - start));
    }
    ASSERT_GT(names.size(), 104u) << "more than two frames' rows";
    std::set<int32_t> layers;
    std::vector<std::string> missing;
    for (const std::string& name : std::set<std::string>(names.begin(), names.end()))
    {
        VexraEngine::GameObject* prefab = PrefabRoot(
            resources, lower(std::string(LN::kPrefabPathPrefix) + layoutName + LN::kPrefabPathSuffix + name).c_str());
        if (prefab == nullptr)
        {
            missing.push_back(name);
            continue;
        }
        EXPECT_NE(prefab->GetComponent<VexraEngine::BoxCollider>(), nullptr) << name;
        EXPECT_NE(prefab->GetComponent<VexraEngine::MeshFilter>(), nullptr) << name;
        EXPECT_NE(prefab->GetComponent<VexraEngine::MeshRenderer>(), nullptr) << name;
        layers.insert(prefab->get_layer());
    }
    EXPECT_EQ(missing, std::vector<std::string>{"Signpost"});
    EXPECT_EQ(layers, (std::set<int32_t>{0, 16, 17, 18}));

    VexraEngine::GameObject* level = PrefabRoot(resources, "levels/inscenelevel");
    ASSERT_NE(level, nullptr);
    TagManager* tags = Manager<TagManager>(kTagManager);
    ASSERT_NE(tags, nullptr);
    const int32_t levelTag = tags->StringToTag(core::string(LN::kLevelTag));
    ASSERT_NE(levelTag, -1);
    auto* native = static_cast<GameObject*>(Native(level));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(static_cast<int32_t>(native->GetTag()), levelTag);
    VexraEngine::Transform* root = level->get_transform();
    ASSERT_EQ(root->get_childCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        VexraEngine::Transform* group = root->GetChild(i);
        EXPECT_NE(Narrow(group->get_gameObject()->get_name().Chars()).find(LN::kSourceMarker), std::string::npos) << i;
        ASSERT_GT(group->get_childCount(), 0) << i;
        for (int32_t j = 0; j < group->get_childCount(); ++j)
        {
            VexraEngine::Transform* item = group->GetChild(j);
            EXPECT_NE(item->GetComponent<VexraEngine::MeshFilter>(), nullptr) << i << "/" << j;
            ASSERT_GT(item->get_childCount(), 0) << i << "/" << j;
            EXPECT_NE(item->GetChild(0)->GetComponent<VexraEngine::BoxCollider>(), nullptr) << i << "/" << j;
        }
    }
}

// The equipment upgrade screen's prefab: the parts the screen takes by position and name, and the
// grid row of five cells with their tags, buttons and parts.
TEST_F(GameBundleTest, TheEquipmentUpgradePopupHoldsItsPartsAndGridRow)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    VexraEngine::GameObject* popup = PrefabRoot(resources, "ui/popups/popup53");
    ASSERT_NE(popup, nullptr);
    auto* screen = popup->GetComponent<Game::DetailTabScreen>();
    ASSERT_NE(screen, nullptr);
    VexraEngine::Transform* root = popup->get_transform();
    VexraEngine::Transform* content = root->GetChild(0);
    for (int32_t i : {2, 4, 5})
        EXPECT_NE(content->GetChild(i)->GetComponent<NGUI::UILabel>(), nullptr) << i;
    for (int32_t pair : {0, 1})
    {
        VexraEngine::Transform* card = content->GetChild(pair)->GetChild(0);
        EXPECT_NE(card->GetComponent<NGUI::UISprite>(), nullptr) << pair;
        EXPECT_NE(card->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr) << pair;
        EXPECT_NE(card->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr) << pair;
        EXPECT_NE(card->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr) << pair;
        EXPECT_NE(card->GetChild(3)->GetComponent<NGUI::UISprite>(), nullptr) << pair;
    }
    EXPECT_NE(content->GetChild(1)->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr) << "the caption";
    EXPECT_NE(content->GetChild(3)->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr) << "the chance text";
    VexraEngine::Transform* action = content->Find(CV_LIT(Game::DetailTabScreen::kActionPanelName));
    ASSERT_NE(action, nullptr);
    EXPECT_NE(action->Find(CV_LIT(Game::DetailTabScreen::kCostLabelName))->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(action->Find(CV_LIT(Game::DetailTabScreen::kConfirmButtonName))->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(content->Find(CV_LIT(Game::DetailTabScreen::kNoticePanelName))->GetChild(0)->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(content->Find(CV_LIT(Game::DetailTabScreen::kNameName))->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(root->Find(CV_LIT(Game::DetailTabScreen::kNameName))->GetComponent<NGUI::UILabel>(), nullptr);
    EXPECT_NE(root->Find(CV_LIT(Game::DetailTabScreen::kTabToggleName))->GetComponent<Game::SharedItemView>(), nullptr);
    VexraEngine::Transform* list = root->Find(CV_LIT(Game::DetailTabScreen::kListPanelName));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIScrollView>(), nullptr);
    EXPECT_NE(list->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIWrapContent>(), nullptr);
    EXPECT_NE(list->Find(CV_LIT(Game::DetailTabScreen::kListModeToggleName))->GetComponent<Game::SharedItemView>(), nullptr);
    EXPECT_NE(list->Find(CV_LIT(Game::DetailTabScreen::kListHeaderName))->GetComponent<NGUI::UILabel>(), nullptr);
    ASSERT_NE(screen->rowPrefab, nullptr);
    VexraEngine::Transform* row = screen->rowPrefab->get_transform();
    ASSERT_EQ(row->get_childCount(), Game::DetailTabScreen::kGridColumns);
    for (int32_t c = 0; c < Game::DetailTabScreen::kGridColumns; ++c)
    {
        VexraEngine::Transform* cell = row->GetChild(c);
        EXPECT_NE(cell->GetComponent<Game::ObjectTag>(), nullptr) << c;
        EXPECT_NE(cell->GetComponent<NGUI::UIButton>(), nullptr) << c;
        EXPECT_NE(cell->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr) << c;
        EXPECT_NE(cell->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>(), nullptr) << c;
        EXPECT_NE(cell->GetChild(0)->GetChild(1)->GetComponent<NGUI::UILabel>(), nullptr) << c;
        EXPECT_NE(cell->GetChild(1)->GetComponent<NGUI::UISprite>(), nullptr) << c;
        EXPECT_NE(cell->GetChild(2)->GetComponent<NGUI::UILabel>(), nullptr) << c;
        EXPECT_NE(cell->Find(CV_LIT(Game::DetailTabScreen::kMarkerName)), nullptr) << c;
        ASSERT_GE(cell->get_childCount(), 8) << c;
    }
}

// Popup 15 and the special stage's panel from their content: the party view's eight slots made
// from the template and centred 90 apart, the counter and the option labels from the language
// table, option 0 highlighted; the panel's count shows the placeholder with no ticket held.
TEST_F(GameBundleTest, ThePartyRecordPopupAndTheSpecialStagePanelShowFromTheirContent)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    SetGameManager(kResourceManager, resources);
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    Game::Localization::SetLanguage(cv::Str("en"));

    VexraEngine::GameObject* prefab = PrefabRoot(resources, "ui/popups/popup15");
    ASSERT_NE(prefab, nullptr);
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    ASSERT_NE(copy, nullptr);
    const uint32_t held = cv::NewStrongHandle(copy);
    copy->SetActive(true);
    auto* popup = copy->GetComponent<Game::PartyRecordListPanel>();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->recordRowPrefab, nullptr);
    ASSERT_NE(popup->partySlotPrefab, nullptr);
    popup->ReceiveCall(CV_LIT(Game::PartyRecordListPanel::kRefreshCall), nullptr);
    ASSERT_NE(popup->recordWrap, nullptr) << "the record list's wrap content";
    EXPECT_EQ(popup->recordWrap->get_transform()->get_childCount(), popup->rowPoolSize);
    VexraEngine::Transform* slots = popup->partyArea->GetChild(0);
    ASSERT_EQ(slots->get_childCount(), Game::PartyRecordListPanel::kSlotCount);
    EXPECT_FLOAT_EQ(slots->GetChild(0)->get_localPosition().x, -315.0f);
    EXPECT_FLOAT_EQ(slots->GetChild(7)->get_localPosition().x, 315.0f);
    EXPECT_TRUE(slots->GetChild(0)->GetChild(3)->get_gameObject()->get_activeSelf()) << "an empty slot's mark";
    VexraEngine::Transform* body = copy->get_transform()->GetChild(1);
    EXPECT_EQ(Utf8Of(body->GetChild(4)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "3 / 3");
    EXPECT_EQ(Utf8Of(popup->options->GetChild(1)->GetChild(2)->GetComponent<NGUI::UILabel>()->get_text()), "Hard");
    EXPECT_TRUE(popup->options->GetChild(0)->GetChild(3)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(body->GetChild(5)->get_gameObject()->get_activeSelf()) << "the reset button: list view only";
    // A click on option 2 as the kit sends it (the button's handler, then the relay, to the
    // object): the relay hands the panel its button, so option 2 is selected and highlighted.
    popup->options->GetChild(2)->get_gameObject()->SendMessage(cv::Str("OnClick"));
    EXPECT_EQ(popup->selectedOption, 2);
    EXPECT_TRUE(popup->options->GetChild(2)->GetChild(3)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(popup->options->GetChild(0)->GetChild(3)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(NGUI::UIButton::current, nullptr) << "the relay puts the kit's reference back";
    VexraEngine::Object::Destroy(copy);
    cv::FreeHandle(held);

    VexraEngine::GameObject* panelPrefab = PrefabRoot(resources, "ui/specialstage/specialstagepanel");
    ASSERT_NE(panelPrefab, nullptr);
    auto* panelCopy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(panelPrefab));
    ASSERT_NE(panelCopy, nullptr);
    const uint32_t heldPanel = cv::NewStrongHandle(panelCopy);
    panelCopy->SetActive(true);
    auto* panel = panelCopy->GetComponent<Game::SpecialStageEntryPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->countLabel, nullptr);
    EXPECT_EQ(Utf8Of(panel->countLabel->get_text()), "-");
    VexraEngine::Object::Destroy(panelCopy);
    cv::FreeHandle(heldPanel);

    // The dispatch screen's guide highlight is a transform reference, not an object's.
    VexraEngine::GameObject* dispatch = PrefabRoot(resources, "ui/dispatch/dispatchscreen");
    ASSERT_NE(dispatch, nullptr);
    auto* dispatchScreen = dispatch->get_transform()->GetChild(0)->GetComponent<Game::GroupCScreen>();
    ASSERT_NE(dispatchScreen, nullptr);
    EXPECT_NE(dispatchScreen->guideHighlight, nullptr);

    VexraEngine::PlayerPrefs::DeleteKey(Game::Localization::LanguageKey());
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The five field service panels open from their prefabs under the interface root over the field
// service lists: each panel's entries made from its template in its list (the shop's bought entry
// showing its mark instead of the button, the craft's button captioned by the panel, the exchange's
// kind without a row at the unreachable price), the upgrade's cost on its label (a second open of a
// panel refreshes the copy it made); the close button's
// relay hides the panel and the next open finds the same copy again.
TEST_F(GameBundleTest, TheFieldServicePanelsOpenFromTheirPrefabsOverTheServiceLists)
{
    ResourceManager* resources = nullptr;
    TagManager* tags = nullptr;
    ASSERT_TRUE(UseBundlesResourcesAndTags(resources, tags));
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    Game::Localization::SetLanguage(cv::Str("en"));
    ASSERT_TRUE(Game::FieldServiceData::get_Instance()->Load(cv::Str(
        R"({"mode":2,"shop":[)"
        R"({"state":{"id":7,"restoreA":0,"restoreB":50,"price":100,"bought":0},"definition":{"key":"potion"}},)"
        R"({"state":{"id":8,"restoreA":0,"restoreB":0,"price":250,"bought":1},"definition":{"key":"ether"}}],)"
        R"("craft":[{"product":{"id":3,"rewardKind":31,"rewardId":0,"key":"","made":0},"price":{"price":40}}],)"
        R"("upgrade":{"cost":{"cost":500},"exchange":{"id":1,"entries":[)"
        R"({"rewardKind":21,"rewardId":203002,"amount":1,"done":0},{"rewardKind":5,"rewardId":1,"amount":1,"done":0}]}}})")));
    GameObject* nativeRoot = MakeGameObject("UIRoot");
    nativeRoot->SetTag(static_cast<uint16_t>(tags->StringToTag(core::string(Game::FieldServiceWindow::kRootTag))));
    auto* root = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(nativeRoot));

    using W = Game::FieldServiceWindow;
    Game::FieldServiceData* services = Game::FieldServiceData::get_Instance();
    constexpr int32_t kShopMode = Game::FieldServiceData::kModeShop, kCraftMode = Game::FieldServiceData::kModeCraft;
    struct Case
    {
        W::Kind kind;
        int32_t mode;     // the service record's list: shop or craft
        int32_t entries;  // -1: no list
        int32_t entry;
        const char* part;  // the entry's part (the panel's own for no list) and its text
        const char* text;
    };
    const Case cases[] = {
        {W::kShop, kShopMode, 2, 1, "Price", "250"},
        {W::kUnitOffer, kShopMode, 0, 0, nullptr, nullptr},  // no unit of the roster is on offer
        {W::kCraft, kCraftMode, 1, 0, "Button/Label", "Craft"},
        {W::kUpgrade, kShopMode, -1, 0, "Cost", "500"},
        {W::kExchange, kShopMode, 2, 0, "Price", "400"},  // the item's value; entry 1's kind has no row
        {W::kExchange, kShopMode, 2, 1, "Price", "99999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(W::kPrefabs[c.kind]));
        services->record->mode = c.mode;
        W* window = W::Show(c.kind);
        ASSERT_NE(window, nullptr);
        VexraEngine::Transform* panel = window->get_transform();
        EXPECT_EQ(panel->get_parent(), root->get_transform());
        EXPECT_TRUE(window->get_gameObject()->get_activeSelf());
        VexraEngine::Transform* at = panel;
        if (c.entries >= 0)
        {
            VexraEngine::Transform* list = panel->GetChild(0);
            int32_t shown = 0;
            for (int32_t i = 0; i < list->get_childCount(); ++i)
                shown += list->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
            EXPECT_EQ(shown, c.entries) << "entries made from the template";
            if (c.entries == 0)
                continue;
            at = list->GetChild(c.entry);
        }
        VexraEngine::Transform* part = at->Find(cv::Str(c.part));
        ASSERT_NE(part, nullptr) << c.part;
        ASSERT_NE(part->GetComponent<NGUI::UILabel>(), nullptr);
        EXPECT_EQ(Utf8Of(part->GetComponent<NGUI::UILabel>()->get_text()), c.text);
    }
    services->record->mode = kShopMode;
    VexraEngine::Transform* bought = W::Show(W::kShop)->get_transform()->GetChild(0)->GetChild(1);
    EXPECT_TRUE(bought->Find(cv::Str("Done"))->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(bought->Find(cv::Str("Button"))->get_gameObject()->get_activeSelf());

    W* shop = W::Show(W::kShop);
    shop->get_transform()->Find(cv::Str("Close"))->get_gameObject()->SendMessage(cv::Str("OnClick"));
    EXPECT_FALSE(shop->get_gameObject()->get_activeSelf()) << "the close button hides the panel";
    EXPECT_EQ(W::Show(W::kShop), shop) << "the same copy opens again";
    EXPECT_EQ(root->get_transform()->get_childCount(), static_cast<int32_t>(W::kKindCount)) << "one copy a kind";

    Game::ResetSingletonsForTests();
    VexraEngine::PlayerPrefs::DeleteKey(Game::Localization::LanguageKey());
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kTagManager, nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// Field service panels shown over each other stack: each one shown while others show draws over
// all of them (the root's last child, its shallowest kit panel at or above the deepest of every
// panel shown before it, ties drawing in child order), and one shown alone takes its prefab's
// depths again.
TEST_F(GameBundleTest, FieldServicePanelsShownOverEachOtherDrawEachOverAllShownBeforeIt)
{
    ResourceManager* resources = nullptr;
    TagManager* tags = nullptr;
    ASSERT_TRUE(UseBundlesResourcesAndTags(resources, tags));
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    ASSERT_TRUE(Game::FieldServiceData::get_Instance()->Load(cv::Str(Game::FieldPanelsRun::kRecord)));
    GameObject* nativeRoot = MakeGameObject("UIRoot");
    nativeRoot->SetTag(static_cast<uint16_t>(tags->StringToTag(core::string(Game::FieldServiceWindow::kRootTag))));
    auto* root = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(nativeRoot));
    using W = Game::FieldServiceWindow;
    const auto depths = [](W* window) {
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        window->get_gameObject()->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        std::pair<int32_t, int32_t> range{INT32_MAX, INT32_MIN};
        for (NGUI::UIPanel* panel : *panels)
            range = {std::min(range.first, panel->get_depth()), std::max(range.second, panel->get_depth())};
        return range;
    };
    // Each kind alone first: its prefab's depths.
    std::map<int32_t, std::pair<int32_t, int32_t>> alone;
    for (int32_t kind = 0; kind < W::kKindCount; ++kind)
    {
        W* window = W::Show(kind);
        ASSERT_NE(window, nullptr);
        alone[kind] = depths(window);
        window->ClosePanel();
    }
    const std::vector<int32_t> orders[] = {
        {W::kShop, W::kCraft, W::kUpgrade},
        {W::kExchange, W::kShop, W::kUnitOffer, W::kCraft, W::kUpgrade},
    };
    for (const std::vector<int32_t>& order : orders)
    {
        std::vector<W*> shown;
        for (int32_t kind : order)
        {
            SCOPED_TRACE(Narrow(W::kPrefabs[kind]));
            W* window = W::Show(kind);
            ASSERT_NE(window, nullptr);
            if (!shown.empty())
            {
                EXPECT_EQ(window->get_transform()->GetSiblingIndex(), root->get_transform()->get_childCount() - 1);
            }
            for (W* under : shown)
                EXPECT_GE(depths(window).first, depths(under).second)
                    << "over " << Utf8Of(under->get_gameObject()->get_name());
            shown.push_back(window);
        }
        for (W* window : shown)
            window->ClosePanel();
        W* again = W::Show(order.back());
        EXPECT_EQ(depths(again), alone[order.back()]) << "shown alone";
        again->ClosePanel();
    }
    Game::ResetSingletonsForTests();
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kTagManager, nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// Every entry of the field shop the game offers (the field record its panels' run loads) shows its
// picture from the atlas the entry template names, and its own name and description in each
// language, on the shop opened from its prefab: a missing sprite draws nothing and a missing row
// shows its raw key.
TEST_F(GameBundleTest, EveryFieldShopEntryTheGameOffersShowsItsPictureNameAndDescription)
{
    ResourceManager* resources = nullptr;
    TagManager* tags = nullptr;
    ASSERT_TRUE(UseBundlesResourcesAndTags(resources, tags));
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    Game::FieldServiceData* services = Game::FieldServiceData::get_Instance();
    ASSERT_TRUE(services->Load(cv::Str(Game::FieldPanelsRun::kRecord)));
    ASSERT_EQ(services->GetMode(), Game::FieldServiceData::kModeShop);
    const int32_t count = services->GetServiceListCount();
    ASSERT_GT(count, 0);
    GameObject* nativeRoot = MakeGameObject("UIRoot");
    nativeRoot->SetTag(static_cast<uint16_t>(tags->StringToTag(core::string(Game::FieldServiceWindow::kRootTag))));
    for (const char* language : {"en", "ja"})
    {
        SCOPED_TRACE(language);
        Game::Localization::SetLanguage(cv::Str(language));
        Game::FieldServiceWindow* shop = Game::FieldServiceWindow::Show(Game::FieldServiceWindow::kShop);
        ASSERT_NE(shop, nullptr);
        VexraEngine::Transform* list = shop->get_transform()->GetChild(0);
        ASSERT_GE(list->get_childCount(), count);
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string key = Utf8Of(services->GetShopEntry(i)->get_Definition()->key);
            SCOPED_TRACE(key);
            VexraEngine::Transform* entry = list->GetChild(i);
            NGUI::UISprite* picture = entry->GetChild(0)->GetComponent<NGUI::UISprite>();
            ASSERT_NE(picture, nullptr);
            ASSERT_NE(picture->get_atlas(), nullptr);
            EXPECT_NE(picture->get_atlas()->GetSprite(picture->get_spriteName()), nullptr)
                << "no sprite " << Utf8Of(picture->get_spriteName()) << " in its atlas";
            const std::string name = Utf8Of(entry->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text());
            const std::string description = Utf8Of(entry->GetChild(2)->GetComponent<NGUI::UILabel>()->get_text());
            EXPECT_TRUE(Game::Localization::HasOwnText(cv::Str(language), cv::Str(key.c_str()))) << name;
            EXPECT_TRUE(Game::Localization::HasOwnText(
                cv::Str(language), cv::Str((key + Narrow(Game::FieldServiceParts::kDescriptionSuffix)).c_str())))
                << description;
            EXPECT_NE(name, description);
        }
        shop->get_transform()->Find(cv::Str("Close"))->get_gameObject()->SendMessage(cv::Str("OnClick"));
    }
    Game::ResetSingletonsForTests();
    VexraEngine::PlayerPrefs::DeleteKey(Game::Localization::LanguageKey());
    Game::Localization::SetTableLoader(nullptr);
    SetGameManager(kTagManager, nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The field service panels draw in their band over the play field: every panel of each deeper
// than every panel the field shows during play (the stage scenes' field HUD but what flies over
// it, its two banners and the hit numbers; the message log, the minimap, the stage's status, the
// speech window, the play HUD's unit panels, item bar, gauge and side menu), and under the field's
// banners (and so under every popup: the HUD test above); and each panel's widgets (its entry template aside, whose copies its clipped list holds)
// lie inside the 1280 x 720 interface units a 16:9 device screen shows of the 1280 x 800 frame.
TEST_F(GameBundleTest, TheFieldServicePanelsDrawOverTheFieldsHudUnderItsBannersAndFitTheDeviceScreen)
{
    ResourceManager* resources = Manager<ResourceManager>(kResourceManager);
    ASSERT_NE(resources, nullptr);
    const auto panelsOf = [](VexraEngine::GameObject* root) {
        auto* panels = cv::New<cv::List<NGUI::UIPanel*>>();
        root->GetComponentsInChildren<NGUI::UIPanel>(true, panels);
        return panels;
    };
    // The field's HUD as the stage scenes (the field's and the battle's) carry it.
    int32_t deepestField = INT32_MIN, shallowestBanner = INT32_MAX;
    for (const char* level : {"level2", "level3"})
        ForEachSceneObject(m_Bundle.Data(level), [&](VexraEngine::GameObject* go) {
            NGUI::UIPanel* panel = go->GetComponent<NGUI::UIPanel>();
            if (panel == nullptr)
                return;
            const std::string name = Utf8Of(go->get_name());
            if (name == "FieldResultBanner" || name == "FieldAnnouncement")
                shallowestBanner = std::min(shallowestBanner, panel->get_depth());
            else if (name != "FieldHitNumberTemplate")
                deepestField = std::max(deepestField, panel->get_depth());
        });
    ASSERT_NE(shallowestBanner, INT32_MAX) << "the field HUD's banners";
    for (const char* path : {"ui/field/messagelog", "ui/field/minimap", "ui/field/stagestatus", "ui/field/speechwindow",
                             "ui/hud/unitpanel", "ui/hud/itembar", "ui/hud/gauge", "ui/hud/sidemenu"})
    {
        VexraEngine::GameObject* root = PrefabRoot(resources, path);
        ASSERT_NE(root, nullptr) << path;
        for (NGUI::UIPanel* panel : *panelsOf(root))
            deepestField = std::max(deepestField, panel->get_depth());
    }

    constexpr float kHalfWidth = 640.0f, kHalfHeight = 360.0f;
    for (const char16_t* name : Game::FieldServiceWindow::kPrefabs)
    {
        const std::string path = std::string(Narrow(Game::FieldServiceWindow::kPrefabFolder)) + Narrow(name);
        SCOPED_TRACE(path);
        VexraEngine::GameObject* root = NamedPrefabRoot(resources, path);
        ASSERT_NE(root, nullptr);
        for (NGUI::UIPanel* panel : *panelsOf(root))
        {
            EXPECT_GT(panel->get_depth(), deepestField) << Utf8Of(panel->get_gameObject()->get_name()) << " over the field";
            EXPECT_LT(panel->get_depth(), shallowestBanner) << Utf8Of(panel->get_gameObject()->get_name())
                                                            << " under the field's banners";
        }
        auto* widgets = cv::New<cv::List<NGUI::UIWidget*>>();
        root->GetComponentsInChildren<NGUI::UIWidget>(true, widgets);
        int32_t checked = 0;
        for (NGUI::UIWidget* widget : *widgets)
        {
            bool templated = false;
            for (VexraEngine::Transform* at = widget->get_transform(); at != nullptr && at != root->get_transform();
                 at = at->get_parent())
                templated = templated || !at->get_gameObject()->get_activeSelf();
            if (templated)
                continue;
            // The prefab's root at its place, at its own scale.
            const Vector4f box = WidgetBoxInInterface(widget, root->get_transform(), root->get_transform()->get_localScale().x);
            ++checked;
            const std::string what = Utf8Of(widget->get_gameObject()->get_name());
            EXPECT_GE(box.x, -kHalfWidth) << what;
            EXPECT_LE(box.z, kHalfWidth) << what;
            EXPECT_GE(box.y, -kHalfHeight) << what;
            EXPECT_LE(box.w, kHalfHeight) << what;
        }
        EXPECT_GT(checked, 0) << "the window, its title and its close button";
    }
}

// The tap guide's keywords over the field's interface as the game builds it: a copy of the field
// scene's interface root (its HUD containers and the field's HUD), with the play HUD's item bar,
// stop element and gauge made in their containers as the interface manager makes them (copies of
// their prefabs). Each keyword whose path names a part of that HUD finds a widget a tap reaches (a
// kit button, the game's press button or an event trigger), and the unit keyword's column is the
// field's slot column, whose panels (copies of its template) take the action button's press.
TEST_F(GameBundleTest, TheGuideKeywordsOfTheFieldsHudNameWidgetsATapReaches)
{
    using Guide = Game::TapGuideCommand;
    ResourceManager* resources = nullptr;
    TagManager* tags = nullptr;
    ASSERT_TRUE(UseBundlesResourcesAndTags(resources, tags));
    VexraEngine::GameObject* sceneRoot = nullptr;
    ForEachSceneObject(m_Bundle.Data("level2"), [&](VexraEngine::GameObject* go) {
        if (sceneRoot == nullptr && Utf8Of(go->get_name()) == "UIRoot")
            sceneRoot = go;
    });
    ASSERT_NE(sceneRoot, nullptr);
    std::vector<uint32_t> held;
    auto copyOf = [&held](VexraEngine::GameObject* original) {
        auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(original));
        if (copy != nullptr)
            held.push_back(cv::NewStrongHandle(copy));
        return copy;
    };
    VexraEngine::GameObject* root = copyOf(sceneRoot);
    ASSERT_NE(root, nullptr);
    root->set_name(cv::Str("UIRoot"));
    EXPECT_EQ(VexraEngine::GameObject::FindWithTag(cv::Str(Game::UIManager::kRootTag)), root);
    const struct
    {
        const char16_t* prefab;
        const char* container;
    } parts[] = {
        {Game::UIManager::kItemBarPath, Game::UIManager::kBarContainer},
        {Game::UIManager::kGaugeStopPath, Game::UIManager::kBarContainer},
        {Game::UIManager::kGaugePath, Game::UIManager::kGaugeContainer},
    };
    for (const auto& part : parts)
    {
        SCOPED_TRACE(Narrow(part.prefab));
        VexraEngine::GameObject* prefab = NamedPrefabRoot(resources, Narrow(part.prefab));
        ASSERT_NE(prefab, nullptr);
        VexraEngine::GameObject* copy = copyOf(prefab);
        ASSERT_NE(copy, nullptr);
        VexraEngine::Transform* container = root->get_transform()->Find(cv::Str(part.container));
        ASSERT_NE(container, nullptr) << part.container;
        copy->get_transform()->SetParent(container, false);
    }
    for (const char* keyword : {"guide_menu", "guide_items", "guide_gauge", "guide_stop", "guide_bar"})
    {
        SCOPED_TRACE(keyword);
        const cv::Str path = Guide::GuidePath(cv::Str(keyword));
        VexraEngine::Transform* widget = Guide::FindGuidedWidget(path);
        if (widget == nullptr)
        {
            ADD_FAILURE() << "no widget at " << Utf8Of(path);
            continue;
        }
        bool byTrigger = false;
        EXPECT_NE(Guide::TapList(widget, byTrigger), nullptr)
            << "nothing on " << Utf8Of(widget->get_gameObject()->get_name()) << " takes a tap";
    }
    VexraEngine::Transform* column = Guide::FindGuidedWidget(Guide::GuidePath(cv::Str(Guide::kUnitKeyword)));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(Utf8Of(column->get_gameObject()->get_name()), "FieldSlots");
    VexraEngine::Transform* slot = root->get_transform()->Find(cv::Str("FieldHud/FieldHudTemplates/FieldSlotTemplate"));
    ASSERT_NE(slot, nullptr);
    bool byTrigger = false;
    EXPECT_NE(Guide::TapList(slot->Find(cv::Str(Guide::kUnitButtonChild)), byTrigger), nullptr)
        << "the panel's action button takes no tap";
    for (uint32_t handle : held)
    {
        VexraEngine::Object::DestroyImmediate(cv::As<VexraEngine::GameObject>(cv::HandleTarget(handle)));
        cv::FreeHandle(handle);
    }
    SetGameManager(kTagManager, nullptr);
    SetGameManager(kResourceManager, nullptr);
}

// The battle scene (the flow's scene 4) is a stage's own: the play controller on the tagged camera
// rig with its stage objects, the main camera with the follow offset the service panels shift, the
// stage field's builder with its sun, exit sign and indicator, the field's links for the area run's
// current stage, the stage over the built field (the party, the enemies, the goal) and the scene
// change's overlay closer, the interface root with the play HUD's containers and the field's HUD
// (the one object tagged "FieldMessage").
TEST_F(GameBundleTest, TheBattleSceneHoldsThePlayControllerTheFieldItsLinksAndTheHud)
{
    const core::string scene = m_Bundle.Data("level3");
    TagManager* tags = Manager<TagManager>(kTagManager);
    ASSERT_NE(tags, nullptr);
    Game::PlayController* controller = nullptr;
    Game::SceneBehaviour07* field = nullptr;
    Game::FieldStageLinks* links = nullptr;
    Game::CameraFollowOffset* rig = nullptr;
    std::set<std::string> named;
    int messageTags = 0, stages = 0, overlayClosers = 0;
    for (int64_t pathID = 1; pathID < 4000; ++pathID)
    {
        Object* object = ResolveInstanceID(GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(scene.c_str(), pathID));
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        GameObject& go = *static_cast<GameObject*>(object);
        named.insert(go.GetName());
        auto* managed = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(object));
        const auto tagged = [&](const char* tag) { return int(go.GetTag()) == tags->StringToTag(core::string(tag)); };
        if (auto* found = managed->GetComponent<Game::PlayController>())
        {
            controller = found;
            EXPECT_TRUE(tagged("PlayController"));
        }
        if (auto* found = managed->GetComponent<Game::SceneBehaviour07>())
        {
            field = found;
            EXPECT_TRUE(tagged("StageField"));
        }
        if (auto* found = managed->GetComponent<Game::CameraFollowOffset>())
        {
            rig = found;
            EXPECT_TRUE(tagged("MainCamera"));
        }
        links = links != nullptr ? links : managed->GetComponent<Game::FieldStageLinks>();
        stages += managed->GetComponent<Game::ServedStageBuilder>() != nullptr ? 1 : 0;
        overlayClosers += managed->GetComponent<Game::SceneOverlayCloser>() != nullptr ? 1 : 0;
        messageTags += tagged("FieldMessage") ? 1 : 0;
    }
    ASSERT_NE(controller, nullptr);
    for (const void* part : {static_cast<const void*>(controller->uiCamera), static_cast<const void*>(controller->destinationMarker),
                             static_cast<const void*>(controller->pathLine), static_cast<const void*>(controller->lanternTransform),
                             static_cast<const void*>(controller->cellTrapParent), static_cast<const void*>(controller->minimapMaterial)})
        EXPECT_NE(part, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->sunLight, nullptr);
    EXPECT_NE(field->exitSign, nullptr);
    EXPECT_NE(field->indicator, nullptr);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->stageId, 0) << "the area run's current stage";
    EXPECT_NE(rig, nullptr);
    for (const char* part : {"UIRoot", "UICamera", "HudBottom", "HudTop", "HudLeft", "FieldHud"})
        EXPECT_EQ(named.count(part), 1u) << part;
    EXPECT_EQ(messageTags, 1) << "one field HUD";
    EXPECT_EQ(stages, 1) << "the stage over the built field stands the party, as on the game's stage";
    EXPECT_EQ(overlayClosers, 1) << "the scene change's overlay goes as the stage starts";
    EXPECT_EQ(named.count("Chunk0_0"), 0u) << "no test stage's tiles: the map comes from the stage's rows";
}
