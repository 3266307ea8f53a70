// Character units: creation and its rolls, the three ways to build a unit, custom creation, class
// change and element codes; levels, XP and growth points; equipment checks, texts with their
// preset overrides, the flag list, place data and exact 64-bit keys.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/OwnedPresetRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/UI/Manager/UIManager.h"

namespace
{
using namespace Game;
using GameTests::EdgeSource;
using GameTests::Errors;
using GameTests::Utf8;

// Copies a managed list into a vector so that gtest can compare and print it. A null list gives an
// empty vector, so this helper cannot tell null from empty.
std::vector<int32_t> Values(cv::List<int32_t>* list)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; list != nullptr && i < list->get_Count(); ++i)
        values.push_back((*list)[i]);
    return values;
}

cv::List<int32_t>* ListOf(std::initializer_list<int32_t> values)
{
    auto* list = cv::New<cv::List<int32_t>>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

constexpr int32_t kCharacter = 100002;      // class 101014 (arcane), rarity 103003, skills 312101-312103
constexpr int32_t kLeaderCharacter = 100000;  // class 101001 (blade)
// Two keys on either side of 2^53 (9007199254740992). The first fits a double exactly; the second
// is odd and above that limit, so a trip through a double would turn its final 1 into 0.
constexpr int64_t kKeyA = 9000000000000001;
constexpr int64_t kKeyB = 17000000000000001;

// Puts a controllable random source and an error recorder under each test, so that rolls have
// known results and logged errors can be counted.
class UnitModelTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        GameLog::SetSink(&GameTests::RecordErrors);
        Errors().clear();
    }
    void TearDown() override
    {
        // The random source is a member of the fixture, so the pointer to it has to be withdrawn
        // before the fixture is destroyed.
        GameLog::SetSink(nullptr);
        RandomUtil::SetSource(nullptr);
    }
    // Makes a band 1 unit of kCharacter through the real creation path. The character and the
    // default cap of 50 are both given, so neither has to be drawn. The null check is an EXPECT
    // because gtest's ASSERT macros work only in functions that return void.
    CharacterUnitModel* Unit(int32_t state = 0, int32_t cap = 50, int64_t key = kKeyA)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, kCharacter, 0, state, 1, cap);
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    // Answers each draw with the lowest or, when high is set, the highest possible value, and
    // records the bounds asked for in call order.
    EdgeSource source;
};

TEST_F(UnitModelTest, CreationFillsEveryPropertyFromTheRowsAndTheRolls)
{
    // The value is set before creation because the new unit's condition is read from this table,
    // as the check for 900 shows.
    ModelTable::get_Instance()->Set(CV_LIT(u"unit_condition_initial"), cv::Str("900"));
    const int64_t before = ServerClock::NowUnixMillis();
    for (bool high : {false, true})
    {
        source.high = high;
        // The bounds are read by index, so records from the previous pass must go: entry 0 is the
        // character draw and entry 1 the cap draw.
        source.bounds.clear();
        // Key 0, character 0 and cap 0 each ask Create to choose a value itself. The remaining
        // arguments are category 11, state -1 and band 2.
        CharacterUnitModel* unit = CharacterUnitModel::Create(0, 0, 11, -1, 2, 0);
        ASSERT_NE(unit, nullptr);
        UserUnitData* d = unit->data;
        // The character draw skips the first two rows; band 2's cap is 41 + a draw from [0, 39).
        EXPECT_EQ(source.bounds[0], std::make_pair(2, data->get_CharacterTable()->Count()));
        // The upper bound is exclusive, so the highest draw lands on the last row, Count() - 1,
        // and the lowest on index 2.
        EXPECT_EQ(d->characterId, data->get_CharacterTable()->GetAt(high ? data->get_CharacterTable()->Count() - 1 : 2)->id);
        EXPECT_EQ(source.bounds[1], std::make_pair(0, 39));
        // The draw covers 0 to 38, which gives caps from 41 + 0 = 41 up to 41 + 38 = 79.
        EXPECT_EQ(d->levelCap, high ? 79 : 41);
        // A new key of kind 1 drawn now; the model's own key stays 0 until the roster relinks it.
        EXPECT_EQ(d->unitKey / IdGenerator::kKindScale, 1);
        // Below the kind, the key holds a time in milliseconds followed by three more digits.
        // Dividing the remainder by 1000 leaves the time, which cannot lie before the moment noted
        // at the start.
        EXPECT_GE(d->unitKey % IdGenerator::kKindScale / 1000, before);
        EXPECT_EQ(unit->unitKey, 0);
        EXPECT_EQ(unit->kind, UnitModel::kCharacterKind);
        EXPECT_EQ(d->category, 11);
        EXPECT_EQ(d->state, -1);
        EXPECT_EQ(d->level, unit->character->initialLevel);
        EXPECT_EQ(d->band, 2);
        EXPECT_EQ(d->xp, 0);
        EXPECT_EQ(d->allocated1 + d->allocated2 + d->allocated3, 0);
        EXPECT_EQ(Values(d->skillLevels), (std::vector<int32_t>{1, 1, 1, 1}));
        EXPECT_EQ(d->condition, 900);
        EXPECT_EQ(d->property18, 0);
        EXPECT_EQ(d->customFlag, 0);
        EXPECT_EQ(Utf8(d->customText), "");
        EXPECT_EQ(Values(d->flagList), (std::vector<int32_t>{0, 0}));
        // The creation time is stamped, while the second time keeps the default that stands for
        // unset.
        EXPECT_NE(d->createdAt.get_Ticks(), UserUnitData::DefaultTime().get_Ticks());
        EXPECT_EQ(d->secondTime.get_Ticks(), UserUnitData::DefaultTime().get_Ticks());
        // The current stats are the full values, the unit complete with its own slot set.
        EXPECT_GT(d->statA, 0);
        EXPECT_EQ(d->statA, unit->ComputeStatA());
        EXPECT_EQ(d->statB, unit->ComputeStatB());
        EXPECT_TRUE(unit->IsComplete());
        // The slot set is filed under the record's new key even though the model's own unitKey is
        // still 0 at this point.
        EXPECT_EQ(unit->linkedSet->owner, d->unitKey);
        EXPECT_EQ(unit->characterRecord->characterId, d->characterId);
        EXPECT_EQ(unit->elementCode, CharacterUnitModel::GetElementCodeOfCharacter(unit->character));
    }
}

