// The compiled-in rows of the item and pool tables and their draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Draws from a seeded engine, or gives a fixed value when one is set.
class TestSource final : public RandomSource
{
public:
    // The fixed seed makes the statistical tests repeatable: the same build sees the same draws in
    // each run. The standard leaves the distributions' algorithms open, so another standard
    // library may give other draws and other p-values.
    std::mt19937 engine{20240607};
    // A negative number means that no value is set, because 0 is a useful fixed draw: it lands on
    // the first row of a pool.
    int32_t fixed = -1;
    double NextDouble() override { return std::uniform_real_distribution<double>(0, 1)(engine); }
    // The range is half open, so high itself is not drawn, while uniform_int_distribution includes
    // both ends; hence high - 1. An empty range gives low, since the distribution requires its
    // lower bound not to exceed its upper. A fixed value is returned without a range check, which
    // lets a test hand a draw a number past the pool's total.
    int32_t Next(int32_t low, int32_t high) override
    {
        if (fixed >= 0)
            return fixed;
        return high <= low ? low : std::uniform_int_distribution<int32_t>(low, high - 1)(engine);
    }
};

// Q(a, x), the regularized upper incomplete gamma function: by its series below a + 1, by its
// continued fraction above.
double UpperGammaRatio(double a, double x)
{
    // A chi-square of 0, a perfect match, ends here with p = 1 and keeps log(0) out of the next
    // step.
    if (x <= 0)
        return 1;
    // This is x^a * e^-x / Gamma(a), the factor both branches share. It is formed from logarithms
    // so that the power and the gamma function cannot overflow separately when a is large.
    const double lead = std::exp(a * std::log(x) - x - std::lgamma(a));
    if (x < a + 1)
    {
        double term = 1 / a, sum = term;
        // The term is multiplied first and then added, so the sum runs 1/a + x/(a(a+1)) + and so
        // on. For a = 1 and x = 1 it reaches 1.71828; times the lead of 0.36788 that is 0.63212,
        // and the result is 1 - 0.63212 = 0.36788, which is e^-1.
        for (int32_t n = 1; n < 1000 && std::abs(term) > sum * 1e-15; ++n)
            sum += term *= x / (a + n);
        return 1 - sum * lead;
    }
    // The fraction is evaluated from the front by Lentz's method: c and d carry the ratios of
    // successive numerators and denominators, and h is the value so far. The 1e300 stands for an
    // infinite first c. This branch has x >= a + 1, so b is at least 2 and 1 / b is well defined.
    double b = x + 1 - a, c = 1e300, d = 1 / b, h = d;
    for (int32_t i = 1; i < 1000; ++i)
    {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        c = b + an / c;
        // A denominator that comes out as almost 0 is replaced by 1e-300, here and for c below, so
        // the recurrence goes on instead of dividing by zero.
        d = 1 / (std::abs(d) < 1e-300 ? 1e-300 : d);
        c = std::abs(c) < 1e-300 ? 1e-300 : c;
        h *= d * c;
        // d * c is the factor by which this step changed h, so a factor of 1 within 1e-15 means
        // that further steps add nothing. For a = 1 the first numerator is 0, the factor is
        // exactly 1, and the result is lead / x = e^-x.
        if (std::abs(d * c - 1) < 1e-15)
            break;
    }
    return lead * h;
}

// The p-value of Pearson's chi-square for 100,000 draws against the weights of their outcomes
// (rows naming one outcome added up); a drawn outcome without weight gives 0.
template <class Draw>
double DrawsMatchWeights(const std::map<int32_t, double>& weights, Draw draw)
{
    constexpr int32_t kDraws = 100000;
    std::map<int32_t, int32_t> counts;
    for (int32_t i = 0; i < kDraws; ++i)
        ++counts[draw()];
    double total = 0, chi = 0;
    for (auto [outcome, weight] : weights)
        total += weight;
    // The chi-square sum below walks the weighted outcomes, so a draw outside them would go
    // unnoticed there. It is caught here and fails the match outright.
    for (auto [outcome, seen] : counts)
        if (weights.count(outcome) == 0)
            return 0;
    for (auto [outcome, weight] : weights)
    {
        // Reading counts[outcome] adds a 0 for an outcome that was never drawn, so a missing
        // outcome adds its full expected number to chi. The weights must be above 0, because the
        // expected number is a divisor.
        const double expected = kDraws * weight / total, seen = counts[outcome];
        chi += (seen - expected) * (seen - expected) / expected;
    }
    // The degrees of freedom are the outcomes less one, and both arguments are halved as the
    // chi-square distribution asks. Three outcomes give a = 1, so p is e^(-chi/2). With a single
    // outcome chi is 0 and p is 1.
    return UpperGammaRatio((double(weights.size()) - 1) / 2, chi / 2);
}

class ItemTablesTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // RandomUtil is given the address of a fixture member, so the source must be taken out
        // again before the fixture is destroyed; TearDown does that. GoogleTest builds a new
        // fixture for each test, so each one starts with a newly seeded engine and no fixed value.
        RandomUtil::SetSource(&source);
    }
    void TearDown() override { RandomUtil::SetSource(nullptr); }
    static cv::Str Key(int32_t n)
    {
        // Numbers below 10 are padded to two digits: 1 gives skill_pool_01 and 64 gives
        // skill_pool_64.
        return cv::Str((std::string(n < 10 ? "skill_pool_0" : "skill_pool_") + std::to_string(n)).c_str());
    }
    // Gathers a pool's rows by comparing keys over the table, without going through RollSlots, so
    // the weights a test expects are found independently of the code that draws.
    cv::List<SkillPoolRecord*>* Pool(int32_t n)
    {
        const cv::Str key = Key(n);
        return data->get_SkillPoolTable()->FindAll([&](SkillPoolRecord* r) { return r->poolKey == key; });
    }
    TestSource source;
};

TEST_F(ItemTablesTest, SkillPoolRowsStandInTheirPools)
{
    SkillPoolTable* pools = data->get_SkillPoolTable();
    EXPECT_EQ(pools->Count(), 1728);
    // Numbers count from 1 and ids from 206001, so number 1728 is id 207728 and the next id must
    // be absent.
    EXPECT_EQ(pools->GetByNumber(1728)->id, 207728);
    EXPECT_EQ(pools->Get(207729), nullptr);
    struct Row
    {
        int32_t id, no, key, skillId, level, weight;
    };
    // Rows of one pool need not be neighbours: pool 16 has ids 206556, 206605 and 206654, each 49
    // after the one before, with levels 4, 5 and 3. A draw adds weights in table order, so neither
    // the id distance nor the level says where a row's range begins.
    const Row rows[] = {
        {206001, 1, 1, 0, 0, 3800},          {206002, 2, 1, 310501, 1, 350},     {206003, 3, 1, 310501, 2, 125},
        {206004, 4, 1, 310501, 3, 21},       {206038, 38, 2, 0, 0, 2600},        {206039, 39, 2, 310502, 1, 450},
        {206556, 556, 16, 310791, 4, 3000},  {206605, 605, 16, 310791, 5, 1000}, {206654, 654, 16, 310791, 3, 6000},
        {206604, 604, 64, 310734, 4, 3000},  {206653, 653, 64, 310734, 5, 1000}, {206702, 702, 65, 0, 0, 1400},
        {207460, 1460, 11, 310851, 1, 550},  {207728, 1728, 66, 310651, 2, 50},
    };
    for (const Row& r : rows)
    {
        SkillPoolRecord* row = pools->Get(r.id);
        ASSERT_NE(row, nullptr) << r.id;
        EXPECT_EQ(row->no, r.no) << r.id;
        EXPECT_EQ(row->poolKey, Key(r.key)) << r.id;
        EXPECT_EQ(row->skillId, r.skillId) << r.id;
        EXPECT_EQ(row->skillLevel, r.level) << r.id;
        EXPECT_EQ(row->weight, r.weight) << r.id;
    }
    // Pool sizes and total weights; every skill resolves, and the no-pool key names no pool.
    const std::pair<int32_t, std::pair<int32_t, int32_t>> sizes[] = {
        {1, {42, 10817}}, {6, {37, 9752}}, {11, {49, 14812}}, {16, {3, 10000}}, {44, {3, 10000}},
        {64, {2, 4000}},  {65, {42, 10445}}, {67, {46, 11375}}, {82, {49, 12412}}};
    // The totals differ from pool to pool, so a draw has to use the pool's own sum as its upper
    // bound. Pool 16 holds 3000 + 1000 + 6000 = 10000, but pool 64 only 3000 + 1000 = 4000.
    for (auto [key, size] : sizes)
    {
        int32_t total = 0;
        for (SkillPoolRecord* r : *Pool(key))
            total += r->weight;
        EXPECT_EQ(Pool(key)->get_Count(), size.first) << key;
        EXPECT_EQ(total, size.second) << key;
    }
    std::set<std::string> keys;
    for (SkillPoolRecord* r : *pools->GetAll())
    {
        keys.insert(Utf8(r->poolKey));
        EXPECT_GT(r->weight, 0) << r->id;
        // Skill and level are 0 together or not at all: a no-skill row has no level, and a row
        // with a skill has one.
        EXPECT_EQ(r->skillId == 0, r->skillLevel == 0) << r->id;
    }
    EXPECT_EQ(keys.size(), 84u);
    EXPECT_EQ(keys.count(Utf8(SkillPoolTable::NoPoolKey())), 0u);
}

