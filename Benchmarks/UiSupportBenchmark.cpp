// The screens' support lookups, each against its peer in the same run:
// - Localization.Get over a table of 3,000 keys (two languages, the second current), every key in
//   turn; goal: at most 2 times the peer, a lookup of the same UTF-16 keys in a cv::Dictionary
//   filled with the same texts.
// - EventDelegate.Execute of a list of four by-name entries (a behaviour's four parameterless
//   methods, resolved on the first run); goal: at most 3 times the peer, invoking four
//   cv::Delegates bound to the same methods.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"

namespace UiSupportBench
{
// Times two lookup paths of the UI code, text by key and callbacks by method name, each next to a
// plain container or delegate doing equal work. Prepare fills one shared State with the text
// table, the key list, the peer dictionary, the callback entries and the bound delegates. The
// benchmark bodies only read that state, apart from the counters that the callbacks raise. Prepare
// therefore has to run before them, and the class registration before Prepare, which adds a
// Counters component.
class Counters final : public VexraEngine::MonoBehaviour
{
public:
    int32_t a = 0, b = 0, c = 0, d = 0;
    void TapA() { ++a; }
    void TapB() { ++b; }
    void TapC() { ++c; }
    void TapD() { ++d; }
    CV_CLASS(Counters, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(a, b, c, d), CV_METHODS(TapA, TapB, TapC, TapD));
};

constexpr int32_t kKeys = 3000;

struct State
{
    // Both lookups walk this same list, so they hash and compare equal key texts in the same
    // order.
    std::vector<cv::Str> keys;
    cv::Dictionary<cv::Str, cv::Str>* peer = nullptr;
    NGUI::EventDelegate::List* entries = nullptr;
    cv::Delegate<void()>* delegates[4] = {};
    Counters* counters = nullptr;
    // Strong handles for the managed objects that State points to from native memory; they are
    // kept for the whole run.
    std::vector<uint32_t> handles;
};
State& Bench()
{
    static State state;
    return state;
}

void Prepare()
{
    State& state = Bench();
    std::string table = "KEY,en,ja\n";
    state.peer = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    state.handles.push_back(cv::NewStrongHandle(state.peer));
    for (int32_t i = 0; i < kKeys; ++i)
    {
        const std::string key = "screen_text_" + std::to_string(i);
        const std::string second = "Second text number " + std::to_string(i);
        // For i = 7 the row is "screen_text_7,First text 7,Second text number 7". No field holds a
        // comma, so the columns stay in line with the header.
        table += key + ",First text " + std::to_string(i) + "," + second + "\n";
        state.keys.push_back(cv::Str(key.c_str()));
        // The peer stores the "ja" column's text, so both lookups of a key should end at the same
        // string.
        state.peer->set_Item(state.keys.back(), cv::Str(second.c_str()));
    }
    for (const cv::Str& key : state.keys)
        state.handles.push_back(cv::NewStrongHandle(key.Get()));
    Game::Localization::ReadTable(cv::Str(table.c_str()));
    // Selects the header's last column, the one copied into the peer.
    Game::Localization::SetLanguage(cv::Str("ja"));

    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(cv::Str("Counters"));
    state.counters = object->AddComponent<Counters>();
    state.entries = cv::New<NGUI::EventDelegate::List>();
    state.handles.push_back(cv::NewStrongHandle(state.entries));
    // These strings must match the method names listed in CV_METHODS, since the entries find their
    // targets by name.
    for (const char* name : {"TapA", "TapB", "TapC", "TapD"})
        state.entries->Add(NGUI::EventDelegate::New(state.counters, cv::Str(name)));
    // Bound to the same instance as the entries, so both benchmarks raise the same four counters.
    state.delegates[0] = cv::Bind<&Counters::TapA>(state.counters);
    state.delegates[1] = cv::Bind<&Counters::TapB>(state.counters);
    state.delegates[2] = cv::Bind<&Counters::TapC>(state.counters);
    state.delegates[3] = cv::Bind<&Counters::TapD>(state.counters);
    for (auto* d : state.delegates)
        state.handles.push_back(cv::NewStrongHandle(d));
}

void BM_LocalizationGet3000Keys(benchmark::State& run)
{
    State& state = Bench();
    int32_t i = 0;
    for (auto _ : run)
    {
        benchmark::DoNotOptimize(Game::Localization::Get(state.keys[static_cast<size_t>(i)]).Get());
        // Wraps by comparison, so 2999 is followed by 0 and the index stays inside the list
        // without a division in the timed loop.
        i = i + 1 == kKeys ? 0 : i + 1;
    }
}
BENCHMARK(BM_LocalizationGet3000Keys);

void BM_PeerDictionaryLookup3000Keys(benchmark::State& run)
{
    State& state = Bench();
    int32_t i = 0;
    cv::Str text;
    for (auto _ : run)
    {
        state.peer->TryGetValue(state.keys[static_cast<size_t>(i)], text);
        benchmark::DoNotOptimize(text.Get());
        i = i + 1 == kKeys ? 0 : i + 1;
    }
}
BENCHMARK(BM_PeerDictionaryLookup3000Keys);

void BM_EventDelegateExecuteFourByName(benchmark::State& run)
{
    State& state = Bench();
    for (auto _ : run)
        NGUI::EventDelegate::Execute(state.entries);
    // A full pass adds one to each counter, so the first and last stay equal however many passes
    // ran, the peer's included.
    if (state.counters->a == 0 || state.counters->d != state.counters->a)
        run.SkipWithError("the entries did not run");
}
BENCHMARK(BM_EventDelegateExecuteFourByName);

void BM_PeerFourDelegates(benchmark::State& run)
{
    State& state = Bench();
    // One iteration is all four calls, matching one Execute of the four-entry list.
    for (auto _ : run)
        for (auto* d : state.delegates)
            d->Invoke();
}
BENCHMARK(BM_PeerFourDelegates);

void RegisterClasses(cv::Image* image)
{
    // Counters belongs to this benchmark alone, so it is registered on top of the shared classes.
    RegisterGameBenchmarkClasses(image);
    cv::RegisterClass<Counters>(image);
}
}  // namespace UiSupportBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"UiSupportBenchmark"};
    setup.registerGame = &UiSupportBench::RegisterClasses;
    setup.prepare = &UiSupportBench::Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
