// The equipment catalogue and the equipment categories: every row against the catalogue's rules,
// the telling rows of each rule, the stat and option roll of a new piece, the growth bonus of its
// stat totals, the references into the other tables, and both tables' JSON forms and merges.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// A seeded generator that counts the numbers drawn.
class CountingSource final : public RandomSource
{
public:
    // The seed is fixed, so the rolls repeat from run to run. A test that needs the same state at
    // a chosen moment seeds the engine again itself.
    std::mt19937 engine{20261218};
    // Counts calls of Next only. NextDouble leaves it alone, so the draw counts in the tests speak
    // of whole-number draws.
    int32_t draws = 0;
    double NextDouble() override { return std::uniform_real_distribution<double>(0, 1)(engine); }
    // The upper bound is exclusive, while the standard distribution takes both ends, hence high -
    // 1. To reach both ends of a stat range 2-6 a caller has to pass 2 and 7, and high must be
    // greater than low.
    int32_t Next(int32_t low, int32_t high) override
    {
        ++draws;
        return std::uniform_int_distribution<int32_t>(low, high - 1)(engine);
    }
};

// The sink is a plain function with no context of its own, so the recorded lines have to live at
// namespace scope. SetUp empties the list for each test.
std::vector<std::string> gEquipmentLog;
void RecordEquipmentLine(bool, cv::Str line) { gEquipmentLog.push_back(Utf8(line)); }

// The order matters as much as the values: the index of a level is its block in the main part of
// the catalogue and also picks its group of seven growth profiles. Level 50 sits at index 6.
constexpr int32_t kLevels[] = {1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200};
// Indexed by special group minus one. Groups 4 and 5 share level 200, so a level alone does not
// tell which special group a row belongs to.
constexpr int32_t kSpecialLevels[] = {50, 100, 150, 200, 200};

// Gives the index of a level in kLevels, or -1 for a level the catalogue does not use. Special and
// extra rows need it because their block number is not a level position.
int32_t LevelPosition(int32_t level)
{
    for (int32_t i = 0; i < 22; ++i)
        if (kLevels[i] == level)
            return i;
    return -1;
}

// A row's place in the catalogue, recomputed from its id by the layout's arithmetic.
struct Place
{
    // The groups stand in id order: 2310 main rows (22 levels x 21 lines x 5 rarities), 105
    // special rows (5 groups x 21 positions), then 210 extra rows (2 blocks x 21 lines x 5
    // rarities).
    enum Group
    {
        Main,
        Special,
        Extra
    } group;
    int32_t block;  // level position (main), special group 1-5, extra block 1-2
    int32_t position;  // special position 1-21 (0 elsewhere)
    // The line runs from 1 to 21 and decides category, slot, carried stats and growth profile
    // kind. Rarity runs from 1 to 5, and special rows are all rarity 5.
    int32_t line, rarity, level;
};

Place PlaceOf(int32_t id)
{
    const int32_t no = id - 210000;
    if (no <= 2310)
        return {Place::Main, (no - 1) / 105, 0, (no - 1) % 105 / 5 + 1, (no - 1) % 5 + 1, kLevels[(no - 1) / 105]};
    if (no <= 2415)
    {
        const int32_t g = (no - 2311) / 21 + 1, p = (no - 2311) % 21 + 1;
        return {Place::Special, g, p, p == 11 ? 12 : p == 12 ? 11 : p, 5, kSpecialLevels[g - 1]};
    }
    return {Place::Extra, (no - 2416) / 105 + 1, 0, (no - 2416) % 105 / 5 + 1, (no - 2416) % 5 + 1, 200};
}

int32_t CategoryRowOf(int32_t line) { return line <= 9 ? 200001 + line : line <= 12 ? 200011 : 199999 + line; }
int32_t SlotOfLine(int32_t line) { return line <= 9 ? 0 : line <= 12 ? 4 : (line - 13) % 3 + 1; }
int32_t ProfileKind(int32_t line) { return line <= 9 ? 1 : line <= 12 ? line - 8 : 5 + (line - 13) % 3; }

// The stats a row carries, as letters A-E.
std::string PatternOf(const Place& at)
{
    const int32_t line = at.line;
    std::string stats = line <= 9 ? "AC" : line <= 12 ? std::string(1, "CDE"[line - 10]) : (line - 13) % 3 == 0 ? "BE" : "BD";
    if (line >= 10 && line <= 12 && (at.group == Place::Extra || (at.group == Place::Special && at.block == 5)))
        stats = "B" + stats;
    return stats;
}

// Only the minimums are read, which is enough because the row test also requires a stat's minimum
// and maximum to be zero together.
std::string Carried(EquipmentRecord* r)
{
    const int32_t mins[] = {r->statAMin, r->statBMin, r->statCMin, r->statDMin, r->statEMin};
    std::string stats;
    for (int32_t s = 0; s < 5; ++s)
        if (mins[s] != 0)
            stats += char('A' + s);
    return stats;
}

// Every division drops its remainder, so the order of the steps counts. Level 20, rarity 4: 14 * 3
// / 2 = 21, then 24 + 21 + 4 = 49. Levels 1 and 5 both give level / 10 = 0 and so share their
// values, 30 at rarity 1.
int32_t MainValue(int32_t level, int32_t rarity)
{
    const int32_t n = (rarity + 10) * (level / 10 + 1) / 2;
    return 24 + n + n / 5;
}

// The first skill-pool rows of the pools the filled option keys name (0: blank), by the rules.
struct Pools
{
    int32_t first[3];
};
// There are two schemes. A special row names one pool of its own for each filled key, while a main
// or extra row repeats a single pool in all its filled keys. Keys without a pool stay 0, which the
// tests read as the blank key.
Pools OptionPoolsOf(const Place& at)
{
    static const int32_t kMain[5][5] = {{206001, 206186, 206371, 206942, 207201},
                                        {206038, 206223, 206408, 206979, 207238},
                                        {206075, 206260, 206445, 207016, 207275},
                                        {206112, 206297, 206482, 207053, 207312},
                                        {206149, 206334, 206519, 207090, 207349}};
    // Both extra blocks are level 200, so the block takes the place of the tier as the row.
    static const int32_t kExtra[2][5] = {{206702, 206776, 206868, 207127, 207386},
                                         {206739, 206822, 206905, 207164, 207423}};
    // The number of filled option keys for each special position, 1 to 21. The group plays no
    // part, so the same position has the same pools in all five groups, as 212311 and 212332 show.
    static const int32_t kSpecialSlots[] = {2, 3, 3, 3, 3, 2, 3, 2, 3, 1, 3, 3, 1, 2, 3, 3, 1, 2, 2, 1, 3};
    Pools out{{0, 0, 0}};
    if (at.group == Place::Special)
    {
        // Special pools lie one after another from this row, so a position starts after the slots
        // of all positions before it. Position 3 skips 2 + 3 rows and takes 206561 to 206563.
        int32_t next = 206556;
        for (int32_t p = 1; p < at.position; ++p)
            next += kSpecialSlots[p - 1];
        for (int32_t k = 0; k < kSpecialSlots[at.position - 1]; ++k)
            out.first[k] = next + k;
        return out;
    }
    // Level 1 rows have no option pools at any rarity, so all three keys are blank.
    if (at.level == 1 && at.group == Place::Main)
        return out;
    const int32_t range = at.line <= 9 ? 0 : at.line <= 12 ? 1 : 2 + (at.line - 13) / 3;
    const int32_t tier = at.level <= 30 ? 0 : at.level <= 70 ? 1 : at.level <= 110 ? 2 : at.level <= 150 ? 3 : 4;
    const int32_t pool = at.group == Place::Main ? kMain[tier][range] : kExtra[at.block - 1][range];
    // Rarity 1 and 2 fill one key, 3 and 4 fill two, and 5 fills all three, from key1 on.
    for (int32_t k = 0; k < (at.rarity + 1) / 2; ++k)
        out.first[k] = pool;
    return out;
}