TEST_F(ItemTablesTest, SkillSlotsRollByWeightAndResolve)
{
    SkillPoolTable* pools = data->get_SkillPoolTable();
    // Key 64: r below 3000 draws level 4, from 3000 level 5.
    const std::pair<int32_t, int32_t> draws[] = {{0, 206604}, {2999, 206604}, {3000, 206653}, {3999, 206653}};
    for (auto [r, id] : draws)
    {
        source.fixed = r;
        const cv::Str keys[3] = {Key(64), SkillPoolTable::NoPoolKey(), SkillPoolTable::NoPoolKey()};
        // The slots are read and written in place. The second and third start at 7 and 8 rather
        // than 0, so a slot that was wrongly cleared can be told from one that was left alone.
        int32_t slots[3] = {0, 7, 8};
        pools->RollSlots(keys, slots);
        EXPECT_EQ(slots[0], id) << r;
        EXPECT_EQ(slots[1], 7) << "the no-pool key keeps the slot";
        EXPECT_EQ(slots[2], 8);
    }
    // On key 1, r = 3800 passes the no-skill row: slot 1 draws 310501, and the later slots skip it.
    source.fixed = 3800;
    // Pool 1 begins with the no-skill row of weight 3800, which takes r from 0 to 3799, so 3800 is
    // the first number of row 206002, skill 310501 at level 1. Once that skill's rows are left
    // out, the same r falls on the next skill, then on the one after.
    const cv::Str same[3] = {Key(1), Key(1), Key(1)};
    int32_t slots[3] = {0, 0, 0};
    pools->RollSlots(same, slots);
    std::set<int32_t> skills;
    for (int32_t slot : slots)
    {
        // A slot holds the id of a pool row, not of a skill, and ResolveSlot turns it into the
        // skill and its level. Starting at -1 shows whether the level was really written.
        int32_t level = -1;
        SkillRecord* skill = pools->ResolveSlot(slot, &level);
        ASSERT_NE(skill, nullptr) << slot;
        EXPECT_EQ(level, 1);
        skills.insert(skill->id);
    }
    EXPECT_EQ(skills, (std::set<int32_t>{310501, 310511, 310521}));
    // The no-skill row stores 0 and excludes nothing; an unknown key leaves the slot alone.
    source.fixed = 0;
    // With r = 0 each known pool gives its first row: the no-skill row for key 1, stored as 0 over
    // the old 5, and 206604 for key 64.
    const cv::Str mixed[3] = {Key(1), cv::Str("skill_pool_missing"), Key(64)};
    int32_t rolled[3] = {5, 6, 0};
    pools->RollSlots(mixed, rolled);
    EXPECT_EQ(rolled[0], 0);
    EXPECT_EQ(rolled[1], 6);
    EXPECT_EQ(rolled[2], 206604);
    // Resolving 0, an unknown id, or a row whose skill is gone gives no skill.
    int32_t level = 9;
    EXPECT_EQ(pools->ResolveSlot(0, &level), nullptr);
    // The level is set to 0 even though no skill is found, so a caller does not go on with the 9
    // from before. The null pointer below shows that the level may also be left out.
    EXPECT_EQ(level, 0);
    EXPECT_EQ(pools->ResolveSlot(207729, nullptr), nullptr);
    // The merge replaces row 206002 with one that names skill 999. The row can still be found by
    // its id, so this reaches the case where the pool row exists and its skill does not.
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":206002,"no":2,"poolKey":"skill_pool_01","skillId":999,"skillLevel":1,"weight":350})")));
    EXPECT_EQ(pools->ResolveSlot(206002, &level), nullptr);
    // A pool whose weights are all 0 draws nothing.
    ASSERT_EQ(pools->MergeAllJson(cv::Str(R"([{"id":208001,"no":1729,"poolKey":"zero","skillId":310501,"skillLevel":1,"weight":0},{"id":208002,"no":1730,"poolKey":"zero","skillId":310502,"skillLevel":1,"weight":0}])")), 2);
    // The two empty keys leave their slots out of the roll, so the check rests on the first slot
    // alone. It starts at 4 because a 0 would look the same as a drawn no-skill row.
    const cv::Str zero[3] = {cv::Str("zero"), cv::Str(), cv::Str()};
    int32_t none[3] = {4, 0, 0};
    pools->RollSlots(zero, none);
    EXPECT_EQ(none[0], 4);
}

