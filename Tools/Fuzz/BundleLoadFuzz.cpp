// Fuzz target of the player's loading of a bundle: the global managers ("globalgamemanagers")
// and the first scene ("level0") of the sample bundle, one of them replaced by the input, are
// loaded as the player's start-up loads them (the first managers, the remaining ones, then the
// scene through the preload manager), and everything they made is destroyed again. The first
// input byte picks the file (even: the managers, odd: the scene); the rest is its content.
//
// Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own
// main runs the files named on the command line, then a number of mutations of the two seeds
// (--rounds N, --seed S): bit flips, random bytes, cuts, huge counts and lengths, and renamed
// type-tree fields; --write-seeds DIR writes the seeds as files, a starting corpus for libFuzzer.
// The sample bundle's sources come from --sources DIR (first on the command line) or from
// VEXRA_BUNDLE_SOURCES.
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
#include "Runtime/Player/PlayerDataFixture.h"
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

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

std::string& SourcesFolder()
{
    static std::string sources = std::getenv("VEXRA_BUNDLE_SOURCES") != nullptr ? std::getenv("VEXRA_BUNDLE_SOURCES") : "";
    return sources;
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
        const bool ok = WriteSampleBundle(core::string(SourcesFolder().c_str()), core::string(written.c_str()), error);
        DestroyPersistentManager();
        if (!ok)
        {
            std::fprintf(stderr, "cannot write the sample bundle: %s\n", error.c_str());
            return false;
        }
    }
    CreateDirectoryRecursive(core::string(bundle.folder.c_str()));
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"})
        bundle.files.emplace_back(name, ReadWhole(written + "/Data/" + name));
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

std::string Seed(int which)
{
    for (const auto& [name, content] : GetBundle().files)
        if (name == kFuzzedFiles[which])
            return std::string(1, static_cast<char>(which)) + content;
    return std::string(1, static_cast<char>(which));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run(data, size);
    return 0;
}

#ifndef VEXRA_LIBFUZZER
int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--sources") == 0)
    {
        SourcesFolder() = argv[2];
        first = 3;
    }
    if (!Start())
        return 1;
    long rounds = 200;
    unsigned seed = 1;
    for (int i = first; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--write-seeds") == 0 && i + 1 < argc)
        {
            for (int which = 0; which < 2; ++which)
                WriteWhole(std::string(argv[i + 1]) + "/seed-" + kFuzzedFiles[which], Seed(which));
            ++i;
            rounds = 0;
        }
        else
        {
            const std::string bytes = ReadWhole(argv[i]);
            Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
    std::mt19937 rng(seed);
    for (long round = 0; round < rounds; ++round)
    {
        const int which = static_cast<int>(round % 2);
        std::string bytes = Seed(which).substr(1);
        Mutate(bytes, rng);
        LoadBundle(which, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // The seeds themselves load as the player loads them.
    for (int which = 0; which < 2; ++which)
    {
        const std::string bytes = Seed(which);
        Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("bundle load fuzz: %ld rounds ran clean\n", rounds);
    DeleteFileOrDirectory(core::string(DeleteLastPathNameComponent(core::string(GetBundle().folder.c_str()))));
    PlayerCleanup(true);
    RuntimeCleanup();
    return 0;
}
#endif
