// vexra-arearun: starts an area run from the game's master data with a seeded generator and prints
// what the run is made of, so that a seed and an area can be checked to decide a run completely.
//
//     vexra-arearun --seed 7 --area 3                  # a new run, printed
//     vexra-arearun --seed 7 --area 3 --save           # the same run, saved in the preferences
//     vexra-arearun --seed 7 --area 3 --load           # the saved run read back and printed
//
// Printed: the run's position ids, map ids and special enemy ids, the current position's stage
// enemies and stage objects, the rule with its event and goal (ids and saved texts), the extra
// stage and the floor number; uids inside the saved texts, which the game mints fresh in every
// process, print as "*". --prefs DIR names the preference folder of --save and --load (default: a
// folder "vexra-arearun" in the system's temporary folder). Exit status: 0 when printed, 1 when the run
// does not start or there is no saved run to load, 2 for bad arguments.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/UI/GameClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/AreaRun.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageObjectManager.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
void RegisterGame(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterServerClasses(image);
    Game::RegisterGameClasses(image);
}
DelayedCallClock StillClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }

bool StartRuntime()
{
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                                   {"Game.dll", "Game", &RegisterGame}};
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    static const char* const kAssemblies[] = {"VexraEngine.dll", "Game.dll"};
    ManagedBenchmarkSetup setup{"vexra-arearun", kModules, 2, kAssemblies, 2, &StillClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    return StartManagedBenchmark(setup);
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "vexra-arearun: %s\nusage: vexra-arearun --seed N --area A [--save | --load] [--prefs DIR]\n",
                 problem);
    return 2;
}

// A whole decimal number of the range; false for anything else.
bool ParseNumber(const char* text, long long low, long long high, long long& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

std::string Text(cv::Str text)
{
    if (text.IsNull())
        return std::string();
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string result = bytes;
    std::free(bytes);
    return result;
}

// The text with the value of every JSON member whose name ends in "uid" or "Uid" (nested JSON
// texts included) shown as "*": the game mints uids fresh in every process; everything else a seed
// decides.
std::string MaskUids(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size())
    {
        out += text[i++];
        for (const char* name : {"uid\":", "Uid\":", "uid\\\":", "Uid\\\":"})
        {
            const size_t n = std::strlen(name);
            if (out.size() >= n && out.compare(out.size() - n, n, name) == 0)
            {
                out += '*';
                while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-'))
                    ++i;
                break;
            }
        }
    }
    return out;
}

template <class TList, class TId>
std::string Ids(TList* list, TId id)
{
    std::string line;
    if (list != nullptr)
        for (auto item : *list)
            line += (line.empty() ? "" : " ") + std::to_string(id(item));
    return line;
}

void Print(Game::AreaRunManager* manager)
{
    Game::AreaRun* run = manager->get_Run();
    Game::AreaRunProgress* progress = run->progress;
    Game::StageRuleProgress* rule = run->ruleState->progress;
    const auto same = [](int32_t id) { return id; };
    std::printf("area %d position %d of %d\n", progress->areaNo, progress->stageNo, progress->stageIds->get_Count());
    std::printf("stages: %s\n", Ids(progress->stageIds, same).c_str());
    std::printf("maps: %s\n", Ids(progress->mapIds, same).c_str());
    std::printf("special enemies: %s\n", Ids(progress->specialEnemyIds, same).c_str());
    std::printf("stage enemies: %s\n",
                Ids(Game::StageEnemyManager::get_Instance()->get_Enemies(),
                    [](Game::EnemyUnitModel* e) { return e->get_State()->enemyId; })
                    .c_str());
    std::printf("stage objects: %s\n", Ids(Game::StageObjectManager::get_Instance()->get_Objects(),
                                           [](Game::StageObjectInstance* o) { return o->placement->objectId; })
                                           .c_str());
    std::printf("rule: %d at %d %s\n", rule->ruleId, run->rulePosition, MaskUids(Text(rule->ruleText)).c_str());
    std::printf("event: %d %s\n", rule->eventId, MaskUids(Text(rule->eventText)).c_str());
    std::printf("goal: %d %s\n", rule->goalId, MaskUids(Text(rule->goalText)).c_str());
    std::printf("extra stage: %d at %d\n", run->extraStageId, run->extraPosition);
    std::printf("floor: %d\n", run->FloorNumber());
}
}  // namespace

int main(int argc, char** argv)
{
    long long seed = -1, area = -1;
    bool save = false, load = false;
    std::string prefs = (std::filesystem::temp_directory_path() / "vexra-arearun").string();
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--seed") == 0 && ParseNumber(value, 0, INT64_MAX, seed))
            ++i;
        else if (std::strcmp(arg, "--area") == 0 && ParseNumber(value, 1, INT32_MAX, area))
            ++i;
        else if (std::strcmp(arg, "--prefs") == 0 && value != nullptr && *value != '\0')
            prefs = argv[++i];
        else if (std::strcmp(arg, "--save") == 0)
            save = true;
        else if (std::strcmp(arg, "--load") == 0)
            load = true;
        else
            return Usage((std::string("bad argument \"") + arg + "\"").c_str());
    }
    if (seed < 0 || area < 0)
        return Usage("--seed and --area are required");
    if (save && load)
        return Usage("--save and --load exclude each other");
    if (!StartRuntime())
    {
        std::fprintf(stderr, "vexra-arearun: the runtime does not start\n");
        return 1;
    }
    std::error_code ignored;
    if (save || load)
        std::filesystem::create_directories(prefs, ignored);
    uikit::UserDefaults::ConfigureStandard(save || load ? prefs : std::string(), save || load ? "vexra-arearun" : "", 0,
                                           nullptr, nullptr);
    Game::SeededRandomSource source(static_cast<uint64_t>(seed));
    Game::RandomUtil::SetSource(&source);
    Game::MasterDataRegistry::get_Instance();
    // A player in the area-run play mode: the run keeps its stage enemies' states.
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->SetModeCode(1);
    Game::AreaRunManager* manager = Game::AreaRunManager::get_Instance();
    if (load)
    {
        if (!manager->LoadRun() || manager->GetAreaNo() != area)
        {
            std::fprintf(stderr, "vexra-arearun: no saved run of area %lld\n", area);
            return 1;
        }
    }
    else if (!manager->StartAt(static_cast<int32_t>(area), 1, save))
    {
        std::fprintf(stderr, "vexra-arearun: area %lld has no run\n", area);
        return 1;
    }
    if (save)
        VexraEngine::PlayerPrefs::Save();
    Print(manager);
    Game::RandomUtil::SetSource(nullptr);
    return 0;
}
