// The popup manager's registered popups on a scene of game objects: layers, dimming, the restore
// stack, the messages of a run and the record cache, with the invariant that a popup is shown
// exactly when its record is open, its id is listed and its root object is active.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/RecordingScreen.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Scene/ScreenEffects.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Game/UI/Manager/PrefabLoader.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Kits/NGUI/NGUITools.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICamera.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/UI/UiHooks.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Widgets/LayoutPositioner.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/TickerSetup.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/Tests/FixedGlyphs.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UILabel.h"
#include "Bindings/InputBindings.h"
#include "Bindings/Tests/ScriptedTouches.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIPanel.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace PopupTests
{
// Records the popup messages it receives as "<object>:<message>[=<value>]".
class PopupMessageLog final : public VexraEngine::MonoBehaviour
{
public:
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    void Note(const char* message, const std::string& value = "")
    {
        Log().push_back(Utf8Of(get_gameObject()->get_name()) + ":" + message + (value.empty() ? "" : "=" + value));
    }
    void OnPopupOpen(VexraEngine::Transform* root) { Note("open", root != nullptr ? "root" : "null"); }
    // A screen whose close handler raises when the test says so.
    static bool& RaisesOnClose()
    {
        static bool raises = false;
        return raises;
    }
    void OnPopupClose()
    {
        Note("close");
        if (RaisesOnClose())
            cv::ThrowIndexOutOfRange();
    }
    void OnPopupRestored() { Note("restored"); }
    void OnPopupState(bool on) { Note("state", on ? "1" : "0"); }
    void OnPopupBackdrop(bool on) { Note("backdrop", on ? "1" : "0"); }
    // A layer-1 popup that closes itself on the back key when the test says so.
    static bool& ClosesOnBack()
    {
        static bool closes = false;
        return closes;
    }
    void OnBackKey()
    {
        Note("back");
        if (ClosesOnBack())
            Game::PopupManager::GetInstance()->ClosePopup(std::atoi(Utf8Of(get_gameObject()->get_name()).c_str() + 5),
                                                          false);
    }
    void OnBackKeyConfirmed() { Note("confirmed"); }
    CV_CLASS(PopupMessageLog, VexraEngine::MonoBehaviour,
             CV_METHODS(OnPopupOpen, OnPopupClose, OnPopupRestored, OnPopupState, OnPopupBackdrop, OnBackKey,
                        OnBackKeyConfirmed));
};
}  // namespace PopupTests

namespace
{
using Game::PopupManager;
using Game::PopupRecord;
using PopupTests::PopupMessageLog;

class PopupManagerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags), PopupManager::kSceneMessageTag);
        GameObject* scene = MakeGameObject("Scene");
        Tag(scene, PopupManager::kSceneMessageTag);
        AddScript<PopupMessageLog>(scene);
        PopupMessageLog::Log().clear();
        PopupMessageLog::ClosesOnBack() = false;
        PopupMessageLog::RaisesOnClose() = false;
        // Signed in: the scenario restriction stays off unless a test signs out.
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        m_Popups = PopupManager::GetInstance();
    }

    // A popup object with a panel and a message log, registered under the id on the layer.
    NGUI::UIPanel* Register(int32_t id, int32_t layer, int32_t style = 3)
    {
        GameObject* object = MakeGameObject(("Popup" + std::to_string(id)).c_str());
        auto* panel = AddScript<NGUI::UIPanel>(object);
        AddScript<PopupMessageLog>(object);
        auto* root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
        EXPECT_TRUE(m_Popups->OpenPopup(id, style, layer, root, panel, PopupManager::MessageText(PopupManager::kOpenMessage),
                                        PopupManager::MessageText(PopupManager::kCloseMessage), true, 1));
        return panel;
    }
    // The invariant over every record: shown exactly when open, listed and its root active.
    void ExpectShownExactly(std::vector<int32_t> shown)
    {
        for (PopupRecord* record : *m_Popups->records)
        {
            const bool expected = std::find(shown.begin(), shown.end(), record->id) != shown.end();
            EXPECT_EQ(record->isOpen, expected) << record->id;
            EXPECT_EQ(m_Popups->openIds->Contains(record->id), expected) << record->id;
            EXPECT_EQ(record->root->get_gameObject()->get_activeSelf(), expected) << record->id;
        }
        EXPECT_EQ(m_Popups->GetOpenPopupCount(), static_cast<int32_t>(shown.size()));
    }
    // A kit event camera on a 128 x 80 screen, 10 units before the origin looking along +z (the
    // test sets the screen size back to 0).
    NGUI::UICamera* MakeKitCamera()
    {
        // A 128 x 80 screen: no frame is drawn: the small screen only maps points to the world.
        GetFixedSizeScreenManager().SetSize(128, 80);
        GameObject* eye = MakeGameObject("UICamera");
        TransformOf(eye).SetPosition(Vector3f(0, 0, -10));
        AddComponentByName(*eye, "Camera", nullptr);
        return AddScript<NGUI::UICamera>(eye);
    }
    PopupManager* m_Popups = nullptr;
};

TEST_F(PopupManagerTest, OpeningClosesTheSameOrHigherLayersDimsUnderTwentyOneAndRestores)
{
    NGUI::UIPanel* a = Register(11, 11);
    Register(5, 21);
    Register(6, 11);
    Register(7, 1);
    ExpectShownExactly({});

    EXPECT_NE(m_Popups->ActivatePopup(11, 0), nullptr);
    ExpectShownExactly({11});
    EXPECT_EQ(a->get_alpha(), 1.0f) << "the reveal shows it at once";
    // A layer above 20 leaves popup 11 shown, dimmed; closing it restores the alpha.
    m_Popups->ActivatePopup(5, 0);
    ExpectShownExactly({11, 5});
    EXPECT_FLOAT_EQ(a->get_alpha(), PopupManager::kDimmedAlpha);
    EXPECT_TRUE(m_Popups->ClosePopup(5, false));
    ExpectShownExactly({11});
    EXPECT_EQ(a->get_alpha(), 1.0f);
    EXPECT_FALSE(m_Popups->ClosePopup(5, false)) << "a closed popup is not closed again";

    // The same layer closes 11 onto the restore stack; closing 6 brings it back.
    m_Popups->ActivatePopup(6, 0);
    ExpectShownExactly({6});
    ASSERT_EQ(m_Popups->displaced->get_Count(), 1);
    m_Popups->ClosePopup(6, false);
    ExpectShownExactly({11});
    EXPECT_EQ(m_Popups->displaced->get_Count(), 0);

    // Layer 1 goes under everything and is never kept to restore.
    m_Popups->CloseAllPopups();
    m_Popups->ActivatePopup(7, 0);
    m_Popups->ActivatePopup(11, 0);
    ExpectShownExactly({7, 11});
    m_Popups->ActivatePopup(7, 0);
    ExpectShownExactly({7}) ;
    EXPECT_EQ(m_Popups->displaced->get_Count(), 1) << "11 waits, 7 does not";
    EXPECT_EQ(m_Popups->GetOpenIdOnLayer(1), 7);
    EXPECT_EQ(m_Popups->GetOpenIdOnLayer(11), 0);
}

// Every activation plays the popup-open cue and every close the popup-close cue, each on a free
// channel of the sound manager at the effect volume; a popup closed twice sounds once.
TEST_F(PopupManagerTest, ActivationsAndClosesPlayThePopupSounds)
{
    GameObject* object = MakeGameObject("Sound");
    auto* sounds = AddScript<Game::SoundManager>(object);
    sounds->SetEffectVolume(0.25f);
    m_Popups->soundManager = sounds;
    Register(4, 11);
    Register(5, 21);
    LogCapture log;
    m_Popups->ActivatePopup(4, 0);
    m_Popups->ActivatePopup(5, 0);
    m_Popups->ActivatePopup(5, 0);
    EXPECT_TRUE(m_Popups->ClosePopup(5, false));
    EXPECT_FALSE(m_Popups->ClosePopup(5, false));
    auto count = [&](const char* prefix) {
        size_t n = 0;
        for (const CapturedMessage& message : log.Messages())
            n += message.message.rfind(prefix, 0) == 0;
        return n;
    };
    EXPECT_EQ(count("SoundManager: popup open on channel "), 3u) << "again for a popup already open";
    EXPECT_EQ(count("SoundManager: popup close on channel "), 1u);
    EXPECT_FLOAT_EQ((*sounds->Channels())[0]->get_volume(), 0.25f);
    m_Popups->ClosePopup(4, false);
    EXPECT_EQ(count("SoundManager: popup close on channel "), 2u);
    ExpectShownExactly({});
}

TEST_F(PopupManagerTest, ARunsFirstAndLastPopupTellTheSceneTheUiAndTheTargetsInOrder)
{
    Register(4, 11);
    Register(5, 21);
    Game::UIManager::GetInstance()->ClearCalls();
    m_Popups->ActivatePopup(4, 0);
    m_Popups->ActivatePopup(5, 0);
    m_Popups->ClosePopup(5, false);
    m_Popups->ClosePopup(4, false);
    const std::vector<std::string> expected = {
        "Scene:backdrop=1", "Scene:state=1", "Popup4:open=root",  "Popup5:open=root",
        "Popup5:close",     "Popup4:close",  "Scene:backdrop=0", "Scene:state=0"};
    EXPECT_EQ(PopupMessageLog::Log(), expected);
    Game::UIManager* ui = Game::UIManager::GetInstance();
    EXPECT_EQ(ui->CountOf(Game::UIManager::kPopupButtonPanel), 2) << "shown at the run's start, hidden at its end";
    EXPECT_EQ(ui->CountOf(Game::UIManager::kSizeToggle), 2);
}

TEST_F(PopupManagerTest, ADestroyedRootIsRefusedThenReplacedByTheOpenersNewObject)
{
    Register(8, 11);
    m_Popups->ActivatePopup(8, 0);
    // The popup's object went with its scene, without the records being forgotten.
    DestroyObject(Native(m_Popups->GetRoot(8)->get_gameObject()));
    EXPECT_EQ(m_Popups->ActivatePopup(8, 0), nullptr);
    // The opener's new object takes the record's place and shows.
    Register(8, 11);
    EXPECT_NE(m_Popups->ActivatePopup(8, 0), nullptr);
    ExpectShownExactly({8});
    EXPECT_EQ(m_Popups->records->get_Count(), 1);
    // A live record still refuses a second object of its id.
    GameObject* other = MakeGameObject("Other");
    EXPECT_FALSE(m_Popups->OpenPopup(8, 3, 11, static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(other))),
                                     nullptr, cv::Str(), cv::Str(), true, 1));
}

// The scene change clears the popups once the next scene is asked for: the shown ids go with the
// records, so the stage that comes next counts no open popup and takes its touches.
TEST_F(PopupManagerTest, TheSceneChangesClearLeavesNoPopupCountedOpenForTheNextStage)
{
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::InstallUiHooks();
    const Game::PlayStageLink& stage = Game::PlayStageLink::Get();
    Register(8, 11);
    Register(9, 21);
    m_Popups->ActivatePopup(8, 0);
    m_Popups->ActivatePopup(9, 0);
    ASSERT_EQ(stage.openPopupCount(), 2);
    // What the scene change calls through its screen link once the loading scene is asked for.
    PopupManager::ClearPopups();
    EXPECT_EQ(stage.openPopupCount(), 0);
    EXPECT_EQ(m_Popups->records->get_Count(), 0);
    EXPECT_FALSE(PopupManager::IsPopupOpen(8));
    // The next scene's object of the same id registers and shows alone.
    Register(8, 11);
    EXPECT_NE(m_Popups->ActivatePopup(8, 0), nullptr);
    ExpectShownExactly({8});
    Game::PlayStageLink::Set(saved);
}

TEST_F(PopupManagerTest, ASeventhRecordRegisteredWhileTheOthersButTheFirstAreOpenStillShows)
{
    Register(1, 1);
    for (int32_t id = 2; id <= 6; ++id)
    {
        Register(id, 10 + id);
        m_Popups->ActivatePopup(id, 0);
    }
    Register(7, 30);
    EXPECT_NE(m_Popups->ActivatePopup(7, 0), nullptr) << "the popup being opened is not evicted";
    ExpectShownExactly({2, 3, 4, 5, 6, 7});
    EXPECT_EQ(m_Popups->records->get_Count(), 7) << "nothing else closed: the cache keeps one more";
    // An eighth with a closed record to spare evicts that one, its object destroyed.
    m_Popups->ClosePopup(7, false);
    Register(8, 31);
    EXPECT_FALSE(m_Popups->HasPopup(7));
    EXPECT_TRUE(m_Popups->HasPopup(1)) << "the first is never evicted";
    EXPECT_TRUE(m_Popups->HasPopup(8));
}

