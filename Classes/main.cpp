// The player's entry: the process start, the engine runtime, the script modules, then the
// application loop with the application delegate "VexraAppController".
//
//     vexra-player -bundle <BundleFolder> [-frames N] [-batchmode] [-nographics]
//     vexra-player -data <DataFolder> [-frames N]          (the bundle is the data folder's parent)
//         [-screen 667x375@2] [-scenario <file>] [-display-mode realtime|fast|manual]
//         [-device-model <model>] [-nographics] [-framehash] [-random-seed N] [-unread-frames drop|draw]
//         [-capture <dir> [-capture-frames N[,N...]]]
//
// Without -bundle or -data the folders come from VEXRA_BUNDLE_FOLDER or VEXRA_DATA_FOLDER. Frames
// follow the display link at the interval of the target frame rate (30 a second while the game
// sets none; `-display-mode fast` runs them unthrottled). With -frames the player terminates after
// N frames; otherwise it runs until the managed quit, SIGTERM or a scripted quit. The process ends
// with 1 when a start-up step fails, 0 after the clean-up. -random-seed seeds the scripts' random
// numbers with N (0 to 4294967295) in place of the start's calendar seconds, and the game's own
// rolls (its default generator, which reads the option from the managed runtime's command line) in
// place of the clock, so that a scripted run draws the same numbers every time; a value that is no
// such number is refused (exit 2). -capture
// stores the scenario's `capture <name>` points and the listed frames as PNG files in the folder
// (CapturePoints.h); a folder that cannot be made or a bad frame list is refused (exit 2).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>

#include "Bindings/BindingsCalls.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Showcase/ShowcaseAssembly.h"
#include "Game/UI/GameClasses.h"
#include "Classes/CapturePoints.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/EngineInterface.h"
#include "Classes/ProcessHooks.h"
#include "Classes/ShellClasses.h"
#include "Classes/ShellFlags.h"
#include "Classes/VexraAppController.h"
#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/Diagnostics.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Samples/Scripts/SampleScripts.h"
#include "UI/UIFramework.h"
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

std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[4096];
    return getcwd(cwd, sizeof(cwd)) != nullptr ? std::string(cwd) + "/" + path : path;
}

// Whether the system log has its socket. Without one each line would only try to connect to it
// again (a socket, a failed connect and a close a line) and be dropped.
constinit bool s_SystemLogPresent = false;

// Engine lines also reach the system log when standard output is not a file (a pipe, a terminal):
// the engine still writes each line to standard output once.
bool LogToSystem(int, const char* format, va_list args)
{
    if (!s_SystemLogPresent)
        return true;
    va_list copy;
    va_copy(copy, args);
    vsyslog(LOG_USER | LOG_NOTICE, format, copy);
    va_end(copy);
    return true;
}

void ReportKitDiagnostic(const char* text) { WarningString(text); }

void QuitApplicationLoop() { uikit::PlatformApplication::Get().Stop(); }

// The manual display mode's clock for the game's requests: their time-outs and resends, the
// connection's periods and the loading indicator's hold count frames, as the game time does.
void UseManualGameClocks(double (*clock)()) { Game::ServerClient::SetClock(clock); }

bool SettleRealtimeGI(uint64_t deadlineNanoseconds)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    return manager == nullptr || manager->WaitForSolve(deadlineNanoseconds);
}

bool SettleProceduralGeneration(uint64_t deadlineNanoseconds)
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system == nullptr || system->WaitForGenerator(deadlineNanoseconds);
}

// A scripted run times the loads by its frames (PreloadManager::SetScriptedTiming) and waits before
// each frame until the loading thread performs nothing more by itself.
bool SettleSceneLoads(uint64_t deadlineNanoseconds)
{
    PreloadManager::SetScriptedTiming(true);
    PreloadManager* manager = GetPreloadManagerIfExists();
    return manager == nullptr || manager->WaitUntilLoadingThreadIdle(deadlineNanoseconds);
}
}  // namespace

