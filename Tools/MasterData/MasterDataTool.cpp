// vexra-masterdata: prints the game's master-data registry and applies a patch file through the
// entry points that server answers use.
//
//     vexra-masterdata count              every table in registry order with its row count
//     vexra-masterdata get NAME ID        the JSON of one record of the table named NAME
//     vexra-masterdata patch FILE         applies FILE, a JSON array of {tableName, mode, json}
//
// A refused patch (malformed or too deep JSON, a value that does not fit, a negative weight ...)
// is reported through the engine's log and leaves its table as it was; the other patches of the
// file still apply, and the tool then exits 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/UI/GameClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterGameClasses(image);
}
// The engine's vector classes first: the game's classes hold fields of them.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                        {"Game.dll", "Game", &RegisterGameAssembly}};

std::string Utf8(cv::Str text)
{
    if (text.IsNull())
        return std::string();
    char* bytes = cv::StringToUTF8Malloc(text);
    std::string out(bytes);
    std::free(bytes);
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: vexra-masterdata count | get NAME ID | patch FILE\n");
    return 2;
}

int Count()
{
    Game::MasterDataRegistry* registry = Game::MasterDataRegistry::get_Instance();
    for (int32_t i = 0; i < Game::MasterDataRegistry::kTableCount; ++i)
    {
        Game::MasterTableCore* table = registry->GetTableAt(i);
        std::printf("%s %d\n", Utf8(table->name).c_str(), table->Count());
    }
    return 0;
}

int Get(const char* name, const char* idText)
{
    char* end = nullptr;
    const long long id = std::strtoll(idText, &end, 10);
    if (end == idText || *end != '\0' || id < INT32_MIN || id > INT32_MAX)
    {
        ErrorString((std::string("vexra-masterdata: not a record id: ") + idText).c_str());
        return 1;
    }
    Game::MasterTableCore* table = Game::MasterDataRegistry::get_Instance()->GetTableByName(cv::Str(name));
    auto* json = cv::As<Game::IMasterTableJson>(table);
    if (json == nullptr)
    {
        ErrorString((std::string("vexra-masterdata: no table with JSON entry points is named ") + name).c_str());
        return 1;
    }
    const std::string text = Utf8(json->GetRecordJson(static_cast<int32_t>(id)));
    if (text.empty())
    {
        ErrorString((std::string("vexra-masterdata: ") + name + " holds no record " + idText).c_str());
        return 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

int Patch(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        ErrorString((std::string("vexra-masterdata: cannot read ") + path).c_str());
        return 1;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    auto* patches = Game::JsonUtil::Deserialize<cv::List<Game::MasterTablePatch*>>(cv::Str(text.c_str()));
    if (patches == nullptr)
    {
        ErrorString((std::string("vexra-masterdata: ") + path + " holds no list of patches").c_str());
        return 1;
    }
    const int32_t refused = Game::ServerResultHandlers::ApplyMasterPatches(patches);
    if (refused > 0)
    {
        ErrorString(("vexra-masterdata: " + std::to_string(refused) + " of " + std::to_string(patches->get_Count()) +
                     " patches refused")
                        .c_str());
        return 1;
    }
    std::printf("applied %d patches\n", patches->get_Count());
    return 0;
}

int Run(int argc, char** argv)
{
    const char* command = argc > 1 ? argv[1] : "";
    if (std::strcmp(command, "count") == 0 && argc == 2)
        return Count();
    if (std::strcmp(command, "get") == 0 && argc == 4)
        return Get(argv[2], argv[3]);
    if (std::strcmp(command, "patch") == 0 && argc == 3)
        return Patch(argv[2]);
    return Usage();
}
}  // namespace

int main(int argc, char** argv)
{
    SetCommandLineArguments(argc, argv);
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    cv::SetModules(kModules, 2);
    cv::Initialize("vexra-masterdata");
    cv::OpenAssembly("VexraEngine.dll");
    cv::OpenAssembly("Game.dll");
    try
    {
        return Run(argc, argv);
    }
    catch (System::Exception* e)
    {
        ErrorString(("vexra-masterdata: " + Utf8(e->get_Message())).c_str());
    }
    return 1;
}
