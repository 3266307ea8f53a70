/*
 * Tests the manager that runs static script methods around the load of the first scene. Two small
 * script classes append their names to a shared string, and the fixture fills the manager's tables
 * with entries that resolve and entries that do not. A test then puts method indices into the
 * ordered lists, runs them and compares the string with the expected order of calls. The script
 * classes are found by name, so they must first be registered in the test image, which is done
 * here together with the other binding tests' scripts.
 */
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/NGUI/UICamera.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"

namespace
{
// The record of calls that the script methods write and the tests read. It is made on first use
// and lives as long as the process, so SetUp has to clear it for each test.
std::string& LoadCalls()
{
    static std::string calls;
    return calls;
}
}  // namespace

namespace Boot
{
// The same text stands in the manager's namespace table in SetUp; the two must match for the
// classes to be found.
CV_NAMESPACE("Boot");

class Base : public System::Object
{
public:
    // Declared on Base alone. The tests ask for it through Starter, which works just when the
    // method lookup goes on into base classes.
    static void Inherited() { LoadCalls() += "inherited "; }
    CV_CLASS(Base, System::Object, CV_METHODS(Inherited));
};

class Starter final : public Base
{
public:
    static void First() { LoadCalls() += "first "; }
    static void Second() { LoadCalls() += "second "; }
    static void Throws()
    {
        // Recorded before the throw, so a test can tell that the method was reached and then
        // failed.
        LoadCalls() += "throws ";
        cv::ThrowByName("System", "InvalidOperationException", "boot failed");
    }
    CV_CLASS(Starter, Base, CV_METHODS(First, Second, Throws));
};
}  // namespace Boot

// Fills one image with the script classes of the binding tests: the two Boot classes directly, the
// others through their own registration functions.
void RegisterBindingsTestScripts(cv::Image* image)
{
    cv::RegisterClass<Boot::Base>(image);
    cv::RegisterClass<Boot::Starter>(image);
    RegisterComponentQueryTestScripts(image);
    RegisterCoroutineTestScripts(image);
    RegisterInternalCallTestScripts(image);
    RegisterWebRequestTestScripts(image);
    RegisterAudioFilterTestScripts(image);
    RegisterAnimationEventTestScripts(image);
    RegisterStateMachineBehaviourTestScripts(image);
    RegisterAnimatorTestScripts(image);
    RegisterCameraCullingTestScripts(image);
    RegisterRenderManagerTestScripts(image);
    RegisterComponentRuleTestScripts(image);
    RegisterIMGUITestScripts(image);
    RegisterEngineObjectTestScripts(image);
    RegisterLegacyNetworkTestScripts(image);
    // The UI kit's classes, as the player's game assembly carries them.
    NGUI::RegisterClasses(image);
}

namespace
{
class RuntimeInitializeOnLoadTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Manager = Object::Produce<RuntimeInitializeOnLoadManager>();
        m_Manager->GetAssemblyNames().push_back(core::string("Game.dll"));
        m_Manager->GetAssemblyNames().push_back(core::string("VexraEngine.dll"));
        m_Manager->GetNamespaceNames().push_back(core::string("Boot"));
        // The order of these calls fixes the class indices: 0 is Starter in Game.dll, 1 is a class
        // that does not exist, and 2 is Starter looked for in VexraEngine.dll.
        AddClass(0, "Starter");
        AddClass(0, "Missing");
        AddClass(1, "Starter");   // not in the engine assembly
        // Their positions become method indices 0 to 4, all on class 0; Absent, at 4, names no
        // method of Starter. The lists in the tests refer to these numbers, so a new entry belongs
        // at the end of the table.
        const char* methods[] = {"First", "Second", "Throws", "Inherited", "Absent"};
        for (const char* name : methods)
            AddMethod(0, name);
        AddMethod(1, "First");   // 5: class missing
        AddMethod(2, "First");   // 6: wrong assembly
        AddMethod(7, "First");   // 7: class index outside its table
        SetGameManager(kRuntimeInitializeOnLoadManager, m_Manager);
        // Text left by an earlier test would otherwise appear in front of this one's calls.
        LoadCalls().clear();
    }
    void TearDown() override
    {
        // Withdrawn before it is deleted, so the context is not left pointing at a deleted
        // manager.
        SetGameManager(kRuntimeInitializeOnLoadManager, nullptr);
        Object::Delete(m_Manager);
        BindingsTest::TearDown();
    }
    // The class gets the next free index, the size of the table before the call.
    void AddClass(int32_t assembly, const char* name)
    {
        RuntimeInitializeClassInfo info;
        info.assemblyNameIndex = assembly;
        info.className = core::string(name);
        m_Manager->GetClassInfos().push_back(info);
    }
    // The class index is stored unchecked, which lets SetUp make entry 7 with a class index
    // outside its table.
    void AddMethod(int32_t classIndex, const char* name)
    {
        RuntimeInitializeMethodInfo info;
        info.classIndex = classIndex;
        info.methodName = core::string(name);
        m_Manager->GetMethodInfos().push_back(info);
    }
    // Replaces the whole list, so a test states the full run order in one place.
    static void Set(dynamic_array<int32_t>& list, std::initializer_list<int32_t> values)
    {
        list.clear();
        for (int32_t value : values)
            list.push_back(value);
    }
    RuntimeInitializeOnLoadManager* m_Manager = nullptr;
};
}  // namespace

