// The skill tables' compiled-in rows and the patches they refuse.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;
using SkillTablesTest = GameTests::MasterDataTest;

// Pins the compiled-in rows by position, by id and by flag. Numbers are dense while ids have gaps,
// so the two lookups are not interchangeable.
TEST_F(SkillTablesTest, SkillBlocksAndTheirGaps)
{
    SkillTable* skills = data->get_SkillTable();
    ASSERT_EQ(skills->Count(), 496);
    for (int32_t i = 0; i < skills->Count(); ++i)
    {
        // Position i holds number i + 1, so the numbers run from 1 to 496 without a break. The ids
        // only have to climb, which also rules out duplicates.
        EXPECT_EQ(skills->GetAt(i)->GetNumber(), i + 1);
        if (i > 0)
        {
            EXPECT_GT(skills->GetAt(i)->id, skills->GetAt(i - 1)->id);
        }
    }
    // Ids between the families and blocks hold no row.
    for (int32_t gap : {310500, 310507, 310510, 310837, 310848, 310877, 311002, 311039, 311145, 311148, 311302, 311339,
                        312000, 312019, 312100, 312275})
        EXPECT_EQ(skills->Get(gap), nullptr) << gap;
    int32_t active = 0;
    for (SkillRecord* skill : *skills->GetAll())
    {
        // Adding the flags counts the active rows only while the flag is 0 or 1. The branch below
        // takes every nonzero value as active.
        active += skill->activeFlag;
        if (skill->activeFlag == 0)
        {
            EXPECT_EQ(skill->recharge, 0) << skill->id;
            EXPECT_EQ(skill->costBase, 0) << skill->id;
        }
        else
        {
            // An active skill recharges in 2 to 7, both ends included, while one with flag 0 has
            // neither recharge nor cost.
            EXPECT_GE(skill->recharge, 2) << skill->id;
            EXPECT_LE(skill->recharge, 7) << skill->id;
        }
    }
    EXPECT_EQ(active, 79) << "78 and the battle's test skill";
    // Enemy pairs: 3113nn repeats every text and int of 3110nn.
    for (int32_t n = 3; n <= 38; ++n)
    {
        // n = 3 pairs 311003 with 311303, and n = 38 pairs 311038 with 311338. The loop stops at
        // these ends because 311002, 311039, 311302 and 311339 are among the gaps checked above.
        SkillRecord* first = skills->Get(311000 + n);
        SkillRecord* twin = skills->Get(311300 + n);
        EXPECT_EQ(Utf8(first->logicKey), Utf8(twin->logicKey)) << n;
        EXPECT_EQ(first->targetRule, twin->targetRule) << n;
        EXPECT_EQ(first->areaCode, twin->areaCode) << n;
        EXPECT_EQ(first->activeFlag, twin->activeFlag) << n;
        EXPECT_EQ(first->costBase, twin->costBase) << n;
        EXPECT_EQ(Utf8(first->triggerKind), Utf8(twin->triggerKind)) << n;
    }
}