// Starting above level 1 grants the points of the skipped levels. Level 25 gives 24 growth points
// at 1 per level, and 24 / 10 = 2 skill points by whole-number division; a divisor of 0 must give
// none instead of dividing.
TEST_F(UnitModelTest, CreationCapsAndGrowthFollowTheBandAndTheLevel)
{
    struct Case
    {
        const char* what;
        int32_t initialLevel, bandMax, capPreset;
        const char* divisor;
        int32_t cap, growthPoints, skillPoints;
    };
    // Band 1 is 21-40; rarity 103003 gives 1 growth point per level.
    const Case cases[] = {
        {"level 1: no points", 1, 40, 0, "10", 21, 0, 0},
        {"level 25, divisor 10", 25, 40, 0, "10", 21, 24, 2},
        {"divisor 0 gives no skill points", 25, 40, 0, "0", 21, 24, 0},
        {"highest cap equal to the lowest", 1, 21, 0, "10", 21, 0, 0},
        {"a preset cap always wins", 1, 21, 77, "10", 77, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Patch looks for the old text, so the current value is read from the live row on each
        // pass; the previous case may have changed it.
        Patch(data->get_CharacterTable(), kCharacter, "\"initialLevel\":" + std::to_string(Unit()->character->initialLevel),
              "\"initialLevel\":" + std::to_string(c.initialLevel));
        Patch(data->get_LevelBandTable(), 109001, "\"capMax\":" + std::to_string(data->get_LevelBandTable()->GetByNumber(1)->capMax),
              "\"capMax\":" + std::to_string(c.bandMax));
        ModelTable::get_Instance()->Set(RowText(&MasterTexts::kParamLevelShareDivisor), cv::Str(c.divisor));
        // The helper unit made above could have recorded draws, so the bounds are cleared right
        // before the creation under test.
        source.bounds.clear();
        CharacterUnitModel* unit = CharacterUnitModel::Create(5, kCharacter, 0, 0, 1, c.capPreset);
        ASSERT_NE(unit, nullptr) << c.what;
        EXPECT_EQ(unit->data->levelCap, c.cap) << c.what;
        EXPECT_EQ(unit->data->growthPoints, c.growthPoints) << c.what;
        EXPECT_EQ(unit->data->skillPoints, c.skillPoints) << c.what;
        EXPECT_EQ(unit->data->unitKey, 5) << "a given key is kept";
        // A preset cap, or a band whose highest cap equals its lowest (21), leaves nothing to
        // choose. Skipping the draw matters because an extra one would shift the results of later
        // rolls.
        if (c.capPreset != 0 || c.bandMax == 21)
        {
            EXPECT_TRUE(source.bounds.empty()) << c.what << ": no draw for the cap";
        }
    }
}

// Each row that Create depends on is broken in turn and then repaired, so that each null can come
// from a single cause.
TEST_F(UnitModelTest, CreationGivesNothingForAMissingRow)
{
    const auto create = [](int32_t id) { return CharacterUnitModel::Create(0, id, 0, 0, 1, 0); };
    EXPECT_EQ(create(123), nullptr) << "no character";
    Patch(data->get_LevelBandTable(), 109001, "\"no\":1", "\"no\":9");
    EXPECT_EQ(create(kCharacter), nullptr) << "no band row for the rolled band";
    Patch(data->get_LevelBandTable(), 109001, "\"no\":9", "\"no\":1");
    // Confirms that the repaired band row works again; without this the next null could still be
    // due to the band.
    ASSERT_NE(create(kCharacter), nullptr);
    Patch(data->get_CharacterTable(), kCharacter, "\"classId\":101014", "\"classId\":101999");
    EXPECT_EQ(create(kCharacter), nullptr) << "no class row";
    Patch(data->get_CharacterTable(), kCharacter, "\"classId\":101999", "\"classId\":101014");
    Patch(data->get_CharacterTable(), kCharacter, "\"rarityId\":103003", "\"rarityId\":103999");
    EXPECT_EQ(create(kCharacter), nullptr) << "no rarity row";
    // A character table of two rows holds nothing to draw.
    data->get_CharacterTable()->Clear();
    // The draw skips the first two rows, so a table with just two leaves an empty range, and
    // Create must answer null instead of drawing from it.
    data->get_CharacterTable()->AddRow(100000, 1, cv::Str("a"), 0, 101001, 0, 1, 1, 1, 1, 103001, 0, 0, 0, 0, cv::Str("a"), 0,
                                       cv::Str(""), cv::Str(""), 0);
    data->get_CharacterTable()->AddRow(100001, 2, cv::Str("b"), 0, 101001, 0, 1, 1, 1, 1, 103001, 0, 0, 0, 0, cv::Str("b"), 0,
                                       cv::Str(""), cv::Str(""), 0);
    EXPECT_EQ(create(0), nullptr);
}

TEST_F(UnitModelTest, TheThreeConstructorsBuildEmptyStoredAndArgumentUnits)
{
    // An empty unit already has its record, extras, slot set and bonuses, so code may read through
    // them; the character row is null, and the unit does not count as complete.
    auto* empty = cv::New<CharacterUnitModel>();
    EXPECT_EQ(empty->kind, UnitModel::kCharacterKind);
    EXPECT_NE(empty->data, nullptr);
    EXPECT_NE(empty->extraState, nullptr);
    EXPECT_EQ(empty->character, nullptr);
    EXPECT_EQ(empty->linkedSet->owner, 0);
    EXPECT_EQ(empty->characterRecord->characterId, 0);
    EXPECT_EQ(empty->elementCode, 0);
    EXPECT_EQ(empty->bonuses->GetAt(0), 0.0f);
    EXPECT_FALSE(empty->IsComplete());

    // Rebuilt from a stored record: the record's key, the rows, a slot set for the key, the skills.
    auto* record = cv::New<UserUnitData>();
    record->unitKey = kKeyB;
    record->characterId = kCharacter;
    record->band = 3;
    auto* extra = cv::New<UnitExtraState>();
    CharacterUnitModel* stored = CharacterUnitModel::FromStored(record, extra);
    // Unlike Create with a drawn key, a rebuilt unit has its key in the model and in the record
    // from the start.
    EXPECT_EQ(stored->unitKey, kKeyB);
    EXPECT_EQ(stored->GetUnitKey(), kKeyB);
    EXPECT_EQ(stored->extraState, extra);
    EXPECT_EQ(stored->band->no, 3);
    EXPECT_EQ(stored->classRow->id, 101014);
    EXPECT_EQ(stored->linkedSet->owner, kKeyB);
    // The first id goes with the class, 312010 for class 101014 and 312001 for class 101001; the
    // character's own three skills follow.
    EXPECT_EQ(Values(stored->skillIds), (std::vector<int32_t>{312010, 312101, 312102, 312103}));
    EXPECT_TRUE(stored->IsComplete());
    record->band = 9;
    // A missing band is tolerated and leaves a null row, so callers must be ready for one; a
    // missing record or character throws instead.
    EXPECT_EQ(CharacterUnitModel::FromStored(record, extra)->band, nullptr) << "an unknown band stays null";
    // Exceptions are thrown as pointers in this code base, so a catch or an expectation has to
    // name the pointer type.
    EXPECT_THROW(CharacterUnitModel::FromStored(nullptr, extra), System::ArgumentException*);
    record->characterId = 123;
    EXPECT_THROW(CharacterUnitModel::FromStored(record, extra), System::ArgumentException*);

    // From arguments: Create's unit under the given key with its own slot set.
    CharacterUnitModel* made = CharacterUnitModel::FromArguments(kKeyA, kCharacter, 0, 0, 1, 30);
    EXPECT_EQ(made->unitKey, kKeyA);
    EXPECT_EQ(made->data->unitKey, kKeyA);
    EXPECT_EQ(made->data->levelCap, 30);
    EXPECT_EQ(made->linkedSet->owner, kKeyA);
    EXPECT_EQ(made->skillIds->get_Count(), 4);
    // Create answers null for the unknown character 123, but FromArguments must return a unit and
    // therefore throws.
    EXPECT_THROW(CharacterUnitModel::FromArguments(kKeyA, 123, 0, 0, 1, 0), System::ArgumentException*);
}

// A unit in the leader role reads its class and chosen skills from the profile instead of its
// character row, so changes to the profile show up in the next unit built from the record.
TEST_F(UnitModelTest, ThePlayersOwnUnitTakesClassAndSkillsFromTheProfile)
{
    PlayerProfile* profile = PlayerProfile::get_Instance();
    profile->classId = 0;
    // The 0 in the middle is a skill place left empty. It has to keep its position in skillIds and
    // gives a null entry in skills, so the third choice does not slide forward.
    profile->leaderSkillIds = ListOf({312101, 0, 312103});
    auto* record = cv::New<UserUnitData>();
    record->unitKey = kKeyA;
    record->characterId = kLeaderCharacter;
    record->state = CharacterUnitModel::kLeaderRole;
    CharacterUnitModel* leader = CharacterUnitModel::FromStored(record, cv::New<UnitExtraState>());
    // Building the unit also writes to the profile: a class that was not set is filled in from the
    // character row.
    EXPECT_EQ(profile->classId, 101001) << "a profile class of 0 becomes the character's";
    EXPECT_EQ(Values(leader->skillIds), (std::vector<int32_t>{312001, 312101, 0, 312103}));
    EXPECT_EQ((*leader->skills)[2], nullptr);

    // The profile now names a class different from the character's 101001, so the two sources can
    // be told apart.
    profile->classId = 101014;
    leader = CharacterUnitModel::FromStored(record, cv::New<UnitExtraState>());
    EXPECT_EQ(leader->classRow->id, 101014) << "the profile's class, not the character's";
    EXPECT_EQ(leader->elementCode, 2);

    // The class change clears the chosen skills and resets the four skill levels.
    record->skillLevels = ListOf({3, 4, 5, 6});
    leader->ChangeClass(data->get_CharacterClassTable()->Get(101001));
    EXPECT_EQ(leader->classRow->id, 101001);
    EXPECT_EQ(leader->elementCode, 1);
    EXPECT_EQ(Values(profile->leaderSkillIds), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Values(record->skillLevels), (std::vector<int32_t>{1, 1, 1, 1}));
    // The class skill changes with the class to 312001, and the three chosen places become 0.
    EXPECT_EQ(Values(leader->skillIds), (std::vector<int32_t>{312001, 0, 0, 0}));
}

// Custom creation uses the given class, band, level and skills in place of those of the character
// row, but the character itself must still exist. A missing row or too many skill levels gives
// null.
TEST_F(UnitModelTest, CustomCreationTakesTheGivenClassBandAndBonuses)
{
    auto* extra = cv::New<StatBlock>();
    extra->set_Primary1(7);
    auto* items = cv::New<cv::List<DataEntryValue*>>();
    PlayerStateManager::get_Instance()->unitItems->set_Item(kKeyA, items);
    CharacterUnitModel* unit = CharacterUnitModel::CreateCustom(kKeyA, kCharacter, 4, 101001, 0, 60, ListOf({2, 3}),
                                                                ListOf({312001, 312101, 0, 0}), extra);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->classRow->id, 101001) << "the given class, not the character's";
    EXPECT_EQ(unit->elementCode, 1);
    EXPECT_EQ(unit->band->no, 4);
    EXPECT_EQ(unit->data->level, 60);
    EXPECT_EQ(unit->data->levelCap, 1) << "the record's default: such a unit does not level";
    // Two levels are accepted and stored as given, without padding to four, so a reader cannot
    // count on four entries for such a unit.
    EXPECT_EQ(Values(unit->data->skillLevels), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Values(unit->skillIds), (std::vector<int32_t>{312001, 312101, 0, 0}));
    EXPECT_EQ(unit->bonuses->get_Primary1(), 7.0f);
    EXPECT_EQ(unit->linkedSet->owner, kKeyA);
    EXPECT_EQ(unit->data->statA, unit->ComputeStatA());
    // Even the largest XP value does not raise the unit: its level 60 is already above its cap of
    // 1.
    unit->data->xp = INT32_MAX;
    EXPECT_EQ(unit->TryLevelUp(), 0);

    struct Case
    {
        const char* what;
        int32_t characterId, band, classId;
        cv::List<int32_t>* levels;
    };
    const Case refused[] = {
        {"character 0", 0, 1, 101001, nullptr},
        {"unknown character", 123, 1, 101001, nullptr},
        {"unknown class", kCharacter, 1, 101999, nullptr},
        {"unknown band", kCharacter, 9, 101001, nullptr},
        {"five skill levels", kCharacter, 1, 101001, ListOf({1, 1, 1, 1, 1})},
    };
    // The first four cases each lack one needed row; the fifth passes five skill levels although a
    // unit has four skill places.
    for (const Case& c : refused)
        EXPECT_EQ(CharacterUnitModel::CreateCustom(kKeyA, c.characterId, c.band, c.classId, 0, 1, c.levels, nullptr, nullptr),
                  nullptr)
            << c.what;
}

