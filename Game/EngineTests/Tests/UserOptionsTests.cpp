// Auto-play options and state: the settings kept in the player preferences (read again by a second
// process), unit modes keyed by 64-bit unit keys, the party check, and the leader's automatic move
// and guide marker through recording play controller, field logic, raycast, path and marker.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stages/GuideMarker.h"
#include "Game/Player/Stages/IPlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/PhysicsClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/SceneManagementClasses.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Physics/Collider.h"


namespace OptionsProbe
{
CV_NAMESPACE("OptionsProbe");
using namespace Game;

// A function-local static, so the log exists from the first call on and all three recorders append
// to the same list. One shared list is what lets a test check the order of calls across
// controller, field and guide. SetUp empties it, and tests empty it again just before the step
// they measure.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
void Call(const std::string& what) { Calls().push_back(what); }
// Joins the entries with single spaces and none in front, so "stop" and "clearLine" give "stop
// clearLine". An empty log gives an empty string, which is how a test states that nothing was
// called.
std::string JoinedCalls()
{
    std::string all;
    for (const std::string& c : Calls())
        all += (all.empty() ? "" : " ") + c;
    return all;
}
// %g drops trailing zeros, so a position prints as (1,2,3) and the expected texts stay short.
std::string V(Vector3f v)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%g,%g,%g)", v.x, v.y, v.z);
    return text;
}

// Stands in for the play controller. It moves nothing: each command becomes a word in the shared
// log, and the tests read the decision of the options from the sequence of words.
class RecordingController final : public System::Object, public IPlayController
{
public:
    cv::Array<GridCell>* buffer = cv::Array<GridCell>::New(300);
    System::Object* moveTarget = nullptr;
    void ClearMoveTarget() override { Call("clearMove"); }
    // The pointer is kept as well as logged, because the word "move" alone cannot tell which tile
    // was chosen. A null ground gets a word of its own, so clearing the target by passing null is
    // told apart from a real move.
    void SetMoveTarget(System::Object* ground) override
    {
        moveTarget = ground;
        Call(ground != nullptr ? "move" : "move:none");
    }
    void ClearTargets() override { Call("clearTargets"); }
    void SetStopFlag(bool stop) override { Call(stop ? "stop" : "go"); }
    void ClearGuideLine() override { Call("clearLine"); }
    // Returned by reference, so the caller works on this controller's own array pointer, here an
    // array of 300 cells.
    cv::Array<GridCell>*& GetPathBuffer() override { return buffer; }
    void SetPathLength(int32_t length) override { Call("path:" + std::to_string(length)); }
    void OnPathFailed() override { Call("pathFailed"); }
    void StartMovement() override { Call("start"); }
    void UpdateAutoDisplay(bool on) override { Call(on ? "display:on" : "display:off"); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(RecordingController, System::Object, CV_INTERFACES(IPlayController), CV_NONSERIALIZED(buffer, moveTarget));
};

// Stands in for the field logic. The leader's position is fixed at (1,2,3), while the answer of
// the search and the leader's anchor are set by the test.
class RecordingField final : public System::Object, public IFieldTargetSearch
{
public:
    FieldTarget* target = nullptr;
    System::Object* anchor = nullptr;
    Vector3f GetLeaderPosition() override { return Vector3f(1, 2, 3); }
    System::Object* GetLeaderAnchor() override { return anchor; }
    // Logs both the cell and the position it was asked from, so a search from the leader's cell
    // (2,3) reads "search:2,3(1,2,3)". A null target means nothing was found.
    FieldTarget* FindNextTarget(GridCell from, Vector3f position) override
    {
        Call("search:" + std::to_string(from.x) + "," + std::to_string(from.y) + V(position));
        return target;
    }
    void FallbackAt(Vector3f position) override { Call("fallback" + V(position)); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(RecordingField, System::Object, CV_INTERFACES(IFieldTargetSearch), CV_NONSERIALIZED(target, anchor));
};

// Stands in for the guide marker and keeps just enough state (follower present, shown or hidden)
// for the options to take a different path on a second showing.
class RecordingGuide final : public System::Object, public IGuideMarker
{
public:
    bool follower = false, active = false;
    System::Object* followed = nullptr;
    bool AddFollower(float height, float forward) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "follower(%g,%g)", height, forward);
        Call(text);
        // Read before the flag is set below; in the other order the result would be false even for
        // the first follower.
        const bool added = !follower;
        follower = true;
        return added;
    }
    bool HasFollower() override { return follower; }
    void SetFollowTarget(System::Object* target) override { followed = target; }
    bool IsActiveInHierarchy() override { return active; }
    void SetActive(bool on) override
    {
        active = on;
        Call(on ? "guide:on" : "guide:off");
    }
    void SetPosition(Vector3f position) override { Call("guideAt" + V(position)); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(RecordingGuide, System::Object, CV_INTERFACES(IGuideMarker), CV_NONSERIALIZED(follower, active, followed));
};

}  // namespace OptionsProbe