// 100,000 seeded draws of three pools match the rows' weights (chi-square, p > 0.001).
TEST_F(ItemTablesTest, SkillPoolDrawsFollowTheWeights)
{
    for (int32_t key : {1, 11, 16})
    {
        std::map<int32_t, double> weights;
        // RollSlots stores 0 for a no-skill row and the row id for the others, so the expected
        // weights are filed under the same numbers. Filed under its row id, the no-skill row would
        // make each drawn 0 an outcome without weight and the p-value 0.
        for (SkillPoolRecord* r : *Pool(key))
            weights[r->skillId == 0 ? 0 : r->id] += r->weight;
        const double p = DrawsMatchWeights(weights, [&] {
            const cv::Str keys[3] = {Key(key), cv::Str(), cv::Str()};
            // The -1 is no outcome of the pool, so a roll that left the slot untouched would bring
            // the p-value to 0. Rolling one slot per call also keeps the rule against repeated
            // skills out of the statistics.
            int32_t slots[3] = {-1, 0, 0};
            data->get_SkillPoolTable()->RollSlots(keys, slots);
            return slots[0];
        });
        EXPECT_GT(p, 0.001) << "key " << key;
    }
}
TEST_F(ItemTablesTest, RarityRateSetsDrawRarities)
{
    RarityRateTable* rates = data->get_RarityRateTable();
    EXPECT_EQ(rates->Count(), 9);
    // One line for each row and one column for each rarity from 1 to 5. Each row adds up to 10000;
    // the first is 7150 + 2000 + 800 + 50 + 0.
    const int32_t weights[9][5] = {{7150, 2000, 800, 50, 0}, {0, 0, 8200, 1500, 300}, {0, 0, 0, 8000, 2000},
                                   {10000, 0, 0, 0, 0},      {0, 10000, 0, 0, 0},     {0, 0, 10000, 0, 0},
                                   {0, 0, 0, 10000, 0},      {0, 0, 0, 0, 10000},     {4000, 3000, 2000, 800, 200}};
    std::set<std::string> keys;
    for (int32_t i = 0; i < 9; ++i)
    {
        RarityRateRecord* row = rates->Get(208001 + i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->no, i + 1);
        const int32_t got[5] = {row->weight1, row->weight2, row->weight3, row->weight4, row->weight5};
        for (int32_t r = 0; r < 5; ++r)
            EXPECT_EQ(got[r], weights[i][r]) << row->id << " rarity " << r + 1;
        keys.insert(Utf8(row->key));
    }
    EXPECT_EQ(keys.size(), 9u);
    EXPECT_EQ(rates->Get(208010), nullptr);
    // Codes 1-5 draw nothing; 100 never gives rarity 5, 101 never 1 or 2; other codes give 1.
    source.fixed = 12345;
    // The fixed 12345 is past the 10000 total of a rarity row, so a code that did take a random
    // number would not come out as its own rarity.
    EXPECT_EQ(UnitRosterManager::RollRarity(3), 3);
    struct Case
    {
        int32_t code, r, rarity;
    };
    // The numbers sit on the edges of the running totals. For code 100 rarity 1 ends at 7149,
    // rarity 2 at 9149, rarity 3 at 9949 and rarity 4 at 9999. For code 101 rarity 3 ends at 8199,
    // rarity 4 at 9699 and rarity 5 at 9999.
    const Case cases[] = {{100, 0, 1},    {100, 7149, 1}, {100, 7150, 2}, {100, 9949, 3}, {100, 9999, 4},
                          {101, 0, 3},    {101, 8199, 3}, {101, 8200, 4}, {101, 9999, 5}, {0, 0, 1},
                          {6, 9999, 1},   {102, 9999, 1}};
    for (const Case& c : cases)
    {
        source.fixed = c.r;
        EXPECT_EQ(UnitRosterManager::RollRarity(c.code), c.rarity) << c.code << " r " << c.r;
    }
}
// Hostile patches of the pool tables are refused and leave them as they were, still drawable.
TEST_F(ItemTablesTest, HostilePoolPatchesAreRefused)
{
    struct Case
    {
        const char* what;
        // The tables are held through their common JSON interface, so one loop can run the same
        // checks on tables of different record types.
        IMasterTableJson* table;
        const char* json;
    };
    // The weight limit applies to a sum, not just to one number. In skill_pool_01, replacing the
    // 350 of row 206002 gives 10817 - 350 + 2147483000 = 2147493467, above 2147483647, though the
    // new weight alone would fit. The item pool's 2147480000 also fits alone and passes the limit
    // only together with weights already in the table.
    const Case refused[] = {
        {"truncated text", data->get_SkillPoolTable(), R"([{"id":206001,"no":)"},
        {"weight -5", data->get_SkillPoolTable(), R"({"id":206002,"no":2,"poolKey":"skill_pool_01","weight":-5})"},
        {"weights past INT_MAX", data->get_SkillPoolTable(),
         R"([{"id":206002,"no":2,"poolKey":"skill_pool_01","weight":2147483000}])"},
        {"an empty list entry", data->get_SkillPoolTable(), R"([{"id":206002,"weight":1},,])"},
        {"a rarity weight of -1", data->get_RarityRateTable(), R"({"id":208001,"no":1,"weight2":-1})"},
        {"an id past 32 bits", data->get_RarityRateTable(), R"([{"id":3000000000}])"},
        {"truncated text", data->get_EquipmentDropPoolTable(), R"([{"id":230001,"no":1,"poolKey":"drop_pool_01")"},
        {"weight -5", data->get_EquipmentDropPoolTable(), R"([{"id":230002,"no":2,"weight":-5}])"},
        {"weights past INT_MAX", data->get_EquipmentDropPoolTable(),
         R"([{"id":233762,"weight":2147483647},{"id":233763,"weight":1}])"},
        {"an empty list entry", data->get_EquipmentDropPoolTable(), R"([{"id":233762},,{"id":233763}])"},
        {"truncated text", data->get_ItemPoolTable(), R"({"id":215001,"no":1,"weight":10)"},
        {"weight -5", data->get_ItemPoolTable(), R"({"id":215021,"no":21,"poolKey":"item_pool_02","weight":-5})"},
        {"weights past INT_MAX", data->get_ItemPoolTable(), R"({"id":216049,"weight":2147480000})"},
        {"an empty list entry", data->get_ItemPoolTable(), R"([,{"id":216049,"weight":1}])"},
        {"truncated text", data->get_ItemParameterTable(), R"([{"id":245001,"no":1,"nameKey":"item_dr)"},
        {"an empty list entry", data->get_ItemParameterTable(), R"([{"id":245001,"value":1},])"},
        {"truncated text", data->get_EquipmentLevelCostTable(), R"({"id":250001,"currencyCost":5)"},
        {"an empty list entry", data->get_EquipmentLevelCostTable(), R"([{"id":250001},,])"},
    };
    for (const Case& c : refused)
    {
        // The whole table is compared as text before and after. That also proves a list is taken
        // as a whole or not at all: a valid first element, such as id 233762 in front of an empty
        // entry, must not stay behind when a later one is refused.
        const std::string before = Utf8(c.table->GetAllJson());
        // The first character picks the call: a text starting with a bracket is a list for
        // MergeAllJson, and the others are single records for MergeRecordJson.
        if (c.json[0] == '[')
            EXPECT_THROW(c.table->MergeAllJson(cv::Str(c.json)), JsonException*) << c.what;
        else
            EXPECT_THROW(c.table->MergeRecordJson(cv::Str(c.json)), JsonException*) << c.what;
        EXPECT_EQ(Utf8(c.table->GetAllJson()), before) << c.what;
    }
    // The pools still draw as they did.
    source.fixed = 2100;
    EXPECT_EQ(data->get_EquipmentDropPoolTable()->PickEquipment(cv::Str("drop_pool_34")), 210047);
    source.fixed = 2500;
    EXPECT_EQ(data->get_ItemPoolTable()->PickItem(cv::Str("item_pool_02")), 203006);
    source.fixed = 3999;
    const cv::Str keys[3] = {Key(64), cv::Str(), cv::Str()};
    int32_t slots[3] = {0, 0, 0};
    data->get_SkillPoolTable()->RollSlots(keys, slots);
    EXPECT_EQ(slots[0], 206653);
    // A replacing patch keeps the row's place; GetRecordJson gives one record.
    ASSERT_TRUE(data->get_SkillPoolTable()->MergeRecordJson(
        cv::Str(R"({"id":206002,"no":2,"poolKey":"skill_pool_01","skillId":310501,"skillLevel":1,"weight":351})")));
    // GetAt counts from 0, so index 1 is the second row. Its place matters, because the draws add
    // up weights in row order and a row moved to the end would change which numbers reach it.
    EXPECT_EQ(data->get_SkillPoolTable()->GetAt(1)->weight, 351);
    EXPECT_EQ(Utf8(data->get_RarityRateTable()->GetRecordJson(208004)),
              R"({"id":208004,"no":4,"key":"rarity_rate_fixed_1","weight1":10000,"weight2":0,"weight3":0,"weight4":0,"weight5":0})");
}
TEST_F(ItemTablesTest, MaterialsByIdKeyAndCategory)
{
    MaterialTable* materials = data->get_MaterialTable();
    // 116 stock materials and the timer boost's two items (item_clock_s and _m, category M20).
    EXPECT_EQ(materials->Count(), 118);
    EXPECT_EQ(materials->Get(220000), nullptr);
    EXPECT_EQ(materials->Get(220119), nullptr);
    struct Row
    {
        int32_t id, value, count, seconds;
    };
    const Row rows[] = {{220001, 400, 8, 0},     {220005, 6400, 128, 0},  {220006, 15000, 300, 0},
                        {220009, 10000, 200, 0}, {220010, 999999, 1, 1},  {220076, 999999, 1, 4},
                        {220096, 1, 1, 1},       {220097, 200, 4, 30},    {220098, 400, 8, 3600},
                        {220102, 6400, 128, 3600}, {220103, 999999, 1, 3}, {220110, 999999, 1, 10},
                        {220116, 999999, 1, 1}, {220117, 999999, 1, 14400}, {220118, 999999, 1, 57600}};
    for (const Row& r : rows)
    {
        MaterialRecord* row = materials->Get(r.id);
        ASSERT_NE(row, nullptr) << r.id;
        EXPECT_EQ(row->no, r.id - 220000);
        EXPECT_EQ(row->value, r.value) << r.id;
        EXPECT_EQ(row->count, r.count) << r.id;
        EXPECT_EQ(row->seconds, r.seconds) << r.id;
    }
    // The rules over every row; categories are consecutive but for M4, which M5 interrupts.
    std::set<std::string> keys, icons;
    std::vector<std::string> categories;
    for (MaterialRecord* row : *materials->GetAll())
    {
        keys.insert(Utf8(row->nameKey));
        icons.insert(Utf8(row->displayKey));
        EXPECT_EQ(row->flag, 0);
        EXPECT_EQ(row->flag2, 0);
        EXPECT_EQ(row->maxStack, 999999);
        EXPECT_EQ(row->key2, RowText(&MasterTexts::kBlankKey));
        EXPECT_EQ(row->key3, RowText(&MasterTexts::kKindMaterial));
        // The count is the value divided by 50, so 400 gives 8 and 15000 gives 300. The values 1
        // and 999999 are exceptions with a count of 1; dividing them would give 0 and 19999.
        EXPECT_EQ(row->count, row->value == 1 || row->value == 999999 ? 1 : row->value / 50) << row->id;
        // A category is added only when it differs from the previous row's, so the list counts
        // runs, not distinct categories. A category that comes back after another one is counted
        // twice.
        if (categories.empty() || categories.back() != Utf8(row->categoryKey))
            categories.push_back(Utf8(row->categoryKey));
    }
    EXPECT_EQ(keys.size(), 118u);
    EXPECT_EQ(icons.size(), 118u);
    EXPECT_EQ(categories.size(), 21u) << "20 categories, M4 in two runs around M5";
    // The timer boost counts the held items its duration tiers name: each is a material row.
    for (DurationTierRecord* tier : *data->get_DurationTierTable()->GetAll())
        EXPECT_NE(materials->FindByKey(tier->itemKey), nullptr) << Utf8(tier->itemKey);
    cv::Str m4 = materials->Get(220010)->categoryKey;
    // The first run of the category is 63 rows, 220010 to 220072, at indices 0 to 62. Index 63
    // jumps to 220077, past the rows of the category in between, and the remaining 19 rows bring
    // the total to 82.
    cv::List<MaterialRecord*>* nodes = materials->FindAll([&](MaterialRecord* r) { return r->categoryKey == m4; });
    ASSERT_EQ(nodes->get_Count(), 82);
    EXPECT_EQ((*nodes)[62]->id, 220072);
    EXPECT_EQ((*nodes)[63]->id, 220077);
    // By key; the slot keys show their own key as icon.
    MaterialRecord* slotKey = materials->Get(220073);
    EXPECT_EQ(materials->FindByKey(slotKey->nameKey), slotKey);
    EXPECT_EQ(slotKey->displayKey, slotKey->nameKey);
    EXPECT_EQ(materials->FindByKey(cv::Str("no_such_material")), nullptr);
    EXPECT_EQ(materials->FindByKey(cv::Str()), nullptr);
    // Stock: capped at maxStack, an unknown material adds nothing.
    const std::pair<std::pair<int32_t, int32_t>, int32_t> stock[] = {
        {{999990, 20}, 999999}, {{5, 10}, 15}, {{999999, 1}, 999999}, {{0, 2147483647}, 999999}};
    for (auto [in, out] : stock)
        EXPECT_EQ(materials->AddToStock(220001, in.first, in.second), out) << in.first << "+" << in.second;
    // For an unknown material the held amount of 7 comes back unchanged, neither raised by 5 nor
    // reset to 0.
    EXPECT_EQ(materials->AddToStock(220119, 7, 5), 7);
    ASSERT_TRUE(materials->MergeRecordJson(cv::Str(R"({"id":220001,"no":1,"nameKey":"mat_ore_1","maxStack":10})")));
    EXPECT_EQ(materials->AddToStock(220001, 50, 5), 50) << "a lowered cap takes nothing away";
    // Here the held 5 is below the new cap, so 5 + 10 = 15 is cut to 10. The cap limits what is
    // added; it does not reduce what was held above it.
    EXPECT_EQ(materials->AddToStock(220001, 5, 10), 10);
}
TEST_F(ItemTablesTest, ItemParametersReachTheParameterStore)
{
    ItemParameterTable* parameters = data->get_ItemParameterTable();
    EXPECT_EQ(parameters->Count(), 26);
    // The values stand in number order, so parameter n is at index n - 1. Most fall from 100 to 1,
    // but number 21 is the equipment level cost of 250 and number 26 is -1, which shows that a
    // negative value is kept.
    const int32_t values[] = {100, 100, 80, 60, 50, 40, 30, 20, 10, 5, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 250, 1, 1, 1, 1, -1};
    std::set<std::string> keys;
    for (int32_t n = 1; n <= 26; ++n)
    {
        ItemParameterRecord* row = parameters->GetByNumber(n);
        ASSERT_NE(row, nullptr) << n;
        EXPECT_EQ(row->id, 245000 + n);
        EXPECT_EQ(row->value, values[n - 1]) << n;
        keys.insert(Utf8(row->nameKey));
    }
    EXPECT_EQ(keys.size(), 26u);
    EXPECT_EQ(parameters->Get(245021)->nameKey, RowText(&MasterTexts::kParamEquipmentLevelCost));
    EXPECT_EQ(Utf8(parameters->GetRecordJson(245001)), R"({"id":245001,"no":1,"nameKey":"item_drop_rate_01","value":100})");
    // A record that does not exist gives an empty text, not an exception.
    EXPECT_EQ(Utf8(parameters->GetRecordJson(245027)), "");
    // No key of another parameter table, or of the store's fixed values, is an item parameter's.
    ModelTable* store = ModelTable::get_Instance();
    // The store is asked by key alone and must answer with the value of this table's row as text.
    // A key also used elsewhere with another value would show up here as a wrong number.
    for (const std::string& key : keys)
        EXPECT_EQ(Utf8(store->GetOrCreate(cv::Str(key.c_str()), nullptr)),
                  std::to_string(parameters->Find([&](ItemParameterRecord* r) { return Utf8(r->nameKey) == key; })->value))
            << key;
    // The default of 0 differs from the stored 250, so the result shows that the key was found and
    // its text read as a number.
    EXPECT_EQ(store->GetInt(RowText(&MasterTexts::kParamEquipmentLevelCost), 0), 250);
    EXPECT_EQ(Utf8(store->GetOrCreate(parameters->GetAt(25)->nameKey, nullptr)), "-1");
}
TEST_F(ItemTablesTest, MaterialExchangeGroups)
{
    MaterialExchangeTable* exchanges = data->get_MaterialExchangeTable();
    EXPECT_EQ(exchanges->Count(), 10);
    EXPECT_EQ(exchanges->Get(255000), nullptr);
    EXPECT_EQ(exchanges->Get(255011), nullptr);
    // The shares of a group add up to 10000, as 5000 + 3000 + 1500 + 400 + 100, and the amounts
    // rise as the shares fall: the largest amount, 50, has the smallest share, 100.
    const int32_t shares[] = {5000, 3000, 1500, 400, 100}, amounts[] = {5, 10, 20, 30, 50};
    for (int32_t group = 0; group < 2; ++group)
    {
        // The groups are five rows each, from 255001 and from 255006. The key of a group's first
        // row is used to gather the rest, so this also fails if a row carries the other group's
        // key.
        cv::Str key = exchanges->Get(255001 + 5 * group)->key1;
        cv::List<MaterialExchangeRecord*>* rows =
            exchanges->FindAll([&](MaterialExchangeRecord* r) { return r->key1 == key; });
        ASSERT_EQ(rows->get_Count(), 5);
        int32_t total = 0;
        for (int32_t i = 0; i < 5; ++i)
        {
            MaterialExchangeRecord* row = (*rows)[i];
            EXPECT_EQ(row->id, 255001 + 5 * group + i);
            EXPECT_EQ(row->value1, shares[i]);
            EXPECT_EQ(row->value2, amounts[i]);
            EXPECT_EQ(row->value3, group == 0 ? 220114 : 220111);
            total += row->value1;
            // The granted material is the one of its category.
            MaterialRecord* material = data->get_MaterialTable()->Get(row->value3);
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(data->get_MaterialTable()
                          ->FindAll([&](MaterialRecord* m) { return m->categoryKey == material->categoryKey; })
                          ->get_Count(),
                      1);
        }
        EXPECT_EQ(total, 10000);
    }
    EXPECT_NE(exchanges->Get(255001)->key1, exchanges->Get(255006)->key1);
}
TEST_F(ItemTablesTest, MaterialPoolsDrawMaterials)
{
    MaterialPoolTable* pools = data->get_MaterialPoolTable();
    EXPECT_EQ(pools->Count(), 506);
    auto key = [](int32_t pool) { return cv::Str(("material_pool_" + std::to_string(pool)).c_str()); };
    // Pool sizes: 1 (one), 4 (52), 7 (5), 9 (20) and 82 (one).
    std::map<std::string, int32_t> sizes;
    for (MaterialPoolRecord* r : *pools->GetAll())
        ++sizes[Utf8(r->poolKey)];
    std::map<int32_t, int32_t> bySize;
    // The pools are counted by their size, which checks the layout of the table without listing 79
    // keys. It agrees with the row count: 1 + 52 * 4 + 5 * 7 + 20 * 9 + 82 = 506.
    for (auto& [name, size] : sizes)
        ++bySize[size];
    EXPECT_EQ(bySize, (std::map<int32_t, int32_t>{{1, 1}, {4, 52}, {7, 5}, {9, 20}, {82, 1}}));
    // Pool 225001: seven rows weighing 20003, drawn by running total.
    struct Draw
    {
        int32_t pool, r, material;
    };
    // The first row of pool 225001 weighs 3000, so 2999 still gives 220009 and 3000 gives the next
    // row; 20002 is the last number below the total. The rows of pool 225022 weigh 161 each, so
    // 161 * 63 = 10143 is the first number of its row 64, and 82 * 161 - 1 = 13201 is the last of
    // all.
    const Draw draws[] = {{225001, 0, 220009},      {225001, 2999, 220009}, {225001, 3000, 220001},
                          {225001, 9000, 220097},   {225001, 17999, 220097}, {225001, 20000, 220006},
                          {225001, 20002, 220008},  {225022, 0, 220010},    {225022, 161 * 63, 220077},
                          {225022, 13201, 220095},  {225287, 6070, 220006}, {225021, 0, 0}};
    for (const Draw& d : draws)
    {
        source.fixed = d.r;
        EXPECT_EQ(pools->PickMaterial(key(d.pool)), d.material) << d.pool << " r " << d.r;
    }
    int32_t total = 0;
    for (MaterialPoolRecord* r : *pools->GetPool(key(225001)))
        total += r->weight;
    EXPECT_EQ(total, 20003);
    EXPECT_EQ(pools->GetPool(key(225022))->get_Count(), 82);
    EXPECT_EQ(pools->PickMaterial(cv::Str("material_pool_missing")), 0);
    EXPECT_EQ(pools->PickMaterial(cv::Str()), 0);
    // Validity: every row's material exists; pool 225021 names 220122 until a merge adds it.
    EXPECT_TRUE(pools->IsValidPool(key(225001)));
    // The draw from this pool gave 0 above for the same reason: its row names a material the table
    // does not have. The merge below adds the material, not a pool row, and that alone makes the
    // pool valid, so validity follows the current tables.
    EXPECT_FALSE(pools->IsValidPool(key(225021)));
    EXPECT_FALSE(pools->IsValidPool(cv::Str("material_pool_missing")));
    ASSERT_TRUE(data->get_MaterialTable()->MergeRecordJson(cv::Str(R"({"id":220122,"no":122,"nameKey":"mat_added"})")));
    EXPECT_TRUE(pools->IsValidPool(key(225021)));
    source.fixed = 0;
    EXPECT_EQ(pools->PickMaterial(key(225021)), 220122);
}
// 100,000 seeded draws of three material pools match the rows' weights (chi-square, p > 0.001).
TEST_F(ItemTablesTest, MaterialPoolDrawsFollowTheWeights)
{
    MaterialPoolTable* table = data->get_MaterialPoolTable();
    for (int32_t pool : {225001, 225022, 225287})
    {
        const cv::Str key(("material_pool_" + std::to_string(pool)).c_str());
        std::map<int32_t, double> weights;
        // PickMaterial gives the material and not the row, so rows of one material cannot be told
        // apart in the draws and their weights are added up.
        for (MaterialPoolRecord* r : *table->GetPool(key))
            weights[r->materialId] += r->weight;
        EXPECT_GT(DrawsMatchWeights(weights, [&] { return table->PickMaterial(key); }), 0.001) << "pool " << pool;
    }
}
cv::Str ItemPoolKey(int32_t n) { return cv::Str(((n < 10 ? "item_pool_0" : "item_pool_") + std::to_string(n)).c_str()); }
// Keeps the order of the pool as well as its members, since the order decides which random numbers
// belong to which row.
std::vector<int32_t> RowIds(cv::List<ItemPoolRecord*>* pool)
{
    std::vector<int32_t> ids;
    for (ItemPoolRecord* r : *pool)
        ids.push_back(r->id);
    return ids;
}