class EquipmentTablesTest : public GameTests::MasterDataTest
{
protected:
    // The sink is set after the base set-up, so nothing logged while the fixture is being prepared
    // reaches the list. The test that expects exactly one line relies on this.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        gEquipmentLog.clear();
        GameLog::SetSink(&RecordEquipmentLine);
    }
    // The generator is a member of the fixture, so RandomUtil must let go of its pointer before
    // the fixture is destroyed.
    void TearDown() override
    {
        RandomUtil::SetSource(nullptr);
        GameLog::SetSink(nullptr);
    }
    EquipmentTable* Equipment() { return data->get_EquipmentTable(); }
    EquipmentCategoryTable* Categories() { return data->get_EquipmentCategoryTable(); }
    // Turns a pool's first row id into its key, so the tests can name pools by id and never spell
    // out the key text. The row must exist, as the result of Get is used unchecked.
    cv::Str PoolKey(int32_t firstRow) { return data->get_SkillPoolTable()->Get(firstRow)->poolKey; }
    cv::Str GrowthKey(int32_t profileRow) { return data->get_GrowthProfileTable()->Get(profileRow)->key1; }
    // A new piece of storage kind 1 at plus level 0 (a fresh uid), rolled when asked.
    DataEntry* NewPiece(int32_t equipmentId, bool roll = true)
    {
        auto* piece = cv::New<DataEntry>(1, equipmentId, 0, roll);
        EXPECT_TRUE(piece->IsValid()) << equipmentId;
        return piece;
    }
    // A piece worn by the unit, made from its saved record (so it counts as fitting) and rolled.
    DataEntry* WornPiece(int32_t equipmentId, int64_t owner)
    {
        auto* saved = cv::New<DataEntryValue>(DataEntryValue::kWornCode, equipmentId, 0);
        saved->ownerUid = owner;
        auto* piece = cv::New<DataEntry>(saved, true);
        EXPECT_TRUE(piece->IsValid()) << equipmentId;
        return piece;
    }
    CountingSource source;
};

// Every row, recomputed from its id by the layout, value, option, asset and growth rules.
TEST_F(EquipmentTablesTest, EveryRowFollowsTheCatalogueRules)
{
    // 2625 is 2310 main rows, 105 special rows and 210 extra rows. The loop below fetches by
    // index, so a wrong count has to end the test here.
    ASSERT_EQ(Equipment()->Count(), 2625);
    std::map<int32_t, std::string> assets;  // asset number -> literal
    std::set<std::string> names;
    for (int32_t index = 0; index < 2625; ++index)
    {
        EquipmentRecord* r = Equipment()->GetAt(index);
        const int32_t id = 210001 + index;
        // Everything expected below is worked out from the id, so a row out of place stops the
        // test at once instead of failing every check after it.
        ASSERT_EQ(r->id, id);
        ASSERT_EQ(r->no, index + 1);
        const Place at = PlaceOf(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(r->level, at.level);
        EXPECT_EQ(r->rarity, at.rarity);
        EXPECT_EQ(r->flag, at.group == Place::Special ? 1 : 0);
        EquipmentCategoryRecord* category = Categories()->Get(CategoryRowOf(at.line));
        EXPECT_EQ(Utf8(r->categoryKey), Utf8(category->categoryKey));
        EXPECT_EQ(EquipmentSet::SlotOfEquipment(r), SlotOfLine(at.line));
        EXPECT_EQ(Carried(r), PatternOf(at));
        const int32_t bounds[5][2] = {{r->statAMin, r->statAMax}, {r->statBMin, r->statBMax}, {r->statCMin, r->statCMax},
                                      {r->statDMin, r->statDMax}, {r->statEMin, r->statEMax}};
        // A range is either absent, with both ends 0, or present with both ends non-zero and in
        // order. A range with equal ends is allowed and stands for a fixed stat.
        for (const auto& b : bounds)
            EXPECT_TRUE(b[0] <= b[1] && (b[0] == 0) == (b[1] == 0)) << b[0] << "-" << b[1];
        // Three rules for the value: special rows take five times their level (250 at level 50),
        // the first extra row of each block is 187, and all others follow the formula. The formula
        // would give 162 for that extra row, 24 + 115 + 23.
        int32_t value = MainValue(r->level, r->rarity);
        if (at.group == Place::Special)
            value = 5 * r->level;
        else if (at.group == Place::Extra && at.line == 1 && at.rarity == 1)
            value = 187;
        EXPECT_EQ(r->value, value);
        const Pools pools = OptionPoolsOf(at);
        const cv::Str keys[3] = {r->key1, r->key2, r->key3};
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Utf8(keys[k]), pools.first[k] == 0 ? "blank" : Utf8(PoolKey(pools.first[k]))) << "key" << k + 1;
        const int32_t profileLevel = at.group == Place::Main ? at.block : LevelPosition(at.level);
        EXPECT_EQ(Utf8(r->key5), Utf8(GrowthKey(240000 + 7 * profileLevel + ProfileKind(at.line))));
        // Two neighbouring main levels share one set of 21 assets, so 210001 and 210106 both have
        // asset 1 while 210211 has 22. The five special groups share 21 assets by position and the
        // two extra blocks share 21 by line: 231 + 21 + 21 = 273.
        const int32_t asset = at.group == Place::Main ? 21 * (at.block / 2) + at.line
                              : at.group == Place::Special ? 231 + at.position
                                                           : 252 + at.line;
        // The first row seen with an asset number fixes its literal, and emplace leaves that entry
        // alone afterwards, so each later row is compared with the first.
        auto [held, added] = assets.emplace(asset, Utf8(r->key4));
        EXPECT_EQ(held->second, Utf8(r->key4)) << "asset " << asset;
        names.insert(Utf8(r->nameKey));
        EXPECT_EQ(Equipment()->FindByNameKey(r->nameKey), r);
    }
    EXPECT_EQ(assets.size(), 273u);
    // The map has shown that one number means one literal. The set shows the reverse, since two
    // numbers with the same literal would make it smaller than the map.
    std::set<std::string> distinct;
    for (auto& [n, text] : assets)
        distinct.insert(text);
    EXPECT_EQ(distinct.size(), 273u) << "different asset numbers, different literals";
    EXPECT_EQ(names.size(), 2625u);
    // Neither the key that stands for no pool nor an unknown piece name may match a row; both give
    // null.
    EXPECT_EQ(Equipment()->FindByNameKey(SkillPoolTable::NoPoolKey()), nullptr);
    EXPECT_EQ(Equipment()->FindByNameKey(cv::Str("equip_piece_9999")), nullptr);
}

