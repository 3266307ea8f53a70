// The registry of loaded bundles: names, scene paths and names, scene resolution and the preload
// walk across bundles.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"

namespace
{
// Fixture for tests that build bundles in memory, register them by hand and query the global
// manager. Bundle() records every bundle it makes, so a test can leave bundles registered at its
// end and TearDown still takes them out before the next test uses the same manager.
class AssetBundleManagerTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
        StartPlayerObjectModel();
    }
    void TearDown() override
    {
        for (AssetBundle* bundle : m_Bundles)
        {
            // Comes before the destroy below, so the manager is not left holding a pointer to a
            // dead bundle. Tests that have already unregistered a bundle pass it here a second
            // time, so a repeated call has to be harmless.
            GetAssetBundleManager().UnregisterAssetBundle(bundle);
            // Only bundles that went through GiveArchive have a reader, and this is the release
            // that matches the allocation there.
            if (bundle->m_ArchiveStorage != nullptr)
                bundle->m_ArchiveStorage->Release();
            Object::DestroySingleObject(bundle->GetInstanceID());
        }
        StopPlayerObjectModel();
        FilesTest::TearDown();
    }

    // Creates a bundle but does not register it, because the order of registration is what several
    // tests are about. A non-empty scene list marks it as a streamed scene bundle, and each scene
    // becomes a container entry with object ID 0 and an empty preload run.
    AssetBundle* Bundle(const char* objectName, const char* bundleName, std::initializer_list<const char*> scenes = {})
    {
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->SetName(objectName);
        bundle->SetAssetBundleName(bundleName);
        bundle->SetIsStreamedSceneAssetBundle(scenes.size() != 0);
        for (const char* scene : scenes)
            bundle->AddAsset(CS(scene), 0, 0, 0);
        m_Bundles.push_back(bundle);
        return bundle;
    }

    // Gives the bundle a reader over an archive whose first node is the path.
    void GiveArchive(AssetBundle& bundle, const char* firstNode)
    {
        const std::string path = Path(std::string(firstNode) + ".archive");
        ArchiveStorageWriter writer;
        // A failing ASSERT leaves only this helper, not the calling test, which then goes on with
        // m_ArchiveStorage still null.
        ASSERT_TRUE(writer.Open(CS(path), 0));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionNone, 0, 131072));
        writer.AddData("data", 4);
        ASSERT_TRUE(writer.AddNode(CS(firstNode), 4, 0, 4));
        uint32_t crc = 0;
        ASSERT_TRUE(writer.Finish(&crc));
        auto* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
        ASSERT_EQ(reader->Initialize(FileEntryData(CS(path)), 0), 0);
        reader->ReleaseFile();
        bundle.m_ArchiveStorage = reader;
    }

    // Raw pointers to the bundles made by Bundle(), in order of creation; they stay valid until
    // TearDown destroys them.
    std::vector<AssetBundle*> m_Bundles;
};

TEST_F(AssetBundleManagerTest, ALaterBundleOfTheSameNameWinsAndSurvivesTheEarliersUnload)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* first = Bundle("first", "shared");
    AssetBundle* second = Bundle("second", "shared");
    AssetBundle* other = Bundle("other", "alpha");
    LogCapture capture;
    // Registration order differs from creation order: "other" goes in between the two that share a
    // name, so "second" wins as the later registration.
    for (AssetBundle* bundle : {first, other, second})
        manager.RegisterAssetBundle(*bundle);
    // A repeated bundle name is accepted silently, unlike a repeated scene path, which logs a
    // warning.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(manager.FindAssetBundle("shared"), second);
    EXPECT_EQ(manager.FindAssetBundle("alpha"), other);
    // A longer name that merely starts with a registered one must not match.
    EXPECT_EQ(manager.FindAssetBundle("shared2"), nullptr);
    // The earlier bundle's unload leaves the later one findable.
    manager.UnregisterAssetBundle(first);
    EXPECT_EQ(manager.FindAssetBundle("shared"), second);
    manager.UnregisterAssetBundle(second);
    EXPECT_EQ(manager.FindAssetBundle("shared"), nullptr);
    EXPECT_EQ(manager.FindAssetBundle("alpha"), other);
    // Null is accepted and does nothing.
    manager.UnregisterAssetBundle(nullptr);
}

