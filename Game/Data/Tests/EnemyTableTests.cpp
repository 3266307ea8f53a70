// The enemy table: its id runs and blocks, every row against the rules of its block (base values,
// critical rate, boss factors, the anchor values, rewards by level range), the telling rows field
// by field, the references into the skill, item, material and pool tables, and its JSON form.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Holds the enemy table and the two pool tables that point into it to fixed rules and counts. An
// enemy's id decides its block through BlockOf, and the block decides which formulas, rewards and
// skills the row must show. The rule test gathers the values of regular enemies per level in a
// first pass and then measures bosses and rare enemies against them. Other tests follow keys and
// ids into the neighbouring tables, load the table back from its own JSON, and group pool rows by
// key to check targets and weights.
enum class Block
{
    Main,
    Boss,
    Trio,
    Single,
    LoneBoss,
    Starter,
    High,
    Rare,
    Guard,
    Last
};

// The bounds are tried in rising order, so a step relies on the ones before it having failed:
// 422844 passes the High bound of 422841 and stops at Rare. Ids in the gaps between runs are not
// detected; 416000 would come out as Boss. Call it with the id of an existing row.
Block BlockOf(int32_t id)
{
    if (id <= 415808)
        return Block::Main;
    if (id <= 420700)
        return Block::Boss;
    if (id <= 422096)
        return Block::Trio;
    if (id <= 422116)
        return Block::Single;
    if (id == 422117)
        return Block::LoneBoss;
    if (id <= 422121)
        return Block::Starter;
    if (id <= 422841)
        return Block::High;
    if (id <= 422941)
        return Block::Rare;
    // Last takes whatever lies above 423031: the rows 423032, 423033 and 429001.
    return id <= 423031 ? Block::Guard : Block::Last;
}

// Turns a text constant into a std::string, so that it can be compared and printed by gtest.
std::string MasterUtf8(const System::String* text) { return Utf8(RowText(text)); }

class EnemyTableTest : public GameTests::MasterDataTest
{
protected:
    EnemyTable* Enemies() { return data->get_EnemyTable(); }
};

TEST_F(EnemyTableTest, IdRunsNumbersAndLookups)
{
    // This has to stop the test on failure, since the loop below reads rows by index up to 3041.
    ASSERT_EQ(Enemies()->Count(), 3042);
    int32_t expected = 414001;
    for (int32_t i = 0; i < 3042; ++i)
    {
        EnemyRecord* r = Enemies()->GetAt(i);
        ASSERT_EQ(r->id, expected) << i;
        // The number is the row's position counted from 1, so GetByNumber(1809) below is the row
        // at index 1808, the first after the 1808 regular ones.
        EXPECT_EQ(r->number, i + 1);
        EXPECT_EQ(r->GetNumber(), i + 1);
        EXPECT_EQ(r->GetSubKey(), 0);
        // At the last id of a run the expected id jumps to the start of the next one, and
        // otherwise it goes up by one. The runs hold 1808, 200, 1033 and 1 rows, together 3042.
        expected = expected == 415808   ? 420501
                   : expected == 420700 ? 422001
                   : expected == 423033 ? 429001
                                        : expected + 1;
    }
    EXPECT_EQ(Enemies()->GetByNumber(1)->id, 414001);
    EXPECT_EQ(Enemies()->GetByNumber(1809)->id, 420501);
    EXPECT_EQ(Enemies()->GetByNumber(3041)->id, 423033);
    EXPECT_EQ(Enemies()->GetByNumber(3042)->id, 429001) << "the battle's test enemy kind";
    // These ids lie directly beside the runs, and a lookup that misses answers null without
    // throwing.
    for (int32_t missing : {414000, 420500, 422000, 415809, 423034})
        EXPECT_EQ(Enemies()->Get(missing), nullptr) << missing;

    EnemyRecord* boss = Enemies()->Get(420600);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->level, 100);
    // A boss has eight times the whole hit points of its level's anchor: 8 * 869 = 6952.
    EXPECT_EQ(boss->maxHitPoints, 6952);

    // Adding id 0 or a present id changes nothing.
    const std::string before = Utf8(Enemies()->GetRecordJson(414001));
    EXPECT_FALSE(Enemies()->AddRow(0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                   cv::Str("x"), cv::Str("x"), 0, 0, cv::Str("x"), cv::Str("x"), 0, 0, cv::Str("x"),
                                   cv::Str("x"), 0, 0, cv::Str("x"), cv::Str("x"), 0, cv::Str("x")));
    // The values differ from those of the stored row, so an overwrite would show up in the JSON
    // comparison below even though the count stayed the same.
    EXPECT_FALSE(Enemies()->AddRow(414001, 1, 1, 0, 0, 0, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                   0, 0, cv::Str("x"), cv::Str("x"), 0, 0, cv::Str("x"), cv::Str("x"), 0, 0,
                                   cv::Str("x"), cv::Str("x"), 0, 0, cv::Str("x"), cv::Str("x"), 0, cv::Str("x")));
    EXPECT_EQ(Enemies()->Count(), 3042);
    EXPECT_EQ(Utf8(Enemies()->GetRecordJson(414001)), before);

    // A default record: zeros and nine empty texts.
    auto* blank = cv::New<EnemyRecord>();
    EXPECT_EQ(blank->GetId(), 0);
    EXPECT_EQ(blank->GetNumber(), 0);
    EXPECT_EQ(blank->GetSubKey(), 0);
    // The texts have to be present and empty, not null.
    for (cv::Str text : {blank->rewardKind1, blank->rewardKey1, blank->rewardKind2, blank->rewardKey2,
                         blank->rewardKind3, blank->rewardKey3, blank->rewardKind4, blank->rewardKey4, blank->modelKey})
        EXPECT_TRUE(!text.IsNull() && text.Length() == 0);
    EXPECT_EQ(blank->UsableSkillCount(), 0);
}

// The main block's level-only values at the anchor levels.
struct Anchor
{
    // The last two values are compared with the boss of the level, not with regular enemies:
    // hpWhole is an eighth of its hit points and attackWhole its attack. -1 means that neither is
    // checked at this level.
    int32_t level, gauge, defence, accuracy, resistance, hpWhole, attackWhole;
};
constexpr Anchor kAnchors[] = {{1, 250, 0, 114, 0, 22, 20},           {2, 252, 0, 121, 1, -1, -1},
                               {5, 256, 1, 142, 3, -1, -1},           {6, 271, 1, 152, 4, -1, -1},
                               {50, 470, 15, 615, 44, 352, 182},      {100, 779, 40, 1473, 117, 869, 454},
                               {150, 1163, 76, 2681, 221, 1561, 836}, {200, 1622, 123, 4239, 355, 2428, 1327}};

