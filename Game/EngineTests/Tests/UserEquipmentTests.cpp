// The player's equipment pieces, the unit equipment sets and the storage over the encrypted
// preference store, with master rows given by each test and a scripted random generator; the
// feature-level bonuses; and the gift box.
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>

#include "Game/EngineTests/Tests/StoredStateFixture.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/UIKit/UserDefaults.h"

namespace UserEquipmentTests
{
using Game::DataEntry;
using Game::DataEntryValue;
using Game::EquipmentSet;
using Game::UserStorage;

// Log lines captured since SetUp. Restart does not clear them, so a test that restarts several
// times checks the total over all its starts.
std::vector<std::string> gLines;
// The flag is dropped and only the text is kept as UTF-8, so tests can check what was logged and
// how often, but not the flag.
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }

// Answers each Next with the next scripted value (which must lie in [low, high)).
class ScriptedSource final : public Game::RandomSource
{
public:
    // Used from the front. Picks left over at the end fail nothing, so a test that cares about the
    // exact number of draws must check the counter as well.
    std::deque<int32_t> picks;
    // Counts integer draws, including those past the script. Giving new picks does not reset it; a
    // test that compares it sets it to zero first.
    int32_t draws = 0;
    double NextDouble() override
    {
        // ADD_FAILURE marks the test failed without stopping it, so a value must still be
        // returned.
        ADD_FAILURE() << "no double draw is expected";
        return 0;
    }
    int32_t Next(int32_t low, int32_t high) override
    {
        ++draws;
        // Front and pop_front on an empty deque are undefined, so this test comes first. The low
        // bound is returned because it is a legal draw in the half-open range, which lets the code
        // under test go on after the recorded failure.
        if (picks.empty())
        {
            ADD_FAILURE() << "a draw past the script in [" << low << ", " << high << ")";
            return low;
        }
        const int32_t pick = picks.front();
        picks.pop_front();
        // The high bound is exclusive: with low 0 and high 2, only 0 and 1 pass. A pick out of
        // range is reported but still returned.
        EXPECT_TRUE(pick >= low && pick < high) << pick << " in [" << low << ", " << high << ")";
        return pick;
    }
};

