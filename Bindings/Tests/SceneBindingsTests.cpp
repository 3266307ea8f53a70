/*
 * Tests the scene functions that scripts use, at two levels: the internal calls taking raw handles
 * and the managed SceneManager and Scene types above them. Scenes are made straight in the runtime
 * scene manager, so no build settings or scene files are needed. Script event handlers write what
 * they receive into file-level lists, which the tests compare with the expected handles and modes.
 * One test swaps the native load function for a recorder to see which arguments each managed
 * overload passes. The scene manager and the events outlive a single test, so the fixture takes
 * its handlers and scenes out again.
 */
#include "Bindings/Tests/BindingsTestFixture.h"

#include <functional>
#include <string>
#include <utility>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/RuntimeSceneManager.h"

namespace
{
using VexraEngine::SceneManagement::LoadSceneMode;
using VexraEngine::SceneManagement::Scene;
using VexraEngine::SceneManagement::SceneManager;

// At file level because the handlers are lambdas without captures. They keep their contents
// between tests, so SetUp empties them.
std::vector<std::pair<int32_t, int32_t>> s_Loaded;         // (scene, mode)
std::vector<int32_t> s_Unloaded;                            // scene
std::vector<std::pair<int32_t, int32_t>> s_ActiveChanged;  // (previous, next)

// Scenes made here are dropped again at the end; the scripts' handlers are removed.
class SceneBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        s_Loaded.clear();
        s_Unloaded.clear();
        s_ActiveChanged.clear();
    }
    void TearDown() override
    {
        // Null means that the test did not call Subscribe. The handlers are removed before the
        // scenes are unloaded at the end, so that clean-up does not reach them, and they do not
        // stay on the static events for the next test.
        if (m_LoadedHandler != nullptr)
            SceneManager::remove_sceneLoaded(m_LoadedHandler);
        if (m_UnloadedHandler != nullptr)
            SceneManager::remove_sceneUnloaded(m_UnloadedHandler);
        if (m_ActiveHandler != nullptr)
            SceneManager::remove_activeSceneChanged(m_ActiveHandler);
        BindingsTest::TearDown();
        GetRuntimeSceneManager().UnloadAllScenes();
    }
    // The scene manager keeps the scene. The test just borrows the pointer, and scenes still there
    // at the end go with UnloadAllScenes.
    static VexraScene* MakeScene(const char* path)
    {
        VexraScene* scene = GetRuntimeSceneManager().CreateScene();
        scene->SetPath(core::string(path));
        return scene;
    }
    // Each handler is added as soon as it is made: from then on the event keeps it alive.
    void Subscribe()
    {
        // Stores the plain handle and mode number instead of the Scene value, so the tests can
        // compare simple pairs.
        auto* loaded = SceneManager::SceneLoadedHandler::FromLambda(
            [](Scene scene, LoadSceneMode mode) { s_Loaded.push_back({scene.m_Handle, static_cast<int32_t>(mode)}); });
        SceneManager::add_sceneLoaded(loaded);
        m_LoadedHandler = loaded;
        auto* unloaded =
            SceneManager::SceneUnloadedHandler::FromLambda([](Scene scene) { s_Unloaded.push_back(scene.m_Handle); });
        SceneManager::add_sceneUnloaded(unloaded);
        m_UnloadedHandler = unloaded;
        // The previous handle is 0 when no scene was active before the change.
        auto* active = SceneManager::ActiveSceneChangedHandler::FromLambda(
            [](Scene previous, Scene next) { s_ActiveChanged.push_back({previous.m_Handle, next.m_Handle}); });
        SceneManager::add_activeSceneChanged(active);
        m_ActiveHandler = active;
    }
    SceneManager::SceneLoadedHandler* m_LoadedHandler = nullptr;
    SceneManager::SceneUnloadedHandler* m_UnloadedHandler = nullptr;
    SceneManager::ActiveSceneChangedHandler* m_ActiveHandler = nullptr;
};
}  // namespace

