// The ranked event's ranking list: a page of 20 weekly list entries applied to the six recycled
// rows of the event panel, each row told by the panel's item callback (rank, top-three badge,
// escaped name, level, score, tier name and emblem, the avatar looked up in its atlas, and a party
// of four units decoded from the entry's JSON texts with their icons, levels and frames). Each
// iteration tells the six rows the next six entries of the page. The peer in the same run sets the
// same labels and sprites of the six rows directly to values made beforehand; goal: at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
// Compares filling ranking rows through the panel's item callback with setting the same labels and
// sprites by hand. Prepare builds the object tree, a page of entries in the player state and a
// table of ready texts, and leaves them in s_Scene, which both benchmarks use without a null test,
// so it has to run first. Both loops step through the page in the same way and write to the same
// row objects. MakeEntry and the table of texts repeat the same formulas, so a change to one needs
// the matching change in the other.
constexpr int32_t kRows = 6;
constexpr int32_t kPage = 20;
constexpr int32_t kSlots = 4;

// Direct pointers to one row's parts, so that the peer's loop spends no time finding objects or
// components.
struct RowParts
{
    VexraEngine::GameObject* item = nullptr;
    NGUI::UILabel* rank = nullptr;
    VexraEngine::GameObject* badge = nullptr;
    NGUI::UILabel* name = nullptr;
    NGUI::UISprite* avatar = nullptr;
    NGUI::UILabel* level = nullptr;
    NGUI::UILabel* score = nullptr;
    NGUI::UILabel* tierName = nullptr;
    NGUI::UISprite* tier = nullptr;
    NGUI::UISprite* icons[kSlots] = {};
    NGUI::UILabel* levels[kSlots] = {};
    NGUI::UISprite* frames[kSlots] = {};
};

// The values the peer sets, one set per entry of the page, made before the loops: rank, name,
// avatar, level, score, tier name, tier, then per slot the icon, level and frame.
constexpr int32_t kTextsPerEntry = 7 + 3 * kSlots;

// Allocated with plain new in Prepare, which is why the panel and the texts each get a strong
// handle there to keep them alive.
struct Scene
{
    Game::TimedEventPanel* panel = nullptr;
    RowParts rows[kRows];
    cv::Array<cv::Str>* texts = nullptr;
};
Scene* s_Scene = nullptr;

// The cast is unchecked: T has to be the scripting class that matches the object, as
// VexraEngine::GameObject does for a GameObject.
template <class T>
T* Wrapper(Object* object)
{
    return static_cast<T*>(Scripting::WrapperForObject(object));
}

// Builds the record of entry i. The values have no keys, so the order of the Add calls is the
// format: score second, tier third, level fourth, name fifth, avatar sixth, party seventh. Entry 4
// gets score 9000 - 4 * 37 = 8852, tier 5 and level 24.
Game::ServerRecord* MakeEntry(int32_t i)
{
    auto* record = cv::New<Game::ServerRecord>();
    record->values->Add(cv::BoxValue<int64_t>(1000 + i));
    record->values->Add(cv::BoxValue<int32_t>(9000 - i * 37));
    record->values->Add(cv::BoxValue<int32_t>(1 + i % 10));
    record->values->Add(cv::BoxValue<int32_t>(20 + i));
    record->values->Add(cv::Str(("Player " + std::to_string(i)).c_str()).Get());
    // Every third entry names an avatar the atlas can supply and the others one it lacks, so the
    // page covers both the found sprite and the fallback, "hero" and "avatar_default" in the
    // peer's texts.
    record->values->Add(cv::Str(i % 3 == 0 ? "Hero" : "missing").Get());
    std::string units = "[";
    // A comma goes before every unit but the first. Slot 0 becomes
    // {"characterId":100002,"level":10,"band":1}, and each later slot is one higher in all three
    // numbers.
    for (int32_t s = 0; s < kSlots; ++s)
        units += std::string(s ? "," : "") + "{\"characterId\":" + std::to_string(100002 + s) + ",\"level\":" +
                 std::to_string(10 + s) + ",\"band\":" + std::to_string(1 + s) + "}";
    record->values->Add(cv::Str((units + "]").c_str()).Get());
    record->values->Add(cv::Str("").Get());
    record->values->Add(cv::Str("[{\"characterId\":100003,\"presetId\":140001}]").Get());
    return record;
}

