// The user profile over the encrypted preference store: a new player's profile read back by a
// second start, the managers' fixed orders, a damaged stored profile, server values checked before
// they are written, stamina and the daily period on the server's clock under a fake device clock,
// the state code, the collections the server answers fill, the localised labels and offer texts,
// and the popups the profile's changes reach.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/ExpansionOffers.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Common/Localization.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/UIKit/UserDefaults.h"

namespace UserProfileTests
{
using Game::SecurePrefs;
using Game::UserProfile;
using System::DateTime;
using System::TimeSpan;

// The log sink is a plain function without state, so the lines it receives land in this global
// list. SetUp empties it after the new start, so a test sees just the lines logged from its own
// first statement on.
std::vector<std::string> gLines;
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }
// Steps are recorded only while a test has installed Step through UserProfile::SetStepTrace.
// TearDown removes the trace, so later tests do not add to the list.
std::vector<std::string> gSteps;
void Step(const char* name) { gSteps.emplace_back(name); }

// The last request that would have gone to the server, with the callback its sender waits on. A
// test sets g_SentAction to null first, so that a null afterwards proves nothing was sent, and
// plays the server by invoking g_SentDone with an answer it built.
Game::UserValueRecord* g_SentAction = nullptr;
Game::RequestDone* g_SentDone = nullptr;
// Stands in for the transport. Returning true tells the caller the request was accepted, although
// no answer follows until the test invokes the stored callback.
bool CaptureAction(Game::UserValueRecord* record, Game::RequestDone* done)
{
    g_SentAction = record;
    g_SentDone = done;
    return true;
}

// A popup's screen that counts its redraws and records the messages sent to popups.
std::vector<std::string> gPopupMessages;
// The redraw count belongs to each screen, while the messages of all screens go into one shared
// list. A test with two screens can therefore tell their redraws apart, but not which of them
// received a message.
class RecordingScreen final : public Game::PopupScreen
{
public:
    int32_t refreshes = 0;
    void Refresh() override { ++refreshes; }
    void ReceiveMessage(cv::Str message) override { gPopupMessages.push_back(Utf8Of(message)); }
    CV_CLASS(RecordingScreen, Game::PopupScreen);
};

// The device's time in UTC ticks. It stands still until a test assigns it or calls Advance, which
// is why times can be compared for exact equality with no tolerance.
int64_t g_DeviceUtcTicks = 0;
int64_t FakeClock() { return g_DeviceUtcTicks; }

// The profile's record as one text: identity, currencies, codes, levels, creation time and the
// three capacities.
std::string ProfileValues(UserProfile* profile)
{
    // Reads through levelInfo without a check, so the profile must have been created or loaded
    // before. Before that levelInfo is null, as the test of the capacities without a level record
    // shows.
    const Game::UserProfileData* record = profile->levelInfo->record;
    return "id=" + std::to_string(profile->GetPlayerId()) + " name=" + Utf8Of(profile->GetProfileText()) +
           " currencies=" + std::to_string(profile->GetCurrencyA()) + "," + std::to_string(profile->GetCurrencyB()) +
           " mode=" + std::to_string(profile->GetModeCode()) + " step=" + std::to_string(profile->GetProgressStep()) +
           " levels=" + std::to_string(profile->GetLevelA()) + "," + std::to_string(profile->GetLevelB()) + "," +
           std::to_string(profile->GetLevelC()) + " created=" + std::to_string(record->CreatedAt.get_Ticks()) +
           " capacities=" + std::to_string(profile->GetCapacityA()) + "," + std::to_string(profile->GetCapacityB()) +
           "," + std::to_string(profile->GetCapacityC());
}

// What a start reads back of the stored profile: whether it loaded, its values, and whether the
// stored text is kept encrypted.
std::string ReadBackProfile()
{
    // The loaded flag is read before Refresh, because Refresh itself loads the profile and would
    // hide whether the process began with none.
    UserProfile* profile = UserProfile::get_Instance();
    const bool wasLoaded = profile->get_IsLoaded();
    const bool refreshed = profile->Refresh(false);
    // Reads the raw text under the store key, past the decryption of SecurePrefs, so what is
    // examined is the text as the preference file holds it.
    const std::string stored = Utf8Of(
        VexraEngine::PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(UserProfile::ProfileJsonKey()), CV_LIT(u"")));
    // The parent test builds the same text by hand as its expected value, so a change of the field
    // names, their order or the spaces here has to be made there too. The profile's values are
    // added only when the refresh succeeded.
    return std::string("before=") + (wasLoaded ? "loaded" : "none") + " refreshed=" + (refreshed ? "1" : "0") +
           " synced=" + (profile->get_IsServerSynced() ? "1" : "0") + " saved=" +
           (UserProfile::HasSavedProfile() ? "1" : "0") + " " + (refreshed ? ProfileValues(profile) : "") +
           " stored=" + (stored.empty() ? "none" : stored.find("PlayerId") == std::string::npos ? "encrypted" : "plain");
}

// The folder whose stored profile the child run reads (set only in the child).
constexpr const char* kProfileChildFolderVariable = "VEXRA_PROFILE_CHILD_FOLDER";

// Gives each test its own preference folder, the UTC zone, a device clock standing at noon on 30
// March 2024 and freshly started managers. Clock source, log sink, zone and scene manager are
// global to the process, so whatever a test changes there has to be undone in TearDown.
class UserProfileTest : public BindingsTest
{
protected:
    // The order matters: the folder must exist before Restart reads from it, and the fake clock
    // must be installed before Restart so that nothing in the new start takes the real time. The
    // recorded lists are emptied last, which drops whatever the start itself logged.
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("user-profile");
        const char* zone = std::getenv("TZ");
        // The value is copied because the pointer from getenv may no longer be valid once setenv
        // has changed the variable. m_HadZone keeps an unset variable apart from an empty one, so
        // TearDown can restore either.
        m_Zone = zone != nullptr ? zone : "";
        m_HadZone = zone != nullptr;
        SetZone("UTC");
        g_DeviceUtcTicks = DateTime(2024, 3, 30, 12, 0, 0).get_Ticks();
        cv::SetClockSource(&FakeClock);
        Restart();
        gLines.clear();
        gSteps.clear();
        gPopupMessages.clear();
        Game::GameLog::SetSink(&Record);
    }
    // Runs after a failed assertion too, so the clean-up belongs here and not at the end of a
    // test. The hooks into this fixture's functions are removed before the base class is torn
    // down.
    void TearDown() override
    {
        UserProfile::SetStepTrace(nullptr);
        Game::Localization::ClearOverrides();
        // 1 and 11 are the popup numbers the tests of this file open. A test that opens another
        // number has to add it here, or its screen stays registered for the tests that follow.
        for (int32_t popup : {1, 11})
            Game::PopupManager::Close(popup);
        Game::GameSceneManager::SetInstance(nullptr);
        Game::GameLog::SetSink(nullptr);
        Game::ServerClock::ResetForTests();
        m_Prefs.Remove();
        cv::SetClockSource(nullptr);
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        // Changing the variable alone does not reliably change the zone the C library already
        // uses; tzset makes it read TZ again.
        tzset();
        BindingsTest::TearDown();
    }
    static void SetZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    // A new start of the program: the preferences read again from their file, every manager new.
    void Restart()
    {
        // A profile pointer taken before this call still belongs to the earlier start. Tests have
        // to call UserProfile::get_Instance() again to see what the new start loads.
        m_Prefs.NewStart();
    }
    // Moves the device clock only. The server clock's Now() follows, because it is derived from
    // the device's time, so a test sees both move by the same number of seconds.
    static void Advance(int64_t seconds) { g_DeviceUtcTicks += seconds * TimeSpan::TicksPerSecond; }
    // Expected times are taken from the server clock, the one the profile is measured against, and
    // not from g_DeviceUtcTicks directly.
    static DateTime Now() { return Game::ServerClock::Now(); }
    GamePrefsFolder m_Prefs;
    std::string m_Zone;
    bool m_HadZone = false;
};