TEST_F(ItemTablesTest, ItemPoolsSelectTheirWeightedRows)
{
    ItemPoolTable* pools = data->get_ItemPoolTable();
    EXPECT_EQ(pools->Count(), 1048);
    struct Row
    {
        int32_t id, no, pool, weight, itemId;
    };
    // Row 215679 has weight 0. Get still finds it by its id, although GetPool leaves such rows out
    // of the pool.
    const Row rows[] = {{215001, 1, 1, 100, 203001},     {215021, 21, 2, 2500, 203001},  {215679, 679, 22, 0, 203016},
                        {215769, 769, 24, 2800, 203011}, {215969, 969, 2, 600, 203012}, {216048, 1048, 14, 50, 203015}};
    for (const Row& r : rows)
    {
        ItemPoolRecord* got = pools->Get(r.id);
        ASSERT_NE(got, nullptr) << r.id;
        EXPECT_EQ(got->no, r.no);
        EXPECT_EQ(Utf8(got->poolKey), Utf8(ItemPoolKey(r.pool))) << r.id;
        EXPECT_EQ(got->weight, r.weight) << r.id;
        EXPECT_EQ(got->itemId, r.itemId) << r.id;
    }
    // Selected rows and weight sums; zero-weight rows stay out of pool 22.
    const std::tuple<int32_t, int32_t, int32_t> sizes[] = {{1, 20, 2000},  {2, 36, 10000},  {14, 36, 10000},
                                                           {22, 48, 7761}, {23, 47, 10000}, {24, 10, 10000},
                                                           {43, 10, 10000}};
    // The sum is the number of possible draws: pool 22 with 7761 is drawn with 0 to 7760, not with
    // a fixed range of 10000.
    for (auto [pool, count, sum] : sizes)
    {
        int32_t total = 0;
        for (ItemPoolRecord* r : *pools->GetPool(ItemPoolKey(pool)))
            total += r->weight;
        EXPECT_EQ(pools->GetPool(ItemPoolKey(pool))->get_Count(), count) << pool;
        EXPECT_EQ(total, sum) << pool;
    }
    // Pool 2: its 32-row block, then its tail after every other pool's rows.
    std::vector<int32_t> expected;
    for (int32_t id = 215021; id <= 215052; ++id)
        expected.push_back(id);
    // The 32 rows of the block and these 4 make the 36 rows counted above. Their place at the end
    // is part of what is checked, because it gives them the highest numbers of the draw.
    for (int32_t id = 215969; id <= 215972; ++id)
        expected.push_back(id);
    EXPECT_EQ(RowIds(pools->GetPool(ItemPoolKey(2))), expected);
    // A missing pool and an empty key give an empty list and not null, so callers can loop over
    // the result without a check.
    EXPECT_EQ(pools->GetPool(cv::Str("item_pool_missing"))->get_Count(), 0);
    EXPECT_EQ(pools->GetPool(cv::Str())->get_Count(), 0);
}