void Prepare()
{
    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    auto* atlas = AddKitScript<NGUI::UIAtlas>(MakeChild("Avatars", nullptr, Vector3f(0, 0, 0)));
    atlas->textureWidth = atlas->textureHeight = 64;
    for (const char* name : {"hero", "avatar_default"})
    {
        auto* data = cv::New<NGUI::UISpriteData>();
        data->name = cv::Str(name);
        data->width = data->height = 16;
        atlas->spriteList->Add(data);
    }
    GameObject* root = MakeChild("TimedEvent", nullptr, Vector3f(0, 0, 0));
    for (const char* name : {"Header", "State", "Points"})
        MakeChild(name, root, Vector3f(0, 0, 0));
    // The calls nest from the inside out: List is made under the root, then Frame, Clip and View,
    // each under the one before. The rows become children of View.
    GameObject* view = MakeChild("View", MakeChild("Clip", MakeChild("Frame", MakeChild("List", root, Vector3f(0, 0, 0)), Vector3f(0, 0, 0)),
                                                   Vector3f(0, 0, 0)),
                                 Vector3f(0, 0, 0));
    // Kept in a variable because each MakePanelSprite call below needs the panel its sprite
    // belongs to.
    auto* panel = AddKitScript<NGUI::UIPanel>(view);
    AddKitScript<NGUI::UIScrollView>(view);
    AddKitScript<NGUI::UIWrapContent>(view);
    for (int32_t r = 0; r < kRows; ++r)
    {
        RowParts& row = scene.rows[r];
        GameObject* item = MakeChild("Item", view, Vector3f(0, 0, 0));
        row.item = Wrapper<VexraEngine::GameObject>(item);
        GameObject* rankObject = MakeChild("Rank", item, Vector3f(0, 0, 0));
        row.rank = AddKitScript<NGUI::UILabel>(rankObject);
        row.badge = Wrapper<VexraEngine::GameObject>(MakeChild("Badge", rankObject, Vector3f(0, 0, 0)));
        GameObject* nameObject = MakeChild("Name", item, Vector3f(0, 0, 0));
        row.name = AddKitScript<NGUI::UILabel>(nameObject);
        // The avatar is a child of the name label, as the badge is of the rank label; the other
        // parts hang directly under the item or its party.
        row.avatar = MakePanelSprite(panel, atlas, "Avatar", nameObject, "hero", 32, 32);
        row.level = AddKitScript<NGUI::UILabel>(MakeChild("Level", item, Vector3f(0, 0, 0)));
        row.score = AddKitScript<NGUI::UILabel>(MakeChild("Score", item, Vector3f(0, 0, 0)));
        row.tierName = AddKitScript<NGUI::UILabel>(MakeChild("TierName", item, Vector3f(0, 0, 0)));
        row.tier = MakePanelSprite(panel, atlas, "Tier", item, "hero", 32, 32);
        GameObject* party = MakeChild("Party", item, Vector3f(0, 0, 0));
        for (int32_t s = 0; s < kSlots; ++s)
        {
            GameObject* slot = MakeChild("Slot", party, Vector3f(0, 0, 0));
            row.icons[s] = MakePanelSprite(panel, atlas, "Icon", MakeChild("IconRoot", slot, Vector3f(0, 0, 0)), "hero", 32, 32);
            row.levels[s] = AddKitScript<NGUI::UILabel>(MakeChild("UnitLevel", slot, Vector3f(0, 0, 0)));
            row.frames[s] = MakePanelSprite(panel, atlas, "Frame", slot, "hero", 32, 32);
        }
    }
    scene.panel = AddKitScript<Game::TimedEventPanel>(root);
    cv::NewStrongHandle(scene.panel);
    Game::PlayerStateManager* state = Game::PlayerStateManager::get_Instance();
    // Entry i goes in at position i, so the index passed to FillRankingItem and the peer's index
    // into the texts mean the same entry.
    for (int32_t i = 0; i < kPage; ++i)
        state->weeklyList->Add(MakeEntry(i));
    // The peer's values: what the callback shows for each entry, made once.
    scene.texts = cv::Array<cv::Str>::New(kPage * kTextsPerEntry);
    cv::NewStrongHandle(scene.texts);
    for (int32_t i = 0; i < kPage; ++i)
    {
        // Each entry owns 7 + 3 * 4 = 19 texts in a row: entry 2 starts at 38, and the whole page
        // takes 380.
        cv::Str* t = &(*scene.texts)[i * kTextsPerEntry];
        // Ranks count from 1, entries from 0.
        t[0] = cv::DecimalText(i + 1);
        t[1] = cv::Str(("Player " + std::to_string(i)).c_str());
        t[2] = cv::Str(i % 3 == 0 ? "hero" : "avatar_default");
        t[3] = cv::Str(("Lv." + std::to_string(20 + i)).c_str());
        t[4] = cv::DecimalText(9000 - i * 37);
        t[5] = cv::Str(("Tier " + std::to_string(1 + i % 10)).c_str());
        t[6] = cv::Str(("activity_tier_" + std::to_string(1 + i % 10)).c_str());
        // These texts depend on the slot alone, so every entry shows the same party. Slot 3 fills
        // places 16 to 18, the last of the entry's 19.
        for (int32_t s = 0; s < kSlots; ++s)
        {
            t[7 + 3 * s] = cv::Str(("chara_model_" + std::to_string(100002 + s)).c_str());
            t[8 + 3 * s] = cv::Str(("Lv." + std::to_string(10 + s)).c_str());
            t[9 + 3 * s] = cv::Str(("frame_grade_" + std::to_string(1 + s)).c_str());
        }
    }
}