TEST_F(EnemyTableTest, EveryRowFollowsTheRulesOfItsBlock)
{
    // Level-only values of the main block and of the high stages, gathered per level.
    struct LevelValues
    {
        // A gauge of -1 marks a level that has no row yet. The first row seen sets the values, and
        // later rows of the level must repeat them.
        int32_t gauge = -1, defence = -1, accuracy = -1, evasion = -1, resistance = -1;
        // Hit points do vary within a level, so the distinct ones are collected and checked
        // against a range later.
        std::set<int32_t> hitPoints;
    };
    std::map<int32_t, LevelValues> main, high;
    // Filled during the pass over the rows and read after it, when the values of the main block
    // are complete.
    std::map<int32_t, EnemyRecord*, std::less<>, cv::ScannedAllocator<std::pair<const int32_t, EnemyRecord*>>> bossOfLevel;
    std::map<Block, int32_t> rows;
    for (EnemyRecord* r : *Enemies()->GetAll())
    {
        const Block block = BlockOf(r->id);
        ++rows[block];
        const int32_t L = r->level;
        // The blocks left out, such as Trio and Single, have base values that do not follow these
        // formulas.
        const bool ruled = block == Block::Main || block == Block::Boss || block == Block::High ||
                           block == Block::Rare || block == Block::Guard;
        if (ruled)
        {
            // Level 1 gives 13, 15 and 14; level 200 gives 1008, 1408 and 1208.
            EXPECT_EQ(r->baseValueA, 5 * L + 8) << r->id;
            EXPECT_EQ(r->baseValueB, 7 * L + 8) << r->id;
            EXPECT_EQ(r->baseValueC, 6 * L + 8) << r->id;
            // Multiplied first and then cut to a whole number: 1408 * 8 / 10 = 1126.
            EXPECT_EQ(r->criticalRate, r->baseValueB * 8 / 10) << r->id;
        }
        // The boss with id 422117 lies outside the run of 200 bosses, so the flag cannot be told
        // from one id range.
        EXPECT_EQ(r->bossFlag, block == Block::Boss || block == Block::LoneBoss ? 1 : 0) << r->id;
        EXPECT_TRUE(L >= 1 && L <= 300) << r->id;
        if (L > 200)
        {
            EXPECT_TRUE(block == Block::High || block == Block::Rare || block == Block::Trio || block == Block::Guard)
                << r->id;
        }
        const bool rewards = block == Block::Main || block == Block::Boss || block == Block::High || block == Block::Rare;
        if (!rewards)
        {
            EXPECT_EQ(r->rewardPoints, 0) << r->id;
            // In the Single block the first chance rises by one per row, from 300 at 422097 to 319
            // at 422116, although the amount that goes with it is 0.
            EXPECT_EQ(r->rewardChance1, block == Block::Single ? 300 + (r->id - 422097) : 0) << r->id;
            EXPECT_EQ(r->rewardChance2 + r->rewardChance3 + r->rewardChance4, 0) << r->id;
            EXPECT_EQ(r->rewardAmount1 + r->rewardAmount2 + r->rewardAmount4, 0) << r->id;
            // The third amount is 1 from 422097 to 422121, that is in Single, LoneBoss and
            // Starter, while its chance is 0.
            EXPECT_EQ(r->rewardAmount3, r->id >= 422097 && r->id <= 422121 ? 1 : 0) << r->id;
        }
        // Type 2 is limited to the Boss block, but a boss need not have it: 420501 has type 1.
        EXPECT_TRUE(r->behaviourType != 2 || block == Block::Boss) << r->id;
        switch (block)
        {
            case Block::Main:
            {
                LevelValues& v = main[L];
                // The empty set at the end clears hitPoints too, which does no harm because this
                // runs before the level's first insert.
                if (v.gauge < 0)
                    v = {r->maxGauge, r->defence, r->accuracy, r->evasion, r->resistance, {}};
                EXPECT_EQ(r->maxGauge, v.gauge) << r->id;
                EXPECT_EQ(r->defence, v.defence) << r->id;
                EXPECT_EQ(r->accuracy, v.accuracy) << r->id;
                EXPECT_EQ(r->resistance, v.resistance) << r->id;
                // Level 1 has 114 - 80 = 34 and level 200 has 4239 - 80 = 4159.
                EXPECT_EQ(r->evasion, r->accuracy - 80) << r->id;
                v.hitPoints.insert(r->maxHitPoints);
                EXPECT_EQ(r->criticalDamage, 150);
                EXPECT_EQ(r->callPattern, 6);
                EXPECT_EQ(r->skillId2 + r->skillId3, 0) << r->id;
                // Skill id and skill level go together here: no skill means level 0, and a skill
                // means level 1.
                EXPECT_TRUE(r->skillId1 == 0 ? r->skillLevel1 == 0 : r->skillLevel1 == 1) << r->id;
                EXPECT_TRUE(r->rewardPoints >= 61 && r->rewardPoints <= 295) << r->id;
                EXPECT_TRUE(L < 192 || r->rewardPoints == 295) << r->id;
                constexpr int32_t kMiddle[] = {320, 300, 280, 260, 225};
                // Between levels 44 and 144 the chance drops in steps of 20 levels: 44 to 63 give
                // 320, 64 to 83 give 300. Level 144 works out as step 5, past the end of the
                // array, and std::min holds it at the last entry, 225.
                const int32_t chance1 = L <= 43 ? 345 : L >= 145 ? 205 : kMiddle[std::min(4, (L - 44) / 20)];
                EXPECT_EQ(r->rewardChance1, chance1) << r->id;
                // The first amount follows the level closely: 76 at level 1 and 275 at level 200
                // are both the level plus 75, and other rows may lie a few off.
                EXPECT_TRUE(r->rewardAmount1 - L >= 69 && r->rewardAmount1 - L <= 77) << r->id;
                EXPECT_TRUE(r->rewardAmount1 >= 76 && r->rewardAmount1 <= 275) << r->id;
                EXPECT_EQ(r->rewardChance2, 35);
                EXPECT_EQ(r->rewardChance3, 0);
                EXPECT_EQ(r->rewardChance4, L <= 52 ? 5 : L <= 102 ? 10 : L <= 152 ? 15 : 20) << r->id;
                // A regular enemy's fourth reward uses the same key as its model.
                EXPECT_TRUE(r->rewardKey4 == r->modelKey) << r->id;
                break;
            }
            case Block::Boss:
                // The boss run has one row per level, so 420501 is level 1 and 420700 is level
                // 200.
                EXPECT_EQ(L, r->id - 420500);
                bossOfLevel[L] = r;
                EXPECT_EQ(r->criticalDamage, 200);
                EXPECT_TRUE(r->UsableSkillCount() == 2 || r->UsableSkillCount() == 3) << r->id;
                // One skill level per 50 levels: 1 to 50 give 1, and level 200 gives 1 + 199 / 50
                // = 4.
                EXPECT_EQ(r->skillLevel1, 1 + (L - 1) / 50) << r->id;
                EXPECT_EQ(r->rewardAmount1, 3000 + 75 * L);
                // The chance falls by 20 per ten levels: 300 for 1 to 10, 220 for 41 to 50, then
                // 200 from 51 on.
                EXPECT_EQ(r->rewardChance1, L <= 50 ? 300 - 20 * ((L - 1) / 10) : 200) << r->id;
                EXPECT_EQ(r->rewardChance2, 1000);
                // The chance rises by 50 per 50 levels, from 150 at level 1 to 150 + 50 * 3 = 300
                // at level 200.
                EXPECT_EQ(r->rewardChance4, 150 + 50 * ((L - 1) / 50)) << r->id;
                EXPECT_TRUE(r->rewardPoints >= 308 && r->rewardPoints <= 1009) << r->id;
                break;
            case Block::High:
            case Block::Rare:
            {
                LevelValues& v = high[L];
                // Rare rows share this case for their common rewards, but their combat values are
                // compared with the high ones further down, once the pass is over.
                const bool rare = block == Block::Rare;
                // The two checks together allow ten levels: 210, 220 and so on up to 300.
                EXPECT_EQ(L % 10, 0);
                EXPECT_TRUE(L >= 210 && L <= 300);
                if (!rare)
                {
                    // Accuracy and evasion are equal in this block, 4830 at level 210, so the gap
                    // of 80 from the main block does not apply.
                    EXPECT_EQ(r->accuracy, 3 * L + 4200) << r->id;
                    EXPECT_EQ(r->evasion, 3 * L + 4200) << r->id;
                    if (v.gauge < 0)
                        v = {r->maxGauge, r->defence, r->accuracy, r->evasion, r->resistance, {}};
                    EXPECT_EQ(r->maxGauge, v.gauge) << r->id;
                    EXPECT_EQ(r->defence, v.defence) << r->id;
                    EXPECT_EQ(r->resistance, v.resistance) << r->id;
                    EXPECT_LE(r->UsableSkillCount(), 1) << r->id;
                    EXPECT_EQ(r->rewardChance3, 1);
                    EXPECT_TRUE(r->rewardKey4 == r->modelKey) << r->id;
                }
                else
                {
                    EXPECT_TRUE(r->UsableSkillCount() == 2 || r->UsableSkillCount() == 3) << r->id;
                    EXPECT_EQ(r->rewardChance2, 80);
                    EXPECT_EQ(r->rewardChance3, 10);
                    EXPECT_EQ(r->rewardChance4, 200);
                }
                EXPECT_EQ(r->criticalDamage, 150);
                // The points, the first amount and the first chance stay at what the main block
                // reaches at level 200: 295, 275 and 205.
                EXPECT_EQ(r->rewardPoints, 295);
                EXPECT_EQ(r->rewardAmount1, 275);
                EXPECT_EQ(r->rewardChance1, 205);
                break;
            }
            case Block::Trio:
            {
                // The rows come in groups of three, so the remainder is the place within a group
                // and the quotient the group, 0 to 31. Id 422005 is place 1 of group 1.
                const int32_t member = (r->id - 422001) % 3, trio = (r->id - 422001) / 3;
                constexpr int32_t kReach[] = {3, 15, 6};
                EXPECT_EQ(r->reachPattern, kReach[member]) << r->id;
                EXPECT_EQ(r->alertPattern, 9);
                EXPECT_EQ(r->callPattern, 9);
                // The second member's value changes with group 26, whose first id is 422079.
                const int32_t second = trio < 26 ? 200 : 175;
                const int32_t critical[] = {150, second, 125};
                EXPECT_EQ(r->criticalDamage, critical[member]) << r->id;
                EXPECT_TRUE(L >= 50 && L <= 255);
                break;
            }
            case Block::Guard:
                EXPECT_EQ(r->UsableSkillCount(), 3) << r->id;
                // The skill level starts at 5 for levels 50 to 99 and gains one per further 50; a
                // level of 100 gives 5 + (2 - 1) = 6.
                EXPECT_EQ(r->skillLevel1, 5 + (L / 50 - 1)) << r->id;
                break;
            // Single, LoneBoss, Starter and Last have no rules of their own beyond the checks
            // ahead of the switch.
            default:
                break;
        }
    }
    // These six counts make 3014; the other 28 rows are 20 Single, 1 LoneBoss, 4 Starter and 3
    // Last.
    EXPECT_EQ(rows[Block::Main], 1808);
    EXPECT_EQ(rows[Block::Boss], 200);
    EXPECT_EQ(rows[Block::Trio], 96);
    EXPECT_EQ(rows[Block::High], 720);
    EXPECT_EQ(rows[Block::Rare], 100);
    EXPECT_EQ(rows[Block::Guard], 90);

    // The anchors, and the bosses against the main block's values at their level.
    for (const Anchor& a : kAnchors)
    {
        // at() throws for a level without rows, where [] would quietly add an entry full of -1.
        const LevelValues& v = main.at(a.level);
        EXPECT_EQ(v.gauge, a.gauge) << a.level;
        EXPECT_EQ(v.defence, a.defence) << a.level;
        EXPECT_EQ(v.accuracy, a.accuracy) << a.level;
        EXPECT_EQ(v.resistance, a.resistance) << a.level;
        if (a.hpWhole >= 0)
        {
            EXPECT_EQ(bossOfLevel.at(a.level)->maxHitPoints, 8 * a.hpWhole) << a.level;
            EXPECT_EQ(bossOfLevel.at(a.level)->attack, a.attackWhole) << a.level;
        }
    }
    // At level 200 the whole-number arithmetic gives 2 * 123 = 246 defence, 4239 * 12 / 10 = 5086
    // accuracy, 4159 * 8 / 10 = 3327 evasion and 355 * 125 / 100 = 443 resistance. Multiplying
    // before dividing matters, as the fraction is dropped at the end.
    for (auto& [level, boss] : bossOfLevel)
    {
        const LevelValues& v = main.at(level);
        EXPECT_EQ(boss->maxGauge, v.gauge) << level;
        EXPECT_EQ(boss->defence, 2 * v.defence) << level;
        EXPECT_EQ(boss->accuracy, v.accuracy * 12 / 10) << level;
        EXPECT_EQ(boss->evasion, v.evasion * 8 / 10) << level;
        EXPECT_EQ(boss->resistance, v.resistance * 125 / 100) << level;
        // Regular hit points are m x H(L) with m in 0.9-1.15; H's whole part is the boss's / 8.
        const int32_t h = boss->maxHitPoints / 8;
        // h stands for a whole eighth of the boss's hit points, which requires a remainder of 0.
        EXPECT_EQ(boss->maxHitPoints % 8, 0);
        EXPECT_LE(v.hitPoints.size(), 4u) << level;
        for (int32_t hp : v.hitPoints)
            EXPECT_TRUE(hp >= h * 9 / 10 && hp <= (h + 1) * 115 / 100) << level << " " << hp;
    }
    // The three values are gauge, defence and resistance, in the order in which the loop reads
    // them.
    const std::pair<int32_t, std::array<int32_t, 3>> kHigh[] = {
        {210, {1670, 289, 273}}, {250, {2009, 404, 383}}, {300, {2567, 591, 561}}};
    for (auto& [level, values] : kHigh)
    {
        EXPECT_EQ(high.at(level).gauge, values[0]);
        EXPECT_EQ(high.at(level).defence, values[1]);
        EXPECT_EQ(high.at(level).resistance, values[2]);
    }
    // A second pass, so that the high values are in place before rare rows are compared. The
    // factors are those of the bosses: at level 300 accuracy is 5100 * 12 / 10 = 6120 and defence
    // 2 * 591 = 1182, which are also the table's largest values below.
    for (EnemyRecord* r : *Enemies()->GetAll())
    {
        if (BlockOf(r->id) != Block::Rare)
            continue;
        const LevelValues& v = high.at(r->level);
        EXPECT_EQ(r->maxGauge, v.gauge) << r->id;
        EXPECT_EQ(r->defence, 2 * v.defence) << r->id;
        EXPECT_EQ(r->accuracy, v.accuracy * 12 / 10) << r->id;
        EXPECT_EQ(r->evasion, v.evasion * 8 / 10) << r->id;
        EXPECT_EQ(r->resistance, v.resistance * 125 / 100) << r->id;
    }

    // The smallest and largest values of the table.
    struct Range
    {
        const char* name;
        // A pointer to the member lets one loop measure the different fields.
        int32_t EnemyRecord::*field;
        int32_t low, high;
    };
    const Range ranges[] = {{"maxHitPoints", &EnemyRecord::maxHitPoints, 22, 35019},
                            {"maxGauge", &EnemyRecord::maxGauge, 25, 2567},
                            {"baseValueA", &EnemyRecord::baseValueA, 9, 1508},
                            {"baseValueB", &EnemyRecord::baseValueB, 9, 2108},
                            {"baseValueC", &EnemyRecord::baseValueC, 9, 1945},
                            {"attack", &EnemyRecord::attack, 5, 2495},
                            {"defence", &EnemyRecord::defence, 0, 1182},
                            {"accuracy", &EnemyRecord::accuracy, 114, 6120},
                            {"evasion", &EnemyRecord::evasion, 15, 6454},
                            {"criticalRate", &EnemyRecord::criticalRate, 5, 1864},
                            {"resistance", &EnemyRecord::resistance, 0, 701}};
    for (const Range& range : ranges)
    {
        // Starting from the opposite extremes makes the first row set both values. Inside this
        // loop the name high hides the map of the high stages.
        int32_t low = INT32_MAX, high = INT32_MIN;
        for (EnemyRecord* r : *Enemies()->GetAll())
            low = std::min(low, r->*range.field), high = std::max(high, r->*range.field);
        EXPECT_EQ(low, range.low) << range.name;
        EXPECT_EQ(high, range.high) << range.name;
    }
}