TEST_F(SceneBindingsTest, DontDestroyOnLoadMovesRootsAndWarnsForChildren)
{
    VexraScene& kept = GetRuntimeSceneManager().GetDontDestroyOnLoadScene();
    GameObject* root = MakeGameObject("Keeper");
    GameObject* child = MakeGameObject("Child", &TransformOf(root));
    GameObject* other = MakeGameObject("Other");

    LogCapture capture;
    // A null object is ignored without a message or an exception.
    ICall_Object_DontDestroyOnLoad(static_cast<ScriptingObject*>(nullptr));
    EXPECT_EQ(capture.Count(), 0u);
    ICall_Object_DontDestroyOnLoad(Wrap(root));
    EXPECT_EQ(TransformOf(root).GetSceneInternal(), &kept);
    // A component stands for its game object.
    ICall_Object_DontDestroyOnLoad(Wrap(&TransformOf(other)));
    EXPECT_EQ(TransformOf(other).GetSceneInternal(), &kept);

    // The child is refused: it stays under its parent and a warning is logged. Its root is already
    // in the kept scene, so the parent is what shows that nothing moved.
    ICall_Object_DontDestroyOnLoad(Wrap(child));
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(root));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");

    // A destroyed object is left alone.
    ScriptingObject* wrapper = Wrap(other);
    // The wrapper was taken before this, so the call below gets a managed object whose native one
    // is gone. The count staying at 1 shows that it adds no message.
    DestroyObject(other);
    ICall_Object_DontDestroyOnLoad(wrapper);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(SceneBindingsTest, LoadOfASceneOutsideTheBuildReturnsNullAndLogs)
{
    LogCapture capture;
    // The name decides which message is logged: with a name given and index -1 the text quotes the
    // name, and with an empty name and index 7 it quotes the index.
    EXPECT_EQ(ICall_SceneManager_LoadSceneAsyncNameIndexInternal(cv::Str("missing").Get(), -1, 0, 0), nullptr);
    EXPECT_EQ(ICall_SceneManager_LoadSceneAsyncNameIndexInternal(cv::Str("").Get(), 7, 1, 0), nullptr);
    // Both calls must have logged, since the checks below read two messages by index.
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Scene 'missing' couldn't be loaded because it has not been added to the build settings or the "
              "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
              "Settings...");
    EXPECT_EQ(capture.Messages()[1].message,
              "Scene with build index: 7 couldn't be loaded because it has not been added to the build settings.\nTo "
              "add a scene to the build settings use the menu File->Build Settings...");
}

TEST_F(SceneBindingsTest, ScenesAnswerTheirNameAndBuildIndexByHandle)
{
    // The name comes from the path, without folders and extension: "Assets/Scenes/Arena.vexra"
    // gives "Arena". The scene is not part of a build, so its build index is -1.
    VexraScene* arena = MakeScene("Assets/Scenes/Arena.vexra");
    EXPECT_TRUE(cv::Str(ICall_Scene_GetNameInternal(arena->GetHandle())) == cv::Str("Arena"));
    EXPECT_EQ(ICall_Scene_GetBuildIndexInternal(arena->GetHandle()), -1);
    // A handle that names no scene: null and -1; the DontDestroyOnLoad scene has its own name.
    EXPECT_EQ(ICall_Scene_GetNameInternal(arena->GetHandle() + 1000), nullptr);
    EXPECT_EQ(ICall_Scene_GetNameInternal(0), nullptr);
    EXPECT_EQ(ICall_Scene_GetBuildIndexInternal(0), -1);
    const int32_t kept = GetRuntimeSceneManager().GetDontDestroyOnLoadScene().GetHandle();
    EXPECT_TRUE(cv::Str(ICall_Scene_GetNameInternal(kept)) == cv::Str("DontDestroyOnLoad"));

    // By name or by path; none gives handle 0.
    VexraScene* arenaAgain = MakeScene("Assets/Other/Arena.vexra");
    // Two scenes are now called Arena, and the name finds the one made first. The full path is
    // what reaches the second.
    EXPECT_EQ(SceneManager::GetSceneByName(cv::Str("Arena")).m_Handle, arena->GetHandle());
    EXPECT_EQ(SceneManager::GetSceneByName(cv::Str("Assets/Other/Arena.vexra")).m_Handle, arenaAgain->GetHandle());
    EXPECT_EQ(SceneManager::GetSceneByName(cv::Str("Nowhere")).m_Handle, 0);

    // The scripts' Scene value goes through the same calls.
    const Scene scene{arena->GetHandle()};
    EXPECT_TRUE(scene.get_name() == cv::Str("Arena"));
    EXPECT_EQ(scene.get_buildIndex(), -1);
}

