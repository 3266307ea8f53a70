// Scripts and asset bundles: a bundle file opened with AssetBundle.LoadFromFileAsync, its bundle
// from AssetBundleCreateRequest.assetBundle, assets by path and class through LoadAssetAsync with
// their preload objects, and Unload with and without the loaded objects.
#include "Bindings/Tests/BindingsTestFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <zlib.h>

#include <set>
#include <string>

#include "Bindings/AsyncOperationBindings.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
// The copy goes through c_str and so ends at the first zero byte; that suits the paths and names
// used here, not binary data.
core::string CS(const std::string& text) { return core::string(text.c_str()); }

template <class T>
ScriptingTypePtr TypeObjectOf()
{
    return Scripting::TypeObjectForClass(T::StaticClass());
}

// The path under which the bundle's serialized file is seen once the archive is mounted. Its last
// part is the node name that WriteBundle gives the archive, so the two have to change together.
const char* const kMountedFile = "archive:/CAB-crates/CAB-crates";

// Writes a fresh bundle file for each test and clears away what its loads leave behind. A test
// opens the file with LoadBundle, asks for assets through request handles that pass through Kept,
// and looks at the mounted file through IsLoaded and IDInFile.
class AssetBundleBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char folder[] = "/tmp/vexra-bundle-bindings-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        // A file system that is already there is used and left in place; TearDown destroys only
        // one that this fixture created.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystem();
        CreatePersistentManager();
        // Comes last because it produces engine objects and writes into the folder made above. It
        // also fills m_Crc through its reference parameter.
        m_Path = WriteBundle(m_Crc);
    }
    void TearDown() override
    {
        // The preload manager is released before the request handles are destroyed and before the
        // persistent manager goes, so that no load is left to use them. The folder is deleted
        // while the file system still exists, and the base fixture goes last.
        ReleasePreloadManager();
        for (ScriptingObject* handle : m_Handles)
            ICall_AsyncOperation_InternalDestroy(handle);
        DestroyPersistentManager();
        DestroyAssetBundleFileSystem();
        DeleteFileOrDirectory(CS(m_Folder));
        if (m_OwnsFileSystem)
            DestroyFileSystem();
        BindingsTest::TearDown();
    }

    // One serialized file: the bundle object at local id 1, a crate prefab (a root with a
    // "Sample.Spinner" behaviour and a child, each with its transform) whose path holds both game
    // objects, a text asset and a script asset. The crate's preload run names the six prefab
    // objects and the spinner's script asset, the lid's its own two. The behaviour is written as
    // the bundle writer writes scene behaviours: its stored form with the script's field.
    std::string WriteBundle(uint32_t& crc)
    {
        GameObject* crate = CreateGameObject("Crate");
        GameObject* lid = CreateGameObject("Lid");
        TransformOf(lid).SetParent(&TransformOf(crate), kLocalPositionStays);
        TextAsset* notes = Object::Produce<TextAsset>();
        notes->SetName("notes");
        notes->SetScript(core::string("heavy"));
        MonoScript* script = Object::Produce<MonoScript>();
        // The class name, the namespace and the assembly identify a script; the spinner's three
        // values below have to match the Sample::Spinner class for its behaviour to get an
        // instance.
        script->Init(core::string(), core::string("Mover"), core::string("Game"), core::string("Game.dll"), false);
        script->SetName("Mover");
        MonoScript* spinnerScript = Object::Produce<MonoScript>();
        spinnerScript->Init(core::string(), core::string("Spinner"), core::string("Sample"), core::string("Sample.dll"), false);
        spinnerScript->SetName("Spinner");
        MonoBehaviour* spinner = Object::Produce<MonoBehaviour>();
        spinner->Reset();
        crate->AddComponentInternal(spinner);

        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->SetAssetBundleName("crates");
        // The order fixes the table's indexes, which the AddAsset calls below use: 0 crate, 1 its
        // transform, 2 spinner, 3 spinner's script, 4 lid, 5 its transform, 6 notes, 7 mover
        // script. An entry inserted in the middle shifts every run after it.
        for (Object* object : {static_cast<Object*>(crate), static_cast<Object*>(crate->GetTransform()),
                               static_cast<Object*>(spinner), static_cast<Object*>(spinnerScript),
                               static_cast<Object*>(lid), static_cast<Object*>(lid->GetTransform()),
                               static_cast<Object*>(notes), static_cast<Object*>(script)})
            bundle->EditPreloadTable().push_back(PPtr<Object>(object));
        // The last two arguments are the start and length of a run in the preload table: 0 and 6
        // cover entries 0 to 5, and the lid's 4 and 2 cover entries 4 and 5. The path is added
        // twice, crate first, and the tests expect that order back.
        bundle->AddAsset(core::string("assets/crate.prefab"), crate->GetInstanceID(), 0, 6);
        bundle->AddAsset(core::string("assets/crate.prefab"), lid->GetInstanceID(), 4, 2);
        bundle->AddAsset(core::string("assets/notes.txt"), notes->GetInstanceID(), 6, 1);
        bundle->AddAsset(core::string("assets/mover.cs"), script->GetInstanceID(), 7, 1);

        SerializedFileWriter writer{SerializedFileWriterOptions()};
        // The local ids given here are relied on elsewhere: the tests look up 2 for the crate and
        // 5 for the lid's transform, and the raw behaviour below refers to 2 and 8.
        writer.AddObject(1, *bundle);
        writer.AddObject(2, *crate);
        writer.AddObject(3, *crate->GetTransform());
        writer.AddObject(4, *lid);
        writer.AddObject(5, *lid->GetTransform());
        writer.AddObject(6, *notes);
        writer.AddObject(7, *script);
        writer.AddObject(8, *spinnerScript);
        writer.AddScriptType(0, 8);
        RawObjectBuilder raw("MonoBehaviour");
        // The stored fields are laid out in reading order: the owner, which is the crate at local
        // id 2, the enabled byte, the script at local id 8, the name, and then the script's own
        // field. Align pads after the single byte so that the next field starts on its boundary.
        raw.PPtr("m_GameObject", "PPtr<GameObject>", 0, 2);
        raw.UInt8("m_Enabled", 1).Align();
        raw.PPtr("m_Script", "PPtr<MonoScript>", 0, 8);
        raw.String("m_Name", "");
        raw.Float("speed", 30.0f);
        // The live spinner is not added as an object itself. Its instance id is mapped to local id
        // 9, where the raw form is stored, so the crate's component and the preload entry lead to
        // that form.
        writer.MapInstanceID(spinner->GetInstanceID(), 0, 9);
        writer.AddRawObject(9, kClassIDMonoBehaviour, raw, 0);
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        EXPECT_TRUE(writer.WriteToMemory(bytes));
        // The live objects go once their bytes are written, so what a test finds later was loaded
        // from the bundle and is not a leftover. Destroying the crate's hierarchy takes the lid
        // along.
        for (Object* object : {static_cast<Object*>(bundle), static_cast<Object*>(notes), static_cast<Object*>(script),
                               static_cast<Object*>(spinnerScript)})
            Object::DestroySingleObject(object->GetInstanceID());
        DestroyGameObjectHierarchy(*crate);

        const std::string path = m_Folder + "/crates.bundle";
        ArchiveStorageWriter archive;
        EXPECT_TRUE(archive.Open(CS(path), 0));
        EXPECT_TRUE(archive.BeginBlock(false, kCompressionLz4, 5, 131072));
        archive.AddData(bytes.data(), bytes.size());
        // The node spans the whole data, from offset 0 to its full size, so the archive holds
        // exactly one file.
        EXPECT_TRUE(archive.AddNode(core::string("CAB-crates"), 4, 0, bytes.size()));
        uint32_t written = 0;
        EXPECT_TRUE(archive.Finish(&written));
        // The checksum is taken over the serialized bytes before compression, not over the bundle
        // file on disk. A checksum of the file itself would not match at load.
        crc = static_cast<uint32_t>(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
        return path;
    }

    // Notes a request handle so that TearDown can destroy its native operation. Null is passed on
    // without being noted, which leaves the check to the caller.
    ScriptingObject* Kept(ScriptingObject* handle)
    {
        if (handle != nullptr)
            m_Handles.push_back(handle);
        return handle;
    }

    // A script's load of the bundle file and its wait for the bundle.
    ScriptingObject* LoadBundle(uint32_t crc)
    {
        // The checksum is compared when it is not 0; tests that are not about it pass 0.
        ScriptingObject* request = Kept(ICall_AssetBundle_LoadFromFileAsync(cv::Str(m_Path.c_str()).Get(), crc));
        EXPECT_NE(request, nullptr);
        if (request == nullptr)
            return nullptr;
        EXPECT_EQ(Scripting::GetObjectClass(request), GetCoreScriptingClasses().assetBundleCreateRequest);
        return static_cast<VexraEngine::AssetBundleCreateRequest*>(request)->get_assetBundle();
    }

    // Gives the names in the order of the request's array. A path or class without a match gives
    // an empty list, and so does a null request, but that one is also reported as a failure.
    std::vector<std::string> AllAssetNames(ScriptingObject* bundle, const char* path, ScriptingTypePtr type)
    {
        ScriptingObject* request = Kept(ICall_AssetBundle_LoadAssetAsync(bundle, cv::Str(path).Get(), type));
        std::vector<std::string> names;
        EXPECT_NE(request, nullptr);
        if (request == nullptr)
            return names;
        EXPECT_EQ(Scripting::GetObjectClass(request), GetCoreScriptingClasses().assetBundleRequest);
        ScriptingArrayPtr all = ICall_AssetBundleRequest_get_allAssets(request);
        for (int32_t i = 0; i < static_cast<int32_t>(ScriptingArray::GetLength(all)); ++i)
            names.push_back(static_cast<NamedObject*>(Native(ScriptingArray::GetObjectElement(all, i)))->GetName());
        return names;
    }

    static bool IsLoaded(const char* file = kMountedFile)
    {
        return GetPathNamePersistentManager()->IsStreamLoaded(core::string(file));
    }
    // Turns a local id of the bundle's file into the instance id it has at run time, so that a
    // test can ask whether an object is loaded without requesting it.
    static int32_t IDInFile(int64_t localID)
    {
        return GetPathNamePersistentManager()->GetInstanceIDInFile(core::string(kMountedFile), localID);
    }

    std::string m_Folder;
    std::string m_Path;
    uint32_t m_Crc = 0;
    // Every request made through Kept, held until TearDown.
    cv::ScannedVector<ScriptingObject*> m_Handles;
    bool m_OwnsFileSystem = false;
};