TEST_F(UserProfileTest, ANewPlayersProfileIsReadBackByTheNextStartAndIsNotStoredInPlainText)
{
    UserProfile* created = UserProfile::get_Instance();
    // An empty name makes the profile build one from its id, \"Player\" followed by the number.
    // The last argument false creates the profile at once instead of deferring the choice.
    created->CreateNew(CV_LIT(u""), 1, false);
    const int64_t id = created->GetPlayerId();
    EXPECT_NE(id, 0) << "the session has no id yet: the current time in Unix milliseconds";
    EXPECT_EQ(Utf8Of(created->GetProfileText()), "Player" + std::to_string(id));
    EXPECT_EQ(created->GetCurrencyA(), 100000);
    EXPECT_EQ(created->GetCurrencyB(), 0);
    EXPECT_EQ(created->GetModeCode(), 1);
    EXPECT_EQ(created->GetProgressStep(), 1);
    // The three levels add up to 3, which is what three levels starting at 1 give.
    EXPECT_EQ(created->GetLevelA() + created->GetLevelB() + created->GetLevelC(), 3);
    EXPECT_TRUE(UserProfile::HasSavedProfile());
    // Composed before Restart from the object that was created, so the child's answer is compared
    // with the values in memory and not with a second read of the same file.
    const std::string expected =
        "before=none refreshed=1 synced=0 saved=1 " + ProfileValues(created) + " stored=encrypted";

    Restart();
    // A second process reads the preference file the first one wrote.
    EXPECT_EQ(GameEngineTests::RunChildTest("UserProfileTest.ChildReadsTheStoredProfile", kProfileChildFolderVariable,
                                            m_Prefs.path),
              expected);
    UserProfile* loaded = UserProfile::get_Instance();
    // The getter alone loads nothing: the new instance stays unloaded until Refresh is called. The
    // flag for the server's data stays off after the load as well, since reading the stored copy
    // is no answer from the server.
    EXPECT_FALSE(loaded->get_IsLoaded());
    ASSERT_TRUE(loaded->Refresh(false));
    EXPECT_TRUE(loaded->get_IsLoaded());
    EXPECT_FALSE(loaded->get_IsServerSynced());
    EXPECT_EQ(loaded->GetPlayerId(), id);
    EXPECT_EQ(Utf8Of(loaded->GetProfileText()), "Player" + std::to_string(id));
    EXPECT_EQ(loaded->GetCurrencyA(), 100000);
    EXPECT_EQ(loaded->GetModeCode(), 1);
    // Exact equality works because the fake clock has not moved since CreateNew; it also shows
    // that the creation time survives storing without losing ticks.
    EXPECT_EQ(loaded->levelInfo->record->CreatedAt, Now());
    EXPECT_EQ(loaded->GetCapacityC(), loaded->levelInfo->CapacityC);
    EXPECT_TRUE(UserProfile::HasSavedProfile());
    const std::string stored = Utf8Of(
        VexraEngine::PlayerPrefs::GetString(SecurePrefs::MakeStoreKey(UserProfile::ProfileJsonKey()), CV_LIT(u"")));
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("PlayerId"), std::string::npos) << "the stored profile is encrypted";
    // gLines.front() on an empty list would be undefined, but the message after the assertion is
    // evaluated only when it fails, and then the list has at least one line.
    EXPECT_TRUE(gLines.empty()) << gLines.front();
    EXPECT_EQ(ProfileValues(loaded), ProfileValues(created));
}