TEST_F(ItemTablesTest, ItemPoolsDrawByRunningTotal)
{
    ItemPoolTable* pools = data->get_ItemPoolTable();
    // PickItem gives an id only when the item table has the item, so the row is merged before the
    // draws that are expected to land on 203060.
    ASSERT_TRUE(data->get_ItemTable()->MergeRecordJson(cv::Str(R"({"id":203060,"no":60,"nameKey":"item_60"})")));
    struct Draw
    {
        int32_t pool, r, itemId;
    };
    // In pool 2 the first row covers 0 to 2499. The 32-row block ends at 8899, and row 215969, the
    // first of the tail, starts at 8900. Taking the rows in another order would therefore fail at
    // 8899 and 8900 even though the sum stayed at 10000.
    const Draw draws[] = {{2, 0, 203001},     {2, 2499, 203001},  {2, 2500, 203006},  {2, 8899, 203060},
                          {2, 8900, 203012},  {2, 9999, 203015},  {24, 0, 203011},    {24, 9999, 203024},
                          {28, 0, 203011},    {28, 9999, 203024}, {22, 7760, 203060}, {1, 1999, 203024}};
    for (const Draw& d : draws)
    {
        source.fixed = d.r;
        EXPECT_EQ(pools->PickItem(ItemPoolKey(d.pool)), d.itemId) << d.pool << " r " << d.r;
    }
    source.fixed = 0;
    EXPECT_EQ(pools->PickItem(cv::Str("item_pool_missing")), 0);
    EXPECT_FALSE(pools->IsValidPool(cv::Str("item_pool_missing")));
    EXPECT_TRUE(pools->IsValidPool(ItemPoolKey(1)));
    // A drawn row whose item is missing gives 0 and makes the pool invalid; the draw is not repeated.
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":215001,"no":1,"poolKey":"item_pool_01","weight":100,"itemId":299999})")));
    // The fixed 0 falls on the merged row, which covers 0 to 99 and names the missing item 299999.
    // One such row is enough to make the whole pool invalid, although its other rows could still
    // be drawn.
    EXPECT_EQ(pools->PickItem(ItemPoolKey(1)), 0);
    EXPECT_FALSE(pools->IsValidPool(ItemPoolKey(1)));
    // A merged row with a new id joins pool 2 after its tail; at weight 0 it changes no draw.
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":216049,"no":1049,"poolKey":"item_pool_02","weight":100,"itemId":203002})")));
    EXPECT_EQ(RowIds(pools->GetPool(ItemPoolKey(2))).back(), 216049);
    // The pool's total was 10000, so 10000 was past its end. The new row of weight 100 raises it
    // to 10100 and owns 10000 to 10099, so getting 203002 proves that it was added last.
    source.fixed = 10000;
    EXPECT_EQ(pools->PickItem(ItemPoolKey(2)), 203002);
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":216049,"no":1049,"poolKey":"item_pool_02","weight":0,"itemId":203002})")));
    EXPECT_EQ(pools->GetPool(ItemPoolKey(2))->get_Count(), 36);
    source.fixed = 9999;
    EXPECT_EQ(pools->PickItem(ItemPoolKey(2)), 203015);
    // A pool left with one row draws it without a random number.
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":216050,"no":1050,"poolKey":"item_pool_single","weight":5,"itemId":203003})")));
    source.fixed = 7;  // a number the draw would fail on if it took one
    EXPECT_EQ(pools->PickItem(cv::Str("item_pool_single")), 203003);
}

