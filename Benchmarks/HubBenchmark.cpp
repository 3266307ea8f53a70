// The hub's rebuild of its figure row: 30 roster units on 30 slots (`UiAnimatorBehaviour02::
// RebuildFigures`: the row cleared at once, then for each unit its figure prefab instantiated by
// name, turned to face the origin and seated on its slot, its family's default weapon instantiated
// onto the figure's weapon point, its shadow part copied with the shadow material and its key
// tagged on the figure). The peer in the same run instantiates the same 30 figure prefabs and
// their 30 weapon models, seats each weapon on its figure's point and the figure on its slot, and
// destroys them at once. Goal: at most 1.5x. (The figures carry no animator, so that no idle
// routine is left waiting on the benchmark's still clock.)
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/InputManager.h"

namespace
{
constexpr int32_t kFigures = 30;
// Units and prefabs are picked by index modulo 6 here and modulo 3 for the families, written as
// literals further down, so a change to either array's length needs those changed too. As 6 is a
// multiple of 3, each model meets just one family: chara_b, for example, goes with family_wild.
const char* const kModels[] = {"chara_a", "chara_b", "chara_c", "chara_d", "chara_e", "chara_f"};
const char* const kFamilies[] = {"family_arcane", "family_wild", "family_stone"};

// The prefab vectors run parallel to kModels and kFamilies, so the same index finds a name and its
// prefab.
struct Hub
{
    Game::UiAnimatorBehaviour02* behaviour = nullptr;
    VexraEngine::Transform* slots = nullptr;
    std::vector<VexraEngine::GameObject*> figurePrefabs;
    std::vector<VexraEngine::GameObject*> weaponPrefabs;
};
Hub* s_Hub = nullptr;

// Takes a strong handle that is not released here, so the object stays alive for the collector
// even when the caller keeps no pointer to it. With a parent, the false argument keeps the local
// transform instead of the world position.
VexraEngine::GameObject* MakeObject(const char* name, VexraEngine::Transform* parent = nullptr)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(object, cv::Str(name));
    cv::NewStrongHandle(object);
    if (parent != nullptr)
        object->get_transform()->SetParent(parent, false);
    return object;
}

// Registers the object under its path in lower case, and by instance ID, not by pointer. The path
// is taken by value because it is lowered in place.
VexraEngine::GameObject* Prefab(ResourceManager* resources, std::string path, const char* name)
{
    VexraEngine::GameObject* root = MakeObject(name);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    resources->AddEntry(path.c_str(), static_cast<Object*>(Scripting::NativePointerOfWrapper(root))->GetInstanceID());
    return root;
}

// The length is found by walking to the terminating zero, so the text must have one.
cv::Str Utf16(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}
// Keeps the low byte of each unit, which is right for ASCII text only: U+0141 would turn into
// 0x41, the letter A.
std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (const char16_t* c = text; *c != 0; ++c)
        narrow += static_cast<char>(*c);
    return narrow;
}

