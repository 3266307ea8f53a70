// The compiled-in system tables: their rows' edge cases, and the keys that tables share.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Data/UiNameCode.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

using SystemTablesTest = GameTests::MasterDataTest;

// Runs the kind table in both directions: row order against kKindCodes, code to name and back,
// then codes and texts that must not resolve, and last the range names that the registry gives for
// sample ids.
TEST_F(SystemTablesTest, RewardKindNames)
{
    // The name lookup's rows in order, each a distinct name of its own code.
    const int32_t rowCodes[] = {1,  3,  2,  4,  5,  6,  7,  8,  11,  12,  13,  14,  15, 20, 21,
                                40, 41, 30, 31, 51, 55, 52, 53, 54, 101, 102, 103, 104, 9,  10};
    // Compares byte sizes, which works as a row count because both sides must hold 30 four-byte
    // codes. It has to be an ASSERT: the loop below indexes kKindCodes by the length of rowCodes,
    // so a shorter table must stop the test here.
    ASSERT_EQ(sizeof(MasterTexts::kKindCodes), sizeof(rowCodes));
    // The set drops duplicates, so two codes sharing a name would leave 29 entries and fail the
    // count after the loop.
    std::set<std::string> names;
    for (size_t i = 0; i < sizeof(rowCodes) / sizeof(rowCodes[0]); ++i)
    {
        const int32_t code = rowCodes[i];
        EXPECT_EQ(MasterTexts::kKindCodes[i], code) << "row " << i;
        const std::string name = Utf8(UiNameCode::ToName(code));
        EXPECT_FALSE(name.empty()) << code;
        names.insert(name);
        EXPECT_EQ(UiNameCode::FromName(UiNameCode::ToName(code)), code);
    }
    EXPECT_EQ(names.size(), 30u) << "one name a code";
    // These codes sit in or beside the gaps of the list: 16 follows 15, 50 precedes 51 and 99
    // precedes 101. An unknown code gives an empty text, not a placeholder.
    for (int32_t code : {0, 16, 50, 99, -1})
        EXPECT_EQ(Utf8(UiNameCode::ToName(code)), "") << code;
    EXPECT_EQ(UiNameCode::FromName(RowText(&MasterTexts::kAbsent)), 0) << "the absent-value text names no kind";
    EXPECT_EQ(UiNameCode::FromName(cv::Str()), 0);
    EXPECT_EQ(UiNameCode::FromName(cv::Str("Coin")), 0) << "case-sensitive";
    // An empty name and an unknown one must fall outside all four families. The four calls share
    // one expectation, so a failure shows that some family accepted the name but not which one.
    for (cv::Str unknown : {cv::Str(), cv::Str("Coin")})
        EXPECT_FALSE(UiNameCode::IsCharacterName(unknown) || UiNameCode::IsItemName(unknown) ||
                     UiNameCode::IsEquipmentName(unknown) || UiNameCode::IsMaterialName(unknown));
    // The id ranges named after reward kinds.
    const std::pair<int32_t, int32_t> ranges[] = {{203500, 20}, {220500, 40}, {212000, 30}, {107500, 51},
                                                  {232000, 53}, {226000, 54}};
    // A range name is itself a kind name, so it must convert back to a code: id 203500 gives a
    // name whose code is 20, and 107500 one whose code is 51.
    for (const auto& [id, code] : ranges)
        EXPECT_EQ(UiNameCode::FromName(data->FindRangeName(id)), code) << id;
}

// The families over every code from -1 to 110: each test holds exactly for its listed codes, and
// only the single character kinds have a tier.
TEST_F(SystemTablesTest, RewardKindFamilies)
{
    // Adding a kind to a family means adding its code here too, since the loop below takes these
    // sets as the full membership and expects false for every other code in its span.
    const std::set<int32_t> characters = {11, 12, 13, 14, 15, 51, 55}, items = {20, 21, 52}, equipment = {30, 31, 53},
                            materials = {40, 41, 54}, currencies = {1, 2};
    // The span covers all 30 known codes, the highest being 104, along with the gaps between them
    // and a margin at both ends.
    for (int32_t code = -1; code <= 110; ++code)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(UiNameCode::IsCharacterCode(code), characters.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsItemCode(code), items.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsEquipmentCode(code), equipment.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsMaterialCode(code), materials.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsCode1Or2(code), currencies.count(code) == 1);
        // The tier is the code less 10 inside 11 to 15, so code 13 is tier 3. Codes 51 and 55 are
        // characters as well but expect 0, which means being a character does not imply having a
        // tier.
        EXPECT_EQ(UiNameCode::CharacterTier(code), code >= 11 && code <= 15 ? code - 10 : 0);
        // The name tests must agree with the code tests. A code without a name gives an empty text
        // here, and that must belong to no family.
        const cv::Str name = UiNameCode::ToName(code);
        EXPECT_EQ(UiNameCode::IsCharacterName(name), !cv::Str::IsNullOrEmpty(name) && characters.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsItemName(name), !cv::Str::IsNullOrEmpty(name) && items.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsEquipmentName(name), !cv::Str::IsNullOrEmpty(name) && equipment.count(code) == 1);
        EXPECT_EQ(UiNameCode::IsMaterialName(name), !cv::Str::IsNullOrEmpty(name) && materials.count(code) == 1);
    }
    EXPECT_EQ(UiNameCode::CharacterTier(51), 0);
    EXPECT_EQ(UiNameCode::CharacterTier(55), 0);
}