// "copy" repeats the full path of "woods", while "night" shares only the file name Forest under
// another folder. The first registration keeps both the path and the short name, the opposite of
// the rule for bundle names.
TEST_F(AssetBundleManagerTest, TheFirstBundleKeepsASceneAndItsName)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* first = Bundle("woods", "", {"Assets/Levels/Forest.vexra"});
    AssetBundle* second = Bundle("copy", "", {"Assets/Levels/Forest.vexra"});
    AssetBundle* third = Bundle("night", "", {"Assets/Night/Forest.vexra"});
    manager.RegisterAssetBundle(*first);
    // Capturing starts after the first registration, so the single message counted below belongs
    // to the clash caused by "copy".
    LogCapture capture;
    manager.RegisterAssetBundle(*second);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Scene 'Assets/Levels/Forest.vexra' from AssetBundle 'copy' is already registered with another AssetBundle "
              "'woods'.");
    EXPECT_EQ(capture.Messages()[0].mode, kLogModeWarning);
    manager.RegisterAssetBundle(*third);
    EXPECT_EQ(manager.FindSceneBundleByPath(CS("Assets/Levels/Forest.vexra")), first);
    EXPECT_EQ(manager.FindSceneBundleByPath(CS("Assets/Night/Forest.vexra")), third);
    // Scene bundles have no registry name.
    EXPECT_EQ(manager.FindAssetBundle(""), nullptr);

    // The archives arrive after registration, so the manager has to read the bundle's storage when
    // it resolves a scene, not when it registers the bundle.
    GiveArchive(*first, "BuildPlayer-Forest");
    GiveArchive(*third, "BuildPlayer-Night");
    core::string scene, file;
    ASSERT_TRUE(manager.ResolveSceneFile(CS("Forest"), scene, file));
    EXPECT_EQ(S(scene), "Assets/Levels/Forest.vexra");
    EXPECT_EQ(S(file), "archive:/BuildPlayer-Forest/BuildPlayer-Forest");

    // "copy" never owned the path, so its removal must leave the entry of "woods" in place.
    manager.UnregisterAssetBundle(second);
    EXPECT_EQ(manager.FindSceneBundleByPath(CS("Assets/Levels/Forest.vexra")), first);
    ASSERT_TRUE(manager.ResolveSceneFile(CS("Forest"), scene, file));
    manager.UnregisterAssetBundle(first);
    EXPECT_FALSE(manager.ResolveSceneFile(CS("Levels/Forest"), scene, file));
    // The name went with the bundle that held it.
    EXPECT_FALSE(manager.ResolveSceneFile(CS("Forest"), scene, file));
    // "night" is still registered and reachable by path, although the short name Forest was not
    // handed on to it. The file path joins two sources: the archive's first node gives
    // BuildPlayer-Night, and the scene's own name gives BuildPlayer-Forest.
    ASSERT_TRUE(manager.ResolveSceneFile(CS("Night/Forest"), scene, file));
    EXPECT_EQ(S(file), "archive:/BuildPlayer-Night/BuildPlayer-Forest");
}

TEST_F(AssetBundleManagerTest, ScenesResolveByNameAndByPath)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    // Two scene names differ only in case. The request "forest" yields the path under Assets/A
    // although the one under Assets/B was added first, and the file name keeps the lower case of
    // the request.
    AssetBundle* bundle = Bundle("levels", "", {"Assets/B/forest.vexra", "Assets/A/Forest.vexra", "Assets/Levels/Lake.vexra"});
    manager.RegisterAssetBundle(*bundle);
    // Registered like the other bundle but given no archive, so its scene is known and still
    // cannot be resolved to a file.
    AssetBundle* bare = Bundle("bare", "", {"Assets/Bare.vexra"});
    manager.RegisterAssetBundle(*bare);
    GiveArchive(*bundle, "BuildPlayer-Levels");
    const struct
    {
        const char* request;
        const char* scene;  // null: not found
        // Null together with scene; compared only when the request resolves.
        const char* file;
    } kCases[] = {
        {"Lake", "Assets/Levels/Lake.vexra", "archive:/BuildPlayer-Levels/BuildPlayer-Lake"},
        {"lake", nullptr, nullptr},  // the name table matches exact case
        {"forest", "Assets/A/Forest.vexra", "archive:/BuildPlayer-Levels/BuildPlayer-forest"},  // container: any case
        {"Levels/Lake", "Assets/Levels/Lake.vexra", "archive:/BuildPlayer-Levels/BuildPlayer-Lake"},
        {"Assets/Levels/Lake.vexra", "Assets/Levels/Lake.vexra", "archive:/BuildPlayer-Levels/BuildPlayer-Lake"},
        {"Levels/Lake.vexra", "Assets/Levels/Lake.vexra", "archive:/BuildPlayer-Levels/BuildPlayer-Lake"},
        {"assets/levels/lake.VEXRA", nullptr, nullptr},  // both present in another case: looked up unchanged
        {"Levels/Pond", nullptr, nullptr},
        {"Bare", nullptr, nullptr},  // a bundle without an archive
    };
    for (const auto& c : kCases)
    {
        core::string scene("unchanged"), file;
        const bool found = manager.ResolveSceneFile(CS(c.request), scene, file);
        EXPECT_EQ(found, c.scene != nullptr) << c.request;
        if (found)
        {
            EXPECT_EQ(S(scene), c.scene) << c.request;
            EXPECT_EQ(S(file), c.file) << c.request;
        }
    }
}