int main(int argc, char** argv)
{
    EngineProcessStart();
    uikit::BlockApplicationSignals();
    IOSInstallUncaughtExceptionHandler();
    SetSystemVersionFlags(uikit::kPlatformInterfaceVersion);
    std::fputc('\n', stdout);
    if (std::ftell(stdout) < 0)
    {
        openlog("vexra-player", LOG_PID, LOG_USER);
        s_SystemLogPresent = access(_PATH_LOG, W_OK) == 0;
        SetConsoleHook(&LogToSystem);
    }

    // The folders, before anything reads the platform's bundle path.
    ParseCommandLine(argc, argv);
    VexraAppController::LaunchOptions launch;
    if (const char* data = ArgumentOrEnvironment("data", "VEXRA_DATA_FOLDER"))
    {
        launch.dataFolder = Absolute(data);
        launch.bundlePath = DeleteLastPathNameComponent(core::string(launch.dataFolder.c_str())).c_str();
    }
    else if (const char* bundle = ArgumentOrEnvironment("bundle", "VEXRA_BUNDLE_FOLDER"))
        launch.bundlePath = Absolute(bundle);
    else
    {
        std::fprintf(stderr, "usage: vexra-player -data <DataFolder> | -bundle <BundleFolder> [-frames N] [-batchmode]\n"
                             "       (or set VEXRA_DATA_FOLDER or VEXRA_BUNDLE_FOLDER)\n");
        return 2;
    }
    if (HasARGV("random-seed"))
    {
        const char* seed = GetFirstValueForARGV("random-seed");
        if (seed == nullptr)
        {
            ErrorString("-random-seed takes a whole number from 0 to 4294967295, and none was given");
            return 2;
        }
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(seed, &end, 10);
        if (*seed < '0' || *seed > '9' || *end != '\0' || errno != 0 || value > 0xFFFFFFFFull)
        {
            ErrorString(Format("-random-seed takes a whole number from 0 to 4294967295, not \"%s\"", seed).c_str());
            return 2;
        }
        GetGlobalRand().SetSeed(static_cast<uint32_t>(value));
    }
    if (const char* count = GetFirstValueForARGV("frames"))
        launch.frameLimit = std::max(0, std::atoi(count));
    // Tests that compare runs read a hash of every presented frame.
    if (HasARGV("framehash"))
        InstallFrameHashSink();
    // Scripted runs that read a few frames draw only those into the display (DropUnreadFrames). A
    // value, not a bare flag: the user defaults' argument domain pairs every option with the next
    // argument.
    if (HasARGV("unread-frames"))
    {
        const char* unread = GetFirstValueForARGV("unread-frames");
        if (unread == nullptr || (std::strcmp(unread, "drop") != 0 && std::strcmp(unread, "draw") != 0))
        {
            ErrorString("-unread-frames takes drop or draw");
            return 2;
        }
        if (std::strcmp(unread, "drop") == 0)
            DropUnreadFrames();
    }
    if (HasARGV("capture") || HasARGV("capture-frames"))
    {
        std::string error;
        const char* folder = GetFirstValueForARGV("capture");
        if (!SetCaptureFolder(folder != nullptr ? Absolute(folder) : std::string(), error) ||
            (HasARGV("capture-frames") && !SetCaptureFrames(GetFirstValueForARGV("capture-frames"), error)))
        {
            ErrorString(error.c_str());
            return 2;
        }
    }
    setenv("VEXRA_BUNDLE_PATH", launch.bundlePath.c_str(), 0);
    ResetPlatformFolders();

    IOSInitRuntime(argc, argv);
    uikit::SetDiagnosticHandler(&ReportKitDiagnostic);
    uikit::Bundle::Main() = uikit::Bundle(launch.bundlePath);
    if (!uikit::Bundle::Main().GetLoadError().empty())
        WarningString(uikit::Bundle::Main().GetLoadError().c_str());
    const std::string folderName = launch.bundlePath.substr(launch.bundlePath.find_last_of('/') + 1);
    const std::string identifier = uikit::Bundle::Main().GetInfoString("CFBundleIdentifier", folderName.c_str());
    uikit::UserDefaults::ConfigureStandard(std::string(IOSGetLibraryPath()) + "/Preferences", identifier, argc, argv,
                                           std::getenv("LANG"));

    // The compiled script modules and the native side of the managed interface, registered in
    // this order before the runtime starts (the showcase assembly's effects after the game's).
    static constexpr cv::ModuleEntry kScriptModules[] = {
        {"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
        {"VexraUI.dll", "VexraUI", &RegisterUIFrameworkClasses},
        {"Sample.dll", "Sample", &Sample::RegisterSampleScripts},
        {"Game.dll", "Game", &Game::RegisterGameAssembly},
        {Showcase::kShowcaseAssemblyName, Showcase::kShowcaseNamespaceName, &Showcase::RegisterShowcaseAssembly}};
    SetScriptingModules(kScriptModules, sizeof(kScriptModules) / sizeof(kScriptModules[0]));
    PrintConsole("-> registered mono modules %p\n", static_cast<const void*>(kScriptModules));
    static constexpr InternalCallInstaller kInternalCallInstallers[] = {&InstallBindingsInternalCalls};
    SetInternalCallInstallers(kInternalCallInstallers, 1);
    // The classes of the areas above the player that its class list names, and the shell's rows
    // over the player's list (the concrete older emitter the game's effects are made of).
    SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
    InstallShellClasses();
    InstallAssetBundleHooks();

    // A scripted run settles the web connections, the game server's requests, the realtime GI's
    // solve, the procedural generator's work and the loading thread's scene loads before each
    // frame, so that what a frame started is seen in the next one however loaded the machine is.
    uikit::AddScriptedFrameSettler("the web connections", &WWWWaitUntilSettled);
    uikit::AddScriptedFrameSettler("the game server's requests", &Game::SocketConnection::SettleScriptedFrame);
    uikit::AddScriptedFrameSettler("the realtime GI's solve", &SettleRealtimeGI);
    uikit::AddScriptedFrameSettler("the procedural generator", &SettleProceduralGeneration);
    uikit::AddScriptedFrameSettler("the scene loads", &SettleSceneLoads);

    // A write to a socket closed while in the background must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The managed quit returns from the application loop, so the process ends through main.
    launch.quitHandler = &QuitApplicationLoop;
    launch.manualClockHandler = &UseManualGameClocks;
    VexraAppController::SetLaunchOptions(launch);
    RegisterVexraAppController();
    const int code = uikit::PlatformApplication::Run(argc, argv, "VexraAppController");
    // Ended by the loop without a termination (a bad option): the engine still shuts down.
    IOSShutdownEngine();
    return code;
}