TEST_F(SceneBindingsTest, TheActiveSceneAndTheSceneListByIndex)
{
    Subscribe();
    // Starts at -1 so that the 0 expected below can only have been written by the call; 0 is the
    // handle reported when no scene is active.
    int32_t handle = -1;
    ICall_SceneManager_INTERNAL_CALL_GetActiveScene(&handle);
    EXPECT_EQ(handle, 0);
    VexraScene* first = MakeScene("First");
    VexraScene* second = MakeScene("Second");
    EXPECT_EQ(SceneManager::get_sceneCount(), 2);
    // True means that the active scene changed. Setting the same scene again, or handle 0, gives
    // false.
    EXPECT_TRUE(SceneManager::SetActiveScene(Scene{second->GetHandle()}));
    EXPECT_FALSE(SceneManager::SetActiveScene(Scene{second->GetHandle()}));
    EXPECT_FALSE(SceneManager::SetActiveScene(Scene{0}));
    EXPECT_EQ(SceneManager::GetActiveScene().m_Handle, second->GetHandle());
    EXPECT_TRUE(SceneManager::SetActiveScene(Scene{first->GetHandle()}));
    // Four calls were made but just two changes are recorded, so the refused ones raise no event.
    // The first change starts from handle 0, as nothing was active before.
    EXPECT_EQ(s_ActiveChanged, (std::vector<std::pair<int32_t, int32_t>>{{0, second->GetHandle()},
                                                                          {second->GetHandle(), first->GetHandle()}}));

    ICall_SceneManager_INTERNAL_CALL_GetSceneAt(1, &handle);
    // Scenes are listed in the order they were made, so index 1 is the second.
    EXPECT_EQ(handle, second->GetHandle());
    EXPECT_EQ(SceneManager::GetSceneAt(0).m_Handle, first->GetHandle());
    // With two scenes, index 2 is the first one past the end; -1 below covers the other side.
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_GetSceneAt(2, &handle), System::IndexOutOfRangeException,
                         "Scene index \"2\" is out of range.");
    EXPECT_MANAGED_THROW(SceneManager::GetSceneAt(-1), System::IndexOutOfRangeException,
                         "Scene index \"-1\" is out of range.");
}

TEST_F(SceneBindingsTest, MovingAGameObjectNeedsALoadedDestinationAndARoot)
{
    VexraScene* home = MakeScene("Home");
    VexraScene* away = MakeScene("Away");
    VexraScene* loading = MakeScene("Loading");
    // Makes a scene that has a valid handle but is not loaded, to tell the second refusal below
    // from the first.
    loading->SetLoadState(kSceneLoading);
    GameObject* root = MakeGameObject("Wanderer");
    GameObject* child = MakeGameObject("Pack", &TransformOf(root));
    // The root starts in a known scene, so that a move can be seen from both sides through the
    // root counts.
    RuntimeSceneManager::MoveRootTransformToScene(TransformOf(root), *home);
    const int32_t awayHandle = away->GetHandle();
    const int32_t loadingHandle = loading->GetHandle();
    const int32_t nowhere = awayHandle + 1000;

    // One refusal for each rule: the handle must name a scene, that scene must be loaded, and the
    // object must be a root. Each call breaks a single rule, so the message shows which check
    // answered.
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_MoveGameObjectToScene(Wrap(root), &nowhere),
                         System::ArgumentException, "Destination scene is not valid");
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_MoveGameObjectToScene(Wrap(root), &loadingHandle),
                         System::ArgumentException, "Destination scene is not loaded");
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_MoveGameObjectToScene(Wrap(child), &awayHandle),
                         System::ArgumentException, "Gameobject is not a root in a scene");
    EXPECT_MANAGED_THROW(
        ICall_SceneManager_INTERNAL_CALL_MoveGameObjectToScene(static_cast<ScriptingObject*>(nullptr), &awayHandle),
        System::NullReferenceException, "");
    // None of the refused calls may have moved the root.
    EXPECT_EQ(TransformOf(root).GetScene(), home);

    SceneManager::MoveGameObjectToScene(static_cast<VexraEngine::GameObject*>(Wrap(root)), Scene{awayHandle});
    EXPECT_EQ(TransformOf(root).GetScene(), away);
    // The root left the old scene's list as well as joining the new one; being listed in both
    // would give 1 here.
    EXPECT_EQ(home->GetRootCount(), 0u);
    EXPECT_EQ(away->GetRootCount(), 1u);
    // Returned to the loaded state before TearDown unloads all the scenes.
    loading->SetLoadState(kSceneLoaded);
}