// The other process of the test above: a new start on the folder's preferences that prints what
// it reads back. Skipped in a usual run.
TEST_F(UserProfileTest, ChildReadsTheStoredProfile)
{
    // The variable is set only for the child process. Without it the test must skip, since there
    // would be no foreign folder to read.
    const char* folder = std::getenv(kProfileChildFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "run by the read-back test in a process of its own";
    // Takes over the parent's folder by setting the path, and not with Create, in place of the one
    // the fixture made for this process. It is not removed here, because the parent still reads
    // from it after the child has ended.
    GamePrefsFolder stored;
    stored.path = folder;
    stored.NewStart();
    const std::string state = ReadBackProfile();
    // The marks let the parent pick the state out of the test framework's own output; what it
    // compares is the text between them.
    std::printf("<<<%s>>>\n", state.c_str());
    // Output into a pipe is buffered, so the line is pushed out at once and does not depend on how
    // the process ends.
    std::fflush(stdout);
    // Nothing of this run goes back to the folder.
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
}

// Before the profile is created or loaded it has no level record: the capacities answer without
// one (the level capacities count 0, the unit capacity's extra from the bonus store stays), also
// through the roster that asks for its capacity at load; the
// four flags are off, and read the record once there is one.
TEST_F(UserProfileTest, TheCapacitiesAnswerBeforeAnyLevelRecordExists)
{
    // The bonus is set before the profile is touched, so capacity A is 0 from the missing level
    // record plus 7 from the bonus store. B and C take nothing from this bonus and stay at 0.
    Game::PlayerBonusStore::get_Instance()->SetBonus(Game::PlayerBonusStore::UnitCapacityKey(), 7);
    UserProfile* profile = UserProfile::get_Instance();
    ASSERT_EQ(profile->levelInfo, nullptr);
    EXPECT_EQ(profile->GetCapacityA(), 7);
    EXPECT_EQ(profile->GetCapacityB(), 0);
    EXPECT_EQ(profile->GetCapacityC(), 0);
    EXPECT_EQ(Game::UnitRosterManager::get_Instance()->GetCapacity(), 7);
    EXPECT_FALSE(profile->get_Flag1() || profile->get_Flag2() || profile->get_Flag3() || profile->get_Flag4());
    // Reading a flag without a record answers false, but writing one needs the record and throws.
    // The exception is thrown as a pointer to a managed object, so the expected type is a pointer
    // too.
    EXPECT_THROW(profile->set_Flag3(true), System::NullReferenceException*);
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    profile->levelInfo->flag2 = true;
    EXPECT_TRUE(profile->get_Flag2());
    // Set a second time because CreateNew clears the bonus store among its steps. Without this
    // line the extra would be 0 and the sum below would fail.
    Game::PlayerBonusStore::get_Instance()->SetBonus(Game::PlayerBonusStore::UnitCapacityKey(), 7);
    EXPECT_GT(profile->levelInfo->CapacityA, 0);
    EXPECT_EQ(profile->GetCapacityA(), profile->levelInfo->CapacityA + 7);
}

TEST_F(UserProfileTest, CreationKeepsTheDeferredChoiceAndTheManagersRunInTheirFixedOrders)
{
    // Installed before CreateNew, because the trace has to see the creation's first step.
    UserProfile::SetStepTrace(&Step);
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    // The deferred creation gives mode 4 and progress step 0, whereas the direct creation with
    // number 1 gives 1 and 1. The chosen number is not lost: it is kept under its own key, and the
    // default 7 in the read proves that the 0 was really written.
    EXPECT_EQ(profile->GetModeCode(), 4);
    EXPECT_EQ(profile->GetProgressStep(), 0);
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(UserProfile::ProfileNumberKey(), 7), 0);
    const std::vector<std::string> clear = {
        "UnitRosterManager.Reset",  "PlacedObjectManager.Clear",        "ServerStorage.ClearAll",
        "ServerStorageB.ClearAll",  "UserStorage.Clear",                "PlayerBonusStore.Clear",
        "DataRecordSet.Reset",      "ServerSessionData.ResetDeviceInfo", "PlayerStateManager.Clear",
        "UnitDispatchManager.Clear", "GiftBox.Init",                    "ParameterStore.Clear",
        "CharacterBondManager.ClearBondAndStage", "BattleUnitList.Clear",             "MissionBoard.Clear",
        "CharacterPresetStore.Clear", "UserCollectionModel.Reset",      "CharacterGroupManager.Reset",
        "UserListModel.ClearRecord"};
    // The comparison of the whole lists checks the order, and also that no step is missing,
    // doubled or added. A new manager in the creation therefore has to be entered above at its
    // exact place.
    EXPECT_EQ(gSteps, clear) << "a deferred creation sets up no manager";

    gSteps.clear();
    profile->CreateNew(CV_LIT(u"Ann"), 1, false);
    // A direct creation runs the same clearing first and then the six set-up steps, so no manager
    // is set up while another still holds the former player's data.
    std::vector<std::string> created = clear;
    for (const char* step : {"DataRecordSet.SetUp", "UnitRosterManager.SetUp", "ServerStorage.SetUp",
                             "ServerStorageB.SetUp", "UserStorage.Reset", "PlayerBonusStore.SetUp"})
        created.emplace_back(step);
    EXPECT_EQ(gSteps, created);
    EXPECT_EQ(Utf8Of(profile->GetProfileText()), "Ann");

    gSteps.clear();
    // The argument decides whether a loaded profile is read again: false answers true without
    // running a step, true runs the six loads in their order.
    EXPECT_TRUE(profile->Refresh(false));
    EXPECT_TRUE(gSteps.empty()) << "a loaded profile is not read again";
    EXPECT_TRUE(profile->Refresh(true));
    const std::vector<std::string> loads = {"UnitRosterManager.Load", "PlacedObjectManager.Load", "UserStorage.Load",
                                            "PlayerBonusStore.Load",  "DataRecordSet.Load",       "UnitDispatchManager.Load"};
    EXPECT_EQ(gSteps, loads);

    gSteps.clear();
    // Unlike a creation, this reset touches the unit extras, the pending user storage and the two
    // server storages, and runs none of the clearing steps listed above.
    profile->ResetManagers();
    const std::vector<std::string> resets = {"UnitRosterManager.ResetUnitExtras", "UnitRosterManager.SaveUnitExtras",
                                             "UserStorage.ClearPending", "ServerStorage.ClearAndSave",
                                             "ServerStorageB.ClearAndSave"};
    EXPECT_EQ(gSteps, resets);
}

// The manager reset of an area's entry keeps the player's materials (a stack the server counted and
// a box count) and only empties the log of those received in the last play: the ore one stage gave
// is still held when a later stage's story waits for it.
TEST_F(UserProfileTest, TheManagerResetOfAnEntryKeepsThePlayersMaterialsAndEmptiesTheirReceivedLog)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 1, false);
    Game::MaterialInventory* materials = Game::MaterialInventory::get_Instance();
    materials->GrantById(CV_LIT(u"9000000000000302"), 220107, 2);
    materials->GrantById(CV_LIT(u"box"), 220100, 3);
    ASSERT_EQ(materials->GetCount(1, 220107), 2);
    ASSERT_EQ(materials->GetCount(1, 220100), 3);
    // Without this condition the final check for an empty log would also pass if the grants had
    // never been logged.
    ASSERT_GT(materials->receivedLog->get_Count(), 0);
    profile->ResetManagers();
    EXPECT_EQ(materials->GetCount(1, 220107), 2);
    EXPECT_EQ(materials->GetCount(1, 220100), 3);
    EXPECT_EQ(materials->receivedLog->get_Count(), 0);
}

TEST_F(UserProfileTest, ADamagedStoredProfileIsLoggedAndCountsAsNone)
{
    // The four texts are damaged in different ways: JSON cut off in the middle, an array where an
    // object belongs, a string where the id must be a number, and a bare null.
    for (const char* stored : {"{\"PlayerId\":12,\"Name\":\"tr", "[1,2]", "{\"PlayerId\":\"7\"}", "null"})
    {
        Restart();
        gLines.clear();
        // Written through SecurePrefs, so the text decrypts properly and the failure comes from
        // its content. It is stored after Restart and before the load, so the fresh manager meets
        // it on its first read.
        SecurePrefs::SetString(UserProfile::ProfileJsonKey(), cv::Str(stored));
        UserProfile* profile = UserProfile::get_Instance();
        EXPECT_FALSE(profile->Refresh(false)) << stored;
        EXPECT_FALSE(profile->get_IsLoaded()) << stored;
        // The first text holds a readable id of 12 before the cut, so the 0 shows that no part of
        // a damaged profile is taken over.
        EXPECT_EQ(profile->GetPlayerId(), 0) << "a fresh record: " << stored;
        // This has to stop the test on a failure, because the next line reads gLines[0].
        ASSERT_EQ(gLines.size(), 1u) << stored;
        EXPECT_EQ(gLines[0].rfind("The stored profile is damaged and was not loaded: ", 0), 0u) << gLines[0];
    }
    // Nothing stored is no damage.
    VexraEngine::PlayerPrefs::DeleteAll();
    Restart();
    gLines.clear();
    // Load reports false here just as for a damaged text; the empty log is what tells the two
    // cases apart.
    EXPECT_FALSE(UserProfile::get_Instance()->Load());
    EXPECT_TRUE(gLines.empty());
}

