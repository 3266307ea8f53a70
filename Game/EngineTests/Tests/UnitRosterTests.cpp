// The unit roster: the new player's set-up, parties and their server records, storing and loading
// the units, capacity rules and new units from weighted pools.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Tests/ChildTestRun.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/EngineTests/Tests/PartyBonusValues.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/UiHooks.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Kits/UIKit/UserDefaults.h"

namespace UnitRosterTests
{
using namespace Game;
std::string Utf8(cv::Str text) { return Utf8Of(text); }

// Every draw gives its lower bound.
class LowSource final : public RandomSource
{
public:
    double NextDouble() override { return 0.0; }
    int32_t Next(int32_t low, int32_t) override { return low; }
};

// A request the roster sent: its code and the four shared parameters.
struct SentRequest
{
    int32_t code = 0, kind = 0;
    std::string a, b, c;
    bool blocking = false;
    RequestListener* completed = nullptr;
};
std::vector<SentRequest>& Sent()
{
    static std::vector<SentRequest> sent;
    return sent;
}
bool RecordSend(int32_t code, ParamBag* params, bool blocking, RequestListener* completed, RequestListener*)
{
    SentRequest r;
    r.code = code;
    r.blocking = blocking;
    r.completed = completed;
    r.kind = params->GetInt(cv::Str("leadNumber"));
    r.a = Utf8(params->GetText(cv::Str("firstText")));
    r.b = Utf8(params->GetText(cv::Str("secondText")));
    r.c = Utf8(params->GetText(cv::Str("thirdText")));
    Sent().push_back(r);
    return true;
}

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
void RecordLog(bool, cv::Str line) { Logged().push_back(Utf8(line)); }
bool LoggedWith(const std::string& part)
{
    for (const std::string& line : Logged())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Stored(cv::Str key) { return Utf8(SecurePrefs::GetString(key, cv::EmptyString())); }

// What a loaded roster writes again: its three stored texts and the current kind, one per line.
std::string StoredState(UnitRosterManager* roster)
{
    roster->SaveUnits();
    roster->parties->Save();
    return "units=" + Stored(UnitRosterManager::UnitsStoreKey()) + "\nextras=" +
           Stored(UnitRosterManager::UnitExtrasStoreKey()) + "\nparties=" + Stored(PartyCollection::StoreKey()) +
           "\nkind=" + std::to_string(roster->GetCurrentKind()) + "\n";
}

// The folder whose stored roster the child run loads (set only in the child).
constexpr const char* kChildFolderVariable = "VEXRA_ROSTER_CHILD_FOLDER";

// Runs this test program again with only the child test, for the preferences in the folder; its
// output between the markers.
std::string RunChild(const std::string& folder)
{
    return GameEngineTests::RunChildTest("UnitRosterTest.ChildLoadsTheStoredRoster", kChildFolderVariable, folder);
}

class UnitRosterTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/unit-roster-XXXXXX";
        m_Folder = mkdtemp(pattern);
        RandomUtil::SetSource(&source);
        GameLog::SetSink(&RecordLog);
        UnitRosterManager::SetRequestSender(&RecordSend);
        Sent().clear();
        Logged().clear();
        Restart();
        StartProfile(0, 50);
    }
    void TearDown() override
    {
        UnitRosterManager::SetRequestSender(nullptr);
        GameLog::SetSink(nullptr);
        RandomUtil::SetSource(nullptr);
        ResetSingletonsForTests();
        KeyTextStore::ResetForTests();
        ServerRequestManager::ResetForTests();
        ServerClient::SetInstance(nullptr);
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // A new start: the preferences written to their file and read again, every manager new.
    void Restart()
    {
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        SecurePrefs::ResetKeyPrefix();
        ResetSingletonsForTests();
        KeyTextStore::ResetForTests();
        ServerRequestManager::ResetForTests();
        data = MasterDataRegistry::get_Instance();
        roster = UnitRosterManager::get_Instance();
    }
    // A loaded profile with the profile number, whose server session counts as ready, and a roster
    // capacity.
    static void StartProfile(int32_t number, int32_t capacity)
    {
        UserProfile* profile = UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->readyFlag = true;
        profile->levelInfo->record->ProfileNumber = number;
        profile->levelInfo->record->ProgressStep = 1;
        SetCapacity(capacity);
    }
    static void SetCapacity(int32_t capacity) { UserProfile::get_Instance()->levelInfo->CapacityA = capacity; }
    // A unit of the character under the key, added to the roster without the capacity check.
    CharacterUnitModel* Add(int64_t key, int32_t characterId, int32_t category = 0)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, characterId, category, 0, 1, 0);
        EXPECT_NE(unit, nullptr) << characterId;
        EXPECT_TRUE(roster->AddUnit(unit, false)) << key;
        return unit;
    }
    static int64_t KeyOf(CharacterUnitModel* unit) { return unit->get_UnitData()->get_UnitKey(); }
    std::vector<int64_t> Slots(int32_t kind, int32_t number)
    {
        UnitParty* party = roster->FindParty(kind, number);
        std::vector<int64_t> keys;
        if (party != nullptr)
            for (int64_t key : *party->get_Data()->members)
                keys.push_back(key);
        return keys;
    }
    LowSource source;
    std::string m_Folder;
    MasterDataRegistry* data = nullptr;
    UnitRosterManager* roster = nullptr;
};

TEST_F(UnitRosterTest, ANewPlayerGetsTheLeaderAndFourPartiesHoldingIt)
{
    struct Case
    {
        int32_t profileNumber, leaderCharacter;
    };
    for (const Case& c : {Case{0, 100000}, Case{1, 100001}, Case{2, 0}})
    {
        StartProfile(c.profileNumber, 50);
        roster->InitNewPlayer();
        EXPECT_TRUE(roster->loaded);
        CharacterUnitModel* leader = roster->GetLeaderUnit();
        if (c.leaderCharacter == 0)
        {
            EXPECT_EQ(leader, nullptr);
            EXPECT_EQ(roster->GetMainCount(), 0);
            EXPECT_EQ(roster->GetLeaderLevel(), 1) << "no leader";
        }
        else
        {
            ASSERT_NE(leader, nullptr) << c.profileNumber;
            EXPECT_EQ(leader->get_UnitData()->get_CharacterId(), c.leaderCharacter);
            EXPECT_EQ(leader->get_UnitData()->get_State(), UnitRosterManager::kLeaderState);
            EXPECT_GT(KeyOf(leader), 0);
            EXPECT_EQ(roster->GetMainCount(), 1);
        }
        // Kinds 1-4, each number 1, active, holding the leader in the first slot.
        ASSERT_EQ(roster->parties->get_Parties()->get_Count(), 4);
        for (int32_t kind = 1; kind <= 4; ++kind)
        {
            UnitParty* party = roster->FindParty(kind, 0);
            ASSERT_NE(party, nullptr) << kind;
            EXPECT_EQ(party->get_Number(), 1);
            const std::vector<int64_t> expected = {leader != nullptr ? KeyOf(leader) : 0, 0, 0, 0};
            EXPECT_EQ(Slots(kind, 1), expected) << kind;
        }
        EXPECT_EQ(roster->GetCurrentKind(), 1);
        EXPECT_EQ(roster->GetPartyUnitCount(), leader != nullptr ? 1 : 0);
        EXPECT_FALSE(Stored(UnitRosterManager::UnitsStoreKey()).empty());
        EXPECT_FALSE(Stored(PartyCollection::StoreKey()).empty());
        EXPECT_TRUE(Sent().empty()) << "set-up sends nothing";
    }
}