TEST_F(EquipmentTablesTest, LookupsAndRowAdding)
{
    EXPECT_EQ(Equipment()->Get(210001)->no, 1);
    EXPECT_EQ(Equipment()->Get(212625)->no, 2625);
    EXPECT_EQ(Equipment()->GetByNumber(1), Equipment()->Get(210001));
    EXPECT_EQ(Equipment()->GetAt(2624), Equipment()->Get(212625));
    // Zero, the id just below the first row and the id just above the last one.
    for (int32_t absent : {0, 210000, 212626})
        EXPECT_EQ(Equipment()->Get(absent), nullptr) << absent;
    EquipmentRecord* first = Equipment()->Get(210001);
    // An id already in the table and id 0 are both refused. The pointer and the count checked
    // afterwards show that the existing row was neither replaced nor joined by another.
    EXPECT_FALSE(Equipment()->AddRow(210001, 9, cv::Str("n"), cv::Str("c"), 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     cv::Str(), cv::Str(), cv::Str(), cv::Str(), cv::Str()));
    EXPECT_FALSE(Equipment()->AddRow(0, 9, cv::Str("n"), cv::Str("c"), 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     cv::Str(), cv::Str(), cv::Str(), cv::Str(), cv::Str()));
    EXPECT_EQ(Equipment()->Get(210001), first);
    EXPECT_EQ(Equipment()->Count(), 2625);
    // The full constructor keeps null texts; the record made without arguments has empty ones.
    auto* full = cv::New<EquipmentRecord>(7, 8, cv::Str(), cv::Str(), 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 30,
                                          cv::Str(), cv::Str(), cv::Str(), cv::Str(), cv::Str());
    EXPECT_TRUE(full->nameKey.IsNull() && full->key5.IsNull());
    EXPECT_EQ(full->GetId(), 7);
    EXPECT_EQ(full->GetNumber(), 8);
    auto* blank = cv::New<EquipmentRecord>();
    EXPECT_TRUE(!blank->categoryKey.IsNull() && blank->categoryKey.Length() == 0);

    // The list screen's filter: level, rarity and slot.
    struct Listing
    {
        int32_t level, rarity, slot, rows;
    };
    // The counts add up over the groups. Level 50, rarity 5, slot 0 has 9 main and 9 special rows,
    // 18. Level 200, rarity 5, slot 0 has 9 main, 18 special from groups 4 and 5, and 18 extra,
    // 45. Level 200, rarity 1 has no special rows, so 9 + 18 = 27.
    const Listing listings[] = {{5, 3, 0, 9},  {5, 3, 1, 3},   {5, 3, 4, 3},   {50, 5, 0, 18}, {50, 5, 4, 6},
                                {200, 1, 0, 27}, {200, 5, 0, 45}, {200, 5, 2, 15}, {1, 1, 3, 3}};
    for (const Listing& l : listings)
        EXPECT_EQ(Equipment()->FindForList(l.level, l.rarity, l.slot)->get_Count(), l.rows)
            << l.level << "/" << l.rarity << "/" << l.slot;
    const auto countAt = [&](int32_t level, int32_t rarity) {
        return Equipment()->FindAll([&](EquipmentRecord* r) { return r->level == level && r->rarity == rarity; })->get_Count();
    };
    // Without the slot filter each group counts all 21 lines: 21 main + 21 special = 42 here, and
    // 21 main + 42 extra = 63 for level 200, rarity 1.
    EXPECT_EQ(countAt(50, 5), 42);
    EXPECT_EQ(countAt(200, 1), 63);
    EXPECT_EQ(countAt(5, 2), 21);
    EXPECT_EQ(Equipment()->FindAll([](EquipmentRecord* r) { return r->flag == 1; })->get_Count(), 105);
    // Level 200 gathers 105 main rows, 42 special rows from groups 4 and 5, and all 210 extra
    // rows.
    EXPECT_EQ(Equipment()->FindAll([](EquipmentRecord* r) { return r->level == 200; })->get_Count(), 357);
}