TEST_F(PopupManagerTest, APopupWaitingOnTheRestoreStackIsNotEvictedAndComesBack)
{
    Register(1, 1);
    Register(2, 11);
    Register(3, 11);
    m_Popups->ActivatePopup(2, 0);
    m_Popups->ActivatePopup(3, 0);  // 2 waits on the restore stack
    for (int32_t id = 4; id <= 6; ++id)
    {
        Register(id, 17 + id);
        m_Popups->ActivatePopup(id, 0);
    }
    Register(7, 24);
    EXPECT_TRUE(m_Popups->HasPopup(2)) << "a record waiting to be restored stays";
    m_Popups->ActivatePopup(7, 0);
    for (int32_t id = 7; id >= 4; --id)
        m_Popups->ClosePopup(id, true);
    ExpectShownExactly({3});
    m_Popups->ClosePopup(3, false);
    ExpectShownExactly({2});
    EXPECT_EQ(PopupMessageLog::Log().back(), "Popup2:restored");
}

TEST_F(PopupManagerTest, APanelAlphaOfNotANumberIsStoredAsZero)
{
    NGUI::UIPanel* panel = Register(9, 11);
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), -1.0f, 0.5f, 2.0f})
    {
        panel->set_alpha(value);
        const float expected = std::isnan(value) ? 0.0f : std::fmin(std::fmax(value, 0.0f), 1.0f);
        EXPECT_EQ(panel->get_alpha(), expected) << value;
    }
}
}  // namespace

// The back key's rules in their order, each step's answer and what stays shown.
TEST_F(PopupManagerTest, TheBackKeyFollowsItsRulesInOrder)
{
    Register(1, 1);
    Register(4, 11);
    // Nothing to do: the key goes on to the scene manager.
    EXPECT_FALSE(m_Popups->HandleBackKey());

    // A message box keeps the key; the popup stays.
    m_Popups->ActivatePopup(1, 0);
    m_Popups->ActivatePopup(4, 0);
    Game::MessageBoxManager::Show(0, cv::Str("box"), cv::Delegate<void()>::FromLambda([] {}), nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_Popups->HandleBackKey());
    ExpectShownExactly({1, 4});
    Game::MessageBoxManager::LastDialog()->Confirm();

    // Layer 11 over layer 1: the first press closes 11 only; the second asks the layer-1 popup,
    // consumed only when it closed itself.
    EXPECT_TRUE(m_Popups->HandleBackKey());
    ExpectShownExactly({1});
    PopupMessageLog::Log().clear();
    EXPECT_FALSE(m_Popups->HandleBackKey());
    ExpectShownExactly({1});
    EXPECT_EQ(PopupMessageLog::Log(), std::vector<std::string>{"Popup1:back"});
    PopupMessageLog::ClosesOnBack() = true;
    EXPECT_TRUE(m_Popups->HandleBackKey());
    ExpectShownExactly({});

    // An interceptor: the key asks for confirmation and closes nothing; confirming tells it.
    m_Popups->ActivatePopup(4, 0);
    auto* interceptor = static_cast<VexraEngine::Component*>(AddScript<PopupMessageLog>(MakeGameObject("Effect")));
    m_Popups->SetBackConfirmTarget(interceptor);
    PopupMessageLog::Log().clear();
    EXPECT_TRUE(m_Popups->HandleBackKey());
    ExpectShownExactly({4});
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 2);
    Game::MessageBoxManager::LastDialog()->Confirm();
    EXPECT_EQ(PopupMessageLog::Log(), std::vector<std::string>{"Effect:confirmed"});
    ExpectShownExactly({4});
}

// The back key's second and third rules: the field's shown panel asks whether to leave, then a
// shown menu screen closes, both before the interceptor and the popups.
TEST_F(PopupManagerTest, TheFieldsPanelAndAMenuScreenTakeTheKeyBeforeTheInterceptorAndThePopups)
{
    Register(4, 11);
    m_Popups->ActivatePopup(4, 0);
    m_Popups->SetBackConfirmTarget(static_cast<VexraEngine::Component*>(AddScript<PopupMessageLog>(MakeGameObject("Effect"))));
    auto* field = AddScript<Game::GameFieldManager>(MakeGameObject("FieldGuide"));
    field->Awake();
    VexraEngine::GameObject* panel = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("FieldPanel")));
    field->panel = panel;
    auto* menus = AddScript<Game::MenuScreenManager>(MakeGameObject("Menus"));
    menus->get_gameObject()->AddComponent<VexraEngine::BoxCollider>();
    menus->Awake();
    VexraEngine::GameObject* window = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("MenuWindow")));
    (*menus->Panels())[0] = window->get_transform();

    EXPECT_TRUE(m_Popups->HandleBackKey());
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy()) << "the field asks whether to leave";
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 2);
    Game::MessageBoxManager::LastDialog()->Confirm();
    EXPECT_EQ(field->leaveConfirmed, 1);
    EXPECT_TRUE(window->get_activeSelf());
    ExpectShownExactly({4});

    panel->SetActive(false);
    EXPECT_TRUE(m_Popups->HandleBackKey());
    EXPECT_FALSE(window->get_activeSelf()) << "the menu screen closed";
    EXPECT_FALSE(Game::MessageBoxManager::IsBusy());
    ExpectShownExactly({4});

    EXPECT_TRUE(m_Popups->HandleBackKey());
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy()) << "then the interceptor's confirmation";
    Game::MessageBoxManager::LastDialog()->Confirm();
    m_Popups->SetBackConfirmTarget(nullptr);
    EXPECT_TRUE(m_Popups->HandleBackKey());
    ExpectShownExactly({});
}

TEST_F(PopupManagerTest, TheQuitConfirmationsCancelClosesOnlyItself)
{
    Register(4, 11);
    NGUI::UIPanel* quit = Register(PopupManager::kQuitPopup, 22);
    auto* relay = AddScript<Game::CloseRelay>(&static_cast<::Component*>(Native(quit))->GetGameObject());
    m_Popups->ActivatePopup(4, 0);
    m_Popups->ActivatePopup(PopupManager::kQuitPopup, 0);
    ExpectShownExactly({4, PopupManager::kQuitPopup});
    relay->OnCancelClicked();
    ExpectShownExactly({4});
    EXPECT_EQ(InputManagerServices::GetQuitRequestFlags().quitRequested, 0) << "cancel does not quit";

    // Confirm quits, the request manager reset first: the application's quit request, as a
    // script's quit call makes it; nothing is closed first.
    m_Popups->ActivatePopup(PopupManager::kQuitPopup, 0);
    static std::vector<std::string> steps;
    steps.clear();
    Game::GameSceneManager::SetReturnStepObserver(
        [](const char* operation, const char* step) { steps.push_back(std::string(operation) + ": " + step); });
    relay->OnQuitClicked();
    Game::GameSceneManager::SetReturnStepObserver(nullptr);
    EXPECT_EQ(steps, std::vector<std::string>{"Quit: resetting the request manager"});
    EXPECT_EQ(InputManagerServices::GetQuitRequestFlags().quitRequested, 1);
    EXPECT_EQ(InputManagerServices::GetQuitRequestFlags().quitRequestedByScript, 1);
    InputManagerServices::GetQuitRequestFlags() = {0, 0};
    ExpectShownExactly({4, PopupManager::kQuitPopup});
}

// With a main camera, a run's first popup of a scene effect switches the camera to the popups'
// culling mask and its last popup gives the camera its own mask back; a run without the effect
// leaves the mask alone.
TEST_F(PopupManagerTest, ARunsFirstPopupRestrictsTheMainCameraAndItsLastRestoresIt)
{
    Game::GameSceneManager* flow = Game::GameSceneManager::GetExisting();
    ASSERT_NE(flow, nullptr);
    flow->restrictedCullingMask = 0x30;
    GameObject* cameraObject = MakeGameObject("Main Camera");
    cameraObject->SetTag(5);   // the built-in "MainCamera"
    auto* camera = static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*cameraObject, Camera::GetClassTypeStatic())));
    camera->set_cullingMask(0x7);
    Register(4, 11);
    Register(5, 21);
    m_Popups->ActivatePopup(4, 0);
    EXPECT_EQ(camera->get_cullingMask(), 0x30);
    m_Popups->ActivatePopup(5, 0);
    m_Popups->ClosePopup(5, false);
    EXPECT_EQ(camera->get_cullingMask(), 0x30) << "the run goes on";
    m_Popups->ClosePopup(4, false);
    EXPECT_EQ(camera->get_cullingMask(), 0x7);

    GameObject* plain = MakeGameObject("Plain");
    auto* plainPanel = AddScript<NGUI::UIPanel>(plain);
    auto* root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(plain)));
    ASSERT_TRUE(m_Popups->OpenPopup(6, 3, 11, root, plainPanel, PopupManager::MessageText(PopupManager::kOpenMessage),
                                    PopupManager::MessageText(PopupManager::kCloseMessage), false, 1));
    m_Popups->ActivatePopup(6, 0);
    EXPECT_EQ(camera->get_cullingMask(), 0x7) << "no scene effect, no restriction";
    m_Popups->ClosePopup(6, false);
    EXPECT_EQ(camera->get_cullingMask(), 0x7);
}

// A run's first popup of a scene effect switches the main camera's backdrop on and leaves the scene
// manager's effect alone; the run's last close switches the backdrop off (with or without the
// effect) and gives the manager's effect back as its option says (on with the option at 1, off at
// 0), whatever the effect was during the run.
TEST_F(PopupManagerTest, ARunsLastCloseSwitchesTheBackdropOffAndTheManagersEffectBackByItsOption)
{
    ASSERT_NE(Game::GameSceneManager::GetExisting(), nullptr);
    GameObject* cameraObject = MakeGameObject("Main Camera");
    cameraObject->SetTag(5);   // the built-in "MainCamera"
    AddComponent(*cameraObject, Camera::GetClassTypeStatic());
    auto* backdrop = AddScript<Game::PopupBackdropEffect>(cameraObject);
    auto* effect = AddScript<Game::ScreenEffect>(cameraObject);
    const cv::Str option = CV_LIT(Game::FlowNames::kEffectsKey);
    Register(4, 11);
    GameObject* plain = MakeGameObject("Plain");
    auto* plainPanel = AddScript<NGUI::UIPanel>(plain);
    auto* root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(plain)));
    ASSERT_TRUE(m_Popups->OpenPopup(6, 3, 11, root, plainPanel, PopupManager::MessageText(PopupManager::kOpenMessage),
                                    PopupManager::MessageText(PopupManager::kCloseMessage), false, 1));
    const struct
    {
        int32_t popup;
        int32_t option;
        bool backdropWhileOpen;
    } cases[] = {{4, 1, true}, {4, 0, true}, {6, 1, false}, {6, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "popup " << c.popup << ", option " << c.option);
        VexraEngine::PlayerPrefs::SetInt(option, c.option);
        backdrop->set_enabled(false);
        effect->set_enabled(false);
        m_Popups->ActivatePopup(c.popup, 0);
        EXPECT_EQ(backdrop->get_enabled(), c.backdropWhileOpen);
        EXPECT_FALSE(effect->get_enabled());
        effect->set_enabled(c.option == 0);   // the other way round: the close decides it
        backdrop->set_enabled(true);
        m_Popups->ClosePopup(c.popup, false);
        EXPECT_FALSE(backdrop->get_enabled());
        EXPECT_EQ(effect->get_enabled(), c.option == 1);
    }
    VexraEngine::PlayerPrefs::DeleteKey(option);
}