// Builds all that the rebuild looks up: the managers, the prefabs under their resource paths, the
// roster and the slots. It runs once, before either benchmark, as both work on s_Hub.
void Prepare()
{
    s_Hub = new Hub();
    Hub& hub = *s_Hub;
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    // The rebuild reopens the hub to presses at the pointer's place.
    SetGameManager(kInputManager, Object::Produce<InputManager>());
    const std::string modelPrefix = Narrow(Game::UiPanelRegistry::kModelPrefix);
    const std::string weaponPrefix = Narrow(Game::UiPanelRegistry::kWeaponPrefix);
    const std::string mainPoint = Narrow(Game::UiPanelRegistry::kMainPoint);
    for (const char* model : kModels)
    {
        VexraEngine::GameObject* prefab = Prefab(resources, modelPrefix + model, model);
        // Body has to stay the first child of the root, and the weapon point a direct child of
        // Body, because the peer reaches the point with GetChild(0) and then Find by name.
        VexraEngine::Transform* body = MakeObject("Body", prefab->get_transform())->get_transform();
        MakeObject("Mesh", body)->AddComponent<VexraEngine::MeshRenderer>();
        MakeObject("ShadowPart", body)->AddComponent<VexraEngine::MeshRenderer>();
        MakeObject(mainPoint.c_str(), body);
        hub.figurePrefabs.push_back(prefab);
    }
    for (const char* family : kFamilies)
    {
        VexraEngine::GameObject* weapon = Prefab(resources, weaponPrefix + family + "_weapon", "Weapon");
        weapon->AddComponent<VexraEngine::MeshRenderer>();
        hub.weaponPrefabs.push_back(weapon);
    }

    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // The profile is filled in by hand and marked as loaded, with no stored player data read here.
    profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
    profile->loaded = true;
    profile->levelInfo->record->Name = cv::Str("Player");
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    // Unit 7, for example, gets key 107, model chara_b (7 % 6 = 1) and family_wild (7 % 3 = 1).
    // The keys run from 100 to 129, so no two units share one.
    for (int32_t i = 0; i < kFigures; ++i)
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->unitKey = 100 + i;
        unit->character = cv::New<Game::CharacterRecord>();
        unit->character->assetKey = cv::Str(kModels[i % 6]);
        unit->classRow = cv::New<Game::CharacterClassRecord>();
        unit->classRow->familyKey = cv::Str(kFamilies[i % 3]);
        roster->mainUnits->Add(unit);
    }

    VexraEngine::GameObject* object = MakeObject("Hub");
    hub.behaviour = object->AddComponent<Game::UiAnimatorBehaviour02>();
    cv::NewStrongHandle(hub.behaviour);
    hub.slots = MakeObject("Slots")->get_transform();
    // The slots stand one unit apart along x, from -15 to 14, all at z = 5.
    for (int32_t i = 0; i < kFigures; ++i)
        MakeObject("Slot", hub.slots)->get_transform()->set_position(Vector3f(-15.0f + i, 0.0f, 5.0f));
    hub.behaviour->figureSlots = hub.slots;
    auto* material = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
    cv::NewStrongHandle(material);
    hub.behaviour->shadowMaterial = material;
}

// Counts the slots that hold at least one child. A slot with two figures still counts once, so the
// check finds missing figures but not surplus ones.
int32_t FilledSlots()
{
    int32_t filled = 0;
    for (int32_t i = 0; i < kFigures; ++i)
        filled += s_Hub->slots->GetChild(i)->get_childCount() > 0 ? 1 : 0;
    return filled;
}

// Each rebuild clears the row left by the one before, so from the second iteration on the time
// includes destroying 30 figures. The slots are checked before the final clear, which empties them
// for the peer and for the next repetition.
void BM_RebuildHubOfThirtyFigures(benchmark::State& state)
{
    Hub& hub = *s_Hub;
    for (auto _ : state)
        hub.behaviour->RebuildFigures();
    if (FilledSlots() != kFigures)
        state.SkipWithError("the rebuild did not fill every slot");
    hub.behaviour->ClearFigures();
}
BENCHMARK(BM_RebuildHubOfThirtyFigures)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerInstantiateThirtyFiguresWithWeapons(benchmark::State& state)
{
    Hub& hub = *s_Hub;
    // Converted once, outside the timed loop, so the peer does not pay for making the string.
    const cv::Str point = Utf16(Game::UiPanelRegistry::kMainPoint);
    std::vector<VexraEngine::GameObject*> made(kFigures);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kFigures; ++i)
        {
            // The same modulo picks as in the roster give the peer the same 30 pairs of figure and
            // weapon.
            auto* figure = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(hub.figurePrefabs[i % 6]));
            auto* weapon = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(hub.weaponPrefabs[i % 3]));
            weapon->get_transform()->SetParent(figure->get_transform()->GetChild(0)->Find(point), false);
            figure->get_transform()->SetParent(hub.slots->GetChild(i), false);
            made[i] = figure;
        }
        // Destroying is timed because the rebuild pays for its clear as well, and it keeps the
        // slots from filling up over the iterations. Only the figures are listed, since each
        // weapon is a descendant of its figure and goes with it.
        for (VexraEngine::GameObject* figure : made)
            VexraEngine::Object::DestroyImmediate(figure);
    }
}
BENCHMARK(BM_PeerInstantiateThirtyFiguresWithWeapons)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunHub(int argc, char** argv)
{
    // Both names must match the registered functions, with the rebuild first and its peer second.
    return RunInterleavedComparisons("HubBenchmark", argc, argv,
                                     {{"BM_RebuildHubOfThirtyFigures", "BM_PeerInstantiateThirtyFiguresWithWeapons"}});
}
}  // namespace

int main(int argc, char** argv)
{
    // Prepare is handed over together with RunHub and has to be called first, since the benchmarks
    // dereference s_Hub without a check.
    return RunGameBenchmarks(argc, argv, {"HubBenchmark", nullptr, nullptr, &Prepare, &RunHub});
}