// Every reward triple and every key that names another table's row resolves.
TEST_F(SystemTablesTest, CrossTableKeysResolve)
{
    // Returns the first item row whose nameKey equals the key, or null when there is none. The
    // checks below only need to know whether a row exists.
    auto item = [&](cv::Str key) { return data->get_ItemTable()->Find([&](ItemRecord* r) { return r->nameKey == key; }); };
    auto material = [&](cv::Str key) {
        return data->get_MaterialTable()->FindByKey(key);
    };
    // Shared check for one reward triple. It uses EXPECT, so one run reports every bad row, and
    // the where text tells which table and row the triple came from.
    auto expectReward = [&](cv::Str kind, cv::Str id, int32_t amount, const std::string& where) {
        // An amount of 0 marks an unused reward slot, whose kind and id need not resolve, so
        // neither is looked at.
        if (amount == 0)
            return;
        const int32_t code = UiNameCode::FromName(kind);
        EXPECT_NE(code, 0) << where << ": kind " << Utf8(kind);
        // Just two kinds have their id looked up here: 20 in the item table and 40 in the material
        // table. For any other code the check ends with the kind being known.
        if (code == 20)
        {
            EXPECT_NE(item(id), nullptr) << where << ": item " << Utf8(id);
        }
        if (code == 40)
        {
            EXPECT_NE(material(id), nullptr) << where << ": material " << Utf8(id);
        }
    };
    for (StepRewardRecord* r : *data->get_StepRewardTable()->GetAll())
        expectReward(r->rewardKind, r->rewardId, r->rewardAmount, "step " + std::to_string(r->id));
    for (CharacterGroupRecord* r : *data->get_CharacterGroupTable()->GetAll())
        expectReward(r->rewardKind, r->rewardId, r->rewardAmount, "group " + std::to_string(r->id));
    for (EventEntryRecord* r : *data->get_EventEntryTable()->GetAll())
        expectReward(r->rewardKind, r->rewardId, r->rewardAmount, "exchange " + std::to_string(r->id));
    for (RewardBundleRecord* r : *data->get_RewardBundleTable()->GetAll())
    {
        expectReward(r->rewardKind1, r->rewardId1, r->rewardAmount1, "bundle " + std::to_string(r->id));
        expectReward(r->rewardKind7, r->rewardId7, r->rewardAmount7, "bundle " + std::to_string(r->id));
    }
    for (PurchaseProductRecord* r : *data->get_PurchaseProductTable()->GetAll())
    {
        expectReward(r->rewardKind, r->rewardId, r->rewardAmount, "product " + std::to_string(r->id));
        // Kind 9 names its reward by the skinKey of a character preset, which expectReward does
        // not look up, so the id is resolved here.
        if (UiNameCode::FromName(r->rewardKind) == 9)
        {
            EXPECT_NE(data->get_CharacterPresetTable()->Find([&](CharacterPresetRecord* p) { return p->skinKey == r->rewardId; }),
                      nullptr)
                << r->id;
        }
        // A bundle id of 0 means the product carries no bundle. Any other value must be the id of
        // an existing bundle row.
        if (r->rewardBundleId != 0)
        {
            EXPECT_NE(data->get_RewardBundleTable()->Get(r->rewardBundleId), nullptr) << r->id;
        }
    }
    for (ShopItemRecord* r : *data->get_ShopItemTable()->GetAll())
    {
        expectReward(r->rewardKind, r->rewardId, r->rewardAmount, "shop item " + std::to_string(r->id));
        EXPECT_NE(UiNameCode::FromName(r->priceKind), 0) << r->id;
        EXPECT_EQ(r->key8, r->itemKey) << r->id;
    }
    for (ItemCombineRecord* r : *data->get_ItemCombineTable()->GetAll())
    {
        // The input kind picks the table for both ends of the recipe: code 40 means materials, and
        // every other kind is looked up among the items.
        const bool isMaterial = UiNameCode::FromName(r->inputKind) == 40;
        // The cast to void* gives the two branches of the conditional a common type, as the two
        // lookups return pointers to different record types.
        EXPECT_NE(isMaterial ? static_cast<void*>(material(r->inputKey)) : item(r->inputKey), nullptr) << r->id;
        // A row with an output count of 0 ends its chain, so its output key is not expected to
        // name anything.
        if (r->outputCount > 0)
        {
            EXPECT_NE(isMaterial ? static_cast<void*>(material(r->outputKey)) : item(r->outputKey), nullptr) << r->id;
        }
    }
    for (PriceListRecord* r : *data->get_PriceListTable()->GetAll())
        EXPECT_NE(material(r->itemKey), nullptr) << r->id;
    for (int32_t no = 3; no <= 5; ++no)
        EXPECT_NE(material(data->get_DurationTierTable()->GetByNumber(no)->itemKey), nullptr) << no;
    // Tiers 1 and 2 are paid in kind 1 and all higher tiers in kind 2, so a row with tier 3 must
    // give code 2.
    for (CostTierRecordA* r : *data->get_CostTierTableA()->GetAll())
        EXPECT_EQ(UiNameCode::FromName(r->currencyKind), r->tier <= 2 ? 1 : 2) << r->id;
    // Missions name stage destinations and character groups that exist.
    for (FlaggedTextRecord* r : *data->get_FlaggedTextTable()->GetAll())
        if (r->no >= 39 && r->no <= 56)
        {
            EXPECT_NE(data->get_CharacterGroupTable()->Find([&](CharacterGroupRecord* g) { return g->targetKey == r->targetKey; }),
                      nullptr)
                << r->id;
        }
    // The check runs one way: each step needs a text row with its destination, while a text row
    // without a matching step is fine.
    for (StepRewardRecord* step : *data->get_StepRewardTable()->GetAll())
        EXPECT_NE(data->get_FlaggedTextTable()->Find([&](FlaggedTextRecord* m) { return m->destinationKey == step->destinationKey; }),
                  nullptr)
            << step->id;
    // Catalogue blocks name groups of the group table.
    for (EntryCatalogRecord* r : *data->get_EntryCatalogTable()->GetAll())
        EXPECT_EQ(data->get_CharacterGroupTable()->FindAll([&](CharacterGroupRecord* g) { return g->targetKey == r->groupKey; })->get_Count(), 5)
            << r->id;
}

