// The popup manager's activation with 30 popups registered: ActivatePopup of a layer-11 popup over
// 29 shown popups of lower layers (the closing walk over the records, the panel and the opening)
// and its ClosePopup, as one pair; goal: the activation at most 20 us.
// Its peer in the same run is the engine's own part of it, the root's SetActive(true) and
// SetActive(false) pair through the managed interface.
//
// The UI kit's panel rebuild: a panel of 200 sprites and 50 labels (20 characters each, glyphs of
// a fixed-metric source) with one sprite's colour changed a frame, rebuilt (sorted, filled into its
// two draw calls, given to their canvas renderers) and its canvas batched (the engine's will-render
// step and its job chain, on a recording device); goal: at most 1.5 times its peer, the canvas
// step alone over 250 canvas renderers holding the same meshes, one colour changed a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

namespace
{
constexpr int32_t kRecords = 30;
constexpr int32_t kMeasured = 12;

VexraEngine::Transform* MakePopupObject(int32_t id, NGUI::UIPanel** panelOut)
{
    GameObject* gameObject = CreateGameObject(("Popup" + std::to_string(id)).c_str());
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetScriptClass(NGUI::UIPanel::StaticClass());
    *panelOut = static_cast<NGUI::UIPanel*>(behaviour->GetInstance());
    return static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gameObject->GetTransform()));
}

// 30 records, all but the measured one shown on rising layers below its 11 (below it, so that its activation
// walks every record and closes none; shown records are never evicted from the cache).
void Prepare()
{
    // Signed in, so that the scenario restriction lets every activation through.
    Game::ServerSession::get_Instance()->SetPlayerId(7);
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    // The measured one last: a closed record registered earlier would be the one evicted.
    for (int32_t n = 1; n <= kRecords; ++n)
    {
        const int32_t id = n < kMeasured ? n : (n == kRecords ? kMeasured : n + 1);
        NGUI::UIPanel* panel = nullptr;
        VexraEngine::Transform* root = MakePopupObject(id, &panel);
        // Rising layers below 11, so that no activation closes one shown before it.
        const int32_t layer = id == kMeasured ? 11 : n - kRecords;
        popups->OpenPopup(id, 3, layer, root, panel, cv::Str("OnPopupOpen"), cv::Str("OnPopupClose"), true, 1);
        if (id != kMeasured)
            popups->ActivatePopup(id, 0);
    }
}

void BM_ActivateAndClosePopup(benchmark::State& state)
{
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(popups->ActivatePopup(kMeasured, 0));
        popups->ClosePopup(kMeasured, true);
    }
    state.counters["records"] = popups->records->get_Count();
    if (popups->records->get_Count() != kRecords || !popups->HasPopup(kMeasured))
        state.SkipWithError("the records are not all registered");
}
BENCHMARK(BM_ActivateAndClosePopup)->Unit(benchmark::kMicrosecond);

void BM_PeerRootSetActivePair(benchmark::State& state)
{
    VexraEngine::GameObject* root = Game::PopupManager::GetInstance()->GetRoot(kMeasured)->get_gameObject();
    for (auto _ : state)
    {
        root->SetActive(true);
        root->SetActive(false);
    }
}
BENCHMARK(BM_PeerRootSetActivePair)->Unit(benchmark::kMicrosecond);

// --- The panel rebuild -----------------------------------------------------------------------------

constexpr int32_t kSprites = 200;
constexpr int32_t kLabels = 50;

// A label drawn with a material of the benchmark's (no font: its glyphs come from the source below).
void RegisterUiKitBenchmarkClasses(cv::Image* image)
{
    Game::RegisterGameAssembly(image);
    cv::RegisterClass<BenchLabel>(image);
}

Vector3f GridPlace(int32_t i) { return Vector3f(-600.0f + 48.0f * static_cast<float>(i % 25), -380.0f + 40.0f * static_cast<float>(i / 25), 0); }