// 100,000 seeded draws of three item pools match the rows' weights (chi-square, p > 0.001).
TEST_F(ItemTablesTest, ItemPoolDrawsFollowTheWeights)
{
    ItemPoolTable* table = data->get_ItemPoolTable();
    for (int32_t pool : {1, 24, 34})
    {
        std::map<int32_t, double> weights;
        // Keyed by item, because PickItem returns the item's id and not the row's.
        for (ItemPoolRecord* r : *table->GetPool(ItemPoolKey(pool)))
            weights[r->itemId] += r->weight;
        EXPECT_GT(DrawsMatchWeights(weights, [&] { return table->PickItem(ItemPoolKey(pool)); }), 0.001)
            << "pool " << pool;
    }
}

cv::Str DropPoolKey(int32_t n)
{
    // Padded like the other pool keys: 1 gives drop_pool_01 and 34 gives drop_pool_34.
    return cv::Str(((n < 10 ? "drop_pool_0" : "drop_pool_") + std::to_string(n)).c_str());
}

TEST_F(ItemTablesTest, EquipmentDropPoolsHoldTheirRows)
{
    EquipmentDropPoolTable* pools = data->get_EquipmentDropPoolTable();
    EXPECT_EQ(pools->Count(), 3761);
    struct Row
    {
        int32_t id, no, pool, weight, equipmentId;
    };
    // Pool 29 has two rows, 232332 and 233005, that lie far apart and name the same piece, so
    // neither the piece nor a gap in the ids marks the end of a pool.
    const Row rows[] = {{230001, 1, 1, 300, 210001},        {230046, 46, 1, 0, 210046},
                        {232332, 2332, 29, 10000, 210031},  {232672, 2672, 34, 2100, 210046},
                        {233005, 3005, 29, 10000, 210031},  {233761, 3761, 62, 50, 212310}};
    for (const Row& r : rows)
    {
        EquipmentDropPoolRecord* got = pools->Get(r.id);
        ASSERT_NE(got, nullptr) << r.id;
        EXPECT_EQ(got->no, r.no);
        EXPECT_EQ(Utf8(got->poolKey), Utf8(DropPoolKey(r.pool))) << r.id;
        EXPECT_EQ(got->weight, r.weight) << r.id;
        EXPECT_EQ(got->equipmentId, r.equipmentId) << r.id;
    }
    // Drawable rows and their weight sums: zero-weight rows stay out of the tier pools.
    const std::tuple<int32_t, int32_t, int32_t> sizes[] = {{1, 72, 8532},   {4, 90, 8532},    {22, 90, 8532},
                                                           {23, 10, 10000}, {29, 2, 20000},   {32, 1, 10000},
                                                           {33, 336, 33600}, {34, 15, 9891}, {61, 252, 40530},
                                                           {62, 357, 77280}};
    // Pool 29 counts both its equal rows, 2 * 10000 = 20000; rows of one piece are not merged into
    // one.
    for (auto [pool, count, sum] : sizes)
    {
        int32_t total = 0;
        for (EquipmentDropPoolRecord* r : *pools->GetPool(DropPoolKey(pool)))
            total += r->weight;
        EXPECT_EQ(pools->GetPool(DropPoolKey(pool))->get_Count(), count) << pool;
        EXPECT_EQ(total, sum) << pool;
    }
    int32_t zero = 0;
    // The comparison adds 1 for each row of weight 0. Of the 3761 rows, 384 can be reached by id
    // but not drawn, which leaves 3377 for the pools.
    for (EquipmentDropPoolRecord* r : *pools->GetAll())
        zero += r->weight == 0;
    EXPECT_EQ(zero, 384);
    EXPECT_EQ(pools->GetPool(cv::Str("drop_pool_missing"))->get_Count(), 0);
    EXPECT_EQ(pools->GetPool(cv::Str(""))->get_Count(), 0);
    EXPECT_EQ(pools->GetPool(cv::Str())->get_Count(), 0);
}

TEST_F(ItemTablesTest, EquipmentDropPoolsDrawByRunningTotal)
{
    EquipmentDropPoolTable* pools = data->get_EquipmentDropPoolTable();
    struct Draw
    {
        int32_t pool, r, equipmentId;
    };
    // The last number of a pool is its sum less 1: 9890 for pool 34 and 8531 for pool 1. Both ends
    // of pool 29 give 210031, as its two rows name that piece. Pool 32 has one row and takes no
    // random number, so even 123456 gives that row's piece.
    const Draw draws[] = {{34, 0, 210046},    {34, 2099, 210046},  {34, 2100, 210047}, {34, 2939, 210047},
                          {34, 9884, 210060}, {34, 9890, 210060},  {1, 8531, 210104},  {29, 0, 210031},
                          {29, 19999, 210031}, {32, 123456, 210066}, {1, 0, 210001}};
    for (const Draw& d : draws)
    {
        source.fixed = d.r;
        EXPECT_EQ(pools->PickEquipment(DropPoolKey(d.pool)), d.equipmentId) << d.pool << " r " << d.r;
    }
    EXPECT_EQ(pools->PickEquipment(cv::Str("drop_pool_missing")), 0);
    EXPECT_TRUE(pools->IsValidPool(DropPoolKey(29)));
    EXPECT_TRUE(pools->IsValidPool(DropPoolKey(1)));
    EXPECT_FALSE(pools->IsValidPool(cv::Str("drop_pool_missing")));
    // A merged row with a new id becomes the last entry of its pool; at weight 0 it leaves the pool.
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":233762,"no":3762,"poolKey":"drop_pool_32","weight":10000,"equipmentId":210031})")));
    // The old row of pool 32 covers 0 to 9999 and the merged one 10000 to 19999, so 10000 is the
    // first number that reaches the new row.
    source.fixed = 10000;
    EXPECT_EQ(pools->PickEquipment(DropPoolKey(32)), 210031);
    ASSERT_TRUE(pools->MergeRecordJson(
        cv::Str(R"({"id":233762,"no":3762,"poolKey":"drop_pool_32","weight":0,"equipmentId":210031})")));
    EXPECT_EQ(pools->GetPool(DropPoolKey(32))->get_Count(), 1);
    // A piece the equipment table lacks yields nothing, and its pool cannot be named.
    data->get_EquipmentTable()->Clear();
    source.fixed = 0;
    EXPECT_EQ(pools->PickEquipment(DropPoolKey(1)), 0);
    EXPECT_FALSE(pools->IsValidPool(DropPoolKey(1)));
    pools->Clear();
    EXPECT_EQ(pools->PickEquipment(DropPoolKey(29)), 0) << "an emptied table draws nothing";
}

// 100,000 seeded draws of three drop pools match the rows' weights (chi-square, p > 0.001).
TEST_F(ItemTablesTest, EquipmentDropPoolDrawsFollowTheWeights)
{
    EquipmentDropPoolTable* table = data->get_EquipmentDropPoolTable();
    for (int32_t pool : {1, 23, 34})
    {
        std::map<int32_t, double> weights;
        // The weights are added up by piece, since a pool can name one piece in several rows and
        // the draw tells only the piece.
        for (EquipmentDropPoolRecord* r : *table->GetPool(DropPoolKey(pool)))
            weights[r->equipmentId] += r->weight;
        EXPECT_GT(DrawsMatchWeights(weights, [&] { return table->PickEquipment(DropPoolKey(pool)); }), 0.001)
            << "pool " << pool;
    }
}

