// The stage tables after the registry's start: the own stages and the merged extra stages, the
// extra stage tables and pools, the stage objects and maps with their pools (rules over every row
// and the telling rows), the references into the other tables, the stage draws (edge cases and a
// chi-square test over seeded draws) and the patches that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Stages/StageDraws.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Common/Tests/MasterTableChecks.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Short access to the stage table and two id lists, so that a test can compare a whole query
// result, order included, with a run of ids.
class StageTablesTest : public GameTests::MasterDataTest
{
protected:
    StageTable* Stages() { return data->get_StageTable(); }
    // Keeps the order of the list, so comparing the result checks the order of the rows as well as
    // their presence.
    std::vector<int32_t> Ids(cv::List<StageRecord*>* rows)
    {
        std::vector<int32_t> ids;
        for (StageRecord* r : *rows)
            ids.push_back(r->id);
        return ids;
    }
    // Both ends are included: Run(400001, 400003) gives three ids. A last below first gives an
    // empty list.
    std::vector<int32_t> Run(int32_t first, int32_t last)
    {
        std::vector<int32_t> ids;
        for (int32_t id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }
};

// Checks each table's count and the rule that id is base plus number, then the exact order in
// which the registry has put together the stage table from its three sources.
TEST_F(StageTablesTest, TablesHoldTheirRowsUnderIdsFromTheirNumbers)
{
    struct Case
    {
        const char* table;
        int32_t count, base;
    };
    const Case cases[] = {
        {"StageRecordA", 268, 430000},       {"StageRecordB", 8, 600000},         {"StageExtraPoolRecord", 120, 435000},
        {"StageObjectRecord", 580, 403000},  {"StageObjectPoolRecord", 641, 404000}, {"StageMapRecord", 98, 401000},
        {"StageMapPoolRecord", 764, 402000},
    };
    // Table B counts from 10001, so its first id is 600000 + 10001 = 610001. The other tables
    // start at number 1, as in 430000 + 1 = 430001.
    for (const Case& c : cases)
        GameTests::ExpectIdsFromNumbers(data->GetTableByName(cv::Str(c.table)), c.table, c.count, c.base,
                                        c.base == 600000 ? 10001 : 1);

    // The stage table: its own 248 rows, then the 8 of table B, then the 268 of table A.
    ASSERT_EQ(Stages()->Count(), 524);
    std::vector<int32_t> order = Run(400001, 400003);
    // Gaps are skipped by asking the table itself, so this loop alone would not notice a lost row.
    // The size of 148 checked next does: 3 stages of area 1 and 145 after them.
    for (int32_t id : Run(400004, 400173))
        if (Stages()->Get(id) != nullptr)
            order.push_back(id);
    ASSERT_EQ(order.size(), 148u);
    // Table B's 610001 to 610008 come before table A's 430001, although their ids are higher. The
    // list keeps the order of merging, not of ids, and 148 + 100 + 8 + 268 makes the 524 above.
    for (const auto& run : {Run(400500, 400599), Run(610001, 610008), Run(430001, 430268)})
        order.insert(order.end(), run.begin(), run.end());
    EXPECT_EQ(Ids(Stages()->GetAll()), order);
    EXPECT_EQ(Stages()->Get(400025), nullptr) << "a gap between two stages of area 6";
    EXPECT_EQ(Stages()->Get(400599)->positionInArea, 100);
    // Stages 400001 and 430001 both carry number 1, and the earlier row wins. Number 25 has no own
    // stage, as 400025 is a gap, so the lookup reaches 430025.
    EXPECT_EQ(Stages()->GetByNumber(1)->id, 400001) << "own rows come first for a shared number";
    EXPECT_EQ(Stages()->GetByNumber(25)->id, 430025) << "a number no own row carries";
    // An id without a row gives an empty text rather than an exception; the own ids jump from
    // 400173 to 400500.
    EXPECT_EQ(Utf8(Stages()->GetRecordJson(400174)), "");
}

// Area 0 gathers the whole of table A, and area 21, which no stage names, gives an empty list.
// Areas 6 and 10 show that the ids of an area need not be consecutive.
TEST_F(StageTablesTest, FindAllByAreaGivesTheStagesOfTheAreaInIdOrder)
{
    struct Case
    {
        int32_t area;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {1, Run(400001, 400003)},
        {6, {400024, 400027, 400028, 400032, 400033}},
        {10, {400064, 400066, 400069, 400071, 400073}},
        {20, Run(400164, 400173)},
        {100, Run(400500, 400599)},
        {0, Run(430001, 430268)},
        {1001, Run(610001, 610004)},
        {1002, {610005, 610006}},
        {2002, {610008}},
        {21, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ids(Stages()->FindAll([&](StageRecord* r) { return r->areaNumber == c.area; })), c.ids) << c.area;
}

// Walks the own stages once to check each row and to group them by area, then checks each area as
// a sequence. The second half relies on the groups keeping table order.
TEST_F(StageTablesTest, OwnStagesFollowTheRulesOfTheirAreas)
{
    std::map<int32_t, cv::ScannedVector<StageRecord*>> areas;
    std::set<std::string> keys[9];  // map, object, spawn, pick, rule, cost, reward 1-3
    int32_t small = 0, smallAt35 = 0;
    for (StageRecord* r : *Stages()->GetAll())
    {
        // Leaves out both merged sources at once, since table A starts at 430001 and table B at
        // 610001.
        if (r->id >= 430000)
            continue;
        EXPECT_EQ(r->id, 400000 + r->no);
        EXPECT_LE(r->objectCountMin, r->objectCountMax) << r->id;
        EXPECT_LE(r->enemyCountMin, r->enemyCountMax) << r->id;
        areas[r->areaNumber].push_back(r);
        // The order here is the order of the column names above and of the distinct counts further
        // down; the three have to change together.
        const cv::Str texts[9] = {r->mapPoolKey, r->objectPoolKey, r->spawnPoolKey, r->pickPoolKey, r->ruleKey,
                                  r->costGroupKey, r->rewardKey1, r->rewardKey2, r->rewardKey3};
        for (int32_t k = 0; k < 9; ++k)
            keys[k].insert(Utf8(texts[k]));
        // Area 100 has its own reward and size rules, checked at the end. Its keys have already
        // gone into the sets by now, so the distinct counts include them.
        if (r->areaNumber == 100)
            continue;
        EXPECT_EQ(r->rewardKind1, RowText(&MasterTexts::kKindEquipmentBox)) << r->id;
        EXPECT_EQ(r->rewardKind2, RowText(&MasterTexts::kKindEquipmentPool)) << r->id;
        EXPECT_EQ(r->rewardKind3, RowText(&MasterTexts::kKindMaterialBox)) << r->id;
        // In areas 1 to 20 a stage of 2 to 3 objects and one of 4 scene pieces are the same thing,
        // checked in both directions.
        const bool isSmall = r->objectCountMin == 2 && r->objectCountMax == 3;
        EXPECT_EQ(isSmall, r->scenePieceCount == 4) << r->id;
        small += isSmall;
        smallAt35 += isSmall && r->pickChance == 35;
        // Among the full-sized stages of areas 1 to 20 only the very first has no chance of an
        // extra enemy.
        if (!isSmall && r->pickChance == 0)
        {
            EXPECT_EQ(r->id, 400001);
        }
    }
    EXPECT_EQ(small, 27);
    EXPECT_EQ(smallAt35, 2) << "400002 and 400005";
    const size_t distinct[9] = {150, 20, 158, 148, 20, 1, 21, 22, 21};  // with area 100's empty reward keys
    for (int32_t k = 0; k < 9; ++k)
        EXPECT_EQ(keys[k].size(), distinct[k]) << "column " << k;

    ASSERT_EQ(areas.size(), 21u);
    for (auto& [area, rows] : areas)
    {
        // Area 1 has 3 stages, areas 2 to 10 have 5 each, areas 11 to 20 have 10 each and area 100
        // has 100: 3 + 45 + 100 + 100 = 248 own stages.
        const size_t expected = area == 1 ? 3 : area <= 10 ? 5 : area <= 20 ? 10 : 100;
        ASSERT_EQ(rows.size(), expected) << area;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ(rows[i]->positionInArea, static_cast<int32_t>(i + 1)) << rows[i]->id;
            EXPECT_EQ(Utf8(rows[i]->ruleKey), Utf8(rows.back()->ruleKey)) << rows[i]->id;
            EXPECT_EQ(Utf8(rows[i]->costGroupKey), Utf8(rows[0]->costGroupKey));
            // Areas 6 to 10 are left out because their ids have gaps: area 6 goes from 400024 to
            // 400027.
            if (i > 0 && (area < 6 || area > 10))
            {
                EXPECT_EQ(rows[i]->id, rows[i - 1]->id + 1) << "the stages of an area are consecutive";
            }
        }
        StageRecord* last = rows.back();
        EXPECT_EQ(last->stageChance, 0) << area;
        // Area 1 ends with a chance of 35, checked below, and area 100 has none at all, so the
        // rule for the last stage holds for areas 2 to 20.
        if (area >= 2 && area <= 20)
        {
            EXPECT_EQ(last->pickChance, 100) << area;
            EXPECT_EQ(last->objectCountMin, 10) << area;
            EXPECT_EQ(last->objectCountMax, 11) << area;
        }
    }
    EXPECT_EQ(areas[1].back()->pickChance, 35);
    EXPECT_EQ(Utf8(areas[100][0]->ruleKey), Utf8(areas[20][0]->ruleKey));
    EXPECT_EQ(Utf8(areas[100][0]->objectPoolKey), Utf8(areas[20][0]->objectPoolKey));
    EXPECT_EQ(Utf8(areas[100][0]->pickPoolKey), Utf8(Stages()->Get(400173)->pickPoolKey));
    // Area 100: the spawn pool changes every ten positions; two map pools by shape.
    for (StageRecord* r : areas[100])
    {
        // The integer division finds the first stage of the same ten: position 37 gives (37 - 1) /
        // 10 * 10 = 30, and index 30 is position 31.
        EXPECT_EQ(Utf8(r->spawnPoolKey), Utf8(areas[100][(r->positionInArea - 1) / 10 * 10]->spawnPoolKey)) << r->id;
        const bool isSmall = r->scenePieceCount == 5;
        // Stage 0 of the area is a small one and stage 1 a large one, so they stand for the two
        // map pools. Small means 5 scene pieces here, not 4 as in the other areas.
        EXPECT_EQ(Utf8(r->mapPoolKey), Utf8(isSmall ? areas[100][0]->mapPoolKey : areas[100][1]->mapPoolKey)) << r->id;
        EXPECT_EQ(isSmall, r->objectCountMin == 3 && r->objectCountMax == 5) << r->id;
        EXPECT_EQ(r->pickChance, 0);
        // The joined text is empty only if both parts are, so one check covers the kind and the
        // key.
        EXPECT_EQ(Utf8(r->rewardKind1) + Utf8(r->rewardKey3), "");
        EXPECT_EQ(r->rewardAmount2, 1);
    }
    // Indexes 9 and 10 are positions 10 and 11, the last of one ten and the first of the next.
    // Without this check a single pool for the whole area would pass the loop above.
    EXPECT_NE(Utf8(areas[100][9]->spawnPoolKey), Utf8(areas[100][10]->spawnPoolKey));
}

// Spells out a few stages from each source in figures, then compares reward and pool keys between
// stages instead of writing them out.
TEST_F(StageTablesTest, TellingStagesFieldByField)
{
    struct Case
    {
        // The order of these fields is repeated in the got and want arrays below, and the field
        // index in a failure message counts along it from 0.
        int32_t id, objMin, objMax, pickChance, enemyMin, enemyMax, stageChance, area, position, pieces;
        const char* json;  // the whole record, or empty
    };
    const Case cases[] = {
        {400001, 6, 7, 0, 16, 18, 0, 1, 1, 14,
         R"({"id":400001,"no":1,"mapPoolKey":"map_pool_001","objectPoolKey":"object_pool_grade_01",)"
         R"("objectCountMin":6,"objectCountMax":7,"spawnPoolKey":"spawn_main_001","pickPoolKey":"enemy_pick_001",)"
         R"("pickChance":0,"enemyCountMin":16,"enemyCountMax":18,"stageChance":0,"ruleKey":"stage_rule_01",)"
         R"("areaNumber":1,"positionInArea":1,"costGroupKey":"stage_cost_common","scenePieceCount":14,)"
         R"("rewardKind1":"equipment_box","rewardKey1":"item_pool_01","rewardAmount1":1,)"
         R"("rewardKind2":"equipment_pool","rewardKey2":"drop_pool_01","rewardAmount2":1,)"
         R"("rewardKind3":"material_box","rewardKey3":"material_pool_225085","rewardAmount3":1})"},
        {400002, 2, 3, 35, 8, 10, 0, 1, 2, 4, ""},
        {400006, 9, 10, 35, 30, 34, 25, 2, 3, 18, ""},
        {400008, 10, 11, 100, 38, 42, 0, 2, 5, 24, ""},
        {400173, 10, 11, 100, 52, 61, 0, 20, 10, 28, ""},
        {400500, 3, 5, 0, 12, 15, 0, 100, 1, 5, ""},
        {400501, 8, 11, 0, 25, 30, 0, 100, 2, 25, ""},
        {610003, 0, 0, 100, 3, 3, 0, 1001, 3, 0, ""},
        {610006, 2, 2, 0, 15, 15, 0, 1002, 2, 0, ""},
        {430001, 1, 1, 0, 3, 6, 0, 0, 0, 0, ""},
        {430014, 1, 1, 0, 3, 6, 0, 0, 0, 0, ""},
        {430015, 1, 1, 0, 4, 8, 0, 0, 0, 0, ""},
        {430068, 1, 1, 0, 8, 12, 0, 0, 0, 0, ""},
        {430268, 1, 1, 0, 16, 20, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        StageRecord* r = Stages()->Get(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        const int32_t got[] = {r->objectCountMin, r->objectCountMax, r->pickChance, r->enemyCountMin,
                               r->enemyCountMax, r->stageChance, r->areaNumber, r->positionInArea, r->scenePieceCount};
        const int32_t want[] = {c.objMin, c.objMax, c.pickChance, c.enemyMin, c.enemyMax, c.stageChance,
                                c.area, c.position, c.pieces};
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], want[i]) << c.id << " field " << i;
        if (*c.json)
        {
            // The text is compared character by character, so the order of the members and the
            // absence of spaces are part of what is pinned.
            EXPECT_EQ(Utf8(Stages()->GetRecordJson(c.id)), c.json);
        }
    }
    StageRecord* first = Stages()->Get(400001);
    EXPECT_EQ(Utf8(Stages()->Get(400002)->rewardKey1), Utf8(first->rewardKey1)) << "one reward key an area";
    EXPECT_NE(Utf8(Stages()->Get(400006)->rewardKey1), Utf8(first->rewardKey1));
    EXPECT_EQ(Utf8(Stages()->Get(400006)->objectPoolKey), Utf8(first->objectPoolKey)) << "areas 1 and 2 share a pool";
    EXPECT_NE(Utf8(Stages()->Get(400024)->rewardKey2), Utf8(Stages()->Get(400032)->rewardKey2)) << "area 6's two keys";
    EXPECT_EQ(Utf8(Stages()->Get(400028)->rewardKey2), Utf8(Stages()->Get(400024)->rewardKey2));
    // The merged extra stages: amounts converted to 0, kinds and keys the text "0".
    for (int32_t id : {610001, 430268})
    {
        StageRecord* r = Stages()->Get(id);
        EXPECT_EQ(r->rewardAmount1 + r->rewardAmount2 + r->rewardAmount3, 0) << id;
        // Three texts of "0" joined give "000". These are texts and not numbers, so they stay "0"
        // where the amounts became the number 0.
        EXPECT_EQ(Utf8(r->rewardKind1) + Utf8(r->rewardKey2) + Utf8(r->rewardKind3), "000") << id;
        EXPECT_EQ(Utf8(r->ruleKey), Utf8(first->ruleKey)) << id;
    }
}

// Follows the special stages from one to the next, then the pools of extra stages, and last the
// object pool that each extra stage names.
TEST_F(StageTablesTest, ExtraTablesAndTheNextSpecialStage)
{
    StageExtraTableB* b = data->get_StageExtraTableB();
    struct Case
    {
        int32_t id, area, position, next;  // next: the stage after it (0: the last of its area)
    };
    const Case cases[] = {{610001, 1001, 1, 610002}, {610002, 1001, 2, 610003}, {610003, 1001, 3, 610004},
                          {610004, 1001, 4, 0},      {610005, 1002, 1, 610006}, {610006, 1002, 2, 0},
                          {610007, 2001, 1, 0},      {610008, 2002, 1, 0}};
    for (const Case& c : cases)
    {
        StageRecordB* r = b->Get(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->areaNumber, c.area);
        EXPECT_EQ(r->positionInArea, c.position);
        EXPECT_EQ(Utf8(r->rewardAmountText2), "0");
        StageRecordB* following = b->GetByNumber(r->no + 1);
        // The next stage is the one with the following number, if it lies in the same area. 10004
        // is followed by 10005, but that one belongs to area 1002, so 610004 is a last stage;
        // 10009 has no row, so 610008 is one too.
        EXPECT_EQ(following != nullptr && following->areaNumber == r->areaNumber ? following->id : 0, c.next) << c.id;
    }
    EXPECT_EQ(b->GetByNumber(10005)->id, 610005);
    EXPECT_EQ(b->GetByNumber(10009), nullptr);

    StageExtraPoolTable* pools = data->get_StageExtraPoolTable();
    std::map<std::string, std::vector<int32_t>> byKey;
    for (StageExtraPoolRecord* r : *pools->GetAll())
    {
        EXPECT_EQ(r->weight, 1000);
        // Row k of the pool table names stage 430000 + k. With 120 rows the pools end at 430120,
        // although table A goes on to 430268.
        EXPECT_EQ(r->stageId, 430000 + r->no);
        EXPECT_NE(data->get_StageExtraTableA()->Get(r->stageId), nullptr);
        byKey[Utf8(r->poolKey)].push_back(r->stageId);
    }
    ASSERT_EQ(byKey.size(), 20u);
    // Twenty pools of six stages account for all 120 rows, so the second pool begins at row 7,
    // which is 435007.
    for (auto& [key, stages] : byKey)
        EXPECT_EQ(stages.size(), 6u) << key;
    EXPECT_EQ(byKey[Utf8(pools->Get(435007)->poolKey)], Run(430007, 430012)) << "the pool of area 2";
    EXPECT_EQ(Utf8(pools->Get(435120)->poolKey), Utf8(pools->Get(435115)->poolKey));
    EXPECT_NE(Utf8(pools->Get(435006)->poolKey), Utf8(pools->Get(435007)->poolKey));
    // Extra stage k's single object pool gives its material object 403289 + k.
    for (int32_t k : {1, 120, 121, 268})
    {
        // The samples are both ends of table A and the two stages around the end of the extra
        // pools. Stage 430001 leads to object 403290 and stage 430268 to 403557.
        StageRecord* r = Stages()->Get(430000 + k);
        auto* rows = data->get_StageObjectPoolTable()->FindAll(
            [&](StageObjectPoolRecord* p) { return p->poolKey == r->objectPoolKey; });
        ASSERT_EQ(rows->get_Count(), 1) << k;
        EXPECT_EQ(rows->get_Item(0)->objectId, 403289 + k);
    }
}

// Checks the objects' amounts against formulas by block and grade, then sums the pools' weights by
// object and compares them with fixed figures.
TEST_F(StageTablesTest, ObjectsFollowTheirBlocksAndPoolsTheirGrades)
{
    StageObjectTable* objects = data->get_StageObjectTable();
    const cv::Str blank = RowText(&MasterTexts::kBlankKey);
    int32_t rich = 0, blanks = 0;
    std::set<std::string> types, prefabs, kinds, rewards;
    for (StageObjectRecord* r : *objects->GetAll())
    {
        // flag2 marks the rich object of a pair. The graded blocks below account for 7 * 20 = 140
        // of the 161.
        rich += r->flag2;
        blanks += r->key4 == blank;
        types.insert(Utf8(r->key1));
        prefabs.insert(Utf8(r->key2));
        kinds.insert(Utf8(r->key3));
        rewards.insert(Utf8(r->key4));
        EXPECT_TRUE(r->value1 >= 0 && r->value1 <= 1000) << r->id;
        EXPECT_EQ(r->flag1, r->id == 403286 ? 1 : 0) << r->id;
    }
    EXPECT_EQ(rich, 161);
    EXPECT_EQ(blanks, 206);
    EXPECT_EQ(types.size(), 75u);
    EXPECT_EQ(prefabs.size(), 20u);
    EXPECT_EQ(kinds.size(), 12u);
    EXPECT_EQ(rewards.size(), 96u);
    // The graded blocks: grade g's pair at 40(b - 1) + 2g - 1 and the next id, amounts by rule.
    for (int32_t b = 1; b <= 7; ++b)
        for (int32_t g = 1; g <= 20; ++g)
        {
            // q is the band of five grades, from 0 to 3, and s the step within it, from 1 to 5.
            // Grade 13 has q = 2 and s = 3, so in block 7 its pair is worth 105 * 4 = 420 and 105
            // * 5 = 525.
            const int32_t q = (g - 1) / 5, s = (g - 1) % 5 + 1;
            const int32_t normal[] = {1, 1, 1, 35, 50, 175 + 25 * g, (75 + 15 * q) * (s + 1)};
            const int32_t richer[] = {1, 2, 1, 45, 65, 375 + 25 * g, (75 + 15 * q) * (s + 2)};
            // Each grade takes two ids, so a block spans 40. Block 1 grade 1 is 403001 and block 7
            // grade 20 is 403279, with the rich object on the id after it.
            StageObjectRecord* n = objects->Get(403000 + 40 * (b - 1) + 2 * g - 1);
            StageObjectRecord* r = objects->Get(n->id + 1);
            EXPECT_EQ(n->value1, normal[b - 1]) << n->id;
            EXPECT_EQ(r->value1, richer[b - 1]) << r->id;
            // Checks both flags at once: the result is 1 only if the normal object has 0 and the
            // rich one has 1.
            EXPECT_EQ(n->flag2 * 10 + r->flag2, 1) << n->id;
            EXPECT_EQ(Utf8(n->key1), Utf8(objects->Get(403000 + 40 * (b - 1) + 1)->key1)) << n->id;
            EXPECT_NE(Utf8(n->key2), Utf8(r->key2)) << n->id;
            // Five grades further on is ten ids further on. Grades 16 to 20 are the last band and
            // have no next one to compare with.
            if (b == 3 && g <= 15)
            {
                EXPECT_EQ(Utf8(r->key4), Utf8(objects->Get(n->id + 10)->key4)) << "a rich object pays the next band";
            }
        }
    // Written-out results that hold the formulas in place: 403202 is block 6 grade 1 with 375 + 25
    // = 400, and 403280 is block 7 grade 20 with 120 * 7 = 840.
    EXPECT_EQ(objects->Get(403202)->value1, 400);
    EXPECT_EQ(objects->Get(403280)->value1, 840);
    EXPECT_EQ(objects->Get(403132)->value1, 45);
    EXPECT_EQ(objects->Find([](StageObjectRecord* r) { return r->key3 == RowText(&MasterTexts::kKindGem); })->id,
              403558);

    // The pools: graded pool g holds its grade of every block, then 403288, 403289, 403558 and,
    // apart, the rich equipment object; pool 21 and the single pools.
    StageObjectPoolTable* pools = data->get_StageObjectPoolTable();
    // Finds the pool through any one of its rows and adds up the weights by object, as one object
    // may fill several rows. Searching the whole table by key also catches rows that stand apart
    // from the rest of their pool.
    auto poolOf = [&](int32_t number) {
        cv::Str key = pools->GetByNumber(number)->poolKey;
        std::map<int32_t, int32_t> weights;
        for (StageObjectPoolRecord* r : *pools->FindAll([&](StageObjectPoolRecord* p) { return p->poolKey == key; }))
            weights[r->objectId] += r->weight;
        return weights;
    };
    struct Case
    {
        int32_t number;  // a row of the pool
        size_t size;
        std::vector<std::pair<int32_t, int32_t>> weights;  // object, weight summed over its rows
    };
    // 17 * 15 + 1 = 256 is a row of the pool for grade 16, whose objects 403151 and 403191 are
    // that grade in blocks 4 and 5. Twenty runs of 17 rows end at 340, so pool 21 starts at 341.
    const Case cases[] = {
        {1, 18, {{403201, 6000}, {403081, 5000}, {403559, 10}, {403001, 2000}, {403288, 2000}, {403558, 490}}},
        {17 * 15 + 1, 18, {{403288, 2400}, {403151, 1350}, {403191, 1350}, {403574, 10}}},
        {341, 6, {{403162, 900}, {403121, 3600}, {403289, 200}}},
        {617, 1, {{403287, 10000}}},
        {619, 1, {{403132, 10000}}},
        {641, 1, {{403580, 10000}}},
    };
    for (const Case& c : cases)
    {
        const std::map<int32_t, int32_t> weights = poolOf(c.number);
        EXPECT_EQ(weights.size(), c.size) << c.number;
        int32_t total = 0;
        for (auto& [object, weight] : weights)
            total += weight;
        // Eighteen objects mark a graded pool, whose weights add up to 20000; the others add up to
        // 10000. A weight is therefore not a share until it is divided by its own pool's total.
        EXPECT_EQ(total, c.size == 18 ? 20000 : 10000) << c.number;
        // An object missing from the pool shows up as -1, which cannot be mistaken for one of the
        // expected weights.
        for (auto& [object, weight] : c.weights)
            EXPECT_EQ(weights.count(object) ? weights.at(object) : -1, weight) << c.number << " " << object;
    }
    for (int32_t id = 403281; id <= 403285; ++id)
        EXPECT_EQ(pools->Find([&](StageObjectPoolRecord* r) { return r->objectId == id; }), nullptr) << id;
}

// Cuts the map pool table into its pools in table order and then speaks of them by index, so the
// figures below depend on no row moving between pools.
TEST_F(StageTablesTest, MapsAndTheLayoutOfTheirPools)
{
    StageMapTable* maps = data->get_StageMapTable();
    std::set<std::string> keys;
    for (StageMapRecord* r : *maps->GetAll())
    {
        keys.insert(Utf8(r->mapKey));
        // The distance is 34 for all maps but three, which are named here by id.
        const int32_t fog = r->id == 401002 ? 44 : r->id == 401005 ? 37 : r->id == 401007 ? 40 : 34;
        EXPECT_EQ(r->fogEndDistance, fog) << r->id;
    }
    // As many different keys as there are rows, so each map key is unique.
    EXPECT_EQ(keys.size(), 98u);
    EXPECT_EQ(keys.count(""), 0u);
    // The maps of the special stages 610001-610006 are scenes of the scenario steps.
    for (int32_t id = 401081; id <= 401086; ++id)
    {
        cv::Str key = maps->Get(id)->mapKey;
        EXPECT_NE(data->get_ScenarioStepTable()->Find([&](ScenarioStepRecord* r) { return r->sceneKey == key; }),
                  nullptr)
            << id;
    }
    EXPECT_EQ(maps->Find([](StageMapRecord* r) { return r->mapKey == cv::Str("no_such_map"); }), nullptr);

    StageMapPoolTable* pools = data->get_StageMapPoolTable();
    std::vector<cv::ScannedVector<StageMapPoolRecord*>> layout;
    std::map<int32_t, int32_t> targets;
    for (StageMapPoolRecord* r : *pools->GetAll())
    {
        // A new pool starts wherever the key differs from the row before. A pool whose rows were
        // split would be counted twice and break the total of 213. The test for empty has to come
        // first, as back() needs an element.
        if (layout.empty() || !(layout.back().back()->poolKey == r->poolKey))
            layout.emplace_back();
        layout.back().push_back(r);
        ++targets[r->mapId];
        EXPECT_NE(maps->Get(r->mapId), nullptr) << r->id;
    }
    ASSERT_EQ(layout.size(), 213u) << "the rows of a pool are consecutive";
    EXPECT_EQ(targets.size(), 98u);
    EXPECT_EQ(targets[401043], 14);
    for (auto& [map, count] : targets)
        if (map != 401043)
        {
            EXPECT_LT(count, 14) << map;
        }
    // Sections 2-4 repeat section 1 position by position, but for the first.
    for (int32_t s = 1; s < 4; ++s)
        for (int32_t p = 1; p < 50; ++p)
        {
            // Sections are 50 pools long: for s = 2 and p = 10, pool 10 is compared with pool 110.
            // Position 0 is left out because pool 0 has two extra rows of weight 0 that pool 50
            // lacks.
            const auto& a = layout[p];
            const auto& b = layout[50 * s + p];
            // Stops the test on a difference in size, since the loop below indexes both pools with
            // the same i.
            ASSERT_EQ(a.size(), b.size()) << s << " " << p;
            for (size_t i = 0; i < a.size(); ++i)
            {
                EXPECT_EQ(a[i]->mapId, b[i]->mapId) << s << " " << p;
                EXPECT_EQ(a[i]->weight, b[i]->weight) << s << " " << p;
            }
        }
    struct Case
    {
        // A case gives either its rows one by one or, with an empty list, a single weight that all
        // rows of the pool share. The weight is not looked at when rows are given.
        int32_t pool;  // counted from 0
        std::vector<std::pair<int32_t, int32_t>> rows;  // map, weight; empty: not given row by row
        size_t size;
        int32_t weight;
    };
    const Case cases[] = {
        {0, {{401001, 5000}, {401074, 5000}, {401043, 0}, {401046, 0}}, 4, 0},
        {50, {{401001, 5000}, {401019, 5000}}, 2, 5000},
        {1, {{401008, 10000}}, 1, 10000},
        {10, {{401042, 3300}, {401043, 3300}, {401044, 3300}}, 3, 3300},
        {12, {{401042, 3300}, {401043, 3300}, {401044, 3300}}, 3, 3300},
        {19, {}, 4, 3300},
        {47, {}, 4, 1800},
        {48, {{401027, 1200}, {401028, 1200}, {401029, 1200}, {401030, 1200}, {401031, 1200}, {401032, 1200},
              {401033, 1200}}, 7, 1200},
        {49, {}, 7, 1300},
        {200, {{401081, 10000}}, 1, 10000},
        {206, {}, 30, 330},
        {207, {}, 25, 100},
        {208, {}, 30, 100},
        {212, {{401098, 10000}}, 1, 10000},
    };
    for (const Case& c : cases)
    {
        const auto& pool = layout[c.pool];
        ASSERT_EQ(pool.size(), c.size) << c.pool;
        for (size_t i = 0; i < pool.size(); ++i)
        {
            if (!c.rows.empty())
            {
                EXPECT_EQ(pool[i]->mapId, c.rows[i].first) << c.pool;
                EXPECT_EQ(pool[i]->weight, c.rows[i].second) << c.pool;
            }
            else
                EXPECT_EQ(pool[i]->weight, c.weight) << c.pool;
        }
    }
    // Thirty rows run through ten maps three times: row 0 and row 10 are both 401087, and row 9 is
    // 401096.
    for (int32_t i = 0; i < 30; ++i)
        EXPECT_EQ(layout[206][i]->mapId, 401087 + i % 10);
    std::set<int32_t> wide;
    // The insert fails for a map already seen, so no map stands twice in the four pools. Together
    // with the upper bound and the count of 80 this means each of the maps 401001 to 401080 stands
    // there exactly once.
    for (int32_t p = 207; p <= 210; ++p)
        for (StageMapPoolRecord* r : layout[p])
            EXPECT_TRUE(wide.insert(r->mapId).second && r->mapId <= 401080) << r->mapId;
    EXPECT_EQ(wide.size(), 80u) << "the wide pools divide the regular maps";
}

// Follows the text keys between tables, which the merge of a row does not do by itself, so that
// each named pool has at least one row.
TEST_F(StageTablesTest, EveryKeyOfTheStageTablesResolves)
{
    // Works for any table whose rows have a poolKey, and is satisfied by a single matching row.
    auto hasRows = [](auto* table, cv::Str key) {
        return table->Find([&](auto* r) { return r->poolKey == key; }) != nullptr;
    };
    for (StageRecord* r : *Stages()->GetAll())
    {
        EXPECT_TRUE(hasRows(data->get_StageMapPoolTable(), r->mapPoolKey)) << r->id;
        EXPECT_TRUE(hasRows(data->get_StageObjectPoolTable(), r->objectPoolKey)) << r->id;
        EXPECT_TRUE(hasRows(data->get_EnemySpawnPoolTable(), r->spawnPoolKey)) << r->id;
        EXPECT_TRUE(hasRows(data->get_EnemyPickPoolTable(), r->pickPoolKey)) << r->id;
        // The merged stages carry the text "0" as reward keys and area 100 leaves some of its own
        // empty, so only areas 1 to 20 name reward pools in all three columns.
        if (r->id >= 430000 || r->areaNumber == 100)
            continue;
        EXPECT_TRUE(data->get_ItemPoolTable()->IsValidPool(r->rewardKey1)) << r->id;
        EXPECT_TRUE(data->get_EquipmentDropPoolTable()->IsValidPool(r->rewardKey2)) << r->id;
        EXPECT_TRUE(data->get_MaterialPoolTable()->IsValidPool(r->rewardKey3)) << r->id;
    }
    // No spawn pool is named from two of the stage tables' sources.
    std::map<std::string, std::set<int32_t>> spawnNamedBy;
    // The sources are 0 for the own stages, 1 for table A and 2 for table B. The highest bound is
    // tested first, since ids above 600000 would also pass the test for 430000.
    for (StageRecord* r : *Stages()->GetAll())
        spawnNamedBy[Utf8(r->spawnPoolKey)].insert(r->id >= 600000 ? 2 : r->id >= 430000 ? 1 : 0);
    for (auto& [key, sources] : spawnNamedBy)
        EXPECT_EQ(sources.size(), 1u) << key;
    for (StageObjectPoolRecord* r : *data->get_StageObjectPoolTable()->GetAll())
        EXPECT_NE(data->get_StageObjectTable()->Get(r->objectId), nullptr) << r->id;

    // Object rewards by kind, and the type keys the other tables share.
    const cv::Str kindDrop = RowText(&MasterTexts::kKindEquipmentPool), kindBox = RowText(&MasterTexts::kKindMaterialBox);
    const cv::Str kindMaterial = RowText(&MasterTexts::kKindMaterial), kindItem = RowText(&MasterTexts::kKindItem);
    for (StageObjectRecord* r : *data->get_StageObjectTable()->GetAll())
    {
        // key3 decides which table key4 is looked up in. An object of any other kind must carry
        // the blank key, so a new kind with a real key needs a branch of its own here.
        if (r->key3 == kindDrop)
            EXPECT_TRUE(data->get_EquipmentDropPoolTable()->IsValidPool(r->key4)) << r->id;
        else if (r->key3 == kindBox)
            EXPECT_TRUE(data->get_MaterialPoolTable()->IsValidPool(r->key4)) << r->id;
        else if (r->key3 == kindMaterial)
            EXPECT_NE(data->get_MaterialTable()->FindByKey(r->key4), nullptr) << r->id;
        else if (r->key3 == kindItem)
            EXPECT_NE(data->get_ItemTable()->Find([&](ItemRecord* i) { return i->nameKey == r->key4; }), nullptr)
                << r->id;
        else
            EXPECT_EQ(r->key4, RowText(&MasterTexts::kBlankKey)) << r->id;
    }
    // One object from each of the seven graded blocks, namely its first, and the two ungraded
    // objects that the pools add to them.
    for (int32_t id : {403001, 403041, 403081, 403121, 403161, 403201, 403241, 403288, 403289})
    {
        cv::Str type = data->get_StageObjectTable()->Get(id)->key1;
        EXPECT_NE(data->get_FlaggedTextTable()->Find([&](FlaggedTextRecord* r) { return r->targetKey == type; }),
                  nullptr)
            << id;
    }
    // 403286 is the one object with flag1 set. Its type key doubles as a material's key and as a
    // parameter of a scenario step, so changing it means changing all three tables.
    cv::Str scenarioType = data->get_StageObjectTable()->Get(403286)->key1;
    EXPECT_NE(data->get_MaterialTable()->FindByKey(scenarioType), nullptr);
    EXPECT_NE(data->get_ScenarioStepTable()->Find([&](ScenarioStepRecord* r) { return r->param1 == scenarioType; }),
              nullptr);
}

using GameTests::SeededSource;

// Kept outside the fixture because the sink is a plain function, which has no fixture object to
// write to. Its content outlives a test and has to be cleared.
std::vector<std::string> g_Log;
void Capture(bool, cv::Str line) { g_Log.push_back(Utf8(line)); }

// Adds a seeded random source and a captured log to the stage fixture, so draws can be repeated
// and tests can also check what was or was not logged.
class StageDrawsTest : public StageTablesTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so whatever it logs does not reach the capture, and the
        // seeded sequence starts with the test's own draws.
        StageTablesTest::SetUp();
        RandomUtil::SetSource(&m_Source);
        g_Log.clear();
        GameLog::SetSink(&Capture);
    }
    void TearDown() override
    {
        // Both hooks are released before the fixture is destroyed. The random source is a member
        // of it, and RandomUtil would otherwise keep a pointer to a dead object.
        GameLog::SetSink(nullptr);
        RandomUtil::SetSource(nullptr);
    }
    // A stage of the test's own: the 26 fields as a JSON record merged into the stage table.
    StageRecord* Stage(const std::string& members)
    {
        // Each call replaces row 400999 as a whole, so nothing carries over from the previous
        // case: a member left out does not keep its former value. An EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(Stages()->MergeRecordJson(cv::Str(("{\"id\":400999,\"no\":999," + members + "}").c_str())));
        return Stages()->Get(400999);
    }