TEST_F(UnitRosterTest, PartyChangesAndActivationSendTheirRecords)
{
    roster->InitNewPlayer();
    const int64_t leader = KeyOf(roster->GetLeaderUnit());
    CharacterUnitModel* a = Add(1000, 100002);
    CharacterUnitModel* b = Add(1001, 100003);
    CharacterUnitModel* twin = Add(1002, 100002);  // the same character as a

    // Joining the current party: saved and sent as request 1305 with the record's JSON.
    ASSERT_TRUE(roster->AddToCurrentParty(KeyOf(a), true));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].code, UnitRosterManager::kPartyUpdateRequest);
    EXPECT_EQ(Sent()[0].kind, 0);
    const std::string record = Sent()[0].a;
    EXPECT_NE(record.find("\"kind\":1"), std::string::npos) << record;
    EXPECT_NE(record.find(std::to_string(leader)), std::string::npos) << record;
    EXPECT_NE(record.find("1000"), std::string::npos) << record;
    EXPECT_EQ(Stored(PartyCollection::StoreKey()).find("1000") != std::string::npos, true);
    EXPECT_EQ(roster->GetPartyUnitCount(), 1) << "the list follows on activation";
    ASSERT_TRUE(roster->ActivateParty(1, 0, true, false));
    EXPECT_EQ(roster->GetPartyUnitCount(), 2);
    EXPECT_EQ(Sent().size(), 2u) << "an active party is sent again";

    // The member rule: the same character takes the other's slot; a key held twice and a key the
    // roster no longer holds are emptied; an unknown key is refused.
    EXPECT_TRUE(roster->SetCurrentPartyMember(3, KeyOf(twin), false));
    EXPECT_EQ(Slots(1, 1), (std::vector<int64_t>{leader, 0, 0, KeyOf(twin)}));
    EXPECT_TRUE(roster->SetCurrentPartyMember(2, KeyOf(twin), false));
    EXPECT_EQ(Slots(1, 1), (std::vector<int64_t>{leader, 0, KeyOf(twin), 0}));
    EXPECT_FALSE(roster->SetCurrentPartyMember(1, 777, false));
    EXPECT_FALSE(roster->SetCurrentPartyMember(4, KeyOf(b), false)) << "no slot 4";
    roster->CompactCurrentParty();
    EXPECT_EQ(Slots(1, 1), (std::vector<int64_t>{leader, KeyOf(twin), 0, 0}));

    // Slot index 0 with sync changes nothing; 4, 5, 7 and -1 are kind 1, 6 is kind 4.
    const size_t before = Sent().size();
    EXPECT_FALSE(roster->ActivateParty(0, 0, true, false));
    EXPECT_EQ(Sent().size(), before);
    for (auto [slot, kind] : {std::pair{2, 2}, {3, 3}, {4, 1}, {5, 1}, {6, 4}, {7, 1}, {-1, 1}, {0, 1}})
        EXPECT_EQ(UnitRosterManager::GetPartyKind(slot), kind) << slot;

    // A second party of kind 2: made, activated, and the first one of that kind sent inactive.
    ModelTable::get_Instance()->Set(PartyCollection::PartyCountParameter(), cv::Str("2"));
    Sent().clear();
    ASSERT_TRUE(roster->ActivateParty(2, 2, true, true));
    EXPECT_EQ(roster->GetCurrentKind(), 2);
    EXPECT_EQ(UserProfile::get_Instance()->get_ModeCode(), 2);
    EXPECT_EQ(roster->parties->ActiveNumber(2), 2);
    ASSERT_GE(Sent().size(), 2u);
    auto* last = JsonUtil::Deserialize<PartyData>(cv::Str(Sent().back().a.c_str()));
    EXPECT_EQ(last->kind, 2);
    EXPECT_EQ(last->number, 1);
    EXPECT_EQ(last->active, 0);
    EXPECT_EQ(roster->GetPartyUnitCount(), 0) << "the new party is empty";

    // Removing a unit empties it from every party, sends those parties and drops it from the list.
    ASSERT_TRUE(roster->ActivateParty(1, 0, false, false));
    Sent().clear();
    EXPECT_TRUE(roster->RemoveUnitByKey(KeyOf(twin), true));
    EXPECT_EQ(roster->TryGet(1002), nullptr);
    EXPECT_EQ(Slots(1, 1), (std::vector<int64_t>{leader, 0, 0, 0}));
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_FALSE(roster->IsInPartyUnitList(1002));

    // Without a ready session a change is saved but not sent.
    UserProfile::get_Instance()->readyFlag = false;
    Sent().clear();
    ASSERT_TRUE(roster->AddToCurrentParty(KeyOf(b), true));
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(Stored(PartyCollection::StoreKey()).find("1001"), std::string::npos);
}

// The party-first order the unit list opens with: the current party's members in their order,
// then every other unit of the roster in the roster's order, each unit once.
TEST_F(UnitRosterTest, ThePartyFirstListHoldsThePartysMembersFirstAndEveryUnitOnce)
{
    roster->InitNewPlayer();
    std::vector<CharacterUnitModel*> added;
    for (int32_t i = 0; i < 6; ++i)
        added.push_back(Add(2000 + i, 100002 + i));
    ASSERT_TRUE(roster->AddToCurrentParty(KeyOf(added[4]), false));
    ASSERT_TRUE(roster->AddToCurrentParty(KeyOf(added[1]), false));
    std::vector<CharacterUnitModel*> expected;
    for (CharacterUnitModel* member : *roster->GetCurrentParty()->GetMembers(false))
        expected.push_back(member);
    ASSERT_GE(expected.size(), 3u) << "the leader and the two joined";
    for (CharacterUnitModel* unit : *roster->mainUnits)
        if (std::find(expected.begin(), expected.end(), unit) == expected.end())
            expected.push_back(unit);
    std::vector<CharacterUnitModel*> listed;
    for (CharacterUnitModel* unit : *roster->GetUnitsPartyFirst())
        listed.push_back(unit);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed.size(), static_cast<size_t>(roster->mainUnits->get_Count()))
        << "every party member is a roster unit, listed once";
}