// Fixture that turns logging and randomness into things a test can inspect: log lines go to the
// list above, and integer draws come from the script. GoogleTest builds a new fixture object for
// each test, so the script and its counter start fresh.
class UserEquipmentTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        // The list is emptied and both hooks are set before Restart, so whatever a start logs or
        // draws is already captured.
        gLines.clear();
        Game::GameLog::SetSink(&Record);
        Game::RandomUtil::SetSource(&m_Random);
        Restart();
    }
    void TearDown() override
    {
        // The source is a member of this fixture and dies with it, so the pointer must be taken
        // back here, or later draws would reach a destroyed object.
        Game::RandomUtil::SetSource(nullptr);
        Game::GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    // The master rows of the tests (the registry is made anew with every start).
    void AddRows() override
    {
        // Fetched again for each set of rows, so the member does not keep pointing at the registry
        // of an earlier start.
        data = Game::MasterDataRegistry::get_Instance();
        // Skills 1 and 2 of the options: the first two skill rows.
        m_SkillA = data->get_SkillTable()->GetAt(0)->id;
        // Taken from the table rather than written as numbers, so the pool rows below name skills
        // that exist.
        m_SkillB = data->get_SkillTable()->GetAt(1)->id;
        const std::string a = std::to_string(m_SkillA), b = std::to_string(m_SkillB);
        // The key ties a category to a slot: swords go to slot 0 and helms to slot 2. The third
        // row's key names no slot.
        Merge(data->get_EquipmentCategoryTable(),
              R"([{"id":1,"no":1,"categoryKey":"cat_sword","key":"equip_slot_0"},)"
              R"({"id":2,"no":2,"categoryKey":"cat_helm","key":"equip_slot_2"},)"
              R"({"id":3,"no":3,"categoryKey":"cat_odd","key":"nowhere"}])");
        // Piece 10 draws options 1 and 2 from the same pool, which is what makes a repeated skill
        // possible. Piece 11 has no stat ranges and only blank option keys, so tests can create it
        // in bulk without a script. Piece 12 names a category that has no row.
        Merge(data->get_EquipmentTable(),
              R"([{"id":10,"no":1,"nameKey":"sword","categoryKey":"cat_sword","level":7,"statAMin":3,"statAMax":3,)"
              R"("statBMin":4,"statBMax":5,"key1":"pool_a","key2":"pool_a","key3":"blank","key5":"growth_1"},)"
              R"({"id":11,"no":2,"nameKey":"helm","categoryKey":"cat_helm","level":2,"key1":"blank","key2":"blank",)"
              R"("key3":"blank","key5":"growth_1"},)"
              R"({"id":12,"no":3,"nameKey":"odd","categoryKey":"cat_missing","key1":"blank"}])");
        // Two rows of equal weight: a pick of 0 takes row 71 (skill A at level 2) and a pick of 1
        // takes row 72 (skill B at level 1).
        Merge(data->get_SkillPoolTable(), R"([{"id":71,"no":1,"poolKey":"pool_a","skillId":)" + a +
                                              R"(,"skillLevel":2,"weight":1},{"id":72,"no":2,"poolKey":"pool_a","skillId":)" +
                                              b + R"(,"skillLevel":1,"weight":1}])");
        Merge(data->get_GrowthProfileTable(),
              R"([{"id":81,"no":1,"key1":"growth_1","value2":1,"value3":0,"value7":2,"value15":10,"rate1":11.75}])");
    }
    // A unit of the roster under the uid, with a class row whose slot-0 category is the sword's.
    Game::CharacterUnitModel* AddUnit(int64_t uid)
    {
        // The unit's data and its equipment set must carry the same uid, because a set refuses
        // pieces whose owner is another unit. The unit is filled completely before it joins the
        // roster.
        auto* unit = cv::New<Game::CharacterUnitModel>();
        auto* classRow = cv::New<Game::CharacterClassRecord>();
        classRow->equipmentKey1 = CV_LIT(u"cat_sword");
        unit->classRow = classRow;
        unit->data = cv::New<Game::UserUnitData>();
        unit->data->set_UnitKey(uid);
        unit->linkedSet = cv::New<Game::EquipmentSet>(uid);
        unit->extraState = cv::New<Game::UnitExtraState>();
        Game::UnitRosterManager::get_Instance()->AddUnit(unit, false);
        return unit;
    }
    // A sword rolled with stat B's draw and the first option's pick scripted.
    DataEntry* Sword(int32_t code, int32_t statBPick = 0)
    {
        // Replaces the whole script. The first value is added to stat B's minimum, so 1 gives 4 +
        // 1 = 5; the second, 0, gives option 1 row 71. Option 2 then has a single row left and
        // needs no pick.
        m_Random.picks = {statBPick, 0};
        return cv::New<DataEntry>(code, 10, 1, true);
    }
    // Handed to RandomUtil by address in SetUp.
    ScriptedSource m_Random;
    Game::MasterDataRegistry* data = nullptr;
    int32_t m_SkillA = 0, m_SkillB = 0;
};

