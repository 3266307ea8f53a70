/*
 * Holds the runtime that the game tests share, and the bodies and row data of their test classes.
 * EnsureRuntime gives the runtime a table of two modules, each tying an image name to the function
 * that registers its classes, then opens both images. For "GameTests.dll" that function runs the
 * foundations, the program's layer hook, the test classes and the program's own test hook in that
 * order. What the runtime reports meanwhile is gathered in one list, which RegistrationReports
 * hands to the tests.
 */
#include "Game/Common/Tests/GameTestClasses.h"

#include "Game/Common/ValuePair.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Tests/StressFailureReport.h"

namespace GameTests
{
cv::Str Grumpy::ToString()
{
    cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "no text"));
}

// The constructor increments before it stores, so the first Counted ever built has serial 1.
std::atomic<int> Counted::constructed{0};
std::atomic<bool> Flaky::failing{false};

// Runs inside the constructor, so the exception leaves get_Instance before anything is stored;
// once `failing` is false again, the next access builds the object.
void Flaky::Fail()
{
    cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "not yet"));
}

namespace
{
GAME_ROW_TEXT(kAlpha, u"alpha");
GAME_ROW_TEXT(kBeta, u"beta");
GAME_ROW_TEXT(kGamma, u"gamma");

struct UnitRow
{
    int32_t id;
    int32_t no;
    const System::String* name;
    float rate;
};
// Rows 700002 and 700003 share number 2 on purpose of lookup by number, while the ids stay unique.
constexpr UnitRow kUnitRows[] = {
    {700001, 1, &kAlpha, 0.5f},
    {700002, 2, &kBeta, 0.8f},
    {700003, 2, &kGamma, 1.25f},
};

// The two arrays are parallel: "Rare" at index 1 has value 3, as in the enum. The count 2 given to
// RegisterEnum must follow their length.
constexpr const char* kRarityNames[] = {"Common", "Rare"};
constexpr int64_t kRarityValues[] = {0, 3};

void RegisterTestClasses(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    RegisterLayerClasses(image);
    cv::RegisterEnum<Rarity>(image, "Rarity", "GameTests", kRarityNames, kRarityValues, 2);
    cv::RegisterClass<Point>(image);
    cv::RegisterClass<GroupMember>(image);
    cv::RegisterClass<UnitRecord>(image);
    cv::RegisterClass<Game::MasterTable<UnitRecord>>(image);
    cv::RegisterClass<UnitTable>(image);
    cv::RegisterClass<PlainRecord>(image);
    cv::RegisterClass<Game::MasterTable<PlainRecord>>(image);
    cv::RegisterClass<PlainTable>(image);
    cv::RegisterClass<Inner>(image);
    cv::RegisterClass<Everything>(image);
    cv::RegisterClass<Base>(image);
    cv::RegisterClass<Derived>(image);
    cv::RegisterClass<Node>(image);
    cv::RegisterClass<Dated>(image);
    cv::RegisterClass<Priced>(image);
    cv::RegisterClass<Named>(image);
    cv::RegisterClass<Grumpy>(image);
    cv::RegisterClass<Keyed>(image);
    cv::RegisterClass<Game::ValuePair<int32_t, cv::Str>>(image);
    cv::RegisterClass<Game::Singleton<Counted>>(image);
    cv::RegisterClass<Counted>(image);
    cv::RegisterClass<Game::Singleton<Flaky>>(image);
    cv::RegisterClass<Flaky>(image);
    cv::RegisterClass<Game::Singleton<SelfAsking>>(image);
    cv::RegisterClass<SelfAsking>(image);
    cv::RegisterClass<Game::Singleton<Dependent>>(image);
    cv::RegisterClass<Dependent>(image);
    cv::RegisterClass<Game::LazySingleton<Lazy>>(image);
    cv::RegisterClass<Lazy>(image);
    cv::RegisterClass<Placed>(image);
    cv::RegisterClass<DoublingConverter>(image);
    cv::RegisterClass<StrayNameConverter>(image);
    cv::RegisterClass<ListingConverter>(image);
    cv::RegisterClass<Listing>(image);
    cv::RegisterClass<Converted>(image);
    cv::RegisterClass<Stray>(image);
    cv::RegisterClass<Unresolved>(image);
    RegisterLayerTestClasses(image);
}

std::vector<std::string> gReports;
void CollectReport(const char* text) { gReports.emplace_back(text); }

constexpr cv::ModuleEntry kModules[] = {
    {"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
    {"GameTests.dll", "GameTests", &RegisterTestClasses},
};
}  // namespace

void UnitTable::Init()
{
    for (const UnitRow& row : kUnitRows)
        AddRow(row.id, row.no, Game::RowText(row.name), row.rate);
}

const std::vector<std::string>& RegistrationReports() { return gReports; }

// Copies up to the first NUL, then releases the malloc'd buffer.
std::string Utf8(cv::Str text)
{
    if (text.IsNull())
        return "<null>";
    char* bytes = cv::StringToUTF8Malloc(text);
    std::string out(bytes);
    std::free(bytes);
    return out;
}

void EnsureRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before the modules are registered, or their reports would be lost, and cleared at
        // the end so the list stays as registration left it.
        cv::SetRegistrationReporter(&CollectReport);
        cv::SetModules(kModules, 2);
        cv::Initialize("Game Tests");
        cv::OpenAssembly("VexraEngine.dll");
        cv::OpenAssembly("GameTests.dll");
        cv::SetRegistrationReporter(nullptr);
        CorvicTests::ReportStressFailures();
    });
}
}  // namespace GameTests