TEST_F(SceneBindingsTest, ScriptsHearOfLoadedUnloadedAndActivatedScenesThroughTheirEvents)
{
    Subscribe();
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    // A finished load as the scene manager ends it: made active (no scene is), then announced;
    // the player's first scene reaches the scripts as a single load.
    VexraScene* first = MakeScene("First");
    // The state a scene has while its load is under way, which is where FinishSceneLoad takes
    // over.
    first->SetLoadState(kSceneLoading);
    manager.FinishSceneLoad(*first, kSceneLoadFirstScene);
    VexraScene* second = MakeScene("Second");
    second->SetLoadState(kSceneLoading);
    manager.FinishSceneLoad(*second, kSceneLoadAdditive);
    // The mode is translated for scripts: the first-scene load arrives as 0, single, and the
    // additive one as 1.
    EXPECT_EQ(s_Loaded, (std::vector<std::pair<int32_t, int32_t>>{{first->GetHandle(), 0}, {second->GetHandle(), 1}}));
    // There is one change although two loads finished: the second load found an active scene and
    // left it in place.
    EXPECT_EQ(s_ActiveChanged, (std::vector<std::pair<int32_t, int32_t>>{{0, first->GetHandle()}}));

    // Unloading the active scene hands activity to the other one first.
    const int32_t firstHandle = first->GetHandle();
    EXPECT_TRUE(SceneManager::UnloadScene(Scene{firstHandle}));
    // The last recorded change goes from the unloaded scene to the remaining one, so scripts do
    // not see a moment without an active scene.
    EXPECT_EQ(s_ActiveChanged.back(), std::make_pair(firstHandle, second->GetHandle()));
    EXPECT_EQ(s_Unloaded, std::vector<int32_t>{firstHandle});

    // The only loaded scene stays, with the warning.
    LogCapture capture;
    // Refused with false and a warning. The size check at the end confirms that no unload event
    // was raised for it.
    EXPECT_FALSE(SceneManager::UnloadScene(Scene{second->GetHandle()}));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Unloading the last loaded scene Second(build index: -1), is not supported. Please use "
              "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.");
    EXPECT_EQ(s_Unloaded.size(), 1u);
}

TEST_F(SceneBindingsTest, MergingScenesMovesTheRootsAndRefusesBadPairs)
{
    Subscribe();
    VexraScene* into = MakeScene("Into");
    VexraScene* from = MakeScene("From");
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    // Both roots are put into the source scene, so the merge has more than one to move and one
    // left behind would be noticed.
    RuntimeSceneManager::MoveRootTransformToScene(TransformOf(first), *from);
    RuntimeSceneManager::MoveRootTransformToScene(TransformOf(second), *from);
    const int32_t intoHandle = into->GetHandle();
    const int32_t fromHandle = from->GetHandle();
    const int32_t nowhere = fromHandle + 1000;

    // The source is checked, then the destination, then that the two differ. The last check needs
    // a pair of valid handles, which is why it passes the source twice.
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_MergeScenes(&nowhere, &intoHandle),
                         System::ArgumentException, "Source scene is not valid");
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_MergeScenes(&fromHandle, &nowhere),
                         System::ArgumentException, "Destination scene is not valid");
    EXPECT_MANAGED_THROW(ICall_SceneManager_INTERNAL_CALL_MergeScenes(&fromHandle, &fromHandle),
                         System::ArgumentException, "Source and destination scenes are the same");
    // The refused merges left the source scene's roots where they were.
    EXPECT_EQ(from->GetRootCount(), 2u);

    SceneManager::MergeScenes(Scene{fromHandle}, Scene{intoHandle});
    EXPECT_EQ(into->GetRootCount(), 2u);
    EXPECT_EQ(TransformOf(first).GetScene(), into);
    EXPECT_EQ(TransformOf(second).GetScene(), into);
    // A merge ends the source scene: its handle no longer finds anything, and scripts get an
    // unload event for it.
    EXPECT_EQ(GetRuntimeSceneManager().GetSceneByHandle(fromHandle), nullptr);
    EXPECT_EQ(s_Unloaded, std::vector<int32_t>{fromHandle});
}

namespace
{
// The loads the scene manager's managed overloads ask for, recorded in place of the native load.
struct LoadCall
{
    std::string name;  // "(null)" for none
    int32_t buildIndex;
    int32_t additive;
    int32_t mustCompleteNextFrame;
    // Lets a test compare all four arguments in a single check.
    bool operator==(const LoadCall&) const = default;
};
std::vector<LoadCall> s_LoadCalls;
// What RecordLoad hands back; a test sets it in order to recognise its own object in the
// overload's result.
ScriptingObject* s_LoadResult = nullptr;

// Stands in for the native load and starts nothing. It notes the arguments, with a null name
// written as "(null)" so that it differs from an empty one.
ScriptingObject* RecordLoad(ScriptingStringPtr name, int32_t buildIndex, int32_t additive, int32_t mustComplete)
{
    const std::string text = name != nullptr ? std::string(ScriptingStringToCoreString(&name).c_str()) : "(null)";
    s_LoadCalls.push_back(LoadCall{text, buildIndex, additive, mustComplete});
    return s_LoadResult;
}
}  // namespace