TEST_F(EnemyTableTest, TellingRows)
{
    const std::string coin = MasterUtf8(&MasterTexts::kKindCoinBonus), blank = MasterUtf8(&MasterTexts::kBlankKey);
    const std::string item = MasterUtf8(&MasterTexts::kKindItem), common = MasterUtf8(&MasterTexts::kItem203001);
    const std::string material = MasterUtf8(&MasterTexts::kKindMaterial), bundle = MasterUtf8(&MasterTexts::kKindEquipmentBox);
    const std::string drawEquipment = MasterUtf8(&MasterTexts::kKindEquipmentPool);
    const std::string drawMaterial = MasterUtf8(&MasterTexts::kKindMaterialBox);
    // The expected content of one row. The keys are left out, since they are checked separately
    // below.
    struct Row
    {
        int32_t id;
        std::vector<int32_t> fields;  // id ... rewardPoints (27 ints)
        std::vector<std::string> kinds;  // reward kinds 1-4
        std::vector<int32_t> chances, amounts;
    };
    // The rows stand at the edges of the id runs: the first and last of the main block and of the
    // bosses, then the first and last of the run from 422001 to 423033.
    const Row rows[] = {
        {414001, {414001, 1, 0, 3, 2, 6, 1, 24, 250, 13, 15, 14, 22, 0, 114, 34, 12, 0, 150, 0, 0, 0, 0, 0, 0, 0, 61},
         {coin, bundle, item, material}, {345, 35, 0, 5}, {76, 1, 1, 1}},
        {415808, {415808, 1808, 0, 31, 4, 6, 200, 2428, 1622, 1008, 1408, 1208, 1459, 123, 4239, 4159, 1126, 355, 150,
                  0, 311004, 1, 0, 0, 0, 0, 295},
         {coin, bundle, item, material}, {205, 35, 0, 20}, {275, 1, 1, 1}},
        {420501, {420501, 1809, 1, 10, 8, 6, 1, 176, 250, 13, 15, 14, 20, 0, 136, 27, 12, 0, 200, 1, 311017, 1, 311019,
                  1, 311038, 1, 308},
         {coin, drawEquipment, item, drawMaterial}, {300, 1000, 0, 150}, {3075, 1, 1, 1}},
        {420700, {420700, 2008, 1, 6, 8, 8, 200, 19424, 1622, 1008, 1408, 1208, 1327, 246, 5086, 3327, 1126, 443, 200,
                  2, 311036, 4, 311037, 4, 311038, 5, 1009},
         {coin, drawEquipment, item, drawMaterial}, {200, 1000, 0, 300}, {18000, 1, 1, 1}},
        {422001, {422001, 2009, 0, 3, 9, 9, 50, 366, 470, 258, 286, 469, 57, 18, 615, 535, 286, 33, 150, 0, 0, 0, 0, 0,
                  0, 0, 0},
         {coin, blank, item, blank}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {423033, {423033, 3041, 0, 3, 6, 6, 85, 800, 673, 423, 589, 506, 360, 45, 1154, 1074, 471, 150, 150, 0, 0, 0,
                  0, 0, 0, 0, 0},
         {coin, bundle, item, material}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& expected : rows)
    {
        EnemyRecord* r = Enemies()->Get(expected.id);
        ASSERT_NE(r, nullptr) << expected.id;
        // The order here has to match the order of the numbers in the table above, since the
        // vectors are compared place by place.
        const std::vector<int32_t> got = {r->id, r->number, r->bossFlag, r->reachPattern, r->alertPattern,
                                          r->callPattern, r->level, r->maxHitPoints, r->maxGauge, r->baseValueA,
                                          r->baseValueB, r->baseValueC, r->attack, r->defence, r->accuracy,
                                          r->evasion, r->criticalRate, r->resistance, r->criticalDamage,
                                          r->behaviourType, r->skillId1, r->skillLevel1, r->skillId2, r->skillLevel2,
                                          r->skillId3, r->skillLevel3, r->rewardPoints};
        EXPECT_EQ(got, expected.fields) << expected.id;
        // The extra parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into several macro arguments.
        EXPECT_EQ((std::vector<std::string>{Utf8(r->rewardKind1), Utf8(r->rewardKind2), Utf8(r->rewardKind3), Utf8(r->rewardKind4)}),
                  expected.kinds)
            << expected.id;
        EXPECT_EQ((std::vector<int32_t>{r->rewardChance1, r->rewardChance2, r->rewardChance3, r->rewardChance4}),
                  expected.chances)
            << expected.id;
        EXPECT_EQ((std::vector<int32_t>{r->rewardAmount1, r->rewardAmount2, r->rewardAmount3, r->rewardAmount4}),
                  expected.amounts)
            << expected.id;
        // The first and third key are the same in the six rows, so they are not part of the
        // expected rows.
        EXPECT_EQ(Utf8(r->rewardKey1), blank) << expected.id;
        EXPECT_EQ(Utf8(r->rewardKey3), common) << expected.id;
    }
    // The first row's bundle is that of levels 1-9, the last regular row's that of 183-200, which
    // the high-stage rows use too; the row's material is the material of its model.
    EXPECT_TRUE(Enemies()->Get(414001)->rewardKey4 == Enemies()->Get(414001)->modelKey);
    // 422122 is the first row of the High block.
    EXPECT_TRUE(Enemies()->Get(415808)->rewardKey2 == Enemies()->Get(422122)->rewardKey2);
    EXPECT_FALSE(Enemies()->Get(414001)->rewardKey2 == Enemies()->Get(415808)->rewardKey2);

    EnemyRecord* single = Enemies()->Get(422097);
    // The row comes after 1808 regular enemies, 200 bosses and 96 trio members, which makes it
    // number 2105.
    EXPECT_EQ(single->number, 2105);
    EXPECT_EQ((std::vector<int32_t>{single->reachPattern, single->alertPattern, single->callPattern, single->level}),
              (std::vector<int32_t>{3, 3, 3, 15}));
    EXPECT_EQ(single->rewardPoints, 0);
    EXPECT_EQ(single->rewardChance1, 300);
    EXPECT_EQ(single->rewardAmount1, 0);
    EXPECT_EQ(Utf8(single->rewardKey3), common);
    EXPECT_EQ(single->rewardAmount3, 1);
    EXPECT_EQ(single->rewardChance3, 0);

    // The split third skill entry: in use in neither row of a pair.
    EnemyRecord* a = Enemies()->Get(422844);
    EnemyRecord* b = Enemies()->Get(422845);
    EXPECT_EQ(a->number, 2852);
    EXPECT_EQ(b->number, 2853);
    EXPECT_EQ(a->level, 210);
    EXPECT_EQ(a->skillId3, 311338);
    EXPECT_EQ(a->skillLevel3, 0);
    EXPECT_EQ(b->skillId3, 0);
    EXPECT_NE(b->skillLevel3, 0);
    // The third entry of a has a skill without a level, that of b a level without a skill. Neither
    // counts, so an entry needs both to be usable.
    EXPECT_EQ(a->UsableSkillCount(), 2);
    EXPECT_EQ(b->UsableSkillCount(), 2);
    for (int32_t level = 0; level < 10; ++level)
    {
        // The rare block is laid out in groups of ten rows, so a step of 10 reaches the same place
        // in the next group.
        EXPECT_EQ(Enemies()->Get(422844 + 10 * level)->skillId3, 311338);
        EXPECT_EQ(Enemies()->Get(422845 + 10 * level)->skillId3, 0);
    }
}

TEST_F(EnemyTableTest, ReferencesResolveInTheTablesOfTheirKinds)
{
    const cv::Str coin = RowText(&MasterTexts::kKindCoinBonus), blank = RowText(&MasterTexts::kBlankKey);
    const cv::Str item = RowText(&MasterTexts::kKindItem), material = RowText(&MasterTexts::kKindMaterial);
    const cv::Str bundle = RowText(&MasterTexts::kKindEquipmentBox);
    const cv::Str drawEquipment = RowText(&MasterTexts::kKindEquipmentPool);
    const cv::Str drawMaterial = RowText(&MasterTexts::kKindMaterialBox);
    // One set per kind of key, in the order of the comment; the indexes below depend on it.
    std::set<std::string> keysOf[6];  // bundle, equipment draw, material draw, material, item, model
    std::set<int32_t> skills[3];
    std::map<std::string, std::string> materialOfModel;
    for (EnemyRecord* r : *Enemies()->GetAll())
    {
        const int32_t entries[3][2] = {{r->skillId1, r->skillLevel1}, {r->skillId2, r->skillLevel2},
                                       {r->skillId3, r->skillLevel3}};
        for (int32_t e = 0; e < 3; ++e)
        {
            // Skipped by id alone, because an unused entry may still have a level, as in row
            // 422845.
            if (entries[e][0] == 0)
                continue;
            skills[e].insert(entries[e][0]);
            EXPECT_NE(data->get_SkillTable()->Get(entries[e][0]), nullptr) << r->id;
            EXPECT_TRUE(entries[e][0] >= 310846 && entries[e][0] <= 312269) << r->id;
            // Level 0 is allowed even with a skill set, as row 422844 has it.
            EXPECT_TRUE(entries[e][1] >= 0 && entries[e][1] <= 9) << r->id;
        }
        EXPECT_TRUE(r->rewardKind1 == coin || r->rewardKind1 == blank) << r->id;
        EXPECT_TRUE(r->rewardKey1 == blank) << r->id;
        const cv::Str kinds[3] = {r->rewardKind2, r->rewardKind3, r->rewardKind4};
        const cv::Str keys[3] = {r->rewardKey2, r->rewardKey3, r->rewardKey4};
        // The first reward was settled above, so this covers the second to fourth. The kind
        // decides which table the key has to be found in, and a blank kind requires a blank key.
        for (int32_t k = 0; k < 3; ++k)
        {
            const cv::Str kind = kinds[k], key = keys[k];
            if (kind == blank)
            {
                EXPECT_TRUE(key == blank) << r->id;
            }
            else if (kind == bundle)
            {
                EXPECT_TRUE(data->get_ItemPoolTable()->IsValidPool(key)) << r->id << " " << Utf8(key);
                keysOf[0].insert(Utf8(key));
            }
            else if (kind == drawEquipment)
            {
                EXPECT_TRUE(data->get_EquipmentDropPoolTable()->IsValidPool(key)) << r->id << " " << Utf8(key);
                keysOf[1].insert(Utf8(key));
            }
            else if (kind == drawMaterial)
            {
                EXPECT_TRUE(data->get_MaterialPoolTable()->IsValidPool(key)) << r->id << " " << Utf8(key);
                keysOf[2].insert(Utf8(key));
            }
            else if (kind == material)
            {
                EXPECT_NE(data->get_MaterialTable()->FindByKey(key), nullptr) << r->id << " " << Utf8(key);
                keysOf[3].insert(Utf8(key));
            }
            else if (kind == item)
            {
                EXPECT_NE(data->get_ItemTable()->Find([&](ItemRecord* i) { return i->nameKey == key; }), nullptr)
                    << r->id;
                keysOf[4].insert(Utf8(key));
            }
            else
            {
                // A kind without a branch fails the test, so a new reward kind needs its own
                // lookup here.
                ADD_FAILURE() << r->id << " kind " << Utf8(kind);
            }
        }
        keysOf[5].insert(Utf8(r->modelKey));
        const Block block = BlockOf(r->id);
        if (block == Block::Main || block == Block::High)
        {
            // emplace leaves an existing entry alone, so the first row of a model sets its
            // material and later rows are compared with it, across both blocks.
            auto [at, added] = materialOfModel.emplace(Utf8(r->modelKey), Utf8(r->rewardKey4));
            EXPECT_EQ(at->second, Utf8(r->rewardKey4)) << r->id;
        }
    }
    // The exact counts pin the table's content; a change to the data that adds or drops a key has
    // to change them too.
    EXPECT_EQ(keysOf[0].size(), 22u);
    EXPECT_EQ(keysOf[1].size(), 23u);
    EXPECT_EQ(keysOf[2].size(), 52u);
    EXPECT_EQ(keysOf[3].size(), 73u);
    EXPECT_EQ(keysOf[4].size(), 1u);
    EXPECT_EQ(keysOf[5].size(), 105u);
    EXPECT_EQ(skills[0].size(), 63u);
    EXPECT_EQ(skills[1].size(), 38u);
    EXPECT_EQ(skills[2].size(), 22u);
    // The 72 regular models and their materials, one to one.
    ASSERT_EQ(materialOfModel.size(), 72u);
    std::set<std::string> materials;
    for (auto& [model, mat] : materialOfModel)
        materials.insert(mat);
    // The map gives one material per model; as many distinct materials as models means that no two
    // models share one.
    EXPECT_EQ(materials.size(), 72u);
    int32_t alsoMaterials = 0;
    for (const std::string& model : keysOf[5])
        alsoMaterials += data->get_MaterialTable()->FindByKey(cv::Str(model.c_str())) != nullptr;
    // Of the 105 model keys 82 are also material keys, so 23 models have no material of that name.
    EXPECT_EQ(alsoMaterials, 82);
    // The same 82 keys are the materials of growth-board nodes (SceneObjectTable).
    int32_t alsoNodes = 0;
    for (const std::string& model : keysOf[5])
    {
        const cv::Str key(model.c_str());
        const bool node = data->get_SceneObjectTable()->Find([&](SceneObjectRecord* n) { return n->materialKey == key; });
        // Checked in both directions: a key has a node exactly when it has a material.
        EXPECT_EQ(node, data->get_MaterialTable()->FindByKey(key) != nullptr) << model;
        alsoNodes += node;
    }
    EXPECT_EQ(alsoNodes, 82);

    // FindAll by a regular model key: rows of both regular blocks in row order, one material.
    const cv::Str model = Enemies()->Get(414001)->modelKey;
    cv::List<EnemyRecord*>* found = Enemies()->FindAll([&](EnemyRecord* r) { return r->modelKey == model; });
    // Stops the test on a short list, since the first and last items are read below.
    ASSERT_GT(found->get_Count(), 2);
    EXPECT_LE(found->get_Count(), 50);
    EXPECT_EQ(found->get_Item(0)->id, 414001);
    EXPECT_EQ(BlockOf(found->get_Item(found->get_Count() - 1)->id), Block::High);
    for (int32_t i = 1; i < found->get_Count(); ++i)
    {
        EXPECT_LT(found->get_Item(i - 1)->number, found->get_Item(i)->number);
        EXPECT_TRUE(found->get_Item(i)->rewardKey4 == Enemies()->Get(414001)->rewardKey4);
    }
    // Find gives the first match in row order, the same row that heads the FindAll list.
    EXPECT_EQ(Enemies()->Find([&](EnemyRecord* r) { return r->modelKey == model; })->id, 414001);
}

TEST_F(EnemyTableTest, JsonFormRoundTripsAndRefusesHostilePatches)
{
    const std::string first = Utf8(Enemies()->GetRecordJson(414001));
    EXPECT_EQ(first.find('\n'), std::string::npos);
    // rfind with position 0 tests the start of the text alone, so this is a prefix check.
    EXPECT_EQ(first.rfind(R"({"id":414001,"number":1,"bossFlag":0,"reachPattern":3,)", 0), 0u) << first;
    // 44 members, the nine texts where the record has them.
    int32_t members = 0, texts = 0;
    std::vector<std::string> textNames;
    for (size_t at = first.find('"'); at != std::string::npos;)
    {
        const size_t end = first.find('"', at + 1);
        const std::string name = first.substr(at + 1, end - at - 1);
        ++members;
        // After the closing quote of the name come the colon and then the value, so end + 2 is the
        // value's first character, and a quote there means a text.
        if (first[end + 2] == '"')
        {
            ++texts;
            textNames.push_back(name);
            // The inner find gives the closing quote of the value, the outer one the opening quote
            // of the next name. This relies on texts without escaped quotes; an empty text works,
            // as end + 3 is then its closing quote.
            at = first.find('"', first.find('"', end + 3) + 1);
        }
        else
        {
            at = first.find('"', end + 1);
        }
    }
    // 27 numbers up to rewardPoints, four chances, four amounts and nine texts make 44.
    EXPECT_EQ(members, 44);
    EXPECT_EQ(texts, 9);
    EXPECT_EQ(textNames, (std::vector<std::string>{"rewardKind1", "rewardKey1", "rewardKind2", "rewardKey2",
                                                    "rewardKind3", "rewardKey3", "rewardKind4", "rewardKey4",
                                                    "modelKey"}));

    const std::string all = Utf8(Enemies()->GetAllJson());
    Enemies()->Clear();
    EXPECT_EQ(Utf8(Enemies()->GetAllJson()), "[]");
    // The merge returns the number of rows it took. The equal JSON after it proves content and
    // order, and the lookup by id shows that rows can be found again after Clear.
    EXPECT_EQ(Enemies()->MergeAllJson(cv::Str(all.c_str())), 3042);
    EXPECT_EQ(Utf8(Enemies()->GetAllJson()), all);
    EXPECT_EQ(Enemies()->Get(420600)->maxHitPoints, 6952);

    // A text cut off in the middle, an id too large for 32 bits, a word in place of a number, and
    // a list that breaks off after one complete record.
    const char* hostile[] = {R"({"id":414001,"modelKey":"enemy_mo)", R"({"id":5000000000})",
                             R"({"id":414001,"level":"high"})", R"([{"id":414002,"attack":9},)"};
    for (const char* json : hostile)
    {
        if (json[0] == '[')
        {
            EXPECT_THROW(Enemies()->MergeAllJson(cv::Str(json)), JsonException*) << json;
        }
        else
        {
            EXPECT_THROW(Enemies()->MergeRecordJson(cv::Str(json)), JsonException*) << json;
        }
        // A failed merge has to leave the table as it was. The broken list is the hard case: its
        // first record could be read in full, yet its attack of 9 must not reach row 414002.
        EXPECT_EQ(Utf8(Enemies()->GetAllJson()), all) << json;
    }
    // A patch replaces a row in place.
    EXPECT_TRUE(Enemies()->MergeRecordJson(cv::Str(R"({"id":414001,"number":1,"level":2})")));
    // The patched row keeps index 0 and the count does not grow, so the patch neither moved the
    // row nor added one.
    EXPECT_EQ(Enemies()->GetAt(0)->level, 2);
    EXPECT_EQ(Enemies()->Count(), 3042);
}
// The pick pools: 221 rows in 202 pools, every target a boss, the exchanged pairs and the second
// rows of the pools of rows 10, 20, ... 200.
TEST_F(EnemyTableTest, PickPoolsNameBosses)
{
    EnemyPickPoolTable* picks = data->get_EnemyPickPoolTable();
    ASSERT_EQ(picks->Count(), 221);
    std::map<std::string, cv::ScannedVector<EnemyPickPoolRecord*>> pools;
    std::set<int32_t> targets;
    for (int32_t i = 0; i < picks->Count(); ++i)
    {
        EnemyPickPoolRecord* row = picks->GetAt(i);
        EXPECT_EQ(row->id, 425001 + i);
        EXPECT_EQ(row->GetNumber(), i + 1);
        // Rows are added in table order, so index 0 of a pool is its first row; the checks by
        // index below depend on that.
        pools[Utf8(row->poolKey)].push_back(row);
        targets.insert(row->enemyId);
        EnemyRecord* enemy = Enemies()->Get(row->enemyId);
        // Has to stop the test on null, since the next line reads the record.
        ASSERT_NE(enemy, nullptr) << row->id;
        EXPECT_EQ(enemy->bossFlag, 1) << row->id;
    }
    EXPECT_EQ(pools.size(), 202u);
    // The targets are 201 distinct enemies with the boss flag: the 200 of the run and 422117.
    EXPECT_EQ(targets.size(), 201u);
    int32_t twoRow = 0, full = 0;
    for (auto& [key, rows] : pools)
    {
        int32_t total = 0;
        for (EnemyPickPoolRecord* row : rows)
            total += row->weight;
        twoRow += rows.size() == 2;
        full += total == 10000;
    }
    // 202 pools with 221 rows and 19 pools of two leave one row for each of the others.
    EXPECT_EQ(twoRow, 19);
    // The one pool that does not reach 10000 is that of row 150, which has a single row of weight
    // 5000.
    EXPECT_EQ(full, 201);
    // Row n opens the pool of the level-n boss, except in the exchanged pairs.
    const std::pair<int32_t, int32_t> kExchanged[] = {{8, 9},   {13, 14}, {18, 19}, {24, 25}, {28, 29},
                                                      {31, 32}, {35, 36}, {39, 40}, {41, 42}, {46, 47},
                                                      {49, 50}, {51, 52}, {56, 57}};
    std::map<int32_t, int32_t> expected;
    for (int32_t n = 1; n <= 200; ++n)
        expected[n] = 420500 + n;
    // The swap crosses the two enemies of a pair, so row 39 expects 420540 and row 40 expects
    // 420539.
    for (auto [a, b] : kExchanged)
        std::swap(expected[a], expected[b]);
    for (auto [n, enemy] : expected)
        EXPECT_EQ(picks->GetByNumber(n)->enemyId, enemy) << n;
    const cv::ScannedVector<EnemyPickPoolRecord*>& forty = pools.at(Utf8(picks->GetByNumber(40)->poolKey));
    ASSERT_EQ(forty.size(), 2u);
    EXPECT_EQ(forty[0]->enemyId, 420539);
    EXPECT_EQ(forty[1]->enemyId, 420539);
    // Row 50 itself names 420549 through the exchange, and the second row of its pool brings in
    // 420550. In the pool of row 40 both rows name 420539.
    EXPECT_EQ(pools.at(Utf8(picks->GetByNumber(50)->poolKey))[1]->enemyId, 420550);
    EXPECT_EQ(pools.at(Utf8(picks->GetByNumber(150)->poolKey)).size(), 1u);
    EXPECT_EQ(picks->GetByNumber(150)->weight, 5000);
    EXPECT_EQ(picks->GetByNumber(201)->enemyId, 422117);
    EXPECT_EQ(picks->GetByNumber(202)->enemyId, 422117);
}

// The spawn pools: 3,119 rows in 594 pools, no target a boss, the main block over the regular
// enemies in number order, the 82-row pools of the high stages and the entry catalogue's keys.
TEST_F(EnemyTableTest, SpawnPoolsNameNoBossAndCoverTheCatalogue)
{
    EnemySpawnPoolTable* spawns = data->get_EnemySpawnPoolTable();
    ASSERT_EQ(spawns->Count(), 3119);
    std::map<std::string, cv::ScannedVector<EnemySpawnPoolRecord*>> pools;
    std::set<int32_t> targets;
    for (int32_t i = 0; i < spawns->Count(); ++i)
    {
        EnemySpawnPoolRecord* row = spawns->GetAt(i);
        EXPECT_EQ(row->id, 405001 + i);
        EXPECT_EQ(row->GetNumber(), i + 1);
        EXPECT_GT(row->poolKey.Length(), 0);
        pools[Utf8(row->poolKey)].push_back(row);
        targets.insert(row->enemyId);
        EnemyRecord* enemy = Enemies()->Get(row->enemyId);
        ASSERT_NE(enemy, nullptr) << row->id;
        EXPECT_EQ(enemy->bossFlag, 0) << row->id;
        if (i < 1808)
        {
            // The first 1808 rows run through the main block one by one, from 414001 to 415808.
            EXPECT_EQ(row->enemyId, 414001 + i);
        }
    }
    EXPECT_EQ(pools.size(), 594u);
    EXPECT_EQ(targets.size(), 2817u);
    // Two tallies over the pools: how many have a given number of rows, and how many have a given
    // total weight.
    std::map<int32_t, int32_t> bySize, byTotal;
    for (auto& [key, rows] : pools)
    {
        int32_t total = 0;
        for (EnemySpawnPoolRecord* row : rows)
            total += row->weight;
        ++bySize[int32_t(rows.size())];
        ++byTotal[total];
    }
    EXPECT_EQ(bySize, (std::map<int32_t, int32_t>{{1, 361}, {2, 2}, {5, 24}, {6, 53}, {7, 40}, {8, 28}, {10, 40},
                                                  {13, 8}, {14, 12}, {20, 16}, {82, 10}}));
    // Totals range from 9000 to 10400, so a draw from these pools cannot assume that the weights
    // add up to 10000.
    EXPECT_EQ(byTotal, (std::map<int32_t, int32_t>{{10000, 453}, {10400, 8}, {9960, 32}, {9900, 16}, {9800, 52},
                                                   {9600, 28}, {9000, 5}}));
    // An 82-row pool: the 72 regular and the 10 rare enemies of one high level, 90 % and 10 %.
    const cv::ScannedVector<EnemySpawnPoolRecord*>& high = pools.at(Utf8(spawns->GetByNumber(2178)->poolKey));
    ASSERT_EQ(high.size(), 82u);
    for (size_t k = 0; k < high.size(); ++k)
    {
        EXPECT_EQ(Enemies()->Get(high[k]->enemyId)->level, 210);
        // 72 * 125 = 9000 and 10 * 100 = 1000, so the pool totals 10000.
        EXPECT_EQ(high[k]->weight, k < 72 ? 125 : 100);
        EXPECT_EQ(BlockOf(high[k]->enemyId), k < 72 ? Block::High : Block::Rare);
    }
    EXPECT_EQ(spawns->GetByNumber(1910)->enemyId, 414077);
    // The last row ahead of the first 82-row pool names 415808, already the target of row 1808: an
    // enemy may stand in several rows.
    EXPECT_EQ(spawns->GetByNumber(2177)->enemyId, 415808);
    // Every pool the entry catalogue names holds rows: its counted and its single-draw pools.
    for (EntryCatalogRecord* entry : *data->get_EntryCatalogTable()->GetAll())
    {
        // count is 0 or 1 for a map, which serves as the condition.
        EXPECT_TRUE(pools.count(Utf8(entry->enemyPoolKey))) << entry->id << " " << Utf8(entry->enemyPoolKey);
        EXPECT_TRUE(pools.count(Utf8(entry->bossPoolKey))) << entry->id << " " << Utf8(entry->bossPoolKey);
    }
    // No enemy is a target of both pool tables; 24 enemies are named by neither (the battle's test
    // enemy kind among them).
    std::set<int32_t> named = targets;
    for (EnemyPickPoolRecord* row : *data->get_EnemyPickPoolTable()->GetAll())
    {
        EXPECT_EQ(targets.count(row->enemyId), 0u) << row->id;
        named.insert(row->enemyId);
    }
    // 3042 enemies less 2817 spawn targets and 201 pick targets leave 24; the subtraction works
    // because the two sets do not overlap.
    EXPECT_EQ(Enemies()->Count() - int32_t(named.size()), 24);
}

}  // namespace