// The three known keys give the codes 1 to 3; any other key, an empty or null one, a null row and
// a null character all give 0 without an exception.
TEST_F(UnitModelTest, ElementCodesComeFromTheClassElementKey)
{
    struct Case
    {
        cv::Str key;
        int32_t code;
    };
    const Case cases[] = {{RowText(&MasterTexts::kFamily1), 1}, {RowText(&MasterTexts::kFamily2), 2},
                          {RowText(&MasterTexts::kFamily3), 3}, {cv::Str("family_other"), 0},
                          {cv::Str(""), 0},                     {cv::Str(), 0}};
    for (const Case& c : cases)
    {
        auto* row = cv::New<CharacterClassRecord>();
        row->familyKey = c.key;
        EXPECT_EQ(CharacterUnitModel::GetElementCode(row), c.code) << Utf8(c.key);
    }
    EXPECT_EQ(CharacterUnitModel::GetElementCode(nullptr), 0);
    EXPECT_EQ(CharacterUnitModel::GetElementCodeOfCharacter(nullptr), 0);
    // For a character the code goes through its class row: 100002 has class 101014, whose code is
    // 2.
    EXPECT_EQ(CharacterUnitModel::GetElementCodeOfCharacter(data->get_CharacterTable()->Get(kCharacter)), 2);
}