// The equipment operation's price by level and rarity, and the checks that may refuse it.
TEST_F(ItemTablesTest, EquipmentLevelCostsPriceTheOperation)
{
    EquipmentLevelCostTable* costs = data->get_EquipmentLevelCostTable();
    ASSERT_EQ(costs->Count(), 22);
    struct Row
    {
        int32_t id, level, counts[5], cost;
    };
    // The five counts belong to rarities 1 to 5, so the count for a rarity is at index rarity - 1.
    // The first two rows cost nothing and ask for no material, which the operation checks below
    // take as not offered.
    const Row rows[] = {{250001, 1, {0, 0, 0, 0, 0}, 0},          {250002, 5, {0, 0, 0, 0, 0}, 0},
                        {250003, 10, {1, 1, 2, 2, 2}, 1000},      {250004, 20, {2, 2, 2, 2, 2}, 2000},
                        {250006, 40, {2, 3, 3, 3, 3}, 4000},      {250012, 100, {5, 5, 5, 5, 6}, 10000},
                        {250019, 170, {8, 8, 8, 8, 8}, 17000},    {250022, 200, {9, 9, 9, 9, 10}, 20000}};
    for (const Row& r : rows)
    {
        EquipmentLevelCostRecord* row = costs->FindLevel(r.level);
        ASSERT_NE(row, nullptr) << r.level;
        EXPECT_EQ(row->id, r.id);
        EXPECT_EQ(row->currencyCost, r.cost) << r.level;
        for (int32_t rarity = 1; rarity <= 5; ++rarity)
            EXPECT_EQ(EquipmentLevelCostTable::MaterialCount(row, rarity), r.counts[rarity - 1]) << r.level << "/" << rarity;
        // Rarities outside 1 to 5 ask for no material instead of failing, as does a null row
        // below.
        EXPECT_EQ(EquipmentLevelCostTable::MaterialCount(row, 0), 0);
        EXPECT_EQ(EquipmentLevelCostTable::MaterialCount(row, 6), 0);
    }
    EXPECT_EQ(costs->GetByNumber(22)->id, 250022);
    // A level must match a row exactly: 15 lies between the rows for 10 and 20 and is not rounded
    // to either.
    EXPECT_EQ(costs->FindLevel(15), nullptr);
    EXPECT_EQ(EquipmentLevelCostTable::MaterialCount(nullptr, 1), 0);
    // The rows' rules: levels 10k cost 1000k, counts that add up to 2k + 6 and never fall.
    std::set<std::string> keys;
    // Holds the previous row's counts and starts at zeros, so the first row passes the comparison
    // and each later one must be at least as high for every rarity.
    std::vector<int32_t> before(5, 0);
    for (int32_t n = 1; n <= 22; ++n)
    {
        EquipmentLevelCostRecord* row = costs->GetAt(n - 1);
        keys.insert(Utf8(row->key));
        std::vector<int32_t> counts;
        for (int32_t rarity = 1; rarity <= 5; ++rarity)
            counts.push_back(EquipmentLevelCostTable::MaterialCount(row, rarity));
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << n;
        for (int32_t r = 0; r < 5; ++r)
            EXPECT_GE(counts[r], before[r]) << n << "/" << r + 1;
        before = counts;
        if (n < 3)
            continue;
        // Rows 3 to 22 give k = 1 to 20. For k = 1 that is level 10, a cost of 1000 and counts of
        // 1 + 1 + 2 + 2 + 2 = 8 = 2 * 1 + 6. For k = 20 it is level 200, a cost of 20000 and 9 * 4
        // + 10 = 46 = 2 * 20 + 6.
        const int32_t k = n - 2;
        EXPECT_EQ(row->equipmentLevel, 10 * k);
        EXPECT_EQ(row->currencyCost, 1000 * k);
        EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3] + counts[4], 2 * k + 6) << n;
        EXPECT_LE(counts[4] - counts[0], 1) << n;
    }
    EXPECT_EQ(keys.size(), 22u);

    // Levels 1 and 5 carry a cost of 0: refused whatever the player holds. Exactly enough passes.
    using Op = EquipmentLevelCostTable::Operation;
    // The held amount is passed by pointer, so the cases need variables to point at. A null
    // pointer is a case of its own and is not the same as holding 0.
    const int32_t none = -1, plenty = INT_MAX, one = 1, two = 2, nine = 9, ten = 10, zero = 0;
    struct Case
    {
        int64_t piece;
        int32_t level, rarity;
        const int32_t* held;
        int64_t balance;
        Op result;
    };
    // The checks run in a fixed order: the piece, the price row, the material, the currency. A
    // piece of 0 or below is refused first, and level 5 is not offered even to a player short of
    // everything. At level 200 rarity 5 needs 10, so 9 is too few, while rarity 4 needs 9 and
    // passes. Rarity 7 needs none, so a held 0 passes, but null is still short of material.
    const Case cases[] = {
        {0, 10, 3, &plenty, INT64_MAX, Op::NoPiece},         {-5, 10, 3, &plenty, INT64_MAX, Op::NoPiece},
        {7, 1, 5, &plenty, INT64_MAX, Op::NotOffered},       {7, 5, 1, &plenty, INT64_MAX, Op::NotOffered},
        {7, 5, 1, &none, 0, Op::NotOffered},                 {7, 15, 1, &plenty, INT64_MAX, Op::NotOffered},
        {7, 10, 3, nullptr, INT64_MAX, Op::ShortOfMaterial}, {7, 10, 3, &one, INT64_MAX, Op::ShortOfMaterial},
        {7, 10, 3, &two, 999, Op::ShortOfCurrency},          {7, 10, 3, &two, 1000, Op::Allowed},
        {7, 10, 1, &one, 1000, Op::Allowed},                 {7, 200, 5, &nine, INT64_MAX, Op::ShortOfMaterial},
        {7, 200, 5, &ten, 19999, Op::ShortOfCurrency},       {7, 200, 5, &ten, 20000, Op::Allowed},
        {7, 200, 4, &nine, 20000, Op::Allowed},              {7, 10, 7, &zero, 1000, Op::Allowed},
        {7, 10, 7, nullptr, 1000, Op::ShortOfMaterial},
    };
    for (const Case& c : cases)
        EXPECT_EQ(costs->CheckOperation(c.piece, c.level, c.rarity, c.held, c.balance), c.result)
            << "piece " << c.piece << " level " << c.level << " rarity " << c.rarity;

    // Two rows of one level after a merge: the first in row order prices it.
    ASSERT_TRUE(costs->MergeRecordJson(cv::Str(
        R"({"id":250023,"no":23,"key":"k","equipmentLevel":10,"materialCountRarity1":50,"currencyCost":1})")));
    EXPECT_EQ(costs->FindLevel(10)->id, 250003);
    // Moving row 250003 to level 11 leaves 250023 as the one row for level 10, so the lookup
    // follows the merged levels and not the earlier answer.
    ASSERT_TRUE(costs->MergeRecordJson(cv::Str(R"({"id":250003,"no":3,"key":"k3","equipmentLevel":11})")));
    EXPECT_EQ(costs->FindLevel(10)->id, 250023);
    // The merged record gives no currencyCost, so its cost is 0, and that means not offered, not
    // free.
    EXPECT_EQ(costs->CheckOperation(7, 11, 1, &plenty, INT64_MAX), Op::NotOffered) << "a merged cost of 0";
}

TEST_F(ItemTablesTest, GrowthProfilesFollowLevelKindAndTier)
{
    GrowthProfileTable* profiles = data->get_GrowthProfileTable();
    EXPECT_EQ(profiles->Count(), 154);
    EXPECT_EQ(profiles->Get(240000), nullptr);
    EXPECT_EQ(profiles->Get(240155), nullptr);
    struct Profile
    {
        int32_t id, level;
        int32_t marks[5];
        int32_t points[10];
    };
    // The marks are value2 to value6. The ten points are value7 to value15 followed by rate1, so
    // the last number of each case is a float in the record.
    const Profile cases[] = {
        {240001, 1, {1, 0, 1, 0, 0}, {1, 5, 9, 16, 23, 33, 43, 56, 69, 85}},
        {240036, 40, {1, 0, 1, 0, 0}, {1, 5, 9, 16, 23, 33, 43, 56, 69, 85}},
        {240043, 50, {1, 0, 1, 0, 0}, {4, 14, 24, 40, 56, 78, 100, 128, 156, 190}},
        {240047, 50, {0, 1, 0, 0, 1}, {1, 6, 11, 20, 29, 42, 55, 72, 89, 110}},
        {240080, 100, {0, 0, 0, 1, 0}, {5, 16, 27, 44, 61, 84, 107, 136, 165, 200}},
        {240118, 150, {0, 1, 1, 1, 1}, {1, 10, 19, 36, 53, 78, 103, 136, 169, 210}},
        {240148, 200, {1, 0, 1, 0, 0}, {13, 41, 69, 112, 155, 213, 271, 344, 417, 505}},
        {240154, 200, {0, 1, 0, 1, 0}, {1, 12, 23, 44, 65, 96, 127, 168, 209, 260}},
    };
    for (const Profile& c : cases)
    {
        GrowthProfileRecord* p = profiles->Get(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->value1, c.level) << c.id;
        const int32_t marks[] = {p->value2, p->value3, p->value4, p->value5, p->value6};
        const int32_t points[] = {p->value7,  p->value8,  p->value9,  p->value10, p->value11,
                                  p->value12, p->value13, p->value14, p->value15, int32_t(p->rate1)};
        EXPECT_TRUE(std::equal(std::begin(marks), std::end(marks), c.marks)) << c.id;
        EXPECT_TRUE(std::equal(std::begin(points), std::end(points), c.points)) << c.id;
        // The list above casts rate1 to an integer, which would hide a fraction. This compares the
        // float itself, exactly, which works because whole numbers of this size have an exact
        // float form.
        EXPECT_EQ(p->rate1, float(c.points[9])) << c.id;
    }
    EXPECT_EQ(profiles->GetByNumber(43)->id, 240043);
    std::set<std::string> keys;
    for (GrowthProfileRecord* p : *profiles->GetAll())
        keys.insert(Utf8(p->key1));
    EXPECT_EQ(keys.size(), 154u);
    // Readers find a profile by its key.
    const cv::Str key = profiles->Get(240047)->key1;
    EXPECT_EQ(profiles->Find([&](GrowthProfileRecord* p) { return p->key1 == key; })->id, 240047);
}

