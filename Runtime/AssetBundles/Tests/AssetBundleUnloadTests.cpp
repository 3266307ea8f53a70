// Unloading an asset bundle: its names, its objects, the bundle object, its serialized files,
// the archive and the file the bundle owned.
#include "Runtime/AssetBundles/Tests/AssetBundleTestSupport.h"

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/ArchiveMountPoint.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"

namespace
{
// Unloads bundles built over a small real archive and checks what disappears and what stays.
// MakeBundle writes the archive, mounts its reader, gives it to a bundle and registers that
// bundle; MakeFileObject then creates objects under ids that belong to the mounted file. After
// UnloadAssetBundle, ExpectForgotten makes the checks several tests share. Further tests vary the
// bundle's data path (in memory or cached) or leave the archive out, and the last one checks mount
// directories without the fixture. This path is the archive root, the reader's prefix and the node
// name joined.
const char* const kFilePath = "archive:/CAB-unload/CAB-unload";

class AssetBundleUnloadTest : public AssetBundleFilesTest
{
protected:

    // A bundle over a mounted archive of one serialized file and one resource file.
    AssetBundle* MakeBundle(bool scenes = false)
    {
        const std::string path = Path("bundle.vexra");
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(CS(path), 0));
        EXPECT_TRUE(writer.BeginBlock(false, kCompressionLz4, 5, 131072));
        // The 18 bytes are "serialized" (10) followed by "resource" (8); the two nodes cut them at
        // offset 0 with size 10 and at offset 10 with size 8.
        writer.AddData("serializedresource", 18);
        EXPECT_TRUE(writer.AddNode(CS("CAB-unload"), 4, 0, 10));
        EXPECT_TRUE(writer.AddNode(CS("CAB-unload.resource"), 0, 10, 8));
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Finish(&crc));

        ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
        EXPECT_EQ(reader->Initialize(FileEntryData(CS(path)), 0), 0);
        // Puts both nodes below "CAB-unload/", which gives the serialized file the path in
        // kFilePath. It is set before mounting, so the files appear under their final names.
        reader->SetNamePrefix(CS("CAB-unload/"));
        EXPECT_TRUE(GetAssetBundleFileSystem()->MountArchive(reader));
        AssetBundle* bundle = Object::Produce<AssetBundle>();
        bundle->m_ArchiveStorage = reader;
        bundle->SetAssetBundleName("unload");
        if (scenes)
        {
            // Flag and scene path must be in place before registration, which files a scene bundle
            // by its scene paths. As the checks below show, such a bundle is not found by name,
            // although it has one.
            bundle->SetIsStreamedSceneAssetBundle(true);
            bundle->AddAsset(CS("Assets/Level.vexra"), 0, 0, 0);
        }
        GetAssetBundleManager().RegisterAssetBundle(*bundle);
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundle("unload") != nullptr, !scenes);
        EXPECT_EQ(GetAssetBundleManager().FindSceneBundleByPath(CS("Assets/Level.vexra")) != nullptr, scenes);
        return bundle;
    }

    // An object of the bundle's serialized file, as the persistent manager loads it.
    template <class T>
    static T* MakeFileObject(int64_t localID)
    {
        // Asking for the id ties it to this file and local id. Producing the object under that id
        // makes it the file's object without a real load, which the placeholder text in the
        // archive could not supply.
        const int32_t id = GetPathNamePersistentManager()->GetInstanceIDInFile(CS(kFilePath), localID);
        T* object = static_cast<T*>(Object::Produce(T::GetClassTypeStatic(), id, MemLabel::BaseObject, kCreateObjectDefault));
        object->SetIsPersistent(true);
        return object;
    }

    // Takes the id, not the bundle, because the bundle object has been destroyed by the time this
    // runs and its pointer must not be used.
    static void ExpectForgotten(int32_t bundleID)
    {
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundle("unload"), nullptr);
        EXPECT_EQ(GetAssetBundleManager().FindSceneBundleByPath(CS("Assets/Level.vexra")), nullptr);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        // With its last archive gone, the archive file system itself must be unmounted too.
        EXPECT_FALSE(GetFileSystem()->IsMounted(GetAssetBundleFileSystem()));
        EXPECT_FALSE(FileEntryData(kFilePath).Exists());
    }
};

TEST_F(AssetBundleUnloadTest, UnloadAllDestroysRuntimeComponentsAndTheFilesObjects)
{
    AssetBundle* bundle = MakeBundle();
    const int32_t bundleID = bundle->GetInstanceID();
    EXPECT_TRUE(FileEntryData(kFilePath).Exists());
    GameObject* gameObject = MakeFileObject<GameObject>(1);
    Component* stored = MakeFileObject<Vexra::Component>(2);
    gameObject->AddComponentInternal(stored);
    // Produced without a file id, so it belongs to no file and must go because its game object
    // goes.
    Component* added = Object::Produce<Vexra::Component>();
    gameObject->AddComponentInternal(added);
    // Read before unloading; afterwards the three pointers dangle and the ids are what is left to
    // ask with.
    const int32_t ids[] = {gameObject->GetInstanceID(), stored->GetInstanceID(), added->GetInstanceID()};

    LogCapture capture;
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(capture.Count(), 0u);
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << id;
    EXPECT_FALSE(GetPathNamePersistentManager()->IsInstanceIDInAnyFile(ids[0]));
    ExpectForgotten(bundleID);
}

TEST_F(AssetBundleUnloadTest, UnloadingASceneBundleForgetsItsScenes)
{
    AssetBundle* bundle = MakeBundle(true);
    const int32_t bundleID = bundle->GetInstanceID();
    UnloadAssetBundle(*bundle, true);
    ExpectForgotten(bundleID);
}