// The telling rows of the layout, stat ranges, values and keys.
TEST_F(EquipmentTablesTest, TellingRows)
{
    struct Row
    {
        int32_t id, level, rarity, category, slot;
        const char* stats;  // carried stats as min-max, A..E, "-" for none
        int32_t value;
    };
    // These stat ranges are written out and not computed, because the recomputing test checks only
    // which stats a row carries and that each range is well formed. Change them only together with
    // the catalogue.
    const Row rows[] = {
        {210001, 1, 1, 200002, 0, "2-6 - 1-2 - -", 30},
        {210003, 1, 3, 200002, 0, "11-19 - 1-2 - -", 31},
        {210005, 1, 5, 200002, 0, "11-19 - 1-2 - -", 32},
        {210046, 1, 1, 200011, 4, "- - 2-3 - -", 30},
        {210051, 1, 1, 200011, 4, "- - - 2-3 -", 30},
        {210056, 1, 1, 200011, 4, "- - - - 2-3", 30},
        {210106, 5, 1, 200002, 0, "20-24 - 2-3 - -", 30},
        {210166, 5, 1, 200012, 1, "- 4-4 - - 2-3", 30},
        {210319, 20, 4, 200002, 0, "77-85 - 12-12 - -", 49},
        {210403, 20, 3, 200017, 3, "- 14-16 - 10-11 -", 46},
        {210739, 60, 4, 200002, 0, "199-214 - 26-27 - -", 82},
        {210842, 70, 2, 200002, 0, "199-214 - 26-27 - -", 81},
        {210736, 60, 1, 200002, 0, "147-163 - 20-21 - -", 69},
        {211263, 110, 3, 200002, 0, "377-397 - 46-48 - -", 117},
        {211366, 120, 1, 200002, 0, "377-400 - 46-48 - -", 109},
        {211156, 100, 1, 200002, 0, "292-312 - 35-37 - -", 96},
        {211201, 100, 1, 200011, 4, "- - 52-55 - -", 96},
        {211206, 100, 1, 200011, 4, "- - - 52-55 -", 96},
        {211211, 100, 1, 200011, 4, "- - - - 52-55", 96},
        {212210, 200, 5, 200002, 0, "965-997 - 111-114 - -", 212},
        {212310, 200, 5, 200020, 3, "- 181-186 - 111-114 -", 212},
        {212251, 200, 1, 200011, 4, "- - 125-129 - -", 162},
        {212311, 50, 5, 200002, 0, "185-185 - 25-25 - -", 250},
        {212321, 50, 5, 200011, 4, "- - - - 38-38", 250},
        {212322, 50, 5, 200011, 4, "- - - 38-38 -", 250},
        {212329, 50, 5, 200018, 1, "- 37-37 - - 5-25", 250},
        {212332, 100, 5, 200002, 0, "397-397 - 48-48 - -", 500},
        {212374, 200, 5, 200002, 0, "997-997 - 114-114 - -", 1000},
        {212383, 200, 5, 200011, 4, "- - 147-147 - -", 1000},
        {212384, 200, 5, 200011, 4, "- - - - 147-147", 1000},
        {212395, 200, 5, 200002, 0, "1133-1133 - 140-140 - -", 1000},
        {212404, 200, 5, 200011, 4, "- 10-10 177-177 - -", 1000},
        {212405, 200, 5, 200011, 4, "- 10-10 - - 177-177", 1000},
        {212406, 200, 5, 200011, 4, "- 10-10 - 177-177 -", 1000},
        {212416, 200, 1, 200002, 0, "899-931 - 103-106 - -", 187},
        {212421, 200, 1, 200003, 0, "899-931 - 103-106 - -", 162},
        {212461, 200, 1, 200011, 4, "- 1-5 134-138 - -", 162},
        {212465, 200, 5, 200011, 4, "- 1-5 154-160 - -", 212},
        {212521, 200, 1, 200002, 0, "965-997 - 111-114 - -", 187},
        {212526, 200, 1, 200003, 0, "965-997 - 111-114 - -", 162},
        {212570, 200, 5, 200011, 4, "- 6-10 169-177 - -", 212},
        {212625, 200, 5, 200020, 3, "- 211-220 - 133-140 -", 212},
    };
    for (const Row& row : rows)
    {
        EquipmentRecord* r = Equipment()->Get(row.id);
        ASSERT_NE(r, nullptr) << row.id;
        std::string stats;
        const int32_t bounds[5][2] = {{r->statAMin, r->statAMax}, {r->statBMin, r->statBMax}, {r->statCMin, r->statCMax},
                                      {r->statDMin, r->statDMax}, {r->statEMin, r->statEMax}};
        // Joins the five stats with single spaces and writes "-" for a stat whose maximum is 0,
        // the form used in the rows above. Id 210166 gives "- 4-4 - - 2-3".
        for (const auto& b : bounds)
            stats += (stats.empty() ? "" : " ") + (b[1] == 0 ? std::string("-") : std::to_string(b[0]) + "-" + std::to_string(b[1]));
        EXPECT_EQ(stats, row.stats) << row.id;
        EXPECT_EQ(r->level, row.level) << row.id;
        EXPECT_EQ(r->rarity, row.rarity) << row.id;
        EXPECT_EQ(Utf8(r->categoryKey), Utf8(Categories()->Get(row.category)->categoryKey)) << row.id;
        EXPECT_EQ(EquipmentSet::SlotOfEquipment(r), row.slot) << row.id;
        EXPECT_EQ(r->value, row.value) << row.id;
    }

    // Option keys (first skill-pool rows; 0: blank), asset and growth keys.
    struct Keys
    {
        int32_t id, pool1, pool2, pool3, sameAssetAs, profile;
    };
    // Each row is paired with another that must share its asset: a neighbouring level, another
    // rarity, or the same position in another special group. Ids 212311 and 212395 are position 1
    // of special groups 1 and 5.
    const Keys keys[] = {
        {210001, 0, 0, 0, 210106, 240001},           {210105, 0, 0, 0, 210210, 240007},
        {210046, 0, 0, 0, 210050, 240002},           {210051, 0, 0, 0, 210055, 240003},
        {210056, 0, 0, 0, 210060, 240004},           {210061, 0, 0, 0, 210166, 240005},
        {210076, 0, 0, 0, 210080, 240005},           {210106, 206001, 0, 0, 210110, 240008},
        {210110, 206001, 206001, 206001, 210001, 240008}, {210483, 206371, 206371, 0, 210588, 240033},
        {210588, 206408, 206408, 0, 210483, 240040}, {211050, 207275, 207275, 207275, 210945, 240070},
        {211891, 206149, 0, 0, 211996, 240127},      {211525, 206297, 206297, 206297, 211630, 240101},
        {212206, 206149, 0, 0, 212101, 240148},      {212310, 207349, 207349, 207349, 212205, 240154},
        {212311, 206556, 206557, 0, 212395, 240043}, {212332, 206556, 206557, 0, 212374, 240078},
        {212625, 207423, 207423, 207423, 212520, 240154},
    };
    for (const Keys& k : keys)
    {
        EquipmentRecord* r = Equipment()->Get(k.id);
        const int32_t pools[3] = {k.pool1, k.pool2, k.pool3};
        const cv::Str held[3] = {r->key1, r->key2, r->key3};
        for (int32_t n = 0; n < 3; ++n)
            EXPECT_EQ(Utf8(held[n]), pools[n] == 0 ? "blank" : Utf8(PoolKey(pools[n]))) << k.id << " key" << n + 1;
        EXPECT_EQ(Utf8(r->key4), Utf8(Equipment()->Get(k.sameAssetAs)->key4)) << k.id;
        EXPECT_EQ(Utf8(r->key5), Utf8(GrowthKey(k.profile))) << k.id;
    }
    // Levels 1 and 5 share an asset but level 10 begins the next set, and a special row does not
    // share with an extra row of the same line.
    EXPECT_NE(Utf8(Equipment()->Get(210001)->key4), Utf8(Equipment()->Get(210211)->key4));
    EXPECT_NE(Utf8(Equipment()->Get(212311)->key4), Utf8(Equipment()->Get(212416)->key4));
}

