// The game's scene manager as a behaviour in the engine: its creation, display arithmetic, the
// scene-change fade through the loading scene, the enter fade, UI locks, the main camera's mask,
// the overlay and the object routines, on a scene of game objects with a clock the test steps.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/Battle/Flow/TileOverlay.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Data/Model/GameDataContainers.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Scene/Fragments.h"
#include "Game/Flow/Scene/ScreenEffects.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Manager/SceneLoader.h"
#include "Game/UI/UiHooks.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIWidget.h"
#include "Game/Flow/Scene/KitAlpha.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
using Game::FlowNames::kScene2;
using Game::GameSceneManager;

// Scene names handed to RecordLoad, in call order. Tests compare the whole vector, and
// FadeUntilLoad stops as soon as it is not empty, so an entry left from an earlier phase would end
// a fade before its first frame. SetUp clears it, and tests with several phases clear it again
// between them.
std::vector<std::string> s_Loads;
// While this is false RecordLoad answers null even for an asynchronous load. The two loader tests
// that need an operation set it to true, and SetUp puts it back to false for the next test.
bool s_AsyncGivesOperation = false;
float s_Progress = 0.0f;
// Values written to allowSceneActivation, in order. A loader that behaves leaves false and then
// true. SetUp does not clear this one, so a test that compares it has to clear it first.
std::vector<bool> s_Activations;

// The engine's scene load, recorded; an asynchronous load (when asked) gives an operation whose
// progress is s_Progress and whose activation settings are recorded.
ScriptingObject* RecordLoad(ScriptingStringPtr name, int32_t, int32_t, int32_t mustCompleteNextFrame)
{
    // A null name is recorded as a readable "(null)", so a missing scene name shows up as a failed
    // comparison and not as a crash inside the recorder.
    s_Loads.push_back(name != nullptr ? std::string(ScriptingStringToCoreString(&name).c_str()) : "(null)");
    // The operation is a bare object with no engine load behind it. Tests that ask for it
    // therefore also replace the progress, isDone and activation slots, which would otherwise be
    // called on an object the engine knows nothing about.
    return mustCompleteNextFrame == 0 && s_AsyncGivesOperation ? cv::New<VexraEngine::AsyncOperation>() : nullptr;
}
float RecordedProgress(System::Object*) { return s_Progress; }
bool s_Done = false;  // the operation's isDone (a load ends done only by failing: a loaded scene replaces the loader)
int32_t RecordedIsDone(System::Object*) { return s_Done ? 1 : 0; }
void RecordActivation(System::Object*, int allow) { s_Activations.push_back(allow != 0); }

// Narrows each UTF-16 unit to one char with a cast, so the result is right for ASCII text only.
// The argument must be a non-null string that ends in a zero unit.
std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Frames of `seconds` until the routine has finished (at most `limit`): how many ran.
int RunToEnd(Game::PlayRoutine* routine, const std::function<void()>& step, int limit)
{
    // The routine is checked before the step, so one that has already finished gives 0. A routine
    // that never finishes gives the limit, which lets the caller's frame expectation fail instead
    // of hanging the run. The step is what advances the routine: this loop does not call MoveNext
    // itself.
    int frames = 0;
    while (!routine->IsFinished() && frames < limit)
    {
        step();
        ++frames;
    }
    return frames;
}

// Layers of the names the manager's masks use.
constexpr uint16_t kMainCameraTag = 5;
// Layer indices that SetUp binds to the manager's layer names. With these numbers the unlocked UI
// mask is (1 << 5) | (1 << 8) = 288, the locked one is 256, and the restricted camera mask is 1024
// + 2048 + 4096 = 7168.
constexpr int32_t kUiA = 5, kUiB = 8, kUiC = 9, kScenery = 10, kGroundA = 11, kGroundB = 12;

// Gives each test a scene whose time moves only through Step, a resource table holding the fade
// quad and overlay prefabs, and a scene load that is recorded and not carried out. Routines
// started on the manager therefore advance by exactly the frames a test asks for.
class GameSceneManagerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // Forgets the stored instance before the loop below looks for surviving objects. The loop
        // needs DestroyImmediate: with a destruction put off to a later frame the same manager
        // would be found again and the loop would not end.
        GameSceneManager::SetInstance(nullptr);
        // A kept manager an earlier suite left behind would be found instead of a new one.
        while (auto* left = VexraEngine::Object::FindObjectOfType<GameSceneManager>())
            VexraEngine::Object::DestroyImmediate(left->get_gameObject());
        // The manager turns these names into its UI masks in Awake and its camera mask in Start,
        // so they have to be registered before a test first calls GetInstance.
        const std::pair<int32_t, const char16_t*> layers[] = {
            {kUiA, Game::FlowNames::kUiLayerA},         {kUiB, Game::FlowNames::kUiLayerB},
            {kUiC, Game::FlowNames::kUiLayerC},         {kScenery, Game::FlowNames::kSceneryLayer},
            {kGroundA, Game::FlowNames::kFieldLayerA}, {kGroundB, Game::FlowNames::kFieldLayerB}};
        for (const auto& [index, name] : layers)
            if (index != kUiA)  // the built-in UI layer
                m_Tags->RegisterLayer(index, Utf8(name).c_str());
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
        // Delayed calls, and with them the coroutine waits, now read their times from TimeClock.
        // That function asks the time manager, which is why the manager is made and reset first.
        SetDelayedCallClockSource(&TimeClock);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        // Keeps the engine's own load so that TearDown can put it back. The test of a scene
        // missing from the build also uses it to run the real load.
        m_LoadBody = kICallSlot_SceneManager_LoadSceneAsyncNameIndexInternal.cached;
        // The typed pointer makes the compiler check RecordLoad's signature against the call's.
        // The reinterpret_cast on the next line would accept any function, and a mismatch would
        // only show when the call is made.
        ICallFn_SceneManager_LoadSceneAsyncNameIndexInternal* recorder = &RecordLoad;
        kICallSlot_SceneManager_LoadSceneAsyncNameIndexInternal.cached = reinterpret_cast<cv::InternalFunction>(recorder);
        // These recorders are globals and outlive the fixture object, so what the previous test
        // left in them is dropped here.
        s_Loads.clear();
        s_AsyncGivesOperation = false;
        Game::FlowScreenLink::Set({});
        // The prefab has to be in the table before the manager is created, because the manager
        // makes its fade quad then. Without it the manager ends up with no first child and
        // FadeQuadOf has nothing to return.
        AddPrefab(Game::FlowNames::kFadeQuadPrefab, MakeQuad("FadeQuad"));
        GameObject* overlay = MakeGameObject("Overlay");
        MakeQuad("Bar", &TransformOf(overlay));
        AddPrefab(Game::FlowNames::kOverlayPrefab, overlay);
    }
    void TearDown() override
    {
        // The slot belongs to the whole process, so the engine's load goes back before anything
        // else is torn down. Later suites would otherwise have their loads recorded here and not
        // run.
        kICallSlot_SceneManager_LoadSceneAsyncNameIndexInternal.cached = m_LoadBody;
        // Some tests destroy the manager themselves, which can leave the stored pointer naming a
        // dead object. The Ref check tells such an object from a live one, so that only a live
        // manager is destroyed here.
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            if (!cv::Ref<GameSceneManager>(manager).IsNull())
                DestroyObject(Native(manager->get_gameObject()));
        Game::FlowScreenLink::Set({});
        FieldSceneTest::TearDown();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Time.Destroy();
        // The scene changes queue an unload of the unused assets on the loading manager: left
        // there, it would run at the next test's first load (and take that test's assets).
        ReleasePreloadManager();
    }

    static DelayedCallClock TimeClock()
    {
        // A plain function, since the clock source is installed as a callback without a fixture.
        // The frame number comes from s_Frame and not from the engine, so it changes just when
        // Step or ShatterTest's Frame counts a frame.
        const TimeManager& time = GetTimeManager();
        return DelayedCallClock{time.GetFixedTime(), time.GetDynamicTime(), time.GetCurTime(), s_Frame};
    }
    // Frames of `seconds` until the clock's frame time is that (the first frames after a reset
    // take the start delta).
    void Warm(double seconds)
    {
        for (int i = 0; i < 3; ++i)
            Step(seconds);
    }
    // One frame of the clock and the coroutine stage, seconds after the last.
    void Step(double seconds)
    {
        // The order matters: frame number and time move first, the time manager turns them into
        // this frame's delta, and only then do the delayed calls run. A routine resumed here thus
        // sees the new frame. Running the calls earlier would give them the previous frame's
        // delta.
        ++s_Frame;
        TestTimeAndInputManagers::now += seconds;
        m_Time.time->Update();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }

    // A renderer's game object (a mesh renderer with a material of its own).
    GameObject* MakeQuad(const char* name, Transform* parent = nullptr)
    {
        GameObject* quad = MakeGameObject(name, parent);
        Component* renderer = AddComponent(*quad, MeshRenderer::GetClassTypeStatic());
        // Each quad gets a material made for it, so a colour written through one renderer does not
        // show on another quad. No mesh filter is added, as the fade tests read only the
        // material's colour; ShatterTest adds a filter of its own.
        static_cast<VexraEngine::Renderer*>(Wrap(renderer))->set_sharedMaterial(NewMaterial(name));
        return quad;
    }
    void AddPrefab(const char16_t* path, GameObject* prefab)
    {
        // The resource table is keyed by lower-case paths: a prefab asked for as
        // "Flow/PanelElement" is found under "flow/panelelement". The entry holds the prefab's
        // instance ID, so the prefab object has to stay alive for as long as the path is used.
        std::string lower = Utf8(path);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(lower.c_str(), prefab->GetInstanceID());
    }

    // Relies on the quad being the manager's first child, which GetInstance ensures when the
    // prefab exists. Tests that remove the prefab must not call this or FadeAlpha.
    static VexraEngine::Transform* FadeQuadOf(GameSceneManager* manager) { return manager->get_transform()->GetChild(0); }
    static float FadeAlpha(GameSceneManager* manager)
    {
        auto* renderer = FadeQuadOf(manager)->GetComponent<VexraEngine::Renderer>();
        return renderer->get_material()->GetColorImpl(Game::HashedNames::Get(Game::HashedNames::kColor)).a;
    }
    // The UI root with the event camera on its first child.
    NGUI::UICamera* MakeUiRoot()
    {
        GameObject* root = MakeGameObject("UIRoot");
        Tag(root, "UIRoot");
        GameObject* camera = MakeGameObject("Camera", &TransformOf(root));
        return AddScript<NGUI::UICamera>(camera);
    }
    // Runs frames of `seconds` until the scene change has asked for the loading scene (at most
    // `limit`); the fade's alphas in order.
    std::vector<float> FadeUntilLoad(GameSceneManager* manager, double seconds, int limit)
    {
        // The list starts with the alpha before any step, because ChangeScene has already written
        // its first colour inside the call. The frame that asks for the load adds nothing. At 0.25
        // s a frame this gives 0.25, 0.5, 0.75 and 1, and the fourth step finds the load.
        std::vector<float> alphas{FadeAlpha(manager)};
        for (int i = 0; i < limit && s_Loads.empty(); ++i)
        {
            Step(seconds);
            if (s_Loads.empty())
                alphas.push_back(FadeAlpha(manager));
        }
        return alphas;
    }

    TestTimeAndInputManagers m_Time;
    ResourceManager* m_Resources = nullptr;
    cv::InternalFunction m_LoadBody = nullptr;
    // Static because TimeClock reads it without a fixture. It is not reset between tests, so frame
    // numbers keep growing and a wait left from an earlier test cannot match a repeated number.
    static inline int32_t s_Frame = 0;
};

// A screen of the test's size, and what the manager asks of the screen and the application.
struct FakeScreen
{
    // Static because the functions put into the slots are plain pointers with no object. The
    // constructor clears only the resolutions; width, height and frame rate keep their last
    // values, so a test sets the size before it lets the manager read it.
    static inline int32_t width = 0, height = 0, frameRate = 0;
    static inline std::vector<std::pair<int32_t, int32_t>> resolutions;
    static int32_t Width() { return width; }
    static int32_t Height() { return height; }
    static void SetResolution(int32_t w, int32_t h, int32_t, int32_t) { resolutions.push_back({w, h}); }
    static void SetFrameRate(int32_t rate) { frameRate = rate; }

    struct Swap
    {
        cv::InternalCallSlot* slot;
        cv::InternalFunction body;
    };
    // What each slot held before it was replaced, so the destructor can undo the installation.
    std::vector<Swap> swaps;
    template <class Fn>
    void Install(cv::InternalCallSlot& slot, Fn* function)
    {
        swaps.push_back({&slot, slot.cached});
        slot.cached = reinterpret_cast<cv::InternalFunction>(function);
    }
    FakeScreen()
    {
        resolutions.clear();
        // Assigning to the typed pointers checks the four signatures at compile time. Install then
        // erases the type with a cast, so passing it a function directly would lose that check.
        ICallFn_Screen_get_width* w = &Width;
        ICallFn_Screen_get_height* h = &Height;
        ICallFn_Screen_SetResolution* r = &SetResolution;
        ICallFn_Application_set_targetFrameRate* f = &SetFrameRate;
        Install(kICallSlot_Screen_get_width, w);
        Install(kICallSlot_Screen_get_height, h);
        Install(kICallSlot_Screen_SetResolution, r);
        Install(kICallSlot_Application_set_targetFrameRate, f);
    }
    ~FakeScreen()
    {
        // Restoring from the destructor also covers a test that leaves early through an ASSERT.
        // The walk is front to back, which is right because the constructor installs each slot
        // once. If a slot were installed twice, the first replacement would be left in place.
        for (const Swap& swap : swaps)
            swap.slot->cached = swap.body;
    }
};

TEST_F(GameSceneManagerTest, TheDisplaySettingsFollowTheScreenAndTheOptions)
{
    FakeScreen screen;
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // The reference is 1280 x 800, a ratio of 1.6. A narrower screen keeps the width and shortens
    // nothing else: 2732 x 2048 gives 1280 * 2048 / 2732 = 959.5, truncated to 959. A wider one
    // keeps the height: 2436 x 1125 gives 800 * 2436 / 1125 = 1732.3, so 1732. A size of 0 x 0
    // falls back to the reference instead of dividing by zero.
    const struct
    {
        int32_t width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {2048, 1536, 1280, 960}, {2732, 2048, 1280, 959}, {2436, 1125, 1732, 800},
        {1920, 1200, 1280, 800}, {1280, 800, 1280, 800},   {0, 0, 1280, 800},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        FakeScreen::width = c.width;
        FakeScreen::height = c.height;
        // Awake is called again by hand so that one manager works out its size anew for each row.
        // It ran once already when GetInstance created the manager.
        manager->Awake();
        EXPECT_EQ(manager->screenWidth, c.expectedWidth);
        EXPECT_EQ(manager->screenHeight, c.expectedHeight);
    }

    // The options: absent, then set (the resolution read at the start is halved once, truncated).
    const cv::Str lowFrameRate = CV_LIT(Game::FlowNames::kLowFrameRateKey);
    const cv::Str lowResolution = CV_LIT(Game::FlowNames::kLowResolutionKey);
    VexraEngine::PlayerPrefs::DeleteKey(lowFrameRate);
    VexraEngine::PlayerPrefs::DeleteKey(lowResolution);
    // Each ApplyResolution starts from this stored value and leaves it as it is. That is why the
    // two low-resolution calls below both ask for 1218 x 562, where halving the previous result
    // would give 609 x 281 the second time.
    manager->screenResolution = VexraEngine::Resolution{2436, 1125, 60};
    manager->ApplyFrameRate();
    manager->ApplyResolution();
    EXPECT_EQ(FakeScreen::frameRate, 60);
    VexraEngine::PlayerPrefs::SetInt(lowFrameRate, 1);
    VexraEngine::PlayerPrefs::SetInt(lowResolution, 1);
    manager->ApplyFrameRate();
    manager->ApplyResolution();
    manager->ApplyResolution();
    EXPECT_EQ(FakeScreen::frameRate, 30);
    EXPECT_EQ(FakeScreen::resolutions,
              (std::vector<std::pair<int32_t, int32_t>>{{2436, 1125}, {1218, 562}, {1218, 562}}));
    // The preferences outlive the test, so the two options are deleted again. A later test would
    // otherwise run at 30 frames a second and half the resolution.
    VexraEngine::PlayerPrefs::DeleteKey(lowFrameRate);
    VexraEngine::PlayerPrefs::DeleteKey(lowResolution);
}

