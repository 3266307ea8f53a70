// The hub scene's behaviour on engine objects: the roster's figures on the slot row (placed,
// shadowed, tagged with their unit, kept in line with the roster, rebuilt on request), and the
// touch: a drag moves the camera, a release past 200 pixels is a swipe, a shorter one a tap on a
// layer-13 object, and the page slide brings the camera back from the other side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/PrefabResourceTest.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Guide/GuideManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/PopupSceneBehaviours.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace HubFigureTests
{
using Game::UiAnimatorBehaviour02;

constexpr int32_t kPointerKey = 32;

class HubFigureTest : public PrefabResourceTest
{
protected:
    void SetUp() override
    {
        PrefabResourceTest::SetUp();
        for (const char* name : {"chara_a", "chara_b", "chara_c", "chara_d"})
            AddFigurePrefab(name);
        m_Placeholder = AddPrefab("hub/figureplaceholder", "Placeholder");
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->levelInfo->record->Name = cv::Str("Player");

        VexraEngine::GameObject* hub = MakeSceneChild(nullptr, "Hub");
        m_Hub = Keep(hub->AddComponent<UiAnimatorBehaviour02>());
        m_Slots = MakeSceneChild(nullptr, "Slots")->get_transform();
        for (int i = 0; i < 4; ++i)
            MakeSceneChild(m_Slots, ("Slot" + std::to_string(i)).c_str())->get_transform()->set_position(Vector3f(-3.0f + 2.0f * i, 0.0f, 4.0f));
        m_Hub->figureSlots = m_Slots;
        m_Hub->shadowMaterial = NewMaterial("Shadow");
    }
    void TearDown() override
    {
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::ServerClient::SetInstance(nullptr);
        PrefabResourceTest::TearDown();
    }
    // A figure whose body holds a mesh (child 0) and the shadow part (child 1, with a renderer).
    void AddFigurePrefab(const char* name)
    {
        VexraEngine::GameObject* prefab = AddPrefab(("units/models/" + std::string(name)).c_str(), name);
        VexraEngine::Transform* body = MakeSceneChild(prefab->get_transform(), "Body")->get_transform();
        MakeSceneChild(body, "Mesh");
        MakeSceneChild(body, "ShadowPart")->AddComponent<VexraEngine::MeshRenderer>();
    }
    // A roster unit of the key showing the figure of the name; a negative state cannot stand.
    Game::CharacterUnitModel* AddUnit(int64_t key, const char* figure, int32_t state = 0)
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->unitKey = key;
        unit->data->state = state;
        unit->character = cv::New<Game::CharacterRecord>();
        unit->character->assetKey = cv::Str(figure);
        Game::UnitRosterManager::get_Instance()->mainUnits->Add(unit);
        return unit;
    }
    void RemoveUnit(int64_t key)
    {
        auto* units = Game::UnitRosterManager::get_Instance()->mainUnits;
        for (int32_t i = 0; i < units->get_Count(); ++i)
            if ((*units)[i]->GetUnitKey() == key)
            {
                units->RemoveAt(i);
                return;
            }
    }
    VexraEngine::Transform* FigureAt(int slot)
    {
        VexraEngine::Transform* holder = m_Slots->GetChild(slot);
        return holder->get_childCount() > 0 ? holder->GetChild(0) : nullptr;
    }
    // The unit key of each slot's figure (0: empty).
    std::vector<int64_t> Row()
    {
        std::vector<int64_t> keys;
        for (int i = 0; i < m_Slots->get_childCount(); ++i)
            keys.push_back(UiAnimatorBehaviour02::OwnerOf(FigureAt(i)));
        return keys;
    }

    UiAnimatorBehaviour02* m_Hub = nullptr;
    VexraEngine::Transform* m_Slots = nullptr;
    VexraEngine::GameObject* m_Placeholder = nullptr;
};

