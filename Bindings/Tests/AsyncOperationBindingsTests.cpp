/*
 * Tests the handles that scripts hold for asynchronous operations: the native reference behind a
 * handle, the properties it forwards, and the requests that wait for bundles, assets and scenes.
 * An operation is made by the test or by a script call, wrapped in a handle, and driven either by
 * a getter that blocks or by repeated UpdatePreloading calls. The handle owns one reference, kept
 * in m_Ptr until InternalDestroy or the finalizer gives it up, so a test that reads the operation
 * after that needs a reference of its own. The scene tests also depend on process-wide state
 * (working directory, player data folder, build settings), which their fixture sets up and undoes.
 */
#include <functional>
#include <set>
#include <string>

#include <unistd.h>

#include "Bindings/AsyncOperationBindings.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"

namespace
{
// An operation that records its destruction.
class CountedOperation : public PreloadManagerOperation
{
public:
    explicit CountedOperation(int* destroyed) : m_Destroyed(destroyed) {}
    ~CountedOperation() override { ++*m_Destroyed; }
    // Does no work: a test that needs progress or completion sets it by hand.
    void Perform() override {}

private:
    // Borrowed: the destructor writes through it, so the counter must outlive the operation.
    int* m_Destroyed;
};

// A bundle load whose integration makes an empty bundle object, as a loaded archive would.
class EmptyBundleLoad : public AssetBundleLoadFromAsyncOperation
{
public:
    // The name comes back in the error text that the held-scene bundle test compares, so both
    // strings must change together.
    EmptyBundleLoad() : AssetBundleLoadFromAsyncOperation(core::string("textures.bundle")) {}
    // Hands over the instance ID, not the pointer; the request finds the bundle through that ID.
    // The operation doesn't delete the bundle, so the tests put it into m_Made.
    void IntegrateMainThread() override
    {
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        SetAssetBundleInstanceID(bundle->GetInstanceID());
    }
};

class AsyncOperationBindingsTest : public BindingsTest
{
protected:
    void TearDown() override
    {
        ReleasePreloadManager();
        BindingsTest::TearDown();
    }
    // A new operation leaves here with a count of 2: NewAsyncOperationHandle takes over the
    // creator's reference without adding one, and the Retain adds the test's. After
    // InternalDestroy the count is 1, and the test must call Release itself.
    static ScriptingObject* Handle(ScriptingClassPtr klass, AsyncOperation* operation)
    {
        operation->Retain();   // the test keeps its own reference
        return NewAsyncOperationHandle(klass, operation);
    }
    // Null once the handle has given up its reference. The address is that of the AsyncOperation
    // base, so cast the void pointer to AsyncOperation first and only then down to the derived
    // class.
    static void* Field(ScriptingObject* handle) { return static_cast<VexraEngine::AsyncOperation*>(handle)->m_Ptr; }
};

// The sample bundle's scenes, loaded from its data folder.
class SceneRequestBindingsTest : public AsyncOperationBindingsTest
{
protected:
    void SetUp() override
    {
        AsyncOperationBindingsTest::SetUp();
        // Taken before the fixture makes any object of its own, so that the build settings below
        // also count as new when TearDown compares.
        AllObjects(m_Before);
        core::string error;
        ASSERT_TRUE(m_Bundle.Create(core::string(VEXRA_SOURCE_DIR "/Samples/Bundle"), error)) << error.c_str();
        // As the player runs: in its data folder, with the build settings listing the scenes.
        ASSERT_NE(getcwd(m_PreviousFolder, sizeof(m_PreviousFolder)), nullptr);
        // Comes after the old folder was stored, because TearDown has to change back to it.
        ASSERT_EQ(chdir(m_Bundle.Data("").c_str()), 0);
        SetPlayerDataFolder(m_Bundle.Data("").c_str());
        m_BuildSettings = Object::Produce<BuildSettings>();
        // The position in the list is the build index: level0 is 0 and level1 is 1. The load by
        // index 0 in the last test relies on this order.
        m_BuildSettings->EditScenes().push_back(core::string("Assets/level0.scene"));
        m_BuildSettings->EditScenes().push_back(core::string("Assets/level1.scene"));
        m_BuildSettings->AwakeFromLoad(kDidLoadFromDisk);
        SetGameManager(kBuildSettings, m_BuildSettings);
    }
    void TearDown() override
    {
        // Goes first, so that no pending load adds objects while the scenes unload and the
        // survivors are counted. The base TearDown calls it again, so it has to bear a second
        // call.
        ReleasePreloadManager();
        GetRuntimeSceneManager().UnloadAllScenes();
        // Everything the loads made goes, the shared assets too.
        std::set<int32_t> after;
        // Compared with m_Before, this gives what the test left behind: with {1, 2} before and {1,
        // 2, 7} now, 7 goes into m_Made. An ID that the test pushed itself can end up there twice.
        AllObjects(after);
        for (int32_t id : after)
            if (m_Before.count(id) == 0)
                m_Made.push_back(id);
        // The build settings are among the objects just listed, so the global pointer is cleared
        // before the base teardown deals with them.
        SetGameManager(kBuildSettings, nullptr);
        AsyncOperationBindingsTest::TearDown();
        // Waits until the objects loaded from this folder have been dealt with.
        m_Bundle.Remove();
        SetPlayerDataFolder("");
        // The working directory belongs to the whole process; without this, later tests would run
        // in a folder that has been removed.
        EXPECT_EQ(chdir(m_PreviousFolder), 0);
    }
    // A script's additive load of level0 with its activation held back: the handle, with the
    // operation in its field (the handle's reference; the test takes one more).
    ScriptingObject* HeldSceneLoad(LoadSceneOperation*& operation)
    {
        ScriptingObject* handle = ICall_SceneManager_LoadSceneAsyncNameIndexInternal(cv::Str("level0").Get(), -1, 1, 0);
        EXPECT_NE(handle, nullptr);
        if (handle == nullptr)
            return nullptr;
        // Set before the first frame runs, so that no integration step can activate the scene
        // beforehand.
        ICall_AsyncOperation_set_allowSceneActivation(handle, int32_t(0));
        operation = static_cast<LoadSceneOperation*>(static_cast<AsyncOperation*>(Field(handle)));
        // Balanced by the Release at the end of each test that calls this.
        operation->Retain();
        return handle;
    }
    // One round integrates what is ready on this thread, then sleeps so that work on other threads
    // can move on. Callers that wait for a load stop after 3000 rounds, so a load that never
    // finishes fails an expectation instead of hanging the run.
    static void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }
    // Asks for the Object base type, so objects of derived classes are found too. It adds to the
    // set without clearing it, and stores IDs because these can still be compared after an object
    // is gone.
    static void AllObjects(std::set<int32_t>& ids)
    {
        dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(GetObjectClassType(), objects);
        for (Object* object : objects)
            ids.insert(object->GetInstanceID());
    }
    SampleBundleFolder m_Bundle;
    std::set<int32_t> m_Before;
    char m_PreviousFolder[4096] = {};
    // Not deleted through this pointer: TearDown finds the object by comparing the IDs.
    BuildSettings* m_BuildSettings = nullptr;
};
}  // namespace