// Both scenes, made once: the kit's panel and the peer canvas of 250 renderers with its meshes.
struct RebuildScenes
{
    SpyGfxDevice device;
    NGUI::UIPanel* panel = nullptr;
    UI::Canvas* panelCanvas = nullptr;
    std::vector<NGUI::UISprite*> sprites;
    UI::Canvas* peerCanvas = nullptr;
    std::vector<UI::CanvasRenderer*> peers;
};
RebuildScenes* s_Rebuild = nullptr;

void PrepareRebuild()
{
    s_Rebuild = new RebuildScenes();
    RebuildScenes& scenes = *s_Rebuild;
    if (GetJobQueue() == nullptr)
        CreateJobQueue(1);
    SetGfxDevice(&scenes.device);
    NGUI::NGUIText::SetGlyphSource(&NoRequest, &FixedGlyph);
    Material* spriteMaterial = Object::Produce<Material>(MemLabel::Material);
    Material* textMaterial = Object::Produce<Material>(MemLabel::Material);
    auto* spriteWrapper = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(spriteMaterial));
    auto* textWrapper = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(textMaterial));

    GameObject* panelObject = MakeChild("Panel", nullptr, Vector3f(0, 0, 0));
    scenes.panelCanvas = static_cast<UI::Canvas*>(AddComponent(*panelObject, UI::Canvas::GetClassTypeStatic()));
    scenes.panel = AddKitScript<NGUI::UIPanel>(panelObject);
    auto* atlas = AddKitScript<NGUI::UIAtlas>(MakeChild("Atlas", nullptr, Vector3f(0, 0, 0)));
    atlas->material = spriteWrapper;
    atlas->textureWidth = atlas->textureHeight = 64;
    auto* data = cv::New<NGUI::UISpriteData>();
    data->name = cv::Str("icon");
    data->width = data->height = 32;
    atlas->spriteList->Add(data);
    for (int32_t i = 0; i < kSprites; ++i)
    {
        auto* sprite = AddKitScript<NGUI::UISprite>(MakeChild("Sprite", panelObject, GridPlace(i)));
        sprite->set_atlas(atlas);
        sprite->set_spriteName(cv::Str("icon"));
        sprite->SetDimensions(40, 32);
        sprite->set_depth(i % 4);
        scenes.panel->AddWidget(sprite);
        scenes.sprites.push_back(sprite);
    }
    for (int32_t i = 0; i < kLabels; ++i)
    {
        auto* label = AddKitScript<BenchLabel>(MakeChild("Label", panelObject, GridPlace(kSprites + i)));
        label->benchMaterial = textWrapper;
        label->set_fontSize(12);
        label->SetDimensions(160, 16);
        label->set_depth(10);
        label->set_text(cv::Str(("Label number " + std::to_string(1000000 + i)).c_str()));
        scenes.panel->AddWidget(label);
    }
    scenes.panel->Rebuild();

    // The peer: one renderer per widget, holding that widget's own geometry at its place.
    GameObject* peerRoot = MakeChild("PeerCanvas", nullptr, Vector3f(0, 0, 0));
    scenes.peerCanvas = static_cast<UI::Canvas*>(AddComponent(*peerRoot, UI::Canvas::GetClassTypeStatic()));
    std::vector<NGUI::SpriteQuad> quads;
    for (NGUI::UIWidget* widget : *scenes.panel->widgets)
    {
        widget->OnFill(quads);
        const Vector3f at = static_cast<Transform*>(
                                static_cast<GameObject*>(widget->get_gameObject()->m_CachedPtr)->GetTransform())
                                ->GetLocalPosition();
        std::vector<Vector3f> positions;
        std::vector<float> uvs;
        std::vector<uint32_t> colors;
        std::vector<uint32_t> indices;
        for (const NGUI::SpriteQuad& q : quads)
        {
            const uint32_t first = static_cast<uint32_t>(positions.size());
            positions.push_back(at + Vector3f(q.x0, q.y0, 0));
            positions.push_back(at + Vector3f(q.x0, q.y1, 0));
            positions.push_back(at + Vector3f(q.x1, q.y1, 0));
            positions.push_back(at + Vector3f(q.x1, q.y0, 0));
            for (float uv : {q.u0, q.v0, q.u0, q.v1, q.u1, q.v1, q.u1, q.v0})
                uvs.push_back(uv);
            colors.insert(colors.end(), 4, 0xffffffffu);
            for (uint32_t corner : {0u, 1u, 2u, 2u, 3u, 0u})
                indices.push_back(first + corner);
        }
        // The same channels as a draw call's mesh: positions, one texture coordinate set, colours.
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        const uint32_t vertices = static_cast<uint32_t>(positions.size());
        mesh->SetVertices(positions.data(), vertices);
        mesh->SetUVs(0, uvs.data(), 2, vertices);
        mesh->SetColors32(colors.data(), vertices);
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0);
        GameObject* go = MakeChild("Element", peerRoot, Vector3f(0, 0, 0));
        auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*go, UI::CanvasRenderer::GetClassTypeStatic()));
        renderer->SetMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(widget->get_material() == textWrapper ? textMaterial : spriteMaterial, 0);
        scenes.peers.push_back(renderer);
    }
}