TEST_F(UnitModelTest, LevelUpFollowsTheXpCurveUpToTheCap)
{
    // expA: level 2 at 150, 3 at 350, 4 at 650; expB: level 2 at 180.
    struct Case
    {
        const char* what;
        // The XP is a running total and not the amount since the last level, so xpAfter equals xp
        // in each case: 150 enters level 2 and stays 150.
        int32_t state, cap, xp;
        // The number of levels that TryLevelUp reports. With a cap of 3, 650 XP would be enough
        // for level 4, but the unit stops after 2 levels and keeps the surplus XP.
        int32_t gained, level, xpAfter;
    };
    const Case cases[] = {
        {"exactly the next requirement", 0, 50, 150, 1, 2, 150},
        {"one point less", 0, 50, 149, 0, 1, 149},
        {"three levels of XP, a cap two levels away", 0, 3, 650, 2, 3, 650},
        {"a positive state reads the second curve", 2, 50, 179, 0, 1, 179},
        {"the second curve reached", 2, 50, 180, 1, 2, 180},
        {"state 1 never levels", 1, 50, 100000, 0, 1, 100000},
        {"at the cap", 0, 1, 100000, 0, 1, 100000},
    };
    for (const Case& c : cases)
    {
        // A new unit for each case, because levelling changes the level and the points.
        CharacterUnitModel* unit = Unit(c.state, c.cap);
        unit->data->xp = c.xp;
        EXPECT_EQ(unit->TryLevelUp(), c.gained) << c.what;
        EXPECT_EQ(unit->data->level, c.level) << c.what;
        EXPECT_EQ(unit->data->xp, c.xpAfter) << c.what;
        EXPECT_EQ(unit->data->growthPoints, c.gained) << c.what << ": one growth point per level";
        EXPECT_EQ(unit->data->skillPoints, c.gained) << c.what;
    }
    // Entering a level raises a short XP to its requirement.
    CharacterUnitModel* unit = Unit();
    // The unit starts with 0 XP, below the 350 of level 3. Without the raise, its XP would lie
    // under the floor of its own level and its progress would be wrong.
    unit->ApplyLevelsFrom(3);
    EXPECT_EQ(unit->data->level, 3);
    EXPECT_EQ(unit->data->xp, 350);
    // The arguments are the current level, the cap and the XP. Level 4 needs 650 and a cap of at
    // least 4, and each refused call misses one of the two.
    EXPECT_TRUE(unit->CanReachNextLevel(3, 4, 650));
    EXPECT_FALSE(unit->CanReachNextLevel(3, 3, 650));
    EXPECT_FALSE(unit->CanReachNextLevel(3, 4, 649));
}