// The game's press feedback on a kit button (installed with the game's hooks).
TEST_F(PopupManagerTest, AButtonGrowsToExactlyOnePointZeroFiveWhilePressedWithItsEffectAndSoundOnThePress)
{
    GameObject* object = MakeGameObject("Button");
    TransformOf(object).SetLocalScale(Vector3f(2.0f, 0.5f, 3.0f));
    auto* button = AddScript<NGUI::UIButton>(object);
    Game::UIManager* ui = Game::UIManager::GetInstance();
    ui->ClearCalls();
    button->OnPress(true);
    EXPECT_EQ(TransformOf(object).GetLocalScale(), Vector3f(1.05f, 1.05f, 1.05f));
    EXPECT_EQ(ui->CountOf(Game::UIManager::kClickEffect), 1);
    EXPECT_EQ(ui->CountOf(Game::UIManager::kClickSound), 1);
    button->OnPress(false);
    EXPECT_EQ(TransformOf(object).GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f)) << "not the scale before";
    button->OnClick();
    EXPECT_EQ(ui->CountOf(Game::UIManager::kClickEffect), 1) << "nothing more on the click";
    EXPECT_EQ(ui->CountOf(Game::UIManager::kClickSound), 1);
}

// The game's font-size offset reaches the kit's labels (installed with the game's hooks): the
// current language's tuning value, asked at every print.
TEST_F(PopupManagerTest, ALabelPrintsWithTheCurrentLanguagesOffset)
{
    Game::GameSceneManager* flow = Game::GameSceneManager::GetExisting();
    ASSERT_NE(flow, nullptr);
    flow->languageName = cv::Str("Deutsch");
    auto* label = AddScript<NGUI::UILabel>(MakeGameObject("Label"));
    label->mFontSize = 20;
    Game::ModelTable::get_Instance()->Set(cv::Str("Deutsch"), cv::Str("2"));
    EXPECT_EQ(label->GetPrintedFontSize(), 22);
    Game::ModelTable::get_Instance()->Set(cv::Str("Deutsch"), cv::Str("-1"));
    EXPECT_EQ(label->GetPrintedFontSize(), 19) << "asked again, not cached";
    EXPECT_EQ(label->mFontSize, 20);
}

namespace
{
void NoRequest(VexraEngine::Font*, cv::Str, int32_t, int32_t) {}

// A kit label whose behaviour names its script asset, so that an engine copy of its object
// carries the label too.
NGUI::UILabel* AddCopyableLabel(GameObject* gameObject)
{
    static MonoScript* script = nullptr;
    if (script == nullptr || Object::IDToPointer(script->GetInstanceID()) == nullptr)
    {
        script = Object::Produce<MonoScript>();
        script->Init(core::string(), core::string("UILabel"), core::string(),
                     core::string(NGUI::UILabel::StaticClass()->image->name), false);
        script->SetName("UILabel");
        script->Rebind();
    }
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetScript(script->GetInstanceID());
    return static_cast<NGUI::UILabel*>(behaviour->GetInstance());
}
}  // namespace

// The game's label ticker (installed with the game's hooks): a too-wide text of a left or centre
// pivot ticker label becomes a ticker whose clipping window is exactly the label's old rectangle,
// 1.2 times as tall; a text that fits, another pivot or the same text again make none; a text set
// on the ticker's proxy puts a plain label back in its place.
TEST_F(PopupManagerTest, ATooWideTickerLabelScrollsInsideAWindowOverItsOldRectangle)
{
    NGUI::NGUIText::SetGlyphSource(&NoRequest, &kittest::FixedGlyph);   // 10 units a 20-point character
    Game::GameSceneManager::GetExisting()->languageName = cv::Str("Nowhere");   // no size offset
    GameObject* row = MakeGameObject("Row");
    MakeGameObject("Before", &TransformOf(row));
    auto makeLabel = [&](const char* name, int32_t pivot) {
        NGUI::UILabel* label = AddCopyableLabel(MakeGameObject(name, &TransformOf(row)));
        label->overflowMethod = NGUI::UILabel::kTicker;
        label->set_fontSize(20);
        label->SetDimensions(100, 20);
        label->set_depth(7);
        label->set_pivot(pivot);
        label->get_transform()->set_localPosition(Vector3f(50, 10, 0));
        return label;
    };
    NGUI::UILabel* fits = makeLabel("Fits", NGUI::UIWidget::kCenter);
    fits->set_text(cv::Str("0123456789"));   // exactly 100 wide
    NGUI::UILabel* right = makeLabel("Right", NGUI::UIWidget::kRight);
    right->set_text(cv::Str("0123456789ABCDEF"));
    NGUI::UILabel* title = makeLabel("Title", NGUI::UIWidget::kCenter);
    VexraEngine::Transform* rowManaged = title->get_transform()->get_parent();
    EXPECT_EQ(fits->get_transform()->get_parent(), rowManaged) << "a text that fits gets no ticker";
    EXPECT_EQ(fits->get_width(), 100);
    EXPECT_EQ(right->get_transform()->get_parent(), rowManaged) << "a right pivot never scrolls";

    title->set_text(cv::Str("0123456789ABCDEF"));   // 160 wide
    VexraEngine::Transform* copy = title->get_transform()->get_parent();
    ASSERT_NE(copy, rowManaged);
    VexraEngine::Transform* root = copy->get_parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_parent(), rowManaged);
    EXPECT_EQ(Game::TickerName(root->get_gameObject()), "Title");
    EXPECT_NE(Game::TickerName(copy->get_gameObject()).find(Game::LayoutPositioner::kTickerMarker), std::string::npos);
    EXPECT_EQ(root->GetSiblingIndex(), 3) << "the label's place among its siblings";
    auto* panel = root->get_gameObject()->GetComponent<NGUI::UIPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->get_depth(), 7);
    EXPECT_TRUE(panel->get_hasClipping());
    EXPECT_EQ(panel->get_clipSoftness(), Vector2f(0, 0));
    // The window: the old rectangle (0..100 across, centred on y 10) in the root's space, which
    // starts at the label's left edge.
    EXPECT_EQ(root->get_localPosition(), Vector3f(0, 10, 0));
    const Vector4f window = panel->get_finalClipRegion();
    EXPECT_EQ(window, Vector4f(50, 0, 100, 24));
    auto* ticker = root->get_gameObject()->GetComponent<Game::LayoutPositioner>();
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->labelWidth, 100);
    EXPECT_EQ(ticker->labelPivot, NGUI::UIWidget::kCenter);
    EXPECT_EQ(ticker->labelPosition, Vector3f(50, 10, 0));
    EXPECT_EQ(ticker->siblingIndex, 3);
    EXPECT_EQ(title->get_pivot(), NGUI::UIWidget::kLeft);
    ASSERT_EQ(ticker->Items()->get_Count(), 2);
    EXPECT_EQ((*ticker->Items())[0], copy);
    EXPECT_EQ((*ticker->Items())[1], title->get_transform());
    EXPECT_EQ(title->get_width(), 160) << "grown to the whole text";
    EXPECT_EQ(copy->get_gameObject()->GetComponent<NGUI::UILabel>()->get_width(), 160);
    EXPECT_EQ(ticker->lastWidth, 160.0f);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(title->get_transform()->get_localPosition(), Vector3f(165, 0, 0)) << "one width and the gap behind";

    title->set_text(cv::Str("0123456789ABCDEF"));
    EXPECT_EQ(title->get_transform()->get_parent(), copy) << "the same text rebuilds nothing";

    // The scroll: 30 units a second to the left; once the leading copy is a width and the gap
    // past the start, the copies swap: the second one leads from where it stood, the old leader
    // behind it as its child. A new width of the leading copy lays both out again.
    VexraEngine::Transform* held = title->get_transform();
    ticker->Scroll(1.0f);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(-30, 0, 0));
    ticker->Scroll(4.5f);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(-165, 0, 0)) << "not yet past";
    ticker->Scroll(0.5f);
    EXPECT_EQ((*ticker->Items())[0], held) << "the second copy leads";
    EXPECT_EQ(held->get_parent(), root);
    EXPECT_EQ(held->get_localPosition(), Vector3f(-15, 0, 0)) << "from where it stood, then this frame's move";
    EXPECT_EQ(copy->get_parent(), held);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(165, 0, 0)) << "the old leader a width and the gap behind";
    ticker->Scroll(5.0f);
    EXPECT_EQ((*ticker->Items())[0], held);
    ticker->Scroll(1.0f);
    EXPECT_EQ((*ticker->Items())[0], copy) << "and back";
    EXPECT_EQ(copy->get_parent(), root);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(-30, 0, 0));
    held->get_gameObject()->GetComponent<NGUI::UILabel>()->set_width(170);
    ticker->Scroll(1.0f);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(-60, 0, 0)) << "the trailing copy's width changes nothing";
    copy->get_gameObject()->GetComponent<NGUI::UILabel>()->set_width(170);
    ticker->Scroll(1.0f);
    EXPECT_EQ(copy->get_localPosition(), Vector3f(-30, 0, 0)) << "laid out again at the start, then moved";
    EXPECT_EQ(held->get_localPosition(), Vector3f(175, 0, 0));
    // A set text reaches the copies whose names carry the marker.
    ticker->SetText(cv::Str("Scrolled"));
    EXPECT_TRUE(copy->get_gameObject()->GetComponent<NGUI::UILabel>()->get_text() == "Scrolled");
    EXPECT_TRUE(title->get_text() == "0123456789ABCDEF");

    // A text on the proxy: a plain label in the ticker's place, its saved settings, the text.
    auto* proxy = root->get_gameObject()->GetComponent<NGUI::UILabel>();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->get_enabled());
    proxy->set_text(cv::Str("Short"));
    VexraEngine::Transform* restored = rowManaged->GetChild(3);
    EXPECT_EQ(Game::TickerName(restored->get_gameObject()), "Title");
    auto* plain = restored->get_gameObject()->GetComponent<NGUI::UILabel>();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->get_text() == "Short");
    EXPECT_EQ(plain->get_width(), 100);
    EXPECT_EQ(plain->get_pivot(), NGUI::UIWidget::kCenter);
    EXPECT_EQ(restored->get_localPosition(), Vector3f(50, 10, 0));
    EXPECT_EQ(rowManaged->get_childCount(), 4) << "the old root is gone";
    NGUI::NGUIText::SetGlyphSource(nullptr, nullptr);
}

// The game's sprite variants (installed with the game's hooks): a live copy of the atlas
// material with the variant's switch at 1, made once per atlas and variant and shared.
TEST_F(PopupManagerTest, ASpriteVariantIsACopyOfTheAtlasMaterialWithItsSwitchOn)
{
    auto* atlas = AddScript<NGUI::UIAtlas>(MakeGameObject("Atlas"));
    atlas->material = NewMaterial("AtlasMaterial");
    auto* sprite = AddScript<NGUI::UISprite>(MakeGameObject("Sprite"));
    auto* other = AddScript<NGUI::UISprite>(MakeGameObject("Other"));
    sprite->set_atlas(atlas);
    other->set_atlas(atlas);
    const int32_t fade = Game::HashedNames::Get(Game::HashedNames::kFade);
    const int32_t outline = Game::HashedNames::Get(Game::HashedNames::kOutlineColor);
    const struct
    {
        bool a, b;
        int32_t on, off;
    } cases[] = {{true, false, fade, outline}, {false, true, outline, fade}, {true, true, fade, outline}};
    for (const auto& c : cases)
    {
        sprite->SetVariantA(c.a);
        sprite->SetVariantB(c.b);
        other->SetVariantA(c.a);
        other->SetVariantB(c.b);
        VexraEngine::Material* variant = sprite->get_material();
        ASSERT_NE(variant, nullptr);
        EXPECT_NE(variant, atlas->material);
        EXPECT_FALSE(variant->CvEqualsNull()) << "a live material";
        EXPECT_EQ(other->get_material(), variant) << "shared by the atlas's sprites";
        EXPECT_EQ(variant->GetFloat(c.on), 1.0f);
        EXPECT_EQ(variant->GetFloat(c.off), 0.0f);
        EXPECT_EQ(atlas->material->GetFloat(c.on), 0.0f) << "the atlas's own material is left alone";
    }
    sprite->SetVariantA(false);
    sprite->SetVariantB(false);
    EXPECT_EQ(sprite->get_material(), atlas->material);
}