TEST_F(AssetBundleBindingsTest, AScriptLoadsTheBundleAndItsAssetsByPathAndClassInContainerOrder)
{
    ScriptingObject* bundle = LoadBundle(m_Crc);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Scripting::GetObjectClass(bundle), VexraEngine::AssetBundle::StaticClass());
    AssetBundle* native = dynamic_cast<AssetBundle*>(Native(bundle));
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetAssetBundleName(), "crates");
    EXPECT_TRUE(IsLoaded());

    // Local id 5 is the lid's transform. No request below returns it, so finding it loaded later
    // shows the work of the preload run.
    const int32_t lidTransform = IDInFile(5);

    struct Case
    {
        const char* path;
        ScriptingTypePtr type;
        std::vector<std::string> expected;
    };
    // Both objects under the crate's path come back, in the order they were added. Asking for
    // Transform gives nothing, because the class is compared with the listed assets and not with
    // their components. The capital in Crate.prefab shows that paths match by case.
    const Case cases[] = {
        {"assets/crate.prefab", TypeObjectOf<VexraEngine::Object>(), {"Crate", "Lid"}},
        {"assets/crate.prefab", TypeObjectOf<VexraEngine::GameObject>(), {"Crate", "Lid"}},
        {"assets/crate.prefab", TypeObjectOf<VexraEngine::Transform>(), {}},
        {"assets/notes.txt", TypeObjectOf<VexraEngine::Object>(), {"notes"}},
        {"assets/notes.txt", TypeObjectOf<VexraEngine::GameObject>(), {}},
        {"assets/mover.cs", TypeObjectOf<VexraEngine::Object>(), {"Mover"}},
        {"assets/Crate.prefab", TypeObjectOf<VexraEngine::Object>(), {}},
        {"assets/missing.prefab", TypeObjectOf<VexraEngine::Object>(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllAssetNames(bundle, c.path, c.type), c.expected) << c.path;
    // The prefab's preload run came with it.
    Object* loadedLid = Object::IDToPointer(lidTransform);
    ASSERT_NE(loadedLid, nullptr);
    EXPECT_TRUE(loadedLid->Is<Transform>());

    // The single-asset getter gives the first match, the crate and not the lid. Its one child
    // shows that the hierarchy was restored with it.
    ScriptingObject* first = ICall_AssetBundleRequest_get_asset(
        Kept(ICall_AssetBundle_LoadAssetAsync(bundle, cv::Str("assets/crate.prefab").Get(), TypeObjectOf<VexraEngine::GameObject>())));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(static_cast<GameObject*>(Native(first))->GetName(), "Crate");
    EXPECT_EQ(TransformOf(static_cast<GameObject*>(Native(first))).GetChildrenCount(), 1u);

    // A null class raises at once; it is not taken to mean any class.
    EXPECT_MANAGED_THROW(ICall_AssetBundle_LoadAssetAsync(bundle, cv::Str("assets/notes.txt").Get(), nullptr),
                         System::NullReferenceException, "(null)");
    ICall_AssetBundle_Unload(bundle, int32_t(1));
}

TEST_F(AssetBundleBindingsTest, UnloadTrueDestroysTheAssetsAndUnloadFalseKeepsThemCutLoose)
{
    // Both modes run in one test, so the second round also shows that the bundle can be opened
    // again after a full unload.
    for (const bool unloadAll : {true, false})
    {
        ScriptingObject* bundle = LoadBundle(0);
        ASSERT_NE(bundle, nullptr);
        ScriptingObject* crate = ICall_AssetBundleRequest_get_asset(Kept(
            ICall_AssetBundle_LoadAssetAsync(bundle, cv::Str("assets/crate.prefab").Get(), TypeObjectOf<VexraEngine::GameObject>())));
        ASSERT_NE(crate, nullptr);
        // The ids are read before the unload, because afterwards the native objects behind these
        // handles may be gone.
        const int32_t crateID = Native(crate)->GetInstanceID();
        const int32_t bundleID = Native(bundle)->GetInstanceID();
        std::set<int32_t> loaded;
        GetPathNamePersistentManager()->CollectLoadedObjectIDs(core::string(kMountedFile), loaded);
        // The bundle object is taken out of the set because it is destroyed in both modes, while
        // the rest depends on the flag.
        loaded.erase(bundleID);
        // Guards against an empty set, with which the loop below would pass without checking
        // anything.
        EXPECT_EQ(loaded.count(crateID), 1u);

        ICall_AssetBundle_Unload(bundle, int32_t(unloadAll ? 1 : 0));
        for (int32_t id : loaded)
        {
            // With unloadAll true the lookup has to give null for each id; with false it has to
            // find the object.
            EXPECT_EQ(Object::IDToPointer(id) != nullptr, !unloadAll) << id;
            // Objects that were cut loose will not go with a later unload, so their ids are put on
            // the fixture's list of made objects.
            if (!unloadAll)
                m_Made.push_back(id);
        }
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        // In both modes the file is closed and the archive unmounted; the flag concerns only the
        // loaded objects.
        EXPECT_FALSE(IsLoaded());
        EXPECT_FALSE(GetFileSystem()->IsMounted(GetAssetBundleFileSystem()));
        Object* kept = Object::IDToPointer(crateID);
        EXPECT_EQ(kept != nullptr, !unloadAll);
        if (kept != nullptr)
        {
            // No longer tied to a file: the same bundle loads again beside the kept objects.
            ScriptingObject* again = LoadBundle(0);
            ASSERT_NE(again, nullptr);
            // Local id 2 is the crate. It has to get a new instance id in the second load, since
            // the kept crate still holds the old one.
            EXPECT_NE(IDInFile(2), crateID);
            ICall_AssetBundle_Unload(again, int32_t(1));
        }
    }
}

TEST_F(AssetBundleBindingsTest, APrefabsScriptBehaviourLoadsWithItsFieldAndItsScriptRunsInAnInstance)
{
    ScriptingObject* bundle = LoadBundle(0);
    ASSERT_NE(bundle, nullptr);
    ScriptingObject* crate = ICall_AssetBundleRequest_get_asset(
        Kept(ICall_AssetBundle_LoadAssetAsync(bundle, cv::Str("assets/crate.prefab").Get(), TypeObjectOf<VexraEngine::GameObject>())));
    ASSERT_NE(crate, nullptr);
    GameObject* prefab = static_cast<GameObject*>(Native(crate));
    MonoBehaviour* behaviour = prefab->QueryComponent<MonoBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    // The prefab's behaviour already has its script instance before anything is cloned, and the 30
    // in its field can only be the value written in WriteBundle.
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    auto* spinner = static_cast<Sample::Spinner*>(behaviour->GetInstance());
    EXPECT_EQ(Scripting::GetObjectClass(spinner), Sample::Spinner::StaticClass());
    EXPECT_EQ(spinner->speed, 30.0f);

    // The instance wakes: its Awake and OnEnable run with the loaded field.
    LogCapture log;
    // The capture starts just before the clone, so the counts cover only what the clone logs. The
    // name in the texts carries the (Clone) suffix, which tells the instance from the prefab, and
    // each message must come exactly once.
    ScriptingObject* clone = ICall_Object_Internal_CloneSingle(crate);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(log.CountOf("Spinner on 'Crate(Clone)': Awake (speed 30 degrees a frame)"), 1u) << log.Console();
    EXPECT_EQ(log.CountOf("Spinner on 'Crate(Clone)': OnEnable"), 1u) << log.Console();
    // The clone does not belong to the bundle's file, so the unload below is not relied on to
    // remove it; its id is noted instead.
    m_Made.push_back(Native(clone)->GetInstanceID());
    ICall_AssetBundle_Unload(bundle, int32_t(1));
}

TEST_F(AssetBundleBindingsTest, AFailedLoadGivesNullAndLogsItsTextOnce)
{
    struct Case
    {
        const char* file;
        uint32_t crc;
        std::string text;
    };
    // Has to outlive the table below, which keeps a pointer into this string.
    const std::string bad = m_Folder + "/garbage.bundle";
    ASSERT_TRUE(WriteBytesToFile("not an archive", 14, CS(bad)));
    // A null file stands for the good bundle, here with a wrong checksum. The message shows both
    // checksums in hex without a prefix, so 0x1234 appears as 1234, and the calculated one is the
    // value WriteBundle returned.
    const Case cases[] = {
        {nullptr, 0x1234u,
         "CRC Mismatch. Provided 1234, calculated " + std::string(Format("%x", m_Crc).c_str()) +
             " from data. Will not load AssetBundle '" + m_Path + "'"},
        {bad.c_str(), 0, "The '" + bad + "' file is not a valid AssetBundle."},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        const std::string path = c.file != nullptr ? c.file : m_Path;
        ScriptingObject* request = Kept(ICall_AssetBundle_LoadFromFileAsync(cv::Str(path.c_str()).Get(), c.crc));
        // A failed load still gives a request; the failure shows as a null bundle when the request
        // is asked for it.
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(ICall_AssetBundleCreateRequest_get_assetBundle(request), nullptr);
        // Lets all pending operations finish before counting, so that a second copy of the message
        // logged late would be caught.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_EQ(capture.CountOf(c.text), 1u) << capture.Console();
        // A failed load must leave nothing behind: neither the serialized file open nor the
        // archive mounted.
        EXPECT_FALSE(IsLoaded());
        EXPECT_FALSE(GetFileSystem()->IsMounted(GetAssetBundleFileSystem()));
    }
}
}  // namespace
