// The menu screen manager's detail panel re-opened, against its peer in the same run:
// - MenuScreenManager.OpenPanel of an equipment piece (list 1, normal mode: five stats, the level,
//   the lock badge, two buttons of the row and two of the column) in a slot whose panel is already
//   made, after closing it; goal: at most 3 times the peer, which hides the panel and writes the
//   same texts, sprite names, colours, button states and places directly on the panel's widgets
//   (the texts made once beforehand) and shows it again.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/EngineTests/Tests/DetailPanelPrefab.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace UiPanelBench
{
namespace Parts = Game::MenuParts;

struct State
{
    Game::MenuScreenManager* menus = nullptr;
    VexraEngine::Transform* panel = nullptr;
    int64_t piece = 0;
    // What the open writes, read back once for the peer.
    std::vector<std::pair<NGUI::UILabel*, cv::Str>> texts;
    std::vector<std::pair<NGUI::UISprite*, cv::Str>> sprites;
    std::vector<std::pair<VexraEngine::GameObject*, bool>> shown;
    std::vector<std::pair<VexraEngine::Transform*, Vector3f>> places;
    NGUI::UISprite* tint = nullptr;
    ColorRGBAf tintColour;
    NGUI::UISprite* dimmer = nullptr;
    std::vector<uint32_t> handles;
};
State& Bench()
{
    static State state;
    return state;
}

// The panel as the game bundle's prefab lays it out, made under the manager as its first open
// would have made it.
VexraEngine::Transform* MakePanel(VexraEngine::Transform* parent)
{
    VexraEngine::GameObject* root = DetailPanelPrefab::Make(parent);
    root->AddComponent<Game::ObjectTag>();
    return root->get_transform();
}

void CollectWidgets(State& state, VexraEngine::Transform* at)
{
    for (int32_t i = 0; i < at->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = at->GetChild(i);
        // The buttons the open shows or hides (and places), the badge and the divider.
        const cv::Str parent = at->get_gameObject()->get_name();
        const cv::Str name = child->get_gameObject()->get_name();
        if (parent == "ActionRow" || parent == "SideColumn" || name == "LockBadge" || name == "Divider")
        {
            state.shown.emplace_back(child->get_gameObject(), child->get_gameObject()->get_activeSelf());
            state.places.emplace_back(child, child->get_localPosition());
        }
        if (NGUI::UILabel* label = child->GetComponent<NGUI::UILabel>(); Parts::IsLive(label))
            state.texts.emplace_back(label, label->get_text());
        if (NGUI::UISprite* sprite = child->GetComponent<NGUI::UISprite>(); Parts::IsLive(sprite))
            state.sprites.emplace_back(sprite, sprite->get_spriteName());
        CollectWidgets(state, child);
    }
}

void Prepare()
{
    State& state = Bench();
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(cv::Str("MenuScreenManager"));
    object->AddComponent<VexraEngine::BoxCollider>();
    state.menus = object->AddComponent<Game::MenuScreenManager>();
    state.panel = MakePanel(object->get_transform());
    (*state.menus->Panels())[0] = state.panel;
    state.piece = Game::UserStorage::get_Instance()->Create(1, 210003, 3, 0, 12, 4, 3, 2, 1, 0, 0, 0, false);
    state.menus->OpenPanel(0, state.piece, nullptr, 0, false);
    CollectWidgets(state, state.panel);
    state.tint = Parts::Sprite(state.panel, Parts::kTint);
    state.tintColour = state.tint->get_color();
    state.dimmer = Parts::Sprite(state.panel, Parts::kDimmer);
    for (auto& [label, text] : state.texts)
        state.handles.push_back(cv::NewStrongHandle(text.Get()));
    for (auto& [sprite, name] : state.sprites)
        state.handles.push_back(cv::NewStrongHandle(name.Get()));
}

void BM_ReopenDetailPanel(benchmark::State& run)
{
    State& state = Bench();
    for (auto _ : run)
    {
        state.menus->ClosePanelAt(0);
        state.menus->OpenPanel(0, state.piece, nullptr, 0, false);
    }
    if (!state.menus->IsPanelActive(0) || cv::Str::IsNullOrEmpty(Parts::Label(state.panel, Parts::kName)->get_text()))
        run.SkipWithError("the panel was not filled");
}
BENCHMARK(BM_ReopenDetailPanel);

void BM_PeerSetPanelWidgets(benchmark::State& run)
{
    State& state = Bench();
    VexraEngine::GameObject* root = state.panel->get_gameObject();
    for (auto _ : run)
    {
        root->SetActive(false);
        for (auto& [object, shown] : state.shown)
            object->SetActive(shown);
        for (auto& [label, text] : state.texts)
            label->set_text(text);
        for (auto& [sprite, name] : state.sprites)
            sprite->set_spriteName(name);
        for (auto& [transform, place] : state.places)
            transform->set_localPosition(place);
        state.tint->set_color(state.tintColour);
        state.dimmer->set_alpha(0.1f);
        root->SetActive(true);
    }
}
BENCHMARK(BM_PeerSetPanelWidgets);
}  // namespace UiPanelBench

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"UiPanelBenchmark"};
    setup.prepare = &UiPanelBench::Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