TEST_F(ItemTablesTest, ItemsHoldTheirAmountsCategoriesAndReferences)
{
    ItemTable* items = data->get_ItemTable();
    EXPECT_EQ(items->Count(), 87);
    EXPECT_EQ(items->Get(203000), nullptr);
    EXPECT_EQ(items->Get(203088), nullptr);
    EXPECT_EQ(items->GetByNumber(87)->id, 203087);
    struct Item
    {
        int32_t id, value, valueB, flag, labelNo, amount;
    };
    // The value 999999 appears beside different amounts, 10000 for 203018 and 10 for 203084, so
    // the amount cannot be derived from the value and is checked for itself.
    const Item cases[] = {{203001, 200, 24, 1, 9, 100},     {203011, 200, 24, 0, 9, 250},
                          {203020, 400, 28, 0, 9, 500},     {203024, 6400, 148, 0, 9, 10000},
                          {203018, 999999, 10000, 0, 0, 10000}, {203019, 1000, 40, 0, 1, 0},
                          {203038, 50000, 1000, 0, 9, 8},   {203061, 999999, 0, 0, 9, 1000},
                          {203083, 999999, 100000, 0, 0, 100000}, {203084, 999999, 1, 0, 9, 10},
                          {203087, 999999, 0, 0, 9, 1}};
    for (const Item& c : cases)
    {
        ItemRecord* r = items->Get(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->value, c.value) << c.id;
        EXPECT_EQ(r->valueB, c.valueB) << c.id;
        EXPECT_EQ(r->flag, c.flag) << c.id;
        EXPECT_EQ(r->one, 1) << c.id;
        EXPECT_EQ(r->labelNo, c.labelNo) << c.id;
        EXPECT_EQ(r->amount, c.amount) << c.id;
    }
    // Rows 203011 and 203020 read the same level key; 203012 and 203020 share their amounts.
    EXPECT_EQ(items->Get(203011)->key2, items->Get(203020)->key2);
    EXPECT_FALSE(items->Get(203012)->key2 == items->Get(203020)->key2);
    std::set<std::string> keys, icons, categories;
    for (ItemRecord* r : *items->GetAll())
        keys.insert(Utf8(r->nameKey)), icons.insert(Utf8(r->displayKey)), categories.insert(Utf8(r->categoryKey));
    EXPECT_EQ(keys.size(), 87u);
    // Names are unique but icons are not: 87 items share 66, as 203061 and 203085 do below. An
    // icon key therefore cannot identify an item, while a name key can.
    EXPECT_EQ(icons.size(), 66u);
    EXPECT_EQ(categories.size(), 12u);
    EXPECT_EQ(items->Get(203061)->displayKey, items->Get(203085)->displayKey);
    EXPECT_EQ(items->Get(203016)->displayKey, data->get_MaterialTable()->Get(220103)->displayKey);
    // References by category: rarity sets, the material pool 225022 and the exchange groups.
    RarityRateTable* rarities = data->get_RarityRateTable();
    // key2 holds another table's key as text, and what it refers to depends on the item's
    // category. For these items it is the key of a rarity row, so 203029 points at 208004, the row
    // that can only give rarity 1. Renaming a key in one table would break the link without an
    // error at the merge.
    for (auto [item, rarity] : {std::pair{203025, 208002}, {203026, 208001}, {203029, 208004}, {203033, 208008},
                                {203034, 208003}})
        EXPECT_EQ(items->Get(item)->key2, rarities->Get(rarity)->key) << item;
    for (int32_t item : {203028, 203084})
    {
        // These two items name a material pool in the same field that held a rarity key above.
        // Finding its 82 rows shows that the text is a working pool key.
        EXPECT_EQ(Utf8(items->Get(item)->key2), "material_pool_225022");
        EXPECT_EQ(items->Get(item)->key3, items->Get(203025)->key3);
        EXPECT_EQ(data->get_MaterialPoolTable()->GetPool(items->Get(item)->key2)->get_Count(), 82);
    }
    EXPECT_FALSE(items->Get(203001)->key3 == items->Get(203025)->key3);
    EXPECT_EQ(items->Get(203086)->key2, data->get_MaterialExchangeTable()->Get(255001)->key1);
    EXPECT_EQ(items->Get(203087)->key2, data->get_MaterialExchangeTable()->Get(255006)->key1);
    const cv::Str key = items->Get(203028)->nameKey;
    EXPECT_EQ(items->Find([&](ItemRecord* r) { return r->nameKey == key; })->id, 203028);
}

TEST_F(ItemTablesTest, ItemsSortByCategoryRankThenId)
{
    ItemTable* items = data->get_ItemTable();
    // The ranks belong to the categories of these rows; 203028 and 203086 carry unranked ones.
    const std::pair<int32_t, int32_t> ranks[] = {{203011, 100}, {203001, 99}, {203006, 98}, {203019, 97},
                                                 {203027, 96},  {203025, 90}, {203061, 51}, {203018, 50},
                                                 {203035, 11},  {203016, 0},  {203028, 10}, {203086, 10}};
    for (auto [id, rank] : ranks)
        EXPECT_EQ(ListEntry::CategoryRank(items->Get(id)), rank) << id;
    auto* other = cv::New<ItemRecord>();
    other->id = 203099;
    EXPECT_EQ(ListEntry::CategoryRank(other), 10);  // an empty category
    other->categoryKey = cv::Str("item_category_99");
    EXPECT_EQ(ListEntry::CategoryRank(other), 10);
    // A null item gets the same rank as an unknown category, so the comparison needs no separate
    // rule for it.
    EXPECT_EQ(ListEntry::CategoryRank(nullptr), 10);

    // The comparison takes list entries, not item records, so each item is wrapped in a new entry
    // first.
    auto entry = [&](int32_t id) {
        auto* e = cv::New<ListEntry>();
        e->set_Value(items->Get(id));
        return e;
    };
    // Same category by id, else the higher rank first, equal ranks of different categories by id.
    struct Case
    {
        int32_t a, b, sign;
    };
    const Case cases[] = {{203011, 203001, -1}, {203001, 203006, -1}, {203016, 203001, 1}, {203011, 203012, -1},
                          {203012, 203011, 1},  {203011, 203011, 0},  {203086, 203028, 1}, {203028, 203086, -1}};
    for (const Case& c : cases)
    {
        const int32_t order = ListEntry::CompareForList(entry(c.a), entry(c.b));
        // Only the sign of the comparison counts, so it is reduced to -1, 0 or 1: an order of 5
        // gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " against " << c.b;
    }
    // The whole table sorted: ranks never rise along the list, ids rise within a category.
    auto* list = cv::New<cv::List<ListEntry*>>();
    for (ItemRecord* r : *items->GetAll())
        list->Add(entry(r->id));
    // The sort takes a less-than test, so the three-way result is compared with 0. Equal entries
    // give 0 and so false, as a strict ordering requires.
    list->Sort([](ListEntry* a, ListEntry* b) { return ListEntry::CompareForList(a, b) < 0; });
    EXPECT_EQ((*list)[0]->get_Value()->id, 203011);
    EXPECT_EQ(ListEntry::CategoryRank((*list)[list->get_Count() - 1]->get_Value()), 0);
    for (int32_t i = 1; i < list->get_Count(); ++i)
    {
        ItemRecord* before = (*list)[i - 1]->get_Value();
        ItemRecord* after = (*list)[i]->get_Value();
        // Comparing neighbours is enough for the whole list, because a rank that never rises from
        // one entry to the next cannot rise further along.
        EXPECT_GE(ListEntry::CategoryRank(before), ListEntry::CategoryRank(after)) << after->id;
        if (before->categoryKey == after->categoryKey)
        {
            // Strictly less, since each item was added once: an equal id would mean that the sort
            // had duplicated an entry.
            EXPECT_LT(before->id, after->id);
        }
    }
}
}  // namespace