TEST_F(RuntimeInitializeOnLoadTest, ListsRunInStoredOrderEngineListsFirst)
{
    m_Manager->ExecuteInitializeOnLoad(true);   // empty lists do nothing
    EXPECT_EQ(LoadCalls(), "");
    Set(m_Manager->GetBeforeVexraOrder(), {1});
    // Traced: 0 runs First, 5 and 6 have no class to call, 4 has no method, 3 runs Inherited and 0
    // runs First again. A repeated index is thus run twice.
    Set(m_Manager->GetBeforeOrder(), {0, 5, 6, 4, 3, 0});
    Set(m_Manager->GetAfterVexraOrder(), {3});
    Set(m_Manager->GetAfterOrder(), {1, 0});
    LogCapture capture;
    // True selects the two "before" lists. Method 1 from the engine's list comes ahead of them
    // all, which gives "second first inherited first ".
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(LoadCalls(), "second first inherited first ");
    EXPECT_EQ(capture.Count(), 0u);   // unknown classes and methods are skipped silently
    LoadCalls().clear();
    // False selects the "after" lists: 3 from the engine's list, then 1 and 0.
    m_Manager->ExecuteInitializeOnLoad(false);
    EXPECT_EQ(LoadCalls(), "inherited second first ");
}

TEST_F(RuntimeInitializeOnLoadTest, ThrowingMethodIsLoggedAndTheListGoesOn)
{
    // The failing method stands first, so "first " in the record proves that its exception did not
    // end the list.
    Set(m_Manager->GetBeforeOrder(), {2, 0});
    LogCapture capture;
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(LoadCalls(), "throws first ");
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(RuntimeInitializeOnLoadTest, IndicesOutsideTheirTablesAreSkippedWithAnError)
{
    // 99 and -1 fall outside the table of 8 methods. 7 is a valid method index, but its class
    // index 7 lies outside the table of 3 classes. Only 0 is left to run, and the other three log
    // one error each.
    Set(m_Manager->GetBeforeOrder(), {99, -1, 7, 0});
    LogCapture capture;
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(LoadCalls(), "first ");
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Messages()[0].message,
              "RuntimeInitializeOnLoadManager: method index 99 is outside its table of 8 entries; the entry is skipped.");
    EXPECT_EQ(capture.Messages()[2].message,
              "RuntimeInitializeOnLoadManager: class index 7 is outside its table of 3 entries; the entry is skipped.");
}

TEST_F(RuntimeInitializeOnLoadTest, TheBeforeAwakeCallbackRunsOnlyForTheFirstSceneLoad)
{
    Set(m_Manager->GetBeforeOrder(), {0});
    // Filled as well, so that running the wrong set of lists would show up as "second ".
    Set(m_Manager->GetAfterOrder(), {1});
    // The queue is not looked at; any storage stands for it.
    alignas(16) static char storage[16];
    AwakeFromLoadQueue& queue = *reinterpret_cast<AwakeFromLoadQueue*>(storage);
    // The last argument is the load mode. Modes 0, 1 and 3 must leave the lists alone; 2 is the
    // one that runs them.
    for (int32_t mode : {0, 1, 3})
        GetGlobalCallbackArrays().beforeSceneAwake.Invoke(1, queue, mode);
    EXPECT_EQ(LoadCalls(), "");
    GetGlobalCallbackArrays().beforeSceneAwake.Invoke(1, queue, 2);
    EXPECT_EQ(LoadCalls(), "first ");
}

TEST_F(RuntimeInitializeOnLoadTest, StoredFormRoundTripsAndDamagedCopiesReadCleanly)
{
    Set(m_Manager->GetBeforeVexraOrder(), {1});
    Set(m_Manager->GetAfterOrder(), {4, 0});
    // This and the order number below are given distinct values so that losing either field on the
    // way shows in the copy.
    m_Manager->GetClassInfos()[0].isVexraClass = true;
    m_Manager->GetMethodInfos()[1].orderNumber = -3;
    const TransferBytes bytes = WriteObjectBytes(*m_Manager);
    RuntimeInitializeOnLoadManager* copy = Object::Produce<RuntimeInitializeOnLoadManager>();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    // Writing the copy again and comparing the bytes covers every stored field at once; the checks
    // after it name single values to make a failure easier to place.
    EXPECT_EQ(WriteObjectBytes(*copy), bytes);
    EXPECT_EQ(copy->GetAfterOrder().size(), 2u);
    EXPECT_EQ(copy->GetMethodInfos()[1].orderNumber, -3);
    EXPECT_TRUE(copy->GetClassInfos()[0].isVexraClass);
    EXPECT_EQ(copy->GetClassInfos()[2].className, core::string("Starter"));
    std::mt19937 random(11);
    // The seed is fixed, so the same damage is made on each run. A refused read is acceptable,
    // hence the unused result; each object must still be deletable afterwards.
    for (int i = 0; i < 200; ++i)
    {
        RuntimeInitializeOnLoadManager* damaged = Object::Produce<RuntimeInitializeOnLoadManager>();
        LogCapture quiet;
        ReadObjectBytes(*damaged, MutatedCopy(bytes, random));
        Object::Delete(damaged);
    }
    Object::Delete(copy);
}