private:
    // The fixed seed makes the statistical test below give the same result on each run.
    SeededSource m_Source{41101};
};

// Counts the ids that many draws give and measures their distance from the expected shares. At
// this level a correct draw would fail about once in a thousand seeds, which the fixed seed turns
// into a steady pass.
TEST_F(StageDrawsTest, DrawsMatchTheirPoolsChancesOverManySeededDraws)
{
    constexpr int32_t kDraws = 100000;
    // Critical values of chi-square at 0.1 %, by degrees of freedom.
    const std::map<size_t, double> critical = {{1, 10.83}, {2, 13.82}, {4, 18.47}, {5, 20.52}, {9, 27.88}, {17, 40.79}};
    StageRecord* first = Stages()->Get(400001);
    struct Case
    {
        const char* what;
        // Returns a list because one draw of enemies or objects gives several ids, each of which
        // counts as a sample.
        std::function<std::vector<int32_t>()> draw;  // the ids one draw gives
        std::map<int32_t, double> chances;
    };
    std::map<int32_t, double> graded;
    for (StageObjectPoolRecord* r : *data->get_StageObjectPoolTable()->FindAll(
             [&](StageObjectPoolRecord* p) { return p->poolKey == first->objectPoolKey; }))
        graded[r->objectId] += r->weight / 20000.0;
    std::map<int32_t, double> extraMaps;
    for (int32_t m = 401087; m <= 401096; ++m)
        extraMaps[m] = 0.1;
    const Case cases[] = {
        {"stage 400001's enemies",
         [&] {
             std::vector<int32_t> ids;
             for (EnemyRecord* e : *StageDraws::DrawEnemies(first))
                 ids.push_back(e->id);
             return ids;
         },
         {{414001, 0.2}, {414002, 0.2}, {414003, 0.2}, {414004, 0.2}, {414005, 0.2}}},
        {"stage 400001's enemy count",
         [&] { return std::vector<int32_t>{StageDraws::DrawCount(first->enemyCountMin, first->enemyCountMax)}; },
         {{16, 1 / 3.0}, {17, 1 / 3.0}, {18, 1 / 3.0}}},
        {"stage 400001's map", [&] { return std::vector<int32_t>{StageDraws::DrawMap(first)->id}; },
         {{401001, 0.5}, {401074, 0.5}}},
        {"an extra stage's map", [&] { return std::vector<int32_t>{StageDraws::DrawMap(Stages()->Get(430100))->id}; },
         extraMaps},
        {"stage 400001's objects",
         [&] {
             std::vector<int32_t> ids;
             for (StageObjectRecord* o : *StageDraws::DrawObjects(first))
                 ids.push_back(o->id);
             return ids;
         },
         graded},
        {"area 2's extra stage",
         [&] { return std::vector<int32_t>{StageDraws::DrawExtraStage(data->get_StageExtraPoolTable()->Get(435007)->poolKey)}; },
         {{430007, 1 / 6.0}, {430008, 1 / 6.0}, {430009, 1 / 6.0}, {430010, 1 / 6.0}, {430011, 1 / 6.0},
          {430012, 1 / 6.0}}},
    };
    for (const Case& c : cases)
    {
        std::map<int32_t, int32_t> counts;
        int32_t n = 0;
        // Draws are counted whole, so n may end a little above kDraws when a draw gives 16 to 18
        // ids. The statistic therefore takes n and not the constant.
        while (n < kDraws)
            for (int32_t id : c.draw())
                ++counts[id], ++n;
        // Reports an id that should not come up at all by name, which the statistic over the
        // expected ids would not make clear.
        for (auto& [id, count] : counts)
            EXPECT_TRUE(c.chances.count(id)) << c.what << ": " << id << " drawn " << count << " times";
        const double statistic = GameTests::ChiSquare(counts, c.chances, n);
        // Five equally likely enemies leave 4 degrees of freedom, so their statistic has to stay
        // below 18.47.
        EXPECT_LT(statistic, critical.at(c.chances.size() - 1)) << c.what;
    }
}