namespace UserOptionsTests
{
using namespace Game;
using namespace OptionsProbe;

// The recorded raycasts and the answers of the raycast, the path search and the marker lookup.
struct Scene
{
    // Null by default, so the marker lookup finds nothing until a test puts a guide here.
    RecordingGuide* guide = nullptr;
};
Scene& TheScene()
{
    static Scene scene;
    return scene;
}
// Handed to GameSceneManager as a plain function in SetUp, which is why the guide it answers with
// lives in the static TheScene() and not in the fixture.
IGuideMarker* FindGuide(cv::Str name) { return Utf8Of(name) == "AutoGuideMarker" ? TheScene().guide : nullptr; }

constexpr int64_t kLeaderKey = 9000000000000001;  // beyond 32 bits
constexpr int64_t kSecondKey = 9000000000000002;  // the same low 32 bits as no other key here

// Adds the player's two units and one opposing unit to the battle list (the options cover the
// player's side only).
void AddParty()
{
    // The order matters: the tests take the leader as index 0 and the second unit as index 1, and
    // the leader's cell (2,3) appears in the expected search calls. The opposing unit stands at 0
    // hit points on purpose, so a party check that included it would fail.
    BattleUnitList* list = BattleUnitList::get_Instance();
    BattleUnit* leader = list->Add(nullptr, 0, {2, 3});
    leader->key = kLeaderKey;
    leader->hitPoints = leader->maxHitPoints = 100;
    BattleUnit* second = list->Add(nullptr, 0, {2, 4});
    second->key = kSecondKey;
    second->hitPoints = second->maxHitPoints = 100;
    BattleUnit* enemy = list->Add(nullptr, BattleUnit::kOpposingSide, {9, 9});
    enemy->key = 77;
    enemy->hitPoints = 0;
    enemy->maxHitPoints = 100;
}

// The options' settings as one line.
std::string Settings(UserOptions* options)
{
    // std::to_string prints a float with six decimals, hence "0.500000". The parent and the child
    // process both build this line, so equal text means equal settings.
    std::string line = "ratio=" + std::to_string(options->GetStopRatio()) +
                       " switch=" + std::to_string(options->GetActionSwitch()) + " modes=";
    BattleUnitList* list = BattleUnitList::get_Instance();
    // Gives one digit for each unit the list counts. The expected lines hold two, leader first,
    // although AddParty also adds an opposing unit.
    for (int32_t i = 0; i < list->get_Count(); ++i)
        line += std::to_string(options->GetUnitMode(list->GetAt(i)));
    line += " flags=";
    // The digits follow the order of FlagNames(), which is also the index ToggleTargetFlag takes:
    // toggling 0 and 9 changes the first and the last digit.
    for (const cv::Str& name : *UserOptions::FlagNames())
        line += options->IsTargetFlagOn(name) ? "1" : "0";
    return line;
}

// Does two jobs: its value carries the parent's preferences folder, and its presence tells the
// child test that it really runs as the child.
constexpr const char* kChildFolderVariable = "VEXRA_OPTIONS_CHILD_FOLDER";

// Names the child test by its full gtest name, so renaming that test or the fixture means changing
// this string too.
std::string RunChild(const std::string& folder)
{
    return GameEngineTests::RunChildTest("UserOptionsTest.ChildReadsTheStoredOptions", kChildFolderVariable, folder);
}

class UserOptionsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // A writable array, not a string literal, because mkdtemp replaces the X characters in
        // place. The result is then copied into m_Folder, since the array ends with this function.
        char pattern[] = "/tmp/user-options-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        // Comes after the preferences are pointed at the new folder and before any get_Instance()
        // below, so the profile, the battle list and the options are set up on instances that
        // belong to this test.
        ResetSingletonsForTests();
        Calls().clear();
        TheScene() = Scene();
        // The field's two layers by name, and a scene manager whose field the tests fill.
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        m_Tags->RegisterLayer(9, "FieldGround");
        m_Tags->RegisterLayer(GameSceneManager::kGroundLayer, "FieldObject");
        // The global slot holds a plain pointer to m_Tags, so TearDown empties the slot before it
        // deletes the object.
        SetGameManager(kTagManager, m_Tags);
        GameSceneManager::SetInstance(cv::New<GameSceneManager>());
        GameSceneManager::SetGuideFinder(&FindGuide);
        UserProfile* profile = UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->levelInfo->flag2 = true;
        AddParty();
        options = UserOptions::get_Instance();
    }
    // Undoes SetUp from the outside in: global hooks first, then the objects they pointed to. The
    // preferences are pointed away from the temporary folder before that folder is removed.
    void TearDown() override
    {
        GameSceneManager::SetGuideFinder(nullptr);
        GameSceneManager::SetInstance(nullptr);
        SetGameManager(kTagManager, nullptr);
        Object::Delete(m_Tags);
        ResetSingletonsForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // A ground tile (a unit box collider on the ground layer) over cell (x, y) of the field.
    GameObject* MakeTile(int x, int y)
    {
        GameObject* tile = MakeGameObject(("Tile" + std::to_string(x) + "_" + std::to_string(y)).c_str());
        // World x and z are the cell minus 30, so cell (5,6) lies at (-25,0,-24) and cell (20,20)
        // at (-10,0,-10). Targets in the movement test use the same formula, otherwise they would
        // not lie over their tiles.
        TransformOf(tile).SetPosition(Vector3f(static_cast<float>(x) - 30.0f, 0.0f, static_cast<float>(y) - 30.0f));
        tile->SetLayer(GameSceneManager::kGroundLayer);
        AddComponent(*tile, BoxCollider::GetClassTypeStatic());
        return tile;
    }
    std::string m_Folder;
    UserOptions* options = nullptr;
    TagManager* m_Tags = nullptr;
};