TEST_F(UnitRosterTest, AFreshRosterLoadsTheSameUnitsPartiesAndKind)
{
    roster->InitNewPlayer();
    // Keys that a double would round: 9,000,000,000,000,001 and 1.7e16 + 1.
    const int64_t big = 9000000000000001, kindKey = 17000000000000001;
    Add(big, 100002);
    Add(kindKey, 100003);
    Add(1005, 100004, UnitRosterManager::kReserveCategory);
    ASSERT_TRUE(roster->ActivateParty(3, 0, false, false));
    ASSERT_TRUE(roster->AddToCurrentParty(big, true));
    ASSERT_TRUE(roster->AddToCurrentParty(kindKey, true));
    // The party list follows the party when it is activated.
    ASSERT_TRUE(roster->ActivateParty(3, 0, false, false));
    ASSERT_TRUE(roster->IsInPartyUnitList(big));
    roster->TryGet(big)->get_ExtraState()->set_UnitKey(big);
    roster->TryGet(big)->get_ExtraState()->SetCell(GridPair{3, 7});
    roster->TryGet(big)->get_ExtraState()->SetAreaName(cv::Str("hall"));
    roster->SaveUnits();
    UserProfile::get_Instance()->Save();
    const std::string units = Stored(UnitRosterManager::UnitsStoreKey());
    const std::string extras = Stored(UnitRosterManager::UnitExtrasStoreKey());
    const std::string parties = Stored(PartyCollection::StoreKey());
    EXPECT_NE(units.find("9000000000000001"), std::string::npos) << units;
    EXPECT_NE(extras.find("9000000000000001"), std::string::npos) << extras;

    // A new start: the preference file read again, every manager new, the profile and then the
    // roster loaded from the store.
    UnitRosterManager* before = roster;
    Restart();
    ASSERT_TRUE(UserProfile::get_Instance()->Load());
    UserProfile::get_Instance()->levelInfo->CapacityA = 50;
    UnitRosterManager* fresh = UnitRosterManager::get_Instance();
    ASSERT_NE(fresh, before);
    ASSERT_EQ(fresh->GetMainCount(), 0);
    fresh->LoadStored();
    EXPECT_TRUE(fresh->loaded);
    EXPECT_EQ(fresh->GetMainCount(), 3);
    EXPECT_EQ(fresh->GetList(UnitRosterManager::kReserveCategory)->get_Count(), 1);
    ASSERT_NE(fresh->TryGet(big), nullptr);
    ASSERT_NE(fresh->TryGet(kindKey), nullptr);
    EXPECT_EQ(fresh->TryGet(big)->get_ExtraState()->get_CellY(), 7);
    EXPECT_EQ(fresh->GetCurrentKind(), 3);
    EXPECT_EQ(fresh->GetPartyUnitCount(), 3);
    const std::string state = StoredState(fresh);
    EXPECT_EQ(Stored(UnitRosterManager::UnitsStoreKey()), units);
    EXPECT_EQ(Stored(UnitRosterManager::UnitExtrasStoreKey()), extras);
    EXPECT_EQ(Stored(PartyCollection::StoreKey()), parties);

    // Another process reading the same preference file stores the same texts and kind.
    EXPECT_EQ(RunChild(m_Folder), state);
}

