/*
 * Tests the table of game manager slots and the functions that fill and check it, with in-memory
 * files in place of real data. Each test describes a file as (path, local id, class) entries, and
 * the loaders reach it through two global hooks, the persistent manager and the file access, both
 * served by one fake. The fake records every lookup, read and list load, so a test can check what
 * was not touched as well as the resulting slots and error text. Before each test the fixture
 * registers the classes, resolves the slots' types and installs the hooks. Afterwards it deletes
 * the loaded objects and checks that no slot still holds one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// Stand-ins for the concrete managers, registered under the managers' class names, and a
// stand-in preload-data class. They live in their own namespace so they never clash with the
// engine's classes of the same names.
namespace gmtest
{
#define GM_TEST_CLASS(Name, Base)                                             \
    class Name : public Base                                                  \
    {                                                                         \
        VEXRA_DECLARE_OBJECT_CLASS(Name, Base)                                \
    public:                                                                   \
        Name(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {} \
    };
// Classes left out here matter too: no TagManager, AudioManager or NavMeshSettings is defined, and
// the tests use those slots as ones without a registered type.
GM_TEST_CLASS(PlayerSettings, GlobalGameManager)
GM_TEST_CLASS(InputManager, GlobalGameManager)
GM_TEST_CLASS(GraphicsSettings, GlobalGameManager)
GM_TEST_CLASS(TimeManager, GlobalGameManager)
GM_TEST_CLASS(BuildSettings, GlobalGameManager)
GM_TEST_CLASS(QualitySettings, GlobalGameManager)
GM_TEST_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
GM_TEST_CLASS(MonoManager, GlobalGameManager)
GM_TEST_CLASS(DelayedCallManager, GlobalGameManager)
GM_TEST_CLASS(RenderSettings, LevelGameManager)
GM_TEST_CLASS(PreloadData, Object)
#undef GM_TEST_CLASS

VEXRA_IMPLEMENT_OBJECT_CLASS(PlayerSettings)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(PlayerSettings)
VEXRA_IMPLEMENT_OBJECT_CLASS(InputManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(InputManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(GraphicsSettings)
VEXRA_IMPLEMENT_OBJECT_CLASS(TimeManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(TimeManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(BuildSettings)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(BuildSettings)
VEXRA_IMPLEMENT_OBJECT_CLASS(QualitySettings)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(QualitySettings)
VEXRA_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(RuntimeInitializeOnLoadManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(MonoManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(MonoManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(DelayedCallManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(RenderSettings)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(RenderSettings)
VEXRA_IMPLEMENT_OBJECT_CLASS(PreloadData)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(PreloadData)
}  // namespace gmtest

namespace
{
// Both paths are only keys into the fake's map; nothing is opened on disk.
constexpr const char* kManagersPath = "globalgamemanagers";
constexpr const char* kAssetsPath = "globalgamemanagers.assets";

// A persistent manager over in-memory "files": each (path, local file id) names an instance id
// and the class of the object that a read of that id produces.
class FakeManagersFile : public PersistentManager, public GameManagerFileAccess
{
public:
    // Ids run 1001, 1003, 1005 and so on in the order of the calls, so 0 stays free to mean "no
    // object". The path is stored as a std::string and so compared by its text, not by its
    // pointer. Adding the same path and local id again redirects the lookup to the new instance
    // id.
    void Add(const char* path, int64_t localFileID, const ClassType* type)
    {
        const int32_t instanceID = m_NextID;
        m_NextID += 2;
        m_IDs[{path, localFileID}] = instanceID;
        m_Types[instanceID] = type;
    }

    // An unknown id gives null and is not counted. A known id makes a new object of the stored
    // class under exactly that id, without checking whether one is already alive; LoadObjects
    // makes that check itself.
    Object* ReadObject(int32_t instanceID) override
    {
        auto it = m_Types.find(instanceID);
        if (it == m_Types.end())
            return nullptr;
        // Counted before the object is made, so readCount covers attempts while produced lists
        // only the objects that came into being.
        ++readCount;
        Object* object = Object::Produce(it->second, instanceID, MemLabel::BaseObject, kCreateObjectDefault);
        if (object != nullptr)
            produced.push_back(instanceID);
        return object;
    }

    int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) override
    {
        // Recorded before the search, so failed lookups appear in asked as well.
        asked.emplace_back(path, localFileID);
        auto it = m_IDs.find({path, localFileID});
        return it != m_IDs.end() ? it->second : 0;
    }
    void LoadObjects(const int32_t* instanceIDs, size_t count) override
    {
        // The list is kept as it was passed, including ids that are already loaded and are skipped
        // below.
        loadedLists.emplace_back(instanceIDs, instanceIDs + count);
        for (size_t i = 0; i < count; ++i)
            if (Object::IDToPointer(instanceIDs[i]) == nullptr)
                ReadObject(instanceIDs[i]);
    }
    // The path is recorded even when the call is set up to fail through loadFileResult.
    bool LoadFileCompletely(const char* path) override
    {
        completedFiles.emplace_back(path);
        return loadFileResult;
    }
    void ListStoredObjects(const char* path, dynamic_array<int64_t>& localFileIDs,
                           dynamic_array<const ClassType*>& classes) override
    {
        // Fills the two arrays in parallel: entry i of one belongs to entry i of the other. The
        // map's order makes the local ids of one path ascend. No object is produced, which is how
        // a loader can judge a stored class without reading the object.
        for (const auto& [key, instanceID] : m_IDs)
            if (key.first == path)
            {
                localFileIDs.push_back(key.second);
                classes.push_back(m_Types.at(instanceID));
            }
    }

    // Throws std::out_of_range for an entry that was never added, so a test must call Add first
    // and must not ask for a slot it left out.
    int32_t InstanceIDOf(const char* path, int64_t localFileID) const { return m_IDs.at({path, localFileID}); }

    std::vector<std::pair<std::string, int64_t>> asked;
    std::vector<std::vector<int32_t>> loadedLists;
    std::vector<std::string> completedFiles;
    std::vector<int32_t> produced;
    int readCount = 0;
    // Tests set this to false to make LoadFileCompletely report a failure.
    bool loadFileResult = true;

private:
    int32_t m_NextID = 1001;
    std::map<std::pair<std::string, int64_t>, int32_t> m_IDs;
    std::map<int32_t, const ClassType*> m_Types;
};

// A global because the hook is a plain function pointer and cannot carry state. SetUp empties it
// so that one test's list does not reach the next.
std::vector<int32_t> gPreloadAssets;
void FakePreloadAssets(Object*, dynamic_array<int32_t, alignof(int32_t)>& ids)
{
    for (int32_t id : gPreloadAssets)
        ids.push_back(id);
}

// Builds the first loader's whole error text, line breaks included, since the tests compare it
// exactly. FailureText("PlayerSettings", 0) starts with "Failed to load PlayerSettings (internal
// index #0)."
std::string FailureText(const char* className, int slot)
{
    return std::string("Failed to load ") + className + " (internal index #" + std::to_string(slot) +
           ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";
}

class GameManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers whether this fixture made the registry. TearDown may only destroy it in that
        // case, because a registry that was there before belongs to someone else.
        m_Created = GetTypeRegistry() == nullptr;
        if (m_Created)
            TypeRegistryStartup();
        TypeRegistry& registry = *GetTypeRegistry();
        // A registry that outlives the test may already hold these classes, so they are looked up
        // by name first and not registered twice.
        if (FindTypeByName("GameManager") == nullptr)
        {
            RegisterClass(registry, GameManager::MakeRegistration(9, true));
            RegisterClass(registry, GlobalGameManager::MakeRegistration(6, true));
            RegisterClass(registry, LevelGameManager::MakeRegistration(3, true));
        }
        // A skip leaves SetUp at once, but googletest still runs TearDown. m_Ready is then still
        // false, and the hooks and the table are left alone.
        if (GameManager::GetClassTypeStatic()->classID != 9)
            GTEST_SKIP() << "the registry holds another GameManager record";
        if (FindTypeByName("BuildSettings") == nullptr)
        {
            RegisterClass(registry, gmtest::PlayerSettings::MakeRegistration(129));
            RegisterClass(registry, gmtest::InputManager::MakeRegistration(13));
            RegisterClass(registry, gmtest::GraphicsSettings::MakeRegistration(30));
            RegisterClass(registry, gmtest::TimeManager::MakeRegistration(5));
            RegisterClass(registry, gmtest::BuildSettings::MakeRegistration(141));
            RegisterClass(registry, gmtest::QualitySettings::MakeRegistration(47));
            RegisterClass(registry, gmtest::RuntimeInitializeOnLoadManager::MakeRegistration(300));
            RegisterClass(registry, gmtest::MonoManager::MakeRegistration(116));
            RegisterClass(registry, gmtest::DelayedCallManager::MakeRegistration(98));
            RegisterClass(registry, gmtest::RenderSettings::MakeRegistration(104));
            RegisterClass(registry, gmtest::PreloadData::MakeRegistration(150));
        }
        if (FindTypeByName("BuildSettings") != gmtest::BuildSettings::GetClassTypeStatic())
            GTEST_SKIP() << "the registry holds the engine's manager classes";
        InitializeTypes(registry);
        Object::InitializeObjectModel();
        ClearGameManagerTable();
        // Has to follow the registrations, because the slots' types are found by class name and a
        // class that is not registered yet would leave its slot's type null.
        ResolveGameManagerTypes();
        // The one fake serves both hooks, so ids looked up through the file access match the
        // objects read through the persistent manager.
        SetPersistentManager(&m_File);
        SetGameManagerFileAccess(&m_File);
        gPreloadAssets.clear();
        SetPreloadDataAssetsFunction(&FakePreloadAssets);
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // Each fixture's file numbers its objects from 1001 again, so objects left alive would
            // hold ids the next test needs. A test may have deleted some already, hence the lookup
            // by id before each delete. Objects a test makes directly with Object::Produce are not
            // in this list, and the test must delete them itself.
            for (int32_t id : m_File.produced)
                if (Object* object = Object::IDToPointer(id))
                    Object::Delete(object);
            // Must run before the table is cleared below: it proves that deleting a manager
            // empties its slot, and clearing first would hide a stale pointer.
            for (int32_t slot = 0; slot < kManagerCount; ++slot)
                EXPECT_EQ(GetGameManagerIfExists(slot), nullptr) << "slot " << slot << " kept a deleted manager";
            ClearGameManagerTable();
            SetPreloadDataAssetsFunction(nullptr);
            SetGameManagerFileAccess(nullptr);
            SetPersistentManager(nullptr);
        }
        if (m_Created)
            TypeRegistryCleanup();
    }

    // A global managers file with the six first managers in their slots.
    void AddFirstManagers()
    {
        // A manager's local id is its slot number plus one, since local id 0 is not used: slot 0
        // is stored under id 1, and the time manager of slot 7 under id 8.
        m_File.Add(kManagersPath, kPlayerSettings + 1, gmtest::PlayerSettings::GetClassTypeStatic());
        m_File.Add(kManagersPath, kInputManager + 1, gmtest::InputManager::GetClassTypeStatic());
        m_File.Add(kManagersPath, kGraphicsSettings + 1, gmtest::GraphicsSettings::GetClassTypeStatic());
        m_File.Add(kManagersPath, kBuildSettings + 1, gmtest::BuildSettings::GetClassTypeStatic());
        m_File.Add(kManagersPath, kQualitySettings + 1, gmtest::QualitySettings::GetClassTypeStatic());
        m_File.Add(kManagersPath, kRuntimeInitializeOnLoadManager + 1,
                   gmtest::RuntimeInitializeOnLoadManager::GetClassTypeStatic());
    }

    FakeManagersFile m_File;
    bool m_Created = false;
    bool m_Ready = false;
};

TEST_F(GameManagerTest, ExpectedTypesComeFromTheRegistryByName)
{
    EXPECT_STREQ(GetManagerSlotClassName(kBuildSettings), "BuildSettings");
    // A slot knows its class name even when that class is not registered; the same slot's type is
    // null further down. One past the last slot gives a null name.
    EXPECT_STREQ(GetManagerSlotClassName(kNavMeshSettings), "NavMeshSettings");
    EXPECT_EQ(GetManagerSlotClassName(kManagerCount), nullptr);
    EXPECT_EQ(GetGameManagerExpectedType(kBuildSettings), gmtest::BuildSettings::GetClassTypeStatic());
    EXPECT_EQ(GetGameManagerExpectedType(kTimeManager), gmtest::TimeManager::GetClassTypeStatic());
    EXPECT_EQ(GetGameManagerExpectedType(kRenderSettings), gmtest::RenderSettings::GetClassTypeStatic());
    // Classes this program does not register leave their slots' types null.
    EXPECT_EQ(GetGameManagerExpectedType(kTagManager), nullptr);
    EXPECT_EQ(GetGameManagerExpectedType(kNavMeshSettings), nullptr);
    EXPECT_TRUE(GetPlayingFlag());
}

// These objects are produced directly and never put in a slot, so their name, class and readiness
// come from the object alone.
TEST_F(GameManagerTest, ManagersAreNamedAfterTheirClass)
{
    Object* build = Object::Produce<gmtest::BuildSettings>();
    Object* render = Object::Produce<gmtest::RenderSettings>();
    ASSERT_NE(build, nullptr);
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(build->GetName(), "BuildSettings");
    EXPECT_STREQ(render->GetName(), "RenderSettings");
    EXPECT_TRUE(build->Is<GlobalGameManager>());
    EXPECT_TRUE(render->Is<LevelGameManager>());
    EXPECT_TRUE(static_cast<GameManager*>(build)->IsManagerReady());
    // Abstract bases have no factory.
    EXPECT_EQ(Object::Produce<GameManager>(), nullptr);
    Object::Delete(build);
    Object::Delete(render);
}

TEST_F(GameManagerTest, FirstLoaderFillsTheSixSlotsInOrder)
{
    AddFirstManagers();
    // Stored but not one of the six, so the expected read count of 6 also shows that the loader
    // does not read everything the file holds.
    m_File.Add(kManagersPath, kTimeManager + 1, gmtest::TimeManager::GetClassTypeStatic());
    EXPECT_EQ(std::string(LoadFirstGameManagers(kManagersPath).c_str()), "");

    const std::vector<std::pair<std::string, int64_t>> expectedAsks = {
        {kManagersPath, 1}, {kManagersPath, 2}, {kManagersPath, 11},
        {kManagersPath, 7}, {kManagersPath, 12}, {kManagersPath, 20}};
    EXPECT_EQ(m_File.asked, expectedAsks);
    EXPECT_EQ(m_File.readCount, 6);
    for (int32_t slot : {kPlayerSettings, kInputManager, kGraphicsSettings, kBuildSettings, kQualitySettings,
                         kRuntimeInitializeOnLoadManager})
    {
        Object* manager = GetGameManager(slot);
        ASSERT_NE(manager, nullptr) << slot;
        // Ties the slot to the stored entry through its instance id, so another object of the
        // right class would not pass.
        EXPECT_EQ(manager->GetInstanceID(), m_File.InstanceIDOf(kManagersPath, slot + 1));
        EXPECT_TRUE(manager->IsDerivedFrom(GetGameManagerExpectedType(slot)));
    }
    // Only the first six are loaded here.
    EXPECT_FALSE(IsGameManagerSlotFilled(kTimeManager));
}

// Breaks one of the six slots in each case, by leaving it out or by storing another class there,
// and expects an error that names that slot's class and index.
TEST_F(GameManagerTest, FirstLoaderStopsAtTheFirstMissingOrWrongManager)
{
    struct Case
    {
        int32_t brokenSlot;
        bool wrongClass;   // false: nothing at the slot's local id
        const char* className;
        size_t asksBeforeStop;
    };
    const Case cases[] = {
        {kBuildSettings, true, "BuildSettings", 3},
        {kBuildSettings, false, "BuildSettings", 3},
        {kPlayerSettings, false, "PlayerSettings", 1},
        {kGraphicsSettings, true, "GraphicsSettings", 4},
        {kRuntimeInitializeOnLoadManager, false, "RuntimeInitializeOnLoadManager", 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        // Each case has its own file, so records from an earlier case cannot count towards this
        // one.
        FakeManagersFile file;
        SetPersistentManager(&file);
        SetGameManagerFileAccess(&file);
        // Only the slots should be emptied here: the types resolved in SetUp are used a few lines
        // below to fill the file, without being resolved again.
        ClearGameManagerTable();
        for (int32_t slot : {kPlayerSettings, kInputManager, kGraphicsSettings, kBuildSettings, kQualitySettings,
                             kRuntimeInitializeOnLoadManager})
        {
            if (slot == c.brokenSlot && !c.wrongClass)
                continue;
            // The wrong class: a quality-settings object (a good manager, in the wrong place).
            const ClassType* type = slot == c.brokenSlot ? gmtest::QualitySettings::GetClassTypeStatic()
                                                         : GetGameManagerExpectedType(slot);
            file.Add(kManagersPath, slot + 1, type);
        }
        EXPECT_EQ(std::string(LoadFirstGameManagers(kManagersPath).c_str()), FailureText(c.className, c.brokenSlot));
        EXPECT_EQ(file.asked.size(), c.asksBeforeStop);
        // The broken slot is left empty: no object of another class is handed out as this one,
        // nor even loaded.
        EXPECT_EQ(GetGameManagerIfExists(c.brokenSlot), nullptr);
        // Guarded because InstanceIDOf throws when nothing was stored at the slot's id. The loop
        // shows that the loader refuses by the stored class, before it reads the object.
        if (c.wrongClass)
        {
            for (int32_t id : file.produced)
                EXPECT_NE(id, file.InstanceIDOf(kManagersPath, c.brokenSlot + 1));
        }
        // TearDown only knows m_File's objects, so these have to go here. The next case's file
        // also starts at id 1001 and would meet them under its own ids.
        for (int32_t id : file.produced)
            if (Object* object = Object::IDToPointer(id))
                Object::Delete(object);
    }
    // The last case's file is destroyed by now, so the hooks must point to the fixture's file
    // again.
    SetPersistentManager(&m_File);
    SetGameManagerFileAccess(&m_File);
}

TEST_F(GameManagerTest, FirstLoaderFailsCleanlyWithoutAnyFile)
{
    SetGameManagerFileAccess(nullptr);
    EXPECT_EQ(std::string(LoadFirstGameManagers(kManagersPath).c_str()), FailureText("PlayerSettings", 0));
    // Every slot is asked for, yet the missing managers give no error text of their own; the
    // missing preload data is what makes this loader fail.
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, ~0u).c_str()),
              "PreloadData is missing. It should always be there.");
}

// One object is put in two slots on purpose, so clearing only the first match would fail the test.
// The render settings in a third slot must survive that and go only with their own deletion. The
// two objects are destroyed through different calls, and both must empty the slots.
TEST_F(GameManagerTest, DestroyedManagerLeavesEverySlotThatHoldsIt)
{
    Object* time = Object::Produce<gmtest::TimeManager>();
    ASSERT_NE(time, nullptr);
    SetGameManager(kTimeManager, time);
    SetGameManager(kDelayedCallManager, time);
    Object* other = Object::Produce<gmtest::RenderSettings>();
    SetGameManager(kRenderSettings, other);
    EXPECT_TRUE(IsGameManagerSlotFilled(kTimeManager));
    EXPECT_EQ(&GetGameManagerTable(), &GetManagerContext());

    Object::DestroySingleObject(time->GetInstanceID());
    EXPECT_EQ(GetGameManagerIfExists(kTimeManager), nullptr);
    EXPECT_EQ(GetGameManagerIfExists(kDelayedCallManager), nullptr);
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettings), other);
    Object::Delete(other);
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettings), nullptr);
}

TEST_F(GameManagerTest, RemainingLoaderFillsMaskedSlotsAndLoadsThePreloadAssets)
{
    AddFirstManagers();
    m_File.Add(kManagersPath, kTimeManager + 1, gmtest::TimeManager::GetClassTypeStatic());
    // The class stored here is a registered one, so the slot can only be passed over because its
    // own expected type is null.
    m_File.Add(kManagersPath, kTagManager + 1, gmtest::TimeManager::GetClassTypeStatic());   // unregistered slot
    m_File.Add(kAssetsPath, 1, gmtest::PreloadData::GetClassTypeStatic());
    m_File.Add(kAssetsPath, 2, gmtest::PlayerSettings::GetClassTypeStatic());
    m_File.Add(kAssetsPath, 3, gmtest::PlayerSettings::GetClassTypeStatic());
    // Set after the Add calls because InstanceIDOf needs the entries. Six first managers, two more
    // and the preload data take 1001 to 1017, so the list is {1019, 1021}.
    gPreloadAssets = {m_File.InstanceIDOf(kAssetsPath, 2), m_File.InstanceIDOf(kAssetsPath, 3)};

    ASSERT_EQ(std::string(LoadFirstGameManagers(kManagersPath).c_str()), "");
    Object* build = GetGameManager(kBuildSettings);
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, ~0u).c_str()), "");
    // Slots of the first loader resolve to the same objects again.
    EXPECT_EQ(GetGameManager(kBuildSettings), build);
    ASSERT_NE(GetGameManager(kTimeManager), nullptr);
    EXPECT_EQ(GetGameManager(kTimeManager)->GetInstanceID(), m_File.InstanceIDOf(kManagersPath, kTimeManager + 1));
    // A slot whose class is not registered is not even looked up.
    EXPECT_FALSE(IsGameManagerSlotFilled(kTagManager));
    // The empty slot alone would not show this, as a loader could also look the object up and then
    // refuse it.
    for (const auto& ask : m_File.asked)
        EXPECT_FALSE(ask.first == kManagersPath && ask.second == kTagManager + 1);
    // The whole list goes to LoadObjects in a single call, in the order the preload data gave it.
    ASSERT_EQ(m_File.loadedLists.size(), 1u);
    EXPECT_EQ(m_File.loadedLists[0], gPreloadAssets);
    EXPECT_NE(Object::IDToPointer(gPreloadAssets[1]), nullptr);
    EXPECT_EQ(m_File.completedFiles, std::vector<std::string>{kAssetsPath});
}

TEST_F(GameManagerTest, RemainingLoaderRequiresPreloadDataAndTheAssetsFile)
{
    AddFirstManagers();
    // Mask 0: no managers, but the preload data is still required.
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, 0).c_str()),
              "PreloadData is missing. It should always be there.");
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        EXPECT_FALSE(IsGameManagerSlotFilled(slot)) << slot;
    // Without preload data the loader returns before it asks for the assets file to be completed.
    EXPECT_TRUE(m_File.completedFiles.empty());

    // An object of another class at local id 1 is not preload data.
    FakeManagersFile wrong;
    // This local file also starts at id 1001, the id m_File gave its player settings. Whatever it
    // produces is therefore deleted before m_File is put back in use.
    wrong.Add(kAssetsPath, 1, gmtest::TimeManager::GetClassTypeStatic());
    SetPersistentManager(&wrong);
    SetGameManagerFileAccess(&wrong);
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, 0).c_str()),
              "PreloadData is missing. It should always be there.");
    for (int32_t id : wrong.produced)
        Object::Delete(Object::IDToPointer(id));
    SetPersistentManager(&m_File);
    SetGameManagerFileAccess(&m_File);

    m_File.Add(kAssetsPath, 1, gmtest::PreloadData::GetClassTypeStatic());
    m_File.loadFileResult = false;
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, 0).c_str()),
              "PlayerInitEngineGraphics: Loading game manager assets failed");
    // The fake records every call, even one with a count of 0, so LoadObjects was not called at
    // all.
    EXPECT_TRUE(m_File.loadedLists.empty());   // an empty preload list loads nothing
    m_File.loadFileResult = true;
    // Bit n of the mask asks for slot n. The player settings are stored in the file as well, so
    // only the mask keeps their slot empty below.
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, 1u << kBuildSettings).c_str()), "");
    EXPECT_TRUE(IsGameManagerSlotFilled(kBuildSettings));
    EXPECT_FALSE(IsGameManagerSlotFilled(kPlayerSettings));
}

// Unlike the first loader, this one goes on after a wrong class: the error goes to the log and the
// returned text stays empty.
TEST_F(GameManagerTest, RemainingLoaderLeavesAWrongClassSlotEmptyWithAnError)
{
    m_File.Add(kManagersPath, kTimeManager + 1, gmtest::BuildSettings::GetClassTypeStatic());
    m_File.Add(kAssetsPath, 1, gmtest::PreloadData::GetClassTypeStatic());
    // Has to exist before the loader runs to catch its message.
    LogCapture capture;
    EXPECT_EQ(std::string(LoadRemainingGameManagers(kManagersPath, kAssetsPath, 1u << kTimeManager).c_str()), "");
    EXPECT_FALSE(IsGameManagerSlotFilled(kTimeManager));
    EXPECT_TRUE(capture.Contains("The global managers file holds a BuildSettings where the TimeManager (internal "
                                 "index #7) belongs; the slot stays empty."));
    // Its stored class is enough: the object is not loaded.
    for (int32_t id : m_File.produced)
        EXPECT_NE(id, m_File.InstanceIDOf(kManagersPath, kTimeManager + 1));
}

// Each case starts from a file with all nine required managers and changes one entry. The check
// works from the list of stored classes, so the persistent manager plays no part in it.
TEST_F(GameManagerTest, CheckRefusesARequiredManagerMissingOfAnotherClassOrTwice)
{
    struct Case
    {
        const char* what;
        // Also names the required slot to leave out: slot + 1 is at least 1, so 0 matches none and
        // the file stays complete.
        int64_t localFileID;       // 0: none
        const ClassType* type;     // null: nothing at the local id
        const char* error;         // "" when the player can run on the file
    };
    const ClassType* build = gmtest::BuildSettings::GetClassTypeStatic();
    const ClassType* mono = gmtest::MonoManager::GetClassTypeStatic();
    const ClassType* render = gmtest::RenderSettings::GetClassTypeStatic();
    const Case cases[] = {
        {"complete", 0, nullptr, ""},
        {"no time manager", kTimeManager + 1, nullptr,
         "The global managers file holds no TimeManager (internal index #7): the player cannot run without it."},
        {"build settings where the time manager belongs", kTimeManager + 1, build,
         "The global managers file holds an object of class BuildSettings where the TimeManager (internal index #7) "
         "belongs: the player cannot run without it."},
        {"the scripting manager in the delayed-call manager's place", kDelayedCallManager + 1, mono,
         "The global managers file holds a second MonoManager (local id 9) besides the one of internal index #5: the "
         "player needs exactly one."},
        {"a second scripting manager past the slots", 40, mono,
         "The global managers file holds a second MonoManager (local id 40) besides the one of internal index #5: the "
         "player needs exactly one."},
        // An optional slot may hold anything: the loader reports it and leaves the slot empty.
        {"another class in the audio manager's place", kAudioManager + 1, render, ""},
    };
    // The slots the check insists on; the audio manager is not among them, which is why the last
    // case passes.
    const int32_t required[] = {kPlayerSettings, kInputManager,     kMonoManager,   kGraphicsSettings,
                                kTimeManager,    kDelayedCallManager, kBuildSettings, kQualitySettings,
                                kRuntimeInitializeOnLoadManager};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeManagersFile file;
        SetGameManagerFileAccess(&file);
        // Leaves the case's local id free, so the entry added below takes that place, or nothing
        // does when the type is null. Local id 40 matches no required slot, so that case keeps all
        // nine and gains a tenth entry.
        for (int32_t slot : required)
            if (slot + 1 != c.localFileID)
                file.Add(kManagersPath, slot + 1, GetGameManagerExpectedType(slot));
        if (c.type != nullptr)
            file.Add(kManagersPath, c.localFileID, c.type);
        EXPECT_EQ(std::string(CheckGlobalGameManagers(kManagersPath).c_str()), c.error);
        // Stored classes only: nothing is loaded, no slot is filled.
        EXPECT_EQ(file.readCount, 0);
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            EXPECT_FALSE(IsGameManagerSlotFilled(slot)) << slot;
    }
    // No file access counts as a file that holds nothing, and the error names slot 0.
    SetGameManagerFileAccess(nullptr);
    EXPECT_EQ(std::string(CheckGlobalGameManagers(kManagersPath).c_str()),
              "The global managers file holds no PlayerSettings (internal index #0): the player cannot run without it.");
    // The hook last pointed to a file local to the loop and was then set to null, so the fixture's
    // own file is put back.
    SetGameManagerFileAccess(&m_File);
}
}  // namespace