void BM_RankingPageToSixRows(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    int32_t first = 0;
    for (auto _ : state)
    {
        // The row number stays with its object while the entry index moves on and wraps: with
        // first at 18 the rows show entries 18, 19, 0, 1, 2 and 3.
        for (int32_t r = 0; r < kRows; ++r)
            scene.panel->FillRankingItem(scene.rows[r].item, r, (first + r) % kPage);
        // Goes 0, 6, 12, 18, 4, 10, 16, 2, 8, 14 and back to 0, so a row never gets the same entry
        // twice running.
        first = (first + kRows) % kPage;
    }
    // Checked after the loop, outside the timing: the first row must be active and the last slot
    // of its party must have a level text.
    if (cv::Str::IsNullOrEmpty(scene.rows[0].levels[3]->get_text()) || !scene.rows[0].item->get_activeSelf())
        state.SkipWithError("the rows were not filled");
}
BENCHMARK(BM_RankingPageToSixRows)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerSixRowsDirectly(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    int32_t first = 0;
    for (auto _ : state)
    {
        for (int32_t r = 0; r < kRows; ++r)
        {
            const int32_t index = (first + r) % kPage;
            const cv::Str* t = &(*scene.texts)[index * kTextsPerEntry];
            RowParts& row = scene.rows[r];
            // The activations belong to the peer's work as well, so that it leaves the row's
            // objects in the state a filled row needs.
            row.item->SetActive(true);
            row.rank->set_text(t[0]);
            // Entries 0 to 2 hold ranks 1 to 3, the ones that carry a badge.
            row.badge->SetActive(index < 3);
            row.name->set_text(t[1]);
            row.avatar->set_spriteName(t[2]);
            row.level->set_text(t[3]);
            row.score->set_text(t[4]);
            row.tierName->set_text(t[5]);
            row.tier->set_spriteName(t[6]);
            for (int32_t s = 0; s < kSlots; ++s)
            {
                row.icons[s]->get_gameObject()->SetActive(true);
                row.levels[s]->get_gameObject()->SetActive(true);
                row.frames[s]->get_gameObject()->SetActive(true);
                // The offsets must match the layout written in Prepare: slot 2 reads places 13, 14
                // and 15 for icon, level and frame.
                row.icons[s]->set_spriteName(t[7 + 3 * s]);
                row.levels[s]->set_text(t[8 + 3 * s]);
                row.frames[s]->set_spriteName(t[9 + 3 * s]);
            }
        }
        // Must stay the same step as in BM_RankingPageToSixRows, or the two loops would show
        // different sequences of entries.
        first = (first + kRows) % kPage;
    }
}
BENCHMARK(BM_PeerSixRowsDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunRankedEvent(int argc, char** argv)
{
    // The measured benchmark comes first and its peer second; the names must match the registered
    // functions exactly.
    return RunInterleavedComparisons("RankedEventBenchmark", argc, argv,
                                     {{"BM_RankingPageToSixRows", "BM_PeerSixRowsDirectly"}});
}
}  // namespace

int main(int argc, char** argv)
{
    // The members are filled by position, so Prepare and RunRankedEvent depend on their places in
    // the setup struct.
    return RunGameBenchmarks(argc, argv, {"RankedEventBenchmark", nullptr, nullptr, &Prepare, &RunRankedEvent});
}
