// The area and rule-stop tables after the registry's start: the areas and their reward boxes, the
// stage parameters, the rules with the goods and equipment offers, visitor events and goals they
// open, the stage tips, tiers and costs (rules over every row and the telling rows), every key
// these tables name, the rule-stop draws (edge cases and chi-square tests over seeded draws) and
// the patches that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Stages/RuleStopDraws.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Common/Tests/MasterTableChecks.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Returns a std::string so that gtest can print a key and std::set and std::map can order it;
// cv::Str values are otherwise compared directly in these tests.
std::string S(cv::Str text) { return Utf8(text); }
// The text constants are System::String objects, while records hold cv::Str. Passing the
// constant's address through RowText gives the same type as a record field, so both sides of a
// comparison match.
cv::Str MasterText(const System::String& text) { return RowText(&text); }

// Both ends are included: IdRun(411004, 411006) gives three ids. A first id above the last gives
// an empty list.
std::vector<int32_t> IdRun(int32_t first, int32_t last)
{
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Keeps the order of the list, so comparing the result with IdRun checks the order of the rows as
// well as which rows were found. The list itself must not be null; an empty one gives an empty
// vector.
template <class TRecord>
std::vector<int32_t> Ids(cv::List<TRecord*>* rows)
{
    std::vector<int32_t> ids;
    for (TRecord* r : *rows)
        ids.push_back(r->id);
    return ids;
}

// Shared lookups for the tests below. They read the tables through the base fixture's data on
// every call, so they also see rows that a test has merged.
class AreaTablesTest : public GameTests::MasterDataTest
{
protected:
    AreaTable* Areas() { return data->get_AreaTable(); }
    // Searches the areaNumber field by predicate, a separate path from GetByNumber, which lets the
    // tests compare the two. Gives null when no row has the number.
    AreaRecord* AreaOf(int32_t number)
    {
        return Areas()->Find([&](AreaRecord* a) { return a->areaNumber == number; });
    }
    // The prizes of one box, in table order. Several areas may name the same box key, and a key
    // that no row has gives an empty list, not null.
    cv::List<StageRewardPoolRecord*>* BoxOf(cv::Str key)
    {
        return data->get_StageRewardPoolTable()->FindAll([&](StageRewardPoolRecord* r) { return r->areaKey == key; });
    }
};

TEST_F(AreaTablesTest, TablesHoldTheirRowsUnderIdsFromTheirNumbers)
{
    struct Case
    {
        const char* table;
        int32_t count, base;
    };
    const Case cases[] = {
        {"StageRewardPoolRecord", 288, 455000}, {"StageParameterRecord", 16, 410000}, {"StageLevelRecord", 100, 413000},
        {"StageBonusRecord", 80, 412000},       {"StageRuleRecord", 60, 411000},      {"StageEventRecord", 60, 409000},
        {"StageGoalRecord", 60, 445000},        {"StageTextRecord", 30, 417000},      {"StageTierRecord", 10, 450000},
        {"StageCostRecord", 8, 408000},
    };
    for (const Case& c : cases)
    {
        MasterTableCore* table = data->GetTableByName(cv::Str(c.table));
        GameTests::ExpectIdsFromNumbers(table, c.table, c.count, c.base);
        // Rows are numbered from 1, so base + count is the last id and the next one must be free.
        // For the tiers that is 450000 + 10 + 1 = 450011.
        EXPECT_EQ(table->GetRecord(c.base + c.count + 1), nullptr) << c.table << ": the id after the last";
    }
}

TEST_F(AreaTablesTest, AreasByIdNumberKindAndOrder)
{
    ASSERT_EQ(Areas()->Count(), 39);
    EXPECT_EQ(Areas()->Get(490001)->number, 1);
    // Besides 0, these are the ids just past each run of areas: 490021 after the first twenty,
    // 490102 after 490101 and 491018 after the last row. A lookup must not fall through to a
    // neighbouring row.
    for (int32_t absent : {0, 491018, 490021, 490102})
        EXPECT_EQ(Areas()->Get(absent), nullptr) << absent;
    struct Number
    {
        int32_t number, id;  // id 0: no area
    };
    // Up to number 1015 the id is 490000 + number, but 2001 and 2002 continue the run at 491016
    // and 491017. An id therefore can't be computed from a number in general. The last four
    // entries are numbers in the gaps and 0.
    for (const Number& c : {Number{1, 490001}, Number{2, 490002}, Number{20, 490020}, Number{100, 490100},
                            Number{101, 490101}, Number{1015, 491015}, Number{2001, 491016}, Number{2002, 491017},
                            Number{21, 0}, Number{102, 0}, Number{1016, 0}, Number{0, 0}})
    {
        AreaRecord* area = Areas()->GetByNumber(c.number);
        EXPECT_EQ(area == nullptr ? 0 : area->id, c.id) << c.number;
        AreaRecord* found = AreaOf(c.number);
        EXPECT_EQ(found == nullptr ? 0 : found->id, c.id) << "areaNumber " << c.number;
    }
    EXPECT_EQ(Areas()->Find([](AreaRecord* a) { return a->areaKind == 5; })->id, 490100);
    struct Kind
    {
        int32_t kind;
        std::vector<int32_t> ids;
    };
    // Kind 2 has no area, which pins that FindAll answers with an empty list; Ids would
    // dereference a null one.
    for (const Kind& c : {Kind{1, IdRun(490001, 490020)}, Kind{4, IdRun(491001, 491015)}, Kind{5, {490100}},
                          Kind{6, {490101}}, Kind{7, {491016, 491017}}, Kind{2, {}}})
        EXPECT_EQ(Ids(Areas()->FindAll([&](AreaRecord* a) { return a->areaKind == c.kind; })), c.ids) << c.kind;
    // GetAll must list the rows by ascending id: the twenty areas, then 490100 and 490101, then
    // the seventeen from 491001. Together that is the 39 rows counted at the start of the previous
    // test.
    std::vector<int32_t> all = IdRun(490001, 490020);
    all.push_back(490100), all.push_back(490101);
    for (int32_t id : IdRun(491001, 491017))
        all.push_back(id);
    EXPECT_EQ(Ids(Areas()->GetAll()), all);
}

TEST_F(AreaTablesTest, AreasFollowTheirRulesAndTellingRowsFieldByField)
{
    // Both arrays are indexed by n - 1, so area 11 needs level levels[10] = 30 and has the extra
    // chance extra[10] = 30. A new area in this run needs an entry in each, or the loop reads past
    // the end.
    const int32_t levels[] = {1, 2, 3, 5, 7, 10, 13, 16, 19, 22, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100};
    const int32_t extra[] = {0, 15, 20, 20, 20, 25, 25, 25, 25, 25, 30, 30, 30, 30, 30, 35, 35, 35, 35, 35};
    std::set<std::string> groups;
    for (int32_t n = 1; n <= 20; ++n)
    {
        AreaRecord* a = Areas()->Get(490000 + n);
        EXPECT_EQ(a->areaNumber, n);
        EXPECT_EQ(a->awardCount, n <= 10 ? 1 : 2) << n;
        // Each area requires the one before it. Area 1 gets 0, which names no area and so means
        // that nothing is required.
        EXPECT_EQ(a->requiredAreaNumber, n - 1) << n;
        EXPECT_EQ(a->requiredLevel, levels[n - 1]) << n;
        // Counts 1 to 5 and starts again: area 5 has 5, area 6 has 1 and area 20 has (19 % 5) + 1
        // = 5.
        EXPECT_EQ(a->subNumber, (n - 1) % 5 + 1) << n;
        EXPECT_EQ(a->partySizeLimit, 4) << n;
        EXPECT_EQ(a->ruleChance, n == 1 ? 0 : 25) << n;
        EXPECT_EQ(a->extraStageChance, extra[n - 1]) << n;
        EXPECT_EQ(a->itemCount, 0) << n;
        groups.insert(S(a->groupNameKey));
        // The stages of area n carry its rule key, and the area's key names group n's rules.
        for (StageRecord* s : *data->get_StageTable()->FindAll([&](StageRecord* s) { return s->areaNumber == n; }))
            EXPECT_EQ(s->ruleKey, a->ruleKey) << s->id;
        // Three rules for each area, in id order: for n = 2 the run is 411004 to 411006. The area
        // and its stages must share one key, or a run would draw from another area's rules.
        EXPECT_EQ(Ids(data->get_StageRuleTable()->FindAll([&](StageRuleRecord* r) { return r->ruleKey == a->ruleKey; })),
                  IdRun(411000 + 3 * n - 2, 411000 + 3 * n))
            << n;
    }
    // Twenty areas under four group names. Only the number of distinct names is checked here, not
    // which areas share one.
    EXPECT_EQ(groups.size(), 4u);
    for (int32_t k = 1; k <= 15; ++k)
    {
        AreaRecord* a = Areas()->Get(491000 + k);
        // Areas 1001 to 1015 reuse the rule keys of areas 1 to 15, so changing the rules of area 3
        // also changes those that area 1003 names.
        EXPECT_EQ(a->ruleKey, Areas()->Get(490000 + k)->ruleKey) << k;
        // The item cost starts with the third area at 1 and grows by one, reaching 13 at 1015, the
        // same value as in the whole row of 491015 below.
        EXPECT_EQ(a->itemCount, k >= 3 ? k - 2 : 0) << k;
        EXPECT_EQ(a->requiredAreaNumber, k == 1 ? 0 : 1000 + k - 1) << k;
    }
    // Telling rows whole, in field order.
    const cv::Str material = data->get_MaterialTable()->Get(220103)->nameKey;
    // The blank key is read from the constant and spliced into the expected text, so the rows
    // below stay right if its value changes. The comparison is on the whole JSON text: a field
    // that is renamed, moved or added fails it even when the values agree.
    const std::string blank = S(MasterText(MasterTexts::kBlankKey));
    struct Row
    {
        int32_t id;
        std::string json;
    };
    const Row rows[] = {
        {490001, R"({"id":490001,"number":1,"areaNumber":1,"areaKey":"area_box_01","awardCount":1,"areaKind":1,)"
                 R"("requiredAreaNumber":0,"requiredLevel":1,"groupNameKey":"area_group_1","subNumber":1,)"
                 R"("partySizeLimit":4,"ruleChance":0,"ruleKey":"stage_rule_01","extraStageChance":0,)"
                 R"("extraPoolKey":"extra_pool_01","itemKey":")" + blank + R"(","itemCount":0})"},
        {490100, R"({"id":490100,"number":100,"areaNumber":100,"areaKey":"area_box_20","awardCount":0,"areaKind":5,)"
                 R"("requiredAreaNumber":20,"requiredLevel":100,"groupNameKey":"area_group_100","subNumber":6,)"
                 R"("partySizeLimit":4,"ruleChance":10,"ruleKey":"stage_rule_20","extraStageChance":20,)"
                 R"("extraPoolKey":"extra_pool_20","itemKey":")" + blank + R"(","itemCount":0})"},
        {491015, R"({"id":491015,"number":1015,"areaNumber":1015,"areaKey":"area_box_01","awardCount":0,"areaKind":4,)"
                 R"("requiredAreaNumber":1014,"requiredLevel":20,"groupNameKey":"area_group_1000","subNumber":1015,)"
                 R"("partySizeLimit":1,"ruleChance":0,"ruleKey":"stage_rule_15","extraStageChance":0,)"
                 R"("extraPoolKey":"extra_pool_01","itemKey":")" + S(material) + R"(","itemCount":13})"},
        {491017, R"({"id":491017,"number":2002,"areaNumber":2002,"areaKey":"area_box_01","awardCount":0,"areaKind":7,)"
                 R"("requiredAreaNumber":0,"requiredLevel":1,"groupNameKey":"area_group_2000","subNumber":2002,)"
                 R"("partySizeLimit":4,"ruleChance":0,"ruleKey":"stage_rule_15","extraStageChance":0,)"
                 R"("extraPoolKey":"extra_pool_01","itemKey":")" + blank + R"(","itemCount":0})"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(S(Areas()->GetRecordJson(r.id)), r.json);

    // The stages each area holds after the merge; only areas 1-20, 100 and 1001 hold more than two.
    std::map<int32_t, int32_t> stages;
    // operator[] starts a missing area at 0, so the later reads give 0 for an area without stages
    // instead of needing a separate lookup.
    for (StageRecord* s : *data->get_StageTable()->GetAll())
        ++stages[s->areaNumber];
    std::vector<int32_t> drawn;
    for (AreaRecord* a : *Areas()->GetAll())
    {
        // The tests run from top to bottom, so each one relies on the earlier ones having failed:
        // 1 is taken before the range up to 10, and that before the range up to 20. What falls
        // through to 0 is area 101 and areas 1003 to 1015.
        const int32_t expected = a->number == 1 ? 3 : a->number <= 10 ? 5 : a->number <= 20 ? 10 : a->number == 100 ? 100
                                 : a->number == 1001 ? 4 : a->number == 1002 ? 2 : a->number >= 2001 ? 1 : 0;
        EXPECT_EQ(stages[a->number], expected) << a->number;
        if (stages[a->number] > 2)
            drawn.push_back(a->number);
    }
    EXPECT_EQ(stages[0], 268) << "the first extra table names no area";
    // Areas 1 to 20 plus 100 and 1001 make 22. The limit of two matters because
    // RuleStopDraws::DrawRule gives no rule in an area with two stages or fewer, as the edge test
    // below shows.
    EXPECT_EQ(drawn.size(), 22u);
}

TEST_F(AreaTablesTest, RewardBoxesByArea)
{
    struct Case
    {
        int32_t area;
        std::vector<int32_t> ids;
        int32_t weight, stock;
    };
    // A box isn't always one run of ids. Box 6 has thirteen neighbouring rows and 455264 from
    // further down; box 20 has sixteen and two later ones. Code that reads a box must filter by
    // its key, not take an id range.
    std::vector<int32_t> box6 = IdRun(455053, 455065), box20 = IdRun(455248, 455263);
    box6.push_back(455264), box20.push_back(455278), box20.push_back(455288);
    const Case cases[] = {
        {490001, IdRun(455001, 455004), 10000, 90}, {490002, IdRun(455005, 455016), 10000, 108},
        {490006, box6, 10750, 92},                {490015, {}, 11500, 68},
        {490016, {}, 11500, 73},                  {490020, box20, 11600, 74},
        {490100, box20, 11600, 74},               {491017, IdRun(455001, 455004), 10000, 90},
    };
    for (const Case& c : cases)
    {
        auto* box = BoxOf(Areas()->Get(c.area)->areaKey);
        // Areas 490015 and 490016 list no ids, so for them only the totals of weight and stock are
        // checked. An empty list here does not mean an empty box.
        if (!c.ids.empty())
        {
            EXPECT_EQ(Ids(box), c.ids) << c.area;
        }
        // Weights in a box don't add up to a fixed total: 10000 in the first boxes and 11600 in
        // box 20. A prize's chance is thus its weight over its own box's sum, not over 10000.
        int32_t weight = 0, stock = 0;
        for (StageRewardPoolRecord* r : *box)
            weight += r->weight, stock += r->stock;
        EXPECT_EQ(weight, c.weight) << c.area;
        EXPECT_EQ(stock, c.stock) << c.area;
    }
    // A key that no row has, and the empty key, both give a list of no rows, so a caller can count
    // the result without a null check.
    EXPECT_EQ(BoxOf(cv::Str("area_box_99"))->get_Count(), 0);
    EXPECT_EQ(BoxOf(cv::Str(""))->get_Count(), 0);

    // Kinds: 20 first-currency, 19 second-currency, 58 character, 108 item and 83 material prizes.
    std::map<std::string, int32_t> kinds;
    std::set<std::string> characters;
    for (StageRewardPoolRecord* r : *data->get_StageRewardPoolTable()->GetAll())
    {
        ++kinds[S(r->rewardKind)];
        if (r->rewardKind == MasterText(MasterTexts::kKindCharacter4))
            characters.insert(S(r->rewardKey));
    }
    // The counts add up to the 288 rows of the table, so a prize of a sixth kind would fail here.
    // The 58 character prizes also have 58 different keys, so no character is offered by two rows.
    EXPECT_EQ(kinds, (std::map<std::string, int32_t>{{"coin", 20}, {"gem", 19}, {"character_r4", 58}, {"item", 108},
                                                     {"material", 83}}));
    EXPECT_EQ(characters.size(), 58u);
    const std::string item = S(data->get_ItemTable()->Get(203011)->nameKey);
    const std::string blank = S(MasterText(MasterTexts::kBlankKey));
    EXPECT_EQ(S(data->get_StageRewardPoolTable()->GetRecordJson(455001)),
              R"({"id":455001,"number":1,"areaKey":"area_box_01","weight":2500,"stock":10,"rewardKind":"item",)"
              R"("rewardKey":")" + item + R"(","rewardAmount":1})");
    StageRewardPoolRecord* largest = data->get_StageRewardPoolTable()->Get(455262);
    EXPECT_EQ(S(largest->rewardKind) + " " + S(largest->rewardKey) + " " + std::to_string(largest->rewardAmount),
              "coin " + blank + " 10000");
    StageRewardPoolRecord* last = data->get_StageRewardPoolTable()->Get(455288);
    EXPECT_EQ(last->rewardKey, data->get_MaterialTable()->Get(220109)->nameKey);
    // Three fields packed into one number: a weight of 750, a stock of 3 and an amount of 4 give
    // 75000 + 30 + 4 = 75034.
    EXPECT_EQ(last->weight * 100 + last->stock * 10 + last->rewardAmount, 75034);
    EXPECT_EQ(data->get_StageRewardPoolTable()->Get(455253)->rewardKind, MasterText(MasterTexts::kKindCharacter4));
}

TEST_F(AreaTablesTest, StageParametersReachTheNamedValues)
{
    StageParameterTable* table = data->get_StageParameterTable();
    std::set<std::string> names;
    for (StageParameterRecord* r : *table->GetAll())
        names.insert(S(r->nameKey));
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(table->Get(410004)->value, 0) << "the gauge is available exactly while it is positive";
    EXPECT_EQ(table->Get(410005)->value, 1000);
    EXPECT_EQ(table->Get(410008)->value, 100) << "the roll always succeeds";
    EXPECT_EQ(S(table->GetRecordJson(410001)), R"({"id":410001,"nameKey":"stage_field_value_1","number":1,"value":10})");
    ModelTable* values = ModelTable::get_Instance();
    // The default of -1 shows whether the value was found: a name that hadn't reached the model
    // table would give "-1" instead of the row's value.
    for (StageParameterRecord* r : *table->GetAll())
        EXPECT_EQ(S(values->GetOrCreate(r->nameKey, cv::BoxValue<int32_t>(-1))), std::to_string(r->value))
            << S(r->nameKey);
    // Asks again with another default. A stored 0 must come back as 0 and not be taken for a
    // missing value, which would give 7.
    EXPECT_EQ(S(values->GetOrCreate(table->Get(410004)->nameKey, cv::BoxValue<int32_t>(7))), "0");
    EXPECT_EQ(S(values->GetOrCreate(table->Get(410005)->nameKey, cv::BoxValue<int32_t>(7))), "1000");
}

TEST_F(AreaTablesTest, RulesOpenTheirOffersEventsAndGoalsByGroup)
{
    std::set<std::string> kinds;
    for (StageRuleRecord* r : *data->get_StageRuleTable()->GetAll())
    {
        // Turns the row number into its group g and its position p from 1 to 3. Row 5 gives g = 7
        // / 3 = 2 and p = 5 - 3 = 2. The integer division rounds down, so rows 4, 5 and 6 all land
        // in group 2.
        const int32_t g = (r->number + 2) / 3, p = r->number - 3 * (g - 1);
        EXPECT_EQ(RuleStopDraws::RuleKindOf(r->kindKey), p) << r->id;
        // The third rule of each group has weight 0, so it can be looked up by id but is no
        // candidate in a draw. The other two have equal weights and share the chance evenly.
        EXPECT_EQ(r->weight, p < 3 ? 5000 : 0) << r->id;
        EXPECT_EQ(r->eventChance, p == 2 ? 50 : 0) << r->id;
        EXPECT_EQ(r->goalChance, 50) << r->id;
        EXPECT_EQ(r->offerGroup, g) << r->id;
        kinds.insert(S(r->kindKey));
        // Each group owns four equipment rows, and below that five goods rows, three events and
        // three goals. For g = 2 the runs are 412005 to 412008, 413006 to 413010, 409004 to 409006
        // and 445004 to 445006. Offers are matched by group number, events and goals by key.
        EXPECT_EQ(Ids(data->get_StageBonusTable()->FindAll([&](StageBonusRecord* b) { return b->offerGroup == g; })),
                  IdRun(412000 + 4 * g - 3, 412000 + 4 * g))
            << r->id;
        EXPECT_EQ(Ids(data->get_StageLevelTable()->FindAll([&](StageLevelRecord* l) { return l->offerGroup == g; })),
                  IdRun(413000 + 5 * g - 4, 413000 + 5 * g))
            << r->id;
        EXPECT_EQ(Ids(data->get_StageEventTable()->FindAll([&](StageEventRecord* e) { return e->key1 == r->eventKey; })),
                  IdRun(409000 + 3 * g - 2, 409000 + 3 * g))
            << r->id;
        EXPECT_EQ(Ids(data->get_StageGoalTable()->FindAll([&](StageGoalRecord* o) { return o->groupKey == r->goalKey; })),
                  IdRun(445000 + 3 * g - 2, 445000 + 3 * g))
            << r->id;
    }
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(RuleStopDraws::RuleKindOf(data->get_StageRuleTable()->Get(411002)->kindKey), RuleStopDraws::kGoods);
    struct Key
    {
        cv::Str key;
        std::vector<int32_t> candidates;
    };
    cv::Str first = data->get_StageRuleTable()->Get(411001)->ruleKey;
    // Rule 411060 has weight 0 itself, yet its key still finds the two rows beside it. Empty,
    // unknown and null keys each give an empty list.
    for (const Key& c : {Key{first, {411001, 411002}}, Key{data->get_StageRuleTable()->Get(411060)->ruleKey, {411058, 411059}},
                         Key{cv::Str(""), {}}, Key{cv::Str("stage_rule_21"), {}}, Key{cv::Str(nullptr), {}}})
        EXPECT_EQ(Ids(RuleStopDraws::Candidates(c.key)), c.candidates) << S(c.key);
    // 0 is the answer for a text that is none of the three kinds, whose values run from 1 to 3, so
    // a caller can tell an unknown kind from a known one.
    for (const char* other : {"", "rule_other", "Rule_goods"})
        EXPECT_EQ(RuleStopDraws::RuleKindOf(cv::Str(other)), 0) << other;
}

TEST_F(AreaTablesTest, OfferRowsFollowTheirGroups)
{
    StageLevelTable* goods = data->get_StageLevelTable();
    // The five goods of every group match group 1's but for the prices.
    for (StageLevelRecord* r : *goods->GetAll())
    {
        // The row at the same position in group 1: row 100 gives 99 % 5 = 4 and so 413005.
        StageLevelRecord* model = goods->Get(413001 + (r->number - 1) % 5);
        EXPECT_EQ(r->goodsKey, model->goodsKey) << r->id;
        EXPECT_EQ(std::vector<int32_t>({r->chance, r->healPercentMin, r->healPercentMax, r->restorePercentMin,
                                        r->restorePercentMax}),
                  std::vector<int32_t>({model->chance, model->healPercentMin, model->healPercentMax,
                                        model->restorePercentMin, model->restorePercentMax}))
            << r->id;
        // The minimum must lie strictly below the maximum, and both must be whole hundreds,
        // because drawn prices above 100 are cut down to hundreds. With a maximum of 850, for
        // instance, 850 could never be shown.
        EXPECT_TRUE(r->priceMin % 100 == 0 && r->priceMax % 100 == 0 && r->priceMin < r->priceMax) << r->id;
        // The first five rows have no group before them. From the sixth on, id - 5 is the same
        // goods one group earlier, and neither end of its price range may be higher than here.
        if (r->number > 5)
        {
            StageLevelRecord* before = goods->Get(r->id - 5);
            EXPECT_TRUE(before->priceMin <= r->priceMin && before->priceMax <= r->priceMax) << r->id;
        }
    }
    struct Goods
    {
        int32_t id, chance, healMin, healMax, restoreMin, restoreMax, priceMin, priceMax;
    };
    for (const Goods& c : {Goods{413001, 25, 65, 75, 55, 65, 300, 900}, Goods{413004, 100, 23, 25, 0, 0, 100, 300},
                           Goods{413096, 25, 65, 75, 55, 65, 1800, 5400}, Goods{413100, 25, 23, 25, 25, 25, 800, 2700}})
    {
        StageLevelRecord* r = goods->Get(c.id);
        EXPECT_EQ(std::vector<int32_t>({r->chance, r->healPercentMin, r->healPercentMax, r->restorePercentMin,
                                        r->restorePercentMax, r->priceMin, r->priceMax}),
                  std::vector<int32_t>({c.chance, c.healMin, c.healMax, c.restoreMin, c.restoreMax, c.priceMin,
                                        c.priceMax}))
            << c.id;
    }
    StageBonusTable* bonus = data->get_StageBonusTable();
    struct Equipment
    {
        int32_t id, chance, price;
    };
    for (const Equipment& c : {Equipment{412001, 100, 500}, Equipment{412002, 75, 320}, Equipment{412003, 75, 2000},
                               Equipment{412004, 50, 1000}, Equipment{412007, 75, 9600}, Equipment{412009, 100, 8000},
                               Equipment{412037, 100, 36000}, Equipment{412038, 75, 23040}, Equipment{412039, 75, 48000},
                               Equipment{412040, 50, 32000}, Equipment{412080, 50, 64000}})
    {
        StageBonusRecord* r = bonus->Get(c.id);
        EXPECT_EQ(r->chance, c.chance) << c.id;
        EXPECT_EQ(r->price, c.price) << c.id;
        EXPECT_EQ(r->amount, 1) << c.id;
    }
    // 412001 and 412002 share a pool within group 1. 412007 and 412009 share one across groups 2
    // and 3, so a pool key doesn't identify a group.
    EXPECT_EQ(bonus->Get(412001)->dropPoolKey, bonus->Get(412002)->dropPoolKey);
    EXPECT_EQ(bonus->Get(412007)->dropPoolKey, bonus->Get(412009)->dropPoolKey);
    // Pool 1 is the drop pool of stages 400001-400003, and the last group's second pool no stage's.
    EXPECT_EQ(bonus->Get(412001)->dropPoolKey, data->get_StageTable()->Get(400003)->rewardKey2);
    cv::Str last = bonus->Get(412080)->dropPoolKey;
    EXPECT_EQ(data->get_StageTable()->Find([&](StageRecord* s) { return s->rewardKey2 == last; }), nullptr);
    std::set<std::string> pools;
    for (StageBonusRecord* r : *bonus->GetAll())
        pools.insert(S(r->dropPoolKey));
    // Eighty rows name only 22 pools, so editing one pool changes the equipment offered by several
    // rows.
    EXPECT_EQ(pools.size(), 22u);
}

TEST_F(AreaTablesTest, EventsGoalsTipsTiersAndCosts)
{
    // Events: kinds A, B, C by position, ranges moving on one position a group.
    const int32_t lows[] = {20, 10, 0};
    std::set<std::string> eventKinds;
    for (StageEventRecord* r : *data->get_StageEventTable()->GetAll())
    {
        const int32_t g = (r->no + 2) / 3, p = r->no - 3 * (g - 1);
        EXPECT_EQ(r->key2, data->get_StageEventTable()->Get(409000 + p)->key2) << r->id;
        // The three lower ends rotate by one place with each group. Event 409004 is g = 2, p = 1,
        // so (1 + 2 - 2) % 3 = 1 picks 10; 409060 is g = 20, p = 3, so 21 % 3 = 0 picks 20.
        // RuleStopDraws::DrawDiscount draws between value2 and value3, a span of 30.
        EXPECT_EQ(r->value2, lows[(p + g - 2) % 3]) << r->id;
        EXPECT_EQ(r->value3, r->value2 + 30) << r->id;
        // Checks two fields at once: 3300 in value1 and 3 in value4 give 33003. value4 is the
        // number of visitors, and the edge test below sets it to 0 and to -4.
        EXPECT_EQ(r->value1 * 10 + r->value4, 33003) << r->id;
        eventKinds.insert(S(r->key2));
    }
    EXPECT_EQ(eventKinds.size(), 3u);
    EXPECT_EQ(data->get_StageEventTable()->Get(409004)->value2, 10);
    EXPECT_EQ(data->get_StageEventTable()->Get(409060)->value2, 20);

    // Goals: an offer goal, a payment goal and a talk goal in every group.
    for (StageGoalRecord* r : *data->get_StageGoalTable()->GetAll())
    {
        const int32_t g = (r->number + 2) / 3, p = r->number - 3 * (g - 1);
        EXPECT_EQ(RuleStopDraws::GoalKindOf(r->kindKey), p) << r->id;
        // Only the first two goals of a group can be drawn, at three to one. The third has weight
        // 0, so a weighted draw does not pick it.
        EXPECT_EQ(r->weight, p == 1 ? 7500 : p == 2 ? 2500 : 0) << r->id;
        // The payment grows by 150 a group from 2500: for goal 445059, g = 20, so 2500 + 150 * 19
        // = 5350.
        EXPECT_EQ(r->paymentAmount, p == 2 ? 2500 + 150 * (g - 1) : 0) << r->id;
        EXPECT_EQ(r->extraAmount, p == 3 ? 3000 : 0) << r->id;
        EXPECT_EQ(r->paymentKindKey, MasterText(MasterTexts::kKindCoin)) << r->id;
        EXPECT_EQ(r->extraKindKey, MasterText(MasterTexts::kKindCoin)) << r->id;
        EXPECT_EQ(r->offerAKindKey, p == 1 ? MasterText(MasterTexts::kKindEquipmentBox) : MasterText(MasterTexts::kBlankKey)) << r->id;
        EXPECT_EQ(r->offerBKindKey, p == 1 ? MasterText(MasterTexts::kKindMaterialBox) : MasterText(MasterTexts::kBlankKey)) << r->id;
        if (p == 1)
        {
            // Four groups in a row share one material box. For g = 5 the model is 445001 + 12 * 1
            // = 445013, the first goal of group 5; groups 6 to 8 are compared with the same row.
            EXPECT_EQ(r->offerBItemKey, data->get_StageGoalTable()->Get(445001 + 12 * ((g - 1) / 4))->offerBItemKey);
        }
    }
    EXPECT_EQ(data->get_StageGoalTable()->Get(445059)->paymentAmount, 5350);
    for (const char* other : {"", "goal_other"})
        EXPECT_EQ(RuleStopDraws::GoalKindOf(cv::Str(other)), 0) << other;

    // Tips in id order; the first one-time tip is 417003; every line has its speaker.
    StageTextTable* tips = data->get_StageTextTable();
    EXPECT_EQ(Ids(tips->GetAll()), IdRun(417001, 417030));
    EXPECT_EQ(tips->Find([](StageTextRecord* r) { return r->oneTimeFlag != 0; })->id, 417003);
    // Position of a key in a list of text constants, or -1 when it isn't there. The position
    // matters to the checks below: it is compared with the least number of units and with fixed
    // condition numbers, so reordering either list changes their outcome.
    auto numberIn = [](const auto& list, cv::Str key) {
        for (size_t i = 0; i < std::size(list); ++i)
            if (key == RowText(list[i]))
                return static_cast<int32_t>(i);
        return -1;
    };
    int32_t advance = 0, battle = 0;
    for (StageTextRecord* r : *tips->GetAll())
    {
        EXPECT_GE(numberIn(MasterTexts::kTipConditions, r->conditionKey), 0) << r->id;
        const cv::Str speakers[] = {r->speakerKey1, r->speakerKey2, r->speakerKey3, r->speakerKey4};
        const cv::Str tags[] = {r->lineTagKey1, r->lineTagKey2, r->lineTagKey3, r->lineTagKey4};
        bool ended = false;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t speaker = numberIn(MasterTexts::kTipSpeakers, speakers[k]);
            // Ties three things together: a speaker is either one of the known ones or empty text,
            // and a line tag is present exactly when its speaker is. A misspelt speaker gives -1
            // with a length above 0 and fails.
            EXPECT_EQ(speaker < 0, speakers[k].Length() == 0) << r->id << " line " << k + 1;
            EXPECT_EQ(speaker < 0, tags[k].Length() == 0) << r->id << " line " << k + 1;
            // Lines must follow one another without a gap, since after the first empty line no
            // further speaker is accepted. A speaker's position must also be below minUnits: the
            // speaker at position 2 needs at least three units, or the tip could call on someone
            // who isn't there.
            EXPECT_TRUE(speaker < 0 || (!ended && speaker < r->minUnits)) << r->id << " line " << k + 1;
            ended = ended || speaker < 0;
        }
        // With the gap rule above, this means that every tip has one to three lines and the fourth
        // is unused.
        EXPECT_TRUE(speakers[0].Length() > 0 && speakers[3].Length() == 0) << r->id;
        advance += r->advanceWeight, battle += r->battleWeight;
    }
    // Both totals come to 10000. They are sums over the whole table, so a tip that is added or
    // reweighted needs the others adjusted, or these numbers changed.
    EXPECT_EQ(advance, 25 * 400);
    EXPECT_EQ(battle, 5 * 2000);
    EXPECT_EQ(numberIn(MasterTexts::kTipConditions, tips->Get(417015)->conditionKey), 7);
    EXPECT_EQ(tips->Get(417015)->threshold, 12);

    // Tier rows 3-10 carry the eight condition keys; cost rows 1-6 every stage's cost group.
    const int32_t conditions[] = {1, 2, 3, 4, 0, 5, 6, 7};
    for (int32_t n = 3; n <= 10; ++n)
        EXPECT_EQ(numberIn(MasterTexts::kTipConditions, data->get_StageTierTable()->Get(450000 + n)->tierKey),
                  conditions[n - 3])
            << n;
    EXPECT_EQ(data->get_StageTierTable()->Get(450001)->tierValue, 10);
    // Taken from the first stage. Rows 408007 and 408008 don't belong to this cost group, so a
    // stage's costs must be chosen by key and not by reading the whole table.
    const cv::Str stageCost = data->get_StageTable()->Get(400001)->costGroupKey;
    EXPECT_EQ(Ids(data->get_StageCostTable()->FindAll([&](StageCostRecord* r) { return r->costGroupKey == stageCost; })),
              IdRun(408001, 408006));
    EXPECT_EQ(data->get_StageCostTable()->Get(408006)->rewardKind, MasterText(MasterTexts::kKindEventA));
    EXPECT_EQ(data->get_StageCostTable()->Get(408008)->costCount, 200);
}

// Every key that the area and rule-stop tables name, and the rule and cost keys of the stages.
TEST_F(AreaTablesTest, EveryKeyOfTheAreaAndRuleTablesResolves)
{
    // Two candidates are expected from each key, although three rows carry it, because the third
    // has weight 0.
    auto rules = [&](cv::Str key) { return RuleStopDraws::Candidates(key)->get_Count(); };
    for (StageRecord* s : *data->get_StageTable()->GetAll())
    {
        EXPECT_EQ(rules(s->ruleKey), 2) << s->id;
        EXPECT_NE(data->get_StageCostTable()->Find([&](StageCostRecord* c) { return c->costGroupKey == s->costGroupKey; }),
                  nullptr)
            << s->id;
    }
    // The numbers are collected in a first pass, so the check of a required area doesn't depend on
    // whether that area comes earlier in the table.
    std::set<int32_t> numbers;
    for (AreaRecord* a : *Areas()->GetAll())
        numbers.insert(a->number);
    const cv::Str material = data->get_MaterialTable()->Get(220103)->nameKey;
    for (AreaRecord* a : *Areas()->GetAll())
    {
        EXPECT_EQ(rules(a->ruleKey), 2) << a->id;
        EXPECT_GT(BoxOf(a->areaKey)->get_Count(), 0) << a->id;
        EXPECT_EQ(data->get_StageExtraPoolTable()
                      ->FindAll([&](StageExtraPoolRecord* r) { return r->poolKey == a->extraPoolKey; })
                      ->get_Count(),
                  6)
            << a->id;
        EXPECT_TRUE(a->requiredAreaNumber == 0 || numbers.count(a->requiredAreaNumber)) << a->id;
        EXPECT_TRUE(a->itemKey == material || a->itemKey == MasterText(MasterTexts::kBlankKey)) << a->id;
    }
    for (StageBonusRecord* r : *data->get_StageBonusTable()->GetAll())
        EXPECT_TRUE(data->get_EquipmentDropPoolTable()->IsValidPool(r->dropPoolKey)) << r->id;
    for (StageEventRecord* r : *data->get_StageEventTable()->GetAll())
    {
        // key3 names a pool of character links. Both steps are followed, from event to links and
        // from link to character, because a link to a missing character would only show up when a
        // visitor is drawn.
        auto* links = data->get_CharacterLinkTable()->FindAll([&](CharacterLinkRecord* l) { return l->poolKey == r->key3; });
        EXPECT_EQ(links->get_Count(), 19) << r->id;
        for (CharacterLinkRecord* l : *links)
            EXPECT_NE(data->get_CharacterTable()->Get(l->characterId), nullptr) << r->id << " " << l->id;
    }
    for (StageGoalRecord* r : *data->get_StageGoalTable()->GetAll())
    {
        // Only offer goals name boxes. The payment and talk goals have the blank kind in both
        // offer fields, so their item keys aren't looked up.
        if (RuleStopDraws::GoalKindOf(r->kindKey) != RuleStopDraws::kOfferGoal)
            continue;
        EXPECT_TRUE(data->get_ItemPoolTable()->IsValidPool(r->offerAItemKey)) << r->id;
        EXPECT_EQ(data->get_ItemPoolTable()->FindAll([&](ItemPoolRecord* p) { return p->poolKey == r->offerAItemKey; })
                      ->get_Count(),
                  47)
            << r->id;
        EXPECT_TRUE(data->get_MaterialPoolTable()->IsValidPool(r->offerBItemKey)) << r->id;
    }
    // The reward triples of the boxes by kind.
    for (StageRewardPoolRecord* r : *data->get_StageRewardPoolTable()->GetAll())
    {
        const cv::Str kind = r->rewardKind, key = r->rewardKey;
        if (kind == MasterText(MasterTexts::kKindItem))
            EXPECT_NE(data->get_ItemTable()->Find([&](ItemRecord* i) { return i->nameKey == key; }), nullptr) << r->id;
        else if (kind == MasterText(MasterTexts::kKindMaterial))
            EXPECT_NE(data->get_MaterialTable()->FindByKey(key), nullptr) << r->id;
        else if (kind == MasterText(MasterTexts::kKindCharacter4))
        {
            const std::string text = S(key);
            // A character prize stores its id as text. Converting it to a number and back must
            // give the same text, which catches what atoi would let through: "12a" would come back
            // as "12", and a word as "0".
            EXPECT_EQ(std::to_string(std::atoi(text.c_str())), text) << r->id;
            EXPECT_NE(data->get_CharacterTable()->Get(std::atoi(text.c_str())), nullptr) << r->id;
        }
        else
        {
            EXPECT_TRUE(kind == MasterText(MasterTexts::kKindCoin) || kind == MasterText(MasterTexts::kKindGem)) << r->id;
            // Currencies need no key beyond their kind, so the blank key is required here. Any
            // kind not handled above also lands in this branch and fails on the line before.
            EXPECT_EQ(key, MasterText(MasterTexts::kBlankKey)) << r->id;
        }
    }
}

using GameTests::SeededSource;

// Adds a seeded random source to the tables, so that the draws in these tests repeat from run to
// run.
class RuleStopDrawsTest : public AreaTablesTest
{
protected:
    void SetUp() override
    {
        // The tables are set up before the source is replaced, so the setup takes no numbers from
        // the seeded sequence.
        AreaTablesTest::SetUp();
        RandomUtil::SetSource(&m_Source);
    }
    // The source is a member of this fixture and RandomUtil holds a pointer to it. Setting it back
    // to null before the fixture is destroyed keeps later tests from drawing through a dangling
    // pointer.
    void TearDown() override { RandomUtil::SetSource(nullptr); }

private:
    // gtest makes a new fixture for each test, so each starts at the beginning of this sequence.
    // Adding or moving a draw inside a test shifts all the later ones, which can change a
    // statistic that lies close to its limit.
    SeededSource m_Source{41108};
};

TEST_F(RuleStopDrawsTest, DrawsMatchTheirChancesOverManySeededDraws)
{
    constexpr int32_t kDraws = 100000;
    // Critical values of chi-square at 0.1 %, by degrees of freedom.
    const std::map<size_t, double> critical = {{1, 10.83}, {2, 13.82}, {3, 16.27}, {4, 18.47}, {6, 22.46},
                                               {10, 29.59}, {18, 42.31}, {30, 59.70}};
    StageLevelRecord* large = data->get_StageLevelTable()->Get(413001);
    StageEventRecord* firstEvent = data->get_StageEventTable()->Get(409001);
    std::map<int32_t, double> prices, heals, discounts, visitors;
    // The price is one of the 601 whole numbers from 300 to 900, cut down to hundreds. The hundred
    // numbers 300 to 399 all show 300, but only 900 itself shows 900, hence 1 / 601 for the last
    // one.
    for (int32_t p = 300; p <= 800; p += 100)
        prices[p] = 100.0 / 601;
    prices[900] = 1.0 / 601;
    for (int32_t h = 65; h <= 75; ++h)
        heals[h] = 1.0 / 11;
    for (int32_t d = 20; d <= 50; ++d)
        discounts[d] = 1.0 / 31;
    double linkWeights = 0;
    // The weights are added per character, so several links to one character would count as one
    // outcome. Dividing by the sum afterwards turns them into chances.
    for (CharacterLinkRecord* l : *data->get_CharacterLinkTable()->FindAll(
             [&](CharacterLinkRecord* l) { return l->poolKey == firstEvent->key3; }))
        linkWeights += l->weight, visitors[l->characterId] += l->weight;
    for (auto& [id, weight] : visitors)
        weight /= linkWeights;
    struct Case
    {
        const char* what;
        std::function<std::vector<int32_t>()> draw;  // the values one draw gives
        std::map<int32_t, double> chances;
    };
    // A rule's chance is the area's chance times its share of the weights. Area 2 has 25, so no
    // rule comes in 0.75 of the runs, and the two equal weights split the rest into 0.125 each.
    const Case cases[] = {
        {"a run's rule in area 2 (chance 25)",
         [&] {
             StageRuleRecord* rule = RuleStopDraws::DrawRule(Areas()->Get(490002));
             return std::vector<int32_t>{rule == nullptr ? 0 : rule->id};
         },
         {{0, 0.75}, {411004, 0.125}, {411005, 0.125}}},
        {"a run's rule in area 100 (chance 10)",
         [&] {
             StageRuleRecord* rule = RuleStopDraws::DrawRule(Areas()->Get(490100));
             return std::vector<int32_t>{rule == nullptr ? 0 : rule->id};
         },
         {{0, 0.9}, {411058, 0.05}, {411059, 0.05}}},
        {"a goods offer's price", [&] { return std::vector<int32_t>{RuleStopDraws::DrawGoodsOffer(large).price}; },
         prices},
        {"a goods offer's heal percent",
         [&] { return std::vector<int32_t>{RuleStopDraws::DrawGoodsOffer(large).healPercent}; }, heals},
        {"an event of group 1", [&] { return std::vector<int32_t>{RuleStopDraws::DrawEvent(firstEvent->key1)->id}; },
         {{409001, 1 / 3.0}, {409002, 1 / 3.0}, {409003, 1 / 3.0}}},
        {"a visitor's discount", [&] { return std::vector<int32_t>{RuleStopDraws::DrawDiscount(firstEvent)}; },
         discounts},
        {"an event's visitors",
         [&] {
             std::vector<int32_t> ids;
             for (CharacterRecord* c : *RuleStopDraws::DrawVisitors(firstEvent))
                 ids.push_back(c->id);
             return ids;
         },
         visitors},
        {"a goal of group 1",
         [&] {
             return std::vector<int32_t>{
                 RuleStopDraws::DrawGoal(data->get_StageRuleTable()->Get(411001)->goalKey)->id};
         },
         {{445001, 0.75}, {445002, 0.25}}},
    };
    for (const Case& c : cases)
    {
        std::map<int32_t, int32_t> counts;
        int32_t n = 0;
        // One draw may give several values, so n counts values rather than draws and may end
        // slightly above kDraws; three visitors a draw end at 100002. The statistic uses the real
        // n. A draw that gave no values would keep this loop from ending.
        while (n < kDraws)
            for (int32_t value : c.draw())
                ++counts[value], ++n;
        // A value that has no expected chance is reported here with its count, which says more
        // than a failed statistic would.
        for (auto& [value, count] : counts)
            EXPECT_TRUE(c.chances.count(value)) << c.what << ": " << value << " drawn " << count << " times";
        // Degrees of freedom are the outcomes less one, because the counts must add up to n. The
        // map's at() throws for a missing entry, so a case with a new number of outcomes needs its
        // critical value added above.
        EXPECT_LT(GameTests::ChiSquare(counts, c.chances, n), critical.at(c.chances.size() - 1)) << c.what;
    }

    // The rows a group opens, each with its own chance: one statistic over the rows' counts of
    // 100,000 openings (each row a binomial count; 413004 and 412001 come every time).
    struct Group
    {
        const char* what;
        std::function<std::vector<int32_t>()> open;
        std::map<int32_t, double> chances;
    };
    auto ids = [](auto* rows) { return Ids(rows); };
    const Group groups[] = {
        {"goods group 1", [&] { return ids(RuleStopDraws::DrawGoodsRows(1)); },
         {{413001, 0.25}, {413002, 0.25}, {413003, 0.25}, {413004, 1.0}, {413005, 0.25}}},
        {"equipment group 1", [&] { return ids(RuleStopDraws::DrawEquipmentRows(1)); },
         {{412001, 1.0}, {412002, 0.75}, {412003, 0.75}, {412004, 0.5}}},
    };
    for (const Group& g : groups)
    {
        std::map<int32_t, int32_t> counts;
        for (int32_t i = 0; i < kDraws; ++i)
        {
            const std::vector<int32_t> opened = g.open();
            // A group's rows must come in ascending id order, whichever of them were opened.
            EXPECT_TRUE(std::is_sorted(opened.begin(), opened.end())) << g.what;
            for (int32_t id : opened)
                ++counts[id];
        }
        double statistic = 0;
        size_t free = 0;
        for (auto& [id, chance] : g.chances)
        {
            // A row that comes every time has no variance, and the formula below would divide by
            // 0. It must match the number of openings exactly and adds no degree of freedom.
            if (chance == 1.0)
            {
                EXPECT_EQ(counts[id], kDraws) << g.what << ": " << id;
                continue;
            }
            const double expected = chance * kDraws;
            // Each row is a yes or no draw with variance n * p * (1 - p). At chance 0.25 the
            // expected count is 25000 and the variance 18750, so a count of 25300 adds 90000 /
            // 18750 = 4.8.
            statistic += (counts[id] - expected) * (counts[id] - expected) / (expected * (1 - chance));
            ++free;
        }
        // Here every row counted is a full degree of freedom, without taking one off, since the
        // rows are drawn independently and their counts have no fixed sum. Goods group 1 has four
        // and equipment group 1 has three.
        EXPECT_LT(statistic, critical.at(free)) << g.what;
    }
}

TEST_F(RuleStopDrawsTest, EdgesOfTheRuleStopDraws)
{
    // Offers drawn from rows: the telling bounds, and rows only a caller can make.
    struct Offer
    {
        const char* what;
        int32_t id;                                  // a row of the table, or 0 for the row below
        int32_t healMin, healMax, restoreMin, restoreMax, priceMin, priceMax;  // the made row
        std::set<int32_t> heals, restores, prices;   // every value seen over the draws
    };
    // For ids other than 0 the seven numbers are placeholders and aren't read. In the fifth case
    // the lower bound 457 stands alone, because 120 is below it, and is then cut to 400. The
    // fourth lists no prices because every value from 0 to 50 is allowed.
    const Offer offers[] = {
        {"413004 restores nothing", 413004, 0, 0, 0, 0, 0, 0, {23, 24, 25}, {0}, {100, 200, 300}},
        {"413003 heals nothing", 413003, 0, 0, 0, 0, 0, 0, {0}, {35, 36, 37, 38, 39}, {200, 300, 400, 500, 600}},
        {"413005 always restores 25", 413005, 0, 0, 0, 0, 0, 0, {23, 24, 25}, {25}, {100, 200, 300, 400}},
        {"bounds below 0 count as 0", 0, -5, -1, -3, 0, -200, 50, {0}, {0}, {}},
        {"a lower bound above its upper gives the lower", 0, 9, 3, 5, 5, 457, 120, {9}, {5}, {400}},
        {"a price of 100 or less stays", 0, 0, 0, 0, 0, 57, 57, {0}, {0}, {57}},
    };
    for (const Offer& c : offers)
    {
        StageLevelRecord* row = c.id ? data->get_StageLevelTable()->Get(c.id) : cv::New<StageLevelRecord>();
        if (!c.id)
        {
            // An id that isn't in the table, so the check of rowId shows that the offer takes it
            // from the row passed in.
            row->id = 413999;
            row->healPercentMin = c.healMin, row->healPercentMax = c.healMax;
            row->restorePercentMin = c.restoreMin, row->restorePercentMax = c.restoreMax;
            row->priceMin = c.priceMin, row->priceMax = c.priceMax;
        }
        std::set<int32_t> heals, restores, prices;
        // The top price needs this many draws, as it comes only when the upper bound itself is
        // drawn. For 413004, with 100 to 300, that is 1 in 201, or about 15 times in 3000; a few
        // hundred draws could miss it and fail the comparison of sets.
        for (int32_t i = 0; i < 3000; ++i)
        {
            const RuleStopDraws::GoodsOffer offer = RuleStopDraws::DrawGoodsOffer(row);
            EXPECT_EQ(offer.rowId, row->id);
            heals.insert(offer.healPercent), restores.insert(offer.restorePercent), prices.insert(offer.price);
        }
        EXPECT_EQ(heals, c.heals) << c.what;
        EXPECT_EQ(restores, c.restores) << c.what;
        if (c.prices.empty())
        {
            // std::set is ordered, so its first and last elements are the lowest and highest price
            // seen. Above 100 a price is cut to hundreds, but these stay as drawn.
            EXPECT_TRUE(*prices.begin() >= 0 && *prices.rbegin() <= 50) << c.what;
        }
        else
        {
            EXPECT_EQ(prices, c.prices) << c.what;
        }
    }
    EXPECT_EQ(RuleStopDraws::DrawGoodsOffer(nullptr).rowId, 0);

    // Groups that no row carries open nothing; keys that no row carries give no event or goal.
    for (int32_t group : {0, 21, -1})
    {
        // The groups run from 1 to 20, so these are the numbers just outside and a negative one.
        // The result is an empty list, not null, while DrawEvent and DrawGoal below give null
        // because they return a single row.
        EXPECT_EQ(RuleStopDraws::DrawGoodsRows(group)->get_Count(), 0) << group;
        EXPECT_EQ(RuleStopDraws::DrawEquipmentRows(group)->get_Count(), 0) << group;
    }
    for (const char* key : {"", "stage_event_21", "stage_goal_21"})
    {
        EXPECT_EQ(RuleStopDraws::DrawEvent(cv::Str(key)), nullptr) << key;
        EXPECT_EQ(RuleStopDraws::DrawGoal(cv::Str(key)), nullptr) << key;
    }
    EXPECT_EQ(RuleStopDraws::DrawVisitors(nullptr)->get_Count(), 0);

    // A run's rule: never in areas of chance 0 or of two stages or fewer, even at chance 100.
    struct Area
    {
        const char* what;
        int32_t id, chance;  // chance -1: the row's own
        std::set<int32_t> rules;
    };
    // The order matters for area 2, whose row is patched twice: first to 100, then to 250. Rows
    // with -1 are drawn as they stand and must not be patched earlier in the list.
    const Area areas[] = {
        {"area 1 has chance 0", 490001, -1, {0}},
        {"area 1001 has chance 0", 491001, -1, {0}},
        {"area 1002 has two stages", 491002, 100, {0}},
        {"area 101 has no stage", 490101, 100, {0}},
        {"area 2 at chance 100", 490002, 100, {411004, 411005}},
        {"area 2 at chance 250 counts as 100", 490002, 250, {411004, 411005}},
    };
    for (const Area& c : areas)
    {
        if (c.chance >= 0)
        {
            // The patch gives each area a key with two candidates as well as a high chance. If
            // area 1002 or 101 still draws nothing, the number of its stages is the only reason
            // left.
            ASSERT_TRUE(Areas()->MergeRecordJson(cv::Str(("{\"id\":" + std::to_string(c.id) +
                                                          ",\"number\":" + std::to_string(Areas()->Get(c.id)->number) +
                                                          ",\"areaNumber\":" + std::to_string(Areas()->Get(c.id)->number) +
                                                          ",\"ruleChance\":" + std::to_string(c.chance) +
                                                          ",\"ruleKey\":\"stage_rule_02\"}")
                                                             .c_str())))
                << c.what;
        }
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 400; ++i)
        {
            // The area is looked up again after the merge, so the draw uses the patched chance. 0
            // in the set stands for a run without a rule; at chance 100 it must not appear.
            StageRuleRecord* rule = RuleStopDraws::DrawRule(Areas()->Get(c.id));
            seen.insert(rule == nullptr ? 0 : rule->id);
        }
        EXPECT_EQ(seen, c.rules) << c.what;
    }
    EXPECT_EQ(RuleStopDraws::DrawRule(nullptr), nullptr);

    // Merged rules: a kind outside the three opens no offers, weight 0 is no candidate.
    ASSERT_TRUE(data->get_StageRuleTable()->MergeRecordJson(
        cv::Str(R"({"id":411004,"ruleKey":"stage_rule_02","number":4,"weight":0,"kindKey":"rule_equipment"})")));
    ASSERT_TRUE(data->get_StageRuleTable()->MergeRecordJson(
        cv::Str(R"({"id":411005,"ruleKey":"stage_rule_02","number":5,"weight":10,"kindKey":"rule_market"})")));
    // Being a candidate depends on the weight alone. 411005 stays in although its kind is now
    // unknown and reads as 0, so a caller must be ready for a drawn rule that opens no offers.
    EXPECT_EQ(Ids(RuleStopDraws::Candidates(cv::Str("stage_rule_02"))), std::vector<int32_t>{411005});
    EXPECT_EQ(RuleStopDraws::RuleKindOf(data->get_StageRuleTable()->Get(411005)->kindKey), 0);

    // Visitor prices: lowered in single precision, then cut down to hundreds above 100.
    struct Price
    {
        int32_t price, discount, shown;
    };
    // Worked through: 5000 at 35 is 3250 and shows 3200; 150 at 10 is 135 and shows 100; 99 at 10
    // is 89.1 and, being under 100, only loses its fraction. The cut also applies without a
    // discount, so 5050 at 0 shows 5000.
    for (const Price& c : {Price{5000, 35, 3200}, Price{5000, 0, 5000}, Price{5050, 0, 5000}, Price{100, 0, 100},
                           Price{99, 10, 89}, Price{150, 10, 100}, Price{1000, 50, 500}, Price{1000, 100, 0},
                           Price{2999, 1, 2900}, Price{0, 30, 0}})
        EXPECT_EQ(RuleStopDraws::VisitorPrice(c.price, c.discount), c.shown) << c.price << " at " << c.discount;

    // Discounts: a lower end below 0 counts as 0, an upper end below the lower gives the lower.
    struct Discount
    {
        int32_t low, high;
        std::set<int32_t> seen;
    };
    // The last case joins both rules: -9 counts as 0, and the upper end -2 is then below it, so
    // the result is 0 each time. The first must show both 0 and 1 within its 200 draws.
    for (const Discount& c : {Discount{-3, 1, {0, 1}}, Discount{40, 10, {40}}, Discount{30, 30, {30}},
                              Discount{-9, -2, {0}}})
    {
        auto* event = cv::New<StageEventRecord>();
        event->value2 = c.low, event->value3 = c.high;
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 200; ++i)
            seen.insert(RuleStopDraws::DrawDiscount(event));
        EXPECT_EQ(seen, c.seen) << c.low << ".." << c.high;
    }
    EXPECT_EQ(RuleStopDraws::DrawDiscount(nullptr), 0);

    // Visitors of an event whose pool is empty or whose count is 0 or below: none, every time.
    const std::string pool = S(data->get_StageEventTable()->Get(409001)->key3);
    // The second patch puts the real pool back with a count of 0, so there the count alone must
    // keep the visitors away. The first does the reverse, with a count of 3 and a pool that has no
    // links.
    for (const std::string& members : {std::string(R"("key3":"no_such_pool","value4":3)"),
                                       R"("key3":")" + pool + R"(","value4":0)", std::string(R"("value4":-4)")})
    {
        ASSERT_TRUE(data->get_StageEventTable()->MergeRecordJson(
            cv::Str((std::string(R"({"id":409001,"no":1,"key1":"stage_event_01","value1":3300,)") + members + "}").c_str())));
        EXPECT_EQ(RuleStopDraws::DrawVisitors(data->get_StageEventTable()->Get(409001))->get_Count(), 0) << members;
    }
}