TEST_F(UserProfileTest, ServerValuesAreAllCheckedBeforeTheFirstIsWritten)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, false);
    // Id and name in the bag are good and only the stamina has the wrong type. If each value were
    // written as soon as it was checked, the name could already be \"Bea\" when the exception
    // comes.
    auto* bag = cv::New<Game::ParamBag>();
    bag->Set(CV_LIT(u"PlayerId"), cv::BoxValue<int32_t>(77));  // an int32 widens into the int64 member
    bag->Set(CV_LIT(u"Name"), CV_LIT(u"Bea"));
    bag->Set(CV_LIT(u"Stamina"), cv::BoxValue<int64_t>(3));      // not an int32
    bag->Set(CV_LIT(u"Unknown"), cv::BoxValue<int32_t>(1));
    EXPECT_THROW(profile->ApplyServerData(bag), System::InvalidCastException*);
    EXPECT_EQ(Utf8Of(profile->GetProfileText()), "Ann") << "nothing was written";
    EXPECT_FALSE(profile->get_IsServerSynced());

    // Replaces the value of the wrong type under the same name. \"Unknown\" stays in the bag and
    // the call now succeeds, so a name the profile does not have is passed over and is no error.
    bag->Set(CV_LIT(u"Stamina"), cv::BoxValue<int32_t>(3));
    bag->Set(UserProfile::ServerValueKey(), cv::BoxValue<int32_t>(9));
    EXPECT_TRUE(profile->ApplyServerData(bag));
    EXPECT_EQ(profile->GetPlayerId(), 77);
    EXPECT_EQ(Utf8Of(profile->GetProfileText()), "Bea");
    EXPECT_EQ(profile->levelInfo->record->Stamina, 3);
    EXPECT_EQ(profile->get_ServerValue(), 9);
    EXPECT_TRUE(profile->get_IsServerSynced());
    Restart();
    ASSERT_TRUE(UserProfile::get_Instance()->Load());
    // The test never calls Save: ApplyServerData stores the accepted values itself, so the next
    // start reads 77.
    EXPECT_EQ(UserProfile::get_Instance()->GetPlayerId(), 77) << "saved";
}

TEST_F(UserProfileTest, StaminaRecoversOnTheServersClock)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    // The numbers of the table below rest on these two values, one point in 1800 seconds and at
    // most 5 points. If either changes, the table has to be worked out again.
    ASSERT_EQ(UserProfile::GetRecoveryInterval(), 1800);
    ASSERT_EQ(profile->GetStaminaMax(), 5);
    Game::UserProfileData* record = profile->levelInfo->record;
    struct Case
    {
        int32_t stamina;
        int64_t secondsAgo;  // negative: in the future
        int32_t expected;
        int64_t timeMovedBy;  // -1: the time becomes now
        int64_t countdown;    // after the update
    };
    // In the first row 4000 s hold two intervals with 400 s left: 2 + 2 = 4, the time moves by
    // 3600 s and 1800 - 400 = 1400 s remain. In the second, eleven points would give 13, which is
    // cut to 5. In the fourth the base lies 600 s ahead, so the next point is 600 + 1800 = 2400 s
    // away.
    const Case cases[] = {
        {2, 4000, 4, 3600, 1400},      // two points, the time moved by two intervals
        {2, 20000, 5, -1, 0},          // eleven points limited to the maximum: full
        {2, 1799, 2, 0, 1},            // less than one interval
        {2, -600, 2, 0, 2400},         // a time ahead of the clock recovers nothing
        {5, 90000, 5, 0, 0},           // full: nothing moves
    };
    for (const Case& c : cases)
    {
        record->Stamina = c.stamina;
        const DateTime base = Now().AddSeconds(static_cast<double>(-c.secondsAgo));
        record->StaminaTime = base;
        // GetStamina is no plain read: it writes the recovered points and the moved time into the
        // record. It must therefore come before the checks of the time and the countdown, which
        // look at the state after that update.
        EXPECT_EQ(profile->GetStamina(), c.expected) << c.secondsAgo;
        // A partial recovery moves the time by whole intervals, so the seconds already waited
        // count towards the next point. When the stamina fills up there is nothing left to count,
        // and the time becomes the present.
        const DateTime moved = c.timeMovedBy < 0 ? Now() : base.AddSeconds(static_cast<double>(c.timeMovedBy));
        EXPECT_EQ(record->StaminaTime, moved) << c.secondsAgo;
        EXPECT_EQ(profile->GetTimeUntilNextStamina(nullptr).get_Ticks(), c.countdown * TimeSpan::TicksPerSecond)
            << c.secondsAgo;
    }

    // The countdown applies a due recovery itself and reports how far past the next point it is.
    record->Stamina = 2;
    record->StaminaTime = Now().AddSeconds(-4000);
    int32_t calls = 0;
    auto* callback = cv::Delegate<bool()>::FromLambda([&calls] { return ++calls > 0; });
    // The same 4000 seconds gave 1400 in the table, where GetStamina had applied the points first.
    // Here the points are due when the call is made: the callback runs once, the record goes to 4,
    // and the result is 400 - 1800 = -1400 seconds.
    EXPECT_EQ(profile->GetTimeUntilNextStamina(callback).get_Ticks(), -1400 * TimeSpan::TicksPerSecond);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(record->Stamina, 4);

    // Spending at the maximum starts the count; granting goes past it.
    profile->FillStamina(false);
    // The clock moves away from the moment of the filling, so that the time found after spending
    // can only have been set by the spending.
    Advance(100);
    EXPECT_TRUE(profile->AddStamina(-1, false));
    EXPECT_EQ(record->Stamina, 4);
    EXPECT_EQ(record->StaminaTime, Now());
    Advance(100);
    // 4 - 2 leaves 2. The count was already running, so its start stays 100 seconds back; setting
    // it to the present would cost the player the time already waited.
    EXPECT_TRUE(profile->AddStamina(-2, false));
    EXPECT_EQ(record->StaminaTime, Now().AddSeconds(-100)) << "already counting";
    // Taking 3 from 2 would go below zero and is refused, as is a change of 0. Neither alters the
    // stamina, as the sum of 15 below shows.
    EXPECT_FALSE(profile->AddStamina(-3, false));
    EXPECT_FALSE(profile->AddStamina(0, false));
    // 2 + 13 = 15, well over the maximum of 5. The maximum limits recovery only, so GetStamina
    // does not cut a granted surplus.
    EXPECT_TRUE(profile->AddStamina(13, false));
    EXPECT_EQ(profile->GetStamina(), 15);
    EXPECT_EQ(profile->GetTimeUntilNextStamina(callback).get_Ticks(), 0);
    EXPECT_EQ(calls, 1) << "full: no callback";
}

