// The per-frame time and input stages with the default axes, and 1,000 axis reads by name, against
// the same number of lookups in a hash map of strings to floats (the peer, measured in this run);
// the aim is at most twice the peer's time. The shell's per-frame input work: a controller poll of
// four extended gamepads into the input manager and the per-frame sensor copy, each against
// copying the same records with memcpy (aim: within 20 times, they run every frame); and the
// keyboard's emoji filter over 10,000 characters of mixed text.
#include <benchmark/benchmark.h>

#include <cstring>

#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Classes/GameControllers.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/MotionSensors.h"
#include "Kits/UIKit/GameController.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Platform/InputState.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"

namespace
{
constexpr int kLookups = 1000;

// The names scripts ask for, cycling through the default axes.
std::vector<core::string> AxisNames()
{
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Jump", "Mouse X", "Mouse ScrollWheel", "Submit"};
    std::vector<core::string> result;
    for (int i = 0; i < kLookups; ++i)
        result.emplace_back(names[i % 7]);
    return result;
}

double s_Now = 0.0;
double Clock() { return s_Now; }

void BM_TimeAndInputStagesWithAxisReads(benchmark::State& state)
{
    TimeManager& time = GetTimeManager();
    InputManager& input = GetInputManager();
    const std::vector<core::string> names = AxisNames();
    for (auto _ : state)
    {
        s_Now += 1.0 / 60.0;
        time.Update();
        input.ProcessInput();
        float sum = 0.0f;
        for (const core::string& name : names)
            sum += input.GetAxis(name);
        benchmark::DoNotOptimize(sum);
        input.InputEndFrame();
    }
}
BENCHMARK(BM_TimeAndInputStagesWithAxisReads)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerHashMapLookups(benchmark::State& state)
{
    std::unordered_map<std::string, float> axes;
    for (const InputAxis& axis : GetInputManager().GetAxes())
        axes[axis.GetName().c_str()] = axis.value;
    std::vector<std::string> names;
    for (const core::string& name : AxisNames())
        names.emplace_back(name.c_str());
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const std::string& name : names)
            sum += axes.find(name)->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PeerHashMapLookups)->Repetitions(9)->ReportAggregatesOnly(true);

constexpr int kGamepads = 4;

void ConnectGamepads()
{
    if (!uikit::GetGameControllers().empty())
        return;
    for (int i = 0; i < kGamepads; ++i)
    {
        uikit::GameController* pad = uikit::ConnectGameController(uikit::GameController::Extended("Pad"));
        pad->extended->leftX = 0.5f;
        pad->extended->buttons[uikit::kButtonA] = {1.0f, true};
    }
}

void BM_ControllerPollFourGamepads(benchmark::State& state)
{
    ConnectGamepads();
    for (auto _ : state)
        IOSUpdateJoystickData();
    benchmark::DoNotOptimize(GetInputManager().GetJoystickAxis(1, 0));
}
BENCHMARK(BM_ControllerPollFourGamepads)->Repetitions(9)->ReportAggregatesOnly(true);

// The same records copied: each gamepad's profile in, its 16 buttons and 16 axes out, and the
// aggregate's 17 key states.
void BM_PeerMemcpyControllerRecords(benchmark::State& state)
{
    ConnectGamepads();
    uikit::ExtendedGamepad in[kGamepads];
    bool keys[kGamepads * 16 + 17];
    float axes[kGamepads][16];
    for (auto _ : state)
    {
        for (int i = 0; i < kGamepads; ++i)
        {
            std::memcpy(&in[i], &*uikit::GetGameControllers()[static_cast<size_t>(i)]->extended, sizeof(in[i]));
            for (int b = 0; b < uikit::kControllerButtonCount; ++b)
            {
                keys[i * 16 + b] = in[i].buttons[b].pressed;
                axes[i][b] = in[i].buttons[b].value;
            }
        }
        std::memset(keys + kGamepads * 16, 1, 17);
        benchmark::DoNotOptimize(keys);
        benchmark::DoNotOptimize(axes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeerMemcpyControllerRecords)->Repetitions(9)->ReportAggregatesOnly(true);

int32_t LandscapeLeft()
{
    return 4;
}

void BM_SensorCopyPerFrame(benchmark::State& state)
{
    SetContentOrientationSource(LandscapeLeft);
    for (auto _ : state)
    {
        IOSUpdateGyroData();
        MotionState copy = GetMotionState();
        benchmark::DoNotOptimize(copy);
    }
    SetContentOrientationSource(nullptr);
}
BENCHMARK(BM_SensorCopyPerFrame)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerMemcpySensorRecords(benchmark::State& state)
{
    MotionState source{};
    MotionState target;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        std::memcpy(&target, &source, sizeof(target));
        MotionState copy = target;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_PeerMemcpySensorRecords)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EmojiFilter10000Characters(benchmark::State& state)
{
    // Latin, accented, CJK and supplementary letters, no emoji: the filter walks all of it.
    const std::string pieces[] = {"Hello ", "e\xCC\x81t\xC3\xA9 ", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\xA0\x80\x80"};
    std::string text;
    size_t characters = 0;
    for (size_t i = 0; characters < 10000; ++i)
    {
        const std::string& p = pieces[i % 4];
        text += p;
        characters += Utf8ToUtf16(p).size();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ContainsEmoji(std::string_view(text)));
}
BENCHMARK(BM_EmojiFilter10000Characters);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InputManager::InitializeClass();
    TimeManager::SetClock(&Clock);
    TimeManager* time = Object::Produce<TimeManager>();
    InputManager* input = Object::Produce<InputManager>();
    SetGameManager(kTimeManager, time);
    SetGameManager(kInputManager, input);

    const int result = RunInterleavedComparisons("InputBenchmark", argc, argv,
                                                 {{"BM_TimeAndInputStagesWithAxisReads", "BM_PeerHashMapLookups"},
                                                  {"BM_ControllerPollFourGamepads", "BM_PeerMemcpyControllerRecords"},
                                                  {"BM_SensorCopyPerFrame", "BM_PeerMemcpySensorRecords"}});
    uikit::ResetGameControllers();

    SetGameManager(kTimeManager, nullptr);
    SetGameManager(kInputManager, nullptr);
    Object::Delete(input);
    Object::Delete(time);
    InputManager::CleanupClass();
    Object::CleanupObjectModel();
    TypeRegistryCleanup();
    GetMemoryManager().DetachThread();
    return result;
}