TEST_F(GameSceneManagerTest, GetInstanceMakesOneKeptManagerWithTheInactiveFadeQuadFirst)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GameSceneManager::GetInstance(), manager);
    EXPECT_EQ(Utf8Of(manager->get_gameObject()->get_name()), Utf8(Game::FlowNames::kManagerObject));
    // An ASSERT and not an EXPECT, because FadeQuadOf below takes child 0 without checking that
    // there is one.
    ASSERT_EQ(manager->get_transform()->get_childCount(), 1);
    EXPECT_FALSE(FadeQuadOf(manager)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(manager->IsFadeQuadVisible());
    // Awake ran: the UI masks come from the layer names, the scene object is kept across loads.
    EXPECT_EQ(manager->uiMaskUnlocked, (1 << kUiA) | (1 << kUiB));
    // Locking the UI drops layer kUiA and keeps kUiB: 288 becomes 256. Controls on the second
    // layer thus still get events while the rest is locked.
    EXPECT_EQ(manager->uiMaskLocked, 1 << kUiB);
    GameObject* native = static_cast<GameObject*>(Native(manager->get_gameObject()));
    EXPECT_EQ(TransformOf(native).GetSceneInternal(), &GetRuntimeSceneManager().GetDontDestroyOnLoadScene());

    // A destroyed manager is not handed out again: the next call makes a new one.
    DestroyObject(native);
    GameSceneManager* second = GameSceneManager::GetInstance();
    EXPECT_NE(second, manager);
    EXPECT_FALSE(cv::Ref<GameSceneManager>(second).IsNull());
}

TEST_F(GameSceneManagerTest, ThePrefabsPathMissingLogsItAndGivesNull)
{
    // The manager is made before the capture starts, so that nothing logged during its creation is
    // counted.
    GameSceneManager* manager = GameSceneManager::GetInstance();
    LogCapture log;
    EXPECT_EQ(manager->InstantiateResource(nullptr, cv::Str("Flow/Nothing")), nullptr);
    // Asks for the same path through the second entry point. The single log line expected below
    // therefore shows that both calls share one memory of the paths already reported.
    EXPECT_EQ(manager->InstantiateResourceAtRoot(cv::Str("Flow/Nothing")), nullptr);
    EXPECT_EQ(log.CountOf("GameSceneManager: no prefab at the resource path \"Flow/Nothing\"."), 1u) << "once a path";
    // The busy indicator tolerates its missing prefab: nothing is shown, the flags still change.
    manager->SetProcessing(true);
    EXPECT_TRUE(manager->IsProcessing());
}

// A kit panel adds its canvas, which needs a RectTransform, when it is first enabled: the copy's
// panel objects take theirs when the copy is made, so the transforms handed out of an inactive copy
// stay alive when it is shown (the replaced Transform used to die with every reference to it).
TEST_F(GameSceneManagerTest, AnInactiveCopysTransformsOutliveItsFirstShowing)
{
    GameObject* element = MakeGameObject("Element");
    GameObject* inner = MakeGameObject("Inner", &TransformOf(element));
    MakeGameObject("Plain", &TransformOf(element));
    // Deactivated before the panels are added, so that neither panel is enabled on the prefab
    // itself. An active element would get its canvas and RectTransform here, and the copy would no
    // longer show that the copying gives them.
    element->Deactivate();
    AddScript<NGUI::UIPanel>(element);
    AddScript<NGUI::UIPanel>(inner);
    AddPrefab(u"Flow/PanelElement", element);
    GameSceneManager* manager = GameSceneManager::GetInstance();
    VexraEngine::Transform* copy = manager->InstantiateResource(nullptr, cv::Str("Flow/PanelElement"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->get_childCount(), 2);
    VexraEngine::Transform* innerCopy = copy->GetChild(0);
    VexraEngine::Transform* plainCopy = copy->GetChild(1);
    // Checked while the copy is still inactive: the panel objects have their RectTransform from
    // the copying and not from their first enabling. The same transforms are then compared again
    // after SetActive to show that none was replaced.
    EXPECT_NE(cv::As<VexraEngine::RectTransform>(copy), nullptr);
    EXPECT_NE(cv::As<VexraEngine::RectTransform>(innerCopy), nullptr);
    EXPECT_EQ(cv::As<VexraEngine::RectTransform>(plainCopy), nullptr) << "an object without a panel keeps its Transform";
    copy->get_gameObject()->SetActive(true);
    ASSERT_FALSE(cv::Ref<VexraEngine::Transform>(copy).IsNull());
    EXPECT_FALSE(cv::Ref<VexraEngine::Transform>(innerCopy).IsNull());
    EXPECT_EQ(copy->get_gameObject()->get_transform(), copy);
    EXPECT_EQ(copy->GetChild(0), innerCopy);
    EXPECT_NE(copy->get_gameObject()->GetComponent<VexraEngine::Canvas>(), nullptr);
    DestroyObject(static_cast<GameObject*>(Native(copy->get_gameObject())));
}

TEST_F(GameSceneManagerTest, TheLoadingCoverWaitsForTheSessionThenShowsOnePicture)
{
    GameObject* cover = MakeGameObject("Cover");
    GameObject* pictures = MakeGameObject("Pictures", &TransformOf(cover));
    for (int i = 0; i < 3; ++i)
        MakeGameObject(("Picture" + std::to_string(i)).c_str(), &TransformOf(pictures));
    AddPrefab(Game::FlowNames::kLoadingCoverPrefab, cover);
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // Player id 0 stands for a session that is not ready. In that state ShowLoadingCover makes no
    // cover, which the null check below relies on.
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    manager->ShowLoadingCover(true);
    EXPECT_EQ(manager->loadingCover, nullptr) << "nothing before the session is ready";

    Game::ServerSession::get_Instance()->SetPlayerId(42);
    manager->ShowLoadingCover(true);
    VexraEngine::Transform* shown = manager->loadingCover;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->get_parent(), manager->get_transform());
    EXPECT_EQ(shown->get_gameObject()->get_layer(), 12);
    EXPECT_FLOAT_EQ(shown->get_localPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(shown->get_localScale().x, 0.0025f);
    EXPECT_TRUE(shown->get_gameObject()->get_activeSelf());
    // Only the number of visible pictures is checked, not which one it is, so the test holds for
    // whatever picture is chosen.
    int active = 0;
    for (int i = 0; i < 3; ++i)
        active += shown->GetChild(0)->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    // This cover carries no panel, so hiding takes effect inside the call and no frame has to be
    // stepped. A cover with a panel fades out over several frames instead.
    manager->ShowLoadingCover(false);
    EXPECT_EQ(manager->loadingCover, shown) << "made once";
    EXPECT_FALSE(shown->get_gameObject()->get_activeSelf());
    // The session is a singleton that later tests share, so it goes back to having no player.
    Game::ServerSession::get_Instance()->SetPlayerId(0);
}

// Panel fades at 60 and 4 frames a second: in from 0 at the speed after the delay, to 1 exactly;
// out to 0, then back at 1 and deactivated; the panel's renderers follow its alpha.
TEST_F(GameSceneManagerTest, PanelsFadeInAndOutAtTheirSpeedAfterTheirDelay)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    GameObject* panelObject = MakeGameObject("Panel");
    GameObject* widget = MakeQuad("Widget", &TransformOf(panelObject));
    auto* panel = AddScript<NGUI::UIPanel>(panelObject);
    auto* renderer = static_cast<VexraEngine::Renderer*>(Wrap(widget->QueryComponent<MeshRenderer>()));
    const int32_t color = VexraEngine::Shader::PropertyToID(cv::Str("_Color"));
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        // Rounded and not cast, because 1 / (1 / 60) may land just below 60 in floating point and
        // a cast would then give 59.
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        auto step = [&] { Step(seconds); };
        // The frame length changes between the two passes. The warm-up lets the time manager's
        // delta settle on the new length before the first fade reads it.
        Warm(seconds);
        struct Case
        {
            int32_t speed;
            float delay;
            double seconds;  // the whole fade
        };
        // The speed is alpha per second, so speed 1 takes 1 s and speed 4 takes 0.25 s. With speed
        // 2 and a delay of 0.5 s the whole fade is 0.5 + 0.5 = 1 s. At 0.25 s a frame, speed 4
        // reaches 1 in its very first step.
        for (const Case& c : {Case{1, 0.0f, 1.0}, Case{4, 0.0f, 0.25}, Case{2, 0.5f, 1.0}})
        {
            SCOPED_TRACE(c.speed);
            // The fade-in has to switch the panel's object on itself, so each case starts with it
            // off.
            panelObject->Deactivate();
            Game::PlayRoutine* in = GameSceneManager::FadeInPanelRoutine(panel, c.speed, c.delay);
            manager->StartCoroutine(in);
            EXPECT_TRUE(panelObject->IsActive());
            // From 0: its first step (in the start) already raised it, unless it waits first.
            const float first = c.delay > 0.0f ? 0.0f : static_cast<float>(c.speed * seconds);
            EXPECT_NEAR(panel->get_alpha(), first, 1e-6);
            EXPECT_NEAR(renderer->get_material()->GetColorImpl(color).a, first, 1e-6);
            const int frames = RunToEnd(in, step, 1000);
            EXPECT_NEAR(frames, c.seconds * perSecond, 1);
            EXPECT_EQ(panel->get_alpha(), 1.0f);
            EXPECT_EQ(renderer->get_material()->GetColorImpl(color).a, 1.0f);

            Game::PlayRoutine* out = GameSceneManager::FadeOutPanelRoutine(panel, c.speed, c.delay);
            manager->StartCoroutine(out);
            std::vector<float> alphas;
            // Records the renderer's alpha after each frame, including the frame in which the
            // routine hides the panel and sets its alpha back to 1.
            for (int i = 0; i < 1000 && !out->IsFinished(); ++i)
            {
                step();
                alphas.push_back(renderer->get_material()->GetColorImpl(color).a);
            }
            EXPECT_NEAR(static_cast<double>(alphas.size()), c.seconds * perSecond, 1);
            EXPECT_FALSE(panelObject->IsActive());
            EXPECT_EQ(panel->get_alpha(), 1.0f) << "ready for the next showing";
            // The bound i + 1 < size leaves out the last entry. That one was taken after the alpha
            // had gone back to 1, so it is higher than its predecessor by design.
            for (size_t i = 1; i + 1 < alphas.size(); ++i)
                EXPECT_LE(alphas[i], alphas[i - 1]) << i;
        }
        // Out on a panel already at 0: on its first frame back at 1 and hidden.
        panelObject->Activate();
        panel->set_alpha(0.0f);
        Game::PlayRoutine* none = GameSceneManager::FadeOutPanelRoutine(panel, 1, 0.0f);
        // Stepped directly and not through StartCoroutine, so the result of the very first step is
        // visible: false means that the routine ended without waiting a frame.
        EXPECT_FALSE(none->MoveNext());
        EXPECT_FALSE(panelObject->IsActive());
        EXPECT_EQ(panel->get_alpha(), 1.0f);
    }
}

// The loading cover with a panel fades in when shown and out when hidden; a hide during the
// fade-in stops it, so the cover ends hidden instead of the two fades fighting.
TEST_F(GameSceneManagerTest, TheLoadingCoversPanelFadesAndAQuickHideWins)
{
    GameObject* cover = MakeGameObject("Cover");
    GameObject* pictures = MakeGameObject("Pictures", &TransformOf(cover));
    MakeQuad("Picture", &TransformOf(pictures));
    AddScript<NGUI::UIPanel>(cover);
    AddPrefab(Game::FlowNames::kLoadingCoverPrefab, cover);
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // A player id other than 0 makes the session ready; without it no cover would be made and
    // there would be no panel to fade.
    Game::ServerSession::get_Instance()->SetPlayerId(42);
    Warm(1.0 / 60.0);
    manager->ShowLoadingCover(true);
    ASSERT_NE(manager->loadingCover, nullptr);
    auto* panel = manager->loadingCover->GetComponent<NGUI::UIPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(manager->loadingCover->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(panel->get_alpha(), 1.0f / 60.0f, 1e-6) << "from 0, one frame's step in the start";
    // One step ran inside ShowLoadingCover, so after 30 more the alpha is 31 / 60 = 0.517. The
    // fade-out then starts from there at the same speed, which gives the 31 frames expected below.
    for (int i = 0; i < 30; ++i)
        Step(1.0 / 60.0);
    EXPECT_NEAR(panel->get_alpha(), 0.5f, 0.02f) << "half a second of a one-second fade";
    manager->ShowLoadingCover(false);
    int frames = 0;
    for (; frames < 200 && manager->loadingCover->get_gameObject()->get_activeSelf(); ++frames)
        Step(1.0 / 60.0);
    EXPECT_NEAR(frames, 31, 2) << "out from where the fade-in stood";
    // A further second of frames. A fade-in that had survived the hide needs at most that long to
    // show itself, by raising the alpha or switching the cover on again.
    for (int i = 0; i < 60; ++i)
        Step(1.0 / 60.0);
    EXPECT_FALSE(manager->loadingCover->get_gameObject()->get_activeSelf()) << "no fade-in left running";
    EXPECT_EQ(panel->get_alpha(), 1.0f);
    Game::ServerSession::get_Instance()->SetPlayerId(0);
}

// The start-up check sends the report (request 1225, value 0) once the session is ready and only
// on the scenes of build index 1 and 2.
TEST_F(GameSceneManagerTest, TheStartupCheckReportsOnScenesOneAndTwoOfAReadySession)
{
    BuildIndexOverride buildIndex;
    Game::ServerRequestManager::ResetForTests();
    // An address (nothing listens): a blocking request is then made and held in the pending table.
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = cv::Str("127.0.0.1:9");
    GameSceneManager* manager = GameSceneManager::GetInstance();
    struct Case
    {
        // The build index of the scene, the session's player (0 for not ready) and the number of
        // reports expected. The row {2, 0, 0} has the right scene and fails on the session alone;
        // the rows for scenes 0 and 3 fail on the scene alone.
        int32_t buildIndex;
        int64_t playerId;
        int32_t reports;
    };
    for (const Case& c : {Case{1, 42, 1}, Case{2, 42, 1}, Case{0, 42, 0}, Case{3, 42, 0}, Case{2, 0, 0}})
    {
        SCOPED_TRACE(c.buildIndex);
        SCOPED_TRACE(c.playerId);
        // Without this the requests of earlier rows would still be in the pending table and be
        // counted again.
        Game::ServerClient::Instance()->ClearPending();
        BuildIndexOverride::index = c.buildIndex;
        Game::ServerSession::get_Instance()->SetPlayerId(c.playerId);
        manager->RunStartupCheck();
        // The flag is set even in the rows that send nothing. The test does not clear it between
        // rows, yet the second row reports again, so the flag does not hold back a direct call of
        // RunStartupCheck.
        EXPECT_TRUE(manager->startupCheckDone);
        cv::List<Game::ServerRequest*>* sent = Game::ServerClient::Instance()->FindPendingByCode(1225);
        // FindPendingByCode is expected to give an empty list, not null, when nothing is pending.
        // The rows with no reports depend on that for their count of 0.
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->get_Count(), c.reports);
    }
    Game::ServerClient::Instance()->ClearPending();
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    Game::ServerRequestManager::ResetForTests();
}