TEST_F(UserEquipmentTest, ARollDrawsEachStatInItsRangeAndNeverRepeatsAnOptionsSkill)
{
    // With pick 0 the piece gets stat B 4, option 1 from row 71 and option 2 from row 72; with
    // pick 1 it gets stat B 5 and the two rows swapped.
    for (int32_t pick : {0, 1})
    {
        // Stat A (3..3) takes no draw; stat B (4..5) one; option 1 one draw over two rows; option 2
        // has one row left (the other skill), which takes no draw; option 3's key is the no-pool key.
        m_Random.picks = {pick, pick};
        m_Random.draws = 0;
        auto* piece = cv::New<DataEntry>(1, 10, 1, true);
        ASSERT_TRUE(piece->IsValid());
        EXPECT_EQ(m_Random.draws, 2);
        EXPECT_EQ(piece->value->statA, 3) << "min = max gives min";
        EXPECT_EQ(piece->value->statB, 4 + pick) << "both ends of min + 1 = max occur";
        EXPECT_EQ(piece->value->option1Id, pick == 0 ? 71 : 72);
        EXPECT_EQ(piece->value->option2Id, pick == 0 ? 72 : 71) << "option 2 never repeats option 1's skill";
        EXPECT_EQ(piece->value->option3Id, 0);
        EXPECT_EQ(piece->GetOptionSkillId(0), pick == 0 ? m_SkillA : m_SkillB);
        // The index counts from 0, so 1 asks for option 2. With pick 0 that is row 72, whose skill
        // level is 1.
        EXPECT_EQ(piece->GetOptionSkillLevel(1), pick == 0 ? 1 : 2);
        EXPECT_EQ(piece->get_Type(), 0);
        EXPECT_EQ(piece->GetFirstMark(), 0);
        // Integer division by 10^16 leaves only the leading part of the uid, so any uid from 4 *
        // 10^16 up to just below 5 * 10^16 passes.
        EXPECT_EQ(piece->value->uid / 10000000000000000, 4) << "an id of kind 4";
    }
}

TEST_F(UserEquipmentTest, UidsNeverRepeatAndTheGrowthBonusFollowsThePlusLevel)
{
    // A set drops duplicates, so its size reaches the number of records made only if no uid came
    // twice. No script is given, so a draw by piece 11 would fail the test too.
    std::set<int64_t> uids;
    for (int i = 0; i < 3000; ++i)
        uids.insert(cv::New<DataEntryValue>(1, 11, 1)->uid);
    EXPECT_EQ(uids.size(), 3000u) << "more than 1000 in one millisecond stay apart";

    DataEntry* sword = Sword(1);
    struct Case
    {
        int32_t plusLevel;
        // Expected total over the rolled 3: 3 + 2 = 5 at level 2, 3 + 10 = 13 at level 10 and 3 +
        // 11 = 14 at level 11, where an uncut rate would give 14.75.
        float statA;
    };
    // Stat A takes the growth bonus (value2 = 1): level 2 the value7 column, 10 value15, 11 rate1
    // cut toward zero; levels 1 and 12 none. Stat B's switch is off.
    for (const Case& c : {Case{1, 3}, Case{2, 5}, Case{10, 13}, Case{11, 14}, Case{12, 3}})
    {
        // Written straight into the record with no refresh afterwards: the totals must follow the
        // current level.
        sword->value->plusLevel = c.plusLevel;
        EXPECT_EQ(sword->GetTotalStatA(), c.statA) << c.plusLevel;
        EXPECT_EQ(sword->GetTotalStatB(), 4.0f) << c.plusLevel;
    }
    // An equipment id no row has leaves the piece invalid; ReplaceValue puts the old record back.
    DataEntryValue* kept = sword->value;
    // A copy is broken so that the live record keeps its good id. The pointer comparison below
    // then shows that the very same record object is back, not an equal one.
    auto* broken = DataEntryValue::Copy(kept);
    broken->equipmentId = 999;
    EXPECT_FALSE(sword->ReplaceValue(broken));
    EXPECT_EQ(sword->value, kept);
    EXPECT_TRUE(sword->IsValid());
    auto* odd = cv::New<DataEntry>(1, 12, 1, false);
    EXPECT_FALSE(odd->IsValid()) << "its category has no row";
    EXPECT_EQ(odd->GetUidIfValid(), 0);
    // Both lookups answer -1, one because no equipment row has the id, the other because the key
    // names no slot.
    EXPECT_EQ(EquipmentSet::SlotOfEquipmentId(999), -1);
    EXPECT_EQ(EquipmentSet::SlotOf(CV_LIT(u"nowhere")), -1);
}