// The kit's child helper on engine objects: a prefab's copy keeps the prefab's local placement
// under the new parent and takes the parent's layer; its own children keep theirs.
TEST_F(PopupManagerTest, AKitChildKeepsItsPrefabsLocalPlacementAndTakesItsParentsLayer)
{
    auto* parent = cv::New<VexraEngine::GameObject>();
    parent->Construct(cv::Str("Parent"));
    parent->get_transform()->set_localPosition(Vector3f(100.0f, 50.0f, 0.0f));
    parent->get_transform()->set_localScale(Vector3f(2.0f, 2.0f, 2.0f));
    parent->set_layer(5);
    auto* prefab = cv::New<VexraEngine::GameObject>();
    prefab->Construct(cv::Str("Prefab"));
    prefab->get_transform()->set_localPosition(Vector3f(3.0f, -4.0f, 0.5f));
    prefab->get_transform()->set_localScale(Vector3f(0.5f, 1.5f, 1.0f));
    prefab->set_layer(2);
    auto* inner = cv::New<VexraEngine::GameObject>();
    inner->Construct(cv::Str("Inner"));
    inner->set_layer(3);
    inner->get_transform()->SetParent(prefab->get_transform(), false);

    VexraEngine::GameObject* child = NGUI::NGUITools::AddChild(parent, prefab);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->get_transform()->get_parent(), parent->get_transform());
    EXPECT_EQ(child->get_transform()->get_localPosition(), Vector3f(3.0f, -4.0f, 0.5f));
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3f(0.5f, 1.5f, 1.0f));
    EXPECT_EQ(child->get_layer(), 5);
    EXPECT_EQ(child->get_transform()->GetChild(0)->get_gameObject()->get_layer(), 3);
    EXPECT_EQ(prefab->get_transform()->get_parent(), nullptr) << "the prefab stays where it was";

    VexraEngine::GameObject* empty = NGUI::NGUITools::AddChild(parent);
    EXPECT_EQ(empty->get_transform()->get_parent(), parent->get_transform());
    EXPECT_EQ(empty->get_transform()->get_localPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(empty->get_layer(), 5);
    EXPECT_EQ(NGUI::NGUITools::AddChild(parent, nullptr), nullptr);
}

// The kit camera's touches on engine colliders: the ray from the camera through the touch lands
// on the nearest collider, a disabled button lets it through, and the press, release and click
// reach the kit's button as messages.
TEST_F(PopupManagerTest, KitTouchesLandOnTheNearestColliderAndPassThroughADisabledButton)
{
    NGUI::UICamera* camera = MakeKitCamera();
    auto* view = camera->GetComponent<VexraEngine::Camera>();
    std::vector<std::string> clicks;
    auto button = [&](const char* name, const Vector3f& at) {
        GameObject* object = MakeGameObject(name);
        TransformOf(object).SetPosition(at);
        AddComponentByName(*object, "BoxCollider", nullptr);
        auto* kit = AddScript<NGUI::UIButton>(object);
        NGUI::EventDelegate::Add(kit->onClick,
                                 cv::Delegate<void()>::FromLambda([&clicks, name] { clicks.push_back(name); }));
        return kit;
    };
    button("Front", Vector3f(0, 0, 0));
    button("Behind", Vector3f(0, 0, 5));
    NGUI::UIButton* disabled = button("Disabled", Vector3f(3, 0, 0));
    button("BehindDisabled", Vector3f(4.5f, 0, 5));  // on the ray from the camera through the disabled one
    disabled->set_isEnabled(false);
    NGUI::UIButton::SetPressHook(nullptr);
    auto tap = [&](const Vector3f& at) {
        const Vector3f screen = view->WorldToScreenPoint(at);
        camera->ProcessTouch(0, 0, Vector2f(screen.x, screen.y));
        camera->ProcessTouch(0, 3, Vector2f(screen.x, screen.y));
    };
    tap(Vector3f(0, 0, 0));
    tap(Vector3f(3, 0, 0));
    tap(Vector3f(-6, 0, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "BehindDisabled"}));

    // The engine's touches of each frame (the player's scripted input) reach the camera in its
    // update: a second finger goes down on the front button and up there a frame later.
    SetScriptTouchSource(ScriptedTouches::Source());
    const Vector3f front = view->WorldToScreenPoint(Vector3f(0, 0, 0));
    ScriptedTouches::touches = {ScriptedTouches::At(1, 0, front)};
    camera->Update();
    EXPECT_EQ(clicks.size(), 2u) << "no click on the press";
    ScriptedTouches::touches = {ScriptedTouches::At(1, 3, front)};
    camera->Update();
    ScriptedTouches::touches.clear();
    camera->Update();
    SetScriptTouchSource({nullptr, nullptr, nullptr});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "BehindDisabled", "Front"}));
    Game::InstallUiHooks();
    GetFixedSizeScreenManager().SetSize(0, 0);
}

// A popup's panel draws over the hub's, so its colliders take the taps before whatever lies nearer
// the camera under the hub's: a tap on the popup's backdrop (behind its own button) over a hub
// button stops there, its own button takes its tap, and the hub's button beside the popup's
// backdrop still takes its own. Once the popup is hidden (closed) the hub's button under it takes
// its taps again.
TEST_F(PopupManagerTest, KitTouchesLandOnThePanelDrawnOnTopAndAPopupsBackdropStopsThem)
{
    NGUI::UICamera* camera = MakeKitCamera();
    auto* view = camera->GetComponent<VexraEngine::Camera>();
    std::vector<std::string> clicks;
    auto panel = [&](const char* name, int32_t depth) {
        GameObject* object = MakeGameObject(name);
        AddScript<NGUI::UIPanel>(object)->set_depth(depth);
        return &TransformOf(object);
    };
    auto collider = [&](const char* name, Transform* parent, const Vector3f& at, float size) {
        GameObject* object = MakeGameObject(name, parent);
        TransformOf(object).SetPosition(at);
        TransformOf(object).SetLocalScale(Vector3f(size, size, 1.0f));
        AddComponentByName(*object, "BoxCollider", nullptr);
        return object;
    };
    auto button = [&](const char* name, Transform* parent, const Vector3f& at) {
        auto* kit = AddScript<NGUI::UIButton>(collider(name, parent, at, 1.0f));
        NGUI::EventDelegate::Add(kit->onClick,
                                 cv::Delegate<void()>::FromLambda([&clicks, name] { clicks.push_back(name); }));
    };
    Transform* hub = panel("Hub", 5);
    Transform* popup = panel("Popup", 11);
    button("HubUnder", hub, Vector3f(-2, 0, 0));
    button("HubBeside", hub, Vector3f(-6, 0, 0));
    button("PopupButton", popup, Vector3f(2, 0, 3));
    collider("PopupBackdrop", popup, Vector3f(0, 0, 6), 8.0f);
    NGUI::UIButton::SetPressHook(nullptr);
    auto tap = [&](const Vector3f& at) {
        const Vector3f screen = view->WorldToScreenPoint(at);
        camera->ProcessTouch(0, 0, Vector2f(screen.x, screen.y));
        camera->ProcessTouch(0, 3, Vector2f(screen.x, screen.y));
    };
    tap(Vector3f(-2, 0, 0));
    tap(Vector3f(2, 0, 3));
    tap(Vector3f(-6, 0, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"PopupButton", "HubBeside"}));
    popup->GetGameObject().SetActive(false);
    tap(Vector3f(-2, 0, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"PopupButton", "HubBeside", "HubUnder"}));
    Game::InstallUiHooks();
    GetFixedSizeScreenManager().SetSize(0, 0);
}

// Within one panel the collider whose widget draws last takes the tap, whatever lies nearer: the
// depth of its own widget, else of the first widget it draws of those below it (a nested panel's
// widgets draw apart), a collider that draws no widget under every widget of the panel, and the
// nearest of equals. Each case is a pair on one ray: the nearer collider and the farther one.
TEST_F(PopupManagerTest, KitTouchesWithinOnePanelLandOnTheWidgetDrawnOnTop)
{
    NGUI::UICamera* camera = MakeKitCamera();
    auto* view = camera->GetComponent<VexraEngine::Camera>();
    GameObject* panelObject = MakeGameObject("Panel");
    AddScript<NGUI::UIPanel>(panelObject)->set_depth(11);
    Transform* panel = &TransformOf(panelObject);
    constexpr int32_t kNone = INT32_MIN;  // no widget of its own
    struct Collider
    {
        const char* name;
        int32_t own;                 // its own widget's depth
        std::vector<int32_t> below;  // the depths of widgets on children of it
        int32_t nested;              // a widget's depth under a nested panel below it
    };
    struct Case
    {
        Collider nearer, farther;
        const char* taken;
    };
    const Case cases[] = {
        {{"NearLow", 1, {}, kNone}, {"FarHigh", 4, {}, kNone}, "FarHigh"},
        {{"NearEqual", 3, {}, kNone}, {"FarEqual", 3, {}, kNone}, "NearEqual"},
        {{"Holder", kNone, {7, 5}, 1}, {"Plain", 4, {}, kNone}, "Holder"},
        {{"HolderLow", kNone, {2, 9}, kNone}, {"PlainHigh", 4, {}, kNone}, "PlainHigh"},
        {{"Bare", kNone, {}, kNone}, {"Drawn", 0, {}, kNone}, "Drawn"},
    };
    auto widget = [&](const char* name, Transform* parent, int32_t depth) {
        AddScript<NGUI::UISprite>(MakeGameObject(name, parent))->set_depth(depth);
    };
    auto place = [&](const Collider& c, float x, float z) {
        GameObject* object = MakeGameObject(c.name, panel);
        // On the ray from the camera (10 in front of the panel's plane) through (x, 0, 0).
        TransformOf(object).SetPosition(Vector3f(x * (10.0f + z) / 10.0f, 0.0f, z));
        AddComponentByName(*object, "BoxCollider", nullptr);
        if (c.own != kNone)
            AddScript<NGUI::UISprite>(object)->set_depth(c.own);
        for (int32_t depth : c.below)
            widget("Part", &TransformOf(object), depth);
        if (c.nested != kNone)
        {
            GameObject* inner = MakeGameObject("Inner", &TransformOf(object));
            AddScript<NGUI::UIPanel>(inner)->set_depth(11);
            widget("InnerPart", &TransformOf(inner), c.nested);
        }
    };
    float x = -8.0f;
    for (const Case& c : cases)
    {
        place(c.nearer, x, 0.0f);
        place(c.farther, x, 4.0f);
        const Vector3f screen = view->WorldToScreenPoint(Vector3f(x, 0.0f, 0.0f));
        VexraEngine::GameObject* hit = camera->Raycast(Vector2f(screen.x, screen.y));
        ASSERT_NE(hit, nullptr) << c.taken;
        EXPECT_EQ(Utf8Of(hit->get_name()), c.taken);
        x += 4.0f;
    }
    GetFixedSizeScreenManager().SetSize(0, 0);
}

// A pressed object destroyed (and its wrapper collected) while the finger is down gets nothing
// more: the drag, the release and the click of that finger are dropped, and the camera's next
// press goes on as usual.
std::vector<std::string>& DeliveredToLiveObjects()
{
    static std::vector<std::string> log;
    return log;
}
void RecordLiveDelivery(VexraEngine::GameObject* target, int32_t event, Vector2f)
{
    static const char* const kNames[] = {"press", "release", "click", "dragstart", "drag", "dragend"};
    const bool destroyed = cv::Ref<VexraEngine::GameObject>(target).IsNull();
    DeliveredToLiveObjects().push_back((destroyed ? std::string("destroyed") : Utf8Of(target->get_name())) + " " +
                                       kNames[event]);
}

TEST_F(PopupManagerTest, AKitTouchWhosePressedObjectWasDestroyedSendsItNothingMore)
{
    NGUI::UICamera* camera = MakeKitCamera();
    auto* view = camera->GetComponent<VexraEngine::Camera>();
    NGUI::UICamera::SetDelivery(&RecordLiveDelivery);
    DeliveredToLiveObjects().clear();
    GameObject* doomedObject = MakeGameObject("Doomed");
    AddComponentByName(*doomedObject, "BoxCollider", nullptr);
    GameObject* keptObject = MakeGameObject("Kept");
    TransformOf(keptObject).SetPosition(Vector3f(3, 0, 0));
    AddComponentByName(*keptObject, "BoxCollider", nullptr);
    const Vector3f doomed = view->WorldToScreenPoint(Vector3f(0, 0, 0));
    const Vector3f kept = view->WorldToScreenPoint(Vector3f(3, 0, 0));
    camera->ProcessTouch(0, 0, Vector2f(doomed.x, doomed.y));
    camera->ProcessTouch(1, 0, Vector2f(kept.x, kept.y));
    DestroyObject(doomedObject);
    cv::CollectGarbage();
    camera->ProcessTouch(0, 1, Vector2f(doomed.x + 60.0f, doomed.y));
    camera->ProcessTouch(0, 3, Vector2f(doomed.x, doomed.y));
    camera->ProcessTouch(1, 3, Vector2f(kept.x, kept.y));
    EXPECT_EQ(DeliveredToLiveObjects(), (std::vector<std::string>{"Doomed press", "Kept press", "Kept release",
                                                                   "Kept click"}));
    NGUI::UICamera::SetDelivery(nullptr);
    GetFixedSizeScreenManager().SetSize(0, 0);
}