// Each unit stands on the next free slot, facing the origin, with its shadow (the body's second
// part copied, given the shadow material) and its unit's key; a unit that cannot stand gets the
// placeholder; a fifth unit finds no slot. The rebuild opens the hub to presses; without a
// profile it does nothing.
TEST_F(HubFigureTest, TheRosterStandsOnTheSlotsWithShadowsAndTags)
{
    AddUnit(11, "chara_a");
    AddUnit(12, "chara_b", -1);
    AddUnit(13, "chara_c");
    AddUnit(14, "chara_d");
    AddUnit(15, "chara_a");
    EXPECT_TRUE(m_Hub->locked);
    m_Hub->RebuildFigures();
    EXPECT_EQ(Row(), (std::vector<int64_t>{11, 12, 13, 14}));
    EXPECT_FALSE(m_Hub->locked);
    EXPECT_EQ(Utf8Of(FigureAt(0)->get_gameObject()->get_name()), "chara_a(Clone)");
    EXPECT_EQ(Utf8Of(FigureAt(1)->get_gameObject()->get_name()), "Placeholder(Clone)");
    const Vector3f at = FigureAt(2)->get_position();
    EXPECT_NEAR(at.x, 1.0f, 1e-5);
    EXPECT_NEAR(at.z, 4.0f, 1e-5);
    const Vector3f forward = FigureAt(2)->get_forward();
    EXPECT_NEAR(forward.x, -1.0f / std::sqrt(17.0f), 1e-4) << "facing the origin";
    EXPECT_NEAR(forward.z, -4.0f / std::sqrt(17.0f), 1e-4);
    // The figure holds its body and the shadow copy.
    VexraEngine::Transform* figure = FigureAt(0);
    ASSERT_EQ(figure->get_childCount(), 2);
    VexraEngine::Transform* shadow = figure->GetChild(1);
    EXPECT_EQ(Utf8Of(shadow->get_gameObject()->get_name()), "ShadowPart(Clone)");
    EXPECT_EQ(Utf8Of(shadow->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial()->get_name()), "Shadow (Instance)");

    // Rebuilt again: the same row, new objects.
    m_Hub->RebuildFigures();
    EXPECT_EQ(Row(), (std::vector<int64_t>{11, 12, 13, 14}));
    EXPECT_NE(FigureAt(0), figure);

    m_Hub->ClearFigures();
    EXPECT_EQ(Row(), (std::vector<int64_t>{0, 0, 0, 0}));
    Game::UserProfile::get_Instance()->levelInfo->record->Name = cv::EmptyString();
    m_Hub->RebuildFigures();
    EXPECT_EQ(Row(), (std::vector<int64_t>{0, 0, 0, 0})) << "no profile: nothing";
}

// A unit whose figure cannot be made leaves its slot to the next unit of the rebuild.
TEST_F(HubFigureTest, AUnitWithoutAFigureLeavesItsSlotToTheNext)
{
    AddUnit(11, "chara_a");
    AddUnit(12, "chara_missing");
    AddUnit(13, "chara_b");
    m_Hub->RebuildFigures();
    EXPECT_EQ(Row(), (std::vector<int64_t>{11, 13, 0, 0}));
}