// A scene change tells the user profile the scene's number: the five numbered scenes 1 to 5 (the
// title first, home second: the numbers the profile's state texts give them), the loading scene
// and any other name 0; the profile reports whether it changed.
TEST_F(GameSceneManagerTest, TheSceneChangeTellsTheUserProfileTheScenesNumber)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // Rows pair a scene name with its number. "Tutorial", the loading scene and a made-up name
    // share 0, so a number of 0 does not identify a scene.
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"Title", 1}, {u"Home", 2}, {u"Field", 3}, {u"Battle", 4}, {u"Event", 5}, {u"Tutorial", 0},
        {Game::FlowNames::kLoadingScene, 0}, {u"Nowhere", 0}};
    EXPECT_EQ(Utf8(Game::FlowNames::kTitleScene), Utf8(Game::FlowNames::kScene1));
    for (const auto& [name, number] : cases)
    {
        SCOPED_TRACE(Utf8(name));
        cv::Str scene = cv::Str(Utf8(name).c_str());
        EXPECT_EQ(GameSceneManager::SceneNumber(scene), number);
        // Only the numbered scenes have a state text to compare with; 0 covers several names.
        if (number != 0)
        {
            EXPECT_EQ(Utf8Of(Game::UserProfile::StateText(number)), Utf8(name));
        }
        // The profile is read right after the call with no frame stepped, so the number must be
        // written inside ChangeScene and not at the end of some fade.
        manager->ChangeScene(scene, true, nullptr);
        EXPECT_EQ(profile->GetCurrentScene(), number);
    }
    EXPECT_EQ(GameSceneManager::SceneNumber(cv::Str()), 0);
    // The last row left the profile at 0, so the first call with 3 is a change and the second is
    // not.
    EXPECT_TRUE(profile->SetCurrentScene(3));
    EXPECT_FALSE(profile->SetCurrentScene(3)) << "unchanged";
}

// Leaving the title: only on the title while requests can go; scene 2, or scene 4 for a signed-in
// player in play mode 1 whose game data is set up and not complete; a stored account still being
// restored waits; one not signed in resets the player state and both containers first.
TEST_F(GameSceneManagerTest, ProceedFromTitlePicksTheSceneByTheSessionAndTheProfile)
{
    BuildIndexOverride buildIndex;
    // Each row sets what ProceedFromTitle reads and names the outcome: the scene it should change
    // to, or null when it should stay on the title, and how often the two containers are reset.
    struct Case
    {
        const char* what;
        int32_t buildIndex;
        bool connectionRequired;
        int32_t accountKind;
        int64_t sessionPlayer;  // 0: the session is not ready
        int64_t profilePlayer;
        int32_t playMode;
        bool containerSetUp, complete;
        const char16_t* target;  // null: no scene change
        int32_t resets;
    };
    // The first two rows are stopped before any session data counts. "being restored" and "not
    // signed in" both have an account and no ready session. The profile's player tells them apart:
    // 42 means wait, 0 means reset the state and go to scene 2.
    const Case cases[] = {
        {"not on the title", 2, false, 1, 42, 42, 1, true, false, nullptr, 0},
        {"requests cannot go", 0, true, 1, 42, 42, 1, true, false, nullptr, 0},
        {"no account", 0, false, 0, 0, 0, 0, false, false, Game::FlowNames::kScene2, 0},
        {"a player in mode 1 set up", 0, false, 1, 42, 42, 1, true, false, Game::FlowNames::kScene4, 0},
        {"complete", 0, false, 1, 42, 42, 1, true, true, Game::FlowNames::kScene2, 0},
        {"not set up", 0, false, 1, 42, 42, 1, false, false, Game::FlowNames::kScene2, 0},
        {"another mode", 0, false, 1, 42, 42, 2, true, false, Game::FlowNames::kScene2, 0},
        {"being restored", 0, false, 1, 0, 42, 1, true, false, nullptr, 0},
        {"not signed in", 0, false, 1, 0, 0, 1, true, false, Game::FlowNames::kScene2, 1},
    };
    GameSceneManager* manager = GameSceneManager::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::ServerRequestManager::ResetForTests();
        Game::GameDataContainer* container = Game::GameDataContainer::get_Instance();
        container->flag = c.containerSetUp;
        container->complete = c.complete;
        // The counters would otherwise add up over the rows; set to 0, each expectation is about
        // this row's call alone.
        container->resets = 0;
        Game::SecondDataContainer::get_Instance()->resets = 0;
        BuildIndexOverride::index = c.buildIndex;
        Game::ServerRequestManager::GetInstance()->connectionRequired = c.connectionRequired;
        Game::ServerSession* session = Game::ServerSession::get_Instance();
        session->record->loginType = c.accountKind;
        session->SetPlayerId(c.sessionPlayer);
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        // A profile that has not been loaded may have no level info, and the lines below write
        // into its record.
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->levelInfo->record->PlayerId = c.profilePlayer;
        profile->levelInfo->record->StateCode = c.playMode;
        // No frame is stepped in this test, so the change started by the previous row is still in
        // its fade. It is stopped, the flag cleared and the name set back to the title; otherwise
        // the next call would meet a change already under way.
        manager->StopAllCoroutines();
        manager->isTransitioning = false;
        manager->currentSceneName = cv::Str(CV_LIT(Game::FlowNames::kTitleScene));

        manager->ProceedFromTitle();
        const std::string expected = Utf8(c.target != nullptr ? c.target : Game::FlowNames::kTitleScene);
        EXPECT_TRUE(manager->currentSceneName == cv::Str(expected.c_str())) << expected;
        EXPECT_EQ(manager->isTransitioning, c.target != nullptr) << "through the fade";
        EXPECT_EQ(container->resets, c.resets);
        EXPECT_EQ(Game::SecondDataContainer::get_Instance()->resets, c.resets);
    }
    // The last row started a change as well. It is ended here, and the shared session and request
    // manager go back to their signed-out state for the tests that follow.
    manager->StopAllCoroutines();
    manager->isTransitioning = false;
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    Game::ServerSession::get_Instance()->record->loginType = 0;
    Game::ServerRequestManager::ResetForTests();
}

TEST_F(GameSceneManagerTest, TheSceneChangeFadeWritesOneColourAFrameThenLoadsTheLoadingScene)
{
    // Both frame lengths cover a fade of one second: 60 colours at 1/60 s and 4 at 0.25 s.
    for (const auto& [seconds, colours] : {std::pair{1.0 / 60.0, 60}, std::pair{0.25, 4}})
    {
        SCOPED_TRACE(seconds);
        // Each pass works with a manager of its own, because the previous one was destroyed at the
        // end of the last pass.
        GameSceneManager::SetInstance(nullptr);
        s_Loads.clear();
        GameSceneManager* manager = GameSceneManager::GetInstance();
        Warm(seconds);
        // This target is replaced by the next call. The second request starts no fade but its
        // scene name counts, which is why kScene2 is the current scene at the end and there is one
        // load in the list.
        manager->ChangeScene(cv::Str("Battle"), false, nullptr);
        manager->ChangeScene(CV_LIT(kScene2), false, nullptr);  // the same frame: no second fade
        EXPECT_TRUE(manager->isTransitioning);
        EXPECT_TRUE(manager->IsFadeQuadVisible());
        const std::vector<float> alphas = FadeUntilLoad(manager, seconds, 100);
        ASSERT_EQ(alphas.size(), static_cast<size_t>(colours));
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_NEAR(alphas[i], static_cast<float>((i + 1) * seconds), 1e-4) << i;
        ASSERT_EQ(s_Loads, std::vector<std::string>{Utf8(Game::FlowNames::kLoadingScene)});
        EXPECT_EQ(Utf8Of(manager->currentSceneName), Utf8(kScene2));
        // Asking for the loading scene is not the end of the change. The flag stays set until the
        // enter fade starts or the load fails.
        EXPECT_TRUE(manager->isTransitioning);
        EXPECT_TRUE(manager->overlayVisible);
        EXPECT_EQ(Utf8Of(manager->overlayName), Utf8(kScene2));
        DestroyObject(Native(manager->get_gameObject()));
    }
}

TEST_F(GameSceneManagerTest, WithoutAFadeQuadTheSceneChangeStillRunsItsFadeTimeAndLoads)
{
    // A bundle without the fade quad's prefab: the manager is made without its first child.
    SetGameManager(kResourceManager, nullptr);
    // The engine's slot was emptied first, so it does not point at the deleted manager for a
    // moment. The new, empty one is stored in m_Resources, which lets TearDown delete it in the
    // usual way.
    Object::Delete(m_Resources);
    m_Resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, m_Resources);
    LogCapture log;
    GameSceneManager* manager = GameSceneManager::GetInstance();
    EXPECT_EQ(manager->get_transform()->get_childCount(), 0);
    EXPECT_FALSE(manager->IsFadeQuadVisible());
    Warm(0.25);
    manager->ChangeScene(CV_LIT(kScene2), false, nullptr);
    // Ten frames of 0.25 s are more than the one-second fade needs, so the loop ends by the load
    // when all goes well and by its bound when it does not.
    for (int i = 0; i < 10 && s_Loads.empty(); ++i)
        Step(0.25);
    EXPECT_EQ(s_Loads, std::vector<std::string>{Utf8(Game::FlowNames::kLoadingScene)});
    EXPECT_EQ(log.CountOf("Transform child out of bounds"), 0u);
}

TEST_F(GameSceneManagerTest, ACallbackThatRaisesEndsTheChangeWithoutBlockingTheNext)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    Warm(0.25);
    // The callback is the one ChangeScene runs after its fade. It raises before the loading scene
    // is asked for, so the list of loads must stay empty.
    manager->ChangeScene(CV_LIT(kScene2), false, cv::Delegate<void()>::FromLambda([] {
        cv::ThrowByName("System", "InvalidOperationException", "the screen is gone");
    }));
    {
        LogCapture log;
        // Six frames of 0.25 s are 1.5 s, enough to get through the one-second fade and reach the
        // callback.
        for (int i = 0; i < 6; ++i)
            Step(0.25);
        EXPECT_GE(log.Count(), 1u) << "the exception is logged";
    }
    EXPECT_TRUE(s_Loads.empty());
    EXPECT_FALSE(manager->isTransitioning);
    // If the failed change had left isTransitioning set, this request would start no fade and no
    // load would be recorded.
    manager->ChangeScene(CV_LIT(kScene2), false, nullptr);
    FadeUntilLoad(manager, 0.25, 10);
    EXPECT_EQ(s_Loads, std::vector<std::string>{Utf8(Game::FlowNames::kLoadingScene)});
}

namespace
{
// The engine's unused-asset unload, counted, with whether the fade quad was shown when it ran.
int s_Unloads = 0;
// The native object behind the manager's fade quad, set by the test before the unload can run. The
// recorder reads it at the moment of the call, because after the frame the quad is visible in
// either order of events.
GameObject* s_FadeQuad = nullptr;
bool s_QuadShownAtUnload = false;
ScriptingObject* RecordUnload()
{
    ++s_Unloads;
    s_QuadShownAtUnload = s_FadeQuad != nullptr && s_FadeQuad->IsActive();
    return nullptr;
}
}  // namespace

TEST_F(GameSceneManagerTest, TheEnterFadeWaitsForIdleRequestsThenFadesInAndUnlocks)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    NGUI::UICamera* events = MakeUiRoot();
    // The slot is swapped so that the unload can be counted; the old body is kept and goes back as
    // soon as the count has been read.
    const cv::InternalFunction unloadBody = kICallSlot_Resources_UnloadUnusedAssets.cached;
    ICallFn_Resources_UnloadUnusedAssets* unloader = &RecordUnload;
    kICallSlot_Resources_UnloadUnusedAssets.cached = reinterpret_cast<cv::InternalFunction>(unloader);
    s_Unloads = 0;
    s_FadeQuad = static_cast<GameObject*>(Native(FadeQuadOf(manager)->get_gameObject()));
    Warm(0.25);
    // Puts the manager in the state in which a scene is entered: a change under way and the UI
    // locked. The enter fade has to undo both.
    manager->isTransitioning = true;
    manager->SetUiLock(true);
    Game::ServerRequestManager::GetInstance()->busy = true;
    manager->StartSceneEnterFade();
    // The flag falls at once, before the waiting for requests begins, so a new change could be
    // asked for while the old scene's requests are still finishing.
    EXPECT_FALSE(manager->isTransitioning);
    for (int i = 0; i < 3; ++i)
        Step(0.25);
    EXPECT_FALSE(manager->IsFadeQuadVisible()) << "nothing happens while a request is under way";
    EXPECT_EQ(s_Unloads, 0);
    Game::ServerRequestManager::GetInstance()->busy = false;
    // This single frame notices that the requests are idle, unloads the assets, shows the quad and
    // takes the first fade step. The alpha read below is therefore 1 - 0.25 = 0.75 already.
    Step(0.25);
    EXPECT_EQ(s_Unloads, 1) << "once the requests are idle";
    EXPECT_FALSE(s_QuadShownAtUnload) << "the unused assets go before the fade starts";
    kICallSlot_Resources_UnloadUnusedAssets.cached = unloadBody;
    EXPECT_TRUE(manager->IsFadeQuadVisible());
    EXPECT_FLOAT_EQ(FadeAlpha(manager), 0.75f);
    EXPECT_FALSE(manager->fadeFinished);
    // Three more steps bring the alpha from 0.75 to 0, and the fourth leaves room for the routine
    // to hide the quad and give the UI back.
    for (int i = 0; i < 4; ++i)
        Step(0.25);
    EXPECT_TRUE(manager->fadeFinished);
    EXPECT_FALSE(manager->IsFadeQuadVisible());
    EXPECT_EQ(events->eventReceiverMask.m_Mask, manager->uiMaskUnlocked);
    // A black screen is refused during a change, shown otherwise.
    manager->isTransitioning = true;
    manager->ShowBlackScreen();
    EXPECT_FALSE(manager->IsFadeQuadVisible());
    manager->isTransitioning = false;
    manager->ShowBlackScreen();
    EXPECT_TRUE(manager->IsFadeQuadVisible());
    EXPECT_FLOAT_EQ(FadeAlpha(manager), 1.0f);
}

TEST_F(GameSceneManagerTest, TheLoaderActivatesOnceAtNineTenthsAndAsksForTheFadeInButForScene3)
{
    ICallFn_AsyncOperation_get_progress* progress = &RecordedProgress;
    ICallFn_AsyncOperation_set_allowSceneActivation* activation = &RecordActivation;
    const cv::InternalFunction progressBody = kICallSlot_AsyncOperation_get_progress.cached;
    const cv::InternalFunction activationBody = kICallSlot_AsyncOperation_set_allowSceneActivation.cached;
    ICallFn_AsyncOperation_get_isDone* isDone = &RecordedIsDone;
    const cv::InternalFunction isDoneBody = kICallSlot_AsyncOperation_get_isDone.cached;
    kICallSlot_AsyncOperation_get_progress.cached = reinterpret_cast<cv::InternalFunction>(progress);
    kICallSlot_AsyncOperation_set_allowSceneActivation.cached = reinterpret_cast<cv::InternalFunction>(activation);
    kICallSlot_AsyncOperation_get_isDone.cached = reinterpret_cast<cv::InternalFunction>(isDone);
    s_Done = false;
    s_AsyncGivesOperation = true;
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // The second half of each pair says whether the loader itself asks for the enter fade. For
    // kScene3 it does not, so isTransitioning stays set after the activation.
    for (const auto& [target, fadesIn] : {std::pair{kScene2, true}, std::pair{Game::FlowNames::kScene3, false}})
    {
        SCOPED_TRACE(Utf8(target));
        s_Loads.clear();
        s_Activations.clear();
        s_Progress = 0.0f;
        // The loader takes its target from the manager's current scene name, so this has to be set
        // before Start.
        manager->currentSceneName = cv::Str(Utf8(target).c_str());
        manager->isTransitioning = true;
        auto* loader = AddScript<Game::SceneLoader>(MakeGameObject("Loader"));
        loader->Update();
        EXPECT_TRUE(s_Loads.empty()) << "nothing before its start";
        loader->Start();
        EXPECT_EQ(s_Loads, std::vector<std::string>{Utf8(target)});
        // Just below the threshold: the one recorded value is the false that holds the scene back.
        // An asynchronous load in this engine stays at 0.9 until its activation is allowed, so
        // waiting for 1 would wait for good.
        s_Progress = 0.89f;
        loader->Update();
        EXPECT_EQ(s_Activations, std::vector<bool>{false});
        LogCapture log;
        s_Progress = 0.9f;
        // Three updates at the threshold must still give one activation and one log line.
        for (int i = 0; i < 3; ++i)
            loader->Update();
        EXPECT_EQ(s_Activations, (std::vector<bool>{false, true}));
        EXPECT_EQ(log.CountOf("SceneLoader: activating " + Utf8(target) + "."), 1u);
        EXPECT_EQ(manager->isTransitioning, !fadesIn) << "the enter fade clears the flag";
    }
    // The slots are shared by the whole process, so the engine's bodies go back after the last
    // loader has been updated.
    kICallSlot_AsyncOperation_get_progress.cached = progressBody;
    kICallSlot_AsyncOperation_set_allowSceneActivation.cached = activationBody;
    kICallSlot_AsyncOperation_get_isDone.cached = isDoneBody;
}

