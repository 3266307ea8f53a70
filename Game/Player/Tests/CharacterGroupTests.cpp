// The character groups: progress loads and merges with the bonus of a completed group granted
// once, the member list without its empty places, and the party units that stand for the members
// of an opened group.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"

namespace
{
using namespace Game;

// State 2 is the completed state in these tests and 1 is a group still in progress. Count feeds
// GetRemaining and GetBonusAmount.
Response1228Entry* Progress(int32_t groupId, int32_t state, int32_t count)
{
    auto* record = cv::New<Response1228Entry>();
    record->MasterId = groupId, record->State = state, record->Count = count;
    return record;
}

cv::List<Response1228Entry*>* ListOf(std::initializer_list<Response1228Entry*> records)
{
    auto* list = cv::New<cv::List<Response1228Entry*>>();
    for (Response1228Entry* r : records)
        list->Add(r);
    return list;
}

// Fixture around the group manager's singleton and the first group row. The row is edited in place
// in the table, so changes made by a test reach the manager through its own lookups.
class CharacterGroupTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        groups = CharacterGroupManager::get_Instance();
        row = data->get_CharacterGroupTable()->GetAt(0);
        // The row is given a known target, stat and value, so that completing it raises exactly
        // the number PartyBonus reads, by 7.
        row->targetKind = CV_LIT(CharacterGroupManager::TargetAllUnits);
        row->statName = BonusKindNames::NameOf(12);
        row->bonusValue = 7;
        character = data->get_CharacterTable()->GetAt(0);
        band = data->get_LevelBandTable()->GetAt(0);
    }
    // Fills only the key, character, band and level. The unit joins the party when a test adds it
    // to the list handed to the roster.
    CharacterUnitModel* PartyUnit(int64_t key, int32_t characterId, int32_t bandNo, int32_t level)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data = cv::New<UserUnitData>();
        unit->data->unitKey = key, unit->data->characterId = characterId, unit->data->band = bandNo;
        unit->data->level = level;
        return unit;
    }
    // Reads the total of the same bonus kind that SetUp writes into the row, so grants from
    // several groups add up here.
    float PartyBonus() { return groups->partyBonus->GetByName(BonusKindNames::NameOf(12)); }

    CharacterGroupManager* groups = nullptr;
    CharacterGroupRecord* row = nullptr;
    CharacterRecord* character = nullptr;
    LevelBandRecord* band = nullptr;
};

TEST_F(CharacterGroupTest, ACompletedGroupGrantsItsBonusOnce)
{
    EXPECT_FALSE(groups->IsCompleted(row->id)) << "no progress before the first list";
    // Merging needs a loaded state to merge into, so even a completed record is dropped here and
    // the state stays 0.
    groups->MergeProgress(ListOf({Progress(row->id, 2, 1)}));
    EXPECT_EQ(groups->GetState(row->id), 0) << "a merge before any load does nothing";

    groups->LoadProgress(ListOf({Progress(row->id, 2, 1)}));
    EXPECT_TRUE(groups->IsCompleted(row->id));
    EXPECT_FLOAT_EQ(PartyBonus(), 7.0f);
    // The same completion is reported through all three entry points. Had any of them granted
    // again, the bonus would read at least 14.
    groups->MergeProgress(ListOf({Progress(row->id, 2, 1)}));
    groups->LoadProgress(ListOf({Progress(row->id, 2, 1)}));
    groups->SetProgressState(row->id, 2);
    EXPECT_FLOAT_EQ(PartyBonus(), 7.0f) << "granted once per process";
    EXPECT_EQ(groups->get_CompletedGroups()->get_Count(), 1);

    // A group below the completed state grants nothing until it gets there.
    CharacterGroupRecord* second = data->get_CharacterGroupTable()->GetAt(1);
    second->targetKind = CV_LIT(CharacterGroupManager::TargetAllUnits);
    second->statName = BonusKindNames::NameOf(12);
    second->bonusValue = 100;
    // State 1 adds nothing even with a count of 3. Only the step to state 2 adds the 100, giving 7
    // + 100 = 107.
    groups->MergeProgress(ListOf({Progress(second->id, 1, 3)}));
    EXPECT_FLOAT_EQ(PartyBonus(), 7.0f);
    groups->SetProgressState(second->id, 2);
    EXPECT_FLOAT_EQ(PartyBonus(), 107.0f);
    groups->SetProgressState(-1, 2);  // no record: nothing
    EXPECT_EQ(groups->get_CompletedGroups()->get_Count(), 2);
}