TEST_F(UnitModelTest, LevelUpIsBoundedByTheXpTable)
{
    // A cap of 2^31 - 1: the full table ends at its highest level; an empty one ends at once.
    CharacterUnitModel* unit = Unit(0, INT32_MAX);
    unit->data->xp = INT32_MAX;
    const int32_t highest = data->get_LevelExpTable()->GetAt(data->get_LevelExpTable()->Count() - 1)->level;
    // The unit starts at level 1, so reaching the highest level means one gain fewer than that
    // level's number.
    EXPECT_EQ(unit->TryLevelUp(), highest - 1);
    EXPECT_EQ(unit->data->level, highest);
    EXPECT_FLOAT_EQ(unit->GetLevelProgress(), 1.0f) << "no next row: the next requirement reads 0";

    data->get_LevelExpTable()->Clear();
    CharacterUnitModel* bare = Unit(0, INT32_MAX);
    bare->data->xp = 5;
    // A level without a row reads as a requirement of 0. That has to mean the end of the curve;
    // taken as a requirement already met, it would let the loop run on toward the cap.
    EXPECT_EQ(bare->TryLevelUp(), 0);
    EXPECT_EQ(bare->GetExpForLevel(2), 0);
    bare->ApplyLevelsFrom(2);
    EXPECT_EQ(bare->data->level, 2) << "the entered level only";
    EXPECT_EQ(bare->data->skillPoints, 1);
    // Out-of-range stored levels read as the end of the curve.
    bare->data->level = INT32_MAX;
    EXPECT_FLOAT_EQ(bare->GetLevelProgress(), 1.0f);
    EXPECT_EQ(bare->TryLevelUp(), 0);
}

TEST_F(UnitModelTest, ProgressSettersAndServerValues)
{
    CharacterUnitModel* unit = Unit();
    UIManager* ui = UIManager::GetInstance();
    unit->data->xp = 75;
    // Level 1 runs from 0 to 150 XP, so 75 is half the way.
    EXPECT_FLOAT_EQ(unit->GetLevelProgress(), 0.5f);
    // Unchanged XP writes the values and shows nothing; a rise shows the gain.
    unit->SetProgress(1, 75, 4, 5);
    // SetProgress takes the skill points before the growth points, the reverse of the order in
    // which ApplyServerUpdate's record is filled below.
    EXPECT_EQ(unit->data->skillPoints, 4);
    EXPECT_EQ(unit->data->growthPoints, 5);
    EXPECT_EQ(ui->xpGains->get_Count(), 0);
    // Level 2 runs from 150 to 350, so 250 is again half the way: (250 - 150) / 200 = 0.5. The
    // equal shares before and after show that the gain is told by the level count as well as by
    // the bar.
    unit->SetProgress(2, 250, 5, 6);
    ASSERT_EQ(ui->xpGains->get_Count(), 1);
    XpGainRecord* gain = (*ui->xpGains)[0];
    EXPECT_EQ(gain->unitKey, kKeyA);
    EXPECT_EQ(gain->levels, 1);
    EXPECT_FLOAT_EQ(gain->before, 0.5f);
    EXPECT_FLOAT_EQ(gain->after, 0.5f);

    auto* update = cv::New<UserUnitData>();
    // A state above 0: the refill sets the current stats to the full ones.
    update->state = 1;
    update->level = 10;
    update->xp = 5000;
    update->growthPoints = 9;
    update->skillPoints = 8;
    // The update replaces level, XP and both kinds of points together, with the values taken over
    // as they are instead of being worked out by levelling.
    unit->ApplyServerUpdate(update);
    EXPECT_EQ(unit->data->level, 10);
    EXPECT_EQ(unit->data->xp, 5000);
    EXPECT_EQ(unit->data->growthPoints, 9);
    EXPECT_EQ(unit->data->skillPoints, 8);
    EXPECT_EQ(unit->data->statA, unit->ComputeStatA()) << "the stats refilled at the new level";

    // Whether these store the roster is tested with the stored texts in the bindings' roster suite.
    EXPECT_TRUE(unit->SetLevelCap(70, false));
    EXPECT_TRUE(unit->SetBandAndCap(4, 150, false));
    EXPECT_EQ(unit->GetBand(), 4);
    EXPECT_EQ(unit->GetLevelCap(), 150);
    EXPECT_EQ(unit->band->no, 4);
    // As with a stored record, an unknown band number clears the band row, so the row of band 4
    // does not linger beside a number it no longer fits.
    unit->SetBandAndCap(9, 150, false);
    EXPECT_EQ(unit->band, nullptr);
}