// --- The openers ------------------------------------------------------------------------------------

void RegisterPopupTestScripts(cv::Image* image)
{
    cv::RegisterClass<PopupTests::PopupMessageLog>(image);
    cv::RegisterClass<PopupTests::RecordingScreen>(image);
}

namespace
{
using PopupTests::RecordingScreen;

// The openers' rows as their design lists them: the plain groups by their record values, then every
// opener with values of its own (name, id, layer, style, scene effect, pages).
struct ListedOpener
{
    const char* name;
    int32_t id, layer, style;
    bool sceneEffect;
    int32_t pages;
};
constexpr const char* kPlainLayer11 = "3 6 7 15 16 21 27 28 29 33 33Variant2 37 44 46 48 49 53 61 62 63 65 67 68 69 "
                                      "72 74 75 79 80 82 86 998";
constexpr const char* kNoEffectLayer11 = "51 52 54 55 56";
constexpr const char* kPlainLayer1 = "17Variant2 45 47 89";
constexpr ListedOpener kListed[] = {
    {"999", 999, 21, 0, true, 1},     {"1000", 1000, 22, 0, true, 1},   {"1001", 1001, 1, 3, true, 1},
    {"10", 10, 1, 0, true, 1},        {"22", 22, 11, 0, true, 1},       {"23", 23, 11, 0, true, 3},       {"23Variant2", 23, 11, 0, true, 3},
    {"26", 26, 11, 0, false, 1},      {"64", 64, 1, 0, true, 1},        {"87", 87, 11, 0, true, 1},
    {"88", 88, 11, 0, true, 1},       {"1Variant2", 1, 11, 3, true, 1}, {"40", 40, 11, 0, true, 1},
    {"1", 1, 11, 0, true, 1},         {"2", 2, 11, 0, true, 1},         {"2Variant2", 2, 11, 0, true, 1},
    {"4", 4, 1, 0, true, 1},          {"4Variant2", 4, 1, 0, true, 1},  {"5", 5, 11, 0, true, 1},
    {"8", 8, 11, 0, true, 1},         {"11", 11, 11, 0, true, 1},       {"12", 12, 11, 0, true, 1},
    {"13", 13, 11, 0, true, 1},       {"14", 14, 11, 0, true, 1},       {"17", 17, 1, 0, true, 1},
    {"18", 18, 1, 0, true, 1},        {"24", 24, 11, 0, true, 1},       {"25", 25, 11, 0, true, 1},
    {"31", 31, 11, 0, true, 1},       {"32", 32, 1, 0, true, 1},        {"32Variant2", 32, 1, 0, true, 1},
    {"34", 34, 1, 0, true, 1},        {"36", 36, 21, 0, true, 1},       {"38", 38, 1, 0, true, 1},
    {"39", 39, 11, 0, true, 1},       {"39Variant2", 39, 11, 0, true, 1}, {"40Variant2", 40, 11, 0, true, 1},
    {"41", 41, 21, 0, true, 1},       {"42", 42, 21, 0, true, 1},       {"43", 43, 1, 0, true, 1},
    {"43Variant2", 43, 1, 0, true, 1}, {"50Screen", 50, 1, 0, true, 1}, {"53Variant2", 53, 11, 0, true, 1},
    {"57", 57, 11, 0, true, 1},       {"58", 58, 1, 0, true, 1},        {"59", 59, 11, 0, true, 1},
    {"59Variant2", 59, 11, 0, true, 1}, {"59Variant3", 59, 11, 0, true, 1}, {"59Variant4", 59, 11, 0, true, 1},
    {"60", 60, 1, 0, true, 1},        {"66", 66, 1, 0, true, 1},        {"70", 70, 21, 0, true, 1},
    {"71", 71, 21, 0, true, 1},       {"71Variant2", 71, 21, 0, true, 1}, {"73", 73, 11, 0, true, 1},
    {"76", 76, 11, 0, true, 1},       {"77", 77, 1, 0, true, 1},        {"78", 78, 11, 0, true, 1},
    {"78Variant2", 78, 11, 0, true, 1}, {"81", 81, 11, 0, true, 1},     {"83", 83, 21, 0, true, 1},
    {"84", 84, 21, 0, true, 1},       {"85", 85, 11, 0, true, 1},       {"100", 100, 11, 0, true, 1},
    {"100Variant2", 100, 11, 0, true, 1}, {"100Variant3", 100, 11, 0, true, 1},
};

// The listed openers: the plain groups expanded, then the rest.
std::vector<ListedOpener> AllListed()
{
    static std::vector<std::string> names;  // the texts the entries point into
    names.clear();
    std::vector<ListedOpener> all;
    const struct
    {
        const char* ids;
        int32_t layer;
        bool sceneEffect;
    } groups[] = {{kPlainLayer11, 11, true}, {kNoEffectLayer11, 11, false}, {kPlainLayer1, 1, true}};
    std::vector<std::pair<size_t, size_t>> spans;  // names of each group
    for (const auto& group : groups)
    {
        std::istringstream words(group.ids);
        const size_t first = names.size();
        for (std::string word; words >> word;)
            names.push_back(word);
        spans.emplace_back(first, names.size());
    }
    for (size_t g = 0; g < std::size(groups); ++g)
        for (size_t i = spans[g].first; i < spans[g].second; ++i)
            all.push_back({names[i].c_str(), std::atoi(names[i].c_str()), groups[g].layer, 0, groups[g].sceneEffect, 1});
    all.insert(all.end(), std::begin(kListed), std::end(kListed));
    return all;
}

TEST(PopupOpenerRows, EveryRowHoldsTheRecordValuesOfItsListedOpenerAndAllIdsAreCovered)
{
    const std::vector<ListedOpener> listed = AllListed();
    ASSERT_EQ(static_cast<size_t>(Game::GetPopupOpenerRowCount()), listed.size());
    std::vector<int32_t> ids;
    for (const ListedOpener& entry : listed)
    {
        const std::string name = std::string("ShowPopup") + entry.name;
        const Game::PopupOpenerRow* row = nullptr;
        for (int32_t i = 0; i < Game::GetPopupOpenerRowCount(); ++i)
            if (name == Game::GetPopupOpenerRows()[i].name)
                row = &Game::GetPopupOpenerRows()[i];
        ASSERT_NE(row, nullptr) << name;
        SCOPED_TRACE(name);
        EXPECT_EQ(row->id, entry.id);
        EXPECT_EQ(row->layer, entry.layer);
        EXPECT_EQ(row->style, entry.style);
        EXPECT_EQ(row->sceneEffect, entry.sceneEffect);
        EXPECT_EQ(row->pages, entry.pages);
        if (std::find(ids.begin(), ids.end(), entry.id) == ids.end())
            ids.push_back(entry.id);
    }
    EXPECT_EQ(ids.size(), 89u);
}

class PopupOpenerTest : public PopupManagerTest
{
protected:
    void SetUp() override
    {
        PopupManagerTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        GameObject* root = MakeGameObject("UIRoot");
        Tag(root, "UIRoot");
        m_WithScreen = MakePrefab("Screen", true);
        m_WithoutScreen = MakePrefab("Bare", false);
        UsePrefabs(m_WithScreen);
        RecordingScreen::Log().clear();
    }
    void TearDown() override
    {
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        PopupManagerTest::TearDown();
    }
    GameObject* MakePrefab(const char* name, bool screen)
    {
        GameObject* prefab = MakeGameObject(name);
        AddScript<NGUI::UIPanel>(prefab);
        if (screen)
            AddScript<RecordingScreen>(prefab);
        return prefab;
    }
    // An empty resource table.
    void NewResources()
    {
        Object::Delete(m_Resources);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
    }
    // Every popup's prefab path names the prefab.
    void UsePrefabs(GameObject* prefab)
    {
        for (int32_t i = 0; i < Game::GetPopupOpenerRowCount(); ++i)
        {
            const int32_t id = Game::GetPopupOpenerRows()[i].id;
            std::string path = Utf8Of(PopupManager::PopupPrefabPath(id));
            for (char& c : path)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            m_Resources->AddEntry(path.c_str(), prefab->GetInstanceID());
        }
    }
    static cv::Array<System::Object*>* Values(std::initializer_list<const char*> texts)
    {
        auto* array = cv::Array<System::Object*>::New(static_cast<int32_t>(texts.size()));
        int32_t i = 0;
        for (const char* text : texts)
            (*array)[i++] = cv::Str(text).Get();
        return array;
    }
    ResourceManager* m_Resources = nullptr;
    GameObject* m_WithScreen = nullptr;
    GameObject* m_WithoutScreen = nullptr;
};

TEST_F(PopupOpenerTest, EachRowCreatesItsObjectOnceRegistersItsValuesActivatesAndHandsItsValuesInOrder)
{
    // The leader-level gate lets the player's level-1 leader through.
    Game::ModelTable::get_Instance()->Set(CV_LIT(PopupManager::kLevelGateKey), cv::Str("1"));
    for (int32_t index = 0; index < Game::GetPopupOpenerRowCount(); ++index)
    {
        const Game::PopupOpenerRow& row = Game::GetPopupOpenerRows()[index];
        SCOPED_TRACE(row.name);
        m_Popups->CloseAndForgetAll();
        RecordingScreen::Log().clear();
        // Values the row's calls receive: "b1"... before, "a1"... after (the page of 23 an int).
        cv::Array<System::Object*>* before = (row.flags & Game::kPageArgument) != 0
                                                 ? cv::Array<System::Object*>::New(1)
                                                 : Values({"b1", "b2"});
        if ((row.flags & Game::kPageArgument) != 0)
            (*before)[0] = cv::BoxValue<int32_t>(2);
        cv::Array<System::Object*>* after = Values({"a1"});
        VexraEngine::Component* target = m_Popups->RunOpener(index, before, after);
        PopupRecord* record = m_Popups->FindPopup(row.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->layer, row.layer);
        EXPECT_EQ(record->style, row.style);
        EXPECT_EQ(record->sceneEffect, row.sceneEffect);
        EXPECT_EQ(record->pageHelp->get_Count(), row.pages);
        EXPECT_EQ(record->root.Get(), record->target.Get()) << "the root is the target";
        EXPECT_EQ(cv::Str::IsNullOrEmpty(record->openMessage), (row.flags & Game::kNoOpenMessage) != 0);
        const bool activated = (row.flags & Game::kNoActivation) == 0;
        EXPECT_EQ(m_Popups->IsRegisteredOpen(row.id), activated);
        EXPECT_EQ(target != nullptr, activated);
        if ((row.flags & Game::kPageArgument) != 0)
        {
            EXPECT_EQ(m_Popups->GetPageIndex(), 2);
        }
        // The calls in order: the one before on the hidden popup, the one after on the shown one.
        std::vector<std::string> expected;
        if ((row.flags & Game::kAfterCallAtCreationFirst) != 0)
            expected.push_back(Utf8Of(PopupManager::MessageText(row.afterCall)) + "(a1)hidden");
        if (row.beforeCall != nullptr)
            expected.push_back(Utf8Of(PopupManager::MessageText(row.beforeCall)) + ((row.flags & Game::kPageArgument) != 0 ? "(2)hidden" : "(b1,b2)hidden"));
        if (row.afterCall != nullptr && (row.flags & Game::kAfterCallAtCreationFirst) == 0)
            expected.push_back(Utf8Of(PopupManager::MessageText(row.afterCall)) + "(a1)shown");
        EXPECT_EQ(RecordingScreen::Log(), expected);

        // Again: the same object, no second creation.
        VexraEngine::Transform* root = record->root.Get();
        m_Popups->ClosePopup(row.id, false);
        m_Popups->RunOpener(index, before, after);
        EXPECT_EQ(m_Popups->GetRoot(row.id), root);
        EXPECT_EQ(m_Popups->records->get_Count(), 1);
    }
}
// A popup whose prefab is missing from the resources is an error line at each opening (the
// resource's own line is logged once a path), and nothing is registered or shown.
TEST_F(PopupOpenerTest, AnOpenerWithoutItsPrefabLogsAnErrorAtEachOpening)
{
    NewResources();
    LogCapture log;
    m_Popups->ShowPopup16();
    m_Popups->ShowPopup16();
    size_t errors = 0;
    for (const CapturedMessage& message : log.Messages())
        errors += message.message.rfind("PopupManager: popup 16 has no prefab at \"UI/Popups/Popup16\"", 0) == 0;
    EXPECT_EQ(errors, 2u);
    EXPECT_EQ(m_Popups->FindPopup(16), nullptr);
    ExpectShownExactly({});
}

TEST_F(PopupOpenerTest, TheTypedOpenersPassTheirOwnValuesAndSharedOrRepeatedPopupsKeepTheirRules)
{
    auto* x = cv::Str("x").Get();
    auto* y = cv::Str("y").Get();
    // Constants of the opener between the caller's values; a bool as 1 or -1.
    m_Popups->ShowPopup4(x, y, x, y, x, 0.5f);
    m_Popups->ShowPopup17(false);
    m_Popups->ShowPopup77(x, y);
    // 5 with -1 shows the popup as it was; 70's setup only once, its label every time.
    m_Popups->ShowPopup5(3, -1);
    m_Popups->ShowPopup70(x, y);
    m_Popups->ShowPopup70(y, y);
    const std::vector<std::string> expected = {
        "TweenPresenter.SetupVariant2(x,y,x,22,y,1,x,null,0.50)shown",
        "direction(-1)hidden",
        "ScaledPopupPanel.Setup(x,0,y,0)hidden",
        "SimpleInfoItem.Setup(y)hidden",
        "SimpleInfoItem.SetLabel(x)hidden",
        "SimpleInfoItem.SetLabel(y)shown",
    };
    EXPECT_EQ(RecordingScreen::Log(), expected);
    EXPECT_TRUE(m_Popups->IsRegisteredOpen(5));
    // 87 and 88 share a prefab and are two records with objects of their own; 40 stays hidden.
    m_Popups->ShowPopup87(x);
    m_Popups->ShowPopup88();
    ASSERT_TRUE(m_Popups->HasPopup(87) && m_Popups->HasPopup(88));
    EXPECT_NE(m_Popups->GetRoot(87), m_Popups->GetRoot(88));
    EXPECT_EQ(m_Popups->ShowPopup40(), nullptr);
    EXPECT_TRUE(m_Popups->HasPopup(40));
    EXPECT_FALSE(m_Popups->IsRegisteredOpen(40));
}

TEST_F(PopupOpenerTest, WithoutItsScreenAPopupFilledFirstStaysHiddenAndOneActivatedFirstStaysShown)
{
    NewResources();
    UsePrefabs(m_WithoutScreen);
    auto* x = cv::Str("x").Get();
    EXPECT_EQ(m_Popups->ShowPopup8(x, x), nullptr);
    EXPECT_TRUE(m_Popups->HasPopup(8));
    EXPECT_FALSE(m_Popups->IsRegisteredOpen(8)) << "its call comes before the activation";
    EXPECT_NE(m_Popups->ShowPopup11(x, x), nullptr);
    EXPECT_TRUE(m_Popups->IsRegisteredOpen(11)) << "shown without its values";
    EXPECT_NE(m_Popups->ShowPopup36(x), nullptr) << "its call is skipped without the component";
    EXPECT_NE(m_Popups->ShowPopup34(x, x, x), nullptr) << "the target has no screen: no call";
    EXPECT_TRUE(RecordingScreen::Log().empty());
}

// Signed out off scene 0 the scenario restriction applies: the always-open ids pass, any other
// only when the stored step's row lists its decimal text exactly; a refusal shows the refusal
// box and changes nothing else (a popup filled from its root stays filled and hidden).
TEST_F(PopupOpenerTest, TheScenarioRestrictionRefusesWhatTheStepDoesNotListAndShowsItsMessage)
{
    auto* steps = Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable();
    const cv::Str none = cv::EmptyString();
    ASSERT_TRUE(steps->AddRow(2, 2, 1, 1, 2, 0, none, none, none, none, none, none, none, none, cv::Str("06,3"), 0));
    ASSERT_TRUE(steps->AddRow(3, 3, 1, 2, 3, 0, none, none, none, none, none, none, none, none, none, 0));
    Game::UserProfile::SetStoredIndex(2);
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    ASSERT_TRUE(PopupManager::IsRestrictedByScenario());
    auto* x = cv::Str("x").Get();
    auto* y = cv::Str("y").Get();
    EXPECT_NE(m_Popups->ShowPopup10(false), nullptr) << "always open (layer 1: it stays under the others)";
    const std::string restricted = Utf8Of(PopupManager::MessageText(PopupManager::kRestrictedKey));
    const struct
    {
        const char* name;
        int32_t step;
        std::function<VexraEngine::Component*()> open;
        int32_t id;
        bool shown;
    } cases[] = {
        {"listed as written", 2, [&] { return m_Popups->ShowPopup3(); }, 3, true},
        {"06 is not 6", 2, [&] { return m_Popups->ShowPopup6(); }, 6, false},
        {"not listed", 2, [&] { return m_Popups->ShowPopup7(); }, 7, false},
        {"an empty list", 3, [&] { return m_Popups->ShowPopup3(); }, 3, true},  // still open from above
        {"an empty list refuses", 3, [&] { return m_Popups->ShowPopup15(); }, 15, false},
        {"a step without a row", 99, [&] { return m_Popups->ShowPopup16(); }, 16, false},
        {"998 always", 99, [&] { return m_Popups->ShowPopup998(); }, 998, true},
    };
    for (const auto& c : cases)
    {
        Game::UserProfile::SetStoredIndex(c.step);
        Game::MessageBoxManager::ShowMessageKey(cv::Str("before"));
        const int32_t openBefore = m_Popups->GetOpenPopupCount();
        VexraEngine::Component* target = c.open();
        EXPECT_EQ(target != nullptr, c.shown && !(c.id == 3 && c.step == 3)) << c.name;
        EXPECT_EQ(m_Popups->IsRegisteredOpen(c.id), c.shown) << c.name;
        EXPECT_TRUE(m_Popups->HasPopup(c.id)) << c.name << ": the object is made and registered";
        if (!c.shown)
        {
            EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), restricted) << c.name;
            EXPECT_EQ(m_Popups->GetOpenPopupCount(), openBefore) << c.name << ": nothing closed";
        }
        EXPECT_TRUE(m_Popups->IsRegisteredOpen(10)) << c.name;
    }
    // A popup filled from its root before and after its activation is filled though refused.
    Game::UserProfile::SetStoredIndex(2);
    RecordingScreen::Log().clear();
    EXPECT_EQ(m_Popups->ShowPopup70(x, y), nullptr);
    EXPECT_FALSE(m_Popups->IsRegisteredOpen(70));
    ASSERT_EQ(RecordingScreen::Log().size(), 2u);
    for (const std::string& call : RecordingScreen::Log())
        EXPECT_EQ(call.substr(call.size() - 6), "hidden") << call;
    // Signed in again: the restriction is off.
    Game::ServerSession::get_Instance()->SetPlayerId(7);
    EXPECT_NE(m_Popups->ShowPopup7(), nullptr);
}