TEST_F(SceneBindingsTest, TheLoadOverloadsPassNameIndexModeAndCompletion)
{
    // Assigning to a pointer of the declared function type makes the compiler check RecordLoad's
    // signature. The cast below would accept any function, so a change of the internal call's
    // parameters would go unnoticed without this step.
    ICallFn_SceneManager_LoadSceneAsyncNameIndexInternal* recorder = &RecordLoad;
    cv::InternalCallSlot& slot = kICallSlot_SceneManager_LoadSceneAsyncNameIndexInternal;
    // The slot is shared by the whole process. Its former function is kept here and put back after
    // the loop, or later tests would call the recorder instead of the real load.
    const cv::InternalFunction body = slot.cached;
    slot.cached = reinterpret_cast<cv::InternalFunction>(recorder);
    // A real object and not null, so the async overloads can be seen to return exactly what the
    // native call gave them.
    s_LoadResult = cv::New<VexraEngine::AsyncOperation>();
    const LoadSceneMode additive = LoadSceneMode::Additive;
    // A value beside the two modes used here. The table expects 0 for it, so the overloads test
    // for Additive and do not pass the mode on as a number.
    const LoadSceneMode two = static_cast<LoadSceneMode>(2);
    // Each row is one overload with the arguments it must pass. Loads by name send index -1 and
    // loads by index send a null name; LoadScene asks for completion in the next frame with 1,
    // LoadSceneAsync with 0. LoadScene returns nothing, so its rows return nullptr and skip the
    // check of the result.
    const struct
    {
        const char* name;
        std::function<VexraEngine::AsyncOperation*()> load;
        LoadCall expected;
        bool returnsOperation;
    } cases[] = {
        {"by name", [] { SceneManager::LoadScene(cv::Str("Arena")); return nullptr; }, {"Arena", -1, 0, 1}, false},
        {"by name, additive", [&] { SceneManager::LoadScene(cv::Str("Arena"), additive); return nullptr; },
         {"Arena", -1, 1, 1}, false},
        {"by name, mode 2 is single", [&] { SceneManager::LoadScene(cv::Str("Arena"), two); return nullptr; },
         {"Arena", -1, 0, 1}, false},
        {"by index", [] { SceneManager::LoadScene(3); return nullptr; }, {"(null)", 3, 0, 1}, false},
        {"async by name", [] { return SceneManager::LoadSceneAsync(cv::Str("Arena")); }, {"Arena", -1, 0, 0}, true},
        {"async by name, additive", [&] { return SceneManager::LoadSceneAsync(cv::Str("Arena"), additive); },
         {"Arena", -1, 1, 0}, true},
        {"async by name, mode 2 is single", [&] { return SceneManager::LoadSceneAsync(cv::Str("Arena"), two); },
         {"Arena", -1, 0, 0}, true},
        {"async by index, additive", [&] { return SceneManager::LoadSceneAsync(2, additive); }, {"(null)", 2, 1, 0}, true},
    };
    for (const auto& c : cases)
    {
        // Adds the row's name to a failure message, as all rows share the same check lines.
        SCOPED_TRACE(c.name);
        // Emptied for each row, so a size of 1 means that the overload made exactly one native
        // call.
        s_LoadCalls.clear();
        VexraEngine::AsyncOperation* operation = c.load();
        ASSERT_EQ(s_LoadCalls.size(), 1u);
        EXPECT_EQ(s_LoadCalls[0], c.expected) << s_LoadCalls[0].name << " " << s_LoadCalls[0].buildIndex << " "
                                              << s_LoadCalls[0].additive << " " << s_LoadCalls[0].mustCompleteNextFrame;
        if (c.returnsOperation)
        {
            EXPECT_EQ(static_cast<ScriptingObject*>(operation), s_LoadResult);
        }
    }
    slot.cached = body;
    s_LoadResult = nullptr;
}