TEST_F(CharacterGroupTest, MembersAndRemainingOfTheOpenGroup)
{
    // The empty places lie between and after the used ones. MemberIds skips the zeros and keeps
    // the order, giving 101 and 103.
    row->member1 = 101, row->member2 = 0, row->member3 = 103, row->member4 = 0;
    cv::List<int32_t>* ids = CharacterGroupManager::MemberIds(row);
    EXPECT_EQ(std::vector<int32_t>(ids->begin(), ids->end()), (std::vector<int32_t>{101, 103}));

    groups->LoadProgress(ListOf({Progress(row->id, 1, 1)}));
    // The progress is loaded, but GetRemaining works on the group opened by BeginGroup, so it
    // answers 0 until then.
    EXPECT_EQ(groups->GetRemaining(false), 0) << "no open group";
    groups->BeginGroup(row->id);
    EXPECT_EQ(groups->get_MemberCount(), 2);
    struct Case
    {
        int32_t count;
        bool includeCurrent;
        int32_t remaining;
    };
    // Without the current one the result is the count less 1, never below 0: 5 gives 4, while 1
    // and 0 both give 0. With it, a count of 1 stays 1.
    for (const Case& c : {Case{1, false, 0}, Case{1, true, 1}, Case{0, false, 0}, Case{5, false, 4}})
    {
        // Each load replaces the record while the group stays open, so the new count is used
        // without another BeginGroup.
        groups->LoadProgress(ListOf({Progress(row->id, 1, c.count)}));
        EXPECT_EQ(groups->GetRemaining(c.includeCurrent), c.remaining) << c.count << " " << c.includeCurrent;
    }
    // An id without a row closes the open group instead of keeping the previous one.
    groups->BeginGroup(-1);
    EXPECT_EQ(groups->get_CurrentGroup(), nullptr);
}

TEST_F(CharacterGroupTest, TheHighestLevelPartyUnitWithinTheBandIsChosen)
{
    row->member1 = character->id, row->member2 = 0, row->member3 = 0, row->member4 = 0;
    // The group's level is matched against the band of a unit, not against the unit's own level.
    row->level = band->no;
    CharacterUnitModel* low = PartyUnit(1, character->id, band->no, 30);
    CharacterUnitModel* high = PartyUnit(2, character->id, band->no, 45);
    // This unit has the highest level of all, 90, so a choice made by level before band would
    // wrongly take it.
    CharacterUnitModel* otherBand = PartyUnit(3, character->id, band->no + 100, 90);
    auto* party = cv::New<cv::List<CharacterUnitModel*>>();
    party->Add(low), party->Add(high), party->Add(otherBand);
    UnitRosterManager::get_Instance()->set_PartyUnitList(party);

    groups->BeginGroup(row->id);
    // One unit is chosen for each member character, while the candidates keep every party unit
    // that fits.
    ASSERT_EQ(groups->get_Chosen()->get_Count(), 1);
    EXPECT_EQ((*groups->get_Chosen())[0], high);
    EXPECT_EQ(groups->get_Candidates()->get_Count(), 2) << "both units of the band, not the other band's";
    // The party lists the level 30 unit first, so getting the level 45 unit first shows that the
    // result is sorted by falling level.
    cv::List<CharacterUnitModel*>* sorted = groups->GetCandidates(character->id);
    ASSERT_EQ(sorted->get_Count(), 2);
    EXPECT_EQ((*sorted)[0], high);
    EXPECT_EQ((*sorted)[1], low);
    EXPECT_TRUE(groups->HasAllMembers());

    // The chosen unit leaves the party: the next best of its character takes its place.
    party->Remove(high);
    // Changing the party does not by itself update the choice. Refresh drops the unit that left
    // and chooses again from those remaining.
    groups->Refresh();
    ASSERT_EQ(groups->get_Chosen()->get_Count(), 1);
    EXPECT_EQ((*groups->get_Chosen())[0], low);
    EXPECT_EQ(groups->get_Candidates()->get_Count(), 1);
    // PutChosen replaces by character, so the list does not grow. It accepts this unit even though
    // it has just left the party.
    groups->PutChosen(high);
    EXPECT_EQ(groups->get_Chosen()->get_Count(), 1) << "replaces the unit of the same character";
    EXPECT_EQ((*groups->get_Chosen())[0], high);

    row->member2 = character->id + 1000000;  // a character the table lacks: no units
    groups->BeginGroup(row->id);
    EXPECT_FALSE(groups->HasAllMembers());
}
}  // namespace

