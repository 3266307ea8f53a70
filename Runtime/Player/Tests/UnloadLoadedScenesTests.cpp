/*
 * Runs the scene unload against a live object model and checks what is left: which game objects
 * survive, which scenes the manager still holds, which callbacks fired and what was printed. Two
 * callbacks record into file-level variables that the fixture resets before each test. Each test
 * undoes whatever shields its objects or scenes, so that the unload in the tear-down can remove
 * them too.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/Tests/PlayerObjectModel.h"

#include <string>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/UnloadLoadedScenes.h"

namespace
{
// Kept at file level because the callbacks are plain functions with no object to write to; the
// values outlast a test, hence the reset in SetUp.
int s_WorldUnloads = 0;
std::vector<int32_t> s_UnloadedScenes;
void OnWorldUnloaded() { ++s_WorldUnloads; }
void OnSceneUnloaded(int32_t handle) { s_UnloadedScenes.push_back(handle); }

class UnloadLoadedScenesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerObjectModel();
        s_WorldUnloads = 0;
        s_UnloadedScenes.clear();
        GetGlobalCallbackArrays().previousWorldUnloaded.Register(&OnWorldUnloaded);
        GetGlobalCallbackArrays().sceneUnloaded.Register(&OnSceneUnloaded);
    }
    void TearDown() override
    {
        // Unregistered first, so the clean-up unload below no longer reaches the recorders.
        GetGlobalCallbackArrays().previousWorldUnloaded.Unregister(&OnWorldUnloaded);
        GetGlobalCallbackArrays().sceneUnloaded.Unregister(&OnSceneUnloaded);
        GetRuntimeSceneManager().UnloadAllScenes();
        {
            // Captures the timing line that this unload prints.
            LogCapture quiet;
            UnloadLoadedScenes();
        }
        StopPlayerObjectModel();
    }
    static GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* g = CreateGameObject(name);
        if (parent != nullptr)
            g->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        return g;
    }
    // Looks the object up by ID, since a pointer to a destroyed object could not be tested.
    static bool Alive(int32_t id) { return Object::IDToPointer(id) != nullptr; }
};

TEST_F(UnloadLoadedScenesTest, MarkedObjectsSurviveButNotTheirUnmarkedChildrenNorMarkedChildrenOfUnmarkedRoots)
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    VexraScene* scene = manager.CreateScene();
    manager.SetActiveScene(scene);
    GameObject* kept = Make("Kept");
    GameObject* keptChild = Make("KeptChild", kept);
    GameObject* root = Make("Root");
    GameObject* markedChild = Make("MarkedChild", root);
    GameObject* grandChild = Make("GrandChild", markedChild);
    kept->SetHideFlags(kDontSaveInEditor);
    markedChild->SetHideFlags(kDontSaveInEditor);
    // The IDs are read before the unload, while all five pointers are still good.
    const int32_t ids[] = {kept->GetInstanceID(), keptChild->GetInstanceID(), root->GetInstanceID(),
                           markedChild->GetInstanceID(), grandChild->GetInstanceID()};
    const int32_t keptTransform = kept->QueryComponent<Transform>()->GetInstanceID();
    const int32_t handle = scene->GetHandle();

    LogCapture capture;
    UnloadLoadedScenes();
    EXPECT_TRUE(Alive(ids[0]));
    EXPECT_TRUE(Alive(keptTransform));
    // KeptChild is unmarked and goes although its parent stays; MarkedChild goes with Root in
    // spite of its mark, and GrandChild with it.
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Alive(ids[i])) << i;
    EXPECT_EQ(kept->QueryComponent<Transform>()->GetChildrenCount(), 0u);
    EXPECT_TRUE(manager.GetScenes().empty());
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    EXPECT_EQ(s_UnloadedScenes, std::vector<int32_t>{handle});
    EXPECT_EQ(s_WorldUnloads, 1);
    const std::string console = capture.Console();
    EXPECT_EQ(console.rfind("UnloadTime: ", 0), 0u) << console;
    EXPECT_EQ(console.substr(console.size() - 4), " ms\n");
    // Without the mark, the unload in TearDown destroys this object as well.
    kept->SetHideFlags(0);
}

TEST_F(UnloadLoadedScenesTest, WithoutSceneObjectsScenesAreStillDroppedExceptLoadingOnes)
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    VexraScene* loaded = manager.CreateScene();
    VexraScene* loading = manager.CreateScene();
    loading->SetLoadState(kSceneLoading);
    GameObject* asset = Make("Asset");
    // Persistent objects are not collected, so the unload has no game object to destroy here and
    // must still drop the scene and call back.
    asset->SetIsPersistent(true);
    const int32_t assetID = asset->GetInstanceID();
    const int32_t handle = loaded->GetHandle();

    LogCapture capture;
    UnloadLoadedScenes();
    EXPECT_TRUE(Alive(assetID));
    ASSERT_EQ(manager.GetScenes().size(), 1u);
    EXPECT_EQ(manager.GetScenes()[0], loading);
    EXPECT_EQ(s_UnloadedScenes, std::vector<int32_t>{handle});
    EXPECT_EQ(s_WorldUnloads, 1);
    EXPECT_EQ(capture.Console().rfind("UnloadTime: ", 0), 0u);
    asset->SetIsPersistent(false);
    // Back to loaded, so that TearDown's UnloadAllScenes no longer passes over it.
    loading->SetLoadState(kSceneLoaded);
}
}  // namespace