TEST_F(UserProfileTest, StaminaAndTheDailyPeriodFollowTheServerClockAcrossAChangeover)
{
    // Berlin goes over to summer time on 31 March 2024 at 01:00 UTC, when the wall clock jumps
    // from 02:00 to 03:00. The test starts half an hour before that and ends half an hour after.
    SetZone("Europe/Berlin");
    // The server's time anchors the clock; the device's wall clock then jumps an hour forward.
    g_DeviceUtcTicks = DateTime(2024, 3, 31, 0, 30, 0).get_Ticks();
    Game::ServerClock::SetServerTime(DateTime(2024, 3, 31, 0, 30, 0));
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    Game::UserProfileData* record = profile->levelInfo->record;
    record->Stamina = 1;
    record->StaminaTime = Now();
    // 3599 s are one interval of 1800 s and 1799 s more, so one point is gained and 1 s remains.
    // The wall clock shows almost two hours passing, which would have given three points if it
    // were used.
    Advance(3599);  // 01:30 UTC: 03:29:59 on the device's changed wall clock
    EXPECT_EQ(profile->GetStamina(), 2) << "one interval and 1799 s passed, not two hours";
    EXPECT_EQ(profile->GetTimeUntilNextStamina(nullptr).get_Ticks(), 1 * TimeSpan::TicksPerSecond);

    // Reset hour 12 (the fixed value): 10:29:59 of the server's day lies in the period that began
    // the day before at 12:00.
    ASSERT_EQ(UserProfile::GetDailyResetHour(), 12);
    // The period includes its first second: exactly 12:00:00 of the day before belongs to it, one
    // second earlier does not.
    EXPECT_TRUE(UserProfile::IsInCurrentDay(DateTime(2024, 3, 30, 12, 0, 0)));
    EXPECT_FALSE(UserProfile::IsInCurrentDay(DateTime(2024, 3, 30, 11, 59, 59)));
    EXPECT_EQ(UserProfile::GetTimeUntilDailyReset().get_Ticks(),
              (DateTime(2024, 3, 31, 12, 0, 0) - Now()).get_Ticks());

    // A new date stamp sets the daily counter to 0 and answers true. The read's default of -1
    // keeps a counter that was reset apart from one that was deleted.
    VexraEngine::PlayerPrefs::SetInt(UserProfile::DailyCounterKeyA(), 4);
    EXPECT_TRUE(profile->SetDateStamp(DateTime(2024, 3, 31, 0, 0, 0)));
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(UserProfile::DailyCounterKeyA(), -1), 0);
    // The counter is raised again so that a second reset would be noticed. The same stamp answers
    // false and leaves the 4 alone, so a day's counter is not cleared twice.
    VexraEngine::PlayerPrefs::SetInt(UserProfile::DailyCounterKeyA(), 4);
    EXPECT_FALSE(profile->SetDateStamp(DateTime(2024, 3, 31, 0, 0, 0)));
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(UserProfile::DailyCounterKeyA(), -1), 4) << "the same stamp";
}

TEST_F(UserProfileTest, TheServersStaminaStatusIsCheckedBeforeItIsApplied)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    auto* status = cv::New<Game::StaminaStatusRecord>();
    status->stamina = 1;
    // The base time travels in Unix seconds. It lies one interval back, so the status of 1 point
    // is applied and the recovery due since then makes it 2.
    status->baseTime = Game::ServerClockState::ToUnixSeconds(Now()) - 1800;
    EXPECT_TRUE(profile->ApplyStaminaFromServer(status, false));
    EXPECT_EQ(profile->levelInfo->record->Stamina, 2);
    // No date can hold this many seconds. The status is refused as a whole, and the record keeps
    // its 2 points and does not take over the 1.
    status->baseTime = INT64_MAX;
    EXPECT_FALSE(profile->ApplyStaminaFromServer(status, false));
    EXPECT_EQ(profile->levelInfo->record->Stamina, 2);
    // The argument may be an object of any type. A wrong type and null both answer false, whereas
    // ApplyServerData throws on a value of the wrong type.
    EXPECT_FALSE(profile->ApplyStaminaFromServer(CV_LIT(u"no record"), false));
    EXPECT_FALSE(profile->ApplyStaminaFromServer(nullptr, false));
}

TEST_F(UserProfileTest, TheStateCodeSavesOrWaitsForTheServer)
{
    UserProfile* profile = UserProfile::get_Instance();
    EXPECT_FALSE(profile->SetModeCode(3)) << "not loaded";
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    // Code 1 is put into the store with an explicit Save, as the known starting point. Had code 3
    // been saved afterwards, the next start would read 3 and not 1.
    profile->SetStateCode(1, false);
    profile->Save();
    // Not yet synced: code 3 changes the record in memory, nothing is saved or sent.
    EXPECT_TRUE(profile->SetStateCode(3, true));
    Restart();
    ASSERT_TRUE(UserProfile::get_Instance()->Load());
    EXPECT_EQ(UserProfile::get_Instance()->GetRecordStateCode(), 1);
    profile = UserProfile::get_Instance();
    // Code 5 saves.
    EXPECT_TRUE(profile->SetStateCode(5, true));
    Restart();
    ASSERT_TRUE(UserProfile::get_Instance()->Load());
    profile = UserProfile::get_Instance();
    EXPECT_EQ(profile->GetRecordStateCode(), 5);
    // Code 5 is a code without a text, so GetStateText answers an empty string.
    EXPECT_TRUE(profile->IsState1() == false && profile->GetStateCode() == 5);
    EXPECT_EQ(Utf8Of(profile->GetStateText()), "");
    // A text the states do not know gives code 0.
    EXPECT_TRUE(profile->SetStateFromText(CV_LIT(u"nowhere")));
    EXPECT_EQ(profile->GetStateCode(), 0);
    EXPECT_FALSE(profile->SetStateFromText(CV_LIT(u"nowhere")));
    EXPECT_TRUE(profile->SetStateFromText(UserProfile::StateText(2)));
    EXPECT_EQ(Utf8Of(profile->GetStateText()), "home");
    // A record that lost the cached code gets it back.
    profile->levelInfo->record->StateCode = 4;
    // GetStateCode answers the cached 2 set from the text before, not the 4 written straight into
    // the record.
    EXPECT_EQ(profile->GetStateCode(), 2);
    EXPECT_FALSE(profile->SendFieldUpdate(3, cv::Array<cv::Str>::New(0))) << "not synced: nothing is sent";
}

