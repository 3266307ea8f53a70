// The rule of a run's rule stop: its entries, bonus and level sets, event with guest units, goal,
// and the rule state rolled from a seed and read back from its saved progress.
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/StoredStateFixture.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/UserUnitData.h"

namespace StageRuleTests
{
using namespace Game;

// A null text prints as "<null>", so a comparison with "" passes only for a text that is empty and
// not null. The checks on ruleText, ToText and get_EntryKey5 rely on that difference.
std::string U8(cv::Str text) { return text.IsNull() ? std::string("<null>") : Utf8Of(text); }
cv::Str S(const std::string& text) { return cv::Str(text.c_str()); }

// The log sink is a plain function with no object behind it, so the captured lines live in a
// function-local static. They outlast a single test; SetUp clears them, and tests that check a
// certain step's line clear them again just before it.
std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}
// The flag is dropped, so tests match on a line's text alone, whatever its severity.
void Record(bool, cv::Str line) { Lines().push_back(U8(line)); }
// Matches a part of a line anywhere in the lines captured since the last clear. A check placed
// after several steps can therefore be met by any of them, which is why the loops clear before
// each case.
bool Logged(const std::string& part)
{
    for (const std::string& line : Lines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// A seeded generator (xorshift64*): the same seed gives the same draws.
class SeededSource final : public RandomSource
{
public:
    // The added 1 keeps seed 0 from giving state 0, from which the shifts and xors of Step could
    // not get away: each draw would be 0. With seed 0 the state starts at 1.
    void Seed(uint64_t seed) { state = seed * 0x9E3779B97F4A7C15ull + 1; }
    // The top 53 bits times 2^-53 (9007199254740992 is 2^53) give a double from 0 up to, but not
    // including, 1. A double holds 53 significant bits, so nothing is rounded up to 1.
    double NextDouble() override { return static_cast<double>(Step() >> 11) * (1.0 / 9007199254740992.0); }
    // Draws from low up to but not including high: Next(5, 10) gives 5 to 9. The width is taken in
    // 64 bits because high - low can overflow int32_t. The caller must pass high above low; equal
    // bounds would divide by zero.
    int32_t Next(int32_t low, int32_t high) override
    {
        return low + static_cast<int32_t>(Step() % static_cast<uint64_t>(int64_t(high) - low));
    }

private:
    // The multiplication only scrambles the returned value; the state carries on from the three
    // shifts alone. Each draw, of either kind, uses exactly one step, so an added or removed draw
    // shifts all the later results of a seed.
    uint64_t Step()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Not zero, so the generator also works before Seed is called.
    uint64_t state = 1;
};

// A saved text with every uid (of pieces and guest units, escaped or not) as 0.
std::string WithoutUids(const std::string& text)
{
    // The progress record holds its parts as JSON texts inside JSON, so a nested key's closing
    // quote has one or more backslashes before it, and \\* accepts any number of them. For example
    // unitUid\":57 becomes unitUid\":0. The key and its quote are captured and put back by $1;
    // only the digits are lost.
    static const std::regex uid(R"re(((?:itemUid|unitUid|uid)\\*"):\d+)re");
    return std::regex_replace(text, uid, "$1:0");
}

// A guest unit of group 11 as the tests compare it.
struct Guest
{
    // The uid takes part in the defaulted comparison. Comparing whole Guest lists thus also
    // demands the same uids, which holds after a restore but not between two rolls; the seed test
    // compares the other three fields one by one for that reason.
    int64_t uid;
    int32_t character, band, levelCap;
    bool operator==(const Guest&) const = default;
};

// Runs each test on a freshly restarted game with extra master rows, a seeded random source and a
// captured log. The source, the sink and the text saver are process-wide settings, so they are
// installed in SetUp or by a test and taken out in TearDown.
class StageRuleTest : public StoredStateTest
{
protected:
    void SetUp() override
    {
        StoredStateTest::SetUp();
        Lines().clear();
        // The sink and the seeded source are in place before Restart, so lines logged and numbers
        // drawn during the restart already go through them. Moving Restart up would change the
        // draws a test starts from.
        GameLog::SetSink(&Record);
        random.Seed(7);
        RandomUtil::SetSource(&random);
        Restart();
    }
    void TearDown() override
    {
        // One test installs a saver; without this reset it would stay in force for the tests after
        // it, and the check that saving without a saver does nothing would depend on test order.
        StageRuleState::SetTextSaver(nullptr);
        // The source is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        RandomUtil::SetSource(nullptr);
        GameLog::SetSink(nullptr);
        StoredStateTest::TearDown();
    }
    // Offer groups 900-902, events, goals and rules of the tests beside the real rows.
    void AddRows() override
    {
        data = MasterDataRegistry::get_Instance();
        // Equal minimum and maximum make a value certain, so tests can compare it exactly; only
        // row 413903's heal (30 to 40) and row 413904's restore (5 to 9) are really drawn. Group
        // 901 has a single row with chance 0, which gives a roll that takes nothing, as opposed to
        // group 987, which has no rows.
        Merge(data->get_StageLevelTable(),
              R"([{"id":413901,"number":901,"offerGroup":900,"goodsKey":"g1","chance":100,"healPercentMin":10,)"
              R"("healPercentMax":10,"restorePercentMin":20,"restorePercentMax":20,"priceMin":150,"priceMax":150},)"
              R"({"id":413902,"number":902,"offerGroup":900,"goodsKey":"g2","chance":0,"healPercentMin":1,)"
              R"("healPercentMax":1,"restorePercentMin":1,"restorePercentMax":1,"priceMin":1,"priceMax":1},)"
              R"({"id":413903,"number":903,"offerGroup":900,"goodsKey":"g3","chance":100,"healPercentMin":30,)"
              R"("healPercentMax":40,"restorePercentMin":0,"restorePercentMax":0,"priceMin":1250,"priceMax":1250},)"
              R"({"id":413904,"number":904,"offerGroup":900,"goodsKey":"g4","chance":100,"healPercentMin":0,)"
              R"("healPercentMax":0,"restorePercentMin":5,"restorePercentMax":9,"priceMin":80,"priceMax":80},)"
              R"({"id":413905,"number":905,"offerGroup":901,"goodsKey":"g5","chance":0,"healPercentMin":0,)"
              R"("healPercentMax":0,"restorePercentMin":0,"restorePercentMax":0,"priceMin":0,"priceMax":0}])");
        // Group 900 has one row that is surely taken and one that never is. Group 901 takes
        // nothing. Group 902 takes its row, but the row names a pool that does not exist, so no
        // piece can be made for it.
        Merge(data->get_StageBonusTable(),
              R"([{"id":412901,"number":901,"offerGroup":900,"chance":100,"dropPoolKey":"drop_pool_01","amount":2,)"
              R"("price":777},)"
              R"({"id":412902,"number":902,"offerGroup":900,"chance":0,"dropPoolKey":"drop_pool_01","amount":1,)"
              R"("price":1},)"
              R"({"id":412903,"number":903,"offerGroup":901,"chance":0,"dropPoolKey":"drop_pool_01","amount":1,)"
              R"("price":1},)"
              R"({"id":412904,"number":904,"offerGroup":902,"chance":100,"dropPoolKey":"no_such_pool","amount":1,)"
              R"("price":1}])");
        // As the event tests read these rows, value2 and value3 bound the number drawn for each
        // entry (5 to 9), and value4 is how many guest units are tried: 3 for the second row, 0
        // for the first. The third differs from the second in its zero value1, which keeps it from
        // being rolled.
        Merge(data->get_StageEventTable(),
              R"([{"id":409901,"no":901,"key1":"test_event_none","value1":1,"key2":"k","value2":0,"value3":0,)"
              R"("key3":"chara_pool_blade","value4":0},)"
              R"({"id":409902,"no":902,"key1":"test_event_three","value1":1,"key2":"k","value2":5,"value3":9,)"
              R"("key3":"chara_pool_blade","value4":3},)"
              R"({"id":409903,"no":903,"key1":"test_event_weightless","value1":0,"key2":"k","value2":0,)"
              R"("value3":0,"key3":"chara_pool_blade","value4":3}])");
        // One row for each outcome of a goal roll: an offer with only its B side filled, an offer
        // with both sides blank, a payment, a talk, and a row of weight 0 that cannot be drawn.
        // Each has its own groupKey, so naming the group fixes the row.
        Merge(data->get_StageGoalTable(),
              R"([{"id":445901,"number":901,"groupKey":"test_goal_split","weight":1,"kindKey":"goal_offer",)"
              R"("paymentKindKey":"coin","paymentAmount":0,"offerAKindKey":"blank","offerAItemKey":"blank",)"
              R"("offerAAmount":0,"offerBKindKey":"item_id","offerBItemKey":"203001","offerBAmount":4,)"
              R"("extraKindKey":"coin","extraAmount":0},)"
              R"({"id":445902,"number":902,"groupKey":"test_goal_none","weight":1,"kindKey":"goal_offer",)"
              R"("paymentKindKey":"coin","paymentAmount":0,"offerAKindKey":"blank","offerAItemKey":"blank",)"
              R"("offerAAmount":0,"offerBKindKey":"blank","offerBItemKey":"blank","offerBAmount":0,)"
              R"("extraKindKey":"coin","extraAmount":0},)"
              R"({"id":445903,"number":903,"groupKey":"test_goal_pay","weight":1,"kindKey":"goal_payment",)"
              R"("paymentKindKey":"coin","paymentAmount":2500,"offerAKindKey":"blank","offerAItemKey":"blank",)"
              R"("offerAAmount":0,"offerBKindKey":"blank","offerBItemKey":"blank","offerBAmount":0,)"
              R"("extraKindKey":"coin","extraAmount":0},)"
              R"({"id":445904,"number":904,"groupKey":"test_goal_talk","weight":1,"kindKey":"goal_talk",)"
              R"("paymentKindKey":"coin","paymentAmount":0,"offerAKindKey":"blank","offerAItemKey":"blank",)"
              R"("offerAAmount":0,"offerBKindKey":"blank","offerBItemKey":"blank","offerBAmount":0,)"
              R"("extraKindKey":"coin","extraAmount":0},)"
              R"({"id":445905,"number":905,"groupKey":"test_goal_weightless","weight":0,"kindKey":"goal_talk",)"
              R"("paymentKindKey":"coin","paymentAmount":0,"offerAKindKey":"blank","offerAItemKey":"blank",)"
              R"("offerAAmount":0,"offerBKindKey":"blank","offerBItemKey":"blank","offerBAmount":0,)"
              R"("extraKindKey":"coin","extraAmount":0}])");
        // Rule 411901 names a real event and goal but gives both chance 0, so their absence is due
        // to the chance and not to a bad key. Rules 411902 and 411903 share a key with weights 1
        // and 0, which makes a weighted pick certain. Rule 411904 has a kind text that matches no
        // known kind.
        Merge(data->get_StageRuleTable(),
              R"([{"id":411901,"ruleKey":"test_rule_plain","number":901,"weight":1,"kindKey":"rule_empty",)"
              R"("offerGroup":0,"eventKey":"test_event_three","eventChance":0,"goalKey":"test_goal_pay","goalChance":0},)"
              R"({"id":411902,"ruleKey":"test_rule_full","number":902,"weight":1,"kindKey":"rule_goods",)"
              R"("offerGroup":900,"eventKey":"test_event_three","eventChance":100,"goalKey":"test_goal_pay",)"
              R"("goalChance":100},)"
              R"({"id":411903,"ruleKey":"test_rule_full","number":903,"weight":0,"kindKey":"rule_equipment",)"
              R"("offerGroup":900,"eventKey":"test_event_three","eventChance":100,"goalKey":"test_goal_split",)"
              R"("goalChance":100},)"
              R"({"id":411904,"ruleKey":"test_rule_odd","number":904,"weight":1,"kindKey":"rule_odd",)"
              R"("offerGroup":900,"eventKey":"","eventChance":0,"goalKey":"","goalChance":0}])");
        // The pointers are cached here, beside the rows, so test bodies can use them at once. A
        // test that restarts the game itself reads the roster's instance again.
        roster = UnitRosterManager::get_Instance();
        storage = UserStorage::get_Instance();
    }

    // Reads group 11 in list order. The order matters: tests pair the guest at index i with the
    // event entry at index i.
    std::vector<Guest> Guests()
    {
        std::vector<Guest> guests;
        for (CharacterUnitModel* unit : *roster->GetList(UnitRosterManager::kGuestGroup))
        {
            UserUnitData* d = unit->get_UnitData();
            guests.push_back({d->get_UnitKey(), d->get_CharacterId(), d->get_Band(), d->get_LevelCap()});
        }
        return guests;
    }
    int32_t Kind201Count() { return storage->GetListForKind(RuleBonusSet::kStorageKind)->get_Count(); }
    // Builds a record that carries only a rule text. The level and bonus sets take their offer
    // group as a separate argument of Restore, so a text can be paired with any group without a
    // rule row for it.
    static auto* Progress(const std::string& ruleText)
    {
        auto* progress = cv::New<StageRuleProgress>();
        progress->ruleId = 1;
        progress->ruleText = S(ruleText);
        return progress;
    }
    // Everything a restored state must show as the rolled one did.
    static std::string Shown(StageRuleState* state)
    {
        // Goes through the state's accessors instead of its progress record, so a restore that
        // copied the record but failed to rebuild its parts would show up as different. A missing
        // rule prints as id 0.
        return "kind=" + std::to_string(state->get_RuleKind()) +
               " rule=" + std::to_string(state->get_Rule() != nullptr ? state->get_Rule()->id : 0) +
               " set=" + U8(state->RuleDataText()) + " event=" + std::to_string(state->EventId()) + ":" +
               U8(state->EventDataText()) + " goal=" + std::to_string(state->GoalId()) + ":" +
               U8(state->GoalDataText());
    }

    SeededSource random;
    MasterDataRegistry* data = nullptr;
    UnitRosterManager* roster = nullptr;
    UserStorage* storage = nullptr;
};

// An entry is valid when its record's row id is found in the master table; a bonus entry needs a
// reward kind as well. The selection half checks that a failed Select changes nothing and that
// Reset goes back to the starting values.
TEST_F(StageRuleTest, EntriesJoinTheirRowsAndANewSelectionHasNoEntry)
{
    struct Case
    {
        int32_t levelRowId;
        bool valid;
    };
    for (const Case& c : {Case{413901, true}, Case{0, false}, Case{999999, false}})
    {
        auto* record = cv::New<RuleLevelData>();
        record->levelRowId = c.levelRowId;
        auto* entry = cv::New<RuleLevelEntry>(record);
        EXPECT_EQ(entry->IsValid(), c.valid) << c.levelRowId;
        EXPECT_EQ(entry->get_Row() != nullptr, c.valid) << c.levelRowId;
    }
    // The exception is thrown as a pointer, so the expected type must be the pointer type too.
    EXPECT_THROW(cv::New<RuleLevelEntry>(static_cast<RuleLevelData*>(nullptr)), System::NullReferenceException*);
    EXPECT_EQ(cv::New<RuleLevelEntry>()->get_Data()->value3, 1) << "a new level record's third value";

    auto* bonus = cv::New<RuleBonusEntry>();
    // This text is the saved form of a bonus record. Renaming a field or changing the order fails
    // here, before saved progress stops matching.
    EXPECT_EQ(U8(JsonUtil::Serialize(bonus->get_Data())),
              R"({"bonusRowId":0,"rewardKind":0,"rewardId":0,"amount":0,"itemUid":0,"itemText":"","value1":0})");
    EXPECT_FALSE(bonus->IsValid());
    bonus->get_Data()->bonusRowId = 412901;
    // The row now exists but rewardKind is still 0. A new entry is built over the same record for
    // each check, so each answer is for the values the record holds at that moment.
    EXPECT_FALSE(cv::New<RuleBonusEntry>(bonus->get_Data())->IsValid()) << "no reward kind";
    bonus->get_Data()->rewardKind = 31;
    EXPECT_TRUE(cv::New<RuleBonusEntry>(bonus->get_Data())->IsValid());

    auto* selection = cv::New<BattleEntrySelection>();
    EXPECT_EQ(selection->get_Position()->first, -1);
    EXPECT_EQ(selection->get_Position()->second, 0);
    EXPECT_EQ(selection->get_Entry(), nullptr);
    EXPECT_EQ(selection->get_Step(), 0);
    // Ids without a catalog row are refused by the return value, with no exception, and the entry
    // stays null.
    EXPECT_FALSE(selection->Select(0));
    EXPECT_FALSE(selection->Select(999999));
    EXPECT_EQ(selection->get_Entry(), nullptr);
    EntryCatalogRecord* row = data->get_EntryCatalogTable()->GetAt(0);
    ASSERT_NE(row, nullptr);
    auto* target = cv::New<EntryTarget>();
    // Choose takes the target, its kind and the catalog entry's id together; the checks after it
    // show that all three are kept and that step and key come from the catalog row.
    EXPECT_TRUE(selection->Choose(target, 3, row->id));
    EXPECT_EQ(selection->get_Target()->record, target);
    EXPECT_EQ(selection->get_Target()->kind, 3);
    EXPECT_EQ(selection->get_Entry(), row);
    EXPECT_EQ(selection->get_Step(), row->step);
    EXPECT_EQ(U8(selection->get_EntryKey5()), U8(row->key5));
    selection->Reset();
    EXPECT_EQ(selection->get_Entry(), nullptr);
    EXPECT_EQ(selection->get_Target()->kind, 0);
    EXPECT_EQ(selection->get_Position()->first, -1);
    // After a reset the key reads as an empty text, not as null, which U8 would show as "<null>".
    EXPECT_EQ(U8(selection->get_EntryKey5()), "");
}

// Follows a level set from roll to text and back, then through the cases that take no entry. The
// distinction to keep is between a group whose rows were all passed over, which is loaded with
// "[]", and a group without rows, which is not loaded.
TEST_F(StageRuleTest, ALevelSetTakesRowsByChanceAndCutsPricesAbove100ToHundreds)
{
    RuleLevelSet* set = RuleLevelSet::Roll(900);
    ASSERT_TRUE(set->IsLoaded());
    // Row 413902 (chance 0) is never taken; prices 150, 1250 and 80 give 100, 1200 and 80.
    ASSERT_EQ(set->get_Entries()->get_Count(), 3);
    struct Want
    {
        int32_t row, price;
    };
    const Want want[] = {{413901, 100}, {413903, 1200}, {413904, 80}};
    for (int32_t i = 0; i < 3; ++i)
    {
        // Entries and MasterRows are parallel lists: index i of both belongs to the same row, with
        // the untaken row left out of both.
        RuleLevelData* d = (*set->get_Entries())[i]->get_Data();
        EXPECT_EQ(d->levelRowId, want[i].row);
        EXPECT_EQ(d->value3, want[i].price) << want[i].row;
        EXPECT_EQ(d->value4, 0);
        EXPECT_EQ((*set->MasterRows())[i]->id, want[i].row);
    }
    EXPECT_EQ((*set->get_Entries())[0]->get_Data()->value1, 10);
    EXPECT_EQ((*set->get_Entries())[0]->get_Data()->value2, 20);
    const int32_t heal = (*set->get_Entries())[1]->get_Data()->value1;
    // Both ends of the range can be drawn, so 30 and 40 are accepted.
    EXPECT_TRUE(heal >= 30 && heal <= 40) << heal;

    // Restored from its text: the same entries, no draw.
    auto* progress = Progress(U8(set->ToText()));
    // The drawn heal of row 413903 is what would betray a new roll here, as the group's other
    // saved values but one are fixed.
    auto* restored = cv::New<RuleLevelSet>();
    ASSERT_TRUE(restored->Restore(progress, 900));
    EXPECT_EQ(U8(restored->ToText()), U8(set->ToText()));

    // Nothing taken: loaded all the same, an empty array; no rows: not loaded, nothing written.
    RuleLevelSet* none = RuleLevelSet::Roll(901);
    EXPECT_TRUE(none->IsLoaded());
    EXPECT_EQ(U8(none->ToText()), "[]");
    EXPECT_FALSE(RuleLevelSet::Roll(987)->IsLoaded());
    auto* empty = Progress("");
    // The failed restore must leave the text empty, since the same record is used again below for
    // a group that can be rolled.
    EXPECT_FALSE(cv::New<RuleLevelSet>()->Restore(empty, 987));
    EXPECT_EQ(U8(empty->ruleText), "");
    // An empty text rolls, and the roll's text is written.
    EXPECT_TRUE(cv::New<RuleLevelSet>()->Restore(empty, 901));
    EXPECT_EQ(U8(empty->ruleText), "[]");
}

TEST_F(StageRuleTest, ABonusSetEmptiesKind201ThenMakesAPieceForEachTakenRow)
{
    struct Case
    {
        int32_t group;
        bool loaded;
        // For group 900 the old piece goes and one new piece comes, so 1 is left. Groups 901 and
        // 902 end at 0: the storage is emptied, then nothing is taken or the pool is unknown.
        // Group 987 has no rows, so the roll stops before emptying and the old piece stays.
        int32_t entries, kind201After;
    };
    // Kind 201 holds one piece before each roll.
    for (const Case& c : {Case{900, true, 1, 1}, Case{901, true, 0, 0}, Case{902, true, 0, 0}, Case{987, false, 0, 1}})
    {
        // Pieces left by the round before are removed first, so the count after the roll starts
        // from exactly one known piece.
        storage->RemoveAllOfKind(RuleBonusSet::kStorageKind, true);
        ASSERT_GT(storage->CreateFromJson(cv::EmptyString(), RuleBonusSet::kStorageKind,
                                          storage->PickEquipmentId(S("drop_pool_01")), 1, true, false),
                  0);
        RuleBonusSet* set = RuleBonusSet::Roll(c.group);
        EXPECT_EQ(set->IsLoaded(), c.loaded) << c.group;
        EXPECT_EQ(set->get_Entries()->get_Count(), c.entries) << c.group;
        EXPECT_EQ(Kind201Count(), c.kind201After) << c.group;
    }
    RuleBonusSet* set = RuleBonusSet::Roll(900);
    ASSERT_EQ(set->get_Entries()->get_Count(), 1);
    RuleBonusData* d = (*set->get_Entries())[0]->get_Data();
    EXPECT_EQ(d->bonusRowId, 412901);
    EXPECT_EQ(d->rewardKind, 31);
    EXPECT_EQ(d->amount, 2);
    DataEntry* piece = storage->GetOrNull(d->itemUid);
    ASSERT_NE(piece, nullptr);
    // The entry and its piece describe the same equipment: rewardId is the piece's equipmentId,
    // and the row's amount of 2 becomes its plus level.
    EXPECT_EQ(piece->get_First()->equipmentId, d->rewardId);
    EXPECT_EQ(piece->get_First()->plusLevel, 2);
    EXPECT_NE(U8(d->itemText), "") << "the piece's roll is saved with the entry";

    // A restore from the text makes no piece: the entry's piece is there.
    auto* progress = Progress(U8(set->ToText()));
    auto* restored = cv::New<RuleBonusSet>();
    ASSERT_TRUE(restored->Restore(progress, 900));
    EXPECT_EQ(U8(restored->ToText()), U8(set->ToText()));
    // Still the one piece made by the roll, so the restore found it by itemUid and neither emptied
    // the kind nor added to it.
    EXPECT_EQ(Kind201Count(), 1);
}

// Covers saved progress whose bonus piece is gone from storage: the restore has to rebuild the
// piece from itemText, not draw a new one, and must write the new uid back so that it happens
// once.
TEST_F(StageRuleTest, AMissingBonusPieceIsMadeOnceFromItsSavedRoll)
{
    RuleBonusSet* set = RuleBonusSet::Roll(900);
    ASSERT_EQ(set->get_Entries()->get_Count(), 1);
    RuleBonusData* rolled = (*set->get_Entries())[0]->get_Data();
    // The roll is read out before the storage is emptied, to compare the remade piece with it
    // later.
    EquipmentRoll* roll = JsonUtil::Deserialize<EquipmentRoll>(rolled->itemText);
    ASSERT_NE(roll, nullptr);
    storage->RemoveAllOfKind(RuleBonusSet::kStorageKind, true);

    // The saved entries: a kind-31 entry without its piece, and a kind-30 entry (no piece made).
    const std::string text = "[" + U8(JsonUtil::Serialize(rolled)) + R"(,{"bonusRowId":412902,"rewardKind":30,)" +
                             R"("rewardId":5,"amount":1,"itemUid":0,"itemText":"","value1":0}])";
    auto* progress = Progress(text);
    // The uid in the text is whatever the roll gave, so it is set to 0 by parsing and writing the
    // list again instead of editing the text.
    auto* withoutPiece = JsonUtil::Deserialize<cv::List<RuleBonusData*>>(progress->ruleText);
    (*withoutPiece)[0]->itemUid = 0;
    progress->ruleText = JsonUtil::Serialize(withoutPiece);

    auto* first = cv::New<RuleBonusSet>();
    ASSERT_TRUE(first->Restore(progress, 900));
    // Both saved entries survive, also the one for row 412902, whose chance is 0: chances count
    // when rolling, not when restoring.
    ASSERT_EQ(first->get_Entries()->get_Count(), 2);
    RuleBonusData* remade = (*first->get_Entries())[0]->get_Data();
    ASSERT_NE(remade->itemUid, 0);
    DataEntry* piece = storage->GetOrNull(remade->itemUid);
    ASSERT_NE(piece, nullptr);
    // Equal stats and option show that the saved roll was used; a piece drawn afresh would match
    // only by luck.
    EXPECT_EQ(piece->get_First()->statA, roll->statA);
    EXPECT_EQ(piece->get_First()->option1Id, roll->option1Id);
    EXPECT_EQ(piece->get_First()->equipmentId, rolled->rewardId);
    EXPECT_EQ((*first->get_Entries())[1]->get_Data()->itemUid, 0) << "kind 30 gets no piece";
    EXPECT_EQ(Kind201Count(), 1);

    // The progress was rewritten with the new uid: later restores make no second piece.
    for (int32_t again = 0; again < 3; ++again)
    {
        // A new set each time, but the same progress record: the only thing that can carry the
        // remade uid from one restore to the next is the rewritten text.
        auto* next = cv::New<RuleBonusSet>();
        ASSERT_TRUE(next->Restore(progress, 900));
        EXPECT_EQ((*next->get_Entries())[0]->get_Data()->itemUid, remade->itemUid);
    }
    EXPECT_EQ(Kind201Count(), 1);
}

// Each damaged text goes to both set types. A text that cannot be read as a whole refuses the
// restore, while a well-formed text with unknown row ids is restored without those rows.
TEST_F(StageRuleTest, DamagedSavedSetTextsAreLoggedAndLeaveTheSetEmpty)
{
    std::string many = "[";
    // The loop runs up to and including kMaxEntries, so the list is one entry over the limit: 257
    // entries against a limit of 256.
    for (int32_t i = 0; i <= RuleLevelSet::kMaxEntries; ++i)
        many += std::string(i > 0 ? "," : "") + R"({"levelRowId":413901})";
    many += "]";
    struct Case
    {
        std::string text, logged;
    };
    // The record with the wrongly typed ids names both levelRowId and bonusRowId, so the same text
    // is damaged for either set type.
    const Case cases[] = {
        {"not json", "damaged"},         {"null", "holds nothing"},     {R"({"levelRowId":413901})", "damaged"},
        {"[null]", "null record"},       {many, "more than 256"},       {R"([{"levelRowId":"x","bonusRowId":"x"}])", "damaged"},
        {R"([{"levelRowId":413901)", "damaged"},
    };
    for (const Case& c : cases)
    {
        Lines().clear();
        auto* level = cv::New<RuleLevelSet>();
        EXPECT_FALSE(level->Restore(Progress(c.text), 900)) << c.text.substr(0, 40);
        EXPECT_FALSE(level->IsLoaded());
        EXPECT_EQ(level->get_Entries()->get_Count(), 0);
        // Checked before the bonus set is restored, so the line can only have come from the level
        // set.
        EXPECT_TRUE(Logged(c.logged)) << c.text.substr(0, 40);
        auto* bonus = cv::New<RuleBonusSet>();
        EXPECT_FALSE(bonus->Restore(Progress(c.text), 900)) << c.text.substr(0, 40);
        EXPECT_EQ(bonus->get_Entries()->get_Count(), 0);
    }
    // Rows the tables lack are skipped, each with a line; the others are kept.
    Lines().clear();
    auto* level = cv::New<RuleLevelSet>();
    ASSERT_TRUE(level->Restore(Progress(R"([{"levelRowId":999999},{"levelRowId":413903,"value3":1200}])"), 900));
    ASSERT_EQ(level->get_Entries()->get_Count(), 1);
    EXPECT_EQ((*level->get_Entries())[0]->get_Data()->value3, 1200);
    EXPECT_TRUE(Logged("level row 999999"));
    // With its one row unknown the set ends up empty, yet Restore still returns true: skipping
    // rows is not a failure.
    auto* bonus = cv::New<RuleBonusSet>();
    ASSERT_TRUE(bonus->Restore(Progress(R"([{"bonusRowId":999999,"rewardKind":30}])"), 900));
    EXPECT_EQ(bonus->get_Entries()->get_Count(), 0);
    EXPECT_TRUE(Logged("bonus row 999999"));
}

// Event entries refer to units in the roster's group 11, so rolling or restoring an event changes
// the roster as well. The test checks both sides, and that an event which cannot be rolled leaves
// the roster alone.
TEST_F(StageRuleTest, AnEventBringsItsGuestUnitsIntoGroup11AndMakesThemAgainOnRestore)
{
    // Group 11 holds a unit from before: every roll and restore empties it first.
    ASSERT_NE(roster->CreateGuestUnit(S("chara_pool_blade"), UnitRosterManager::kGuestGroup, 100, true), nullptr);
    RuleEventState* event = RuleEventState::Roll(S("test_event_three"));
    ASSERT_TRUE(event->IsValid());
    // The event row asks for three units. If the unit from before had stayed in the group, the
    // guest count below would be four.
    ASSERT_EQ(event->get_Entries()->get_Count(), 3);
    const std::vector<Guest> guests = Guests();
    ASSERT_EQ(guests.size(), 3u);
    for (size_t i = 0; i < guests.size(); ++i)
    {
        RuleEventData* d = (*event->get_Entries())[int32_t(i)]->get_Data();
        EXPECT_EQ(d->eventRowId, 409902);
        EXPECT_EQ(d->unitUid, guests[i].uid);
        EXPECT_EQ(d->unitId, guests[i].character);
        EXPECT_EQ(d->levelBandId, guests[i].band);
        EXPECT_EQ(d->levelValue, guests[i].levelCap);
        EXPECT_TRUE(d->value1 >= 5 && d->value1 <= 9) << d->value1;
        EXPECT_EQ(d->value2, 0);
    }

    auto* progress = cv::New<StageRuleProgress>();
    progress->ruleId = 411902;
    progress->eventId = 409902;
    progress->eventText = event->ToText();
    // A new start: the guests come back from the saved entries alone.
    Restart();
    roster = UnitRosterManager::get_Instance();
    // Group 11 is emptied so that guests found after the restore can only have been made by it.
    roster->ClearGroup(UnitRosterManager::kGuestGroup, true);
    auto* restored = cv::New<RuleEventState>();
    ASSERT_TRUE(restored->Restore(progress));
    // This comparison includes the uids, so remade units must take their saved uids. The entries
    // find their units by unitUid and would otherwise point at nobody.
    EXPECT_EQ(Guests(), guests);
    EXPECT_EQ(U8(restored->ToText()), U8(progress->eventText));

    // No unit attempt, a weightless pool, no pool.
    RuleEventState* none = RuleEventState::Roll(S("test_event_none"));
    // An event with no unit to try is still valid: it saves "[]" and, like any successful roll,
    // empties group 11.
    EXPECT_TRUE(none->IsValid());
    EXPECT_EQ(U8(none->ToText()), "[]");
    EXPECT_TRUE(Guests().empty());
    ASSERT_NE(roster->CreateGuestUnit(S("chara_pool_blade"), UnitRosterManager::kGuestGroup, 100, true), nullptr);
    for (const char* pool : {"test_event_weightless", "no_such_event"})
    {
        // Neither key gives a row to roll. The single unit created above is there to show that the
        // group is emptied only once a row has been found.
        RuleEventState* nothing = RuleEventState::Roll(S(pool));
        EXPECT_FALSE(nothing->IsLoaded()) << pool;
        EXPECT_EQ(Guests().size(), 1u) << pool << ": group 11 as it was";
    }
}

// AddEntry accepts an entry only if its unit is in group 11, its character is known, and
// character, band and level are above 0. The second half feeds saved texts through Restore.
TEST_F(StageRuleTest, AnEventEntryNeedsItsGuestUnitAndPositiveValues)
{
    CharacterUnitModel* unit = roster->CreateGuestUnit(S("chara_pool_blade"), UnitRosterManager::kGuestGroup, 100, true);
    ASSERT_NE(unit, nullptr);
    UserUnitData* d = unit->get_UnitData();
    StageEventRecord* row = data->get_StageEventTable()->Get(409902);
    struct Case
    {
        const char* what;
        int64_t uid;
        int32_t unitId, band, level;
        bool added;
    };
    // The first case is correct and each later one changes a single value of it, so a refusal can
    // be put down to that value. The uid plus 1 belongs to no unit in the group, which holds just
    // the one created above.
    const Case cases[] = {
        {"the guest", d->get_UnitKey(), d->get_CharacterId(), d->get_Band(), d->get_LevelCap(), true},
        {"level 0", d->get_UnitKey(), d->get_CharacterId(), d->get_Band(), 0, false},
        {"band 0", d->get_UnitKey(), d->get_CharacterId(), 0, d->get_LevelCap(), false},
        {"character 0", d->get_UnitKey(), 0, d->get_Band(), d->get_LevelCap(), false},
        {"unknown character", d->get_UnitKey(), 999999, d->get_Band(), d->get_LevelCap(), false},
        {"not in group 11", d->get_UnitKey() + 1, d->get_CharacterId(), d->get_Band(), d->get_LevelCap(), false},
    };
    for (const Case& c : cases)
    {
        auto* state = cv::New<RuleEventState>();
        EXPECT_EQ(state->AddEntry(row, c.uid, c.unitId, c.band, c.level), c.added) << c.what;
        EXPECT_EQ(state->get_Entries()->get_Count(), c.added ? 1 : 0) << c.what;
    }

    // Saved event texts from outside: refused whole, or the entry whose unit cannot be made skipped.
    struct Saved
    {
        std::string text;
        bool restored;
        int32_t entries;
        std::string logged;
    };
    // An empty event text is refused here, unlike the sets, which roll on an empty text, and the
    // goal, which restores to kind 0. In the last case the text is sound but the character is
    // unknown, so the restore succeeds with that entry left out.
    const Saved saved[] = {
        {"", false, 0, "holds nothing"},
        {"[{\"unitId\":", false, 0, "damaged"},
        {R"([{"eventRowId":409902,"unitUid":5,"unitId":999999,"levelBandId":1,"levelValue":20}])", true, 0,
         "could not be made again"},
    };
    for (const Saved& s : saved)
    {
        Lines().clear();
        auto* progress = cv::New<StageRuleProgress>();
        progress->ruleId = 411902;
        progress->eventId = 409902;
        progress->eventText = S(s.text);
        auto* state = cv::New<RuleEventState>();
        EXPECT_EQ(state->Restore(progress), s.restored) << s.text;
        EXPECT_EQ(state->get_Entries()->get_Count(), s.entries) << s.text;
        EXPECT_TRUE(Logged(s.logged)) << s.text;
    }
    auto* unknown = cv::New<StageRuleProgress>();
    unknown->ruleId = 411902;
    // The event text is left unset: the restore fails on the event id, which has no row.
    unknown->eventId = 999999;
    EXPECT_FALSE(cv::New<RuleEventState>()->Restore(unknown));
    EXPECT_TRUE(Logged("999999"));
}

TEST_F(StageRuleTest, GoalKindsAndTheirProgressForms)
{
    struct KindCase
    {
        cv::Str text;
        int32_t kind;
    };
    // Matching is exact and sensitive to case, so "Goal_Offer" gives 0 like any unknown text. Null
    // and empty texts also give 0.
    for (const KindCase& c : {KindCase{cv::Str(), 0}, KindCase{S(""), 0}, KindCase{S("goal_offer"), 1},
                              KindCase{S("goal_payment"), 2}, KindCase{S("goal_talk"), 3},
                              KindCase{S("Goal_Offer"), 0}, KindCase{S("other"), 0}})
        EXPECT_EQ(RuleGoalState::KindOfText(c.text), c.kind) << U8(c.text);
    EXPECT_EQ(U8(cv::New<RuleGoalState>()->ToText()), "");

    struct RollCase
    {
        const char* pool;
        bool loaded;
        int32_t kind;
        // The saved form depends on the kind: an offer is an array with one element for each
        // filled side, while payment and talk are a single object. For test_goal_split side A is
        // blank, so only side B is written, with item 203001 and amount 4. A goal that was not
        // rolled has an empty text.
        std::string text;
    };
    const RollCase rolls[] = {
        {"test_goal_split", true, 1, R"([{"goalRowId":445901,"rewardKind":21,"rewardId":203001,"amount":4,"value1":0}])"},
        {"test_goal_pay", true, 2, R"({"goalRowId":445903,"value1":0})"},
        {"test_goal_talk", true, 3, R"({"goalRowId":445904,"value1":0})"},
        {"test_goal_none", false, 0, ""},
        {"no_such_goal", false, 0, ""},
        {"test_goal_weightless", false, 0, ""},
    };
    for (const RollCase& c : rolls)
    {
        RuleGoalState* goal = RuleGoalState::Roll(S(c.pool));
        EXPECT_EQ(goal->IsLoaded(), c.loaded) << c.pool;
        EXPECT_EQ(goal->IsValid(), c.loaded) << c.pool;
        EXPECT_EQ(goal->get_GoalProgress()->get_GoalKind(), c.kind) << c.pool;
        EXPECT_EQ(U8(goal->ToText()), c.text) << c.pool;
        if (!c.loaded)
            continue;
        // Read back from the saved text: the same part.
        auto* progress = cv::New<StageRuleProgress>();
        progress->ruleId = 1;
        // The row is found through goalId, not through the id inside the text, so both have to be
        // carried into the new record.
        progress->goalId = goal->get_GoalRow()->id;
        progress->goalText = goal->ToText();
        auto* restored = cv::New<RuleGoalState>();
        ASSERT_TRUE(restored->Restore(progress)) << c.pool;
        EXPECT_TRUE(restored->IsValid()) << c.pool;
        EXPECT_EQ(U8(restored->ToText()), c.text) << c.pool;
        // An empty saved text: kind 0 and still restored.
        progress->goalText = cv::EmptyString();
        // The same state object, still holding a valid goal, is restored again. Kind 0 afterwards
        // shows that the old goal progress was replaced and not kept.
        ASSERT_TRUE(restored->Restore(progress)) << c.pool;
        EXPECT_EQ(restored->get_GoalProgress()->get_GoalKind(), 0) << c.pool;
        EXPECT_FALSE(restored->IsValid()) << c.pool;
        // A damaged one: refused with a line.
        Lines().clear();
        progress->goalText = S("{\"goalRowId\":");
        EXPECT_FALSE(restored->Restore(progress)) << c.pool;
        EXPECT_TRUE(Logged("damaged")) << c.pool;
    }
    // A row that gives no valid progress leaves the state as it was.
    auto* goal = RuleGoalState::Roll(S("test_goal_pay"));
    // Row 445902 has both offer sides blank and so gives no progress. The new progress has to be
    // checked before anything is stored, or the payment goal held here would be lost.
    EXPECT_FALSE(goal->SetFromRow(data->get_StageGoalTable()->Get(445902)));
    EXPECT_EQ(goal->get_GoalRow()->id, 445903);
    EXPECT_TRUE(goal->IsValid());
}

// One state object is used for all the rules in turn, so each ResetAndApply must also clear what
// the rule before it left: its set, event and goal.
TEST_F(StageRuleTest, ARuleRollsItsKindThenItsEventAndGoalByTheirChances)
{
    auto* state = cv::New<StageRuleState>();
    ASSERT_TRUE(state->ResetAndApply(411901));
    EXPECT_EQ(state->get_RuleKind(), StageRuleState::kPlainKind);
    EXPECT_EQ(U8(state->get_Progress()->ruleText), "");
    EXPECT_EQ(U8(state->RuleDataText()), "");
    EXPECT_EQ(state->get_Progress()->eventId, 0) << "chance 0";
    EXPECT_EQ(state->get_Progress()->goalId, 0) << "chance 0";
    // The result has three forms: 0 when the rule has no bonus set, -1 when the set has no entry
    // for the row, and otherwise the row's price, such as 777 for row 412901.
    EXPECT_EQ(state->BonusValueOf(412901), 0) << "no bonus set";

    ASSERT_TRUE(state->ResetAndApply(411902));
    EXPECT_EQ(state->get_RuleKind(), StageRuleState::kLevelKind);
    EXPECT_EQ(state->get_Progress()->ruleId, 411902);
    // The progress record already holds the set's text right after the roll, so the record can be
    // saved as it is.
    EXPECT_EQ(U8(state->get_Progress()->ruleText), U8(state->get_LevelSet()->ToText()));
    EXPECT_EQ(state->get_Progress()->eventId, 409902);
    EXPECT_EQ(state->EventId(), 409902);
    EXPECT_EQ(Guests().size(), 3u);
    EXPECT_EQ(state->get_Progress()->goalId, 445903);
    EXPECT_EQ(U8(state->GoalDataText()), R"({"goalRowId":445903,"value1":0})");

    // Rule 411903 has weight 0 and is applied all the same: the weight counts when a rule is
    // picked by key, not when it is named by its id.
    ASSERT_TRUE(state->ResetAndApply(411903));
    EXPECT_EQ(state->get_RuleKind(), StageRuleState::kBonusKind);
    EXPECT_EQ(state->BonusValueOf(412901), 777);
    EXPECT_EQ(state->BonusValueOf(412902), -1) << "a row the set holds no entry of";
    EXPECT_EQ(state->get_Progress()->goalId, 445901);

    // Unknown ids and id 0 leave the state cleared.
    for (int32_t id : {999999, 0})
    {
        // Also true for an id without a rule, so callers cannot tell from the return value whether
        // a rule is in force; get_Rule or get_RuleKind tells them.
        ASSERT_TRUE(state->ResetAndApply(id));
        EXPECT_EQ(state->get_RuleKind(), 0) << id;
        EXPECT_EQ(state->get_Rule(), nullptr) << id;
        EXPECT_EQ(U8(JsonUtil::Serialize(state->get_Progress())),
                  R"({"ruleId":0,"eventId":0,"goalId":0,"ruleText":"","eventText":"","goalText":""})");
    }
    // Restored from its own progress record: the same state.
    ASSERT_TRUE(state->ResetAndApply(411902));
    const std::string shown = Shown(state);
    // The argument is the state's own record. Restore must therefore take what it needs from it
    // before clearing the state, or it would restore an empty one.
    ASSERT_TRUE(state->Restore(state->get_Progress()));
    EXPECT_EQ(Shown(state), shown);

    // An unknown kind text gives kind 0 but keeps the rule.
    ASSERT_TRUE(state->ResetAndApply(411904));
    EXPECT_EQ(state->get_RuleKind(), 0);
    EXPECT_EQ(state->get_Progress()->ruleId, 411904);
}

// Rolls each real rule twice from one seed and compares the saved texts with the uids masked, then
// reads the second text into a new state and compares without masking.
TEST_F(StageRuleTest, ASeedDecidesTheRuleAndItsSavedProgressReadsBackEqual)
{
    // Every rule of the game's rule table, twice with the same seed, then read back in a new start.
    cv::List<StageRuleRecord*>* rules = data->get_StageRuleTable()->FindAll([](StageRuleRecord* r) {
        return r->id < 411900;
    });
    ASSERT_GT(rules->get_Count(), 0);
    auto* original = cv::New<cv::List<StageRuleRecord*>>();
    for (StageRuleRecord* r : *rules)
        original->Add(r);
    int32_t withEvent = 0, withGoal = 0;
    for (int32_t i = 0; i < original->get_Count(); ++i)
    {
        // The chances of the real rules drawn every time, so that each part is read back.
        StageRuleRecord* rule = (*original)[i];
        // The list holds pointers, so this changes the loaded rule rows themselves and not copies
        // of them.
        rule->eventChance = 100;
        rule->goalChance = 100;
        std::string first;
        std::vector<Guest> guests;
        for (int32_t run = 0; run < 2; ++run)
        {
            // Seeded again before each run, with a seed that depends only on the rule's index:
            // both runs of a rule start from the same state, and a rule's result does not depend
            // on the draws of the rules before it.
            random.Seed(1000 + uint64_t(i));
            auto* state = cv::New<StageRuleState>();
            ASSERT_TRUE(state->ResetAndApply(rule->id));
            const std::string saved = U8(JsonUtil::Serialize(state->get_Progress()));
            if (run == 0)
            {
                // The first run only provides the values to compare with. The restore and the
                // counting below happen in the second run, so each rule is counted once.
                first = WithoutUids(saved);
                guests = Guests();
                continue;
            }
            // The uids are new each run; everything else is the seed's.
            EXPECT_EQ(WithoutUids(saved), first) << rule->id;
            std::vector<Guest> again = Guests();
            ASSERT_EQ(again.size(), guests.size()) << rule->id;
            for (size_t g = 0; g < guests.size(); ++g)
            {
                EXPECT_EQ(again[g].character, guests[g].character) << rule->id;
                EXPECT_EQ(again[g].band, guests[g].band) << rule->id;
                EXPECT_EQ(again[g].levelCap, guests[g].levelCap) << rule->id;
            }
            // The counts keep the test from passing emptily: if no rule gave an event or a goal,
            // those parts would have been compared only as empty.
            withEvent += state->EventId() != 0 ? 1 : 0;
            withGoal += state->GoalId() != 0 ? 1 : 0;

            auto* restored = cv::New<StageRuleState>();
            ASSERT_TRUE(restored->Restore(StageRuleState::ReadProgress(S(saved)))) << rule->id;
            EXPECT_EQ(Shown(restored), Shown(state)) << rule->id;
            // Here the uids are compared too. The restored record must equal the saved text
            // character by character, so a restore that gave a piece or guest a new uid would
            // fail.
            EXPECT_EQ(U8(JsonUtil::Serialize(restored->get_Progress())), saved) << rule->id;
            EXPECT_EQ(Guests(), again) << rule->id;
        }
    }
    EXPECT_GT(withEvent, 0);
    EXPECT_GT(withGoal, 0);
}

// Restore has three outcomes: true with nothing restored for rule id 0, false for a rule that is
// gone, and false for a rule whose kind is unknown.
TEST_F(StageRuleTest, RestoringRefusesGoneRulesUnknownKindsAndDamagedProgress)
{
    auto* state = cv::New<StageRuleState>();
    // Rule id 0: nothing to restore.
    EXPECT_TRUE(state->Restore(cv::New<StageRuleProgress>()));
    EXPECT_EQ(state->get_RuleKind(), 0);
    EXPECT_TRUE(state->FindRule(cv::New<StageRuleProgress>()));

    auto* gone = cv::New<StageRuleProgress>();
    gone->ruleId = 999999;
    EXPECT_FALSE(state->FindRule(gone));
    EXPECT_FALSE(state->Restore(gone));
    // The caller's record is changed: its rule id is set to 0, so a later restore of the same
    // record has nothing to look for.
    EXPECT_EQ(gone->ruleId, 0);
    EXPECT_TRUE(Logged("999999"));

    auto* odd = cv::New<StageRuleProgress>();
    odd->ruleId = 411904;
    // Stricter than ResetAndApply, which accepts this rule and keeps it with kind 0.
    EXPECT_FALSE(state->Restore(odd));

    struct Case
    {
        std::string text;
        bool logged;
    };
    // Only an empty text and a null field pass without a log line. The number 3000000000 is
    // well-formed JSON but above the int32_t maximum of 2147483647, so it counts as damage.
    const Case cases[] = {{"", false},          {"garbage", true},          {"null", true},
                          {"[1,2]", true},      {R"({"ruleId":"x"})", true}, {R"({"ruleId":3000000000})", true},
                          {R"({"ruleId":411901,"ruleText":null})", false}};
    for (const Case& c : cases)
    {
        Lines().clear();
        StageRuleProgress* read = StageRuleState::ReadProgress(S(c.text));
        ASSERT_NE(read, nullptr) << c.text;
        // Holds also where the saved field is an explicit null: ReadProgress turns it into an
        // empty text, so users of the record need no null check.
        EXPECT_FALSE(read->ruleText.IsNull()) << c.text;
        EXPECT_EQ(!Lines().empty(), c.logged) << c.text;
        EXPECT_TRUE(cv::New<StageRuleState>()->Restore(read)) << c.text;
    }
}

// An area picks a rule by its key, after its own chance and by the rules' weights. A stage's
// candidates are addressed by index instead.
TEST_F(StageRuleTest, RulesComeFromTheAreasKeyByChanceAndFromTheStagesCandidates)
{
    // An area of more than two stages.
    AreaRecord* real = nullptr;
    for (int32_t i = 0; i < data->get_AreaTable()->Count() && real == nullptr; ++i)
    {
        AreaRecord* a = data->get_AreaTable()->GetAt(i);
        const int32_t number = a->areaNumber;
        if (data->get_StageTable()->FindAll([&](StageRecord* s) { return s->areaNumber == number; })->get_Count() > 2)
            real = a;
    }
    ASSERT_NE(real, nullptr);
    // A separate record with the real area's number, so the key and chance can be set freely
    // without touching the loaded area row.
    auto* area = cv::New<AreaRecord>();
    area->areaNumber = real->areaNumber;
    area->ruleKey = S("test_rule_full");
    // The key has rules, so the null result comes from the chance alone.
    area->ruleChance = 0;
    EXPECT_EQ(StageRuleState::PickRule(area), nullptr);
    area->ruleChance = 100;
    StageRuleRecord* picked = StageRuleState::PickRule(area);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->id, 411902) << "411903 has weight 0";
    EXPECT_TRUE(StageRuleState::MatchesArea(picked, area));
    area->ruleKey = S("no_such_rule");
    EXPECT_EQ(StageRuleState::PickRule(area), nullptr);

    auto* stage = cv::New<StageRecord>();
    stage->ruleKey = S("test_rule_full");
    auto* state = cv::New<StageRuleState>();
    // No area is needed when the stage's own key gives the candidates. The key yields a single
    // candidate, so index 0 applies rule 411902 and index 1 is out of range, which throws.
    ASSERT_TRUE(state->ApplyRuleAt(nullptr, stage, 0));
    EXPECT_EQ(state->get_Progress()->ruleId, 411902);
    EXPECT_THROW(state->ApplyRuleAt(nullptr, stage, 1), System::Exception*);
    stage->ruleKey = S("no_such_rule");
    // A key without rules returns false instead of throwing, even though index 0 is out of range
    // here as well.
    EXPECT_FALSE(state->ApplyRuleAt(nullptr, stage, 0));
}

TEST_F(StageRuleTest, ThePartsAskTheInstalledSaverForTheirTexts)
{
    // Static, so the lambda below can use it without a capture. It is cleared because a static
    // keeps its contents if the test runs again in the same process.
    static std::vector<int32_t> asked;
    asked.clear();
    RuleBonusSet::SaveRuleText();  // no saver: nothing
    StageRuleState::SetTextSaver([](StageRuleState::SavedText which) { asked.push_back(int32_t(which)); });
    RuleBonusSet::SaveRuleText();
    RuleLevelSet::SaveRuleText();
    RuleEventState::SaveEventText();
    RuleGoalState::SaveGoalText();
    // Both sets ask with 1 because they share the one ruleText field of the progress record; the
    // event asks with 2 and the goal with 3. The list has no entry for the first call, made before
    // the saver was installed.
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 1, 2, 3}));
}
}  // namespace StageRuleTests