TEST_F(SystemTablesTest, ParametersStepsAndTiers)
{
    SystemParameterRecord* five = data->get_SystemParameterTable()->Get(700005);
    ASSERT_NE(five, nullptr);
    // The f suffix matters: the float nearest 0.8 differs from the double 0.8, so comparing with a
    // double literal would fail.
    EXPECT_EQ(five->value, 0.8f);
    EXPECT_EQ(data->get_SystemParameterTable()->GetByNumber(5), five) << "the number is the third field";
    // Get searches by id and GetByNumber by the number field. Passing an id to the number lookup
    // must find nothing rather than fall back to the id.
    EXPECT_EQ(data->get_SystemParameterTable()->GetByNumber(700005), nullptr);
    EXPECT_EQ(data->get_SystemParameterTable()->Get(700008)->value, 1.9f);

    StepRewardTable* steps = data->get_StepRewardTable();
    EXPECT_EQ(steps->GetByNumber(15)->id, 714015);
    EXPECT_EQ(steps->GetByNumber(16), nullptr);
    EXPECT_EQ(steps->Get(714001)->destinationKey, steps->Get(714010)->destinationKey);
    for (StepRewardRecord* r : *steps->GetAll())
    {
        const int32_t code = UiNameCode::FromName(r->rewardKind);
        // Comparing two booleans checks both directions: step 14 must give kind 2, and no other
        // step may. The next line does the same for kind 40 on steps 6, 9 and 11.
        EXPECT_EQ(code == 2, r->no == 14) << r->no;
        EXPECT_EQ(code == 40, r->no == 6 || r->no == 9 || r->no == 11) << r->no;
    }

    EXPECT_EQ(data->get_DurationTierTable()->GetByNumber(6), nullptr);
    // Fourteen days: 14 x 86400 = 1209600 seconds.
    EXPECT_EQ(data->get_DurationTierTable()->GetByNumber(5)->durationSeconds, 1209600);
    EXPECT_EQ(data->get_CostTierTableA()->GetByNumber(1)->cost, 0);
}

