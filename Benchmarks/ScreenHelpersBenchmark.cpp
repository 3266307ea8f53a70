// The screens' text helpers, against their peer measured in the same run:
// - the equipment info text (`EquipmentInfoText::SetCurrentText`) of 1,000 owned pieces written
//   into a kit label: each piece found by its key, its carried stats' lines (language texts of the
//   stat names, the current totals with the growth bonus), the skill header and a line per skill
//   it carries (the description's language text with its two base amounts placed), closed, made a
//   managed string and set as the label's text. The peer builds the same lines as UTF-8 with
//   std::string appends from the same parts read beforehand (the names, totals, description texts
//   and amounts), the placeholders replaced by std::string::replace; goal: at most 4x. Every
//   piece's text is compared with the peer's before timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/DetailPanels/EquipmentInfoText.h"
#include "Kits/Unicode/Utf.h"

namespace ScreenHelpersBench
{
constexpr int32_t kPieces = 1000;
// Equipment 210001 grows by profile growth_1_1 (stats A and C take the bonus).
constexpr int32_t kEquipment = 210001;
// Pool rows 206002 (skill 310501, level 1) and 206005 (310511, level 1); 206003 (310501, level 2).
constexpr int32_t kPools[] = {206002, 206005, 206003};
const char* const kStatNames[5] = {"Attack", "Defence", "Speed", "Focus", "Luck"};

// What the peer builds a piece's text from, read before timing.
struct PeerSkill
{
    std::string description;  // the language text, placeholders in place
    std::string first, second;
};
struct PeerPiece
{
    int64_t totals[5] = {};
    std::vector<PeerSkill> skills;
};

struct Pieces
{
    cv::Array<System::String*>* keys = nullptr;
    NGUI::UILabel* label = nullptr;
    std::vector<PeerPiece> peer;
    std::vector<uint32_t> handles;
};
Pieces s_Pieces;

std::string Utf8(cv::Str text)
{
    return text.IsNull() ? std::string() : unicode::Utf8Of(std::u16string_view(text.Chars(), static_cast<size_t>(text.Length())));
}

int64_t Whole(float value) { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; }

void Prepare()
{
    Pieces& s = s_Pieces;
    for (int32_t stat = 0; stat < 5; ++stat)
        Game::Localization::SetOverride(cv::Str(("stat_name_" + std::to_string(stat + 1)).c_str()), cv::Str(kStatNames[stat]));
    Game::Localization::SetOverride(CV_LIT(u"310501_effect"), CV_LIT(u"Guard raised by {0}, then by {1} more"));
    Game::Localization::SetOverride(CV_LIT(u"310511_effect"), CV_LIT(u"Swift strike for {0}"));
    GameObject* managerObject = MakeChild("GameSceneManager", nullptr, Vector3f(0, 0, 0));
    Game::GameSceneManager::SetInstance(AddKitScript<Game::GameSceneManager>(managerObject));
    s.label = AddKitScript<NGUI::UILabel>(MakeChild("InfoText", nullptr, Vector3f(0, 0, 0)));
    s.handles.push_back(cv::NewStrongHandle(s.label));

    Game::UserStorage* storage = Game::UserStorage::get_Instance();
    storage->Clear();
    Game::BattleCalc* calc = Game::BattleCalc::get_Instance();
    s.keys = cv::Array<System::String*>::New(kPieces);
    s.handles.push_back(cv::NewStrongHandle(s.keys));
    for (int32_t i = 0; i < kPieces; ++i)
    {
        auto* piece = cv::New<Game::DataEntry>(1, kEquipment, 1 + i % 10, false);
        Game::DataEntryValue* value = piece->value;
        value->statA = 100 + i % 50;
        value->statB = i % 3 == 0 ? 0 : 50;
        value->statC = i % 4;
        value->statD = 20 * (i % 5);
        value->statE = 7;
        value->option1Id = kPools[i % 3];
        value->option2Id = i % 2 == 0 ? kPools[(i + 1) % 3] : 0;
        piece->RebuildOptions();
        if (storage->AddEntry(piece, false, false) == 0)
            std::abort();
        (*s.keys)[i] = cv::Str(std::to_string(value->uid).c_str()).Get();

        PeerPiece peer;
        const float totals[5] = {piece->GetTotalStatA(), piece->GetTotalStatB(), piece->GetTotalStatC(),
                                 piece->GetTotalStatD(), piece->GetTotalStatE()};
        for (int32_t stat = 0; stat < 5; ++stat)
            peer.totals[stat] = totals[stat] > 0 ? Whole(totals[stat]) : -1;
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            Game::EquipmentSkillOption* option = piece->GetOption(slot);
            if (option == nullptr || option->skill == nullptr)
                continue;
            const cv::Str key((std::to_string(option->skill->id) + "_effect").c_str());
            peer.skills.push_back({Utf8(Game::Localization::Get(key)),
                                   std::to_string(calc->GetBaseValue(option->skill, option->skillLevel, 1)),
                                   std::to_string(calc->GetBaseValue(option->skill, option->skillLevel, 2))});
        }
        s.peer.push_back(std::move(peer));
    }
}