// The other process of the test above: loads the profile and the roster from the folder's
// preferences and prints what it stores again. Skipped in a usual run.
TEST_F(UnitRosterTest, ChildLoadsTheStoredRoster)
{
    const char* folder = std::getenv(kChildFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "run by the fresh-roster test in a process of its own";
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
    SecurePrefs::ResetKeyPrefix();
    ResetSingletonsForTests();
    ASSERT_TRUE(UserProfile::get_Instance()->Load());
    UserProfile::get_Instance()->levelInfo->CapacityA = 50;
    UnitRosterManager::get_Instance()->LoadStored();
    const std::string state = StoredState(UnitRosterManager::get_Instance());
    std::printf("<<<%s>>>\n", state.c_str());
    std::fflush(stdout);
    // Nothing of this run goes back to the folder.
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
}

// The party's bonus set (what the party skills of the current party write): every load of the
// server's units writes it afresh, so a profile loaded again does not add the same skills on top.
TEST_F(UnitRosterTest, EveryServerLoadLeavesThePartySkillsAppliedOnce)
{
    // Character 100005's second and third skills are party skills; band 10 opens every slot.
    auto* units = cv::New<cv::List<UserUnitData*>>();
    auto* record = cv::New<UserUnitData>();
    record->set_UnitKey(7001);
    record->set_CharacterId(100005);
    record->set_Level(30);
    record->set_Band(10);
    units->Add(record);
    ASSERT_TRUE(roster->LoadFromServer(units));
    ASSERT_TRUE(roster->AddToCurrentParty(7001, false));
    ASSERT_TRUE(roster->LoadFromServer(units));
    ASSERT_TRUE(roster->IsInPartyUnitList(7001));
    const std::vector<float> once = PartyBonusValues();
    EXPECT_NE(once, std::vector<float>(StatBlock::kCount, 0.0f)) << "the party skills wrote the set";
    for (int32_t load = 0; load < 2; ++load)
    {
        ASSERT_TRUE(roster->LoadFromServer(units)) << load;
        EXPECT_EQ(PartyBonusValues(), once) << "load " << load + 3;
    }
    // The same set as the unit's own refresh writes.
    roster->TryGet(7001)->RefreshEffects();
    EXPECT_EQ(PartyBonusValues(), once);
}

TEST_F(UnitRosterTest, LoadingKeepsUnitsBeyondTheCapacityAndSkipsUnknownCharacters)
{
    // Five stored units of known characters and one of a character the table does not have.
    auto* list = cv::New<cv::List<UserUnitData*>>();
    for (int32_t i = 0; i < 6; ++i)
    {
        auto* data = cv::New<UserUnitData>();
        data->set_UnitKey(5000 + i);
        data->set_CharacterId(i == 3 ? 999999 : 100002 + i);
        data->set_Level(1);
        data->set_Band(1);
        list->Add(data);
    }
    SecurePrefs::SetString(UnitRosterManager::UnitsStoreKey(), JsonUtil::Serialize(list));
    SetCapacity(3);
    roster->LoadStored();
    EXPECT_EQ(roster->GetMainCount(), 5) << "none lost to the capacity";
    EXPECT_EQ(roster->TryGet(5003), nullptr);
    EXPECT_TRUE(LoggedWith("5003")) << "the skipped unit is named";
    EXPECT_TRUE(LoggedWith("capacity")) << "the roster over its capacity is told";
    EXPECT_TRUE(roster->IsFull());
    EXPECT_EQ(roster->GetFreeRoom(), 0);

    // New units are refused while full; a save keeps every loaded unit.
    EXPECT_EQ(roster->CreateUnit(0, 100010, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(roster->CreateRandomUnit(1), nullptr);
    roster->SaveUnits();
    auto* saved = JsonUtil::Deserialize<cv::List<UserUnitData*>>(SecurePrefs::GetString(UnitRosterManager::UnitsStoreKey()));
    EXPECT_EQ(saved->get_Count(), 5);

    // A reserve unit that does not fit the full roster stays in the reserve.
    CharacterUnitModel* reserve = Add(6000, 100011, UnitRosterManager::kReserveCategory);
    EXPECT_FALSE(roster->ChangeCategory(reserve, 0, true));
    EXPECT_EQ(roster->TryGet(6000), reserve);
    EXPECT_EQ(roster->FindInCategory(UnitRosterManager::kReserveCategory, 6000), reserve);
    EXPECT_FALSE(roster->ChangeCategory(roster->TryGet(5000), 11, true)) << "a main unit is not moved";
    SetCapacity(10);
    EXPECT_TRUE(roster->ChangeCategory(reserve, 0, true));
    EXPECT_EQ(roster->FindInCategory(0, 6000), reserve);

    // A damaged stored text is logged and loads nothing.
    SecurePrefs::SetString(UnitRosterManager::UnitsStoreKey(), cv::Str("[{\"unitKey\":"));
    Logged().clear();
    roster->LoadStored();
    EXPECT_EQ(roster->GetMainCount(), 0);
    EXPECT_FALSE(roster->loaded);
    EXPECT_TRUE(LoggedWith("damaged"));
}

TEST_F(UnitRosterTest, AddingRefusesHeldKeysOtherCategoriesAndAFullRoster)
{
    SetCapacity(2);
    CharacterUnitModel* a = CharacterUnitModel::Create(int64_t{1}, 100002, 0, 0, 1, 0);
    CharacterUnitModel* again = CharacterUnitModel::Create(int64_t{1}, 100003, 11, 0, 1, 0);
    CharacterUnitModel* guest = CharacterUnitModel::Create(int64_t{2}, 100004, 12, 0, 1, 0);
    EXPECT_TRUE(roster->AddUnit(a, true));
    EXPECT_FALSE(roster->AddUnit(again, true)) << "the key is held, whatever the category";
    EXPECT_FALSE(roster->AddUnit(guest, true)) << "guests only stand in the party list";
    EXPECT_NE(roster->CreateUnit(0, 100005, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(roster->CreateUnit(0, 100006, 0, 0, 1, 0), nullptr) << "full";
    EXPECT_NE(roster->CreateUnit(0, 100006, 11, 0, 1, 0), nullptr) << "the reserve has no bound";
    // A main unit takes its character's stored placed objects.
    ASSERT_NE(a->get_CharacterRecord(), nullptr);
    EXPECT_EQ(a->get_CharacterRecord(), PlacedObjectManager::get_Instance()->GetOrCreateCharacterObjects(100002));

    // The party messages go through the message box: a character already in the party, a full
    // party.
    roster->parties->ResetAndFill();
    ASSERT_TRUE(roster->ActivateParty(1, 0, false, false));
    const int32_t shown = MessageBoxManager::ShownCount();
    EXPECT_FALSE(roster->CanAddToCurrentParty(CharacterUnitModel::Create(int64_t{9}, 100002, 0, 0, 1, 0)));
    EXPECT_EQ(Utf8(MessageBoxManager::LastKey()), Utf8(PartyCollection::DuplicateMessageKey()));
    EXPECT_TRUE(roster->CanAddToCurrentParty(CharacterUnitModel::Create(int64_t{9}, 100007, 0, 0, 1, 0)));
    for (int64_t key : {int64_t{10}, int64_t{11}})
    {
        SetCapacity(10);
        CharacterUnitModel* unit = Add(key, 100008 + int32_t(key));
        EXPECT_TRUE(roster->AddToCurrentParty(KeyOf(unit), false));
    }
    EXPECT_FALSE(roster->CanAddToCurrentParty(CharacterUnitModel::Create(int64_t{12}, 100020, 0, 0, 1, 0)));
    EXPECT_EQ(Utf8(MessageBoxManager::LastKey()), Utf8(PartyCollection::FullMessageKey()));
    EXPECT_EQ(MessageBoxManager::ShownCount(), shown + 2);
}

TEST_F(UnitRosterTest, PoolsDrawByWeightAndTheCountIsBoundedByTheRoom)
{
    ASSERT_EQ(data->get_CharacterLinkTable()->MergeAllJson(cv::Str(
                  R"([{"id":1,"no":1,"poolKey":"pool_a","weight":0,"characterId":100002},)"
                  R"({"id":2,"no":2,"poolKey":"pool_a","weight":5,"characterId":100003},)"
                  R"({"id":3,"no":3,"poolKey":"pool_zero","weight":0,"characterId":100004},)"
                  R"({"id":4,"no":4,"poolKey":"pool_gone","weight":1,"characterId":999999}])")),
              4);
    EXPECT_EQ(UnitRosterManager::GetPoolRows(cv::Str("pool_a"))->get_Count(), 1) << "weight 0 takes no part";
    EXPECT_EQ(UnitRosterManager::PickPoolCharacter(cv::Str("pool_a")), 100003);
    EXPECT_EQ(UnitRosterManager::PickPoolCharacter(cv::Str("pool_zero")), 0);
    EXPECT_EQ(UnitRosterManager::PickPoolCharacter(cv::Str("pool_gone")), 0) << "not in the character table";
    EXPECT_EQ(UnitRosterManager::PickPoolCharacter(cv::Str("none")), 0);
    EXPECT_EQ(roster->CreateUnitFromPool(cv::Str("pool_zero"), 0, 1, true), nullptr);

    // A huge count stops at the free room; each unit's key is registered.
    SetCapacity(4);
    Add(1, 100005);
    EXPECT_EQ(roster->CreateUnitsFromPool(cv::Str("pool_a"), 0, 2000000000, 3, true), 3);
    EXPECT_EQ(roster->GetMainCount(), 4);
    EXPECT_EQ(roster->GetUnitAt(0, 1)->get_UnitData()->get_Band(), 3);
    EXPECT_TRUE(roster->Contains(cv::DecimalText(KeyOf(roster->GetUnitAt(0, 3)))));
    EXPECT_EQ(roster->CreateUnitsFromPool(cv::Str("pool_a"), 0, 5, 1, true), 0);

    // Band rolls: 1-5 kept, other codes 1.
    for (auto [input, band] : {std::pair{3, 3}, {5, 5}, {0, 1}, {6, 1}, {-1, 1}})
        EXPECT_EQ(UnitRosterManager::RollBand(input), band) << input;
}

TEST_F(UnitRosterTest, AnObtainedUnitTakesTheServersKeyAndIsRefusedWithoutIt)
{
    const std::string json = R"({"unitKey":9000000000000001,"capPreset":40,"valueA":1,"valueB":2})";
    CharacterUnitModel* unit = roster->CreateObtainedUnit(cv::Str(json.c_str()), 100002, 0, 2, true);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(KeyOf(unit), 9000000000000001);
    EXPECT_EQ(unit->get_UnitData()->get_LevelCap(), 40);
    EXPECT_EQ(unit->get_UnitData()->get_Band(), 2);
    EXPECT_TRUE(roster->Contains(cv::Str("9000000000000001")));
    EXPECT_NE(Stored(UnitRosterManager::RosterRegistryKey()).find("9000000000000001"), std::string::npos);
    EXPECT_NE(Stored(UnitRosterManager::UnitsStoreKey()).find("9000000000000001"), std::string::npos);

    struct Case
    {
        const char* what;
        const char* json;
        int32_t character;
        bool logged;
    };
    const Case cases[] = {
        {"no record", "", 100003, true},
        {"a record without a key", R"({"capPreset":3})", 100003, true},
        {"a damaged record", R"({"unitKey":)", 100003, true},
        {"an unknown character", R"({"unitKey":77})", 999999, false},
        {"a key already held", R"({"unitKey":9000000000000001})", 100003, false},
    };
    for (const Case& c : cases)
    {
        Logged().clear();
        EXPECT_EQ(roster->CreateObtainedUnit(cv::Str(c.json), c.character, 0, 1, true), nullptr) << c.what;
        EXPECT_EQ(!Logged().empty(), c.logged) << c.what;
    }
    EXPECT_EQ(roster->GetMainCount(), 1);
}
}  // namespace UnitRosterTests

namespace UnitRosterTests
{
TEST_F(UnitRosterTest, UnitRequestsCarryTheActionAndTheNamedValuesOnlyWhenTheSessionIsReady)
{
    CharacterUnitModel* unit = Add(9000000000000001, 100002);
    unit->get_UnitData()->set_Level(12);
    auto names = [](std::initializer_list<const char*> list) {
        auto* made = cv::New<cv::List<System::String*>>();
        for (const char* name : list)
            made->Add(cv::Str(name));
        return made;
    };
    struct Case
    {
        const char* what;
        int64_t key;
        std::initializer_list<const char*> names;
        bool ready, sent;
    };
    const Case cases[] = {
        {"two known names, one unknown", 9000000000000001, {"level", "nope", "characterId"}, true, true},
        {"a key not held", 5, {"level"}, true, false},
        {"no name with a value", 9000000000000001, {"nope"}, true, false},
        {"the session not ready", 9000000000000001, {"level"}, false, false},
    };
    for (const Case& c : cases)
    {
        Sent().clear();
        UserProfile::get_Instance()->readyFlag = c.ready;
        EXPECT_EQ(roster->SendUnitItemsRequest(c.key, 3, names(c.names)), c.sent) << c.what;
        ASSERT_EQ(Sent().size(), c.sent ? 1u : 0u) << c.what;
        if (!c.sent)
            continue;
        EXPECT_EQ(Sent()[0].code, UnitRosterManager::kUnitActionRequest);
        EXPECT_EQ(Sent()[0].kind, 2);
        EXPECT_EQ(Sent()[0].a, "9000000000000001");
        EXPECT_EQ(Sent()[0].b, "3");
        EXPECT_EQ(Sent()[0].c, R"([{"name":"level","value":"12"},{"name":"characterId","value":"100002"}])");
    }

    // The answer of a units update: each record of a held unit is applied, then the units saved.
    UserProfile::get_Instance()->readyFlag = true;
    auto* answer = cv::New<ParamBag>();
    answer->Set(cv::Str("secondText"),
                cv::Str(R"([{"unitKey":9000000000000001,"state":0,"level":15,"xp":400,"growthPoints":2,"skillPoints":1},)"
                        R"({"unitKey":77,"state":0,"level":99,"xp":0,"growthPoints":0,"skillPoints":0}])")
                    .Get());
    roster->OnUnitsUpdated(answer);
    EXPECT_EQ(unit->get_UnitData()->get_Level(), 15);
    EXPECT_EQ(unit->get_UnitData()->get_Xp(), 400);
    EXPECT_NE(Stored(UnitRosterManager::UnitsStoreKey()).find("9000000000000001"), std::string::npos);
    answer->Set(cv::Str("secondText"), cv::Str("[{").Get());
    Logged().clear();
    roster->OnUnitsUpdated(answer);
    EXPECT_TRUE(LoggedWith("damaged"));
    EXPECT_EQ(unit->get_UnitData()->get_Level(), 15);
}

// What the units update answer opened popup 34 with: its three lists as texts ("-" for none).
struct RevealCall
{
    std::string levels, keys, result;
};
std::vector<RevealCall>& RevealCalls()
{
    static std::vector<RevealCall> calls;
    return calls;
}
template <class T>
std::string ListText(System::Object* list)
{
    auto* values = cv::As<cv::List<T>>(list);
    if (values == nullptr)
        return "-";
    std::string text;
    for (T value : *values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// The answer of a units update opens the level-up and unit reveal over the units it updated, with
// their levels before it and the leader's result values; a damaged list applies and opens nothing.
TEST_F(UnitRosterTest, TheUnitsUpdateAnswerOpensTheRevealWithTheOldLevelsTheKeysAndTheResult)
{
    // Only the reveal is answered: every other entry stays null (the update calls no other).
    static const GameUi::Hooks hooks = [] {
        GameUi::Hooks table{};
        table.showPopup34 = [](System::Object* levels, System::Object* keys, System::Object* result) {
            RevealCalls().push_back({ListText<int32_t>(levels), ListText<int64_t>(keys), ListText<int32_t>(result)});
        };
        return table;
    }();
    GameUi::Install(&hooks);
    struct Restore
    {
        ~Restore() { InstallUiHooks(); }
    } restore;
    struct Case
    {
        const char* what;
        const char* updates;  // null: no second text
        const char* result;   // null: no third text
        bool opened;
        RevealCall call;
        int32_t firstLevel;  // the first unit's level after the answer
    };
    constexpr const char* kTwoAndOneUnknown =
        R"([{"unitKey":9000000000000001,"state":0,"level":15,"xp":400,"growthPoints":2,"skillPoints":1},)"
        R"({"unitKey":77,"state":0,"level":99,"xp":0,"growthPoints":0,"skillPoints":0},)"
        R"({"unitKey":9000000000000002,"state":0,"level":4,"xp":0,"growthPoints":0,"skillPoints":0}])";
    const Case cases[] = {
        {"two held units and one unknown", kTwoAndOneUnknown, "[120,6,1,2]", true,
         {"12,3", "9000000000000001,9000000000000002", "120,6,1,2"}, 15},
        {"no result values", kTwoAndOneUnknown, nullptr, true, {"12,3", "9000000000000001,9000000000000002", "-"}, 15},
        {"no unit held", R"([{"unitKey":77,"state":0,"level":99,"xp":0,"growthPoints":0,"skillPoints":0}])", "[]",
         true, {"", "", ""}, 12},
        {"a damaged result list", kTwoAndOneUnknown, "[1,", false, {}, 12},
        {"a damaged update list", "[{", "[1,2,3,4]", false, {}, 12},
        {"no update list", nullptr, "[1,2,3,4]", false, {}, 12},
    };
    CharacterUnitModel* first = Add(9000000000000001, 100002);
    CharacterUnitModel* second = Add(9000000000000002, 100003);
    for (const Case& c : cases)
    {
        first->get_UnitData()->set_Level(12);
        second->get_UnitData()->set_Level(3);
        RevealCalls().clear();
        Logged().clear();
        auto* answer = cv::New<ParamBag>();
        if (c.updates != nullptr)
            answer->Set(cv::Str("secondText"), cv::Str(c.updates).Get());
        if (c.result != nullptr)
            answer->Set(cv::Str("thirdText"), cv::Str(c.result).Get());
        roster->OnUnitsUpdated(answer);
        ASSERT_EQ(RevealCalls().size(), c.opened ? 1u : 0u) << c.what;
        EXPECT_EQ(first->get_UnitData()->get_Level(), c.firstLevel) << c.what;
        EXPECT_EQ(LoggedWith("damaged"), std::string(c.what).find("damaged") != std::string::npos) << c.what;
        if (!c.opened)
            continue;
        EXPECT_EQ(RevealCalls()[0].levels, c.call.levels) << c.what;
        EXPECT_EQ(RevealCalls()[0].keys, c.call.keys) << c.what;
        EXPECT_EQ(RevealCalls()[0].result, c.call.result) << c.what;
    }
}

TEST_F(UnitRosterTest, UnlockLevelsStateColoursAndCachedTexts)
{
    for (auto [type, level] : {std::pair{0, 0}, {4, 999}, {-1, 999}})
        EXPECT_EQ(UnitRosterManager::GetUnlockLevel(type), level) << type;
    EXPECT_EQ(UnitRosterManager::GetLevelBandNumber(0), 0);
    struct Colour
    {
        int32_t state;
        float r, g, b;
    };
    for (const Colour& c : {Colour{0, 0.8f, 0.9f, 1.0f}, Colour{1, 1.0f, 0.4f, 0.2f}, Colour{2, 0.8f, 0.5f, 1.0f},
                            Colour{-1, 0.5f, 0.5f, 0.5f}, Colour{-2, 0.8f, 0.9f, 1.0f}})
    {
        const StateColour colour = roster->GetStateColour(c.state);
        EXPECT_FLOAT_EQ(colour.r, c.r) << c.state;
        EXPECT_FLOAT_EQ(colour.g, c.g) << c.state;
        EXPECT_FLOAT_EQ(colour.b, c.b) << c.state;
        EXPECT_FLOAT_EQ(colour.a, 1.0f) << c.state;
    }
    EXPECT_EQ(Utf8(roster->GetCachedText(4)), "");
    roster->SetCachedText(4, cv::Str("a"));
    roster->SetCachedText(4, cv::Str("b"));
    EXPECT_EQ(Utf8(roster->GetCachedText(4)), "b");
    // A level no row serves is 1 unless the server mode takes values unchanged.
    EXPECT_EQ(UnitRosterManager::GetLevelValue(123456, 1), 1);
    EXPECT_EQ(UnitRosterManager::GetLevelValue(123456, 9), 1);
    ServerRequestManager::GetInstance()->set_Mode(1);
    EXPECT_EQ(UnitRosterManager::GetLevelValue(123456, 1), 0);
}
}  // namespace UnitRosterTests

namespace UnitRosterTests
{
std::vector<int32_t>& SentCodes()
{
    static std::vector<int32_t> codes;
    return codes;
}
RequestDone*& LastDone()
{
    static RequestDone* done = nullptr;
    return done;
}
bool RecordRecord(UserValueRecord* record, RequestDone* done)
{
    SentCodes().push_back(record->code);
    LastDone() = done;
    return true;
}

TEST_F(UnitRosterTest, TheCapacityExpandsOneStepForItsPriceAndStopsAtTheLastStep)
{
    RequestParams::SetSender(&RecordRecord);
    SentCodes().clear();
    // The table's own steps: the price of step 2 in the first currency, the last step.
    LevelCostTableA* table = data->get_LevelCostTableA();
    LevelCostRecordA* second = table->GetByNumber(2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(UiNameCode::FromName(second->priceKind), 1);
    const int32_t price = second->price, last = UserProfile::GetMaxLevelA();
    ASSERT_GE(last, 2);
    UserProfile* profile = UserProfile::get_Instance();
    profile->levelInfo->record->LevelA = 1;
    struct Case
    {
        const char* what;
        int32_t step, coin;
        bool expanded;
        cv::Str message;
    };
    const Case cases[] = {
        {"short of the price", 1, price - 1, false, MessageBoxManager::CurrencyAShortageKey()},
        {"the last step", last, price, false, cv::Str()},
        {"the price is there", 1, price, true, cv::Str()},
    };
    for (const Case& c : cases)
    {
        SentCodes().clear();
        profile->levelInfo->record->LevelA = c.step;
        profile->levelInfo->record->CurrencyA = c.coin;
        const int32_t shown = MessageBoxManager::ShownCount();
        EXPECT_EQ(roster->ExpandCapacity(), c.expanded) << c.what;
        EXPECT_EQ(SentCodes().size(), c.expanded ? 1u : 0u) << c.what;
        EXPECT_EQ(profile->levelInfo->record->CurrencyA, c.coin) << "nothing is taken here";
        if (!c.message.IsNull())
        {
            EXPECT_EQ(MessageBoxManager::ShownCount(), shown + 1) << c.what;
            EXPECT_EQ(Utf8(MessageBoxManager::LastKey()), Utf8(c.message)) << c.what;
        }
    }
    ASSERT_EQ(SentCodes(), std::vector<int32_t>{7});
    // The answer's second text is the new step; the confirmation tells the increase.
    auto* answer = cv::New<UserValueRecord>(7);
    answer->SetC(cv::Str("2"));
    ASSERT_NE(LastDone(), nullptr);
    LastDone()->Invoke(answer);
    EXPECT_EQ(profile->GetLevelA(), 2);
    // At the last step the offer shows the maximum message instead of a box.
    profile->levelInfo->record->LevelA = last;
    roster->ConfirmCapacityExpansion();
    EXPECT_EQ(Utf8(MessageBoxManager::LastKey()), Utf8(UnitRosterManager::CapacityMaxMessageKey()));
    profile->levelInfo->record->LevelA = 1;
    roster->ConfirmCapacityExpansion();
    MessageDialog* box = MessageBoxManager::LastDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, 2);
    EXPECT_EQ(Utf8(box->valueText), std::to_string(price));
    RequestParams::SetSender(nullptr);
}
// The server's answer to a unit action, holding the bag's values.
ServerRequest* AnswerWith(ResponseBag* bag)
{
    auto* message = cv::New<ServerMessage>();
    message->resultBag = bag;
    auto* request = cv::New<ServerRequest>();
    request->message = message;
    return request;
}

constexpr int64_t kExactKey = 9000000000000001;

TEST_F(UnitRosterTest, AUnitsCapBandAndPlaceAreStoredOnlyWhenAsked)
{
    CharacterUnitModel* unit = Add(kExactKey, 100002);
    roster->GetPartyUnitList()->Add(unit);
    SecurePrefs::SetString(UnitRosterManager::UnitsStoreKey(), cv::EmptyString());
    EXPECT_TRUE(unit->SetLevelCap(70, false));
    EXPECT_EQ(Stored(UnitRosterManager::UnitsStoreKey()), "");
    EXPECT_TRUE(unit->SetBandAndCap(4, 150, true));
    auto* saved = JsonUtil::Deserialize<cv::List<UserUnitData*>>(SecurePrefs::GetString(UnitRosterManager::UnitsStoreKey()));
    ASSERT_NE(saved, nullptr);
    UserUnitData* record = nullptr;
    for (UserUnitData* r : *saved)
        if (r->unitKey == kExactKey)
            record = r;
    ASSERT_NE(record, nullptr) << Stored(UnitRosterManager::UnitsStoreKey());
    EXPECT_EQ(record->band, 4);
    EXPECT_EQ(record->levelCap, 150);

    // Place data needs an area name; it stores the extras only when asked.
    SecurePrefs::SetString(UnitRosterManager::UnitExtrasStoreKey(), cv::EmptyString());
    unit->SetPlaceCell(GridPair{3, 7}, true);
    EXPECT_FALSE(unit->SetPlaceOrder(2, true));
    EXPECT_EQ(Stored(UnitRosterManager::UnitExtrasStoreKey()), "");
    unit->get_ExtraState()->areaName = cv::Str("field");
    unit->SetPlaceCell(GridPair{3, 7}, true);
    const std::string extras = Stored(UnitRosterManager::UnitExtrasStoreKey());
    EXPECT_NE(extras.find(std::to_string(kExactKey)), std::string::npos) << extras;
    EXPECT_TRUE(unit->SetPlaceOrder(2, false));
    EXPECT_EQ(Stored(UnitRosterManager::UnitExtrasStoreKey()), extras) << "not stored without save";
}

TEST_F(UnitRosterTest, AUnitsAllocationFlagsAndCurrentStatsGoOutUnderItsExactKey)
{
    CharacterUnitModel* unit = Add(kExactKey, 100002);
    // The allocation (unit action 3) carries the key exactly and the amounts as JSON; the answer
    // overwrites the three allocated values and the growth points.
    static int32_t done, failed;
    done = failed = 0;
    auto* onDone = cv::Delegate<void()>::FromLambda([] { ++done; });
    auto* onFail = cv::Delegate<void()>::FromLambda([] { ++failed; });
    auto* amounts = cv::New<cv::List<int32_t>>();
    for (int32_t v : {1, 0, 2})
        amounts->Add(v);
    Sent().clear();
    ASSERT_TRUE(unit->SendAllocation(amounts, onDone, onFail));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].code, 1304);
    EXPECT_EQ(Sent()[0].kind, 3);
    EXPECT_EQ(Sent()[0].a, "9000000000000001");
    EXPECT_EQ(Sent()[0].b, "[1,0,2]");
    EXPECT_EQ(Sent()[0].c, "");
    EXPECT_TRUE(Sent()[0].blocking);
    RequestListener* answered = Sent()[0].completed;
    ASSERT_NE(answered, nullptr);
    auto* answer = cv::New<ResponseBag>();
    answer->Set(CharacterUnitModel::AllocationListKey(), cv::Str("[4,5,6]").Get());
    answer->Set(CharacterUnitModel::AllocationPointsKey(), cv::Str("7").Get());
    answered->Invoke(AnswerWith(answer));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(unit->data->allocated1, 4);
    EXPECT_EQ(unit->data->allocated2, 5);
    EXPECT_EQ(unit->data->allocated3, 6);
    EXPECT_EQ(unit->data->growthPoints, 7);
    // An answer without three values keeps the points and reports the failure.
    const size_t logged = Logged().size();
    for (const char* list : {"[1,2]", "not json"})
    {
        auto* bad = cv::New<ResponseBag>();
        bad->Set(CharacterUnitModel::AllocationListKey(), cv::Str(list).Get());
        bad->Set(CharacterUnitModel::AllocationPointsKey(), cv::Str("0").Get());
        answered->Invoke(AnswerWith(bad));
    }
    answered->Invoke(AnswerWith(cv::New<ResponseBag>()));
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(unit->data->allocated1, 4);
    EXPECT_EQ(unit->data->growthPoints, 7);
    EXPECT_EQ(Logged().size(), logged + 3);

    // The flag list goes out as the unit items request (unit action 2) with the value 4, only when
    // saved, and not while a mission is active.
    Sent().clear();
    unit->data->flagList = nullptr;
    unit->SetFlag0(5, false);
    EXPECT_TRUE(Sent().empty());
    unit->SetFlag1(3, true);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].code, 1304);
    EXPECT_EQ(Sent()[0].kind, 2);
    EXPECT_EQ(Sent()[0].a, "9000000000000001");
    EXPECT_EQ(Sent()[0].b, "4");
    EXPECT_NE(Sent()[0].c.find("\"flagList\""), std::string::npos) << Sent()[0].c;
    MissionBoard::get_Instance()->currentMission = [] { auto* m = cv::New<MissionBoardEntry>(); m->id = 1; m->state = 1; return m; }();
    EXPECT_EQ(unit->ConsumeFlag1(), 3);
    EXPECT_EQ(Sent().size(), 1u);
    MissionBoard::get_Instance()->currentMission = nullptr;
    EXPECT_EQ(unit->ConsumeFlag1(), 0);
    EXPECT_EQ(Sent().size(), 2u);

    // A saved change of the current stat B (2) or A (1) names the changed entry.
    Sent().clear();
    unit->data->state = 0;
    unit->SetCurrentStatB(1);
    unit->AdjustStatB(true, 1000);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].kind, 2);
    EXPECT_EQ(Sent()[0].a, "9000000000000001");
    EXPECT_EQ(Sent()[0].b, "2");
    EXPECT_NE(Sent()[0].c.find("\"statB\""), std::string::npos) << Sent()[0].c;
    EXPECT_NE(Sent()[0].c.find(std::to_string(unit->ComputeStatB())), std::string::npos) << Sent()[0].c;
    unit->AdjustStatA(true, -1);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].b, "1");
    EXPECT_NE(Sent()[1].c.find("\"statA\""), std::string::npos) << Sent()[1].c;
    unit->AdjustStatA(false, -1);
    EXPECT_EQ(Sent().size(), 2u) << "not sent without save";
}
}  // namespace UnitRosterTests