TEST_F(SystemTablesTest, MissionsAndGroups)
{
    EXPECT_EQ(data->get_FlaggedTextTable()->Get(711058)->no, 58);
    EXPECT_EQ(data->get_FlaggedTextTable()->Get(711059), nullptr);
    EXPECT_EQ(data->get_FlaggedTextTable()->Get(711041)->targetKey, data->get_CharacterGroupTable()->Get(690016)->targetKey)
        << "row 41 names group 4";
    // Row 42 names an earlier group than row 41 does, so the order of the text rows does not
    // follow the order of the groups.
    EXPECT_EQ(data->get_FlaggedTextTable()->Get(711042)->targetKey, data->get_CharacterGroupTable()->Get(690011)->targetKey);

    CharacterGroupTable* groups = data->get_CharacterGroupTable();
    ASSERT_EQ(groups->Count(), 110);
    CharacterGroupRecord* row92 = groups->Get(690092);
    // Members are ids in this table's own numbering, here five apart: 690002 + 5 x 5 = 690027 for
    // the sixth.
    const int32_t members92[] = {690002, 690007, 690012, 690017, 690022, 690027};
    const int32_t got92[] = {row92->member1, row92->member2, row92->member3,
                             row92->member4, row92->member5, row92->member6};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(got92[i], members92[i]);
    CharacterGroupRecord* top = groups->Get(690110);
    EXPECT_EQ(top->member1, 690095);
    EXPECT_EQ(top->member3, 690105);
    // A member id of 0 marks an unused slot, so this row ends after its third member.
    EXPECT_EQ(top->member4, 0);
    EXPECT_EQ(groups->Get(690045)->member3, 0) << "group 9 has two members";
    EXPECT_EQ(groups->Get(690005)->rewardAmount, 5);
    // A negative result means the stat name is unknown. Just the sign is tested, so the elements
    // may be renumbered without touching this line.
    EXPECT_EQ(StatBlock::ElementOfName(groups->Get(690001)->statName) < 0, false) << "a stat the blocks accept";
}

TEST_F(SystemTablesTest, RecipesAndPrices)
{
    ItemCombineTable* recipes = data->get_ItemCombineTable();
    auto recipe = [&](const System::String* key) {
        return recipes->Find([&](ItemCombineRecord* r) { return r->inputKey == RowText(key); });
    };
    using namespace MasterTexts;
    // These keys have no recipe row at all, unlike the chain ends below, which have a row with
    // zero counts. Code that looks up a recipe must handle both cases.
    for (const System::String* none : {kMat220107.Get(), kMat220113.Get(), kMat220110.Get(), kItem203082.Get()})
        EXPECT_EQ(recipe(none), nullptr) << Utf8(RowText(none));
    for (const System::String* end : {kMat220102.Get(), kItem203005.Get(), kItem203010.Get(),
                                      kItem203015.Get(), kItem203024.Get()})
    {
        ItemCombineRecord* r = recipe(end);
        ASSERT_NE(r, nullptr) << Utf8(RowText(end));
        EXPECT_EQ(r->inputCount, 0);
        EXPECT_EQ(r->outputCount, 0);
        EXPECT_EQ(UiNameCode::FromName(r->outputKind), 0);
    }
    // A recipe yields exactly one output, or it is an end row that takes no input.
    for (ItemCombineRecord* r : *recipes->GetAll())
        EXPECT_TRUE(r->outputCount == 1 || r->inputCount == 0) << r->id;
    EXPECT_NE(static_cast<System::Object*>(recipes->Get(605001)), data->get_CombineLevelTable()->Get(605001)) << "ids are per table";
    // One material can have several price rows, so itemKey is not a unique key of the price list.
    EXPECT_EQ(data->get_PriceListTable()->FindAll([](PriceListRecord* r) { return r->itemKey == RowText(&kMat220100); })->get_Count(), 3);
}

