// The shell's per-frame costs against their bare counterparts, in the same run:
//   - a repaint driven by a manual-mode display link (orientation check, UI events, input step,
//     the player loop with the player's stages) against a bare PlayerLoop() call;
//   - the input step with 10 fingers moving every frame;
//   - a preferences synchronise of 1,000 keys against a bare write, fsync and rename (and the
//     folder's fsync) of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/EngineInterface.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/TouchTracking.h"
#include "Classes/VexraAppController.h"
#include "Kits/UIKit/Clock.h"
#include "Kits/UIKit/DisplayLink.h"
#include "Kits/UIKit/PropertyList.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Kits/UIKit/View.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadManager.h"

namespace
{
// The baseline for the repaint below. It installs the same stages, so the difference between the
// two is what the display link and the controller add around PlayerLoop. The slots are cleared at
// the end because the next benchmark installs its own.
void BM_BarePlayerLoop(benchmark::State& state)
{
    PlayerLoopStages::InstallPlayerStages();
    for (auto _ : state)
        PlayerLoop();
    PlayerLoopStages::ClearAllSlots();
}
BENCHMARK(BM_BarePlayerLoop);

// Adapts the link's plain callback to a method call. The pointer is the one handed to the link's
// constructor, so that argument must be a VexraAppController.
void RepaintFrame(void* controller) { static_cast<VexraAppController*>(controller)->Repaint(); }

void BM_ManualDisplayLinkRepaint(benchmark::State& state)
{
    PlayerLoopStages::InstallPlayerStages();
    VexraAppController controller;
    uikit::ManualClock clock;
    // The link is declared after the controller and the clock it is given, so it is destroyed
    // before them.
    uikit::DisplayLink link(&RepaintFrame, &controller, uikit::DisplayLinkMode::Manual, clock);
    link.SetFrameInterval(2);
    for (auto _ : state)
    {
        // The clock is taken to the link's next due time before each Fire, so the frames follow
        // the link's schedule without a real display.
        clock.SleepUntil(link.NextDueNanoseconds());
        link.Fire();
    }
    PlayerLoopStages::ClearAllSlots();
}
BENCHMARK(BM_ManualDisplayLinkRepaint);

void BM_ProcessInputWithTenTouches(benchmark::State& state)
{
    // The view measures 667 x 375 and the surface 1334 x 750, two pixels per unit in each
    // direction.
    uikit::View view(uikit::Rect{{0, 0}, {667, 375}});
    SetScreenManager(&GetScreenManagerIPhone());
    IOSUpdateSurfaceSize(1334, 750, 3);
    SetTouchGameView(&view);
    std::vector<std::unique_ptr<uikit::Touch>> touches;
    std::vector<uikit::Touch*> all;
    for (int i = 0; i < 10; ++i)
    {
        auto touch = std::make_unique<uikit::Touch>();
        touch->view = &view;
        touch->location = touch->previousLocation = {10.0f + 50 * i, 100};
        // The raw pointer is taken before the unique_ptr is moved; the move leaves the touch at
        // the same address, so the pointers in all stay valid while touches owns the objects.
        all.push_back(touch.get());
        touches.push_back(std::move(touch));
    }
    IOSProcessInput();  // the first input step resets the tracking
    IOSTouchesBegan(all, all);
    double time = 0;
    for (auto _ : state)
    {
        time += 1.0 / 30;
        for (uikit::Touch* touch : all)
        {
            // The old location is saved before the new one is computed, so every move has a real
            // distance.
            touch->previousLocation = touch->location;
            // Each finger moves down by 1 per frame and jumps back to 10 once it is past 300: 100,
            // 101, up to 301, then 10. It stays inside the view's height of 375 however long the
            // run is.
            touch->location.y = touch->location.y > 300 ? 10 : touch->location.y + 1;
            touch->phase = uikit::TouchPhase::Moved;
            touch->timestamp = time;
            // Each finger is reported in a call of its own, so one input step follows ten move
            // events.
            const std::vector<uikit::Touch*> changed = {touch};
            IOSTouchesMoved(changed, all);
        }
        IOSProcessInput();
        benchmark::DoNotOptimize(GetTouchCount());
    }
    // The tracking and the game view refer to locals of this function, so both are reset before
    // those are destroyed.
    ResetTouchTracking();
    SetTouchGameView(nullptr);
    SetScreenManager(nullptr);
}
BENCHMARK(BM_ProcessInputWithTenTouches);

struct Folder
{
    std::string path;
    Folder()
    {
        // mkdtemp writes the generated name into its argument, which is why this is a writable
        // array.
        char pattern[] = "/tmp/shell-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder()
    {
        // rmdir removes only an empty folder, so every file name used by the two preferences
        // benchmarks must be listed here, temporary ones included. Unlinking a name that does not
        // exist does no harm.
        for (const char* name : {"/prefs.plist", "/prefs.plist.tmp", "/bare.plist", "/bare.plist.tmp"})
            unlink((path + name).c_str());
        rmdir(path.c_str());
    }
};

void FillKeys(uikit::UserDefaults& defaults)
{
    for (int i = 0; i < 1000; ++i)
        defaults.SetInteger("Player.Setting." + std::to_string(i), i * 7);
}

void BM_PreferencesSynchronize1000Keys(benchmark::State& state)
{
    Folder folder;
    uikit::UserDefaults defaults(folder.path, "prefs");
    FillKeys(defaults);
    int64_t round = 0;
    for (auto _ : state)
    {
        defaults.SetInteger("Player.Setting.0", ++round);  // a change, so the store is written
        if (!defaults.Synchronize())
            state.SkipWithError("synchronize failed");
    }
}
BENCHMARK(BM_PreferencesSynchronize1000Keys)->Unit(benchmark::kMicrosecond);

void BM_BareWriteFsyncRename1000Keys(benchmark::State& state)
{
    Folder folder;
    uikit::UserDefaults source("", "");
    FillKeys(source);
    std::string bytes;
    // The keys are encoded once, before the loop, so the timing covers the file calls alone.
    uikit::EncodePropertyList(source.DictionaryRepresentation(), bytes);
    const std::string file = folder.path + "/bare.plist";
    const std::string temporary = file + ".tmp";
    for (auto _ : state)
    {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // A short write counts as a failure too. The fsync comes before the rename so that the
        // final name never points to contents that have not reached the disk.
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0)
            state.SkipWithError("write failed");
        close(fd);
        rename(temporary.c_str(), file.c_str());
        // The rename is a change to the folder, so the folder needs an fsync of its own to make it
        // durable.
        const int dir = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fsync(dir);
        close(dir);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_BareWriteFsyncRename1000Keys)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    SetSystemVersionFlags("10.0");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The preload manager is released while the main thread is still attached to the memory
    // manager; detaching comes last.
    ReleasePreloadManager();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
