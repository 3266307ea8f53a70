// The character groups: progress loads and merges with the bonus of a completed group granted
// once, the member list without its empty places, and the party units that stand for the members
// of an opened group.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/CharacterGroupManager.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/UnitRosterManager.h"

namespace
{
using namespace Game;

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

class CharacterGroupTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        groups = CharacterGroupManager::get_Instance();
        row = data->get_CharacterGroupTable()->GetAt(0);
        row->targetKind = CV_LIT(CharacterGroupManager::TargetAllUnits);
        row->statName = BonusKindNames::NameOf(12);
        row->bonusValue = 7;
        character = data->get_CharacterTable()->GetAt(0);
        band = data->get_LevelBandTable()->GetAt(0);
    }
    CharacterUnitModel* PartyUnit(int64_t key, int32_t characterId, int32_t bandNo, int32_t level)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data = cv::New<UserUnitData>();
        unit->data->unitKey = key, unit->data->characterId = characterId, unit->data->band = bandNo;
        unit->data->level = level;
        return unit;
    }
    float PartyBonus() { return groups->partyBonus->GetByName(BonusKindNames::NameOf(12)); }

    CharacterGroupManager* groups = nullptr;
    CharacterGroupRecord* row = nullptr;
    CharacterRecord* character = nullptr;
    LevelBandRecord* band = nullptr;
};

TEST_F(CharacterGroupTest, ACompletedGroupGrantsItsBonusOnce)
{
    EXPECT_FALSE(groups->IsCompleted(row->id)) << "no progress before the first list";
    groups->MergeProgress(ListOf({Progress(row->id, 2, 1)}));
    EXPECT_EQ(groups->GetState(row->id), 0) << "a merge before any load does nothing";

    groups->LoadProgress(ListOf({Progress(row->id, 2, 1)}));
    EXPECT_TRUE(groups->IsCompleted(row->id));
    EXPECT_FLOAT_EQ(PartyBonus(), 7.0f);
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
    groups->MergeProgress(ListOf({Progress(second->id, 1, 3)}));
    EXPECT_FLOAT_EQ(PartyBonus(), 7.0f);
    groups->SetProgressState(second->id, 2);
    EXPECT_FLOAT_EQ(PartyBonus(), 107.0f);
    groups->SetProgressState(-1, 2);  // no record: nothing
    EXPECT_EQ(groups->get_CompletedGroups()->get_Count(), 2);
}

TEST_F(CharacterGroupTest, MembersAndRemainingOfTheOpenGroup)
{
    row->member1 = 101, row->member2 = 0, row->member3 = 103, row->member4 = 0;
    cv::List<int32_t>* ids = CharacterGroupManager::MemberIds(row);
    EXPECT_EQ(std::vector<int32_t>(ids->begin(), ids->end()), (std::vector<int32_t>{101, 103}));

    groups->LoadProgress(ListOf({Progress(row->id, 1, 1)}));
    EXPECT_EQ(groups->GetRemaining(false), 0) << "no open group";
    groups->BeginGroup(row->id);
    EXPECT_EQ(groups->get_MemberCount(), 2);
    struct Case
    {
        int32_t count;
        bool includeCurrent;
        int32_t remaining;
    };
    for (const Case& c : {Case{1, false, 0}, Case{1, true, 1}, Case{0, false, 0}, Case{5, false, 4}})
    {
        groups->LoadProgress(ListOf({Progress(row->id, 1, c.count)}));
        EXPECT_EQ(groups->GetRemaining(c.includeCurrent), c.remaining) << c.count << " " << c.includeCurrent;
    }
    groups->BeginGroup(-1);
    EXPECT_EQ(groups->get_CurrentGroup(), nullptr);
}

TEST_F(CharacterGroupTest, TheHighestLevelPartyUnitWithinTheBandIsChosen)
{
    row->member1 = character->id, row->member2 = 0, row->member3 = 0, row->member4 = 0;
    row->level = band->no;
    CharacterUnitModel* low = PartyUnit(1, character->id, band->no, 30);
    CharacterUnitModel* high = PartyUnit(2, character->id, band->no, 45);
    CharacterUnitModel* otherBand = PartyUnit(3, character->id, band->no + 100, 90);
    auto* party = cv::New<cv::List<CharacterUnitModel*>>();
    party->Add(low), party->Add(high), party->Add(otherBand);
    UnitRosterManager::get_Instance()->set_PartyUnitList(party);

    groups->BeginGroup(row->id);
    ASSERT_EQ(groups->get_Chosen()->get_Count(), 1);
    EXPECT_EQ((*groups->get_Chosen())[0], high);
    EXPECT_EQ(groups->get_Candidates()->get_Count(), 2) << "both units of the band, not the other band's";
    cv::List<CharacterUnitModel*>* sorted = groups->GetCandidates(character->id);
    ASSERT_EQ(sorted->get_Count(), 2);
    EXPECT_EQ((*sorted)[0], high);
    EXPECT_EQ((*sorted)[1], low);
    EXPECT_TRUE(groups->HasAllMembers());

    // The chosen unit leaves the party: the next best of its character takes its place.
    party->Remove(high);
    groups->Refresh();
    ASSERT_EQ(groups->get_Chosen()->get_Count(), 1);
    EXPECT_EQ((*groups->get_Chosen())[0], low);
    EXPECT_EQ(groups->get_Candidates()->get_Count(), 1);
    groups->PutChosen(high);
    EXPECT_EQ(groups->get_Chosen()->get_Count(), 1) << "replaces the unit of the same character";
    EXPECT_EQ((*groups->get_Chosen())[0], high);

    row->member2 = character->id + 1000000;  // a character the table lacks: no units
    groups->BeginGroup(row->id);
    EXPECT_FALSE(groups->HasAllMembers());
}
}  // namespace