// Runs each unusual stage 200 times with pools of a single target, so the ids are certain and only
// the number of extra enemies depends on chance.
TEST_F(StageDrawsTest, EdgesOfTheStageDraws)
{
    const std::string mine = R"("mapPoolKey":"map_pool_001","objectPoolKey":"object_pool_small",)";
    struct Case
    {
        const char* what;
        std::string members;
        int32_t objects, enemies;  // counts, -1: any within the range
        int32_t picks;             // extra enemies in 200 tries: -1 some but not all
    };
    // Members left out of a case count as 0 or no key, which is how several cases come to expect
    // no objects and no enemies. Unknown keys give empty lists, even where the bounds ask for 4
    // objects or 5 enemies.
    const Case cases[] = {
        {"counts of 0 and 0", mine + R"("spawnPoolKey":"spawn_main_001","pickPoolKey":"enemy_pick_150","pickChance":100)",
         0, 0, 200},
        {"a chance above 100 counts as 100", R"("spawnPoolKey":"spawn_main_001","pickPoolKey":"enemy_pick_040","pickChance":250)",
         0, 0, 200},
        {"a chance of 35",
         R"("pickPoolKey":"enemy_pick_040","pickChance":35,"enemyCountMin":3,"enemyCountMax":3,"spawnPoolKey":"spawn_extra_a_001")",
         0, 3, -1},
        {"a negative chance", R"("pickPoolKey":"enemy_pick_040","pickChance":-5)", 0, 0, 0},
        {"a key no row carries", R"("objectPoolKey":"none","objectCountMin":4,"objectCountMax":4,"spawnPoolKey":"",)"
                                 R"("enemyCountMin":5,"enemyCountMax":5,"pickPoolKey":"none","pickChance":100)",
         0, 0, 0},
        {"a single-row pool gives its one target every time",
         R"("objectPoolKey":"object_pool_617","objectCountMin":3,"objectCountMax":3,"spawnPoolKey":"spawn_extra_b_3",)"
         R"("enemyCountMin":15,"enemyCountMax":15)",
         3, 15, 0},
    };
    for (const Case& c : cases)
    {
        StageRecord* stage = Stage(c.members);
        int32_t picks = 0;
        for (int32_t i = 0; i < 200; ++i)
        {
            cv::List<StageObjectRecord*>* objects = StageDraws::DrawObjects(stage);
            cv::List<EnemyRecord*>* enemies = StageDraws::DrawEnemies(stage);
            ASSERT_EQ(objects->get_Count(), c.objects) << c.what;
            ASSERT_EQ(enemies->get_Count(), c.enemies) << c.what;
            for (StageObjectRecord* o : *objects)
                EXPECT_EQ(o->id, 403287) << c.what;
            // Only two cases draw enemies, each from a spawn pool with one target: 422121 for
            // spawn_extra_b_3 and 414077 for the other.
            for (EnemyRecord* e : *enemies)
                EXPECT_EQ(e->id, stage->spawnPoolKey == cv::Str("spawn_extra_b_3") ? 422121 : 414077) << c.what;
            // A null result covers both a chance that did not come up and a pool without rows.
            if (EnemyRecord* extra = StageDraws::DrawPickEnemy(stage))
            {
                ++picks;
                EXPECT_EQ(extra->id, stage->pickPoolKey == cv::Str("enemy_pick_150") ? 420650 : 420539) << c.what;
            }
        }
        // A chance of 35 gives about 70 extra enemies in 200 tries. The band from 31 to 119 is far
        // wider than the usual spread of about 7, yet excludes both never and each time.
        if (c.picks < 0)
            EXPECT_TRUE(picks > 30 && picks < 120) << c.what << ": " << picks;
        else
            EXPECT_EQ(picks, c.picks) << c.what;
    }
    // Zero bounds, odd chances and unknown keys are all passed over in silence. A log line is
    // written for a row whose target is missing, as the patched pools below show.
    EXPECT_TRUE(g_Log.empty()) << g_Log.front();
    EXPECT_EQ(StageDraws::DrawMap(nullptr), nullptr);
    // Without a stage the list draws still return an empty list, so callers can loop over the
    // result, while the single map draw returns null.
    EXPECT_EQ(StageDraws::DrawObjects(nullptr)->get_Count(), 0);
    EXPECT_EQ(StageDraws::DrawExtraStage(cv::Str("")), 0);
    // Special stages: their own map every time, and no enemy from bounds of 0.
    for (int32_t id = 610001; id <= 610008; ++id)
    {
        // Stages 610001 to 610006 use maps 401081 to 401086, and 610007 and 610008 use 401097 and
        // 401098. The ten maps in between belong to the extra stages.
        const int32_t map = id <= 610006 ? 401081 + id - 610001 : 401097 + id - 610007;
        EXPECT_EQ(StageDraws::DrawMap(Stages()->Get(id))->id, map) << id;
    }
    EXPECT_EQ(StageDraws::DrawEnemies(Stages()->Get(610005))->get_Count(), 0);
}