void CanvasFrame(UI::Canvas* canvas)
{
    UI::CanvasManager::Get().WillRenderCanvases();
    canvas->SyncJobs();
}

void BM_PanelRebuild200Sprites50Labels(benchmark::State& state)
{
    RebuildScenes& scenes = *s_Rebuild;
    CanvasFrame(scenes.panelCanvas);
    const int32_t rebuildsBefore = scenes.panel->rebuildCount;
    // Kept across the runs, so that each frame changes its sprite's alpha again.
    static int32_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        NGUI::UISprite* changed = scenes.sprites[static_cast<size_t>(frame % kSprites)];
        // Each pass over the sprites flips their alpha, so that every frame changes one.
        changed->set_alpha(((frame / kSprites) & 1) == 0 ? 0.5f : 1.0f);
        scenes.panel->LateUpdate();
        CanvasFrame(scenes.panelCanvas);
    }
    state.counters["rebuilds"] = benchmark::Counter(static_cast<double>(scenes.panel->rebuildCount - rebuildsBefore),
                                                    benchmark::Counter::kAvgIterations);
    state.counters["drawCalls"] = scenes.panel->drawCalls->get_Count();
    state.counters["widgets"] = scenes.panel->widgets->get_Count();
    if (scenes.panel->drawCalls->get_Count() != 2)
        state.SkipWithError("the panel does not draw in two draw calls");
}
BENCHMARK(BM_PanelRebuild200Sprites50Labels)->Unit(benchmark::kMicrosecond);

void BM_PeerCanvasRebuild250Renderers(benchmark::State& state)
{
    RebuildScenes& scenes = *s_Rebuild;
    CanvasFrame(scenes.peerCanvas);
    // Kept across the runs, so that each frame changes its sprite's alpha again.
    static int32_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        scenes.peers[static_cast<size_t>(frame % kSprites)]->SetColor(
            ColorRGBAf(1, 1, 1, ((frame / kSprites) & 1) == 0 ? 0.5f : 1.0f));
        CanvasFrame(scenes.peerCanvas);
    }
    state.counters["drawItems"] = scenes.peerCanvas->GetBatchData().drawItemCount;
}
BENCHMARK(BM_PeerCanvasRebuild250Renderers)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"UiKitBenchmark"};
    setup.registerGame = &RegisterUiKitBenchmarkClasses;
    setup.prepare = [] {
        Prepare();
        PrepareRebuild();
    };
    return RunGameBenchmarks(argc, argv, setup);
}
