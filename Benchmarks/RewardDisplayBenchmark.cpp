// The reward kind codes' name lookup against its peer in the same run: UiNameCode.FromName over the
// thirty kind names in turn; goal: at most 2 times the peer, a lookup of the same keys in a
// cv::Dictionary filled with the same codes.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Collections.h"

namespace RewardDisplayBench
{
constexpr int32_t kNames = sizeof(Game::MasterTexts::kKindCodes) / sizeof(Game::MasterTexts::kKindCodes[0]);

struct State
{
    // Copies of the names (not the table's own texts), as a reward's kind text arrives.
    std::vector<cv::Str> names;
    cv::Dictionary<cv::Str, int32_t>* peer = nullptr;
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
    state.peer = cv::New<cv::Dictionary<cv::Str, int32_t>>();
    state.handles.push_back(cv::NewStrongHandle(state.peer));
    for (int32_t i = 0; i < kNames; ++i)
    {
        const cv::Str table = Game::UiNameCode::ToName(Game::MasterTexts::kKindCodes[i]);
        state.names.push_back(cv::Str(cv::NewString(table.Chars(), table.Length())));
        state.handles.push_back(cv::NewStrongHandle(state.names.back().Get()));
        state.peer->set_Item(state.names.back(), Game::MasterTexts::kKindCodes[i]);
    }
    // The lookup's map is built on its first use, outside the loop.
    Game::UiNameCode::FromName(state.names[0]);
}

void BM_UiNameCodeFromName30Names(benchmark::State& run)
{
    State& state = Bench();
    int32_t i = 0;
    int64_t sum = 0;
    for (auto _ : run)
    {
        sum += Game::UiNameCode::FromName(state.names[static_cast<size_t>(i)]);
        i = i + 1 == kNames ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
    if (sum == 0)
        run.SkipWithError("no name was found");
}
BENCHMARK(BM_UiNameCodeFromName30Names);

void BM_PeerDictionaryLookup30Names(benchmark::State& run)
{
    State& state = Bench();
    int32_t i = 0;
    int64_t sum = 0;
    for (auto _ : run)
    {
        int32_t code = 0;
        state.peer->TryGetValue(state.names[static_cast<size_t>(i)], code);
        sum += code;
        i = i + 1 == kNames ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PeerDictionaryLookup30Names);
}  // namespace RewardDisplayBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"RewardDisplayBenchmark"};
    setup.prepare = &RewardDisplayBench::Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