// The box a failed load shows: its text, and its OK kept for the test to press.
std::vector<std::string> s_Boxes;
// A strong handle on the delegate in s_BoxOk. A plain static pointer is not seen by the garbage
// collector, so without the handle the delegate could be collected before the test presses OK. The
// test frees it after the call.
uint32_t s_BoxOkHandle = 0;
cv::Delegate<void()>* s_BoxOk = nullptr;
// Takes the place of the game's dialog. It keeps the text and the confirm callback, shows nothing
// and returns null, so the test decides when OK is pressed.
System::Object* RecordBox(int32_t, cv::Str text, cv::Delegate<void()>* onConfirm, cv::Delegate<void()>*, cv::Str, cv::Str,
                          cv::Str, cv::Str)
{
    char* bytes = cv::StringToUTF8Malloc(text);
    s_Boxes.emplace_back(bytes);
    std::free(bytes);
    s_BoxOk = onConfirm;
    // Handle 0 stands for a box that came without a confirm callback.
    s_BoxOkHandle = onConfirm != nullptr ? cv::NewStrongHandle(cv::ObjectOf(onConfirm)) : 0;
    return nullptr;
}
int s_Quits = 0;
void RecordQuit() { ++s_Quits; }

// A load that fails after its activation (a damaged or missing scene file: done short of full
// progress, the loading scene still up) ends the change with one line and a box: its OK returns to
// the title, or, when the title itself failed, ends the game. It never waits on the loading scene.
TEST_F(GameSceneManagerTest, ALoadThatFailsEndsTheChangeWithABoxWhoseOkReturnsToTheTitleOrEndsTheGame)
{
    ICallFn_AsyncOperation_get_progress* progress = &RecordedProgress;
    ICallFn_AsyncOperation_get_isDone* isDone = &RecordedIsDone;
    ICallFn_Application_Quit* quit = &RecordQuit;
    ICallFn_AsyncOperation_set_allowSceneActivation* activation = &RecordActivation;
    const cv::InternalFunction activationBody = kICallSlot_AsyncOperation_set_allowSceneActivation.cached;
    kICallSlot_AsyncOperation_set_allowSceneActivation.cached = reinterpret_cast<cv::InternalFunction>(activation);
    const cv::InternalFunction progressBody = kICallSlot_AsyncOperation_get_progress.cached;
    const cv::InternalFunction isDoneBody = kICallSlot_AsyncOperation_get_isDone.cached;
    const cv::InternalFunction quitBody = kICallSlot_Application_Quit.cached;
    kICallSlot_AsyncOperation_get_progress.cached = reinterpret_cast<cv::InternalFunction>(progress);
    kICallSlot_AsyncOperation_get_isDone.cached = reinterpret_cast<cv::InternalFunction>(isDone);
    kICallSlot_Application_Quit.cached = reinterpret_cast<cv::InternalFunction>(quit);
    // From here on a box goes to RecordBox. The call to InstallUiHooks at the end of the test sets
    // the game's hooks again.
    Game::SetMessageDialogShower(&RecordBox);
    s_AsyncGivesOperation = true;
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // Two failing targets. Home logs its line and shows its box, and OK then loads the title. For
    // the title itself there is nothing to return to, so OK loads nothing and quits once.
    const struct
    {
        const char16_t* target;
        const char* line;
        const char* box;
        std::vector<std::string> loadsAfterOk;
        int quits;
    } cases[] = {
        {kScene2, "GameSceneManager: the scene Home could not be loaded; back to the title.", "scene.load_failed",
         {Utf8(Game::FlowNames::kTitleScene)}, 0},
        {Game::FlowNames::kTitleScene, "GameSceneManager: the scene Title could not be loaded; the game ends.",
         "scene.title_failed", {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.target));
        s_Boxes.clear();
        s_Quits = 0;
        s_Done = false;
        s_Progress = 0.0f;
        manager->currentSceneName = cv::Str(Utf8(c.target).c_str());
        manager->isTransitioning = true;
        auto* loader = AddScript<Game::SceneLoader>(MakeGameObject("Loader"));
        loader->Start();
        s_Progress = 0.9f;
        loader->Update();
        // The failure is looked for only after the activation, so the rest of the case would prove
        // nothing if this did not hold.
        ASSERT_TRUE(loader->activated);
        LogCapture log;
        loader->Update();
        EXPECT_TRUE(s_Boxes.empty()) << "nothing while the load is under way";
        // Done while the progress is still 0.9: this pair is how a failed load shows itself. A
        // load that succeeds replaces the scene and the loader with it, so the loader does not get
        // to see it.
        s_Done = true;
        // The loader is updated three times with the failure in view, to show that it reports once
        // and not in each frame.
        for (int i = 0; i < 3; ++i)
            loader->Update();
        EXPECT_EQ(log.CountOf(c.line), 1u) << log.Console();
        EXPECT_EQ(s_Boxes, std::vector<std::string>{c.box}) << "one box";
        EXPECT_FALSE(manager->isTransitioning) << "the change is over";
        // Leaves just the loads that OK causes for the comparison below; the loader's own request
        // is dropped.
        s_Loads.clear();
        ASSERT_NE(s_BoxOk, nullptr);
        // No frame is stepped after this, so the load of the title or the quit has to come
        // directly from the callback, without a fade or the loading scene.
        s_BoxOk->Invoke();
        cv::FreeHandle(s_BoxOkHandle);
        s_BoxOk = nullptr;
        EXPECT_EQ(s_Loads, c.loadsAfterOk);
        EXPECT_EQ(s_Quits, c.quits);
    }
    Game::InstallUiHooks();
    kICallSlot_AsyncOperation_set_allowSceneActivation.cached = activationBody;
    kICallSlot_AsyncOperation_get_progress.cached = progressBody;
    kICallSlot_AsyncOperation_get_isDone.cached = isDoneBody;
    kICallSlot_Application_Quit.cached = quitBody;
}

// The change waits a few frames after loading the loading scene for its loader to start: a loading
// scene that does not load (its file damaged or missing) ends the change with its line and box,
// whose OK returns to the title; one whose loader starts goes on as before.
TEST_F(GameSceneManagerTest, ALoadingSceneThatDoesNotLoadEndsTheChangeWithABox)
{
    Game::SetMessageDialogShower(&RecordBox);
    GameSceneManager* manager = GameSceneManager::GetInstance();
    const std::string line = "GameSceneManager: the scene Loading could not be loaded; back to the title.";
    // The order matters. The first pass sets loadingSceneStarted and the test does not clear it,
    // so the second pass also shows that a new change starts with the flag down.
    for (const bool loaderStarts : {true, false})
    {
        SCOPED_TRACE(loaderStarts ? "the loader starts" : "no loader");
        s_Boxes.clear();
        s_Loads.clear();
        Warm(0.25);
        manager->ChangeScene(CV_LIT(kScene2), false, nullptr);
        FadeUntilLoad(manager, 0.25, 10);
        ASSERT_EQ(s_Loads, std::vector<std::string>{Utf8(Game::FlowNames::kLoadingScene)});
        // Set by hand as the sign that the loader has started, because the recorded load brings up
        // no real loading scene.
        if (loaderStarts)
            manager->loadingSceneStarted = true;
        LogCapture log;
        // The bound is inclusive, which steps kLoadingSceneFrames + 1 frames: the whole time
        // allowed and the frame after it, in which the missing loader is reported.
        for (int32_t frame = 0; frame <= GameSceneManager::kLoadingSceneFrames; ++frame)
            Step(0.25);
        EXPECT_EQ(log.CountOf(line), loaderStarts ? 0u : 1u) << log.Console();
        EXPECT_EQ(s_Boxes, loaderStarts ? std::vector<std::string>{} : std::vector<std::string>{"scene.load_failed"});
        EXPECT_EQ(manager->isTransitioning, loaderStarts) << "the change is over only when it failed";
        if (!loaderStarts)
        {
            // The quad was left black by the fade. It has to go, or it would cover the box.
            EXPECT_FALSE(manager->IsFadeQuadVisible());
            ASSERT_NE(s_BoxOk, nullptr);
            s_Loads.clear();
            s_BoxOk->Invoke();
            cv::FreeHandle(s_BoxOkHandle);
            s_BoxOk = nullptr;
            EXPECT_EQ(s_Loads, std::vector<std::string>{Utf8(Game::FlowNames::kTitleScene)});
        }
        // In the first pass the change is still open. Without this the second pass would ask for a
        // scene during a change and get no fade.
        manager->isTransitioning = false;
    }
    Game::InstallUiHooks();
}

TEST_F(GameSceneManagerTest, ALoaderWhoseSceneTheBuildDoesNotListLogsItAndWaits)
{
    kICallSlot_SceneManager_LoadSceneAsyncNameIndexInternal.cached = m_LoadBody;  // the engine's load
    GameSceneManager* manager = GameSceneManager::GetInstance();
    manager->currentSceneName = cv::Str("NotInTheBuild");
    manager->isTransitioning = true;
    auto* loader = AddScript<Game::SceneLoader>(MakeGameObject("Loader"));
    LogCapture log;
    loader->Start();
    // The engine's load gives no operation for a scene it does not know. The updates that follow
    // must put up with the null.
    EXPECT_EQ(loader->loadOperation, nullptr);
    // The message comes from the load itself, so the test looks for the scene's name in it and
    // does not tie itself to the wording.
    bool named = false;
    for (const CapturedMessage& message : log.Messages())
        named = named || message.message.find("NotInTheBuild") != std::string::npos;
    EXPECT_TRUE(named) << log.Console();
    for (int i = 0; i < 3; ++i)
        loader->Update();
    EXPECT_TRUE(manager->isTransitioning) << "no activation, no enter fade";
}

TEST_F(GameSceneManagerTest, TheUiLockPicksTheEventMaskFromLockOverrideAndGuide)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    NGUI::UICamera* events = MakeUiRoot();
    // Before the first lock or unlock the kit's own default is in place, so the manager does not
    // touch the mask just by existing.
    EXPECT_EQ(events->eventReceiverMask.m_Mask, NGUI::UICamera::kEveryLayer);
    // Static, so the lambda below can read it without a capture and the test can still change it
    // between cases.
    static bool s_Guide = false;
    Game::FlowScreenLink link;
    link.isGuideVisible = [] { return s_Guide; };
    Game::FlowScreenLink::Set(link);
    const int32_t unlocked = manager->uiMaskUnlocked, locked = manager->uiMaskLocked;
    // The mask and IsUiLocked are separate answers. A visible guide puts the locked mask on the
    // camera but IsUiLocked stays false, even when a lock was asked for. The override has the last
    // word the other way: with it set, a request to unlock still leaves the UI locked.
    const struct
    {
        const char* name;
        bool override, lock, guide;
        const char16_t* guideParameter;  // null: the default (1)
        int32_t expectedMask;
        bool expectedLocked;
    } cases[] = {
        {"free", false, false, false, nullptr, unlocked, false},
        {"locked", false, true, false, nullptr, locked, true},
        {"the override keeps the lock", true, false, false, nullptr, locked, true},
        {"a visible guide locks", false, false, true, nullptr, locked, false},
        {"a lock under a guide does not count", false, true, true, nullptr, locked, false},
        {"the guide parameter at 0", false, false, true, u"0", unlocked, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::ModelTable::get_Instance()->SetLocked(CV_LIT(Game::FlowNames::kGuideLocksUi),
                                                    c.guideParameter != nullptr ? cv::Str(cv::NewString(c.guideParameter, 1))
                                                                                : cv::Str("1"));
        s_Guide = c.guide;
        // The override goes first, so that the lock call after it is judged by this row's override
        // and not by the previous row's.
        manager->SetUiLockOverride(c.override);
        manager->SetUiLock(c.lock);
        EXPECT_EQ(events->eventReceiverMask.m_Mask, c.expectedMask);
        EXPECT_EQ(manager->IsUiLocked(), c.expectedLocked);
    }
    // The busy flags drive the override: one operation ending keeps the indicator's lock.
    manager->SetUiLockOverride(false);
    manager->SetUiLock(false);
    s_Guide = false;
    // Two flags are raised and one falls. The lock must hold until the second falls as well, so
    // ending one operation cannot free the UI under another.
    manager->SetProcessing(true);
    manager->SetCommunicating(true);
    manager->SetCommunicating(false);
    EXPECT_EQ(events->eventReceiverMask.m_Mask, locked);
    manager->SetProcessing(false);
    EXPECT_EQ(events->eventReceiverMask.m_Mask, unlocked);
}

TEST_F(GameSceneManagerTest, TheMainCameraIsRestrictedOnceAndRestored)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // The restricted mask is worked out in Start, which is called by hand because this test runs
    // no engine frame that would do it.
    manager->Start();
    EXPECT_EQ(manager->restrictedCullingMask, (1 << kScenery) | (1 << kGroundA) | (1 << kGroundB));
    GameObject* cameraObject = MakeGameObject("Main Camera");
    cameraObject->SetTag(kMainCameraTag);
    auto* camera = static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*cameraObject, Camera::GetClassTypeStatic())));
    camera->set_cullingMask(0x7);
    manager->RestoreMainCamera();
    EXPECT_EQ(camera->get_cullingMask(), 0x7) << "nothing saved yet";
    // Called twice on purpose. The second call must not save the mask again, or the restricted
    // mask would replace 0x7 as the one to restore.
    manager->RestrictMainCamera();
    manager->RestrictMainCamera();
    EXPECT_EQ(camera->get_cullingMask(), manager->restrictedCullingMask);
    manager->RestoreMainCamera();
    EXPECT_EQ(camera->get_cullingMask(), 0x7);
}