// A stage's theme is its area group's number (the field's colour tables and map group, 1 to 6),
// 1 where no area or no such number stands; its map choices are the positive rows of its pool, each
// map once. Neither draws.
TEST_F(StageDrawsTest, ThemeComesFromTheAreaGroupAndTheMapChoicesFromThePositiveRows)
{
    const struct
    {
        const char* what;
        std::string members;
        int32_t theme;
    } cases[] = {
        {"area 1 of group 1", R"("areaNumber":1)", 1},
        {"area 7 of group 2", R"("areaNumber":7)", 2},
        {"area 15 of group 3", R"("areaNumber":15)", 3},
        {"area 20 of group 4", R"("areaNumber":20)", 4},
        {"an extra stage's area 0, which no area row has", R"("areaNumber":0)", 1},
        {"area 100 of group 100, beyond the themes", R"("areaNumber":100)", 1},
        {"a special area of group 1000", R"("areaNumber":1001)", 1},
    };
    // Stage() rewrites the same row for each case, so the theme has to be worked out from the area
    // the row names at that moment.
    for (const auto& c : cases)
        EXPECT_EQ(StageDraws::Theme(Stage(c.members)), c.theme) << c.what;
    EXPECT_EQ(StageDraws::Theme(nullptr), 1);

    // map_pool_001: 401001 and 401074 of weight 5000, 401043 and 401046 of weight 0.
    std::vector<std::string> keys;
    for (StageMapRecord* map : *StageDraws::MapChoices(Stages()->Get(400001)))
        keys.push_back(Utf8(map->mapKey));
    // The choices come in the order of the pool's rows, without the two maps of weight 0.
    EXPECT_EQ(keys, (std::vector<std::string>{"map_field_01", "map_field_74"}));
    // The extra stages' pool names each of its ten maps three times.
    EXPECT_EQ(StageDraws::MapChoices(Stages()->Get(430001))->get_Count(), 10);
    EXPECT_EQ(StageDraws::MapChoices(nullptr)->get_Count(), 0);
    EXPECT_TRUE(g_Log.empty());
}