TEST_F(SystemTablesTest, LaddersAndCurves)
{
    struct Case
    {
        const char* what;
        MasterTableCore* table;
        int32_t number;
        int32_t price;  // -1: no row
    };
    // The prices fit a rise of 10 a request up to a ceiling: 100 + 19 x 10 = 290 for the 20th, 300
    // for the 21st, and still 300 for the 100th.
    const Case prices[] = {
        {"first request", data->get_CombineLevelTable(), 1, 100},
        {"21st", data->get_CombineLevelTable(), 21, 300},
        {"20th", data->get_CombineLevelTable(), 20, 290},
        {"last", data->get_CombineLevelTable(), 100, 300},
        {"past the ladder", data->get_CombineLevelTable(), 101, -1},
    };
    for (const Case& c : prices)
    {
        // The lookup goes through the base table type, so the cast is valid only while every case
        // names the combine level table. A case for another table needs its own record type.
        auto* row = static_cast<CombineLevelRecord*>(c.table->GetRecordByNumber(c.number));
        EXPECT_EQ(row == nullptr ? -1 : row->price, c.price) << c.what;
    }
    CostTierTableB* tiers = data->get_CostTierTableB();
    EXPECT_EQ(tiers->GetByNumber(1)->capacityA, 20);
    EXPECT_EQ(tiers->GetByNumber(2)->capacityA - tiers->GetByNumber(1)->capacityA, 5);
    EXPECT_EQ(tiers->GetByNumber(2)->priceA, 25000);
    EXPECT_EQ(UiNameCode::FromName(tiers->GetByNumber(2)->priceKindA), 1);
    EXPECT_EQ(tiers->GetAt(tiers->Count() - 1)->no, 10);
    struct Curve
    {
        int32_t level, threshold, value3, bonusA, bonusB;
    };
    // Both tables must share the same thresholds. At these levels value3 fits 40 + 15 x (level -
    // 1), giving 310 at 19, and bonusB fits 2 x (level - 1). BonusA gains one a level up to 28 at
    // level 19, then jumps by two to 30.
    const Curve curves[] = {{1, 0, 40, 10, 0}, {2, 50, 55, 11, 2}, {19, 4725, 310, 28, 36}, {20, 5225, 325, 30, 38}};
    for (const Curve& c : curves)
    {
        LevelCurveRecordA* a = data->get_LevelCurveTableA()->Find([&](LevelCurveRecordA* r) { return r->level == c.level; });
        LevelCurveRecordB* b = data->get_LevelCurveTableB()->Find([&](LevelCurveRecordB* r) { return r->level == c.level; });
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->threshold, c.threshold) << c.level;
        EXPECT_EQ(b->threshold, c.threshold) << c.level;
        EXPECT_EQ(a->value3, c.value3) << c.level;
        EXPECT_EQ(a->bonus, c.bonusA) << c.level;
        EXPECT_EQ(b->bonus, c.bonusB) << c.level;
    }
    // Level 20 is the last one, and a lookup past it gives null instead of repeating the last row.
    EXPECT_EQ(data->get_LevelCurveTableA()->Find([](LevelCurveRecordA* r) { return r->level == 21; }), nullptr);
}