// The same lines as the helper writes, from the parts read beforehand.
std::string PeerText(const PeerPiece& piece)
{
    std::string text;
    bool any = false;
    for (int32_t stat = 0; stat < 5; ++stat)
    {
        if (piece.totals[stat] < 0)
            continue;
        any = true;
        text += kStatNames[stat];
        text += " ";
        text += "[ffffff]";
        text += std::to_string(piece.totals[stat]);
        text += "[-]\n";
    }
    if (any)
        text += "\n";
    text += "[ffd200]";
    text += "[9ae6ff]";
    for (const PeerSkill& skill : piece.skills)
    {
        std::string line = skill.description;
        const size_t second = line.find("{1}");
        if (second != std::string::npos)
            line.replace(second, 3, skill.second);
        const size_t first = line.find("{0}");
        if (first != std::string::npos)
            line.replace(first, 3, skill.first);
        text += line;
        text += "\n";
    }
    text += "[-]";
    return text;
}

bool HelperMatchesPeer()
{
    Pieces& s = s_Pieces;
    for (int32_t i = 0; i < kPieces; ++i)
    {
        s.label->set_text(cv::Str());
        Game::EquipmentInfoText::SetCurrentText(cv::Str((*s.keys)[i]), s.label);
        const std::string written = Utf8(s.label->get_text());
        const std::string peer = PeerText(s.peer[size_t(i)]);
        if (written != peer)
        {
            std::fprintf(stderr, "ScreenHelpersBenchmark: piece %d wrote\n%s\nagainst the peer's\n%s\n", i, written.c_str(),
                         peer.c_str());
            return false;
        }
    }
    return true;
}

void BM_EquipmentInfoText1000Pieces(benchmark::State& state)
{
    Pieces& s = s_Pieces;
    for (auto _ : state)
        for (int32_t i = 0; i < kPieces; ++i)
            Game::EquipmentInfoText::SetCurrentText(cv::Str((*s.keys)[i]), s.label);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPieces);
}
BENCHMARK(BM_EquipmentInfoText1000Pieces)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainStringAppends1000Pieces(benchmark::State& state)
{
    Pieces& s = s_Pieces;
    for (auto _ : state)
        for (const PeerPiece& piece : s.peer)
        {
            std::string text = PeerText(piece);
            benchmark::DoNotOptimize(text.data());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPieces);
}
BENCHMARK(BM_PlainStringAppends1000Pieces)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunScreenHelpers(int argc, char** argv)
{
    if (!HelperMatchesPeer())
        return 1;
    return RunInterleavedComparisons("ScreenHelpersBenchmark", argc, argv,
                                     {{"BM_EquipmentInfoText1000Pieces", "BM_PlainStringAppends1000Pieces"}});
}
}  // namespace ScreenHelpersBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"ScreenHelpersBenchmark"};
    setup.prepare = &ScreenHelpersBench::Prepare;
    setup.run = &ScreenHelpersBench::RunScreenHelpers;
    return RunGameBenchmarks(argc, argv, setup);
}