TEST_F(UserEquipmentTest, TheSetTakesOnlyItsUnitsPiecesInTheirSlotsAndSumsTheFittingOnes)
{
    // The piece is corrected one field at a time, so each refusal has a single cause: first the
    // code, then the owner, then the slot.
    auto* set = cv::New<EquipmentSet>(5);
    DataEntry* sword = Sword(1);
    // Its slot-0 category matches the sword's, which is what Refresh needs to count the piece.
    auto* fitting = cv::New<Game::CharacterClassRecord>();
    fitting->equipmentKey1 = CV_LIT(u"cat_sword");
    EXPECT_FALSE(set->SetSlot(0, sword)) << "not worn";
    sword->value->code = DataEntryValue::kWornCode;
    sword->value->ownerUid = 6;
    EXPECT_FALSE(set->SetSlot(0, sword)) << "worn by another unit";
    sword->value->ownerUid = 5;
    EXPECT_FALSE(set->SetSlot(2, sword)) << "another slot kind";
    EXPECT_TRUE(set->SetSlot(0, sword));
    // SetSlot accepts the piece without deciding whether the class may use it. The sums skip it
    // until Refresh has compared it with a class row.
    EXPECT_EQ(set->SumStatA(), 0) << "a new piece fits nothing until it is tested";
    set->Refresh(fitting);
    EXPECT_EQ(set->SumStatA(), 3);
    EXPECT_EQ(set->SumStatB(), 4);
    auto* classRow = cv::New<Game::CharacterClassRecord>();
    classRow->equipmentKey1 = CV_LIT(u"cat_other");
    // The sword stays in its slot; only its share of the sums goes, as the class now wants another
    // category.
    set->Refresh(classRow);
    EXPECT_EQ(set->SumStatA(), 0) << "a piece that does not fit adds nothing";
    EXPECT_TRUE(set->SetSlot(0, cv::New<DataEntry>())) << "an invalid piece empties the slot";
    EXPECT_FALSE(set->IsSlotValid(0));

    auto* values = cv::New<cv::List<DataEntryValue*>>();
    // Two more records than a set has slots. The surplus is ignored and the count stays at 5.
    for (int i = 0; i < 7; ++i)
        values->Add(cv::New<DataEntryValue>(1, 11, 1));
    m_Random.picks = {};
    EXPECT_EQ(cv::New<EquipmentSet>(5, values)->Slots()->get_Count(), 5);
    // Removed from the back so that the remaining indexes stay valid; records 0 and 1 are left.
    values->RemoveAt(6);
    values->RemoveAt(5);
    values->RemoveAt(4);
    values->RemoveAt(3);
    values->RemoveAt(2);
    // The constructor fills slots by list position, not by category: these records are helms,
    // which belong to slot 2, yet they land in slots 0 and 1.
    auto* two = cv::New<EquipmentSet>(5, values);
    EXPECT_TRUE(two->IsSlotValid(0) && two->IsSlotValid(1));
    EXPECT_FALSE(two->IsSlotValid(2));
}