TEST_F(UserProfileTest, TheCollectionsKeepTheServersListsInTheirOrders)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    auto* group = cv::New<cv::List<Game::GroupEntryRecord*>>();
    // The first number is the id, the second the sort key. Entry 2 leads with key 20; 1 and 3
    // share key 10 and follow by id, which gives \"213\".
    group->Add(cv::New<Game::GroupEntryRecord>(3, 10));
    group->Add(cv::New<Game::GroupEntryRecord>(1, 10));
    group->Add(cv::New<Game::GroupEntryRecord>(2, 20));
    profile->SetGroupList(1, group);
    std::string order;
    for (Game::GroupEntryRecord* entry : *profile->GetGroupList(1))
        order += std::to_string(entry->id);
    EXPECT_EQ(order, "213") << "sort key descending, then id ascending";
    EXPECT_EQ(profile->GetGroupCount(2), 0);
    EXPECT_EQ(profile->FindInGroup(1, 3)->sortKey, 10);

    profile->SetKeyedValue(7, 1);
    // A second record with the same key 7 is added by hand, carrying a mark. The next
    // SetKeyedValue must reach both records and add no third, so the count stays 2 and the second
    // record takes the value 5.
    profile->keyedValues->Add(cv::New<Game::KeyedValueRecord>());
    (*profile->keyedValues)[1]->key = 7;
    (*profile->keyedValues)[1]->mark = 1;
    profile->SetKeyedValue(7, 5);
    EXPECT_EQ(profile->keyedValues->get_Count(), 2);
    EXPECT_EQ((*profile->keyedValues)[1]->value, 5);
    EXPECT_FALSE(profile->IsKeyedValueSet(7)) << "the marks were cleared";
    EXPECT_FALSE(profile->IsKeyedValueSet(8));
    auto* records = cv::New<cv::List<Game::ListEntryRecord*>>();
    records->Add(cv::New<Game::ListEntryRecord>());
    // A record list that is not empty makes its key count as set, even though no keyed value was
    // ever stored for 8.
    profile->SetRecordList(8, records);
    EXPECT_TRUE(profile->IsKeyedValueSet(8));

    // Events: the stored copy takes the incoming values; an unknown id appends the whole list.
    auto makeEvent = [](int32_t id, int32_t a, int64_t start) {
        auto* e = cv::New<Game::EventProgressRecord>();
        e->eventId = id;
        e->valueA = a;
        e->startTime = start;
        return e;
    };
    auto* first = cv::New<cv::List<Game::EventProgressRecord*>>();
    first->Add(makeEvent(5, 1, 0));
    profile->MergeEventProgress(5, first);
    auto* second = cv::New<cv::List<Game::EventProgressRecord*>>();
    second->Add(makeEvent(5, 9, 0));
    second->Add(makeEvent(6, 2, 0));
    // Only the event named by the first argument is merged. The incoming list also holds event 6,
    // but 5 is already known, so its copy is updated and the list keeps one entry.
    profile->MergeEventProgress(5, second);
    ASSERT_EQ(profile->eventProgress->get_Count(), 1);
    EXPECT_EQ((*profile->eventProgress)[0]->valueA, 9);
    profile->MergeEventProgress(6, second);
    // Event 6 is not known yet, so both incoming entries are appended: 1 + 2 = 3. Event 5 is now
    // in the list twice, so the ids in it need not be unique.
    EXPECT_EQ(profile->eventProgress->get_Count(), 3);

    // An event of 3 days started 4 days ago is closed unless value B or the keep-open flag says so.
    // The keep-open flag is the event table's value6 (its value4 means nothing here); an event
    // that only the area-run visitor events hold has no row.
    Game::EventTable* events = Game::MasterDataRegistry::get_Instance()->get_EventTable();
    // The returned number of rows is checked first, since a row that was not taken over would make
    // its event look closed and falsify the checks below.
    ASSERT_EQ(events->MergeAllJson(CV_LIT(u"[{\"id\":900,\"no\":1,\"value3\":3,\"value4\":1,\"value6\":0},"
                                           u"{\"id\":901,\"no\":2,\"value3\":3,\"value6\":1}]")),
              2);
    ASSERT_GT(Game::MasterDataRegistry::get_Instance()->get_StageEventTable()->MergeAllJson(
                  CV_LIT(u"[{\"id\":902,\"no\":3,\"value3\":0,\"value4\":1}]")),
              0);
    const int64_t fourDaysAgo = Game::ServerClockState::ToUnixSeconds(Now()) - 4 * 86400;
    auto* timed = cv::New<cv::List<Game::EventProgressRecord*>>();
    timed->Add(makeEvent(900, 4, fourDaysAgo));
    timed->Add(makeEvent(901, 4, fourDaysAgo));
    timed->Add(makeEvent(902, 4, fourDaysAgo));
    // The setter replaces the merged list, so the events 5 and 6 from above play no further part.
    // The list is kept and not copied: the later changes through timed take effect in the profile.
    profile->set_EventProgress(timed);
    EXPECT_FALSE(profile->IsEventOpen(900));
    EXPECT_TRUE(profile->IsEventOpen(901));
    EXPECT_FALSE(profile->IsEventOpen(902));
    (*timed)[0]->valueB = 1;
    EXPECT_TRUE(profile->IsEventOpen(900));
    (*timed)[0]->startTime = INT64_MAX;
    EXPECT_TRUE(profile->IsEventOpen(900)) << "an end past 64 bits never comes";
    int32_t a = 0, b = 0, c = 0, d = 0;
    bool limited = false;
    // The result 4 is the value A of the progress entry, and d is the 3 days from the row's
    // value3. b answers the keep-open flag, 0 here and 1 for event 901.
    EXPECT_EQ(profile->GetEventInfo(900, a, b, c, d, limited), 4);
    EXPECT_TRUE(limited);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(profile->GetEventInfo(901, a, b, c, d, limited), 4);
    EXPECT_EQ(b, 1) << "the keep-open flag";
    // The profile holds a progress entry for 902 with value A 4, but without a row in the event
    // table the answer is 0 and b is -1. Event 77 has neither, and there a is -1 as well.
    EXPECT_EQ(profile->GetEventInfo(902, a, b, c, d, limited), 0);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(profile->GetEventInfo(77, a, b, c, d, limited), 0);
    EXPECT_EQ(a, -1);
    EXPECT_FALSE(profile->IsEventOpen(77));

    // Slots: kinds 11-15 are 1-5; no holder answers the defaults.
    EXPECT_EQ(profile->GetSlotKind(0), 0);
    EXPECT_EQ(profile->FindSlotIndex(3), -1);
    profile->slotHolder = cv::New<Game::UserStateHelperB>();
    // 13 lies in the range 11 to 15 and gives kind 13 - 10 = 3. 16 lies just outside and gives
    // kind 0, although FindSlotIndex still finds it by its code.
    for (int32_t code : {13, 16})
    {
        auto* slot = cv::New<Game::SlotEntryRecord>();
        slot->kindCode = code;
        slot->amount = cv::BoxValue<int32_t>(code);
        profile->slotHolder->slots->Add(slot);
    }
    EXPECT_EQ(profile->GetSlotKind(0), 3);
    EXPECT_EQ(profile->GetSlotKind(1), 0);
    // A valid index does not promise a slot. The list holds two slots, so index 2 is accepted and
    // GetSlot still answers null; callers have to check the result.
    EXPECT_TRUE(profile->IsSlotIndexValid(2));
    EXPECT_EQ(profile->GetSlot(2), nullptr);
    EXPECT_EQ(profile->FindSlotIndex(16), 1);
    // A caller cannot tell this answer from a real match in the first slot. Only a missing holder
    // gives -1.
    EXPECT_EQ(profile->FindSlotIndex(99), 0) << "no match answers slot 0";
    EXPECT_EQ(profile->CountFilledSlots(), 0) << "source id 0";
}
}  // namespace UserProfileTests

