/*
 * Loads scenes from a sample bundle on disk and checks what each load leaves among the live
 * objects, in the scene manager and in the log. The fixture writes the bundle to a temporary
 * folder and loads the global managers' assets before any scene. A load request returns an
 * operation that moves on as the test calls the preload manager, so the tests run frames until it
 * reports done, and release it afterwards. Objects are then looked up by name across all scenes.
 * Two further tests check refused requests and the bundle writer's error texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/DirectoryUtility.h"
#include "Runtime/Core/Utilities/FileUtilities.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/SerializedFile/PlayerDataFixture.h"

namespace
{
// The length comes from strlen, so the terminating null stays out of the file and text with a null
// inside would be cut there.
bool WriteText(const char* text, const std::string& path)
{
    return WriteBytesToFile(text, std::strlen(text), core::string(path.c_str()));
}

// Searches every live game object rather than one scene, so it still finds an object that
// DontDestroyOnLoad has moved. With duplicate names the first one listed wins. The tests read a
// null result as proof that an object was unloaded.
GameObject* FindByName(const char* name)
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    for (Object* object : objects)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == name)
            return static_cast<GameObject*>(object);
    return nullptr;
}

// The sample bundle written into a fresh folder; scenes are loaded from its data folder.
class SceneLoadingTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        // Remembers whether the file system is the fixture's own: TearDown leaves one that already
        // existed in place.
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        CreatePersistentManager();
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array,
        // and m_Bundle can copy it only after the call.
        char pattern[] = "/tmp/vexra-scenes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Bundle = pattern;
        core::string error;
        ASSERT_TRUE(WriteSampleBundle(core::string(VEXRA_SOURCE_DIR "/Samples/Bundle"), core::string(m_Bundle.c_str()),
                                      error))
            << error.c_str();
        // As at start-up: the global managers' assets (the script assets the scenes name) first.
        LogCapture quiet;
        // Needs both the persistent manager created above and the bundle just written; a return of
        // 0 is taken as success.
        ASSERT_EQ(GetPathNamePersistentManager()->LoadFileCompletely(Data("globalgamemanagers.assets")), 0);
    }
    // The preload manager goes before the scenes and objects its operations fill, the persistent
    // manager after the objects loaded through it, and the file system last.
    void TearDown() override
    {
        ReleasePreloadManager();
        GetRuntimeSceneManager().UnloadAllScenes();
        DestroyAllObjectsForTest();
        DestroyPersistentManager();
        PlayerClassesTest::TearDown();
        if (m_OwnFileSystem)
            DestroyFileSystem();
        // Tests add their own files under the same folder (a corrupt level, a sources folder), so
        // one recursive removal covers them too.
        std::system(("rm -rf '" + m_Bundle + "'").c_str());
    }
    // Destroying one game object may take others with it, such as a child with its parent, which
    // would leave dangling pointers in the list. The ids are therefore noted while every object is
    // alive, and each is resolved again just before its destruction; an id that no longer resolves
    // is skipped.
    static void DestroyAllObjectsForTest()
    {
        dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        for (int32_t id : ids)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
    }
    core::string Data(const char* file) const { return core::string((m_Bundle + "/Data/" + file).c_str()); }
    // The level name serves as both the scene's name and its file name in the data folder. The
    // call only starts the load, and the test that asked for it releases the operation.
    LoadSceneOperation* Load(const char* level, const char* shared, int32_t mode, int32_t buildIndex)
    {
        return GetRuntimeSceneManager().LoadSceneAsync(core::string(level), Data(level), Data(shared), buildIndex,
                                                      mode, false);
    }
    // Frames until the operation is done; the number of frames it took.
    static int RunUntilDone(AsyncOperation& operation, int limit = 3000)
    {
        // Reaching the limit is not reported as a failure here, so callers check IsDone
        // themselves. An operation that is already done gives 0 without running a frame.
        int frames = 0;
        for (; frames < limit && !operation.IsDone(); ++frames)
        {
            GetPreloadManager().UpdatePreloading();
            // Gives the loading thread time to read; without the pause the frames could run out
            // before the file is in.
            Thread::Sleep(0.001);
        }
        return frames;
    }
    std::string m_Bundle;
    bool m_OwnFileSystem = false;
};
}  // namespace

// Two single loads in a row: the first fills the world, one root is then marked to survive, and
// the second has to remove the rest of level0 while keeping that root.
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
    // Releasing the operation does not unload its scene; the lookups and the second load below
    // depend on that.
    first->Release();

    GameObject* survivor = FindByName("Survivor");
    ASSERT_NE(survivor, nullptr);
    EXPECT_TRUE(GetRuntimeSceneManager().DontDestroyOnLoad(*survivor));
    // SpinnerArm has a parent, so the request is refused and logs the message expected next.
    EXPECT_FALSE(GetRuntimeSceneManager().DontDestroyOnLoad(*arm));
    EXPECT_TRUE(log.Contains("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));

    // Drops the first load's messages, so that the unload messages searched for below can come
    // only from the second load.
    log.Clear();
    LoadSceneOperation* second = Load("level1", "sharedassets1.assets", kSceneLoadSingle, 1);
    RunUntilDone(*second);
    ASSERT_TRUE(second->IsDone());
    // IsDone covers the scene load alone. The work queued behind it has to finish as well before
    // the old objects and the log are checked.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(FindByName("Spinner"), nullptr);
    EXPECT_EQ(FindByName("SpinnerArm"), nullptr);
    EXPECT_NE(FindByName("Survivor"), nullptr);
    EXPECT_NE(FindByName("Ground"), nullptr);
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), second->GetScene());
    // Only level1 is counted: the scene that holds Survivor is kept apart from this list and is
    // checked on the next line.
    EXPECT_EQ(GetRuntimeSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetRuntimeSceneManager().GetDontDestroyOnLoadScene().GetRootCount(), 1u);
    // The previous world's unload and the unused-asset collection queued behind the load.
    bool unloadTime = false;
    bool unusedAssets = false;
    for (const CapturedMessage& message : log.Messages())
    {
        // rfind with position 0 can match only at the start of the message, which makes it a
        // prefix test.
        unloadTime |= message.message.rfind("UnloadTime: ", 0) == 0;
        unusedAssets |= message.message.rfind("Unloading ", 0) == 0;
    }
    const std::string console = log.Console();
    // Either route counts, a captured message or console output. In the console the text may
    // follow other lines, hence a search anywhere instead of a prefix test.
    EXPECT_TRUE(unloadTime || console.find("UnloadTime: ") != std::string::npos);
    EXPECT_TRUE(unusedAssets || console.find("Unloading ") != std::string::npos) << console;
    second->Release();
}

// Holding activation separates the two halves of a load: progress stops at 0.9 with the scene
// still in its loading state, and permission alone completes it.
TEST_F(SceneLoadingTest, TheSceneActivatesOneFrameAfterItsLastObjectAndWaitsWhileActivationIsHeld)
{
    LoadSceneOperation* operation = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    // Set before the first frame runs, since otherwise the scene could activate before the hold
    // takes effect.
    operation->SetAllowSceneActivation(false);
    // The loading thread finishes reading; the operation then stays at 0.9 frame after frame.
    for (int i = 0; i < 3000 && operation->GetProgress() < 0.9f; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    // Extra frames show that the operation really waits and was not merely caught between two
    // steps.
    for (int frame = 0; frame < 20; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(operation->GetScene()->GetLoadState(), kSceneLoading);

    // Its objects were integrated while it waited: allowing it activates it in the next frame.
    operation->SetAllowSceneActivation(true);
    // A single frame without a loop is deliberate: if any loading step were still left, the IsDone
    // check below would fail.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

// Loads two levels additively and expects the objects and scenes of both to be present together.
TEST_F(SceneLoadingTest, AnAdditiveLoadKeepsTheLoadedWorld)
{
    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    RunUntilDone(*first);
    LoadSceneOperation* second = Load("level1", "sharedassets1.assets", kSceneLoadAdditive, 1);
    RunUntilDone(*second);
    ASSERT_TRUE(second->IsDone());
    EXPECT_NE(FindByName("Spinner"), nullptr);
    EXPECT_NE(FindByName("Ground"), nullptr);
    // The first scene became active when no other was loaded, and a later additive load does not
    // take that role from it.
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), first->GetScene());
    EXPECT_EQ(second->GetScene()->GetRootCount(), 1u);
    dynamic_array<VexraScene*> loaded(MemLabel::TempAlloc);
    GetRuntimeSceneManager().GetLoadedScenes(loaded);
    EXPECT_EQ(loaded.size(), 2u);
    // Both operations are kept until here because the checks above reach the scenes through them.
    first->Release();
    second->Release();
}

TEST_F(SceneLoadingTest, ACorruptSceneFileFailsTheLoadAndKeepsTheCurrentScene)
{
    LoadSceneOperation* first = Load("level0", "sharedassets0.assets", kSceneLoadAdditive, 0);
    RunUntilDone(*first);
    // The scene is fetched while the operation is still held; the pointer is used at the end to
    // show that the very same scene remains.
    VexraScene* current = first->GetScene();
    first->Release();

    const core::string corrupt = Data("level9");
    FILE* file = std::fopen(corrupt.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is not a serialized file, only some text that is long enough to look at", file);
    // Closing flushes the buffered text, so the loader finds the whole content on disk.
    std::fclose(file);
    LogCapture log;
    LoadSceneOperation* broken = GetRuntimeSceneManager().LoadSceneAsync(core::string("level9"), corrupt,
                                                                         core::string(), 9, kSceneLoadAdditive, false);
    RunUntilDone(*broken);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // A failed load also ends as done, so IsDone alone does not mean success: HasFailed and the
    // null scene tell the two apart.
    ASSERT_TRUE(broken->IsDone());
    EXPECT_TRUE(broken->HasFailed());
    EXPECT_EQ(broken->GetScene(), nullptr);
    // Text read as a header gives a version number far past the supported ones.
    EXPECT_TRUE(log.Contains("Failed to load '" + std::string(corrupt.c_str()) +
                             "' because its serialized file version is higher than what this version of Vexra "
                             "supports."));
    EXPECT_NE(FindByName("Spinner"), nullptr);
    // Stops the test if the list has another size, because the next line reads its first entry.
    ASSERT_EQ(GetRuntimeSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetRuntimeSceneManager().GetScenes()[0], current);
    broken->Release();
}

// Which error appears depends on what the request carries: the first case is reported by scene
// name, the second by build index, and the third says that neither can be used.
TEST_F(SceneLoadingTest, ARequestForASceneOutsideTheBuildSettingsReportsTheError)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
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
        // A new capture for each case keeps the count below to that case's messages, so exactly
        // one error per request is proved.
        LogCapture log;
        EXPECT_EQ(GetRuntimeSceneManager().LoadSceneAsyncByNameOrIndex(core::string(c.name), c.buildIndex, false, false),
                  nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(log.Count(), 1u);
    }
    // A refused request must not leave a half-made scene behind in the manager.
    EXPECT_TRUE(GetRuntimeSceneManager().GetScenes().empty());
}

TEST_F(SceneLoadingTest, TheBundleWriterNamesTheFileAndLineOfABadSourceLine)
{
    struct Case
    {
        const char* level0;
        const char* error;
    };
    const Case cases[] = {
        {"+ Sample.Spinner\n", "level0.scene line 1: a script behaviour before the first game object"},
        {"Root\n+\n", "level0.scene line 2: '+' needs a script class name"},
        {"Root\n\n+ Sample.Spinner speed\n",
         "level0.scene line 3: 'speed' is not name=value with an int, a float or a quoted string"},
        {"Root\n+ Sample.Spinner speed=fast\n",
         "level0.scene line 2: 'speed=fast' is not name=value with an int, a float or a quoted string"},
        {"Root\n+ Sample.Loader scene=\"level1\n", "level0.scene line 2: a quote is not closed"},
        {"Root Missing\n", "level0.scene line 1: unknown parent 'Missing'"},
        {"Root Parent Extra\n", "level0.scene line 1: expected \"name\" or \"name parent\""},
    };
    const std::string sources = m_Bundle + "/sources";
    ASSERT_TRUE(CreateDirectoryRecursive(core::string(sources.c_str())));
    // This level is well formed and stays unchanged, so each error below stems from level0.
    ASSERT_TRUE(WriteText("Ground\n", sources + "/level1.scene"));
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteText(c.level0, sources + "/level0.scene"));
        core::string error;
        EXPECT_FALSE(WriteSampleBundle(core::string(sources.c_str()), core::string((m_Bundle + "/out").c_str()), error));
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
    // Replaces the last bad level with a good one, leaving the initialize-on-load list as the only
    // faulty source.
    ASSERT_TRUE(WriteText("Root\n", sources + "/level0.scene"));
    ASSERT_TRUE(WriteText("before Sample.Boot First\nsoon Sample.Boot Second\n", sources + "/initialize-on-load.txt"));
    core::string error;
    EXPECT_FALSE(WriteSampleBundle(core::string(sources.c_str()), core::string((m_Bundle + "/out").c_str()), error));
    EXPECT_EQ(std::string(error.c_str()),
              "initialize-on-load.txt line 2: expected \"before Namespace.Class Method\" or \"after Namespace.Class "
              "Method\"");
}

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
    // Has to hold before index 1 is read below.
    ASSERT_EQ(spinner->GetComponentCount(), 2u);
    Component& behaviour = spinner->GetComponentAtIndex(1);
    // The type is checked first because the static_cast that follows does not check it.
    ASSERT_TRUE(behaviour.Is<MonoBehaviour>());
    const MonoScript* script = static_cast<MonoBehaviour&>(behaviour).GetScript();
    ASSERT_NE(script, nullptr) << "the behaviour found the script asset loaded with the global managers";
    // The script Sample.Spinner is stored in parts, with the class name and the namespace held
    // separately.
    EXPECT_EQ(std::string(script->GetScriptClassName().c_str()), "Spinner");
    EXPECT_EQ(std::string(script->GetNameSpace().c_str()), "Sample");
    EXPECT_EQ(std::string(script->GetAssemblyName().c_str()), "Assembly-CSharp.dll");
    EXPECT_TRUE(script->IsPersistent());
}