TEST_F(UserEquipmentTest, EquippingMovesTheDisplacedPieceBackAndMovingAWornPieceEmptiesItsSlot)
{
    UserStorage* storage = UserStorage::get_Instance();
    storage->Reset();
    // The unit must be in the roster before Equip, which is given only its uid.
    Game::CharacterUnitModel* unit = AddUnit(500);
    DataEntry* first = Sword(1, 0);
    DataEntry* second = Sword(1, 1);
    ASSERT_NE(storage->AddEntry(first, true, false), 0);
    ASSERT_NE(storage->AddEntry(second, true, false), 0);
    EXPECT_EQ(storage->AddEntry(first, true, false), 0) << "a uid already held";
    ASSERT_TRUE(storage->Equip(first, 500, true));
    EXPECT_TRUE(first->IsEquipped());
    EXPECT_EQ(unit->get_LinkedSet()->GetSlotUid(0), first->value->uid);
    EXPECT_FALSE(storage->Equip(first, 500, true)) << "already worn";

    // The slot is occupied, so this is a swap: the first sword must leave the slot, lose its owner
    // and return to kind 1 in the same call.
    ASSERT_TRUE(storage->Equip(second, 500, true));
    EXPECT_EQ(unit->get_LinkedSet()->GetSlotUid(0), second->value->uid);
    EXPECT_EQ(storage->GetOrNull(first->value->uid), first) << "the displaced piece stays the player's";
    EXPECT_EQ(first->value->code, 1);
    EXPECT_EQ(first->value->ownerUid, 0);
    // Still one each: two pieces started in kind 1, the first moved to the worn list, then the two
    // changed places.
    EXPECT_EQ(storage->kind1List->get_Count(), 1);
    EXPECT_EQ(storage->wornList->get_Count(), 1);

    // The worn code is no valid target for a plain move; a piece becomes worn through Equip, which
    // also knows the unit.
    EXPECT_FALSE(storage->MoveToKind(second, DataEntryValue::kWornCode, true));
    EXPECT_FALSE(storage->MoveToKind(first, 1, true)) << "its own kind";
    // Moving a worn piece has to update the wearer's slot, the owner in the record and the kind
    // list together, and the lines below check all three.
    ASSERT_TRUE(storage->MoveToKind(second, 2, true));
    EXPECT_FALSE(unit->get_LinkedSet()->IsSlotValid(0)) << "the wearer's slot is empty";
    EXPECT_EQ(second->value->ownerUid, 0);
    EXPECT_EQ(storage->kind2List->get_Count(), 1);
}

TEST_F(UserEquipmentTest, EveryKindAndThePendingPiecesSurviveANewStart)
{
    UserStorage* storage = UserStorage::get_Instance();
    storage->Load();  // nothing stored: every kind written empty, the marker stored
    EXPECT_TRUE(storage->loaded);
    // The fallback "?" differs from an empty list, so the check tells a stored "[]" from a key
    // that was not written.
    EXPECT_EQ(Utf8Of(Game::SecurePrefs::GetString(UserStorage::KindKey(200), CV_LIT(u"?"))), "[]");
    m_Random.picks = {0, 0, 1, 1};
    const int64_t pendingUid = storage->CreateFromJson(cv::EmptyString(), 4, 10, 1, true, true);
    ASSERT_NE(pendingUid, 0);
    // The 3 after the equipment id comes back below as the plus level, and the 5 as stat E.
    const int64_t a = storage->Create(200, 11, 3, 0, 1, 2, 3, 4, 5, 0, 0, 0, true);
    const int64_t b = storage->Create(201, 11, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0, true);
    // Called before the restart, so the pending list is in the store when the next start loads it.
    storage->SavePending();
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);

    // From here on only the uids are used; the storage is fetched again because the old pointer
    // belongs to the start before.
    Restart();
    AddUnit(500);
    UserStorage* next = UserStorage::get_Instance();
    next->Load();
    ASSERT_NE(next->GetOrNull(a), nullptr) << "kind 200 read back";
    EXPECT_EQ(next->GetOrNull(a)->value->statE, 5);
    EXPECT_EQ(next->GetOrNull(a)->value->plusLevel, 3);
    ASSERT_NE(next->GetOrNull(b), nullptr) << "kind 201 read back";
    EXPECT_EQ(next->kind201List->get_Count(), 1);
    ASSERT_NE(next->GetOrNull(pendingUid), nullptr);
    // A pending piece is held twice: among the entries, where GetOrNull finds it, and in the
    // pending list.
    ASSERT_EQ(next->pending->get_Count(), 1);
    EXPECT_EQ((*next->pending)[0]->value->uid, pendingUid);
    EXPECT_TRUE(next->Contains(cv::Format(CV_LIT(u"{0}"), pendingUid))) << "the new piece's uid was registered";
    // The message after << is evaluated only when the check fails, and then the list has a front
    // line to show.
    EXPECT_TRUE(gLines.empty()) << gLines.front();

    // A damaged kind list is logged and left empty; the others load.
    Game::SecurePrefs::SetString(UserStorage::KindKey(200), CV_LIT(u"[{\"uid\":"));
    // The cut-off JSON is stored before this restart, so the new storage meets it while loading.
    Restart();
    UserStorage* damaged = UserStorage::get_Instance();
    damaged->Load();
    EXPECT_EQ(damaged->kind200List->get_Count(), 0);
    EXPECT_EQ(damaged->kind201List->get_Count(), 1);
    ASSERT_EQ(gLines.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the colon stays unchecked.
    EXPECT_EQ(gLines[0].rfind("The stored equipment list \"equipment_kind_200\" is damaged and was not loaded: ", 0), 0u)
        << gLines[0];
}