namespace UserProfileTests
{
TEST_F(UserProfileTest, AnExpansionOfferShowsTheNextStepsPriceAndTheAnswerSetsTheLevel)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    Game::LevelCostTableC* levels = Game::MasterDataRegistry::get_Instance()->get_LevelCostTableC();
    // The offer needs a next level. With a table of a single level the maximum message would come
    // instead, and the test could not run.
    ASSERT_GE(UserProfile::GetMaxLevelC(), 2);
    Game::LevelCostRecordC* next = levels->GetByNumber(2);
    ASSERT_NE(next, nullptr);
    profile->SetCurrencyA(0);
    profile->SetCurrencyB(0);
    // The override makes the text independent of the installed language. Its {0} takes the number
    // of places gained, the capacity of level 2 less that of level 1.
    Game::Localization::SetOverride(CV_LIT(u"msg_expansion_capacity"), CV_LIT(u"Add {0} places?"));
    auto* list = cv::New<RecordingScreen>();
    Game::PopupManager::Open(11, list);

    auto* box = cv::As<Game::MessageDialog>(profile->OfferCapacityExpansion(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, 2);
    EXPECT_EQ(Utf8Of(box->valueText), std::to_string(next->price));
    EXPECT_EQ(Utf8Of(box->text),
              "Add " + std::to_string(next->capacity - levels->GetByNumber(1)->capacity) + " places?");

    Game::RequestParams::SetSender(&CaptureAction);
    g_SentAction = nullptr;
    box->Confirm();
    EXPECT_EQ(g_SentAction, nullptr) << "the currency falls short: nothing is sent";
    // Both currencies are set to exactly the price, so the amount is enough whichever of them the
    // box charges. The same box is confirmed again, and the check is made anew with the present
    // amounts.
    profile->SetCurrencyA(next->price);
    profile->SetCurrencyB(next->price);
    box->Confirm();
    ASSERT_NE(g_SentAction, nullptr);
    EXPECT_EQ(g_SentAction->GetA(), 6);
    EXPECT_EQ(Utf8Of(g_SentAction->GetB()), "0");
    // The answer repeats the request's number 6, names the kind in C and the new level in D. The
    // level is applied only when this answer arrives, not when the box is confirmed.
    auto* answer = cv::New<Game::UserValueRecord>(6);
    answer->SetC(CV_LIT(u"0"));
    answer->SetD(CV_LIT(u"2"));
    g_SentDone->Invoke(answer);
    Game::RequestParams::SetSender(nullptr);
    EXPECT_EQ(gPopupMessages, std::vector<std::string>{"RefreshCapacity"}) << "the list popup refreshes";
    EXPECT_EQ(profile->GetLevelC(), 2);
    EXPECT_EQ(profile->GetCapacityC(), next->capacity);
    // The new start reads the level from the store, and the test has not called Save, so handling
    // the answer must have stored it.
    Restart();
    ASSERT_TRUE(UserProfile::get_Instance()->Load());
    EXPECT_EQ(UserProfile::get_Instance()->GetLevelC(), 2) << "saved";

    // At the last level the maximum message is shown instead.
    profile = UserProfile::get_Instance();
    profile->SetLevelC(UserProfile::GetMaxLevelC(), false);
    EXPECT_EQ(profile->OfferCapacityExpansion(0), nullptr);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "msg_expansion_max");
    EXPECT_EQ(profile->OfferCapacityExpansion(2), nullptr);
    // A null result stands for an offer that is not made, not for a number without a price of its
    // own: 7 still gets a box, with the price 9999.
    auto* other = cv::As<Game::MessageDialog>(profile->OfferCapacityExpansion(7));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Utf8Of(other->valueText), "9999");
}

TEST_F(UserProfileTest, TheNumberLabelsAreTheLocalisedTextsOfTheirKeys)
{
    using Game::Localization;
    // Keys without a text come back unchanged; a null or empty key has no text.
    EXPECT_EQ(Utf8Of(UserProfile::GetFixedNumberLabel()), "label_number_fixed");
    EXPECT_TRUE(Localization::Get(cv::Str(), true).IsNull());
    EXPECT_TRUE(Localization::Get(cv::EmptyString(), true).IsNull());

    Localization::SetOverride(CV_LIT(u"label_number_a"), CV_LIT(u"Guest"));
    Localization::SetOverride(CV_LIT(u"label_number_b"), CV_LIT(u"Member"));
    Localization::SetOverride(CV_LIT(u"label_number_fixed"), CV_LIT(u"No."));
    struct Case
    {
        int32_t stored;
        const char* label;
    };
    // 0 selects the first label and 1 the second. 7 stands for a number outside the two and gets
    // the second label as well, so the choice is 0 or not 0.
    for (const Case& c : {Case{1, "Member"}, Case{0, "Guest"}, Case{7, "Member"}})
    {
        VexraEngine::PlayerPrefs::SetInt(UserProfile::ProfileNumberKey(), c.stored);
        EXPECT_EQ(Utf8Of(UserProfile::GetNumberLabel()), c.label) << "stored " << c.stored;
    }
    EXPECT_EQ(Utf8Of(UserProfile::GetFixedNumberLabel()), "No.");

    // An empty text removes the override; clearing removes them all.
    Localization::SetOverride(CV_LIT(u"label_number_a"), cv::EmptyString());
    // With 0 stored, the label without an override is asked for and its key comes back. The other
    // two overrides are still in place, until ClearOverrides removes them.
    VexraEngine::PlayerPrefs::SetInt(UserProfile::ProfileNumberKey(), 0);
    EXPECT_EQ(Utf8Of(UserProfile::GetNumberLabel()), "label_number_a");
    Localization::ClearOverrides();
    EXPECT_EQ(Utf8Of(UserProfile::GetFixedNumberLabel()), "label_number_fixed");
}