TEST_F(GameSceneManagerTest, TheCameraEffectsRampAndTheScreenEffectFades)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    GameObject* cameraObject = MakeGameObject("Main Camera");
    cameraObject->SetTag(kMainCameraTag);
    AddComponent(*cameraObject, Camera::GetClassTypeStatic());
    auto* cameraEffect = AddScript<Game::CameraEffect>(cameraObject);
    auto* mainScreenEffect = AddScript<Game::ScreenEffect>(cameraObject);
    NGUI::UICamera* events = MakeUiRoot();
    auto* uiScreenEffect = AddScript<Game::ScreenEffect>(static_cast<GameObject*>(Native(events->get_gameObject())));
    Warm(1.0 / 60.0);

    // Up: 3 reached at 8 a second (0.375 s: 23 frames at 60 a second, the first in the call).
    manager->SetCameraEffect(true);
    // Starts at 1 because SetCameraEffect takes the first step inside the call. At 8 a second a
    // frame adds 8 / 60 = 0.133: 22 steps give 2.93, and the 23rd is clipped to 3.
    int frames = 1;
    for (; frames < 40 && cameraEffect->strength < 3.0f; ++frames)
        Step(1.0 / 60.0);
    EXPECT_EQ(frames, 23);
    EXPECT_FLOAT_EQ(cameraEffect->strength, 3.0f);
    EXPECT_TRUE(cameraEffect->get_enabled());
    manager->SetCameraEffect(false);
    // The way down takes as many steps as the way up, and the frames here leave one to spare for
    // switching the effect off.
    for (int i = 0; i < 24; ++i)
        Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(cameraEffect->strength, 0.0f);
    EXPECT_FALSE(cameraEffect->get_enabled());

    // The screen effect: the main camera's off (the option is not set), the UI camera's at 1
    // after one frame, then falling by 5 a second, and disabled.
    mainScreenEffect->set_enabled(true);
    uiScreenEffect->set_enabled(false);
    manager->PlayScreenEffect(0.0f, 1.0f);
    EXPECT_FALSE(mainScreenEffect->get_enabled());
    EXPECT_FALSE(uiScreenEffect->get_enabled()) << "one frame first";
    Step(1.0 / 60.0);
    EXPECT_TRUE(uiScreenEffect->get_enabled());
    EXPECT_FLOAT_EQ(uiScreenEffect->strength, 1.0f);
    std::vector<float> strengths;
    for (int i = 0; i < 20 && uiScreenEffect->get_enabled(); ++i)
    {
        Step(1.0 / 60.0);
        strengths.push_back(uiScreenEffect->strength);
    }
    EXPECT_FALSE(uiScreenEffect->get_enabled());
    // Twelve falling strengths (1 - 5/60 down to 1/12), then the frame that disables it writes none.
    ASSERT_EQ(strengths.size(), 13u);
    EXPECT_NEAR(strengths[0], 1.0f - 5.0f / 60.0f, 1e-5);
    EXPECT_FLOAT_EQ(strengths[12], strengths[11]);
    EXPECT_GT(strengths.back(), 0.0f) << "the last strength written is the last positive one";
}

TEST_F(GameSceneManagerTest, TheOverlayShowsItsProgressAndHidesAtOne)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    manager->SetOverlay(CV_LIT(kScene2), 0.5f);
    ASSERT_NE(manager->overlayRoot, nullptr);
    EXPECT_EQ(manager->overlayRoot->get_parent(), manager->get_transform());
    EXPECT_TRUE(manager->overlayRoot->get_gameObject()->get_activeSelf());
    // The vector holds the scale in x and y and the offset in z and w. A progress of 0.5 shows as
    // a horizontal offset of 0.25, with nothing moved vertically.
    const Vector4f scaleAndOffset = manager->overlayRenderer->get_material()->GetTextureScaleAndOffsetImpl(
        VexraEngine::Shader::PropertyToID(cv::Str("_MainTex")));
    EXPECT_FLOAT_EQ(scaleAndOffset.z, 0.25f);
    EXPECT_FLOAT_EQ(scaleAndOffset.w, 0.0f);
    // A null name leaves the stored overlay name alone, and a progress of 1 hides the overlay. The
    // name check below depends on the first of these.
    manager->SetOverlay(nullptr, 1.0f);
    EXPECT_FALSE(manager->overlayRoot->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(manager->overlayName), Utf8(kScene2));
}

TEST_F(GameSceneManagerTest, RoutinesFollowTheCommonForm)
{
    int steps = 0;
    // The counter comes in as a parameter and not as a capture. Parameters are copied into the
    // coroutine's frame, while captures stay in the lambda object and would be lost if the routine
    // outlived it.
    auto body = [](int* count) -> cv::Coroutine {
        ++*count;
        co_yield nullptr;
        ++*count;
    };
    Game::PlayRoutine* routine = Game::PlayRoutine::Make(body(&steps));
    // The states in order: 0 while no step has run, 1 while waiting at the first yield, kFinished
    // after the end. MoveNext on a finished routine gives false again and runs nothing, so the
    // count stays at 2.
    EXPECT_EQ(routine->state, 0);
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(routine->state, 1);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(routine->state, Game::PlayRoutine::kFinished);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(steps, 2);
    EXPECT_MANAGED_THROW(routine->Reset(), System::NotSupportedException, "Specified method is not supported.");

    Game::PlayRoutine* disposed = Game::PlayRoutine::Make(body(&steps));
    EXPECT_TRUE(disposed->MoveNext());
    // Disposed while waiting at its yield. The first part brought the count to 3, and the part
    // after the yield must not bring it to 4.
    disposed->Dispose();
    EXPECT_TRUE(disposed->disposing);
    EXPECT_EQ(disposed->state, Game::PlayRoutine::kFinished);
    EXPECT_FALSE(disposed->MoveNext());
    EXPECT_EQ(steps, 3) << "a disposed routine runs no further step";
}

TEST_F(GameSceneManagerTest, TheShakeSwingsDampedAndRestoresAtBothFrameRates)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    GameObject* target = MakeGameObject("Shaken");
    auto* transform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(target)));
    // A swing takes two frames at 60 a second and one at 4. With three swings and the position
    // read before the first step, that makes 3 * 2 + 1 = 7 and 3 * 1 + 1 = 4 positions.
    for (const auto& [seconds, framesPerSwing] : {std::pair{1.0 / 60.0, 2}, std::pair{0.25, 1}})
    {
        SCOPED_TRACE(seconds);
        transform->set_localPosition(Vector3f(1, 2, 3));
        Warm(seconds);
        int done = 0;
        Game::PlayRoutine* shake = manager->CreateShakeRoutine(
            transform, 40, 3, cv::Delegate<void()>::FromLambda([&done] { ++done; }), false, Vector3f(1, 0, 0), -0.5f);
        manager->StartCoroutine(shake);
        // Read before any step: the start of the routine has already moved the target, which is
        // why the first entry lies beyond 1.
        std::vector<float> xs{transform->get_localPosition().x};
        for (int i = 0; i < 20 && !shake->IsFinished(); ++i)
        {
            Step(seconds);
            xs.push_back(transform->get_localPosition().x);
        }
        EXPECT_TRUE(shake->IsFinished());
        EXPECT_EQ(done, 1);
        EXPECT_EQ(xs.size(), static_cast<size_t>(3 * framesPerSwing + 1));
        EXPECT_GT(xs.front(), 1.0f) << "the first swing goes toward +x";
        EXPECT_FLOAT_EQ(xs.back(), 1.0f) << "the start position comes back";
    }
}

TEST_F(GameSceneManagerTest, AShakeStoppedEarlyReleasesTheUiLockItTook)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    NGUI::UICamera* events = MakeUiRoot();
    GameObject* target = MakeGameObject("Shaken");
    auto* transform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(target)));
    Warm(1.0 / 60.0);
    // The argument true asks the routine to lock the UI while it shakes. Whichever way the routine
    // ends, the lock has to go with it, or the player could press nothing afterwards.
    Game::PlayRoutine* disposed =
        manager->CreateShakeRoutine(transform, 30, 10, nullptr, true, Vector3f(0, 1, 0), -0.8f);
    // Stepped by hand and not started on the manager, so that Dispose is the one thing that ends
    // it.
    EXPECT_TRUE(disposed->MoveNext());
    EXPECT_TRUE(manager->IsUiLocked());
    disposed->Dispose();
    EXPECT_FALSE(manager->IsUiLocked());
    EXPECT_EQ(events->eventReceiverMask.m_Mask, manager->uiMaskUnlocked);

    // Its target destroyed mid-shake: the step fails with the logged null reference, the lock goes.
    Game::PlayRoutine* orphaned =
        manager->CreateShakeRoutine(transform, 30, 10, nullptr, true, Vector3f(0, 1, 0), -0.8f);
    manager->StartCoroutine(orphaned);
    EXPECT_TRUE(manager->IsUiLocked());
    // The next step works on a dead transform and raises. The lock must be released on this way
    // out as well, not only at the normal end or in Dispose.
    DestroyObject(target);
    {
        LogCapture log;
        Step(1.0 / 60.0);
        EXPECT_GE(log.Count(), 1u);
    }
    EXPECT_FALSE(manager->IsUiLocked());
}

TEST_F(GameSceneManagerTest, TheMusicFadeReachesZeroInTwoSecondsThenDestroysTheMusicObject)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // Without a music object the routine ends on its first step.
    Game::PlayRoutine* none = manager->FadeOutMusicRoutine();
    manager->StartCoroutine(none);
    EXPECT_LE(RunToEnd(none, [&] { Step(0.25); }, 10), 1);
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        Warm(seconds);
        GameObject* music = MakeGameObject("Music");
        auto* source = static_cast<AudioSource*>(AddComponent(*music, AudioSource::GetClassTypeStatic()));
        source->SetVolume(1.0f);
        // The ID is taken while the object lives. Later it tells whether the object still exists
        // without touching its memory.
        const int32_t musicID = music->GetInstanceID();
        // The music object as a script holds it: its audio source component.
        manager->SetMusicObject(Wrap(source));
        Game::PlayRoutine* fade = manager->FadeOutMusicRoutine();
        manager->StartCoroutine(fade);
        std::vector<float> volumes;
        int frames = 0;
        while (!fade->IsFinished() && frames < 1000)
        {
            Step(seconds);
            ++frames;
            // The source pointer may be read only while the object's ID still resolves; once the
            // object is destroyed the pointer dangles.
            if (Object::IDToPointer(musicID) != nullptr)
                volumes.push_back(source->GetVolume());
        }
        // Half a second held at full volume, then two seconds down to 0.
        EXPECT_NEAR(frames, perSecond * 5 / 2, 2);
        ASSERT_FALSE(volumes.empty());
        // Counts the entries that are exactly 1, which are the frames of the hold: about 30 at 60
        // frames a second and 2 at 4.
        EXPECT_NEAR(std::count(volumes.begin(), volumes.end(), 1.0f), perSecond / 2, 1) << "held half a second";
        EXPECT_EQ(volumes.back(), 0.0f);
        for (size_t i = 1; i < volumes.size(); ++i)
            EXPECT_LE(volumes[i], volumes[i - 1]) << i;
        // The volume reaches 0 first and the object goes after that, so one more frame is given
        // before the ID is looked up.
        Step(seconds);
        EXPECT_EQ(Object::IDToPointer(musicID), nullptr) << "the music object's game object is destroyed";
        // Drops the manager's reference to the destroyed object before the next pass hands it a
        // new one.
        manager->SetMusicObject(nullptr);
    }
}

TEST_F(GameSceneManagerTest, TheObjectRoutinesAtSixtyAndFourFramesASecond)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    GameObject* target = MakeGameObject("Moved");
    auto* transform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(target)));
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        auto step = [&] { Step(seconds); };
        Warm(seconds);

        // Move at 1 a second over 3 units: 3 s, ending exactly on the target.
        transform->set_localPosition(Vector3f(0, 0, 0));
        // Later parts of this pass use where the move ends. With the transform at (3, 0, 0), the
        // point (3, 5, 0) is straight above it and (10, 0, 0) lies in the direction of +x.
        Game::PlayRoutine* move = manager->MoveLocalToRoutine(transform, 1, Vector3f(3, 0, 0));
        manager->StartCoroutine(move);
        EXPECT_NEAR(RunToEnd(move, step, 1000), 3 * perSecond, 1);
        EXPECT_EQ(transform->get_localPosition().x, 3.0f);

        // Turn toward a point straight above: no turn, the full second; toward +x: facing it.
        transform->set_localRotation(Quaternionf(0, 0, 0, 1));
        // A point directly above gives no horizontal direction to turn to. The routine still lasts
        // its full second and leaves the rotation at the identity.
        Game::PlayRoutine* above = manager->TurnTowardRoutine(transform, 10, Vector3f(3, 5, 0), 1.0f);
        manager->StartCoroutine(above);
        EXPECT_NEAR(RunToEnd(above, step, 1000), perSecond, 1);
        EXPECT_FLOAT_EQ(transform->get_localRotation().w, 1.0f);
        Game::PlayRoutine* turn = manager->TurnTowardRoutine(transform, 20, Vector3f(10, 0, 0), 2.0f);
        manager->StartCoroutine(turn);
        RunToEnd(turn, step, 1000);
        const Vector3f forward = VexraEngine::Quaternion::op_Multiply(transform->get_localRotation(), Vector3f(0, 0, 1));
        EXPECT_NEAR(forward.x, 1.0f, 1e-3);

        // The material flash: the first colour through the hold, then eased, ending on the third.
        VexraEngine::Material* material = NewMaterial("Flashed");
        const int32_t color = VexraEngine::Shader::PropertyToID(cv::Str("_Color"));
        const ColorRGBAf red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
        // The three times are 0.3 + 0.6 + 0.6 = 1.5 s, which is 90 frames at 60 a second and 6 at
        // 4. The expectation is a lower bound one frame below that.
        Game::PlayRoutine* flash = manager->FlashMaterialRoutine(material, 0.3f, 0.6f, 0.6f, red, green, blue);
        manager->StartCoroutine(flash);
        EXPECT_EQ(material->GetColorImpl(color).r, 1.0f);
        const int frames = RunToEnd(flash, step, 1000);
        EXPECT_GE(frames, static_cast<int>(1.5 * perSecond) - 1);
        EXPECT_EQ(material->GetColorImpl(color).b, 1.0f);
        EXPECT_EQ(material->GetColorImpl(color).r, 0.0f);

        // Children popping in: hidden at scale 3, shown in order, all back at scale 1.
        GameObject* parent = MakeGameObject("Row");
        for (int i = 0; i < 4; ++i)
            MakeGameObject(("Item" + std::to_string(i)).c_str(), &TransformOf(parent));
        auto* row = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(parent)));
        Game::PlayRoutine* pop = manager->CreateChildFadeRoutine(row, nullptr, 3);
        manager->StartCoroutine(pop);
        EXPECT_FALSE(row->GetChild(0)->get_gameObject()->get_activeSelf());
        std::vector<int> shownAt(4, -1);
        // Frames count from 1, so shownAt holds the number of frames stepped when a child was
        // first seen active; -1 means not yet.
        for (int frame = 1; frame < 200 && !pop->IsFinished(); ++frame)
        {
            Step(seconds);
            for (int i = 0; i < 4; ++i)
                if (shownAt[static_cast<size_t>(i)] < 0 && row->GetChild(i)->get_gameObject()->get_activeSelf())
                    shownAt[static_cast<size_t>(i)] = frame;
        }
        EXPECT_TRUE(pop->IsFinished());
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(row->GetChild(i)->get_localScale().x, 1.0f);
            // Not strictly later: at 0.25 s a frame several children can appear in the same one.
            // At 60 frames a second the first shows after 0.6 s and the fourth after 0.9 s, about
            // 0.1 s apart.
            if (i > 0)
            {
                EXPECT_GE(shownAt[static_cast<size_t>(i)], shownAt[static_cast<size_t>(i - 1)]);
            }
        }
        if (perSecond == 60)
        {
            EXPECT_NEAR(shownAt[0], 36, 2) << "0.6 s";
            EXPECT_NEAR(shownAt[3], 54, 2) << "0.9 s";
        }
        // No children: finished on its first frame.
        Game::PlayRoutine* none = manager->CreateChildFadeRoutine(
            static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Empty")))), nullptr, 3);
        EXPECT_FALSE(none->MoveNext());
    }
}