// The scene manager's quit confirmation opens popup 1000 through its opener (the game's hooks link
// the two), over the popups already shown.
TEST_F(PopupOpenerTest, TheSceneManagersQuitConfirmationOpensPopup1000)
{
    m_Popups->ShowPopup3();
    Game::GameSceneManager::ShowQuitConfirmation();
    EXPECT_TRUE(m_Popups->IsPopupOpen(PopupManager::kQuitPopup));
    EXPECT_TRUE(m_Popups->IsPopupOpen(3));
}

// The stage's leave popup is the quit confirmation, and the stage reads the open popups' count
// through the game's hooks.
TEST_F(PopupOpenerTest, TheStagesLeavePopupIsTheQuitConfirmation)
{
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::InstallUiHooks();
    const Game::PlayStageLink& link = Game::PlayStageLink::Get();
    ASSERT_TRUE(link.openLeavePopup != nullptr && link.openPopupCount != nullptr && link.popupBusy != nullptr);
    EXPECT_EQ(link.openPopupCount(), 0);
    link.openLeavePopup();
    EXPECT_TRUE(m_Popups->IsPopupOpen(PopupManager::kQuitPopup));
    EXPECT_EQ(link.openPopupCount(), 1);
    Game::PlayStageLink::Set(saved);
}

// The stage's closing popups (32 with the profile number or its second variant, and 77), a
// battle's field press reset, a player unit's turn step and an event's view go through the game's
// hooks.
TEST_F(PopupOpenerTest, TheStagesClosingPopupsAndTheBattlesUiStepsGoThroughTheHooks)
{
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::InstallUiHooks();
    const Game::PlayStageLink& link = Game::PlayStageLink::Get();
    ASSERT_TRUE(link.showResultPopup != nullptr && link.sendStageResult != nullptr && link.resetFieldPress != nullptr &&
                link.prepareUnitTurn != nullptr && link.showEventView != nullptr);
    link.showResultPopup(77, 1, nullptr);
    EXPECT_TRUE(m_Popups->IsPopupOpen(77));
    link.showResultPopup(32, -1, nullptr);
    EXPECT_TRUE(m_Popups->IsPopupOpen(32));
    Game::UIManager* ui = Game::UIManager::GetInstance();
    ui->ClearCalls();
    link.resetFieldPress();
    EXPECT_EQ(ui->CountOf(Game::UIManager::kBeginFieldPress), 1);
    EXPECT_EQ(ui->CountOf(Game::UIManager::kClearFieldMode), 1);
    link.prepareUnitTurn(nullptr);
    Game::PrefabLoader* loader = Game::PrefabLoader::GetInstance();
    loader->shownViews = nullptr;
    loader->eventOneCount = loader->eventTwoCount = 0;
    link.showEventView(2);
    link.showEventView(2);
    link.showEventView(5);
    ASSERT_NE(loader->shownViews, nullptr);
    ASSERT_EQ(loader->shownViews->get_Count(), 2) << "events 1 and 2 only";
    EXPECT_EQ((*loader->shownViews)[1], 2002) << "event 2's second view";
    Game::PlayStageLink::Set(saved);
}

// The stage's closing popup 32 (a lost play, a result that could not be asked) shows the profile's
// number in its value group, and without a number its note: never the item group, the clear's
// rewards, which only the goal's own opener shows.
TEST_F(PopupOpenerTest, TheStagesClosingPopup32ShowsItsValuesOrItsNoteButNeverTheClearsItems)
{
    GameObject* prefab = MakePrefab("Result", false);
    for (const char* name : {"ItemGroup", "ValueGroup", "Note", "CloseButton"})
        TransformOf(MakeGameObject(name)).SetParent(&TransformOf(prefab));
    AddScript<Game::RewardResultPanel>(prefab);
    NewResources();
    UsePrefabs(prefab);
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::InstallUiHooks();
    using Panel = Game::RewardResultPanel;
    const struct
    {
        int32_t number;
        const char16_t* shown;
    } cases[] = {{7, Panel::kValueGroupName}, {0, Panel::kValueGroupName}, {-1, Panel::kNoteName}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        Game::PlayStageLink::Get().showResultPopup(32, c.number, nullptr);
        VexraEngine::GameObject* popup = m_Popups->GetPopupObject(32);
        ASSERT_NE(popup, nullptr);
        for (const char16_t* name : {Panel::kItemGroupName, Panel::kValueGroupName, Panel::kNoteName})
        {
            VexraEngine::Transform* part = Game::UIManager::FindNamed(popup->get_transform(), name);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->get_gameObject()->get_activeSelf(), std::u16string(name) == c.shown)
                << Utf8Of(part->get_gameObject()->get_name());
        }
        m_Popups->ClosePopup(32, false);
    }
    Game::GameSceneManager::SetPopupHold(false);
    Game::PlayStageLink::Set(saved);
}