// Changes the pools by patches that are accepted and then draws from them: first weights of 0,
// then targets that no table holds.
TEST_F(StageDrawsTest, PatchedPoolsWithoutWeightOrWithMissingTargets)
{
    // A pool whose rows all weigh 0 gives nothing; a row of weight 0 beside others never wins.
    ASSERT_EQ(data->get_StageMapPoolTable()->MergeAllJson(cv::Str(
                  R"([{"id":402005,"no":5,"poolKey":"map_pool_002","weight":0,"mapId":401008},)"
                  R"({"id":402765,"no":765,"poolKey":"map_pool_003","weight":0,"mapId":401098}])")),
              2);
    // Row 402005 is the only row of map_pool_002, so with its weight at 0 nothing is left to draw.
    // Row 402765 is new and joins map_pool_003 beside a row that still has weight.
    EXPECT_EQ(StageDraws::DrawMap(Stages()->Get(400002)), nullptr);
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_NE(StageDraws::DrawMap(Stages()->Get(400003))->id, 401098);
    // A spawn row naming an enemy the table lacks ends the stage draw there, with one line.
    ASSERT_EQ(data->get_EnemySpawnPoolTable()->MergeAllJson(cv::Str(
                  R"([{"id":405001,"no":1,"poolKey":"spawn_main_001","weight":2000,"enemyId":499999},)"
                  R"({"id":405002,"no":2,"poolKey":"spawn_main_001","weight":0,"enemyId":414002},)"
                  R"({"id":405003,"no":3,"poolKey":"spawn_main_001","weight":0,"enemyId":414003}])")),
              3);
    StageRecord* first = Stages()->Get(400001);
    for (int32_t i = 0; i < 100; ++i)
    {
        // Cleared before each draw, so the size checked below is the number of lines that one draw
        // wrote.
        g_Log.clear();
        cv::List<EnemyRecord*>* enemies = StageDraws::DrawEnemies(first);
        for (EnemyRecord* e : *enemies)
            EXPECT_TRUE(e->id == 414004 || e->id == 414005);
        // The stage asks for 16 to 18 enemies, so fewer than 16 shows that the draw met the
        // missing enemy and stopped. The enemies drawn before it stay in the list.
        if (enemies->get_Count() < 16)
        {
            ASSERT_EQ(g_Log.size(), 1u);
            const std::string line = "Stage 400001: pool \"spawn_main_001\" names enemy 499999, which is not in its "
                                     "table; " + std::to_string(enemies->get_Count()) + " of ";
            // rfind with position 0 tests whether the line starts with the text. The number after
            // "of" was drawn between 16 and 18 and is not known here, so only the start and the
            // last six characters are compared.
            EXPECT_EQ(g_Log[0].rfind(line, 0), 0u) << g_Log[0];
            EXPECT_EQ(g_Log[0].substr(g_Log[0].size() - 6), " drawn") << g_Log[0];
        }
        else
            EXPECT_TRUE(g_Log.empty());
    }
    // The same for objects, and a single draw just gives nothing.
    ASSERT_TRUE(data->get_StageObjectPoolTable()->MergeRecordJson(
        cv::Str(R"({"id":404617,"no":617,"poolKey":"object_pool_617","weight":10000,"objectId":409999})")));
    g_Log.clear();
    StageRecord* stage = Stages()->Get(610002);
    EXPECT_EQ(StageDraws::DrawObjects(stage)->get_Count(), 0);
    ASSERT_EQ(g_Log.size(), 1u);
    // Can be compared in full, unlike the enemy line, because the number asked for is known here.
    EXPECT_EQ(g_Log[0], "Stage 610002: pool \"object_pool_617\" names object 409999, which is not in its table; 0 of 1 drawn");
    ASSERT_TRUE(data->get_EnemyPickPoolTable()->MergeRecordJson(
        cv::Str(R"({"id":425201,"no":201,"poolKey":"enemy_pick_201","weight":10000,"enemyId":1})")));
    // Stage 610003 has a chance of 100, so the null comes from the missing enemy and not from the
    // chance.
    EXPECT_EQ(StageDraws::DrawPickEnemy(Stages()->Get(610003)), nullptr);
}