namespace UnitRosterTests
{
// The parties through the roster: the cached indexes rebuilt when a member left, one unit of a
// character per party, a move within the party, the kind's party limit, one active party per
// kind, and a slot upgrade's answer by its outcome.
TEST_F(UnitRosterTest, PartiesRebuildKeepOneUnitOfACharacterAndMoveMembers)
{
    CharacterUnitModel* five = Add(5, 100002);
    CharacterUnitModel* seven = Add(7, 100003);
    CharacterUnitModel* nine = Add(9, 100002);  // the character of unit 5
    auto* record = cv::New<PartyData>(2, 1, 3);
    (*record->members)[0] = 5, (*record->members)[1] = 7;
    ASSERT_TRUE(roster->AddOrUpdateParty(record, false));
    UnitParty* party = roster->FindParty(2, 1);
    ASSERT_NE(party, nullptr);
    auto ids = [&] { return std::vector<int64_t>{party->GetMemberIdAt(0), party->GetMemberIdAt(1), party->GetMemberIdAt(2)}; };
    auto indexes = [&] {
        return std::vector<int32_t>{party->GetRosterIndexAt(0), party->GetRosterIndexAt(1), party->GetRosterIndexAt(2)};
    };
    const int32_t indexOfFive = roster->mainUnits->IndexOf(five);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<int64_t> members;
    };
    const Case cases[] = {
        {"unit 9 of unit 5's character into slot 2 empties slot 0", [&] { party->SetMember(2, nine); }, {0, 7, 9}},
        {"unit 9 from slot 2 into slot 0 moves it", [&] { party->SetMember(0, nine); }, {9, 7, 0}},
        {"the same slot again changes nothing", [&] { EXPECT_FALSE(party->SetMember(0, nine)); }, {9, 7, 0}},
        {"unit 5 back over 9", [&] { party->SetMember(0, five); }, {5, 7, 0}},
    };
    for (const Case& c : cases)
    {
        c.change();
        EXPECT_EQ(ids(), c.members) << c.what;
    }

