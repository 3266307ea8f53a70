/*
 * Drives scene loading, scene management and the sample-bundle writer end to end, against bundles
 * written to disk at run time. A load is asynchronous: a test queues an operation, pumps the
 * preload manager from its own thread while a loading thread reads, then inspects the scene, the
 * log and the operation before releasing it. The scene manager tests add recording callbacks that
 * append to file-level vectors, which their fixture empties first because the vectors outlive one
 * test. The writer tests feed small text sources to WriteSampleBundle and compare the error text
 * in full. The later tests put global managers into their slots and run player modules through
 * initialise and clean-up, leaving the slots empty for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Networking/CloudWebService/CloudWebServicesGameManager.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Networking/PerformanceReporting.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The length comes from strlen, so the terminating zero is not written and the file holds exactly
// the characters of the literal. The result is the success of the write, which the callers assert
// before they rely on the file.
bool WriteText(const char* text, const std::string& path)
{
    return WriteBytesToFile(text, std::strlen(text), core::string(path.c_str()));
}

using scenetest::FindByName;

// The sample bundle written into a fresh folder; scenes are loaded from its data folder.
class SceneLoadingTest : public PlayerClassesTest
{
protected:
    // A bundle that cannot be written ends this function through the fatal assertion, and
    // googletest then skips the test body but still runs TearDown. The error text filled in by
    // Create is streamed into the failure, so the reason shows in the test output.
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        core::string error;
        ASSERT_TRUE(m_Bundle.Create(core::string(VEXRA_SOURCE_DIR "/Samples/Bundle"), error)) << error.c_str();
    }
    // The order runs from the user of things to the things used: the preload manager that drives
    // loads goes before the scenes, the scenes before the sweep over loose objects, and the bundle
    // folder after the objects loaded from it. The base fixture was set up first and is therefore
    // torn down last.
    void TearDown() override
    {
        ReleasePreloadManager();
        GetRuntimeSceneManager().UnloadAllScenes();
        DestroyAllObjectsForTest();
        m_Bundle.Remove();
        PlayerClassesTest::TearDown();
    }
    static void DestroyAllObjectsForTest() { scenetest::DestroyAllObjectsForTest(); }
    core::string Data(const char* file) const { return m_Bundle.Data(file); }
    // One name serves as both the scene's name and its file name in the data folder. Mode and
    // build index are both int32_t and swap places on the way into LoadSceneAsync, so a mix-up
    // here would still compile. The caller holds a reference to the returned operation and gives
    // it up with Release.
    LoadSceneOperation* Load(const char* level, const char* shared, int32_t mode, int32_t buildIndex)
    {
        return GetRuntimeSceneManager().LoadSceneAsync(core::string(level), Data(level), Data(shared), buildIndex,
                                                      mode, false);
    }
    // The limit bounds the pumping. Reaching it is not reported here as a test failure, so callers
    // that depend on completion assert IsDone afterwards.
    static int RunUntilDone(AsyncOperation& operation, int limit = 3000) { return scenetest::RunUntilDone(operation, limit); }
    // The object of "globalgamemanagers" at the path id (a manager slot's is the slot plus 1), as the
    // start-up loads it.
    Object* GlobalManager(int64_t pathID) const { return ObjectInFile(Data("globalgamemanagers"), pathID); }
    // An object already in memory is returned as it is, and a miss goes to ResolveInstanceID,
    // which may still give null. Callers either assert the result or, when they probe a range of
    // path ids, skip the nulls. Repeated calls for one path id therefore give the same object for
    // as long as it lives.
    static Object* ObjectInFile(const core::string& path, int64_t pathID)
    {
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(path.c_str(), pathID);
        return Object::IDToPointer(id) != nullptr ? Object::IDToPointer(id) : ResolveInstanceID(id);
    }
    // Tests also place their own scene files, source folders and output folders below this folder,
    // so nothing they write depends on a fixed path.
    SampleBundleFolder m_Bundle;
};
}  // namespace

// Two single loads in a row: the first fills the world and one of its roots is marked to survive,
// the second replaces the world. The checks after the second load tell apart what was destroyed
// (Spinner, SpinnerArm), what was carried over (Survivor) and what is new (Ground).
TEST_F(SceneLoadingTest, ASingleLoadWakesTheSceneMakesItActiveAndKeepsWhatSurvivesTheNextLoad)
{
    LogCapture log;
    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadSingle, 0);
    RunUntilDone(*first);
    ASSERT_TRUE(first->IsDone());
    EXPECT_FLOAT_EQ(first->GetProgress(), 1.0f);
    VexraScene* scene = first->GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), scene);
    EXPECT_EQ(scene->GetRootCount(), 3u);   // Spinner, Loader, Survivor; SpinnerArm is a child
    GameObject* arm = FindByName("SpinnerArm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(static_cast<Transform*>(arm->GetTransform())->GetParent()->GetGameObjectPtr(), FindByName("Spinner"));
    // The scene pointer is not used after this release, because the next single load replaces the
    // scene it points to.
    first->Release();

    GameObject* survivor = FindByName("Survivor");
    ASSERT_NE(survivor, nullptr);
    // Survivor is a root and is accepted. SpinnerArm hangs below Spinner, so the same call refuses
    // it, returns false and logs the message checked next. Since it stays in its scene, it must be
    // gone after the second load.
    EXPECT_TRUE(GetRuntimeSceneManager().DontDestroyOnLoad(*survivor));
    EXPECT_FALSE(GetRuntimeSceneManager().DontDestroyOnLoad(*arm));
    EXPECT_TRUE(log.Contains("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));

    // Emptied so that the scan at the end sees messages of the second load alone.
    log.Clear();
    LoadSceneOperation* second = Load("level1", "sharedassets1.assets", kSceneLoadSingle, 1);
    RunUntilDone(*second);
    ASSERT_TRUE(second->IsDone());
    // IsDone speaks for this one operation. Draining the queue makes sure that the work waiting
    // behind it has also run and logged before the messages are searched.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(FindByName("Spinner"), nullptr);
    EXPECT_EQ(FindByName("SpinnerArm"), nullptr);
    EXPECT_NE(FindByName("Survivor"), nullptr);
    EXPECT_NE(FindByName("Ground"), nullptr);
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), second->GetScene());
    // The scene that keeps the survivors is not part of this list: level1 is the one entry, while
    // Survivor is counted as the single root of the separate scene on the next line.
    EXPECT_EQ(GetRuntimeSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetRuntimeSceneManager().GetDontDestroyOnLoadScene().GetRootCount(), 1u);
    // The previous world's unload and the unused-asset collection queued behind the load.
    bool unloadTime = false;
    bool unusedAssets = false;
    for (const CapturedMessage& message : log.Messages())
    {
        // A backward search that starts at position 0 can match there and nowhere else, so
        // comparing with 0 makes this a test for the prefix. The |= keeps an earlier match when
        // later messages do not fit.
        unloadTime |= message.message.rfind("UnloadTime: ", 0) == 0;
        unusedAssets |= message.message.rfind("Unloading ", 0) == 0;
    }
    // Each of the two lines counts when it turns up either as a captured message or in the console
    // text, so the test does not depend on which of the two routes a line takes.
    const std::string console = log.Console();
    EXPECT_TRUE(unloadTime || console.find("UnloadTime: ") != std::string::npos);
    EXPECT_TRUE(unusedAssets || console.find("Unloading ") != std::string::npos) << console;
    second->Release();
}

// Holding activation separates the two halves of a load. Reading and integrating go on while the
// operation reports 0.9, and just the final step waits for permission. The test pins the held
// state first and then shows that one update is enough to finish.
TEST_F(SceneLoadingTest, TheSceneActivatesOneFrameAfterItsLastObjectAndWaitsWhileActivationIsHeld)
{
    LoadSceneOperation* operation = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    // Set before the first update, since an operation that is pumped while activation is allowed
    // could run to its end and never show the held state.
    operation->SetAllowSceneActivation(false);
    // The loading thread finishes reading; the operation then stays at 0.9 frame after frame.
    for (int i = 0; i < 3000 && operation->GetProgress() < 0.9f; ++i)
    {
        // Each turn gives the main-thread side one update and the loading thread about a
        // millisecond. With 3000 turns that is at least three seconds of waiting, after which a
        // stuck load falls through to the checks instead of hanging the run.
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    // Frames of a millisecond each: the loading thread winds down and the scene integrates even
    // on a loaded machine or under the sanitizers.
    for (int frame = 0; frame < 200; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    // The scene can already be asked for while it loads, so a non-null scene is no sign of a
    // finished load. Its load state is what tells the difference.
    EXPECT_EQ(operation->GetScene()->GetLoadState(), kSceneLoading);

    // Its objects were integrated while it waited: allowing it activates it in the next frame.
    operation->SetAllowSceneActivation(true);
    // A single call rather than RunUntilDone: if objects were still waiting to be integrated, one
    // update would not complete the operation and the next line would fail.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

// Both loads are additive, so the objects of level0 and level1 must exist side by side at the end,
// in two loaded scenes.
TEST_F(SceneLoadingTest, AnAdditiveLoadKeepsTheLoadedWorld)
{
    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    RunUntilDone(*first);
    LoadSceneOperation* second = Load("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    RunUntilDone(*second);
    ASSERT_TRUE(second->IsDone());
    EXPECT_NE(FindByName("Spinner"), nullptr);
    EXPECT_NE(FindByName("Ground"), nullptr);
    // No scene was active when the first load finished, so it became the active one. The second
    // additive load finds an active scene and leaves it in place.
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), first->GetScene());
    EXPECT_EQ(second->GetScene()->GetRootCount(), 5u);   // Camera, Sun, Ground, LeftCrate, RightCrate
    dynamic_array<VexraScene*> loaded(MemLabel::TempAlloc);
    GetRuntimeSceneManager().GetLoadedScenes(loaded);
    EXPECT_EQ(loaded.size(), 2u);
    first->Release();
    second->Release();
}

// The keyboard is shown with a typed text, a load is started, and the keyboard must be gone while
// the text stays readable.
TEST_F(SceneLoadingTest, AStartingLoadHidesTheOnScreenKeyboard)
{
    IOSKeyboardSetParams(0, 1, 0, 0, 0, "typed", "");
    IOSKeyboardShow();
    ASSERT_TRUE(IOSKeyboardIsActive());
    LoadSceneOperation* load = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    // Checked before the first update of the preload manager: the keyboard is already hidden when
    // the load call returns, not at some later stage of the operation.
    EXPECT_FALSE(IOSKeyboardIsActive());
    EXPECT_EQ(IOSKeyboardGetText(), "typed");
    RunUntilDone(*load);
    load->Release();
    // The keyboard state is global, so it is reset here rather than left to the next test.
    ResetKeyboard();
}

// A good scene is loaded first, so that the failing load has something it could damage. Afterwards
// the list must still hold that scene alone and its objects must still be found.
TEST_F(SceneLoadingTest, ACorruptSceneFileFailsTheLoadAndKeepsTheCurrentScene)
{
    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    RunUntilDone(*first);
    VexraScene* current = first->GetScene();
    // The scene manager keeps the loaded scene in its list, so the pointer taken above can still
    // be compared at the end without the operation.
    first->Release();

    const core::string corrupt = Data("level9");
    FILE* file = std::fopen(corrupt.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is not a serialized file, only some text that is long enough to look at", file);
    std::fclose(file);
    LogCapture log;
    // Called directly instead of through Load, because this scene has no shared assets file to
    // name and its path is already at hand.
    LoadSceneOperation* broken = GetRuntimeSceneManager().LoadSceneAsync(core::string("level9"), corrupt,
                                                                         core::string(), 9, kSceneLoadAdditive, false);
    RunUntilDone(*broken);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // A failed load also ends as done, so a loop that waits for IsDone does not spin for good.
    // Failure is told by HasFailed, by a progress that stays below 1 and by a null scene.
    ASSERT_TRUE(broken->IsDone());
    EXPECT_TRUE(broken->HasFailed());
    EXPECT_LT(broken->GetProgress(), 1.0f);   // what a script that waited for it sees
    EXPECT_EQ(broken->GetScene(), nullptr);
    // Text read as a header gives a version number far past the supported ones.
    EXPECT_TRUE(log.Contains("Failed to load '" + std::string(corrupt.c_str()) +
                             "' because its serialized file version is higher than what this version of Vexra "
                             "supports."));
    EXPECT_NE(FindByName("Spinner"), nullptr);
    // The failed load leaves no half-loaded entry behind: the list counts one scene, and the next
    // line shows it is the one from before.
    ASSERT_EQ(GetRuntimeSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetRuntimeSceneManager().GetScenes()[0], current);
    broken->Release();
}

// These requests fail at once, inside the call, with a null operation and one logged message, so
// there is nothing to pump or to release.
TEST_F(SceneLoadingTest, ARequestForASceneOutsideTheBuildSettingsReportsTheError)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    // The message depends on what the caller gave. A name is reported by name even though its
    // index is -1, an empty name with index 7 is reported by index, and an empty name with -1 is
    // an invalid request with its own text.
    const Case cases[] = {
        {"Nowhere", -1,
         "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
         "has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"", 7,
         "Scene with build index: 7 couldn't be loaded because it has not been added to the build settings.\nTo add a "
         "scene to the build settings use the menu File->Build Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the count of 1 below means one message per request and
        // not a running total.
        LogCapture log;
        EXPECT_EQ(GetRuntimeSceneManager().LoadSceneAsyncByNameOrIndex(core::string(c.name), c.buildIndex, false, false),
                  nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(log.Count(), 1u);
    }
    // None of the refused requests may leave a scene entry behind.
    EXPECT_TRUE(GetRuntimeSceneManager().GetScenes().empty());
}

namespace
{
// One delivery of the message: the name of the game object that got it and the integer it carried.
struct LevelMessage
{
    std::string receiver;
    int32_t buildIndex;
    // The defaulted comparison checks both members in turn, which is what lets a whole vector of
    // records be compared with an expected list.
    bool operator==(const LevelMessage&) const = default;
};
// The recorders below are plain functions without a user pointer of their own, so they have
// nowhere but file-level storage to write to. These lists keep their contents between tests until
// the fixture clears them.
std::vector<LevelMessage> s_LevelMessages;
std::vector<std::pair<int32_t, int32_t>> s_ActiveChanges;   // (previous handle or 0, new handle)
std::vector<int32_t> s_Unloaded;
// The pair is source handle, then destination handle.
std::vector<std::pair<int32_t, int32_t>> s_Merged;
// Handle and scene name of each report, in the order the loads finish. The times themselves vary
// from run to run and are checked in the recorder instead of being stored.
std::vector<std::pair<int32_t, std::string>> s_LoadTimes;

// A script's answer to "OnLevelWasLoaded", on every game object's transform.
void OnLevelWasLoadedMessage(Object* receiver, int32_t, MessageData& data)
{
    // The cast holds because the fixture registers this function for the Transform class. A game
    // object has one transform, so a delivery to an object gives one record. The name is copied
    // into a std::string and stays valid after the object is destroyed.
    s_LevelMessages.push_back({static_cast<Transform*>(receiver)->GetGameObjectPtr()->GetName(), data.GetInt()});
}
void OnActiveSceneChanged(VexraScene* previous, VexraScene* next)
{
    // There is no previous scene when the first one becomes active, and the record then holds 0 in
    // its place. The next scene is read without a test for null, so the recorder counts on being
    // called with one.
    s_ActiveChanges.push_back({previous != nullptr ? previous->GetHandle() : 0, next->GetHandle()});
}
void OnSceneUnloaded(int32_t handle) { s_Unloaded.push_back(handle); }
void OnScenesMerged(VexraScene* source, VexraScene* destination)
{
    // Both scenes are still readable when this callback runs, which is why the source's handle can
    // be taken here although the merge unloads the source.
    s_Merged.push_back({source->GetHandle(), destination->GetHandle()});
}
// The expectations run inside the callback and count against whichever test is running. The total
// covers the whole load and so must not be smaller than the perform part; the other two parts are
// only required not to be negative.
void OnLoadTimes(int32_t handle, float perform, float integrate, float timeSliced, float total,
                 const core::string& name)
{
    EXPECT_GE(perform, 0.0f);
    EXPECT_GE(integrate, 0.0f);
    EXPECT_GE(timeSliced, 0.0f);
    EXPECT_GE(total, perform);
    s_LoadTimes.push_back({handle, std::string(name.c_str())});
}

// The scene manager's own operations on scenes of the sample bundle and on scenes written here,
// with the callbacks and the "OnLevelWasLoaded" message recorded.
class SceneManagerTest : public SceneLoadingTest
{
protected:
    void SetUp() override
    {
        SceneLoadingTest::SetUp();
        // The message system is taken down and made anew, so the handler goes into fresh tables.
        // The handler is registered before InitializeClasses runs, and the recording lists are
        // emptied before the callbacks are hooked up, so the lists start empty for the test body.
        CleanupMessageSystem();
        InitializeMessageSystem(GetTypeRegistry());
        MessageHandler::Get().RegisterMessageCallback(Transform::GetClassTypeStatic(), kOnLevelWasLoaded,
                                                      &OnLevelWasLoadedMessage, nullptr);
        MessageHandler::Get().InitializeClasses();
        s_LevelMessages.clear();
        s_ActiveChanges.clear();
        s_Unloaded.clear();
        s_Merged.clear();
        s_LoadTimes.clear();
        GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
        callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
        callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
        callbacks.scenesMerged.Register(&OnScenesMerged);
        RuntimeSceneManager::GetSceneLoadTimesCallbacks().Register(&OnLoadTimes);
    }
    // The callbacks are taken out first, so that the scene unloading done by the base tear-down no
    // longer reaches the recorders. The held operations are released while the preload manager
    // still exists, since the base tear-down releases it.
    void TearDown() override
    {
        GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
        callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
        callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
        callbacks.scenesMerged.Unregister(&OnScenesMerged);
        RuntimeSceneManager::GetSceneLoadTimesCallbacks().Unregister(&OnLoadTimes);
        for (LoadSceneOperation* operation : m_Operations)
            operation->Release();
        SceneLoadingTest::TearDown();
        // Comes after the scenes and objects are gone. An active scene installs its level managers
        // in this global table, and clearing it keeps such entries from reaching the next test.
        ClearGameManagerTable();
        CleanupMessageSystem();
    }
    // Loads a scene of the data folder to the end; the loaded scene.
    VexraScene* LoadNow(const char* level, const char* shared, int32_t mode, int32_t buildIndex)
    {
        LoadSceneOperation* operation = Load(level, shared, mode, buildIndex);
        // Kept instead of released, because the operation holds on to its scene. Tests can go on
        // comparing the returned pointer even after they unload the scene.
        m_Operations.push_back(operation);
        RunUntilDone(*operation);
        // A non-fatal check, since googletest's fatal assertions work only in functions that
        // return void. The function goes on and hands back whatever scene the operation has, so
        // callers assert that it is not null.
        EXPECT_TRUE(operation->IsDone()) << level;
        return operation->GetScene();
    }
    // A scene file of root game objects and render-settings objects, in the data folder.
    void WriteScene(const char* level, std::vector<const char*> roots, int renderSettings)
    {
        // The file is made from live objects: they are created, given path ids, written, and then
        // destroyed so that only the copies loaded later remain in the world.
        SerializedFileWriter writer(SerializedFileWriterOptions{});
        std::vector<int32_t> made;
        // Path ids count up from 1 in the order of adding. For one root that has just a transform
        // and one render-settings object, the game object gets 1, the transform 2 and the settings
        // 3.
        int64_t pathID = 1;
        for (const char* name : roots)
        {
            GameObject* gameObject = CreateGameObject(name);
            // Instance ids are remembered rather than pointers. The clean-up looks each one up
            // again and skips an object that is already gone.
            made.push_back(gameObject->GetInstanceID());
            writer.AddObject(pathID++, *gameObject);
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.AddObject(pathID++, gameObject->GetComponentAtIndex(i));
        }
        for (int i = 0; i < renderSettings; ++i)
        {
            RenderSettings* settings = Object::Produce<RenderSettings>();
            made.push_back(settings->GetInstanceID());
            writer.AddObject(pathID++, *settings);
        }
        // The objects have to stay alive up to this call, because the writer reads them when the
        // file is written and not when they are added. A failed write returns here, and the
        // objects are then left to the sweep in TearDown.
        ASSERT_TRUE(writer.WriteToFile(Data(level)));
        for (int32_t id : made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
    }
    // Walks the scene's chain of root transforms and gives their names in sorted order, checking
    // on the way that each root names this scene as its own. An empty scene gives an empty list.
    static std::vector<std::string> RootNames(const VexraScene& scene)
    {
        std::vector<std::string> names;
        for (Transform* root = scene.GetFirstRootTransform(); root != nullptr; root = VexraScene::GetNextRootTransform(*root))
        {
            EXPECT_EQ(root->GetScene(), &scene);
            names.push_back(root->GetGameObjectPtr()->GetName());
        }
        // Sorted because the tests compare which roots a scene has, not the order in which loading
        // or merging linked them.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Each entry stands for one reference that TearDown releases. An operation put in here must
    // not be released by the test as well.
    std::vector<LoadSceneOperation*> m_Operations;
};

// Loads two scenes additively, starts a third and tries to activate scenes in different states.
// The recorded list of changes shows that refused requests leave no trace and that a later load
// does not take over.
TEST_F(SceneManagerTest, TheFirstFinishedLoadBecomesActiveOnlyWhenNoSceneIsAndActivationsAreRefusedOtherwise)
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    VexraScene* first = LoadNow("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    VexraScene* second = LoadNow("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.GetActiveScene(), first);
    // One entry after two loads: the first scene went from no active scene (0) to active, and the
    // second changed nothing.
    EXPECT_EQ(s_ActiveChanges, (std::vector<std::pair<int32_t, int32_t>>{{0, first->GetHandle()}}));
    EXPECT_EQ(s_LoadTimes, (std::vector<std::pair<int32_t, std::string>>{{first->GetHandle(), "level0"},
                                                                         {second->GetHandle(), "level1"}}));

    // A scene still loading, the active scene itself and no scene are refused.
    LoadSceneOperation* loading = Load("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    m_Operations.push_back(loading);
    // This load has been queued but not pumped, so its scene is still loading at this point. The
    // order matters: after RunUntilDone the same scene would be a loaded one.
    EXPECT_FALSE(manager.SetActiveScene(loading->GetScene()));
    EXPECT_FALSE(manager.SetActiveScene(first));
    EXPECT_FALSE(manager.SetActiveScene(nullptr));
    EXPECT_TRUE(manager.SetActiveScene(second));
    EXPECT_EQ(manager.GetActiveScene(), second);
    EXPECT_EQ(s_ActiveChanges.back(), std::make_pair(first->GetHandle(), second->GetHandle()));
    // Two entries in all, (0, first) and (first, second). The three refused calls added none, and
    // the count is checked again once the third load has finished.
    EXPECT_EQ(s_ActiveChanges.size(), 2u);
    RunUntilDone(*loading);
    EXPECT_EQ(manager.GetActiveScene(), second);
    EXPECT_EQ(s_ActiveChanges.size(), 2u);
}

// Three kinds of load run one after the other: the first scene, an additive one and a single one.
// The message list must stay empty through the first two and fill on the third.
TEST_F(SceneManagerTest, OnLevelWasLoadedReachesActiveObjectsOfSingleLoadsButNotTheFirstSceneNorAdditiveLoads)
{
    LoadNow("level0", "sharedassets0.assets", kSceneLoadFirstScene, 0);
    EXPECT_TRUE(s_LevelMessages.empty());
    LoadNow("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    EXPECT_TRUE(s_LevelMessages.empty());

    GameObject* survivor = FindByName("Survivor");
    ASSERT_NE(survivor, nullptr);
    ASSERT_TRUE(GetRuntimeSceneManager().DontDestroyOnLoad(*survivor));
    // Made outside a load and then moved to the scene that survives, so it is alive when the
    // message goes out. It is switched off after the move, which leaves its inactive state as the
    // one reason for it to be missing from the list.
    GameObject* sleeper = CreateGameObject("Sleeper");
    ASSERT_TRUE(GetRuntimeSceneManager().DontDestroyOnLoad(*sleeper));
    sleeper->SetActive(false);
    LoadNow("level1", "sharedassets1.assets", kSceneLoadSingle, 1);
    // Sorted by name, because the order of delivery is not what is being checked.
    std::sort(s_LevelMessages.begin(), s_LevelMessages.end(),
              [](const LevelMessage& a, const LevelMessage& b) { return a.receiver < b.receiver; });
    // Seven receivers: the five roots of level1, its object Marker, which is not a root, and the
    // surviving Survivor. Sleeper is missing, and no name appears twice, so the copy of level1
    // from the additive load got no message. The number is the build index of the loaded scene.
    EXPECT_EQ(s_LevelMessages, (std::vector<LevelMessage>{{"Camera", 1}, {"Ground", 1}, {"LeftCrate", 1}, {"Marker", 1},
                                                          {"RightCrate", 1}, {"Sun", 1}, {"Survivor", 1}}));
    // Removed by hand, since it was placed in the scene that outlives loads.
    DestroyObject(sleeper);
}

// Three scenes are used: one active, one loaded and one that begins as still loading. Unloading is
// refused for the loading one, moves the active scene on when the active one goes, and is refused
// with a warning once a single loaded scene is left.
TEST_F(SceneManagerTest, UnloadingRefusesLoadingScenesAndTheLastLoadedSceneAndMovesTheActiveScene)
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    VexraScene* first = LoadNow("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    VexraScene* second = LoadNow("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    // Read while the scene is still in the list. The later checks use the number to show that the
    // manager no longer finds the scene and that the callback named it.
    const int32_t firstHandle = first->GetHandle();
    LoadSceneOperation* loading = Load("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    m_Operations.push_back(loading);

    {
        LogCapture quiet;
        // Refused without a message, and the scene's state stays as it was, so the load can still
        // be pumped to its end below.
        EXPECT_FALSE(manager.UnloadScene(loading->GetScene()));
        EXPECT_EQ(loading->GetScene()->GetLoadState(), kSceneLoading);
        EXPECT_EQ(quiet.Count(), 0u);
    }
    // (level1's screenshot script is not registered here: its load reports the missing script.)
    RunUntilDone(*loading);
    VexraScene* third = loading->GetScene();
    LogCapture log;

    // The active scene goes: the first other loaded scene of the list takes its place.
    ASSERT_EQ(manager.GetActiveScene(), first);
    EXPECT_TRUE(manager.UnloadScene(first));
    EXPECT_EQ(FindByName("Spinner"), nullptr);
    EXPECT_EQ(FindByName("SpinnerArm"), nullptr);
    EXPECT_EQ(manager.GetActiveScene(), second);
    EXPECT_EQ(s_ActiveChanges.back(), std::make_pair(firstHandle, second->GetHandle()));
    EXPECT_EQ(s_Unloaded, std::vector<int32_t>{firstHandle});
    EXPECT_EQ(manager.GetSceneByHandle(firstHandle), nullptr);
    // Its load operation still holds it, out of the list: a second unload is refused quietly.
    EXPECT_FALSE(manager.UnloadScene(first));
    EXPECT_EQ(log.Count(), 0u);

    // Allowed, because the second scene is still loaded. That leaves the second as the last one,
    // and the next call is the refusal which logs the single message checked below.
    EXPECT_TRUE(manager.UnloadScene(third));
    EXPECT_FALSE(manager.UnloadScene(second));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message,
              "Unloading the last loaded scene level1(build index: 1), is not supported. Please use "
              "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.");
    // The refusal is a warning, not an error, and the scene with its objects stays as it was.
    EXPECT_EQ(log.Messages()[0].mode, static_cast<uint32_t>(kLogModeWarning));
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_NE(FindByName("Ground"), nullptr);
}

// The scene's own level managers (those of its file too, whose objects are registered only as the
// scene wakes) are in their slots when the listeners after the awake run: the lightmap listeners
// hand realtime GI the loaded scene's mapping there.
TEST_F(SceneManagerTest, ASingleLoadInstallsTheManagersOfItsFileBeforeTheListenersAfterTheAwake)
{
    WriteScene("lit", {"Lamp"}, 1);
    // Static, so that the recording lambda can write to them without capturing. They keep their
    // values between runs in one process, which is why they are reset before use.
    static Object* s_SeenRenderSettings;
    static Object* s_SeenLightmapSettings;
    s_SeenRenderSettings = s_SeenLightmapSettings = nullptr;
    // Without captures the lambda converts to a plain function pointer. Registering and
    // unregistering the same lambda then pass the same pointer, so the entry can be found again.
    auto record = [](int32_t, AwakeFromLoadQueue&, int32_t) {
        s_SeenRenderSettings = GetGameManagerIfExists(kRenderSettings);
        s_SeenLightmapSettings = GetGameManagerIfExists(kLightmapSettings);
    };
    GetGlobalCallbackArrays().afterSceneAwake.Register(record);
    VexraScene* scene = LoadNow("lit", "", kSceneLoadSingle, -1);
    GetGlobalCallbackArrays().afterSceneAwake.Unregister(record);
    ASSERT_NE(scene, nullptr);
    // A scene numbers its own manager slots from the occlusion-culling settings on, so the global
    // slot minus that first one gives the index within the scene.
    Object* fromFile = scene->GetLevelManager(kRenderSettings - kOcclusionCullingSettings);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->Is<RenderSettings>());
    EXPECT_EQ(s_SeenRenderSettings, fromFile);
    // The written file holds render settings but no lightmap settings. This slot is therefore
    // filled with a default manager, and it too must be in place by the time the listener runs.
    EXPECT_NE(s_SeenLightmapSettings, nullptr);
    EXPECT_EQ(s_SeenLightmapSettings, scene->GetLevelManager(kLightmapSettings - kOcclusionCullingSettings));
}

// A file with three render-settings objects and no lightmap settings covers both ends: too many
// managers of one class and none of another. The second half follows the installed managers as the
// active scene changes and as a scene is unloaded.
TEST_F(SceneManagerTest, ASceneTakesItsFirstLevelManagerOfEachClassReportsEveryExtraAndGetsDefaultsForTheRest)
{
    WriteScene("crowded", {"Lamp"}, 3);
    LogCapture log;
    VexraScene* scene = LoadNow("crowded", "", kSceneLoadAdditive, -1);
    ASSERT_NE(scene, nullptr);
    dynamic_array<Object*, alignof(Object*)> settings(MemLabel::TempAlloc);
    // All three objects are loaded and stay alive; being an extra one does not get an object
    // destroyed.
    Object::FindAllObjectsOfType(RenderSettings::GetClassTypeStatic(), settings);
    ASSERT_EQ(settings.size(), 3u);
    // Taken from the scene instead of assumed, so the checks hold whichever of the three the scene
    // picked.
    const int32_t chosen = scene->GetLevelManagerID(kRenderSettings - kOcclusionCullingSettings);
    std::vector<int32_t> reported;
    for (const CapturedMessage& message : log.Messages())
    {
        EXPECT_EQ(message.message, "Multiple managers are loaded of type: RenderSettings");
        EXPECT_EQ(message.mode, static_cast<uint32_t>(kLogModeError));
        reported.push_back(message.instanceID);
    }
    ASSERT_EQ(reported.size(), 2u);
    // Three objects, one chosen and two reported: the chosen id must appear in no message, and
    // each of the others in exactly one. Counting per object also catches the same extra being
    // reported twice.
    for (Object* object : settings)
        EXPECT_EQ(std::count(reported.begin(), reported.end(), object->GetInstanceID()),
                  object->GetInstanceID() == chosen ? 0 : 1);

    // The slot without an object in the file gets a default manager; the classes this player does
    // not have keep their slots empty. The first scene to finish is active, its managers installed.
    Object* lightmaps = scene->GetLevelManager(kLightmapSettings - kOcclusionCullingSettings);
    ASSERT_NE(lightmaps, nullptr);
    EXPECT_TRUE(lightmaps->Is<LightmapSettings>());
    // An id of 0 means that the slot names no object. It is the id that is asked for here, so
    // nothing is looked up or loaded by the check.
    EXPECT_EQ(scene->GetLevelManagerID(0), 0);
    EXPECT_EQ(scene->GetLevelManagerID(3), 0);
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettings), Object::IDToPointer(chosen));
    EXPECT_EQ(GetGameManagerIfExists(kLightmapSettings), lightmaps);
    // The unused-asset collection keeps every scene's level managers.
    GarbageCollectorState collector;
    // Gathers the ids that the collection starts from. Both the manager read from the file and the
    // default one must be among them, or the next collection could destroy a manager that a scene
    // still uses.
    CollectGarbageRoots(collector);
    const dynamic_array<int32_t>& roots = collector.GetRoots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), chosen), roots.end());
    EXPECT_NE(std::find(roots.begin(), roots.end(), lightmaps->GetInstanceID()), roots.end());

    // An additive load does not install its managers; unloading a scene destroys them.
    VexraScene* other = LoadNow("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    // Compared by id: the second scene has lightmap settings of its own, yet the global slot still
    // shows those of the first until the active scene is changed below.
    const int32_t otherLightmaps = other->GetLevelManagerID(kLightmapSettings - kOcclusionCullingSettings);
    EXPECT_NE(otherLightmaps, 0);
    EXPECT_EQ(GetGameManagerIfExists(kLightmapSettings), lightmaps);
    ASSERT_TRUE(GetRuntimeSceneManager().SetActiveScene(other));
    EXPECT_EQ(GetGameManagerIfExists(kLightmapSettings), Object::IDToPointer(otherLightmaps));
    // Index 1 is the place of the render settings within the scene's own slots, written above as a
    // difference of two global slots.
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettings), other->GetLevelManager(1));
    // The id is read before the unload, because the object must not be touched afterwards. Looking
    // the id up again then shows whether it was destroyed.
    const int32_t lightmapsID = lightmaps->GetInstanceID();
    ASSERT_TRUE(GetRuntimeSceneManager().UnloadScene(scene));
    EXPECT_EQ(Object::IDToPointer(lightmapsID), nullptr);
    EXPECT_EQ(Object::IDToPointer(chosen), nullptr);
}

// Merges the second scene into the first and checks the roots, the two callbacks and the list of
// scenes.
TEST_F(SceneManagerTest, MergingMovesEveryRootIntoTheDestinationAndUnloadsTheSource)
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    VexraScene* first = LoadNow("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    VexraScene* second = LoadNow("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    // Saved before the merge, since the source scene is unloaded by it.
    const int32_t secondHandle = second->GetHandle();
    manager.MergeScenes(second, first);
    // Three roots of level0 and five of level1 give the eight names here, in sorted order. Going
    // through RootNames also checks that each moved root names the destination as its scene.
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"Camera", "Ground", "LeftCrate", "Loader", "RightCrate",
                                                           "Spinner", "Sun", "Survivor"}));
    EXPECT_EQ(s_Merged, (std::vector<std::pair<int32_t, int32_t>>{{secondHandle, first->GetHandle()}}));
    // The source goes through the same unload callback as a scene that is unloaded directly, so a
    // listener of that callback needs no special case for merging.
    EXPECT_EQ(s_Unloaded, std::vector<int32_t>{secondHandle});
    EXPECT_EQ(manager.GetSceneByHandle(secondHandle), nullptr);
    EXPECT_NE(FindByName("Ground"), nullptr);
    // Merging a scene into itself changes nothing.
    manager.MergeScenes(first, first);
    EXPECT_EQ(first->GetRootCount(), 8u);
    EXPECT_TRUE(first->IsLoaded());
}

// Both operations are queued before either is pumped, so the second is already waiting while the
// first is at work. Each scene must end up with the roots of its own file.
TEST_F(SceneManagerTest, OverlappingLoadsAttachTheirRootsToTheirOwnScenes)
{
    WriteScene("left", {"LeftA", "LeftB"}, 0);
    WriteScene("right", {"RightA"}, 0);
    LoadSceneOperation* left = Load("left", "", kSceneLoadAdditive, -1);
    LoadSceneOperation* right = Load("right", "", kSceneLoadAdditive, -1);
    m_Operations.push_back(left);
    m_Operations.push_back(right);
    // Only the later operation is driven. That the earlier one is done as well, as asserted next,
    // shows that the loads finish in the order they were queued.
    RunUntilDone(*right);
    ASSERT_TRUE(left->IsDone());
    EXPECT_EQ(RootNames(*left->GetScene()), (std::vector<std::string>{"LeftA", "LeftB"}));
    EXPECT_EQ(RootNames(*right->GetScene()), (std::vector<std::string>{"RightA"}));
    // Objects made outside a load go to the active scene.
    GameObject* late = CreateGameObject("Late");
    // The left scene finished first while no scene was active, so it is the active one and takes
    // in the new object.
    EXPECT_EQ(static_cast<Transform*>(late->GetTransform())->GetScene(), left->GetScene());
    DestroyObject(late);
}
// Writes a file with a damaged link on purpose and checks how loading repairs it. The stored
// transform must win over the substitute, because it carries the father link and the position.
TEST_F(SceneManagerTest, AStoredTransformItsGameObjectsListLostComesBackInPlaceOfTheAddedOne)
{
    // "lost": a father and a child whose stored component list has lost the child's transform;
    // the transform still names the child and sits in the father's children.
    GameObject* father = CreateGameObject("Father");
    GameObject* child = CreateGameObject("Child");
    Transform& childTransform = *static_cast<Transform*>(child->GetTransform());
    childTransform.SetParent(static_cast<Transform*>(father->GetTransform()));
    childTransform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    SerializedFileWriter writer(SerializedFileWriterOptions{});
    // The path ids are 1 for the child, 2 for its transform, 3 for the father and 4 for the
    // father's transform. The child therefore comes before the transform that its list no longer
    // names.
    writer.AddObject(1, *child);
    writer.AddObject(2, childTransform);
    writer.AddObject(3, *father);
    writer.AddObject(4, *father->GetTransform());
    // The objects are read when the file is written.
    GameObject::Container& list = child->GetComponentContainerInternal();
    // A copy of the list, because the reference above it sees the clearing on the next line. Only
    // the written file is meant to have the gap.
    const GameObject::Container stored = list;
    list.clear();
    const bool written = writer.WriteToFile(Data("lost"));
    // The list is put back before the result of the write is asserted, so the live child is whole
    // again on either outcome, and in any case before its father is destroyed.
    list = stored;
    ASSERT_TRUE(written);
    // The live originals have to go before the load, as the lookups by name below are meant to
    // find the loaded objects.
    DestroyObject(father);

    LogCapture log;
    LoadSceneOperation* operation = GetRuntimeSceneManager().LoadSceneAsync(core::string("lost"), Data("lost"),
                                                                            core::string(), 6, kSceneLoadAdditive, false);
    m_Operations.push_back(operation);
    RunUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    // The two messages mark the two steps of the repair: the game object without a transform is
    // given a new one, and then the stored transform finds that its object does not list it and is
    // put in. One message of each kind means that each step ran once.
    EXPECT_EQ(log.CountOf("Transform component could not be found on game object. Adding one!"), 1u);
    EXPECT_EQ(log.CountOf("CheckConsistency: GameObject does not reference component Transform. Fixing."), 1u);

    GameObject* loadedChild = FindByName("Child");
    GameObject* loadedFather = FindByName("Father");
    ASSERT_NE(loadedChild, nullptr);
    ASSERT_NE(loadedFather, nullptr);
    // One transform: the stored one, with its father and values.
    ASSERT_EQ(loadedChild->GetComponentCount(), 1u);
    // With a component count of 1, the substitute is not left behind next to the stored transform.
    Transform* transform = loadedChild->QueryComponent<Transform>();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetParent(), loadedFather->GetTransform());
    // The y of the (1, 2, 3) set before writing. It can come from the stored transform only, so it
    // tells the stored one from a substitute.
    EXPECT_EQ(transform->GetLocalPosition().y, 2.0f);
    // Destroying the child takes it out of its father's children, so the father's own
    // destruction never walks into freed memory.
    Transform& fatherTransform = *static_cast<Transform*>(loadedFather->GetTransform());
    ASSERT_EQ(fatherTransform.GetChildrenCount(), 1u);
    // The child goes first and on its own, so that the count of the father's children, 1 before
    // and 0 after, shows the link being undone.
    DestroyObject(loadedChild);
    EXPECT_EQ(fatherTransform.GetChildrenCount(), 0u);
    DestroyObject(loadedFather);
    EXPECT_EQ(FindByName("Father"), nullptr);
}

// Builds a chain of three files: the scene, its shared assets file with a PreloadData, and a third
// file with the listed text asset. Nothing in the scene refers to the text, so it can only arrive
// through the preload list.
TEST_F(SceneManagerTest, TheSharedAssetsPreloadDataBringsInTheAssetsItListsFromOtherFiles)
{
    // "lore.assets" holds a text asset that only the scene's preload data names.
    TextAsset* text = Object::Produce<TextAsset>();
    text->SetName("Lore");
    SerializedFileWriter lore(SerializedFileWriterOptions{});
    lore.AddObject(1, *text);
    ASSERT_TRUE(lore.WriteToFile(Data("lore.assets")));
    SerializedFileWriter shared(SerializedFileWriterOptions{});
    // Tells the writer that this live object stands for path id 1 of the external file. The
    // pointer in the preload list is then written as a reference into that file, and the text
    // itself is not stored in this one.
    shared.MapInstanceID(text->GetInstanceID(), shared.AddExternalReference(Data("lore.assets").c_str()), 1);
    PreloadData* preload = Object::Produce<PreloadData>();
    preload->GetAssets().push_back(PPtr<Object>(text));
    // The PreloadData is the first object of the shared assets file, at path id 1.
    shared.AddObject(1, *preload);
    ASSERT_TRUE(shared.WriteToFile(Data("sharedassets5.assets")));
    // Both live objects are deleted before the load. The text found at the end is then the loaded
    // copy, and the count of 1 is not spoiled by the original.
    Object::Delete(preload);
    Object::Delete(text);
    WriteScene("reading", {"Reader"}, 0);

    // Read on the loading thread with the scene, before the scene is activated.
    LoadSceneOperation* operation = Load("reading", "sharedassets5.assets", kSceneLoadAdditive, 5);
    m_Operations.push_back(operation);
    // Activation is held so that the state between reading and activating can be looked at.
    // Without this, the pumping could carry the text past its pending state before the check.
    operation->SetAllowSceneActivation(false);
    for (int i = 0; i < 3000 && operation->GetProgress() < 0.9f; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    PathNamePersistentManager& files = *GetPathNamePersistentManager();
    // The loading thread works with the same persistent manager, so the lookup is made under its
    // lock. The lock is given up again before the next call into the manager.
    files.Lock();
    const int32_t loreID = files.GetInstanceIDInFile(Data("lore.assets"), 1);
    files.Unlock();
    // The text has been read completely but still waits to be taken into the world, which places
    // its reading ahead of the activation allowed on the next line.
    EXPECT_NE(files.GetCompletedPendingObject(loreID), nullptr);
    operation->SetAllowSceneActivation(true);
    RunUntilDone(*operation);
    ASSERT_TRUE(operation->IsDone());
    // Text assets other than script assets (those came with the global managers' assets).
    dynamic_array<Object*, alignof(Object*)> found(MemLabel::TempAlloc);
    // Script assets are found by this search as well, because MonoScript is a kind of TextAsset.
    // The loop below filters them out.
    Object::FindAllObjectsOfType(TextAsset::GetClassTypeStatic(), found);
    std::vector<Object*> texts;
    for (Object* object : found)
        if (!object->Is<MonoScript>())
            texts.push_back(object);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[0]->GetName(), "Lore");
    // The object belongs to a file, unlike one made with Produce, and this tells it from the
    // deleted original.
    EXPECT_TRUE(texts[0]->IsPersistent());
}
}  // namespace
// A table of faulty scene sources, each run through the writer with one exact message expected.
// Since the whole text is compared, a change to the wording or to the line counting in the writer
// has to be repeated here.
TEST_F(SceneLoadingTest, TheBundleWriterNamesTheFileAndLineOfABadSourceLine)
{
    struct Case
    {
        // The full text of level0.scene for this case.
        const char* level0;
        // The whole message expected, starting with file name and line number.
        const char* error;
    };
    const Case cases[] = {
        {"+ Sample.Spinner\n", "level0.scene line 1: a script behaviour before the first game object"},
        {"Root\n+\n", "level0.scene line 2: '+' needs a script class name"},
        {"Root\n\n+ Sample.Spinner speed\n",
         "level0.scene line 3: 'speed' is not name=value with an int, a float, a quoted string, &\"file\" or *\"object\""},
        {"Root\n+ Sample.Spinner speed=fast\n",
         "level0.scene line 2: 'speed=fast' is not name=value with an int, a float, a quoted string, &\"file\" or *\"object\""},
        {"Root\n+ Sample.Loader scene=\"level1\n", "level0.scene line 2: a quote is not closed"},
        {"Root Missing\n", "level0.scene line 1: unknown parent 'Missing'"},
        {"Root Parent Extra\n", "level0.scene line 1: expected \"name\" or \"name parent\""},
        {"Root @0,0,0 ^10,20\n", "level0.scene line 1: '^10,20' is not a turn ^x,y,z"},
        {"Root ^1,2,x\n", "level0.scene line 1: '^1,2,x' is not a turn ^x,y,z"},
        // A scene copies prefabs as a prefab does.
        {"Root\n< Flow/Nowhere Root\n", "level0.scene line 2: no prefab 'Flow/Nowhere' (resources/Flow/Nowhere.prefab)"},
        {"Root\n+ LineRenderer startWidth=\"wide\"\n", "level0.scene line 2: LineRenderer setting 'startWidth' takes a number"},
        // References to an object of the same file, found once the whole file is read.
        {"Root\n+ Sample.Spinner target=*\"Nowhere\"\n", "level0.scene line 2: no game object 'Nowhere' in the file"},
        {"Root\n+ Sample.Spinner target=*\"Twin\"\nTwin\nTwin Root\n", "level0.scene line 2: 2 game objects are named 'Twin'"},
        {"Root\n+ Sample.Spinner target=*\"Root:Camera\"\n", "level0.scene line 2: the game object 'Root' has no Camera"},
        {"Root\n+ Sample.Spinner target=*\"Root:Sample.Loader\"\n",
         "level0.scene line 2: the game object 'Root' has no Sample.Loader"},
        {"Root\n+ Sample.Spinner target=*\"Root:\"\n",
         "level0.scene line 2: 'target=*\"Root:\"' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Camera depth=*\"Root\"\n", "level0.scene line 2: only a script behaviour's field names an object *\"Root\""},
        // Layer masks: every layer named by the tag manager or numbered 0 to 31.
        {"Root\n+ Sample.Spinner mask=layers:UI,Nowhere\n",
         "level0.scene line 2: layer 'Nowhere' of the mask 'mask' is not 0 to 31 nor a layer the tag manager names"},
        {"Root\n+ Sample.Spinner mask=layers:5,32\n",
         "level0.scene line 2: layer '32' of the mask 'mask' is not 0 to 31 nor a layer the tag manager names"},
        {"Root\n+ Sample.Spinner mask=layers:UI,\n",
         "level0.scene line 2: layer '' of the mask 'mask' is not 0 to 31 nor a layer the tag manager names"},
        {"Root\n+ Camera cullingMask=layers:UI\n", "level0.scene line 2: only a script behaviour's field is a layer mask 'cullingMask'"},
        // Curves: keys of two or four finite numbers, times not decreasing.
        {"Root\n+ Sample.Spinner rise=curve:0\n",
         "level0.scene line 2: 'rise=curve:0' is not name=value with an int, a float, a quoted string, &\"file\" or *\"object\""},
        {"Root\n+ Sample.Spinner rise=curve:1,0;0,1\n",
         "level0.scene line 2: 'rise=curve:1,0;0,1' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner rise=curve:0,0,1\n",
         "level0.scene line 2: 'rise=curve:0,0,1' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner rise=curve:0,0;\n",
         "level0.scene line 2: 'rise=curve:0,0;' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Camera depth=curve:0,0\n", "level0.scene line 2: only a script behaviour's field is a curve 'depth'"},
        // Vectors: two to four finite numbers, one comma between each two.
        {"Root\n+ Sample.Spinner offset=vector:\n",
         "level0.scene line 2: 'offset=vector:' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1\n",
         "level0.scene line 2: 'offset=vector:1' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1,2,3,4,5\n",
         "level0.scene line 2: 'offset=vector:1,2,3,4,5' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1,,2\n",
         "level0.scene line 2: 'offset=vector:1,,2' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1,x\n",
         "level0.scene line 2: 'offset=vector:1,x' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1,2,\n",
         "level0.scene line 2: 'offset=vector:1,2,' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:,1,2\n",
         "level0.scene line 2: 'offset=vector:,1,2' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:nan,1\n",
         "level0.scene line 2: 'offset=vector:nan,1' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1e99,1\n",
         "level0.scene line 2: 'offset=vector:1e99,1' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner offset=vector:1;2\n",
         "level0.scene line 2: 'offset=vector:1;2' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Camera depth=vector:0,0\n", "level0.scene line 2: only a script behaviour's field is a vector 'depth'"},
        {"Root\n+ Sample.Spinner names=strings:a\n",
         "level0.scene line 2: 'names=strings:a' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner names=strings:\"a\",\n",
         "level0.scene line 2: 'names=strings:\"a\",' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner names=strings:\"a\"\"b\"\n",
         "level0.scene line 2: 'names=strings:\"a\"\"b\"' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner names=strings:,\"a\"\n",
         "level0.scene line 2: 'names=strings:,\"a\"' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner names=strings:\"a\",,\"b\"\n",
         "level0.scene line 2: 'names=strings:\"a\",,\"b\"' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Camera depth=strings:\"a\"\n",
         "level0.scene line 2: only a script behaviour's field is a list of texts 'depth'"},
        // Lists of asset references: one or more &"file" items, one comma between each two.
        {"Root\n+ Sample.Spinner clips=assets:\n",
         "level0.scene line 2: 'clips=assets:' is not name=value with an int, a float, a quoted string, &\"file\" or "
         "*\"object\""},
        {"Root\n+ Sample.Spinner clips=assets:&\"a.clip\",\n",
         "level0.scene line 2: 'clips=assets:&\"a.clip\",' is not name=value with an int, a float, a quoted string, "
         "&\"file\" or *\"object\""},
        {"Root\n+ Sample.Spinner clips=assets:\"a.clip\"\n",
         "level0.scene line 2: 'clips=assets:\"a.clip\"' is not name=value with an int, a float, a quoted string, "
         "&\"file\" or *\"object\""},
        {"Root\n+ Sample.Spinner clips=assets:&\"\"\n",
         "level0.scene line 2: 'clips=assets:&\"\"' is not name=value with an int, a float, a quoted string, &\"file\" "
         "or *\"object\""},
        {"Root\n+ Camera depth=assets:&\"a.clip\"\n",
         "level0.scene line 2: only a script behaviour's field is a list of assets 'depth'"},
        {"Root\n+ Sample.Spinner clips=assets:&\"missing.clip\"\n",
         "level0.scene line 2: cannot read the animation clip 'missing.clip'"},
        // Lists of records: {name=value;...} items, one comma between each two, every record with
        // the same fields of the same kinds (a reference may be left out), no lists inside.
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1\n",
         "level0.scene line 2: record 1 of 'entries' is not closed by '}'"},
        {"Root\n+ Sample.Spinner entries=records:delay=0.1\n",
         "level0.scene line 2: record 1 of 'entries' does not start with '{'"},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1},\n",
         "level0.scene line 2: record 1 of 'entries' is followed by something else than ',' and the next record"},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1},{delay=0.2}{delay=0.3}\n",
         "level0.scene line 2: record 2 of 'entries' is followed by something else than ',' and the next record"},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1;}\n",
         "level0.scene line 2: record 1 of 'entries' ends with ';'"},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1;;at=1}\n",
         "level0.scene line 2: record 1 of 'entries': '' is not name=value with an int, a float, a quoted string, a "
         "vector, &\"file\" or *\"object\""},
        {"Root\n+ Sample.Spinner entries=records:{label=\"a;b}c\";delay=fast}\n",
         "level0.scene line 2: record 1 of 'entries': 'delay=fast' is not name=value with an int, a float, a quoted "
         "string, a vector, &\"file\" or *\"object\""},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1;delay=0.2}\n",
         "level0.scene line 2: record 1 of 'entries' names 'delay' twice"},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1},{prefab=*\"Root\"}\n",
         "level0.scene line 2: record 2 of 'entries' leaves out 'delay' (only a reference may be left out)"},
        {"Root\n+ Sample.Spinner entries=records:{delay=0.1},{delay=2}\n",
         "level0.scene line 2: record 2 of 'entries': 'delay' is an int where an earlier record's is a float"},
        {"Root\n+ Sample.Spinner entries=records:{at=vector:1,2},{at=vector:1,2,3}\n",
         "level0.scene line 2: record 2 of 'entries': 'at' is a three-number vector where an earlier record's is a "
         "two-number vector"},
        {"Root\n+ Sample.Spinner entries=records:{names=strings:\"a\"}\n",
         "level0.scene line 2: record 1 of 'entries': the field 'names' is a list, a curve or a layer mask, which a "
         "record does not hold"},
        {"Root\n+ Sample.Spinner entries=records:{prefab=*\"Root\"},{prefab=*\"Nowhere\"}\n",
         "level0.scene line 2: no game object 'Nowhere' in the file"},
        {"Root\n+ Sample.Spinner entries=records:{clip=&\"missing.clip\"}\n",
         "level0.scene line 2: cannot read the animation clip 'missing.clip'"},
        {"Root\n+ Camera depth=records:{delay=1}\n",
         "level0.scene line 2: only a script behaviour's field is a list of records 'depth'"},
    };
    // Sources and output sit in folders of their own inside the bundle's folder, apart from the
    // data that the fixture wrote.
    const std::string sources = std::string(m_Bundle.folder.c_str()) + "/sources";
    const core::string out((std::string(m_Bundle.folder.c_str()) + "/out").c_str());
    ASSERT_TRUE(CreateDirectoryRecursive(core::string(sources.c_str())));
    // The second scene is valid and stays the same for all cases, so an error has to come from
    // level0. No build list is written in this test, and both scenes are supplied.
    ASSERT_TRUE(WriteText("Ground\n", sources + "/level1.scene"));
    for (const Case& c : cases)
    {
        // Each case overwrites the file of the one before, so the cases do not add up.
        ASSERT_TRUE(WriteText(c.level0, sources + "/level0.scene"));
        core::string error;
        // The writer reports the fault through its return value and the error text. The string is
        // a new one in each turn, so a message left over from an earlier case cannot pass.
        EXPECT_FALSE(WriteSampleBundle(core::string(sources.c_str()), out, error));
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
    // The loop leaves the last faulty source behind. Replacing it with a valid one makes the next
    // file the only one with a fault.
    ASSERT_TRUE(WriteText("Root\n", sources + "/level0.scene"));
    ASSERT_TRUE(WriteText("before Sample.Boot First\nsoon Sample.Boot Second\n", sources + "/initialize-on-load.txt"));
    core::string error;
    EXPECT_FALSE(WriteSampleBundle(core::string(sources.c_str()), out, error));
    EXPECT_EQ(std::string(error.c_str()),
              "initialize-on-load.txt line 2: expected \"before Namespace.Class Method\" or \"after Namespace.Class "
              "Method\"");
}

// A resource path names a prefab source, else a text, a tone or WAV file, a texture or a controller
// source.
TEST_F(SceneLoadingTest, TheBundleWriterNamesTheLineOfABadBuildListAndAMissingOrCyclicPrefab)
{
    struct Case
    {
        // The full text of build-settings.txt for this case.
        const char* list;
        const char* error;   // after the sources folder when it starts with '/'
    };
    // The message for a statement that is not understood lists every accepted form. It is kept
    // once and joined to the line number below, so a new form needs a single change here.
    const char* const kExpected =
        "expected \"scene <name>\", \"assembly <file> [<namespace>]\", \"layer <8..31> <name>\", \"tag <name>\", "
        "\"resource <path>\", \"require <class> <transform class>\" or \"vrdevice <name>\"";
    // This string and the next must outlive the table, because the cases keep plain pointers into
    // them through c_str().
    const std::string unknown = std::string("build-settings.txt line 2: ") + kExpected;
    const std::string outside = std::string("build-settings.txt line 1: ") + kExpected;
    // Faults are reported where they become certain: a duplicate at its second mention, a missing
    // scene at the end of the list. The layer cases stand just outside both ends of the range, 7
    // and 32 against 8 to 31. Some cases pass the list itself and fail in a resource file that it
    // names, and the message then begins with that file.
    const Case cases[] = {
        {"scene level0\nscene level0\n", "build-settings.txt line 2: the scene is listed twice"},
        {"scene level0\nsceen level1\n", unknown.c_str()},
        {"resource ../level0\nscene level0\n", outside.c_str()},
        {"scene level0\nlayer 7 Low\n", "build-settings.txt line 2: a layer index is 8 to 31"},
        {"scene level0\nlayer 32 High\n", "build-settings.txt line 2: a layer index is 8 to 31"},
        {"scene level0\nlayer 8 A\nlayer 9 A\n", "build-settings.txt line 3: the layer is named twice"},
        {"scene level0\ntag A\ntag A\n", "build-settings.txt line 3: the tag is listed twice"},
        {"scene level0\nvrdevice cardboard\nvrdevice cardboard\n", "build-settings.txt line 3: the VR device is listed twice"},
        {"scene level0\nvrdevice\n", unknown.c_str()},
        {"scene level0\nassembly A.dll\nassembly B.dll\n", "build-settings.txt line 3: the assembly is given twice"},
        {"scene level0\nassembly A.dll N\nassembly B.dll N\n",
         "build-settings.txt line 3: the namespace's assembly is given twice"},
        {"assembly Game.dll\n", "build-settings.txt line 1: no scene is listed"},
        {"scene level0\nrequire Sample.Spinner Camera\n",
         "build-settings.txt line 2: a class requires a transform class other than Transform"},
        {"scene level0\nrequire Sample.Spinner Transform\n",
         "build-settings.txt line 2: a class requires a transform class other than Transform"},
        {"scene level0\nrequire Sample.Spinner RectTransform\nrequire Sample.Spinner RectTransform\n",
         "build-settings.txt line 3: the class's transform is required twice"},
        {"scene level0\nresource Flow/Missing\n",
         "no resource 'Flow/Missing' (resources/Flow/Missing.prefab, .json, .txt, .tone, .wav, .texture, .material or .controller)"},
        {"scene level0\nresource Flow/Broken\n",
         "resources/Flow/Broken.texture line 1: 'size=2' is not size=WxH with sides of 1 to 16384"},
        {"scene level0\nresource Flow/Empty\n", "resources/Flow/Empty.prefab: no game object"},
        {"scene level0\nresource Flow/Mute\n",
         "resources/Flow/Mute.tone: Mute.tone line 1: the tone needs frequency=<Hz> and length=<seconds>"},
        {"scene level0\nscene level2\n", "/level2.scene"},
        {"scene level0\nresource Flow/CopiesMissing\n",
         "resources/Flow/CopiesMissing.prefab line 2: no prefab 'Flow/Nowhere' (resources/Flow/Nowhere.prefab)"},
        {"scene level0\nresource Flow/CopiesEmpty\n",
         "resources/Flow/CopiesEmpty.prefab line 2: the prefab 'Flow/Empty' has no game object"},
        {"scene level0\nresource Flow/A\n", "resources/Flow/B.prefab line 3: the prefab 'Flow/A' copies itself"},
        {"scene level0\nresource Flow/CopiesUp\n",
         "resources/Flow/CopiesUp.prefab line 2: expected \"< <resource path> [parent] [@x,y,z]\""},
    };
    const std::string sources = std::string(m_Bundle.folder.c_str()) + "/sources";
    const core::string out((std::string(m_Bundle.folder.c_str()) + "/out").c_str());
    // Creates the nested resource folder along with the sources folder above it, so one call
    // covers the files written next.
    ASSERT_TRUE(CreateDirectoryRecursive(core::string((sources + "/resources/Flow").c_str())));
    ASSERT_TRUE(WriteText("Root\n", sources + "/level0.scene"));
    // A file with nothing but a comment line is readable but defines no object. That is a
    // different error from a missing prefab, both when it is listed itself and when another prefab
    // copies it.
    ASSERT_TRUE(WriteText("# nothing\n", sources + "/resources/Flow/Empty.prefab"));
    ASSERT_TRUE(WriteText("Root\n< Flow/Nowhere Root\n", sources + "/resources/Flow/CopiesMissing.prefab"));
    ASSERT_TRUE(WriteText("Root\n< Flow/Empty Root\n", sources + "/resources/Flow/CopiesEmpty.prefab"));
    ASSERT_TRUE(WriteText("A\n< Flow/B A @1,2,3\n", sources + "/resources/Flow/A.prefab"));
    ASSERT_TRUE(WriteText("B\nC B\n< Flow/A C\n", sources + "/resources/Flow/B.prefab"));
    // The path would climb out of the resources folder. It is turned down by its form, with the
    // message about the expected syntax, although a level0 scene does exist there.
    ASSERT_TRUE(WriteText("Root\n< ../level0 Root\n", sources + "/resources/Flow/CopiesUp.prefab"));
    ASSERT_TRUE(WriteText("Texture2D size=2 format=RGBA32\n", sources + "/resources/Flow/Broken.texture"));
    // Gives a frequency but no length, and the tone needs both.
    ASSERT_TRUE(WriteText("tone frequency=880\n", sources + "/resources/Flow/Mute.tone"));
    for (const Case& c : cases)
    {
        // Adds the build list of the current case to any failure inside the loop, since the
        // messages alone do not always tell which case was running.
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(WriteText(c.list, sources + "/build-settings.txt"));
        core::string error;
        EXPECT_FALSE(WriteSampleBundle(core::string(sources.c_str()), out, error));
        // The folder is known only at run time, so a table entry that starts with '/' is completed
        // here: "/level2.scene" becomes "cannot read ", the sources folder and "/level2.scene".
        // The other entries are compared as they stand.
        const std::string expected = c.error[0] == '/' ? "cannot read " + sources + c.error : std::string(c.error);
        EXPECT_EQ(std::string(error.c_str()), expected);
    }
}

// Follows one behaviour from the loaded scene to its script asset and checks the class, namespace
// and assembly names stored there.
TEST_F(SceneLoadingTest, SceneBehavioursNameTheirScriptAssetsInTheGlobalManagersAssets)
{
    // The scene's behaviours name the script assets of the global managers' assets file (loaded
    // by the fixture, as at start-up) by the bare file name.
    LogCapture log;
    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadSingle, 0);
    RunUntilDone(*first);
    ASSERT_TRUE(first->IsDone());
    first->Release();
    GameObject* spinner = FindByName("Spinner");
    ASSERT_NE(spinner, nullptr);
    // The transform comes first and the script behaviour second, which is why index 1 is read
    // next.
    ASSERT_EQ(spinner->GetComponentCount(), 2u);
    Component& behaviour = spinner->GetComponentAtIndex(1);
    ASSERT_TRUE(behaviour.Is<MonoBehaviour>());
    // The script asset is in another file than the scene. A null here would mean that the scene's
    // reference to that file did not lead to the asset already loaded.
    const MonoScript* script = static_cast<MonoBehaviour&>(behaviour).GetScript();
    ASSERT_NE(script, nullptr) << "the behaviour found the script asset loaded with the global managers";
    EXPECT_EQ(std::string(script->GetScriptClassName().c_str()), "Spinner");
    EXPECT_EQ(std::string(script->GetNameSpace().c_str()), "Sample");
    EXPECT_EQ(std::string(script->GetAssemblyName().c_str()), "Sample.dll");
    // The asset came from a file and was not made on the spot to stand in for a missing one.
    EXPECT_TRUE(script->IsPersistent());
}

// Reads the stored manager from the global managers file and compares its list of assemblies, in
// number as well as in order.
TEST_F(SceneLoadingTest, TheStoredAssemblyListHasTheEngineTheUIFrameworkAndTheGameAssemblyInTheModulesOrder)
{
    Object* object = GlobalManager(6);   // slot 5
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->Is<MonoManager>());
    const MonoManager& manager = *static_cast<MonoManager*>(object);
    // Copied into a vector so that one comparison covers count, names and order, and a failure
    // prints both lists.
    std::vector<std::string> names;
    for (size_t i = 0; i < manager.GetAssemblyNameCount(); ++i)
        names.push_back(manager.GetAssemblyName(i).c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"VexraEngine.dll", "VexraUI.dll", "Sample.dll"}));
}

// Writes a second, small bundle and reads its script assets directly by path id, without loading
// the scene.
TEST_F(SceneLoadingTest, ScriptsOfTheUIFrameworksNamespacesBelongToItsAssemblyUnlessTheBuildListMapsThem)
{
    // A bundle whose scene uses two framework components and a sample script; the build list maps
    // the framework's layout namespace elsewhere. Its script assets follow the global managers'
    // assets file's preload data, in the scene's order (path ids 2 on).
    const std::string sources = std::string(m_Bundle.folder.c_str()) + "/ui-sources";
    const std::string out = std::string(m_Bundle.folder.c_str()) + "/ui-out";
    ASSERT_TRUE(CreateDirectoryRecursive(core::string(sources.c_str())));
    ASSERT_TRUE(WriteText("Root\n+ VexraEngine.EventSystems.EventSystem\n+ VexraEngine.UI.Image\n"
                          "+ VexraEngine.UI.Layout.Grid\n+ Sample.Spinner speed=1.0\n",
                          sources + "/level0.scene"));
    // The assembly line without a namespace names the game's own assembly, and the line with one
    // maps that namespace. VexraEngine.UI.Layout lies inside VexraEngine.UI, so the test also
    // shows that the mapping wins for Grid while Image keeps the framework's assembly.
    ASSERT_TRUE(WriteText("assembly Sample.dll\nassembly Layout.dll VexraEngine.UI.Layout\nscene level0\n",
                          sources + "/build-settings.txt"));
    core::string error;
    ASSERT_TRUE(WriteSampleBundle(core::string(sources.c_str()), core::string(out.c_str()), error)) << error.c_str();
    const core::string assets((out + "/Data/globalgamemanagers.assets").c_str());
    // Listed in the order in which the scene source uses the scripts, since the path ids are
    // handed out in that order.
    const char* expected[][2] = {{"EventSystem", "VexraUI.dll"}, {"Image", "VexraUI.dll"}, {"Grid", "Layout.dll"},
                                 {"Spinner", "Sample.dll"}};
    for (int64_t i = 0; i < 4; ++i)
    {
        // Row i is at path id 2 + i: EventSystem at 2, Image at 3, Grid at 4 and Spinner at 5.
        Object* object = ObjectInFile(assets, 2 + i);
        ASSERT_NE(object, nullptr) << i;
        ASSERT_TRUE(object->Is<MonoScript>()) << i;
        const MonoScript& script = *static_cast<MonoScript*>(object);
        EXPECT_EQ(std::string(script.GetScriptClassName().c_str()), expected[i][0]);
        EXPECT_EQ(std::string(script.GetAssemblyName().c_str()), expected[i][1]) << expected[i][0];
    }
}

// A component that needs a RectTransform replaces its object's Transform when it is added, and the
// replaced Transform dies with every reference to it: the build list's "require" gives the objects
// carrying a class their RectTransform as they are written, with the place, father and children the
// source gives them; the other objects keep a plain Transform.
TEST_F(SceneLoadingTest, TheBuildListsRequiredTransformIsWrittenForEveryObjectCarryingTheClass)
{
    const std::string sources = std::string(m_Bundle.folder.c_str()) + "/rect-sources";
    const std::string out = std::string(m_Bundle.folder.c_str()) + "/rect-out";
    ASSERT_TRUE(CreateDirectoryRecursive(core::string(sources.c_str())));
    // Panel and Inner carry the class and must get the other transform. Root above them and Plain
    // beside Inner do not carry it, so neither the father nor a sibling of a carrier may change.
    ASSERT_TRUE(WriteText("Root\nPanel Root @1,2,3 scale=0.5\n+ Sample.Spinner speed=1.0\nInner Panel\n"
                          "+ Sample.Spinner\nPlain Panel\n",
                          sources + "/level0.scene"));
    // Names the class whose carriers need the special transform. The scene source itself does not
    // mention it.
    ASSERT_TRUE(WriteText("scene level0\nrequire Sample.Spinner RectTransform\n", sources + "/build-settings.txt"));
    core::string error;
    ASSERT_TRUE(WriteSampleBundle(core::string(sources.c_str()), core::string(out.c_str()), error)) << error.c_str();
    const core::string scene((out + "/Data/level0").c_str());
    std::vector<GameObject*> objects;
    // Probes path ids 1 to 39 instead of relying on the numbers the writer gives out. An id
    // without an object gives null and is skipped, and objects other than game objects are passed
    // over. A larger scene source would need a larger bound.
    for (int64_t pathID = 1; pathID < 40; ++pathID)
        if (Object* object = ObjectInFile(scene, pathID); object != nullptr && object->Is<GameObject>())
            objects.push_back(static_cast<GameObject*>(object));
    // Searches just the objects read from this file, so an object of the same name from elsewhere
    // cannot be picked up. An unknown name gives null, which is asserted below for all four.
    auto named = [&](const char* name) -> GameObject* {
        for (GameObject* object : objects)
            if (std::strcmp(object->GetName(), name) == 0)
                return object;
        return nullptr;
    };
    GameObject* root = named("Root");
    GameObject* panel = named("Panel");
    GameObject* inner = named("Inner");
    GameObject* plain = named("Plain");
    ASSERT_TRUE(root != nullptr && panel != nullptr && inner != nullptr && plain != nullptr);
    ASSERT_NE(panel->GetTransform(), nullptr);
    // Both kinds of transform are handled here through the Transform class, so the name of the
    // actual type is what tells them apart.
    EXPECT_STREQ(panel->GetTransform()->GetType()->className, "RectTransform");
    EXPECT_STREQ(inner->GetTransform()->GetType()->className, "RectTransform");
    EXPECT_STREQ(root->GetTransform()->GetType()->className, "Transform");
    EXPECT_STREQ(plain->GetTransform()->GetType()->className, "Transform");
    const Transform& rect = *static_cast<Transform*>(panel->GetTransform());
    EXPECT_EQ(rect.GetParent(), root->GetTransform());
    // Inner and Plain both name Panel as their parent, and the children keep the order of the
    // source. A child with the special transform and one with a plain one can share a father.
    ASSERT_EQ(rect.GetChildrenCount(), 2u);
    EXPECT_EQ(&rect.GetChild(0), inner->GetTransform());
    EXPECT_EQ(&rect.GetChild(1), plain->GetTransform());
    // "@1,2,3" in the source is the local position, and the single number of "scale=0.5" applies
    // to all three axes. Both have to arrive although the transform is of another class.
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(&panel->GetComponentAtIndex(0), panel->GetTransform()) << "the transform stays the first component";
    // Two components, the transform and the Spinner behaviour: the required transform takes the
    // place of the plain one and is not added to it.
    EXPECT_EQ(panel->GetComponentCount(), 2u);
}

// Reads the stored settings object from the global managers file and checks shader lists, built-in
// shader choices, tier values and light flags against the text source that the sample bundle was
// written from.
TEST_F(SceneLoadingTest, TheGlobalManagersHoldTheGraphicsSettingsOfTheirTextSource)
{
    Object* object = GlobalManager(7);   // slot 6
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->Is<GraphicsSettings>());
    const GraphicsSettings& settings = *static_cast<GraphicsSettings*>(object);
    // The count covers the whole list, while the loop below looks for six particular entries in
    // it.
    EXPECT_EQ(settings.GetAlwaysIncludedShaders().size(), 14u);
    EXPECT_FALSE(settings.GetAlwaysIncludedShaders()[0].IsNull());
    // The GUI's four shaders (path ids 77-80 of the built-in resources) and the deferred paths'
    // stencil writer (71) and depth-normals combiner (84) are always included, so the player's
    // shader name map, made from this list, finds them and script GUI and deferred cameras draw.
    const auto builtinShader = [](int64_t pathID) {
        // Turns a path id of the built-in resources into an instance id. References can then be
        // compared by id, without loading a shader.
        return GetPathNamePersistentManager()->GetInstanceIDInFile(core::string("library/vexra default resources"), pathID);
    };
    for (int64_t pathID : {77, 78, 79, 80, 71, 84})
    {
        const int32_t shader = builtinShader(pathID);
        const auto& included = settings.GetAlwaysIncludedShaders();
        // Any position in the list will do, because what matters is that the shader is included.
        EXPECT_TRUE(std::any_of(included.begin(), included.end(),
                                [&](const PPtr<Shader>& reference) { return reference.GetInstanceID() == shader; }))
            << "built-in shader " << pathID;
    }
    // The deferred paths' lighting shaders (82, 83), the motion-vector shader (85) and the deferred
    // reflections (86), built in.
    for (const auto& [type, pathID] : {std::pair{kBuiltinShaderDeferred, 82}, std::pair{kBuiltinShaderLegacyDeferred, 83},
                                       std::pair{kBuiltinShaderMotionVectors, 85},
                                       std::pair{kBuiltinShaderDeferredReflections, 86}})
    {
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Mode, 1) << "built-in shader " << pathID;
        // The mode alone would not show which shader is meant, so the reference is compared with
        // the id looked up for the path id of the pair.
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Shader.GetInstanceID(), builtinShader(pathID));
    }
    EXPECT_EQ(settings.GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode, 1);
    // The tiers are numbered from 0 in this call, while the "tier" statement of the text source
    // takes 1 to 3.
    EXPECT_EQ(settings.GetTierSettings(2).hdrMode, 1);
    EXPECT_TRUE(settings.GetTierSettings(2).useHDR);
    EXPECT_EQ(settings.GetTierSettings(2).realtimeGICPUUsage, 25);
    // The two neighbouring tiers differ in this flag, which shows that each tier keeps values of
    // its own.
    EXPECT_TRUE(settings.GetTierSettings(1).useCascadedShadowMaps);
    EXPECT_FALSE(settings.GetTierSettings(0).useCascadedShadowMaps);
    EXPECT_TRUE(settings.GetLightsUseLinearIntensity());
    EXPECT_FALSE(settings.GetLightsUseColorTemperature());
}

// The same pattern as the other source tests, here for graphics-settings.txt: valid scenes, one
// faulty settings file per case and an exact message.
TEST_F(SceneLoadingTest, TheBundleWriterNamesTheLineOfABadGraphicsSetting)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"builtin halo 1\n", "graphics-settings.txt line 1: expected builtin <type name> <mode> [<file index> <path id>]"},
        {"\nalwaysIncluded 1 72\n",
         "graphics-settings.txt line 2: expected a file index (0 or an earlier \"external\") and a path id"},
        {"tier 4\n", "graphics-settings.txt line 1: expected a tier of 1 to 3"},
        {"tier 1 useHDR=2\n", "graphics-settings.txt line 1: 'useHDR=2' is no tier setting=value"},
        {"transparencySortAxis 0 nan 1\n", "graphics-settings.txt line 1: expected transparencySortAxis <x> <y> <z>"},
        {"lightsUseLinearIntensity yes\n", "graphics-settings.txt line 1: expected lightsUseLinearIntensity 0 or 1"},
        {"shadows 1\n", "graphics-settings.txt line 1: unknown statement 'shadows'"},
    };
    const std::string sources = std::string(m_Bundle.folder.c_str()) + "/sources";
    const core::string out((std::string(m_Bundle.folder.c_str()) + "/out").c_str());
    ASSERT_TRUE(CreateDirectoryRecursive(core::string(sources.c_str())));
    // Both scenes are valid, so the settings file is the one source with a fault.
    ASSERT_TRUE(WriteText("Root\n", sources + "/level0.scene"));
    ASSERT_TRUE(WriteText("Ground\n", sources + "/level1.scene"));
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteText(c.source, sources + "/graphics-settings.txt"));
        core::string error;
        EXPECT_FALSE(WriteSampleBundle(core::string(sources.c_str()), out, error));
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
}

// Goes through the life of the manager in its slot: loaded from the file, found by the accessor,
// used by its module's once-a-frame stage, and gone from the slot after its deletion.
TEST_F(SceneLoadingTest, TheUsageServicesManagerComesFromTheGlobalManagersIntoItsSlot)
{
    // The slot must be empty at the start, or a manager left in it would let the later checks pass
    // without a load.
    ASSERT_EQ(GetCloudWebServicesManagerIfExists(), nullptr);
    // The start-up's steps: the slots' classes looked up once the classes are registered, then the
    // loader, here for slot 20 alone.
    ResolveGameManagerTypes();
    // The expected class has to be known before the loader runs. A null here points to the lookup
    // of the classes and not to the stored data.
    ASSERT_NE(GetGameManagerExpectedType(kCloudWebServicesManager), nullptr);
    // The mask has one bit per slot, so shifting 1 by the slot number asks for that manager alone:
    // for slot 20 this is 0x100000. The result is the error text and is empty after a successful
    // load.
    ASSERT_EQ(std::string(LoadRemainingGameManagers(Data("globalgamemanagers").c_str(),
                                                    Data("globalgamemanagers.assets").c_str(),
                                                    1u << kCloudWebServicesManager)
                              .c_str()),
              "");
    CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists();
    ASSERT_NE(manager, nullptr) << "slot 20 holds the manager stored with the global managers";
    EXPECT_EQ(manager->GetType()->classID, 301);
    EXPECT_STREQ(manager->GetName(), "CloudWebServicesManager");
    // The manager's handlers are reached through the slot.
    EXPECT_EQ(manager->GetHandlers().GetCloudServiceHandler(1),
              manager->GetHandlers().GetCloudServiceHandler(1));
    // Id 1 has a handler that stays the same from call to call, while id 0 gives null.
    EXPECT_EQ(manager->GetHandlers().GetCloudServiceHandler(0), nullptr);
    // The module's initialise stores the manager's once-a-frame update as the usage uploads'
    // stage (slot 9); its clean-up takes it out again.
    ModuleCallbacks modules;
    const PlayerModuleEntry* entries = GetPlayerModuleEntries();
    for (int32_t i = 0; i < kPlayerModuleCount; ++i)
        if (std::strcmp(entries[i].name, "CloudWebServices") == 0)
        {
            // An entry of the table can lack a registration function, so the pointer is checked
            // before it is called.
            ASSERT_NE(entries[i].registration, nullptr);
            entries[i].registration(modules);
        }
    // Checked before the module is initialised, so the function found in the slot afterwards must
    // have been put there by that step.
    ASSERT_EQ(PlayerLoopSlots[9], nullptr);
    modules.moduleInitialize.Invoke();
    EXPECT_EQ(PlayerLoopSlots[9], &UpdateCloudWebServicesManager);
    // Called through the slot, as the player loop would call it, to show that the stored function
    // can run with the manager loaded here.
    PlayerLoopSlots[9]();
    // It also makes the connect client, whose stage is slot 8; without online-service settings
    // the application's start leaves the client uninitialised.
    EXPECT_EQ(PlayerLoopSlots[8], &VexraEngine::Connect::TickConnectClient);
    ASSERT_NE(VexraEngine::Connect::GetConnectClient(), nullptr);
    GetGlobalCallbackArrays().analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppStarted, 7u, 0u);
    EXPECT_EQ(VexraEngine::Connect::GetConnectClient()->GetState(), VexraEngine::Connect::kUninitialized);
    // Runs the stage once with the client still uninitialised.
    PlayerLoopSlots[8]();
    modules.moduleCleanup.Invoke();
    EXPECT_EQ(PlayerLoopSlots[9], nullptr);
    EXPECT_EQ(PlayerLoopSlots[8], nullptr);
    EXPECT_EQ(VexraEngine::Connect::GetConnectClient(), nullptr);
    // The clean-up has already taken the per-frame functions out of their slots, so none of them
    // can run on the deleted manager.
    Object::Delete(manager);
    EXPECT_EQ(GetGameManagerIfExists(kCloudWebServicesManager), nullptr) << "a destroyed manager leaves its slot";
}

// An assets file of the global managers that does not open (or holds no PreloadData first) stops
// the managers' load at once with its one line: no manager is resolved over it, since resolving
// one reads the scripts it references from that file (a read again, and refused, per behaviour).
TEST_F(SceneLoadingTest, AnUnreadableManagersAssetsFileStopsTheManagersLoadBeforeAnyManager)
{
    // The same start as a good load, up to the path of the assets file. The failure can then be
    // put down to the damaged file and not to missing class information.
    ResolveGameManagerTypes();
    ASSERT_EQ(GetCloudWebServicesManagerIfExists(), nullptr);
    // A file of its own beside the real one, which stays as it was.
    const core::string damaged = Data("globalgamemanagers.assets") + ".damaged";
    {
        FILE* file = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Long enough not to be taken for an empty or cut-off file, yet without a usable header.
        // The file is closed before the load so that its bytes are on disk when the loader reads
        // them.
        const std::string junk(4096, '\x5A');
        std::fwrite(junk.data(), 1, junk.size(), file);
        std::fclose(file);
    }
    LogCapture log;
    // The first path is the good managers file, so the manager itself could be found. The returned
    // text shows that the loader checks the assets file before it gets that far.
    EXPECT_EQ(std::string(LoadRemainingGameManagers(Data("globalgamemanagers").c_str(), damaged.c_str(),
                                                    1u << kCloudWebServicesManager)
                              .c_str()),
              "PreloadData is missing. It should always be there.");
    EXPECT_EQ(GetCloudWebServicesManagerIfExists(), nullptr) << "no manager was resolved";
    // This message would appear if managers were resolved in spite of the bad file, so a count of
    // 0 backs up the empty slot checked above.
    EXPECT_EQ(log.CountOf("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                          "(Constructors of C# classes may not load objects either. See stacktrace.)"),
              0u);
    std::remove(damaged.c_str());
}

// The counterpart of the test in which the client stays uninitialised: here the settings object is
// in its slot before the application starts, and the client must leave that state.
TEST_F(SceneLoadingTest, TheOnlineServiceSettingsOfSlot22InitialiseThePlayersConnectClient)
{
    ResolveGameManagerTypes();
    ASSERT_EQ(std::string(LoadRemainingGameManagers(Data("globalgamemanagers").c_str(),
                                                    Data("globalgamemanagers.assets").c_str(),
                                                    1u << kCloudWebServicesManager)
                              .c_str()),
              "");
    CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists();
    ASSERT_NE(manager, nullptr);
    const std::string root = std::string(m_Bundle.folder.c_str()) + "/services";
    // Set before the modules start, so that data kept by the handlers goes into the test's own
    // folder.
    manager->GetHandlers().SetDataRoot(core::string(root.c_str()));
    // Test mode points both URLs at a loopback port nobody listens on.
    VexraConnectSettings* settings = Object::Produce<VexraConnectSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetType()->classID, 310);
    settings->m_TestMode = true;
    settings->m_TestConfigUrl = "http://127.0.0.1:9/config";
    settings->m_TestEventUrl = "http://127.0.0.1:9/events";
    // The settings are made here and placed by hand, not loaded from the global managers file.
    // They have to be in the slot before the start event below, as the client is initialised from
    // them.
    SetGameManager(kVexraConnectSettings, settings);

    ModuleCallbacks modules;
    const PlayerModuleEntry* entries = GetPlayerModuleEntries();
    for (int32_t i = 0; i < kPlayerModuleCount; ++i)
        if (std::strcmp(entries[i].name, "CloudWebServices") == 0 || std::strcmp(entries[i].name, "VexraConnect") == 0)
        {
            // Two modules take part, CloudWebServices and VexraConnect, and both register into the
            // same local set of callbacks, so one Invoke call starts the two of them.
            ASSERT_NE(entries[i].registration, nullptr) << entries[i].name;
            entries[i].registration(modules);
        }
    modules.moduleInitialize.Invoke();
    ASSERT_NE(VexraEngine::Connect::GetConnectClient(), nullptr);
    GetGlobalCallbackArrays().analyticsSessionEvent.Invoke(VexraEngine::Connect::kAppStarted, 7u, 0u);
    // Compared against the uninitialised state rather than one fixed state, since the client may
    // already have moved on by the time it is asked.
    EXPECT_NE(VexraEngine::Connect::GetConnectClient()->GetState(), VexraEngine::Connect::kUninitialized);
    EXPECT_NE(VexraEngine::Connect::GetConnectClient()->GetHandler(), nullptr);
    // The client goes first, then the settings leave their slot, then the two objects are deleted.
    // In this order nothing that is still reachable refers to a deleted object.
    modules.moduleCleanup.Invoke();
    EXPECT_EQ(VexraEngine::Connect::GetConnectClient(), nullptr);
    // The slot was filled by hand and is emptied by hand, before the object it points to is
    // deleted.
    SetGameManager(kVexraConnectSettings, nullptr);
    Object::Delete(settings);
    Object::Delete(manager);
}

// Catches the reports as JSON text in a sink instead of sending them, then loads one scene that
// belongs to the build and one that does not.
TEST_F(SceneLoadingTest, ALoadedSceneOfTheBuildIsReportedOnceAndTheFirstAlsoReportsTheStartup)
{
    PerformanceReportingManager* reporting = Object::Produce<PerformanceReportingManager>();
    ASSERT_NE(reporting, nullptr);
    EXPECT_EQ(reporting->GetType()->classID, 305);
    // Nothing refers to it as the global managers would: the loads' unused-asset pass must keep it.
    reporting->SetHideFlags(kDontUnloadUnusedAsset);
    // Static, because the sink is a lambda without captures that is passed as a plain function. It
    // is cleared on the next line since it keeps its contents when the test is repeated in one
    // process.
    static std::vector<std::string> sent;
    sent.clear();
    // The event is turned into text inside the sink, so nothing has to be kept of the event object
    // after the call. The sink is set before reporting starts, so no early event is missed.
    reporting->SetEventSink(
        [](void*, const VexraEngine::CloudWebService::CloudServiceEvent& event, const char* prefix, int32_t version) {
            core::string text;
            event.ToJson(text, static_cast<uint32_t>(version), prefix);
            sent.emplace_back(text.c_str());
        },
        nullptr);
    reporting->StartReporting();
    ModuleCallbacks modules;
    const PlayerModuleEntry* entries = GetPlayerModuleEntries();
    for (int32_t i = 0; i < kPlayerModuleCount; ++i)
        if (std::strcmp(entries[i].name, "PerformanceReporting") == 0)
        {
            ASSERT_NE(entries[i].registration, nullptr);
            entries[i].registration(modules);
        }
    modules.moduleInitialize.Invoke();

    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadSingle, 0);
    RunUntilDone(*first);
    ASSERT_TRUE(first->IsDone());
    first->Release();
    // Loaded with build index -1, as a scene that is not in the build. It has to load normally and
    // yet add no report.
    LoadSceneOperation* loose = Load("level1", "sharedassets1.assets", kSceneLoadAdditive, -1);
    RunUntilDone(*loose);
    ASSERT_TRUE(loose->IsDone());
    loose->Release();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    // Two reports from two loads: the start-up and level0 both come from the first load, and the
    // scene with index -1 adds nothing. The size is asserted first because both entries are read
    // below.
    ASSERT_EQ(sent.size(), 2u);
    // A find that gives 0 means the text starts with this part. Only the beginning is compared, so
    // the measured times that follow are free to vary. The raw string literals keep the JSON
    // quotes readable.
    EXPECT_EQ(sent[0].find(R"({"type":"perf.startupTime.v1")"), 0u) << sent[0];
    EXPECT_EQ(sent[1].find(R"({"type":"perf.sceneLoadingTime.v1","msg":{"ts":0,"scene_name":"level0","scene_index":0,)"), 0u)
        << sent[1];
    // The module is cleaned up before the manager is deleted, so that its callbacks are gone by
    // the time the object is.
    modules.moduleCleanup.Invoke();
    Object::Delete(reporting);
}