// The pop-in's burst: as each child lands (scale back to 1) the effect moves to that child and
// fires one burst of its emission count, in that frame and never again; a destroyed effect is
// left alone and the children still land.
TEST_F(GameSceneManagerTest, EachChildLandingMovesTheEffectThereAndFiresOneBurst)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        Warm(seconds);
        GameObject* parent = MakeGameObject("Row");
        for (int i = 0; i < 4; ++i)
        {
            GameObject* item = MakeGameObject(("Item" + std::to_string(i)).c_str(), &TransformOf(parent));
            // Children stand 2 apart in x, so the effect's x names the child it sits on: 4 means
            // child 2.
            TransformOf(item).SetLocalPosition(Vector3f(static_cast<float>(i) * 2.0f, 1.0f, 0.0f));
        }
        auto* row = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(parent)));
        GameObject* effectObject = MakeGameObject("Burst");
        auto* emitter =
            static_cast<::ParticleEmitter*>(AddComponent(*effectObject, FindTypeByName("PointParticleEmitter")));
        ASSERT_NE(emitter, nullptr);
        // The emitter gives nothing by itself and exactly 5 particles a burst, and an energy of 30
        // s keeps them alive well past the end of the routine. The particle count therefore
        // divides by 5 into the number of bursts so far.
        emitter->emit = false;
        emitter->minEmission = emitter->maxEmission = 5.0f;
        emitter->minEnergy = emitter->maxEnergy = 30.0f;
        auto* effect = static_cast<VexraEngine::ParticleEmitter*>(Wrap(emitter));
        ASSERT_NE(effect, nullptr);

        Game::PlayRoutine* pop = manager->CreateChildFadeRoutine(row, effect, 3);
        manager->StartCoroutine(pop);
        // Per child: the frame it landed, and the particle count and effect position then.
        std::vector<int> landedAt(4, -1);
        std::vector<size_t> countAt(4, 0);
        std::vector<float> effectXAt(4, -1.0f);
        for (int frame = 1; frame < 400 && !pop->IsFinished(); ++frame)
        {
            Step(seconds);
            for (int i = 0; i < 4; ++i)
            {
                const size_t k = static_cast<size_t>(i);
                // A child waits at a larger scale until its turn and reaches exactly 1 when it
                // lands, so the first frame with scale 1 is the landing. The particle count and
                // the effect's place have to be read in that same frame, before the next landing
                // changes them.
                if (landedAt[k] < 0 && row->GetChild(i)->get_localScale().x == 1.0f)
                {
                    landedAt[k] = frame;
                    countAt[k] = emitter->GetParticles().size();
                    effectXAt[k] = TransformOf(effectObject).GetLocalPosition().x;
                }
            }
        }
        ASSERT_TRUE(pop->IsFinished());
        // Children landing in the same frame (at 4 fps) fire a burst each; the effect ends the
        // frame on the last of them.
        for (int i = 0; i < 4; ++i)
        {
            const size_t k = static_cast<size_t>(i);
            ASSERT_GT(landedAt[k], 0) << i;
            // Works out what should have happened by the end of the frame in which child i landed.
            // If children 0 to 2 had landed by then, the last two together, there should be 3 * 5
            // = 15 particles and the effect should be on child 2, at x = 4.
            size_t landedBy = 0;
            int lastThen = -1;
            for (int j = 0; j < 4; ++j)
                if (landedAt[static_cast<size_t>(j)] <= landedAt[k])
                {
                    ++landedBy;
                    if (landedAt[static_cast<size_t>(j)] == landedAt[k])
                        lastThen = j;
                }
            EXPECT_EQ(countAt[k], landedBy * 5) << "one burst per landing, child " << i;
            EXPECT_EQ(effectXAt[k], static_cast<float>(lastThen) * 2.0f) << "the effect sits on child " << lastThen;
        }
        EXPECT_EQ(emitter->GetParticles().size(), 20u) << "four landings, four bursts of 5";
        Step(seconds);
        EXPECT_EQ(emitter->GetParticles().size(), 20u) << "nothing after the last landing";

        // The effect destroyed before the landings: no burst, no fault, the children still land.
        for (int i = 0; i < 4; ++i)
            row->GetChild(i)->set_localScale(Vector3f(1, 1, 1));
        Game::PlayRoutine* again = manager->CreateChildFadeRoutine(row, effect, 2);
        manager->StartCoroutine(again);
        // Destroys the emitter component alone while the routine still holds its managed object.
        // The routine has to notice that at each landing and go on without the effect.
        DestroyObject(emitter);
        for (int frame = 0; frame < 400 && !again->IsFinished(); ++frame)
            Step(seconds);
        EXPECT_TRUE(again->IsFinished());
        EXPECT_EQ(row->GetChild(3)->get_localScale().x, 1.0f);
    }
}

// The popups' openings at 60 and 4 frames a second: the pulse, the rise while active, the swing-in
// about the vertical axis.
TEST_F(GameSceneManagerTest, ThePopupOpeningsPulseRiseAndSwingAtSixtyAndFourFramesASecond)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        auto step = [&] { Step(seconds); };
        Warm(seconds);
        GameObject* object = MakeGameObject("Popup");
        auto* panel = AddScript<NGUI::UIPanel>(object);
        auto* root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));

        // Pulse: hidden for one frame.
        Game::PlayRoutine* pulse = manager->PulseRoutine(panel);
        manager->StartCoroutine(pulse);
        EXPECT_EQ(panel->get_alpha(), 0.0f);
        EXPECT_EQ(RunToEnd(pulse, step, 10), 1);
        EXPECT_EQ(panel->get_alpha(), 1.0f);

        // Rise: half a second at 2 a second after a hidden frame; an inactive guard stops it.
        Game::PlayRoutine* rise = manager->FadeInWhileActiveRoutine(root, panel);
        manager->StartCoroutine(rise);
        EXPECT_EQ(panel->get_alpha(), 0.0f);
        // One hidden frame and then 0.5 s: 31 frames at 60 a second, 3 at 4.
        EXPECT_NEAR(RunToEnd(rise, step, 1000), perSecond / 2 + 1, 1);
        EXPECT_EQ(panel->get_alpha(), 1.0f);
        Game::PlayRoutine* stopped = manager->FadeInWhileActiveRoutine(root, panel);
        manager->StartCoroutine(stopped);
        // Two frames take the routine past its hidden frame and into the rise, so there is a
        // partial alpha to compare after the object is switched off.
        Step(seconds);
        Step(seconds);
        const float held = panel->get_alpha();
        object->Deactivate();
        RunToEnd(stopped, step, 10);
        EXPECT_TRUE(stopped->IsFinished());
        EXPECT_EQ(panel->get_alpha(), held) << "left where it was";
        // The swing below uses the same object and needs it active.
        object->Activate();

        // Swing-in: about the vertical axis only, ending at the identity.
        Game::PlayRoutine* swing = manager->SwingInRoutine(root, panel);
        manager->StartCoroutine(swing);
        // A turn about the vertical axis leaves x and z of the quaternion at 0. The flag collects
        // this over the whole swing, so one tilted frame is enough to fail.
        bool vertical = true;
        float lowest = 90.0f;
        int frames = 0;
        while (!swing->IsFinished() && frames < 1000)
        {
            Step(seconds);
            ++frames;
            const Quaternionf q = root->get_localRotation();
            vertical = vertical && std::fabs(q.x) < 1e-6f && std::fabs(q.z) < 1e-6f;
            // Euler angles are reported from 0 to 360, so an overshoot to -6 degrees reads as 354.
            // Angles above 180 are brought back to negative ones before the minimum is taken.
            lowest = std::min(lowest, root->get_localEulerAngles().y > 180.0f ? root->get_localEulerAngles().y - 360.0f
                                                                                : root->get_localEulerAngles().y);
        }
        EXPECT_TRUE(vertical);
        EXPECT_LE(lowest, -6.0f);
        EXPECT_EQ(root->get_localRotation().w, 1.0f);
        if (perSecond == 60)
        {
            EXPECT_NEAR(frames, 1 + 12 + 6, 2) << "a pulse frame, 12 down, 6 back";
        }
    }
}

// The visibility routines at 60 and 4 frames a second: the timed show (with and without its
// hiding delay), the one-frame reactivation, the scale reset, the delayed callback and the
// next-frame popup activation, each on its frame.
TEST_F(GameSceneManagerTest, TheVisibilityRoutinesShowHideAndCallBackOnTheirFrames)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // Static, so the link's lambda can reach it without a capture. It outlives the test for the
    // same reason and is emptied at the start and the end.
    static std::vector<int32_t> activated;
    activated.clear();
    Game::FlowScreenLink link;
    link.activatePopup = [](int32_t id) { activated.push_back(id); };
    Game::FlowScreenLink::Set(link);
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        auto step = [&] { Step(seconds); };
        Warm(seconds);
        GameObject* native = MakeGameObject("Target");
        auto* target = static_cast<VexraEngine::GameObject*>(Wrap(native));

        struct Show
        {
            float showSeconds, delay;
        };
        for (const Show& c : {Show{1.0f, 0.0f}, Show{1.5f, 0.0f}, Show{1.0f, 0.5f}})
        {
            SCOPED_TRACE(c.delay);
            native->Activate();
            Game::PlayRoutine* show = manager->ShowTemporarilyRoutine(target, c.showSeconds, c.delay);
            manager->StartCoroutine(show);
            EXPECT_EQ(native->IsActive(), c.delay == 0.0f) << "hidden first for a delay";
            // Without a delay the object is visible from the start, which counts as frame 0. With
            // one, -1 marks that it has not been seen yet.
            int shownAt = c.delay == 0.0f ? 0 : -1, frames = 0;
            while (!show->IsFinished() && frames < 1000)
            {
                step();
                ++frames;
                if (shownAt < 0 && native->IsActive())
                    shownAt = frames;
            }
            EXPECT_FALSE(native->IsActive());
            EXPECT_NEAR(shownAt, c.delay * perSecond, 1);
            // The delay and the showing add up: 0.5 + 1 s is 90 frames at 60 a second and 6 at 4.
            EXPECT_NEAR(frames, (c.delay + c.showSeconds) * perSecond, 2);
        }

        native->Activate();
        Game::PlayRoutine* again = manager->ReactivateRoutine(target);
        manager->StartCoroutine(again);
        EXPECT_FALSE(native->IsActive());
        EXPECT_EQ(RunToEnd(again, step, 10), 1);
        EXPECT_TRUE(native->IsActive());

        target->get_transform()->set_localScale(Vector3f(2, 3, 4));
        Game::PlayRoutine* reset = manager->ResetScaleRoutine(target);
        EXPECT_EQ(reset->state, 0) << "made, not started";
        manager->StartCoroutine(reset);
        EXPECT_EQ(target->get_transform()->get_localScale().x, 2.0f);
        EXPECT_EQ(RunToEnd(reset, step, 10), 1);
        EXPECT_EQ(target->get_transform()->get_localScale(), Vector3f(1, 1, 1));

        int calls = 0;
        // The wait is fixed at two seconds, so 120 frames or 8. The loop stops at the first call,
        // and the count is checked so that a second call in the same frame would show.
        manager->InvokeAfterDelay(cv::Delegate<void()>::FromLambda([&calls] { ++calls; }));
        int frames = 0;
        for (; calls == 0 && frames < 1000; ++frames)
            step();
        EXPECT_NEAR(frames, 2 * perSecond, 1);
        EXPECT_EQ(calls, 1);
        // A null callback is accepted when the routine is made and while it waits. The exception
        // comes from the second step, where the callback would be called.
        Game::PlayRoutine* none = manager->InvokeAfterDelayRoutine(nullptr);
        EXPECT_TRUE(none->MoveNext()) << "the wait";
        EXPECT_THROW(none->MoveNext(), System::NullReferenceException*) << "a null callback raises once called";

        activated.clear();
        manager->ActivatePopupNextFrame(999);
        EXPECT_TRUE(activated.empty());
        // The first step must activate the popup and the second must not do it again.
        step();
        EXPECT_EQ(activated, std::vector<int32_t>{999});
        step();
        EXPECT_EQ(activated.size(), 1u);
    }
    Game::FlowScreenLink::Set({});
    activated.clear();
}

// The alpha routines over a widget and a panel at 60 frames a second: the tween's alphas frame by
// frame to exactly its end (nothing for an equal start), the pop's fade in, hold and fade out
// (a wait even for no hold), a pop whose panel is destroyed ending quietly, and the pulse over a
// widget as over a panel.
TEST_F(GameSceneManagerTest, TheAlphaTweenAndThePanelPopWriteTheirAlphasFrameByFrame)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    const double seconds = 1.0 / 60.0;
    auto step = [&] { Step(seconds); };
    Warm(seconds);
    GameObject* widgetObject = MakeGameObject("Widget");
    auto* widget = AddScript<NGUI::UIWidget>(widgetObject);

    // The tween from 0.2 to 0.8: 2 a second, 1/30 a frame, the last step clipped to the end.
    Game::PlayRoutine* tween = manager->AlphaTweenRoutine(widget, 0.2f, 0.8f);
    manager->StartCoroutine(tween);
    // The first alpha is there before any step, at 0.2 + 1/30. The distance of 0.6 takes 18 such
    // steps, so the list has one value from the start and 17 from the frames.
    std::vector<float> alphas{widget->get_alpha()};
    for (int i = 0; i < 100 && !tween->IsFinished(); ++i)
    {
        step();
        // The frame in which the tween finishes writes no new alpha. Recording it would add 0.8 a
        // second time and make 19 entries.
        if (!tween->IsFinished())
            alphas.push_back(widget->get_alpha());
    }
    ASSERT_EQ(alphas.size(), 18u);
    for (size_t i = 0; i + 1 < alphas.size(); ++i)
        EXPECT_NEAR(alphas[i], 0.2f + (i + 1) / 30.0f, 1e-5) << i;
    EXPECT_EQ(alphas.back(), 0.8f) << "ends on exactly its end";
    widget->set_alpha(0.5f);
    Game::PlayRoutine* still = manager->AlphaTweenRoutine(widget, 0.3f, 0.3f);
    EXPECT_FALSE(still->MoveNext());
    EXPECT_EQ(widget->get_alpha(), 0.5f) << "an equal start writes nothing";

    // The pulse on a widget.
    Game::PlayRoutine* pulse = manager->PulseRoutine(widget);
    manager->StartCoroutine(pulse);
    EXPECT_EQ(widget->get_alpha(), 0.0f);
    EXPECT_EQ(RunToEnd(pulse, step, 10), 1);
    EXPECT_EQ(widget->get_alpha(), 1.0f);
    EXPECT_THROW(Game::KitAlpha::Set(static_cast<VexraEngine::Component*>(Wrap(&TransformOf(widgetObject))), 1.0f), System::InvalidCastException*)
        << "no kit alpha";

    // The pop: speed 4 (a quarter second in and out) and a hold of 1 s, then of 0.
    GameObject* panelObject = MakeGameObject("Message");
    auto* panel = AddScript<NGUI::UIPanel>(panelObject);
    struct Pop
    {
        float hold;
        int holdFrames;  // the frames at 1: the one it reaches 1, then the wait's
    };
    // The frames at 1 are the one that reaches it and those of the wait: 1 + 60 for a hold of 1 s.
    // A hold of 0 still waits one frame, so 1 + 1.
    for (const Pop& c : {Pop{1.0f, 61}, Pop{0.0f, 2}})
    {
        SCOPED_TRACE(c.hold);
        panelObject->Deactivate();
        Game::PlayRoutine* pop = manager->PopPanelRoutine(panel, 4, c.hold, 0.0f);
        manager->StartCoroutine(pop);
        EXPECT_TRUE(panelObject->IsActive());
        EXPECT_NEAR(panel->get_alpha(), 4.0f / 60.0f, 1e-6) << "its first step raised it from 0";
        std::vector<float> seen;
        for (int i = 0; i < 1000 && !pop->IsFinished(); ++i)
        {
            step();
            seen.push_back(panel->get_alpha());
        }
        EXPECT_FALSE(panelObject->IsActive());
        // A popped panel ends hidden with its alpha at 0, unlike FadeOutPanelRoutine, which sets
        // it back to 1. This does not matter to the next pop, which begins by setting its own
        // alpha.
        EXPECT_EQ(panel->get_alpha(), 0.0f);
        const auto top = std::find(seen.begin(), seen.end(), 1.0f);
        ASSERT_NE(top, seen.end()) << "held at 1";
        EXPECT_NEAR(top - seen.begin(), 14, 1) << "a quarter second in";
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1.0f), c.holdFrames);
        EXPECT_NEAR(static_cast<double>(seen.size()), 14 + c.holdFrames + 15, 2);
    }
    Game::PlayRoutine* gone = manager->PopPanelRoutine(panel, 4, 1.0f, 0.0f);
    manager->StartCoroutine(gone);
    // The fade in takes about 15 frames, so after 20 the panel is in its hold when it is
    // destroyed.
    for (int i = 0; i < 20; ++i)
        step();
    DestroyObject(panelObject);
    for (int i = 0; i < 100 && !gone->IsFinished(); ++i)
        step();
    EXPECT_TRUE(gone->IsFinished());
    EXPECT_TRUE(gone->completed) << "ended quietly, not by an exception";
}