// Two handles without an operation are tried: a null reference, and a managed object whose m_Ptr
// was never set. InternalDestroy has to accept both quietly, while the properties must raise from
// GetRef before they touch an operation.
TEST_F(AsyncOperationBindingsTest, HandlesWithoutAnOperationRaiseGetRefAndInternalDestroyIgnoresThem)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    // Created without NewAsyncOperationHandle, so nothing fills its m_Ptr.
    ScriptingObject* released = Scripting::NewObjectNoException(classes.asyncOperation);
    ScriptingObject* bundleRequest = Scripting::NewObjectNoException(classes.assetBundleCreateRequest);
    ScriptingObject* assetRequest = Scripting::NewObjectNoException(classes.assetBundleRequest);
    ASSERT_NE(bundleRequest, nullptr);
    ASSERT_NE(assetRequest, nullptr);
    // The cast gives both list elements the same type; with a bare nullptr the list's element type
    // couldn't be deduced.
    for (ScriptingObject* handle : {static_cast<ScriptingObject*>(nullptr), released})
    {
        ICall_AsyncOperation_InternalDestroy(handle);
        EXPECT_MANAGED_THROW(ICall_AsyncOperation_get_isDone(handle), System::NullReferenceException, "GetRef");
        EXPECT_MANAGED_THROW(ICall_AsyncOperation_get_progress(handle), System::NullReferenceException, "GetRef");
        EXPECT_MANAGED_THROW(ICall_AsyncOperation_get_priority(handle), System::NullReferenceException, "GetRef");
        EXPECT_MANAGED_THROW(ICall_AsyncOperation_set_priority(handle, int32_t(1)), System::NullReferenceException,
                             "GetRef");
        EXPECT_MANAGED_THROW(ICall_AsyncOperation_get_allowSceneActivation(handle), System::NullReferenceException,
                             "GetRef");
        EXPECT_MANAGED_THROW(ICall_AsyncOperation_set_allowSceneActivation(handle, int32_t(1)),
                             System::NullReferenceException, "GetRef");
    }
    // The request classes have calls of their own, so each is tried with a handle of its own
    // class.
    for (ScriptingObject* handle : {static_cast<ScriptingObject*>(nullptr), bundleRequest})
    {
        EXPECT_MANAGED_THROW(ICall_AssetBundleCreateRequest_get_assetBundle(handle), System::NullReferenceException,
                             "GetRef");
        EXPECT_MANAGED_THROW(ICall_AssetBundleCreateRequest_DisableCompatibilityChecks(handle),
                             System::NullReferenceException, "GetRef");
    }
    for (ScriptingObject* handle : {static_cast<ScriptingObject*>(nullptr), assetRequest})
    {
        EXPECT_MANAGED_THROW(ICall_AssetBundleRequest_get_asset(handle), System::NullReferenceException, "GetRef");
        EXPECT_MANAGED_THROW(ICall_AssetBundleRequest_get_allAssets(handle), System::NullReferenceException, "GetRef");
    }
    // The managed properties go through the same calls.
    EXPECT_MANAGED_THROW(static_cast<VexraEngine::AsyncOperation*>(released)->get_isDone(),
                         System::NullReferenceException, "GetRef");
}

