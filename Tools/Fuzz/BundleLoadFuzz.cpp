// Fuzz target of the player's loading of a bundle: the global managers ("globalgamemanagers")
// and the first scene ("level0") of the sample bundle, one of them replaced by the input, are
// loaded as the player's start-up loads them (the first managers, the remaining ones, then the
// scene through the preload manager), and everything they made is destroyed again. The first
// input byte picks the file (even: the managers, odd: the scene); the rest is its content.
//
// The two seeds are the sample bundle's files themselves; the main's mutations leave the selector
// byte alone (FuzzSupport.h has the command line). The sample bundle's sources come from
// --sources DIR or from VEXRA_BUNDLE_SOURCES.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// The sample bundle's data files, read once; the one the input stands for is replaced.
struct Bundle
{
    std::string folder;   // a fresh folder under /tmp, the data folder the loads read
    std::vector<std::pair<std::string, std::string>> files;   // name, content
};

constexpr const char* kFuzzedFiles[] = {"globalgamemanagers", "level0"};

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Bundle& GetBundle()
{
    static Bundle bundle;
    return bundle;
}

// The engine as the player starts it without graphics, and the sample bundle written from its
// sources into a fresh folder.
bool Start()
{
    static bool started = false;
    static bool ready = false;
    if (started)
        return ready;
    started = true;
    // Data the player refuses as incompatible ends its process; here the input is only refused.
    SetProcessExitHook([](int) {});
    RuntimeInitialize();
    InitializeEngineNoGraphics();
    char pattern[] = "/tmp/vexra-bundle-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    Bundle& bundle = GetBundle();
    const std::string written = std::string(pattern) + "/written";
    bundle.folder = std::string(pattern) + "/Data";
    core::string error;
    {
        LogCapture quiet;
        CreatePersistentManager();
        const bool ok = WriteSampleBundle(core::string(FuzzSourcesFolder().c_str()), core::string(written.c_str()), error);
        DestroyPersistentManager();
        if (!ok)
        {
            std::fprintf(stderr, "cannot write the sample bundle: %s\n", error.c_str());
            return false;
        }
    }
    CreateDirectoryRecursive(core::string(bundle.folder.c_str()));
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"})
        bundle.files.emplace_back(name, ReadFuzzFile(written + "/Data/" + name));
    DeleteFileOrDirectory(core::string(written.c_str()));
    ready = true;
    return true;
}

// Loads the bundle with file `which` replaced by bytes, then destroys what the load made.
void LoadBundle(int which, const uint8_t* data, size_t size)
{
    Bundle& bundle = GetBundle();
    for (const auto& [name, content] : bundle.files)
        WriteWhole(bundle.folder + "/" + name,
                   name == kFuzzedFiles[which] ? std::string(reinterpret_cast<const char*>(data), size) : content);

    // What the loaders report about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    const core::string folder(bundle.folder.c_str());
    const core::string managers = AppendPathName(folder, core::string("globalgamemanagers"));
    SetPlayerDataFolder(folder.c_str());
    CreatePersistentManager();
    // As the player's start-up: the managers it cannot run without are checked first.
    if (CheckGlobalGameManagers(managers.c_str()).empty() && LoadFirstGameManagers(managers.c_str()).empty() &&
        LoadRemainingGameManagers(managers.c_str(), AppendPathName(folder, core::string("globalgamemanagers.assets")).c_str(),
                                  ~0u)
            .empty())
    {
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        if (scenes.GetActiveScene() == nullptr)
            scenes.SetActiveScene(scenes.CreateScene());
        // As the player's first scene: its files named relative to the data folder.
        LoadSceneOperation* operation =
            scenes.LoadSceneAsync(core::string("Assets/Scenes/level0.vexra"), core::string("level0"),
                                  core::string("sharedassets0.assets"), 0, kSceneLoadFirstScene, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        if (operation != nullptr)
            operation->Release();
    }
    ReleasePreloadManager();
    GetRuntimeSceneManager().UnloadAllScenes();
    DestroyAllObjects();
    DestroyPersistentManager();
}

void Run(const uint8_t* data, size_t size)
{
    if (size == 0 || !Start())
        return;
    LoadBundle(data[0] % 2, data + 1, size - 1);
}

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    if (!Start())
        return seeds;
    for (int which = 0; which < 2; ++which)
        for (const auto& [name, content] : GetBundle().files)
            if (name == kFuzzedFiles[which])
                seeds.push_back(std::string(1, static_cast<char>(which)) + content);
    return seeds;
}

void Stop()
{
    if (!Start())
        return;
    DeleteFileOrDirectory(core::string(DeleteLastPathNameComponent(core::string(GetBundle().folder.c_str()))));
    PlayerCleanup(true);
    RuntimeCleanup();
}

const FuzzTarget kTarget{"bundle load", &Run, &Seeds, 200, &MutateAfterSelector, &Stop};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