// A sync keeps the figures of units still in the roster, removes those of units gone, places new
// units on the freed slots, and rebuilds only the units marked for respawn.
TEST_F(HubFigureTest, TheFiguresFollowTheRosterEachOnItsOwnSlot)
{
    AddUnit(11, "chara_a");
    AddUnit(12, "chara_b");
    AddUnit(13, "chara_c");
    m_Hub->RebuildFigures();
    VexraEngine::Transform* first = FigureAt(0);
    VexraEngine::Transform* third = FigureAt(2);
    RemoveUnit(12);
    AddUnit(14, "chara_d");
    AddUnit(15, "chara_a");
    m_Hub->SyncFigures();
    EXPECT_EQ(Row(), (std::vector<int64_t>{11, 14, 13, 15}));
    EXPECT_EQ(FigureAt(0), first);
    EXPECT_EQ(FigureAt(2), third);
    EXPECT_EQ(Utf8Of(FigureAt(1)->get_gameObject()->get_name()), "chara_d(Clone)");

    m_Hub->MarkForRespawn(13);
    EXPECT_EQ(Row(), (std::vector<int64_t>{11, 14, 13, 15}));
    EXPECT_NE(FigureAt(2), third) << "rebuilt";
    EXPECT_EQ(FigureAt(0), first) << "kept";
    EXPECT_EQ(m_Hub->respawnOwners->get_Count(), 0);

    m_Hub->RemoveFigureOf(14);
    EXPECT_EQ(Row(), (std::vector<int64_t>{11, 0, 13, 15}));
    EXPECT_EQ(m_Hub->GetFirstFigure(), first);
}