TEST_F(UnitModelTest, GrowthPointsAreAllocatedLocallyAndSent)
{
    CharacterUnitModel* unit = Unit();
    EXPECT_FALSE(unit->AllocateToParam1()) << "no points";
    // Three points are spent as one on the first parameter and two on the third, which makes the
    // following request for the second one fail.
    unit->data->growthPoints = 3;
    EXPECT_TRUE(unit->AllocateToParam1());
    EXPECT_TRUE(unit->AllocateToParam3());
    EXPECT_TRUE(unit->AllocateToParam3());
    EXPECT_FALSE(unit->AllocateToParam2());
    EXPECT_EQ(unit->data->allocated1, 1);
    EXPECT_EQ(unit->data->allocated3, 2);
    EXPECT_EQ(unit->data->growthPoints, 0);
    // The list holds the amounts for the three parameters in order; they are taken off the
    // allocations and 1 + 0 + 2 = 3 points come back.
    unit->RevertAllocation(ListOf({1, 0, 2}));
    EXPECT_EQ(unit->data->allocated1 + unit->data->allocated3, 0);
    EXPECT_EQ(unit->data->growthPoints, 3);
    // The list must have an entry for each of the three parameters, zeros included; a shorter one
    // throws.
    EXPECT_THROW(unit->RevertAllocation(ListOf({1, 0})), System::IndexOutOfRangeException*);
    EXPECT_FALSE(cv::New<CharacterUnitModel>()->AllocateToParam1()) << "an incomplete unit";

    // An incomplete unit sends nothing; the request and its answers are tested in the bindings'
    // roster suite, where the roster sends.
    EXPECT_FALSE(cv::New<CharacterUnitModel>()->SendAllocation(ListOf({1, 0, 2}), nullptr, nullptr));
}