    // Unit 7 leaves the roster: the rebuild empties its slot and its index.
    ASSERT_TRUE(roster->RemoveUnit(seven, false));
    party->RebuildIndexes();
    EXPECT_EQ(ids(), (std::vector<int64_t>{5, 0, 0}));
    EXPECT_EQ(indexes(), (std::vector<int32_t>{roster->mainUnits->IndexOf(five), -1, -1}));
    EXPECT_EQ(roster->mainUnits->IndexOf(five), indexOfFive);
    EXPECT_EQ(party->GetMemberIdAt(-1), 0);
    EXPECT_EQ(party->GetRosterIndexAt(-1), -1);

    // A second party of a kind that holds its one: refused, nothing changes.
    const int32_t before = roster->CountParties(2);
    EXPECT_FALSE(roster->CreateParty(2, 2, 3, false));
    EXPECT_EQ(roster->CountParties(2), before);
    EXPECT_EQ(roster->GetActivePartyNumber(2), 1);
    EXPECT_EQ(roster->FindActiveParty(2), party);
}

TEST_F(UnitRosterTest, ASlotUpgradeRaisesTheSlotOnlyForOutcomeOne)
{
    CharacterUnitModel* unit = Add(11, 100002);
    cv::List<int32_t>* levels = unit->get_UnitData()->SkillLevels();
    for (int32_t i = 0; i < levels->get_Count(); ++i)
        (*levels)[i] = 1;
    struct Case
    {
        int32_t outcome, points;
        std::vector<int32_t> levels;
        int32_t skillPoints;
        int32_t calls;
    };
    const Case cases[] = {{0, 9, {1, 1, 1, 1}, 0, 0}, {2, 9, {1, 1, 1, 1}, 0, 0}, {1, 4, {1, 1, 2, 1}, 4, 1}};
    int32_t called = 0;
    auto* onDone = cv::Delegate<void()>::FromLambda([&] { ++called; });
    unit->get_UnitData()->skillPoints = 0;
    for (const Case& c : cases)
    {
        unit->HandleLevelUpAnswer(2, c.outcome, c.points, onDone);
        std::vector<int32_t> now(levels->begin(), levels->end());
        EXPECT_EQ(now, c.levels) << "outcome " << c.outcome;
        EXPECT_EQ(unit->get_UnitData()->skillPoints, c.skillPoints) << "outcome " << c.outcome;
        EXPECT_EQ(called, c.calls) << "outcome " << c.outcome;
    }
}
// A roster answer that arrives before any profile exists (no level data to read the progress step
// from) is not loaded, and the units held stay; it used to read through the missing record.
TEST_F(UnitRosterTest, ARosterBeforeTheProfileIsNotLoaded)
{
    Add(7101, 100002);
    auto* units = cv::New<cv::List<UserUnitData*>>();
    auto* record = cv::New<UserUnitData>();
    record->set_UnitKey(7102);
    record->set_CharacterId(100003);
    units->Add(record);
    UserProfile* profile = UserProfile::get_Instance();
    PlayerLevelInfo* held = profile->levelInfo;
    profile->levelInfo = nullptr;
    const bool loaded = roster->LoadFromServer(units);
    profile->levelInfo = held;
    EXPECT_FALSE(loaded);
    EXPECT_NE(roster->TryGet(7101), nullptr);
    EXPECT_EQ(roster->TryGet(7102), nullptr);
}
}  // namespace UnitRosterTests
