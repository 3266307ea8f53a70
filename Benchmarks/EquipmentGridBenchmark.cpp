// The equipment upgrade screen's material list: 1,000 owned pieces of kind 1 (one equipment
// level, a mix of slots, rarities and marks, so that about a tenth match the base) selected by
// `DetailTabScreen::SelectEntries` with the material filter (each piece's level, slot, rarity, mark
// and record flag compared with the base's, the base itself left out) and laid out by
// `CellCountFor`. The peer in the same run is a plain filter of the same pieces by a key computed
// beforehand (one integer of level, slot, rarity and flag; the mark as a flag) followed by
// std::sort of the kept pieces by that key and their index, over a plain array; goal: at most 3x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"

namespace
{
constexpr int32_t kPieces = 1000;
// Level-10 pieces of rarity 1 and 2 in two slots (equipment rows of the shipped table).
constexpr int32_t kEquipmentIds[] = {210211, 210212, 210216, 210256, 210257};

int64_t s_Base = 0;
int32_t s_Matching = 0;

void Prepare()
{
    Game::UserStorage* storage = Game::UserStorage::get_Instance();
    storage->Clear();
    std::mt19937 random(174);
    s_Base = storage->Create(1, kEquipmentIds[0], 1, 0, 10, 0, 3, 0, 0, 0, 0, 0, false);
    Game::DataEntry* base = storage->GetOrNull(s_Base);
    if (base == nullptr)
        std::abort();
    for (int32_t i = 0; i < kPieces; ++i)
    {
        const int32_t id = kEquipmentIds[random() % 5];
        const int64_t uid = storage->Create(1, id, 1 + static_cast<int32_t>(random() % 10), 0, 10, 0, 3, 0, 0, 0, 0, 0, false);
        Game::DataEntry* piece = storage->GetOrNull(uid);
        if (piece == nullptr)
            std::abort();
        if (random() % 4 == 0)
            piece->SetFirstMark(1);
        s_Matching += Game::DetailTabScreen::IsMaterialFor(base, piece) ? 1 : 0;
    }
}

void BM_MaterialFilterGrid(benchmark::State& state)
{
    Game::UserStorage* storage = Game::UserStorage::get_Instance();
    Game::DataEntry* base = storage->GetOrNull(s_Base);
    int32_t shown = 0, cells = 0;
    for (auto _ : state)
    {
        cv::List<Game::DataEntry*>* entries = Game::DetailTabScreen::SelectEntries(storage->GetListForKind(1), s_Base, base);
        shown = entries->get_Count();
        cells = Game::DetailTabScreen::CellCountFor(shown);
        benchmark::DoNotOptimize(entries->_items);
        benchmark::DoNotOptimize(cells);
    }
    if (shown != s_Matching || cells < shown)
        state.SkipWithError("the filter kept other pieces than the materials");
}
BENCHMARK(BM_MaterialFilterGrid)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

struct KeyedPiece
{
    int32_t key;
    bool marked;
    int32_t index;
    Game::DataEntry* piece;
};

int32_t KeyOf(Game::DataEntry* piece)
{
    return ((piece->GetSecondValue() * 64 + piece->get_Type()) * 8 + piece->get_Second()->rarity) * 4 +
           piece->get_Second()->flag;
}

void BM_PeerFilterAndSortByPrecomputedKey(benchmark::State& state)
{
    Game::UserStorage* storage = Game::UserStorage::get_Instance();
    std::vector<KeyedPiece> base;
    int32_t index = 0;
    for (Game::DataEntry* piece : *storage->GetListForKind(1))
        base.push_back({KeyOf(piece), piece->GetFirstMark() > 0, index++, piece});
    const int32_t wanted = KeyOf(storage->GetOrNull(s_Base));
    std::vector<KeyedPiece> work;
    work.reserve(base.size());
    for (auto _ : state)
    {
        work.clear();
        for (const KeyedPiece& p : base)
            if (p.key == wanted && !p.marked && p.piece->GetUidIfValid() != s_Base)
                work.push_back(p);
        std::sort(work.begin(), work.end(), [](const KeyedPiece& a, const KeyedPiece& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
        benchmark::DoNotOptimize(work.data());
    }
    if (static_cast<int32_t>(work.size()) != s_Matching)
        state.SkipWithError("the peer kept other pieces");
}
BENCHMARK(BM_PeerFilterAndSortByPrecomputedKey)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunEquipmentGrid(int argc, char** argv)
{
    return RunInterleavedComparisons("EquipmentGridBenchmark", argc, argv,
                                     {{"BM_MaterialFilterGrid", "BM_PeerFilterAndSortByPrecomputedKey"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"EquipmentGridBenchmark", nullptr, nullptr, &Prepare, &RunEquipmentGrid});
}