TEST_F(UnitModelTest, EquipmentChecksFollowTheClassKeys)
{
    // Class 101014 admits equip_cat_08 in slot type 0; 210031 is of that category, 210001 of
    // equip_cat_02 (also slot type 0).
    CharacterUnitModel* unit = Unit();
    EXPECT_EQ(Utf8(unit->GetEquipCategory(0)), "equip_cat_08");
    // Slot types outside the class's keys, past the end or negative, give an empty text rather
    // than an exception.
    EXPECT_EQ(Utf8(unit->GetEquipCategory(4)), "");
    EXPECT_EQ(Utf8(unit->GetEquipCategory(-1)), "");
    struct Case
    {
        const char* what;
        int32_t equipmentId;
        bool can;
    };
    const Case cases[] = {{"the class's category", 210031, true}, {"another category", 210001, false}, {"no such row", 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(unit->CanEquipById(c.equipmentId), c.can) << c.what;
    EXPECT_FALSE(unit->CanEquip(nullptr));
    // An empty class key admits every category of its slot type; a category without a slot type
    // is refused.
    Patch(data->get_CharacterClassTable(), 101014, "\"equipmentKey1\":\"equip_cat_08\"", "\"equipmentKey1\":\"\"");
    // The unit is made again so that it holds the patched class row.
    unit = Unit();
    EXPECT_TRUE(unit->CanEquipById(210001));
    // Even with an open class key the category must belong to a slot type; equip_cat_99 belongs to
    // none, so the equipment has no place to go.
    Patch(data->get_EquipmentTable(), 210001, "\"categoryKey\":\"equip_cat_02\"", "\"categoryKey\":\"equip_cat_99\"");
    EXPECT_FALSE(unit->CanEquipById(210001));

    // The requirement: flagged equipment needs a positive state, other equipment the level.
    auto* entry = cv::New<DataEntry>();
    entry->equipment = cv::New<EquipmentRecord>();
    entry->equipment->level = 5;
    EXPECT_FALSE(unit->MeetsEquipRequirement(entry));
    unit->data->level = 5;
    EXPECT_TRUE(unit->MeetsEquipRequirement(entry));
    // The flag changes which rule applies: the unit still has the level 5 that was enough a moment
    // ago, but with state 0 it is refused until the state becomes positive.
    entry->equipment->flag = 1;
    EXPECT_FALSE(unit->MeetsEquipRequirement(entry));
    unit->data->state = 2;
    EXPECT_TRUE(unit->MeetsEquipRequirement(entry));
    EXPECT_FALSE(unit->MeetsEquipRequirement(nullptr));
}

TEST_F(UnitModelTest, TextsTakeTheirPresetOverrides)
{
    CharacterUnitModel* unit = Unit();
    CharacterRecord* row = unit->character;
    auto* preset = cv::New<CharacterPresetRecord>();
    preset->id = 140001;
    // The preset is tied to its character by the name key and not by the character id.
    preset->characterKey = row->nameKey;
    preset->assetKey = cv::Str("preset_model");
    preset->skillValue = 3;
    preset->category = 1;
    preset->variant = 9;

    EXPECT_EQ(Utf8(unit->GetDisplayName()), Utf8(row->assetKey)) << "no preset";
    EXPECT_EQ(Utf8(unit->GetNameTextKey()), "100002_name");
    EXPECT_EQ(Utf8(unit->GetSlotText(1)), Utf8((*unit->skills)[1]->assetName));
    EXPECT_EQ(CharacterUnitModel::GetCharacterGrade(kCharacter), row->variant);

    CharacterPresetStore* presets = CharacterPresetStore::get_Instance();
    // Being in the in-use list is half of what the store needs; the owned record added below,
    // which refers to preset 140001, is the other half.
    presets->inUsePresets->Add(preset);
    // The store's names and keys come from a preset the player owns and has in use.
    if (presets->ownedPresets == nullptr)
        presets->ownedPresets = cv::New<cv::List<OwnedPresetRecord*>>();
    presets->ownedPresets->Add(cv::New<OwnedPresetRecord>(int64_t(1), 140001, 0, 1));
    EXPECT_EQ(Utf8(unit->GetDisplayName()), "preset_model");
    EXPECT_EQ(Utf8(unit->GetNameTextKey()), "140001_name");
    // The suffix is the preset's skillValue, 3, appended to the skill's own asset name.
    EXPECT_EQ(Utf8(unit->GetSlotText(1)), Utf8((*unit->skills)[1]->assetName) + "_3");
    EXPECT_EQ(Utf8(CharacterUnitModel::GetCharacterName(kCharacter)), "preset_model");
    // The static lookups take a character id and go through the same preset: its category serves
    // as the flag value and its variant as the grade.
    EXPECT_EQ(CharacterUnitModel::GetCharacterFlagValue(kCharacter), 1);
    EXPECT_EQ(CharacterUnitModel::GetCharacterGrade(kCharacter), 9);
    preset->assetKey = cv::Str("");
    EXPECT_EQ(Utf8(unit->GetDisplayName()), Utf8(row->assetKey)) << "an empty preset name falls back";

    // A remote unit reads the loaded player's presets, never the local store's.
    unit->remoteUnit = true;
    EXPECT_TRUE(unit->get_Flag());
    EXPECT_EQ(Utf8(unit->GetDisplayName()), Utf8(row->assetKey));
    auto* owned = cv::New<CharacterPresetRecord>();
    owned->assetKey = cv::Str("remote_model");
    owned->category = 0;
    owned->variant = 4;
    // The remote player's presets are stored by character id, so no name key is needed for the
    // match.
    PlayerStateManager::get_Instance()->ownedPresets->set_Item(kCharacter, owned);
    EXPECT_EQ(Utf8(unit->GetDisplayName()), "remote_model");
    // The static calls have no unit to tell them whose presets to use, so the second argument
    // selects the remote player's.
    EXPECT_EQ(Utf8(CharacterUnitModel::GetCharacterName(kCharacter, true)), "remote_model");
    EXPECT_EQ(CharacterUnitModel::GetCharacterGrade(kCharacter, true), 4);

    EXPECT_EQ(Utf8(unit->GetClassTextKey()), "101014_text");
    unit->data->level = 42;
    EXPECT_EQ(Utf8(unit->GetLevelText()), "Lv.42");
    EXPECT_EQ(Utf8(unit->GetNameKey()), Utf8(row->nameKey));
    EXPECT_EQ(unit->GetMasterId(), kCharacter);
    EXPECT_EQ(unit->GetClassId(), 101014);
    EXPECT_EQ(Utf8(cv::New<CharacterUnitModel>()->GetNameKey()), "");
    // The texts of an empty unit fall back to an empty string, but the class id has no such
    // fallback and throws, so it must be asked of a complete unit.
    EXPECT_THROW(cv::New<CharacterUnitModel>()->GetClassId(), System::NullReferenceException*);
}

// A base value of 10 becomes 20 when the target names the unit's flag value or class, and stays 10
// for any other target of this kind. A different kind gives 0, not the base value.
TEST_F(UnitModelTest, MatchedValuesDoubleForTheirTargets)
{
    CharacterUnitModel* unit = Unit();
    // A character of class 12 whose flag value is 1.
    Patch(data->get_CharacterTable(), kCharacter, "\"category\":0", "\"category\":1");
    // The row put into the unit sets the id and the class but no category. The flag value 1
    // therefore has to come from the patched table row, found through the id.
    auto* row = cv::New<CharacterRecord>();
    row->id = kCharacter;
    row->classId = 12;
    unit->character = row;
    struct Case
    {
        const char* kind;
        const char* target;
        int32_t expected;
    };
    const Case cases[] = {
        {"other_kind", "all", 0},     {"unit_match", "all", 10},     {"unit_match", "flag_1", 20},
        {"unit_match", "flag_0", 10}, {"unit_match", "cls_0012", 20}, {"unit_match", "cls_0013", 10},
        {"unit_match", "xcls_012", 10} /* "s_012" from the fifth on */,
        {"unit_match", "cls_", 10},   {"unit_match", "cls_12x", 10},  {"unit_match", "cls_99999999999", 10},
        {"unit_match", "cls", 10},    {"unit_match", "", 10},         {"unit_match", "someone", 10},
    };
    // Class numbers are compared as numbers, so cls_0012 matches class 12. A prefix that is not at
    // the start, no digits, trailing letters or a number too large for 32 bits all count as no
    // match and must not throw.
    for (const Case& c : cases)
        EXPECT_EQ(unit->GetMatchedValue(cv::Str(c.kind), 10, cv::Str(c.target)), c.expected) << c.kind << " " << c.target;
    EXPECT_EQ(unit->GetMatchedValue(cv::Str("unit_match"), 10, cv::Str()), 10);
}

TEST_F(UnitModelTest, FlagListPlaceDataAndCustomData)
{
    CharacterUnitModel* unit = Unit();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // Short lists are filled with zeros up to two entries, and existing values stay in place; a
    // list that is already longer is not cut.
    for (auto [given, after] : {std::pair{std::vector<int32_t>{}, std::vector<int32_t>{0, 0}},
                                std::pair{std::vector<int32_t>{7}, std::vector<int32_t>{7, 0}},
                                std::pair{std::vector<int32_t>{1, 2, 3}, std::vector<int32_t>{1, 2, 3}}})
    {
        unit->data->flagList = cv::New<cv::List<int32_t>>();
        for (int32_t v : given)
            unit->data->flagList->Add(v);
        unit->EnsureFlagList();
        EXPECT_EQ(Values(unit->data->flagList), after);
    }
    // The unit is not in the roster, so nothing is sent here; the flag list's request is tested in
    // the bindings' roster suite.
    unit->data->flagList = nullptr;
    // Reading the flag from a null list gives 0, and the setters after it create the list
    // themselves, so callers need not call EnsureFlagList first.
    EXPECT_EQ(unit->GetFlag0(), 0);
    unit->SetFlag0(5, false);
    unit->SetFlag1(3, true);
    EXPECT_EQ(Values(unit->data->flagList), (std::vector<int32_t>{5, 3}));
    // The access by field name has to hand out the live list and not a copy, or a request built
    // through it could miss later changes.
    EXPECT_EQ(unit->data->GetEntryValue(CharacterUnitModel::FlagListField()), unit->data->flagList);
    // While a mission is active the flag stays; otherwise it is consumed.
    MissionBoard::get_Instance()->currentMission = [] { auto* m = cv::New<MissionBoardEntry>(); m->id = 1; m->state = 1; return m; }();
    EXPECT_EQ(unit->ConsumeFlag1(), 3);
    MissionBoard::get_Instance()->currentMission = nullptr;
    // The flag is cleared before it is read for the result, so the caller gets 0 and not the old
    // 3. The previous call, made during a mission, left the 3 in place.
    EXPECT_EQ(unit->ConsumeFlag1(), 0);
    EXPECT_EQ((*unit->data->flagList)[1], 0);

    // Place data needs an area name.
    unit->SetPlaceCell(GridPair{3, 7}, true);
    EXPECT_FALSE(unit->SetPlaceOrder(2, true));
    // Whether place data stores the extras is tested with the stored texts in the bindings' roster
    // suite.
    EXPECT_EQ(unit->extraState->unitKey, 0);
    unit->extraState->areaName = cv::Str("field");
    unit->SetPlaceCell(GridPair{3, 7}, false);
    EXPECT_TRUE(unit->SetPlaceOrder(2, false));
    // Setting place data also stamps the extras with the unit's key, which ties them to the unit
    // once they are stored apart from it.
    EXPECT_EQ(unit->extraState->unitKey, kKeyA);
    EXPECT_EQ(unit->extraState->cellX, 3);
    EXPECT_EQ(unit->extraState->cellY, 7);
    EXPECT_EQ(unit->extraState->order, 2);

    // Custom data: parsed only with the flag set, cached; text that is not JSON logs and gives null.
    unit->SetCustomData(0, cv::Str(R"({"a":1})"));
    EXPECT_EQ(unit->GetCustomData(), nullptr);
    unit->SetCustomData(1, cv::Str(R"({"a":1})"));
    System::Object* parsed = unit->GetCustomData();
    EXPECT_NE(parsed, nullptr);
    // The same pointer comes back, so the text is parsed once and later calls share that object.
    EXPECT_EQ(unit->GetCustomData(), parsed);
    // The cached object is dropped by hand so that the next call has to parse the new text.
    unit->customData = nullptr;
    unit->SetCustomData(1, cv::Str("{oops"));
    EXPECT_EQ(unit->GetCustomData(), nullptr);
    // Exactly one error since SetUp, so neither the valid text nor the text with flag 0 logged
    // anything.
    EXPECT_EQ(Errors().size(), 1u);

    // Small state.
    EXPECT_TRUE(unit->IsAvailable());
    unit->SetState(-2);
    EXPECT_TRUE(unit->IsAway());
    roster->GetPartyUnitList()->Add(unit);
    EXPECT_TRUE(unit->IsInPartyList(false));
    EXPECT_FALSE(unit->IsInPartyList(true)) << "an away unit when availability is asked";
    unit->SetProperty18(6);
    EXPECT_EQ(unit->GetProperty18(), 6);
    // A unit without a character row has a price of 0 and does not throw.
    EXPECT_EQ(cv::New<CharacterUnitModel>()->GetPrice(0), 0);
}

TEST_F(UnitModelTest, UnitKeysStayExactThroughJsonAndTexts)
{
    for (int64_t key : {kKeyA, kKeyB})
    {
        CharacterUnitModel* unit = Unit(0, 50, key);
        const std::string json = Utf8(JsonUtil::Serialize(unit->data));
        // The search includes the comma after the digits, so the key must appear as a plain number
        // in full, without quotes, an exponent or extra digits.
        EXPECT_NE(json.find("\"unitKey\":" + std::to_string(key) + ","), std::string::npos) << json;
        auto* back = JsonUtil::Deserialize<UserUnitData>(cv::Str(json.c_str()));
        EXPECT_EQ(back->unitKey, key);
        // Equal texts after a second pass show that no field is lost, reordered or reformatted,
        // not just the key.
        EXPECT_EQ(Utf8(JsonUtil::Serialize(back)), json) << "the stored text round-trips byte for byte";
        CharacterUnitModel* rebuilt = CharacterUnitModel::FromStored(back, cv::New<UnitExtraState>());
        EXPECT_EQ(rebuilt->GetUnitKey(), key);
        EXPECT_EQ(rebuilt->unitKey, key);
        // The value read by field name must be boxed as a 64-bit integer.
        EXPECT_EQ(cv::UnboxAs<int64_t>(back->GetEntryValue(cv::Str("unitKey"))), key);
    }
}
}  // namespace