// The dismissal plays the effect over each occupied slot in turn (0.2 s apart), hides those slots,
// locks the hub and then sends the release (1309: the status change with the value 1).
TEST_F(HubFigureTest, TheDismissalPlaysTheEffectOverEachFigureAndSendsTheRelease)
{
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    Game::ServerClient::SetInstance(nullptr);
    Game::ServerSession::get_Instance()->SetPlayerId(77);
    AddPrefab("hub/dismisseffect", "Dismiss")->AddComponent<VexraEngine::ParticleSystem>();
    AddUnit(11, "chara_a");
    AddUnit(12, "chara_b");
    m_Hub->RebuildFigures();
    m_Hub->StartDismissAll();
    EXPECT_TRUE(m_Hub->locked);
    EXPECT_TRUE(Game::GameSceneManager::sceneHeld) << "the scene is held while the figures go";
    Step(3);
    EXPECT_FALSE(m_Slots->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Slots->GetChild(1)->get_gameObject()->get_activeSelf()) << "its turn comes 0.2 s later";
    EXPECT_TRUE(Game::ServerClient::Instance()->FindPendingByCode(1309)->get_Count() == 0);
    Step(10);
    EXPECT_FALSE(m_Slots->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Slots->GetChild(2)->get_gameObject()->get_activeSelf()) << "an empty slot stays";
    auto* sent = Game::ServerClient::Instance()->FindPendingByCode(1309);
    ASSERT_EQ(sent->get_Count(), 1);
    Game::ParamBag* params = (*sent)[0]->get_Params();
    EXPECT_EQ(Utf8Of(Game::CommonUtil::ToText(params->Get(cv::Str("firstText")))), "1");
    EXPECT_FALSE(Game::GameSceneManager::sceneHeld) << "let go after the last slot";

    // The answer follows up on the entry and switches the scene's mode.
    auto* manager = Keep(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
    Game::GameSceneManager::SetInstance(manager);
    const int32_t followUps = Game::DataRecordSet::releaseFollowUps;
    ASSERT_NE((*sent)[0]->message->Completed, nullptr);
    (*sent)[0]->message->Completed->Invoke((*sent)[0]);
    EXPECT_EQ(Game::DataRecordSet::releaseFollowUps, followUps + 1);
    EXPECT_EQ(manager->sceneMode, UiAnimatorBehaviour02::kModeAfterRelease);
    Game::GameSceneManager::SetInstance(nullptr);
    Game::ServerClient::Instance()->ClearPending();
}

class HubTouchTest : public HubFigureTest
{
protected:
    void SetUp() override
    {
        HubFigureTest::SetUp();
        VexraEngine::GameObject* eye = MakeSceneChild(nullptr, "MainCamera");
        eye->set_tag(cv::Str("MainCamera"));
        m_Camera = Keep(eye->AddComponent<VexraEngine::Camera>());
        eye->get_transform()->set_position(Vector3f(0.0f, 0.0f, -10.0f));
        // A tappable object straight ahead and the scene component that hears taps and pages.
        VexraEngine::GameObject* post = m_Post = MakeSceneChild(nullptr, "Post");
        post->set_layer(UiAnimatorBehaviour02::kHubObjectLayer);
        post->AddComponent<VexraEngine::BoxCollider>()->set_size(Vector3f(12.0f, 12.0f, 1.0f));
        post->AddComponent<Game::HubAction>()->actionId = 7;
        m_Scene = Keep(MakeSceneChild(nullptr, "HubScene")->AddComponent<Game::SceneAnimLogic03>());
        m_Hub->Awake();
        m_Hub->sceneObjects = m_Scene;
        m_Marker = AddPrefab("hub/tapmarker", "Marker");
        m_Hub->ResetTouch(false);
    }
    void TearDown() override
    {
        // The main camera and the tapped object's collider go with the test: later tests find
        // neither.
        VexraEngine::Object::DestroyImmediate(m_Camera->get_gameObject());
        VexraEngine::Object::DestroyImmediate(m_Post);
        HubFigureTest::TearDown();
    }
    float CentreX() { return m_Camera->get_pixelRect().width * 0.5f; }
    float CentreY() { return m_Camera->get_pixelRect().height * 0.5f; }
    // One frame of the pointer at x (held or not), then the hub's update.
    void Frame(float x, bool held)
    {
        m_Time.input->SetMousePosition(Vector2f(x, CentreY()));
        m_Time.input->SetKeyState(kPointerKey, held);
        Step();
        m_Hub->Update();
        m_Time.input->InputEndFrame();
    }
    Vector3f CameraAt() { return m_Camera->get_transform()->get_position(); }

    VexraEngine::Camera* m_Camera = nullptr;
    VexraEngine::GameObject* m_Post = nullptr;
    Game::SceneAnimLogic03* m_Scene = nullptr;
    VexraEngine::GameObject* m_Marker = nullptr;
};

// A press on the object shows the tap marker; dragging 120 pixels left pulls the camera toward
// rest + (0.36, 0, -0.36) (a frame of 0.1 s eases all the way); releasing there is a tap (the object's action runs and the marker
// hides). A drag of exactly 200 pixels is a tap too; 201 is a swipe, which locks the hub until the
// page slide ends.
TEST_F(HubTouchTest, DragsMoveTheCameraShortReleasesTapAndLongOnesSwipe)
{
    const float x = CentreX();
    Frame(x, true);
    ASSERT_TRUE(m_Hub->pressed);
    ASSERT_NE(m_Hub->tapMarker, nullptr);
    EXPECT_TRUE(m_Hub->tapMarker->get_gameObject()->get_activeSelf());
    Frame(x - 120.0f, true);
    EXPECT_FLOAT_EQ(m_Hub->dragDelta, 120.0f);
    EXPECT_NEAR(CameraAt().x, 0.36f, 1e-4) << "a frame of 0.1 s eases all the way";
    EXPECT_NEAR(CameraAt().z, -10.36f, 1e-4) << "along the drag axis";
    Frame(x - 120.0f, false);
    EXPECT_EQ(m_Hub->lastAction, 7);
    EXPECT_EQ(m_Scene->lastAction, 7);
    EXPECT_FALSE(m_Hub->tapMarker->get_gameObject()->get_activeSelf());

    for (auto [distance, swipe] : {std::pair{200.0f, false}, std::pair{201.0f, true}, std::pair{-201.0f, true}})
    {
        m_Hub->lastAction = -1;
        m_Hub->ResetTouch(false);
        Frame(x + distance / 2, true);
        Frame(x - distance / 2, true);
        Frame(x - distance / 2, false);
        EXPECT_EQ(m_Hub->lastAction, swipe ? -1 : 7) << distance;
        EXPECT_EQ(m_Hub->locked, swipe) << distance;
    }
    // Locked: a press is not taken.
    Frame(x, true);
    EXPECT_FALSE(m_Hub->pressed);
    Frame(x, false);

    // A press that starts over an open popup is ignored through its release, even when the popup
    // closes before it; the next press is taken again.
    m_Hub->ResetTouch(false);
    m_Hub->lastAction = -1;
    Game::PopupManager::GetInstance()->openIds->Add(5);
    Frame(x, true);
    EXPECT_TRUE(m_Hub->pressIgnored);
    Game::PopupManager::GetInstance()->openIds->Clear();
    Frame(x - 150.0f, true);
    EXPECT_NEAR(CameraAt().x, 0.0f, 1e-4) << "an ignored press does not drag";
    Frame(x - 150.0f, false);
    EXPECT_EQ(m_Hub->lastAction, -1);
    EXPECT_FALSE(m_Hub->pressIgnored);
    Frame(x, true);
    Frame(x, false);
    EXPECT_EQ(m_Hub->lastAction, 7);
}

// The page slide moves the camera for 0.2 s, shows the page on the scene component, puts the
// camera a tenth of the velocity behind its rest and opens the hub; with nothing pressed the
// camera then eases home. A second slide stops the first.
TEST_F(HubTouchTest, ThePageSlideShowsThePageAndTheCameraEasesHome)
{
    m_Hub->ResetTouch(true);
    m_Hub->StartPageSlide(1, 1);
    m_Hub->StartPageSlide(2, 1);
    EXPECT_TRUE(m_Hub->IsSliding());
    for (int i = 0; i < 4 && m_Hub->IsSliding(); ++i)
        Step();
    EXPECT_FALSE(m_Hub->IsSliding());
    EXPECT_EQ(m_Scene->page, 2);
    EXPECT_FALSE(m_Hub->locked);
    EXPECT_NEAR(CameraAt().x, -8.0f, 1e-4);
    EXPECT_NEAR(CameraAt().z, -10.0f + 8.0f, 1e-4);
    for (int i = 0; i < 30; ++i)
        Frame(0.0f, false);
    EXPECT_NEAR(CameraAt().x, 0.0f, 0.05f);
    EXPECT_NEAR(CameraAt().z, -10.0f, 0.05f);
}
}  // namespace HubFigureTests