// Each patch breaks one rule on weights, bounds or syntax. The draws at the end show that stages
// 400001 and 400002 still give what their compiled-in rows say.
TEST_F(StageTablesTest, HostilePatchesAreRefusedAndLeaveTheTablesDrawable)
{
    // The two object weights fit on their own, but their sum of 4294000000 is above INT_MAX,
    // 2147483647, so the limit applies to the total of a pool. The extra pool case shows that
    // INT_MAX in a single row is already too much.
    const GameTests::RefusedPatch cases[] = {
        {"a weight of -5", "StageMapPoolRecord", R"([{"id":402001,"no":1,"poolKey":"map_pool_001","weight":-5}])",
         "weight -5 of id 402001 is negative"},
        {"object weights past INT_MAX", "StageObjectPoolRecord",
         R"([{"id":404001,"weight":2147000000},{"id":404002,"weight":2147000000}])", "past the largest total"},
        {"extra pool weights past INT_MAX", "StageExtraPoolRecord", R"({"id":435121,"weight":2147483647})", "past the largest total"},
        {"enemyCountMin above its maximum", "StageRecord",
         R"({"id":400001,"no":1,"enemyCountMin":19,"enemyCountMax":18})", "enemyCountMin 19 of id 400001 is above"},
        {"objectCountMin above its maximum", "StageRecordA", R"([{"id":430001,"objectCountMin":2,"objectCountMax":1}])",
         "objectCountMin 2 of id 430001"},
        {"a count maximum of INT_MAX", "StageRecordB", R"({"id":610001,"enemyCountMax":2147483647})", "largest count"},
        {"truncated text", "StageMapRecord", R"([{"id":401001,"no":1,"mapKey":"ma)", ""},
    };
    for (const GameTests::RefusedPatch& c : cases)
        GameTests::ExpectPatchRefused(data->GetTableByName(cv::Str(c.table)), c.what, c.json, c.message);
    // No seeded source is set in this fixture, so the number of enemies is only known to lie
    // within the stage's bounds. The map is certain because its pool has one row.
    const int32_t enemies = StageDraws::DrawEnemies(Stages()->Get(400001))->get_Count();
    EXPECT_TRUE(enemies >= 16 && enemies <= 18) << enemies;
    EXPECT_EQ(StageDraws::DrawMap(Stages()->Get(400002))->id, 401008);
}
}  // namespace