TEST_F(PopupOpenerTest, AMissingPrefabLogsItsPathAndOpensNothing)
{
    NewResources();
    LogCapture log;
    EXPECT_EQ(m_Popups->ShowPopup3(), nullptr);
    EXPECT_FALSE(m_Popups->HasPopup(3));
    EXPECT_NE(log.Console().find("\"UI/Popups/Popup3\""), std::string::npos) << log.Console();
}
// Popup 26 opens for a signed-in player whose leader stands at the required level (3 without a
// model-table value); one level short shows the message formatted with the level and opens nothing.
TEST_F(PopupOpenerTest, ThePopup26GateWantsTheRequiredLeaderLevel)
{
    Game::Localization::SetOverride(CV_LIT(PopupManager::kLevelGateMessageKey), CV_LIT(u"From level {0}."));
    auto* table = Game::ModelTable::get_Instance();
    table->values->Remove(CV_LIT(PopupManager::kLevelGateKey));
    const struct
    {
        const char* name;
        const char* required;  // null: no model-table value
        int64_t player;
        bool opens;
        const char* message;
    } cases[] = {
        {"no value: level 3", nullptr, 7, false, "From level 3."},
        {"one above the leader's 1", "2", 7, false, "From level 2."},
        {"at the leader's level", "1", 7, true, nullptr},
        {"not signed in", "1", 0, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Popups->CloseAllPopups();
        if (c.required != nullptr)
            table->Set(CV_LIT(PopupManager::kLevelGateKey), cv::Str(c.required));
        Game::ServerSession::get_Instance()->SetPlayerId(c.player);
        const int32_t shownBefore = Game::MessageBoxManager::ShownCount();
        LogCapture log;
        EXPECT_EQ(m_Popups->ShowPopup26() != nullptr, c.opens);
        EXPECT_EQ(m_Popups->IsRegisteredOpen(26), c.opens);
        EXPECT_EQ(Game::MessageBoxManager::ShownCount() - shownBefore, c.message != nullptr ? 1 : 0);
        if (c.message != nullptr)
        {
            EXPECT_NE(log.Console().find(std::string("Message box: ") + c.message), std::string::npos) << log.Console();
        }
    }
    Game::Localization::ClearOverrides();
}

// The two notice banners: made under the root on first use, again once gone; B not over a popup
// and without its icon and second text; a popup's activation hides them.
TEST_F(PopupOpenerTest, TheNoticeBannersAreMadeOnceAndHiddenByThePopups)
{
    GameObject* bannerPrefab = MakeGameObject("Banner");
    AddScript<Game::DelayedActionRunner>(bannerPrefab);
    m_Resources->AddEntry("ui/noticebannera", bannerPrefab->GetInstanceID());
    m_Resources->AddEntry("ui/noticebannerb", bannerPrefab->GetInstanceID());
    auto* target = static_cast<VexraEngine::Component*>(AddScript<PopupMessageLog>(MakeGameObject("Target")));
    System::Object* payload = CV_LIT(u"payload");
    Game::UIManager* ui = Game::UIManager::GetInstance();

    m_Popups->HideNoticeA();
    EXPECT_EQ(m_Popups->GetNoticeA(), nullptr) << "hiding makes nothing";
    m_Popups->ShowNoticeA(target, CV_LIT(u"icon"), CV_LIT(u"text"), CV_LIT(u"second"), payload);
    Game::DelayedActionRunner* a = m_Popups->GetNoticeA();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(Native(a->get_gameObject()), bannerPrefab);
    EXPECT_EQ(a->get_transform()->get_parent(), ui->GetInterfaceRoot());
    EXPECT_EQ(a->target.Get(), target);
    EXPECT_EQ(Utf8Of(a->icon) + "|" + Utf8Of(a->text) + "|" + Utf8Of(a->secondText), "icon|text|second");
    EXPECT_EQ(a->payload, payload);
    m_Popups->ShowNoticeA(target, cv::EmptyString(), CV_LIT(u"again"), cv::EmptyString(), nullptr);
    EXPECT_EQ(m_Popups->GetNoticeA(), a) << "the same banner";
    EXPECT_EQ(Utf8Of(a->icon) + "|" + Utf8Of(a->text) + "|" + Utf8Of(a->secondText), "icon|again|second")
        << "empty icon and second text leave the banner's";

    m_Popups->ShowNoticeB(target, CV_LIT(u"icon"), CV_LIT(u"b text"), CV_LIT(u"second"), payload);
    Game::DelayedActionRunner* b = m_Popups->GetNoticeB();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(Utf8Of(b->icon) + "|" + Utf8Of(b->text) + "|" + Utf8Of(b->secondText), "|b text|");
    EXPECT_TRUE(a->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(b->get_gameObject()->get_activeSelf());

    ASSERT_NE(m_Popups->ShowPopup3(), nullptr);
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf()) << "hidden when a popup run starts";
    EXPECT_FALSE(b->get_gameObject()->get_activeSelf()) << "hidden at every activation";
    m_Popups->ShowNoticeB(target, cv::EmptyString(), CV_LIT(u"over"), cv::EmptyString(), nullptr);
    EXPECT_EQ(b->shows, 1) << "not while a popup is open";

    DestroyObject(Native(a->get_gameObject()));
    m_Popups->ShowNoticeA(target, cv::EmptyString(), CV_LIT(u"new"), cv::EmptyString(), nullptr);
    ASSERT_NE(m_Popups->GetNoticeA(), nullptr);
    EXPECT_EQ(m_Popups->GetNoticeA()->shows, 1) << "made again";
}

// The speech window: made under the root on the first showing and kept (again once gone); each
// showing follows its live target with its text, not while a popup is open; a hiding runs the
// held callback once.
TEST_F(PopupOpenerTest, TheSpeechWindowFollowsItsSpeakerWithTheTextAndItsHidingCallsBackOnce)
{
    GameObject* windowPrefab = MakeGameObject("SpeechPrefab");
    AddScript<Game::UIFollowTargetHud>(windowPrefab);
    AddCopyableLabel(MakeGameObject("Text", &TransformOf(MakeGameObject("Window", &TransformOf(windowPrefab)))));
    windowPrefab->Deactivate();
    m_Resources->AddEntry("ui/field/speechwindow", windowPrefab->GetInstanceID());
    auto speaker = [&](const char* name) {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject(name))));
    };
    VexraEngine::Transform* first = speaker("First");
    VexraEngine::Transform* second = speaker("Second");
    static int32_t closed = 0;
    closed = 0;
    auto* onClose = cv::Delegate<void()>::FromLambda([] { ++closed; });
    auto text = [](VexraEngine::Transform* window) {
        NGUI::UILabel* label = Game::ScreenParts::PartAt<NGUI::UILabel>(window, {0, 0});
        return label != nullptr ? Utf8Of(label->get_text()) : std::string("no label");
    };

    m_Popups->HideSpeech();
    EXPECT_EQ(m_Popups->GetShownSpeech(), nullptr) << "hiding makes nothing";
    m_Popups->ShowSpeech(first, CV_LIT(u"hello"), onClose);
    VexraEngine::Transform* window = m_Popups->GetShownSpeech();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(Native(window->get_gameObject()), windowPrefab);
    EXPECT_EQ(window->get_parent(), Game::UIManager::GetInstance()->GetInterfaceRoot());
    EXPECT_EQ(window->GetComponent<Game::UIFollowTargetHud>()->target, first);
    EXPECT_EQ(text(window), "hello");
    m_Popups->ShowSpeech(second, CV_LIT(u"again"), onClose);
    EXPECT_EQ(m_Popups->GetShownSpeech(), window) << "the same window";
    EXPECT_EQ(window->GetComponent<Game::UIFollowTargetHud>()->target, second);
    EXPECT_EQ(text(window), "again");

    m_Popups->HideSpeech();
    EXPECT_EQ(m_Popups->GetShownSpeech(), nullptr);
    EXPECT_EQ(closed, 1) << "the hiding calls back";
    m_Popups->HideSpeech();
    EXPECT_EQ(closed, 1) << "a hidden window calls back no more";

    GameObject* gone = MakeGameObject("Gone");
    VexraEngine::Transform* goneTarget = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(gone)));
    DestroyObject(gone);
    m_Popups->ShowSpeech(goneTarget, CV_LIT(u"to nobody"), nullptr);
    ASSERT_EQ(m_Popups->GetShownSpeech(), window);
    EXPECT_EQ(window->GetComponent<Game::UIFollowTargetHud>()->target, second) << "a destroyed target is not followed";
    m_Popups->HideSpeech();
    EXPECT_EQ(closed, 1) << "a showing without a callback";

    ASSERT_NE(m_Popups->ShowPopup3(), nullptr);
    m_Popups->ShowSpeech(first, CV_LIT(u"over"), onClose);
    EXPECT_EQ(m_Popups->GetShownSpeech(), nullptr) << "not while a popup is open";
    EXPECT_EQ(text(window), "to nobody");
    m_Popups->CloseAllPopups();

    DestroyObject(Native(window->get_gameObject()));
    m_Popups->ShowSpeech(first, CV_LIT(u"new"), nullptr);
    ASSERT_NE(m_Popups->GetShownSpeech(), nullptr) << "made again";
    EXPECT_EQ(text(m_Popups->GetShownSpeech()), "new");
}

// A child prefab: a copy under the parent, on the parent's layer, at the prefab's local position;
// nothing for a missing path or one that holds no game object.
TEST_F(PopupOpenerTest, AChildPrefabIsCopiedUnderItsParentAtThePrefabsPlace)
{
    GameObject* prefab = MakeGameObject("Badge");
    TransformOf(prefab).SetLocalPosition(Vector3f(4.0f, -6.0f, 0.0f));
    m_Resources->AddEntry("ui/badge", prefab->GetInstanceID());
    m_Resources->AddEntry("ui/badgematerial", NewMaterial("BadgeMaterial")->GetInstanceID());
    auto* parent = cv::New<VexraEngine::GameObject>();
    parent->Construct(cv::Str("Slot"));
    parent->set_layer(5);
    parent->get_transform()->set_localPosition(Vector3f(100.0f, 0.0f, 0.0f));

    VexraEngine::Transform* child = Game::UIManager::LoadChildPrefab(parent, cv::Str("UI/Badge"));
    ASSERT_NE(child, nullptr);
    EXPECT_NE(Native(child->get_gameObject()), prefab) << "a copy";
    EXPECT_EQ(child->get_parent(), parent->get_transform());
    EXPECT_EQ(child->get_localPosition(), Vector3f(4.0f, -6.0f, 0.0f));
    EXPECT_EQ(child->get_gameObject()->get_layer(), 5);
    EXPECT_EQ(Game::UIManager::LoadChildPrefab(parent, cv::Str("UI/Missing")), nullptr);
    EXPECT_EQ(Game::UIManager::LoadChildPrefab(parent, cv::Str("UI/BadgeMaterial")), nullptr) << "no game object";
    EXPECT_EQ(parent->get_transform()->get_childCount(), 1);
    VexraEngine::Object::DestroyImmediate(parent);
}

