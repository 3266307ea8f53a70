// The shop's offer column built from 500 offers: the list sorted by its order, every offer's
// window read from its start and end texts and tested against now, the items of the five offers
// inside their windows reused from the grid, placed and filled (banner, tag, title, description,
// detail and price labels, the purchase state from the profile). The other 495 offers lie before
// or after now, as a shop's table holds its past and coming offers beside the current ones. The
// peer in the same run parses the same 1,000 date texts and tests the same windows alone; goal:
// at most 3x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Screens/Shop/EventShopLists.h"
#include "Kits/NGUI/UILabel.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
constexpr int32_t kOffers = 500;
constexpr int32_t kShownEvery = 100;
constexpr int32_t kBanners = 5;

struct ShopScene
{
    cv::List<Game::EventRecord*>* offers = nullptr;
    VexraEngine::Transform* grid = nullptr;
    VexraEngine::GameObject* prefab = nullptr;
    int64_t now = 0;
};
ShopScene* s_Shop = nullptr;

VexraEngine::Transform* WrappedTransform(GameObject* go)
{
    return static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(go->GetTransform()));
}

cv::Str ShopDate(int32_t month, int32_t day)
{
    return cv::Str(("2030-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-" +
                    std::string(day < 10 ? "0" : "") + std::to_string(day) + " 10:00:00")
                       .c_str());
}

// The offer item: five banners under child 0, then the named parts.
GameObject* MakeOfferPrefab()
{
    GameObject* item = MakeChild("OfferItem", nullptr, Vector3f(0, 0, 0));
    AddKitScript<Game::IntTag>(item);
    GameObject* banners = MakeChild("Banners", item, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < kBanners; ++i)
        MakeChild(("p_" + std::to_string(i)).c_str(), banners, Vector3f(0, 0, 0));
    MakeChild("Tag", item, Vector3f(0, 0, 0));
    for (const char* name : {"Title", "Description", "Detail", "TermDays", "Price"})
        AddKitScript<NGUI::UILabel>(MakeChild(name, item, Vector3f(0, 0, 0)));
    GameObject* purchase = MakeChild("Purchase", item, Vector3f(0, 0, 0));
    AddKitScript<NGUI::UILabel>(MakeChild("Progress", purchase, Vector3f(0, 0, 0)));
    MakeChild("SoldOut", purchase, Vector3f(0, 0, 0));
    MakeChild("Bought", item, Vector3f(0, 0, 0));
    return item;
}

void Prepare()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    s_Shop = new ShopScene();
    ShopScene& scene = *s_Shop;
    scene.now = Game::ServerClockState::ToUnixMillis(System::DateTime(2030, 6, 15, 12, 0, 0));
    scene.offers = cv::New<cv::List<Game::EventRecord*>>();
    cv::NewStrongHandle(scene.offers);
    for (int32_t i = 0; i < kOffers; ++i)
    {
        auto* offer = cv::New<Game::EventRecord>();
        offer->id = 800000 + i;
        offer->value5 = (i * 37) % kOffers;
        offer->key1 = cv::Str(("p_" + std::to_string(i % kBanners)).c_str());
        offer->key4 = cv::Str(i % 2 == 0 ? "new" : "");
        // Every 100th offer runs over now; the others ended before it or start after it.
        if (i % kShownEvery == 0)
        {
            offer->key9 = ShopDate(6, 1);
            offer->key10 = ShopDate(7, 1);
        }
        else if (i % 2 == 0)
        {
            offer->key9 = ShopDate(1 + i % 5, 1);
            offer->key10 = ShopDate(1 + i % 5, 20);
        }
        else
        {
            offer->key9 = ShopDate(7 + i % 5, 2);
            offer->key10 = ShopDate(7 + i % 5, 25);
        }
        scene.offers->Add(offer);
    }
    scene.grid = WrappedTransform(MakeChild("OfferGrid", nullptr, Vector3f(0, 0, 0)));
    GameObject* prefab = MakeOfferPrefab();
    scene.prefab = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(prefab));
    // The first build makes the items; the measured builds reuse them, as the screen's do.
    Game::EventShopLists::BuildOffers(Game::EventShopLists::GridTarget{scene.grid, scene.prefab, nullptr}, scene.offers,
                                      scene.now);
}

void BM_BuildOfferColumn(benchmark::State& state)
{
    ShopScene& scene = *s_Shop;
    const Game::EventShopLists::GridTarget target{scene.grid, scene.prefab, nullptr};
    int32_t shown = 0;
    for (auto _ : state)
    {
        shown = Game::EventShopLists::BuildOffers(target, scene.offers, scene.now);
        benchmark::DoNotOptimize(shown);
    }
    if (shown != kOffers / kShownEvery)
        state.SkipWithError("the column did not show the offers inside their windows");
}
BENCHMARK(BM_BuildOfferColumn)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerParseDatesAndTestWindows(benchmark::State& state)
{
    ShopScene& scene = *s_Shop;
    int32_t inside = 0;
    for (auto _ : state)
    {
        inside = 0;
        for (Game::EventRecord* offer : *scene.offers)
        {
            int64_t start = 0, end = 0;
            if (Game::EventShopLists::ReadWindowDate(offer->key9, start) &&
                Game::EventShopLists::ReadWindowDate(offer->key10, end) && start <= scene.now &&
                scene.now <= end)
                ++inside;
        }
        benchmark::DoNotOptimize(inside);
    }
    if (inside != kOffers / kShownEvery)
        state.SkipWithError("the windows were not read as the column reads them");
}
BENCHMARK(BM_PeerParseDatesAndTestWindows)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunShopList(int argc, char** argv)
{
    return RunInterleavedComparisons("ShopListBenchmark", argc, argv,
                                     {{"BM_BuildOfferColumn", "BM_PeerParseDatesAndTestWindows"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"ShopListBenchmark", nullptr, nullptr, &Prepare, &RunShopList});
}
