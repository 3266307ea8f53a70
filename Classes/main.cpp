// The player's entry: starts the engine on a data folder, runs frames and shuts down.
//
//     vexra-player -data <DataFolder> [-frames N] [-batchmode]
//     vexra-player -bundle <BundleFolder> [-frames N]       (the data folder is <BundleFolder>/Data)
//
// Frames are paced to the target frame rate (30 a second while the game sets none).
// Without arguments the folders come from VEXRA_DATA_FOLDER or VEXRA_BUNDLE_FOLDER. The process
// ends with 1 when a start-up step fails, 0 after the clean-up.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <algorithm>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Samples/Scripts/SampleScripts.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
const char* ArgumentOrEnvironment(const char* flag, const char* variable)
{
    if (const char* value = GetFirstValueForARGV(flag))
        return value;
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

constexpr int32_t kDefaultFrameRate = 30;

[[noreturn]] void Fail(const char* message)
{
    std::printf("   %s\n", message);
    ExitProcessWithCode(1);
    std::exit(1);
}
}  // namespace

int main(int argc, char** argv)
{
    GetTimeSinceStartup();
    ParseCommandLine(argc, argv);
    RuntimeInitialize();

    core::string applicationFolder;
    core::string dataFolder;
    if (const char* data = ArgumentOrEnvironment("data", "VEXRA_DATA_FOLDER"))
    {
        dataFolder = data;
        applicationFolder = DeleteLastPathNameComponent(dataFolder);
    }
    else if (const char* bundle = ArgumentOrEnvironment("bundle", "VEXRA_BUNDLE_FOLDER"))
    {
        applicationFolder = bundle;
        dataFolder = AppendPathName(applicationFolder, core::string("Data"));
    }
    else
    {
        std::fprintf(stderr, "usage: vexra-player -data <DataFolder> | -bundle <BundleFolder> [-frames N] [-batchmode]\n"
                             "       (or set VEXRA_DATA_FOLDER or VEXRA_BUNDLE_FOLDER)\n");
        return 2;
    }
    // The engine makes the data folder its current directory: relative folders are taken from
    // where the player was started.
    if (!dataFolder.empty() && dataFolder[0] != '/')
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) != nullptr)
        {
            dataFolder = AppendPathName(core::string(cwd), dataFolder);
            applicationFolder = applicationFolder.empty() || applicationFolder[0] == '/'
                                    ? applicationFolder
                                    : AppendPathName(core::string(cwd), applicationFolder);
        }
    }
    int frames = 1;
    if (const char* count = GetFirstValueForARGV("frames"))
        frames = std::max(0, std::atoi(count));

    // The compiled script modules and the native side of the managed interface, registered in
    // this order before the runtime starts.
    static constexpr cv::ModuleEntry kScriptModules[] = {
        {"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
        {"Sample.dll", "Sample", &Sample::RegisterSampleScripts}};
    SetScriptingModules(kScriptModules, sizeof(kScriptModules) / sizeof(kScriptModules[0]));
    std::printf("-> registered mono modules %p\n", static_cast<const void*>(kScriptModules));
    static constexpr InternalCallInstaller kInternalCallInstallers[] = {&InstallBindingsInternalCalls};
    SetInternalCallInstallers(kInternalCallInstallers, 1);
    // The classes of the areas above the player that its class list names.
    SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);

    // The launch: the engine starts without graphics on the data folder, then its graphics part.
    std::printf("-> applicationDidFinishLaunching()\n");
    const core::string managed = AppendPathName(dataFolder, core::string("Managed"));
    if (!InitializeScriptingRuntime(managed.c_str(), managed.c_str(), argc, argv))
        Fail("Corvic intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), applicationFolder.c_str()))
        Fail("engine intialization failed");
    // Headless: no graphics device is created; the engine's graphics part starts without one.
    if (!PlayerInitEngineGraphics())
        Fail("gfx intialization failed");
    if (!PlayerLoadFirstScene())
        return 1;
    PrintConsole("-> first scene loaded; %zu objects in memory\n", Object::GetLoadedObjectCount());

    // Frames are paced to the target frame rate (30 a second while none is set, as on the
    // device), so that work of other threads (scene loads) takes the frames it would take there.
    // The first frame starts at once and the last one is not followed by a wait: each wait
    // spaces a frame from the one before it.
    const bool batch = IsBatchMode();
    double frameStart = GetTimeSinceStartup();
    for (int frame = 0; frame < frames; ++frame)
    {
        if (frame > 0)
        {
            const int32_t rate = GetTargetFrameRate() > 0 ? GetTargetFrameRate() : kDefaultFrameRate;
            const double next = frameStart + 1.0 / rate;
            const double now = GetTimeSinceStartup();
            if (now < next)
                Thread::Sleep(next - now);
            frameStart = std::max(next, now);
        }
        SetBatchMode(batch);
        SetFrameRenderingEnabled(!batch);
        PlayerLoop();
    }
    PrintConsole("-> ran %d frames in %.3f s\n", frames, GetTimeSinceStartup());

    PlayerCleanup(true);
    RuntimeCleanup();
    return 0;
}