TEST_F(GameSceneManagerTest, TheLanguageTableIsMadeOnceAndTheFontOffsetStoresItsDefault)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    manager->BuildLanguageTable();
    cv::Dictionary<cv::Str, cv::Str>* table = manager->languageTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->get_Count(), 10);
    EXPECT_TRUE(table->get_Item(cv::Str("English")) == Game::Localization::DefaultLanguage());
    manager->BuildLanguageTable();
    // The same pointer means that the second call left the table alone and did not fill a new one.
    EXPECT_EQ(manager->languageTable, table);

    // Before the first scene change the key is empty: its 0 is stored under it.
    Game::ModelTable* tuning = Game::ModelTable::get_Instance();
    EXPECT_EQ(manager->GetLanguageFontSizeOffset(), 0);
    EXPECT_EQ(Utf8Of(tuning->GetValueOrEmpty(cv::EmptyString())), "0");
    tuning->SetLocked(cv::EmptyString(), cv::Str("3"));
    EXPECT_EQ(manager->GetLanguageFontSizeOffset(), 3);

    // The shipped default comes from the language table's cell (a cell that is no number: 0);
    // a tuning value already stored wins.
    ASSERT_TRUE(Game::Localization::ReadTable(cv::Str("KEY,en,ja\nFontSizeOffset,x,2\n")));
    // Here the cell for ja is 2. The cell for en is "x", which is no number and counts as 0, as
    // the last case shows.
    Game::Localization::SetLanguage(cv::Str("ja"));
    manager->languageName = cv::Str("ja_text");
    EXPECT_EQ(manager->GetLanguageFontSizeOffset(), 2);
    // Reading the default also stores it as text under the language's name. From then on the
    // stored value is the one used, which the change to 1 below shows.
    EXPECT_EQ(Utf8Of(tuning->GetValueOrEmpty(cv::Str("ja_text"))), "2");
    tuning->SetLocked(cv::Str("ja_text"), cv::Str("1"));
    EXPECT_EQ(manager->GetLanguageFontSizeOffset(), 1);
    Game::Localization::SetLanguage(cv::Str("en"));
    manager->languageName = cv::Str("en_text");
    EXPECT_EQ(manager->GetLanguageFontSizeOffset(), 0);
    Game::Localization::SetTableLoader(nullptr);
}

TEST_F(GameSceneManagerTest, CreateQuadMakesATwoByTwoSquareFacingTheCameraWithTheMaterial)
{
    VexraEngine::Material* material = NewMaterial("QuadMaterial");
    VexraEngine::Transform* quad = GameSceneManager::CreateQuad(material);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(Utf8Of(quad->get_gameObject()->get_name()), Utf8(Game::FlowNames::kQuadObject));
    auto* renderer = quad->GetComponent<VexraEngine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->get_sharedMaterial(), material);
    VexraEngine::Mesh* mesh = quad->GetComponent<VexraEngine::MeshFilter>()->get_mesh();
    cv::Array<Vector3f>* vertices = mesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 4);
    // The corners run left to right, top row first, two units on each side about the origin.
    const Vector3f corners[] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*vertices)[i], corners[i]) << i;
    cv::Array<int32_t>* triangles = mesh->get_triangles();
    ASSERT_EQ(triangles->Length(), 6);
    // Both triangles face -z, toward a camera at the default view.
    for (int32_t t = 0; t < 6; t += 3)
    {
        const Vector3f a = corners[(*triangles)[t]], b = corners[(*triangles)[t + 1]], c = corners[(*triangles)[t + 2]];
        const Vector3f ab = b - a, ac = c - a;
        // This is the z part of the cross product of two sides. For the corner order 0, 1, 2 the
        // sides are (2, 0) and (0, -2), giving 2 * -2 - 0 * 0 = -4: negative, so the face looks
        // toward -z.
        EXPECT_LT(ab.x * ac.y - ab.y * ac.x, 0.0f) << "triangle " << t / 3 << " is clockwise seen from -z";
    }
    DestroyObject(Native(quad->get_gameObject()));
}

TEST_F(GameSceneManagerTest, TheTileOverlaysQuadsLieFlatOnTheirCellsInTheirColoursAndAreRewrittenInPlace)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(object, cv::Str("Overlay"));
    auto* overlay = cv::New<Game::TileOverlay>();
    auto* centres = cv::New<cv::List<Vector3f>>();
    centres->Add(Vector3f(1, 0.02f, 2));
    centres->Add(Vector3f(3, 0.5f, -4));
    // One colour for two centres, to reach the case in which the colour list is the shorter one.
    auto* colours = cv::New<cv::List<ColorRGBAf>>();
    colours->Add(ColorRGBAf(1, 0, 0, 0.5f));
    // Without a filter nothing is made.
    overlay->SetQuads(centres, colours);
    EXPECT_EQ(overlay->QuadMesh, nullptr);
    overlay->Filter = object->AddComponent<VexraEngine::MeshFilter>();
    overlay->SetQuads(centres, colours);
    VexraEngine::Mesh* mesh = overlay->Filter->get_sharedMesh();
    ASSERT_NE(mesh, nullptr);
    cv::Array<Vector3f>* vertices = mesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 8);
    // Side 0.9 about each centre, at its height; the centre without a colour is white.
    const Vector3f expected[] = {{0.55f, 0.02f, 1.55f}, {1.45f, 0.02f, 1.55f}, {0.55f, 0.02f, 2.45f}, {1.45f, 0.02f, 2.45f},
                                 {2.55f, 0.5f, -4.45f}, {3.45f, 0.5f, -4.45f}, {2.55f, 0.5f, -3.55f}, {3.45f, 0.5f, -3.55f}};
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR((*vertices)[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_FLOAT_EQ((*vertices)[i].y, expected[i].y) << i;
        EXPECT_NEAR((*vertices)[i].z, expected[i].z, 1e-5f) << i;
    }
    cv::Array<ColorRGBAf>* tints = mesh->get_colors();
    ASSERT_EQ(tints->Length(), 8);
    // There are four vertices to a quad, so index 3 is the last of the first quad and index 4 the
    // first of the second. This checks that the colour changes exactly at that border.
    EXPECT_EQ((*tints)[3], ColorRGBAf(1, 0, 0, 0.5f));
    EXPECT_EQ((*tints)[4], ColorRGBAf(1, 1, 1, 1));
    cv::Array<int32_t>* triangles = mesh->get_triangles();
    ASSERT_EQ(triangles->Length(), 12);
    for (int32_t t = 0; t < 12; t += 3)
    {
        // Each triangle stays within its quad and faces up (its normal along +y).
        const int32_t quad = (*triangles)[t] / 4;
        const Vector3f a = (*vertices)[(*triangles)[t]], b = (*vertices)[(*triangles)[t + 1]], c = (*vertices)[(*triangles)[t + 2]];
        EXPECT_EQ((*triangles)[t + 1] / 4, quad);
        EXPECT_EQ((*triangles)[t + 2] / 4, quad);
        const Vector3f ab = b - a, ac = c - a;
        // The y part of the cross product. Going from a corner along +z and then along +x, as with
        // sides of 0.9, gives 0.9 * 0.9 = 0.81, which is positive and so faces up.
        EXPECT_GT(ab.z * ac.x - ab.x * ac.z, 0.0f) << "triangle " << t / 3;
    }
    // A second call rewrites the same mesh; no centres leave it empty.
    centres->RemoveAt(1);
    overlay->SetQuads(centres, colours);
    EXPECT_EQ(overlay->Filter->get_sharedMesh(), mesh);
    EXPECT_EQ(mesh->get_vertices()->Length(), 4);
    // Null lists count as empty. The old quads have to be cleared from the mesh, or the last tiles
    // would stay on screen.
    overlay->SetQuads(nullptr, nullptr);
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
    DestroyObject(Native(object));
}

TEST_F(GameSceneManagerTest, TheMoveReachesItsTargetAtItsSpeed)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    GameObject* target = MakeGameObject("Moved");
    auto* transform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(target)));
    Warm(0.25);
    manager->MoveLocalTo(transform, 1, Vector3f(3, 0, 0));
    // The first step is taken inside the call. At speed 1 and 0.25 s a frame that leaves 2.75
    // units, which the 11 frames below cover exactly.
    EXPECT_FLOAT_EQ(transform->get_localPosition().x, 0.25f);
    for (int i = 0; i < 11; ++i)
        Step(0.25);
    EXPECT_FLOAT_EQ(transform->get_localPosition().x, 3.0f);
}
}  // namespace

namespace
{
// A closed box mesh from min to max: 8 corners, 12 triangles, readable.
VexraEngine::Mesh* BoxMesh(Vector3f min, Vector3f max)
{
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    auto* vertices = cv::Array<Vector3f>::New(8);
    // The bits of the index choose the corner: bit 0 picks x, bit 1 y and bit 2 z. Corner 5,
    // binary 101, is at max.x, min.y, max.z.
    for (int32_t i = 0; i < 8; ++i)
        (*vertices)[i] = Vector3f((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    mesh->set_vertices(vertices);
    // Two triangles for each of the six sides, all wound so that their normals point outward. For
    // 0, 2, 1 the sides go along +y and +x, whose cross product points to -z, out of the near
    // side. The signed volume in the cap test depends on this being the same all round.
    static constexpr int32_t kFaces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto* triangles = cv::Array<int32_t>::New(36);
    std::copy(std::begin(kFaces), std::end(kFaces), triangles->begin());
    mesh->set_triangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}
}  // namespace

// Adds to the manager's fixture boxes with real meshes, the components a shatter needs, and a
// frame that also runs the fixed clock.
class ShatterTest : public GameSceneManagerTest
{
protected:
    // A unit box standing on the ground (y from 0 to 1) at the position, drawn by a mesh renderer.
    GameObject* MakeBox(const char* name, Vector3f position)
    {
        GameObject* box = MakeQuad(name);
        // MakeQuad gives a renderer and no mesh, so the filter that carries the box is added here.
        auto* filter = static_cast<VexraEngine::MeshFilter*>(Wrap(AddComponent(*box, MeshFilter::GetClassTypeStatic())));
        filter->set_sharedMesh(BoxMesh(Vector3f(-0.5f, 0.0f, -0.5f), Vector3f(0.5f, 1.0f, 0.5f)));
        TransformOf(box).SetPosition(position);
        return box;
    }
    // A frame with its fixed steps too: the engine's delayed destruction counts from the earlier
    // of the fixed and the frame clocks.
    void Frame(double seconds)
    {
        // Like Step, but the fixed clock is brought up to the frame time before the delayed calls
        // run. With Step the fixed clock would stay behind, and a timed destruction, which counts
        // from the earlier clock, would come too late or not at all.
        ++s_Frame;
        TestTimeAndInputManagers::now += seconds;
        m_Time.time->Update();
        while (m_Time.time->StepFixedTime())
        {
        }
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
    // The shatter's components on the object, and a container for its pieces.
    Game::MeshBoundsHelper* MakeBreakable(GameObject* object, VexraEngine::Transform*& parent)
    {
        // The parent is handed back through the reference, so the caller can look at the pieces
        // placed under it.
        AddComponent(*object, Rigidbody::GetClassTypeStatic());
        AddComponent(*object, BoxCollider::GetClassTypeStatic());
        parent = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Pieces"))));
        return AddScript<Game::MeshBoundsHelper>(object);
    }
    // One plane as the shatter takes them: its world point and normal.
    static std::pair<cv::Array<Vector3f>*, cv::Array<Vector3f>*> OnePlane(Vector3f point, Vector3f normal)
    {
        auto* points = cv::Array<Vector3f>::New(1);
        auto* normals = cv::Array<Vector3f>::New(1);
        (*points)[0] = point;
        (*normals)[0] = normal;
        return {points, normals};
    }
    static float MassOf(VexraEngine::GameObject* piece)
    {
        return static_cast<Rigidbody*>(Native(piece->GetComponent<VexraEngine::Rigidbody>()))->GetMass();
    }
};

// Planes given by the test: a plane through the middle halves the box, one that misses it keeps
// it whole, two crossing planes make quarters; the masses share 1 by the pieces' bounds.
TEST_F(ShatterTest, ThePlanesCutTheMeshIntoPiecesUnderTheParentAndDestroyTheSource)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<Vector3f, Vector3f>> planes;  // world point, normal
        size_t pieces;
        float widestX;  // the widest piece's x size
    };
    // The box spans x from 2.5 to 3.5 in the world. A cut at x = 3 leaves two halves 0.5 wide; one
    // at 3.25 leaves 0.75 and 0.25. The plane at y = 5 passes above the box, which still counts as
    // a shatter: one whole piece replaces the source.
    const Case cases[] = {
        {"through the middle", {{Vector3f(3, 0.5f, 0), Vector3f(1, 0, 0)}}, 2, 0.5f},
        {"missing the box", {{Vector3f(3, 5.0f, 0), Vector3f(0, 1, 0)}}, 1, 1.0f},
        {"two crossing", {{Vector3f(3, 0.5f, 0), Vector3f(1, 0, 0)}, {Vector3f(3, 0.5f, 0), Vector3f(0, 0, 1)}}, 4, 0.5f},
        {"off centre", {{Vector3f(3.25f, 0.5f, 0), Vector3f(-1, 0, 0)}}, 2, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* box = MakeBox("Box", Vector3f(3, 0, 0));
        AddComponent(*box, Rigidbody::GetClassTypeStatic());
        AddComponent(*box, BoxCollider::GetClassTypeStatic());
        auto* slicer = AddScript<Game::MeshBoundsHelper>(box);
        auto* parent = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Pieces"))));
        auto* points = cv::Array<Vector3f>::New(static_cast<int32_t>(c.planes.size()));
        auto* normals = cv::Array<Vector3f>::New(static_cast<int32_t>(c.planes.size()));
        for (size_t i = 0; i < c.planes.size(); ++i)
        {
            (*points)[static_cast<int32_t>(i)] = c.planes[i].first;
            (*normals)[static_cast<int32_t>(i)] = c.planes[i].second;
        }
        // Taken before the shatter, since the box may not be touched after it; the ID is enough to
        // ask later whether it is gone.
        const int32_t boxID = box->GetInstanceID();
        cv::Array<VexraEngine::GameObject*>* pieces = slicer->ShatterWithPlanes(points, normals, parent, 10);
        ASSERT_NE(pieces, nullptr);
        ASSERT_EQ(static_cast<size_t>(pieces->Length()), c.pieces);
        EXPECT_EQ(parent->get_childCount(), pieces->Length());
        float mass = 0.0f, widest = 0.0f;
        for (VexraEngine::GameObject* piece : *pieces)
        {
            auto* mesh = piece->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh();
            ASSERT_NE(mesh, nullptr);
            const AABB bounds = mesh->get_bounds();
            widest = std::max(widest, bounds.GetExtent().x * 2.0f);
            // The piece keeps its place: its bounds stay inside the box.
            EXPECT_GE(bounds.GetMin().x, -0.5f - 1e-5f);
            EXPECT_LE(bounds.GetMax().x, 0.5f + 1e-5f);
            auto* collider = piece->GetComponent<VexraEngine::BoxCollider>();
            EXPECT_NEAR(collider->get_size().x, bounds.GetExtent().x * 2.0f, 1e-5);
            EXPECT_NEAR(collider->get_center().y, bounds.GetCenter().y, 1e-5);
            EXPECT_EQ(piece->GetComponent<Game::MeshBoundsHelper>()->meshData, mesh) << "a piece can shatter again";
            EXPECT_EQ(piece->get_transform()->get_parent(), parent);
            // A piece takes the source's position and keeps its vertices in the source's local
            // space. That is why the bounds above are compared with -0.5 and 0.5 and not with
            // world coordinates.
            EXPECT_NEAR(piece->get_transform()->get_position().x, 3.0f, 1e-5);
            mass += MassOf(piece);
        }
        EXPECT_NEAR(mass, 1.0f, 1e-5);
        EXPECT_NEAR(widest, c.widestX, 1e-4);
        // The source is destroyed with the next frame and not inside the call, so a frame has to
        // pass before the check.
        Step(1.0 / 60.0);
        EXPECT_EQ(Object::IDToPointer(boxID), nullptr) << "the source is destroyed";
    }
}

TEST_F(ShatterTest, NothingIsCutWithoutPlanesOrMesh)
{
    GameObject* box = MakeBox("Box", Vector3f(0, 0, 0));
    auto* slicer = AddScript<Game::MeshBoundsHelper>(box);
    auto* parent = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Pieces"))));
    // Empty plane arrays give null before the mesh is looked at, which leaves the box untouched
    // for the next part of the test.
    EXPECT_EQ(slicer->ShatterWithPlanes(cv::Array<Vector3f>::New(0), cv::Array<Vector3f>::New(0), parent, 1), nullptr);
    auto* filter = slicer->get_gameObject()->GetComponent<VexraEngine::MeshFilter>();
    auto* empty = cv::New<VexraEngine::Mesh>();
    empty->Construct();
    filter->set_sharedMesh(empty);
    auto* points = cv::Array<Vector3f>::New(1);
    auto* normals = cv::Array<Vector3f>::New(1);
    (*normals)[0] = Vector3f(1, 0, 0);
    EXPECT_EQ(slicer->ShatterWithPlanes(points, normals, parent, 1), nullptr) << "an empty mesh";
    EXPECT_EQ(parent->get_childCount(), 0);
    // A destruction asked for by mistake would take effect only in a later frame, so the check
    // below would prove nothing without this step.
    Step(1.0 / 60.0);
    EXPECT_NE(Object::IDToPointer(box->GetInstanceID()), nullptr) << "nothing cut, nothing destroyed";
}

// The manager's shatter at 60 and 4 frames a second: one frame, then the pieces under the
// container at the box plus its mesh's centre; their colliders off 1.6 s later, the container
// gone a second after that.
TEST_F(ShatterTest, TheShatterRoutineCutsAfterAFrameDisablesCollidersAndDestroysTheContainer)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        Warm(seconds);
        GameObject* box = MakeBox("Box", Vector3f(2, 0, 0));
        const int32_t boxID = box->GetInstanceID();
        auto* target = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(box)));
        // The call itself moves the object to the fragment layer and gives it the collider and
        // rigid body it lacked. The cut follows one frame later, as the missing container below
        // shows.
        manager->Shatter(target, 40);
        auto* source = target->get_gameObject();
        EXPECT_EQ(source->get_layer(), GameSceneManager::kFragmentLayer);
        EXPECT_NE(source->GetComponent<VexraEngine::BoxCollider>(), nullptr);
        EXPECT_FLOAT_EQ(source->GetComponent<VexraEngine::Rigidbody>()->get_drag(), 1.0f);
        EXPECT_EQ(GameSceneManager::Find(CV_LIT(Game::FlowNames::kShatterContainer)), nullptr) << "one frame first";

        Frame(seconds);
        VexraEngine::GameObject* container = GameSceneManager::Find(CV_LIT(Game::FlowNames::kShatterContainer));
        ASSERT_NE(container, nullptr);
        // The container is destroyed by the routine at the end, so its ID is kept for the loop
        // that waits for that.
        const int32_t containerID = static_cast<GameObject*>(Native(container))->GetInstanceID();
        VexraEngine::Transform* pieces = container->get_transform();
        EXPECT_NEAR(pieces->get_position().y, 0.5f, 1e-5) << "the mesh's centre above the box";
        EXPECT_NEAR(pieces->get_position().x, 2.0f, 1e-5);
        // Two random cuts through a point inside the box (0.2 above its floor): up to four pieces,
        // fewer where a cut leaves a sliver under a fifth of the piece's extent (dropped); their
        // masses share 1.
        EXPECT_GE(pieces->get_childCount(), 1);
        EXPECT_LE(pieces->get_childCount(), 4);
        float mass = 0.0f;
        for (int32_t i = 0; i < pieces->get_childCount(); ++i)
            mass += MassOf(pieces->GetChild(i)->get_gameObject());
        EXPECT_NEAR(mass, 1.0f, 1e-5f);
        Frame(seconds);
        EXPECT_EQ(Object::IDToPointer(boxID), nullptr);

        // Counts the pieces whose collider is still on. It reads the container's children, so it
        // may be used only while the container exists.
        auto collidersOn = [&] {
            int on = 0;
            for (int32_t i = 0; i < pieces->get_childCount(); ++i)
                on += pieces->GetChild(i)->GetComponent<VexraEngine::Collider>()->get_enabled() ? 1 : 0;
            return on;
        };
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        // Starts at 1 because one frame after the cut has already been stepped.
        int frames = 1;
        while (collidersOn() > 0 && frames < 1000)
        {
            Frame(seconds);
            ++frames;
        }
        // In whole numbers 60 * 8 / 5 = 96 and 4 * 8 / 5 = 6, where the exact 6.4 is cut off; the
        // tolerance of 2 covers that.
        EXPECT_NEAR(frames, 1 + perSecond * 8 / 5, 2) << "1.6 s after the cut";
        int gone = 0;
        while (Object::IDToPointer(containerID) != nullptr && gone < 1000)
        {
            Frame(seconds);
            ++gone;
        }
        EXPECT_NEAR(gone, perSecond, 2) << "destroyed a second later";
    }
    manager->Shatter(nullptr, 40);  // nothing
}