TEST_F(UserOptionsTest, OptionsSurviveASecondProcessThroughThePreferences)
{
    options->Init(nullptr, nullptr);
    EXPECT_EQ(Settings(options), "ratio=0.500000 switch=1 modes=11 flags=1111111111") << "first start";
    BattleUnitList* list = BattleUnitList::get_Instance();
    options->SetStopRatio(0.25f);
    options->SetActionSwitch(false);
    // Modes step 1, 2, 0 and back to 1. One step takes the leader from 1 to 2, two steps take the
    // second unit from 1 to 0, which gives "modes=20".
    EXPECT_EQ(options->CycleUnitMode(list->GetAt(0)), UserOptions::kDone);
    EXPECT_EQ(options->CycleUnitMode(list->GetAt(1)), UserOptions::kDone);
    EXPECT_EQ(options->CycleUnitMode(list->GetAt(1)), UserOptions::kDone);
    EXPECT_EQ(options->ToggleTargetFlag(0), UserOptions::kDone);
    EXPECT_EQ(options->ToggleTargetFlag(9), UserOptions::kDone);
    // There are ten flags, so 9 is the last index; 10 is refused and leaves the settings as they
    // are.
    EXPECT_EQ(options->ToggleTargetFlag(10), UserOptions::kNoSuchFlag);
    const std::string saved = Settings(options);
    EXPECT_EQ(saved, "ratio=0.250000 switch=0 modes=20 flags=0111111110");
    // Both saves have to come before the child starts: the first puts the options into the
    // preferences, the second writes the preferences out, and the child shares nothing with this
    // process but the folder.
    options->Save();
    VexraEngine::PlayerPrefs::Save();
    EXPECT_EQ(RunChild(m_Folder), saved);
}

