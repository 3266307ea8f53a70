// The unit detail's status tab refreshed for a unit: popup 2's screen over a complete unit of the
// master data (character 100002, band 3, level 40), its eight stat rows made once, each refresh
// computing the unit's statistics once and writing the eight value labels (the two gauges' rows
// "a / b"), turning the rows whose text changed cyan, the three growth stat labels and the unspent
// points' label, then the rows back to white (as a pending allocation's end does). The unit's
// first allocation alternates between two values, so that every refresh changes rows. The peer in
// the same run sets the same twelve labels to the same texts (made beforehand for both states) and
// the same colours directly; goal: at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
using Game::UnitDetailScreen;

constexpr int32_t kLabels = UnitDetailScreen::kStatRows + 4;

struct DetailScene
{
    UnitDetailScreen* screen = nullptr;
    Game::CharacterUnitModel* unit = nullptr;
    // The labels the refresh writes (eight rows, three growth stats, the points) and, for the peer,
    // their texts in the two states of the alternating allocation.
    NGUI::UILabel* labels[kLabels] = {};
    cv::Array<cv::Str>* texts[2] = {};
    bool changed[2][UnitDetailScreen::kStatRows] = {};
};
DetailScene* s_Scene = nullptr;

VexraEngine::GameObject* Managed(GameObject* go)
{
    return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(go));
}

void Prepare()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    s_Scene = new DetailScene();
    DetailScene& scene = *s_Scene;
    scene.unit = Game::CharacterUnitModel::Create(7001, 100002, 0, 0, 3, 0);
    if (scene.unit == nullptr)
        return;
    Game::UnitRosterManager::get_Instance()->AddUnit(scene.unit, false);
    scene.unit->get_UnitData()->level = 40;
    scene.unit->get_UnitData()->growthPoints = 6;

    GameObject* row = MakeChild("StatRow", nullptr, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Value", row, Vector3f(0, 0, 0)));
    AddKitScript<NGUI::UILabel>(MakeChild("Name", row, Vector3f(0, 0, 0)));
    MakeChild("Back", row, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UISprite>(MakeChild("Icon", row, Vector3f(0, 0, 0)));
    GameObject* popup = MakeChild("Popup2", nullptr, Vector3f(0, 0, 0));
    GameObject* status = MakeChild("StatusPage", popup, Vector3f(0, 0, 0));
    MakeChild("SkillPage", popup, Vector3f(0, 0, 0));
    MakeChild("EquipmentPage", popup, Vector3f(0, 0, 0));
    MakeChild("StatGrid", status, Vector3f(0, 0, 0));
    GameObject* growth = MakeChild("GrowthStats", status, Vector3f(0, 0, 0));
    for (const char* name : {"Stat1", "Stat2", "Stat3"})
        AddKitScript<NGUI::UILabel>(MakeChild("Value", MakeChild(name, growth, Vector3f(0, 0, 0)), Vector3f(0, 0, 0)));
    GameObject* badge = MakeChild("GrowthBadge", status, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Points", MakeChild("Back", badge, Vector3f(0, 0, 0)), Vector3f(0, 0, 0)));
    scene.screen = AddKitScript<UnitDetailScreen>(popup);
    cv::NewStrongHandle(scene.screen);
    scene.screen->statRowPrefab = Managed(row);
    scene.screen->Initialise();
    scene.screen->unit = scene.unit;
    scene.screen->RefreshStats(false, false);

    // The labels in the refresh's order, and their texts in both states.
    VexraEngine::Transform* rows = scene.screen->statGrid;
    for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
        scene.labels[i] = rows->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>();
    for (int32_t k = 0; k < 3; ++k)
        scene.labels[UnitDetailScreen::kStatRows + k] =
            scene.screen->growthStats->GetChild(k)->GetChild(0)->GetComponent<NGUI::UILabel>();
    scene.labels[kLabels - 1] = scene.screen->growthBadge->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>();
    for (int32_t state = 0; state < 2; ++state)
    {
        scene.unit->get_UnitData()->allocated1 = state * 5;
        scene.screen->RefreshStats(false, false);
        scene.texts[state] = cv::Array<cv::Str>::New(kLabels);
        cv::NewStrongHandle(scene.texts[state]);
        for (int32_t i = 0; i < kLabels; ++i)
            (*scene.texts[state])[i] = scene.labels[i]->get_text();
    }
    for (int32_t state = 0; state < 2; ++state)
        for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
            scene.changed[state][i] = (*scene.texts[state])[i] != (*scene.texts[1 - state])[i];
}

void BM_StatusTabRefresh(benchmark::State& state)
{
    DetailScene& scene = *s_Scene;
    if (scene.unit == nullptr)
    {
        state.SkipWithError("no unit of character 100002");
        return;
    }
    int32_t flip = 0;
    for (auto _ : state)
    {
        flip = 1 - flip;
        scene.unit->get_UnitData()->allocated1 = flip * 5;
        scene.screen->RefreshStats(true, false);
        scene.screen->ClearPending();
    }
    // The refresh wrote the texts the peer writes.
    for (int32_t i = 0; i < kLabels; ++i)
        if (scene.labels[i]->get_text() != (*scene.texts[flip])[i])
            state.SkipWithError("the refresh's texts differ from the peer's");
}
BENCHMARK(BM_StatusTabRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerSetLabelsAndColours(benchmark::State& state)
{
    DetailScene& scene = *s_Scene;
    const ColorRGBAf cyan(0.0f, 1.0f, 1.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t flip = 0;
    for (auto _ : state)
    {
        flip = 1 - flip;
        cv::Array<cv::Str>& texts = *scene.texts[flip];
        for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
        {
            if (scene.changed[flip][i])
                scene.labels[i]->set_color(cyan);
            scene.labels[i]->set_text(texts[i]);
        }
        for (int32_t i = UnitDetailScreen::kStatRows; i < kLabels; ++i)
            scene.labels[i]->set_text(texts[i]);
        for (int32_t i = 0; i < UnitDetailScreen::kStatRows; ++i)
            scene.labels[i]->set_color(white);
    }
}
BENCHMARK(BM_PeerSetLabelsAndColours)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunUnitDetail(int argc, char** argv)
{
    return RunInterleavedComparisons("UnitDetailBenchmark", argc, argv,
                                     {{"BM_StatusTabRefresh", "BM_PeerSetLabelsAndColours"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"UnitDetailBenchmark", nullptr, nullptr, &Prepare, &RunUnitDetail});
}