// Follows the count: 2 after Handle, 1 after the first InternalDestroy, and still 1 after the
// finalizer and a further call. This works because the first release also clears m_Ptr; a pointer
// left in place would let the second call destroy an operation the test still uses.
TEST_F(AsyncOperationBindingsTest, TheHandleReleasesItsReferenceExactlyOnce)
{
    int destroyed = 0;
    CountedOperation* operation = VEXRA_NEW(CountedOperation, MemLabel::Manager)(&destroyed);
    ScriptingObject* handle = Handle(GetCoreScriptingClasses().asyncOperation, operation);
    ASSERT_EQ(Field(handle), static_cast<void*>(static_cast<AsyncOperation*>(operation)));
    EXPECT_EQ(operation->GetRefCount(), 2);

    // A script's own InternalDestroy, then the finalizer, then another call: one release.
    ICall_AsyncOperation_InternalDestroy(handle);
    EXPECT_EQ(Field(handle), nullptr);
    EXPECT_EQ(operation->GetRefCount(), 1);
    static_cast<VexraEngine::AsyncOperation*>(handle)->Finalize();
    ICall_AsyncOperation_InternalDestroy(handle);
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);

    // A handle left to the finalizer releases the last reference.
    ScriptingObject* other = NewAsyncOperationHandle(GetCoreScriptingClasses().asyncOperation, operation);
    // The second handle took over the test's own reference without a Retain, so this call brings
    // the count from 1 to 0. The operation must not be used from here on.
    static_cast<VexraEngine::AsyncOperation*>(other)->Finalize();
    EXPECT_EQ(destroyed, 1);
    // The field is null by now, so the destroyed operation isn't touched.
    static_cast<VexraEngine::AsyncOperation*>(other)->Finalize();
    EXPECT_EQ(destroyed, 1);
}