TEST_F(UserOptionsTest, ChildReadsTheStoredOptions)
{
    const char* folder = std::getenv(kChildFolderVariable);
    // In an ordinary run of the whole suite the variable is absent and there is no stored folder
    // to read, so the test skips itself.
    if (folder == nullptr)
        GTEST_SKIP() << "run by the second-process test in a process of its own";
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
    // SetUp has already built singletons over a temporary folder of its own. They are dropped here
    // so that the options load from the parent's folder. The fixture's options pointer dates from
    // before this reset, which is why the lines below call get_Instance() again.
    ResetSingletonsForTests();
    UserProfile* profile = UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->levelInfo->flag2 = true;
    AddParty();
    UserOptions::get_Instance()->Init(nullptr, nullptr);
    // The markers set the settings line apart from gtest's own output on the same stream. The
    // parent compares its saved line with the text without them.
    std::printf("<<<%s>>>\n", Settings(UserOptions::get_Instance()).c_str());
    std::fflush(stdout);
    // Lets go of the parent's folder before TearDown runs. TearDown then removes just this
    // process's own temporary folder, and the parent removes the other one.
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
}

TEST_F(UserOptionsTest, StoredValuesAreReadAsTheyStandAndDamagedOnesFallBack)
{
    struct Case
    {
        const char* what;
        int32_t actionSwitch;
        const char* modes;
        const char* flags;
        bool flagKeyOn;  // the profile's flag that lets the stored flags apply
        std::string expected;
        // Whether at least one line must reach the log: damaged text is reported, while a missing
        // or odd value is not.
        bool logged;
    };
    // Two rules show in the digits. A unit missing from the stored modes keeps mode 1, so a record
    // for the second unit alone gives "10". A flag missing from stored flags reads off, so flag1
    // and flag3 give "0101000000". Text cut off in the middle brings back the defaults for that
    // setting.
    const Case cases[] = {
        {"switch 2 reads false", 2, "", "", true, "ratio=0.500000 switch=0 modes=11 flags=1111111111", false},
        {"modes by 64-bit key", 1, "{\"9000000000000002\":0}", "", true,
         "ratio=0.500000 switch=1 modes=10 flags=1111111111", false},
        {"damaged modes", 1, "{\"9000000000000002\":", "", true, "ratio=0.500000 switch=1 modes=11 flags=1111111111", true},
        {"stored flags", 1, "", "{\"flag1\":true,\"flag3\":true}", true,
         "ratio=0.500000 switch=1 modes=11 flags=0101000000", false},
        {"stored flags while the profile's flag is off", 1, "", "{\"flag1\":true}", false,
         "ratio=0.500000 switch=1 modes=11 flags=1111111111", false},
        {"damaged flags", 1, "", "{\"flag1\":tr", true, "ratio=0.500000 switch=1 modes=11 flags=1111111111", true},
    };
    std::vector<std::string> logged;
    // The sink lambda captures nothing, so it reaches the list through this static pointer. The
    // pointer is assigned separately below because a static initializer would run just once per
    // process, while the list is new in each run of the test.
    static std::vector<std::string>* sink = nullptr;
    sink = &logged;
    GameLog::SetSink([](bool, cv::Str line) { sink->push_back(Utf8Of(line)); });
    for (const Case& c : cases)
    {
        logged.clear();
        // Each case writes all three values, so nothing stored by the case before it can leak into
        // the next.
        VexraEngine::PlayerPrefs::SetInt(UserOptions::ActionSwitchKey(), c.actionSwitch);
        VexraEngine::PlayerPrefs::SetString(UserOptions::UnitModesKey(), cv::Str(c.modes));
        VexraEngine::PlayerPrefs::SetString(UserOptions::TargetFlagsKey(), cv::Str(c.flags));
        UserProfile::get_Instance()->levelInfo->flag2 = c.flagKeyOn;
        options->Init(nullptr, nullptr);
        EXPECT_EQ(Settings(options), c.expected) << c.what;
        EXPECT_EQ(!logged.empty(), c.logged) << c.what;
    }
    // Removed while the list still exists; a line logged after the test's end would otherwise be
    // pushed into a destroyed vector.
    GameLog::SetSink(nullptr);
    // With a record present an unknown name reads as on. After Clear() even a known name reads
    // off, and the ratio is 0 instead of the default 0.5.
    EXPECT_TRUE(options->IsTargetFlagOn(cv::Str("not a flag name")));
    options->Clear();
    EXPECT_FALSE(options->IsTargetFlagOn(cv::Str("enemy"))) << "no record";
    EXPECT_EQ(options->ToggleTargetFlag(0), UserOptions::kNoRecord);
    EXPECT_EQ(options->GetStopRatio(), 0.0f);
}