namespace HubFigureTests
{
// The back key at the hub: a press that closes the open screen spends the key for its frame, so
// the hub's own reading of it does not also ask to quit over the hub; a press with nothing open
// still asks.
TEST_F(HubTouchTest, ABackKeyThatClosesAScreenDoesNotAlsoAskToQuit)
{
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
    Game::UIManager::get_Instance()->interfaceRoot = MakeSceneChild(nullptr, "UIRoot")->get_transform();
    Game::ServerSession::get_Instance()->SetPlayerId(1);
    AddPrefab("ui/popups/popup63", "Popup63");
    static int quitAsked = 0;
    quitAsked = 0;
    const Game::FlowScreenLink saved = Game::FlowScreenLink::Get();
    Game::FlowScreenLink link = saved;
    link.showQuitConfirmation = [] { ++quitAsked; };
    Game::FlowScreenLink::Set(link);
    auto* listener = MakeSceneChild(nullptr, "BackKey")->AddComponent<Game::BackKeyListener>();
    // One frame of a back key press: the scene's listener, then the hub, then the frame's end.
    auto press = [&] {
        m_Hub->ResetTouch(false);
        m_Time.input->SetKeyState(Game::BackKeyListener::kBackKey, true);
        Step();
        listener->Update();
        m_Hub->Update();
        listener->LateUpdate();
        m_Time.input->InputEndFrame();
        m_Time.input->SetKeyState(Game::BackKeyListener::kBackKey, false);
        Step();
        m_Time.input->InputEndFrame();
    };

    popups->ShowPopup63();
    ASSERT_TRUE(Game::PopupManager::IsPopupOpen(63));
    press();
    EXPECT_FALSE(Game::PopupManager::IsPopupOpen(63));
    EXPECT_EQ(quitAsked, 0) << "the press that closed the screen asked to quit as well";
    EXPECT_FALSE(Game::PopupManager::CheckManagerStates()) << "the key stays spent past its frame";
    press();
    EXPECT_EQ(quitAsked, 1) << "a press with nothing open asks to quit";
    Game::FlowScreenLink::Set(saved);
    Game::GameSceneManager::SetInstance(nullptr);
}

// A tap on the object runs its action id: the popup openers, the guide's replays and the sortie
// check, whose refusal is a message that ends the release (the tap marker stays; the hub-press flag
// is not cleared); an unknown id runs the release's end alone.
TEST_F(HubTouchTest, EachTapActionOpensItsPopupReplaysTheGuideOrChecksTheSortie)
{
    auto* action = m_Post->GetComponent<Game::HubAction>();
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    // The popups' prefabs under an interface root (a tap makes the popup's copy there).
    Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
    VexraEngine::Transform* root = MakeSceneChild(nullptr, "UIRoot")->get_transform();
    Game::UIManager::get_Instance()->interfaceRoot = root;
    // Signed in: the popups are not restricted to the scenario's list.
    Game::ServerSession::get_Instance()->SetPlayerId(1);
    AddPrefab("ui/popups/popup4", "Popup4");
    for (int32_t id : {63, 1, 7, 53, 68, 81})
        AddPrefab(("ui/popups/popup" + std::to_string(id)).c_str(), ("Popup" + std::to_string(id)).c_str());
    const float x = CentreX();
    auto tap = [&](int32_t id) {
        action->actionId = id;
        m_Hub->ResetTouch(false);
        popups->openIds->Clear();
        Game::UIManager::SetHubPress(true);
        Frame(x, true);
        Frame(x, false);
    };
    const struct
    {
        int32_t action;
        int32_t popup;
    } opens[] = {{5, 63}, {6, 1}, {7, 7}, {9, 53}, {10, 68}, {11, 81}, {12, 81}};
    for (const auto& c : opens)
    {
        tap(c.action);
        EXPECT_EQ(m_Hub->lastAction, c.action);
        const std::string name = "Popup" + std::to_string(c.popup) + "(Clone)";
        EXPECT_NE(root->Find(cv::Str(name.c_str())), nullptr) << c.action;
        EXPECT_FALSE(Game::UIManager::IsHubPress()) << c.action;
    }

    for (auto [id, track] : {std::pair{13, 2}, std::pair{14, 1}})
    {
        tap(id);
        EXPECT_EQ(Game::GuideManager::GetInstance()->shownTrack, track) << id;
    }

    // The sortie check: no usable unit, a system record without a leader while logged in, a
    // party that may set out (no message; the release ends as usual).
    Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
    const struct
    {
        const char* name;
        int32_t firstValue;
        bool unit;
        const char16_t* key;
    } sorties[] = {
        {"no usable unit", 0, false, UiAnimatorBehaviour02::kSortieNoUnit},
        {"no leader", UiAnimatorBehaviour02::kSystemRecordFirst, true, UiAnimatorBehaviour02::kSortieNoLeader},
        {"may set out", 0, true, nullptr},
    };
    for (const auto& c : sorties)
    {
        Game::UnitRosterManager::get_Instance()->mainUnits->Clear();
        if (c.unit)
            AddUnit(11, "chara_a");
        records->SetFirstValue(c.firstValue);
        const int32_t shown = Game::MessageBoxManager::ShownCount();
        tap(4);
        EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown + (c.key != nullptr ? 1 : 0)) << c.name;
        if (c.key != nullptr)
        {
            EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(Game::UIManager::TextOf(c.key))) << c.name;
        }
        EXPECT_EQ(Game::UIManager::IsHubPress(), c.key != nullptr) << c.name;
        EXPECT_EQ(m_Hub->tapMarker->get_gameObject()->get_activeSelf(), c.key != nullptr) << c.name;
    }
    records->SetFirstValue(0);
    Game::UIManager::SetHubPress(false);
    Game::UIManager::get_Instance()->interfaceRoot = nullptr;
    Game::GameSceneManager::SetInstance(nullptr);
    VexraEngine::Object::DestroyImmediate(Game::GuideManager::GetInstance()->get_gameObject());
    Game::PopupManager::Reset();
}
}  // namespace HubFigureTests