TEST_F(RuleStopDrawsTest, HostilePatchesAreRefusedAndLeaveTheTablesDrawable)
{
    // Each case names a table, a patch and a piece of the message expected. In the third, both
    // weights fit into an int32_t alone, but together they make 4294000000, above 2147483647, so
    // the total has to be checked and not only each row.
    const GameTests::RefusedPatch cases[] = {
        {"a negative stock", "StageRewardPoolRecord", R"({"id":455001,"number":1,"areaKey":"area_box_01","stock":-1})",
         "stock -1 of id 455001 is negative"},
        {"a negative weight", "StageRewardPoolRecord", R"([{"id":455002,"weight":-5,"stock":3}])",
         "weight -5 of id 455002 is negative"},
        {"box weights past INT_MAX", "StageRewardPoolRecord",
         R"([{"id":455001,"weight":2147000000},{"id":455002,"weight":2147000000}])", "past the largest total"},
        {"a price range with its minimum above its maximum", "StageLevelRecord",
         R"({"id":413001,"number":1,"offerGroup":1,"chance":25,"priceMin":900,"priceMax":300})",
         "priceMin 900 of id 413001 is above priceMax 300"},
        {"a heal range upside down", "StageLevelRecord", R"([{"id":413002,"healPercentMin":50,"healPercentMax":40}])",
         "healPercentMin 50 of id 413002"},
        {"a restore range upside down", "StageLevelRecord",
         R"([{"id":413003,"restorePercentMin":39,"restorePercentMax":35}])", "restorePercentMin 39"},
        {"a negative rule weight", "StageRuleRecord", R"({"id":411001,"ruleKey":"stage_rule_01","weight":-1})",
         "weight -1 of id 411001 is negative"},
        {"a negative goal weight", "StageGoalRecord", R"({"id":445001,"weight":-7500})", "is negative"},
        {"truncated text", "AreaRecord", R"([{"id":490001,"number":1,"areaKey":"area_bo)", ""},
    };
    for (const GameTests::RefusedPatch& c : cases)
        GameTests::ExpectPatchRefused(data->GetTableByName(cv::Str(c.table)), c.what, c.json, c.message);
    // A percent above 100 is taken: the draws count it as 100.
    ASSERT_TRUE(data->get_StageLevelTable()->MergeRecordJson(cv::Str(
        R"({"id":413001,"number":1,"offerGroup":1,"goodsKey":"goods_heal_large","chance":250,"healPercentMin":65,)"
        R"("healPercentMax":75,"restorePercentMin":55,"restorePercentMax":65,"priceMin":300,"priceMax":900})")));
    // Row 413004 has chance 100, so the list is never empty and front() is valid. 413001 comes
    // first only when it was opened itself; at its former chance of 25 it would be missing from
    // most of these openings.
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(Ids(RuleStopDraws::DrawGoodsRows(1)).front(), 413001);
    // Goods 413002 were the target of a refused patch with a heal range of 50 to 40. A value from
    // 35 to 45 shows that the old range is still in place.
    const RuleStopDraws::GoodsOffer offer = RuleStopDraws::DrawGoodsOffer(data->get_StageLevelTable()->Get(413002));
    EXPECT_TRUE(offer.healPercent >= 35 && offer.healPercent <= 45) << offer.healPercent;
    // Box 1 and goal 445001 were also targets of refused patches. The box must still have its four
    // prizes, and a goal must still be drawable from the group.
    EXPECT_EQ(BoxOf(Areas()->Get(490001)->areaKey)->get_Count(), 4);
    EXPECT_NE(RuleStopDraws::DrawGoal(data->get_StageRuleTable()->Get(411001)->goalKey), nullptr);
}
}  // namespace