TEST_F(UserOptionsTest, ModesCycleAndTheLockedModeChangesNothing)
{
    options->Init(nullptr, nullptr);
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    std::string seen;
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(options->CycleUnitMode(leader), UserOptions::kDone);
        seen += std::to_string(options->GetUnitMode(leader));
    }
    EXPECT_EQ(seen, "201") << "three steps return to the start";
    auto* stranger = cv::New<BattleUnit>();
    // Gives 9000004294967297. A lookup that cut keys to 32 bits would take this unit for the
    // leader and change the leader's mode.
    stranger->key = kLeaderKey + (INT64_C(1) << 32);  // equal low 32 bits, another unit
    EXPECT_EQ(options->CycleUnitMode(stranger), UserOptions::kNoUnit);
    EXPECT_EQ(options->CycleUnitMode(nullptr), UserOptions::kNoUnit);
    // A unit without an entry reads 0, not the starting mode 1 that the party's units get.
    EXPECT_EQ(options->GetUnitMode(stranger), 0);

    // IsAutoEnabledFor: off while auto play is off; mode 1 follows the battle's shared setting.
    EXPECT_EQ(options->IsAutoEnabledFor(leader), 0);
    // Forced, because this test gives the player no auto-play items.
    EXPECT_EQ(options->SetAuto(true), UserOptions::kDone);
    BattleUnitList::get_Instance()->sharedSetting = 7;
    // In mode 1 the shared setting is handed back as it is; 7 is used so that it cannot be
    // mistaken for a plain 1.
    EXPECT_EQ(options->IsAutoEnabledFor(leader), 7);
    options->CycleUnitMode(leader);
    EXPECT_EQ(options->IsAutoEnabledFor(leader), 1) << "mode 2";

    // Code 3 locks the mode. The cycle call still answers kDone, so the return value does not tell
    // whether anything changed.
    UserProfile::get_Instance()->levelInfo->record->ModeCode = 3;
    EXPECT_EQ(options->CycleUnitMode(leader), UserOptions::kDone);
    EXPECT_EQ(options->GetUnitMode(leader), 2) << "the locked mode reads 2";
    UserProfile::get_Instance()->levelInfo->record->ModeCode = 0;
    // The reading of 2 under the lock could have hidden a change. With the lock gone the stored
    // mode shows: had the step been taken, 2 would have gone on to 0.
    EXPECT_EQ(options->GetUnitMode(leader), 2) << "unchanged while locked";
    options->Clear();
    EXPECT_EQ(options->CycleUnitMode(leader), UserOptions::kNoRecord);
}