// The operation is never queued, so its progress, priority and state change only when the test
// changes them.
TEST_F(AsyncOperationBindingsTest, PropertiesForwardToTheOperationAndANegativePriorityIsLoggedAsZero)
{
    int destroyed = 0;
    CountedOperation* operation = VEXRA_NEW(CountedOperation, MemLabel::Manager)(&destroyed);
    operation->SetProgress(0.25f);
    ScriptingObject* handle = Handle(GetCoreScriptingClasses().asyncOperation, operation);
    auto* managed = static_cast<VexraEngine::AsyncOperation*>(handle);
    EXPECT_EQ(ICall_AsyncOperation_get_isDone(handle), 0);
    EXPECT_FLOAT_EQ(managed->get_progress(), 0.25f);
    // The base operation always allows activation and ignores the setter.
    managed->set_allowSceneActivation(false);
    EXPECT_EQ(ICall_AsyncOperation_get_allowSceneActivation(handle), 1);

    struct Case
    {
        int32_t set;
        int32_t stored;
        bool logged;
    };
    // Both negative rows are stored as 0 with one message. A plain 0 is accepted silently, so the
    // limit lies below zero, not at it.
    const Case cases[] = {{7, 7, false}, {-5, 0, true}, {0, 0, false}, {INT32_MIN, 0, true}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        // 99 is expected in no row, so a setter that merely ignored a negative value would leave
        // 99 behind and fail.
        operation->SetPriority(99);
        ICall_AsyncOperation_set_priority(handle, c.set);
        EXPECT_EQ(ICall_AsyncOperation_get_priority(handle), c.stored) << c.set;
        EXPECT_EQ(managed->get_priority(), c.stored);
        // Stops the test on a wrong count, because the first message is read next.
        ASSERT_EQ(capture.Count(), c.logged ? 1u : 0u) << c.set;
        if (c.logged)
        {
            EXPECT_EQ(capture.Messages()[0].message, "Priority can't be set to negative value");
            EXPECT_EQ(capture.Messages()[0].mode, 1u);
            EXPECT_EQ(capture.Messages()[0].instanceID, 0);
        }
    }
    operation->SetState(kPreloadDone);
    EXPECT_TRUE(managed->get_isDone());
    ICall_AsyncOperation_InternalDestroy(handle);
    // The handle's release took the count from 2 to 1, and this one takes it to 0, so the
    // destructor runs here.
    operation->Release();
    EXPECT_EQ(destroyed, 1);
}

// The test never calls UpdatePreloading: get_assetBundle itself has to drive the queue until the
// load is integrated, and then turn the stored ID into the bundle.
TEST_F(AsyncOperationBindingsTest, AssetBundleRequestsWaitAndReturnTheBundle)
{
    EmptyBundleLoad* load = VEXRA_NEW(EmptyBundleLoad, MemLabel::Manager)();
    ScriptingObject* handle = Handle(GetCoreScriptingClasses().assetBundleCreateRequest, load);
    EXPECT_TRUE(load->GetEnableCompatibilityChecks());
    // Called before the load is queued, so the setting is in place before any loading can start.
    ICall_AssetBundleCreateRequest_DisableCompatibilityChecks(handle);
    EXPECT_FALSE(load->GetEnableCompatibilityChecks());

    GetPreloadManager().AddToQueue(load);
    auto* request = static_cast<VexraEngine::AssetBundleCreateRequest*>(handle);
    VexraEngine::AssetBundle* bundle = request->get_assetBundle();
    EXPECT_TRUE(load->IsDone());
    ASSERT_NE(bundle, nullptr);
    Object* native = Native(bundle);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetInstanceID(), load->GetAssetBundleInstanceID());
    EXPECT_EQ(Scripting::GetObjectClass(bundle), VexraEngine::AssetBundle::StaticClass());
    m_Made.push_back(native->GetInstanceID());
    // Done: the same bundle at once.
    EXPECT_EQ(ICall_AssetBundleCreateRequest_get_assetBundle(handle), bundle);

    // A load that failed before it was integrated counts as done: null without waiting.
    EmptyBundleLoad* failed = VEXRA_NEW(EmptyBundleLoad, MemLabel::Manager)();
    failed->SetResult(kAssetBundleLoadNotAnAssetBundle);
    // The first error stays: this second result must not replace it.
    failed->SetResult(kAssetBundleLoadInvalidCrc);
    EXPECT_EQ(failed->GetResultCode(), uint32_t(kAssetBundleLoadNotAnAssetBundle));
    // No Retain here: the handle holds the only reference, so its InternalDestroy ends the
    // operation. It was never queued either, so the getter has to answer from the result code
    // alone.
    ScriptingObject* failedHandle = NewAsyncOperationHandle(GetCoreScriptingClasses().assetBundleCreateRequest, failed);
    EXPECT_EQ(ICall_AssetBundleCreateRequest_get_assetBundle(failedHandle), nullptr);
    EXPECT_EQ(ICall_AsyncOperation_get_isDone(failedHandle), 1);
    ICall_AsyncOperation_InternalDestroy(failedHandle);

    ICall_AsyncOperation_InternalDestroy(handle);
    load->Release();
}