// The two bundles depend on each other and their preload runs form a loop, 1001 to 1002 and back
// to 1001, so the walk ends only if it visits each ID once.
TEST_F(AssetBundleManagerTest, PreloadWalksAcrossDependenciesOnceEach)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    // a's asset 1001 needs 1002, found in b, whose run leads back to 1001 and on to 1003; the
    // object in memory is kept but its run (1004) not followed.
    AssetBundle* inMemory = Bundle("held", "held");
    // Assigned at run time, unlike the fixed IDs 1001 to 1004, for which the test creates no
    // objects.
    const int32_t heldID = inMemory->GetInstanceID();
    AssetBundle* a = Bundle("a", "a");
    a->EditPreloadTable().push_back(PPtr<Object>::FromInstanceID(1002));
    // The last two arguments are the start and length of a run in the preload table: "one" covers
    // entry 0 (1002), and "held" below covers entry 1 (1004).
    a->AddAsset(CS("one"), 1001, 0, 1);
    a->EditPreloadTable().push_back(PPtr<Object>::FromInstanceID(1004));
    a->AddAsset(CS("held"), heldID, 1, 1);
    a->EditDependencies().emplace_back("b");
    AssetBundle* b = Bundle("b", "b");
    for (int32_t id : {1001, 1003})
        b->EditPreloadTable().push_back(PPtr<Object>::FromInstanceID(id));
    b->AddAsset(CS("two"), 1002, 0, 2);
    b->EditDependencies().emplace_back("a");
    for (AssetBundle* bundle : {inMemory, a, b})
        manager.RegisterAssetBundle(*bundle);

    const struct
    {
        std::vector<int32_t> ids;
        // The bundle whose assets and dependencies the walk begins with; when null, only the named
        // dependencies serve as starting points.
        const AssetBundle* start;
        // Names looked up in the manager. An unregistered one such as "missing" is skipped, and
        // the requested ID stays in the result.
        std::vector<const char*> dependencies;
        // In ascending order, since the result is sorted before the comparison. The last case asks
        // for 1003 twice and expects it once.
        std::vector<int32_t> expected;
    } kCases[] = {
        {{1001}, nullptr, {"a"}, {1001, 1002, 1003}},
        {{1001}, a, {}, {1001, 1002, 1003}},
        {{1001}, nullptr, {"missing"}, {1001}},
        {{heldID}, a, {}, {heldID}},
        {{1003, 1001, 1003}, nullptr, {"b", "a"}, {1001, 1002, 1003}},
    };
    for (const auto& c : kCases)
    {
        std::vector<ConstantString> dependencies;
        for (const char* name : c.dependencies)
            dependencies.emplace_back(name);
        dynamic_array<int32_t> ids(MemLabel::Test);
        for (int32_t id : c.ids)
            ids.push_back(id);
        // The list is both input and output: it goes in with the requested IDs and comes back with
        // everything reached from them.
        manager.CollectPreloadData(c.start, dependencies, ids, false, false);
        std::vector<int32_t> got(ids.begin(), ids.end());
        // The test fixes which IDs come back, not their order; a duplicate would still show up as
        // an extra element.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
        // Runs on the list already expanded by the first call, this time keeping only scripts.
        manager.CollectPreloadData(c.start, dependencies, ids, true, false);
        EXPECT_TRUE(ids.empty());  // none of them is a script
    }
    dynamic_array<int32_t> assets(MemLabel::Test);
    // Registering bundles and collecting preload data must not count as a load operation, so
    // nothing is reported here.
    manager.CollectLoadOperationAssets(assets);
    EXPECT_TRUE(assets.empty());
}
}  // namespace