TEST_F(UserOptionsTest, AutoPlayIsRefusedForAWeakPartyOrWithoutItems)
{
    struct Case
    {
        const char* what;
        float stopRatio;
        int32_t leaderHit;
        int32_t items;
        bool force;
        int32_t result;
        bool active;
    };
    // A unit must be strictly above the ratio: 50 of 100 is exactly 0.5 and is refused, and with
    // ratio 0 a unit at 0 of 100 is refused as well. Forcing passes over both the party check and
    // the item check.
    const Case cases[] = {
        {"healthy", 0.5f, 100, 1, false, UserOptions::kDone, true},
        {"exactly at the ratio", 0.5f, 50, 1, false, UserOptions::kPartyTooWeak, false},
        {"ratio 0 and a unit at 0", 0.0f, 0, 1, false, UserOptions::kPartyTooWeak, false},
        {"no item", 0.5f, 100, 0, false, UserOptions::kNoItem, false},
        {"forced without items", 0.5f, 0, 0, true, UserOptions::kDone, true},
    };
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    for (const Case& c : cases)
    {
        options->Init(nullptr, nullptr);
        options->SetStopRatio(c.stopRatio);
        leader->hitPoints = c.leaderHit;
        ServerDataList::get_Instance()->SetValue(UserOptions::AutoItemKey(), c.items);
        EXPECT_EQ(options->SetAuto(c.force), c.result) << c.what;
        // The second case follows one that switched auto play on, so this also shows that a
        // refused start leaves it off and does not keep the earlier state.
        EXPECT_EQ(options->IsAutoActive(), c.active) << c.what;
    }
    // The opposing unit at 0 never counts; a unit with a positive state is counted, not checked.
    leader->hitPoints = 100;
    // Starts at -1 so that the 0 expected below must have been written by CheckParty.
    int32_t count = -1;
    EXPECT_TRUE(options->CheckParty(count));
    EXPECT_EQ(count, 0);
    options->Clear();
    // Forcing skips the party and item checks but not the need for a record.
    EXPECT_EQ(options->SetAuto(true), UserOptions::kNoRecord);
    EXPECT_FALSE(options->CheckParty(count));

    // An item is spent before the server answers; the last one leaves the inventory.
    ServerDataList::get_Instance()->SetValue(UserOptions::AutoItemKey(), 2);
    // The result tells whether items remain, not whether one was spent: from 2 to 1 gives true,
    // from 1 to 0 gives false and removes the entry.
    EXPECT_TRUE(UserOptions::UseAutoItem());
    EXPECT_FALSE(UserOptions::UseAutoItem());
    EXPECT_FALSE(ServerDataList::get_Instance()->values->ContainsKey(UserOptions::AutoItemKey()));
    EXPECT_FALSE(UserOptions::UseAutoItem()) << "never below 0";
}