// The click effect: one instance at the root, moved to each pressed button, its particles played
// there, made again once gone.
TEST_F(PopupOpenerTest, APressMovesTheOneClickEffectToTheButton)
{
    GameObject* effectPrefab = MakeGameObject("ClickEffect");
    GameObject* particlesObject = MakeGameObject("Particles", &TransformOf(effectPrefab));
    auto* prefabParticles =
        static_cast<::ParticleSystem*>(AddComponent(*particlesObject, ::ParticleSystem::GetClassTypeStatic()));
    prefabParticles->SetPlayOnAwakeRecursive(false);
    m_Resources->AddEntry("ui/clickeffect", effectPrefab->GetInstanceID());
    Game::UIManager* ui = Game::UIManager::GetInstance();
    GameObject* first = MakeGameObject("First");
    TransformOf(first).SetPosition(Vector3f(3.0f, -2.0f, 0.5f));
    GameObject* second = MakeGameObject("Second");
    TransformOf(second).SetPosition(Vector3f(-7.0f, 4.0f, 0.0f));

    AddScript<NGUI::UIButton>(first)->OnPress(true);
    VexraEngine::Transform* effect = ui->GetClickEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(Native(effect->get_gameObject()), effectPrefab) << "an instance, not the prefab";
    EXPECT_EQ(effect->get_parent(), nullptr);
    EXPECT_EQ(effect->get_position(), Vector3f(3.0f, -2.0f, 0.5f));
    auto* particles = effect->GetComponentInChildren<VexraEngine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->get_isPlaying()) << "played on the press";
    particles->Stop();
    AddScript<NGUI::UIButton>(second)->OnPress(false);
    EXPECT_FALSE(particles->get_isPlaying()) << "not on the release";
    AddScript<NGUI::UIButton>(second)->OnPress(true);
    EXPECT_TRUE(particles->get_isPlaying()) << "again on the next press";
    EXPECT_EQ(ui->GetClickEffect(), effect) << "the same instance";
    EXPECT_EQ(effect->get_position(), Vector3f(-7.0f, 4.0f, 0.0f));

    DestroyObject(Native(effect->get_gameObject()));
    VexraEngine::Transform* again = ui->GetClickEffect();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, effect) << "made again";

    // Without the prefab (logged once a path by the scene manager) the press keeps its scale.
    NewResources();
    DestroyObject(Native(again->get_gameObject()));
    EXPECT_EQ(ui->GetClickEffect(), nullptr);
    AddScript<NGUI::UIButton>(first)->OnPress(true);
    EXPECT_EQ(TransformOf(first).GetLocalScale(), Vector3f(1.05f, 1.05f, 1.05f));
}
TEST_F(PopupOpenerTest, AHeadsUpElementIsMadeOnceAndAgainAfterItsObjectWasDestroyed)
{
    Game::UIManager* ui = Game::UIManager::GetInstance();
    const cv::Str path = PopupManager::PopupPrefabPath(3);  // any prefab of the table
    VexraEngine::Transform* element = ui->GetElement(path);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->get_parent(), ui->GetInterfaceRoot());
    EXPECT_EQ(ui->GetElement(path), element) << "kept while it lives";
    DestroyObject(Native(element->get_gameObject()));
    VexraEngine::Transform* again = ui->GetElement(path);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, element) << "made again";

    LogCapture log;
    EXPECT_EQ(ui->GetElement(cv::Str("UI/Hud/Missing")), nullptr);
    EXPECT_NE(log.Console().find("\"UI/Hud/Missing\""), std::string::npos) << log.Console();
}

// A new record is not shown, its texts are empty and not null, its options on and its item keys an
// empty list; an opened popup's record keeps its root object, hidden until it is shown.
TEST_F(PopupManagerTest, ANewRecordHasItsDefaultsAndAnOpenedOneItsRootObject)
{
    auto* record = cv::New<PopupRecord>(42);
    EXPECT_EQ(record->get_PopupId(), 42);
    EXPECT_FALSE(record->get_IsActive());
    EXPECT_EQ(record->PopupValue, 0);
    EXPECT_EQ(record->PopupExtra, 0);
    EXPECT_EQ(record->RootObject, nullptr);
    EXPECT_EQ(record->CallbackTarget, nullptr);
    ASSERT_FALSE(record->CallbackName.IsNull());
    ASSERT_FALSE(record->PopupData.IsNull());
    EXPECT_EQ(record->CallbackName.Length() + record->PopupData.Length(), 0);
    EXPECT_TRUE(record->OpenOption1 && record->OpenOption2);
    ASSERT_NE(record->ItemKeys, nullptr);
    EXPECT_EQ(record->ItemKeys->get_Count(), 0);

    Register(77, 11);
    PopupRecord* opened = m_Popups->FindPopup(77);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->RootObject, nullptr);
    EXPECT_EQ(opened->RootObject, opened->root->get_gameObject());
    EXPECT_FALSE(opened->get_IsActive());
    m_Popups->ActivatePopup(77, 0);
    EXPECT_TRUE(opened->get_IsActive());
}
// The status change popup's record is a managed class of the game's assembly like the popups'
// records: found by its name, and the last shown record keeps its values through collections made
// at every allocation.
TEST_F(PopupManagerTest, AValuePopupRecordSurvivesCollectorStress)
{
    EXPECT_EQ(cv::ClassFromName(cv::OpenAssembly("Game.dll"), "Game", "ValuePopupRecord"),
              Game::ValuePopupRecord::StaticClass());
    EXPECT_EQ(cv::ClassFromName(cv::OpenAssembly("Game.dll"), "Game", "PopupRecord"), PopupRecord::StaticClass());
    const uint32_t stress = cv::GetGCStress();
    cv::SetGCStress(1);
    Game::PopupManager::ShowPopup50(true, 4, 9);
    for (int32_t i = 0; i < 50; ++i)
        cv::New<PopupRecord>(i);
    cv::CollectGarbage();
    cv::SetGCStress(stress);
    Game::ValuePopupRecord* shown = Game::PopupManager::GetValuePopup();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetClass(), Game::ValuePopupRecord::StaticClass());
    EXPECT_EQ(shown->id, 50);
    EXPECT_TRUE(shown->flag);
    EXPECT_EQ(shown->oldValue, 4);
    EXPECT_EQ(shown->newValue, 9);
}

// The stack's rules as one run of rows over A (11) and B (12) on layer 11, C (3) on layer 1 and
// D (83) on layer 21. After each row: the shown popups, the displaced ones (oldest first), the
// scene's messages and the messages the popups were sent during the row, the alpha of popups 11
// and 12 (closed ones are dimmed too: their objects exist).
TEST_F(PopupManagerTest, TheStackRowsCloseDisplaceRestoreDimAndTakeTheBackKeyInOrder)
{
    NGUI::UIPanel* a = Register(11, 11);
    NGUI::UIPanel* b = Register(12, 11);
    Register(3, 1);
    Register(83, 21);
    auto* field = AddScript<Game::GameFieldManager>(MakeGameObject("FieldGuide"));
    field->Awake();
    auto* fieldPanel = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("FieldPanel")));
    fieldPanel->SetActive(false);
    field->panel = fieldPanel;
    auto* menus = AddScript<Game::MenuScreenManager>(MakeGameObject("Menus"));
    menus->get_gameObject()->AddComponent<VexraEngine::BoxCollider>();
    menus->Awake();
    auto* window = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("MenuWindow")));
    window->SetActive(false);
    (*menus->Panels())[0] = window->get_transform();
    auto back = [this](bool expected) { EXPECT_EQ(m_Popups->HandleBackKey(), expected); };
    auto box = [] {
        Game::MessageBoxManager::Show(0, cv::Str("box"), cv::Delegate<void()>::FromLambda([] {}), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
    };
    const struct
    {
        const char* row;
        std::function<void()> act;
        std::vector<int32_t> shown, displaced;
        std::vector<std::string> log;
        float alphaA, alphaB;
    } rows[] = {
        {"open A", [&] { m_Popups->ActivatePopup(11, 0); }, {11}, {},
         {"Scene:backdrop=1", "Scene:state=1", "Popup11:open=root"}, 1, 1},
        // Displacing runs the last-popup steps for A before B's first-popup steps.
        {"open B displaces A", [&] { m_Popups->ActivatePopup(12, 0); }, {12}, {11},
         {"Popup11:close", "Scene:backdrop=0", "Scene:state=0", "Scene:backdrop=1", "Scene:state=1", "Popup12:open=root"},
         1, 1},
        {"close B brings A back", [&] { EXPECT_TRUE(m_Popups->ClosePopup(12, false)); }, {11}, {},
         {"Popup12:close", "Scene:backdrop=0", "Scene:state=0", "Scene:backdrop=1", "Scene:state=1", "Popup11:open=root",
          "Popup11:restored"},
         1, 1},
        {"close B again changes nothing", [&] { EXPECT_FALSE(m_Popups->ClosePopup(12, false)); }, {11}, {}, {}, 1, 1},
        {"open B, close it keeping A displaced",
         [&] {
             m_Popups->ActivatePopup(12, 0);
             PopupMessageLog::Log().clear();
             EXPECT_TRUE(m_Popups->ClosePopup(12, true));
         },
         {}, {11}, {"Popup12:close", "Scene:backdrop=0", "Scene:state=0"}, 1, 1},
        {"A opened directly leaves the stack", [&] { m_Popups->ActivatePopup(11, 0); }, {11}, {},
         {"Scene:backdrop=1", "Scene:state=1", "Popup11:open=root"}, 1, 1},
        // A displaced, re-opened directly and displaced again waits once, as the newest entry.
        {"B, A, B again: one entry each",
         [&] {
             m_Popups->ActivatePopup(12, 0);
             m_Popups->ActivatePopup(11, 0);
             m_Popups->ActivatePopup(12, 0);
             PopupMessageLog::Log().clear();
         },
         {12}, {11}, {}, 1, 1},
        {"close B brings A back once",
         [&] {
             m_Popups->ClosePopup(12, false);
             PopupMessageLog::Log().clear();
             m_Popups->ClosePopup(11, false);
         },
         {}, {}, {"Popup11:close", "Scene:backdrop=0", "Scene:state=0"}, 1, 1},
        {"D over A dims 11 and 12",
         [&] {
             m_Popups->ActivatePopup(11, 0);
             PopupMessageLog::Log().clear();
             m_Popups->ActivatePopup(83, 0);
         },
         {11, 83}, {}, {"Popup83:open=root"}, PopupManager::kDimmedAlpha, PopupManager::kDimmedAlpha},
        {"the back key closes D and undims", [&] { back(true); }, {11}, {}, {"Popup83:close"}, 1, 1},
        {"a message box takes the key first",
         [&] {
             box();
             back(true);
             Game::MessageBoxManager::LastDialog()->Confirm();
         },
         {11}, {}, {}, 1, 1},
        {"then the field's panel asks whether to leave",
         [&] {
             fieldPanel->SetActive(true);
             window->SetActive(true);
             back(true);
             ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
             Game::MessageBoxManager::LastDialog()->Confirm();
             fieldPanel->SetActive(false);
         },
         {11}, {}, {}, 1, 1},
        {"then the menu window closes",
         [&] {
             back(true);
             EXPECT_FALSE(window->get_activeSelf());
         },
         {11}, {}, {}, 1, 1},
        // A layer-1 popup goes under every layer: opening C closes A, which waits; C stays on the key.
        {"C over A, the key asks C", [&] {
             m_Popups->ActivatePopup(3, 0);
             PopupMessageLog::Log().clear();
             back(false);
         },
         {3}, {11}, {"Popup3:back"}, 1, 1},
        {"C closing itself on the key brings A back",
         [&] {
             PopupMessageLog::ClosesOnBack() = true;
             back(true);
         },
         {11}, {}, {"Popup3:back", "Popup3:close", "Scene:state=0", "Scene:backdrop=1", "Scene:state=1",
                    "Popup11:open=root", "Popup11:restored"},
         1, 1},
        {"the key closes A, the last", [&] { back(true); }, {}, {},
         {"Popup11:close", "Scene:backdrop=0", "Scene:state=0"}, 1, 1},
        {"nothing left: the key goes on", [&] { back(false); }, {}, {}, {}, 1, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.row);
        PopupMessageLog::Log().clear();
        row.act();
        ExpectShownExactly(row.shown);
        std::vector<int32_t> displaced;
        for (PopupRecord* record : *m_Popups->displaced)
            displaced.push_back(record->id);
        EXPECT_EQ(displaced, row.displaced);
        EXPECT_EQ(PopupMessageLog::Log(), row.log);
        EXPECT_FLOAT_EQ(a->get_alpha(), row.alphaA);
        EXPECT_FLOAT_EQ(b->get_alpha(), row.alphaB);
    }
}

// A close handler that raises is logged by the message call; the close completes: the record
// closed, the scene told, the displaced popup back.
TEST_F(PopupManagerTest, ACloseHandlerThatRaisesStillClosesRestoresAndTellsTheScene)
{
    Register(11, 11);
    Register(12, 11);
    m_Popups->ActivatePopup(11, 0);
    m_Popups->ActivatePopup(12, 0);
    PopupMessageLog::RaisesOnClose() = true;
    PopupMessageLog::Log().clear();
    EXPECT_TRUE(m_Popups->ClosePopup(12, false));
    PopupMessageLog::RaisesOnClose() = false;
    ExpectShownExactly({11});
    EXPECT_EQ(m_Popups->displaced->get_Count(), 0);
    const std::vector<std::string> expected = {"Popup12:close", "Scene:backdrop=0", "Scene:state=0", "Scene:backdrop=1",
                                               "Scene:state=1", "Popup11:open=root", "Popup11:restored"};
    EXPECT_EQ(PopupMessageLog::Log(), expected);
}
}  // namespace
