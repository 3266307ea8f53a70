// Fuzz target of the bundle object's read: the input is a serialized file, loaded through the
// persistent manager as a bundle's files are; every object of the file stored as an AssetBundle
// is read (through the checked reader when the file has type trees, otherwise the plain one) and
// asked what the loader, the registry and asset requests ask of it: its preload runs, its path
// ranges, its scene paths, its names. Everything the file made is destroyed again.
//
// Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own
// main runs the files named on the command line, then a number of mutations of seed files written
// here with the project's writer (--rounds N, --seed S): with and without type trees, a scene
// bundle, duplicate keys; --write-seeds DIR writes the seeds as files, a starting corpus.
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The highest local identifier looked at: the seeds use 1 to 4, mutations may move them.
constexpr int64_t kLastLocalID = 8;
volatile size_t g_Sink = 0;
long g_BundlesRead = 0;

// The input's file, in the memory file system.
const core::string& FilePath()
{
    static const core::string path("mem:/bundle-object-fuzz/CAB-fuzz");
    return path;
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartFuzzMainThread();
    CreateFileSystem();
    AcquireMemoryFileSystem();
    SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
    StartPlayerObjectModel();
    CreatePersistentManager();
}

void Stop()
{
    DeleteFileOrDirectory(FilePath());
    DestroyPersistentManager();
    DestroyAssetBundleFileSystem();
    StopPlayerObjectModel();
    ReleaseMemoryFileSystem();
    DestroyFileSystem();
    GetMemoryManager().DetachThread();
}

// What the loader, the registry and asset requests ask of a bundle that was read.
void Query(const AssetBundle& bundle)
{
    dynamic_array<int32_t> preload(MemLabel::TempAlloc);
    for (const AssetBundleContainerEntry& entry : bundle.GetContainer())
    {
        bundle.GetPreloadData(entry.second.asset.GetInstanceID(), preload);
        const auto range = bundle.GetPathRange(entry.first);
        for (const AssetBundleContainerEntry* at = range.first; at != range.second; ++at)
            preload.push_back(at->second.asset.GetInstanceID());
    }
    bundle.GetPreloadData(bundle.GetMainAsset().asset.GetInstanceID(), preload);
    std::vector<core::string> scenes;
    bundle.GetScenePaths(scenes);
    size_t length = std::strlen(bundle.GetAssetBundleName()) + std::strlen(bundle.GetName());
    for (const ConstantString& dependency : bundle.GetDependencies())
        length += std::strlen(dependency.c_str());
    for (const PPtr<Object>& object : bundle.GetPreloadTable())
        preload.push_back(object.GetInstanceID());
    // Kept, so that the reads of the strings and tables are not optimised away.
    g_Sink = length + preload.size() + scenes.size();
}

void ReadBundleObjects(const uint8_t* data, size_t size)
{
    // What the readers report about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    const core::string& path = FilePath();
    if (!WriteBytesToFile(data, size, path))
        return;
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    if (!manager.LoadExternalStream(path, path, 0, 0, static_cast<uint32_t>(-1)))
        return;
    const ClassType* bundleType = AssetBundle::GetClassTypeStatic();
    for (int64_t localID = 1; localID <= kLastLocalID; ++localID)
    {
        if (manager.GetStoredTypeInFile(path, localID) != bundleType)
            continue;
        Object* object = PPtr<Object>::FromInstanceID(manager.GetInstanceIDInFile(path, localID)).Get();
        if (AssetBundle* bundle = object != nullptr ? dynamic_cast<AssetBundle*>(object) : nullptr)
        {
            Query(*bundle);
            ++g_BundlesRead;
        }
    }
    std::set<int32_t> ids;
    manager.CollectLoadedObjectIDs(path, ids);
    for (int32_t id : ids)
        Object::DestroySingleObject(id);
    manager.ForgetFileInstanceIDs(path);
    manager.UnloadStream(path, true);
}

// A serialized file of two text assets and the bundle object that offers them: duplicate keys,
// preload runs, dependencies; a scene bundle names scene paths instead.
std::string SeedFile(bool typeTrees, bool scenes)
{
    dynamic_array<Object*, alignof(Object*)> made(MemLabel::TempAlloc);
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->SetName("seed");
    bundle->SetAssetBundleName(scenes ? "scenes" : "seed");
    bundle->SetIsStreamedSceneAssetBundle(scenes);
    bundle->EditDependencies().emplace_back("shared");
    SerializedFileWriterOptions options;
    options.typeTrees = typeTrees;
    SerializedFileWriter writer(options);
    writer.AddObject(1, *bundle);
    for (int i = 0; i < 2; ++i)
    {
        TextAsset* text = Object::Produce<TextAsset>();
        text->SetName(i == 0 ? "first" : "second");
        text->SetScript(core::string("text"));
        bundle->EditPreloadTable().push_back(PPtr<Object>(text));
        writer.AddObject(i + 2, *text);
        made.push_back(text);
    }
    if (scenes)
    {
        bundle->AddAsset(core::string("Assets/Forest.vexra"), 0, 0, 0);
        bundle->AddAsset(core::string("Assets/Lake.vexra"), 0, 0, 0);
    }
    else
    {
        bundle->AddAsset(core::string("assets/first.txt"), made[0]->GetInstanceID(), 0, 2);
        bundle->AddAsset(core::string("assets/first.txt"), made[1]->GetInstanceID(), 1, 1);
        bundle->AddAsset(core::string("assets/second.txt"), made[1]->GetInstanceID(), 1, 1);
        AssetInfo main;
        main.asset = PPtr<Object>(made[0]);
        main.preloadSize = 2;
        bundle->SetMainAsset(main);
    }
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    writer.WriteToMemory(bytes);
    for (Object* object : made)
        Object::DestroySingleObject(object->GetInstanceID());
    Object::DestroySingleObject(bundle->GetInstanceID());
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> Seeds()
{
    Start();
    return {SeedFile(true, false), SeedFile(false, false), SeedFile(true, true)};
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    ReadBundleObjects(data, size);
}

void Finish()
{
    if (g_BundlesRead > 0)
        std::printf("bundle object fuzz: %ld bundle objects read\n", g_BundlesRead);
    Stop();
}

const FuzzTarget kTarget{"bundle object", &Run, &Seeds, 2000, &Mutate, &Finish};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