TEST_F(UserProfileTest, AnOfferTextThatIsNoValidFormatIsLoggedAndShownAsItIs)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    ASSERT_GE(UserProfile::GetMaxLevelC(), 2);
    // The offer passes one value to the text, so {1} points past the end and the formatting fails.
    // The box must open all the same, with the text unformatted.
    Game::Localization::SetOverride(CV_LIT(u"msg_expansion_capacity"), CV_LIT(u"Add {1} places?"));
    gLines.clear();
    auto* box = cv::As<Game::MessageDialog>(profile->OfferCapacityExpansion(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Utf8Of(box->text), "Add {1} places?");
    // Looks through all lines, because the offer may log others as well; the test asks only that
    // the bad text is named by its key.
    bool logged = false;
    for (const std::string& line : gLines)
        logged = logged || line.find("\"msg_expansion_capacity\" is not a valid format") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(UserProfileTest, TheProfilesChangesReachTheOpenPopups)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);

    // The character detail popup redraws on a level-A change only while it is open and active.
    auto* detail = cv::New<RecordingScreen>();
    // Changes the level before the popup is opened. The count of 1 after the next change shows
    // that this one did not reach the screen.
    profile->SetLevelA(2, false);
    Game::PopupManager::Open(1, detail);
    profile->SetLevelA(3, false);
    EXPECT_EQ(detail->refreshes, 1);
    Game::PopupManager::SetActive(1, false);
    profile->SetLevelA(4, false);
    EXPECT_EQ(detail->refreshes, 1) << "hidden behind another popup";
    Game::PopupManager::SetActive(1, true);
    // The count goes from 1 to 2 with this change, so making the popup active again did not redraw
    // it. A change made while it was hidden is not caught up on its own.
    profile->SetLevelA(5, true);
    EXPECT_EQ(detail->refreshes, 2);
    Game::PopupManager::Close(1);
    profile->SetLevelA(6, false);
    EXPECT_EQ(detail->refreshes, 2);
    EXPECT_FALSE(Game::PopupManager::IsPopupOpen(1));
    EXPECT_EQ(Game::PopupManager::GetPopupLink(1), nullptr);

    // A tier answer refreshes the list popup, even one of a kind it does not know; without the
    // popup the answer is applied all the same.
    auto* list = cv::New<RecordingScreen>();
    Game::PopupManager::Open(11, list);
    auto* answer = cv::New<Game::UserValueRecord>(70);
    // 9 is a kind the offer does not know. The list popup is told to refresh nevertheless, so the
    // message does not prove that a tier was changed.
    answer->SetB(CV_LIT(u"9"));
    answer->SetC(CV_LIT(u"3"));
    Game::TierExpansionOffer::OnResponse(answer);
    EXPECT_EQ(gPopupMessages, std::vector<std::string>{"RefreshTier"});
    Game::PopupManager::Close(11);
    // Kind 2 is tier B. The answer's 3 is stored as it is, and GetTierB answers 3 + 1 = 4. The
    // popup is closed by now, so the message list keeps its single entry.
    answer->SetB(CV_LIT(u"2"));
    Game::TierExpansionOffer::OnResponse(answer);
    EXPECT_EQ(UserProfile::GetTierB(), 4) << "the stored tier counts from 0";
    EXPECT_EQ(gPopupMessages.size(), 1u);
}

TEST_F(UserProfileTest, ACurrencyShortageLetsThePopupsSettleTheFlowsPendingStateFirst)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(CV_LIT(u"Ann"), 0, true);
    profile->SetCurrencyA(5);
    profile->SetCurrencyB(5);
    auto* flow = cv::New<Game::GameSceneManager>();
    Game::GameSceneManager::SetInstance(flow);
    // The message boxes outlive a single test. A box still open would make the popups report busy
    // and spoil the check for the idle state at the end.
    if (Game::MessageDialog* earlier = Game::MessageBoxManager::LastDialog())
        earlier->open = false;  // a box another test left unanswered

    struct Case
    {
        const char* name;
        bool (*check)(UserProfile*, int32_t);
        bool settles;
        const char* shortageKey;
    };
    // The two CanChange functions settle the pending state when the currency falls short;
    // CheckCurrencyB shows the same message as its counterpart but leaves that state as it is.
    const Case cases[] = {
        {"CanChangeCurrencyA", [](UserProfile* p, int32_t a) { return p->CanChangeCurrencyA(a); }, true,
         "msg_coin_insufficient"},
        {"CanChangeCurrencyB", [](UserProfile* p, int32_t a) { return p->CanChangeCurrencyB(a); }, true,
         "msg_gem_insufficient"},
        {"CheckCurrencyB", [](UserProfile* p, int32_t a) { return p->CheckCurrencyB(a); }, false,
         "msg_gem_insufficient"},
    };
    for (const Case& c : cases)
    {
        // Set again for each function, since the one before may have cleared it.
        flow->pendingState = true;
        const int32_t shown = Game::MessageBoxManager::ShownCount();
        // The amount is a change, so spending is negative. With 5 held, -5 leaves exactly 0 and is
        // allowed, while -6 falls one short and brings up the message.
        EXPECT_TRUE(c.check(profile, -5)) << c.name;
        EXPECT_TRUE(flow->pendingState) << c.name << ": enough currency touches nothing";
        EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown) << c.name;
        EXPECT_FALSE(c.check(profile, -6)) << c.name;
        EXPECT_EQ(flow->pendingState, !c.settles) << c.name;
        EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), c.shortageKey) << c.name;
    }

    // The popups report busy while a confirmation box waits for its answer.
    flow->pendingState = false;
    // False means nothing is waiting. It is checked before the box is shown, so that the true
    // afterwards can come only from the box, and confirming it brings the false back.
    EXPECT_FALSE(Game::PopupManager::CheckManagerStates());
    Game::MessageDialog* box =
        Game::MessageBoxManager::Show(2, CV_LIT(u"Sure?"), nullptr, nullptr, cv::EmptyString(), cv::EmptyString(),
                                      cv::EmptyString(), cv::EmptyString());
    EXPECT_TRUE(Game::PopupManager::CheckManagerStates());
    box->Confirm();
    EXPECT_FALSE(Game::PopupManager::CheckManagerStates());
}

// In server mode 1 the stage-object value is the reward amount of the stage objects' single
// second-currency object (5 in the master rows); other modes read the named parameter.
TEST_F(UserProfileTest, TheStageObjectValueIsTheSecondCurrencyObjectsAmount)
{
    Game::ServerRequestManager::GetInstance()->set_Mode(1);
    EXPECT_EQ(UserProfile::GetStageObjectValue(), 5);
    // The same call now answers from the named parameter. The test has set none, and the answer is
    // 1, so the 5 from the master rows does not linger from the mode before.
    Game::ServerRequestManager::GetInstance()->set_Mode(0);
    EXPECT_EQ(UserProfile::GetStageObjectValue(), 1);
}
}  // namespace UserProfileTests

// The popup tests create RecordingScreen with cv::New, so its class must be registered with the
// image before they run. Another managed class added to these tests needs its registration here
// too.
void RegisterUserProfileTestScripts(cv::Image* image) { cv::RegisterClass<UserProfileTests::RecordingScreen>(image); }