// Samples rows from several id blocks and compares only the columns each case fills in, so a row
// can pin one figure without fixing the rest.
TEST_F(SkillTablesTest, TellingRows)
{
    struct Case
    {
        // The cases below are filled by position, so a field added or moved here shifts the
        // columns of each of them.
        int32_t id, activeFlag, areaCode, recharge, costBase, costGrowth;
        float mainBase, mainGrowth, mainRate, mainRateGrowth, subBase, subGrowth;
        int32_t grade;
    };
    const Case cases[] = {
        {310501, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1},
        {310506, 0, 1, 0, 0, 0, 32, 6, 0, 0, 0, 0, 5},
        {310785, 0, 1, 0, 0, 0, 10, -1, 0, 0, 0, 0, 5},
        {310847, 1, 2, 3, 5, 1, 50, 25, 0.5f, 0.1f, 25, 0, 1},
        {311013, 1, 1, 3, 5, 1, 25, -999, 0, 0, 110, 0, 1},
        {311313, 1, 1, 3, 5, 1, 25, -999, 0, 0, 110, 10, 1},
        {311333, 0, 6, 0, 0, 0, 1200, 200, 0, 0, 0, 0, 1},
        {312001, 0, 3, 0, 0, 0, 50, 25, 0.1f, 0, 50, 25, 1},
        {312101, 1, 1, 3, 100, 15, 50, 10, 1.0f, 0.1f, 0, 0, 1},
        {312141, 1, -1, 6, 100, 15, 100, 10, 1.0f, 0.1f, 5, -999, 1},
        {312170, 1, -1, 7, 200, 30, -999, -999, -1, -1, -999, -999, 1},
        {312248, 1, -1, 6, 225, 33, -999, -999, -1, -1, -999, -999, 1},
        {312203, -1, -1, -1, -1, -1, -999, -2, -1, -1, 112, 2, 1},
        {312274, 0, -1, 0, 0, 0, 8, 8, -1, -1, -999, -999, 1},
    };
    // -1 (-999 for amounts) marks a column the row leaves free.
    for (const Case& c : cases)
    {
        SkillRecord* s = data->get_SkillTable()->Get(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        const std::pair<int32_t, int32_t> ints[] = {{c.activeFlag, s->activeFlag}, {c.areaCode, s->areaCode},
                                                    {c.recharge, s->recharge},     {c.costBase, s->costBase},
                                                    {c.costGrowth, s->costGrowth}, {c.grade, s->grade}};
        for (const auto& [want, got] : ints)
        {
            if (want != -1)
            {
                EXPECT_EQ(got, want) << c.id;
            }
        }
        const std::pair<float, float> floats[] = {{c.mainBase, s->mainBase},     {c.mainGrowth, s->mainGrowth},
                                                  {c.mainRate, s->mainRate},     {c.mainRateGrowth, s->mainRateGrowth},
                                                  {c.subBase, s->subBase},       {c.subGrowth, s->subGrowth}};
        for (const auto& [want, got] : floats)
        {
            // Either marker skips the comparison, whichever float column it stands in. Other
            // negatives are compared: row 312203 leaves mainBase free with -999 but still checks
            // its mainGrowth of -2.
            if (want != -999 && want != -1)
            {
                // The comparison is exact. It holds for fractions because both sides are floats,
                // so 0.1f rounds the same way here and in the row.
                EXPECT_EQ(got, want) << c.id;
            }
        }
    }
    EXPECT_EQ(data->get_SkillTable()->GetAt(494)->GetNumber(), 495);
}

// Walks both edges of a signed 16-bit number. -32768 is the smallest that fits; 32768 and -32769
// are one step outside, and 70000 would wrap to 4464 if it were cut down instead of refused.
TEST_F(SkillTablesTest, SixteenBitNumbersKeepTheirSign)
{
    SkillTable* skills = data->get_SkillTable();
    EXPECT_TRUE(skills->MergeRecordJson(cv::Str(R"({"id":310501,"no":-32768})")));
    EXPECT_EQ(skills->Get(310501)->GetNumber(), -32768);
    // The lookup by number follows the patch and returns the same record as the lookup by id.
    EXPECT_EQ(skills->GetByNumber(-32768), skills->Get(310501));
    EXPECT_EQ(skills->GetAt(0)->id, 310501) << "the replaced row keeps its place";
    // Taken after the accepted merge, so the comparisons below show that a refused patch changes
    // nothing at all, not even part of a row.
    const std::string before = Utf8(skills->GetAllJson());
    for (const char* json : {R"({"id":310502,"no":70000})", R"({"id":310502,"no":32768})", R"({"id":310502,"no":-32769})"})
    {
        // The exception is thrown as a pointer, so the expected type has to be the pointer type as
        // well.
        EXPECT_THROW(skills->MergeRecordJson(cv::Str(json)), JsonException*) << json;
        EXPECT_EQ(Utf8(skills->GetAllJson()), before) << json;
    }
}

// Every skill id the character and class tables name resolves.
TEST_F(SkillTablesTest, SkillReferencesResolve)
{
    SkillTable* skills = data->get_SkillTable();
    std::vector<std::string> broken;
    // Collects the broken references instead of stopping at the first. A skill id of 0 means the
    // column names no skill and is passed over.
    auto check = [&](const char* column, int32_t from, int32_t skill) {
        if (skill != 0 && !skills->Exists(skill))
            broken.push_back(std::string(column) + " of " + std::to_string(from) + " names " + std::to_string(skill));
    };
    for (CharacterRecord* c : *data->get_CharacterTable()->GetAll())
    {
        check("CharacterRecord.skillIdA", c->id, c->skillIdA);
        check("CharacterRecord.skillIdB", c->id, c->skillIdB);
        check("CharacterRecord.skillIdC", c->id, c->skillIdC);
    }
    for (CharacterClassRecord* c : *data->get_CharacterClassTable()->GetAll())
        check("CharacterClassRecord.skillId", c->id, c->skillId);
    // linkedId is a skill id only where linkKind says so. Row 300224, for example, is of the pool
    // kind and its 207627 is not looked up among the skills.
    for (SkillLinkRecord* link : *data->get_SkillLinkTable()->GetAll())
        if (link->linkKind == RowText(&MasterTexts::kLinkSkill))
            check("SkillLinkRecord.linkedId", link->id, link->linkedId);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(broken.empty()) << broken.front();
}
}  // namespace