TEST_F(SceneBindingsTest, ScenesEqualOnlyBoxedScenesOfTheirHandle)
{
    const Scene scene{42};
    // Boxed below as a plain integer, it holds the same number as the scene's handle. Equals must
    // look at the boxed type before the value, or this row would compare equal.
    const int32_t sameNumber = 42;
    const struct
    {
        const char* name;
        System::Object* other;
        bool equal;
    } cases[] = {
        {"boxed scene, same handle", cv::BoxValue(Scene{42}), true},
        {"boxed scene, other handle", cv::BoxValue(Scene{7}), false},
        {"boxed integer equal to the handle", cv::BoxRaw(cv::corlib::Int32(), &sameNumber), false},
        {"null", nullptr, false},
        {"a string", cv::Str("42").Get(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene.Equals(c.other), c.equal) << c.name;
    // The hash is the handle itself, so equal scenes have equal hashes, and a default Scene gives
    // 0.
    EXPECT_EQ(scene.GetHashCode(), 42);
    EXPECT_EQ(Scene{}.GetHashCode(), 0);
}

TEST_F(SceneBindingsTest, SceneEventSubscribersRunInTheirOrderAndAFailureStopsTheRestAtTheEnginesLog)
{
    // No subscriber: nothing happens.
    {
        // Lives in its own block, so it has ended before the second capture of this test begins.
        LogCapture capture;
        SceneManager::Internal_SceneLoaded(Scene{1}, LoadSceneMode::Single);
        SceneManager::Internal_SceneUnloaded(Scene{1});
        SceneManager::Internal_ActiveSceneChanged(Scene{1}, Scene{2});
        EXPECT_EQ(capture.Count(), 0u);
    }
    // Static so that the handlers, which capture nothing, can reach it. It keeps its text if the
    // test is run again in the same process, hence the clear.
    static std::string order;
    order.clear();
    auto* first = SceneManager::SceneLoadedHandler::FromLambda([](Scene, LoadSceneMode) { order += "first "; });
    SceneManager::add_sceneLoaded(first);
    auto* failing = SceneManager::SceneLoadedHandler::FromLambda([](Scene, LoadSceneMode) {
        // Noted before the throw, to show that this handler did run.
        order += "failing ";
        cv::ThrowByName("System", "InvalidOperationException", "subscriber failed");
    });
    SceneManager::add_sceneLoaded(failing);
    auto* last = SceneManager::SceneLoadedHandler::FromLambda([](Scene scene, LoadSceneMode mode) {
        // Writes down its arguments too, so the later direct call can be checked for the handle
        // and the mode and not just for the order.
        order += "last(" + std::to_string(scene.m_Handle) + "," + std::to_string(static_cast<int32_t>(mode)) + ") ";
    });
    SceneManager::add_sceneLoaded(last);

    // The engine's call: the failure is logged with its text there, the last subscriber is not run.
    VexraScene* scene = MakeScene("Evented");
    scene->SetLoadState(kSceneLoading);
    LogCapture capture;
    GetRuntimeSceneManager().FinishSceneLoad(*scene, kSceneLoadAdditive);
    // The missing "last" is the point: the exception leaves the event's call at the second
    // handler, so the third one is not reached.
    EXPECT_EQ(order, "first failing ");
    // The exception stops inside FinishSceneLoad, which returns normally and leaves one log entry.
    ASSERT_EQ(capture.Count(), 1u);
    // Looks for the exception's type and text within the message, so whatever else the log entry
    // holds does not matter.
    EXPECT_NE(capture.Messages()[0].message.find("InvalidOperationException: subscriber failed"), std::string::npos)
        << capture.Messages()[0].message;

    // Without the failing one the rest run in the order they were added, with the load's values.
    order.clear();
    SceneManager::remove_sceneLoaded(failing);
    SceneManager::Internal_SceneLoaded(Scene{scene->GetHandle()}, LoadSceneMode::Additive);
    // Mode 1 is Additive, as passed in the call above; the handle is that of the scene made
    // earlier.
    EXPECT_EQ(order, "first last(" + std::to_string(scene->GetHandle()) + ",1) ");
    // These handlers are local to the test and unknown to TearDown, so they have to be removed
    // here or they would stay on the static event.
    SceneManager::remove_sceneLoaded(first);
    SceneManager::remove_sceneLoaded(last);
    order.clear();
    SceneManager::Internal_SceneLoaded(Scene{1}, LoadSceneMode::Single);
    // With every handler removed the event is back to having no subscriber, and the call does
    // nothing.
    EXPECT_EQ(order, "");
}