TEST_F(SystemTablesTest, EntryCatalog)
{
    EntryCatalogTable* catalog = data->get_EntryCatalogTable();
    ASSERT_EQ(catalog->Count(), 342);
    // The counts add up to 342, the whole table, so no row can have a grade outside 1 to 5.
    const int32_t perGrade[] = {54, 54, 72, 72, 90};
    for (int32_t grade = 1; grade <= 5; ++grade)
        EXPECT_EQ(catalog->FindAll([&](EntryCatalogRecord* r) { return r->grade == grade; })->get_Count(),
                  perGrade[grade - 1]);
    struct Row
    {
        int32_t id, grade, step, enemyCount, hasBoss;
        const char* pool;
    };
    // The third row shows that a row's grade and the grade in its pool name can differ: 600049 has
    // grade 1 but draws from spawn_grade_2. Row 600253 is the first of grade 5, after 54 + 54 + 72
    // + 72 = 252 rows.
    const Row rows[] = {{600001, 1, 1, 5, 0, "spawn_grade_1"},
                        {600003, 1, 3, 6, 1, "spawn_grade_1"},
                        {600049, 1, 1, 3, 0, "spawn_grade_2"},
                        {600253, 5, 1, 6, 0, "spawn_grade_5"},
                        {600342, 5, 5, 6, 1, "spawn_grade_5"}};
    for (const Row& r : rows)
    {
        EntryCatalogRecord* got = catalog->Get(r.id);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->grade, r.grade) << r.id;
        EXPECT_EQ(got->step, r.step) << r.id;
        EXPECT_EQ(got->enemyCount, r.enemyCount) << r.id;
        EXPECT_EQ(got->hasBoss, r.hasBoss) << r.id;
        EXPECT_EQ(Utf8(got->enemyPoolKey), r.pool) << r.id;
    }
    EXPECT_EQ(catalog->Get(600001)->bossPoolKey, catalog->Get(600003)->bossPoolKey);
    // Rows 600001 to 600003 form one block with one boss pool, and 600004 starts the next block
    // with a different one.
    EXPECT_FALSE(catalog->Get(600001)->bossPoolKey == catalog->Get(600004)->bossPoolKey);
    // The starting values lie beyond the expected range of 1 to 8, so the first row replaces both.
    int32_t smallest = 100, largest = 0;
    for (EntryCatalogRecord* r : *catalog->GetAll())
        smallest = std::min(smallest, r->enemyCount), largest = std::max(largest, r->enemyCount);
    EXPECT_EQ(smallest, 1);
    EXPECT_EQ(largest, 8);

    // Mode 1 takes at most ten matches, and all of them when fewer match.
    EXPECT_EQ(catalog->SequenceByEntryText(cv::Str("entry_"))->get_Count(), 10);
    cv::List<int32_t>* few = catalog->SequenceByEntryText(cv::Str("entry_g1_g1_"));
    ASSERT_EQ(few->get_Count(), 3);
    EXPECT_EQ((*few)[0], 600001);
    // No match gives an empty list, not null, so the count can be read directly.
    EXPECT_EQ(catalog->SequenceByEntryText(cv::Str("nothing"))->get_Count(), 0);
    // Mode 2: a group key that no other group key contains (block G6), per grade.
    cv::Str group = catalog->Get(600016)->groupKey;
    // Rows per block for each grade. With 18 blocks a grade they give the totals above: 18 x 3 =
    // 54, 18 x 4 = 72 and 18 x 5 = 90.
    const int32_t perBlock[] = {3, 3, 4, 4, 5};
    for (int32_t grade = 1; grade <= 5; ++grade)
    {
        cv::List<int32_t>* ids = catalog->SequenceByGroup(group, grade);
        ASSERT_EQ(ids->get_Count(), perBlock[grade - 1]) << grade;
        // The boss row must come last in the returned ids, so their order matters. The ASSERT on
        // the count keeps this index valid.
        EXPECT_EQ(catalog->Get((*ids)[ids->get_Count() - 1])->hasBoss, 1) << grade;
    }
}