// The roll: min plus one uniform draw over both ends for every range wider than one value, in the
// order A to E, then the options; a fixed range and a blank key draw nothing.
TEST_F(EquipmentTablesTest, NewPiecesRollTheirStatsAndOptions)
{
    struct Draws
    {
        int32_t id, draws;
    };
    // 210001: A and C ranges, no option keys. 210166: B fixed at 4, E 2-3, one option key.
    // 212311: fixed stats, two single-skill pools. 212329: E 5-25 and two pools. 210110: A 41-45,
    // C fixed at 8, three option keys.
    const Draws counted[] = {{210001, 2}, {210166, 2}, {212311, 2}, {212329, 3}, {210110, 4}};
    for (const Draws& d : counted)
    {
        // Reset for each piece, so the count belongs to this one roll. For 210166 that is one draw
        // for E and one for its single option, 2 in all; the fixed B draws nothing.
        source.draws = 0;
        DataEntry* piece = NewPiece(d.id);
        EXPECT_EQ(source.draws, d.draws) << d.id;
        if (d.id == 210166)
        {
            EXPECT_EQ(piece->value->statB, 4);
        }
    }
    // A level-1 piece has no option slots: nothing is drawn for them and none is held.
    DataEntry* plain = NewPiece(210003);
    EXPECT_EQ(plain->value->option1Id + plain->value->option2Id + plain->value->option3Id, 0);
    EXPECT_EQ(plain->options->get_Count(), 0);
    EXPECT_EQ(plain->value->marks->get_Count(), 1);

    // Over many rolls every drawn stat stays within its range and reaches both ends; a seeded
    // roll gives the same piece again.
    std::set<int32_t> seenA, seenE;
    // Each of the two ids is rolled 200 times, which leaves ample room to hit both ends of the 21
    // values of stat E in 5-25. Far fewer rolls could miss an end by chance.
    for (int32_t i = 0; i < 400; ++i)
    {
        DataEntry* piece = NewPiece(i % 2 == 0 ? 210001 : 212329);
        if (i % 2 == 0)
            seenA.insert(piece->value->statA);
        else
        {
            seenE.insert(piece->value->statE);
            EXPECT_EQ(piece->value->statB, 37);
        }
    }
    EXPECT_EQ(seenA, (std::set<int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(*seenE.begin(), 5);
    EXPECT_EQ(*seenE.rbegin(), 25);
    // Both pieces are rolled from the same engine state. Any other draw between a seed call and
    // its roll would shift the sequence and break the comparison.
    source.engine.seed(7);
    DataEntry* a = NewPiece(212310);
    source.engine.seed(7);
    DataEntry* b = NewPiece(212310);
    EXPECT_EQ(std::vector<int32_t>({a->value->statB, a->value->statD, a->value->option1Id, a->value->option2Id, a->value->option3Id}),
              std::vector<int32_t>({b->value->statB, b->value->statD, b->value->option1Id, b->value->option2Id, b->value->option3Id}));

    // A rarity-5 piece never holds one skill in two slots; its options resolve to skills.
    for (int32_t i = 0; i < 300; ++i)
    {
        // Both ids name one pool in all three keys, so the options are drawn from the same skills
        // and a repeat would be possible if the roll did not prevent it. The set is made anew for
        // each piece, because different pieces may share skills.
        DataEntry* piece = NewPiece(i % 2 == 0 ? 210110 : 212625);
        std::set<int32_t> skills;
        for (EquipmentSkillOption* option : *piece->options)
            EXPECT_TRUE(skills.insert(option->skillId).second) << piece->value->equipmentId;
    }
    // Special pieces draw their listed skills, only the level varies.
    DataEntry* special = NewPiece(212311);
    // The options keep the order of the keys: index 0 comes from the pool in key1 and index 1 from
    // the pool in key2.
    ASSERT_EQ(special->options->get_Count(), 2);
    EXPECT_EQ((*special->options)[0]->skillId, data->get_SkillPoolTable()->Get(206556)->skillId);
    EXPECT_EQ((*special->options)[1]->skillId, data->get_SkillPoolTable()->Get(206557)->skillId);

    // Refreshed without a roll, a piece keeps its saved values; an unknown id or category resolves
    // nothing and draws nothing.
    auto* saved = cv::New<DataEntryValue>(1, 212311, 0);
    // The catalogue fixes stat A of this row at 185, so a 3 that survives shows that the saved
    // value was neither rolled again nor brought into range.
    saved->statA = 3;
    saved->option1Id = 206556;
    source.draws = 0;
    auto* stored = cv::New<DataEntry>(saved, false);
    EXPECT_TRUE(stored->IsValid());
    EXPECT_EQ(source.draws, 0);
    EXPECT_EQ(stored->value->statA, 3);
    EXPECT_EQ(stored->options->get_Count(), 1);

    // A rebuild refills the piece's one list with new options; an option taken before keeps the
    // skill it had.
    cv::List<EquipmentSkillOption*>* list = stored->get_Options();
    // Taken before the rebuilds and checked after each one. It fails if a rebuild reuses the old
    // option objects and overwrites them instead of making new ones.
    EquipmentSkillOption* held = stored->GetOption(0);
    ASSERT_NE(held, nullptr);
    const struct
    {
        // Empty slots leave no gap in the list: with only option 3 set, that option is at index 0.
        // This is why the third option is looked for at count - 1 below.
        int32_t option1, option3, count;
    } rebuilds[] = {{206557, 0, 1}, {0, 206556, 1}, {206557, 206556, 2}, {0, 0, 0}};
    for (const auto& r : rebuilds)
    {
        stored->value->option1Id = r.option1;
        stored->value->option3Id = r.option3;
        stored->RebuildOptions();
        EXPECT_EQ(stored->get_Options(), list);
        ASSERT_EQ(list->get_Count(), r.count) << r.option1 << " " << r.option3;
        if (r.option1 != 0)
        {
            EXPECT_EQ(stored->GetOptionSkillId(0), data->get_SkillPoolTable()->Get(r.option1)->skillId);
        }
        if (r.option3 != 0)
        {
            EXPECT_EQ(stored->GetOptionSkillId(r.count - 1), data->get_SkillPoolTable()->Get(r.option3)->skillId);
        }
        EXPECT_EQ(held->skillId, data->get_SkillPoolTable()->Get(206556)->skillId);
        EXPECT_EQ(held->poolRow, data->get_SkillPoolTable()->Get(206556));
    }
    // 212626 is one past the last id, so the first refresh finds no row. The merge then adds that
    // row with a category that does not exist, and the refresh still has to fail, this time on the
    // category.
    stored->value->equipmentId = 212626;
    EXPECT_FALSE(stored->Refresh(true));
    ASSERT_TRUE(Equipment()->MergeRecordJson(cv::Str(R"({"id":212626,"categoryKey":"no_such_category"})")));
    EXPECT_FALSE(stored->Refresh(true));
    // The counter was last reset before the stored piece was made, so this covers the refresh
    // without a roll, all the rebuilds and both failed refreshes.
    EXPECT_EQ(source.draws, 0);
}

// Stat totals add the growth profile's points by plus level to the stats the profile marks.
TEST_F(EquipmentTablesTest, StatTotalsAddTheGrowthBonus)
{
    DataEntry* piece = NewPiece(210001);  // profile 240001: marks A and C
    GrowthProfileRecord* profile = data->get_GrowthProfileTable()->Get(240001);
    // Indexed by plus level. Levels 0 and 1 add nothing, 2 to 10 add value7 to value15, 11 adds
    // rate1 cut to a whole number, and 12, past the last step, adds nothing again.
    const int32_t points[] = {0,  0,  profile->value7,  profile->value8,  profile->value9,  profile->value10,
                              profile->value11, profile->value12, profile->value13, profile->value14,
                              profile->value15, static_cast<int32_t>(profile->rate1), 0};
    for (int32_t g = 0; g <= 12; ++g)
    {
        piece->value->plusLevel = g;
        // Exact comparison of floats works here because the sums are small whole numbers, which a
        // float holds exactly.
        EXPECT_EQ(piece->GetTotalStatA(), float(piece->value->statA + points[g])) << g;
        EXPECT_EQ(piece->GetTotalStatC(), float(piece->value->statC + points[g])) << g;
        EXPECT_EQ(piece->GetTotalStatB(), 0.0f) << "unmarked, " << g;
    }
    // Kind 6 marks C and E, which its lines do not carry: those totals are the points alone.
    DataEntry* kindSix = NewPiece(210066);
    kindSix->value->plusLevel = 2;
    EXPECT_EQ(kindSix->GetTotalStatE(), float(data->get_GrowthProfileTable()->Get(240006)->value7));

    // A unit's set sums each worn piece's total, truncated.
    auto* set = cv::New<EquipmentSet>(int64_t{9});
    DataEntry* worn = WornPiece(210001, 9);
    EXPECT_TRUE(set->Place(worn));
    EXPECT_TRUE(set->Place(WornPiece(210046, 9)));  // slot 4
    // An entry made without arguments holds no piece and is refused.
    EXPECT_FALSE(set->Place(cv::New<DataEntry>()));
    // Raised after the piece was placed, so the sums below must be worked out from the piece as it
    // is now. Plus level 3 adds value8; the slot 4 piece stays at 0 and adds only its own C.
    worn->value->plusLevel = 3;
    EXPECT_EQ(set->SumStatA(), worn->value->statA + profile->value8);
    EXPECT_EQ(set->SumStatC(), worn->value->statC + profile->value8 + set->GetSlot(4)->value->statC);
    EXPECT_EQ(set->GetSlot(4)->value->equipmentId, 210046);

    // A merge that leaves the growth key naming no profile: bonus 0, reported once, no failure.
    ASSERT_TRUE(Equipment()->MergeRecordJson(cv::Str(
        R"({"id":210001,"no":1,"categoryKey":"equip_cat_02","rarity":1,"level":1,"statAMin":2,"statAMax":6,"key5":"lost"})")));
    DataEntry* orphan = NewPiece(210001);
    orphan->value->plusLevel = 5;
    EXPECT_EQ(orphan->GetTotalStatA(), float(orphan->value->statA));
    EXPECT_EQ(orphan->GetTotalStatC(), 0.0f);
    // Two totals were asked of the orphan piece, yet only one line may be logged.
    ASSERT_EQ(gEquipmentLog.size(), 1u);
    EXPECT_NE(gEquipmentLog[0].find("\"lost\" names no growth profile"), std::string::npos) << gEquipmentLog[0];
}

TEST_F(EquipmentTablesTest, CategoriesGroupsAndSlots)
{
    ASSERT_EQ(Categories()->Count(), 20);
    // Only the first ten categories, the ones for slot 0, have a value. The ten after them must
    // hold 0.
    const int32_t values[] = {3, 2, 2, 33, 3, 32, 31, 36, 4, 6};
    for (int32_t i = 0; i < 20; ++i)
    {
        EquipmentCategoryRecord* r = Categories()->GetAt(i);
        EXPECT_EQ(r->id, 200001 + i);
        EXPECT_EQ(r->no, i + 1);
        EXPECT_EQ(r->value, i < 10 ? values[i] : 0) << r->id;
        EXPECT_EQ(Categories()->FindByKey(r->categoryKey), r);
    }
    for (int32_t absent : {200000, 200021})
        EXPECT_EQ(Categories()->Get(absent), nullptr);
    EquipmentCategoryRecord* eleven = Categories()->GetByNumber(11);
    EXPECT_EQ(eleven->id, 200011);
    // In this row the category key and the group key are the same text, and the search below finds
    // the row by that group key.
    EXPECT_EQ(Utf8(eleven->categoryKey), Utf8(eleven->key));
    EXPECT_EQ(Categories()->Find([&](EquipmentCategoryRecord* r) { return r->key == eleven->key; }), eleven);

    // Groups by key, in row order, with their slot index.
    struct Group
    {
        int32_t slot;
        std::vector<int32_t> rows;
    };
    const Group groups[] = {{0, {200001, 200002, 200003, 200004, 200005, 200006, 200007, 200008, 200009, 200010}},
                            {1, {200012, 200015, 200018}},
                            {2, {200013, 200016, 200019}},
                            {3, {200014, 200017, 200020}},
                            {4, {200011}}};
    for (const Group& g : groups)
    {
        const cv::Str key = Categories()->Get(g.rows[0])->key;
        std::vector<int32_t> found;
        // The order of the rows found is compared too, so FindAll has to return them in table
        // order.
        for (EquipmentCategoryRecord* r : *Categories()->FindAll([&](EquipmentCategoryRecord* r) { return r->key == key; }))
            found.push_back(r->id);
        EXPECT_EQ(found, g.rows) << g.slot;
        EXPECT_EQ(EquipmentSet::SlotOf(key), g.slot);
    }
    // SlotOf expects a group key. A category's own key gives -1, and a null key throws instead of
    // giving -1.
    EXPECT_EQ(EquipmentSet::SlotOf(Categories()->Get(200002)->categoryKey), -1);
    EXPECT_THROW(EquipmentSet::SlotOf(cv::Str()), System::NullReferenceException*);

    // The row builder: refusals, numbers that repeat, texts stored as given.
    EXPECT_FALSE(Categories()->AddRow(0, 21, cv::Str("k"), 0, cv::Str("g")));
    EquipmentCategoryRecord* before = Categories()->Get(200007);
    EXPECT_FALSE(Categories()->AddRow(200007, 21, cv::Str("k"), 0, cv::Str("g")));
    EXPECT_EQ(Categories()->Get(200007), before);
    // Only the id has to be unique. The number 7 may repeat, and GetByNumber then still gives the
    // earlier row, 200007. Null texts are stored as null.
    EXPECT_TRUE(Categories()->AddRow(200021, 7, cv::Str(), 5, cv::Str()));
    EXPECT_EQ(Categories()->GetByNumber(7), before);
    EXPECT_TRUE(Categories()->Get(200021)->categoryKey.IsNull() && Categories()->Get(200021)->key.IsNull());
    EXPECT_EQ(Categories()->Count(), 21);
    // The constructor checks nothing: an id of -3, which is no catalogue id, and null texts are
    // kept as passed.
    auto* full = cv::New<EquipmentCategoryRecord>(-3, 7, cv::Str(), 2, cv::Str());
    EXPECT_EQ(full->GetId(), -3);
    EXPECT_EQ(full->GetSubKey(), 0);
    EXPECT_EQ(full->GetNumber(), 7);
    EXPECT_TRUE(full->categoryKey.IsNull() && full->key.IsNull());
    auto* blank = cv::New<EquipmentCategoryRecord>();
    EXPECT_TRUE(blank->GetId() == 0 && blank->GetNumber() == 0 && !blank->key.IsNull() && blank->key.Length() == 0);

    // The registry's names: index 21 names this table, different from the other 95.
    const cv::Str name = data->GetTableAt(21)->name;
    EXPECT_EQ(data->GetTableByName(name), Categories());
    EXPECT_EQ(data->GetTableByName(data->GetTableAt(20)->name), Equipment());
    std::set<std::string> names;
    for (int32_t i = 0; i < MasterDataRegistry::kTableCount; ++i)
        names.insert(Utf8(data->GetTableAt(i)->name));
    // Tables are also looked up by name, so two equal names would hide one of them. Equal names
    // would make the set smaller than the table count.
    EXPECT_EQ(names.size(), size_t(MasterDataRegistry::kTableCount));
}

// The other tables' keys and ids meet the equipment tables.
TEST_F(EquipmentTablesTest, CrossTableReferencesResolve)
{
    std::map<std::string, int32_t> byCategory;
    for (EquipmentRecord* r : *Equipment()->GetAll())
    {
        EquipmentCategoryRecord* category = Categories()->FindByKey(r->categoryKey);
        ASSERT_NE(category, nullptr) << r->id;
        // Category 200001 is left out on purpose: no equipment row uses it, which is why 19 of the
        // 20 categories are counted below.
        EXPECT_TRUE(category->id >= 200002 && category->id <= 200020) << r->id;
        ++byCategory[Utf8(r->categoryKey)];
        for (cv::Str key : {r->key1, r->key2, r->key3})
        {
            // The blank key names no pool and is skipped; every other key must lead to pool rows.
            if (!(key == SkillPoolTable::NoPoolKey()))
            {
                EXPECT_NE(data->get_SkillPoolTable()->GetPoolRows(key), nullptr) << r->id;
            }
        }
        GrowthProfileRecord* profile =
            data->get_GrowthProfileTable()->Find([&](GrowthProfileRecord* p) { return p->key1 == r->key5; });
        ASSERT_NE(profile, nullptr) << r->id;
        EXPECT_EQ(profile->value1, r->level) << r->id;
    }
    EXPECT_EQ(byCategory.size(), 19u);
    EXPECT_EQ(byCategory[Utf8(Categories()->Get(200011)->categoryKey)], 375);
    EXPECT_EQ(byCategory[Utf8(Categories()->Get(200005)->categoryKey)], 125);

    // Drop-pool entries name every equipment row; 36 rarity-5 rows of levels 5 and 10 only at weight 0.
    std::map<int32_t, int32_t> bestWeight;
    for (EquipmentDropPoolRecord* e : *data->get_EquipmentDropPoolTable()->GetAll())
    {
        ASSERT_TRUE(Equipment()->Exists(e->equipmentId)) << e->id;
        // An equipment row can appear in many entries. The first one creates the record and each
        // later one can only raise it, so the map ends with the best weight of each row.
        auto [at, added] = bestWeight.emplace(e->equipmentId, e->weight);
        at->second = std::max(at->second, e->weight);
    }
    EXPECT_EQ(bestWeight.size(), 2625u);
    std::vector<int32_t> onlyZero;
    for (auto [id, weight] : bestWeight)
        if (weight == 0)
            onlyZero.push_back(id);
    // Levels 5 and 10 have 42 rows of rarity 5 between them, so six of those have a best weight
    // other than 0.
    EXPECT_EQ(onlyZero.size(), 36u);
    for (int32_t id : onlyZero)
    {
        EquipmentRecord* r = Equipment()->Get(id);
        EXPECT_TRUE(r->rarity == 5 && (r->level == 5 || r->level == 10)) << id;
    }

    // Character classes: slot 0 names one of categories 1-10 (category 1 by class 101002 alone),
    // slots 1-3 one whole trio by family.
    std::map<int32_t, int32_t> firstCategoryUse;
    for (CharacterClassRecord* c : *data->get_CharacterClassTable()->GetAll())
    {
        const cv::Str keys[4] = {c->equipmentKey1, c->equipmentKey2, c->equipmentKey3, c->equipmentKey4};
        EquipmentCategoryRecord* first = Categories()->FindByKey(keys[0]);
        ASSERT_NE(first, nullptr) << c->id;
        EXPECT_EQ(EquipmentSet::SlotOf(first->key), 0);
        ++firstCategoryUse[first->id];
        // Nine classes in a row share one trio of categories: 101001-101009 give 200012,
        // 101010-101018 give 200015, and the next nine give 200018. The trio's rows serve slots 1,
        // 2 and 3 in that order.
        const int32_t trio = 200012 + 3 * ((c->id - 101001) / 9);
        for (int32_t k = 1; k < 4; ++k)
        {
            EquipmentCategoryRecord* category = Categories()->FindByKey(keys[k]);
            ASSERT_NE(category, nullptr) << c->id;
            EXPECT_EQ(category->id, trio + k - 1) << c->id;
            EXPECT_EQ(EquipmentSet::SlotOf(category->key), k);
        }
        if (first->id == 200001)
        {
            EXPECT_EQ(c->id, 101002);
        }
    }
    // Together with the slot check above, this shows that each of the ten slot 0 categories is
    // used by some class.
    EXPECT_EQ(firstCategoryUse.size(), 10u);
    EXPECT_EQ(firstCategoryUse[200001], 1);
}

// Expects compact JSON with its outer brackets. A comma splits only outside quotes and outside
// braces, and a quote after a backslash does not end a text. For [{"id":1},{"id":2}] the comma at
// index 9 ends the first element, and the rest up to the closing bracket is added after the loop.
std::vector<std::string> ArrayElements(const std::string& json)
{
    // Splits a flat array of flat objects ("[{...},{...}]") at its top-level commas.
    std::vector<std::string> out;
    int32_t depth = 0;
    bool inText = false;
    size_t start = 1;
    for (size_t i = 1; i + 1 < json.size(); ++i)
    {
        const char c = json[i];
        if (inText)
            inText = !(c == '"' && json[i - 1] != '\\');
        else if (c == '"')
            inText = true;
        else if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        else if (c == ',' && depth == 0)
            out.push_back(json.substr(start, i - start)), start = i + 1;
    }
    // The last element has no comma after it, so it is added here. For "[]" the size is 2 and the
    // list stays empty.
    if (json.size() > 2)
        out.push_back(json.substr(start, json.size() - 1 - start));
    return out;
}

TEST_F(EquipmentTablesTest, JsonFormsRoundTripAndRefuseHostilePatches)
{
    struct Table
    {
        // Both pointers refer to the same table, once through its JSON interface and once through
        // its core, which has Clear.
        IMasterTableJson* json;
        MasterTableCore* core;
        int32_t count, base;
    };
    const Table tables[] = {{Equipment(), Equipment(), 2625, 210000}, {Categories(), Categories(), 20, 200000}};
    for (const Table& t : tables)
    {
        const std::string all = Utf8(t.json->GetAllJson());
        ASSERT_EQ(all.front(), '[');
        EXPECT_EQ(all.find_first_of(" \n\t\r"), std::string::npos);
        const std::vector<std::string> elements = ArrayElements(all);
        ASSERT_EQ(int32_t(elements.size()), t.count);
        for (int32_t i = 0; i < t.count; ++i)
        {
            const int32_t id = t.base + i + 1;
            // Checks the start of each element: the id first, then the number, with rows in id
            // order.
            EXPECT_EQ(elements[i].rfind("{\"id\":" + std::to_string(id) + ",\"no\":" + std::to_string(i + 1) + ",", 0), 0u)
                << elements[i];
            EXPECT_EQ(Utf8(t.json->GetRecordJson(id)), elements[i]);
        }
        EXPECT_EQ(Utf8(t.json->GetRecordJson(0)), "");
        // The table is emptied first, so the rows can only come from the exported text. The second
        // export must then match the first character for character, order included.
        t.core->Clear();
        EXPECT_EQ(Utf8(t.json->GetAllJson()), "[]");
        EXPECT_EQ(t.json->MergeAllJson(cv::Str(all.c_str())), t.count);
        EXPECT_EQ(Utf8(t.json->GetAllJson()), all);
    }
    // An id that belongs to the other table is simply unknown here and gives the empty text, the
    // same as id 0.
    EXPECT_EQ(Utf8(Equipment()->GetRecordJson(200001)), "");
    EXPECT_EQ(Utf8(Categories()->GetRecordJson(210001)), "");
    EXPECT_EQ(Utf8(Equipment()->GetRecordJson(212625)).substr(0, 38), R"({"id":212625,"no":2625,"nameKey":"equi)");

    // Merges: in place, appended, id 0 and empty objects refused, a foreign category stored.
    const std::string first = Utf8(Equipment()->GetRecordJson(210001));
    EXPECT_TRUE(Equipment()->MergeRecordJson(cv::Str(first.c_str())));
    EXPECT_EQ(Utf8(Equipment()->GetAt(0)->nameKey), "equip_piece_0001");
    EXPECT_FALSE(Equipment()->MergeRecordJson(cv::Str("{}")));
    // Without an id field the id is 0, which is refused even though the other fields are filled.
    EXPECT_FALSE(Categories()->MergeRecordJson(cv::Str(R"({"no":3,"categoryKey":"x","value":1,"key":"y"})")));
    EXPECT_TRUE(Equipment()->MergeRecordJson(cv::Str(R"({"id":212700,"no":2700,"categoryKey":"nowhere"})")));
    // Index 2625 is the first one past the catalogue, so a new id goes to the end and moves no
    // existing row.
    EXPECT_EQ(Equipment()->GetAt(2625)->id, 212700);
    EXPECT_EQ(Utf8(Equipment()->Get(212700)->categoryKey), "nowhere");
    // Three elements, two accepted: the first adds row 200030, id 0 is refused without stopping
    // the rest, and the last overwrites the row just added. The table therefore grows by one row
    // only.
    EXPECT_EQ(Categories()->MergeAllJson(cv::Str(R"([{"id":200030},{"id":0},{"id":200030,"value":9}])")), 2);
    EXPECT_EQ(Categories()->Count(), 21);
    EXPECT_EQ(Categories()->Get(200030)->value, 9);
    // A null text arrives as the empty text: readers never meet null from a patch.
    EXPECT_TRUE(Categories()->MergeRecordJson(cv::Str(R"({"id":200002,"no":2,"categoryKey":null,"value":2,"key":null})")));
    EXPECT_TRUE(!Categories()->Get(200002)->categoryKey.IsNull() && Categories()->Get(200002)->categoryKey.Length() == 0);
    EXPECT_TRUE(Equipment()->MergeRecordJson(cv::Str(R"({"id":210002,"categoryKey":null})")));
    EXPECT_TRUE(!Equipment()->Get(210002)->categoryKey.IsNull() && Equipment()->Get(210002)->categoryKey.Length() == 0);
    // An empty category text gives slot -1 and does not throw, unlike the null key passed to
    // SlotOf in the category test.
    EXPECT_EQ(EquipmentSet::SlotOfEquipment(Equipment()->Get(210002)), -1);

    // Hostile patches: the JSON library's error, the table as it was.
    struct Hostile
    {
        IMasterTableJson* table;
        const char* json;
    };
    // In order: an id and a rarity above the 32-bit limit of 2147483647, a text cut off in the
    // middle, a list cut off after a complete element, a text where a number belongs, and a second
    // object after the first.
    const Hostile hostile[] = {
        {Equipment(), R"({"id":3000000000})"},
        {Equipment(), R"([{"id":210003,"rarity":3000000000}])"},
        {Equipment(), R"({"id":210003,"nameKey":"equip_pi)"},
        {Equipment(), R"([{"id":210003},)"},
        {Categories(), R"({"id":200003,"value":"two"})"},
        {Categories(), R"({"id":200003} {"id":200004})"},
    };
    for (const Hostile& h : hostile)
    {
        // Taken afresh for each patch. In the cut-off list the first element is complete, so the
        // table stays unchanged only if the whole text is read before any row is stored.
        const std::string before = Utf8(h.table->GetAllJson());
        // The first character picks the entry point: a list goes to the merge of many rows, the
        // others to the merge of one. Both must throw the library's exception, which is caught as
        // a pointer.
        if (h.json[0] == '[')
        {
            EXPECT_THROW(h.table->MergeAllJson(cv::Str(h.json)), JsonException*) << h.json;
        }
        else
        {
            EXPECT_THROW(h.table->MergeRecordJson(cv::Str(h.json)), JsonException*) << h.json;
        }
        EXPECT_EQ(Utf8(h.table->GetAllJson()), before) << h.json;
    }
    // A null element of a list is passed over (the registry's rule for every table).
    EXPECT_EQ(Categories()->MergeAllJson(cv::Str(R"([{"id":200003,"value":1},null,{"id":200004,"value":1}])")), 2);
    EXPECT_EQ(Categories()->Get(200004)->value, 1);
}
}  // namespace