TEST_F(UserOptionsTest, TheLeaderMovesToTheRecordedGroundAndTheGuideFollowsIt)
{
    auto* controller = cv::New<RecordingController>();
    auto* field = cv::New<RecordingField>();
    // Any object will do as the anchor, since the test just compares its identity with what the
    // guide is told to follow.
    field->anchor = cv::Str("leader child").Get();
    // Ground tiles over cells (0..9, 0..9) and one tile alone at (20, 20), scanned into the field.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x != 5 || y != 6)
                MakeTile(x, y);
    // No tile touches this one, so the ground is found but no path leads there.
    GameObject* island = MakeTile(20, 20);
    GameObject* goal = MakeTile(5, 6);
    // Must follow the last MakeTile, as the path search works on the scanned field.
    GameSceneManager::GetInstance()->ScanField(nullptr);
    struct Case
    {
        const char* what;
        bool hasTarget;
        GridCell cell;
        GameObject* ground;
        bool moved;
        std::string calls;
    };
    // The cases stop one stage later each time: search, ground, path, movement. Cell (35,35) has
    // no tile, so the fallback receives the target's position (5,0,5). From (2,3) to (5,6) is 3
    // cells on both axes, which three diagonal steps cover, hence "path:3". A failed search is
    // passed on as length -1.
    const Case cases[] = {
        {"no target", false, {5, 6}, goal, false, "clearMove search:2,3(1,2,3)"},
        {"no ground", true, {35, 35}, nullptr, false, "clearMove search:2,3(1,2,3) move:none fallback(5,0,5)"},
        {"no path", true, {20, 20}, island, false, "clearMove search:2,3(1,2,3) move go path:-1 pathFailed"},
        {"a path", true, {5, 6}, goal, true, "clearMove search:2,3(1,2,3) move go path:3 start display:on"},
    };
    for (const Case& c : cases)
    {
        auto* target = cv::New<FieldTarget>();
        target->cell = c.cell;
        target->position = Vector3f(static_cast<float>(c.cell.x) - 30.0f, 0.0f, static_cast<float>(c.cell.y) - 30.0f);
        options->Init(controller, field);
        field->target = c.hasTarget ? target : nullptr;
        // Cleared after Init, so that the log holds just the calls of StartAutoMove.
        Calls().clear();
        EXPECT_EQ(options->StartAutoMove(), c.moved) << c.what;
        EXPECT_EQ(JoinedCalls(), c.calls) << c.what;
        if (c.hasTarget)
        {
            EXPECT_EQ(controller->moveTarget, c.ground != nullptr ? Wrap(&TransformOf(c.ground)) : nullptr) << c.what;
        }
    }

    // Resuming after a field change: a failed first move is tried exactly once more.
    auto* unreachable = cv::New<FieldTarget>();
    unreachable->cell = {20, 20};
    unreachable->position = Vector3f(-10, 0, -10);
    field->target = unreachable;
    // Auto play has to be active before the next Init, because that is what makes Init resume the
    // move by itself.
    EXPECT_EQ(options->SetAuto(true), UserOptions::kDone);
    Calls().clear();
    options->Init(controller, field);
    // The same failing sequence appears twice and then ends, so an unreachable target cannot keep
    // Init retrying.
    EXPECT_EQ(JoinedCalls(), "clearMove search:2,3(1,2,3) move go path:-1 pathFailed clearMove search:2,3(1,2,3) move go "
                        "path:-1 pathFailed");
    EXPECT_TRUE(options->IsAutoActive()) << "the party check passed";

    // The guide marker: found by name once, given its follower, placed above the leader while
    // hidden, following the leader's anchor.
    TheScene().guide = cv::New<RecordingGuide>();
    Calls().clear();
    options->ShowGuide(true);
    // The marker is hidden while it is placed and shown last. Its position is the leader's (1,2,3)
    // raised by 5 on the y axis.
    EXPECT_EQ(JoinedCalls(), "follower(1.4,1.2) guide:off guideAt(1,7,3) guide:on");
    EXPECT_EQ(TheScene().guide->followed, field->anchor);
    Calls().clear();
    // The marker now has its follower and is active, so neither is set up again.
    options->ShowGuide(true);
    EXPECT_EQ(JoinedCalls(), "guide:on") << "already shown: not moved";

    // Stopping: the controller stops and clears, the guide hides, the indicators go off.
    Calls().clear();
    options->StopAuto();
    EXPECT_EQ(JoinedCalls(), "stop clearLine clearTargets guide:off display:off");
    EXPECT_FALSE(options->IsAutoActive());
    EXPECT_FALSE(UIManager::get_Instance()->IsAutoRoutineRunning());
    Calls().clear();
    // The controller and the guide are still attached; the second stop stays silent because auto
    // play is already off.
    options->StopAuto();
    EXPECT_EQ(JoinedCalls(), "") << "nothing to stop";
}
}  // namespace UserOptionsTests