TEST_F(SystemTablesTest, CapacityArenaGradesAndRewards)
{
    EXPECT_EQ(data->get_LevelCostTableA()->GetAt(data->get_LevelCostTableA()->Count() - 1)->step, 23);
    EXPECT_EQ(data->get_LevelCostTableC()->GetByNumber(2)->price, 5000);
    EXPECT_EQ(data->get_LevelCostTableA()->GetByNumber(1)->price, 0);
    EXPECT_EQ(data->get_SystemTierTable()->Find([](SystemTierRecord* r) { return r->no == 3; })->price, 500);
    EXPECT_EQ(data->get_ActivityTierTableA()->GetByNumber(10)->rangeMax, 9999);
    // The effect does not simply grow with the number: row 30 holds 1000 and row 50 holds 28.
    EXPECT_EQ(data->get_ActivityLevelTableA()->GetByNumber(30)->effect, 1000);
    EXPECT_EQ(data->get_ActivityLevelTableA()->GetByNumber(50)->effect, 28);
    EXPECT_EQ(data->get_ActivityLevelTableA()->GetByNumber(12)->value2, 10);

    // These bundles exist but give nothing, so finding a bundle row does not mean there is a
    // reward. Their zero amounts are also what makes the cross-table check skip them.
    for (int32_t id : {905005, 905006, 905009, 905010, 905015})
    {
        RewardBundleRecord* empty = data->get_RewardBundleTable()->Get(id);
        EXPECT_EQ(empty->rewardAmount1, 0) << id;
        EXPECT_EQ(empty->rewardAmount10, 0) << id;
        EXPECT_EQ(UiNameCode::FromName(empty->rewardKind1), 0) << id;
    }
    RewardBundleRecord* three = data->get_RewardBundleTable()->Get(905012);
    EXPECT_EQ(three->rewardId1, three->rewardId3);
    EXPECT_EQ(three->rewardAmount4, 0);
    EXPECT_EQ(data->get_RewardSetTable()->Get(620002)->rewardAmount3, 20000);

    // Exchange entries: the price already holds the discount.
    EventEntryTable* entries = data->get_EventEntryTable();
    ASSERT_EQ(entries->Count(), 240);
    // Each entry is id, price and discount percent. A price of 900 at 10 percent comes from 1000,
    // and 2400 at 20 percent from 3000; taking the discount off again would charge 810 for the
    // first.
    const int32_t block1[][3] = {{920001, 900, 10}, {920006, 2400, 20}, {920010, 600, 40}, {920012, 1800, 40}};
    for (const auto& r : block1)
    {
        EXPECT_EQ(entries->Get(r[0])->price, r[1]) << r[0];
        EXPECT_EQ(entries->Get(r[0])->discountPercent, r[2]) << r[0];
    }
    EXPECT_EQ(entries->Get(920001)->value1, 1900);
    EXPECT_EQ(entries->Get(920010)->value1, 50);
    EXPECT_EQ(UiNameCode::FromName(entries->Get(920013)->rewardKind), 4);
}
TEST_F(SystemTablesTest, ScenarioSteps)
{
    ScenarioStepTable* steps = data->get_ScenarioStepTable();
    ASSERT_EQ(steps->Count(), 277);
    // Indexed by episode number, 1 or 2, so slot 0 stays unused. Each row overwrites its episode's
    // slot, which leaves the id of the last row visited.
    int32_t lastOfEpisode[3] = {0, 0, 0};
    int32_t kinds[ScenarioStepTable::kCommandCount] = {};
    int32_t speakers = 0, narrations = 0, staged = 0, speakerPopups = 0;
    for (ScenarioStepRecord* r : *steps->GetAll())
    {
        EXPECT_EQ(r->id, 611000 + r->number);
        // The step number restarts with episode 2: row 178 is its step 1 and row 277 its step 100.
        EXPECT_EQ(r->stepNo, r->episode == 1 ? r->number : r->number - 177) << r->number;
        const bool last = r->number == 177 || r->number == 277;
        // The last step of an episode names itself as the next one, so code that follows
        // nextStepNo must take a step pointing to itself as the end. Row 277 holds 100 in both
        // fields.
        EXPECT_EQ(r->nextStepNo, last ? r->stepNo : r->stepNo + 1) << r->number;
        EXPECT_EQ(Utf8(r->key8), "");
        lastOfEpisode[r->episode] = r->id;
        // The command field holds either a command or a message kind. A negative index means it is
        // no command, and the text is then compared with the three message kinds; anything else is
        // reported as a failure.
        const int32_t kind = ScenarioStepTable::CommandIndex(r->command);
        if (kind >= 0)
            ++kinds[kind];
        else if (r->command == RowText(&MasterTexts::kMessageSpeaker))
            ++speakers, speakerPopups += r->allowedPopups.Length() > 0;
        else if (r->command == RowText(&MasterTexts::kMessageNarration))
            ++narrations;
        else if (r->command == RowText(&MasterTexts::kMessageStaged))
            ++staged;
        else
            ADD_FAILURE() << "step " << r->number << " has neither a command nor a message kind";
    }
    EXPECT_EQ(lastOfEpisode[1], 611177);
    EXPECT_EQ(lastOfEpisode[2], 611277);
    // Needs one entry for each command index, as the loop reads kCommandCount of them. These add
    // up to 94, and with 169 + 10 + 4 messages they account for all 277 steps. The last two
    // commands occur in no step.
    const int32_t expectedKinds[] = {1, 11, 23, 14, 8, 2, 4, 2, 7, 4, 1, 6, 1, 9, 1, 0, 0};
    for (int32_t i = 0; i < ScenarioStepTable::kCommandCount; ++i)
        EXPECT_EQ(kinds[i], expectedKinds[i]) << "command " << i;
    EXPECT_EQ(speakers, 169);
    EXPECT_EQ(narrations, 10);
    EXPECT_EQ(staged, 4);
    EXPECT_EQ(speakerPopups, 52);

    struct Row
    {
        int32_t number, wait, fontSize;
    };
    // The waits include -1, 0 and 1, which must stay distinct: -1 is stored as it is and not
    // turned into 0. A font size of 0 also occurs.
    const Row rows[] = {{158, -1, 22}, {172, 0, 22}, {175, 300, 22}, {176, 150, 0},
                        {221, 1, 22},  {252, 10, 22}, {146, 50, 32}, {275, 50, 0}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(steps->GetByNumber(r.number)->waitHundredths, r.wait) << r.number;
        EXPECT_EQ(steps->GetByNumber(r.number)->fontSize, r.fontSize) << r.number;
    }
    // A command-4 step hands its text to the command-8 step after it.
    EXPECT_EQ(steps->Get(611074)->param1, steps->Get(611075)->param1);
    EXPECT_EQ(steps->Get(611262)->param1, steps->Get(611263)->param1);
    EXPECT_EQ(Utf8(steps->Get(611001)->sceneKey), Utf8(steps->Get(611071)->sceneKey));
    // Steps 1 and 71 share a scene key and step 72 has another, so the scene changes between 71
    // and 72.
    EXPECT_FALSE(steps->Get(611071)->sceneKey == steps->Get(611072)->sceneKey);
    EXPECT_EQ(ScenarioStepTable::CommandIndex(cv::Str("no command")), -1);
}
TEST_F(SystemTablesTest, FeatureNodes)
{
    FeatureUnlockTable* nodes = data->get_FeatureUnlockTable();
    ASSERT_EQ(nodes->Count(), 63);
    // A node's number cannot be worked out from its id: number 48 has id 501063, while number 63
    // has id 501060.
    const std::pair<int32_t, int32_t> numbers[] = {{3, 501011}, {23, 501061}, {48, 501063}, {2, 501002}, {63, 501060}};
    for (const auto& [number, id] : numbers)
        EXPECT_EQ(nodes->GetByNumber(number)->id, id) << number;
    // The first node a leader of a level cannot reach yet, by number (1000 when none).
    auto firstLocked = [&](int32_t leaderLevel) {
        // Starts above the highest node number, 63, so any locked node replaces it. The whole
        // table is scanned for the minimum, since number order is not id order.
        int32_t first = 1000;
        for (int32_t i = 0; i < nodes->Count(); ++i)
            if (leaderLevel < nodes->GetAt(i)->requiredLevel)
                first = std::min(first, nodes->GetAt(i)->number);
        return first;
    };
    EXPECT_EQ(firstLocked(1), 2);
    // No node requires a leader above level 220, so nothing is locked there.
    EXPECT_EQ(firstLocked(220), 1000);
    EXPECT_EQ(nodes->GetByNumber(50)->maxLevel, 5);
    // The material count from level L: costBase + L x costPerLevel, less the discount, at least 1.
    auto price = [](FeatureUnlockRecord* r, int32_t level, float discount) {
        // The cast drops the fraction before the minimum is applied. Node 2 at level 9 costs 4 + 9
        // x 2 = 22, and 30 percent off gives 15.4, so 15. A deep discount can truncate to 0, which
        // the max turns into 1.
        return std::max(1, static_cast<int32_t>((1 - discount / 100) * static_cast<float>(r->costBase + level * r->costPerLevel)));
    };
    FeatureUnlockRecord* second = nodes->GetByNumber(2);
    EXPECT_EQ(price(second, 0, 0), 4);
    EXPECT_EQ(price(second, 9, 0), 22);
    EXPECT_EQ(price(second, 9, 30), 15);
    EXPECT_EQ(price(nodes->GetByNumber(1), 0, 99), 1);
    int32_t fullDiscount = 0;
    for (FeatureUnlockRecord* r : *nodes->GetAll())
    {
        EXPECT_NE(BonusKindNames::FromName(r->statKey), 0) << r->number;
        EXPECT_EQ(UiNameCode::FromName(r->costKind), 40) << r->number;
        EXPECT_EQ(UiNameCode::FromName(r->unlockCostKind), 2) << r->number;
        // Sums what the nodes sharing node 31's bonus key give at full level. The base counts for
        // level 1, so just maxLevel - 1 further levels add to it.
        if (r->bonusKey == nodes->GetByNumber(31)->bonusKey)
            fullDiscount += r->bonusBase + (r->maxLevel - 1) * r->bonusPerLevel;
        // A node with one level has no growth, and any other node adds its base again each level,
        // so its full bonus is maxLevel x bonusBase. Changing a base therefore means changing the
        // per-level value with it.
        if (r->maxLevel == 1)
            EXPECT_EQ(r->bonusPerLevel, 0) << r->number;
        else
            EXPECT_EQ(r->bonusPerLevel, r->bonusBase) << r->number;
    }
    EXPECT_EQ(fullDiscount, 30);
    FeatureUnlockRecord* oneLevel = nodes->GetByNumber(8);
    EXPECT_EQ(oneLevel->bonusBase, 20);
    EXPECT_EQ(oneLevel->maxLevel, 1);
    EXPECT_EQ(oneLevel->iconName, nodes->GetByNumber(40)->iconName);
}
}  // namespace