namespace HubFigureTests
{
// The character figures: a model with its animated root (child 0, holding the "Body" part and the
// shadow part).
class HubCharacterFigureTest : public HubFigureTest
{
protected:
    void SetUp() override
    {
        HubFigureTest::SetUp();
        for (const char* name : {"hub_keeper", "hub_guide_a", "hub_guide_b", "chara_x"})
        {
            VexraEngine::GameObject* prefab = AddPrefab(("units/models/" + std::string(name)).c_str(), name);
            VexraEngine::GameObject* model = MakeSceneChild(prefab->get_transform(), "Model");
            model->AddComponent<VexraEngine::Animator>();
            MakeSceneChild(model->get_transform(), "Body")->AddComponent<VexraEngine::MeshRenderer>();
            MakeSceneChild(model->get_transform(), "ShadowPart")->AddComponent<VexraEngine::MeshRenderer>();
        }
        AddRow(910001, "keeper", "hub_keeper");
        AddRow(910002, "guide", "hub_guide_b");
        AddRow(910003, "stranger", "chara_x");
    }
    static void AddRow(int32_t id, const char* key, const char* model)
    {
        auto* row = cv::New<Game::CharacterRecord>();
        row->id = id;
        row->nameKey = cv::Str(key);
        row->assetKey = cv::Str(model);
        Game::MasterDataRegistry::get_Instance()->get_CharacterTable()->AddOrReplace(id, 0, id, row);
    }
    std::string Slots()
    {
        std::string text;
        for (int i = 0; i < 2; ++i)
        {
            VexraEngine::Transform* figure = FigureAt(i);
            text += (i > 0 ? " " : "") + (figure == nullptr ? std::string("-") : Utf8Of(figure->get_gameObject()->get_name()));
        }
        return text;
    }
};

// Each row's model stands on its slot (the keeper on slot 1, a fixed model on slot 0), named after
// the model, with its shadow and a handle of the row's id; a model without a slot gives none, an
// unknown row nothing; removal by id or name part takes the first match; a respawn makes the
// unit's character figure again.
TEST_F(HubCharacterFigureTest, TableRowsStandOnTheirSlotsAndAreRemovedByIdOrName)
{
    struct Case
    {
        const char* name;
        int32_t id;
        const char* model;  // by model name when set
        bool handle;
        const char* slots;
    };
    const Case cases[] = {
        {"keeper by id", 910001, nullptr, true, "- hub_keeper"},
        {"fixed model by name", 0, "hub_guide_b", true, "hub_guide_b hub_keeper"},
        {"no slot", 910003, nullptr, false, "hub_guide_b hub_keeper"},
        {"no row", 42, nullptr, false, "hub_guide_b hub_keeper"},
        {"no row of the model", 0, "nobody", false, "hub_guide_b hub_keeper"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::SceneObjectHandle* handle =
            c.model != nullptr ? m_Hub->SpawnCharacterFigureByModel(cv::Str(c.model)) : m_Hub->SpawnCharacterFigureById(c.id);
        EXPECT_EQ(handle != nullptr, c.handle);
        EXPECT_EQ(Slots(), c.slots);
    }
    ASSERT_EQ(m_Hub->characterFigures->get_Count(), 2);
    Game::SceneObjectHandle* keeper = m_Hub->characterFigures->get_Item(0);
    EXPECT_EQ(keeper->actorId, 910001);
    EXPECT_EQ(keeper->root, FigureAt(1));
    ASSERT_EQ(FigureAt(1)->get_childCount(), 2) << "the model and the shadow";
    EXPECT_EQ(Utf8Of(FigureAt(1)->GetChild(1)->get_gameObject()->get_name()), "ShadowPart(Clone)");

    auto* unit = cv::New<Game::CharacterUnitModel>();
    unit->character = Game::MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(910001);
    m_Hub->RespawnCharacterFigure(unit);
    ASSERT_EQ(m_Hub->characterFigures->get_Count(), 2);
    EXPECT_NE(m_Hub->characterFigures->get_Item(1), keeper) << "made again, last";
    EXPECT_EQ(m_Hub->characterFigures->get_Item(1)->actorId, 910001);

    m_Hub->RemoveCharacterFigureByName(cv::Str("guide"));
    m_Hub->RemoveCharacterFigureById(42);
    ASSERT_EQ(m_Hub->characterFigures->get_Count(), 1);
    EXPECT_EQ(m_Hub->characterFigures->get_Item(0)->actorId, 910001);
    m_Hub->RemoveCharacterFigureById(910001);
    EXPECT_EQ(m_Hub->characterFigures->get_Count(), 0);
}

// The hub scene's component hosts the scenario's commands over these figures: by the row's id (as
// a number or as text), its name key and the spawn order; a release removes the named figure.
TEST_F(HubCharacterFigureTest, TheHubSceneFindsTheScenariosActorsAmongTheCharacterFigures)
{
    Game::SceneObjectHandle* keeper = m_Hub->SpawnCharacterFigureById(910001);
    Game::SceneObjectHandle* guide = m_Hub->SpawnCharacterFigureByModel(cv::Str("hub_guide_b"));
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(guide, nullptr);
    auto* scene = Keep(MakeSceneChild(nullptr, "HubScene")->AddComponent<Game::SceneAnimLogic03>());
    const struct
    {
        const char* name;
        Game::SceneObjectHandle* found;
        Game::SceneObjectHandle* expected;
    } cases[] = {
        {"by id", scene->FindCharacterHandle(910001), keeper},
        {"by id 0", scene->FindCharacterHandle(0), nullptr},
        {"by name key", scene->FindHandle(cv::Str("guide")), guide},
        {"by a key no figure has", scene->FindHandle(cv::Str("nobody")), nullptr},
        {"by the id as text", scene->FindHandleAlt(cv::Str("910002")), guide},
        {"by text that is no number", scene->FindHandleAlt(cv::Str("9100x2")), nullptr},
        {"by spawn order", scene->FindHandleByNumber(1), guide},
        {"past the figures", scene->FindHandleByNumber(2), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.name;
    scene->ReleaseCharacter(guide->GetName());
    ASSERT_EQ(m_Hub->characterFigures->get_Count(), 1);
    EXPECT_EQ(scene->FindCharacterHandle(910002), nullptr) << "released";
}
}  // namespace HubFigureTests

namespace HubFigureTests
{
// The event screen opens as popup 100 under the interface root; the hub's sound without a sound
// manager in the scene plays nothing and does not fail.
TEST_F(HubFigureTest, TheEventScreenOpensAsPopup100)
{
    Game::GameSceneManager::SetInstance(Keep(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>()));
    VexraEngine::Transform* root = MakeSceneChild(nullptr, "UIRoot")->get_transform();
    Game::UIManager::get_Instance()->interfaceRoot = root;
    Game::ServerSession::get_Instance()->SetPlayerId(1);
    AddPrefab("ui/popups/popup100", "Popup100");
    UiAnimatorBehaviour02::ShowEventScreen();
    EXPECT_NE(root->Find(cv::Str("Popup100(Clone)")), nullptr);
    UiAnimatorBehaviour02::PlayHubSound();
    Game::GameSceneManager::SetInstance(nullptr);
    Game::PopupManager::Reset();
}
}  // namespace HubFigureTests