TEST_F(AssetBundleUnloadTest, WithoutUnloadAllTheObjectsSurviveAndBelongToNoFile)
{
    AssetBundle* bundle = MakeBundle();
    const int32_t bundleID = bundle->GetInstanceID();
    GameObject* gameObject = MakeFileObject<GameObject>(1);
    Component* stored = MakeFileObject<Vexra::Component>(2);
    gameObject->AddComponentInternal(stored);
    const int32_t gameObjectID = gameObject->GetInstanceID();

    UnloadAssetBundle(*bundle, false);
    // The same address, not merely some object under that id: the survivor was neither destroyed
    // nor loaded again.
    ASSERT_EQ(Object::IDToPointer(gameObjectID), gameObject);
    EXPECT_EQ(gameObject->GetComponentCount(), 1u);
    EXPECT_EQ(&gameObject->GetComponentAtIndex(0), stored);
    for (int32_t id : {gameObjectID, stored->GetInstanceID()})
        EXPECT_FALSE(GetPathNamePersistentManager()->IsInstanceIDInAnyFile(id)) << id;
    ExpectForgotten(bundleID);
    // The same local id of the file now names a new object.
    EXPECT_NE(GetPathNamePersistentManager()->GetInstanceIDInFile(CS(kFilePath), 1), gameObjectID);

    // The survivors are now the test's to destroy. The component is detached first, so the game
    // object never holds a pointer to a destroyed one.
    gameObject->RemoveComponentAtIndex(0);
    Object::DestroySingleObject(stored->GetInstanceID());
    Object::DestroySingleObject(gameObjectID);
}

TEST_F(AssetBundleUnloadTest, AnUnloadedBundleReportsAndKeepsItsObject)
{
    // Has no m_ArchiveStorage, unlike a bundle from MakeBundle, and that is the state reported as
    // already unloaded. Its name is still removed from the manager, but the object is kept, so the
    // test destroys it at the end.
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->SetAssetBundleName("unload");
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    LogCapture capture;
    UnloadAssetBundle(*bundle, true);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, "Resource file has already been unloaded.");
    EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundle("unload"), nullptr);
    EXPECT_EQ(Object::IDToPointer(bundle->GetInstanceID()), bundle);
    Object::DestroySingleObject(bundle->GetInstanceID());
}

TEST_F(AssetBundleUnloadTest, AMemoryBundleDeletesItsFileAndReleasesTheMemoryFileSystem)
{
    // Two bundles from memory: the handler goes with the last one only.
    FileSystem* fs = GetFileSystem();
    MemoryFileSystem* memory = fs->AcquireMemoryFileSystem();
    // The second call returns the same file system and counts as a second use, one for each bundle
    // below.
    ASSERT_EQ(fs->AcquireMemoryFileSystem(), memory);
    for (const char* name : {"mem:/first", "mem:/second"})
    {
        FileAccessor file;
        uint64_t n = 0;
        ASSERT_TRUE(file.Open(name, FileOpenMode::Write));
        ASSERT_TRUE(file.Write(4, "data", &n));
    }
    AssetBundle* first = MakeBundle();
    // Unloading deletes the file named here and gives back one use of the memory file system: two
    // become one, so it stays mounted.
    first->m_DataPath = CS("mem:/first");
    UnloadAssetBundle(*first, true);
    EXPECT_FALSE(FileEntryData("mem:/first").Exists());
    EXPECT_TRUE(FileEntryData("mem:/second").Exists());
    EXPECT_TRUE(fs->IsMounted(memory));

    // MakeBundle writes the same archive file and mounts the same prefix again, which relies on
    // the first bundle being fully unloaded. This unload gives back the last use.
    AssetBundle* second = MakeBundle();
    second->m_DataPath = CS("mem:/second");
    UnloadAssetBundle(*second, true);
    EXPECT_FALSE(fs->IsMounted(memory));
}

TEST_F(AssetBundleUnloadTest, ACachedBundleKeepsItsFileAndIsNoLongerInUse)
{
    const std::string data = Path("__data");
    WriteDiskFile(data, "cached");
    AssetBundle* bundle = MakeBundle();
    bundle->m_DataPath = CS(data);
    // Makes the difference from the memory bundle: the file at m_DataPath belongs to the cache, so
    // unloading must drop the in-use mark but leave the file.
    bundle->m_DataPathIsCached = true;
    // The mark is set by hand under the same path as m_DataPath, since that is the path unloading
    // has to release.
    GetCachingManager().MarkBundleInUse(CS(data));
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(ReadDiskFile(data), "cached");
    EXPECT_FALSE(GetCachingManager().IsBundleInUse(CS(data)));
}

TEST(ArchiveMountPoint, DirectoryFromTheFirstNodePath)
{
    // The expected directory is the node name up to its dot, so "BuildPlayer-Level1.sharedAssets"
    // gives "BuildPlayer-Level1". A plain name such as "level0", or an empty one, gets no
    // directory and mounts at the root.
    const struct
    {
        const char* node;
        const char* mount;
    } kCases[] = {
        {"CAB-0123abcd", "archive:/CAB-0123abcd/"},
        {"CustomAssetBundle-42", "archive:/CustomAssetBundle-42/"},
        {"BuildPlayer-Level1.sharedAssets", "archive:/BuildPlayer-Level1/"},
        {"level0", "archive:/"},
        {"", "archive:/"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(S(GetArchiveMountPoint(CS(c.node))), c.mount) << c.node;
}
}  // namespace
