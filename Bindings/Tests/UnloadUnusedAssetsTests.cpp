/*
 * Checks which objects an unload pass deletes and what it prints. The tests make TextAssets, hold
 * on to their instance ids, run UnloadUnusedAssets and ask whether each id still resolves to an
 * object. One test covers hide flags, scene objects and the resource manager; the other covers
 * roots marked by a registered callback and references from managed statics, which count when the
 * pass is called with true. Both change process-wide state (the game manager slot, the callback
 * list, a static) and put it back at the end.
 */
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

namespace
{
struct HeldByStatics
{
    ScriptingObject* held = nullptr;
};

class UnloadUnusedAssetsTest : public BindingsTest
{
protected:
    // Returns the id and not the pointer, because the tests ask about the object after it may have
    // been deleted; Alive then sees IDToPointer give null.
    int32_t MakeAsset(uint32_t hideFlags = 0)
    {
        Object* asset = Object::Produce(FindTypeByName("TextAsset"), 0, MemLabel::BaseObject, kCreateObjectDefault);
        asset->SetHideFlags(hideFlags);
        m_Made.push_back(asset->GetInstanceID());
        return asset->GetInstanceID();
    }
    static bool Alive(int32_t id) { return Object::IDToPointer(id) != nullptr; }
};

// A global, because the callback is registered as a plain function that receives just the
// collector state.
int32_t gCallbackRoot = 0;
void MarkCallbackRoot(GarbageCollectorState& collector)
{
    MarkInstanceIDAsRoot(gCallbackRoot, collector);
}
}  // namespace

TEST_F(UnloadUnusedAssetsTest, UnreferencedAssetsGoSceneObjectsAndKeptAssetsStay)
{
    // Assets an earlier test of the same process left behind go first: in a run of the whole
    // program (the collector stress run) their managed wrappers may already be collected.
    UnloadUnusedAssets(true);
    GameObject* scene = MakeGameObject("Scene");
    MakeGameObject("Child", &TransformOf(scene));
    const int32_t unused = MakeAsset();
    const int32_t kept = MakeAsset(32);
    const int32_t byResources = MakeAsset();
    ResourceManager* resources = Object::Produce<ResourceManager>();
    resources->AddEntry("materials/shared", byResources);
    SetGameManager(kResourceManager, resources);

    LogCapture capture;
    // The 2 are unused and byResources; kept differs from unused only in its hide flags.
    EXPECT_EQ(UnloadUnusedAssets(true), 2);
    EXPECT_FALSE(Alive(unused));
    EXPECT_FALSE(Alive(byResources));   // the resource manager's references keep nothing alive
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(Alive(scene->GetInstanceID()));
    EXPECT_TRUE(Alive(resources->GetInstanceID()));
    // The count is read after the pass, so the line must report what is left. rfind from position
    // 0 tests for a prefix.
    const std::string expected = "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                                 std::to_string(Object::GetLoadedObjectCount()) + ".\n";
    EXPECT_EQ(capture.Console().rfind(expected, 0), 0u) << capture.Console();
    EXPECT_NE(capture.Console().find("ms  DeleteObjects: "), std::string::npos);

    // Nothing left to unload: both lines again, with 0.
    capture.Clear();
    EXPECT_EQ(UnloadUnusedAssets(true), 0);
    EXPECT_EQ(capture.Console().rfind("\nUnloading 0 unused Assets to reduce memory usage.", 0), 0u);
    // The slot is cleared before the delete so that it never points at a deleted manager.
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}

TEST_F(UnloadUnusedAssetsTest, RootsFromCallbacksAndManagedReferencesKeepAssets)
{
    const int32_t byCallback = MakeAsset();
    const int32_t byScript = MakeAsset();
    const int32_t unused = MakeAsset();
    gCallbackRoot = byCallback;
    GetGlobalCallbackArrays().collectGarbageRoots.Register(&MarkCallbackRoot);
    ScriptingObject* wrapper = Wrap(Object::IDToPointer(byScript));
    ASSERT_NE(wrapper, nullptr);
    cv::Statics<HeldByStatics>().held = wrapper;

    LogCapture quiet;
    UnloadUnusedAssets(true);
    EXPECT_TRUE(Alive(byCallback));
    EXPECT_TRUE(Alive(byScript));
    EXPECT_FALSE(Alive(unused));

    // Without the script scan the managed reference keeps nothing.
    UnloadUnusedAssets(false);
    EXPECT_FALSE(Alive(byScript));
    EXPECT_TRUE(Alive(byCallback));
    cv::Statics<HeldByStatics>().held = nullptr;
    GetGlobalCallbackArrays().collectGarbageRoots.Unregister(&MarkCallbackRoot);
}