namespace
{
TEST_F(CharacterGroupTest, GroupListsRewardsCountersAndCompletion)
{
    // The compiled-in rows: 90 of type "character" (18 groups at levels 1 to 5), 20 of type
    // "collection_high".
    cv::List<CharacterGroupRecord*>* typeA = CharacterGroupManager::GetGroupsOfTypeA();
    // 18 groups at 5 levels make the 90 rows, so a single band holds 18 of them.
    EXPECT_EQ(typeA->get_Count(), 90);
    EXPECT_EQ(CharacterGroupManager::GetGroupsOfTypeB()->get_Count(), 20);
    cv::List<CharacterGroupRecord*>* band2 = CharacterGroupManager::GetGroupsOfTypeAInBand(2);
    ASSERT_EQ(band2->get_Count(), 18);
    EXPECT_EQ((*band2)[0]->id, 690002);
    // A band without groups gives an empty list, not null.
    EXPECT_EQ(CharacterGroupManager::GetGroupsOfTypeAInBand(99)->get_Count(), 0);
    EXPECT_EQ(groups->SelectGroup(690002), data->get_CharacterGroupTable()->Get(690002));
    EXPECT_EQ(groups->get_SelectedGroup()->id, 690002);
    EXPECT_EQ(groups->SelectGroup(-1), nullptr);

    // Rewards by the kind's code: a material or an item by name key; another kind, or a name no
    // row has, 0.
    CharacterGroupRecord* group = data->get_CharacterGroupTable()->Get(690001);
    EXPECT_EQ(CharacterGroupManager::GetRewardId(group), 220030) << "the material \"mat_group_token\"";
    ItemRecord* item = data->get_ItemTable()->GetAt(0);
    struct Case
    {
        const char* kind;
        cv::Str name;
        int32_t id;
    };
    // The name is looked up only in the table of its kind: "mat_group_token" exists as a material
    // but gives 0 as an item, and a real item name under "equipment" gives 0 too.
    for (const Case& c : {Case{"item", item->nameKey, item->id}, Case{"material", cv::Str("no_such_name"), 0},
                          Case{"item", cv::Str("mat_group_token"), 0}, Case{"equipment", item->nameKey, 0}})
    {
        // This overwrites the table's row, so the check of its own reward, 220030, has to come
        // before the loop.
        group->rewardKind = cv::Str(c.kind);
        group->rewardId = c.name;
        EXPECT_EQ(CharacterGroupManager::GetRewardId(group), c.id) << c.kind;
    }
    EXPECT_EQ(CharacterGroupManager::GetRewardId(nullptr), 0);

    // The counters and factors.
    EXPECT_EQ(CharacterGroupManager::GetCounterA(), 0) << "absent";
    EXPECT_FALSE(CharacterGroupManager::HasCounterA());
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(2));
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterC), cv::BoxValue<int32_t>(4));
    // The model parameters are stored as text and read as numbers by the queries below.
    ModelTable::get_Instance()->Set(CV_LIT(CharacterGroupManager::CostParameter), cv::Str("30"));
    ModelTable::get_Instance()->Set(CV_LIT(CharacterGroupManager::BonusRateParameter), cv::Str("0.5"));
    EXPECT_TRUE(CharacterGroupManager::HasCounterA());
    // The cost is 30 for each step up to the next: the counter of 4 plus 1 makes 5, and 5 times 30
    // is 150.
    EXPECT_EQ(CharacterGroupManager::GetNextCost(), 150);
    groups->LoadProgress(ListOf({Progress(row->id, 1, 5)}));
    groups->BeginGroup(row->id);
    // The amount is the remaining count times the rate of 0.5. A count of 5 leaves 4 without the
    // current one, giving 2.0, and 5 with it, giving 2.5.
    EXPECT_FLOAT_EQ(groups->GetBonusAmount(false), 2.0f);
    EXPECT_FLOAT_EQ(groups->GetBonusAmount(true), 2.5f);

    // Completion needs a party unit of every member within the band, and progress short of done.
    row->member1 = character->id, row->member2 = character->id + 1, row->member3 = 0, row->member4 = 0;
    row->level = band->no;
    auto* party = cv::New<cv::List<CharacterUnitModel*>>();
    party->Add(PartyUnit(1, character->id, band->no, 10));
    UnitRosterManager::get_Instance()->set_PartyUnitList(party);
    EXPECT_FALSE(groups->CanComplete(row)) << "the second member has no unit";
    // The unit is added to the list the roster already has, and CanComplete sees it on the next
    // call without BeginGroup or Refresh.
    party->Add(PartyUnit(2, character->id + 1, band->no, 10));
    EXPECT_TRUE(groups->CanComplete(row));
    groups->SetProgressState(row->id, 2);
    EXPECT_FALSE(groups->CanComplete(row)) << "completed";
    cv::List<int32_t>* ids = CharacterGroupManager::MemberIds(row);
    // The first member's id now appears twice. Its unit must still be collected once, so the
    // result is 2 and not 3.
    ids->Add(character->id);
    EXPECT_EQ(CharacterGroupManager::CollectAll(ids, band->no)->get_Count(), 2) << "each unit once";
}
}  // namespace