TEST_F(UserEquipmentTest, KindOneIsFullAtItsLimitAndTheServersListsMergeInPlace)
{
    UserStorage* storage = UserStorage::get_Instance();
    storage->Reset();
    // The limit for kind 1 is read from the profile. With 20, the kind is not full at 19 pieces
    // and is full at 20.
    Game::UserProfile::get_Instance()->levelInfo->CapacityC = 20;
    for (int i = 0; i < 19; ++i)
        storage->Create(1, 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_FALSE(storage->IsFull(1));
    storage->Create(1, 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_TRUE(storage->IsFull(1));
    // Kind 4 holds nothing here, so a full kind 1 must not spill over to it.
    EXPECT_FALSE(storage->IsFull(4));

    auto* values = cv::New<cv::List<DataEntryValue*>>();
    EXPECT_FALSE(storage->LoadFromServer(values));
    EXPECT_EQ(storage->kind1List->get_Count(), 20) << "an empty list changes nothing";
    values->Add(cv::New<DataEntryValue>(1, 999, 1));  // no such equipment: skipped
    values->Add(cv::New<DataEntryValue>(2, 11, 1));
    // A list with content replaces the storage: the 20 earlier pieces go, the unknown id is
    // skipped, and one entry remains.
    EXPECT_TRUE(storage->LoadFromServer(values));
    EXPECT_EQ(storage->entries->get_Count(), 1);
    // The copy keeps its uid, so the merge finds the held piece and updates it instead of adding a
    // second one. The new level is set on the copy so that it can arrive only through the merge.
    auto* update = DataEntryValue::Copy((*values)[1]);
    update->plusLevel = 6;
    auto* merged = cv::New<cv::List<DataEntryValue*>>();
    merged->Add(update);
    EXPECT_TRUE(storage->MergeFromServer(merged));
    EXPECT_EQ(storage->entries->get_Count(), 1);
    EXPECT_EQ(storage->GetOrNull(update->uid)->value->plusLevel, 6);
}

TEST_F(UserEquipmentTest, Request1307CarriesItsValuesInOrderAndRefusalsSendNothing)
{
    UserStorage* storage = UserStorage::get_Instance();
    storage->Reset();
    AddUnit(500);
    DataEntry* sword = Sword(1);
    storage->AddEntry(sword, false, false);
    // An address nothing answers at: the requests are made and wait in the pending table.
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    // Drops the current client, so the one fetched next starts with an empty pending table.
    Game::ServerClient::SetInstance(nullptr);
    Game::ServerClient* client = Game::ServerClient::Instance();
    EXPECT_FALSE(storage->RequestMove(sword, DataEntryValue::kWornCode, nullptr, nullptr));
    EXPECT_FALSE(storage->RequestMove(sword, 1, nullptr, nullptr)) << "its own kind";
    EXPECT_FALSE(storage->RequestEquip(sword, 501, nullptr, nullptr)) << "no such unit";
    // Checked before the first accepted request, so a count of 0 shows that all three refusals
    // sent nothing.
    EXPECT_EQ(client->FindPendingByCode(1307)->get_Count(), 0);
    storage->RequestMove(sword, 2, nullptr, nullptr);
    storage->RequestEquip(sword, 500, nullptr, nullptr);
    storage->RequestSetMark(sword, 3, nullptr, nullptr);
    cv::List<Game::ServerRequest*>* sent = client->FindPendingByCode(1307);
    ASSERT_EQ(sent->get_Count(), 3) << "blocking requests wait in the pending table";
    const std::string uid = std::to_string(sword->value->uid);
    // Each row is the action (1 move, 2 equip, 3 mark), the piece's uid, the target kind, unit or
    // mark, and an empty text.
    const std::string expected[3][4] = {{"1", uid, "2", ""}, {"2", uid, "500", ""}, {"3", uid, "3", ""}};
    std::vector<std::vector<std::string>> seen;
    for (Game::ServerRequest* request : *sent)
    {
        cv::Array<Game::ParamBagEntry*>* entries = request->get_Params()->ToArray();
        std::vector<std::string> row;
        // A null value is written as "<null>", so the expected "" in the last column is met only
        // by a real empty text.
        for (int32_t i = 0; i < entries->Length(); ++i)
            row.push_back(Game::CommonUtil::ToText((*entries)[i]->second) == nullptr
                              ? "<null>"
                              : Utf8Of(Game::CommonUtil::ToText((*entries)[i]->second)));
        seen.push_back(row);
        // An ASSERT, because the lines below read entries 0 and 3 and must not run on a shorter
        // list.
        ASSERT_EQ(entries->Length(), 4);
        EXPECT_EQ(Utf8Of((*entries)[0]->first), "leadNumber");
        EXPECT_EQ(Utf8Of((*entries)[3]->first), "thirdText");
    }
    // Sorted so that the test does not depend on the order of the pending table. The first column
    // is 1, 2 or 3, which brings the rows into the expected order.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen[i], std::vector<std::string>(expected[i], expected[i] + 4));
}

TEST_F(UserEquipmentTest, FeatureLevelsGiveTheirBonusesAndSurviveANewStart)
{
    Game::FeatureLevelManager* features = Game::FeatureLevelManager::get_Instance();
    EXPECT_TRUE(features->Load());
    EXPECT_EQ(Utf8Of(Game::SecurePrefs::GetString(Game::FeatureLevelManager::MarkerKey(), CV_LIT(u""))), "1");
    // 501002: bonus key node_bonus_03 (text 6), base 15, 15 per level, at most 10 levels.
    Game::FeatureUnlockRecord* row = data->get_FeatureUnlockTable()->Get(501002);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(features->GetLevel(501002), -1) << "the leader (none) is below the required level";
    // The first call takes the node from -1 to level 1, not to 0, so three calls end at level 3.
    EXPECT_TRUE(features->LevelUp(501002, true));
    EXPECT_TRUE(features->LevelUp(501002, true));
    EXPECT_TRUE(features->LevelUp(501002, true));
    EXPECT_EQ(features->GetLevel(501002), 3);
    // Level 1 gives the base alone and each further level adds one step: at level 3 that is 15 + 2
    // * 15 = 45.
    EXPECT_EQ(features->GetSecondary2Bonus(), row->bonusBase + 2 * row->bonusPerLevel);
    // SetLevel only raises a level; setting the current one again is refused.
    EXPECT_FALSE(features->SetLevel(501002, 3, true)) << "not above the current level";
    EXPECT_TRUE(features->SetLevel(501002, row->maxLevel, true));
    EXPECT_FALSE(features->LevelUp(501002, true)) << "at the maximum";
    // Two nodes of one key add up (501001 and 501006 both give node_bonus_01, text 4).
    EXPECT_TRUE(features->LevelUp(501001, false));
    EXPECT_TRUE(features->LevelUp(501006, true));
    // Each of the two nodes stands at level 1, so each adds just its base.
    const int32_t both = data->get_FeatureUnlockTable()->Get(501001)->bonusBase +
                         data->get_FeatureUnlockTable()->Get(501006)->bonusBase;
    EXPECT_EQ(features->GetSecondary1Bonus(1), both);
    EXPECT_FALSE(features->LevelUp(999999, true)) << "no such node";

    Restart();
    Game::FeatureLevelManager* next = Game::FeatureLevelManager::get_Instance();
    EXPECT_TRUE(next->Load());
    EXPECT_EQ(next->GetLevel(501002), row->maxLevel);
    EXPECT_EQ(next->GetSecondary1Bonus(1), both);
    // The scaled bonus: text 31 (node_bonus_28) times whole hundreds of the amount.
    next->bonuses->set_Item(Game::FeatureLevelManager::BonusKey(31), 4);
    // 250 holds two whole hundreds, so 2 * 4 = 8; 99 holds none and gives 0.
    EXPECT_EQ(next->GetScaledBonus(250), 8);
    EXPECT_EQ(next->GetScaledBonus(99), 0);

    Game::SecurePrefs::SetString(Game::FeatureLevelManager::RecordsKey(), CV_LIT(u"[{\"uid\":1,"));
    Restart();
    // Load still reports success with a damaged list; the damage shows only in the empty entries
    // and the one logged line.
    EXPECT_TRUE(Game::FeatureLevelManager::get_Instance()->Load());
    EXPECT_EQ(Game::FeatureLevelManager::get_Instance()->entries->get_Count(), 0) << "a damaged list starts empty";
    ASSERT_EQ(gLines.size(), 1u);
}

TEST_F(UserEquipmentTest, TheGiftBoxKeepsTheHighestIdAndDropsExpiredGifts)
{
    Game::GiftBox* box = Game::GiftBox::get_Instance();
    // An expiresAt of 0 means the gift does not expire; 1 is a moment long past.
    auto gift = [](int64_t id, int64_t expiresAt) {
        auto* g = cv::New<Game::GiftItem>();
        g->id = id;
        g->expiresAt = expiresAt;
        return g;
    };
    auto* list = cv::New<cv::List<Game::GiftItem*>>();
    list->Add(gift(3, 0));
    list->Add(gift(9, 0));
    list->Add(gift(5, 1));  // long expired
    EXPECT_TRUE(box->SetAll(list));
    EXPECT_EQ(box->Count(), 2);
    // The highest id among the gifts kept, 3 and 9.
    EXPECT_EQ(box->highestId, 9);
    EXPECT_EQ(box->fetched, 1);
    // False here does not mean that nothing changed: the expired arrival also takes the held gift
    // 3 out of the box.
    EXPECT_FALSE(box->Add(gift(3, 1), false)) << "arriving expired";
    EXPECT_FALSE(box->Exists(3)) << "it removed the held copy";
    // With true as the last argument, an id already held is refused rather than replaced.
    EXPECT_FALSE(box->Add(gift(9, 0), true)) << "a duplicate refused";
    EXPECT_TRUE(box->Remove(9));
    // Gift 3 is already gone, so removing 9 empties the box and the highest id falls back to 0.
    EXPECT_EQ(box->highestId, 0);
    EXPECT_FALSE(box->Merge(cv::New<cv::List<Game::GiftItem*>>()));
    auto* merged = cv::New<cv::List<Game::GiftItem*>>();
    merged->Add(gift(4, 0));
    // The same id twice within one list: the second takes the place of the first, so one gift
    // remains.
    merged->Add(gift(4, 0));
    EXPECT_TRUE(box->Merge(merged));
    EXPECT_EQ(box->Count(), 1) << "the same id replaces";
    EXPECT_EQ(box->highestId, 4);
    // No gift 77 is held, so the request is refused before it reaches the pending table.
    EXPECT_FALSE(box->RequestReceive(77));
    EXPECT_EQ(Game::ServerClient::Instance()->FindPendingByCode(1310)->get_Count(), 0);

    auto* state = cv::New<Game::UnitExtraState>();
    EXPECT_EQ(state->unitKey, 0);
    EXPECT_EQ(Utf8Of(state->areaName), "");
    // Two different coordinates, so a swap of x and y would show.
    state->SetCell(Game::GridPair{3, 7});
    EXPECT_EQ(state->cellX, 3);
    EXPECT_EQ(state->cellY, 7);
}
}  // namespace UserEquipmentTests