// get_asset returns the first loaded object of the requested class, and get_allAssets returns all
// of them in the order their IDs were added. For Component only the transform is left, so it is
// the asset and the array has length 1. With no match, or with a null class, the asset is null but
// the array is still an object, of length 0.
TEST_F(AsyncOperationBindingsTest, AssetRequestsKeepTheLoadedObjectsOfTheRequestedClassInOrder)
{
    GameObject* gameObject = MakeGameObject("Crate");
    Object* text = Object::Produce(FindTypeByName("TextAsset"), 0, MemLabel::BaseObject, kCreateObjectDefault);
    m_Made.push_back(text->GetInstanceID());
    GameObject* gone = MakeGameObject("Gone");
    // Read while the object exists; after DestroyObject only the number may be used.
    const int32_t goneID = gone->GetInstanceID();
    DestroyObject(gone);
    Transform& transform = TransformOf(gameObject);

    struct Case
    {
        ScriptingClassPtr requested;
        std::vector<Object*> expected;
    };
    const Case cases[] = {
        {VexraEngine::Object::StaticClass(), {text, gameObject, &transform}},
        {VexraEngine::Component::StaticClass(), {&transform}},
        {VexraEngine::GameObject::StaticClass(), {gameObject}},
        {VexraEngine::MonoBehaviour::StaticClass(), {}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
    {
        AssetBundleLoadAssetOperation* load = VEXRA_NEW(AssetBundleLoadAssetOperation, MemLabel::Manager)(c.requested);
        // The dead ID and the 0 stand between live ones, so an entry without an object has to be
        // skipped: it may neither end the search nor leave a gap in the array.
        for (int32_t id : {text->GetInstanceID(), goneID, 0, gameObject->GetInstanceID(), transform.GetInstanceID()})
            load->AddLoadedInstanceID(id);
        // Queued and not done: the request waits for every queued operation first.
        GetPreloadManager().AddToQueue(load);
        ScriptingObject* handle = Handle(GetCoreScriptingClasses().assetBundleRequest, load);
        ScriptingObject* first = ICall_AssetBundleRequest_get_asset(handle);
        EXPECT_TRUE(load->IsDone());
        EXPECT_EQ(first != nullptr ? Native(first) : nullptr, c.expected.empty() ? nullptr : c.expected[0]);

        ScriptingArrayPtr all = static_cast<VexraEngine::AssetBundleRequest*>(handle)->get_allAssets();
        ASSERT_NE(all, nullptr);
        // The element type doesn't follow the request: asking for GameObject still gives an array
        // of Object.
        EXPECT_EQ(Scripting::GetObjectClass(all), Scripting::GetArrayClass(VexraEngine::Object::StaticClass(), 1));
        ASSERT_EQ(ScriptingArray::GetLength(all), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(Native(ScriptingArray::GetObjectElement(all, static_cast<int32_t>(i))), c.expected[i]) << i;
        ICall_AsyncOperation_InternalDestroy(handle);
        load->Release();
    }
}

// The call only queues the work: right after it the handle is not done, progress is 0 and the
// unreferenced text asset still exists. The collection happens in the frames that follow.
TEST_F(AsyncOperationBindingsTest, UnloadUnusedAssetsReturnsAHandleOverTheQueuedCollection)
{
    Object* unused = Object::Produce(FindTypeByName("TextAsset"), 0, MemLabel::BaseObject, kCreateObjectDefault);
    const int32_t unusedID = unused->GetInstanceID();
    // Listed although the collection should delete it, so that it is also cleaned up when the test
    // stops early.
    m_Made.push_back(unusedID);

    LogCapture capture;
    ScriptingObject* handle = ICall_Resources_UnloadUnusedAssets();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Scripting::GetObjectClass(handle), GetCoreScriptingClasses().asyncOperation);
    auto* managed = static_cast<VexraEngine::AsyncOperation*>(handle);
    EXPECT_FALSE(managed->get_isDone());
    EXPECT_FLOAT_EQ(managed->get_progress(), 0.0f);
    EXPECT_NE(Object::IDToPointer(unusedID), nullptr);

    // The same step as Frames, which belongs to the scene fixture and isn't available here.
    for (int frame = 0; frame < 3000 && !managed->get_isDone(); ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(managed->get_isDone());
    EXPECT_FLOAT_EQ(managed->get_progress(), 1.0f);
    EXPECT_EQ(Object::IDToPointer(unusedID), nullptr);
    // The count is exact, so an unused asset left behind by another test would break this.
    EXPECT_NE(capture.Console().find("\nUnloading 1 unused Assets to reduce memory usage."), std::string::npos)
        << capture.Console();
    ICall_AsyncOperation_InternalDestroy(handle);
}

// Holding back the activation stops a load at 0.9 with its scene object present but still in the
// loading state; the rest of the progress comes with the activation.
TEST_F(SceneRequestBindingsTest, AHeldSceneLoadStaysAtNinetyPercentUntilScriptsAllowIt)
{
    LoadSceneOperation* operation = nullptr;
    ScriptingObject* handle = HeldSceneLoad(operation);
    ASSERT_NE(handle, nullptr);
    auto* managed = static_cast<VexraEngine::AsyncOperation*>(handle);
    EXPECT_FALSE(managed->get_allowSceneActivation());
    for (int i = 0; i < 3000 && managed->get_progress() < 0.9f; ++i)
        Frames(1);
    // Further frames show that the load rests at 0.9 and isn't just passing through it.
    Frames(20);
    EXPECT_FALSE(managed->get_isDone());
    EXPECT_FLOAT_EQ(managed->get_progress(), 0.9f);
    ASSERT_NE(operation->GetScene(), nullptr);
    EXPECT_EQ(operation->GetScene()->GetLoadState(), kSceneLoading);

    managed->set_allowSceneActivation(true);
    EXPECT_TRUE(managed->get_allowSceneActivation());
    // One frame is enough, since only the activation was outstanding.
    Frames(1);
    EXPECT_TRUE(managed->get_isDone());
    EXPECT_FLOAT_EQ(managed->get_progress(), 1.0f);
    ASSERT_NE(operation->GetScene(), nullptr);
    EXPECT_EQ(operation->GetScene()->GetName(), "level0");
    EXPECT_TRUE(operation->GetScene()->IsLoaded());
    ICall_AsyncOperation_InternalDestroy(handle);
    operation->Release();
}

// A name that isn't in the build settings gives null at the call itself, not a handle that fails
// later.
TEST_F(SceneRequestBindingsTest, ApplicationLoadsTheNamedSceneAloneAndAsynchronously)
{
    EXPECT_EQ(VexraEngine::Application::LoadSceneAsync(cv::Str("missing")), nullptr);
    VexraEngine::AsyncOperation* managed = VexraEngine::Application::LoadSceneAsync(cv::Str("level0"));
    ASSERT_NE(managed, nullptr);
    // No Retain here: the pointer is good only while the handle keeps its reference, so every
    // check on it comes before InternalDestroy.
    auto* operation = static_cast<LoadSceneOperation*>(static_cast<AsyncOperation*>(Field(managed)));
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetMode(), kSceneLoadSingle);
    EXPECT_FALSE(operation->MustCompleteNextFrame());
    for (int i = 0; i < 3000 && !managed->get_isDone(); ++i)
        Frames(1);
    EXPECT_TRUE(managed->get_isDone());
    ASSERT_NE(operation->GetScene(), nullptr);
    EXPECT_EQ(operation->GetScene()->GetName(), "level0");
    ICall_AsyncOperation_InternalDestroy(managed);
}

// The order in the queue matters: the scene goes in first and the bundle load behind it. The
// blocked getter keeps the script from ever setting allowSceneActivation, so waiting could not
// end; it has to log an error and return null instead.
TEST_F(SceneRequestBindingsTest, ABundleWaitBehindAHeldSceneLoadFailsInsteadOfHanging)
{
    LoadSceneOperation* scene = nullptr;
    ScriptingObject* sceneHandle = HeldSceneLoad(scene);
    ASSERT_NE(sceneHandle, nullptr);
    EmptyBundleLoad* load = VEXRA_NEW(EmptyBundleLoad, MemLabel::Manager)();
    GetPreloadManager().AddToQueue(load);
    ScriptingObject* handle = Handle(GetCoreScriptingClasses().assetBundleCreateRequest, load);

    LogCapture capture;
    EXPECT_EQ(ICall_AssetBundleCreateRequest_get_assetBundle(handle), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "The AssetBundle 'textures.bundle' can't be waited for: the load of 'level0' queued before it waits for "
              "allowSceneActivation and holds back every load behind it. assetBundle returns null.");
    EXPECT_EQ(capture.Messages()[0].mode, 1u);
    EXPECT_EQ(capture.Messages()[0].instanceID, 0);
    // Neither load was forced: the scene still waits (the wait may end before it is read through:
    // it cannot complete either way), the bundle load is still queued.
    EXPECT_FALSE(scene->IsDone());
    EXPECT_LT(scene->GetProgress(), 1.0f);
    EXPECT_FALSE(load->IsDone());

    // Once the scene may activate, the same request waits the bundle out.
    ICall_AsyncOperation_set_allowSceneActivation(sceneHandle, int32_t(1));
    // The refusal must not be stored in the load: with a failed result set, this second call would
    // return null at once, as it does for the failed load in the bundle test.
    ScriptingObject* bundle = ICall_AssetBundleCreateRequest_get_assetBundle(handle);
    ASSERT_NE(bundle, nullptr);
    m_Made.push_back(Native(bundle)->GetInstanceID());
    EXPECT_TRUE(scene->IsDone());
    // No second refusal (the scene's scripts log their own lines as it wakes).
    EXPECT_EQ(capture.CountOf(capture.Messages()[0].message), 1u);
    ICall_AsyncOperation_InternalDestroy(handle);
    ICall_AsyncOperation_InternalDestroy(sceneHandle);
    load->Release();
    scene->Release();
}

TEST_F(SceneRequestBindingsTest, AnAssetRequestBehindAHeldSceneLoadCompletesEverythingQueued)
{
    // The request waits as synchronous loads do: every queued operation is integrated, the held
    // scene included.
    LoadSceneOperation* scene = nullptr;
    ScriptingObject* sceneHandle = HeldSceneLoad(scene);
    ASSERT_NE(sceneHandle, nullptr);
    GameObject* gameObject = MakeGameObject("Crate");
    AssetBundleLoadAssetOperation* load =
        VEXRA_NEW(AssetBundleLoadAssetOperation, MemLabel::Manager)(VexraEngine::GameObject::StaticClass());
    load->AddLoadedInstanceID(gameObject->GetInstanceID());
    GetPreloadManager().AddToQueue(load);
    // The handle takes the only reference to the load, so the pointer isn't used after this.
    ScriptingObject* handle = NewAsyncOperationHandle(GetCoreScriptingClasses().assetBundleRequest, load);
    ScriptingObject* asset = ICall_AssetBundleRequest_get_asset(handle);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(Native(asset), gameObject);
    // Done although nobody set allowSceneActivation back to 1, unlike the bundle request, which
    // refuses to wait in this situation.
    EXPECT_EQ(ICall_AsyncOperation_get_isDone(sceneHandle), 1);
    ICall_AsyncOperation_InternalDestroy(handle);
    ICall_AsyncOperation_InternalDestroy(sceneHandle);
    scene->Release();
}

namespace
{
// Handles nothing refers to once this returns; out of line so no register or stack slot of the
// test keeps one reachable.
[[gnu::noinline]] void DropHandles(int* destroyed, int count)
{
    // Each operation has a count of 1, held by its handle, so every finalized handle raises the
    // counter by one.
    for (int i = 0; i < count; ++i)
        NewAsyncOperationHandle(GetCoreScriptingClasses().asyncOperation,
                                VEXRA_NEW(CountedOperation, MemLabel::Manager)(destroyed));
}
}  // namespace

// Checks the two steps apart: CollectGarbage only finds the unreachable handles, and PlayerLoop
// then runs their finalizers, which release the operations.
TEST_F(AsyncOperationBindingsTest, HandlesScriptsDropAreFinalizedByTheFrameAndReleaseTheirOperations)
{
    // Static: the handles the collector keeps (conservatively) past this test are finalized in a
    // later one, and their operations still count here.
    static int destroyed;
    // A static is initialised once, so a repeated run would otherwise start with the old count.
    destroyed = 0;
    DropHandles(&destroyed, 50);
    PlayerLoopStages::InstallPlayerStages();
    // Stops at the first destroyed operation, which is why the check for 0 after each collection
    // holds in every round.
    for (int attempt = 0; attempt < 10 && destroyed == 0; ++attempt)
    {
        Scripting::CollectGarbage();
        EXPECT_EQ(destroyed, 0) << "a collection runs no finalizer by itself";
        PlayerLoop();
    }
    // Not compared with 50, because a conservative collector may keep some of the handles
    // reachable.
    EXPECT_GT(destroyed, 0);
    PlayerLoopStages::ClearAllSlots();
}

// The scene manager's managed loads of the sample's scenes, one after the other: a single load
// replaces the open scenes, an additive one joins them, a mode other than additive loads single;
// each finished load reaches the scripts' sceneLoaded with its scene and mode.
TEST_F(SceneRequestBindingsTest, ManagedLoadsReplaceOrJoinTheOpenScenesByTheirMode)
{
    using VexraEngine::SceneManagement::LoadSceneMode;
    using VexraEngine::SceneManagement::Scene;
    using VexraEngine::SceneManagement::SceneManager;
    // Static, so that the lambda can use it without a capture; it keeps its text between runs and
    // is therefore cleared.
    static std::string loaded;
    loaded.clear();
    auto* handler = SceneManager::SceneLoadedHandler::FromLambda([](Scene scene, LoadSceneMode mode) {
        loaded += Scripting::StringToCoreString(scene.get_name().Get()).c_str();
        loaded += mode == LoadSceneMode::Additive ? "+ " : "= ";
    });
    SceneManager::add_sceneLoaded(handler);
    // The rows build on each other, so their order matters: the open scenes go from level0 to
    // level0 level1, then to level1 alone, then to level1 level0. In the loaded text, "+" marks an
    // additive load and "=" any other mode.
    const struct
    {
        const char* name;
        // Gives the handle of an asynchronous load, or null for LoadScene, which has none to
        // return.
        std::function<VexraEngine::AsyncOperation*()> load;
        const char* loaded;
        const char* open;   // the scenes open afterwards, in order
    } cases[] = {
        {"single by name", [] { SceneManager::LoadScene(cv::Str("level0")); return nullptr; }, "level0= ", "level0 "},
        {"additive by name",
         [] { SceneManager::LoadScene(cv::Str("level1"), LoadSceneMode::Additive); return nullptr; }, "level1+ ",
         "level0 level1 "},
        {"mode 2 loads single",
         [] { SceneManager::LoadScene(cv::Str("level1"), static_cast<LoadSceneMode>(2)); return nullptr; },
         "level1= ", "level1 "},
        {"asynchronous, additive by index",
         [] { return SceneManager::LoadSceneAsync(0, LoadSceneMode::Additive); }, "level0+ ", "level1 level0 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        loaded.clear();
        VexraEngine::AsyncOperation* operation = c.load();
        // Waits for the sceneLoaded event instead of the operation, since most rows have no
        // operation to ask.
        for (int i = 0; i < 3000 && loaded.empty(); ++i)
            Frames(1);
        // Two more frames, so that an unwanted second event would show up in the text as well.
        Frames(2);
        EXPECT_EQ(loaded, c.loaded);
        std::string open;
        for (int32_t i = 0; i < SceneManager::get_sceneCount(); ++i)
            open += std::string(Scripting::StringToCoreString(SceneManager::GetSceneAt(i).get_name().Get()).c_str()) + " ";
        EXPECT_EQ(open, c.open);
        if (operation != nullptr)
        {
            EXPECT_TRUE(operation->get_isDone());
            ICall_AsyncOperation_InternalDestroy(static_cast<ScriptingObject*>(operation));
        }
    }
    // The event is static, so a handler left on it would be called by the loads of later tests.
    SceneManager::remove_sceneLoaded(handler);
}
