// The player state manager's unit data: units of random characters for a player without server
// data, and units built from another player's server entries.
#include <gtest/gtest.h>

#include "Game/Common/RandomUtil.h"
#include "Game/Player/PlayerStateManager.h"
#include "Game/Server/StatFormula.h"
#include "Game/Server/UserUnitData.h"
#include "Game/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;

// Every draw at its lower bound, or at its last value.
class EdgeSource final : public RandomSource
{
public:
    bool high = false;
    double NextDouble() override { return high ? 0.999999 : 0.0; }
    // The upper bound is exclusive, so the high draw is upper - 1: a range of 2 to 10 would give 2
    // or 9.
    int32_t Next(int32_t low, int32_t upper) override { return high ? upper - 1 : low; }
};

class PlayerStateTest : public GameTests::MasterDataTest
{
protected:
    // The random source is set by pointer to a member of the fixture, so it has to be taken back
    // before the fixture is destroyed.
    void TearDown() override { RandomUtil::SetSource(nullptr); }
    EdgeSource source;
};

TEST_F(PlayerStateTest, RandomUnitsSkipTheFirstTwoCharactersAndLevelFromTwoToNine)
{
    RandomUtil::SetSource(&source);
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    CharacterTable* characters = data->get_CharacterTable();
    struct Case
    {
        bool high;
        int32_t row, level;
    };
    // Row 2 for the lowest draw shows that rows 0 and 1 are passed over; the highest draw has to
    // reach the table's last row, so the range ends at Count().
    for (const Case& c : {Case{false, 2, 2}, Case{true, characters->Count() - 1, 9}})
    {
        source.high = c.high;
        UserUnitData* unit = state->CreateRandomUnitData();
        CharacterRecord* character = characters->GetAt(c.row);
        EXPECT_EQ(unit->characterId, character->id) << c.high;
        EXPECT_EQ(unit->level, c.level) << c.high;
        EXPECT_EQ(unit->band, 1);
        EXPECT_EQ(unit->skillLevels->get_Count(), 4);
        CharacterClassRecord* classRow = data->get_CharacterClassTable()->Get(character->classId);
        ASSERT_NE(classRow, nullptr);
        // Both stats grow from the class's baseStatB at the same level; they differ only in the
        // character's own value, baseValueA here and baseValueC for statB.
        EXPECT_EQ(unit->statA, StatFormula::GrowStatB(classRow->baseStatB, c.level, character->baseValueA));
        EXPECT_EQ(unit->statB, StatFormula::GrowStatB(classRow->baseStatB, c.level, character->baseValueC));
        // Integer division by 10^16 leaves the digits above the lowest sixteen, so the key must
        // lie from 10^16 up to just below 2 * 10^16.
        EXPECT_EQ(unit->unitKey / 10000000000000000, 1) << "a key of kind 1";
    }
    // A player without a record gets four of them.
    state->ReloadPlayer(nullptr);
    EXPECT_EQ(state->GetUnitCount(), 4);
    EXPECT_EQ(state->GetPlayerAt(0), state->currentPlayer);
    EXPECT_EQ(state->GetPlayerAt(1), nullptr);
}

TEST_F(PlayerStateTest, ServerEntriesBecomeUnitsOfTheirCharacterOrNothing)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    auto* entry = cv::New<ServerUnitEntry>();
    entry->key = 77;
    entry->characterId = 100002;
    entry->state = 1;
    entry->level = 12;
    entry->band = 3;
    entry->point1 = 4;
    entry->point2 = 5;
    entry->point3 = 6;
    // Skill levels arrive as the text of a JSON array and are parsed into the unit's list, whose
    // item 0 is then 3.
    entry->skillLevels = CV_LIT(u"[3,2,1,1]");
    UserUnitData* unit = state->CreateUnitDataFromEntry(entry);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->unitKey, 77);
    EXPECT_EQ(unit->state, 1);
    EXPECT_EQ(unit->level, 12);
    EXPECT_EQ(unit->band, 3);
    EXPECT_EQ(unit->allocated3, 6);
    EXPECT_EQ(unit->skillLevels->get_Item(0), 3);
    // Only the character id changes on an entry that was just accepted, so the null result can
    // come from nothing else.
    entry->characterId = 5;
    EXPECT_EQ(state->CreateUnitDataFromEntry(entry), nullptr) << "no such character";
}
}  // namespace