namespace
{
// Ties the links' bonus texts to the logic keys of skills, by comparing text fields of the two
// tables directly.
TEST_F(SkillTablesTest, SkillLinks)
{
    SkillLinkTable* links = data->get_SkillLinkTable();
    SkillLinkRecord* last = links->Get(300224);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->linkedId, 207627);
    EXPECT_EQ(last->linkKind, RowText(&MasterTexts::kLinkPool));
    EXPECT_EQ(last->bonusName, data->get_SkillTable()->Get(310851)->logicKey);
    SkillLinkRecord* eleventh = links->GetByNumber(11);
    EXPECT_EQ(eleventh->linkedId, 312003);
    EXPECT_EQ(Utf8(eleventh->bonusName), "");
    EXPECT_EQ(eleventh->bonusName2, data->get_SkillTable()->Get(310761)->logicKey);
    // Linked skills of the graded families carry the link's bonus as their own key.
    for (int32_t id = 300001; id <= 300010; ++id)
        EXPECT_EQ(links->Get(id)->bonusName, data->get_SkillTable()->Get(links->Get(id)->linkedId)->logicKey) << id;
    // The merge accepts a linkedId of 1, which no skill carries, as the skill ids begin at 310501.
    // A merge therefore does not check references; SkillReferencesResolve checks those of the
    // loaded rows.
    EXPECT_TRUE(links->MergeRecordJson(cv::Str(R"({"id":300005,"no":5,"linkedId":1})")));
    EXPECT_EQ(links->GetAt(4)->linkedId, 1) << "the replaced row keeps its place";
}

TEST_F(SkillTablesTest, SkillLevelCostsAndRaises)
{
    SkillLevelCostTable* costs = data->get_SkillLevelCostTable();
    struct Row
    {
        int32_t level, requiredLevelUps, currencyCost, shownRate;
    };
    const Row rows[] = {{1, 3, 1000, 100}, {9, 20, 100000, 10}, {10, 25, 150000, 5}};
    for (const Row& r : rows)
    {
        SkillLevelCostRecord* row = costs->FindLevel(r.level);
        ASSERT_NE(row, nullptr) << r.level;
        // Both lookups must return the very same record, and the id is 302000 plus the level:
        // level 9 is row 302009.
        EXPECT_EQ(row, costs->Get(302000 + r.level));
        EXPECT_EQ(row->requiredLevelUps, r.requiredLevelUps);
        EXPECT_EQ(row->currencyCost, r.currencyCost);
        EXPECT_EQ(row->shownRate, r.shownRate);
    }
    using Raise = SkillLevelCostTable::Raise;
    struct Case
    {
        int32_t level, cap, counter;
        Raise result;
    };
    // The cap is decided before the counter: level 10 under cap 10 is AtCap with 99 level-ups,
    // although its row asks for only 25. Level 0 has no row and is AtCap too.
    const Case cases[] = {
        {1, 10, 3, Raise::Allowed},        // exactly the requirement suffices
        {1, 10, 2, Raise::NeedsLevelUps},
        {9, 10, 20, Raise::Allowed},
        {10, 10, 99, Raise::AtCap},        // the default cap
        {11, 12, 99, Raise::AtCap},        // a server cap past the rows: a level without its row stops
        {0, 10, 99, Raise::AtCap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(costs->CheckRaise(c.level, c.cap, c.counter), c.result) << c.level << " under cap " << c.cap;
    EXPECT_EQ(costs->CheckRaise(10, 12, 25), Raise::Allowed) << "level 10 has its row: it may rise under a cap of 12";
    // A patch that moves the level-10 row away leaves level 10 without a row: capped, not a crash.
    EXPECT_TRUE(costs->MergeRecordJson(cv::Str(R"({"id":302010,"no":10,"level":11,"requiredLevelUps":1})")));
    EXPECT_EQ(costs->CheckRaise(10, 12, 99), Raise::AtCap);
    // Row 302010 now carries level 11 and asks for one level-up, so the raise is allowed. The rows
    // are found by their level field, not by an id worked out from the level.
    EXPECT_EQ(costs->CheckRaise(11, 12, 1), Raise::Allowed);
}

TEST_F(SkillTablesTest, SkillLevelTableIsBuiltOnlyByHand)
{
    EXPECT_EQ(data->GetTableByName(cv::Str("SkillLevelRecord")), nullptr);
    // Looking by type as well as by name also rules out the table being registered under some
    // other name.
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        EXPECT_EQ(cv::As<SkillLevelTable>(data->GetTableAt(i)), nullptr) << i;
    // Builds a table of its own, apart from the registry, which does not hold this type.
    SkillLevelTable* levels = MasterTableCore::Build<SkillLevelTable>();
    ASSERT_EQ(levels->Count(), 200);
    // The pairs stand at the ends and on both sides of a step: level 49 still gives 50 and level
    // 50 already 150, level 199 gives 350 and level 200 gives 450.
    const std::pair<int32_t, int32_t> amounts[] = {{1, 50}, {49, 50}, {50, 150}, {149, 250}, {199, 350}, {200, 450}};
    for (const auto& [level, amount] : amounts)
    {
        EXPECT_EQ(levels->Get(303000 + level)->level, level);
        EXPECT_EQ(levels->Get(303000 + level)->amount, amount) << level;
    }
    EXPECT_EQ(Utf8(levels->Get(303001)->currencyKey), "gem");
}
}  // namespace