// Every vertex stream a box mesh has goes into the pieces, and each piece is closed by its cap:
// its triangles enclose half the box (the signed volume of an open piece falls short).
TEST_F(ShatterTest, PiecesAreClosedByTheirCapsAndCarryEveryVertexStream)
{
    GameObject* box = MakeBox("Box", Vector3f(0, 0, 0));
    VexraEngine::Mesh* mesh = static_cast<VexraEngine::MeshFilter*>(Wrap(box->QueryComponent<MeshFilter>()))->get_sharedMesh();
    // One entry for each of the eight corners in every stream. The colours and both texture
    // coordinates vary between corners, so a cut has values to interpolate.
    auto* normals = cv::Array<Vector3f>::New(8);
    auto* tangents = cv::Array<Vector4f>::New(8);
    auto* colors = cv::Array<ColorRGBAf>::New(8);
    auto* uv = cv::Array<Vector2f>::New(8);
    auto* uv2 = cv::Array<Vector2f>::New(8);
    for (int32_t i = 0; i < 8; ++i)
    {
        (*normals)[i] = Normalize(mesh->get_vertices()->Elements()[i] - Vector3f(0, 0.5f, 0));
        (*tangents)[i] = Vector4f(1, 0, 0, 1);
        (*colors)[i] = ColorRGBAf(0.25f * static_cast<float>(i & 3), 0.5f, 1, 1);
        (*uv)[i] = Vector2f(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1));
        (*uv2)[i] = Vector2f(0.5f, static_cast<float>(i) / 8.0f);
    }
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    mesh->set_colors(colors);
    mesh->set_uv(uv);
    mesh->set_uv2(uv2);
    VexraEngine::Transform* parent = nullptr;
    Game::MeshBoundsHelper* helper = MakeBreakable(box, parent);
    // The plane is tilted on all three axes and lies off the centre, so it crosses edges at uneven
    // points and the caps are not simple rectangles.
    const auto [points, planeNormals] = OnePlane(Vector3f(0.1f, 0.5f, 0), Vector3f(1, 0.2f, 0.1f));
    cv::Array<VexraEngine::GameObject*>* pieces = helper->ShatterWithPlanes(points, planeNormals, parent, 10);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(pieces->Length(), 2);
    float volume = 0.0f;
    for (VexraEngine::GameObject* piece : *pieces)
    {
        VexraEngine::Mesh* own = piece->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh();
        const int32_t count = own->get_vertexCount();
        // A stream has to match the vertex count, including the vertices added along the cut and
        // for the cap.
        EXPECT_EQ(own->get_normals()->Length(), count);
        EXPECT_EQ(own->get_tangents()->Length(), count);
        EXPECT_EQ(own->get_colors()->Length(), count);
        EXPECT_EQ(own->get_uv()->Length(), count);
        EXPECT_EQ(own->get_uv2()->Length(), count);
        cv::Array<Vector3f>* vertices = own->get_vertices();
        cv::Array<int32_t>* triangles = own->get_triangles();
        float enclosed = 0.0f;
        for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
        {
            const Vector3f a = (*vertices)[(*triangles)[t]], b = (*vertices)[(*triangles)[t + 1]],
                           c = (*vertices)[(*triangles)[t + 2]];
            // The signed volume of the tetrahedron from the origin to the triangle. Over a closed
            // surface the parts outside cancel and the sum is the volume inside, wherever the
            // origin lies. A missing cap leaves part of it out.
            enclosed += Dot(a, Cross(b, c)) / 6.0f;
        }
        EXPECT_GT(std::fabs(enclosed), 0.1f);
        volume += std::fabs(enclosed);
    }
    // The box measures 1 x 1 x 1, so two closed pieces must add up to 1 wherever the plane cuts.
    EXPECT_NEAR(volume, 1.0f, 1e-4f) << "the two closed halves make the box";
}

// The shares of the mass: a flat piece weighs 0.5 before the shares are taken. (The push is seen
// moving the pieces in the scripted run, Tools/LoopbackServer/mesh-effects-run-test.sh: these
// tests run no physics.)
TEST_F(ShatterTest, MassesShareOneAndAFlatPieceStillWeighs)
{
    struct Case
    {
        const char* name;
        Vector3f min, max;
        Vector3f normal;
        std::vector<float> masses;  // by the pieces' order
    };
    // Before sharing, a piece weighs the volume of its bounds plus 0.5. The sheet's halves have no
    // volume and weigh 0.5 each, so each gets 0.5 / 1. The last row lists no masses, so only their
    // sum is checked.
    const Case cases[] = {
        {"a flat sheet: 0.5 each", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {1, 0, 0}, {0.5f, 0.5f}},
        // 0.5 x 1 x 1 + 0.5 each.
        {"a box below the origin", {-0.5f, -1, -0.5f}, {0.5f, 0, 0.5f}, {1, 0, 0}, {0.5f, 0.5f}},
        {"unequal halves", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {0.6f, 0, 0.8f}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* box = MakeBox("Box", Vector3f(0, 5, 0));
        static_cast<VexraEngine::MeshFilter*>(Wrap(box->QueryComponent<MeshFilter>()))->set_sharedMesh(BoxMesh(c.min, c.max));
        VexraEngine::Transform* parent = nullptr;
        Game::MeshBoundsHelper* helper = MakeBreakable(box, parent);
        // The plane goes through the middle of the mesh in the world. For the box below the origin
        // that is (0, 5, 0) + (0, -0.5, 0) = (0, 4.5, 0).
        const auto [points, normals] = OnePlane(Vector3f(0, 5, 0) + (c.min + c.max) * 0.5f, c.normal);
        cv::Array<VexraEngine::GameObject*>* pieces = helper->ShatterWithPlanes(points, normals, parent, 20);
        ASSERT_NE(pieces, nullptr);
        ASSERT_EQ(pieces->Length(), 2);
        float sum = 0.0f;
        for (int32_t i = 0; i < pieces->Length(); ++i)
        {
            sum += MassOf((*pieces)[i]);
            if (!c.masses.empty())
            {
                EXPECT_NEAR(MassOf((*pieces)[i]), c.masses[static_cast<size_t>(i)], 1e-5f);
            }
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
}

// Bad meshes and cuts that leave nothing: a line in the log and the object whole, its mesh kept.
TEST_F(ShatterTest, ABadMeshOrACutLeavingNoPieceKeepsTheObjectWhole)
{
    struct Case
    {
        const char* name;
        bool badIndex, unreadable;
        float scale;  // of the box's mesh: 0.03 is too thin to keep either half
        const char* line;
    };
    // Each row breaks one thing and names the log line it must cause. The scale of 0.03 makes
    // halves 0.015 wide, so both are dropped as too thin and no piece is left.
    const Case cases[] = {
        {"an index past the vertices", true, false, 1, "MeshBoundsHelper: Box: triangle index 99 names no vertex of 8; the object stays whole"},
        {"a cut leaving no piece", false, false, 0.03f, "MeshBoundsHelper: Box: the cut left no piece; the object stays whole"},
        {"a mesh scripts may not read", false, true, 1, "Not allowed to access triangles/indices on mesh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* box = MakeBox("Box", Vector3f(0, 0, 0));
        VexraEngine::Mesh* mesh = BoxMesh(Vector3f(-0.5f, 0, -0.5f) * c.scale, Vector3f(0.5f, 1, 0.5f) * c.scale);
        // The index is written straight into the native buffer, as 16-bit values, because the
        // point is a mesh that is already bad when the shatter reads it. The fifth index then
        // names vertex 99 of 8.
        if (c.badIndex)
            reinterpret_cast<uint16_t*>(static_cast<Mesh*>(Native(mesh))->GetWritableMeshData().m_IndexBuffer.data())[4] = 99;
        if (c.unreadable)
            static_cast<Mesh*>(Native(mesh))->SetIsReadable(false);
        auto* filter = static_cast<VexraEngine::MeshFilter*>(Wrap(box->QueryComponent<MeshFilter>()));
        filter->set_sharedMesh(mesh);
        VexraEngine::Transform* parent = nullptr;
        Game::MeshBoundsHelper* helper = MakeBreakable(box, parent);
        // The height follows the scale, so the plane goes through the middle of the small box too
        // and the cut fails by thinness and not by missing the mesh.
        const auto [points, normals] = OnePlane(Vector3f(0, 0.5f * c.scale, 0), Vector3f(1, 0, 0));
        LogCapture log;
        EXPECT_EQ(helper->ShatterWithPlanes(points, normals, parent, 10), nullptr);
        EXPECT_NE(log.Console().find(c.line), std::string::npos) << log.Console();
        EXPECT_EQ(parent->get_childCount(), 0);
        // The checks on the mesh, the container and the object belong together: a failed shatter
        // must leave the scene as it was, with no piece made and no source destroyed.
        EXPECT_EQ(filter->get_sharedMesh(), mesh) << "the object keeps its mesh";
        Step(1.0 / 60.0);
        EXPECT_NE(Object::IDToPointer(box->GetInstanceID()), nullptr) << "nothing cut, nothing destroyed";
    }
}

TEST_F(ShatterTest, ASourceWithoutAMeshEndsTheRoutineWithTheLoggedErrorAndLeavesTheContainer)
{
    GameSceneManager* manager = GameSceneManager::GetInstance();
    // An object with neither filter nor renderer, so the routine has nothing to read the mesh
    // from.
    GameObject* bare = MakeGameObject("Bare");
    auto* target = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(bare)));
    LogCapture log;
    manager->Shatter(target, 40);
    // The first frame ends the routine's wait and runs into the missing mesh; the second would
    // carry out a destruction if one had been asked for.
    Step(1.0 / 60.0);
    Step(1.0 / 60.0);
    EXPECT_NE(log.Console().find("NullReferenceException"), std::string::npos) << log.Console();
    VexraEngine::GameObject* container = GameSceneManager::Find(CV_LIT(Game::FlowNames::kShatterContainer));
    // The container is made before the mesh is read, so it stays behind empty when the routine
    // ends early.
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->get_transform()->get_childCount(), 0);
    EXPECT_NE(Object::IDToPointer(bare->GetInstanceID()), nullptr);
}
